/*
 * Writes the workbook's cell formats as the Styles block of Excel 2003 XML, one Style element per
 * format, identified by its index. Format 0 becomes the fixed "Default" style, and the others pass
 * through a chain of helpers, one per child element, that append to the shared writer FOut between
 * the style's start and end tags. Most helpers first test whether the format uses their field and
 * write nothing if it does not, so a style mainly holds what was set explicitly.
 */
#include <cmath>

#include "formats/text/textstrings.h"
#include "formats/text/xlsxml.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"

namespace celvane {

void TsSpreadExcelXMLWriter::WriteStyles(TStream& AStream) {
  *FOut << "  <Styles>\r\n";
  for (int32_t i = 0; i < FWorkbook->GetNumCellFormats(); ++i) WriteStyle(AStream, i);
  *FOut << "  </Styles>\r\n";
}

void TsSpreadExcelXMLWriter::WriteStyle(TStream&, int32_t AIndex) {
  // Of the default style just the font comes from the workbook; the other children are written as
  // constants, whatever format 0 itself holds.
  if (AIndex == 0) {
    WriteDefaultStyle();
    return;
  }
  const TsCellFormat& fmt = *FWorkbook->GetPointerToCellFormat(AIndex);
  *FOut << "    ";
  FOut->StartElement("Style");
  WriteStyleID("ss:ID", AIndex);
  // The start tag has to be closed before the helpers run, as they write child elements and no
  // further attributes of Style.
  FOut->CloseStartTag();
  *FOut << "\r\n";
  WriteStyleAlignment(fmt);
  WriteStyleFont(fmt);
  WriteStyleNumberFormat(fmt);
  WriteStyleInterior(fmt);
  WriteStyleBorders(fmt);
  WriteStyleProtection(fmt);
  *FOut << "    ";
  FOut->EndElement();
  *FOut << "\r\n";
}

void TsSpreadExcelXMLWriter::WriteDefaultStyle() {
  const TsFont* font = FWorkbook->GetDefaultFont();
  *FOut << "    <Style ss:ID=\"Default\" ss:Name=\"Normal\">\r\n"
           "      <Alignment ss:Vertical=\"Bottom\" />\r\n"
           "      <Borders />\r\n      ";
  FOut->StartElement("Font");
  // Without a default font the style still gets a complete Font element: an empty name, size 10
  // and colour value 0.
  FOut->Attribute("ss:FontName", font ? font->FontName : std::string());
  FOut->AttributeRaw("x:Family", "Swiss");
  FOut->AttributeInt("ss:Size", font ? RoundToInt(font->Size) : 10);
  FOut->AttributeRaw("ss:Color", TsWriterText(ColorToHTMLColorStr(font ? font->Color : 0)));
  FOut->EndElement();
  *FOut << "\r\n"
           "      <Interior />\r\n"
           "      <NumberFormat />\r\n"
           "      <Protection />\r\n"
           "    </Style>\r\n";
}

// Written for every style, with the attributes that apply.
void TsSpreadExcelXMLWriter::WriteStyleAlignment(const TsCellFormat& AFormat) {
  const TsUsedFormattingFields used = AFormat.UsedFormattingFields;
  *FOut << "      ";
  FOut->StartElement("Alignment");
  if (used.Contains(uffHorAlign)) {
    // The table is indexed by the enum value, so its order must match the declaration of the
    // alignments. The first entry stands for the default and is not written.
    static constexpr std::string_view kHor[] = {"",        "Left",        "Center", "Right",
                                                "Justify", "Distributed", "Filled"};
    // A value past the table raises an exception instead of reading beyond it. Nothing here
    // catches it, so it ends the writing with the Style element still open.
    if (AFormat.HorAlignment >= std::size(kHor)) throw ERoDadovediradWriter(rsXMLHorAlignmentUnknown);
    if (AFormat.HorAlignment != haDefault)
      FOut->AttributeRaw("ss:Horizontal", TsWriterText(kHor[AFormat.HorAlignment]));
  }
  if (used.Contains(uffVertAlign)) {
    static constexpr std::string_view kVert[] = {"", "Top", "Center", "Bottom"};
    if (AFormat.VertAlignment >= std::size(kVert)) throw ERoDadovediradWriter(rsXMLVertAlignmentUnknown);
    if (AFormat.VertAlignment != vaDefault)
      FOut->AttributeRaw("ss:Vertical", TsWriterText(kVert[AFormat.VertAlignment]));
  }
  if (used.Contains(uffWordWrap)) FOut->AttributeRaw("ss:WrapText", "1");
  // Rotation is counted counterclockwise, so a clockwise quarter turn is "-90". Stacked text is no
  // angle and has its own attribute; other values write nothing.
  if (used.Contains(uffTextRotation)) {
    if (AFormat.TextRotation == rt90DegreeClockwiseRotation)
      FOut->AttributeRaw("ss:Rotate", "-90");
    else if (AFormat.TextRotation == rt90DegreeCounterClockwiseRotation)
      FOut->AttributeRaw("ss:Rotate", "90");
    else if (AFormat.TextRotation == rtStacked)
      FOut->AttributeRaw("ss:VerticalText", "1");
  }
  FOut->EndElement();
  *FOut << "\r\n";
}

// What differs from the default font; nothing when nothing does.
void TsSpreadExcelXMLWriter::WriteStyleFont(const TsCellFormat& AFormat) {
  if (!AFormat.UsedFormattingFields.Contains(uffFont)) return;
  const TsFont* font = FWorkbook->GetFont(AFormat.FontIndex);
  if (!font) return;
  const TsFont* defaultFont = FWorkbook->GetDefaultFont();
  // Without a default font these three comparisons are all false, and just the style switches
  // below can be written.
  const bool otherName = defaultFont && font->FontName != defaultFont->FontName;
  // Sizes are floating-point numbers, so a difference under 0.001 counts as equal.
  const bool otherSize = defaultFont && std::fabs(font->Size - defaultFont->Size) >= 0.001f;
  const bool otherColor = defaultFont && font->Color != defaultFont->Color;
  // The intersection keeps the four styles that have an attribute here. They are written whenever
  // the font has them, without comparing them with the default font, so a bold cell is marked bold
  // even if the default is bold too.
  const TsFontStyles styles = font->Style * TsFontStyles{fssBold, fssItalic, fssUnderline, fssStrikeOut};
  if (!otherName && !otherSize && !otherColor && styles.ToOrdinal() == 0) return;
  *FOut << "      ";
  FOut->StartElement("Font");
  if (otherName) FOut->Attribute("ss:FontName", font->FontName);
  if (otherSize)
    FOut->AttributeRaw("ss:Size", TsWriterText(FormatWith(FPointSeparatorSettings, "%g", font->Size)));
  if (otherColor) FOut->AttributeRaw("ss:Color", TsWriterText(ColorToHTMLColorStr(font->Color)));
  if (styles.Contains(fssBold)) FOut->AttributeRaw("ss:Bold", "1");
  if (styles.Contains(fssItalic)) FOut->AttributeRaw("ss:Italic", "1");
  if (styles.Contains(fssUnderline)) FOut->AttributeRaw("ss:Underline", "Single");
  if (styles.Contains(fssStrikeOut)) FOut->AttributeRaw("ss:StrikeThrough", "1");
  FOut->EndElement();
  *FOut << "\r\n";
}

void TsSpreadExcelXMLWriter::WriteStyleNumberFormat(const TsCellFormat& AFormat) {
  if (!AFormat.UsedFormattingFields.Contains(uffNumberFormat)) return;
  TsNumFormatParams* params = FWorkbook->GetNumberFormat(AFormat.NumberFormatIndex);
  if (!params) return;
  // The flag is cleared before the format string is requested below. It is changed through the
  // pointer the workbook returned and is not restored afterwards.
  params->AllowLocalizedAMPM = false;
  *FOut << "      ";
  FOut->StartElement("NumberFormat");
  FOut->Attribute("ss:Format", params->GetNumFormatStr());
  FOut->EndTightElement();
  *FOut << "\r\n";
}

void TsSpreadExcelXMLWriter::WriteStyleInterior(const TsCellFormat& AFormat) {
  if (!AFormat.UsedFormattingFields.Contains(uffBackground)) return;
  const TsFillPattern& fill = AFormat.Background;
  // A style with no name in the table writes no Interior at all, while fsNoFill passes and gives
  // an element without attributes.
  if (fill.Style != fsNoFill && fill.Style >= ExcelXMLFillPatternNames.size()) return;
  *FOut << "      ";
  FOut->StartElement("Interior");
  // A solid fill shows its foreground colour as ss:Color. With a pattern, ss:Color is the
  // background and the foreground moves to ss:PatternColor.
  if (fill.Style == fsSolidFill) {
    FOut->AttributeRaw("ss:Color", TsWriterText(ColorToHTMLColorStr(fill.FgColor)));
  } else if (fill.Style != fsNoFill) {
    FOut->AttributeRaw("ss:Color", TsWriterText(ColorToHTMLColorStr(fill.BgColor)));
    FOut->AttributeRaw("ss:PatternColor", TsWriterText(ColorToHTMLColorStr(fill.FgColor)));
  }
  if (fill.Style != fsNoFill)
    FOut->AttributeRaw("ss:Pattern", TsWriterText(ExcelXMLFillPatternNames[fill.Style]));
  FOut->EndElement();
  *FOut << "\r\n";
}

void TsSpreadExcelXMLWriter::WriteStyleBorders(const TsCellFormat& AFormat) {
  if (!AFormat.UsedFormattingFields.Contains(uffBorder)) return;
  // A side counts if it is switched on and its line style has an entry in the name table; the
  // second test guards the lookup in the loop below.
  const auto written = [&](int32_t ASide) {
    return AFormat.Border.Contains(static_cast<TsCellBorder>(ASide)) &&
           AFormat.BorderStyles[static_cast<size_t>(ASide)].LineStyle < ExcelXMLLineStyleNames.size();
  };
  bool any = false;
  // Looks at the sides once before writing, so that no empty Borders element is opened. Both loops
  // need the enum values from cbNorth to cbDiagDown to be consecutive, and they include the
  // diagonals.
  for (int32_t side = cbNorth; side <= cbDiagDown; ++side) any = any || written(side);
  if (!any) return;
  *FOut << "      <Borders>\r\n";
  for (int32_t side = cbNorth; side <= cbDiagDown; ++side) {
    if (!written(side)) continue;
    const TsCellBorderStyle& style = AFormat.BorderStyles[static_cast<size_t>(side)];
    const TsExcelXMLLineStyle& names = ExcelXMLLineStyleNames[style.LineStyle];
    *FOut << "        ";
    FOut->StartElement("Border");
    FOut->AttributeRaw("ss:Position", TsWriterText(ExcelXMLBorderPositionNames[side]));
    FOut->AttributeRaw("ss:LineStyle", TsWriterText(names.LineStyle));
    // A hair line is written without a weight; the other styles take theirs from the table.
    if (style.LineStyle != lsHair) FOut->AttributeRaw("ss:Weight", TsWriterText(names.Weight));
    FOut->AttributeRaw("ss:Color", TsWriterText(ColorToHTMLColorStr(style.Color)));
    FOut->EndTightElement();
    *FOut << "\r\n";
  }
  *FOut << "      </Borders>\r\n";
}

void TsSpreadExcelXMLWriter::WriteStyleProtection(const TsCellFormat& AFormat) {
  // Cells are locked and their formulas visible unless told otherwise, so just departures from
  // that are written. This helper tests no used-field flag: an empty protection set means unlocked
  // and gives ss:Protected="0".
  const bool unlocked = !AFormat.Protection.Contains(cpLockCell);
  const bool hidden = AFormat.Protection.Contains(cpHideFormulas);
  if (!unlocked && !hidden) return;
  *FOut << "      ";
  FOut->StartElement("Protection");
  if (unlocked) FOut->AttributeRaw("ss:Protected", "0");
  if (hidden) FOut->AttributeRaw("x:HideFormula", "1");
  FOut->EndElement();
  *FOut << "\r\n";
}

}  // namespace celvane
