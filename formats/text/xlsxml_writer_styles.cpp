#include <cmath>

#include "formats/text/xlsxml.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"

namespace celvane {

void TsSpreadExcelXMLWriter::WriteStyles(TStream& AStream) {
  FOut += "  <Styles>\r\n";
  for (int32_t i = 0; i < FWorkbook->GetNumCellFormats(); ++i) WriteStyle(AStream, i);
  FOut += "  </Styles>\r\n";
}

void TsSpreadExcelXMLWriter::WriteStyle(TStream&, int32_t AIndex) {
  const TsFont* defaultFont = FWorkbook->GetDefaultFont();
  if (AIndex == 0) {
    FOut +=
        "    <Style ss:ID=\"Default\" ss:Name=\"Normal\">\r\n"
        "      <Alignment ss:Vertical=\"Bottom\" />\r\n"
        "      <Borders />\r\n";
    FOut += Format("      <Font ss:FontName=\"%s\" x:Family=\"Swiss\" ss:Size=\"%d\" ss:Color=\"%s\" />\r\n",
                   defaultFont ? XMLText(defaultFont->FontName) : std::string(),
                   defaultFont ? RoundToInt(defaultFont->Size) : 10,
                   ColorToHTMLColorStr(defaultFont ? defaultFont->Color : 0));
    FOut +=
        "      <Interior />\r\n"
        "      <NumberFormat />\r\n"
        "      <Protection />\r\n"
        "    </Style>\r\n";
    return;
  }
  const TsCellFormat& fmt = *FWorkbook->GetPointerToCellFormat(AIndex);
  const TsUsedFormattingFields used = fmt.UsedFormattingFields;
  FOut += Format("    <Style ss:ID=\"s%d\">\r\n", AIndex + 61);

  std::string align;
  if (used.Contains(uffHorAlign)) {
    static constexpr std::string_view kHor[] = {"",        "Left",        "Center", "Right",
                                                "Justify", "Distributed", "Filled"};
    if (fmt.HorAlignment >= std::size(kHor))
      throw ERoDadovediradWriter("[TsSpreadXMLWriter.WriteStyle] Horizontal alignment cannot be handled.");
    if (fmt.HorAlignment != haDefault)
      align += "ss:Horizontal=\"" + std::string(kHor[fmt.HorAlignment]) + "\" ";
  }
  if (used.Contains(uffVertAlign)) {
    static constexpr std::string_view kVert[] = {"", "Top", "Center", "Bottom"};
    if (fmt.VertAlignment >= std::size(kVert))
      throw ERoDadovediradWriter("[TsSpreadXMLWriter.WriteStyle] Vertical alignment cannot be handled.");
    if (fmt.VertAlignment != vaDefault)
      align += "ss:Vertical=\"" + std::string(kVert[fmt.VertAlignment]) + "\" ";
  }
  if (used.Contains(uffWordWrap)) align += "ss:WrapText=\"1\" ";
  if (used.Contains(uffTextRotation)) {
    if (fmt.TextRotation == rt90DegreeClockwiseRotation)
      align += "ss:Rotate=\"-90\" ";
    else if (fmt.TextRotation == rt90DegreeCounterClockwiseRotation)
      align += "ss:Rotate=\"90\" ";
    else if (fmt.TextRotation == rtStacked)
      align += "ss:VerticalText=\"1\" ";
  }
  FOut += "      <Alignment " + align + " />\r\n";

  if (used.Contains(uffFont)) {
    const TsFont* font = FWorkbook->GetFont(fmt.FontIndex);
    std::string attrs;
    if (font && defaultFont) {
      if (font->FontName != defaultFont->FontName)
        attrs += "ss:FontName=\"" + XMLText(font->FontName) + "\" ";
      if (std::fabs(font->Size - defaultFont->Size) >= 0.001f)
        attrs += FormatWith(FPointSeparatorSettings, "ss:Size=\"%g\" ", font->Size);
      if (font->Color != defaultFont->Color)
        attrs += "ss:Color=\"" + ColorToHTMLColorStr(font->Color) + "\" ";
    }
    if (font) {
      if (font->Style.Contains(fssBold)) attrs += "ss:Bold=\"1\" ";
      if (font->Style.Contains(fssItalic)) attrs += "ss:Italic=\"1\" ";
      if (font->Style.Contains(fssUnderline)) attrs += "ss:Underline=\"Single\" ";
      if (font->Style.Contains(fssStrikeOut)) attrs += "ss:StrikeThrough=\"1\" ";
    }
    if (!attrs.empty()) FOut += "      <Font " + attrs + "/>\r\n";
  }

  if (used.Contains(uffNumberFormat)) {
    if (TsNumFormatParams* params = FWorkbook->GetNumberFormat(fmt.NumberFormatIndex)) {
      params->AllowLocalizedAMPM = false;
      FOut += "      <NumberFormat ss:Format=\"" + XMLText(params->GetNumFormatStr()) + "\"/>\r\n";
    }
  }

  if (used.Contains(uffBackground)) {
    const TsFillPattern& fill = fmt.Background;
    if (fill.Style == fsNoFill) {
      FOut += "      <Interior />\r\n";
    } else if (fill.Style < ExcelXMLFillPatternNames.size()) {
      std::string attrs;
      if (fill.Style == fsSolidFill)
        attrs = "ss:Color=\"" + ColorToHTMLColorStr(fill.FgColor) + "\" ";
      else
        attrs = "ss:Color=\"" + ColorToHTMLColorStr(fill.BgColor) + "\" ss:PatternColor=\"" +
                ColorToHTMLColorStr(fill.FgColor) + "\" ";
      attrs += "ss:Pattern=\"" + std::string(ExcelXMLFillPatternNames[fill.Style]) + "\" ";
      FOut += "      <Interior " + attrs + "/>\r\n";
    }
  }

  if (used.Contains(uffBorder)) {
    std::string lines;
    for (int32_t side = cbNorth; side <= cbDiagDown; ++side) {
      if (!fmt.Border.Contains(static_cast<TsCellBorder>(side))) continue;
      const TsCellBorderStyle& style = fmt.BorderStyles[static_cast<size_t>(side)];
      if (style.LineStyle >= ExcelXMLLineStyleNames.size()) continue;
      const TsExcelXMLLineStyle& names = ExcelXMLLineStyleNames[style.LineStyle];
      lines += "        <Border ss:Position=\"" + std::string(ExcelXMLBorderPositionNames[side]) +
               "\" ss:LineStyle=\"" + std::string(names.LineStyle) + "\"";
      if (style.LineStyle != lsHair) lines += " ss:Weight=\"" + std::string(names.Weight) + "\"";
      lines += " ss:Color=\"" + ColorToHTMLColorStr(style.Color) + "\"/>\r\n";
    }
    if (!lines.empty()) FOut += "      <Borders>\r\n" + lines + "      </Borders>\r\n";
  }

  std::string protection;
  if (!fmt.Protection.Contains(cpLockCell)) protection += "ss:Protected=\"0\" ";
  if (fmt.Protection.Contains(cpHideFormulas)) protection += "x:HideFormula=\"1\" ";
  if (!protection.empty()) FOut += "      <Protection " + protection + "/>\r\n";
  FOut += "    </Style>\r\n";
}

}  // namespace celvane
