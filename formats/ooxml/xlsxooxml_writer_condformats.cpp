// The conditionalFormatting elements of a worksheet part.
#include <algorithm>
#include <cmath>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_writer.h"
#include "formats/ooxml/xlsxooxml_writer_features.h"
#include "model/dozAddress.h"
#include "model/dozConditionalFormat.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// B2, or B2:D9 for a range of more than one cell.
std::string RangeText(const TsCellRange& ARange) {
  const std::string first = GetCellString(ARange.Row1, ARange.Col1);
  if (ARange.Row1 == ARange.Row2 && ARange.Col1 == ARange.Col2) return first;
  return first + ":" + GetCellString(ARange.Row2, ARange.Col2);
}

// Every range of a format, separated by blanks; the first range comes first,
// as its first cell anchors the rules' relative references.
std::string SqrefText(const TsConditionalFormat& AFormat) {
  std::string text;
  for (const TsCellRange& range : AFormat.CellRanges()) {
    if (!text.empty()) text += ' ';
    text += RangeText(range);
  }
  return text;
}

// The operand as it stands in a formula or attribute. A date is written as its serial number, a
// Boolean as TRUE or FALSE, and a value of another type gives an empty text.
std::string OperandText(const TVariant& AOperand) {
  switch (AOperand.VarType()) {
    case varString:
      return AOperand.AsString();
    case varInteger:
      return IntToStr(AOperand.AsInteger());
    case varDouble:
    case varDate:
      return FloatToShortestStr(AOperand.AsDouble());
    case varBoolean:
      return AOperand.AsBoolean() ? "TRUE" : "FALSE";
    default:
      return {};
  }
}

// A rule of a kind whose one child element has the kind's name and holds
// value objects and colours: the rule and that child are started, and the
// caller writes the children and ends both. AHideValue: the cells show no value.
void StartValueObjectRule(TXMLTextWriter& AOut, const char* AKind, int32_t APriority,
                          bool AHideValue = false) {
  AOut.StartElement("cfRule");
  AOut.Attribute("type", AKind);
  AOut.AttributeInt("priority", APriority);
  AOut.StartElement(AKind);
  if (AHideValue) AOut.AttributeRaw("showValue", "0");
  // After this the child takes no more attributes, so a kind that needs others, such as the icon
  // set, cannot be started here.
  AOut.CloseStartTag();
}

// The text of a rule's operand inside a formula's string literal.
std::string LiteralText(const TVariant& AOperand) {
  // A quotation mark inside a formula literal is written twice, or it would end the literal early:
  // a"b becomes a""b.
  return StringReplaceAll(OperandText(AOperand), "\"", "\"\"");
}

}  // namespace

// Numbers the rules of a sheet downwards across its formats. In the file a lower number wins, so a
// rule that comes later in the list takes precedence. Two formats with 2 and 1 rules get the
// priorities 3, 2 and 1. The sum has to be known before the first rule is written, hence two
// passes over the list with the same test for the worksheet.
void TsOOXMLFeatureWriter::WriteConditionalFormatting(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsConditionalFormatList& list = FWriter.Workbook()->ConditionalFormats();
  int32_t priority = 0;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.GetItem(i)->Worksheet() == AWorksheet) priority += list.GetItem(i)->RulesCount();
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.GetItem(i)->Worksheet() == AWorksheet) WriteConditionalFormat(AOut, *list.GetItem(i), priority);
}

// APriority is shared by the formats of a sheet: it enters as the number for the first rule here
// and leaves as the one for the next format.
void TsOOXMLFeatureWriter::WriteConditionalFormat(TXMLTextWriter& AOut, const TsConditionalFormat& AFormat,
                                                  int32_t& APriority) {
  // A format without rules gets no element. It added nothing to the sum either, so the numbering
  // stays whole.
  if (AFormat.RulesCount() == 0) return;
  AOut.StartElement("conditionalFormatting");
  AOut.Attribute("sqref", SqrefText(AFormat));
  for (int32_t i = 0; i < AFormat.RulesCount(); ++i) {
    const TsCFRule* rule = AFormat.GetRule(i);
    // The rule's class picks the writer. A class that matches none writes nothing, but still uses
    // up its priority below.
    if (const auto* cell = dynamic_cast<const TsCFCellRule*>(rule))
      WriteConditionalFormatCellRule(AOut, *cell, AFormat.CellRange(), APriority);
    else if (const auto* scale = dynamic_cast<const TsCFColorRangeRule*>(rule))
      WriteConditionalFormatColorRangeRule(AOut, *scale, APriority);
    else if (const auto* bar = dynamic_cast<const TsCFDatabarRule*>(rule))
      WriteConditionalFormatDataBarRule(AOut, *bar, APriority);
    else if (const auto* icons = dynamic_cast<const TsCFIconSetRule*>(rule))
      WriteConditionalFormatIconSetRule(AOut, *icons, APriority);
    --APriority;
  }
  AOut.EndElement();
}

// The branches test ranges of TsCFCondition, so they depend on the order of its values; a
// condition added in the middle can fall into the wrong branch or shift the lookups in the name
// and formula tables.
void TsOOXMLFeatureWriter::WriteConditionalFormatCellRule(TXMLTextWriter& AOut, const TsCFCellRule& ARule,
                                                          const TsCellRange& ARange, int32_t APriority) {
  const TsCFCondition c = ARule.Condition;
  const std::vector<int32_t>& dxfs = FWriter.DifferentialFormatIndexList();
  // The file refers to a format by its position in the list of differential formats, not by the
  // workbook's index. With the list 7, 12 a FormatIndex of 12 gives dxfId 1; an index that is not
  // listed gives 0.
  const auto dxf = std::find(dxfs.begin(), dxfs.end(), ARule.FormatIndex);
  // The reference is relative, so a reader shifts it for the other cells of the range.
  const std::string firstCell = GetCellString(ARange.Row1, ARange.Col1, TsRelFlags{rfRelRow, rfRelCol});
  // Formulas are child elements, while the branches below still add attributes to cfRule. They are
  // gathered here and written once the attributes are complete.
  std::vector<std::string> formulas;
  AOut.StartElement("cfRule");
  AOut.Attribute("type", CFTypeNames[c]);
  AOut.AttributeInt("dxfId", dxf == dxfs.end() ? 0 : dxf - dxfs.begin());
  AOut.AttributeInt("priority", APriority);
  const std::string_view op = CFOperatorNames[c];
  // For these conditions the name from CFOperatorNames goes into the timePeriod attribute instead
  // of operator.
  const bool timePeriod = c >= cfcYesterday && c <= cfcNextMonth;
  if (!op.empty() && !timePeriod) AOut.Attribute("operator", op);
  const TFormatSettings& settings = FWriter.PointSeparatorSettings();
  if (c <= cfcNotBetween) {
    formulas.push_back(CFOperandToStr(ARule.Operand1, settings));
    // Only the two conditions with a lower and an upper bound need the second operand.
    if (c == cfcBetween || c == cfcNotBetween) formulas.push_back(CFOperandToStr(ARule.Operand2, settings));
  } else if (c <= cfcBelowEqualAverage) {
    // Just the departures from the defaults are written: a rule without these attributes means
    // above average, with the average itself left out.
    if (c == cfcBelowAverage || c == cfcBelowEqualAverage) AOut.Attribute("aboveAverage", "0");
    if (c == cfcAboveEqualAverage || c == cfcBelowEqualAverage) AOut.Attribute("equalAverage", "1");
    if (ARule.Operand1.IsNumeric() && ARule.Operand1.AsDouble() != 0)
      AOut.AttributeNumber("stdDev", ARule.Operand1.AsDouble());
  } else if (c <= cfcBottomPercent) {
    // As above, a missing attribute means top and a count of items. The rank is rounded to a whole
    // number, and an operand that is not numeric gives 10.
    if (c == cfcBottom || c == cfcBottomPercent) AOut.Attribute("bottom", "1");
    if (c == cfcTopPercent || c == cfcBottomPercent) AOut.Attribute("percent", "1");
    AOut.AttributeInt("rank", ARule.Operand1.IsNumeric() ? std::llround(ARule.Operand1.AsDouble()) : 10);
  } else if (c >= cfcBeginsWith && c <= cfcNotContainsErrors) {
    // The template table starts at cfcBeginsWith, so that value is subtracted to get its position
    // 0. The text sits in a string literal here and needs doubled quotation marks; the text
    // attribute below takes it plain.
    formulas.push_back(Format(CFFormulaTemplates[c - cfcBeginsWith], firstCell, LiteralText(ARule.Operand1)));
    if (c <= cfcNotContainsText) AOut.Attribute("text", OperandText(ARule.Operand1));
  } else if (timePeriod) {
    // Same table and same base as the text conditions, but these templates get the cell alone.
    formulas.push_back(Format(CFFormulaTemplates[c - cfcBeginsWith], firstCell));
    AOut.Attribute("timePeriod", op);
  } else if (c >= cfcLastYear && c <= cfcNextYear) {
    formulas.push_back(Format(CFYearFormulas[c - cfcLastYear], firstCell));
  } else if (c == cfcExpression) {
    std::string text = OperandText(ARule.Operand1);
    // A formula in the file has no leading equals sign: "=A1>5" is written as "A1>5".
    if (!text.empty() && text.front() == '=') text.erase(0, 1);
    formulas.push_back(text);
  }
  for (const std::string& formula : formulas) AOut.TextElement("formula", formula);
  AOut.EndElement();
}

// The value objects come first and the colours after them, each in the order start, centre, end. A
// reader pairs them by position, so both groups must have the same length: two, or three with a
// centre.
void TsOOXMLFeatureWriter::WriteConditionalFormatColorRangeRule(TXMLTextWriter& AOut,
                                                                const TsCFColorRangeRule& ARule,
                                                                int32_t APriority) {
  StartValueObjectRule(AOut, "colorScale", APriority);
  WriteCFValueObject(AOut, ARule.StartValueKind, ARule.StartValue);
  if (ARule.ThreeColors) WriteCFValueObject(AOut, ARule.CenterValueKind, ARule.CenterValue);
  WriteCFValueObject(AOut, ARule.EndValueKind, ARule.EndValue);
  WriteColorElement(AOut, ARule.StartColor);
  if (ARule.ThreeColors) WriteColorElement(AOut, ARule.CenterColor);
  WriteColorElement(AOut, ARule.EndColor);
  AOut.EndElement();
  AOut.EndElement();
}

// A bar has two value objects, for its shortest and longest length, but one colour. The flag is
// turned round, as the helper asks whether to hide the value.
void TsOOXMLFeatureWriter::WriteConditionalFormatDataBarRule(TXMLTextWriter& AOut,
                                                             const TsCFDatabarRule& ARule,
                                                             int32_t APriority) {
  StartValueObjectRule(AOut, "dataBar", APriority, !ARule.ShowValue);
  WriteCFValueObject(AOut, ARule.StartValueKind, ARule.StartValue);
  WriteCFValueObject(AOut, ARule.EndValueKind, ARule.EndValue);
  WriteColorElement(AOut, ARule.BarColor);
  AOut.EndElement();
  AOut.EndElement();
}

// Starts its elements itself instead of through StartValueObjectRule, because the iconSet element
// needs the name of the set and perhaps reverse before its start tag is closed.
void TsOOXMLFeatureWriter::WriteConditionalFormatIconSetRule(TXMLTextWriter& AOut,
                                                             const TsCFIconSetRule& ARule,
                                                             int32_t APriority) {
  AOut.StartElement("cfRule");
  AOut.Attribute("type", "iconSet");
  AOut.AttributeInt("priority", APriority);
  AOut.StartElement("iconSet");
  AOut.Attribute("iconSet", CFIconSetNames[ARule.IconSet()]);
  if (!ARule.ShowValue) AOut.AttributeRaw("showValue", "0");
  if (ARule.Reverse) AOut.AttributeRaw("reverse", "1");
  AOut.CloseStartTag();
  // The rule holds only the limits between icons, one fewer than there are icons, while the file
  // wants one value object per icon. The first icon therefore starts at 0 percent; a set of three
  // adds the limits 0 and 1.
  WriteCFValueObject(AOut, vkPercent, 0);
  for (int32_t i = 0; i < ARule.GetIconCount() - 1; ++i)
    WriteCFValueObject(AOut, ARule.ValueKinds(i), ARule.Values(i));
  AOut.EndElement();
  AOut.EndElement();
}

}  // namespace celvane
