#pragma once
// Which formulas read which cells, so that a change recalculates the formulas
// that depend on the changed cells (directly or through other formulas) and
// the volatile ones, with the results a recalculation of the whole workbook
// gives, instead of every formula of the workbook.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "formula/dozRangeSums.h"
#include "model/dozLineEdit.h"
#include "model/dozTypes.h"

namespace celvane {

class TsEvaluationContext;
class TsWorkbook;
class TsWorksheet;
struct TsFormula;

class TsDependencyIndex {
 public:
  explicit TsDependencyIndex(TsWorkbook& AWorkbook) : FWorkbook(AWorkbook) {}
  TsDependencyIndex(const TsDependencyIndex&) = delete;
  TsDependencyIndex& operator=(const TsDependencyIndex&) = delete;

  // Dependencies changed in a way the index does not follow (rows or columns
  // inserted or deleted, cells moved or sorted, sheets added or removed): the
  // next recalculation of the changes is a whole one, and the index is built
  // anew when it is needed after that.
  void Invalidate();
  // A block of rows or columns of ASheet was inserted or deleted: the areas and
  // formulas the index holds move with it (those on deleted lines go), and
  // ADirty, the formulas whose values the edit may have changed, are noted as
  // changed. The kept sums go: they are held by position.
  void NoteLineEdit(const TsWorksheet* ASheet, const TsLineEdit& AEdit,
                    const std::vector<TsShiftedFormula>& ADirty);
  // The content of a cell changed (a value, or a new formula, which the index
  // takes in). Recalculations' own result writes are not changes.
  void NoteChange(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol);
  // Every formula was just calculated: nothing noted before is pending.
  void Calculated();
  // Recalculates the formulas that the noted changes and the volatile
  // functions make out of date, in the order a whole recalculation takes
  // them; false (and nothing done) when only a whole recalculation can tell.
  bool RecalcChanges(TsRangeSumsContext& AContext);

  // The long ranges' sums kept between the recalculations of changes, for
  // the context RecalcChanges is given (TsRangeSumsContext).
  TsRangeSums& RangeSums() { return FSums; }
  // The dependent formulas the index holds (tests, benchmarks); 0 until it is built.
  size_t EntryCount() const { return FEntryCount; }

 private:
  // A formula by its position; its record is looked up when it is needed, so
  // that entries of a formula that was replaced or deleted do no harm.
  struct TRef {
    TsWorksheet* Sheet;
    uint32_t Row;
    uint32_t Col;
  };
  struct TArea {
    TsCellRange Range;
    TRef Dependent;
  };
  // The areas read on one sheet: by blocks of rows, and those taller than a
  // few blocks in one list that every lookup walks.
  struct TSheetAreas {
    std::unordered_map<uint32_t, std::vector<TArea>> Blocks;
    std::vector<TArea> Tall;
  };
  // A sheet as the index saw it: its formula-store changes that no single cell's change report accounts for.
  struct TSheetStamp {
    const TsWorksheet* Sheet;
    uint64_t Unaccounted;
  };

  void Build();
  void Clear();
  bool StillValid() const;
  // Takes in the areas that the formula at (ARow, ACol) of ASheet reads.
  void AddFormula(TsWorksheet* ASheet, TsFormula& AFormula);
  void AddArea(TsWorksheet* AOn, const TsCellRange& AArea, const TRef& ADependent);
  // The areas and formulas of the built index moved by the edit.
  void MoveAreas(const TsWorksheet* ASheet, const TsLineEdit& AEdit);
  template <typename F>
  void ForEachDependent(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, F AVisit) const;

  TsWorkbook& FWorkbook;
  std::unordered_map<const TsWorksheet*, TSheetAreas> FAreas;
  std::vector<TRef> FVolatile;
  std::vector<TSheetStamp> FStamps;
  std::vector<TRef> FPending;
  // Valid while the index follows the changes: cleared with it.
  TsRangeSums FSums;
  bool FBuilt = false;
  // A whole recalculation is due: the changes are more than the index follows.
  bool FStale = false;
  size_t FEntryCount = 0;
  // Entries added to the built index; past its size it is built anew.
  size_t FAddedCount = 0;
};

}  // namespace celvane
