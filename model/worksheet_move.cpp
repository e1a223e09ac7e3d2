// Moving a block of cells: the destination cleared, the references fixed once for the whole
// block, then the cells taken over one by one in an order that reads every cell before another
// lands on it.
#include "model/worksheet_move.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "formula/dozExprParser.h"
#include "formula/dozKeptFormulas.h"
#include "model/dozAddress.h"
#include "model/dozUndo.h"
#include "model/strings/dozstrings_edit.h"
#include "model/worksheet_bulk.h"
#include "model/worksheet_edit.h"

namespace celvane {

namespace {

bool RangesHold(const TsCellRangeArray& ARanges, uint32_t ARow, uint32_t ACol) {
  return std::any_of(ARanges.begin(), ARanges.end(), [&](const TsCellRange& R) {
    return ARow >= R.Row1 && ARow <= R.Row2 && ACol >= R.Col1 && ACol <= R.Col2;
  });
}

using TPositions = std::vector<std::pair<uint32_t, uint32_t>>;

TPositions CellPositions(const TsWorksheet& ASheet, const TsCellRangeArray& ARanges) {
  TPositions cells;
  for (const TsCellRange& r : ARanges)
    for (const TCell* cell : ASheet.Cells().GetRangeEnumerator(r.Row1, r.Col1, r.Row2, r.Col2))
      cells.emplace_back(cell->Row, cell->Col);
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

std::vector<TsCellRange> MergesMeeting(const TsWorksheet& ASheet, const TsCellRangeArray& ARanges) {
  std::vector<TsCellRange> merges;
  for (const TsCellRange& r : ARanges)
    for (const TsCellRange* m : ASheet.MergedCells().FindOverlapping(r)) merges.push_back(*m);
  return merges;
}

}  // namespace

bool MovedRanges(const TsCellRangeArray& ARanges, int64_t ADeltaRow, int64_t ADeltaCol,
                 TsCellRangeArray& AMoved) {
  AMoved.clear();
  for (const TsCellRange& r : ARanges) {
    const int64_t r1 = int64_t(r.Row1) + ADeltaRow, r2 = int64_t(r.Row2) + ADeltaRow;
    const int64_t c1 = int64_t(r.Col1) + ADeltaCol, c2 = int64_t(r.Col2) + ADeltaCol;
    if (r1 < 0 || c1 < 0 || r2 > int64_t(MaxSheetRow) || c2 > int64_t(MaxSheetCol)) return false;
    AMoved.push_back({uint32_t(r1), uint32_t(c1), uint32_t(r2), uint32_t(c2)});
  }
  return true;
}

void TsWorksheet::TransferCell(PCell ACell, TsWorksheet& ATo, uint32_t AToRow, uint32_t AToCol) {
  if (PCell old = ATo.FindCell(AToRow, AToCol)) ATo.EraseCell(old);
  const uint32_t fromRow = ACell->Row, fromCol = ACell->Col;
  const std::string formula = ReadFormula(ACell);
  const TsFormula* kept = KeptFormula(ACell);
  const TsFormulaDialect keptDialect = kept ? kept->KeptDialect() : fdExcelA1;
  const TsFormula* moving = FFormulas->FindFormulaOfCell(ACell);
  const uint32_t id = moving ? moving->Id() : 0;
  DeleteFormula(ACell);
  const PCell dest = ATo.CopyCellAt(fromRow, fromCol, AToRow, AToCol, this);
  if (kept)
    ATo.KeepFormula(dest, FixKeptReferences(formula, keptDialect, fromRow, fromCol, AToRow, AToCol, {}),
                    keptDialect);
  else if (!formula.empty())
    ATo.WriteFormula(dest, formula);
  if (PsFormula entry = ATo.FFormulas->FindFormula(AToRow, AToCol)) {
    // The moved formula is still the same formula.
    if (id != 0) TsFormulas::KeepId(*entry, id);
    ATo.AttachFormula(dest, entry);
  }
  DeleteCell(FindCell(fromRow, fromCol));
}

void TsWorksheet::MoveBlock(const TsCellRangeArray& ARanges, TsWorksheet& ATo, int64_t ADeltaRow,
                            int64_t ADeltaCol) {
  const bool sameSheet = &ATo == this;
  TsCellRangeArray targets;
  if ((sameSheet && ADeltaRow == 0 && ADeltaCol == 0) || !MovedRanges(ARanges, ADeltaRow, ADeltaCol, targets))
    return;
  std::vector<TsCellRange> merges;
  const TsBulkChange bulk(FWorkbook);
  // A merged range whose first cell moves goes whole; one the block lands on comes apart.
  for (const TsCellRange& m : MergesMeeting(*this, ARanges))
    if (RangesHold(ARanges, m.Row1, m.Col1) && IsMergeBase(FindCell(m.Row1, m.Col1))) {
      merges.push_back(m);
      UnmergeCells(m.Row1, m.Col1);
    }
  for (const TsCellRange& m : MergesMeeting(ATo, targets)) ATo.UnmergeCells(m.Row1, m.Col1);
  // What stands where the block lands goes, unless it is part of the block itself.
  for (const auto& [row, col] : CellPositions(ATo, targets))
    if (!sameSheet || !RangesHold(ARanges, row, col)) ATo.DeleteCell(ATo.FindCell(row, col));
  if (FWorkbook) FWorkbook->FixReferencesToMovedBlock(this, ARanges, &ATo, ADeltaRow, ADeltaCol);
  // Taken from the side the block moves towards, each cell lands where the block has moved away.
  TPositions cells = CellPositions(*this, ARanges);
  std::sort(cells.begin(), cells.end(), [&](const auto& A, const auto& B) {
    if (A.first != B.first) return ADeltaRow > 0 ? A.first > B.first : A.first < B.first;
    return ADeltaCol > 0 ? A.second > B.second : A.second < B.second;
  });
  for (const auto& [row, col] : cells)
    TransferCell(FindCell(row, col), ATo, uint32_t(int64_t(row) + ADeltaRow),
                 uint32_t(int64_t(col) + ADeltaCol));
  for (const TsCellRange& m : merges)
    ATo.MergeCells(uint32_t(int64_t(m.Row1) + ADeltaRow), uint32_t(int64_t(m.Col1) + ADeltaCol),
                   uint32_t(int64_t(m.Row2) + ADeltaRow), uint32_t(int64_t(m.Col2) + ADeltaCol));
}

const char* MoveCells(TsWorksheet& AFrom, const TsCellRangeArray& ARanges, TsWorksheet& ATo,
                      int64_t ADeltaRow, int64_t ADeltaCol, const std::string& AName) {
  TsCellRangeArray targets;
  if (!MovedRanges(ARanges, ADeltaRow, ADeltaCol, targets)) return rsCellsOffSheet;
  TsWorkbook* book = AFrom.Workbook();
  if (!book || ATo.Workbook() != book) return nullptr;
  // Onto another sheet the move is an edit of each sheet, undone as one.
  const TsUndoGroupScope group(book->UndoStack(), AName);
  TsSheetEdit source(AFrom, ARanges, ekCells, AName);
  if (!source.Allowed()) return source.Refusal();
  TsSheetEdit target(ATo, targets, ekCells, AName);
  if (!target.Allowed()) return target.Refusal();
  // The moved cells take the references to them along, wherever they are.
  target.AddFormulasElsewhere();
  AFrom.MoveBlock(ARanges, ATo, ADeltaRow, ADeltaCol);
  return nullptr;
}

}  // namespace celvane
