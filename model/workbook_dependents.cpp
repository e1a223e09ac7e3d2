// The dependency index of a workbook: built from the parse trees when first
// needed, kept up to date by the change reports of single cells, and dropped
// for a whole recalculation after changes it does not follow.
#include <algorithm>
#include <optional>
#include <unordered_set>

#include "formula/dozEvalContext.h"
#include "formula/dozExprNodes.h"
#include "formula/dozExprParser.h"
#include "formula/dozFuncRegistry.h"
#include "formula/dozSharedTree.h"
#include "model/dozAddress.h"
#include "model/dozDependents.h"
#include "model/roDadovedirad.h"
#include "runtime/Exceptions.h"

namespace celvane {

namespace {

// Rows per block of the areas' index; areas over more blocks than kBlocksPerArea go to the tall list.
constexpr uint32_t kBlockShift = 6;
// A block is 64 rows. Rows 0 to 1023 span blocks 0 to 15 and are listed in all 16; rows 0 to 1024
// reach block 16 and go to the tall list instead.
constexpr uint32_t kBlocksPerArea = 16;
// Changes noted beyond this many make the next recalculation a whole one.
constexpr size_t kMaxPending = size_t{1} << 16;

bool HasVolatileCall(TsExprNode* ARoot) {
  return AnyNodeOfTree(ARoot, [](TsExprNode* ANode) {
    auto* call = dynamic_cast<TsFunctionExprNode*>(ANode);
    return call && call->Identifier() && call->Identifier()->Volatile();
  });
}

}  // namespace

// Leaves FPending and FStale alone, so changes already noted survive and are handled after the
// next Build.
void TsDependencyIndex::Clear() {
  FAreas.clear();
  FVolatile.clear();
  FStamps.clear();
  FSums.Clear();
  FBuilt = false;
  FEntryCount = 0;
  FAddedCount = 0;
}

// Gives up following single changes: until Calculated resets FStale, NoteChange ignores reports
// and RecalcChanges asks for a whole recalculation. The noted changes can go because that
// recalculation covers them.
void TsDependencyIndex::Invalidate() {
  FStale = true;
  FPending.clear();
  FSums.Clear();
}

void TsDependencyIndex::Calculated() {
  FPending.clear();
  // The whole recalculation walks every range; what follows keeps sums afresh.
  FSums.Clear();
  // An index that still matches the formulas is kept. Otherwise it is emptied, and the next
  // RecalcChanges builds it again.
  if (FStale || (FBuilt && !StillValid())) {
    FStale = false;
    Clear();
  }
}

// Records that ADependent reads AArea on AOn. The entry is copied into each block the area
// touches, so a lookup needs one block and the tall list, yet it counts once in FEntryCount.
void TsDependencyIndex::AddArea(TsWorksheet* AOn, const TsCellRange& AArea, const TRef& ADependent) {
  TSheetAreas& areas = FAreas[AOn];
  const uint32_t first = AArea.Row1 >> kBlockShift;
  const uint32_t last = AArea.Row2 >> kBlockShift;
  if (last - first >= kBlocksPerArea) {
    areas.Tall.push_back({AArea, ADependent});
  } else {
    for (uint32_t b = first; b <= last; ++b) areas.Blocks[b].push_back({AArea, ADependent});
  }
  ++FEntryCount;
}

void TsDependencyIndex::AddFormula(TsWorksheet* ASheet, TsFormula& AFormula) {
  // Optional, so that the tree can be made inside the try block and still be used after it.
  std::optional<TsFormulaTreeScope> tree;
  try {
    tree.emplace(*ASheet, AFormula);
  } catch (const Exception&) {
    // A text that does not parse reads nothing; its calculation reports it.
    return;
  }
  struct TAdd {
    TsDependencyIndex* Index;
    TRef Dependent;
  } add{this, {ASheet, AFormula.Row, AFormula.Col}};
  VisitPrecedents(
      tree->Parser(),
      [](void* AData, TsWorksheet* AOn, const TsCellRange& AArea) {
        auto* a = static_cast<TAdd*>(AData);
        a->Index->AddArea(AOn, AArea, a->Dependent);
      },
      &add);
  // Volatile formulas are listed apart because they are due at each recalculation, whatever has
  // changed.
  if (HasVolatileCall(tree->Parser().ExprRoot())) FVolatile.push_back(add.Dependent);
}

void TsDependencyIndex::Build() {
  Clear();
  for (int32_t i = 0; i < FWorkbook.GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook.GetWorksheetByIndex(i);
    for (PsFormula f : sheet->Formulas().GetEnumerator()) AddFormula(sheet, *f);
    // The stamp is the number of formula changes not accounted for. At 10 changes with 4 accounted
    // it is 6; an accounted change makes that 11 and 5, still 6, while one that bypasses the
    // accounting gives 7 and makes StillValid fail.
    FStamps.push_back({sheet, sheet->Formulas().ChangeCount() - sheet->AccountedFormulaChanges()});
  }
  FBuilt = true;
}

// Sheets are compared by position as well, so adding, removing or reordering sheets also makes the
// index invalid. The stored sheet pointers are compared and not followed.
bool TsDependencyIndex::StillValid() const {
  if (FStamps.size() != size_t(FWorkbook.GetWorksheetCount())) return false;
  for (size_t i = 0; i < FStamps.size(); ++i) {
    const TsWorksheet* sheet = FWorkbook.GetWorksheetByIndex(int32_t(i));
    if (FStamps[i].Sheet != sheet ||
        FStamps[i].Unaccounted != sheet->Formulas().ChangeCount() - sheet->AccountedFormulaChanges())
      return false;
  }
  return true;
}

void TsDependencyIndex::NoteChange(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
  if (FStale) return;
  if (FPending.size() >= kMaxPending) {
    Invalidate();
    return;
  }
  FPending.push_back({ASheet, ARow, ACol});
  FSums.CellChanged(ASheet, ARow, ACol);
  // Without an index the noted position is enough, since Build reads all formulas later.
  if (!FBuilt) return;
  const TCell* cell = ASheet->FindCell(ARow, ACol);
  // A removed formula needs no work here: its old entries stay, and RecalcChanges skips positions
  // where it finds no formula.
  if (!cell || !cell->Flags.Contains(cfHasFormula)) return;
  if (PsFormula f = ASheet->Formulas().FindFormula(ARow, ACol)) {
    const size_t before = FEntryCount;
    AddFormula(ASheet, *f);
    FAddedCount += FEntryCount - before;
    // Entries of replaced formulas stay behind; once they could be as many as the live ones, start afresh.
    if (FAddedCount > std::max<size_t>(FEntryCount / 2, 4096)) {
      // Reached once the added entries outnumber the built ones and 4096. With 10000 built, 10000
      // added give 10000 > 10000, which is false; one more gives 10001 > 10000 and clears. The
      // pending changes remain.
      Clear();
    }
  }
}

// Follows inserted or deleted rows or columns without a rebuild: noted positions and areas are
// renumbered, then the formulas in ADirty are noted or read again.
void TsDependencyIndex::NoteLineEdit(const TsWorksheet* ASheet, const TsLineEdit& AEdit,
                                     const std::vector<TsShiftedFormula>& ADirty) {
  FSums.Clear();
  if (FStale) return;
  // Returns false for a position whose line is gone, which drops it. Positions on other sheets
  // stay as they are.
  const auto moved = [&](TRef& ARef) {
    if (ARef.Sheet != ASheet) return true;
    return AEdit.MapLine(AEdit.IsRow ? ARef.Row : ARef.Col);
  };
  std::erase_if(FPending, [&](TRef& ARef) { return !moved(ARef); });
  std::erase_if(FVolatile, [&](TRef& ARef) { return !moved(ARef); });
  if (FBuilt && StillValid()) {
    MoveAreas(ASheet, AEdit);
  } else if (FBuilt) {
    // The areas no longer match the formulas and cannot be moved, so a whole recalculation takes
    // over and ADirty is not needed.
    Invalidate();
    return;
  }
  for (const TsShiftedFormula& m : ADirty) {
    if (m.Recalc) FPending.push_back({m.Sheet, m.Row, m.Col});
    // The areas moved with the lines already, but a 3-D range reads other sheets as well.
    if (!FBuilt || !m.TreeChanged) continue;
    if (PsFormula f = m.Sheet->Formulas().FindFormula(m.Row, m.Col)) {
      const size_t before = FEntryCount;
      // This may repeat entries that are already there. RecalcChanges takes a formula only once,
      // so repeats cost space but no second calculation.
      AddFormula(m.Sheet, *f);
      FAddedCount += FEntryCount - before;
    }
  }
}

// Expects an index that was valid before the edit, and stamps it anew at the end.
void TsDependencyIndex::MoveAreas(const TsWorksheet* ASheet, const TsLineEdit& AEdit) {
  // Renumbers the dependent and the area, and returns false when the entry has to go because the
  // dependent's line or the whole area is gone.
  const auto keep = [&](TArea& AArea, bool AOnSheet) {
    TRef& d = AArea.Dependent;
    if (d.Sheet == ASheet && !AEdit.MapLine(AEdit.IsRow ? d.Row : d.Col)) return false;
    if (!AOnSheet) return true;
    TsCellRange& r = AArea.Range;
    // A whole-column range stays whole when rows are edited, and a whole-row range when columns
    // are, so neither is mapped.
    const bool all = AEdit.IsRow ? IsWholeColumnRange(r.Row1, r.Row2) : IsWholeRowRange(r.Col1, r.Col2);
    return all || (AEdit.IsRow ? AEdit.MapSpan(r.Row1, r.Row2) : AEdit.MapSpan(r.Col1, r.Col2));
  };
  for (auto& [sheet, areas] : FAreas) {
    const bool onSheet = sheet == ASheet;
    std::erase_if(areas.Tall, [&](TArea& A) { return !keep(A, onSheet); });
    // The rows of these areas do not change, so each entry can stay in its block. The copies in
    // several blocks are separate and are each mapped once.
    if (!(onSheet && AEdit.IsRow)) {
      for (auto& [block, list] : areas.Blocks)
        std::erase_if(list, [&](TArea& A) { return !keep(A, onSheet); });
      continue;
    }
    // The blocks of rows are taken apart and filled again: each area once, from its first block.
    std::vector<TArea> all;
    for (auto& [block, list] : areas.Blocks)
      for (const TArea& a : list)
        if (a.Range.Row1 >> kBlockShift == block) all.push_back(a);
    areas.Blocks.clear();
    for (TArea& a : all) {
      if (!keep(a, true)) continue;
      const uint32_t first = a.Range.Row1 >> kBlockShift, last = a.Range.Row2 >> kBlockShift;
      // The mapped area may now touch more blocks: rows 0 to 1023 grown to 1024 move to the tall
      // list. That list was mapped before this loop, so such an area is not mapped twice.
      if (last - first >= kBlocksPerArea)
        areas.Tall.push_back(a);
      else
        for (uint32_t b = first; b <= last; ++b) areas.Blocks[b].push_back(a);
    }
  }
  FStamps.clear();
  for (int32_t i = 0; i < FWorkbook.GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = FWorkbook.GetWorksheetByIndex(i);
    FStamps.push_back({sheet, sheet->Formulas().ChangeCount() - sheet->AccountedFormulaChanges()});
  }
}

// Calls AVisit for the dependents whose areas contain the position. A formula that reads the
// position through two areas is visited twice, so the visitor has to cope with repeats.
template <typename F>
void TsDependencyIndex::ForEachDependent(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol,
                                         F AVisit) const {
  const auto it = FAreas.find(ASheet);
  if (it == FAreas.end()) return;
  const auto contains = [&](const TsCellRange& AArea) {
    return ARow >= AArea.Row1 && ARow <= AArea.Row2 && ACol >= AArea.Col1 && ACol <= AArea.Col2;
  };
  const auto block = it->second.Blocks.find(ARow >> kBlockShift);
  if (block != it->second.Blocks.end())
    for (const TArea& a : block->second)
      if (contains(a.Range)) AVisit(a.Dependent);
  for (const TArea& a : it->second.Tall)
    if (contains(a.Range)) AVisit(a.Dependent);
}

// Recalculates what the noted changes reach and returns true, also when nothing was due. False
// means that nothing was calculated and the caller has to recalculate everything and then call
// Calculated.
bool TsDependencyIndex::RecalcChanges(TsRangeSumsContext& AContext) {
  if (FStale || (FBuilt && !StillValid())) {
    FStale = true;
    FSums.Clear();
    return false;
  }
  if (!FBuilt) Build();
  if (FPending.empty() && FVolatile.empty()) return true;

  // Every formula the changes reach, found from the changed positions outwards.
  std::vector<TsDirtyFormula> dirty;
  // Ends the search on circular references and keeps a formula from being listed twice.
  std::unordered_set<const TsFormula*> seen;
  std::vector<TRef> queue = std::move(FPending);
  FPending.clear();
  queue.insert(queue.end(), FVolatile.begin(), FVolatile.end());
  // Adds the formula at a position to the dirty list. False means that there is none or that it
  // was taken before.
  const auto take = [&](const TRef& ARef) {
    TsFormula* f = ARef.Sheet->Formulas().FindFormula(ARef.Row, ARef.Col);
    if (!f || !seen.insert(f).second) return false;
    dirty.push_back({FWorkbook.GetWorksheetIndex(ARef.Sheet), ARef.Sheet, f});
    return true;
  };
  // The queue grows during the loop, hence the index and the copied position: push_back may move
  // the elements. If A1 changes, B1 reads A1 and C1 reads B1, then A1 brings in B1, and B1 in its
  // turn C1.
  for (size_t i = 0; i < queue.size(); ++i) {
    const TRef position = queue[i];
    // A formula written there is new, a volatile one is due anyway.
    take(position);
    ForEachDependent(position.Sheet, position.Row, position.Col, [&](const TRef& ADependent) {
      if (take(ADependent)) queue.push_back(ADependent);
    });
  }

  // Sorting by sheet, row and column makes the order independent of how the changes were noted.
  std::sort(dirty.begin(), dirty.end(), [](const TsDirtyFormula& A, const TsDirtyFormula& B) {
    if (A.SheetIndex != B.SheetIndex) return A.SheetIndex < B.SheetIndex;
    if (A.Formula->Row != B.Formula->Row) return A.Formula->Row < B.Formula->Row;
    return A.Formula->Col < B.Formula->Col;
  });
  // All are marked before the first is calculated, so that no dirty formula still passes for
  // calculated when another one reads it.
  for (const TsDirtyFormula& d : dirty) d.Formula->CalcState = csNotCalculated;
  AContext.SetDirty(&dirty);
  for (const TsDirtyFormula& d : dirty) {
    // An earlier formula of this loop may already have had this one calculated.
    if (d.Formula->CalcState == csCalculated) continue;
    try {
      d.Sheet->CalcFormula(d.Formula, AContext);
    } catch (const std::exception& e) {
      // An error is logged and the remaining formulas are still calculated.
      FWorkbook.AddErrorMsg(e.what());
    }
  }
  // The context must not keep the pointer, since the list ends with this method.
  AContext.SetDirty(nullptr);
  return true;
}

}  // namespace celvane
