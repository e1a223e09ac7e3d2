#include <algorithm>
#include <cstdint>
#include <memory>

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

void PasteAtActiveCell(TsWorksheet& ATarget, TsWorksheet& ASource, TsCopyOperation AOperation) {
  const int64_t dRow = int64_t(OrZero(ATarget.ActiveCellRow())) - int64_t(OrZero(ASource.ActiveCellRow()));
  const int64_t dCol = int64_t(OrZero(ATarget.ActiveCellCol())) - int64_t(OrZero(ASource.ActiveCellCol()));
  for (PCell cell : ASource.Cells().GetEnumerator()) {
    uint32_t row = 0;
    uint32_t col = 0;
    if (Shift(cell->Row, dRow, row) && Shift(cell->Col, dCol, col))
      ApplyCell(ATarget, ASource, cell, row, col, AOperation);
  }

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

// The block a paste at the active cell writes: the source's cells moved as they will be.
TsCellRangeArray ActiveCellPasteTargets(const TsWorksheet& ATarget, TsWorksheet& ASource) {
  if (ASource.GetCellCount() == 0) return {};
  const int64_t dRow = int64_t(OrZero(ATarget.ActiveCellRow())) - int64_t(OrZero(ASource.ActiveCellRow()));
  const int64_t dCol = int64_t(OrZero(ATarget.ActiveCellCol())) - int64_t(OrZero(ASource.ActiveCellCol()));
  const auto clamp = [](int64_t AIndex) {
    return static_cast<uint32_t>(std::clamp<int64_t>(AIndex, 0, int64_t(NoRowCol) - 1));
  };
  return {{clamp(ASource.GetFirstRowIndex(true) + dRow), clamp(ASource.GetFirstColIndex(true) + dCol),
           clamp(ASource.GetLastRowIndex(true) + dRow), clamp(ASource.GetLastColIndex(true) + dCol)}};
}

void PasteTiled(TsWorksheet& ATarget, TsWorksheet& ASource, TsCopyOperation AOperation) {
  if (ASource.GetCellCount() == 0) return;
  const uint64_t firstRow = ASource.GetFirstRowIndex(true);
  const uint64_t firstCol = ASource.GetFirstColIndex(true);
  const uint64_t rows = uint64_t(ASource.GetLastRowIndex(true)) - firstRow + 1;
  const uint64_t cols = uint64_t(ASource.GetLastColIndex(true)) - firstCol + 1;
  for (const TsCellRange& range : ATarget.GetSelection()) {
    for (uint64_t r0 = range.Row1; r0 <= range.Row2; r0 += rows) {
      for (uint64_t c0 = range.Col1; c0 <= range.Col2; c0 += cols) {
        for (PCell cell : ASource.Cells().GetEnumerator()) {
          const uint64_t row = cell->Row - firstRow + r0;
          const uint64_t col = cell->Col - firstCol + c0;
          if (row <= range.Row2 && col <= range.Col2)
            ApplyCell(ATarget, ASource, cell, static_cast<uint32_t>(row), static_cast<uint32_t>(col),
                      AOperation);
        }
      }
    }
  }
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
  const TsCellRangeArray targets =
      singleCell ? ActiveCellPasteTargets(*FActiveWorksheet, *source) : selection;
  if (ACanWrite && !ACanWrite(targets)) return false;
  // One undo step and one recalculation when every cell is in place, not one per pasted cell.
  const TsSheetEdit edit(*FActiveWorksheet, targets, ekCells, rsStepPaste);
  if (!edit.Allowed()) return false;
  const TsFormatMapScope formats(&AClip, this);
  if (singleCell)
    PasteAtActiveCell(*FActiveWorksheet, *source, AOperation);
  else
    PasteTiled(*FActiveWorksheet, *source, AOperation);
  return true;
}

}  // namespace celvane
