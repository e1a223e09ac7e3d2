#pragma once
// Sums of long ranges kept from one recalculation of an edit to the next, so
// that an edit under SUM(A:A) takes the changed number into the kept sum
// instead of walking the million cells again. A kept sum is the same
// pairwise sum a walk adds up (formula/dozPairwiseSum.h), kept as the tree of
// its partial sums: a number that changes in place changes one block and the
// sums above it, and the result has the bits of a fresh sum. A formula's
// number counts as a number, and a new result of it is taken in the same way,
// so a column of formulas is summed without its formulas being looked at
// again. Any other change inside the range (a number appearing or going, an
// error, a formula written) drops the kept sum, and the next recalculation
// walks the range again.
//
// The owner tells of every change of a cell's content (CellChanged) and of
// every formula result (ResultChanged), and drops everything (Clear) whenever
// it cannot: the kept sums are only as right as the change reports.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formula/dozEvalContext.h"
#include "model/dozTypes.h"

namespace celvane {

class TsWorksheet;

// What a cell inside a range gives the number collectors (SUM and the
// statistics functions): a number (numbers, dates and times, texts that read
// as numbers) in AValue, its error, or nothing.
enum TsRangeCellNumber { rcnNothing, rcnNumber, rcnError };
TsRangeCellNumber RangeCellNumber(const TCell* ACell, double& AValue);

class TsRangeSums {
 public:
  // Ranges of fewer cells are walked: the walk costs less than keeping them.
  static constexpr uint64_t kMinCells = 4096;
  // Numbers kept over all ranges, about 19 bytes each; ranges beyond are walked.
  static constexpr size_t kMaxNumbers = size_t{4} << 20;

  // The sum SUM gives for the cells of ARange on ASheet (row by row, left to
  // right), kept or walked and then kept. False when the range holds a
  // formula not calculated yet or an error: the caller walks it as usual.
  bool Sum(const TsWorksheet& ASheet, const TsCellRange& ARange, double& ASum);
  // Whether the sum of ARange on ASheet is kept. Every formula inside it was
  // calculated when it was kept, and since then only the formulas a
  // recalculation of changes marks (TsRangeSumsContext::Dirty) can be pending.
  bool Keeps(const TsWorksheet& ASheet, const TsCellRange& ARange) const;
  // The content of the cell at (ARow, ACol) of ASheet changed.
  void CellChanged(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol);
  // The formula at (ARow, ACol) of ASheet gave its cell another result.
  void ResultChanged(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol);
  void Clear();
  // The ranges kept, and the walks made to keep them (tests).
  size_t KeptCount() const;
  uint64_t WalkCount() const { return FWalks; }

 private:
  struct TEntry {
    const TsWorksheet* Sheet;
    TsCellRange Range;
    // False for a range that held a formula not calculated or an error: it is walked until a change inside
    // it.
    bool Usable;
    // The keys of the cells that give numbers, in walk order, and their numbers.
    std::vector<uint64_t> Keys;
    std::vector<double> Values;
    // Partial sums in heap order: node i covers a block, its halves are nodes 2i+1 and 2i+2.
    std::vector<double> Nodes;
  };

  static bool Walk(const TsWorksheet& ASheet, const TsCellRange& ARange, TEntry& AEntry);
  void Changed(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, bool AResult);
  static void BuildNodes(TEntry& AEntry);
  static void Update(TEntry& AEntry, size_t AIndex);
  void Drop(size_t AIndex);

  std::vector<TEntry> FEntries;
  size_t FNumbers = 0;
  uint64_t FWalks = 0;
};

// A formula that a recalculation of changes marks pending.
struct TsDirtyFormula {
  int32_t SheetIndex;
  TsWorksheet* Sheet;
  TsFormula* Formula;
};

// The context of a recalculation of changes, which lends SUM the kept sums.
class TsRangeSumsContext : public TsEvaluationContext {
 public:
  TsRangeSumsContext(const TsWorkbook* AWorkbook, TsRangeSums& ASums)
      : TsEvaluationContext(AWorkbook), FSums(ASums) {}
  TsRangeSums& Sums() const { return FSums; }
  // The formulas the recalculation marked pending, in the order of their
  // sheets, rows and columns: the only ones a kept range can hold pending.
  void SetDirty(const std::vector<TsDirtyFormula>* ADirty) { FDirty = ADirty; }
  // For a kept range, the marked formulas inside it are calculated.
  bool CalcPendingKnown(TsWorksheet* ASheet, const TsCellRange& ARange) override;

 private:
  TsRangeSums& FSums;
  const std::vector<TsDirtyFormula>* FDirty = nullptr;
};

}  // namespace celvane
