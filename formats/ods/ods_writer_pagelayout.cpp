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
#include "model/images/dozImages.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// WritePageLayoutProperties uses the answer to choose between the header or footer margin and the
// plain page margin.
bool AnyText(const TsPageLayout& ALayout, bool AHeaders) {
  for (int32_t i = 0; i < 3; ++i)
    if (!(AHeaders ? ALayout.GetHeaders(i) : ALayout.GetFooters(i)).empty()) return true;
  return false;
}

}  // namespace

// Lengths are rounded to two decimals, so 19.999 is written as 20.00mm.
std::string TsSpreadOpenDocWriter::Millimetres(double AValue) const {
  return FormatWith(FPointSettings, "%.2f", AValue) + "mm";
}

// Both passes over the header and footer texts, the listing and the writing, start from this font,
// so that they arrive at the same fonts. Without a default font in the workbook, a
// default-constructed one is used.
TsHeaderFooterFont TsSpreadOpenDocWriter::DefaultHeaderFooterFont() const {
  const TsFont* font = FWorkbook->GetDefaultFont();
  return font ? TsHeaderFooterFont(*font) : TsHeaderFooterFont();
}

// Collects the fonts of all header and footer texts ahead of the output. It must run before
// WriteStylesXMLAutomaticStyles, which numbers the collected fonts and writes their styles. The
// parsers are temporary objects, created only for what they add to the list.
void TsSpreadOpenDocWriter::ListAllHeaderFooterFonts() {
  // Starting empty keeps the fonts of an earlier run from getting styles again.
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

void TsSpreadOpenDocWriter::WriteHeaderFooterTextProperties(const TsHeaderFooterFont& AFont) {
  TXMLTextWriter& out = *FOut;
  out.StartElement("style:text-properties");
  out.Attribute("style:font-name", AFont.FontName);
  if (!AFont.FontStyleName.empty()) out.Attribute("style:font-style-name", AFont.FontStyleName);
  // Sizes are rounded to whole points, with halves going away from zero: 10.5 becomes 11pt.
  out.AttributeRaw("fo:font-size",
                   TsWriterText(IntToStr(static_cast<int64_t>(std::lround(AFont.FontSize))) + "pt"));
  const TsHeaderFooterFontStyles& style = AFont.Style;
  if (style.Contains(hffsBold)) out.AttributeRaw("fo:font-weight", "bold");
  if (style.Contains(hffsItalic)) out.AttributeRaw("fo:font-style", "italic");
  // Single and double underline share three attributes; only the double one adds the type.
  const auto underline = [&](bool ADouble) {
    out.AttributeRaw("style:text-underline-style", "solid");
    if (ADouble) out.AttributeRaw("style:text-underline-type", "double");
    out.AttributeRaw("style:text-underline-width", "auto");
    out.AttributeRaw("style:text-underline-color", "font-color");
  };
  if (style.Contains(hffsUnderline)) underline(false);
  if (style.Contains(hffsDblUnderline)) underline(true);
  if (style.Contains(hffsStrikeout)) out.AttributeRaw("style:text-line-through-style", "solid");
  if (style.Contains(hffsOutline)) out.AttributeRaw("style:text-outline", "true");
  if (style.Contains(hffsShadow)) {
    out.AttributeRaw("fo:text-shadow", "1pt 1pt");
    out.AttributeRaw("style:text-outline", "none");
  }
  if (style.Contains(hffsSubscript)) out.AttributeRaw("style:text-position", "sub 58%");
  if (style.Contains(hffsSuperscript)) out.AttributeRaw("style:text-position", "super 58%");
  // A colour value of zero writes no colour attribute, which leaves the text in its inherited
  // colour.
  if (AFont.Color != 0)
    out.AttributeRaw("fo:color", TsWriterText(LowerCase(ColorToHTMLColorStr(AFont.Color))));
  out.EndElement();
}

// Writes a picture as the background of the header or footer, as a child of the properties element
// that the caller has open.
void TsSpreadOpenDocWriter::WriteHeaderFooterImage(const TsPageLayout& ALayout, bool AHeader) {
  const TsEmbeddedObj* object = nullptr;
  for (const TsHeaderFooterSectionIndex s : {hfsLeft, hfsCenter, hfsRight}) {
    const TsHeaderFooterImage& image = AHeader ? ALayout.GetHeaderImage(s) : ALayout.GetFooterImage(s);
    if (image.ImageIndex >= 0) {
      object = FWorkbook->GetEmbeddedObj(image.ImageIndex);
      // The area has a single background image, so the search ends at the first section with a
      // picture, going from left to right. A negative ImageIndex means that the section has none.
      break;
    }
  }
  if (!object) return;
  std::string headerTags, footerTags;
  ALayout.GetImageSections(headerTags, footerTags);
  const std::string& tags = AHeader ? headerTags : footerTags;
  // Each tag string is read as one character per section, where a blank means no picture. Two
  // blanks followed by another character give "center right". The size tests cover strings shorter
  // than three characters.
  std::string_view position;
  if (tags.size() > 0 && tags[0] != ' ')
    position = "center left";
  else if (tags.size() > 1 && tags[1] != ' ')
    position = "center center";
  else if (tags.size() > 2 && tags[2] != ' ')
    position = "center right";
  // Without a marked section there is no place for the picture, so it is left out even though the
  // object was found.
  if (position.empty()) return;
  TXMLTextWriter& out = *FOut;
  out.StartElement("style:background-image");
  // The picture goes into the package under its own file name, so the link names that.
  out.Attribute("xlink:href", "Pictures/" + FileNamePart(object->FileName()));
  out.AttributeRaw("xlink:type", "simple");
  out.AttributeRaw("xlink:actuate", "onLoad");
  out.AttributeRaw("style:position", TsWriterText(position));
  out.AttributeRaw("style:repeat", "no-repeat");
  out.EndElement();
}

void TsSpreadOpenDocWriter::WritePageLayoutProperties(const TsPageLayout& ALayout) {
  TXMLTextWriter& out = *FOut;
  // With a header text, the page margin ends where the header begins, and the header area fills
  // the rest. For a top margin of 20 and a header margin of 8, the page margin is 8 mm and
  // WriteHeaderFooterStyle makes the header 12 mm high, so the body still starts at 20 mm. Without
  // a text the full 20 mm is the margin. The bottom works alike.
  const double top = AnyText(ALayout, true) ? ALayout.HeaderMargin() : ALayout.TopMargin();
  const double bottom = AnyText(ALayout, false) ? ALayout.FooterMargin() : ALayout.BottomMargin();
  const TsPrintOptions options = ALayout.Options();
  out.StartElement("style:page-layout-properties");
  out.AttributeRaw("fo:margin-top", TsWriterText(Millimetres(top)));
  out.AttributeRaw("fo:margin-bottom", TsWriterText(Millimetres(bottom)));
  out.AttributeRaw("fo:margin-left", TsWriterText(Millimetres(ALayout.LeftMargin())));
  out.AttributeRaw("fo:margin-right", TsWriterText(Millimetres(ALayout.RightMargin())));
  // Width and height are stored for portrait and swapped here: a page of 210 by 297 is written as
  // 297 wide and 210 high in landscape.
  const bool landscape = ALayout.Orientation() == spoLandscape;
  out.AttributeRaw("fo:page-width",
                   TsWriterText(Millimetres(landscape ? ALayout.PageHeight() : ALayout.PageWidth())));
  out.AttributeRaw("fo:page-height",
                   TsWriterText(Millimetres(landscape ? ALayout.PageWidth() : ALayout.PageHeight())));
  if (landscape) out.AttributeRaw("style:print-orientation", "landscape");
  if (options.Contains(poPrintPagesByRows)) out.AttributeRaw("style:print-page-order", "ltr");
  // Without a fixed start number the count carries on from the pages before.
  if (options.Contains(poUseStartPageNumber))
    out.AttributeInt("style:first-page-number", ALayout.StartPageNumber());
  else
    out.AttributeRaw("style:first-page-number", "continue");
  // The combined case has to be tested first, as either single test would also accept it and lose
  // the other direction.
  if (options.Contains(poHorCentered) && options.Contains(poVertCentered))
    out.AttributeRaw("style:table-centering", "both");
  else if (options.Contains(poHorCentered))
    out.AttributeRaw("style:table-centering", "horizontal");
  else if (options.Contains(poVertCentered))
    out.AttributeRaw("style:table-centering", "vertical");
  // Fitting to pages and a scaling factor exclude each other, so only one kind is written. A page
  // count of zero leaves that direction without a limit, and its attribute is omitted.
  if (options.Contains(poFitPages)) {
    if (ALayout.FitWidthToPages() > 0) out.AttributeInt("style:scale-to-X", ALayout.FitWidthToPages());
    if (ALayout.FitHeightToPages() > 0) out.AttributeInt("style:scale-to-Y", ALayout.FitHeightToPages());
  } else {
    out.AttributeRaw("style:scale-to", TsWriterText(IntToStr(ALayout.ScalingFactor()) + "%"));
  }
  // The first four items are printed for every sheet; the options append theirs, each with its
  // leading blank. Grid lines and headers together give "charts drawings objects zero-values grid
  // headers".
  std::string print = "charts drawings objects zero-values";
  if (options.Contains(poPrintGridLines)) print += " grid";
  if (options.Contains(poPrintHeaders)) print += " headers";
  if (options.Contains(poPrintCellComments)) print += " annotations";
  out.AttributeRaw("style:print", TsWriterText(print));
  out.EndElement();
}

void TsSpreadOpenDocWriter::WriteHeaderFooterStyle(const TsPageLayout& ALayout, bool AHeader) {
  TXMLTextWriter& out = *FOut;
  // The area reaches from the header or footer margin to the page margin, which completes the
  // split made in WritePageLayoutProperties.
  const double height = AHeader ? ALayout.TopMargin() - ALayout.HeaderMargin()
                                : ALayout.BottomMargin() - ALayout.FooterMargin();
  out.StartElement(AHeader ? "style:header-style" : "style:footer-style");
  out.StartElement("style:header-footer-properties");
  out.AttributeRaw("fo:margin-left", "0mm");
  out.AttributeRaw("fo:margin-right", "0mm");
  out.AttributeRaw("svg:height", TsWriterText(Millimetres(height)));
  // The gap lies on the side facing the body, below a header and above a footer. It is zero
  // because the height already takes up all the space up to the body.
  out.AttributeRaw(AHeader ? "fo:margin-bottom" : "fo:margin-top", "0.00mm");
  out.AttributeRaw("fo:background-color", "transparent");
  // Written with an end tag also without a picture.
  out.CloseStartTag();
  WriteHeaderFooterImage(ALayout, AHeader);
  out.EndElement();
  out.EndElement();
}

void TsSpreadOpenDocWriter::WritePageLayout(const TsPageLayout& ALayout, std::string_view AName) {
  TXMLTextWriter& out = *FOut;
  out.StartElement("style:page-layout");
  out.AttributeRaw("style:name", TsWriterText(AName));
  // The schema fixes this order: the page properties, then the header style, then the footer
  // style.
  WritePageLayoutProperties(ALayout);
  WriteHeaderFooterStyle(ALayout, true);
  WriteHeaderFooterStyle(ALayout, false);
  out.EndElement();
}

// These measures are constants and depend on no sheet. The name must stay the one that
// WriteDefaultMasterPage refers to.
void TsSpreadOpenDocWriter::WriteDefaultPageLayout() {
  TXMLTextWriter& out = *FOut;
  out.StartElement("style:page-layout");
  out.AttributeRaw("style:name", "Mpm1");
  out.StartElement("style:page-layout-properties");
  out.AttributeRaw("fo:margin-top", "1.25cm");
  out.AttributeRaw("fo:margin-bottom", "1.25cm");
  out.AttributeRaw("fo:margin-left", "1.905cm");
  out.AttributeRaw("fo:margin-right", "1.905cm");
  out.EndElement();
  for (const bool header : {true, false}) {
    out.StartElement(header ? "style:header-style" : "style:footer-style");
    out.StartElement("style:header-footer-properties");
    out.AttributeRaw("fo:min-height", "0.751cm");
    out.AttributeRaw("fo:margin-left", "0cm");
    out.AttributeRaw("fo:margin-right", "0cm");
    // The margin towards the page's body first.
    out.AttributeRaw(header ? "fo:margin-bottom" : "fo:margin-top", "0.25cm");
    out.AttributeRaw(header ? "fo:margin-top" : "fo:margin-bottom", "0cm");
    out.EndElement();
    out.EndElement();
  }
  out.EndElement();
}

void TsSpreadOpenDocWriter::WriteStylesXMLAutomaticStyles() {
  TXMLTextWriter& out = *FOut;
  out.StartElement("office:automatic-styles");
  out.CloseStartTag();
  WriteDefaultPageLayout();
  // WriteMasterPage builds the same name from the sheet index, so both must use the same offset:
  // the first sheet has "Mpm3".
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i)
    WritePageLayout(FWorkbook->GetWorksheetByIndex(i)->PageLayout(), "Mpm" + IntToStr(i + 3));
  for (size_t i = 0; i < FHeaderFooterFontList.size(); ++i) {
    const std::string name = "MT" + IntToStr(static_cast<int64_t>(i) + 1);
    // The name is stored in the font object because the header and footer texts are written later
    // with the same list. That is why this method must run before WriteMasterStyles. The style
    // itself is written for every entry in the list, whether or not it can hold a name.
    if (auto* font = dynamic_cast<TXMLHeaderFooterFont*>(FHeaderFooterFontList[i].get()))
      font->StyleName = name;
    out.StartElement("style:style");
    out.AttributeRaw("style:name", TsWriterText(name));
    out.AttributeRaw("style:family", "text");
    WriteHeaderFooterTextProperties(*FHeaderFooterFontList[i]);
    out.EndElement();
  }
  out.EndElement();
}

// An empty text still gets its element, switched off by the display attribute, so the header or
// footer is stated to be absent instead of being left undefined.
void TsSpreadOpenDocWriter::WriteHeaderFooterRegion(std::string_view AElement, const std::string& AText) {
  TXMLTextWriter& out = *FOut;
  out.StartElement(AElement);
  if (AText.empty()) {
    out.AttributeRaw("style:display", "false");
  } else {
    // The list and the base font are those used in ListAllHeaderFooterFonts, so the parser meets
    // fonts that already have their styles.
    const TsHeaderFooterFont font = DefaultHeaderFooterFont();
    TsSpreadOpenDocHeaderFooterParser(AText, &FHeaderFooterFontList, &font).WriteHeaderFooterRegions(out);
  }
  out.EndElement();
}

void TsSpreadOpenDocWriter::WriteMasterPage(int32_t ASheetIndex) {
  TXMLTextWriter& out = *FOut;
  const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(ASheetIndex);
  const TsPageLayout& layout = sheet->PageLayout();
  out.StartElement("style:master-page");
  // In OpenDocument style names "_5f_" is the encoded underscore, and the display name carries the
  // readable form. A sheet called Data gives "PageStyle_5f_Data" and "PageStyle_Data".
  out.Attribute("style:name", "PageStyle_5f_" + sheet->Name());
  out.Attribute("style:display-name", "PageStyle_" + sheet->Name());
  out.AttributeRaw("style:page-layout-name", TsWriterText("Mpm" + IntToStr(ASheetIndex + 3)));
  // In the order the schema gives: each even-page element after its odd-page one.
  const bool oddEven = layout.Options().Contains(poDifferentOddEven);
  WriteHeaderFooterRegion("style:header", layout.GetHeaders(1));
  // Left-page elements are written only when odd and even pages differ; without them the plain
  // header and footer serve all pages.
  if (oddEven) WriteHeaderFooterRegion("style:header-left", layout.GetHeaders(2));
  WriteHeaderFooterRegion("style:footer", layout.GetFooters(1));
  if (oddEven) WriteHeaderFooterRegion("style:footer-left", layout.GetFooters(2));
  out.EndElement();
}

void TsSpreadOpenDocWriter::WriteDefaultMasterPage() {
  TXMLTextWriter& out = *FOut;
  out.StartElement("style:master-page");
  out.AttributeRaw("style:name", "Default");
  out.AttributeRaw("style:page-layout-name", "Mpm1");
  for (const std::string_view region :
       {"style:header", "style:header-left", "style:footer", "style:footer-left"}) {
    out.StartElement(region);
    // The left-page regions are switched off, while the plain header and footer stay present but
    // empty.
    if (region.ends_with("-left")) out.AttributeBool("style:display", false);
    out.EndElement();
  }
  out.EndElement();
}

void TsSpreadOpenDocWriter::WriteMasterStyles() {
  TXMLTextWriter& out = *FOut;
  out.StartElement("office:master-styles");
  out.CloseStartTag();
  // The default page comes first, followed by one master page per sheet in workbook order.
  WriteDefaultMasterPage();
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) WriteMasterPage(i);
  out.EndElement();
}

// Joins the print ranges into one expression, each in its own brackets with semicolons between
// them. WriteNamedExpressions calls it only for a sheet with at least one print range, so the
// expression is not empty.
void TsSpreadOpenDocWriter::WritePrintAreaExpression(const TsWorksheet* ASheet) {
  const TsPageLayout& layout = ASheet->PageLayout();
  const std::string name = AbsoluteSheetNameODS(ASheet->Name());
  std::string ranges;
  for (int32_t i = 0; i < layout.NumPrintRanges(); ++i) {
    const TsCellRange& r = layout.GetPrintRange(i);
    if (i > 0) ranges += ';';
    ranges +=
        "[" + name + "." + GetCellString(r.Row1, r.Col1, {}) + ":" + GetCellString(r.Row2, r.Col2, {}) + "]";
  }
  TXMLTextWriter& out = *FOut;
  out.StartElement("table:named-expression");
  out.AttributeRaw("table:name", "_xlnm.Print_Area");
  out.Attribute("table:base-cell-address", name + ".$A$1");
  out.Attribute("table:expression", ranges);
  out.EndElement();
}

// Lists the ranges separated by blanks instead of semicolons and without brackets, naming the
// sheet at both corners. A sheet without print ranges gives an empty string.
std::string TsSpreadOpenDocWriter::PrintRanges(const TsWorksheet* ASheet) const {
  const TsPageLayout& layout = ASheet->PageLayout();
  const std::string name = FormulaSheetName(ASheet->Name(), fdOpenDocument);
  std::string list;
  for (int32_t i = 0; i < layout.NumPrintRanges(); ++i) {
    const TsCellRange& r = layout.GetPrintRange(i);
    if (!list.empty()) list += ' ';
    list += name + "." + GetCellString(r.Row1, r.Col1) + ":" + name + "." + GetCellString(r.Row2, r.Col2);
  }
  return list;
}

}  // namespace celvane
