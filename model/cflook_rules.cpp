// Single conditional-format rules: a cell's value against a rule's operands or its format's
// summary, the colour of a scale, the length of a bar and the icon of a set.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "formula/dozExprParser.h"
#include "formula/dozExprResults.h"
#include "model/cflook_rules.h"
#include "model/dozAddress.h"
#include "model/roDadovedirad.h"
#include "runtime/DateTime.h"
#include "runtime/FloatText.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// A value as the rules compare it: numbers before texts before Booleans, texts in any case.
struct TCFValue {
  enum TKind : uint8_t { vEmpty, vNumber, vText, vBool, vError };
  TKind Kind = vEmpty;
  // 1 or 0 for a Boolean, and 0 for empty values, texts and errors.
  double Number = 0;
  std::string Text;
};

TCFValue NumberValue(double AValue, TCFValue::TKind AKind = TCFValue::vNumber) {
  TCFValue v;
  v.Kind = AKind;
  v.Number = AValue;
  return v;
}

TCFValue TextValue(std::string AText) {
  TCFValue v;
  v.Kind = TCFValue::vText;
  v.Text = std::move(AText);
  return v;
}

// A missing cell and a cell with an empty text both read as empty. Dates become plain numbers,
// which lets scales, averages and date rules share one kind of value.
TCFValue CellValueOf(const TCell* ACell) {
  if (!ACell) return {};
  switch (ACell->ContentType) {
    case cctNumber:
      return NumberValue(ACell->NumberValue);
    case cctDateTime:
      return NumberValue(ACell->DateTimeValue);
    case cctBool:
      return NumberValue(ACell->BoolValue ? 1 : 0, TCFValue::vBool);
    case cctError:
      return NumberValue(0, TCFValue::vError);
    case cctUTF8String:
      return ACell->Text().empty() ? TCFValue{} : TextValue(ACell->Text().Str());
    default:
      return {};
  }
}

TCFValue ResultValue(const TsExpressionResult& AResult) {
  switch (AResult.ResultType) {
    case rtBoolean:
      return NumberValue(AResult.BooleanValue ? 1 : 0, TCFValue::vBool);
    case rtInteger:
      return NumberValue(double(AResult.IntegerValue));
    case rtFloat:
      return NumberValue(AResult.FloatValue);
    case rtDateTime:
      return NumberValue(AResult.DateTimeValue);
    case rtString:
      // Unlike a cell's empty text, an empty text from a formula stays a text, so it does not
      // compare as zero.
      return TextValue(AResult.StringValue);
    case rtError:
      return NumberValue(0, TCFValue::vError);
    case rtCell:
      // A single reference is read through the cell's content, so a blank cell gives an empty
      // value and not a number.
      return CellValueOf(ArgToCell(AResult));
    case rtCellRange: {
      // A range stands for its first cell, as a comparison reads it.
      const TsWorksheet* sheet = AResult.Worksheet;
      return sheet ? CellValueOf(sheet->FindCell(AResult.CellRange.Row1, AResult.CellRange.Col1))
                   : TCFValue{};
    }
    default:
      return {};
  }
}

// Evaluates AText, given without its leading "=", as if it stood in the cell at (ARow, ACol). A
// formula that cannot be parsed or evaluated gives an error value instead of letting the exception
// reach the caller, who is putting a look together.
TCFValue EvaluateCFFormula(TsWorksheet& ASheet, const std::string& AText, uint32_t ARow, uint32_t ACol) {
  try {
    TsSpreadsheetParser parser(&ASheet, int32_t(ARow), int32_t(ACol));
    // The names go in ahead of the expression that may use them.
    parser.AddDefinedNames();
    parser.SetExpression(fdExcelA1, AText);
    return ResultValue(parser.Evaluate());
  } catch (const std::exception&) {
    return NumberValue(0, TCFValue::vError);
  }
}

// Strips the outer quotes and turns each doubled quote inside into one: "a""b" gives a"b. Text
// without quotes at both ends comes back unchanged.
std::string Unquoted(const std::string& AText) {
  if (AText.size() < 2 || AText.front() != '"' || AText.back() != '"') return AText;
  std::string text;
  for (size_t i = 1; i + 1 < AText.size(); ++i) {
    text += AText[i];
    if (AText[i] == '"' && AText[i + 1] == '"') ++i;
  }
  return text;
}

// A formula, a cell address or a quoted text as the cell at (ARow, ACol) reads it: relative
// references count from the first cell of the format's first range.
TCFValue OperandValue(TsWorksheet& ASheet, const TsConditionalFormat& AFormat, const TVariant& AOperand,
                      bool AExpression, uint32_t ARow, uint32_t ACol) {
  switch (AOperand.VarType()) {
    case varInteger:
    case varDouble:
    case varDate:
      return NumberValue(AOperand.AsDouble());
    case varBoolean:
      return NumberValue(AOperand.AsBoolean() ? 1 : 0, TCFValue::vBool);
    case varString:
      break;
    default:
      return {};
  }
  const std::string& text = AOperand.AsString();
  // In an expression a leading quote belongs to the formula, so only other operands are read as
  // quoted text.
  if (!AExpression && text.size() >= 2 && text.front() == '"') return TextValue(Unquoted(text));
  uint32_t row = 0, col = 0;
  const bool formula = AExpression || (!text.empty() && text.front() == '=');
  // A bare address such as B1 is a reference even without "="; a text that looks like one has to
  // be quoted. With a format whose first range starts at A1, the operand B1 is read as B3 for the
  // cell A3.
  if (formula || ParseCellString(text, row, col)) {
    const TsCellRange& anchor = AFormat.CellRange();
    std::string moved =
        RebaseCFOperand(&ASheet, AOperand, AExpression, anchor.Row1, anchor.Col1, ARow, ACol).AsString();
    if (!moved.empty() && moved.front() == '=') moved.erase(0, 1);
    return EvaluateCFFormula(ASheet, moved, ARow, ACol);
  }
  double number = 0;
  // The decimal separator is fixed to a point, so "2.5" is a number under any regional setting.
  // What does not parse is compared as text.
  if (TryStrToFloat(text, number, '.')) return NumberValue(number);
  return TextValue(text);
}

// Empty values share the rank of numbers and carry 0, so an operand that points to a blank cell
// equals the number 0. Errors get the same rank, but CompareCFValues turns them away before it
// asks.
int KindRank(TCFValue::TKind AKind) {
  switch (AKind) {
    case TCFValue::vText:
      return 1;
    case TCFValue::vBool:
      return 2;
    default:
      return 0;
  }
}

// The order of two values; false when an error takes part or a number meets a text or a
// Boolean, which are only ever unequal.
bool CompareCFValues(const TCFValue& A, const TCFValue& B, int& AOrder) {
  if (A.Kind == TCFValue::vError || B.Kind == TCFValue::vError) return false;
  if (KindRank(A.Kind) != KindRank(B.Kind)) return false;
  if (A.Kind == TCFValue::vText && B.Kind == TCFValue::vText)
    AOrder = UTF8CompareText(A.Text, B.Text);
  else
    AOrder = A.Number < B.Number ? -1 : A.Number > B.Number ? 1 : 0;
  // Brings the result of the text comparison to -1, 0 or 1 as well. AOrder is left alone when the
  // function returns false.
  AOrder = AOrder < 0 ? -1 : AOrder > 0 ? 1 : 0;
  return true;
}

// The prefix keeps kinds apart: the number 1, the text "1" and TRUE give n1, t1 and b1. Texts are
// lowered, so "Yes" and "YES" count as the same value.
std::string ValueKey(const TCFValue& AValue) {
  switch (AValue.Kind) {
    case TCFValue::vText:
      return "t" + UTF8LowerCase(AValue.Text);
    case TCFValue::vNumber:
    case TCFValue::vBool: {
      char buffer[32];
      // Without a precision to_chars writes the shortest text that reads back as the same double,
      // so unequal numbers get unequal keys; the 32 characters are enough for any double.
      const auto end = std::to_chars(buffer, buffer + sizeof(buffer), AValue.Number).ptr;
      return (AValue.Kind == TCFValue::vBool ? "b" : "n") + std::string(buffer, end);
    }
    default:
      return {};
  }
}

// A formula rule holds for TRUE or a number other than zero; a text, an empty result or an error
// counts as false.
bool Truthy(const TCFValue& AValue) {
  return (AValue.Kind == TCFValue::vNumber || AValue.Kind == TCFValue::vBool) && AValue.Number != 0;
}

// Takes an order from CompareCFValues. The default stands for cfcLessEqual, as the caller passes
// only the six comparisons.
bool ComparisonHolds(TsCFCondition ACondition, int AOrder) {
  switch (ACondition) {
    case cfcEqual:
      return AOrder == 0;
    case cfcNotEqual:
      return AOrder != 0;
    case cfcGreaterThan:
      return AOrder > 0;
    case cfcLessThan:
      return AOrder < 0;
    case cfcGreaterEqual:
      return AOrder >= 0;
    default:
      return AOrder <= 0;
  }
}

// Both ends belong to the range and may come in either order: 5 lies between 10 and 1 because it
// is below the first and above the second. A value that cannot be compared with one of the ends is
// not between them.
bool BetweenHolds(const TCFValue& AValue, const TCFValue& A, const TCFValue& B) {
  int toA = 0, toB = 0;
  if (!CompareCFValues(AValue, A, toA) || !CompareCFValues(AValue, B, toB)) return false;
  return (toA >= 0 && toB <= 0) || (toB >= 0 && toA <= 0);
}

// Shifts the average by ADeviations standard deviations, up for the above rules and down for the
// below rules. For 2, 4 and 6 the average is 4 and the deviation 2, so with one deviation "above"
// asks for more than 6, and a 6 holds only for "above or equal".
bool AverageHolds(TsCFCondition ACondition, double AValue, const TsCFSummary& ASummary, double ADeviations) {
  const double n = double(ASummary.Numbers.size());
  if (n == 0) return false;
  const double average = ASummary.Sum / n;
  // The sample variance, with n - 1, from the running sums: (56 - 12 * 4) / 2 = 4 for 2, 4 and 6.
  // A single number has no spread.
  const double variance = n > 1 ? (ASummary.SumSquares - ASummary.Sum * average) / (n - 1) : 0;
  // Rounding can take the variance of nearly equal numbers slightly below zero, where the root
  // would be NaN.
  const double margin = ADeviations * std::sqrt(std::max(variance, 0.0));
  switch (ACondition) {
    case cfcAboveAverage:
      return AValue > average + margin;
    case cfcAboveEqualAverage:
      return AValue >= average + margin;
    case cfcBelowAverage:
      return AValue < average - margin;
    default:
      return AValue <= average - margin;
  }
}

// Finds the number at the edge of the wanted count in the ascending list and lets every value up
// to that edge hold, ties included: the top 2 of 1, 3, 3, 5 has its edge at 3, so three cells
// hold.
bool RankHolds(TsCFCondition ACondition, double AValue, const TsCFSummary& ASummary, double ARank) {
  const std::vector<double>& numbers = ASummary.Numbers;
  // Written as a negation so that a NaN rank is turned away along with zero and negative ones.
  if (numbers.empty() || !(ARank > 0)) return false;
  const bool percent = ACondition == cfcTopPercent || ACondition == cfcBottomPercent;
  // Percentages round down, but at least one number is taken: 10 percent of 25 numbers is 2, and
  // of 5 numbers 1.
  const double wanted = percent ? std::floor(double(numbers.size()) * ARank / 100) : std::floor(ARank);
  const size_t count = size_t(std::clamp(wanted, 1.0, double(numbers.size())));
  if (ACondition == cfcTop || ACondition == cfcTopPercent) return AValue >= numbers[numbers.size() - count];
  return AValue <= numbers[count - 1];
}

bool TextRuleHolds(TsCFCondition ACondition, const std::string& ACellText, const std::string& AOperand) {
  const std::string text = UTF8LowerCase(ACellText);
  const std::string part = UTF8LowerCase(Unquoted(AOperand));
  switch (ACondition) {
    case cfcBeginsWith:
      // compare cuts the range at the end of the text, so a text shorter than the part is simply
      // unequal.
      return text.compare(0, part.size(), part) == 0;
    case cfcEndsWith:
      // The size is tested first, as the subtraction would otherwise wrap around and compare would
      // throw.
      return text.size() >= part.size() && text.compare(text.size() - part.size(), part.size(), part) == 0;
    case cfcContainsText:
      return text.find(part) != std::string::npos;
    default:
      return text.find(part) == std::string::npos;
  }
}

// Weeks begin on Sunday, as the date rules of the spreadsheets count them.
double WeekStart(double ADay) {
  // DayOfWeek gives 1 for Sunday, so a Wednesday, 4, goes back three days.
  return ADay - (DayOfWeek(ADay) - 1);
}

// Numbers the months without a break over the years, so neighbours differ by one: December 2023 is
// 24287 and January 2024 is 24288. AYear returns the year.
int64_t MonthNumber(double ADay, int32_t& AYear) {
  int32_t month = 0, day = 0;
  DecodeDate(ADay, AYear, month, day);
  return int64_t(AYear) * 12 + month - 1;
}

// Drops the time of day and compares whole days, week starts, month numbers or years. AToday must
// be a whole day itself, or the equalities would fail.
bool DateRuleHolds(TsCFCondition ACondition, double AValue, double AToday) {
  const double day = std::floor(AValue);
  int32_t year = 0, thisYear = 0;
  const int64_t month = MonthNumber(day, year);
  const int64_t thisMonth = MonthNumber(AToday, thisYear);
  switch (ACondition) {
    case cfcYesterday:
      return day == AToday - 1;
    case cfcToday:
      return day == AToday;
    case cfcTomorrow:
      return day == AToday + 1;
    case cfcLast7Days:
      // Seven days with today as the last of them.
      return day >= AToday - 6 && day <= AToday;
    case cfcLastWeek:
      return WeekStart(day) == WeekStart(AToday) - 7;
    case cfcThisWeek:
      return WeekStart(day) == WeekStart(AToday);
    case cfcNextWeek:
      return WeekStart(day) == WeekStart(AToday) + 7;
    case cfcLastMonth:
      return month == thisMonth - 1;
    case cfcThisMonth:
      return month == thisMonth;
    case cfcNextMonth:
      return month == thisMonth + 1;
    case cfcLastYear:
      return year == thisYear - 1;
    case cfcThisYear:
      return year == thisYear;
    default:
      return year == thisYear + 1;
  }
}

// The number a scale point, bar end or icon threshold stands for among the format's numbers.
double PointValue(TsCFValueKind AKind, double AValue, const TsCFSummary& ASummary) {
  // front and back need at least one number, so each caller checks for an empty summary first.
  const std::vector<double>& numbers = ASummary.Numbers;
  const double lo = numbers.front();
  const double hi = numbers.back();
  switch (AKind) {
    case vkMin:
      return lo;
    case vkMax:
      return hi;
    case vkPercent:
      // A share of the span between the lowest and highest number: 25 percent of 20 to 60 is 30.
      return lo + (hi - lo) * AValue / 100;
    case vkPercentile: {
      // A place in the sorted list, interpolated between neighbours: percentile 75 of 10, 20, 40
      // lies at 1.5, halfway from 20 to 40, which gives 30.
      const double at = std::clamp(AValue / 100, 0.0, 1.0) * double(numbers.size() - 1);
      const size_t below = size_t(std::floor(at));
      // At the last number there is no next one, so the index stays within the list.
      const size_t above = std::min(below + 1, numbers.size() - 1);
      return numbers[below] + (numbers[above] - numbers[below]) * (at - double(below));
    }
    case vkValue:
      return AValue;
    default:
      // Comparisons with NaN are false, so a point of an unknown kind is never reached by an icon
      // threshold.
      return std::nan("");
  }
}

// Where AValue lies from AFrom (0) to ATo (1).
double Fraction(double AValue, double AFrom, double ATo) {
  // Without a positive span there is nothing to divide by, so the result jumps from 0 to 1 at ATo.
  // When all numbers are 5, a 5 gives 1. The negation also catches NaN ends.
  if (!(ATo > AFrom)) return AValue >= ATo ? 1 : 0;
  return std::clamp((AValue - AFrom) / (ATo - AFrom), 0.0, 1.0);
}

// MixColors blends only the lower three bytes, so a colour with anything in the top byte cannot
// take part.
bool IsPlainColor(TsColor AColor) {
  return (AColor & 0xFF000000) == 0;
}

// Mixes each of the three bytes by itself: from 0xFF to 0x00 at one half gives 127.5, rounded to
// 0x80. AShare must lie from 0 to 1, or a byte could spill into its neighbour.
TsColor MixColors(TsColor AFrom, TsColor ATo, double AShare) {
  TsColor result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double a = (AFrom >> shift) & 0xFF, b = (ATo >> shift) & 0xFF;
    result |= TsColor(std::lround(a + (b - a) * AShare)) << shift;
  }
  return result;
}

}  // namespace

// Replaces whatever ASummary held. Texts and Booleans go into Counts only, for the duplicate
// rules; finite numbers also go into the list and the sums.
void SummarizeCFCells(const TsWorksheet& ASheet, const TsConditionalFormat& AFormat, TsCFSummary& ASummary) {
  ASummary = TsCFSummary{};
  for (const TsCellRange& range : AFormat.CellRanges()) {
    for (const TCell* cell :
         ASheet.Cells().GetRangeEnumerator(range.Row1, range.Col1, range.Row2, range.Col2)) {
      const TCFValue value = CellValueOf(cell);
      if (value.Kind == TCFValue::vEmpty || value.Kind == TCFValue::vError) continue;
      ++ASummary.Counts[ValueKey(value)];
      if (value.Kind != TCFValue::vNumber || !std::isfinite(value.Number)) continue;
      ASummary.Numbers.push_back(value.Number);
      ASummary.Sum += value.Number;
      ASummary.SumSquares += value.Number * value.Number;
    }
  }
  // RankHolds and PointValue index into this list and take its ends as the lowest and highest
  // number.
  std::sort(ASummary.Numbers.begin(), ASummary.Numbers.end());
}

bool CFRuleNeedsSummary(const TsCFRule& ARule) {
  const auto* cellRule = dynamic_cast<const TsCFCellRule*>(&ARule);
  if (!cellRule) return true;
  // Relies on the order of TsCFCondition: the average, rank, duplicate and unique conditions stand
  // together between these two.
  return (cellRule->Condition >= cfcAboveAverage && cellRule->Condition <= cfcUnique);
}

// Has to agree with what OperandValue evaluates: a reference missed here would leave looks in the
// cache after the cell they read has changed.
bool CFRuleReadsFormulas(const TsCFRule& ARule) {
  const auto* cellRule = dynamic_cast<const TsCFCellRule*>(&ARule);
  if (!cellRule) return false;
  // Asked first, as cfcExpression lies beyond cfcNotBetween and the next line would rule it out.
  if (cellRule->Condition == cfcExpression) return true;
  if (cellRule->Condition > cfcNotBetween) return false;
  uint32_t row = 0, col = 0;
  for (const TVariant* operand : {&cellRule->Operand1, &cellRule->Operand2}) {
    if (!operand->IsString()) continue;
    const std::string& text = operand->AsString();
    if ((!text.empty() && text.front() == '=') || ParseCellString(text, row, col)) return true;
  }
  return false;
}

// The order of the tests counts. Formula and error conditions come first, as they can hold for
// blank cells or errors; after them such cells fail every condition, so a blank cell is not "equal
// to 0".
bool CFCellRuleHolds(TsWorksheet& ASheet, const TsConditionalFormat& AFormat, const TsCFCellRule& ARule,
                     const TsCFSummary& ASummary, uint32_t ARow, uint32_t ACol, const TCell* ACell,
                     double AToday) {
  const TCFValue value = CellValueOf(ACell);
  const TsCFCondition condition = ARule.Condition;
  if (condition == cfcExpression)
    return Truthy(OperandValue(ASheet, AFormat, ARule.Operand1, true, ARow, ACol));
  if (condition == cfcNotContainsErrors) return value.Kind != TCFValue::vError;
  if (condition == cfcContainsErrors) return value.Kind == TCFValue::vError;
  if (value.Kind == TCFValue::vEmpty || value.Kind == TCFValue::vError) return false;
  const bool number = value.Kind == TCFValue::vNumber;
  int order = 0;
  switch (condition) {
    case cfcEqual:
    case cfcNotEqual:
    case cfcGreaterThan:
    case cfcLessThan:
    case cfcGreaterEqual:
    case cfcLessEqual: {
      const TCFValue operand = OperandValue(ASheet, AFormat, ARule.Operand1, false, ARow, ACol);
      if (CompareCFValues(value, operand, order)) return ComparisonHolds(condition, order);
      // Values that cannot be ordered are still unequal: the text "abc" holds for "not equal to
      // 5". An operand that is an error makes no rule of this group hold.
      return condition == cfcNotEqual && operand.Kind != TCFValue::vError;
    }
    case cfcBetween:
    case cfcNotBetween: {
      const TCFValue a = OperandValue(ASheet, AFormat, ARule.Operand1, false, ARow, ACol);
      const TCFValue b = OperandValue(ASheet, AFormat, ARule.Operand2, false, ARow, ACol);
      return BetweenHolds(value, a, b) == (condition == cfcBetween);
    }
    case cfcAboveAverage:
    case cfcBelowAverage:
    case cfcAboveEqualAverage:
    case cfcBelowEqualAverage:
      // Operand1 carries the number of standard deviations here, not a value to compare with.
      return number && AverageHolds(condition, value.Number, ASummary, ARule.Operand1.AsDouble());
    case cfcTop:
    case cfcBottom:
    case cfcTopPercent:
    case cfcBottomPercent:
      // Without a rank the spreadsheets' own: ten.
      return number && RankHolds(condition, value.Number, ASummary,
                                 ARule.Operand1.IsEmpty() ? 10 : ARule.Operand1.AsDouble());
    case cfcDuplicate:
    case cfcUnique: {
      const auto it = ASummary.Counts.find(ValueKey(value));
      const int32_t count = it == ASummary.Counts.end() ? 0 : it->second;
      // The summary has counted this cell too, so a duplicate needs a count of at least two and a
      // unique value exactly one.
      return condition == cfcDuplicate ? count > 1 : count == 1;
    }
    case cfcBeginsWith:
    case cfcEndsWith:
    case cfcContainsText:
    case cfcNotContainsText:
      // Text rules look at the text ReadAsText gives for the cell, so numbers and Booleans can
      // match as well.
      return TextRuleHolds(condition, ASheet.ReadAsText(ACell), ARule.Operand1.AsString());
    default:
      return number && DateRuleHolds(condition, value.Number, AToday);
  }
}

// AValue is written in any case, 0 for a blank cell or a text and 1 for TRUE, so it may be used
// only when the result is true.
bool CFCellNumber(const TCell* ACell, double& AValue) {
  const TCFValue value = CellValueOf(ACell);
  AValue = value.Number;
  return value.Kind == TCFValue::vNumber && std::isfinite(value.Number);
}

// Gives scNotDefined when there are no numbers or an end colour cannot be mixed; Look then leaves
// the fill open.
TsColor CFScaleColor(const TsCFColorRangeRule& ARule, const TsCFSummary& ASummary, double AValue) {
  if (ASummary.Numbers.empty() || !IsPlainColor(ARule.StartColor) || !IsPlainColor(ARule.EndColor))
    return scNotDefined;
  const double start = PointValue(ARule.StartValueKind, ARule.StartValue, ASummary);
  const double end = PointValue(ARule.EndValueKind, ARule.EndValue, ASummary);
  // A three-colour scale whose centre colour cannot be mixed is drawn as a two-colour one.
  if (!ARule.ThreeColors || !IsPlainColor(ARule.CenterColor))
    return MixColors(ARule.StartColor, ARule.EndColor, Fraction(AValue, start, end));
  const double center = PointValue(ARule.CenterValueKind, ARule.CenterValue, ASummary);
  // Each half has its own span: with points at 0, 50 and 100, a 75 lies halfway from the centre
  // colour to the end colour. The centre itself belongs to the lower half.
  if (AValue <= center)
    return MixColors(ARule.StartColor, ARule.CenterColor, Fraction(AValue, start, center));
  return MixColors(ARule.CenterColor, ARule.EndColor, Fraction(AValue, center, end));
}

void CFBar(const TsCFDatabarRule& ARule, const TsCFSummary& ASummary, double AValue, TsCFLook& ALook) {
  ALook.BarFrom = ALook.BarTo = 0;
  // -1 stands for a bar without an axis; places from 0 to 1 are real ones.
  ALook.BarAxis = -1;
  ALook.BarNegative = false;
  if (ASummary.Numbers.empty()) return;
  const double start = PointValue(ARule.StartValueKind, ARule.StartValue, ASummary);
  const double end = PointValue(ARule.EndValueKind, ARule.EndValue, ASummary);
  const double at = Fraction(AValue, start, end);
  // When the scale does not begin below zero the bar starts at the cell's edge: from 0 to 200, a
  // 50 lies at 0.25 and the bar ends at 0.3.
  if (!(start < 0)) {
    // As the spreadsheets draw them: the lowest number a tenth of the cell, the highest nine tenths.
    ALook.BarTo = 0.1 + 0.8 * at;
    return;
  }
  // Zero's place, or the trailing side when the whole range lies below zero.
  const double axis = end > 0 ? Fraction(0, start, end) : 1;
  ALook.BarAxis = axis;
  ALook.BarNegative = AValue < 0;
  // The bar runs between zero and the value: on a scale from -50 to 150 the axis lies at 0.25, so
  // 50 fills 0.25 to 0.5 and -25 fills 0.125 to 0.25. min and max keep BarFrom from passing BarTo.
  ALook.BarFrom = ALook.BarNegative ? std::min(at, axis) : axis;
  ALook.BarTo = ALook.BarNegative ? axis : std::max(at, axis);
}

// Climbs one icon for each threshold reached and stops at the first one missed, so thresholds
// should ascend. With 33 and 67 percent on 0 to 100, a 50 gets icon 1 and an 80 icon 2. Only the
// first count - 1 thresholds are read, and without numbers the climb does not start.
int32_t CFIconIndex(const TsCFIconSetRule& ARule, const TsCFSummary& ASummary, double AValue) {
  const int32_t count = ARule.GetIconCount();
  int32_t icon = 0;
  if (!ASummary.Numbers.empty())
    while (icon < count - 1 && AValue >= PointValue(ARule.ValueKinds(icon), ARule.Values(icon), ASummary))
      ++icon;
  // Reversing mirrors the index after the climb: of three icons, 2 becomes 0 and 1 stays.
  return ARule.Reverse ? count - 1 - icon : icon;
}

}  // namespace celvane
