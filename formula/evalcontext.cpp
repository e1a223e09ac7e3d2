// The calculation's context: its date and time settings, the work stack that
// brings referenced formulas up to date, and the number arrays it lends.
#include "formula/dozEvalContext.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "formula/dozExprNodes.h"
#include "formula/dozSharedTree.h"
#include "formula/exprstrings.h"
#include "model/roDadovedirad.h"
#include "runtime/CounterScope.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// A lent array larger than this (16 MiB) is not kept, nor more arrays than this.
constexpr size_t kKeptNumbers = size_t{1} << 21;
constexpr size_t kKeptArrays = 4;

// ------------------------------------------------------------ dependencies
// A reference to a formula that is not calculated yet would otherwise recurse
// through the evaluation once per link of a chain, which a long chain cannot
// afford. Before such a formula is evaluated, the formulas its references name
// are calculated bottom-up from an explicit stack, so each evaluation finds its
// operands ready.

struct TDependency {
  TsWorksheet* Sheet;
  TsFormula* Formula;
};

// Seen is only read during a scan. CalcDependencies does the inserting, so a formula named twice
// in one tree can stand in Found twice and is sorted out there.
struct TDependencyScan {
  std::vector<TDependency>* Found;
  const std::unordered_set<const TsFormula*>* Seen;
};

// A formula that is being calculated right now is not collected. If the evaluation then reaches
// it, CalcPending reports the circle.
void AddIfPending(TDependencyScan& AScan, TsWorksheet* ASheet, TsFormula* AFormula) {
  if (AFormula && AFormula->CalcState == csNotCalculated && !AScan.Seen->count(AFormula))
    AScan.Found->push_back({ASheet, AFormula});
}

void CollectDependency(void* AData, TsWorksheet* ASheet, const TsCellRange& AArea) {
  TDependencyScan& scan = *static_cast<TDependencyScan*>(AData);
  if (ASheet->Formulas().Count() == 0) return;
  if (AArea.Row1 == AArea.Row2 && AArea.Col1 == AArea.Col2) {
    const TCell* target = ASheet->FindCell(AArea.Row1, AArea.Col1);
    // An existing cell without the flag spares the lookup. A missing cell proves nothing, so the
    // formula list is still asked.
    if (target && !target->Flags.Contains(cfHasFormula)) return;
    AddIfPending(scan, ASheet, ASheet->Formulas().FindFormula(AArea.Row1, AArea.Col1));
    return;
  }
  ASheet->Formulas().VisitFormulasIn(AArea, std::nullopt, [&](TsFormula* AFormula) {
    AddIfPending(scan, ASheet, AFormula);
    return true;
  });
}

struct TPrecedentScan {
  TsPrecedentVisit Visit;
  void* Data;
};

// Reports the areas that one node names: cells, ranges and defined names. Other node types name
// none themselves; their operands get here through their own IterateNodes.
void VisitNodeAreas(TsExprNode* ANode, void* AData1, void*, bool&) {
  const TPrecedentScan& scan = *static_cast<TPrecedentScan*>(AData1);
  if (auto* cell = dynamic_cast<TsCellExprNode*>(ANode)) {
    uint32_t row, col;
    if (cell->Error() != errOK || !cell->Target(row, col)) return;
    if (TsWorksheet* sheet = cell->GetWorksheet())
      scan.Visit(scan.Data, sheet, TsCellRange{row, col, row, col});
    return;
  }
  TsCellRange r;
  const TsWorkbook* book = nullptr;
  int32_t s1 = -1, s2 = -1;
  if (auto* range = dynamic_cast<TsCellRangeExprNode*>(ANode)) {
    if (range->Error() != errOK || !range->TargetRange(r)) return;
    // The corners can come in either order, but the visitor expects the smaller row and column
    // first.
    if (r.Row1 > r.Row2) std::swap(r.Row1, r.Row2);
    if (r.Col1 > r.Col2) std::swap(r.Col1, r.Col2);
    book = range->GetWorkbook();
    if (!book) return;
    s1 = range->GetSheetIndex(1);
    s2 = range->GetSheetIndex(2);
    // Without a sheet span both indexes come from the range's one sheet, so the loop below runs
    // once.
    if (!range->Has3D()) s1 = s2 = book->GetWorksheetIndex(range->GetWorksheet(1));
  } else if (auto* name = dynamic_cast<TsVariableExprNode*>(ANode)) {
    const TsCellRange3d* current = name->CurrentRange();
    book = name->Parser()->Workbook();
    // UINT32_MAX in Row1 marks a name whose range is lost. TsVariableExprNode::Evaluate turns the
    // same mark into #REF!.
    if (!current || current->Row1 == UINT32_MAX || !book) return;
    r = TsCellRange{current->Row1, current->Col1, current->Row2, current->Col2};
    s1 = current->Sheet1;
    s2 = current->Sheet2;
  } else {
    return;
  }
  // Two indexes of -1 give a loop from 0 to -1, which visits nothing.
  for (int32_t s = std::max(s1, 0); s <= s2; ++s)
    if (TsWorksheet* sheet = book->GetWorksheetByIndex(s)) scan.Visit(scan.Data, sheet, r);
}

}  // namespace

void VisitPrecedents(TsExpressionParser& AParser, TsPrecedentVisit AVisit, void* AData) {
  TPrecedentScan scan{AVisit, AData};
  AParser.IterateNodes(&VisitNodeAreas, &scan, nullptr);
}

void RaiseCircularReference(uint32_t ARow, uint32_t ACol) {
  throw ECalcEngine(Format(rsCircularReference, GetCellString(ARow, ACol)));
}

TsRandomSource::TsRandomSource() : FGenerator(std::random_device()()) {}

// With a workbook, the context borrows its array pool and random source, so the workbook must
// outlive it; without one it uses its own. FRandomSource reads FOwnRandomSource, which the class
// must therefore declare first.
TsEvaluationContext::TsEvaluationContext(const TsWorkbook* AWorkbook)
    : FWorkbook(AWorkbook),
      FFormatSettings(ExprFormatSettings()),
      FNumberArrays(AWorkbook ? &AWorkbook->NumberArrays() : &FOwnArrays),
      FOwnRandomSource(AWorkbook ? nullptr : std::make_unique<TsRandomSource>()),
      FRandomSource(AWorkbook ? &AWorkbook->RandomSource() : FOwnRandomSource.get()) {
  if (!FWorkbook) return;
  // The date and time formats are copied once, here. The separators stay those of the expression
  // settings.
  const TFormatSettings& own = FWorkbook->FormatSettings();
  FFormatSettings.ShortDateFormat = own.ShortDateFormat;
  FFormatSettings.ShortTimeFormat = own.ShortTimeFormat;
  FFormatSettings.LongTimeFormat = own.LongTimeFormat;
}

TsEvaluationContext::~TsEvaluationContext() = default;

// Brings one formula up to date: a finished one is left alone, one still being calculated is a
// circle. Its precedents go first, then the formula itself.
void TsEvaluationContext::CalcPending(TsWorksheet* ASheet, TsFormula* AFormula) {
  if (AFormula->CalcState == csCalculating) RaiseCircularReference(AFormula->Row, AFormula->Col);
  if (AFormula->CalcState != csNotCalculated) return;
  // The limit counts calls nested in one another through evaluation. Links that CalcDependencies
  // works off on its own stack do not pass through here.
  if (FDepth >= MaxPendingFormulaDepth)
    throw ECalcEngine(Format(rsChainTooDeep, GetCellString(AFormula->Row, AFormula->Col)));
  const TCounterScope depth(FDepth);
  CalcDependencies(ASheet, AFormula);
  ASheet->CalcFormula(AFormula, *this);
}

// Works depth first: with A1 =B1 and B1 =C1+D1, all pending, A1 pushes B1, B1 pushes D1 and then
// C1, and C1, D1 and B1 are calculated in that order. A1 itself is left to the caller. The set
// seen keeps the loop finite: formulas that name each other are pushed once.
void TsEvaluationContext::CalcDependencies(TsWorksheet* ASheet, TsFormula* AFormula) {
  struct TFrame {
    TDependency Dep;
    bool Expanded;
  };
  std::vector<TFrame> stack{{{ASheet, AFormula}, false}};
  std::unordered_set<const TsFormula*> seen{AFormula};
  std::vector<TDependency> found;
  while (!stack.empty()) {
    TFrame& top = stack.back();
    const TDependency dep = top.Dep;
    // Calculating another formula may have settled this one since it was pushed.
    if (dep.Formula->CalcState != csNotCalculated) {
      stack.pop_back();
      continue;
    }
    if (!top.Expanded) {
      // Must be set before anything is pushed: push_back can move the frames and leave top
      // dangling. The later lines use the copy in dep for the same reason.
      top.Expanded = true;
      std::optional<TsFormulaTreeScope> tree;
      try {
        tree.emplace(*dep.Sheet, *dep.Formula);
      } catch (const Exception&) {
        // The formula's own calculation reports the broken text.
        continue;
      }
      found.clear();
      TDependencyScan scan{&found, &seen};
      VisitPrecedents(tree->Parser(), &CollectDependency, &scan);
      // The tree is released here, so the scope never spans the calculation of another formula.
      tree.reset();
      // Pushed in reverse, so that they are calculated in the order the tree names them.
      for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (seen.insert(it->Formula).second) stack.push_back({*it, false});
      continue;
    }
    // Second arrival at an expanded frame: whatever it pushed has been worked off, so its operands
    // had their turn.
    stack.pop_back();
    if (dep.Formula != AFormula) dep.Sheet->CalcFormula(dep.Formula, *this);
  }
}

bool TsEvaluationContext::CalcPendingKnown(TsWorksheet*, const TsCellRange&) {
  return false;
}

// The array is empty in either case, since GiveBack clears before it stores; a reused one brings
// its old capacity along.
std::unique_ptr<TsExprFloatArray> TsNumberArrayPool::Take() {
  if (FFree.empty()) return std::make_unique<TsExprFloatArray>();
  std::unique_ptr<TsExprFloatArray> data = std::move(FFree.back());
  FFree.pop_back();
  return data;
}

// The test is on capacity, not size, because clear keeps the memory: an array holding ten numbers
// can still occupy far more. A refused array is freed with the pointer.
void TsNumberArrayPool::GiveBack(std::unique_ptr<TsExprFloatArray> AData) {
  if (!AData || AData->capacity() > kKeptNumbers || FFree.size() >= kKeptArrays) return;
  AData->clear();
  FFree.push_back(std::move(AData));
}

const TFormatSettings& DateTimeSettings(const TsExprParameterArray& AArgs) {
  return AArgs.Context ? AArgs.Context->FormatSettings() : ExprFormatSettings();
}

}  // namespace celvane
