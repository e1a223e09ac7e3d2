// The conditionalFormatting elements of a worksheet part.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_dom.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxooxml_reader_features.h"
#include "formats/ooxml/xlsxstrings.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/worksheet_bulk.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// The members of TsCFIconSet without their "is".
constexpr std::array<std::string_view, 22> kIconSetMembers = {
    "3Arrows",     "3ArrowsGray", "3Flags",      "3TrafficLights1", "3TrafficLights2", "3Signs",
    "3Symbols",    "3Symbols2",   "3Smilies",    "3Stars",          "3Triangles",      "3ColorSmilies",
    "4Arrows",     "4ArrowsGray", "4RedToBlack", "4Rating",         "4TrafficLights",  "5Arrows",
    "5ArrowsGray", "5Rating",     "5Quarters",   "5Boxes"};

// The kind of an x14:cfvo, which has words of its own for the automatic bounds.
TsCFValueKind X14ValueKind(std::string_view AType) {
  // These two words are handled here; the remaining ones are shared with the plain cfvo and go
  // through the common table.
  if (AType == "autoMin") return vkMin;
  if (AType == "autoMax") return vkMax;
  return StrToCFValueKind(AType);
}

// A range of sqref: A1, A1:B5, or whole columns and rows (A:A, 1:3).
bool ParseSqrefRange(std::string_view AText, TsCellRange& ARange) {
  // The cell form is tried first and whole columns or rows second. The second parser also yields
  // sheet names and flags, which are dropped here.
  if (ParseCellRangeStringToRange(AText, ARange)) return true;
  std::string sheet1, sheet2;
  TsRelFlags flags;
  return ParseWholeRangeString3d(AText, sheet1, sheet2, ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2,
                                 flags);
}

// An icon set of the thresholds read (the first, the lowest icon's, is not one), showing or hiding
// the value and reversed as the set's element says.
void WriteIconSet(TsWorksheet* ASheet, const TsCFRanges& ARanges, TsCFIconSet ASet,
                  const std::array<TsCFValueKind, 5>& AKinds, const std::array<double, 5>& AValues,
                  TDOMNode ANode) {
  // The file says whether to show the value and the model whether to hide it, so the sense is
  // turned round here.
  const bool hide = StrIsFalse(GetAttrValue(ANode, "showValue"));
  const bool reverse = StrIsTrue(GetAttrValue(ANode, "reverse"));
  // A set of n icons has n - 1 thresholds, taken from index 1 on: three icons use entries 1 and 2.
  // A count outside 3 to 5 writes nothing.
  const int32_t n = GetCFIconCount(ASet);
  if (n == 3)
    ASheet->WriteIconSetTwoThresholds(ARanges, ASet, AKinds[1], AValues[1], AKinds[2], AValues[2], hide,
                                      reverse);
  else if (n == 4)
    ASheet->WriteIconSetThreeThresholds(ARanges, ASet, AKinds[1], AValues[1], AKinds[2], AValues[2],
                                        AKinds[3], AValues[3], hide, reverse);
  else if (n == 5)
    ASheet->WriteIconSetFourThresholds(ARanges, ASet, AKinds[1], AValues[1], AKinds[2], AValues[2], AKinds[3],
                                       AValues[3], AKinds[4], AValues[4], hide, reverse);
}

// The ranges as a user writes them: "A1:A9 C1:C9".
std::string RangesText(const TsCFRanges& ARanges) {
  std::string text;
  for (const TsCellRange& r : ARanges.Ranges())
    text += (text.empty() ? "" : " ") + GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2, rfAllRel, true);
  return text;
}

// The ranges of a sqref that parse, in their order.
TsCellRangeArray SqrefRanges(std::string_view AText) {
  TsCellRangeArray ranges;
  // Two blanks in a row give an empty item, which is passed over. An item that does not parse
  // costs only itself, so the ranges around it are kept.
  for (const std::string& item : SplitStr(AText, ' ')) {
    TsCellRange range;
    if (!item.empty() && ParseSqrefRange(item, range)) ranges.push_back(range);
  }
  return ranges;
}

bool IsInteger(std::string_view AText, int32_t& AValue) {
  return TryStrToInt(AText, AValue);
}

// A rule operand from the text of a formula element.
TVariant FormulaOperand(const std::string& AText) {
  // The tests run from narrow to wide. 5 becomes an integer, 2.5 a double, "abc" in quotes stays
  // text with its quotes, B2 stays B2, and B2+1 becomes =B2+1.
  int32_t n = 0;
  // This has to come before the test for a double, which would take 5 as well and lose the integer
  // type.
  if (IsInteger(AText, n)) return TVariant(n);
  double d = 0;
  if (TryStrToFloat(AText, d, '.')) return TVariant(d);
  if (!AText.empty() && AText.front() == '"') return TVariant(AText);
  uint32_t row = 0, col = 0;
  // The parse serves as a test of form; the row and column found are not used.
  if (ParseCellString(AText, row, col)) return TVariant(AText);
  return TVariant("=" + AText);
}

// The decimal point is given explicitly, as files write it the same way whatever the user's
// locale.
double NumberOr(const std::string& AText, double ADefault) {
  double d = 0;
  return TryStrToFloat(AText, d, '.') ? d : ADefault;
}

// A point of a scale, bar or icon set whose formula is no number: the model keeps no formula there,
// and the point stands at another kind of point.
struct TFormulaPoint {
  // The kind the point gets in place of its formula.
  TsCFValueKind Kind;
  // The number that goes with Kind, such as 50 for the median as a percentile.
  double Value;
  // How the message to the user names the replacement point.
  const char* Words;
};

// The kind of a value object and its number (ADefault without one). A formula that is a number
// stands for that number; another formula is left for AInstead, and the reader says so.
TsCFValueKind ReadValueObject(TsWorkbook* ABook, TDOMNode ACfvo, const char* AWhat, const TsCFRanges& ARanges,
                              const TFormulaPoint& AInstead, double ADefault, double& AValue) {
  // With type formula, a val of =5 gives vkValue and 5, while =A1*2 is reported and gives the kind
  // and value of AInstead. For other types the kind comes from the type's word and the number from
  // val.
  const std::string type = GetAttrValue(ACfvo, "type");
  const std::string text = GetAttrValue(ACfvo, "val");
  // Set before the type is looked at, so the return for the plain kinds already has its number or
  // ADefault.
  AValue = NumberOr(text, ADefault);
  if (type != "formula") return StrToCFValueKind(type);
  // A leading equals sign is dropped, so that =5 and 5 read alike and the message shows the
  // formula without it.
  const std::string formula = !text.empty() && text.front() == '=' ? text.substr(1) : text;
  if (TryStrToFloat(formula, AValue, '.')) return vkValue;
  ABook->AddErrorMsgFmt(rsCFFormulaPoint, AWhat, RangesText(ARanges), formula, AInstead.Words);
  // Needed even though AValue was set above, because that number came from the formula's text or
  // from ADefault and does not belong to the replacement kind.
  AValue = AInstead.Value;
  return AInstead.Kind;
}

// The two ends of a scale or bar fall back to the extreme numbers and the middle colour of three
// to the median. Icon sets build their own points in ReadCFIconSet.
constexpr TFormulaPoint kAtLowest{vkMin, 0, "the lowest number"};
constexpr TFormulaPoint kAtHighest{vkMax, 0, "the highest number"};
constexpr TFormulaPoint kAtMedian{vkPercentile, 50, "the median"};

}  // namespace

void TsOOXMLFeatureReader::ReadConditionalFormatting(TDOMNode ANode, TsWorksheet* AWorksheet) {
  // Several ranges of one sqref, separated by blanks, share the rules; their
  // relative references count from the first cell of the first range.
  const TsCFRanges ranges = SqrefRanges(GetAttrValue(ANode, "sqref"));
  // Past this return the ranges hold at least one entry. ReadCFExpression relies on that when it
  // takes the first range.
  if (ranges.Ranges().empty()) return;
  for (TDOMNode rule = ANode.first_child(); rule; rule = rule.next_sibling())
    if (NodeNameIs(rule, "cfRule")) ReadCFRule(rule, AWorksheet, ranges);
}

// The differential format is resolved before the type is looked at, so a bad index drops the rule
// whatever its type. A type not listed below writes nothing and gives no message.
void TsOOXMLFeatureReader::ReadCFRule(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges) {
  // Format 0 stands when the rule has no dxfId or one that is no integer.
  int32_t format = 0;
  int32_t dxfId = 0;
  if (IsInteger(GetAttrValue(ARule, "dxfId"), dxfId)) {
    const auto& dxfs = FReader.DifferentialFormatList();
    // The negative test comes before the cast, which would turn -1 into a huge index. With three
    // formats held, 0 to 2 are accepted.
    if (dxfId < 0 || static_cast<size_t>(dxfId) >= dxfs.size()) {
      LogOnce(
          Format("A conditional format names the differential format %d, which the styles do not hold; "
                 "its rule is left out.",
                 static_cast<int64_t>(dxfId)));
      return;
    }
    // The model's rule carries the cell format index kept with the entry, not the file's dxfId.
    format = dxfs[static_cast<size_t>(dxfId)].CellFormatIndex;
  }
  const std::string type = GetAttrValue(ARule, "type");
  if (type == "cellIs") {
    ReadCFCellRule(ARule, AWorksheet, ARanges, format);
  } else if (type == "aboveAverage") {
    ReadCFAverage(ARule, AWorksheet, ARanges, format);
  } else if (type == "top10") {
    ReadCFTop10(ARule, AWorksheet, ARanges, format);
  } else if (type == "duplicateValues" || type == "uniqueValues" || type == "containsErrors" ||
             type == "notContainsErrors" || type == "beginsWith" || type == "endsWith" ||
             type == "containsText" || type == "notContainsText") {
    ReadCFTextRule(ARule, AWorksheet, ARanges, format);
  } else if (type == "timePeriod") {
    ReadCFDateRule(ARule, AWorksheet, ARanges, format);
  } else if (type == "expression") {
    ReadCFExpression(ARule, AWorksheet, ARanges, format);
  } else if (type == "colorScale") {
    // Colour scales, data bars and icon sets bring their own looks, so the format index is not
    // passed to them.
    ColorRange(ARule, AWorksheet, ARanges);
  } else if (type == "dataBar") {
    DataBars(ARule, AWorksheet, ARanges);
  } else if (type == "iconSet") {
    ReadCFIconSet(ARule, AWorksheet, ARanges);
  }
}

void TsOOXMLFeatureReader::ReadCFCellRule(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges,
                                          int32_t AFormat) {
  const std::string op = GetAttrValue(ARule, "operator");
  if (op.empty()) return;
  int32_t condition = -1;
  // The position in CFOperatorNames is used as the TsCFCondition value, so the table and the
  // enumeration must keep the same order up to cfcNotBetween.
  for (int32_t i = 0; i <= cfcNotBetween; ++i)
    if (op == CFOperatorNames[static_cast<size_t>(i)]) condition = i;
  // An operator outside the table leaves no rule.
  if (condition < 0) return;
  // The number of formula elements picks the call: none, one as in greater than 5, or two as in
  // between 1 and 10. With more than two no rule is written.
  std::vector<TVariant> operands;
  for (TDOMNode node = ARule.first_child(); node; node = node.next_sibling())
    if (NodeNameIs(node, "formula")) operands.push_back(FormulaOperand(GetNodeValue(node)));
  const auto c = static_cast<TsCFCondition>(condition);
  if (operands.empty())
    AWorksheet->WriteConditionalCellFormat(ARanges, c, AFormat);
  else if (operands.size() == 1)
    AWorksheet->WriteConditionalCellFormatOperand(ARanges, c, operands[0], AFormat);
  else if (operands.size() == 2)
    AWorksheet->WriteConditionalCellFormatOperands(ARanges, c, operands[0], operands[1], AFormat);
}

void TsOOXMLFeatureReader::ReadCFAverage(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges,
                                         int32_t AFormat) {
  // Only a literal 0 turns the rule to below, so a missing attribute means above. With
  // aboveAverage 0 and equalAverage 1 the condition is cfcBelowEqualAverage.
  const bool below = GetAttrValue(ARule, "aboveAverage") == "0";
  const bool equal = GetAttrValue(ARule, "equalAverage") == "1";
  const TsCFCondition c = below ? (equal ? cfcBelowEqualAverage : cfcBelowAverage)
                                : (equal ? cfcAboveEqualAverage : cfcAboveAverage);
  // A stdDev that parses travels as the operand of the same condition; without one the rule is
  // written with no operand.
  double stdDev = 0;
  if (TryStrToFloat(GetAttrValue(ARule, "stdDev"), stdDev, '.'))
    AWorksheet->WriteConditionalCellFormatOperand(ARanges, c, TVariant(stdDev), AFormat);
  else
    AWorksheet->WriteConditionalCellFormat(ARanges, c, AFormat);
}

void TsOOXMLFeatureReader::ReadCFTop10(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges,
                                       int32_t AFormat) {
  int32_t rank = 10;
  // The default is set again because a failed parse may have changed rank.
  if (!IsInteger(GetAttrValue(ARule, "rank"), rank)) rank = 10;
  const bool bottom = GetAttrValue(ARule, "bottom") == "1";
  const bool percent = GetAttrValue(ARule, "percent") == "1";
  // The two flags choose among four conditions and the rank is the operand. With bottom 1, percent
  // 1 and rank 5 the rule is cfcBottomPercent with 5, the lowest five percent.
  const TsCFCondition c =
      bottom ? (percent ? cfcBottomPercent : cfcBottom) : (percent ? cfcTopPercent : cfcTop);
  AWorksheet->WriteConditionalCellFormatOperand(ARanges, c, TVariant(rank), AFormat);
}

void TsOOXMLFeatureReader::ReadCFTextRule(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges,
                                          int32_t AFormat) {
  const std::string type = GetAttrValue(ARule, "type");
  // The index of the type's word in CFTypeNames serves as the condition, so that table has to
  // follow the order of TsCFCondition.
  size_t condition = 0;
  while (condition < CFTypeNames.size() && type != CFTypeNames[condition]) ++condition;
  const auto c = static_cast<TsCFCondition>(condition);
  switch (c) {
    case cfcDuplicate:
    case cfcUnique:
    case cfcContainsErrors:
    case cfcNotContainsErrors:
      AWorksheet->WriteConditionalCellFormat(ARanges, c, AFormat);
      break;
    case cfcBeginsWith:
    case cfcEndsWith:
    case cfcContainsText:
    case cfcNotContainsText:
      // The searched text comes from the text attribute; the formula element that may stand beside
      // it is not read.
      AWorksheet->WriteConditionalCellFormatOperand(ARanges, c, TVariant(GetAttrValue(ARule, "text")),
                                                    AFormat);
      break;
    default:
      break;
  }
}

void TsOOXMLFeatureReader::ReadCFDateRule(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges,
                                          int32_t AFormat) {
  const std::string period = GetAttrValue(ARule, "timePeriod");
  // The periods lie in CFOperatorNames between these two conditions. Limiting the search to them
  // keeps a comparison operator's word from being taken for a period. An unknown period leaves no
  // rule.
  for (int32_t i = cfcYesterday; i <= cfcNextMonth; ++i)
    if (period == CFOperatorNames[static_cast<size_t>(i)]) {
      AWorksheet->WriteConditionalCellFormat(ARanges, static_cast<TsCFCondition>(i), AFormat);
      return;
    }
}

void TsOOXMLFeatureReader::ReadCFExpression(TDOMNode ARule, TsWorksheet* AWorksheet,
                                            const TsCFRanges& ARanges, int32_t AFormat) {
  // The year conditions are written as plain expressions, so they are recognised by comparing the
  // text with the known formulas filled in for the first cell. The match is exact: a formula that
  // differs by one blank stays a general expression.
  const TDOMNode formula = ChildNode(ARule, "formula");
  if (!formula) return;
  const std::string text = GetNodeValue(formula);
  const TsCellRange& first = ARanges.Ranges().front();
  // Both parts are relative, giving B3 rather than $B$3 for a range that starts there.
  const std::string firstCell = GetCellString(first.Row1, first.Col1, TsRelFlags{rfRelRow, rfRelCol});
  // The formula table starts at the last-year condition, hence the subtraction: cfcLastYear uses
  // entry 0.
  for (int32_t i = cfcLastYear; i <= cfcNextYear; ++i)
    if (text == Format(CFYearFormulas[static_cast<size_t>(i - cfcLastYear)], firstCell)) {
      AWorksheet->WriteConditionalCellFormat(ARanges, static_cast<TsCFCondition>(i), AFormat);
      return;
    }
  // The text is passed on as read, without the equals sign that FormulaOperand puts before a
  // formula.
  AWorksheet->WriteConditionalCellFormatOperand(ARanges, cfcExpression, TVariant(text), AFormat);
}

// Colours and points are separate lists in the file and are paired by order: the first colour
// belongs to the first cfvo, and so on. At most three of each are taken.
void TsOOXMLFeatureReader::ColorRange(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges) {
  TDOMNode parent = ARule;
  // Only the first child element is looked at. If it is no colorScale, the points are searched
  // directly under the rule.
  for (TDOMNode child = ARule.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) {
      if (NodeNameIs(child, "colorScale")) parent = child;
      break;
    }
  std::array<TsColor, 3> colors{scNotDefined, scNotDefined, scNotDefined};
  std::array<TsCFValueKind, 3> kinds{vkNone, vkNone, vkNone};
  std::array<double, 3> values{0, 0, 0};
  size_t nColors = 0, nKinds = 0, points = 0;
  // The points are counted ahead, because whether a point is the last one decides what replaces
  // its formula.
  for (TDOMNode node = parent.first_child(); node; node = node.next_sibling())
    points += NodeNameIs(node, "cfvo");
  for (TDOMNode node = parent.first_child(); node; node = node.next_sibling()) {
    if (NodeNameIs(node, "color") && nColors < 3) {
      colors[nColors++] = FReader.ReadColor(node);
    } else if (NodeNameIs(node, "cfvo") && nKinds < 3) {
      // With two points, index 0 gets the lowest and index 1 the highest, as 1 + 1 reaches 2. With
      // three, index 1 gets the median, since 2 is below 3, and index 2 the highest.
      const TFormulaPoint& instead = nKinds == 0 ? kAtLowest : nKinds + 1 >= points ? kAtHighest : kAtMedian;
      kinds[nKinds] =
          ReadValueObject(FReader.Workbook(), node, "colour scale", ARanges, instead, 0, values[nKinds]);
      ++nKinds;
    }
  }
  // Counting stops at the first gap, so a colour that comes back undefined also ends the count.
  // Three colours with two points are reported as a mismatch and the rule is dropped.
  size_t colorCount = 0, levelCount = 0;
  while (colorCount < 3 && colors[colorCount] != scNotDefined) ++colorCount;
  while (levelCount < 3 && kinds[levelCount] != vkNone) ++levelCount;
  if (colorCount != levelCount) {
    FReader.Workbook()->AddErrorMsgFmt(rsColorRangeLevelsMismatch, RangesText(ARanges),
                                       static_cast<int64_t>(colorCount), static_cast<int64_t>(levelCount));
    return;
  }
  // Equal counts of zero or one pass the check above but are no scale, so nothing is written for
  // them.
  if (colorCount == 2)
    AWorksheet->WriteTwoColorRange(ARanges, colors[0], kinds[0], values[0], colors[1], kinds[1], values[1]);
  else if (colorCount == 3)
    AWorksheet->WriteThreeColorRange(ARanges, colors[0], kinds[0], values[0], colors[1], kinds[1], values[1],
                                     colors[2], kinds[2], values[2]);
}

// The bar is written even when parts of it are missing, with defaults for its colour and bounds.
// The ids noted at the end let ReadX14Rule recognise the same bar in the extension list.
void TsOOXMLFeatureReader::DataBars(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges) {
  TDOMNode parent = ARule;
  for (TDOMNode child = ARule.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) {
      if (NodeNameIs(child, "dataBar")) parent = child;
      break;
    }
  TsColor color = 0xFF0000;
  // A bound without a cfvo keeps these, so the bar then runs from the lowest to the highest
  // number.
  std::array<TsCFValueKind, 2> kinds{vkMin, vkMax};
  std::array<double, 2> values{0, 0};
  size_t n = 0;
  bool hasColor = false;
  for (TDOMNode node = parent.first_child(); node; node = node.next_sibling()) {
    // The first colour counts; later ones are passed over.
    if (NodeNameIs(node, "color") && !hasColor) {
      color = FReader.ReadColor(node);
      hasColor = true;
    } else if (NodeNameIs(node, "cfvo") && n < 2) {
      // NaN as the default tells a missing number apart from a real 0, which is a valid bound.
      kinds[n] =
          ReadValueObject(FReader.Workbook(), node, "data bar", ARanges, n == 0 ? kAtLowest : kAtHighest,
                          std::numeric_limits<double>::quiet_NaN(), values[n]);
      ++n;
    }
  }
  // The kinds that mean nothing without a number. The lowest and highest number are found from the
  // cells and need none.
  const auto needsValue = [](TsCFValueKind AKind) {
    return AKind == vkPercent || AKind == vkPercentile || AKind == vkValue;
  };
  const bool startLacks = needsValue(kinds[0]) && std::isnan(values[0]);
  // A percent start without a number is reported as the minimum. If both ends lack one, the
  // message still names the minimum alone.
  if (startLacks || (needsValue(kinds[1]) && std::isnan(values[1]))) {
    FReader.Workbook()->AddErrorMsgFmt(rsDataBarsValueNeeded, RangesText(ARanges),
                                       startLacks ? "minimum" : "maximum");
    // Both bounds become automatic even if one had its number, so that a given bound is not mixed
    // with a guessed one.
    kinds = {vkMin, vkMax};
  }
  // Bounds of the automatic kinds commonly have no val and still hold NaN here; it must not reach
  // the model.
  for (double& value : values)
    if (std::isnan(value)) value = 0;
  AWorksheet->WriteDataBars(ARanges, color, kinds[0], values[0], kinds[1], values[1],
                            StrIsFalse(GetAttrValue(parent, "showValue")));
  // Each id ties this bar to its x14 counterpart. ReadSheetExtensions has to run after the sheet's
  // plain rules, or the ids would not be there yet and the bar would be written twice.
  for (TDOMNode ext = ChildNode(ChildNode(ARule, "extLst"), "ext"); ext; ext = ext.next_sibling())
    if (const TDOMNode id = PlainChildNode(ext, "x14:id")) FExtendedRuleIDs.push_back(GetNodeValue(id));
}

void TsOOXMLFeatureReader::ReadCFIconSet(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges) {
  TDOMNode node = ARule.first_child();
  while (node && node.type() != pugi::node_element) node = node.next_sibling();
  if (!node || !NodeNameIs(node, "iconSet")) return;
  // Without the attribute the set is the schema's default.
  std::string name = GetAttrValue(node, "iconSet");
  if (name.empty()) name = "3TrafficLights1";
  // The position in kIconSetMembers is used as the TsCFIconSet value, so the order of that table
  // must follow the enumeration: 3TrafficLights1 is member 3.
  size_t member = 0;
  while (member < kIconSetMembers.size() && kIconSetMembers[member] != name) ++member;
  // An unknown set name leaves no rule and no message.
  if (member == kIconSetMembers.size()) return;
  const auto set = static_cast<TsCFIconSet>(member);
  const size_t n = static_cast<size_t>(GetCFIconCount(set));
  std::array<TsCFValueKind, 5> kinds{vkNone, vkNone, vkNone, vkNone, vkNone};
  std::array<double, 5> values{0, 0, 0, 0, 0};
  size_t count = 0;
  // Reading stops after as many points as the set has icons, which also keeps the index inside the
  // arrays.
  for (TDOMNode cfvo = node.first_child(); cfvo && count < n; cfvo = cfvo.next_sibling())
    if (NodeNameIs(cfvo, "cfvo")) {
      // The set's own even step: 33 and 67 percent of three icons.
      const TFormulaPoint even{vkPercent, std::round(100.0 * double(count) / double(n)),
                               "an even step of the range"};
      // Called with the even step for this position: four icons give 0, 25, 50 and 75 percent. The
      // first point is read too, although WriteIconSet skips it, because it keeps the positions in
      // step.
      kinds[count] = ReadValueObject(FReader.Workbook(), cfvo, "icon set", ARanges, even, 0, values[count]);
      ++count;
    }
  WriteIconSet(AWorksheet, ARanges, set, kinds, values, node);
}

// ------------------------------------------------------------ the 2009 extension

void TsOOXMLFeatureReader::ReadSheetExtensions(TDOMNode ANode, TsWorksheet* AWorksheet) {
  for (TDOMNode ext = ANode.first_child(); ext; ext = ext.next_sibling()) {
    if (!NodeNameIs(ext, "ext")) continue;
    for (TDOMNode formats = ext.first_child(); formats; formats = formats.next_sibling()) {
      if (!NodeNameIs(formats, "x14:conditionalFormattings")) continue;
      for (TDOMNode format = formats.first_child(); format; format = format.next_sibling()) {
        if (!NodeNameIs(format, "x14:conditionalFormatting")) continue;
        // Here the ranges are in a child element, not an attribute. They are fetched before the
        // loop since the rules need them wherever the element stands among its siblings.
        const TsCFRanges ranges = SqrefRanges(GetNodeValue(PlainChildNode(format, "xm:sqref")));
        for (TDOMNode rule = format.first_child(); rule; rule = rule.next_sibling())
          if (NodeNameIs(rule, "x14:cfRule") && !ReadX14Rule(rule, AWorksheet, ranges))
            FReader.Unread().Count(ukConditionalFormat);
      }
    }
  }
  // The ids belong to one sheet; the next sheet must start with an empty list, or its bars could
  // be taken for ones already read.
  FExtendedRuleIDs.clear();
}

// True means the rule is in the model, either written here or read before from the plain part.
// False makes the caller count it among the formats not read.
bool TsOOXMLFeatureReader::ReadX14Rule(TDOMNode ARule, TsWorksheet* AWorksheet, const TsCFRanges& ARanges) {
  const std::string type = GetAttrValue(ARule, "type");
  if (type != "iconSet" && type != "dataBar") return false;
  const TDOMNode node = PlainChildNode(ARule, type == "iconSet" ? "x14:iconSet" : "x14:dataBar");
  if (!node) return false;
  std::array<TsCFValueKind, 5> kinds{vkNone, vkNone, vkNone, vkNone, vkNone};
  std::array<double, 5> values{0, 0, 0, 0, 0};
  size_t count = 0;
  for (TDOMNode cfvo = node.first_child(); cfvo && count < kinds.size(); cfvo = cfvo.next_sibling())
    if (NodeNameIs(cfvo, "x14:cfvo")) {
      kinds[count] = X14ValueKind(GetAttrValue(cfvo, "type"));
      // The number is in an xm:f child, where the plain cfvo has it in val.
      values[count++] = NumberOr(GetNodeValue(PlainChildNode(cfvo, "xm:f")), 0);
    }

  if (type == "dataBar") {
    const std::string id = GetAttrValue(ARule, "id");
    // The rule carries the id that DataBars noted from the plain rule's own extension list.
    const bool readAlready =
        std::find(FExtendedRuleIDs.begin(), FExtendedRuleIDs.end(), id) != FExtendedRuleIDs.end();
    // Checked before the return for bars already read, so the message appears for those as well.
    if (PlainChildNode(node, "x14:negativeFillColor") || PlainChildNode(node, "x14:negativeBorderColor"))
      LogOnce("Data bars keep one colour: their colours for negative values are not read.");
    if (readAlready) return true;
    // A bar needs both of its bounds; with fewer it counts as unread.
    if (count < 2) return false;
    const TDOMNode fill = PlainChildNode(node, "x14:fillColor");
    const TsColor color = fill ? FReader.ReadColor(fill) : 0xFF0000;
    AWorksheet->WriteDataBars(ARanges, color, kinds[0], values[0], kinds[1], values[1]);
    return true;
  }

  // Icons of other sets picked one by one have no place in the model.
  if (StrIsTrue(GetAttrValue(node, "custom")) || PlainChildNode(node, "x14:cfIcon")) return false;
  const std::string name = GetAttrValue(node, "iconSet");
  size_t member = 0;
  while (member < kIconSetMembers.size() && kIconSetMembers[member] != name) ++member;
  if (member == kIconSetMembers.size()) return false;
  const auto set = static_cast<TsCFIconSet>(member);
  const size_t n = static_cast<size_t>(GetCFIconCount(set));
  // Fewer points than icons would leave thresholds of kind vkNone, so the rule is refused as a
  // whole.
  if (count < n) return false;
  WriteIconSet(AWorksheet, ARanges, set, kinds, values, node);
  return true;
}

}  // namespace celvane
