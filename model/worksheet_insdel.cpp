// Inserting, deleting and moving rows and columns. Every store shifts its keys
// in place, so one row in a large sheet costs a pass over the keys behind it and
// no rebuild; the workbook recalculates once, at the closing change report.
#include <algorithm>
#include <utility>
#include <vector>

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

void FixDefinedNames(TsWorkbook* AWorkbook, int32_t ASheetIndex, uint32_t AIndex, bool AIsRow,
                     bool AIsDelete) {
  // Names keep i32 indexes; a row beyond their reach cannot touch them.
  if (AIndex > static_cast<uint32_t>(INT32_MAX)) return;
  auto fix = [&](TsDefinedNames& ANames) {
    if (AIsDelete)
      ANames.DeleteRowOrCol(ASheetIndex, static_cast<int32_t>(AIndex), AIsRow);
    else
      ANames.InsertRowOrCol(ASheetIndex, static_cast<int32_t>(AIndex), AIsRow);
  };
  fix(AWorkbook->DefinedNames());
  for (int32_t i = 0; i < AWorkbook->GetWorksheetCount(); ++i)
    fix(AWorkbook->GetWorksheetByIndex(i)->DefinedNames());
}

}  // namespace

void TsWorksheet::InsertRowOrCol(uint32_t AIndex, bool AIsRow) {
  {
    TsBulkChange bulk(FWorkbook);
    FComments->InsertRowOrColInPlace(AIndex, AIsRow);
    FHyperlinks->InsertRowOrColInPlace(AIndex, AIsRow);
    ConditionalFormatsInsertedRowOrCol(AIndex, AIsRow);
    if (FWorkbook) FixDefinedNames(FWorkbook, GetIndex(), AIndex, AIsRow, false);
    FFormulas->InsertRowOrColInPlace(AIndex, AIsRow);
    if (FWorkbook)
      FWorkbook->FixFormulaReferences(AIndex, AIsRow, false, this);
    else {
      FFormulas->FixReferences(AIndex, AIsRow, false, this);
      FixKeptFormulaLines(*this, AIndex, AIsRow, false, this);
    }
    FCells->InsertRowOrColInPlace(AIndex, AIsRow);
    if (AIsRow)
      FRows->InsertIndexInPlace(AIndex);
    else
      FCols->InsertIndexInPlace(AIndex);
    UpdateCaches();

    // The cells (with their merge flags) have moved already; the ranges follow.
    std::vector<TsCellRange> ranges;
    for (auto n = FMergedCells->FirstNode(); n; n = TsMergedCells::Successor(n)) ranges.push_back(*n.value());
    std::vector<TsCellRange> grown;
    FMergedCells->Clear();
    for (TsCellRange r : ranges) {
      uint32_t& first = AIsRow ? r.Row1 : r.Col1;
      uint32_t& last = AIsRow ? r.Row2 : r.Col2;
      if (last < UINT32_MAX) {
        if (first >= AIndex) {
          ++first;
          ++last;
        } else if (AIndex <= last) {
          ++last;
          grown.push_back(r);
        }
      }
      FMergedCells->AddRange(r.Row1, r.Col1, r.Row2, r.Col2);
    }
    // MergeCells flags the cells of the new row or column, creating them.
    for (const TsCellRange& r : grown) MergeCells(r.Row1, r.Col1, r.Row2, r.Col2);
  }
  if (AIsRow)
    ChangedCell(AIndex, 0);
  else
    ChangedCell(0, AIndex);
}

void TsWorksheet::DeleteRowOrCol(uint32_t AIndex, bool AIsRow) {
  {
    TsBulkChange bulk(FWorkbook);
    FMergedCells->DeleteRowOrCol(AIndex, AIsRow);
    FComments->DeleteRowOrColInPlace(AIndex, AIsRow);
    FHyperlinks->DeleteRowOrColInPlace(AIndex, AIsRow);
    ConditionalFormatsDeletedRowOrCol(AIndex, AIsRow);
    if (FWorkbook) FixDefinedNames(FWorkbook, GetIndex(), AIndex, AIsRow, true);
    FFormulas->DeleteRowOrColInPlace(AIndex, AIsRow);
    if (FWorkbook)
      FWorkbook->FixFormulaReferences(AIndex, AIsRow, true, this);
    else {
      FFormulas->FixReferences(AIndex, AIsRow, true, this);
      FixKeptFormulaLines(*this, AIndex, AIsRow, true, this);
    }
    FCells->DeleteRowOrColInPlace(AIndex, AIsRow);

    // Cells and formula entries must agree again, whatever they were before.
    for (auto n = FCells->FirstNode(); n; n = TsCells::Successor(n)) {
      TCell* cell = n.value();
      if (cell->Flags.Contains(cfHasFormula) && !FFormulas->FindFormula(cell->Row, cell->Col)) {
        cell->Flags.Exclude(cfHasFormula);
        cell->Flags.Exclude(cf3dFormula);
      }
    }
    std::vector<std::pair<uint32_t, uint32_t>> orphans;
    for (PsFormula f : FFormulas->GetEnumerator())
      if (!FCells->FindCell(f->Row, f->Col)) orphans.emplace_back(f->Row, static_cast<uint32_t>(f->Col));
    for (const auto& [row, col] : orphans) FFormulas->DeleteFormula(row, col);

    if (AIsRow)
      FRows->DeleteIndexInPlace(AIndex);
    else
      FCols->DeleteIndexInPlace(AIndex);
    UpdateCaches();
  }
  if (AIsRow)
    ChangedCell(AIndex, 0);
  else
    ChangedCell(0, AIndex);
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
      TCell probe;
      probe.Worksheet = this;
      probe.Row = ARow;
      probe.Col = AFromC;
      FWorkbook->FixReferencesToMovedCell(&probe, ARow, AToC);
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
