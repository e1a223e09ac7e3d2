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
      return "cell-content()&gt;%s";
    case cfcLessThan:
      return "cell-content()&lt;%s";
    case cfcGreaterEqual:
      return "cell-content()&gt;=%s";
    case cfcLessEqual:
      return "cell-content()&lt;=%s";
    case cfcBetween:
      return "cell-is-between(%s,%s)";
    case cfcNotBetween:
      return "cell-is-not-between(%s,%s)";
    case cfcExpression:
      return "is-true-formula(%s)";
    default:
      return {};
  }
}

// APattern with its "%s" places filled in order.
std::string FillPlaces(std::string_view APattern, const std::string& AOperand1,
                       const std::string& AOperand2) {
  std::string result;
  int place = 0;
  for (size_t i = 0; i < APattern.size(); ++i) {
    if (APattern[i] == '%' && i + 1 < APattern.size() && APattern[i + 1] == 's') {
      result += place++ == 0 ? AOperand1 : AOperand2;
      ++i;
    } else {
      result += APattern[i];
    }
  }
  return result;
}

std::string ConditionalStyleName(int32_t AFormatIndex) {
  return "conditional_" + IntToStr(AFormatIndex);
}

bool IsDateCondition(TsCFCondition ACondition) {
  return ACondition >= cfcYesterday && ACondition <= cfcNextYear;
}

}  // namespace

int64_t TsSpreadOpenDocWriter::ConditionalCellStyleNumber(int32_t ACFIndex, int32_t AFormatIndex) const {
  // The format index takes the low decimal digits, as many as the workbook's
  // formats need, so the names never collide with each other or with "ce" + format.
  int64_t base = 1000;
  while (base < FWorkbook->GetNumCellFormats()) base *= 10;
  return base * (int64_t{ACFIndex} + 1) + AFormatIndex;
}

bool TsSpreadOpenDocWriter::WritesConditionalCellStyles() const {
  return FHasCondFormats;
}

void TsSpreadOpenDocWriter::CollectConditionalFormatCols(const TsWorksheet* ASheet) {
  FCondFormatCols.clear();
  if (!FHasCondFormats) return;
  for (int32_t k = 0; k < FWorkbook->GetNumConditionalFormats(); ++k) {
    const TsConditionalFormat* format = FWorkbook->GetConditionalFormat(k);
    if (format->Worksheet() != ASheet) continue;
    for (const TsCellRange& r : format->CellRanges())
      FCondFormatCols.emplace_back(std::min(r.Col1, r.Col2), std::max(r.Col1, r.Col2));
  }
  std::sort(FCondFormatCols.begin(), FCondFormatCols.end());
  size_t merged = 0;
  for (const auto& span : FCondFormatCols) {
    if (merged > 0 && span.first <= FCondFormatCols[merged - 1].second)
      FCondFormatCols[merged - 1].second = std::max(FCondFormatCols[merged - 1].second, span.second);
    else
      FCondFormatCols[merged++] = span;
  }
  FCondFormatCols.resize(merged);
}

std::vector<int32_t> TsSpreadOpenDocWriter::CellConditionalFormats(const TCell* ACell) const {
  const auto after = std::upper_bound(FCondFormatCols.begin(), FCondFormatCols.end(),
                                      std::make_pair(ACell->Col, UINT32_MAX));
  if (after == FCondFormatCols.begin() || std::prev(after)->second < ACell->Col) return {};
  return ACell->ConditionalFormatIndex();
}

std::string TsSpreadOpenDocWriter::CFRangeStart(const TsConditionalFormat& AFormat) const {
  const TsCellRange& r = AFormat.CellRange();
  return UTF8TextToXMLText(FormulaSheetName(AFormat.Worksheet()->Name(), fdOpenDocument)) + "." +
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
  if (formula.front() != '=') formula.insert(0, "=");
  return CFOperandText(AFormat, TVariant(formula));
}

void TsSpreadOpenDocWriter::WriteConditionalStyles() {
  std::unordered_set<int32_t> written;
  for (int32_t k = 0; k < FWorkbook->GetNumConditionalFormats(); ++k) {
    const TsConditionalFormat* format = FWorkbook->GetConditionalFormat(k);
    for (int32_t i = 0; i < format->RulesCount(); ++i) {
      const auto* rule = dynamic_cast<const TsCFCellRule*>(format->GetRule(i));
      if (!rule || !written.insert(rule->FormatIndex).second) continue;
      WriteCellStyle(ConditionalStyleName(rule->FormatIndex),
                     *FWorkbook->GetPointerToCellFormat(rule->FormatIndex), k);
    }
  }
}

void TsSpreadOpenDocWriter::WriteConditionalCellStyles() {
  if (!FHasCondFormats) return;
  std::unordered_set<int64_t> seen;
  std::vector<std::pair<int32_t, int32_t>> styles;  // conditional format, cell format
  for (int32_t k = 0; k < FWorkbook->GetNumConditionalFormats(); ++k) {
    const TsConditionalFormat* format = FWorkbook->GetConditionalFormat(k);
    // Only the cells that exist are visited: a rule over a whole column costs what the column holds,
    // and a cell whose style is known already costs no lookup of the formats over it.
    const auto take = [&](const TCell* ACell) {
      const int64_t number = ConditionalCellStyleNumber(k, ACell->FormatIndex);
      if (seen.contains(number)) return true;
      const std::vector<int32_t> list = ACell->ConditionalFormatIndex();
      if (!list.empty() && list.back() == k) {
        seen.insert(number);
        styles.emplace_back(k, ACell->FormatIndex);
      }
      return true;
    };
    for (const TsCellRange& r : format->CellRanges())
      format->Worksheet()->Cells().VisitRect(std::min(r.Row1, r.Row2), std::min(r.Col1, r.Col2),
                                             std::max(r.Row1, r.Row2), std::max(r.Col1, r.Col2), take);
  }
  for (const auto& [k, f] : styles)
    WriteCellStyle("ce" + IntToStr(ConditionalCellStyleNumber(k, f)), *FWorkbook->GetPointerToCellFormat(f),
                   k);
}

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
    const bool expression = rule->Condition == cfcExpression;
    const std::string operand1 =
        expression ? CFExpressionText(*format, *rule) : CFOperandText(*format, rule->Operand1);
    const std::string operand2 = expression ? std::string() : CFOperandText(*format, rule->Operand2);
    out << "<style:map style:condition=\"" << FillPlaces(pattern, operand1, operand2)
        << "\" style:apply-style-name=\"" << ConditionalStyleName(rule->FormatIndex)
        << "\" style:base-cell-address=\"" << base << "\" />";
  }
}

void TsSpreadOpenDocWriter::WriteConditionalFormats(const TsWorksheet* ASheet) {
  TXMLTextWriter& out = *FOut;
  bool any = false;
  for (int32_t k = 0; k < FWorkbook->GetNumConditionalFormats(); ++k) {
    const TsConditionalFormat* format = FWorkbook->GetConditionalFormat(k);
    if (format->Worksheet() != ASheet) continue;
    // A sheet without rules gets no element.
    if (!any) out << "<calcext:conditional-formats>";
    any = true;
    // Every range, separated by blanks; the base cell of the conditions is the first range's first cell.
    const std::string start = CFRangeStart(*format);
    const std::string sheet = UTF8TextToXMLText(FormulaSheetName(ASheet->Name(), fdOpenDocument)) + ".";
    std::string target;
    for (const TsCellRange& r : format->CellRanges()) {
      if (!target.empty()) target += ' ';
      target += sheet + GetCellString(r.Row1, r.Col1, {rfRelRow, rfRelCol}) + ":" + sheet +
                GetCellString(r.Row2, r.Col2, {rfRelRow, rfRelCol});
    }
    out << "<calcext:conditional-format calcext:target-range-address=\"" << target << "\">";
    const auto number = [&](double AValue) { return FloatToStr(AValue, FPointSettings); };
    const auto kind = [](TsCFValueKind AKind) { return ODSCFValueKindNames[static_cast<size_t>(AKind)]; };
    for (int32_t i = 0; i < format->RulesCount(); ++i) {
      const TsCFRule* rule = format->GetRule(i);
      if (const auto* cell = dynamic_cast<const TsCFCellRule*>(rule)) {
        const bool expression = cell->Condition == cfcExpression;
        const std::string text =
            FillPlaces(ODSCFConditionNames[static_cast<size_t>(cell->Condition)],
                       expression ? CFExpressionText(*format, *cell) : CFOperandText(*format, cell->Operand1),
                       expression ? std::string() : CFOperandText(*format, cell->Operand2));
        if (IsDateCondition(cell->Condition))
          out << "<calcext:date-is calcext:style=\"" << ConditionalStyleName(cell->FormatIndex)
              << "\" calcext:date=\"" << text << "\" />";
        else
          out << "<calcext:condition calcext:apply-style-name=\"" << ConditionalStyleName(cell->FormatIndex)
              << "\" calcext:value=\"" << text << "\" calcext:base-cell-address=\"" << start << "\" />";
      } else if (const auto* bar = dynamic_cast<const TsCFDatabarRule*>(rule)) {
        const std::string color = ColorToHTMLColorStr(bar->BarColor);
        out << "<calcext:data-bar calcext:max-length=\"100\" calcext:negative-color=\"" << color
            << "\" calcext:positive-color=\"" << color << "\" calcext:axis-color=\"#000000\">"
            << "<calcext:formatting-entry calcext:value=\"" << number(bar->StartValue) << "\" calcext:type=\""
            << kind(bar->StartValueKind) << "\" /><calcext:formatting-entry calcext:value=\""
            << number(bar->EndValue) << "\" calcext:type=\"" << kind(bar->EndValueKind)
            << "\" /></calcext:data-bar>";
      } else if (const auto* scale = dynamic_cast<const TsCFColorRangeRule*>(rule)) {
        const auto entry = [&](double AValue, TsCFValueKind AKind, TsColor AColor) {
          out << "<calcext:color-scale-entry calcext:value=\"" << number(AValue) << "\" calcext:type=\""
              << kind(AKind) << "\" calcext:color=\"" << ColorToHTMLColorStr(AColor) << "\" />";
        };
        out << "<calcext:color-scale>";
        entry(scale->StartValue, scale->StartValueKind, scale->StartColor);
        if (scale->ThreeColors) entry(scale->CenterValue, scale->CenterValueKind, scale->CenterColor);
        entry(scale->EndValue, scale->EndValueKind, scale->EndColor);
        out << "</calcext:color-scale>";
      } else if (const auto* icons = dynamic_cast<const TsCFIconSetRule*>(rule)) {
        out << "<calcext:icon-set calcext:icon-set-type=\""
            << ODSCFIconSetNames[static_cast<size_t>(icons->IconSet())] << "\">"
            << "<calcext:formatting-entry calcext:value=\"0\" calcext:type=\"percent\" />";
        for (int32_t t = 0; t + 1 < icons->GetIconCount(); ++t)
          out << "<calcext:formatting-entry calcext:value=\"" << number(icons->Values(t))
              << "\" calcext:type=\"" << kind(icons->ValueKinds(t)) << "\" />";
        out << "</calcext:icon-set>";
      }
    }
    out << "</calcext:conditional-format>";
  }
  if (any) out << "</calcext:conditional-formats>";
}

}  // namespace celvane
