// Conditional formats of a table (calcext:conditional-formats): cell rules,
// date rules, colour scales, data bars and icon sets, each over its range.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozConditionalFormat.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

constexpr std::string_view rsEmptyOperand = "Empty string not allowed";
constexpr const char* rsCFRuleSkipped =
    "Conditional format of %s: the rule \"%s\" cannot be read and is left out.";

struct TConditionPrefix {
  const char* Text;
  TsCFCondition Condition;
  bool Whole;  // the text must be exactly this, not only begin with it
};

// Longer prefixes before the shorter ones they begin with.
const TConditionPrefix kConditions[] = {
    {"!=", cfcNotEqual, false},
    {"<=", cfcLessEqual, false},
    {"<", cfcLessThan, false},
    {"=", cfcEqual, false},
    {">=", cfcGreaterEqual, false},
    {">", cfcGreaterThan, false},
    {"above-average", cfcAboveAverage, true},
    {"above-equal-average", cfcAboveEqualAverage, true},
    {"below-average", cfcBelowAverage, true},
    {"below-equal-average", cfcBelowEqualAverage, true},
    {"begins-with(", cfcBeginsWith, false},
    {"between(", cfcBetween, false},
    {"bottom-elements(", cfcBottom, false},
    {"bottom-percent(", cfcBottomPercent, false},
    {"contains-text(", cfcContainsText, false},
    {"duplicate", cfcDuplicate, true},
    {"ends-with(", cfcEndsWith, false},
    {"formula-is(", cfcExpression, false},
    {"is-error", cfcContainsErrors, true},
    {"is-no-error", cfcNotContainsErrors, true},
    {"not-contains-text(", cfcNotContainsText, false},
    {"not-between(", cfcNotBetween, false},
    {"top-elements(", cfcTop, false},
    {"top-percent(", cfcTopPercent, false},
    {"unique", cfcUnique, true},
};

bool ConditionOf(std::string_view AText, TsCFCondition& ACondition) {
  for (const TConditionPrefix& c : kConditions) {
    const std::string_view prefix = c.Text;
    if (c.Whole ? AText == prefix : AText.substr(0, prefix.size()) == prefix) {
      ACondition = c.Condition;
      return true;
    }
  }
  return false;
}

bool TakesNoOperands(TsCFCondition ACondition) {
  switch (ACondition) {
    case cfcAboveAverage:
    case cfcAboveEqualAverage:
    case cfcBelowAverage:
    case cfcBelowEqualAverage:
    case cfcDuplicate:
    case cfcUnique:
    case cfcContainsErrors:
    case cfcNotContainsErrors:
      return true;
    default:
      return false;
  }
}

double NumberOr0(std::string_view AText, const TFormatSettings& ASettings) {
  double value = 0;
  return TryStrToFloat(AText, value, ASettings) ? value : 0;
}

}  // namespace

namespace {

// The operand texts as they stand, quotes and all.
bool SplitCFOperands(std::string_view AText, bool AFunctionForm, std::string& AOperand1,
                     std::string& AOperand2) {
  if (AText.empty()) throw Exception(std::string(rsEmptyOperand));
  AOperand1.clear();
  AOperand2.clear();
  if (AFunctionForm) {
    const size_t open = AText.find('(');
    if (open == std::string_view::npos) return false;
    const size_t begin = open + 1;
    const size_t end = AText.size() > begin ? AText.size() - 1 : begin;
    AOperand1 = AText.substr(begin, end - begin);
    return true;
  }
  const char first = AText[0];
  if (first == '!' || first == '<' || first == '>' || first == '=') {
    const size_t skip = (first != '=' && AText.size() > 1 && AText[1] == '=') ? 2 : 1;
    AOperand1 = AText.substr(skip);
    return true;
  }
  const size_t open = AText.find('(');
  if (open == std::string_view::npos) return false;
  const size_t close = AText.find(')', open);
  if (close == std::string_view::npos) return false;
  const std::string_view inner = AText.substr(open + 1, close - open - 1);
  const size_t comma = inner.find(',');
  AOperand1 = inner.substr(0, comma);
  if (comma != std::string_view::npos) AOperand2 = inner.substr(comma + 1);
  return true;
}

}  // namespace

bool ExtractODSCFOperands(std::string_view AText, bool AFunctionForm, std::string& AOperand1,
                          std::string& AOperand2) {
  if (!SplitCFOperands(AText, AFunctionForm, AOperand1, AOperand2)) return false;
  AOperand1 = UnquoteStr(AOperand1);
  AOperand2 = UnquoteStr(AOperand2);
  return true;
}

// An operand as the model keeps it: a quoted text as text, a number as a number,
// anything else (a cell, a formula) as an "=" formula of the sheet, so that it
// is written back as it was read.
TVariant TsSpreadOpenDocReader::CFOperandValue(const std::string& AOperand) const {
  if (AOperand.empty()) return TVariant();
  if (AOperand.front() == '"') return TVariant(UnquoteStr(AOperand));
  double number = 0;
  if (TryStrToFloat(AOperand, number, FPointSettings)) return TVariant(number);
  return TVariant("=" + ConvertFormulaDialect(AOperand, fdOpenDocument, fdExcelA1, FWorksheet));
}

int32_t TsSpreadOpenDocReader::CFFormatIndex(TDOMNode ANode, const char* AStyleAttr) {
  const pugi::xml_attribute style = ANode.attribute(AStyleAttr);
  if (!style) return 0;
  return FormatIndexOfStyle(FindCellStyleIndex(style.value(), kODSMaxColCount));
}

void TsSpreadOpenDocReader::ReadConditionalFormats(TDOMNode ATableNode) {
  if (!FWorksheet) return;
  const TDOMNode list = ChildNamed(ATableNode, "calcext:conditional-formats");
  for (TDOMNode format = list.first_child(); format; format = format.next_sibling()) {
    if (!IsNamed(format, "calcext:conditional-format")) continue;
    FHasTableConditionalFormats = true;
    const std::string address = GetAttrValue(format, "calcext:target-range-address");
    std::string sheet1, sheet2;
    TsCellRange range{};
    TsRelFlags flags;
    if (address.empty() || !ParseCellRangeString_ODS(address, sheet1, sheet2, range.Row1, range.Col1,
                                                     range.Row2, range.Col2, flags))
      continue;
    if (range.Row2 == UINT32_MAX) range.Row2 = range.Row1;
    if (range.Col2 == UINT32_MAX) range.Col2 = range.Col1;
    for (TDOMNode rule = format.first_child(); rule; rule = rule.next_sibling()) {
      if (IsNamed(rule, "calcext:condition"))
        ReadCFCellFormat(rule, range, address);
      else if (IsNamed(rule, "calcext:date-is"))
        ReadCFDateFormat(rule, range);
      else if (IsNamed(rule, "calcext:color-scale"))
        ReadCFColorScale(rule, range);
      else if (IsNamed(rule, "calcext:data-bar"))
        ReadCFDataBars(rule, range);
      else if (IsNamed(rule, "calcext:icon-set"))
        ReadCFIconSet(rule, range);
    }
  }
}

void TsSpreadOpenDocReader::ReadCFCellFormat(TDOMNode ANode, const TsCellRange& ARange,
                                             const std::string& AAddress) {
  const pugi::xml_attribute value = ANode.attribute("calcext:value");
  if (!value) return;
  const std::string_view text = value.value();
  if (text.empty()) {
    FWorkbook->AddErrorMsgFmt(rsCFRuleSkipped, AAddress, text);
    return;
  }
  TsCFCondition condition = cfcEqual;
  if (!ConditionOf(text, condition)) return;
  std::string operand1, operand2;
  if (!TakesNoOperands(condition)) {
    // A broken rule is left out; the other rules and the cells are still read.
    bool extracted = false;
    try {
      extracted = SplitCFOperands(text, condition == cfcExpression, operand1, operand2);
    } catch (const Exception&) {
      extracted = false;
    }
    if (!extracted) {
      FWorkbook->AddErrorMsgFmt(rsCFRuleSkipped, AAddress, text);
      return;
    }
  }
  // The expression of a formula rule is kept without its "=".
  const TVariant value1 =
      condition == cfcExpression
          ? TVariant(ConvertFormulaDialect(operand1, fdOpenDocument, fdExcelA1, FWorksheet))
          : CFOperandValue(operand1);
  FWorksheet->WriteConditionalCellFormatOperands(ARange, condition, value1, CFOperandValue(operand2),
                                                 CFFormatIndex(ANode, "calcext:apply-style-name"));
}

void TsSpreadOpenDocReader::ReadCFDateFormat(TDOMNode ANode, const TsCellRange& ARange) {
  const std::string date = GetAttrValue(ANode, "calcext:date");
  for (int c = cfcYesterday; c <= cfcNextYear; ++c) {
    if (date != ODSCFConditionNames[static_cast<size_t>(c)]) continue;
    FWorksheet->WriteConditionalCellFormat(ARange, static_cast<TsCFCondition>(c),
                                           CFFormatIndex(ANode, "calcext:style"));
    return;
  }
}

void TsSpreadOpenDocReader::ReadCFColorScale(TDOMNode ANode, const TsCellRange& ARange) {
  std::vector<double> values;
  std::vector<TsCFValueKind> kinds;
  std::vector<TsColor> colors;
  for (TDOMNode entry = ANode.first_child(); entry; entry = entry.next_sibling()) {
    if (!IsNamed(entry, "calcext:color-scale-entry")) continue;
    values.push_back(NumberOr0(GetAttrValue(entry, "calcext:value"), FPointSettings));
    kinds.push_back(ODSTextToCFValueKind(GetAttrValue(entry, "calcext:type")));
    if (const pugi::xml_attribute color = entry.attribute("calcext:color"))
      colors.push_back(HTMLColorStrToColor(color.value()));
  }
  const size_t n = std::min({values.size(), kinds.size(), colors.size()});
  if (n == 2)
    FWorksheet->WriteTwoColorRange(ARange, colors[0], kinds[0], values[0], colors[1], kinds[1], values[1]);
  else if (n >= 3)
    FWorksheet->WriteThreeColorRange(ARange, colors[0], kinds[0], values[0], colors[1], kinds[1], values[1],
                                     colors[2], kinds[2], values[2]);
}

void TsSpreadOpenDocReader::ReadCFEntries(TDOMNode ANode, std::vector<TsCFValueKind>& AKinds,
                                          std::vector<double>& AValues) const {
  for (TDOMNode entry = ANode.first_child(); entry; entry = entry.next_sibling()) {
    if (!IsNamed(entry, "calcext:formatting-entry")) continue;
    AValues.push_back(NumberOr0(GetAttrValue(entry, "calcext:value"), FPointSettings));
    AKinds.push_back(ODSTextToCFValueKind(GetAttrValue(entry, "calcext:type")));
  }
}

void TsSpreadOpenDocReader::ReadCFDataBars(TDOMNode ANode, const TsCellRange& ARange) {
  TsColor color = scNotDefined;
  if (const pugi::xml_attribute positive = ANode.attribute("calcext:positive-color"))
    color = HTMLColorStrToColor(positive.value());
  else if (const pugi::xml_attribute negative = ANode.attribute("calcext:negative-color"))
    color = HTMLColorStrToColor(negative.value());
  std::vector<TsCFValueKind> kinds;
  std::vector<double> values;
  ReadCFEntries(ANode, kinds, values);
  if (kinds.size() >= 2) FWorksheet->WriteDataBars(ARange, color, kinds[0], values[0], kinds[1], values[1]);
}

void TsSpreadOpenDocReader::ReadCFIconSet(TDOMNode ANode, const TsCellRange& ARange) {
  const std::string type = GetAttrValue(ANode, "calcext:icon-set-type");
  int iconSet = -1;
  for (size_t i = 0; i < ODSCFIconSetNames.size(); ++i)
    if (type == ODSCFIconSetNames[i]) iconSet = static_cast<int>(i);
  if (iconSet < 0) return;
  const auto set = static_cast<TsCFIconSet>(iconSet);
  const int32_t icons = GetCFIconCount(set);
  std::vector<TsCFValueKind> k;
  std::vector<double> v;
  ReadCFEntries(ANode, k, v);
  // The first entry is the minimum, which the model does not keep.
  if (static_cast<int32_t>(k.size()) < icons) return;
  if (icons == 3)
    FWorksheet->WriteIconSetTwoThresholds(ARange, set, k[1], v[1], k[2], v[2]);
  else if (icons == 4)
    FWorksheet->WriteIconSetThreeThresholds(ARange, set, k[1], v[1], k[2], v[2], k[3], v[3]);
  else if (icons == 5)
    FWorksheet->WriteIconSetFourThresholds(ARange, set, k[1], v[1], k[2], v[2], k[3], v[3], k[4], v[4]);
}

}  // namespace celvane
