/*
 * Writes the fonts and the styles of the package: font faces, the default cell style, the number
 * styles and one cell style for each cell format. The styles are tied together by name: a cell
 * style has "Default" as its parent and finds its number style through FDataStyleNames, and rows,
 * columns and cells refer to it as "ce" and the format's index. WriteCellStyle serves plain
 * formats with a conditional index of -1, while an index from 0 up adds the style maps of that
 * conditional format. Its parts each check UsedFormattingFields before they write most attributes,
 * so unset fields are left to the parent style.
 */
#include <algorithm>
#include <cmath>

#include "formats/ods/ods_writer.h"
#include "formats/ods/odsstrings.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_writers.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// One line of a border value, as the words OpenDocument takes for it. The table below is indexed
// by the line style, so its order has to follow that enumeration and a new line style needs an
// entry here.
struct TBorderLine {
  const char* Style;
  const char* Width;
};

// By TsLineStyle.
constexpr TBorderLine kBorderLines[] = {
    {"solid", "0.74pt"},    {"solid", "1.76pt"},       {"dashed", "0.74pt"},       {"fine-dashed", "0.74pt"},
    {"solid", "2.49pt"},    {"double-thin", "0.74pt"}, {"dotted", "0.74pt"},       {"dashed", "1.76pt"},
    {"dash-dot", "0.74pt"}, {"dash-dot", "1.76pt"},    {"dash-dot-dot", "0.74pt"}, {"dash-dot-dot", "1.76pt"},
    {"dash-dot", "1.76pt"}};

// The share of the pattern colour when a patterned fill is shown as one colour, by TsFillStyle.
constexpr double kFillCoverage[] = {0,   1,    0.75, 0.5,  0.25, 0.125, 0.0625, 0.5,  0.5,   0.5,
                                    0.5, 0.25, 0.25, 0.25, 0.25, 0.5,   0.375,  0.75, 0.4375};

std::string HexColor(TsColor AColor) {
  return LowerCase(ColorToHTMLColorStr(AColor));
}

// One decimal is kept at all times: 10 becomes "10.0pt".
std::string PointSize(double ASize, const TFormatSettings& ASettings) {
  return FloatToStrF(ASize, ffFixed, 15, 1, ASettings) + "pt";
}

}  // namespace

// Collects the names first and writes them afterwards, so that a font used by several entries is
// declared once. FHeaderFooterFontList has to be filled before the call, or the fonts found only
// in headers and footers go undeclared.
void TsSpreadOpenDocWriter::WriteFontNames(TXMLTextWriter& AOut) {
  std::vector<std::string> names;
  const auto add = [&](const std::string& AName) {
    // Names are compared without regard to case and the first spelling stays: "Arial" followed by
    // "ARIAL" gives one face, "Arial".
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, AName); }))
      names.push_back(AName);
  };
  for (int32_t i = 0; i < FWorkbook->GetFontCount(); ++i)
    if (const TsFont* font = FWorkbook->GetFont(i)) add(font->FontName);
  for (const auto& font : FHeaderFooterFontList) add(font->FontName);
  for (const std::string& name : names) {
    AOut.StartElement("style:font-face");
    AOut.Attribute("style:name", name);
    AOut.Attribute("svg:font-family", name);
    AOut.EndElement();
  }
}

// The style "Default" written here is the parent that WriteCellStyle names. Raw text and elements
// of the writer alternate, so each element is ended before the next piece of raw text.
void TsSpreadOpenDocWriter::WriteOfficeStyles() {
  TXMLTextWriter& out = *FOut;
  const TsFont* font = FWorkbook->GetDefaultFont();
  out << "<office:styles><style:style style:name=\"Default\" style:family=\"table-cell\">";
  out.StartElement("style:text-properties");
  // A workbook without a default font still gets the style, with an empty font name and a size of
  // 10 points.
  out.Attribute("style:font-name", font ? font->FontName : "");
  out.AttributeRaw("fo:font-size", TsWriterText(PointSize(font ? font->Size : 10, FPointSettings)));
  out.EndElement();
  out << "</style:style>";
  // The conditional styles belong inside office:styles, hence the call between its two tags.
  WriteConditionalStyles();
  if (FWorkbook->HasEmbeddedSheetImages())
    out << "<style:default-style style:family=\"graphic\">"
           "<style:graphic-properties svg:stroke-color=\"#3465a4\" draw:fill-color=\"#729fcf\" "
           "fo:wrap-option=\"no-wrap\" draw:shadow-offset-x=\"3mm\" draw:shadow-offset-y=\"3mm\" />"
           "<style:paragraph-properties style:text-autospace=\"ideograph-alpha\" "
           "style:punctuation-wrap=\"simple\" "
           "style:line-break=\"strict\" style:writing-mode=\"page\" "
           "style:font-independent-line-spacing=\"false\"><style:tab-stops /></style:paragraph-properties>"
           "<style:text-properties style:use-window-font-color=\"true\" fo:font-family=\"'Liberation "
           "Serif'\" "
           "style:font-family-generic=\"roman\" style:font-pitch=\"variable\" fo:font-size=\"12pt\" "
           "style:letter-kerning=\"true\" style:font-name-asian=\"Segoe UI\" style:font-size-asian=\"12pt\" "
           "style:language-asian=\"zh\" style:country-asian=\"CN\" style:font-name-complex=\"Tahoma\" "
           "style:font-size-complex=\"12pt\" style:language-complex=\"hi\" style:country-complex=\"IN\" />"
           "</style:default-style>";
  out << "</office:styles>";
}

namespace {

// A number style holds neither the room of a character ("_)") nor that of a
// digit ("?") that a format leaves blank: it writes a blank for the one and
// an optional digit for the other.
bool HasBlankRoom(const TsNumFormatSections& ASections) {
  for (const TsNumFormatSection& section : ASections)
    for (const TsNumFormatElement& e : section.Elements)
      if (e.Token == nekCharWidth || e.Token == nekIntSpace || e.Token == nekDecSpace) return true;
  return false;
}

}  // namespace

// Each entry of FNumFormatList is the style's name, a colon and the format string. The names are
// the ones that cell styles refer to in style:data-style-name.
void TsSpreadOpenDocWriter::WriteNumFormats() {
  int64_t blankRooms = 0;
  for (int32_t i = 0; i < FNumFormatList.Count(); ++i) {
    const std::string& entry = FNumFormatList[i];
    // The split is at the first colon, so colons of the format itself survive: "N1:hh:mm" is the
    // style N1 with the format hh:mm.
    const size_t colon = entry.find(':');
    TsSpreadOpenDocNumFormatParser parser(std::string_view(entry).substr(colon + 1),
                                          FWorkbook->FormatSettings());
    parser.WriteNumberStyle(*FOut, entry.substr(0, colon));
    if (HasBlankRoom(parser.Sections())) ++blankRooms;
  }
  // One message covers the whole workbook, however many formats lose blank room. The count is of
  // formats, not of places within them, and a count of one has its own wording.
  if (blankRooms > 0)
    FWorkbook->AddErrorMsgFmt(rsBlankRoomsNotKept, blankRooms == 1 ? std::string(rsOneNumFormatLeaves)
                                                                   : Format(rsNumFormatsLeave, blankRooms));
}

// The index in the name is the cell format's index in the workbook, which the tables use to build
// the same name. The -1 marks a style that belongs to no conditional format.
void TsSpreadOpenDocWriter::WriteCellStyles() {
  for (int32_t i = 0; i < FWorkbook->GetNumCellFormats(); ++i)
    WriteCellStyle("ce" + IntToStr(i), *FWorkbook->GetPointerToCellFormat(i), -1);
  WriteConditionalCellStyles();
}

// An empty result means that the cell style names no number style: the format sets none, its index
// leads to no parameters, or the format string is not listed.
std::string TsSpreadOpenDocWriter::FindDataStyleName(const TsCellFormat& AFormat) const {
  if (!AFormat.UsedFormattingFields.Contains(uffNumberFormat)) return {};
  const TsNumFormatParams* params = FWorkbook->GetNumberFormat(AFormat.NumberFormatIndex);
  if (!params) return {};
  // The look-up is by the lower-case format string, so the map has to be filled with lower-case
  // keys.
  const auto it = FDataStyleNames.find(LowerCase(params->GetNumFormatStr()));
  return it == FDataStyleNames.end() ? std::string() : it->second;
}

// The properties are child elements, so the name, family, parent and number style must be out
// before CloseStartTag. The maps of a conditional format come last.
void TsSpreadOpenDocWriter::WriteCellStyle(const std::string& AName, const TsCellFormat& AFormat,
                                           int32_t ACFIndex) {
  TXMLTextWriter& out = *FOut;
  const std::string dataStyle = FindDataStyleName(AFormat);
  out.StartElement("style:style");
  out.AttributeRaw("style:name", TsWriterText(AName));
  out.AttributeRaw("style:family", "table-cell");
  out.AttributeRaw("style:parent-style-name", "Default");
  if (!dataStyle.empty()) out.AttributeRaw("style:data-style-name", TsWriterText(dataStyle));
  out.CloseStartTag();
  if (AFormat.UsedFormattingFields.Contains(uffFont)) {
    const std::string props = GetFontProperties(FWorkbook->GetFont(AFormat.FontIndex));
    // The text from GetFontProperties already ends with a blank, so the closing follows it
    // directly. The test before keeps an element without attributes out.
    if (!props.empty()) out << "<style:text-properties " << props << "/>";
  }
  WriteTableCellProperties(AFormat, ACFIndex);
  WriteParagraphProperties(AFormat);
  if (ACFIndex >= 0) WriteConditionalStyleMaps(ACFIndex);
  out.EndElement();
}

// Borders, background, wrapping, rotation, vertical alignment and printing depend on the fields in
// use. With ACFIndex at -1 the protection is written regardless, so a plain style has at least
// that attribute.
void TsSpreadOpenDocWriter::WriteTableCellProperties(const TsCellFormat& AFormat, int32_t ACFIndex) {
  TXMLTextWriter& out = *FOut;
  const TsUsedFormattingFields used = AFormat.UsedFormattingFields;
  // Gives width, style and colour in this order, such as "0.74pt solid #000000" for the first line
  // style in black.
  const auto borderLine = [&](TsCellBorder ASide) {
    const TsCellBorderStyle& bs = AFormat.BorderStyles[ASide];
    const TBorderLine& line = kBorderLines[bs.LineStyle];
    return std::string(line.Width) + " " + line.Style + " " + HexColor(bs.Color);
  };
  out.StartOptionalElement("style:table-cell-properties");
  if (used.Contains(uffBorder)) {
    static constexpr struct {
      TsCellBorder Side;
      std::string_view Border;
      std::string_view LineWidth;
    } sides[] = {{cbSouth, "fo:border-bottom", "style:border-linewidth-bottom"},
                 {cbWest, "fo:border-left", "style:border-linewidth-left"},
                 {cbEast, "fo:border-right", "style:border-linewidth-right"},
                 {cbNorth, "fo:border-top", "style:border-linewidth-top"}};
    for (const auto& side : sides) {
      // A side without a line is written as "none" rather than left out, so the style states all
      // four sides once the format uses borders.
      if (!AFormat.Border.Contains(side.Side)) {
        out.AttributeRaw(side.Border, "none");
        continue;
      }
      out.AttributeRaw(side.Border, TsWriterText(borderLine(side.Side)));
      if (AFormat.BorderStyles[side.Side].LineStyle == lsDouble)
        out.AttributeRaw(side.LineWidth, "0.002cm 0.035cm 0.002cm");
    }
    // Unlike the four sides, a diagonal that is not set is simply left out.
    for (const auto& [border, name] :
         {std::pair{cbDiagUp, "style:diagonal-bl-tr"}, {cbDiagDown, "style:diagonal-tl-br"}})
      if (AFormat.Border.Contains(border)) out.AttributeRaw(name, TsWriterText(borderLine(border)));
  }
  if (used.Contains(uffBackground)) {
    // A cell background here is one plain colour, so a pattern is reduced to a blend: the coverage
    // is the weight of the pattern colour and the rest goes to the background. A style beyond the
    // table counts as fully covered.
    const double c =
        AFormat.Background.Style < std::size(kFillCoverage) ? kFillCoverage[AFormat.Background.Style] : 1;
    // A transparent background has no colour to blend with and is taken as white.
    const TsColor bg = AFormat.Background.BgColor == scTransparent ? 0xFFFFFF : AFormat.Background.BgColor;
    const TsColor fg = AFormat.Background.FgColor;
    TsColor mixed = 0;
    // Blends the three colour bytes separately, which works whatever their order. Black at a
    // coverage of 0.25 on white gives 255 * 0.75 = 191.25, rounded to 191, so each byte is bf. The
    // limit of 255 keeps a byte from spilling into its neighbour.
    for (int shift = 0; shift < 24; shift += 8) {
      const double b = (bg >> shift) & 0xFF;
      const double p = (fg >> shift) & 0xFF;
      const auto v = static_cast<uint32_t>(std::min<int64_t>(255, RoundToInt(b * (1 - c) + p * c)));
      mixed |= v << shift;
    }
    out.AttributeRaw("fo:background-color", TsWriterText(HexColor(mixed)));
  }
  if (used.Contains(uffWordWrap)) out.AttributeRaw("fo:wrap-option", "wrap");
  if (used.Contains(uffTextRotation)) {
    // The angle is counted counter-clockwise, so a quarter turn clockwise is 270.
    if (AFormat.TextRotation == rt90DegreeClockwiseRotation) out.AttributeRaw("style:rotation-angle", "270");
    if (AFormat.TextRotation == rt90DegreeCounterClockwiseRotation)
      out.AttributeRaw("style:rotation-angle", "90");
    // Stacked text is a writing direction, not an angle.
    if (AFormat.TextRotation == rtStacked) out.AttributeRaw("style:direction", "ttb");
  }
  if (used.Contains(uffVertAlign)) {
    if (AFormat.VertAlignment == vaTop) out.AttributeRaw("style:vertical-align", "top");
    if (AFormat.VertAlignment == vaCenter) out.AttributeRaw("style:vertical-align", "middle");
    if (AFormat.VertAlignment == vaBottom) out.AttributeRaw("style:vertical-align", "bottom");
  }
  if (used.Contains(uffDoNotPrint)) out.AttributeRaw("style:print-content", "false");
  // Protection is left out of the styles of conditional formats. A plain cell with neither flag
  // gets "none" explicitly, so that it does not fall back on an inherited or default value.
  if (ACFIndex == -1) {
    const bool locked = AFormat.Protection.Contains(cpLockCell);
    const bool hidden = AFormat.Protection.Contains(cpHideFormulas);
    out.AttributeRaw("style:cell-protect", locked && hidden ? "protected formula-hidden"
                                           : locked         ? "protected"
                                           : hidden         ? "formula-hidden"
                                                            : "none");
  }
  // This is one half of filled alignment; WriteParagraphProperties adds the other by aligning the
  // text to the start.
  if (AFormat.HorAlignment == haFilled) out.AttributeRaw("style:repeat-content", "true");
  out.EndElement();
}

// Alignments and writing modes without a counterpart write nothing, which leaves them to the
// parent style.
void TsSpreadOpenDocWriter::WriteParagraphProperties(const TsCellFormat& AFormat) {
  TXMLTextWriter& out = *FOut;
  const TsUsedFormattingFields used = AFormat.UsedFormattingFields;
  out.StartOptionalElement("style:paragraph-properties");
  if (used.Contains(uffHorAlign)) {
    switch (AFormat.HorAlignment) {
      case haLeft:
      case haFilled:
        out.AttributeRaw("fo:text-align", "start");
        break;
      case haCenter:
        out.AttributeRaw("fo:text-align", "center");
        break;
      case haRight:
        out.AttributeRaw("fo:text-align", "end");
        break;
      case haJustified:
        out.AttributeRaw("fo:text-align", "justify");
        out.AttributeRaw("css3t:text-justify", "auto");
        break;
      // Justified and distributed share the value "justify", so the text-justify attribute is what
      // tells them apart.
      case haDistributed:
        out.AttributeRaw("fo:text-align", "justify");
        out.AttributeRaw("css3t:text-justify", "distribute");
        break;
      default:
        break;
    }
  }
  if (used.Contains(uffBiDi)) {
    if (AFormat.BiDiMode == bdLTR) out.AttributeRaw("style:writing-mode", "lr-tb");
    if (AFormat.BiDiMode == bdRTL) out.AttributeRaw("style:writing-mode", "rl-tb");
  }
  out.EndElement();
}

// The pieces in the order of the text-properties element, each ending with a blank.
std::string TsSpreadOpenDocWriter::GetFontProperties(const TsFont* AFont) const {
  // Runs WriteFontAttributes on a writer of its own, without an element around it, so that the
  // same attributes can be had as text.
  TMemoryStream stream;
  TXMLTextWriter out(stream);
  WriteFontAttributes(out, AFont);
  // The writer has to hand over what it holds before the stream is read.
  out.Flush();
  // The attributes as the style templates take them: each ends with a blank.
  std::string s = stream.DataString();
  if (s.empty()) return s;
  // The writer puts a blank before each attribute. The first one is cut off and one is added at
  // the end, so the text can follow an element name and a blank.
  s.erase(0, 1);
  return s + " ";
}

// Expects an open start tag on AOut, or the bare writer of GetFontProperties. A null font stands
// for the default font; with no default either, nothing is written.
void TsSpreadOpenDocWriter::WriteFontAttributes(TXMLTextWriter& AOut, const TsFont* AFont) const {
  const TsFont* defaultFont = FWorkbook->GetDefaultFont();
  if (!AFont) AFont = defaultFont;
  if (!AFont) return;
  if (!AFont->FontName.empty()) AOut.Attribute("style:font-name", AFont->FontName);
  if (AFont->Size > 0) {
    // OpenDocument keeps separate sizes, weights and slants for Western, Asian and complex
    // scripts. All three are set alike, so that mixed text does not change its look.
    const std::string size = PointSize(AFont->Size, FPointSettings);
    AOut.AttributeRaw("fo:font-size", TsWriterText(size));
    AOut.AttributeRaw("style:font-size-asian", TsWriterText(size));
    AOut.AttributeRaw("style:font-size-complex", TsWriterText(size));
  }
  if (AFont->Style.Contains(fssBold)) {
    AOut.AttributeRaw("fo:font-weight", "bold");
    AOut.AttributeRaw("style:font-weight-asian", "bold");
    AOut.AttributeRaw("style:font-weight-complex", "bold");
  }
  if (AFont->Style.Contains(fssItalic)) {
    AOut.AttributeRaw("fo:font-style", "italic");
    AOut.AttributeRaw("style:font-style-asian", "italic");
    AOut.AttributeRaw("style:font-style-complex", "italic");
  }
  if (AFont->Style.Contains(fssUnderline)) {
    AOut.AttributeRaw("style:text-underline-style", "solid");
    AOut.AttributeRaw("style:text-underline-width", "auto");
    AOut.AttributeRaw("style:text-underline-color", "font-color");
  }
  if (AFont->Style.Contains(fssStrikeOut)) AOut.AttributeRaw("style:text-line-through-style", "solid");
  if (AFont->Position == fpSubscript) AOut.AttributeRaw("style:text-position", "sub 58%");
  if (AFont->Position == fpSuperscript) AOut.AttributeRaw("style:text-position", "super 58%");
  // The colour is written only where it differs from the default font's. Without a default font
  // there is nothing to compare with, so a defined colour is written.
  if (AFont->Color != scNotDefined && (!defaultFont || AFont->Color != defaultFont->Color))
    AOut.AttributeRaw("fo:color", TsWriterText(HexColor(AFont->Color)));
}

}  // namespace celvane
