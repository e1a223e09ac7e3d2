#pragma once
// Criteria ("<>5", "a*", a cell holding the value to find) and the comparer
// that evaluates COUNTIF, COUNTIFS, SUMIF, SUMIFS, AVERAGEIF and AVERAGEIFS.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formula/dozExprResults.h"
#include "model/dozClasses.h"
#include "model/dozUtils.h"
#include "runtime/FormatSettings.h"

namespace celvane {

// Whole-text match without regard to case: "*" is any run of characters (none
// included), "?" exactly one character, "~" makes the next character literal
// ("~*" is a star). Two empty texts match.
bool MatchesCriteriaPattern(std::string_view APattern, std::string_view AText);

// The integer result of a count, which may need more than 32 bits.
TsExpressionResult CountResult(uint64_t ACount);
// Sheet AIndex of the workbook a range argument belongs to (nullptr when
// there is none).
TsWorksheet* RangeSheet(const TsExpressionResult& ARange, int32_t AIndex);

// The existing cells of a sheet inside a rectangle, row by row, left to right.
// The sheet must not change while the walk runs.
class TsRangeCells {
 public:
  TsRangeCells() = default;
  TsRangeCells(const TsCells& ACells, uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2);
  // nullptr once the walk is through.
  const TCell* Current() const { return FCurrent; }
  void Advance();

 private:
  void Settle(TsCells::TNode ANode);

  const TsCells* FCells = nullptr;
  uint32_t FTop = 0;
  uint32_t FBottom = 0;
  uint32_t FLeft = 0;
  uint32_t FRight = 0;
  TsCells::TNode FNode;
  const TCell* FCurrent = nullptr;
};

enum TsCriteriaKind : uint8_t { ckNumber, ckText, ckBoolean, ckEmpty, ckError };

// The order is that of the functions' kinds (0 to 5).
enum TsFuncComparerKind : uint8_t {
  fckCountIf,
  fckCountIfs,
  fckSumIf,
  fckSumIfs,
  fckAverageIf,
  fckAverageIfs
};

// One criterion turned into an operator and a typed value.
struct TsCriterion {
  TsCompareOp CompareOp = cmpEqual;
  TsCriteriaKind Kind = ckEmpty;
  double Number = 0;  // also dates and times as serial numbers
  bool Boolean = false;
  TsErrorValue Error = errOK;
  std::string Text;  // lower-cased
};

// Created for one call with its evaluated arguments (kept by reference);
// argument indexes count from 0.
class TsFuncComparer {
 public:
  TsFuncComparer(const TsExprParameterArray& AArgs, int32_t AValueRangeIndex, int32_t ACriteriaRangeIndex,
                 int32_t ACriteriaIndex, TsFuncComparerKind AKind);

  void Execute(TsExpressionResult& AResult);

  // A cell reference gives the cell's value with "="; anything else its text,
  // a leading operator split off, numbers, dates and times read with ASettings.
  static TsCriterion PrepareCriteria(const TsExpressionResult& AArg, const TFormatSettings& ASettings);
  // A cell of a criteria range (nullptr for a missing one); a Boolean cell
  // never meets a number criterion.
  static bool MatchCell(const TsCriterion& ACriterion, const TCell* ACell);
  // A criteria "range" given as one cell reference or value.
  static bool MatchArg(const TsCriterion& ACriterion, const TsExpressionResult& AArg);

 private:
  struct TPair;

  bool CheckArgs(TsExpressionResult& AResult) const;
  static bool SameSize(const TsExpressionResult& A, const TsExpressionResult& B);
  bool HasValues() const { return FKind != fckCountIf && FKind != fckCountIfs; }
  std::vector<TPair> PreparePairs() const;
  // False when the walk must end (FResult is then final).
  bool Visit(const std::vector<TPair>& APairs, const TCell* const* APairCells, const TCell* AValueCell,
             uint64_t ATimes);
  double GetCellValue(const TCell* ACell);
  // False when the walk ended early with its own result.
  bool WalkCell(const std::vector<TPair>& APairs);
  bool WalkRange(const std::vector<TPair>& APairs);

  const TsExprParameterArray& FArgs;
  int32_t FValueRangeIndex;
  int32_t FCriteriaRangeIndex;
  int32_t FCriteriaIndex;
  TsFuncComparerKind FKind;
  TFormatSettings FFormatSettings;
  TsErrorValue FError = errOK;
  TsExpressionResult FResult;
  uint64_t FCount = 0;
  double FSum = 0;
};

}  // namespace celvane
