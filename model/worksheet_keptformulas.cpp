#include "model/worksheet_keptformulas.h"

#include <string>

#include "formula/dozKeptFormulas.h"
#include "model/roDadovedirad.h"

namespace celvane {

void FixKeptFormulaLines(TsWorksheet& ASheet, uint32_t AIndex, bool AIsRow, bool AIsDelete,
                         const TsWorksheet* AChanged) {
  const bool own = AChanged == &ASheet;
  const TsWorkbook* book = ASheet.Workbook();
  const auto names = [&](const std::string& AName) {
    return !AName.empty() && book && book->GetWorksheetByName(AName) == AChanged;
  };
  const TsKeptReferenceFix fix = [&](TsKeptReference& ARef) {
    if (ARef.OtherFile) return;
    if (ARef.Sheet.empty() ? own : names(ARef.Sheet) || names(ARef.LastSheet))
      MoveKeptReferenceLines(ARef, AIndex, AIsRow, AIsDelete);
  };
  TsFormulas& formulas = ASheet.Formulas();
  for (PsFormula f : formulas.GetEnumerator()) {
    if (!f->Kept()) continue;
    // Where the formula stood before, for the relative parts of R1C1 texts.
    uint32_t row = f->Row, col = f->Col;
    uint32_t& line = AIsRow ? row : col;
    if (own && AIsDelete && line >= AIndex)
      ++line;
    else if (own && !AIsDelete && line > AIndex)
      --line;
    const std::string text = f->Text();
    std::string fixed = FixKeptReferences(text, f->KeptDialect(), row, col, f->Row, f->Col, fix);
    if (fixed != text) formulas.SetFormulaText(*f, fixed);
  }
}

}  // namespace celvane
