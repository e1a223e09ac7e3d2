// Conditional formats, twice: as calcext:conditional-formats inside each table
// (every rule kind) and as style:map elements of the cell styles that the
// covered cells name (the cell rules standard OpenDocument can express).
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "formats/ods/ods_writer.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozConditionalFormat.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// The style:condition of each cell condition that a style map can express.
std::string_view StyleMapCondition(TsCFCondition ACondition) {
  switch (ACondition) {
    case cfcEqual:
      return "cell-content()=%s";
    case cfcNotEqual:
      return "cell-content()!=%s";
    case cfcGreaterThan:
      return "cell-content()>%s";
    case cfcLessThan:
      return "cell-content()<%s";
    case cfcGreaterEqual:
      return "cell-content()>=%s";
    case cfcLessEqual:
      return "cell-content()<=%s";
    case cfcBetween:
      return "cell-is-between(%s,%s)";
    case cfcNotBetween:
      return "cell-is-not-between(%s,%s)";
    case cfcExpression:
      return "is-true-formula(%s)";
    // The empty pattern tells WriteConditionalStyleMaps to leave the rule out, so such a condition
    // reaches the document only through WriteCFCellRule.
    default:
      return {};
  }
}

// APattern with its "%s" places filled in order.
std::string FillPlaces(std::string_view APattern, const std::string& AOperand1,
                       const std::string& AOperand2) {
  // Only the pattern is scanned, never the inserted text, so an operand that itself holds "%s"
  // stays as it is. With operands 1 and 5, "cell-is-between(%s,%s)" becomes
  // "cell-is-between(1,5)".
  std::string result;
  int place = 0;
  for (size_t i = 0; i < APattern.size(); ++i) {
    if (APattern[i] == '%' && i + 1 < APattern.size() && APattern[i + 1] == 's') {
      // The first place takes AOperand1 and every later one AOperand2. A pattern with a single
      // place ignores AOperand2, so callers may pass it regardless of the condition.
      result += place++ == 0 ? AOperand1 : AOperand2;
      ++i;
    } else {
      result += APattern[i];
    }
  }
  return result;
}

// The name depends on the cell format alone, so rules that share a format share one style.
// WriteConditionalStyles defines these names, and the style maps and calcext rules refer to them;
// all must build them here to match.
std::string ConditionalStyleName(int32_t AFormatIndex) {
  return "conditional_" + IntToStr(AFormatIndex);
}

// This relies on the date conditions standing together in the enumeration. A value added between
// cfcYesterday and cfcNextYear would be written as calcext:date-is too.
bool IsDateCondition(TsCFCondition ACondition) {
  return ACondition >= cfcYesterday && ACondition <= cfcNextYear;
}

// The kind is used as an index without a range check, so the name table must follow the order of
// TsCFValueKind and have an entry for each kind passed in.
std::string_view ValueKindName(TsCFValueKind AKind) {
  return ODSCFValueKindNames[static_cast<size_t>(AKind)];
}

}  // namespace

int64_t TsSpreadOpenDocWriter::ConditionalCellStyleNumber(int32_t ACFIndex, int32_t AFormatIndex) const {
  // The format index takes the low decimal digits, as many as the workbook's
  // formats need, so the names never collide with each other or with "ce" + format.
  int64_t base = 1000;
  while (base < FWorkbook->GetNumCellFormats()) base *= 10;
  // With up to 1000 cell formats the base is 1000: conditional format 0 with cell format 12 gives
  // 1012, and conditional format 2 gives 3012. With 1001 formats the base grows to 10000 and the
  // first case gives 10012. Adding one to ACFIndex keeps even the first conditional format above
  // the plain format indices, and widening it first does the product in 64 bits.
  return base * (int64_t{ACFIndex} + 1) + AFormatIndex;
}

bool TsSpreadOpenDocWriter::WritesConditionalCellStyles() const {
  return FHasCondFormats;
}

// Prepares the column spans that CellConditionalFormats searches, sorted and without overlap. It
// has to run for a sheet before that sheet's cells are asked about, since the spans hold no sheet
// of their own.
void TsSpreadOpenDocWriter::CollectConditionalFormatCols(const TsWorksheet* ASheet) {
  // Clearing comes before the early return, so the spans of an earlier sheet cannot linger.
  FCondFormatCols.clear();
  if (!FHasCondFormats) return;
  for (int32_t k = 0; k < FWorkbook->GetNumConditionalFormats(); ++k) {
    const TsConditionalFormat* format = FWorkbook->GetConditionalFormat(k);
    if (format->Worksheet() != ASheet) continue;
    // The corners of a range may be stored in either order, and the search needs each span to run
    // from low to high.
    for (const TsCellRange& r : format->CellRanges())
      FCondFormatCols.emplace_back(std::min(r.Col1, r.Col2), std::max(r.Col1, r.Col2));
  }
  std::sort(FCondFormatCols.begin(), FCondFormatCols.end());
  // Merges in place: the first "merged" entries are finished, and the write position never passes
  // the one being read. Sorted spans (1,3), (2,5), (8,9) become (1,5), (8,9). Spans that only
  // adjoin, such as (1,3) and (4,5), stay apart, which does the search no harm.
  size_t merged = 0;
  for (const auto& span : FCondFormatCols) {
    if (merged > 0 && span.first <= FCondFormatCols[merged - 1].second)
      FCondFormatCols[merged - 1].second = std::max(FCondFormatCols[merged - 1].second, span.second);
    else
      FCondFormatCols[merged++] = span;
  }
  FCondFormatCols.resize(merged);
}

// Returns the indices of the conditional formats over a cell. The column spans serve as a cheap
// filter, so cells in columns without any rule cost one binary search instead of a full lookup.
std::vector<int32_t> TsSpreadOpenDocWriter::CellConditionalFormats(const TCell* ACell) const {
  // UINT32_MAX as the second half of the key places it behind every span that starts at this very
  // column, so the entry before the result is the last span starting at or before the cell.
  const auto after = std::upper_bound(FCondFormatCols.begin(), FCondFormatCols.end(),
                                      std::make_pair(ACell->Col, UINT32_MAX));
  // The spans do not overlap, so only that one entry can hold the column. With spans (1,5) and
  // (8,9), column 6 finds (1,5), which ends too early, and the answer is empty.
  if (after == FCondFormatCols.begin() || std::prev(after)->second < ACell->Col) return {};
  // The spans ignore rows, so a hit only means that some range touches the column; the sheet's own
  // lookup decides for the cell.
  return FWorksheet->ConditionalFormatIndexAt(ACell->Row, ACell->Col);
}

// The result is the base cell address from which relative references in a condition count. The
// style maps and the calcext conditions both take it from here, so a formula means the same in
// either form.
std::string TsSpreadOpenDocWriter::CFRangeStart(const TsConditionalFormat& AFormat) const {
  const TsCellRange& r = AFormat.CellRange();
  return FormulaSheetName(AFormat.Worksheet()->Name(), fdOpenDocument) + "." +
         GetCellString(r.Row1, r.Col1, {rfRelRow, rfRelCol});
}

std::string TsSpreadOpenDocWriter::CFOperandText(const TsConditionalFormat& AFormat,
                                                 const TVariant& AValue) const {
  std::string text;
  CFOperandToODSText(text, AValue, AFormat.Worksheet(), FPointSettings);
  return text;
}

// The expression of a formula rule (kept without its "=") in the OpenDocument dialect.
std::string TsSpreadOpenDocWriter::CFExpressionText(const TsConditionalFormat& AFormat,
                                                    const TsCFCellRule& ARule) const {
  std::string formula = ARule.Operand1.IsString() ? ARule.Operand1.AsString() : std::string();
  if (formula.empty()) return {};
  // CFOperandText gets the formula with exactly one leading "=": both A1>5 and =A1>5 are passed on
  // as =A1>5. An operand that is empty or no string has already returned empty text above.
  if (formula.front() != '=') formula.insert(0, "=");
  return CFOperandText(AFormat, TVariant(formula));
}

// Defines one style per cell format used by cell rules, however many rules use it. Data bars,
// colour scales and icon sets name no style and are passed over.
void TsSpreadOpenDocWriter::WriteConditionalStyles() {
  std::unordered_set<int32_t> written;
  for (int32_t k = 0; k < FWorkbook->GetNumConditionalFormats(); ++k) {
    const TsConditionalFormat* format = FWorkbook->GetConditionalFormat(k);
    for (int32_t i = 0; i < format->RulesCount(); ++i) {
      const auto* rule = dynamic_cast<const TsCFCellRule*>(format->GetRule(i));
      // The null test must come first: it keeps other rule kinds from being dereferenced. The
      // insert then reports false for a format already written, so the index k passed on belongs
      // to the first conditional format that uses it.
      if (!rule || !written.insert(rule->FormatIndex).second) continue;
      WriteCellStyle(ConditionalStyleName(rule->FormatIndex),
                     *FWorkbook->GetPointerToCellFormat(rule->FormatIndex), k);
    }
  }
}

// Defines a cell style for each pair of conditional format and cell format that really occurs on a
// cell. The pairs are collected first and written afterwards, in the order in which they were
// found.
void TsSpreadOpenDocWriter::WriteConditionalCellStyles() {
  if (!FHasCondFormats) return;
  std::unordered_set<int64_t> seen;
  std::vector<std::pair<int32_t, int32_t>> styles;  // conditional format, cell format
  for (int32_t k = 0; k < FWorkbook->GetNumConditionalFormats(); ++k) {
    const TsConditionalFormat* format = FWorkbook->GetConditionalFormat(k);
    // Only the cells that exist are visited: a rule over a whole column costs what the column holds,
    // and a cell whose style is known already costs no lookup of the formats over it.
    const TsWorksheet* sheet = format->Worksheet();
    const auto take = [&](const TCell* ACell) {
      const int64_t number = ConditionalCellStyleNumber(k, ACell->FormatIndex);
      // The number is unique for each pair, so it can stand for the pair in the set.
      if (seen.contains(number)) return true;
      const std::vector<int32_t> list = sheet->ConditionalFormatIndexAt(ACell->Row, ACell->Col);
      // Where several conditional formats cover a cell, only the last in the list gives it a
      // style: a cell under formats 0 and 2 counts for 2 alone. The number is marked as seen only
      // on success, so another cell covered by 0 alone can still bring in that pair.
      if (!list.empty() && list.back() == k) {
        seen.insert(number);
        styles.emplace_back(k, ACell->FormatIndex);
      }
      return true;
    };
    for (const TsCellRange& r : format->CellRanges())
      sheet->Cells().VisitRect(std::min(r.Row1, r.Row2), std::min(r.Col1, r.Col2), std::max(r.Row1, r.Row2),
                               std::max(r.Col1, r.Col2), take);
  }
  for (const auto& [k, f] : styles)
    WriteCellStyle("ce" + IntToStr(ConditionalCellStyleNumber(k, f)), *FWorkbook->GetPointerToCellFormat(f),
                   k);
}

// Adds the maps as children of the element that is open, so it must be called while the cell style
// is still being written. The maps follow the order of the rules, and an index without a
// conditional format adds nothing.
void TsSpreadOpenDocWriter::WriteConditionalStyleMaps(int32_t ACFIndex) {
  const TsConditionalFormat* format = FWorkbook->GetConditionalFormat(ACFIndex);
  if (!format) return;
  TXMLTextWriter& out = *FOut;
  const std::string base = CFRangeStart(*format);
  for (int32_t i = 0; i < format->RulesCount(); ++i) {
    const auto* rule = dynamic_cast<const TsCFCellRule*>(format->GetRule(i));
    if (!rule) continue;
    const std::string_view pattern = StyleMapCondition(rule->Condition);
    if (pattern.empty()) continue;
    // A formula rule keeps its whole expression in the first operand and needs the "=" restored;
    // other conditions convert both operands as plain values.
    const bool expression = rule->Condition == cfcExpression;
    const std::string operand1 =
        expression ? CFExpressionText(*format, *rule) : CFOperandText(*format, rule->Operand1);
    const std::string operand2 = expression ? std::string() : CFOperandText(*format, rule->Operand2);
    out.StartElement("style:map");
    out.Attribute("style:condition", FillPlaces(pattern, operand1, operand2));
    out.AttributeRaw("style:apply-style-name", TsWriterText(ConditionalStyleName(rule->FormatIndex)));
    out.Attribute("style:base-cell-address", base);
    out.EndElement();
  }
}

void TsSpreadOpenDocWriter::WriteCFCellRule(const TsConditionalFormat& AFormat, const TsCFCellRule& ARule) {
  TXMLTextWriter& out = *FOut;
  const bool expression = ARule.Condition == cfcExpression;
  const std::string text =
      FillPlaces(ODSCFConditionNames[static_cast<size_t>(ARule.Condition)],
                 expression ? CFExpressionText(AFormat, ARule) : CFOperandText(AFormat, ARule.Operand1),
                 expression ? std::string() : CFOperandText(AFormat, ARule.Operand2));
  // Date rules have an element of their own, with other attribute names for the style and the
  // condition and without a base cell address.
  if (IsDateCondition(ARule.Condition)) {
    out.StartElement("calcext:date-is");
    out.AttributeRaw("calcext:style", TsWriterText(ConditionalStyleName(ARule.FormatIndex)));
    out.Attribute("calcext:date", text);
  } else {
    out.StartElement("calcext:condition");
    out.AttributeRaw("calcext:apply-style-name", TsWriterText(ConditionalStyleName(ARule.FormatIndex)));
    out.Attribute("calcext:value", text);
    out.Attribute("calcext:base-cell-address", CFRangeStart(AFormat));
  }
  out.EndElement();
}

void TsSpreadOpenDocWriter::WriteCFFormattingEntry(double AValue, TsCFValueKind AKind) {
  TXMLTextWriter& out = *FOut;
  out.StartElement("calcext:formatting-entry");
  out.AttributeRaw("calcext:value", TsWriterText(FloatToStr(AValue, FPointSettings)));
  out.AttributeRaw("calcext:type", TsWriterText(ValueKindName(AKind)));
  out.EndElement();
}

void TsSpreadOpenDocWriter::WriteCFDataBar(const TsCFDatabarRule& ARule) {
  TXMLTextWriter& out = *FOut;
  const std::string color = ColorToHTMLColorStr(ARule.BarColor);
  out.StartElement("calcext:data-bar");
  // Written only when the value is hidden; leaving the attribute out means that it is shown.
  if (!ARule.ShowValue) out.AttributeRaw("calcext:show-value", "false");
  out.AttributeRaw("calcext:max-length", "100");
  // Negative numbers' bars in red, as the grid draws them.
  out.AttributeRaw("calcext:negative-color", "#ff0000");
  out.AttributeRaw("calcext:positive-color", TsWriterText(color));
  out.AttributeRaw("calcext:axis-color", "#000000");
  // The entries carry no mark of their role, so their order alone tells the lower end from the
  // upper one.
  WriteCFFormattingEntry(ARule.StartValue, ARule.StartValueKind);
  WriteCFFormattingEntry(ARule.EndValue, ARule.EndValueKind);
  out.EndElement();
}

void TsSpreadOpenDocWriter::WriteCFColorScale(const TsCFColorRangeRule& ARule) {
  TXMLTextWriter& out = *FOut;
  const auto entry = [&](double AValue, TsCFValueKind AKind, TsColor AColor) {
    out.StartElement("calcext:color-scale-entry");
    out.AttributeRaw("calcext:value", TsWriterText(FloatToStr(AValue, FPointSettings)));
    out.AttributeRaw("calcext:type", TsWriterText(ValueKindName(AKind)));
    out.AttributeRaw("calcext:color", TsWriterText(ColorToHTMLColorStr(AColor)));
    out.EndElement();
  };
  out.StartElement("calcext:color-scale");
  entry(ARule.StartValue, ARule.StartValueKind, ARule.StartColor);
  // The centre entry must stand between start and end, as position is all that tells the entries
  // apart. A two-colour scale has just the outer two.
  if (ARule.ThreeColors) entry(ARule.CenterValue, ARule.CenterValueKind, ARule.CenterColor);
  entry(ARule.EndValue, ARule.EndValueKind, ARule.EndColor);
  out.EndElement();
}

void TsSpreadOpenDocWriter::WriteCFIconSet(const TsCFIconSetRule& ARule) {
  TXMLTextWriter& out = *FOut;
  out.StartElement("calcext:icon-set");
  out.AttributeRaw("calcext:icon-set-type", ODSCFIconSetNames[static_cast<size_t>(ARule.IconSet())]);
  // The rule stores one threshold fewer than it has icons, so the first icon gets a fixed start at
  // 0 percent. Three icons give three entries: 0 percent, Values(0) and Values(1).
  WriteCFFormattingEntry(0, vkPercent);
  for (int32_t t = 0; t + 1 < ARule.GetIconCount(); ++t)
    WriteCFFormattingEntry(ARule.Values(t), ARule.ValueKinds(t));
  out.EndElement();
}

void TsSpreadOpenDocWriter::WriteConditionalFormat(const TsConditionalFormat& AFormat) {
  TXMLTextWriter& out = *FOut;
  // Every range, separated by blanks; the base cell of the conditions is the first range's first cell.
  const std::string sheet = FormulaSheetName(AFormat.Worksheet()->Name(), fdOpenDocument) + ".";
  std::string target;
  for (const TsCellRange& r : AFormat.CellRanges()) {
    if (!target.empty()) target += ' ';
    target += sheet + GetCellString(r.Row1, r.Col1, {rfRelRow, rfRelCol}) + ":" + sheet +
              GetCellString(r.Row2, r.Col2, {rfRelRow, rfRelCol});
  }
  out.StartElement("calcext:conditional-format");
  out.Attribute("calcext:target-range-address", target);
  for (int32_t i = 0; i < AFormat.RulesCount(); ++i) {
    const TsCFRule* rule = AFormat.GetRule(i);
    // The rule's class selects the element. A rule of any other class is passed over without a
    // message, so a new rule kind needs a branch here.
    if (const auto* cell = dynamic_cast<const TsCFCellRule*>(rule))
      WriteCFCellRule(AFormat, *cell);
    else if (const auto* bar = dynamic_cast<const TsCFDatabarRule*>(rule))
      WriteCFDataBar(*bar);
    else if (const auto* scale = dynamic_cast<const TsCFColorRangeRule*>(rule))
      WriteCFColorScale(*scale);
    else if (const auto* icons = dynamic_cast<const TsCFIconSetRule*>(rule))
      WriteCFIconSet(*icons);
  }
  // Written with an end tag also without a rule.
  out.CloseStartTag();
  out.EndElement();
}

void TsSpreadOpenDocWriter::WriteConditionalFormats(const TsWorksheet* ASheet) {
  TXMLTextWriter& out = *FOut;
  // A sheet without rules gets no element.
  out.StartOptionalElement("calcext:conditional-formats");
  // The workbook keeps the conditional formats of all sheets in one list, so each table picks out
  // its own and keeps their order.
  for (int32_t k = 0; k < FWorkbook->GetNumConditionalFormats(); ++k) {
    const TsConditionalFormat* format = FWorkbook->GetConditionalFormat(k);
    if (format->Worksheet() == ASheet) WriteConditionalFormat(*format);
  }
  out.EndElement();
}

}  // namespace celvane
