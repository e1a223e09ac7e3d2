// The workbook-wide formula operations: one recalculation sweep, the sheet
// references repaired when a sheet goes, the texts rendered again after
// renames, and the fixes after rows, columns or cells moved.
#include <algorithm>

#include "formula/dozEvalContext.h"
#include "formula/dozExprNodes.h"
#include "formula/dozExprParser.h"
#include "model/dozDependents.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/worksheet_keptformulas.h"
#include "runtime/CounterScope.h"

namespace celvane {

namespace {

// The sheet in AData1 must still be in its workbook, because its index there decides what happens.
// With sheet 1 deleted, a cell reference to sheet 3 becomes 2, one to sheet 1 becomes an illegal
// reference, and one to sheet 0 stays. A span 1 to 3 becomes 1 to 2: the sheets behind the deleted
// one move up, so only its end changes.
void FixFormulaOnDeletedSheet(TsExprNode* ANode, void* AData1, void* AData2, bool& AChanged) {
  (void)AData2;
  const auto* deleted = static_cast<const TsWorksheet*>(AData1);
  const TsWorkbook* book = deleted->Workbook();
  const int32_t d = book->GetWorksheetIndex(deleted);
  if (auto* cell = dynamic_cast<TsCellExprNode*>(ANode)) {
    const int32_t s = cell->GetSheetIndex();
    if (d < s) {
      cell->SetSheetIndex(s - 1);
      AChanged = true;
    } else if (d == s) {
      cell->SetError(errIllegalRef);
      AChanged = true;
    }
    return;
  }
  auto* range = dynamic_cast<TsCellRangeExprNode*>(ANode);
  if (!range) return;
  const int32_t s1 = range->GetSheetIndex(1), s2 = range->GetSheetIndex(2);
  if (d < s1) {
    range->SetSheetIndex(1, s1 - 1);
    range->SetSheetIndex(2, s2 - 1);
  } else if (d > s2) {
    return;
  } else if (s1 != s2) {
    // Inside the span or at either end: the span loses one sheet at its end.
    range->SetSheetIndex(2, s2 - 1);
  } else {
    range->SetError(errIllegalRef);
  }
  AChanged = true;
}

// Tells whether the tree was changed; a formula without a tree, or another operation than the one
// handled, reports no change.
bool FixFormulaDispatch(TsFormula& AFormula, TsFormulaFixOperation AOperation, void* AParam1, void* AParam2) {
  if (!AFormula.Parser) return false;
  switch (AOperation) {
    case ffoDeletedSheet:
      return AFormula.Parser->IterateNodes(&FixFormulaOnDeletedSheet, AParam1, AParam2);
  }
  return false;
}

// A block of cells moving by an offset, possibly onto another sheet. A formula of the block moves
// with it: what it names without a sheet stays on the sheet it left, unless it moves along.
struct TBlockMove {
  const TsWorksheet* From;
  // Borrowed from the caller, so the array has to outlive the move.
  const TsCellRangeArray* Ranges;
  int32_t FromIndex;
  int32_t ToIndex;
  // Signed, so that a move up or left can be added to the unsigned positions: row 10 with an
  // offset of -3 gives 7.
  int64_t DeltaRow;
  int64_t DeltaCol;

  // One range must contain ARange whole. With rows 0 to 1 and rows 2 to 3 in the block, a
  // reference to rows 1 to 2 is not held, although each of its cells moves.
  bool Holds(const TsCellRange& ARange) const {
    return std::any_of(Ranges->begin(), Ranges->end(), [&ARange](const TsCellRange& R) {
      return ARange.Row1 >= R.Row1 && ARange.Row2 <= R.Row2 && ARange.Col1 >= R.Col1 && ARange.Col2 <= R.Col2;
    });
  }
  uint32_t Row(uint32_t ARow) const { return uint32_t(int64_t(ARow) + DeltaRow); }
  uint32_t Col(uint32_t ACol) const { return uint32_t(int64_t(ACol) + DeltaCol); }
  // The sheet a moved reference names: none when it lands on the sheet of its formula.
  bool Named(bool AFormulaMoves, int32_t AFormulaSheet) const {
    // A formula that moves ends up on the target sheet itself and needs no sheet name; one that
    // stays needs it unless it already stands there.
    return AFormulaMoves ? false : AFormulaSheet != ToIndex;
  }
};

// Where the formula being fixed stands before the move, and whether it belongs to the block.
struct TBlockMoveFormula {
  int32_t Sheet;
  bool Moves;
};

// Two cases change a reference: it points into the block and follows it, or its formula moves to
// another sheet while the cell stays behind. If A1:B2 goes to another sheet, a formula in B2 that
// reads A1 and D9 keeps a plain reference to the moved A1, while D9 gets the name of the sheet it
// was left on.
void FixCellRefOnBlockMove(TsExprNode* ANode, void* AData1, void* AData2, bool& AChanged) {
  const auto& move = *static_cast<const TBlockMove*>(AData1);
  const auto& formula = *static_cast<const TBlockMoveFormula*>(AData2);
  const bool otherSheet = move.FromIndex != move.ToIndex;
  if (auto* cell = dynamic_cast<TsCellExprNode*>(ANode)) {
    if (cell->Error() != errOK) return;
    const bool onFrom = cell->GetWorksheet() == move.From;
    if (onFrom && move.Holds({cell->Row(), cell->Col(), cell->Row(), cell->Col()})) {
      cell->SetRow(move.Row(cell->Row()));
      cell->SetCol(move.Col(cell->Col()));
      if (otherSheet) cell->SetReferencedSheet(move.ToIndex, move.Named(formula.Moves, formula.Sheet));
      AChanged = true;
    } else if (otherSheet && formula.Moves && !cell->HasSheet()) {
      cell->SetReferencedSheet(move.FromIndex, true);
      AChanged = true;
    }
    return;
  }
  auto* range = dynamic_cast<TsCellRangeExprNode*>(ANode);
  if (!range || range->Error() != errOK) return;
  // Both ends must lie on the source sheet: a span over several sheets does not follow the block.
  const bool onFrom = range->GetWorksheet(1) == move.From && range->GetWorksheet(2) == move.From;
  const TsCellRange r = range->GetRange();
  if (onFrom && move.Holds(r)) {
    range->SetRange({move.Row(r.Row1), move.Col(r.Col1), move.Row(r.Row2), move.Col(r.Col2)});
    if (otherSheet) range->SetReferencedSheet(move.ToIndex, move.Named(formula.Moves, formula.Sheet));
    AChanged = true;
  } else if (otherSheet && formula.Moves && !range->Has3D()) {
    range->SetReferencedSheet(move.FromIndex, true);
    AChanged = true;
  }
}

}  // namespace

// The lock is held for the whole sweep, also while an OnCalcWorkbook handler runs; such a handler
// replaces the sweep below.
void TsWorkbook::CalcFormulas() {
  if (FOptions.Contains(boIgnoreFormulas)) return;
  const TCounterScope lock(FCalculationLock);
  if (OnCalcWorkbook) {
    OnCalcWorkbook(this);
    return;
  }
  TsEvaluationContext context(this);
  FDependencies->Calculated();
  // All sheets are reset before the first formula is calculated. Resetting each sheet just before
  // its turn would discard results already obtained there as dependencies of earlier sheets.
  for (const auto& sheet : FWorksheets)
    for (auto n = sheet->Formulas().FirstNode(); n; n = TsFormulas::Successor(n))
      n.value()->CalcState = csNotCalculated;
  // A formula already calculated as another's dependency is not evaluated again:
  // a slow or paid function (an AI request) runs once per sweep.
  for (const auto& sheet : FWorksheets) {
    for (auto n = sheet->Formulas().FirstNode(); n; n = TsFormulas::Successor(n)) {
      PsFormula f = n.value();
      if (f->CalcState == csCalculated) continue;
      try {
        sheet->CalcFormula(f, context);
      } catch (const std::exception& e) {
        // Only an entry with neither text nor tree gets here; the others go on.
        AddErrorMsg(e.what());
      }
    }
  }
}

// Tries to recalculate only what the changes touch and falls back to the full sweep when
// RecalcChanges returns false. A book with an OnCalcWorkbook handler goes straight to
// CalcFormulas, where the handler is called.
void TsWorkbook::RecalcChangedFormulas() {
  if (FOptions.Contains(boIgnoreFormulas)) return;
  if (!OnCalcWorkbook) {
    const TCounterScope lock(FCalculationLock);
    TsRangeSumsContext context(this, FDependencies->RangeSums());
    if (FDependencies->RecalcChanges(context)) return;
  }
  CalcFormulas();
}

void TsWorkbook::RecalcChangedFormulasHeld() {
  const TValueScope keep(FKeepingHeldResults, true);
  RecalcChangedFormulas();
}

// Keeps one bounding box for each sheet, so the box may cover cells that did not change: changes
// at row 2, column 3 and row 5, column 1 give rows 2 to 5, columns 1 to 3.
void TsWorkbook::NoteHeldChange(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
  if (!FKeepingHeldResults) return;
  for (auto& [sheet, box] : FHeldResults)
    if (sheet == ASheet) {
      box = {std::min(box.Row1, ARow), std::min(box.Col1, ACol), std::max(box.Row2, ARow),
             std::max(box.Col2, ACol)};
      return;
    }
  FHeldResults.emplace_back(ASheet, TsCellRange{ARow, ACol, ARow, ACol});
}

void TsWorkbook::ReportEdit(TsWorksheet* ASheet, TsCellRangeArray ARanges, TsEditKind AKind) {
  std::vector<std::pair<TsWorksheet*, TsCellRange>> held;
  // Emptied before the handler is checked or called, so old boxes do not reach a later report and
  // an edit made inside a handler starts with an empty list.
  held.swap(FHeldResults);
  if (!OnEdited) return;
  for (const auto& [sheet, box] : held)
    if (sheet == ASheet && AKind != ekSheets) ARanges.push_back(box);
  // Held results on the edited sheet were joined to its ranges, so they come in this one event;
  // other sheets follow with an event each. For ekSheets this event is left out and each box is
  // reported as a change of cells.
  if (ASheet && AKind != ekSheets && !ARanges.empty()) OnEdited(ASheet, ARanges, AKind);
  for (const auto& [sheet, box] : held)
    if (sheet != ASheet || AKind == ekSheets) OnEdited(sheet, {box}, ekCells);
}

// Changes the trees only; the formula texts stay as they were until RebuildFormulas renders them.
// The texts are parsed first because a formula without a tree would be passed over.
bool TsWorkbook::FixFormulas(TsFormulaFixOperation AOperation, void* AParam1, void* AParam2) {
  if (FOptions.Contains(boIgnoreFormulas)) return false;
  FDependencies->Invalidate();
  const TCounterScope lock(FCalculationLock);
  ParseFormulaTexts();
  bool changed = false;
  // The dispatch stands left of the "or", so it still runs for the remaining formulas once one has
  // changed.
  for (const auto& sheet : FWorksheets)
    for (PsFormula f : sheet->Formulas().GetEnumerator())
      changed = FixFormulaDispatch(*f, AOperation, AParam1, AParam2) || changed;
  return changed;
}

// Does nothing while FRebuildLock is held; a formula without a tree keeps its text.
void TsWorkbook::RebuildFormulas() {
  if (FRebuildLock > 0) return;
  for (const auto& sheet : FWorksheets)
    for (PsFormula f : sheet->Formulas().GetEnumerator())
      if (f->Parser && f->Parser->ExprRoot())
        sheet->Formulas().SetFormulaText(*f, f->Parser->GetExpression(fdExcelA1));
}

void TsWorkbook::ShowKeptFormulasWithoutValue() {
  const TsFormulaLockScope lock(this);
  for (const auto& sheet : FWorksheets)
    for (PsFormula f : sheet->Formulas().GetEnumerator()) {
      if (!f->Kept()) continue;
      const PCell cell = sheet->FindCell(f->Row, f->Col);
      // A cell that already shows something keeps it; only an existing, empty one gets the error
      // value.
      if (!cell || cell->ContentType != cctEmpty) continue;
      sheet->WriteErrorValue(cell, errWrongName);
      f->SetWithoutStoredValue();
    }
}

void TsWorkbook::FixReferencesToMovedCell(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol,
                                          uint32_t ANewRow, uint32_t ANewCol) {
  if (!ASheet || FOptions.Contains(boIgnoreFormulas)) return;
  FDependencies->Invalidate();
  ParseFormulaTexts();
  // Goes through all sheets, since a formula on any of them may refer to the moved cell.
  for (const auto& sheet : FWorksheets)
    sheet->Formulas().FixReferenceToMovedCell(ASheet, ARow, ACol, ANewRow, ANewCol);
}

// Call this while the formulas still stand at their old positions: their row and column decide
// whether they belong to the block.
void TsWorkbook::FixReferencesToMovedBlock(const TsWorksheet* AFrom, const TsCellRangeArray& ARanges,
                                           const TsWorksheet* ATo, int64_t ADeltaRow, int64_t ADeltaCol) {
  if (!AFrom || !ATo || ARanges.empty() || FOptions.Contains(boIgnoreFormulas)) return;
  FDependencies->Invalidate();
  ParseFormulaTexts();
  TBlockMove move{AFrom, &ARanges, GetWorksheetIndex(AFrom), GetWorksheetIndex(ATo), ADeltaRow, ADeltaCol};
  for (int32_t s = 0; s < GetWorksheetCount(); ++s) {
    TsWorksheet* sheet = FWorksheets[size_t(s)].get();
    for (PsFormula f : sheet->Formulas().GetEnumerator()) {
      TBlockMoveFormula formula{s, sheet == AFrom && move.Holds({f->Row, f->Col, f->Row, f->Col})};
      // Only a formula whose tree changed gets a new text; the others keep theirs as written.
      if (f->Parser && f->Parser->IterateNodes(&FixCellRefOnBlockMove, &move, &formula))
        sheet->Formulas().SetFormulaText(*f, f->Parser->GetExpression(fdExcelA1));
    }
  }
}

void TsWorkbook::ParseFormulaTexts() {
  for (const auto& sheet : FWorksheets) sheet->ParseFormulaTexts();
}

// Recalculates the whole workbook, not this sheet alone; a sheet without a workbook does nothing.
void TsWorksheet::CalcFormulas() {
  if (FWorkbook) FWorkbook->CalcFormulas();
}

}  // namespace celvane
