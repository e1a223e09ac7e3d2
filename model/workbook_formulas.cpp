// Recalculation and the formula operations that need parse trees. Without the
// formula engine's parser no formula has a tree: nothing is evaluated, fixed or
// re-rendered, and the stored texts stand for themselves.
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// True when the operation changed the formula's tree.
bool FixFormulaDispatch(TsFormula& AFormula, TsFormulaFixOperation AOperation, void* AParam1, void* AParam2) {
  (void)AOperation;
  (void)AParam1;
  (void)AParam2;
  (void)AFormula;
  return false;
}

}  // namespace

void TsWorkbook::CalcFormulas() {
  if (FOptions.Contains(boIgnoreFormulas)) return;
  ++FCalculationLock;
  try {
    if (OnCalcWorkbook) {
      OnCalcWorkbook(this);
    } else {
      for (const auto& sheet : FWorksheets)
        for (PsFormula f : sheet->Formulas().GetEnumerator()) f->CalcState = csNotCalculated;
      for (const auto& sheet : FWorksheets)
        for (PsFormula f : sheet->Formulas().GetEnumerator()) sheet->CalcFormula(f);
    }
  } catch (...) {
    --FCalculationLock;
    throw;
  }
  --FCalculationLock;
}

bool TsWorkbook::FixFormulas(TsFormulaFixOperation AOperation, void* AParam1, void* AParam2) {
  if (FOptions.Contains(boIgnoreFormulas)) return false;
  bool changed = false;
  ++FCalculationLock;
  try {
    for (const auto& sheet : FWorksheets)
      for (PsFormula f : sheet->Formulas().GetEnumerator())
        changed = FixFormulaDispatch(*f, AOperation, AParam1, AParam2) || changed;
  } catch (...) {
    --FCalculationLock;
    throw;
  }
  --FCalculationLock;
  return changed;
}

void TsWorkbook::RebuildFormulas() {}

void TsWorksheet::CalcFormula(PsFormula AFormula) {
  if (!AFormula || (FWorkbook && FWorkbook->Options().Contains(boIgnoreFormulas))) return;
}

void TsWorksheet::CalcFormulas() {
  if (FWorkbook) FWorkbook->CalcFormulas();
}

std::string TsWorksheet::ReadFormulaAsString(const TCell* ACell, bool ALocalized) const {
  (void)ALocalized;
  if (!HasFormula(ACell)) return {};
  const TsFormula* formula = FFormulas->FindFormulaOfCell(ACell);
  return formula ? formula->Text : std::string();
}

}  // namespace celvane
