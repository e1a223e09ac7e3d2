/*
 * Holds the names that Excel 2003 XML and CSS use for fills, borders, line styles and conditions,
 * with the searches that turn such names into enum values. In the fill, border position, line
 * style and condition tables the place of an entry is the enum value, so entries must not be
 * reordered or removed without changing the enums too. IsExcelXMLElement is the test by which the
 * readers recognise elements with or without a prefix. CFExpressionToCondition works against the
 * direction of the condition templates: it takes an expression and finds the condition it stands
 * for.
 */
#include <algorithm>

#include "formats/text/xlsxml.h"
#include "model/dozUtils.h"
#include "runtime/StrUtils.h"

namespace celvane {

// Indexed by TsFillStyle. Entry 0 is empty and has no name to match, which is why ReadInterior
// begins its search at 1.
const std::array<std::string_view, 19> ExcelXMLFillPatternNames = {"",
                                                                   "Solid",
                                                                   "Gray75",
                                                                   "Gray50",
                                                                   "Gray25",
                                                                   "Gray125",
                                                                   "Gray0625",
                                                                   "HorzStripe",
                                                                   "VertStripe",
                                                                   "DiagStripe",
                                                                   "ReverseDiagStripe",
                                                                   "ThinHorzStripe",
                                                                   "ThinVertStripe",
                                                                   "ThinDiagStripe",
                                                                   "ThinReverseDiagStripe",
                                                                   "DiagCross",
                                                                   "ThinDiagCross",
                                                                   "ThickDiagCross",
                                                                   "ThinHorzCross"};

// Indexed by TsCellBorder; ReadBorder also uses the place found here to choose the entry of
// BorderStyles.
const std::array<std::string_view, 6> ExcelXMLBorderPositionNames = {
    "Top", "Left", "Right", "Bottom", "DiagonalRight", "DiagonalLeft"};

// Line name and weight in the order of TsLineStyle. The same name occurs with several weights, so
// only both together identify a style: "Continuous" is thin with 1, medium with 2 and thick with
// 3. An empty weight stands for the attribute being left out, the hairline.
const std::array<TsExcelXMLLineStyle, 13> ExcelXMLLineStyleNames = {{{"Continuous", "1"},
                                                                     {"Continuous", "2"},
                                                                     {"Dash", "1"},
                                                                     {"Dot", "1"},
                                                                     {"Continuous", "3"},
                                                                     {"Double", "3"},
                                                                     {"Continuous", ""},
                                                                     {"Dash", "2"},
                                                                     {"DashDot", "1"},
                                                                     {"DashDot", "2"},
                                                                     {"DashDotDot", "1"},
                                                                     {"DashDotDot", "2"},
                                                                     {"SlantDashDot", "2"}}};

// Each entry carries its option with it, so here the place has no meaning of its own.
const std::array<TsExcelXMLPrintFlag, 5> ExcelXMLPrintFlags = {{{"Gridlines", poPrintGridLines},
                                                                {"BlackAndWhite", poMonochrome},
                                                                {"DraftQuality", poDraftQuality},
                                                                {"LeftToRight", poPrintPagesByRows},
                                                                {"RowColHeadings", poPrintHeaders}}};

namespace {

// Turns errors and blanks of the range into empty texts, which AVERAGE passes over in an array. It
// is a macro so that the compiler can join it to the literals in the table. %2:s takes the
// argument with index 2 at each of its three places.
#define CF_AVERAGE_RANGE "AVERAGE( IF(ISERROR(%2:s), &quot;&quot;, IF(ISBLANK(%2:s), &quot;&quot;, %2:s)))"

}  // namespace

// Indexed by TsCFCondition. Entries without "@" are names of comparisons, those with it are
// expressions, and empty ones have no form here. The texts are already escaped for XML. %0:s
// stands for the operand and %2:s for the range. The week tests count from Sunday: on a Wednesday
// WEEKDAY is 4, so last week means 4 to 10 days ago, Saturday back to Sunday. The closing "@" is
// the bare mark for a free expression.
const std::array<std::string_view, 38> ExcelXMLConditionTemplates = {
    "Equal",
    "NotEqual",
    "Greater",
    "Less",
    "GreaterOrEqual",
    "LessOrEqual",
    "Between",
    "NotBetween",
    "@RC&gt;" CF_AVERAGE_RANGE,
    "@RC&lt;" CF_AVERAGE_RANGE,
    "@RC&gt;=" CF_AVERAGE_RANGE,
    "@RC&lt;=" CF_AVERAGE_RANGE,
    "",
    "",
    "",
    "",
    "@AND(COUNTIF(%2:s, RC)&gt;1,NOT(ISBLANK(RC)))",
    "@AND(COUNTIF(%2:s, RC)=1,NOT(ISBLANK(RC)))",
    "@LEFT(RC,LEN(%0:s))=%0:s",
    "@RIGHT(RC,LEN(%0:s))=%0:s",
    "@NOT(ISERROR(SEARCH(%0:s,RC)))",
    "@ISERROR(SEARCH(%0:s,RC))",
    "@ISERROR(RC)",
    "@NOT(ISERROR(RC))",
    "@FLOOR(RC,1)=TODAY()-1",
    "@FLOOR(RC,1)=TODAY()",
    "@FLOOR(RC,1)=TODAY()+1",
    "@AND(TODAY()-FLOOR(RC,1)&lt;=6,FLOOR(RC,1)&lt;=TODAY())",
    "@AND(TODAY()-ROUNDDOWN(RC,0)&gt;=(WEEKDAY(TODAY())),TODAY()-ROUNDDOWN(RC,0)&lt;(WEEKDAY(TODAY())+7))",
    "@AND(TODAY()-ROUNDDOWN(RC,0)&lt;=WEEKDAY(TODAY())-1,ROUNDDOWN(RC,0)-TODAY()&lt;=7-WEEKDAY(TODAY()))",
    "@AND(ROUNDDOWN(RC,0)-TODAY()&gt;(7-WEEKDAY(TODAY())),ROUNDDOWN(RC,0)-TODAY()&lt;(15-WEEKDAY(TODAY())))",
    "@AND(MONTH(RC)=MONTH(EDATE(TODAY(),0-1)),YEAR(RC)=YEAR(EDATE(TODAY(),0-1)))",
    "@AND(MONTH(RC)=MONTH(TODAY()),YEAR(RC)=YEAR(TODAY()))",
    "@AND(MONTH(RC)=MONTH(EDATE(TODAY(),0+1)),YEAR(RC)=YEAR(EDATE(TODAY(),0+1)))",
    "@YEAR(RC)=YEAR(TODAY())-1",
    "@YEAR(RC)=YEAR(TODAY())",
    "@YEAR(RC)=YEAR(TODAY())+1",
    "@"};

#undef CF_AVERAGE_RANGE

// Runs parallel to ExcelXMLFillPatternNames, so that one index gives both spellings of a fill: 7
// is "HorzStripe" there and "horz-stripe" here. A new fill needs an entry at the same place in
// both.
const std::array<std::string_view, 19> CSSFillPatternNames = {"",
                                                              "solid",
                                                              "gray-75",
                                                              "gray-50",
                                                              "gray-25",
                                                              "gray-125",
                                                              "gray-0625",
                                                              "horz-stripe",
                                                              "vert-stripe",
                                                              "diag-stripe",
                                                              "reverse-diag-stripe",
                                                              "thin-horz-stripe",
                                                              "thin-vert-stripe",
                                                              "thin-diag-stripe",
                                                              "thin-reverse-diag-stripe",
                                                              "diag-cross",
                                                              "thin-diag-cross",
                                                              "thick-diag-cross",
                                                              "thin-horz-cross"};

// In the order of TsLineStyle, like the Excel names above. CSS keeps the width apart from the
// style, so names repeat: "solid" stands at 0, 1 and 4.
const std::array<std::string_view, 13> CSSLineStyleNames = {
    "solid",  "solid",    "dashed",   "dotted",       "solid",        "double",  "hairline",
    "dashed", "dot-dash", "dot-dash", "dot-dot-dash", "dot-dot-dash", "dot-dash"};

// Compares the end of the name with ALocal and then checks what stands before it. "ss:Row" leaves
// the prefix "ss:" and passes, while "TableRow" leaves "Table" and fails. The length test comes
// first, as the subtraction would wrap for a name shorter than ALocal.
bool IsExcelXMLElement(std::string_view AName, std::string_view ALocal) {
  if (AName.size() < ALocal.size() || !SameXMLName(AName.substr(AName.size() - ALocal.size()), ALocal))
    return false;
  const std::string_view prefix = AName.substr(0, AName.size() - ALocal.size());
  // Prefixes are compared as written, without looking up the namespace they are bound to. An
  // element with a different prefix, such as "html:", is not accepted.
  return prefix.empty() || prefix == "ss:" || prefix == "x:" || prefix == "o:";
}

// Looks at direct children only and returns the first match. Without a match the result is an
// empty node, which tests as false.
TDOMNode ExcelXMLChild(TDOMNode ANode, std::string_view ALocal) {
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && IsExcelXMLElement(child.name(), ALocal)) return child;
  return {};
}

// Finds the first style with the name, so "solid" gives entry 0 and "dashed" entry 2; the heavier
// styles of the same name have to be told apart by the caller. ALineStyle is left untouched if the
// result is false.
bool FindCSSLineStyle(std::string_view AName, TsLineStyle& ALineStyle) {
  for (size_t i = 0; i < CSSLineStyleNames.size(); ++i) {
    if (CSSLineStyleNames[i] != AName) continue;
    ALineStyle = static_cast<TsLineStyle>(i);
    return true;
  }
  return false;
}

// The pairs are spelt out, so this search doesn't depend on the order of the enum. A diagonal is
// named after the side where it ends on top: "right" is the one that rises. ABorder stays
// unchanged for an unknown name.
bool CSSBorderNameToCellBorder(std::string_view AName, TsCellBorder& ABorder) {
  static constexpr struct {
    std::string_view Name;
    TsCellBorder Border;
  } kNames[] = {{"border-top", cbNorth},
                {"border-left", cbWest},
                {"border-right", cbEast},
                {"border-bottom", cbSouth},
                {"border-diagonal-right", cbDiagUp},
                {"border-diagonal-left", cbDiagDown}};
  for (const auto& n : kNames) {
    if (n.Name != AName) continue;
    ABorder = n.Border;
    return true;
  }
  return false;
}

// Tries three ways in turn: the beginnings of templates that contain an operand or a range, then a
// comparison with the fixed templates, and at last a free expression. The expression must come in
// decoded, with a plain > instead of its XML form, and without the leading "@".
void CFExpressionToCondition(std::string_view AExpression, TsCFCondition& ACondition, std::string& AOperand) {
  // The templates are told apart by how they begin; some also name the operand,
  // from a fixed place up to the first AStop of the whole text.
  static constexpr struct {
    std::string_view Start;
    std::string_view Contains;
    TsCFCondition Condition;
    char Stop;
  } kStarts[] = {{"RC>AVERAGE(", "", cfcAboveAverage, 0},
                 {"RC<AVERAGE(", "", cfcBelowAverage, 0},
                 {"RC>=AVERAGE(", "", cfcAboveEqualAverage, 0},
                 {"RC<=AVERAGE(", "", cfcBelowEqualAverage, 0},
                 {"AND(COUNTIF(", ">", cfcDuplicate, 0},
                 {"AND(COUNTIF(", "=1", cfcUnique, 0},
                 {"LEFT(RC,LEN(", "", cfcBeginsWith, ')'},
                 {"RIGHT(RC,LEN(", "", cfcEndsWith, ')'},
                 {"NOT(ISERROR(SEARCH(", "", cfcContainsText, ','},
                 {"ISERROR(SEARCH(", "", cfcNotContainsText, ','}};
  // Conditions that have no operand leave it empty, so that nothing from an earlier call remains.
  AOperand.clear();
  for (const auto& s : kStarts) {
    // Duplicate and unique begin alike and are separated by the second text: COUNTIF(...)>1 holds
    // a ">" and matches the earlier entry, COUNTIF(...)=1 has none and goes on to the next. Their
    // order in the table therefore matters.
    if (!AExpression.starts_with(s.Start) ||
        (!s.Contains.empty() && AExpression.find(s.Contains) == std::string_view::npos))
      continue;
    ACondition = s.Condition;
    if (s.Stop) {
      const size_t from = s.Start.size();
      // If the stop character is missing, find gives npos and the rest of the text is taken. For
      // LEFT(RC,LEN("ab"))="ab" the operand starts at 12 and the first ")" is at 16, which leaves
      // "ab" in quotes and, after unquoting, ab.
      const size_t end = std::min(AExpression.find(s.Stop), AExpression.size());
      if (end > from) AOperand = UnquoteStr(Trim(AExpression.substr(from, end - from)));
    }
    return;
  }
  // The templates are stored escaped and with "@", so the expression is brought into that form
  // before the comparison.
  const std::string stored = "@" + UTF8TextToXMLText(AExpression);
  // Only this range is compared, because its templates have no placeholders and can match as a
  // whole. FLOOR(RC,1)=TODAY() is found this way, but one extra blank makes it a free expression.
  for (int32_t c = cfcContainsErrors; c <= cfcNextYear; ++c) {
    if (ExcelXMLConditionTemplates[static_cast<size_t>(c)] != stored) continue;
    ACondition = static_cast<TsCFCondition>(c);
    return;
  }
  // Nothing matched, so the condition keeps the complete text as its operand and no expression is
  // lost.
  ACondition = cfcExpression;
  AOperand = AExpression;
}

}  // namespace celvane
