// Criteria matching and the conditional aggregates.
#include "formula/functions/func_criteria.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/roDadovedirad.h"
#include "runtime/AsciiChars.h"
#include "runtime/DateTime.h"
#include "runtime/FloatText.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Decides which positions of a range meet criteria such as ">=10" or "a*" and turns the matches
// into a count, sum or average. Execute checks the arguments, prepares each criterion once and
// then walks either one cell or a whole range. Each walk reports its positions to Visit, which
// tests the pairs of range and criterion and updates FCount and FSum, or stores an error in
// FResult and stops the walk. The range walk merges several sparse cell streams by a common
// position index, so that empty stretches cost one visit instead of one per position.
size_t CharSize(std::string_view AText, size_t APos) {
  if (static_cast<unsigned char>(AText[APos]) < 0x80) return 1;
  // At least 1, so that a malformed byte still moves the matcher forward instead of holding it in
  // place.
  return static_cast<size_t>(std::max<int32_t>(1, UTF8CodepointSize(AText.substr(APos))));
}

// APattern is lower-cased; in AText only ASCII letters may still be upper
// case (they are folded here, so that most cell texts need no lower-cased copy).
// Greedy matching that remembers only the last "*": when a later character
// fails, that star takes one more character and matching resumes behind it.
// Earlier stars never need revisiting, so the work is bounded by text length
// times pattern length, without recursion.
bool MatchFoldedText(std::string_view APattern, std::string_view AText) {
  constexpr size_t None = std::string_view::npos;
  size_t t = 0, p = 0, starPattern = None, starText = 0;
  while (t < AText.size()) {
    if (p < APattern.size() && APattern[p] == '*') {
      // The star first stands for no characters at all. The pattern position behind it and the
      // current text position are kept as the point to return to.
      starPattern = ++p;
      starText = t;
      continue;
    }
    if (p < APattern.size()) {
      const size_t textSize = CharSize(AText, t);
      if (APattern[p] == '?') {
        ++p;
        t += textSize;
        continue;
      }
      // A "~" takes the next pattern character literally, so "~*" matches a real star. A "~" at
      // the very end has nothing to escape and stands for itself.
      const size_t literal = APattern[p] == '~' && p + 1 < APattern.size() ? p + 1 : p;
      const size_t patternSize = CharSize(APattern, literal);
      bool same = patternSize == textSize;
      for (size_t i = 0; same && i < textSize; ++i) same = AsciiLower(AText[t + i]) == APattern[literal + i];
      if (same) {
        p = literal + patternSize;
        t += textSize;
        continue;
      }
    }
    if (starPattern == None) return false;
    // With pattern "a*bc" and text "abxbc", the star first stands for nothing and "b" matches, but
    // "x" is not "c". The star then takes "b", and after "x" has failed against "b" it takes "x"
    // too; the final "bc" matches.
    p = starPattern;
    starText += CharSize(AText, starText);
    t = starText;
  }
  while (p < APattern.size() && APattern[p] == '*') ++p;
  // The text is used up here, so whatever is left of the pattern may consist of stars only: "ab?"
  // does not match "ab".
  return p == APattern.size();
}

bool MatchLoweredPattern(std::string_view ALowerPattern, std::string_view AText) {
  if (IsASCII(AText)) return MatchFoldedText(ALowerPattern, AText);
  // The matcher folds only ASCII letters itself, so other text is lower-cased as a whole first.
  // The temporary string lives until the call has returned, which is as long as the view on it is
  // needed.
  return MatchFoldedText(ALowerPattern, UTF8LowerCase(AText));
}

// Byte order of the lower-cased AText against the lower-cased ALower.
int CompareLowered(std::string_view AText, std::string_view ALower) {
  if (!IsASCII(AText)) return UTF8CompareStr(UTF8LowerCase(AText), ALower);
  const size_t n = std::min(AText.size(), ALower.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned bytes, since a non-ASCII byte in ALower could be negative as a plain
    // char and would then sort before the ASCII letters.
    const auto a = static_cast<unsigned char>(AsciiLower(AText[i]));
    const auto b = static_cast<unsigned char>(ALower[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  // All shared bytes are equal, so the shorter text sorts first: "ab" comes before "abc".
  return AText.size() == ALower.size() ? 0 : (AText.size() < ALower.size() ? -1 : 1);
}

template <typename T>
bool CompareOrdered(TsCompareOp AOp, const T& AValue, const T& ACriterion) {
  switch (AOp) {
    case cmpEqual:
      return AValue == ACriterion;
    case cmpNotEqual:
      return !(AValue == ACriterion);
    case cmpLess:
      return AValue < ACriterion;
    case cmpGreater:
      return AValue > ACriterion;
    case cmpLessOrEqual:
      return AValue <= ACriterion;
    case cmpGreaterOrEqual:
      return AValue >= ACriterion;
    default:
      return false;
  }
}

bool CompareNumber(const TsCriterion& ACriterion, double AValue) {
  return CompareOrdered(ACriterion.CompareOp, AValue, ACriterion.Number);
}

bool CompareText(const TsCriterion& ACriterion, std::string_view AValue) {
  switch (ACriterion.CompareOp) {
    case cmpEqual:
      return MatchLoweredPattern(ACriterion.Text, AValue);
    case cmpNotEqual:
      return !MatchLoweredPattern(ACriterion.Text, AValue);
    default:
      // The three-way result is compared with 0: for "<banana" the cell text "Apple" gives -1, and
      // -1 < 0 is a match. Wildcards have no special meaning in these ordered comparisons.
      return CompareOrdered(ACriterion.CompareOp, CompareLowered(AValue, ACriterion.Text), 0);
  }
}

bool CompareBoolean(const TsCriterion& ACriterion, bool AValue) {
  // As integers, FALSE is 0 and TRUE is 1, so ">FALSE" matches TRUE.
  return CompareOrdered(ACriterion.CompareOp, static_cast<int>(AValue), static_cast<int>(ACriterion.Boolean));
}

bool CompareEmpty(const TsCriterion& ACriterion, bool AIsEmpty) {
  if (ACriterion.CompareOp == cmpEqual) return AIsEmpty;
  if (ACriterion.CompareOp == cmpNotEqual) return !AIsEmpty;
  // MatchArg can get here before Visit has tested IsUsable, so the ordered operators need an
  // answer of their own.
  return false;
}

bool CompareError(const TsCriterion& ACriterion, TsErrorValue AValue) {
  if (ACriterion.CompareOp == cmpEqual) return AValue == ACriterion.Error;
  if (ACriterion.CompareOp == cmpNotEqual) return AValue != ACriterion.Error;
  // Error values have no order, so only "=" and "<>" can match them.
  return false;
}

// An empty criterion only knows "=" and "<>"; any other operator ends the call.
bool IsUsable(const TsCriterion& ACriterion) {
  return ACriterion.Kind != ckEmpty || ACriterion.CompareOp == cmpEqual ||
         ACriterion.CompareOp == cmpNotEqual;
}

TsWorksheet* FirstSheetOfRange(const TsExpressionResult& ARange) {
  return RangeSheet(ARange, ARange.CellRange.Sheet1);
}

// The corners of a range may come in either order, so the smaller row is the top one.
uint32_t RangeTop(const TsExpressionResult& ARange) {
  return std::min(ARange.CellRange.Row1, ARange.CellRange.Row2);
}
uint32_t RangeLeft(const TsExpressionResult& ARange) {
  return std::min(ARange.CellRange.Col1, ARange.CellRange.Col2);
}

// The cells of a range walk with their position inside the walked rectangle
// as a row-major index (the walk's window is the walked rectangle shifted by
// RowShift and ColShift).
struct TCellStream {
  // For values starting at row 1, column 1 and a criteria range starting at row 4, column 0, the
  // shifts are 3 and -1. With a walked rectangle of rows 1 to 3 in one column, Top is 4 and Width
  // 1. A criteria cell in row 5 then gets index 1, the same as the value cell in row 2.
  TCellStream(TsWorksheet* ASheet, int64_t ARowShift, int64_t AColShift, uint32_t ARow1, uint32_t ACol1,
              uint32_t ARow2, uint32_t ACol2)
      : Sheet(ASheet),
        RowShift(ARowShift),
        ColShift(AColShift),
        Width(uint64_t{ACol2} - ACol1 + 1),
        Top(ARow1 + ARowShift),
        Left(ACol1 + AColShift),
        Cells(ASheet->Cells(), Clip(Top), Clip(Left), Clip(ARow2 + ARowShift), Clip(ACol2 + AColShift)) {
    // A window that starts past the last possible index has no cells. Without this, Clip would
    // have moved it onto the last row or column and the walk would find cells that do not belong
    // to it.
    if (Top > UINT32_MAX || Left > UINT32_MAX) Cells = TsRangeCells();
    Update();
  }

  static uint32_t Clip(int64_t AIndex) {
    return static_cast<uint32_t>(std::clamp<int64_t>(AIndex, 0, UINT32_MAX));
  }

  void Advance() {
    Cells.Advance();
    Update();
  }

  // Index is refreshed only while there is a current cell; at the end of the walk it keeps its old
  // value, so readers must test Current first.
  void Update() {
    Current = Cells.Current();
    if (Current)
      Index = static_cast<uint64_t>(Current->Row - Top) * Width + static_cast<uint64_t>(Current->Col - Left);
  }

  TsWorksheet* Sheet;
  int64_t RowShift;
  int64_t ColShift;
  uint64_t Width;
  // Top and Left have to be declared before Cells, because members are initialized in declaration
  // order and the initializer of Cells reads both.
  int64_t Top;
  int64_t Left;
  TsRangeCells Cells;
  const TCell* Current = nullptr;
  uint64_t Index = 0;
};

}  // namespace

TsExpressionResult CountResult(uint64_t ACount) {
  TsExpressionResult result;
  result.ResultType = rtInteger;
  // Capped so that a huge unsigned count cannot turn negative in the signed result.
  result.IntegerValue = static_cast<int64_t>(std::min<uint64_t>(ACount, INT64_MAX));
  return result;
}

TsWorksheet* RangeSheet(const TsExpressionResult& ARange, int32_t AIndex) {
  if (!ARange.Worksheet) return nullptr;
  TsWorkbook* book = ARange.Worksheet->Workbook();
  // A sheet without a workbook can only stand for itself, so index 0 is the one that resolves.
  if (!book) return AIndex == 0 ? ARange.Worksheet : nullptr;
  return book->GetWorksheetByIndex(AIndex);
}

// Keeps a pointer to ACells, which must outlive this object. The corners are sorted first because
// Settle relies on an ordered window, and after construction the walk already stands on its first
// cell, if there is one.
TsRangeCells::TsRangeCells(const TsCells& ACells, uint32_t ARow1, uint32_t ACol1, uint32_t ARow2,
                           uint32_t ACol2)
    : FCells(&ACells),
      FTop(std::min(ARow1, ARow2)),
      FBottom(std::max(ARow1, ARow2)),
      FLeft(std::min(ACol1, ACol2)),
      FRight(std::max(ACol1, ACol2)) {
  Settle(ACells.FindNearest(FTop, FLeft));
}

void TsRangeCells::Advance() {
  // Once the walk has ended FCurrent is null and further calls do nothing.
  if (FCurrent) Settle(TsCells::Successor(FNode));
}

// The cells beside the window are usually few, so stepping over them is
// cheaper than a search; only a long run of them is skipped by a search.
void TsRangeCells::Settle(TsCells::TNode ANode) {
  constexpr int StepsBeforeSearch = 8;
  int steps = 0;
  while (ANode) {
    const uint32_t row = TsCells::NodeRow(ANode), col = TsCells::NodeCol(ANode);
    // Cells come in row-major order, so nothing after this row can lie in the window.
    if (row > FBottom) break;
    if (col >= FLeft && col <= FRight && row >= FTop) {
      FNode = ANode;
      FCurrent = ANode.value();
      return;
    }
    if (++steps <= StepsBeforeSearch) {
      ANode = TsCells::Successor(ANode);
      continue;
    }
    // The search has jumped over the run, so the next run gets its own eight cheap steps.
    steps = 0;
    // For a window of columns 5 to 7, a cell in column 2 leads to a search from column 5 of the
    // same row, and a cell in column 9 to one from column 5 of the next row.
    if (col < FLeft) {
      ANode = FCells->FindNearest(row, FLeft);
    } else {
      // There is no next row, and row + 1 would wrap to 0 and start the walk over.
      if (row == UINT32_MAX) break;
      ANode = FCells->FindNearest(row + 1, FLeft);
    }
  }
  FNode = {};
  FCurrent = nullptr;
}

bool MatchesCriteriaPattern(std::string_view APattern, std::string_view AText) {
  return MatchLoweredPattern(UTF8LowerCase(APattern), AText);
}

// ------------------------------------------------------------------ criteria

TsCriterion TsFuncComparer::PrepareCriteria(const TsExpressionResult& AArg,
                                            const TFormatSettings& ASettings) {
  TsCriterion criterion;
  // A referenced cell gives its type and value as they are; a leading operator is looked for only
  // in the other kinds of argument.
  if (AArg.ResultType == rtCell) {
    const PCell cell = ArgToCell(AArg);
    switch (cell ? cell->ContentType : cctEmpty) {
      case cctNumber:
        criterion.Kind = ckNumber;
        criterion.Number = cell->NumberValue;
        break;
      case cctDateTime:
        criterion.Kind = ckNumber;
        criterion.Number = cell->DateTimeValue;
        break;
      case cctUTF8String:
        criterion.Kind = ckText;
        criterion.Text = UTF8LowerCase(cell->Text().View());
        break;
      case cctBool:
        criterion.Kind = ckBoolean;
        criterion.Boolean = cell->BoolValue;
        break;
      case cctError:
        criterion.Kind = ckError;
        criterion.Error = cell->ErrorValue;
        break;
      default:
        criterion.Kind = ckEmpty;
        break;
    }
    return criterion;
  }

  std::string text = ArgToString(AArg);
  // For ">=10" the operator goes into CompareOp and "10" stays as the text, which becomes the
  // number 10 below.
  if (!text.empty() && (text[0] == '<' || text[0] == '=' || text[0] == '>'))
    text = AnalyzeCompareStr(text, criterion.CompareOp);
  double number;
  // A whole number reads the same as a float; reading it as an integer first
  // would only add hexadecimal forms ("$10", "0x10"), which are texts here.
  if (AArg.ResultType == rtError) {
    // The argument's own type is tested before its text, so that an error or boolean argument is
    // not taken for its written form.
    criterion.Kind = ckError;
    criterion.Error = AArg.ErrorValue;
  } else if (AArg.ResultType == rtBoolean) {
    criterion.Kind = ckBoolean;
    criterion.Boolean = AArg.BooleanValue;
  } else if (text.empty()) {
    // An operator with nothing behind it ends here too, so "<>" asks for the cells that are not
    // empty.
    criterion.Kind = ckEmpty;
  } else if (TryStrToFloat(text, number, ASettings) || TryStrToDateTime(text, number, ASettings)) {
    criterion.Kind = ckNumber;
    criterion.Number = number;
  } else {
    criterion.Kind = ckText;
    criterion.Text = UTF8LowerCase(text);
  }
  return criterion;
}

bool TsFuncComparer::MatchCell(const TsCriterion& ACriterion, const TCell* ACell) {
  const TCellContentType type = ACell ? ACell->ContentType : cctEmpty;
  const bool notEqual = ACriterion.CompareOp == cmpNotEqual;
  switch (ACriterion.Kind) {
    case ckNumber:
      // Under "<>5" an empty, text or error cell matches at once, without its text being read as a
      // number.
      if (notEqual && (!ACell || (type != cctNumber && type != cctDateTime && type != cctBool))) return true;
      if (type == cctNumber) return CompareNumber(ACriterion, ACell->NumberValue);
      if (type == cctDateTime) return CompareNumber(ACriterion, ACell->DateTimeValue);
      if (type == cctUTF8String) {
        // For the other operators a text that reads as a number is compared by its value, so a
        // text cell "12" meets "=12".
        double value;
        return TryStrToFloat(ACell->Text().View(), value, DefaultFormatSettings()) &&
               CompareNumber(ACriterion, value);
      }
      return false;
    case ckText:
      if (type == cctUTF8String) return CompareText(ACriterion, ACell->Text().View());
      // A cell of another type cannot equal the criterion, so it matches under "<>" alone. The
      // boolean and error criteria below follow the same rule.
      return notEqual;
    case ckBoolean:
      if (type == cctBool) return CompareBoolean(ACriterion, ACell->BoolValue);
      return notEqual;
    case ckError:
      if (type == cctError) return CompareError(ACriterion, ACell->ErrorValue);
      return notEqual;
    case ckEmpty:
      // A position without a cell and a cell without content are alike here, since type is
      // cctEmpty for both.
      return CompareEmpty(ACriterion, type == cctEmpty);
  }
  return false;
}

// Unlike MatchCell, this converts the argument to the kind of the criterion and compares the
// result. PreparePairs uses it for a criteria argument that is a single cell.
bool TsFuncComparer::MatchArg(const TsCriterion& ACriterion, const TsExpressionResult& AArg) {
  switch (ACriterion.Kind) {
    case ckNumber:
      return CompareNumber(ACriterion, ArgToFloat(AArg));
    case ckText:
      return CompareText(ACriterion, ArgToString(AArg));
    case ckBoolean:
      return CompareBoolean(ACriterion, ArgToBoolean(AArg, true));
    case ckEmpty:
      return CompareEmpty(ACriterion, ArgToString(AArg).empty());
    case ckError:
      return CompareError(ACriterion, ArgToErrorValue(AArg));
  }
  return false;
}

// ------------------------------------------------------------------ comparer

struct TsFuncComparer::TPair {
  // psAny is an argument that is neither a cell nor a range; Visit lets it match every time.
  enum TShape : uint8_t { psRange, psCell, psAny };
  TsCriterion Criterion;
  TShape Shape = psAny;
  bool CellMatch = false;        // psCell: the one reference against the criterion
  TsWorksheet* Sheet = nullptr;  // psRange: the range's first worksheet and top-left corner
  uint32_t Row = 0;
  uint32_t Col = 0;
};

// The indices locate the first pair; later pairs follow at steps of two. Arguments laid out as
// sum, range1, criterion1, range2, criterion2 need 0, 1 and 2. The format settings are a
// placeholder until Execute takes those of the workbook.
TsFuncComparer::TsFuncComparer(const TsExprParameterArray& AArgs, int32_t AValueRangeIndex,
                               int32_t ACriteriaRangeIndex, int32_t ACriteriaIndex, TsFuncComparerKind AKind)
    : FArgs(AArgs),
      FValueRangeIndex(AValueRangeIndex),
      FCriteriaRangeIndex(ACriteriaRangeIndex),
      FCriteriaIndex(ACriteriaIndex),
      FKind(AKind),
      FFormatSettings(DefaultFormatSettings()) {}

// Compares the distance between the corners rather than the number of rows, which for a range over
// all 32-bit indices would wrap to 0. Position and sheet do not matter.
bool TsFuncComparer::SameSize(const TsExpressionResult& A, const TsExpressionResult& B) {
  auto rows = [](const TsCellRange3d& R) { return std::max(R.Row1, R.Row2) - std::min(R.Row1, R.Row2); };
  auto cols = [](const TsCellRange3d& R) { return std::max(R.Col1, R.Col2) - std::min(R.Col1, R.Col2); };
  return rows(A.CellRange) == rows(B.CellRange) && cols(A.CellRange) == cols(B.CellRange);
}

// Returning false means that AResult already holds the final answer, which may be an error or,
// without arguments, the count 0.
bool TsFuncComparer::CheckArgs(TsExpressionResult& AResult) const {
  const size_t count = FArgs.size();
  if (count == 0) {
    AResult = IntegerResult(0);
    return false;
  }
  if (count == 1) {
    if (!ArgIsError(FArgs[0], AResult)) AResult = ErrorResult(errArgError);
    return false;
  }
  switch (FKind) {
    case fckCountIf:
      // Only the range is tested, because an error given as the criterion is valid here and
      // selects cells with that error.
      if (FArgs[0].ResultType == rtError) {
        AResult = ErrorResult(FArgs[0].ErrorValue);
        return false;
      }
      break;
    case fckSumIf:
    case fckAverageIf:
      for (const TsExpressionResult& arg : FArgs)
        if (arg.ResultType == rtError) {
          AResult = ErrorResult(arg.ErrorValue);
          return false;
        }
      break;
    case fckCountIfs:
      // The arguments are pairs of range and criterion, so their number must be even. The sum and
      // average forms below have one value range in front, which makes it odd: 5 arguments are the
      // values and two pairs.
      if (count % 2 != 0) {
        AResult = ErrorResult(errArgError);
        return false;
      }
      break;
    case fckSumIfs:
    case fckAverageIfs:
      if (count % 2 == 0) {
        AResult = ErrorResult(errArgError);
        return false;
      }
      break;
  }
  if (FValueRangeIndex < 0 || static_cast<size_t>(FValueRangeIndex) >= count) {
    AResult = ErrorResult(errArgError);
    return false;
  }
  if (FKind != fckCountIfs && FKind != fckSumIfs && FKind != fckAverageIfs) return true;
  const TsExpressionResult& values = FArgs[FValueRangeIndex];
  // Steps over the criteria and looks at the ranges only. Positions are matched by their offset,
  // so each range must have the size of the value range.
  for (size_t i = static_cast<size_t>(FCriteriaRangeIndex); i < count; i += 2) {
    const TsExpressionResult& range = FArgs[i];
    const bool fits = values.ResultType == rtCell ? range.ResultType == rtCell
                      : values.ResultType == rtCellRange
                          ? range.ResultType == rtCellRange && SameSize(values, range)
                          : true;
    if (!fits) {
      AResult = ErrorResult(errArgError);
      return false;
    }
  }
  return true;
}

// Every criterion is the same for every visited cell, so it is prepared once.
std::vector<TsFuncComparer::TPair> TsFuncComparer::PreparePairs() const {
  std::vector<TPair> pairs;
  // Both indices must be in bounds. With SUMIF's range, criterion and sum range, the first pair
  // uses arguments 0 and 1; the next would need 2 and 3, so the loop ends and the sum range is not
  // taken for a criteria range.
  for (size_t r = static_cast<size_t>(FCriteriaRangeIndex), c = static_cast<size_t>(FCriteriaIndex);
       r < FArgs.size() && c < FArgs.size(); r += 2, c += 2) {
    TPair pair;
    pair.Criterion = PrepareCriteria(FArgs[c], FFormatSettings);
    const TsExpressionResult& range = FArgs[r];
    if (range.ResultType == rtCellRange) {
      pair.Shape = TPair::psRange;
      pair.Sheet = FirstSheetOfRange(range);
      pair.Row = RangeTop(range);
      pair.Col = RangeLeft(range);
    } else if (range.ResultType == rtCell) {
      pair.Shape = TPair::psCell;
      // A single cell is the same for all positions, so its match is decided once.
      pair.CellMatch = MatchArg(pair.Criterion, range);
    }
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

// Not-a-number tells Visit to leave the cell out, as for booleans and unreadable text. An error
// cell returns it as well but also sets FError, which Visit must examine before the next cell. An
// empty cell counts as 0.
double TsFuncComparer::GetCellValue(const TCell* ACell) {
  switch (ACell ? ACell->ContentType : cctEmpty) {
    case cctNumber:
      return ACell->NumberValue;
    case cctDateTime:
      return ACell->DateTimeValue;
    case cctUTF8String: {
      double value;
      return TryStrToFloat(ACell->Text().View(), value, DefaultFormatSettings()) ? value : QuietNaN;
    }
    case cctBool:
      return QuietNaN;
    case cctError:
      FError = ACell->ErrorValue;
      return QuietNaN;
    default:
      return 0;
  }
}

// ATimes > 1 stands for that many positions where no range has a cell; they
// all meet the pairs or not alike and add 0 each.
bool TsFuncComparer::Visit(const std::vector<TPair>& APairs, const TCell* const* APairCells,
                           const TCell* AValueCell, uint64_t ATimes) {
  // The pairs are joined by "and", and the first one that fails ends the test. An unusable
  // criterion therefore stops the call only at a position where the pairs before it match. False
  // ends the whole walk; a position that does not match returns true.
  for (size_t k = 0; k < APairs.size(); ++k) {
    const TPair& pair = APairs[k];
    if (!IsUsable(pair.Criterion)) {
      FResult = ErrorResult(errArgError);
      return false;
    }
    const bool match = pair.Shape == TPair::psRange  ? MatchCell(pair.Criterion, APairCells[k])
                       : pair.Shape == TPair::psCell ? pair.CellMatch
                                                     : true;
    if (!match) return true;
  }
  if (!HasValues()) {
    FCount += ATimes;
    return true;
  }
  const TsExpressionResult& values = FArgs[FValueRangeIndex];
  double value;
  if (values.ResultType == rtCell) {
    value = ArgToFloat(values);
  } else {
    value = GetCellValue(AValueCell);
    // An error criterion on its own range counts each matching error cell as 1.
    if (std::isnan(value) && FValueRangeIndex == FCriteriaRangeIndex && !APairs.empty() &&
        APairs[0].Criterion.Kind == ckError) {
      value = 1;
      // GetCellValue has just set FError for this cell; left in place, it would end the call in
      // the next test.
      FError = errOK;
    }
    // The criteria have been tested by now, so an error in the value range ends the call only if
    // its position matches.
    if (FError != errOK) {
      FResult = ErrorResult(FError);
      return false;
    }
    // Skipped before both totals change, so a text among the values does not lower an average.
    if (std::isnan(value)) return true;
  }
  // The value is not multiplied by ATimes: for a run of empty positions it is 0, and elsewhere
  // ATimes is 1.
  FSum += value;
  FCount += ATimes;
  return true;
}

// With a single value cell there is one position, so a criteria range takes part with its top-left
// cell only.
bool TsFuncComparer::WalkCell(const std::vector<TPair>& APairs) {
  std::vector<const TCell*> cells(APairs.size(), nullptr);
  for (size_t k = 0; k < APairs.size(); ++k)
    if (APairs[k].Shape == TPair::psRange && APairs[k].Sheet)
      cells[k] = APairs[k].Sheet->FindCell(APairs[k].Row, APairs[k].Col);
  return Visit(APairs, cells.data(), ArgToCell(FArgs[FValueRangeIndex]), 1);
}

// The positions of the value range inside its sheet's used range, in row-major
// order. Only positions where some range holds a cell are looked at one by
// one; each run of positions between them is one visit of empty positions.
bool TsFuncComparer::WalkRange(const std::vector<TPair>& APairs) {
  const TsExpressionResult& values = FArgs[FValueRangeIndex];
  TsWorksheet* sheet = FirstSheetOfRange(values);
  if (!sheet) return true;
  const uint32_t top = RangeTop(values), left = RangeLeft(values);
  const uint32_t row1 = std::max(top, sheet->GetFirstRowIndex());
  const uint32_t col1 = std::max(left, sheet->GetFirstColIndex());
  const uint32_t row2 =
      std::min(std::max(values.CellRange.Row1, values.CellRange.Row2), sheet->GetLastRowIndex());
  const uint32_t col2 =
      std::min(std::max(values.CellRange.Col1, values.CellRange.Col2), sheet->GetLastColIndex());
  // Nothing of the range is in use. The test also protects the unsigned subtractions below from
  // wrapping.
  if (row1 > row2 || col1 > col2) return true;
  const uint64_t total = (uint64_t{row2} - row1 + 1) * (uint64_t{col2} - col1 + 1);

  std::vector<TCellStream> streams;
  // Stream 0 must be the value range, as the loop below reads the value cell from it.
  streams.emplace_back(sheet, 0, 0, row1, col1, row2, col2);
  std::vector<int32_t> pairStream(APairs.size(), -1);
  for (size_t k = 0; k < APairs.size(); ++k) {
    const TPair& pair = APairs[k];
    if (pair.Shape != TPair::psRange || !pair.Sheet) continue;
    // Measured from the unclipped corners, so that clipping the value range cuts the criteria
    // range by the same amount. With values from row 10 and criteria from row 4 the shift is -6;
    // if the walk starts at row 12, the criteria start at row 6.
    const int64_t rowShift = int64_t{pair.Row} - top, colShift = int64_t{pair.Col} - left;
    // Pairs on the same range share a stream, and a criteria range equal to the value range uses
    // stream 0.
    auto same = std::find_if(streams.begin(), streams.end(), [&](const TCellStream& s) {
      return s.Sheet == pair.Sheet && s.RowShift == rowShift && s.ColShift == colShift;
    });
    if (same == streams.end()) {
      streams.emplace_back(pair.Sheet, rowShift, colShift, row1, col1, row2, col2);
      same = streams.end() - 1;
    }
    // Stored as an index because adding a stream may move the vector's elements.
    pairStream[k] = static_cast<int32_t>(same - streams.begin());
  }

  std::vector<const TCell*> noCells(APairs.size(), nullptr);
  std::vector<const TCell*> cells(APairs.size(), nullptr);
  uint64_t next = 0;
  for (;;) {
    // The nearest position at which some stream has a cell; total means that all streams are
    // finished.
    uint64_t at = total;
    for (const TCellStream& s : streams)
      if (s.Current) at = std::min(at, s.Index);
    // With 10 positions and cells at 3 and 7, the runs are 0 to 2, 4 to 6 and 8 to 9, visited with
    // 3, 3 and 2 times, and positions 3 and 7 are visited one by one.
    if (at > next && !Visit(APairs, noCells.data(), nullptr, at - next)) return false;
    if (at == total) return true;
    for (size_t k = 0; k < APairs.size(); ++k) {
      const int32_t s = pairStream[k];
      cells[k] = s >= 0 && streams[s].Current && streams[s].Index == at ? streams[s].Current : nullptr;
    }
    const TCell* valueCell = streams[0].Current && streams[0].Index == at ? streams[0].Current : nullptr;
    if (!Visit(APairs, cells.data(), valueCell, 1)) return false;
    // All streams standing at this position have to move on together; one left behind would bring
    // the same position up again.
    for (TCellStream& s : streams)
      if (s.Current && s.Index == at) s.Advance();
    next = at + 1;
  }
}

void TsFuncComparer::Execute(TsExpressionResult& AResult) {
  // The answer if the value argument is neither a cell nor a range. The totals are reset too, so
  // that Execute can be called again.
  FResult = ErrorResult(errArgError);
  FError = errOK;
  FCount = 0;
  FSum = 0;
  if (!CheckArgs(FResult)) {
    AResult = FResult;
    return;
  }
  const TsExpressionResult& values = FArgs[FValueRangeIndex];
  TsWorkbook* book = values.Worksheet ? values.Worksheet->Workbook() : nullptr;
  // Must be set before PreparePairs, which reads the criteria's numbers and dates with these
  // settings.
  FFormatSettings = book ? book->FormatSettings() : DefaultFormatSettings();
  if (values.ResultType == rtCell || values.ResultType == rtCellRange) {
    const std::vector<TPair> pairs = PreparePairs();
    // When a walk returns false, Visit has already stored the error in FResult and the totals are
    // ignored.
    if (values.ResultType == rtCell ? WalkCell(pairs) : WalkRange(pairs)) {
      switch (FKind) {
        case fckCountIf:
        case fckCountIfs:
          FResult = CountResult(FCount);
          break;
        case fckSumIf:
        case fckSumIfs:
          FResult = FloatResult(FSum);
          break;
        case fckAverageIf:
        case fckAverageIfs:
          // Without a single counted position there is no average, and the division would be by 0.
          FResult =
              FCount < 1 ? ErrorResult(errDivideByZero) : FloatResult(FSum / static_cast<double>(FCount));
          break;
      }
    }
  }
  AResult = FResult;
}

}  // namespace celvane
