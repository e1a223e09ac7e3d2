/*
 * Rewrites the texts of one sheet's kept formulas once lines of AChanged have moved.
 * FixKeptReferences gets each text with the formula's earlier and present position, and its
 * callback moves only references that lead to the changed sheet.
 */
#include "model/worksheet_keptformulas.h"

#include <string>

#include "formula/dozKeptFormulas.h"
#include "model/roDadovedirad.h"

namespace celvane {

void FixKeptFormulaLines(TsWorksheet& ASheet, const TsLineEdit& AEdit, const TsWorksheet* AChanged,
                         std::vector<TsFormula*>* ARewritten) {
  const bool own = AChanged == &ASheet;
  const TsWorkbook* book = ASheet.Workbook();
  const auto names = [&](const std::string& AName) {
    return !AName.empty() && book && book->GetWorksheetByName(AName) == AChanged;
  };
  const TsKeptReferenceFix fix = [&](TsKeptReference& ARef) {
    if (ARef.OtherFile) return;
    if (ARef.Sheet.empty() ? own : names(ARef.Sheet) || names(ARef.LastSheet))
      MoveKeptReferenceLines(ARef, AEdit);
  };
  TsFormulas& formulas = ASheet.Formulas();
  for (PsFormula f : formulas.GetEnumerator()) {
    if (!f->Kept()) continue;
    // Where the formula stood before, for the relative parts of R1C1 texts.
    uint32_t row = f->Row, col = f->Col;
    uint32_t& line = AEdit.IsRow ? row : col;
    // Undoes the shift, as the formula already stands at its new line. With First 5 and Count 2, a
    // formula now at 9 stood at 7 before an insertion, and one now at 5 stood at 7 before a
    // deletion.
    if (own && AEdit.IsDelete && line >= AEdit.First)
      line += AEdit.Count;
    else if (own && !AEdit.IsDelete && line >= AEdit.First + AEdit.Count)
      line -= AEdit.Count;
    const std::string text = f->Text();
    std::string fixed = FixKeptReferences(text, f->KeptDialect(), row, col, f->Row, f->Col, fix);
    if (fixed == text) continue;
    formulas.SetFormulaText(*f, fixed);
    if (ARewritten) ARewritten->push_back(f);
  }
}

}  // namespace celvane
