// Conditional formats of a table (calcext:conditional-formats): cell rules,
// date rules, colour scales, data bars and icon sets, each over its range.
#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "formats/ods/odsstrings.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozConditionalFormat.h"
#include "model/dozUtils.h"
#include "model/worksheet_bulk.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

constexpr std::string_view rsEmptyOperand = "Empty string not allowed";

// One row of the table that ConditionOf searches. Text is compared from the first character of the
// condition, so a leading blank or another letter case means no match.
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

// The first matching row wins, which is why the order of the table matters: "<=5" meets "<="
// before "<" and gives cfcLessEqual. Without a match ACondition keeps the value the caller gave
// it.
bool ConditionOf(std::string_view AText, TsCFCondition& ACondition) {
  for (const TConditionPrefix& c : kConditions) {
    const std::string_view prefix = c.Text;
    // A text shorter than the prefix is safe to cut here: substr then gives the whole text, which
    // compares unequal.
    if (c.Whole ? AText == prefix : AText.substr(0, prefix.size()) == prefix) {
      ACondition = c.Condition;
      return true;
    }
  }
  return false;
}

// These are the same conditions that kConditions marks as Whole, and the two lists must stay in
// step. A condition without operands that is missing here would go to SplitCFOperands, find no "("
// there and be reported as a skipped rule.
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

// A cell or range of a target range address or a base cell address ("Sheet1.A1:Sheet1.B4");
// a single cell is a range of one cell.
bool ParseODSCFRange(std::string_view AText, TsCellRange& ARange) {
  // The sheet names are parsed but not handed on; the callers apply the range to the worksheet
  // being read.
  std::string sheet1, sheet2;
  TsRelFlags flags;
  // A missing address arrives here as an empty text and fails, which ReadCFCellFormat uses to
  // detect that a condition has no base cell.
  if (AText.empty() || !ParseCellRangeString_ODS(AText, sheet1, sheet2, ARange.Row1, ARange.Col1, ARange.Row2,
                                                 ARange.Col2, flags))
    return false;
  // UINT32_MAX stands for an end that the address did not give. Rows and columns are completed
  // separately, each from its own start.
  if (ARange.Row2 == UINT32_MAX) ARange.Row2 = ARange.Row1;
  if (ARange.Col2 == UINT32_MAX) ARange.Col2 = ARange.Col1;
  return true;
}

// Text that is no number counts as 0 instead of dropping the entry, so the lists of values and
// kinds built by the callers keep the same length.
double NumberOr0(std::string_view AText, const TFormatSettings& ASettings) {
  double value = 0;
  return TryStrToFloat(AText, value, ASettings) ? value : 0;
}

}  // namespace

namespace {

// The operand texts as they stand, quotes and all.
bool SplitCFOperands(std::string_view AText, bool AFunctionForm, std::string& AOperand1,
                     std::string& AOperand2) {
  // ReadCFCondition turns empty texts away before it gets here and also catches this exception;
  // ExtractODSCFOperands lets it through to its caller.
  if (AText.empty()) throw Exception(std::string(rsEmptyOperand));
  AOperand1.clear();
  AOperand2.clear();
  // A formula may hold commas and brackets of its own, so everything between the first "(" and the
  // last character is one operand: "formula-is(SUM(A1,B1)>3)" gives "SUM(A1,B1)>3".
  if (AFunctionForm) {
    const size_t open = AText.find('(');
    if (open == std::string_view::npos) return false;
    const size_t begin = open + 1;
    // A text that ends with its "(" has nothing inside; end then equals begin and the operand is
    // empty, where size - 1 would lie before begin and the length would wrap around.
    const size_t end = AText.size() > begin ? AText.size() - 1 : begin;
    AOperand1 = AText.substr(begin, end - begin);
    return true;
  }
  const char first = AText[0];
  if (first == '!' || first == '<' || first == '>' || first == '=') {
    // Two characters are skipped for "!=", "<=" and ">=", one for "<", ">" and "=". So "<=5" and
    // "=5" both leave "5", and all that follows the operator belongs to the single operand.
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
  // Without a comma, substr takes the whole inner text and AOperand2 stays empty as cleared above.
  // With one, "between(1,10)" gives "1" and "10".
  AOperand1 = inner.substr(0, comma);
  if (comma != std::string_view::npos) AOperand2 = inner.substr(comma + 1);
  return true;
}

}  // namespace

// Removes the quotes after the split, so the caller can no longer tell the text "5" from the
// number 5. ReadCFCondition therefore uses SplitCFOperands directly and leaves the quotes for
// CFOperandValue to judge. Returns false if the operands cannot be found.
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
  // An empty operand becomes an empty variant, as for the second operand of a condition that has
  // only one.
  if (AOperand.empty()) return TVariant();
  // Must come before the number test: the quotes are what keeps a quoted "5" a text.
  if (AOperand.front() == '"') return TVariant(UnquoteStr(AOperand));
  double number = 0;
  if (TryStrToFloat(AOperand, number, FPointSettings)) return TVariant(number);
  return TVariant("=" + ConvertFormulaDialect(AOperand, fdOpenDocument, fdExcelA1, FWorksheet));
}

// Index of the cell format behind the style named in AStyleAttr, or 0 if the attribute is missing.
// The attribute is a parameter because conditions and date rules name their style differently.
int32_t TsSpreadOpenDocReader::CFFormatIndex(TDOMNode ANode, const char* AStyleAttr) {
  const pugi::xml_attribute style = ANode.attribute(AStyleAttr);
  if (!style) return 0;
  return FormatIndexOfStyle(FindCellStyleIndex(style.value(), kODSMaxColCount));
}

// Reads the rules of one table into FWorksheet. If the table has a calcext list, that list alone
// is used; otherwise the rules come from the style maps and the cells that NoteStyleMapCells
// collected. It therefore has to run after the rows of the table have been read.
void TsSpreadOpenDocReader::ReadConditionalFormats(TDOMNode ATableNode) {
  struct TForget {
    TsSpreadOpenDocReader& R;
    // Runs on every way out, the early return and exceptions included. The collected cells belong
    // to one table, and left in place they would give their rules to the next sheet and use up its
    // share of kMaxStyleMapRanges.
    ~TForget() {
      R.FStyleMapCells.clear();
      R.FStyleMapRangeCount = 0;
    }
  } forget{*this};
  if (!FWorksheet) return;
  const TDOMNode list = ChildNamed(ATableNode, "calcext:conditional-formats");
  // Other producers write only the conditions of the cell styles.
  if (!list) ReadStyleMapConditions();
  // For a missing list first_child() of the null node is null as well, so the loop does not run
  // after ReadStyleMapConditions.
  for (TDOMNode format = list.first_child(); format; format = format.next_sibling()) {
    if (!IsNamed(format, "calcext:conditional-format")) continue;
    const std::string address = GetAttrValue(format, "calcext:target-range-address");
    // Several ranges, separated by blanks, share one format and its rules.
    TsCellRangeArray ranges;
    for (const std::string& item : SplitStr(address, ' ')) {
      TsCellRange range{};
      // Doubled blanks give empty items, and these are passed over. A range that cannot be parsed
      // is left out while the others keep the format.
      if (!item.empty() && ParseODSCFRange(item, range)) ranges.push_back(range);
    }
    // The rule readers take the front of the ranges without a check, so a format with no usable
    // range must stop here.
    if (!ranges.empty()) ReadConditionalFormatRules(format, std::move(ranges), address);
  }
}

void TsSpreadOpenDocReader::ReadConditionalFormatRules(TDOMNode AFormat, const TsCFRanges& ARanges,
                                                       const std::string& AAddress) {
  // Tells ReadCFCondition to move relative references to the first range. It has to be off again
  // before conditions of style maps are read, because no origin is set for those.
  FCFRebasing = true;
  for (TDOMNode rule = AFormat.first_child(); rule; rule = rule.next_sibling()) {
    if (IsNamed(rule, "calcext:condition"))
      ReadCFCellFormat(rule, ARanges, AAddress);
    else if (IsNamed(rule, "calcext:date-is"))
      ReadCFDateFormat(rule, ARanges);
    else if (IsNamed(rule, "calcext:color-scale"))
      ReadCFColorScale(rule, ARanges);
    else if (IsNamed(rule, "calcext:data-bar"))
      ReadCFDataBars(rule, ARanges);
    else if (IsNamed(rule, "calcext:icon-set"))
      ReadCFIconSet(rule, ARanges);
  }
  FCFRebasing = false;
}

void TsSpreadOpenDocReader::ReadCFCellFormat(TDOMNode ANode, const TsCFRanges& ARanges,
                                             const std::string& AAddress) {
  // A condition without the attribute is passed over silently, while an empty value goes on to
  // ReadCFCondition, which reports it.
  const pugi::xml_attribute value = ANode.attribute("calcext:value");
  if (!value) return;
  // The condition's relative references count from its base cell; without
  // one, from the first cell of the first range.
  const TsCellRange& first = ARanges.Ranges().front();
  TsCellRange base{};
  const bool hasBase = ParseODSCFRange(GetAttrValue(ANode, "calcext:base-cell-address"), base);
  // The origin is kept in fields and read by RebasedCFOperand, so it must be set before
  // ReadCFCondition is called. Without a base cell the origin is the very cell that the references
  // are moved to.
  FCFOriginRow = hasBase ? base.Row1 : first.Row1;
  FCFOriginCol = hasBase ? base.Col1 : first.Col1;
  ReadCFCondition(value.value(), CFFormatIndex(ANode, "calcext:apply-style-name"), ARanges, AAddress);
}

// Common end of both sources of conditions: calcext values come here as they stand, style maps
// after StyleMapConditionText. AAddress serves only the error message.
void TsSpreadOpenDocReader::ReadCFCondition(std::string_view AText, int32_t AFormat,
                                            const TsCFRanges& ARanges, const std::string& AAddress) {
  const std::string_view text = AText;
  if (text.empty()) {
    FWorkbook->AddErrorMsgFmt(rsCFRuleSkipped, AAddress, text);
    return;
  }
  TsCFCondition condition = cfcEqual;
  // An unknown condition is dropped without a message; a known one whose operands cannot be split
  // is reported below.
  if (!ConditionOf(text, condition)) return;
  // Both stay empty for conditions that take no operands, and CFOperandValue then makes empty
  // variants of them.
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
  // Only the rules of calcext:conditional-format elements come with ranges that move.
  FWorksheet->WriteConditionalCellFormatOperands(
      ARanges, condition,
      FCFRebasing ? RebasedCFOperand(value1, ARanges, condition == cfcExpression) : value1,
      FCFRebasing ? RebasedCFOperand(CFOperandValue(operand2), ARanges, false) : CFOperandValue(operand2),
      AFormat);
}

namespace {

// The text of a style:condition in the form of a calcext:value ("cell-content()<3"
// gives "<3"); "" for the conditions that no rule of the model stands for.
std::string StyleMapConditionText(std::string_view ACondition) {
  // The namespace prefix of the formula is optional here; without this step the forms below would
  // not match a condition that has it.
  if (ACondition.starts_with("of:")) ACondition.remove_prefix(3);
  // Only the beginning is exchanged and the rest stays, closing bracket included:
  // "cell-content-is-between(1,5)" becomes "between(1,5)".
  static constexpr std::pair<std::string_view, std::string_view> kForms[] = {
      {"cell-content()", ""},
      {"cell-content-is-between(", "between("},
      {"cell-content-is-not-between(", "not-between("},
      {"is-true-formula(", "formula-is("}};
  for (const auto& [from, to] : kForms)
    if (ACondition.starts_with(from)) {
      const std::string text = std::string(to) + std::string(ACondition.substr(from.size()));
      TsCFCondition condition = cfcEqual;
      // Anything can follow "cell-content()", even nothing, so the result must also be a condition
      // that ConditionOf knows.
      return !text.empty() && ConditionOf(text, condition) ? text : std::string();
    }
  return {};
}

// Whole ranges of cells are kept from the start: a repeated row or cell is one range.
constexpr size_t kMaxStyleMapRanges = 100000;

}  // namespace

// Records a block of cells whose style has conditions, for ReadStyleMapConditions to use at the
// end of the table. Cells of other styles and blocks that start beyond the sheet limits are
// ignored.
void TsSpreadOpenDocReader::NoteStyleMapCells(int32_t AStyleIndex, int64_t ARow, int64_t ARows, int64_t ACol,
                                              int64_t ACols) {
  constexpr int64_t kMaxRows = kODSMaxRowCount;
  constexpr int64_t kMaxCols = kODSMaxColCount;
  if (FStyleMaps.find(AStyleIndex) == FStyleMaps.end() || ACol >= kMaxCols || ARow >= kMaxRows) return;
  const auto row1 = static_cast<uint32_t>(ARow);
  // Computed in 64 bits and cut off at the sheet limit before narrowing. Row 5 repeated 3 times
  // gives rows 5 to 7; a repeat count below 1 counts as 1.
  const auto row2 =
      static_cast<uint32_t>(std::min<int64_t>(ARow + std::max<int64_t>(ARows, 1), kMaxRows) - 1);
  const auto col1 = static_cast<uint32_t>(ACol);
  const auto col2 =
      static_cast<uint32_t>(std::min<int64_t>(ACol + std::max<int64_t>(ACols, 1), kMaxCols) - 1);
  std::vector<TsCellRange>& ranges = FStyleMapCells[AStyleIndex];
  if (!ranges.empty()) {
    TsCellRange& last = ranges.back();
    // A block directly to the right in the same rows extends the last range: columns 0 to 1
    // followed by column 2 become 0 to 2. Blocks below each other are joined later, in
    // ReadStyleMapConditions.
    if (last.Row1 == row1 && last.Row2 == row2 && last.Col2 + 1 == col1) {
      last.Col2 = col2;
      return;
    }
  }
  // The limit counts the ranges of all styles of the table together. It is tested after the
  // extension above, so a range already kept can still grow when the limit is reached.
  if (FStyleMapRangeCount >= kMaxStyleMapRanges) return;
  ++FStyleMapRangeCount;
  ranges.push_back({row1, col1, row2, col2});
}

void TsSpreadOpenDocReader::ReadStyleMapConditions() {
  std::vector<int32_t> styles;
  for (const auto& entry : FStyleMapCells) styles.push_back(entry.first);
  // Sorted so that the order of the written rules follows the style index and not the order in
  // which the container yields its entries.
  std::sort(styles.begin(), styles.end());
  for (const int32_t style : styles) {
    std::vector<TsCellRange>& ranges = FStyleMapCells[style];
    // Ranges of the same columns in rows that follow each other are one.
    std::sort(ranges.begin(), ranges.end(), [](const TsCellRange& A, const TsCellRange& B) {
      // Puts ranges of equal columns next to each other from top to bottom, which lets the loop
      // below compare only with the last merged range.
      return std::tie(A.Col1, A.Col2, A.Row1) < std::tie(B.Col1, B.Col2, B.Row1);
    });
    std::vector<TsCellRange> merged;
    for (const TsCellRange& range : ranges) {
      // Rows 0 to 2 and row 3 of the same columns become rows 0 to 3. A gap of even one row starts
      // a new range.
      if (!merged.empty() && merged.back().Col1 == range.Col1 && merged.back().Col2 == range.Col2 &&
          merged.back().Row2 + 1 == range.Row1)
        merged.back().Row2 = range.Row2;
      else
        merged.push_back(range);
    }
    // Back to sheet order, top to bottom and then left to right, after the sort by columns.
    std::sort(merged.begin(), merged.end(), [](const TsCellRange& A, const TsCellRange& B) {
      return std::tie(A.Row1, A.Col1) < std::tie(B.Row1, B.Col1);
    });
    for (const TStyleMapRule& rule : FStyleMaps[style]) {
      const std::string text = StyleMapConditionText(rule.Condition);
      if (text.empty()) {
        // A condition the model cannot express is counted as unread, once per rule and not once
        // per range.
        FUnread.Count(ukConditionalFormat);
        continue;
      }
      const int32_t format = FormatIndexOfStyle(FindCellStyleIndex(rule.ApplyStyleName, kODSMaxColCount));
      // Every merged range gets a rule of its own, with the operands taken as they were read
      // because FCFRebasing is off here.
      for (const TsCellRange& range : merged)
        ReadCFCondition(text, format, range,
                        GetCellRangeString(range.Row1, range.Col1, range.Row2, range.Col2));
    }
  }
}

// Moves relative references from the origin set by ReadCFCellFormat to the first cell of the first
// range. ARanges must not be empty. AExpression marks the operand of a formula rule, which has no
// "=" in front.
TVariant TsSpreadOpenDocReader::RebasedCFOperand(const TVariant& AOperand, const TsCFRanges& ARanges,
                                                 bool AExpression) const {
  const TsCellRange& first = ARanges.Ranges().front();
  return RebaseCFOperand(FWorksheet, AOperand, AExpression, FCFOriginRow, FCFOriginCol, first.Row1,
                         first.Col1);
}

void TsSpreadOpenDocReader::ReadCFDateFormat(TDOMNode ANode, const TsCFRanges& ARanges) {
  const std::string date = GetAttrValue(ANode, "calcext:date");
  // Relies on the date conditions being consecutive in the enumeration and on ODSCFConditionNames
  // being indexed by it. A date name not found there adds no rule.
  for (int c = cfcYesterday; c <= cfcNextYear; ++c) {
    if (date != ODSCFConditionNames[static_cast<size_t>(c)]) continue;
    FWorksheet->WriteConditionalCellFormat(ARanges, static_cast<TsCFCondition>(c),
                                           CFFormatIndex(ANode, "calcext:style"));
    return;
  }
}

void TsSpreadOpenDocReader::ReadCFColorScale(TDOMNode ANode, const TsCFRanges& ARanges) {
  std::vector<double> values;
  std::vector<TsCFValueKind> kinds;
  std::vector<TsColor> colors;
  for (TDOMNode entry = ANode.first_child(); entry; entry = entry.next_sibling()) {
    if (!IsNamed(entry, "calcext:color-scale-entry")) continue;
    values.push_back(NumberOr0(GetAttrValue(entry, "calcext:value"), FPointSettings));
    kinds.push_back(ODSTextToCFValueKind(GetAttrValue(entry, "calcext:type")));
    // An entry without a colour adds nothing to colors, so that list can be shorter than the other
    // two.
    if (const pugi::xml_attribute color = entry.attribute("calcext:color"))
      colors.push_back(HTMLColorStrToColor(color.value()));
  }
  // The shortest list decides: below 2 nothing is written, 2 gives a two-colour scale, and from 3
  // on the first three entries are used.
  const size_t n = std::min({values.size(), kinds.size(), colors.size()});
  if (n == 2)
    FWorksheet->WriteTwoColorRange(ARanges, colors[0], kinds[0], values[0], colors[1], kinds[1], values[1]);
  else if (n >= 3)
    FWorksheet->WriteThreeColorRange(ARanges, colors[0], kinds[0], values[0], colors[1], kinds[1], values[1],
                                     colors[2], kinds[2], values[2]);
}

// Appends to both lists in step, so they stay equally long and the callers need to check the size
// of only one. The lists are not cleared first.
void TsSpreadOpenDocReader::ReadCFEntries(TDOMNode ANode, std::vector<TsCFValueKind>& AKinds,
                                          std::vector<double>& AValues) const {
  for (TDOMNode entry = ANode.first_child(); entry; entry = entry.next_sibling()) {
    if (!IsNamed(entry, "calcext:formatting-entry")) continue;
    AValues.push_back(NumberOr0(GetAttrValue(entry, "calcext:value"), FPointSettings));
    AKinds.push_back(ODSTextToCFValueKind(GetAttrValue(entry, "calcext:type")));
  }
}

void TsSpreadOpenDocReader::ReadCFDataBars(TDOMNode ANode, const TsCFRanges& ARanges) {
  // The positive colour takes precedence; the negative one is used only if the first is missing,
  // and without either the colour stays scNotDefined.
  TsColor color = scNotDefined;
  if (const pugi::xml_attribute positive = ANode.attribute("calcext:positive-color"))
    color = HTMLColorStrToColor(positive.value());
  else if (const pugi::xml_attribute negative = ANode.attribute("calcext:negative-color"))
    color = HTMLColorStrToColor(negative.value());
  std::vector<TsCFValueKind> kinds;
  std::vector<double> values;
  ReadCFEntries(ANode, kinds, values);
  // The first two entries are the two ends of the bar; with fewer there is no rule, and further
  // ones are ignored.
  if (kinds.size() >= 2) FWorksheet->WriteDataBars(ARanges, color, kinds[0], values[0], kinds[1], values[1]);
}

void TsSpreadOpenDocReader::ReadCFIconSet(TDOMNode ANode, const TsCFRanges& ARanges) {
  const std::string type = GetAttrValue(ANode, "calcext:icon-set-type");
  // The position in ODSCFIconSetNames is also the value of TsCFIconSet, so both must keep the same
  // order. -1 means the name was not found, and the rule is then dropped.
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
  // A set of n icons needs n - 1 thresholds, taken from entry 1 on: three icons with entries 0, 33
  // and 67 are written with 33 and 67. Sets of any other size write nothing.
  if (icons == 3)
    FWorksheet->WriteIconSetTwoThresholds(ARanges, set, k[1], v[1], k[2], v[2]);
  else if (icons == 4)
    FWorksheet->WriteIconSetThreeThresholds(ARanges, set, k[1], v[1], k[2], v[2], k[3], v[3]);
  else if (icons == 5)
    FWorksheet->WriteIconSetFourThresholds(ARanges, set, k[1], v[1], k[2], v[2], k[3], v[3], k[4], v[4]);
}

}  // namespace celvane
