// The search engine: the walk over a scope's cells, cell matching and replacing.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "model/dozSearch.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_edit.h"
#include "model/strings/dozstrings_worksheet.h"
#include "model/worksheet_edit.h"
#include "runtime/AsciiChars.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Bounds for one regular-expression match, so that a pathological pattern
// fails that cell instead of hanging the dialog.
constexpr uint32_t RegExMatchLimit = 1'000'000;
constexpr uint32_t RegExDepthLimit = 10'000;

// Byte offset of ALowerNeedle in AText compared without case, npos when absent;
// ALowerNeedle is already lower-cased. AText must be ASCII.
size_t FindAsciiNoCase(std::string_view AText, std::string_view ALowerNeedle) {
  if (ALowerNeedle.size() > AText.size()) return std::string_view::npos;
  for (size_t i = 0; i + ALowerNeedle.size() <= AText.size(); ++i) {
    size_t k = 0;
    while (k < ALowerNeedle.size() && AsciiLower(AText[i + k]) == ALowerNeedle[k]) ++k;
    if (k == ALowerNeedle.size()) return i;
  }
  return std::string_view::npos;
}

// The first occurrence of ASearch in AText as a byte range of AText, ignoring
// case unless AMatchCase. Case folding can change byte lengths, so the text is
// lower-cased character by character with a map back to the original offsets.
bool FindOccurrence(std::string_view AText, std::string_view ASearch, bool AMatchCase, size_t& AStart,
                    size_t& ALength) {
  if (ASearch.empty()) return false;
  if (AMatchCase) {
    AStart = AText.find(ASearch);
    ALength = ASearch.size();
    return AStart != std::string_view::npos;
  }
  const std::string needle = UTF8LowerCase(ASearch);
  std::string lowered;
  std::vector<size_t> origin;  // original offset of each lowered byte, plus the end
  for (size_t i = 0; i < AText.size();) {
    const size_t size = std::max<size_t>(1, static_cast<size_t>(UTF8CodepointSize(AText.substr(i))));
    const std::string lower = UTF8LowerCase(AText.substr(i, size));
    for (size_t k = 0; k < lower.size(); ++k) origin.push_back(k == 0 ? i : std::string_view::npos);
    lowered += lower;
    i += size;
  }
  origin.push_back(AText.size());
  for (size_t from = 0;;) {
    const size_t at = lowered.find(needle, from);
    if (at == std::string::npos) return false;
    const size_t end = at + needle.size();
    // Only a match that starts and ends on whole characters maps back.
    if (origin[at] != std::string_view::npos && origin[end] != std::string_view::npos) {
      AStart = origin[at];
      ALength = origin[end] - origin[at];
      return true;
    }
    from = at + 1;
  }
}

}  // namespace

// ------------------------------------------------------------ regular expressions

class TsSearchEngine::TRegEx {
 public:
  explicit TRegEx(const std::string& APattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(APattern.data()), APattern.size(), PCRE2_UTF, &error,
                          &offset, nullptr);
    if (!FCode)
      throw ERoDadovedirad(
          Format(rsInvalidRegularExpression, static_cast<int64_t>(offset), ErrorText(error)));
    FMatchData = pcre2_match_data_create_from_pattern(FCode, nullptr);
    FContext = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(FContext, RegExMatchLimit);
    pcre2_set_depth_limit(FContext, RegExDepthLimit);
  }
  ~TRegEx() {
    pcre2_match_context_free(FContext);
    pcre2_match_data_free(FMatchData);
    pcre2_code_free(FCode);
  }
  TRegEx(const TRegEx&) = delete;
  TRegEx& operator=(const TRegEx&) = delete;

  // A failed match, also one that ran into a limit or met invalid UTF-8, is no match.
  bool Matches(std::string_view AText) const {
    return pcre2_match(FCode, reinterpret_cast<PCRE2_SPTR>(AText.data()), AText.size(), 0, 0, FMatchData,
                       FContext) >= 0;
  }

  // AText with every match replaced by AReplacement ("$1" and "${name}"
  // insert groups); AText itself when nothing matches.
  std::string SubstituteAll(const std::string& AText, const std::string& AReplacement) const {
    std::string output(AText.size() + AReplacement.size() + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      PCRE2_SIZE length = output.size();
      const int rc =
          pcre2_substitute(FCode, reinterpret_cast<PCRE2_SPTR>(AText.data()), AText.size(), 0,
                           PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, FMatchData, FContext,
                           reinterpret_cast<PCRE2_SPTR>(AReplacement.data()), AReplacement.size(),
                           reinterpret_cast<PCRE2_UCHAR*>(output.data()), &length);
      if (rc >= 0) {
        output.resize(length);
        return output;
      }
      if (rc == PCRE2_ERROR_NOMEMORY) {
        output.assign(length, '\0');
        continue;
      }
      if (rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT)
        return AText;
      throw ERoDadovedirad(Format(rsInvalidRegExReplacement, ErrorText(rc)));
    }
    return AText;
  }

 private:
  static std::string ErrorText(int ACode) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(ACode, buffer, sizeof buffer);
    return length > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length))
                      : std::string("unknown error");
  }

  pcre2_code* FCode = nullptr;
  pcre2_match_data* FMatchData = nullptr;
  pcre2_match_context* FContext = nullptr;
};

// ------------------------------------------------------------ the walk

struct TsSearchEngine::TPosition {
  int32_t Sheet = -1;
  uint32_t Row = UINT32_MAX;
  uint32_t Col = UINT32_MAX;
};

// The cells (or comments) of a scope that can match, in forward walk order,
// held as bare pointers: positions are read from the items themselves, so a
// walk over a million cells stays a few megabytes.
class TsSearchEngine::TWalk {
 public:
  TWalk(TsWorkbook* AWorkbook, const TsSearchParams& AParams, TsWorksheet* AActiveSheet)
      : FAlongRows(AParams.Within == swRow ||
                   (AParams.Within != swColumn && AParams.Options.Contains(soSearchAlongRows))),
        FComments(AParams.Options.Contains(soSearchComments)) {
    if (AParams.Within == swWorkbook) {
      size_t total = 0;
      for (int32_t i = 0; i < AWorkbook->GetWorksheetCount(); ++i)
        total += AWorkbook->GetWorksheetByIndex(i)->GetCellCount();
      FItems.reserve(total);
      for (int32_t i = 0; i < AWorkbook->GetWorksheetCount(); ++i)
        Collect(AWorkbook->GetWorksheetByIndex(i), i, AParams.Within);
    } else if (AActiveSheet) {
      Collect(AActiveSheet, AWorkbook->GetWorksheetIndex(AActiveSheet), AParams.Within);
    }
  }

  int64_t Size() const { return static_cast<int64_t>(FItems.size()); }
  const void* ItemAt(int64_t AIndex) const { return FItems[static_cast<size_t>(AIndex)]; }

  TPosition At(int64_t AIndex) const {
    const void* item = ItemAt(AIndex);
    return {SheetAt(static_cast<size_t>(AIndex)), RowOf(item), ColOf(item)};
  }

  // Index of the first entry at or after (AInclusive) or after APosition.
  int64_t IndexFrom(const TPosition& APosition, bool AInclusive) const {
    const TKey key = KeyOf(APosition.Sheet, APosition.Row, APosition.Col);
    int64_t low = 0;
    int64_t high = Size();
    while (low < high) {
      const int64_t mid = low + (high - low) / 2;
      const TKey probe = KeyAt(mid);
      if (AInclusive ? probe < key : !(key < probe))
        low = mid + 1;
      else
        high = mid;
    }
    return low;
  }

 private:
  struct TSegment {
    size_t Begin;
    int32_t Sheet;
  };
  using TKey = std::tuple<int32_t, uint32_t, uint32_t>;

  uint32_t RowOf(const void* AItem) const {
    return FComments ? static_cast<const TsComment*>(AItem)->Row : static_cast<const TCell*>(AItem)->Row;
  }
  uint32_t ColOf(const void* AItem) const {
    return FComments ? static_cast<const TsComment*>(AItem)->Col : static_cast<const TCell*>(AItem)->Col;
  }
  int32_t SheetAt(size_t AIndex) const {
    const auto it = std::upper_bound(FSegments.begin(), FSegments.end(), AIndex,
                                     [](size_t AValue, const TSegment& ASeg) { return AValue < ASeg.Begin; });
    return std::prev(it)->Sheet;
  }
  TKey KeyOf(int32_t ASheet, uint32_t ARow, uint32_t ACol) const {
    return FAlongRows ? TKey{ASheet, ARow, ACol} : TKey{ASheet, ACol, ARow};
  }
  TKey KeyAt(int64_t AIndex) const {
    const void* item = ItemAt(AIndex);
    return KeyOf(SheetAt(static_cast<size_t>(AIndex)), RowOf(item), ColOf(item));
  }

  void Collect(TsWorksheet* ASheet, int32_t ASheetIndex, TsSearchWithin AWithin) {
    const size_t begin = FItems.size();
    FSegments.push_back({begin, ASheetIndex});
    const uint32_t activeRow = ASheet->ActiveCellRow();
    const uint32_t activeCol = ASheet->ActiveCellCol();
    auto add = [&](const void* AItem) {
      if (AWithin == swColumn && ColOf(AItem) != activeCol) return;
      if (AWithin == swRow && RowOf(AItem) != activeRow) return;
      FItems.push_back(AItem);
    };
    // Stores enumerate in row order; column walks re-sort below.
    if (FComments) {
      for (const TsComment* comment : ASheet->Comments().GetEnumerator()) add(comment);
    } else if (AWithin == swRow) {
      for (const TCell* cell : ASheet->Cells().GetRowEnumerator(activeRow)) add(cell);
    } else if (AWithin == swColumn) {
      for (const TCell* cell : ASheet->Cells().GetColEnumerator(activeCol)) add(cell);
    } else {
      for (const TCell* cell : ASheet->Cells().GetEnumerator()) add(cell);
    }
    if (!FAlongRows) SortByColumn(begin);
  }

  // Orders the row-ordered items from ABegin on by column, keeping the row
  // order inside each column: a counting sort unless the columns are sparse.
  void SortByColumn(size_t ABegin) {
    const auto begin = FItems.begin() + static_cast<std::ptrdiff_t>(ABegin);
    const size_t count = static_cast<size_t>(FItems.end() - begin);
    uint32_t maxCol = 0;
    for (auto it = begin; it != FItems.end(); ++it) maxCol = std::max(maxCol, ColOf(*it));
    if (maxCol > 4 * count + 1024) {
      std::stable_sort(begin, FItems.end(),
                       [this](const void* A, const void* B) { return ColOf(A) < ColOf(B); });
      return;
    }
    std::vector<size_t> start(static_cast<size_t>(maxCol) + 2, 0);
    for (auto it = begin; it != FItems.end(); ++it) ++start[ColOf(*it) + 1];
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<const void*> sorted(count);
    for (auto it = begin; it != FItems.end(); ++it) sorted[start[ColOf(*it)]++] = *it;
    std::copy(sorted.begin(), sorted.end(), begin);
  }

  bool FAlongRows;
  bool FComments;
  std::vector<const void*> FItems;
  std::vector<TSegment> FSegments;
};

// ------------------------------------------------------------ engine

TsSearchEngine::TsSearchEngine(TsWorkbook* AWorkbook) : FWorkbook(AWorkbook) {}

TsSearchEngine::~TsSearchEngine() = default;

void TsSearchEngine::PrepareSearchText(const TsSearchParams& ASearchParams) {
  FSearchParams = ASearchParams;
  FRegEx.reset();
  if (FSearchParams.Options.Contains(soRegularExpression)) {
    FPreparedText = FSearchParams.SearchText;
    FRegEx = std::make_unique<TRegEx>(FSearchParams.SearchText);
  } else if (FSearchParams.Options.Contains(soMatchCase)) {
    FPreparedText = FSearchParams.SearchText;
  } else {
    FPreparedText = UTF8LowerCase(FSearchParams.SearchText);
  }
}

bool TsSearchEngine::MatchItem(TsWorksheet* ASheet, const void* AItem) const {
  if (!AItem) return false;
  const std::string text = FSearchParams.Options.Contains(soSearchComments)
                               ? static_cast<const TsComment*>(AItem)->Text
                               : ASheet->ReadAsText(static_cast<const TCell*>(AItem));
  if (text.empty()) return false;
  if (FRegEx) return FRegEx->Matches(text);

  const bool entire = FSearchParams.Options.Contains(soCompareEntireCell);
  if (FSearchParams.Options.Contains(soMatchCase))
    return entire ? text == FPreparedText : text.find(FPreparedText) != std::string::npos;
  if (IsASCII(text) && IsASCII(FPreparedText)) {
    if (entire) return text.size() == FPreparedText.size() && FindAsciiNoCase(text, FPreparedText) == 0;
    return FindAsciiNoCase(text, FPreparedText) != std::string_view::npos;
  }
  const std::string lowered = UTF8LowerCase(text);
  return entire ? lowered == FPreparedText : lowered.find(FPreparedText) != std::string::npos;
}

TsSearchEngine::TPosition TsSearchEngine::StartPosition() const {
  TsWorksheet* active = FWorkbook->ActiveWorksheet();
  if (!active) active = FWorkbook->GetFirstWorksheet();
  if (!active) return {};
  const int32_t activeIndex = FWorkbook->GetWorksheetIndex(active);
  if (!FSearchParams.Options.Contains(soStartAtBeginningEnd))
    return {activeIndex, active->ActiveCellRow(), active->ActiveCellCol()};

  // The first or last position of the scope. Every cell lies at or before
  // (max, max), so that stands for "the sheet's last row and column".
  const bool backward = FSearchParams.Options.Contains(soSearchBackward);
  const uint32_t edge = backward ? UINT32_MAX : 0;
  switch (FSearchParams.Within) {
    case swWorkbook:
      return {backward ? FWorkbook->GetWorksheetCount() - 1 : 0, edge, edge};
    case swWorksheet:
      return {activeIndex, edge, edge};
    case swColumn:
      return {activeIndex, edge, active->ActiveCellCol()};
    case swRow:
      return {activeIndex, active->ActiveCellRow(), edge};
  }
  return {};
}

int64_t TsSearchEngine::Scan(const TWalk& AWalk, int64_t AIndex, int64_t ASteps) const {
  const int64_t n = AWalk.Size();
  const bool backward = FSearchParams.Options.Contains(soSearchBackward);
  for (int64_t k = 0; k < ASteps && k < n; ++k) {
    const int64_t i = ((backward ? AIndex - k : AIndex + k) % n + n) % n;
    if (MatchItem(FWorkbook->GetWorksheetByIndex(AWalk.At(i).Sheet), AWalk.ItemAt(i))) return i;
  }
  return -1;
}

int64_t TsSearchEngine::PassLength(const TWalk& AWalk, int64_t AIndex) const {
  if (FSearchParams.Options.Contains(soContinueAtStartEnd)) return AWalk.Size();
  return FSearchParams.Options.Contains(soSearchBackward) ? AIndex + 1 : AWalk.Size() - AIndex;
}

void TsSearchEngine::SelectMatch(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
  FWorkbook->SelectSheet(ASheet);
  ASheet->SelectCell(ARow, ACol);
}

namespace {

void SetNoPosition(TsWorksheet*& ASheet, uint32_t& ARow, uint32_t& ACol) {
  ASheet = nullptr;
  ARow = UINT32_MAX;
  ACol = UINT32_MAX;
}

}  // namespace

bool TsSearchEngine::ScanAndSelect(const TWalk& AWalk, int64_t AFirst, TsWorksheet*& ASheet, uint32_t& ARow,
                                   uint32_t& ACol) {
  const int64_t found = Scan(AWalk, AFirst, PassLength(AWalk, AFirst));
  if (found < 0) {
    SetNoPosition(ASheet, ARow, ACol);
    return false;
  }
  const TPosition p = AWalk.At(found);
  ASheet = FWorkbook->GetWorksheetByIndex(p.Sheet);
  ARow = p.Row;
  ACol = p.Col;
  SelectMatch(ASheet, ARow, ACol);
  return true;
}

bool TsSearchEngine::FindFirst(const TsSearchParams& ASearchParams, TsWorksheet*& ASheet, uint32_t& ARow,
                               uint32_t& ACol) {
  PrepareSearchText(ASearchParams);
  const TPosition start = StartPosition();
  const TWalk walk(FWorkbook, FSearchParams,
                   start.Sheet >= 0 ? FWorkbook->GetWorksheetByIndex(start.Sheet) : nullptr);
  const bool backward = FSearchParams.Options.Contains(soSearchBackward);
  const int64_t first = backward ? walk.IndexFrom(start, false) - 1 : walk.IndexFrom(start, true);
  return ScanAndSelect(walk, first, ASheet, ARow, ACol);
}

bool TsSearchEngine::FindNext(const TsSearchParams& ASearchParams, TsWorksheet*& ASheet, uint32_t& ARow,
                              uint32_t& ACol) {
  PrepareSearchText(ASearchParams);
  TsWorksheet* active = ASheet ? ASheet : FWorkbook->ActiveWorksheet();
  if (!active) active = FWorkbook->GetFirstWorksheet();
  const TPosition from{active ? FWorkbook->GetWorksheetIndex(active) : -1, ARow, ACol};
  const TWalk walk(FWorkbook, FSearchParams,
                   FWorkbook->ActiveWorksheet() ? FWorkbook->ActiveWorksheet() : active);
  const bool backward = FSearchParams.Options.Contains(soSearchBackward);
  const int64_t first = backward ? walk.IndexFrom(from, true) - 1 : walk.IndexFrom(from, false);
  return ScanAndSelect(walk, first, ASheet, ARow, ACol);
}

// Every occurrence, as every spreadsheet replaces them: "Banana" with "an" by "A" is "BAAa".
std::string TsSearchEngine::ReplacedText(const std::string& AText) const {
  if (FRegEx) return FRegEx->SubstituteAll(AText, FReplaceParams.ReplaceText);
  const bool matchCase = FSearchParams.Options.Contains(soMatchCase);
  std::string result;
  std::string_view rest = AText;
  size_t start = 0;
  size_t length = 0;
  while (FindOccurrence(rest, FSearchParams.SearchText, matchCase, start, length)) {
    result.append(rest.substr(0, start));
    result += FReplaceParams.ReplaceText;
    rest.remove_prefix(start + length);
  }
  result.append(rest);
  return result;
}

bool TsSearchEngine::ExecReplace(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
  if (!ASheet) return false;
  const PCell cell = ASheet->FindCell(ARow, ACol);
  // A formula cell shows its result: writing the replaced display text would
  // destroy the formula, so it is left as it is.
  if (cell && cell->Flags.Contains(cfHasFormula)) return false;
  if (FReplaceParams.Options.Contains(roConfirmReplacement)) {
    if (!OnConfirmReplacement) throw ERoDadovedirad(rsConfirmReplacementNeeded);
    TsReplaceConfirmation answer = rcReplace;
    OnConfirmReplacement(this, ASheet, ARow, ACol, FSearchParams.SearchText, FReplaceParams.ReplaceText,
                         answer);
    if (answer == rcSkip) return false;
    if (answer == rcStop) {
      FStopRequested = true;
      return false;
    }
  }
  std::unique_ptr<TsSheetEdit> own;
  if (!EditFor(ASheet, ARow, ACol, own)) return false;
  if (FReplaceParams.Options.Contains(roReplaceEntireCell) ||
      FSearchParams.Options.Contains(soCompareEntireCell)) {
    ASheet->WriteCellValueAsStringAt(ARow, ACol, FReplaceParams.ReplaceText);
    ++FReplacedCount;
    return true;
  }
  // A text cell's own text, not what its number format makes of it; other cells as they show.
  std::string text;
  if (cell) text = cell->ContentType == cctUTF8String ? cell->Text().Str() : ASheet->ReadAsText(cell);
  ASheet->WriteCellValueAsStringAt(ARow, ACol, ReplacedText(text));
  ++FReplacedCount;
  return true;
}

TsSheetEdit* TsSearchEngine::EditFor(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol,
                                     std::unique_ptr<TsSheetEdit>& AOwnEdit) {
  const TsCellRangeArray target{{ARow, ACol, ARow, ACol}};
  if (FOpenEdits) {
    for (const auto& edit : *FOpenEdits)
      if (&edit->Sheet() == ASheet) return edit->AddTargets(target) ? edit.get() : nullptr;
    FOpenEdits->push_back(
        std::make_unique<TsSheetEdit>(*ASheet, TsCellRangeArray{}, ekCells, rsStepReplaceAll));
    return FOpenEdits->back()->AddTargets(target) ? FOpenEdits->back().get() : nullptr;
  }
  AOwnEdit = std::make_unique<TsSheetEdit>(*ASheet, target, ekCells, rsStepReplace);
  return AOwnEdit->Allowed() ? AOwnEdit.get() : nullptr;
}

bool TsSearchEngine::Replace(const TsSearchParams& ASearchParams, const TsReplaceParams& AReplaceParams,
                             TsWorksheet*& ASheet, uint32_t& ARow, uint32_t& ACol) {
  FStopRequested = false;
  FReplacedCount = 0;
  FReplaceParams = AReplaceParams;
  const bool all = AReplaceParams.Options.Contains(roReplaceAll);
  const bool silent = all && !AReplaceParams.Options.Contains(roConfirmReplacement);
  // A run is one undo step, however many sheets and replacements it takes. A silent run opens one
  // edit per sheet and recalculates once, when the last of them closes (in the reverse order of
  // their opening); a confirmed one shows each replacement as it is made.
  const TsUndoGroupScope group(FWorkbook->UndoStack(), rsStepReplaceAll);
  std::vector<std::unique_ptr<TsSheetEdit>> edits;
  struct TClose {
    std::vector<std::unique_ptr<TsSheetEdit>>& Edits;
    std::vector<std::unique_ptr<TsSheetEdit>>*& Open;
    void Close() {
      Open = nullptr;
      while (!Edits.empty()) Edits.pop_back();
    }
    ~TClose() { Close(); }
  } close{edits, FOpenEdits};
  if (silent) FOpenEdits = &edits;
  bool result = false;
  {
    const TsNotificationLockScope quiet(silent ? FWorkbook : nullptr);
    if (!all) {
      if (FindFirst(ASearchParams, ASheet, ARow, ACol)) result = ExecReplace(ASheet, ARow, ACol);
    } else {
      // One pass over a snapshot of the scope: a cell whose new text still
      // matches is not visited again, also when the walk wraps around.
      PrepareSearchText(ASearchParams);
      const TPosition start = StartPosition();
      const TWalk walk(FWorkbook, FSearchParams,
                       start.Sheet >= 0 ? FWorkbook->GetWorksheetByIndex(start.Sheet) : nullptr);
      const bool backward = FSearchParams.Options.Contains(soSearchBackward);
      const int64_t n = walk.Size();
      int64_t index = backward ? walk.IndexFrom(start, false) - 1 : walk.IndexFrom(start, true);
      int64_t remaining = PassLength(walk, index);
      bool first = true;
      SetNoPosition(ASheet, ARow, ACol);
      while (remaining > 0 && !FStopRequested) {
        const int64_t found = Scan(walk, index, remaining);
        if (found < 0) break;
        remaining -= ((backward ? index - found : found - index) % n + n) % n + 1;
        index = backward ? found - 1 : found + 1;
        const TPosition p = walk.At(found);
        ASheet = FWorkbook->GetWorksheetByIndex(p.Sheet);
        ARow = p.Row;
        ACol = p.Col;
        // A silent run selects only its last match, once it is done; a confirmed one shows each.
        if (!silent) SelectMatch(ASheet, ARow, ACol);
        const bool replaced = ExecReplace(ASheet, ARow, ACol);
        if (first) result = replaced;
        first = false;
      }
    }
  }
  close.Close();
  if (silent && ASheet) SelectMatch(ASheet, ARow, ACol);
  return result;
}

}  // namespace celvane
