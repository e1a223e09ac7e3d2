#pragma once
// Find and replace over the cells of a workbook, as the search dialog drives
// it: one engine per dialog; every match is selected in the workbook so that
// the grid follows through the model's events.
//
// The walk visits existing cells only (a position without a cell can never
// match), in the order the options give, and ends after one pass through the
// scope even when it wraps around.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/TsSet.h"

namespace celvane {

class TsWorkbook;
class TsWorksheet;
class TsSearchEngine;
class TsSheetEdit;

enum TsSearchOption : uint8_t {
  soCompareEntireCell,
  soMatchCase,
  soRegularExpression,
  soSearchAlongRows,
  soSearchBackward,
  soContinueAtStartEnd,
  soStartAtBeginningEnd,
  soSearchComments
};
using TsSearchOptions = TsSet<TsSearchOption, uint32_t>;

enum TsSearchWithin : uint32_t { swWorkbook, swWorksheet, swColumn, swRow };

enum TsReplaceOption : uint8_t { roReplaceEntireCell, roReplaceAll, roConfirmReplacement };
using TsReplaceOptions = TsSet<TsReplaceOption, uint32_t>;

struct TsSearchParams {
  std::string SearchText;
  TsSearchOptions Options;
  TsSearchWithin Within = swWorkbook;
};

struct TsReplaceParams {
  std::string ReplaceText;
  TsReplaceOptions Options;
};

enum TsReplaceConfirmation : uint8_t { rcReplace, rcSkip, rcStop };

using TsConfirmReplacementEvent = std::function<void(
    TsSearchEngine* ASender, TsWorksheet* AWorksheet, uint32_t ARow, uint32_t ACol,
    const std::string& ASearchText, const std::string& AReplaceText, TsReplaceConfirmation& AResult)>;

class TsSearchEngine {
 public:
  explicit TsSearchEngine(TsWorkbook* AWorkbook);
  ~TsSearchEngine();
  TsSearchEngine(const TsSearchEngine&) = delete;
  TsSearchEngine& operator=(const TsSearchEngine&) = delete;

  // Without a match ASheet becomes null and ARow, ACol all bits set.
  bool FindFirst(const TsSearchParams& ASearchParams, TsWorksheet*& ASheet, uint32_t& ARow, uint32_t& ACol);
  bool FindNext(const TsSearchParams& ASearchParams, TsWorksheet*& ASheet, uint32_t& ARow, uint32_t& ACol);
  // Returns the position of the last match found. Formula cells are found
  // but never replaced: their display text is not what they hold.
  bool Replace(const TsSearchParams& ASearchParams, const TsReplaceParams& AReplaceParams,
               TsWorksheet*& ASheet, uint32_t& ARow, uint32_t& ACol);
  bool ExecReplace(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol);

  TsWorkbook* Workbook() const { return FWorkbook; }
  const TsSearchParams& SearchParams() const { return FSearchParams; }
  const TsReplaceParams& ReplaceParams() const { return FReplaceParams; }
  const std::string& PreparedText() const { return FPreparedText; }
  bool StopRequested() const { return FStopRequested; }
  // The cells the last Replace wrote.
  int64_t ReplacedCount() const { return FReplacedCount; }

  TsConfirmReplacementEvent OnConfirmReplacement;

 private:
  class TRegEx;
  struct TPosition;
  class TWalk;

  void PrepareSearchText(const TsSearchParams& ASearchParams);
  // AItem is the cell, or with comments searched the comment.
  bool MatchItem(TsWorksheet* ASheet, const void* AItem) const;
  TPosition StartPosition() const;
  // The index of the first match among ASteps entries of the walk from
  // AIndex on (in walk direction, wrapping at the ends), -1 when none.
  int64_t Scan(const TWalk& AWalk, int64_t AIndex, int64_t ASteps) const;
  // How many entries a scan from AIndex may visit: one pass when wrapping,
  // otherwise up to the scope's end (start, walking backward).
  int64_t PassLength(const TWalk& AWalk, int64_t AIndex) const;
  // Scans one pass from AFirst; reports and selects the match, or sets no position.
  bool ScanAndSelect(const TWalk& AWalk, int64_t AFirst, TsWorksheet*& ASheet, uint32_t& ARow,
                     uint32_t& ACol);
  void SelectMatch(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol);
  std::string ReplacedText(const std::string& AText) const;
  // The edit a replacement at (ARow, ACol) of ASheet writes through; nil when the protection rule
  // keeps the cell. A silent replace-all keeps one per sheet open until it ends.
  TsSheetEdit* EditFor(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol,
                       std::unique_ptr<TsSheetEdit>& AOwnEdit);

  TsWorkbook* FWorkbook;
  std::string FPreparedText;
  TsSearchParams FSearchParams;
  TsReplaceParams FReplaceParams;
  std::unique_ptr<TRegEx> FRegEx;
  bool FStopRequested = false;
  int64_t FReplacedCount = 0;
  std::vector<std::unique_ptr<TsSheetEdit>>* FOpenEdits = nullptr;
};

}  // namespace celvane
