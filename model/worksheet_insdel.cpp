// Inserting, deleting and moving rows and columns. A block of lines moves in
// one step: every store shifts its keys in place, so the edit costs a pass over
// the keys behind it, whatever the number of lines, and no rebuild; only the
// formulas whose values the edit may have changed are recalculated.
#include <algorithm>
#include <utility>
#include <vector>

#include "model/chart/dozChart.h"
#include "model/dozDependents.h"
#include "model/worksheet_bulk.h"
#include "model/worksheet_keptformulas.h"

namespace celvane {

namespace {

// Where column AColumn lands when column AFrom is moved to ATo.
uint32_t MovedColumn(uint32_t AColumn, uint32_t AFrom, uint32_t ATo) {
  if (AColumn == AFrom) return ATo;
  if (AFrom < ATo && AFrom < AColumn && AColumn <= ATo) return AColumn - 1;
  if (ATo < AFrom && ATo <= AColumn && AColumn < AFrom) return AColumn + 1;
  return AColumn;
}

void FixDefinedNames(TsWorkbook* AWorkbook, int32_t ASheetIndex, const TsLineEdit& AEdit) {
  AWorkbook->DefinedNames().ShiftLines(ASheetIndex, AEdit);
  for (int32_t i = 0; i < AWorkbook->GetWorksheetCount(); ++i)
    AWorkbook->GetWorksheetByIndex(i)->DefinedNames().ShiftLines(ASheetIndex, AEdit);
}

// A picture or chart anchored on a deleted line moves to the first line after them.
void MoveAnchor(uint32_t& ARow, uint32_t& ACol, const TsLineEdit& AEdit) {
  uint32_t& line = AEdit.IsRow ? ARow : ACol;
  if (!AEdit.MapLine(line)) line = AEdit.First;
}

void MoveChartRange(TsChartRange& ARange, const TsChart& AChart, const TsWorksheet* ASheet,
                    const TsLineEdit& AEdit) {
  if (ARange.IsEmpty() || ARange.Row1 < 0 || ARange.Col1 < 0 || ARange.Row2 < 0 || ARange.Col2 < 0) return;
  const TsWorkbook* book = ASheet->Workbook();
  const TsWorksheet* on = ARange.Sheet1.empty() ? AChart.Worksheet : book->GetWorksheetByName(ARange.Sheet1);
  if (on != ASheet) return;
  uint32_t first = uint32_t(AEdit.IsRow ? ARange.Row1 : ARange.Col1);
  uint32_t last = uint32_t(AEdit.IsRow ? ARange.Row2 : ARange.Col2);
  // A range whose cells all went keeps nothing to show.
  if (!AEdit.MapSpan(first, last)) first = last = AEdit.First;
  (AEdit.IsRow ? ARange.Row1 : ARange.Col1) = int32_t(std::min<uint32_t>(first, INT32_MAX));
  (AEdit.IsRow ? ARange.Row2 : ARange.Col2) = int32_t(std::min<uint32_t>(last, INT32_MAX));
}

void MoveCharts(TsWorkbook* AWorkbook, const TsWorksheet* ASheet, const TsLineEdit& AEdit) {
  for (int32_t i = 0; i < AWorkbook->GetChartCount(); ++i) {
    TsChart& chart = *AWorkbook->GetChartByIndex(i);
    if (chart.Worksheet == ASheet) {
      MoveAnchor(chart.Row, chart.Col, AEdit);
      for (TsChartFrame& frame : chart.MoreFrames) MoveAnchor(frame.Row, frame.Col, AEdit);
    }
    const auto move = [&](TsChartRange& ARange) { MoveChartRange(ARange, chart, ASheet, AEdit); };
    for (TsChartAxis* axis : {&chart.XAxis, &chart.X2Axis, &chart.YAxis, &chart.Y2Axis})
      move(axis->CategoryRange);
    for (int32_t k = 0; k < chart.Series.Count(); ++k) {
      TsChartSeries& series = *chart.Series.GetItem(k);
      for (TsChartRange* r : {&series.XRange, &series.YRange, &series.FillColorRange, &series.LineColorRange,
                              &series.LabelRange, &series.XErrorBars.RangePos, &series.XErrorBars.RangeNeg,
                              &series.YErrorBars.RangePos, &series.YErrorBars.RangeNeg})
        move(*r);
      if (TsChartRange* size = series.SizeRange()) move(*size);
    }
  }
}

}  // namespace

void TsWorksheet::InsertRowOrCol(uint32_t AIndex, bool AIsRow) {
  ShiftLines({AIndex, 1, AIsRow, false});
}

void TsWorksheet::DeleteRowOrCol(uint32_t AIndex, bool AIsRow) {
  ShiftLines({AIndex, 1, AIsRow, true});
}

void TsWorksheet::ShiftLines(const TsLineEdit& AEdit, TsLineEditReport* AReport) {
  if (AEdit.Count == 0) return;
  std::vector<TsShiftedFormula> dirty;
  const bool formulas = FWorkbook && !FWorkbook->Options().Contains(boIgnoreFormulas);
  {
    TsBulkChange bulk(FWorkbook);
    std::vector<TsCellRange> grown;
    FMergedCells->ShiftLines(AEdit, &grown);
    FComments->ShiftLinesInPlace(AEdit);
    FHyperlinks->ShiftLinesInPlace(AEdit);
    if (FWorkbook) {
      FWorkbook->ConditionalFormats().ShiftLines(this, AEdit);
      FixDefinedNames(FWorkbook, GetIndex(), AEdit);
      MoveCharts(FWorkbook, this, AEdit);
    }
    ShiftFormulaLines(AEdit, formulas, AReport, dirty);
    FCells->ShiftLinesInPlace(AEdit);
    if (AEdit.IsRow)
      FRows->ShiftLinesInPlace(AEdit);
    else
      FCols->ShiftLinesInPlace(AEdit);
    for (const auto& image : FImages.Items()) MoveAnchor(image->Row, image->Col, AEdit);
    FPageLayout->ShiftLines(AEdit);
    UpdateCaches();
    // MergeCells flags the cells of the new lines inside a merged range, creating them.
    for (const TsCellRange& r : grown) MergeCells(r.Row1, r.Col1, r.Row2, r.Col2);
    if (!AEdit.IsDelete) FormatInsertedLines(AEdit);
  }
  if (formulas) {
    FWorkbook->Dependencies().NoteLineEdit(this, AEdit, dirty);
    if (!dirty.empty() && FWorkbook->CalculationLock() == 0 && FWorkbook->Options().Contains(boAutoCalc))
      FWorkbook->RecalcChangedFormulas();
  }
  if (AEdit.IsRow)
    TellCellListeners(AEdit.First, 0);
  else
    TellCellListeners(0, AEdit.First);
}

// New lines inside a formatted block take the format of the line before them:
// each cell (and the row or column record) whose neighbours on both sides of
// the new lines share a format.
void TsWorksheet::FormatInsertedLines(const TsLineEdit& AEdit) {
  if (AEdit.First == 0) return;
  const uint32_t before = AEdit.First - 1, after = AEdit.End();
  const auto fill = [&](uint32_t AAcross, int32_t AFormat) {
    for (uint32_t k = AEdit.First; k < after; ++k) {
      PCell cell = AEdit.IsRow ? GetCell(k, AAcross) : GetCell(AAcross, k);
      if (cell->FormatIndex == 0) cell->FormatIndex = AFormat;
    }
  };
  if (AEdit.IsRow) {
    const TRow* above = FRows->Find(before);
    const TRow* below = FRows->Find(after);
    if (above && below && above->FormatIndex != 0 && above->FormatIndex == below->FormatIndex)
      for (uint32_t k = AEdit.First; k < after; ++k) FRows->Add(k)->FormatIndex = above->FormatIndex;
    std::vector<std::pair<uint32_t, int32_t>> formatted;
    for (PCell cell : FCells->GetRowEnumerator(before))
      if (cell->FormatIndex != 0) formatted.emplace_back(cell->Col, cell->FormatIndex);
    for (const auto& [col, format] : formatted) {
      const TCell* next = FCells->FindCell(after, col);
      if (next && next->FormatIndex == format) fill(col, format);
    }
    return;
  }
  const TCol* left = FCols->Find(before);
  const TCol* right = FCols->Find(after);
  if (left && right && left->FormatIndex != 0 && left->FormatIndex == right->FormatIndex)
    for (uint32_t k = AEdit.First; k < after; ++k) FCols->Add(k)->FormatIndex = left->FormatIndex;
  std::vector<std::pair<uint32_t, int32_t>> formatted;
  for (PCell cell : FCells->GetColEnumerator(before))
    if (cell->FormatIndex != 0) formatted.emplace_back(cell->Row, cell->FormatIndex);
  for (const auto& [row, format] : formatted) {
    const TCell* next = FCells->FindCell(row, after);
    if (next && next->FormatIndex == format) fill(row, format);
  }
}

void TsWorksheet::MoveCol(uint32_t AFromCol, uint32_t AToCol) {
  if (AFromCol == AToCol) return;
  const uint32_t lo = std::min(AFromCol, AToCol), hi = std::max(AFromCol, AToCol);
  TsBulkChange bulk(FWorkbook);

  // Cells still at their old places: references to them move first.
  std::vector<std::pair<uint32_t, uint32_t>> movedCells;
  for (PCell cell : FCells->GetRangeEnumerator(0, lo, RowColEnumAll, hi))
    movedCells.emplace_back(cell->Row, cell->Col);
  bool anyFormulas = false;
  if (FWorkbook) {
    for (int32_t i = 0; i < FWorkbook->GetWorksheetCount() && !anyFormulas; ++i)
      anyFormulas = FWorkbook->GetWorksheetByIndex(i)->Formulas().Count() > 0;
  }
  if (anyFormulas) {
    // Cells trade places, so a reference re-pointed to a cell's new place must not be
    // taken for a reference to the cell that left that place: every reference goes to a
    // parking column beyond any real one first, and from there to its new place.
    constexpr uint32_t kParking = 0x7FFF0000;
    auto repoint = [&](uint32_t ARow, uint32_t AFromC, uint32_t AToC) {
      FWorkbook->FixReferencesToMovedCell(this, ARow, AFromC, ARow, AToC);
    };
    for (const auto& [row, col] : movedCells)
      if (col != MovedColumn(col, AFromCol, AToCol)) repoint(row, col, kParking + (col - lo));
    for (const auto& [row, col] : movedCells) {
      const uint32_t target = MovedColumn(col, AFromCol, AToCol);
      if (col != target) repoint(row, kParking + (col - lo), target);
    }
  }

  auto rekey = [&](auto& AStore) {
    using TRec = std::remove_pointer_t<decltype(AStore.GetFirst())>;
    std::vector<std::pair<TRec*, uint64_t>> moves;
    for (TRec* rec : TsRowColEnumerator<TRec>(&AStore, 0, lo, RowColEnumAll, hi, false)) {
      const uint32_t col = TsRowColKey<TRec>::Col(*rec);
      moves.emplace_back(rec, RowColKey(TsRowColKey<TRec>::Row(*rec), MovedColumn(col, AFromCol, AToCol)));
    }
    AStore.Rekey(std::move(moves));
  };
  rekey(*FCells);
  rekey(*FComments);
  rekey(*FHyperlinks);
  rekey(*FFormulas);

  // Merged ranges travel with their columns; one that the move tears apart is unmerged.
  std::vector<TsCellRange> ranges;
  for (auto n = FMergedCells->FirstNode(); n; n = TsMergedCells::Successor(n)) ranges.push_back(*n.value());
  FMergedCells->Clear();
  for (TsCellRange r : ranges) {
    uint32_t newLo = UINT32_MAX, newHi = 0;
    for (uint32_t c : {r.Col1, r.Col2, lo - 1, lo, lo + 1, hi - 1, hi, hi + 1}) {
      if (c < r.Col1 || c > r.Col2) continue;
      const uint32_t m = MovedColumn(c, AFromCol, AToCol);
      newLo = std::min(newLo, m);
      newHi = std::max(newHi, m);
    }
    if (newHi - newLo == r.Col2 - r.Col1) {
      FMergedCells->AddRange(r.Row1, newLo, r.Row2, newHi);
      continue;
    }
    // Moving the column back is the inverse, which finds where each cell came from.
    for (PCell cell :
         FCells->GetRangeEnumerator(r.Row1, std::min(r.Col1, lo), r.Row2, std::max(r.Col2, hi))) {
      const uint32_t origin = MovedColumn(cell->Col, AToCol, AFromCol);
      if (origin >= r.Col1 && origin <= r.Col2) cell->Flags.Exclude(cfMerged);
    }
  }

  // The column records go with their columns.
  std::vector<TCol> records;
  for (TCol* col : *FCols)
    if (col->Col >= lo && col->Col <= hi) records.push_back(*col);
  for (const TCol& rec : records) FCols->Remove(rec.Col);
  for (TCol rec : records) {
    rec.Col = MovedColumn(rec.Col, AFromCol, AToCol);
    *FCols->Add(rec.Col) = rec;
  }
  UpdateCaches();
}

}  // namespace celvane
