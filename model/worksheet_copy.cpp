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

// Copies the value along with its type and nothing else: formula, format, text runs and side
// records are the caller's part.
void CopyContent(const TCell& AFrom, TCell& ATo) {
  ATo.ContentType = AFrom.ContentType;
  switch (AFrom.ContentType) {
    case cctNumber:
      ATo.SetNumber(AFrom.NumberValue);
      break;
    case cctDateTime:
      ATo.SetDateTime(AFrom.DateTimeValue);
      break;
    case cctBool:
      ATo.SetBool(AFrom.BoolValue);
      break;
    case cctError:
      ATo.SetError(AFrom.ErrorValue);
      break;
    // A type with neither a value case above nor text gets the number 0, so that the destination's
    // former value is overwritten.
    default:
      if (AFrom.HoldsText())
        ATo.SetText(AFrom.Text());
      else
        ATo.SetNumber(0);
      break;
  }
}

}  // namespace

namespace {
// The innermost live scope of this thread. Scopes form a chain through FOuter, so they have to end
// in the reverse order of their start, on the same thread.
thread_local TsFormatMapScope* GFormatMapScope = nullptr;
}  // namespace

TsFormatMapScope::TsFormatMapScope(const TsWorkbook* AFrom, TsWorkbook* ATo)
    : FFrom(AFrom), FTo(ATo), FOuter(GFormatMapScope) {
  GFormatMapScope = this;
}

TsFormatMapScope::~TsFormatMapScope() {
  GFormatMapScope = FOuter;
}

// Gives the target workbook's index for a source format, converting it at the first request and
// reading it from FMap afterwards: a thousand cells of format 7 need one AddCellFormat. -1 tells
// the caller to convert by itself, because there is no scope or the innermost one is for another
// pair of workbooks.
int32_t TsFormatMapScope::Mapped(const TsWorkbook* AFrom, TsWorkbook* ATo, int32_t AIndex) {
  TsFormatMapScope* scope = GFormatMapScope;
  if (!scope || scope->FFrom != AFrom || scope->FTo != ATo) return -1;
  const auto [it, added] = scope->FMap.try_emplace(AIndex, -1);
  if (added)
    it->second = ATo->AddCellFormat(MapCellFormat(*AFrom->GetPointerToCellFormat(AIndex), AFrom, ATo));
  return it->second;
}

void CopyCellFormat(const TsWorksheet& AFromSheet, PCell AFromCell, TsWorksheet& AToSheet, PCell AToCell) {
  if (!AFromCell || !AToCell) return;
  TsWorkbook* fromBook = AFromSheet.Workbook();
  TsWorkbook* toBook = AToSheet.Workbook();
  // Within one workbook the index means the same format, so it is taken over as it is.
  if (!fromBook || !toBook || fromBook == toBook) {
    AToCell->FormatIndex = AFromCell->FormatIndex;
    return;
  }
  if (const int32_t mapped = TsFormatMapScope::Mapped(fromBook, toBook, AFromCell->FormatIndex);
      mapped >= 0) {
    AToSheet.WriteCellFormat(AToCell, mapped);
    return;
  }
  AToSheet.WriteCellFormatRecord(
      AToCell, MapCellFormat(*fromBook->GetPointerToCellFormat(AFromCell->FormatIndex), fromBook, toBook));
}

void TsWorksheet::CopyCell(PCell AFromCell, PCell AToCell, TsWorksheet* AFromSheet) {
  // Copying a cell onto itself must stop here: the steps below first clear the destination's
  // comment and link, which would then be the source's.
  if (!AFromCell || !AToCell || AFromCell == AToCell) return;
  TsWorksheet* fromSheet = AFromSheet ? AFromSheet : this;
  TsWorksheet* toSheet = this;
  {
    TsBulkChange bulk(toSheet->FWorkbook);
    // What the destination had in the side stores goes; what the source has is written anew.
    toSheet->RemoveComment(AToCell);
    toSheet->RemoveHyperlink(AToCell);
    CopyContent(*AFromCell, *AToCell);
    // A copy of the runs, so that mapping the fonts below leaves the source's runs alone.
    TsRichTextParams runs = fromSheet->Cells().RichTextParams(AFromCell);
    TsWorkbook* fromBook = fromSheet->FWorkbook;
    TsWorkbook* toBook = toSheet->FWorkbook;
    if (fromBook && toBook && fromBook != toBook)
      for (TsRichTextParam& run : runs) run.FontIndex = MapFontIndex(run.FontIndex, fromBook, toBook);
    toSheet->Cells().SetRichTextParams(*AToCell, std::move(runs));
    toSheet->CopyFormula(AFromCell, AToCell, fromSheet);
    CopyCellFormat(*fromSheet, AFromCell, *toSheet, AToCell);

    uint32_t r1, c1, r2, c2;
    if (fromSheet->IsMergeBase(AFromCell) && fromSheet->FindMergedRange(AFromCell, r1, c1, r2, c2)) {
      // Offsets, not counts: a base at row 0, column 0 merged to row 2, column 1 has height 2 and
      // width 1. Copied to row 9, column 4 it covers rows 9 to 11 and columns 4 to 5.
      const uint32_t height = r2 - r1, width = c2 - c1;
      // A range that would reach past the last row or column is not merged at all.
      if (height <= UINT32_MAX - AToCell->Row && width <= UINT32_MAX - AToCell->Col)
        toSheet->MergeCells(AToCell->Row, AToCell->Col, AToCell->Row + height, AToCell->Col + width);
    }
    if (const TsComment* comment = fromSheet->FindComment(AFromCell))
      toSheet->WriteComment(AToCell, comment->Text, comment->Author);
    // Comes after the format, because StoreHyperlink reads the format just copied and may exchange
    // its font. The destination's former link is gone by now, so the copied text cannot be
    // mistaken for that link's text.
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
  // A missing source makes CopyCell return at once, so the destination keeps what it had.
  CopyCell(from, to, source);
  ChangedCell(AToRow, AToCol);
  ChangedFont(AToRow, AToCol);
  return to;
}

void TsWorksheet::CopyFormat(PCell AFromCell, PCell AToCell, const TsWorksheet* AFromSheet) {
  if (!AFromCell || !AToCell) return;
  TsWorksheet* toSheet = this;
  {
    TsBulkChange bulk(toSheet->FWorkbook);
    CopyCellFormat(AFromSheet ? *AFromSheet : *this, AFromCell, *toSheet, AToCell);
  }
  toSheet->ChangedCell(AToCell->Row, AToCell->Col);
  toSheet->ChangedFont(AToCell->Row, AToCell->Col);
}

// Takes over the value without format or formula: a formula cell arrives as its result. The
// destination's own formula is deleted, or it could replace the new value when calculated. A null
// source empties the destination.
void TsWorksheet::CopyValue(PCell AFromCell, PCell AToCell) {
  if (!AToCell || AFromCell == AToCell) return;
  TsWorksheet* toSheet = this;
  if (AFromCell) {
    CopyContent(*AFromCell, *AToCell);
  } else {
    AToCell->ContentType = cctEmpty;
    AToCell->SetText(std::string_view());
  }
  // Runs belong to the old text; they would point into a text that is gone.
  toSheet->Cells().SetRichTextParams(*AToCell, {});
  toSheet->DeleteFormula(AToCell);
  toSheet->ChangedCell(AToCell->Row, AToCell->Col);
}

void TsWorksheet::MoveCell(PCell ACell, uint32_t AToRow, uint32_t AToCol) {
  if (!ACell) {
    // Moving a missing cell has the effect of moving emptiness: whatever stands at the destination
    // goes.
    DeleteCell(FindCell(AToRow, AToCol));
    return;
  }
  if (ACell->Row == AToRow && ACell->Col == AToCol) return;
  const uint32_t row = ACell->Row, col = ACell->Col;
  // The offsets are widened and signed: from row 5 to row 2 is -3, which uint32_t would turn into
  // a huge number.
  MoveBlock({{row, col, row, col}}, *this, int64_t(AToRow) - row, int64_t(AToCol) - col);
  ChangedCell(AToRow, AToCol);
  ChangedFont(AToRow, AToCol);
}

}  // namespace celvane
