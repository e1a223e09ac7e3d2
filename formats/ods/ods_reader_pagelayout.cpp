// Print settings of the sheets: the table style names a master page (headers
// and footers), the master page names a page layout (paper, margins, scaling,
// options, header and footer areas); print ranges stand on the table itself.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/strings/dozstrings_layout.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// The whole text has to be a number within 32 bits: "2.5" fails because reading stops after the 2,
// and a word such as "continue" fails through the exception of stoll. AValue is set only on
// success.
bool WholeNumber(std::string_view AText, int32_t& AValue) {
  if (AText.empty()) return false;
  size_t pos = 0;
  try {
    const long long v = std::stoll(std::string(AText), &pos);
    if (pos != AText.size() || v < INT32_MIN || v > INT32_MAX) return false;
    AValue = static_cast<int32_t>(v);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// An attribute that is missing or unreadable leaves the layout's value as it was. The orientation
// has to be handled first, because it decides below which way round the paper size is stored.
void ReadPageLayoutProperties(TDOMNode ANode, const TFormatSettings& APointSettings, TsPageLayout& ALayout) {
  const std::string orientation = GetAttrValue(ANode, "style:print-orientation");
  if (orientation == "landscape")
    ALayout.SetOrientation(spoLandscape);
  else if (orientation == "portrait")
    ALayout.SetOrientation(spoPortrait);
  double mm = 0;
  // The file gives the paper as it lies; the model keeps it upright, as the writers do.
  const bool landscape = ALayout.Orientation() == spoLandscape;
  // Landscape paper given as 297 mm wide and 210 mm high is stored with a height of 297 and a
  // width of 210. Portrait sizes go in unchanged.
  if (LengthMm(ANode, "fo:page-width", mm)) landscape ? ALayout.SetPageHeight(mm) : ALayout.SetPageWidth(mm);
  if (LengthMm(ANode, "fo:page-height", mm)) landscape ? ALayout.SetPageWidth(mm) : ALayout.SetPageHeight(mm);
  if (LengthMm(ANode, "fo:margin-top", mm)) ALayout.SetTopMargin(mm);
  if (LengthMm(ANode, "fo:margin-bottom", mm)) ALayout.SetBottomMargin(mm);
  if (LengthMm(ANode, "fo:margin-left", mm)) ALayout.SetLeftMargin(mm);
  if (LengthMm(ANode, "fo:margin-right", mm)) ALayout.SetRightMargin(mm);

  // The percent sign is dropped before parsing and the rest is rounded to a whole percentage:
  // "85%" gives 85, "85.5%" gives 86.
  std::string scale = GetAttrValue(ANode, "style:scale-to");
  if (!scale.empty()) {
    if (scale.back() == '%') scale.pop_back();
    double factor = 0;
    if (TryStrToFloat(scale, factor, APointSettings))
      ALayout.SetScalingFactor(static_cast<int32_t>(std::round(factor)));
  }
  int32_t pages = 0;
  if (WholeNumber(GetAttrValue(ANode, "style:scale-to-X"), pages)) ALayout.SetFitWidthToPages(pages);
  if (WholeNumber(GetAttrValue(ANode, "style:scale-to-Y"), pages)) ALayout.SetFitHeightToPages(pages);

  // The options are copied, changed and written back as a whole. The copy is taken after the
  // setters above, as an earlier one would undo any option they had changed.
  TsPrintOptions options = ALayout.Options();
  const std::string centering = GetAttrValue(ANode, "style:table-centering");
  if (centering == "both" || centering == "horizontal") options.Include(poHorCentered);
  if (centering == "both" || centering == "vertical") options.Include(poVertCentered);
  const std::string print = GetAttrValue(ANode, "style:print");
  // The attribute is a list of words in any order, so each one is searched for by itself. A word
  // that is absent switches nothing off.
  if (print.find("grid") != std::string::npos) options.Include(poPrintGridLines);
  if (print.find("headers") != std::string::npos) options.Include(poPrintHeaders);
  if (print.find("annotations") != std::string::npos) options.Include(poPrintCellComments);
  if (GetAttrValue(ANode, "style:print-page-order") == "ltr") options.Include(poPrintPagesByRows);
  ALayout.SetOptions(options);

  const std::string firstPage = GetAttrValue(ANode, "style:first-page-number");
  int32_t start = 0;
  // Numbering that continues from the sheet before must not use a start number, so that option is
  // taken out of a fresh copy. A number sets the start page; any other text changes nothing.
  if (firstPage == "continue") {
    TsPrintOptions o = ALayout.Options();
    o.Exclude(poUseStartPageNumber);
    ALayout.SetOptions(o);
  } else if (WholeNumber(firstPage, start)) {
    ALayout.SetStartPageNumber(start);
  }
}

// Only the horizontal part of the position counts: "top left" goes to the left section, and
// "center" or "bottom", which name no side, go to the middle.
TsHeaderFooterSectionIndex SectionOfPosition(std::string_view APosition) {
  if (APosition.find("left") != std::string_view::npos) return hfsLeft;
  if (APosition.find("right") != std::string_view::npos) return hfsRight;
  return hfsCenter;
}

// A header or footer area: its margin is the area's height plus its spacing to the body;
// a background image goes into the section its position names.
void ReadHeaderFooterStyle(TDOMNode AStyleNode, bool AHeader, const TsWorkbook& AWorkbook,
                           TsPageLayout& ALayout) {
  for (TDOMNode props = AStyleNode.first_child(); props; props = props.next_sibling()) {
    if (!IsNamed(props, "style:header-footer-properties")) continue;
    // A fixed height wins over the minimum height, and without either the area counts as 0. The
    // spacing is the margin on the side of the body: below a header, above a footer.
    const double height = LengthMmOr(props, "svg:height", LengthMmOr(props, "fo:min-height", 0));
    const double spacing = LengthMmOr(props, AHeader ? "fo:margin-bottom" : "fo:margin-top", 0);
    // With a height of 7.5 mm and a spacing of 2.5 mm the margin becomes 10 mm. This is an interim
    // value: ReadMasterStyles takes it as the size of the area when it works out the final
    // margins.
    if (AHeader)
      ALayout.SetHeaderMargin(height + spacing);
    else
      ALayout.SetFooterMargin(height + spacing);
    for (TDOMNode image = props.first_child(); image; image = image.next_sibling()) {
      if (!IsNamed(image, "style:background-image")) continue;
      const std::string href = GetAttrValue(image, "xlink:href");
      const std::string position = GetAttrValue(image, "style:position");
      if (href.empty() || position.empty()) continue;
      // Pictures are found by file name among the workbook's embedded objects, so they have to be
      // loaded before the page layouts are read. One that is not found is left out without a
      // message.
      const int32_t index = AWorkbook.FindEmbeddedObj(FileNamePart(href));
      if (index < 0) continue;
      if (AHeader)
        ALayout.AddHeaderImage(1, SectionOfPosition(position), index, 1.0, 1.0);
      else
        ALayout.AddFooterImage(1, SectionOfPosition(position), index, 1.0, 1.0);
    }
  }
}

// "&G" in front of each section that shows an image.
std::string WithImageCodes(const std::string& AText, const TsPageLayout& ALayout, bool AHeader) {
  // Without images the text stays as the parser built it, with its section codes ("&C").
  bool images = false;
  for (const TsHeaderFooterSectionIndex s : {hfsLeft, hfsCenter, hfsRight})
    images = images || (AHeader ? ALayout.GetHeaderImage(s) : ALayout.GetFooterImage(s)).ImageIndex >= 0;
  // Returning early also spares the text a split and a join, which could write its section codes
  // differently.
  if (!images) return AText;
  // The array is indexed by the section enum, so hfsLeft, hfsCenter and hfsRight have to stay
  // within 0 to 2.
  std::string sections[3];
  TsPageLayout::SplitHeaderFooterText(AText, sections[hfsLeft], sections[hfsCenter], sections[hfsRight]);
  for (const TsHeaderFooterSectionIndex s : {hfsLeft, hfsCenter, hfsRight}) {
    const TsHeaderFooterImage& image = AHeader ? ALayout.GetHeaderImage(s) : ALayout.GetFooterImage(s);
    // The code is needed even where a section has no text of its own: an image on the left beside
    // a centred "Page" gives "&G" on the left and leaves the centre as it was.
    if (image.ImageIndex >= 0) sections[s] = "&G" + sections[s];
  }
  return TsPageLayout::JoinHeaderFooterText(sections[hfsLeft], sections[hfsCenter], sections[hfsRight]);
}

// The print-ranges attribute split at the spaces outside quotes.
std::vector<std::string> SplitPrintRanges(std::string_view AText) {
  std::vector<std::string> ranges;
  std::string current;
  bool quoted = false;
  for (const char ch : AText) {
    // A quote doubled inside a sheet name flips the state twice and so leaves it as it was. The
    // quotes stay in the range, as the address parser still needs them to find the end of the
    // sheet name.
    if (ch == '\'') quoted = !quoted;
    if (ch == ' ' && !quoted) {
      if (!current.empty()) ranges.push_back(std::move(current));
      // A moved-from string has no defined content, so it is cleared before the next range is
      // collected. Several spaces in a row add no empty range.
      current.clear();
    } else {
      current += ch;
    }
  }
  if (!current.empty()) ranges.push_back(std::move(current));
  return ranges;
}

// One end of a range, "Sheet1.A1", "$'My Sheet'.$A$1" or ".D20"; the sheet comes without its quotes.
bool ParseRangeEnd(std::string_view AText, std::string& ASheet, uint32_t& ARow, uint32_t& ACol) {
  // Only the "$" of the sheet is removed here; those of the column and the row are left to the
  // address parser.
  if (!AText.empty() && AText.front() == '$') AText.remove_prefix(1);
  return ParseSheetCellString(AText, ASheet, ARow, ACol, '.');
}

}  // namespace

// AFontName, ASize and AColor go in as the starting values and come back as ReadFont leaves them.
// AStyle is only a result: what it held before is replaced.
void TsSpreadOpenDocReader::ReadHeaderFooterFont(TDOMNode ANode, std::string& AFontName, double& ASize,
                                                 TsHeaderFooterFontStyles& AStyle, TsColor& AColor) const {
  TsFont font;
  font.FontName = AFontName;
  font.Size = static_cast<float>(ASize);
  font.Color = AColor;
  ReadFont(ANode, font);
  AFontName = font.FontName;
  ASize = font.Size;
  AColor = font.Color;
  // TsFont holds subscript and superscript in its Position, while a header font has them among its
  // styles, so they are carried over separately.
  TsHeaderFooterFont styles(font);
  AStyle = styles.Style;
  if (font.Position == fpSubscript) AStyle.Include(hffsSubscript);
  if (font.Position == fpSuperscript) AStyle.Include(hffsSuperscript);
}

// Collects the text styles, which are the fonts that headers and footers refer to, and the page
// layouts. Both have to be there before ReadMasterStyles runs, since it looks layouts up by name
// and hands the fonts to the text parser.
void TsSpreadOpenDocReader::ReadPageLayouts(TDOMNode AAutomaticStyles) {
  const TsFont* defaultFont = FWorkbook->GetDefaultFont();
  for (TDOMNode node = AAutomaticStyles.first_child(); node; node = node.next_sibling()) {
    if (IsNamed(node, "style:style") && GetAttrValue(node, "style:family") == "text") {
      // Each style starts anew from the workbook's default font, or from size 10 and colour 0 with
      // no name if there is none, so nothing carries over from the style before.
      std::string name = defaultFont ? defaultFont->FontName : std::string();
      double size = defaultFont ? defaultFont->Size : 10;
      TsColor color = defaultFont ? defaultFont->Color : 0;
      TsHeaderFooterFontStyles style;
      ReadHeaderFooterFont(node.first_child(), name, size, style, color);
      auto font = std::make_unique<TXMLHeaderFooterFont>(name, size, style, color);
      font->StyleName = GetAttrValue(node, "style:name");
      font->FontStyleName = GetAttrValue(node.first_child(), "style:font-style-name");
      FHeaderFooterFonts.push_back(std::move(font));
      continue;
    }
    if (!IsNamed(node, "style:page-layout")) continue;
    auto data = std::make_unique<TPageLayoutData>();
    data->Name = GetAttrValue(node, "style:name");
    // The layout belongs to the data object, whose ownership passes to FPageLayouts at the end of
    // the round.
    TsPageLayout& layout = *data->PageLayout;
    for (TDOMNode child = node.first_child(); child; child = child.next_sibling()) {
      if (IsNamed(child, "style:page-layout-properties"))
        ReadPageLayoutProperties(child, FPointSettings, layout);
      else if (IsNamed(child, "style:header-style"))
        ReadHeaderFooterStyle(child, true, *FWorkbook, layout);
      else if (IsNamed(child, "style:footer-style"))
        ReadHeaderFooterStyle(child, false, *FWorkbook, layout);
    }
    FPageLayouts.push_back(std::move(data));
  }
}

// Turns the paragraphs below a header or footer element into one coded string. The parser gets
// pointers to the font list and to the local default font, so that font is declared first and
// outlives it.
std::string TsSpreadOpenDocReader::ReadHeaderFooterText(TDOMNode ANode) {
  const TsFont* defaultFont = FWorkbook->GetDefaultFont();
  const TsHeaderFooterFont font = defaultFont ? TsHeaderFooterFont(*defaultFont) : TsHeaderFooterFont();
  const auto parser =
      TsSpreadOpenDocHeaderFooterParser::CreateFromNode(ANode.first_child(), &FHeaderFooterFonts, &font);
  return parser->BuildHeaderFooter();
}

// Connects master pages with their layouts, fills in the header and footer texts and settles the
// margins. The changes go into the shared entries of FPageLayouts, so ReadTablePageLayout has to
// come afterwards for a sheet to receive them.
void TsSpreadOpenDocReader::ReadMasterStyles(TDOMNode AMasterStyles) {
  // The header (footer) area of a layout moves into its margins once, however
  // many master pages or shown elements use the layout.
  std::vector<const TsPageLayout*> headerMoved;
  std::vector<const TsPageLayout*> footerMoved;
  // Returns true only for the first call with a given layout and records it, so the call itself
  // uses up the one chance. The conditions below therefore test the header or footer flag first.
  const auto once = [](std::vector<const TsPageLayout*>& ADone, const TsPageLayout* ALayout) {
    for (const TsPageLayout* done : ADone)
      if (done == ALayout) return false;
    ADone.push_back(ALayout);
    return true;
  };
  for (TDOMNode master = AMasterStyles.first_child(); master; master = master.next_sibling()) {
    if (!IsNamed(master, "style:master-page")) continue;
    const std::string name = GetAttrValue(master, "style:name");
    const std::string layoutName = GetAttrValue(master, "style:page-layout-name");
    TsPageLayout* layout = nullptr;
    for (const auto& data : FPageLayouts)
      if (data->Name == layoutName) layout = data->PageLayout.get();
    // A master page without a known layout is reported and not stored. Sheets that name it then
    // keep the page layout they have.
    if (!layout) {
      FWorkbook->AddErrorMsgFmt(rsMasterPageWithoutLayout, name);
      continue;
    }
    FMasterPages.push_back(std::make_unique<TMasterPageData>(TMasterPageData{name, layoutName}));

    for (TDOMNode child = master.first_child(); child; child = child.next_sibling()) {
      const bool header = IsNamed(child, "style:header") || IsNamed(child, "style:header-left");
      const bool footer = IsNamed(child, "style:footer") || IsNamed(child, "style:footer-left");
      if (!header && !footer) continue;
      const bool even = IsNamed(child, "style:header-left") || IsNamed(child, "style:footer-left");
      const bool shown = GetAttrValue(child, "style:display") != "false";
      const std::string text = ReadHeaderFooterText(child);
      // The text is stored even when the element is not displayed; the display attribute affects
      // only the odd and even option and the margins. An empty text leaves the layout's text
      // alone.
      if (!text.empty()) {
        const std::string coded = WithImageCodes(text, *layout, header);
        if (header)
          layout->SetHeaders(even ? 2 : 1, coded);
        else
          layout->SetFooters(even ? 2 : 1, coded);
      }
      // The mere presence of a left-page element is not enough for separate even pages: it also
      // has to be displayed.
      if (even) {
        TsPrintOptions options = layout->Options();
        if (shown)
          options.Include(poDifferentOddEven);
        else
          options.Exclude(poDifferentOddEven);
        layout->SetOptions(options);
      }
      // A hidden area takes no room, so the margins stay as they are. The layout is not marked as
      // moved either, and a shown element that comes later can still move it.
      if (!shown) continue;
      // The file measures the page margin to the header (footer) and the area
      // apart; the model measures the margin to the body and the header margin to the header.
      if (header && once(headerMoved, layout)) {
        // The area is saved first because the next line overwrites it. A top margin of 20 mm and a
        // header area of 10 mm become a header margin of 20 and a top margin of 30.
        const double area = layout->HeaderMargin();
        layout->SetHeaderMargin(layout->TopMargin());
        layout->SetTopMargin(layout->TopMargin() + area);
      } else if (footer && once(footerMoved, layout)) {
        // The same step at the foot of the page: a bottom margin of 15 mm and an area of 8 mm
        // become a footer margin of 15 and a bottom margin of 23.
        const double area = layout->FooterMargin();
        layout->SetFooterMargin(layout->BottomMargin());
        layout->SetBottomMargin(layout->BottomMargin() + area);
      }
    }
  }
}

// Follows the names from table style to master page to page layout and copies the layout found
// into the sheet. If a link in this chain is missing, the sheet's layout stays untouched.
void TsSpreadOpenDocReader::ReadTablePageLayout(const std::string& ATableStyleName) {
  const int32_t style = FindTableStyleByName(ATableStyleName);
  if (!FWorksheet || style < 0) return;
  const std::string& masterName = FTableStyles[style].MasterPageName;
  if (masterName.empty()) return;
  for (const auto& master : FMasterPages) {
    if (master->Name != masterName) continue;
    for (const auto& layout : FPageLayouts) {
      if (layout->Name != master->PageLayoutName) continue;
      FWorksheet->PageLayout().Assign(*layout->PageLayout);
      return;
    }
  }
}

void TsSpreadOpenDocReader::ReadPrintRanges(TDOMNode ATableNode) {
  if (!FWorksheet) return;
  const pugi::xml_attribute attr = ATableNode.attribute("table:print-ranges");
  if (!attr) return;
  for (const std::string& range : SplitPrintRanges(attr.value())) {
    // A range of one cell may stand without its second end.
    const size_t colon = range.find(':');
    // Without a colon substr takes the whole range, so ".D20" serves as both ends and gives a
    // print range of one cell.
    const std::string first = range.substr(0, colon);
    const std::string second = colon == std::string::npos ? range : range.substr(colon + 1);
    std::string sheet1, sheet2;
    uint32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    // A range that cannot be parsed is dropped without a message, and the ones after it are still
    // read.
    if (!ParseRangeEnd(first, sheet1, row1, col1) || !ParseRangeEnd(second, sheet2, row2, col2)) continue;
    // An end without a sheet name, as in ".A1:.C5", means the table the attribute stands on. A
    // range that names another sheet is reported and not added.
    if (!sheet1.empty() && sheet1 != FWorksheet->Name()) {
      FWorkbook->AddErrorMsgFmt(rsPrintRangeOtherSheet, range);
      continue;
    }
    FWorksheet->PageLayout().AddPrintRange(row1, col1, row2, col2);
  }
}

}  // namespace celvane
