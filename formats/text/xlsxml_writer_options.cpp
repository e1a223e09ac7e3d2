/*
 * Writes a worksheet's page and print settings, protection, frozen panes, conditional formats and
 * page breaks as Excel 2003 XML. WriteWorksheetOptions, WriteConditionalFormatting and
 * WritePageBreaks are the entry points; they and their helpers append to the shared writer FOut,
 * so the order of calls is the order of elements in the output. A conditional format is first
 * matched to its sheet, then checked and its ranges joined or split, and finally its rules become
 * Condition elements with R1C1 operands and a CSS style text. Conditional rules and conditions
 * that cannot be expressed are reported to the workbook's error log and left out.
 */
#include "formats/text/textstrings.h"
#include "formats/text/xlsxml.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "model/strings/dozstrings_layout.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// A conditional-format operand as the text of a Value element. A formula is
// written relative to the range's first cell, as the format's formulas are
// meant for every cell of the range.
std::string CFOperandToR1C1(const TVariant& AOperand, TsWorksheet* AWorksheet, const TsCellRange& ARange) {
  // Numbers and dates share a branch, so a date is written as its serial number. A type not listed
  // gives an empty string, which makes the caller leave out the Value element.
  switch (AOperand.VarType()) {
    case varInteger:
    case varDouble:
    case varDate:
      return FloatToStr(AOperand.AsDouble());
    case varBoolean:
      return AOperand.AsBoolean() ? "TRUE" : "FALSE";
    case varString:
      break;
    default:
      return {};
  }
  const std::string& text = AOperand.AsString();
  if (text.empty()) return {};
  // The size test keeps a lone "=" away from the parser; it is handled as plain text further down.
  if (text.size() > 1 && text[0] == '=') {
    try {
      TsSpreadsheetParser parser(AWorksheet, -1, -1);
      parser.SetExpression(fdExcelA1, text);
      // The base cell supplies just a position, from which relative references are counted. With a
      // range starting at B2, a relative reference to A2 becomes RC[-1].
      TCell base;
      InitCellAt(ARange.Row1, ARange.Col1, base);
      return UTF8TextToXMLText(parser.GetR1C1Expression(&base));
    } catch (const std::exception&) {
      // A formula the parser rejects does not stop the export. It is logged, and its A1 text is
      // written escaped and unconverted, with the '=' still in front.
      AWorksheet->Workbook()->AddErrorMsgFmt(rsXMLCFExpressionError, text);
      return UTF8TextToXMLText(text);
    }
  }
  // Text that parses as a cell address is taken as a reference to that cell, not as a text
  // constant. Anything else is quoted, so that it stands as a string in the condition.
  uint32_t row, col;
  if (ParseCellString(text, row, col)) return GetCellString_R1C1(row, col, {}, 0, 0);
  return UTF8TextToXMLText(EnsureQuoted(text));
}

// What the error log calls a rule or a condition that Excel 2003 XML cannot hold.
std::string_view RuleKindWords(const TsCFRule* ARule) {
  // The class is found at run time, since the rule arrives as a base pointer.
  // WriteConditionalFormat asks this just for rules that are not cell rules.
  if (dynamic_cast<const TsCFColorRangeRule*>(ARule)) return "with a color range";
  if (dynamic_cast<const TsCFDatabarRule*>(ARule)) return "with data bars";
  if (dynamic_cast<const TsCFIconSetRule*>(ARule)) return "with icons";
  return "of this kind";
}

// Called for conditions whose template entry is empty. The default answers "bottom percent" for
// whatever is not listed, so another condition with an empty entry needs its own case here.
std::string_view UnsupportedConditionName(TsCFCondition ACondition) {
  switch (ACondition) {
    case cfcTop:
      return "top values";
    case cfcBottom:
      return "bottom values";
    case cfcTopPercent:
      return "top percent";
    default:
      return "bottom percent";
  }
}

}  // namespace

// The helpers write straight into the element that is open at the time, so each call has to stay
// between the opening and closing tags around it. Sheet options are written when they depart from
// the plain state: hidden, selected, no grid lines, no headings.
void TsSpreadExcelXMLWriter::WriteWorksheetOptions(TStream&, TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  const TsWorksheetProtections protection = AWorksheet->Protection();
  const TsSheetOptions options = AWorksheet->Options();
  TXMLTextWriter& out = *FOut;
  // The default namespace declared here covers the unprefixed child elements written by the
  // helpers, down to the closing tag.
  out << "    <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\r\n";
  WritePageSetup(AWorksheet);
  if (layout.Options().Contains(poFitPages)) out << "      <FitToPage/>\r\n";
  out << "      <Print>\r\n";
  WritePrint(AWorksheet);
  // WritePrint leaves its last line unfinished, so the line break before the closing tag is
  // supplied here.
  out << "\r\n      </Print>\r\n";
  if (options.Contains(soHidden)) out << "      <Visible>SheetHidden</Visible>\r\n";
  if (FWorkbook->ActiveWorksheet() == AWorksheet) out << "      <Selected/>\r\n";
  static constexpr struct {
    TsWorksheetProtection Item;
    std::string_view Line;
  } kAllow[] = {{spFormatCells, "        <AllowFormatCells/>\r\n"},
                {spFormatColumns, "        <AllowSizeCols/>\r\n"},
                {spFormatRows, "        <AllowSizeRows/>\r\n"},
                {spDeleteColumns, "        <AllowDeleteCols/>\r\n"},
                {spDeleteRows, "        <AllowDeleteRows/>\r\n"},
                {spInsertColumns, "        <AllowInsertCols/>\r\n"},
                {spInsertHyperlinks, "        <AllowInsertHyperlinks/>\r\n"},
                {spInsertRows, "        <AllowInsertRows/>\r\n"},
                {spSort, "        <AllowSort/>\r\n"}};
  // The protection set names what is forbidden while the elements name what is allowed, hence the
  // negation. A sheet with spSort in its set gets no AllowSort line; one without it does.
  for (const auto& a : kAllow)
    if (!protection.Contains(a.Item)) out << a.Line;
  // The selection rule is the element's text, which is how it is read back.
  if (protection.Contains(spSelectUnlockedCells))
    out << "      <EnableSelection>NoSelection</EnableSelection>\r\n";
  else if (protection.Contains(spSelectLockedCells))
    out << "      <EnableSelection>UnlockedCells</EnableSelection>\r\n";
  // Both values are written out even when False. Objects follow their own protection item, while
  // scenarios follow the protection of the sheet as a whole.
  out << "      <ProtectObjects>" << (protection.Contains(spObjects) ? "True" : "False")
      << "</ProtectObjects>\r\n      <ProtectScenarios>" << (AWorksheet->IsProtected() ? "True" : "False")
      << "</ProtectScenarios>\r\n";
  WriteFrozenPanes(AWorksheet);
  if (!options.Contains(soShowGridLines)) out << "      <DoNotDisplayGridlines/>\r\n";
  if (!options.Contains(soShowHeaders)) out << "      <DoNotDisplayHeadings/>\r\n";
  out << "    </WorksheetOptions>\r\n";
}

void TsSpreadExcelXMLWriter::WritePageSetup(TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  *FOut << "      <PageSetup>\r\n";
  WriteLayout(AWorksheet);
  WriteHeaderFooter("Header", layout.HeaderMargin(), layout.GetHeaders(1));
  WriteHeaderFooter("Footer", layout.FooterMargin(), layout.GetFooters(1));
  WritePageMargins(AWorksheet);
  *FOut << "      </PageSetup>\r\n";
}

void TsSpreadExcelXMLWriter::WriteLayout(TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  *FOut << "        ";
  FOut->StartElement("Layout");
  // A default namespace does not apply to attributes in XML, so they carry the x: prefix, which an
  // enclosing element must have bound. Portrait and uncentred pages write no attribute.
  if (layout.Orientation() == spoLandscape) FOut->AttributeRaw("x:Orientation", "Landscape");
  if (layout.Options().Contains(poHorCentered)) FOut->AttributeRaw("x:CenterHorizontal", "1");
  if (layout.Options().Contains(poVertCentered)) FOut->AttributeRaw("x:CenterVertical", "1");
  // The number is written on request of the option alone; without it a stored start page number
  // has no effect on the output.
  if (layout.Options().Contains(poUseStartPageNumber))
    FOut->AttributeInt("x:StartPageNumber", layout.StartPageNumber());
  FOut->EndTightElement();
  *FOut << "\r\n";
}

void TsSpreadExcelXMLWriter::WriteHeaderFooter(std::string_view AElement, double AMargin,
                                               const std::string& AText) {
  *FOut << "        ";
  FOut->StartElement(AElement);
  // The margin is held in millimetres and written in inches: 12.7 becomes "0.5".
  // FPointSeparatorSettings keeps the decimal separator a point whatever the user's locale.
  FOut->AttributeRaw("x:Margin", TsWriterText(FormatWith(FPointSeparatorSettings, "%g", MMToIn(AMargin))));
  if (!AText.empty()) FOut->Attribute("x:Data", AText);
  FOut->EndTightElement();
  *FOut << "\r\n";
}

void TsSpreadExcelXMLWriter::WritePageMargins(TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  // "%g" keeps six significant digits and drops trailing zeros, so 25.4 mm gives "1" and 20 mm
  // gives "0.787402".
  const auto inches = [&](double AMillimetres) {
    return FormatWith(FPointSeparatorSettings, "%g", MMToIn(AMillimetres));
  };
  *FOut << "        ";
  FOut->StartElement("PageMargins");
  FOut->AttributeRaw("x:Bottom", TsWriterText(inches(layout.BottomMargin())));
  FOut->AttributeRaw("x:Left", TsWriterText(inches(layout.LeftMargin())));
  FOut->AttributeRaw("x:Right", TsWriterText(inches(layout.RightMargin())));
  FOut->AttributeRaw("x:Top", TsWriterText(inches(layout.TopMargin())));
  FOut->EndTightElement();
  *FOut << "\r\n";
}

// Items after the first begin with a line break instead of ending with one, so optional ones can
// be skipped without leaving gaps. Whatever is added here should follow the same pattern.
void TsSpreadExcelXMLWriter::WritePrint(TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  // The paper is identified by its dimensions, as the layout is asked for width and height and not
  // for a code. A result of zero or less means no code was found, and then just the switches are
  // written.
  const int32_t paper = FindPaperSizeCode(layout.PageWidth(), layout.PageHeight());
  if (paper <= 0) {
    WritePrintFlags(layout.Options());
    return;
  }
  TXMLTextWriter& out = *FOut;
  out << "        <ValidPrinterInfo/>\r\n        ";
  out.TextElement("PaperSizeIndex", IntToStr(paper));
  // A factor of 100 is left out, as it means no scaling.
  if (layout.ScalingFactor() != 100) {
    out << "\r\n        ";
    out.TextElement("Scale", IntToStr(layout.ScalingFactor()));
  }
  out << "\r\n        <VerticalResolution>0</VerticalResolution>";
  if (layout.FitHeightToPages() > 1) {
    out << "\r\n        ";
    out.TextElement("FitHeight", IntToStr(layout.FitHeightToPages()));
  }
  if (layout.FitWidthToPages() > 1) {
    out << "\r\n        ";
    out.TextElement("FitWidth", IntToStr(layout.FitWidthToPages()));
  }
  WritePrintFlags(layout.Options());
}

// The switches of the page setup, as the reader takes them back.
void TsSpreadExcelXMLWriter::WritePrintFlags(TsPrintOptions AOptions) {
  TXMLTextWriter& out = *FOut;
  for (const TsExcelXMLPrintFlag& f : ExcelXMLPrintFlags)
    if (AOptions.Contains(f.Option)) out << "\r\n        <" << f.Name << "/>";
  // The element holds a single choice, so comments at the end win when both options are set.
  if (AOptions.Contains(poCommentsAtEnd) || AOptions.Contains(poPrintCellComments)) {
    out << "\r\n        ";
    out.TextElement("CommentsLayout", AOptions.Contains(poCommentsAtEnd) ? "SheetEnd" : "InPlace");
  }
}

// The column and row counts are independent: either one may be zero, and its split is then
// omitted.
void TsSpreadExcelXMLWriter::WriteFrozenPanes(TsWorksheet* AWorksheet) {
  if (!AWorksheet->Options().Contains(soHasFrozenPanes)) return;
  TXMLTextWriter& out = *FOut;
  const int32_t cols = AWorksheet->FrozenCols();
  const int32_t rows = AWorksheet->FrozenRows();
  out << "      <FreezePanes/>\r\n      <FrozenNoSplit/>\r\n";
  if (cols > 0) {
    out << "      <SplitVertical>1</SplitVertical>\r\n      ";
    out.TextElement("LeftColumnRightPane", IntToStr(cols));
    out << "\r\n";
  }
  if (rows > 0) {
    out << "      <SplitHorizontal>1</SplitHorizontal>\r\n      ";
    out.TextElement("TopRowBottomPane", IntToStr(rows));
    out << "\r\n";
  }
  // The active pane is the one that scrolls in the directions that are frozen: 0 with both columns
  // and rows, 1 with columns alone, 2 with rows alone, 3 with neither. Two frozen columns and no
  // rows give LeftColumnRightPane 2 and ActivePane 1.
  const int32_t pane = cols > 0 && rows > 0 ? 0 : cols > 0 ? 1 : rows > 0 ? 2 : 3;
  out << "      ";
  out.TextElement("ActivePane", IntToStr(pane));
  out << "\r\n";
}

void TsSpreadExcelXMLWriter::WriteConditionalFormatting(TStream& AStream, TsWorksheet* AWorksheet) {
  // Conditional formats are kept in one list for the whole workbook, so the sheet's own are picked
  // by comparing worksheet pointers. They are written in list order.
  for (int32_t i = 0; i < FWorkbook->GetNumConditionalFormats(); ++i) {
    const TsConditionalFormat* cf = FWorkbook->GetConditionalFormat(i);
    if (cf->Worksheet() == AWorksheet) WriteConditionalFormat(AStream, AWorksheet, *cf);
  }
}

void TsSpreadExcelXMLWriter::WriteConditionalFormat(TStream&, TsWorksheet* AWorksheet,
                                                    const TsConditionalFormat& AFormat) {
  // A format is written whole or not at all. The loop runs on after the first unsupported rule so
  // that each of them gets its own log entry before the format is dropped.
  bool supported = true;
  for (int32_t i = 0; i < AFormat.RulesCount(); ++i) {
    const TsCFRule* rule = AFormat.GetRule(i);
    if (dynamic_cast<const TsCFCellRule*>(rule)) continue;
    FWorkbook->AddErrorMsgFmt(rsXMLCFRuleNotSupported, RuleKindWords(rule));
    supported = false;
  }
  if (!supported) return;
  const TsCellRangeArray& ranges = AFormat.CellRanges();
  const auto rangeText = [](const TsCellRange& ARange) {
    return GetCellRangeString_R1C1(ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2, {}, 0, 0);
  };
  // A Range element lists several ranges, and the relative references of R1C1
  // operands hold for every cell of them; only the rules whose formula names
  // the range itself (duplicates, averages) need one element per range.
  bool namesRange = false;
  for (int32_t i = 0; i < AFormat.RulesCount(); ++i) {
    // The static_cast relies on the loop above: a format with a rule of another class has already
    // returned.
    const auto* rule = static_cast<const TsCFCellRule*>(AFormat.GetRule(i));
    // "%2:s" is the template's slot for the third argument of Format, counted from 0, which is the
    // range text passed in WriteConditionalFormatElement.
    namesRange =
        namesRange || ExcelXMLConditionTemplates[rule->Condition].find("%2:s") != std::string_view::npos;
  }
  // One rule that names the range splits the entire format, its other rules included. Three ranges
  // then give three ConditionalFormatting elements holding the same rules, and one log entry.
  if (namesRange && ranges.size() > 1) {
    FWorkbook->AddErrorMsgFmt(rsCFSplitPerRange, static_cast<int64_t>(ranges.size()), rsExcelXMLName);
    for (const TsCellRange& range : ranges)
      WriteConditionalFormatElement(AWorksheet, AFormat, rangeText(range));
    return;
  }
  std::string list;
  // The separator is added just when the list already has text, so a single range carries no
  // comma.
  for (const TsCellRange& range : ranges) list += (list.empty() ? "" : ",") + rangeText(range);
  WriteConditionalFormatElement(AWorksheet, AFormat, list);
}

// ARange is the finished R1C1 text, either one range or a comma-separated list. It fills the Range
// element and the range slot of the templates. The rules must all be TsCFCellRule, which the
// caller has checked.
void TsSpreadExcelXMLWriter::WriteConditionalFormatElement(TsWorksheet* AWorksheet,
                                                           const TsConditionalFormat& AFormat,
                                                           const std::string& ARange) {
  // Operands are written relative to the format's first cell, which anchors them.
  const TsCellRange& r = AFormat.CellRange();
  const std::string& range = ARange;
  TXMLTextWriter& out = *FOut;
  out << "    <ConditionalFormatting xmlns=\"urn:schemas-microsoft-com:office:excel\">\r\n      <Range>"
      << range << "</Range>";
  for (int32_t i = 0; i < AFormat.RulesCount(); ++i) {
    const auto* rule = static_cast<const TsCFCellRule*>(AFormat.GetRule(i));
    // The table is indexed by the condition and its entries come in three forms: empty for
    // unsupported, a leading '@' for a formula template, and otherwise the text of the Qualifier
    // element.
    const std::string_view entry = ExcelXMLConditionTemplates[rule->Condition];
    // Just this condition is skipped, unlike an unsupported rule class, which drops the format.
    // The check also has to come before entry[0] is read.
    if (entry.empty()) {
      FWorkbook->AddErrorMsgFmt(rsXMLCFConditionNotSupported, UnsupportedConditionName(rule->Condition));
      continue;
    }
    std::string op1, op2;
    // An expression must reach CFOperandToR1C1 with a leading '=', or it would be quoted as text.
    // "A1>5" is turned into "=A1>5" first; a number 5 becomes "5", then "=5". An empty operand
    // stays empty and writes no Value1.
    if (rule->Condition == cfcExpression) {
      std::string text = rule->Operand1.IsString() ? rule->Operand1.AsString()
                                                   : CFOperandToR1C1(rule->Operand1, AWorksheet, r);
      if (!text.empty() && text[0] != '=') text.insert(0, 1, '=');
      op1 = CFOperandToR1C1(TVariant(text), AWorksheet, r);
    } else {
      op1 = CFOperandToR1C1(rule->Operand1, AWorksheet, r);
      op2 = CFOperandToR1C1(rule->Operand2, AWorksheet, r);
    }
    std::string qualifier(entry);
    if (entry[0] == '@') {
      const std::string_view tmpl = entry.substr(1);
      // A bare "@" keeps the operand as the formula. With text after it, the operands and the
      // range are put into the template, and the result takes the place of op1.
      op1 = tmpl.empty() ? op1 : Format(tmpl, op1, op2, range);
      // A formula condition has no Qualifier element, and the empty string suppresses it below.
      qualifier.clear();
    }
    // The operands come escaped for element text.
    out << "\r\n      <Condition>";
    if (!qualifier.empty()) out << "\r\n        <Qualifier>" << qualifier << "</Qualifier>";
    if (!op1.empty()) out << "\r\n        <Value1>" << op1 << "</Value1>";
    if ((rule->Condition == cfcBetween || rule->Condition == cfcNotBetween) && !op2.empty())
      out << "\r\n        <Value2>" << op2 << "</Value2>";
    const TsCellFormat fmt = FWorkbook->GetCellFormat(rule->FormatIndex);
    // Each part is empty or ends in ';', so the three can be joined in any combination. The last
    // ';' is removed before writing, and no Format element appears when all are empty.
    std::string style = GetCFBackgroundStyle(fmt) + GetCFBorderStyle(fmt) + GetCFFontStyle(fmt);
    if (!style.empty()) {
      if (style.back() == ';') style.pop_back();
      out << "\r\n        ";
      out.StartElement("Format");
      out.Attribute("Style", style);
      out.EndTightElement();
    }
    out << "\r\n      </Condition>";
  }
  out << "\r\n    </ConditionalFormatting>\r\n";
}

std::string TsSpreadExcelXMLWriter::GetCFBackgroundStyle(const TsCellFormat& AFormat) const {
  if (!AFormat.UsedFormattingFields.Contains(uffBackground)) return {};
  const TsFillPattern& fill = AFormat.Background;
  if (fill.Style == fsSolidFill) return "background:" + ColorToHTMLColorStr(fill.BgColor) + ";";
  // The style indexes the name table, so a value beyond its end is treated as no fill.
  if (fill.Style == fsNoFill || fill.Style >= CSSFillPatternNames.size()) return {};
  return "background:" + ColorToHTMLColorStr(fill.BgColor) +
         ";mso-pattern:" + std::string(CSSFillPatternNames[fill.Style]) + " " +
         ColorToHTMLColorStr(fill.FgColor) + ";";
}

std::string TsSpreadExcelXMLWriter::GetCFBorderStyle(const TsCellFormat& AFormat) const {
  if (!AFormat.UsedFormattingFields.Contains(uffBorder)) return {};
  const auto css = [](const TsCellBorderStyle& AStyle) {
    // A line style beyond the table falls back to its first entry, so the side still gets a
    // border.
    const size_t line = AStyle.LineStyle < CSSLineStyleNames.size() ? AStyle.LineStyle : 0;
    return std::string(CSSLineStyleNames[line]) + " " + ColorToHTMLColorStr(AStyle.Color);
  };
  const TsCellBorders outer{cbNorth, cbWest, cbEast, cbSouth};
  const TsCellBorderStyle& top = AFormat.BorderStyles[cbNorth];
  // The short form needs exactly the four outer sides, with line style and colour equal to those
  // of the top. A missing side or an additional diagonal leads to the side by side form, which
  // leaves diagonals out.
  bool same = AFormat.Border == outer;
  for (const TsCellBorder side : {cbWest, cbEast, cbSouth}) {
    const TsCellBorderStyle& s = AFormat.BorderStyles[side];
    same = same && s.LineStyle == top.LineStyle && s.Color == top.Color;
  }
  if (same) return "border:0.5pt " + css(top) + ";";
  std::string result;
  for (const TsCellBorder side : {cbNorth, cbWest, cbEast, cbSouth})
    if (AFormat.Border.Contains(side))
      result += "border-" + LowerCase(ExcelXMLBorderPositionNames[side]) + ":0.5pt " +
                css(AFormat.BorderStyles[side]) + ";";
  return result;
}

std::string TsSpreadExcelXMLWriter::GetCFFontStyle(const TsCellFormat& AFormat) const {
  if (!AFormat.UsedFormattingFields.Contains(uffFont)) return {};
  const TsFont* font = FWorkbook->GetFont(AFormat.FontIndex);
  if (!font) return {};
  std::string result;
  // Italic, bold, strikeout and a defined colour are carried over; the font's name, size and
  // underline are not.
  if (font->Style.Contains(fssItalic)) result += "font-style:italic;";
  if (font->Style.Contains(fssBold)) result += "font-weight:700;";
  if (font->Style.Contains(fssStrikeOut)) result += "text-line-through:single;";
  if (font->Color != scNotDefined) result += "color:" + ColorToHTMLColorStr(font->Color) + ";";
  return result;
}

void TsSpreadExcelXMLWriter::WritePageBreaks(TStream&, TsWorksheet* AWorksheet) {
  // The breaks are collected as text first, because the enclosing elements may be opened only once
  // it is known that there is something to put in them.
  std::string cols, rows;
  const TsColRecords& colRecords = AWorksheet->Cols();
  for (int32_t i = 0; i < colRecords.Count(); ++i) {
    const TCol* c = colRecords.Items(i);
    if (c->Options.Contains(croPageBreak))
      cols += "        <ColBreak>\r\n          <Column>" + std::to_string(c->Col) +
              "</Column>\r\n        </ColBreak>\r\n";
  }
  const TsRowRecords& rowRecords = AWorksheet->Rows();
  for (int32_t i = 0; i < rowRecords.Count(); ++i) {
    const TRow* r = rowRecords.Items(i);
    if (r->Options.Contains(croPageBreak))
      rows += "        <RowBreak>\r\n          <Row>" + std::to_string(r->Row) +
              "</Row>\r\n        </RowBreak>\r\n";
  }
  if (cols.empty() && rows.empty()) return;
  *FOut << "    <PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\">\r\n";
  // Columns come before rows, and a group without breaks is omitted together with its tags.
  if (!cols.empty()) *FOut << "      <ColBreaks>\r\n" + cols + "      </ColBreaks>\r\n";
  if (!rows.empty()) *FOut << "      <RowBreaks>\r\n" + rows + "      </RowBreaks>\r\n";
  *FOut << "    </PageBreaks>\r\n";
}

}  // namespace celvane
