// Copying and moving cells, also between workbooks. Indexes into a workbook's
// font and format lists never cross to another workbook unmapped, and the store
// flags of a copy (merged, comment, hyperlink, formula) come from what is really
// rebuilt at the destination, not from the source record.
#include <string>
#include <utility>

#include "formula/dozExprParser.h"
#include "formula/dozKeptFormulas.h"
#include "model/worksheet_bulk.h"

namespace celvane {

namespace {

TsWorkbook* BookOf(const TCell* ACell) {
  return ACell && ACell->Worksheet ? ACell->Worksheet->Workbook() : nullptr;
}

void CopyContent(const TCell& AFrom, TCell& ATo) {
  ATo.ContentType = AFrom.ContentType;
  ATo.SetText(AFrom.UTF8StringValue);
  switch (AFrom.ContentType) {
    case cctNumber:
      ATo.NumberValue = AFrom.NumberValue;
      break;
    case cctDateTime:
      ATo.DateTimeValue = AFrom.DateTimeValue;
      break;
    case cctBool:
      ATo.BoolValue = AFrom.BoolValue;
      break;
    case cctError:
      ATo.ErrorValue = AFrom.ErrorValue;
      break;
    default:
      ATo.NumberValue = 0;
      break;
  }
}

}  // namespace

namespace {
thread_local TsFormatMapScope* GFormatMapScope = nullptr;
}  // namespace

TsFormatMapScope::TsFormatMapScope(const TsWorkbook* AFrom, TsWorkbook* ATo)
    : FFrom(AFrom), FTo(ATo), FOuter(GFormatMapScope) {
  GFormatMapScope = this;
}

TsFormatMapScope::~TsFormatMapScope() {
  GFormatMapScope = FOuter;
}

int32_t TsFormatMapScope::Mapped(const TsWorkbook* AFrom, TsWorkbook* ATo, int32_t AIndex) {
  TsFormatMapScope* scope = GFormatMapScope;
  if (!scope || scope->FFrom != AFrom || scope->FTo != ATo) return -1;
  const auto [it, added] = scope->FMap.try_emplace(AIndex, -1);
  if (added)
    it->second = ATo->AddCellFormat(MapCellFormat(*AFrom->GetPointerToCellFormat(AIndex), AFrom, ATo));
  return it->second;
}

void CopyCellFormat(PCell AFromCell, PCell AToCell) {
  if (!AFromCell || !AToCell) return;
  TsWorkbook* fromBook = BookOf(AFromCell);
  TsWorkbook* toBook = BookOf(AToCell);
  if (!fromBook || !toBook || fromBook == toBook) {
    AToCell->FormatIndex = AFromCell->FormatIndex;
    return;
  }
  if (const int32_t mapped = TsFormatMapScope::Mapped(fromBook, toBook, AFromCell->FormatIndex);
      mapped >= 0) {
    AToCell->Worksheet->WriteCellFormat(AToCell, mapped);
    return;
  }
  AToCell->Worksheet->WriteCellFormatRecord(
      AToCell, MapCellFormat(*fromBook->GetPointerToCellFormat(AFromCell->FormatIndex), fromBook, toBook));
}

void TsWorksheet::CopyCell(PCell AFromCell, PCell AToCell) {
  if (!AFromCell || !AToCell || AFromCell == AToCell) return;
  TsWorksheet* fromSheet = AFromCell->Worksheet ? AFromCell->Worksheet : this;
  TsWorksheet* toSheet = AToCell->Worksheet ? AToCell->Worksheet : fromSheet;
  AToCell->Worksheet = toSheet;
  {
    TsBulkChange bulk(toSheet->FWorkbook);
    // What the destination had in the side stores goes; what the source has is written anew.
    toSheet->RemoveComment(AToCell);
    toSheet->RemoveHyperlink(AToCell);
    CopyContent(*AFromCell, *AToCell);
    TsRichTextParams runs = AFromCell->RichTextParams();
    TsWorkbook* fromBook = BookOf(AFromCell);
    TsWorkbook* toBook = toSheet->FWorkbook;
    if (fromBook && toBook && fromBook != toBook)
      for (TsRichTextParam& run : runs) run.FontIndex = MapFontIndex(run.FontIndex, fromBook, toBook);
    AToCell->SetRichTextParams(std::move(runs));
    toSheet->CopyFormula(AFromCell, AToCell);
    CopyCellFormat(AFromCell, AToCell);

    uint32_t r1, c1, r2, c2;
    if (fromSheet->IsMergeBase(AFromCell) && fromSheet->FindMergedRange(AFromCell, r1, c1, r2, c2)) {
      const uint32_t height = r2 - r1, width = c2 - c1;
      // A range that would reach past the last row or column is not merged at all.
      if (height <= UINT32_MAX - AToCell->Row && width <= UINT32_MAX - AToCell->Col)
        toSheet->MergeCells(AToCell->Row, AToCell->Col, AToCell->Row + height, AToCell->Col + width);
    }
    if (const TsComment* comment = fromSheet->FindComment(AFromCell))
      toSheet->WriteComment(AToCell, comment->Text, comment->Author);
    if (const TsHyperlink* link = fromSheet->FindHyperlink(AFromCell))
      toSheet->WriteHyperlink(AToCell, link->Target, link->Tooltip);
  }
  toSheet->ChangedCell(AToCell->Row, AToCell->Col);
  toSheet->ChangedFont(AToCell->Row, AToCell->Col);
}

PCell TsWorksheet::CopyCellAt(uint32_t AFromRow, uint32_t AFromCol, uint32_t AToRow, uint32_t AToCol,
                              TsWorksheet* AFromSheet) {
  TsWorksheet* source = AFromSheet ? AFromSheet : this;
  PCell from = source->FindCell(AFromRow, AFromCol);
  PCell to = GetCell(AToRow, AToCol);
  CopyCell(from, to);
  ChangedCell(AToRow, AToCol);
  ChangedFont(AToRow, AToCol);
  return to;
}

void TsWorksheet::CopyFormat(PCell AFromCell, PCell AToCell) {
  if (!AFromCell || !AToCell) return;
  TsWorksheet* toSheet = AToCell->Worksheet ? AToCell->Worksheet : this;
  {
    TsBulkChange bulk(toSheet->FWorkbook);
    CopyCellFormat(AFromCell, AToCell);
  }
  toSheet->ChangedCell(AToCell->Row, AToCell->Col);
  toSheet->ChangedFont(AToCell->Row, AToCell->Col);
}

void TsWorksheet::CopyValue(PCell AFromCell, PCell AToCell) {
  if (!AToCell || AFromCell == AToCell) return;
  TsWorksheet* toSheet = AToCell->Worksheet ? AToCell->Worksheet : this;
  if (AFromCell) {
    CopyContent(*AFromCell, *AToCell);
  } else {
    AToCell->ContentType = cctEmpty;
    AToCell->SetText(std::string_view());
  }
  // Runs belong to the old text; they would point into a text that is gone.
  AToCell->SetRichTextParams({});
  toSheet->DeleteFormula(AToCell);
  toSheet->ChangedCell(AToCell->Row, AToCell->Col);
}

void TsWorksheet::MoveCell(PCell ACell, uint32_t AToRow, uint32_t AToCol) {
  if (!ACell) {
    DeleteCell(FindCell(AToRow, AToCol));
    return;
  }
  if (ACell->Row == AToRow && ACell->Col == AToCol) return;
  const uint32_t row = ACell->Row, col = ACell->Col;
  MoveBlock({{row, col, row, col}}, *this, int64_t(AToRow) - row, int64_t(AToCol) - col);
  ChangedCell(AToRow, AToCol);
  ChangedFont(AToRow, AToCol);
}

}  // namespace celvane
