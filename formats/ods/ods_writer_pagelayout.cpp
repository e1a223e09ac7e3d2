// Print settings of styles.xml: one page layout ("Mpm" + (i + 3)) and one
// master page ("PageStyle_5f_" + name) per sheet, beside the fixed defaults
// "Mpm1" and "Default"; header and footer fonts become text styles MT1, MT2, ...
#include <cmath>
#include <string>

#include "formats/ods/ods_writer.h"
#include "formula/dozExprParser.h"
#include "formula/dozSheetNameText.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozImages.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

constexpr std::string_view kDefaultPageLayout =
    "<style:page-layout style:name=\"Mpm1\"><style:page-layout-properties "
    "fo:margin-top=\"1.25cm\" fo:margin-bottom=\"1.25cm\" fo:margin-left=\"1.905cm\" "
    "fo:margin-right=\"1.905cm\" /><style:header-style><style:header-footer-properties "
    "fo:min-height=\"0.751cm\" fo:margin-left=\"0cm\" fo:margin-right=\"0cm\" "
    "fo:margin-bottom=\"0.25cm\" "
    "fo:margin-top=\"0cm\" /></style:header-style><style:footer-style><style:header-footer-properties "
    "fo:min-height=\"0.751cm\" fo:margin-left=\"0cm\" fo:margin-right=\"0cm\" fo:margin-top=\"0.25cm\" "
    "fo:margin-bottom=\"0cm\" /></style:footer-style></style:page-layout>";

bool AnyText(const TsPageLayout& ALayout, bool AHeaders) {
  for (int32_t i = 0; i < 3; ++i)
    if (!(AHeaders ? ALayout.GetHeaders(i) : ALayout.GetFooters(i)).empty()) return true;
  return false;
}

}  // namespace

std::string TsSpreadOpenDocWriter::Millimetres(double AValue) const {
  return FormatWith(FPointSettings, "%.2f", AValue) + "mm";
}

TsHeaderFooterFont TsSpreadOpenDocWriter::DefaultHeaderFooterFont() const {
  const TsFont* font = FWorkbook->GetDefaultFont();
  return font ? TsHeaderFooterFont(*font) : TsHeaderFooterFont();
}

void TsSpreadOpenDocWriter::ListAllHeaderFooterFonts() {
  FHeaderFooterFontList.clear();
  const TsHeaderFooterFont font = DefaultHeaderFooterFont();
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsPageLayout& layout = FWorkbook->GetWorksheetByIndex(i)->PageLayout();
    // First-page texts are not written.
    for (int32_t h = 1; h <= 2; ++h)
      for (const std::string* text : {&layout.GetHeaders(h), &layout.GetFooters(h)})
        if (!text->empty()) TsSpreadOpenDocHeaderFooterParser(*text, &FHeaderFooterFontList, &font);
  }
}

std::string TsSpreadOpenDocWriter::GetHeaderFooterFontProperties(const TsHeaderFooterFont& AFont) const {
  std::string s = "style:font-name=\"" + UTF8TextToXMLText(AFont.FontName) + "\" ";
  if (!AFont.FontStyleName.empty())
    s += "style:font-style-name=\"" + UTF8TextToXMLText(AFont.FontStyleName) + "\" ";
  s += "fo:font-size=\"" + IntToStr(static_cast<int64_t>(std::lround(AFont.FontSize))) + "pt\" ";
  const TsHeaderFooterFontStyles& style = AFont.Style;
  if (style.Contains(hffsBold)) s += "fo:font-weight=\"bold\" ";
  if (style.Contains(hffsItalic)) s += "fo:font-style=\"italic\" ";
  if (style.Contains(hffsUnderline))
    s += "style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
         "style:text-underline-color=\"font-color\" ";
  if (style.Contains(hffsDblUnderline))
    s += "style:text-underline-style=\"solid\" style:text-underline-type=\"double\" "
         "style:text-underline-width=\"auto\" style:text-underline-color=\"font-color\" ";
  if (style.Contains(hffsStrikeout)) s += "style:text-line-through-style=\"solid\" ";
  if (style.Contains(hffsOutline)) s += "style:text-outline=\"true\" ";
  if (style.Contains(hffsShadow)) s += "fo:text-shadow=\"1pt 1pt\" style:text-outline=\"none\" ";
  if (style.Contains(hffsSubscript)) s += "style:text-position=\"sub 58%\" ";
  if (style.Contains(hffsSuperscript)) s += "style:text-position=\"super 58%\" ";
  if (AFont.Color != 0) s += "fo:color=\"" + LowerCase(ColorToHTMLColorStr(AFont.Color)) + "\" ";
  return s;
}

std::string TsSpreadOpenDocWriter::GetHeaderFooterImage(const TsPageLayout& ALayout, bool AHeader) const {
  const TsEmbeddedObj* object = nullptr;
  for (const TsHeaderFooterSectionIndex s : {hfsLeft, hfsCenter, hfsRight}) {
    const TsHeaderFooterImage& image = AHeader ? ALayout.GetHeaderImage(s) : ALayout.GetFooterImage(s);
    if (image.ImageIndex >= 0) {
      object = FWorkbook->GetEmbeddedObj(image.ImageIndex);
      break;
    }
  }
  if (!object) return {};
  std::string headerTags, footerTags;
  ALayout.GetImageSections(headerTags, footerTags);
  const std::string& tags = AHeader ? headerTags : footerTags;
  const char* position = nullptr;
  if (tags.size() > 0 && tags[0] != ' ')
    position = "left";
  else if (tags.size() > 1 && tags[1] != ' ')
    position = "center";
  else if (tags.size() > 2 && tags[2] != ' ')
    position = "right";
  if (!position) return {};
  // The picture goes into the package under its own file name, so the link names that.
  return "<style:background-image xlink:href=\"Pictures/" +
         UTF8TextToXMLText(FileNamePart(object->FileName())) +
         "\" xlink:type=\"simple\" xlink:actuate=\"onLoad\" style:position=\"center " + position +
         "\" style:repeat=\"no-repeat\" />";
}

std::string TsSpreadOpenDocWriter::GetPageLayoutXML(const TsPageLayout& ALayout,
                                                    const std::string& AName) const {
  const bool header = AnyText(ALayout, true);
  const bool footer = AnyText(ALayout, false);
  const double top = header ? ALayout.HeaderMargin() : ALayout.TopMargin();
  const double bottom = footer ? ALayout.FooterMargin() : ALayout.BottomMargin();
  const TsPrintOptions options = ALayout.Options();
  std::string p = "fo:margin-top=\"" + Millimetres(top) + "\" fo:margin-bottom=\"" + Millimetres(bottom) +
                  "\" fo:margin-left=\"" + Millimetres(ALayout.LeftMargin()) + "\" fo:margin-right=\"" +
                  Millimetres(ALayout.RightMargin()) + "\" ";
  if (ALayout.Orientation() == spoLandscape)
    p += "fo:page-width=\"" + Millimetres(ALayout.PageHeight()) + "\" fo:page-height=\"" +
         Millimetres(ALayout.PageWidth()) + "\" style:print-orientation=\"landscape\" ";
  else
    p += "fo:page-width=\"" + Millimetres(ALayout.PageWidth()) + "\" fo:page-height=\"" +
         Millimetres(ALayout.PageHeight()) + "\" ";
  if (options.Contains(poPrintPagesByRows)) p += "style:print-page-order=\"ltr\" ";
  p += options.Contains(poUseStartPageNumber)
           ? "style:first-page-number=\"" + IntToStr(ALayout.StartPageNumber()) + "\" "
           : std::string("style:first-page-number=\"continue\" ");
  if (options.Contains(poHorCentered) && options.Contains(poVertCentered))
    p += "style:table-centering=\"both\" ";
  else if (options.Contains(poHorCentered))
    p += "style:table-centering=\"horizontal\" ";
  else if (options.Contains(poVertCentered))
    p += "style:table-centering=\"vertical\" ";
  if (options.Contains(poFitPages)) {
    if (ALayout.FitWidthToPages() > 0)
      p += "style:scale-to-X=\"" + IntToStr(ALayout.FitWidthToPages()) + "\" ";
    if (ALayout.FitHeightToPages() > 0)
      p += "style:scale-to-Y=\"" + IntToStr(ALayout.FitHeightToPages()) + "\" ";
  } else {
    p += "style:scale-to=\"" + IntToStr(ALayout.ScalingFactor()) + "%\" ";
  }
  p += "style:print=\"charts drawings objects zero-values";
  if (options.Contains(poPrintGridLines)) p += " grid";
  if (options.Contains(poPrintHeaders)) p += " headers";
  if (options.Contains(poPrintCellComments)) p += " annotations";
  p += "\" ";

  const auto area = [&](bool AHeader) {
    const char* element = AHeader ? "style:header-style" : "style:footer-style";
    const double height = AHeader ? ALayout.TopMargin() - ALayout.HeaderMargin()
                                  : ALayout.BottomMargin() - ALayout.FooterMargin();
    return std::string("<") + element +
           "><style:header-footer-properties fo:margin-left=\"0mm\" fo:margin-right=\"0mm\" svg:height=\"" +
           Millimetres(height) + (AHeader ? "\" fo:margin-bottom" : "\" fo:margin-top") +
           "=\"0.00mm\" fo:background-color=\"transparent\">" + GetHeaderFooterImage(ALayout, AHeader) +
           "</style:header-footer-properties></" + element + ">";
  };
  return "<style:page-layout style:name=\"" + AName + "\"><style:page-layout-properties " + p + "/>" +
         area(true) + area(false) + "</style:page-layout>";
}

void TsSpreadOpenDocWriter::WriteStylesXMLAutomaticStyles() {
  TXMLTextWriter& out = *FOut;
  out << "<office:automatic-styles>" << kDefaultPageLayout;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i)
    out << GetPageLayoutXML(FWorkbook->GetWorksheetByIndex(i)->PageLayout(), "Mpm" + IntToStr(i + 3));
  for (size_t i = 0; i < FHeaderFooterFontList.size(); ++i) {
    const std::string name = "MT" + IntToStr(static_cast<int64_t>(i) + 1);
    if (auto* font = dynamic_cast<TXMLHeaderFooterFont*>(FHeaderFooterFontList[i].get()))
      font->StyleName = name;
    out << "<style:style style:name=\"" << name << "\" style:family=\"text\"><style:text-properties "
        << GetHeaderFooterFontProperties(*FHeaderFooterFontList[i]) << "/></style:style>";
  }
  out << "</office:automatic-styles>";
}

std::string TsSpreadOpenDocWriter::GetHeaderFooterXML(const std::string& AText) {
  const TsHeaderFooterFont font = DefaultHeaderFooterFont();
  TsSpreadOpenDocHeaderFooterParser parser(AText, &FHeaderFooterFontList, &font);
  std::string xml;
  parser.BuildHeaderFooterXML(xml);
  return xml;
}

void TsSpreadOpenDocWriter::WriteMasterStyles() {
  TXMLTextWriter& out = *FOut;
  out << "<office:master-styles><style:master-page style:name=\"Default\" style:page-layout-name=\"Mpm1\">"
         "<style:header /><style:header-left style:display=\"false\" /><style:footer />"
         "<style:footer-left style:display=\"false\" /></style:master-page>";
  const auto region = [&](const char* AElement, const std::string& AText) {
    if (AText.empty()) {
      out << "<" << AElement << " style:display=\"false\" />";
      return;
    }
    out << "<" << AElement << ">" << GetHeaderFooterXML(AText) << "</" << AElement << ">";
  };
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    const TsPageLayout& layout = sheet->PageLayout();
    const std::string name = UTF8TextToXMLText(sheet->Name());
    out << "<style:master-page style:name=\"PageStyle_5f_" << name << "\" style:display-name=\"PageStyle_"
        << name << "\" style:page-layout-name=\"Mpm" << IntToStr(i + 3) << "\">";
    // In the order the schema gives: each even-page element after its odd-page one.
    const bool oddEven = layout.Options().Contains(poDifferentOddEven);
    region("style:header", layout.GetHeaders(1));
    if (oddEven) region("style:header-left", layout.GetHeaders(2));
    region("style:footer", layout.GetFooters(1));
    if (oddEven) region("style:footer-left", layout.GetFooters(2));
    out << "</style:master-page>";
  }
  out << "</office:master-styles>";
}

void TsSpreadOpenDocWriter::WritePrintAreaExpression(const TsWorksheet* ASheet) {
  const TsPageLayout& layout = ASheet->PageLayout();
  const std::string name = UTF8TextToXMLText(AbsoluteSheetNameODS(ASheet->Name()));
  std::string ranges;
  for (int32_t i = 0; i < layout.NumPrintRanges(); ++i) {
    const TsCellRange& r = layout.GetPrintRange(i);
    if (i > 0) ranges += ';';
    ranges +=
        "[" + name + "." + GetCellString(r.Row1, r.Col1, {}) + ":" + GetCellString(r.Row2, r.Col2, {}) + "]";
  }
  *FOut << "<table:named-expression table:name=\"_xlnm.Print_Area\" table:base-cell-address=\"" << name
        << ".$A$1\" table:expression=\"" << ranges << "\" />";
}

std::string TsSpreadOpenDocWriter::GetPrintRanges(const TsWorksheet* ASheet) const {
  const TsPageLayout& layout = ASheet->PageLayout();
  if (layout.NumPrintRanges() == 0) return {};
  const std::string name = UTF8TextToXMLText(FormulaSheetName(ASheet->Name(), fdOpenDocument));
  std::string list;
  for (int32_t i = 0; i < layout.NumPrintRanges(); ++i) {
    const TsCellRange& r = layout.GetPrintRange(i);
    if (!list.empty()) list += ' ';
    list += name + "." + GetCellString(r.Row1, r.Col1) + ":" + name + "." + GetCellString(r.Row2, r.Col2);
  }
  return " table:print-ranges=\"" + list + "\"";
}

}  // namespace celvane
