// What a row or column insert or delete changes outside the cells it moves, kept so that its undo
// puts back formulas that now read #REF!, merges it cut, records, names and conditional ranges.
#include <algorithm>

#include "formula/dozExprParser.h"
#include "model/edit_images.h"

namespace celvane {

namespace {

// Captured and current texts both come from here, so comparing the two sets like against like. A
// formula that holds no text but has a parser is written out from its parsed expression in A1
// style; with neither, the stored text is returned, which may be empty.
std::string FormulaText(const TsFormula& AFormula) {
  if (!AFormula.HasText() && AFormula.Parser) return AFormula.Parser->GetExpression(fdExcelA1);
  return AFormula.Text();
}

std::vector<TsCellRange3d> NameRanges(const TsDefinedNames& ANames) {
  std::vector<TsCellRange3d> ranges;
  for (int32_t i = 0; i < ANames.Count(); ++i) ranges.push_back(ANames.GetItem(i)->Range);
  return ranges;
}

// Ranges are paired with names by position alone. When the counts differ nothing is written, since
// entry i could then belong to another name.
void RestoreNameRanges(TsDefinedNames& ANames, const std::vector<TsCellRange3d>& ARanges) {
  // A delete marks names #REF! and never removes one, so the lists still match.
  if (ANames.Count() != static_cast<int32_t>(ARanges.size())) return;
  for (int32_t i = 0; i < ANames.Count(); ++i) ANames.GetItem(i)->Range = ARanges[static_cast<size_t>(i)];
}

}  // namespace

void TsStructureImage::CaptureFormulas(const TsWorkbook& ABook) {
  CaptureFormulasWhere(ABook, false);
}

// Appends to FFormulas without clearing it. CaptureForLineEdit sets AKeptOnly to take just the
// formulas flagged as kept; AddRewritten then supplies the old texts of those the edit rewrote.
void TsStructureImage::CaptureFormulasWhere(const TsWorkbook& ABook, bool AKeptOnly) {
  for (int32_t s = 0; s < ABook.GetWorksheetCount(); ++s) {
    const TsWorksheet* sheet = ABook.GetWorksheetByIndex(s);
    for (const TsFormula* f : sheet->Formulas().GetEnumerator())
      if (!AKeptOnly || f->Kept())
        FFormulas.push_back({s, f->Row, f->Col, FormulaText(*f), f->Kept(), f->KeptDialect()});
  }
}

// Runs after the edit, when the report gives cells at their new places, and stores them at the
// places they had before. With First 3 and Count 2, a formula now in row 7 is stored as row 5
// after an insert and as row 9 after a delete. OldText is moved out, so the report's texts are
// spent afterwards.
void TsStructureImage::AddRewritten(const TsWorkbook& ABook, int32_t ASheetIndex, const TsLineEdit& AEdit,
                                    TsLineEditReport& AReport) {
  for (TsLineEditReport::TRewritten& r : AReport.Rewritten) {
    const int32_t s = ABook.GetWorksheetIndex(r.Sheet);
    uint32_t row = r.Row, col = r.Col;
    // A formula of the edited sheet after the lines stood where the edit moved it from.
    uint32_t& line = AEdit.IsRow ? row : col;
    if (s == ASheetIndex && line >= AEdit.First)
      line = AEdit.IsDelete ? line + AEdit.Count : line - AEdit.Count;
    FFormulas.push_back({s, row, col, std::move(r.OldText), false, fdExcelA1});
  }
}

// Builds the image for the opposite direction: the same cells with the texts they have now, an
// empty text marking a cell without a formula. Just the formulas are filled in, so the result
// suits RestoreFormulasAndNames; Restore would take its empty lists for a sheet without merges,
// row or column records.
std::shared_ptr<TsStructureImage> TsStructureImage::CurrentTexts(const TsWorkbook& ABook) const {
  auto image = std::make_shared<TsStructureImage>();
  for (const TFormula& f : FFormulas) {
    const TsWorksheet* sheet = ABook.GetWorksheetByIndex(f.Sheet);
    const TsFormula* now = sheet ? sheet->Formulas().FindFormula(f.Row, f.Col) : nullptr;
    if (now)
      image->FFormulas.push_back({f.Sheet, f.Row, f.Col, FormulaText(*now), now->Kept(), now->KeptDialect()});
    else
      image->FFormulas.push_back({f.Sheet, f.Row, f.Col, {}, false, fdExcelA1});
  }
  return image;
}

void TsStructureImage::Capture(const TsWorksheet& ASheet) {
  if (!ASheet.Workbook()) return;
  CaptureFormulas(*ASheet.Workbook());
  CaptureLayout(ASheet);
}

void TsStructureImage::CaptureForLineEdit(const TsWorksheet& ASheet) {
  if (!ASheet.Workbook()) return;
  CaptureFormulasWhere(*ASheet.Workbook(), true);
  CaptureLayout(ASheet);
}

// The callers have already checked that the sheet has a workbook. Records are copied by value, so
// the edit can change or drop the sheet's own.
void TsStructureImage::CaptureLayout(const TsWorksheet& ASheet) {
  const TsWorkbook* book = ASheet.Workbook();
  for (int32_t s = 0; s < book->GetWorksheetCount(); ++s)
    FSheetNames.push_back(NameRanges(book->GetWorksheetByIndex(s)->DefinedNames()));
  for (const TsCellRange* merge : ASheet.MergedCells().GetEnumerator()) FMerges.push_back(*merge);
  for (const TRow* row : ASheet.Rows()) FRows.push_back(*row);
  for (const TCol* col : ASheet.Cols()) FCols.push_back(*col);
  FNames = NameRanges(book->DefinedNames());
  const TsConditionalFormatList& list = book->ConditionalFormats();
  for (int32_t i = 0; i < list.Count(); ++i) FConditionalRanges.push_back(list.GetItem(i)->CellRanges());
}

// Runs after the edit and keeps the formulas that moving cells back would not restore. With AIndex
// 3 and ADelta -2, rows 3 and 4 are skipped, and a formula captured in row 7 is looked up in row
// 5. Kept entries retain their captured position, which is valid again once the lines are back.
void TsStructureImage::KeepChanged(const TsWorkbook& ABook, int32_t ASheetIndex, uint32_t AIndex,
                                   int64_t ADelta, bool AIsRow) {
  std::vector<TFormula> changed;
  for (TFormula& f : FFormulas) {
    // Signed 64-bit values let a negative delta be added without wrapping the unsigned row or
    // column.
    int64_t row = f.Row, col = f.Col;
    if (f.Sheet == ASheetIndex) {
      int64_t& line = AIsRow ? row : col;
      if (ADelta < 0 && line >= AIndex && line < int64_t(AIndex) - ADelta) continue;  // back with its block
      if (line >= AIndex) line += ADelta;
    }
    const TsWorksheet* sheet = ABook.GetWorksheetByIndex(f.Sheet);
    const TsFormula* now = sheet ? sheet->Formulas().FindFormula(uint32_t(row), uint32_t(col)) : nullptr;
    if (!now || FormulaText(*now) != f.Text) changed.push_back(std::move(f));
  }
  FFormulas = std::move(changed);
}

// Sheets behind the removed one have moved down by one: with sheet 1 gone, a formula captured on
// sheet 3 is looked up on sheet 2. The stored index stays 3, so a restore needs the sheet back in
// its place first.
void TsStructureImage::KeepChangedAfterSheetGone(const TsWorkbook& ABook, int32_t ASheetIndex) {
  std::vector<TFormula> changed;
  for (TFormula& f : FFormulas) {
    if (f.Sheet == ASheetIndex) continue;
    const TsWorksheet* sheet = ABook.GetWorksheetByIndex(f.Sheet > ASheetIndex ? f.Sheet - 1 : f.Sheet);
    const TsFormula* now = sheet ? sheet->Formulas().FindFormula(f.Row, f.Col) : nullptr;
    if (!now || FormulaText(*now) != f.Text) changed.push_back(std::move(f));
  }
  FFormulas = std::move(changed);
}

void TsStructureImage::RestoreFormulasAndNames(TsWorkbook& ABook) const {
  for (const TFormula& f : FFormulas) {
    TsWorksheet* owner = ABook.GetWorksheetByIndex(f.Sheet);
    if (!owner) continue;
    // A formula that went with its cell in the other direction goes again.
    if (f.Text.empty()) {
      if (PCell cell = owner->FindCell(f.Row, f.Col)) owner->DeleteFormula(cell);
    } else {
      WriteFormulaBack(*owner, owner->GetCell(f.Row, f.Col), f.Text, f.Kept, f.Dialect);
    }
  }
  RestoreNameRanges(ABook.DefinedNames(), FNames);
  for (int32_t s = 0; s < ABook.GetWorksheetCount() && size_t(s) < FSheetNames.size(); ++s)
    RestoreNameRanges(ABook.GetWorksheetByIndex(s)->DefinedNames(), FSheetNames[size_t(s)]);
}

// ASheetIndex must be the sheet whose layout was captured, with its cells already moved back,
// because the formulas are written at their captured positions.
void TsStructureImage::Restore(TsWorkbook& ABook, int32_t ASheetIndex) const {
  TsWorksheet* sheet = ABook.GetWorksheetByIndex(ASheetIndex);
  if (!sheet) return;
  RestoreFormulasAndNames(ABook);
  // The ranges are copied first, so that unmerging does not change the list while it is being
  // walked.
  std::vector<TsCellRange> merges;
  for (const TsCellRange* merge : sheet->MergedCells().GetEnumerator()) merges.push_back(*merge);
  for (const TsCellRange& merge : merges) sheet->UnmergeCells(merge.Row1, merge.Col1);
  for (const TsCellRange& m : FMerges) sheet->MergeCells(m.Row1, m.Col1, m.Row2, m.Col2);
  std::vector<uint32_t> rows, cols;
  for (const TRow* row : sheet->Rows()) rows.push_back(row->Row);
  for (const TCol* col : sheet->Cols()) cols.push_back(col->Col);
  // All present records go before the captured ones are added, otherwise a record the edit moved
  // or created would survive beside them.
  for (uint32_t row : rows) sheet->RemoveRow(row);
  for (uint32_t col : cols) sheet->RemoveCol(col);
  for (const TRow& row : FRows) *sheet->AddRow(row.Row) = row;
  for (const TCol& col : FCols) *sheet->AddCol(col.Col) = col;
  TsConditionalFormatList& list = ABook.ConditionalFormats();
  if (list.Count() == static_cast<int32_t>(FConditionalRanges.size()))
    for (int32_t i = 0; i < list.Count(); ++i) list.SetRanges(i, FConditionalRanges[size_t(i)]);
  sheet->UpdateCaches();
}

// Counts capacities, not sizes, so reserved but unused memory is included.
size_t TsStructureImage::Bytes() const {
  size_t bytes = sizeof(*this) + FFormulas.capacity() * sizeof(TFormula) +
                 FMerges.capacity() * sizeof(TsCellRange) + FRows.capacity() * sizeof(TRow) +
                 FCols.capacity() * sizeof(TCol) + FNames.capacity() * sizeof(TsCellRange3d);
  for (const TFormula& f : FFormulas) bytes += f.Text.capacity();
  for (const auto& names : FSheetNames) bytes += names.capacity() * sizeof(TsCellRange3d);
  for (const auto& ranges : FConditionalRanges) bytes += ranges.capacity() * sizeof(TsCellRange);
  return bytes;
}

}  // namespace celvane
