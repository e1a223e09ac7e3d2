#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "formats/ods/ods_writer.h"
#include "model/dozPageLayout.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// The element writers of styles.xml, each into a part of its own.
class TElementWriter : public TsSpreadOpenDocWriter {
 public:
  using TsSpreadOpenDocWriter::TsSpreadOpenDocWriter;
  using TsSpreadOpenDocWriter::WritePageLayout;
  using TsSpreadOpenDocWriter::WritePageLayoutProperties;

  std::string Written(const std::function<void(TXMLTextWriter&)>& AWrite) {
    TMemoryStream stream;
    FOut = std::make_unique<TXMLTextWriter>(stream);
    AWrite(*FOut);
    FOut->Flush();
    FOut.reset();
    return stream.DataString();
  }
};

void SetMargins(TsPageLayout& ALayout) {
  ALayout.SetTopMargin(20);
  ALayout.SetBottomMargin(15);
  ALayout.SetLeftMargin(10);
  ALayout.SetRightMargin(12.5);
  ALayout.SetHeaderMargin(5);
  ALayout.SetFooterMargin(7);
}

struct TElementCase {
  const char* Name;
  // Makes the model in the workbook's one sheet and writes its element.
  std::function<void(TElementWriter&, TsWorksheet&, TXMLTextWriter&)> Write;
  const char* Expected;
};

// What a reader takes from each element: the names and values of the
// attributes and the order of the children the schema fixes.
const TElementCase kStylesElementCases[] = {
    // A landscape page is written with its long side as the width. With a
    // header the page's top margin is the header's, and the header's height
    // the rest of the sheet's top margin; the footer without text keeps the
    // bottom margin.
    {"landscape page layout with a header, fitted to one page wide",
     [](TElementWriter& W, TsWorksheet& ASheet, TXMLTextWriter&) {
       TsPageLayout& layout = ASheet.PageLayout();
       SetMargins(layout);
       layout.SetOrientation(spoLandscape);
       layout.SetHeaders(1, "&CPage &P");
       layout.SetFitWidthToPages(1);
       layout.SetOptions(layout.Options() + TsPrintOptions{poPrintGridLines});
       W.WritePageLayout(layout, "Mpm3");
     },
     "<style:page-layout style:name=\"Mpm3\"><style:page-layout-properties fo:margin-top=\"5.00mm\" "
     "fo:margin-bottom=\"15.00mm\" fo:margin-left=\"10.00mm\" fo:margin-right=\"12.50mm\" "
     "fo:page-width=\"297.00mm\" fo:page-height=\"210.00mm\" style:print-orientation=\"landscape\" "
     "style:first-page-number=\"continue\" style:scale-to-X=\"1\" style:print=\"charts drawings objects "
     "zero-values grid\" /><style:header-style><style:header-footer-properties fo:margin-left=\"0mm\" "
     "fo:margin-right=\"0mm\" svg:height=\"15.00mm\" fo:margin-bottom=\"0.00mm\" "
     "fo:background-color=\"transparent\"></style:header-footer-properties></style:header-style>"
     "<style:footer-style><style:header-footer-properties fo:margin-left=\"0mm\" fo:margin-right=\"0mm\" "
     "svg:height=\"8.00mm\" fo:margin-top=\"0.00mm\" fo:background-color=\"transparent\">"
     "</style:header-footer-properties></style:footer-style></style:page-layout>"},
    {"portrait page properties: own first page number, centred, scaled, printed by rows",
     [](TElementWriter& W, TsWorksheet& ASheet, TXMLTextWriter&) {
       TsPageLayout& layout = ASheet.PageLayout();
       SetMargins(layout);
       layout.SetStartPageNumber(3);
       layout.SetScalingFactor(80);
       layout.SetOptions(layout.Options() + TsPrintOptions{poHorCentered, poVertCentered, poPrintPagesByRows,
                                                           poPrintHeaders, poPrintCellComments});
       W.WritePageLayoutProperties(layout);
     },
     "<style:page-layout-properties fo:margin-top=\"20.00mm\" fo:margin-bottom=\"15.00mm\" "
     "fo:margin-left=\"10.00mm\" fo:margin-right=\"12.50mm\" fo:page-width=\"210.00mm\" "
     "fo:page-height=\"297.00mm\" style:print-page-order=\"ltr\" style:first-page-number=\"3\" "
     "style:table-centering=\"both\" style:scale-to=\"80%\" style:print=\"charts drawings objects "
     "zero-values headers annotations\" />"},
    // The font's name is the model's text, escaped; the size, weight and
    // style stand once for each of the three scripts; the colour is red first.
    {"text properties of a font",
     [](TElementWriter& W, TsWorksheet& ASheet, TXMLTextWriter& AOut) {
       const TsFont font("Fish & \"Chips\"", 10.5f, {fssBold, fssItalic}, 0x336699, fpSuperscript);
       (void)ASheet;
       AOut.StartElement("style:text-properties");
       W.WriteFontAttributes(AOut, &font);
       AOut.EndElement();
     },
     "<style:text-properties style:font-name=\"Fish &amp; &quot;Chips&quot;\" fo:font-size=\"10.5pt\" "
     "style:font-size-asian=\"10.5pt\" style:font-size-complex=\"10.5pt\" fo:font-weight=\"bold\" "
     "style:font-weight-asian=\"bold\" style:font-weight-complex=\"bold\" fo:font-style=\"italic\" "
     "style:font-style-asian=\"italic\" style:font-style-complex=\"italic\" style:text-position=\"super "
     "58%\" fo:color=\"#996633\" />"},
};

TEST(OdsElementWriters, WriteEachStylesElementFromItsModel) {
  for (const TElementCase& C : kStylesElementCases) {
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("S");
    TElementWriter writer(&book);
    EXPECT_EQ(writer.Written([&](TXMLTextWriter& AOut) { C.Write(writer, *sheet, AOut); }), C.Expected)
        << C.Name;
  }
}

}  // namespace
}  // namespace celvane
