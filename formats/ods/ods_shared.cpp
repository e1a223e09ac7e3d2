/*
 * Converts values between the program's model and the text of OpenDocument files: lengths to
 * millimetres, blanks and tabs to XML, bookmarks between the two sheet separators, and operands of
 * conditional formats. The functions keep no state between calls and can be used in any order. The
 * order of entries in the name tables matters, since ODSTextToCFValueKind casts a position in its
 * table to the enum.
 */
#include "formats/ods/dozOpenDocument.h"
#include "formats/ods/ods_dom.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// A point is 1/72 inch, so this is 25.4 / 72, and 72 points give 25.4 mm.
constexpr double kMmPerPoint = 0.35277777777777775;

}  // namespace

// Both kinds of slash end a folder name. A path without one is returned whole, and a path that
// ends in one gives an empty name.
std::string FileNamePart(std::string_view APath) {
  const size_t slash = APath.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? APath : APath.substr(slash + 1));
}

// AMm is written only once the length has been read, so it keeps the caller's value when the
// result is false.
bool LengthMm(TDOMNode ANode, const char* AAttr, double& AMm) {
  const pugi::xml_attribute attr = ANode.attribute(AAttr);
  if (!attr) return false;
  try {
    AMm = HTMLLengthStrToPts(attr.value(), "pt") * kMmPerPoint;
    return true;
  } catch (const ERoDadovedirad&) {
    return false;
  }
}

double LengthMmOr(TDOMNode ANode, const char* AAttr, double ADefault) {
  double mm = ADefault;
  return LengthMm(ANode, AAttr, mm) ? mm : ADefault;
}

// Readers of the format collapse runs of blanks, so one blank is written plainly and the rest are
// counted in a text:s element. Three blanks between two words become one blank and a text:s with a
// count of 2. The two flags tell whether AText touches the start or end of its paragraph.
void AppendSpacedText(std::string& AOut, std::string_view AText, bool AAtParagraphStart,
                      bool AAtParagraphEnd) {
  // A carriage return is a character of the text, which a reader would take
  // for a line feed unless it is a reference.
  size_t i = 0;
  while (i < AText.size()) {
    const char c = AText[i];
    if (c == '\t') {
      AOut += "<text:tab/>";
      ++i;
      continue;
    }
    if (c == ' ') {
      size_t n = 1;
      while (i + n < AText.size() && AText[i + n] == ' ') ++n;
      const bool leading = AAtParagraphStart && i == 0;
      const bool trailing = AAtParagraphEnd && i + n == AText.size();
      // A plain blank at the edge of a paragraph would be lost on reading, so none is kept there;
      // two leading blanks become a text:s with a count of 2.
      size_t kept = (leading || trailing) ? 0 : 1;
      if (kept == 1) AOut += ' ';
      const size_t rest = n - kept;
      if (rest == 1) {
        AOut += "<text:s/>";
      } else if (rest > 1) {
        AOut.append("<text:s text:c=\"").append(IntToStr(static_cast<int64_t>(rest))).append("\"/>");
      }
      i += n;
      continue;
    }
    // The character here is neither a blank nor a tab, so the run holds at least one character and
    // the outer loop moves on.
    size_t j = i;
    while (j < AText.size() && AText[j] != ' ' && AText[j] != '\t') ++j;
    AOut += UTF8TextToXMLText(AText.substr(i, j - i), true);
    i = j;
  }
}

namespace {

// ABookmark with its last ASeparator made AOther when a cell or range follows it.
std::string SwapSheetSeparator(std::string_view ABookmark, char ASeparator, char AOther) {
  // The last separator is taken because a sheet's name can contain one: "My.Sheet.A1" becomes
  // "My.Sheet!A1".
  const size_t p = ABookmark.rfind(ASeparator);
  uint32_t r1, c1, r2, c2;
  if (p == std::string_view::npos || p == 0) return std::string(ABookmark);
  const std::string_view cells = ABookmark.substr(p + 1);
  // The parsed rows and columns are not used. Parsing only tells an address from a plain name, so
  // "Part.One" stays as it is.
  if (!ParseCellRangeString(cells, r1, c1, r2, c2) && !ParseCellString(cells, r1, c1))
    return std::string(ABookmark);
  std::string result(ABookmark);
  result[p] = AOther;
  return result;
}

}  // namespace

std::string ExcelBookmarkToODS(std::string_view ABookmark) {
  // A name of a sheet follows its sheet as a cell does ("Sheet1!Name").
  const size_t p = ABookmark.rfind('!');
  std::string result(ABookmark);
  if (p != std::string_view::npos && p > 0) result[p] = '.';
  return result;
}

// Unlike the opposite direction, this changes the separator only before a cell or range.
// "Sheet1!Total" becomes "Sheet1.Total" there and is not turned back here.
std::string ODSBookmarkToExcel(std::string_view ABookmark) {
  return SwapSheetSeparator(ABookmark, '.', '!');
}

void InitODSLimitations(TsSpreadsheetFormatLimitations& ALimitations) {
  ALimitations.MaxRowCount = kODSMaxRowCount;
  ALimitations.MaxColCount = kODSMaxColCount;
  ALimitations.MaxCharsInTextCell = kODSMaxCharsInTextCell;
}

// The two between entries take two operands, the others with %s take one, and the rest none. A
// missing entry at the end would compile as a null pointer, so size and list have to change
// together.
const std::array<const char*, 38> ODSCFConditionNames{
    "=%s",                    // cfcEqual
    "!=%s",                   // cfcNotEqual
    ">%s",                    // cfcGreaterThan
    "<%s",                    // cfcLessThan
    ">=%s",                   // cfcGreaterEqual
    "<=%s",                   // cfcLessEqual
    "between(%s,%s)",         // cfcBetween
    "not-between(%s,%s)",     // cfcNotBetween
    "above-average",          // cfcAboveAverage
    "below-average",          // cfcBelowAverage
    "above-equal-average",    // cfcAboveEqualAverage
    "below-equal-average",    // cfcBelowEqualAverage
    "top-elements(%s)",       // cfcTop
    "bottom-elements(%s)",    // cfcBottom
    "top-percent(%s)",        // cfcTopPercent
    "bottom-percent(%s)",     // cfcBottomPercent
    "duplicate",              // cfcDuplicate
    "unique",                 // cfcUnique
    "begins-with(%s)",        // cfcBeginsWith
    "ends-with(%s)",          // cfcEndsWith
    "contains-text(%s)",      // cfcContainsText
    "not-contains-text(%s)",  // cfcNotContainsText
    "is-error",               // cfcContainsErrors
    "is-no-error",            // cfcNotContainsErrors
    "yesterday",              // cfcYesterday
    "today",                  // cfcToday
    "tomorrow",               // cfcTomorrow
    "last-7-days",            // cfcLast7Days
    "last-week",              // cfcLastWeek
    "this-week",              // cfcThisWeek
    "next-week",              // cfcNextWeek
    "last-month",             // cfcLastMonth
    "this-month",             // cfcThisMonth
    "next-month",             // cfcNextMonth
    "last-year",              // cfcLastYear
    "this-year",              // cfcThisYear
    "next-year",              // cfcNextYear
    "formula-is(%s)",         // cfcExpression
};

// The position of a name is the numeric value of its TsCFValueKind, so the entries must stay in
// the order of the enum.
const std::array<const char*, 6> ODSCFValueKindNames{"",        "minimum",    "maximum",
                                                     "percent", "percentile", "number"};

const std::array<const char*, 22> ODSCFIconSetNames{
    "3Arrows",     "3ArrowsGray", "3Flags",      "3TrafficLights1", "3TrafficLights2", "3Signs",
    "3Symbols",    "3Symbols2",   "3Smilies",    "3Stars",          "3Triangles",      "3ColorSmilies",
    "4Arrows",     "4ArrowsGray", "4RedToBlack", "4Rating",         "4TrafficLights",  "5Arrows",
    "5ArrowsGray", "5Rating",     "5Quarters",   "5Boxes"};

// AText is replaced in each case, and a type not handled here clears it, so nothing of the
// caller's earlier text remains.
void CFOperandToODSText(std::string& AText, const TVariant& AValue, TsWorksheet* AWorksheet,
                        const TFormatSettings& AFormatSettings) {
  switch (AValue.VarType()) {
    case varDouble:
      AText = FormatWith(AFormatSettings, "%g", AValue.AsDouble());
      return;
    case varString: {
      const std::string& text = AValue.AsString();
      uint32_t row = 0;
      uint32_t col = 0;
      // The order of these tests decides the meaning. A lone "=" is not a formula and ends up as
      // quoted text, and a string that parses as a cell address is written as a reference in
      // square brackets, not as a literal.
      if (text.size() > 1 && text.front() == '=')
        AText = ConvertFormulaDialect(text, fdExcelA1, fdOpenDocument, AWorksheet);
      else if (text.empty())
        AText.clear();
      else if (ParseCellString(text, row, col))
        AText = "[." + GetCellString(row, col, {}) + "]";
      else
        AText = EnsureQuoted(text, '"');
      return;
    }
    case varInteger:
      AText = IntToStr(AValue.AsInteger());
      return;
    case varBoolean:
      AText = AValue.AsBoolean() ? "True" : "False";
      return;
    case varDate:
      // A date is written as its number, not in a date format.
      AText = FloatToStr(AValue.AsDouble(), AFormatSettings);
      return;
    default:
      AText.clear();
  }
}

// The comparison is exact, including case, and text that is not in the table gives vkNone.
TsCFValueKind ODSTextToCFValueKind(std::string_view AText) {
  for (size_t i = 0; i < ODSCFValueKindNames.size(); ++i)
    if (AText == ODSCFValueKindNames[i]) return static_cast<TsCFValueKind>(i);
  return vkNone;
}

}  // namespace celvane
