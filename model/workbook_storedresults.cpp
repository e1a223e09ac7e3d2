/*
 * Goes over the formulas once, marking those that keep their stored value as calculated and
 * collecting the others, then calculates the collected ones in a second pass.
 */
#include "model/workbook_storedresults.h"

#include <exception>
#include <utility>
#include <vector>

#include "formula/dozEvalContext.h"
#include "model/dozDependents.h"
#include "model/roDadovedirad.h"

namespace celvane {

void KeepStoredResults(TsWorkbook& ABook, const std::function<bool(const TsFormula&)>& ACalculate) {
  if (ABook.Options().Contains(boIgnoreFormulas)) return;
  ABook.Dependencies().Calculated();
  std::vector<std::pair<TsWorksheet*, PsFormula>> due;
  for (int32_t i = 0; i < ABook.GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = ABook.GetWorksheetByIndex(i);
    for (PsFormula f : sheet->Formulas().GetEnumerator()) {
      const PCell cell = sheet->FindCell(f->Row, f->Col);
      const bool stored = cell && cell->ContentType != cctEmpty && !(ACalculate && ACalculate(*f));
      f->CalcState = stored ? csCalculated : csNotCalculated;
      if (!stored) due.emplace_back(sheet, f);
    }
  }
  if (due.empty()) return;
  const TsIOStateScope reading(ABook, iosReading);
  const TsCalculationLockScope lock(&ABook);
  TsEvaluationContext context(&ABook);
  for (const auto& [sheet, f] : due) {
    // An earlier formula in the list may have needed this one and had it calculated already.
    if (f->CalcState == csCalculated) continue;
    try {
      sheet->CalcFormula(f, context);
    } catch (const std::exception& e) {
      // A formula that throws leaves a message in the workbook, and the remaining ones are still
      // calculated.
      ABook.AddErrorMsg(e.what());
    }
  }
}

}  // namespace celvane
