// Rich-text runs beside the cell store: a store of their own under the cells'
// keys, moved by every key move of the cells and emptied with them. A cell
// record pays nothing for them, and no table outside the sheet knows of them.
#include <utility>
#include <vector>

#include "model/roDadovedirad.h"

namespace celvane {

namespace {

const TsRichTextParams& NoRuns() {
  static const TsRichTextParams empty;
  return empty;
}

}  // namespace

const TsRichTextParams& TsCells::RichTextParams(uint32_t ARow, uint32_t ACol) const {
  if (FRichTexts.Count() == 0) return NoRuns();
  const TsCellRichText* entry = FRichTexts.Find(ARow, ACol);
  return entry ? entry->Params : NoRuns();
}

void TsCells::SetRichTextParams(uint32_t ARow, uint32_t ACol, TsRichTextParams AParams) {
  if (AParams.empty()) {
    if (FRichTexts.Count() > 0) FRichTexts.Delete(ARow, ACol);
    return;
  }
  FRichTexts.Add(ARow, ACol)->Params = std::move(AParams);
}

const TsRichTextParams& TsCells::RichTextParams(const TCell* ACell) const {
  return ACell ? RichTextParams(ACell->Row, ACell->Col) : NoRuns();
}

void TsCells::SetRichTextParams(const TCell& ACell, TsRichTextParams AParams) {
  if (AParams.empty() && FRichTexts.Count() == 0) return;
  // A copy of a record, or a cell this store does not hold, must not leave runs at the position.
  if (GetLastCell() != &ACell && FindCell(ACell.Row, ACell.Col) != &ACell) return;
  SetRichTextParams(ACell.Row, ACell.Col, std::move(AParams));
}

void TsCells::Clear() {
  TsRowColAVLTree<TCell>::Clear();
  FRichTexts.Clear();
}

void TsCells::DisposeData(TCell*& AData) {
  if (FRichTexts.Count() > 0) FRichTexts.Delete(AData->Row, AData->Col);
  TsRowColAVLTree<TCell>::DisposeData(AData);
}

void TsCells::DeleteRowOrCol(uint32_t AIndex, bool AIsRow) {
  TsRowColAVLTree<TCell>::DeleteRowOrCol(AIndex, AIsRow);
  if (FRichTexts.Count() > 0) FRichTexts.DeleteRowOrCol(AIndex, AIsRow);
}

void TsCells::InsertRowOrCol(uint32_t AIndex, bool AIsRow) {
  TsRowColAVLTree<TCell>::InsertRowOrCol(AIndex, AIsRow);
  if (FRichTexts.Count() > 0) FRichTexts.InsertRowOrCol(AIndex, AIsRow);
}

void TsCells::Exchange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
  TsRowColAVLTree<TCell>::Exchange(ARow1, ACol1, ARow2, ACol2);
  if (FRichTexts.Count() > 0) FRichTexts.Exchange(ARow1, ACol1, ARow2, ACol2);
}

void TsCells::ShiftLinesInPlace(const TsLineEdit& AEdit) {
  // Rows inserted leave the columns the cells occupy as they were.
  const bool sameCols = AEdit.IsRow && !AEdit.IsDelete && FColSpan.Stamp == ReshapeCount();
  // The cells on deleted lines go first, their runs with them; then both keys shift.
  TsRowColAVLTree<TCell>::ShiftLinesInPlace(AEdit);
  if (FRichTexts.Count() > 0) FRichTexts.ShiftLinesInPlace(AEdit);
  if (sameCols) FColSpan.Stamp = ReshapeCount();
}

void TsCells::Rekey(std::vector<std::pair<TCell*, uint64_t>> AMoves) {
  std::vector<std::pair<TsCellRichText*, uint64_t>> runs;
  if (FRichTexts.Count() > 0)
    for (const auto& [cell, key] : AMoves)
      if (TsCellRichText* entry = FRichTexts.Find(cell->Row, cell->Col)) runs.emplace_back(entry, key);
  TsRowColAVLTree<TCell>::Rekey(std::move(AMoves));
  if (!runs.empty()) FRichTexts.Rekey(std::move(runs));
}

}  // namespace celvane
