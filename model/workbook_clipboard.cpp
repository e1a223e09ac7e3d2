#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/dozAddress.h"
#include "model/dozReaderWriter.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_edit.h"
#include "model/worksheet_bulk.h"
#include "model/worksheet_edit.h"

namespace celvane {

namespace {

struct TRewind {
  TStream& Stream;
  ~TRewind() { Stream.SetPosition(0); }
};

uint32_t OrZero(uint32_t AIndex) {
  return AIndex == NoRowCol ? 0 : AIndex;
}

// A source index moved by an offset, or false when it leaves the sheet.
bool Shift(uint32_t AIndex, int64_t AOffset, uint32_t& AResult) {
  const int64_t moved = static_cast<int64_t>(AIndex) + AOffset;
  if (moved < 0 || moved >= static_cast<int64_t>(NoRowCol)) return false;
  AResult = static_cast<uint32_t>(moved);
  return true;
}

void ApplyCell(TsWorksheet& ATarget, TsWorksheet& ASource, PCell AFrom, uint32_t ARow, uint32_t ACol,
               TsCopyOperation AOperation) {
  const PCell to = ATarget.GetCell(ARow, ACol);
  switch (AOperation) {
    case coCopyFormat:
      ATarget.CopyFormat(AFrom, to, &ASource);
      break;
    case coCopyValue:
      ATarget.CopyValue(AFrom, to);
      break;
    case coCopyFormula:
      ATarget.CopyFormula(AFrom, to, &ASource);
      break;
    case coCopyCell:
      ATarget.CopyCell(AFrom, to, &ASource);
      break;
    case coNone:
      break;
  }
}

// What a copy holds: the range it was copied from, whose positions without a cell are blanks the
// paste clears, or, for data that names no range or several, the extent of its cells; false when it
// holds nothing.
struct TCopiedBlock {
  TsCellRange Range;
  bool Clears = false;
};

bool CopiedBlockOf(TsWorksheet& ASource, TCopiedBlock& ABlock) {
  const TsCellRangeArray selection = ASource.GetSelection();
  if (selection.size() == 1) {
    ABlock = {selection.front(), true};
    return true;
  }
  if (ASource.GetCellCount() == 0) return false;
  ABlock.Range = {ASource.GetFirstRowIndex(true), ASource.GetFirstColIndex(true),
                  ASource.GetLastRowIndex(true), ASource.GetLastColIndex(true)};
  // Data that names no range of its own (another program's) is a block all the same.
  ABlock.Clears = selection.empty();
  return true;
}

// A blank of the copy as the operation gives an empty cell: no format, no content, no formula, or
// nothing at all.
void ClearAsBlank(TsWorksheet& ATarget, PCell ACell, TsCopyOperation AOperation) {
  switch (AOperation) {
    case coCopyFormat:
      ATarget.WriteCellFormat(ACell, 0);
      break;
    case coCopyValue:
      ATarget.CopyValue(nullptr, ACell);
      break;
    case coCopyFormula:
      ATarget.DeleteFormula(ACell);
      break;
    case coCopyCell:
      ATarget.DeleteCell(ACell);
      break;
    case coNone:
      break;
  }
}

// The copies of the block laid over ATargetRange from (AOriginRow, AOriginCol) on, one after the
// other down and across and cut at its end: every position of them gets the copy's cell there, and
// one where the copy holds none is cleared. The target's cells are visited once, not once per copy.
void PasteCopies(TsWorksheet& ATarget, TsWorksheet& ASource, const TCopiedBlock& ABlock,
                 const TsCellRange& ATargetRange, uint64_t AOriginRow, uint64_t AOriginCol,
                 TsCopyOperation AOperation) {
  const TsCellRange& b = ABlock.Range;
  const uint64_t rows = uint64_t(b.Row2) - b.Row1 + 1, cols = uint64_t(b.Col2) - b.Col1 + 1;
  if (ABlock.Clears) {
    std::vector<PCell> blanks;
    for (PCell cell : ATarget.Cells().GetRangeEnumerator(ATargetRange.Row1, ATargetRange.Col1,
                                                         ATargetRange.Row2, ATargetRange.Col2)) {
      if (cell->Row < AOriginRow || cell->Col < AOriginCol) continue;
      const uint64_t row = b.Row1 + (cell->Row - AOriginRow) % rows,
                     col = b.Col1 + (cell->Col - AOriginCol) % cols;
      if (!ASource.FindCell(uint32_t(row), uint32_t(col))) blanks.push_back(cell);
    }
    for (PCell cell : blanks) ClearAsBlank(ATarget, cell, AOperation);
  }
  for (uint64_t r0 = AOriginRow; r0 <= ATargetRange.Row2; r0 += rows)
    for (uint64_t c0 = AOriginCol; c0 <= ATargetRange.Col2; c0 += cols)
      for (PCell cell : ASource.Cells().GetRangeEnumerator(b.Row1, b.Col1, b.Row2, b.Col2)) {
        const uint64_t row = cell->Row - b.Row1 + r0, col = cell->Col - b.Col1 + c0;
        if (row <= ATargetRange.Row2 && col <= ATargetRange.Col2)
          ApplyCell(ATarget, ASource, cell, uint32_t(row), uint32_t(col), AOperation);
      }
}

// The offset of a paste at the active cell: the copy's active cell lands there.
void ActiveCellOffset(const TsWorksheet& ATarget, const TsWorksheet& ASource, int64_t& ARow, int64_t& ACol) {
  ARow = int64_t(OrZero(ATarget.ActiveCellRow())) - int64_t(OrZero(ASource.ActiveCellRow()));
  ACol = int64_t(OrZero(ATarget.ActiveCellCol())) - int64_t(OrZero(ASource.ActiveCellCol()));
}

// The block a paste at the active cell writes, cut at the sheet's end.
TsCellRange ActiveCellPasteTarget(const TsWorksheet& ATarget, const TsWorksheet& ASource,
                                  const TCopiedBlock& ABlock) {
  int64_t dRow = 0, dCol = 0;
  ActiveCellOffset(ATarget, ASource, dRow, dCol);
  const auto clamp = [](int64_t AIndex, uint32_t ALast) {
    return static_cast<uint32_t>(std::clamp<int64_t>(AIndex, 0, ALast));
  };
  const TsCellRange& b = ABlock.Range;
  return {clamp(b.Row1 + dRow, MaxSheetRow), clamp(b.Col1 + dCol, MaxSheetCol),
          clamp(b.Row2 + dRow, MaxSheetRow), clamp(b.Col2 + dCol, MaxSheetCol)};
}

void PasteAtActiveCell(TsWorksheet& ATarget, TsWorksheet& ASource, const TCopiedBlock& ABlock,
                       TsCopyOperation AOperation) {
  int64_t dRow = 0, dCol = 0;
  ActiveCellOffset(ATarget, ASource, dRow, dCol);
  const int64_t originRow = int64_t(ABlock.Range.Row1) + dRow, originCol = int64_t(ABlock.Range.Col1) + dCol;
  // A block whose first cell would lie before the sheet's has no copy that starts on it.
  if (originRow >= 0 && originCol >= 0)
    PasteCopies(ATarget, ASource, ABlock, ActiveCellPasteTarget(ATarget, ASource, ABlock),
                uint64_t(originRow), uint64_t(originCol), AOperation);

  const TsCellRangeArray sourceSel = ASource.GetSelection();
  TsCellRangeArray selection;
  for (const TsCellRange& r : sourceSel) {
    TsCellRange moved;
    if (Shift(r.Row1, dRow, moved.Row1) && Shift(r.Col1, dCol, moved.Col1) &&
        Shift(r.Row2, dRow, moved.Row2) && Shift(r.Col2, dCol, moved.Col2))
      selection.push_back(moved);
  }
  ATarget.SetSelection(selection);

  uint32_t activeRow = OrZero(ASource.ActiveCellRow());
  uint32_t activeCol = OrZero(ASource.ActiveCellCol());
  if (activeRow == 0 || activeCol == 0) {
    if (sourceSel.empty()) return;
    activeRow = sourceSel.back().Row2;
    activeCol = sourceSel.back().Col2;
  }
  uint32_t row = 0;
  uint32_t col = 0;
  if (Shift(activeRow, dRow, row) && Shift(activeCol, dCol, col)) ATarget.SelectCell(row, col);
}

void PasteTiled(TsWorksheet& ATarget, TsWorksheet& ASource, const TCopiedBlock& ABlock,
                TsCopyOperation AOperation) {
  for (const TsCellRange& range : ATarget.GetSelection())
    PasteCopies(ATarget, ASource, ABlock, range, range.Row1, range.Col1, AOperation);
}

}  // namespace

std::unique_ptr<TsWorkbook> TsWorkbook::CopySelectionToWorkbook() {
  if (!FActiveWorksheet) return nullptr;
  auto clip = std::make_unique<TsWorkbook>();
  TsWorksheet* target = clip->AddWorksheet(FActiveWorksheet->Name());
  const TsFormatMapScope formats(this, clip.get());
  const TsCellRangeArray selection = FActiveWorksheet->GetSelection();
  // Only the cells that exist are visited, so a large sparse selection costs what it holds.
  for (const TsCellRange& r : selection) {
    for (PCell cell : FActiveWorksheet->Cells().GetRangeEnumerator(r.Row1, r.Col1, r.Row2, r.Col2)) {
      PCell from = cell;
      if (TsWorksheet::IsMerged(cell))
        if (const PCell base = FActiveWorksheet->FindMergeBase(cell)) from = base;
      target->CopyCell(from, target->AddCell(cell->Row, cell->Col), FActiveWorksheet);
    }
  }
  target->SetSelection(selection);
  if (!selection.empty()) target->SelectCell(selection.front().Row1, selection.front().Col1);
  return clip;
}

void TsWorkbook::WriteClipboardStream(TsWorkbook& AClip, TStream* AStream, TsSpreadsheetFormat AFormat,
                                      TsStreamParams AParams) {
  if (!AStream) return;
  TRewind rewind{*AStream};
  AClip.WriteToStreamByFormat(*AStream, AFormat, AParams + TsStreamParams{spClipboard});
  if (AFormat == sfCSV) AStream->WriteByte(0);
}

void TsWorkbook::CopyToClipboardStream(TStream* AStream, TsSpreadsheetFormat AFormat,
                                       TsStreamParams AParams) {
  if (!AStream || !FActiveWorksheet) return;
  WriteClipboardStream(*CopySelectionToWorkbook(), AStream, AFormat, AParams);
}

bool TsWorkbook::PasteFromClipboardStream(TStream* AStream, TsSpreadsheetFormat AFormat,
                                          TsCopyOperation AOperation, TsStreamParams AParams,
                                          const TsPasteTargetCheck& ACanWrite) {
  if (!AStream || !FActiveWorksheet || AOperation == coNone) return false;
  TsWorkbook clip;
  clip.SetOptions(clip.Options() + TsWorkbookOptions{boReadFormulas});
  clip.ReadFromStreamByFormat(*AStream, AFormat, AParams + TsStreamParams{spClipboard});
  return PasteFromClipboardWorkbook(clip, AOperation, ACanWrite);
}

bool TsWorkbook::PasteFromClipboardWorkbook(TsWorkbook& AClip, TsCopyOperation AOperation,
                                            const TsPasteTargetCheck& ACanWrite) {
  if (!FActiveWorksheet || AOperation == coNone) return false;
  TsWorksheet* source = AClip.GetFirstWorksheet();
  if (!source) return false;
  const TsCellRangeArray selection = FActiveWorksheet->GetSelection();
  const bool singleCell = selection.size() == 1 && selection[0].Row1 == selection[0].Row2 &&
                          selection[0].Col1 == selection[0].Col2;
  TCopiedBlock block;
  if (!CopiedBlockOf(*source, block)) return false;
  const TsCellRangeArray targets =
      singleCell ? TsCellRangeArray{ActiveCellPasteTarget(*FActiveWorksheet, *source, block)} : selection;
  if (ACanWrite && !ACanWrite(targets)) return false;
  // One undo step and one recalculation when every cell is in place, not one per pasted cell.
  const TsSheetEdit edit(*FActiveWorksheet, targets, ekCells, rsStepPaste);
  if (!edit.Allowed()) return false;
  const TsFormatMapScope formats(&AClip, this);
  if (singleCell)
    PasteAtActiveCell(*FActiveWorksheet, *source, block, AOperation);
  else
    PasteTiled(*FActiveWorksheet, *source, block, AOperation);
  return true;
}

}  // namespace celvane
