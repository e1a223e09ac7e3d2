/*
 * Checks what the reader makes of the parts around the cells: pictures, charts, chart sheets,
 * header and footer images, comments and document properties. Small helpers write the XML for
 * relationships, anchors and pictures, a fixture zips the parts, and Read loads them into FBook,
 * whose sheets and log are then compared. Parts find each other through relationship ids, so an id
 * in a drawing must match one in that drawing's own rels part. Cells and test pictures are given
 * sizes in millimetres, so the expected scales can be worked out by hand. Two tests call a scale
 * and a length function directly, without a package.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/ooxml/xlsxooxml_reader_features.h"
#include "model/excel/xlscommon.h"
#include "runtime/DateTime.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/formats/ooxml/ooxml_images.h"

namespace celvane::testing {
namespace {

// Common start of the relationship types; Rel appends the last word, such as image or chart.
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Declares the four prefixes used by Marker, Pic and the chart frames. It belongs on the root
// element of a drawing or chart part, or their elements would not parse as namespaced XML.
const std::string kDrawingNs =
    R"(xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart")";

std::string Rels(const std::string& AItems) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + AItems +
         "</Relationships>";
}

// ATarget is relative to the folder of the part that owns the relationships: "../media/image1.png"
// in a drawing means xl/media/image1.png. Without AMode the attribute is left out, which stands
// for a target inside the package.
std::string Rel(const std::string& AId, const std::string& AType, const std::string& ATarget,
                const std::string& AMode = "") {
  return "<Relationship Id=\"" + AId + "\" Type=\"" + kRel + AType + "\" Target=\"" + ATarget + "\"" +
         (AMode.empty() ? "" : " TargetMode=\"" + AMode + "\"") + "/>";
}

// Columns and rows count from zero, so column 1 and row 1 mean B2. The offsets are in EMU from the
// left and top edge of that cell.
std::string Marker(const char* AName, int ACol, int64_t AColOff, int ARow, int64_t ARowOff) {
  return std::string("<xdr:") + AName + "><xdr:col>" + std::to_string(ACol) + "</xdr:col><xdr:colOff>" +
         std::to_string(AColOff) + "</xdr:colOff><xdr:row>" + std::to_string(ARow) +
         "</xdr:row><xdr:rowOff>" + std::to_string(ARowOff) + "</xdr:rowOff></xdr:" + AName + ">";
}

// A picture element; cx and cy in EMU (0 leaves the extent out).
std::string Pic(const std::string& ARelId, int64_t ACx = 0, int64_t ACy = 0,
                const std::string& AXfrmAttrs = "", const std::string& ADescr = "") {
  // ACx alone decides whether the extent is written. Without it the picture states no size of its
  // own, and the size has to come from the anchor.
  std::string ext =
      ACx > 0 ? "<a:ext cx=\"" + std::to_string(ACx) + "\" cy=\"" + std::to_string(ACy) + "\"/>" : "";
  // AXfrmAttrs is joined straight to the element name and so has to begin with a space, as in "
  // rot=\"2700000\"". The description matters as well: the reader names the embedded object after
  // it.
  return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"Picture 1\" descr=\"" + ADescr +
         "\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"" + ARelId +
         "\"/></xdr:blipFill><xdr:spPr><a:xfrm" + AXfrmAttrs + "><a:off x=\"0\" y=\"0\"/>" + ext +
         "</a:xfrm></xdr:spPr></xdr:pic>";
}

// An inch has 914400 EMU and 25.4 mm, which gives 36000. An extent of 720000 is therefore 20 mm.
constexpr int64_t kEMU = 36000;  // per millimetre

// Gives the sheet columns and rows of known size, so that an anchor from cell to cell covers a
// known number of millimetres.
class OoxmlDrawingReadTest : public OoxmlTest {
 protected:
  OoxmlDrawingReadTest() {
    // Columns B and C 20 mm wide, rows 2 and 3 5 mm high.
    TsWorkbook probe;
    // The file measures column widths in characters of the default font and row heights in points.
    // A throwaway workbook does the conversion with the same units the reader will use; 5 mm are
    // about 14.17 points.
    const double chars = MillimetresToExcelColWidth(probe, 20);
    const double points = probe.ConvertUnits(5, suMillimeters, suPoints);
    // Columns and rows count from one in this XML, so min 2 and max 3 are B and C. Column A and
    // row 1 keep their default size.
    FSheetHead = "<cols><col min=\"2\" max=\"3\" width=\"" + FloatToStr(chars) +
                 "\" customWidth=\"1\"/></cols><sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"
                 "<row r=\"2\" ht=\"" +
                 FloatToStr(points) + "\" customHeight=\"1\"/><row r=\"3\" ht=\"" + FloatToStr(points) +
                 "\" customHeight=\"1\"/></sheetData>";
  }
  static std::string FloatToStr(double AValue) {
    char buf[32];
    // Nine significant digits keep the size close enough for the scale checks, and the longest
    // text of this form fits the buffer easily.
    std::snprintf(buf, sizeof(buf), "%.9g", AValue);
    return buf;
  }
  // Sheet 1 with the drawing AAnchors; its relationships name AMedia.
  void ReadDrawing(const std::string& AAnchors, const std::string& ADrawingRels,
                   const std::map<std::string, std::string>& AParts = {}) {
    TXlsxFixture fixture;
    // The chain runs from the sheet's rId1 to the drawing part and from there through ADrawingRels
    // to images and charts. The sheet and the drawing have separate rels parts, so both can use
    // rId1 for different targets.
    fixture.Sheets = {{"S", SheetXml(FSheetHead + "<drawing r:id=\"rId1\"/>")}};
    fixture.Parts["xl/worksheets/_rels/sheet1.xml.rels"] =
        Rels(Rel("rId1", "drawing", "../drawings/drawing1.xml"));
    fixture.Parts["xl/drawings/drawing1.xml"] = "<xdr:wsDr " + kDrawingNs + ">" + AAnchors + "</xdr:wsDr>";
    fixture.Parts["xl/drawings/_rels/drawing1.xml.rels"] = Rels(ADrawingRels);
    // Added last, so a test could also replace one of the parts written above by using its name.
    for (const auto& [name, text] : AParts) fixture.Parts[name] = text;
    Read(fixture.Zip());
  }
  std::string FSheetHead;
};

// The anchor runs from the corner of B2 to the corner of D4 and so covers columns B and C and rows
// 2 and 3: 2 * 20 = 40 mm by 2 * 5 = 10 mm. The picture has the same size, which makes both scales
// 1 although it states no extent.
TEST_F(OoxmlDrawingReadTest, TwoCellPictureTakesItsScaleFromTheCells) {
  ReadDrawing(
      "<xdr:twoCellAnchor editAs=\"oneCell\">" + Marker("from", 1, 0, 1, 0) + Marker("to", 3, 0, 3, 0) +
          Pic("rId1", 0, 0, " rot=\"2700000\"", "logo") + "<xdr:clientData/></xdr:twoCellAnchor>",
      Rel("rId1", "image", "../media/image1.png"), {{"xl/media/image1.png", PNGOfMillimetres(40, 10)}});
  ASSERT_EQ(Sheet().GetImageCount(), 1) << Log();
  const TsImage image = Sheet().GetImage(0);
  EXPECT_EQ(image.Row, 1u);
  EXPECT_EQ(image.Col, 1u);
  EXPECT_DOUBLE_EQ(image.ScaleX, 1);
  EXPECT_DOUBLE_EQ(image.ScaleY, 1);
  // The file counts rotation in 60000ths of a degree: 2700000 / 60000 = 45.
  EXPECT_DOUBLE_EQ(image.Rotation, 45);
  // The name joins the picture's description "logo" with the extension of its image part.
  EXPECT_EQ(FBook.GetEmbeddedObj(image.Index)->FileName(), "logo.png");
  EXPECT_EQ(Sheet().ReadAsNumberAt(0, 0), 7);
  EXPECT_EQ(Log(), "");
}

TEST_F(OoxmlDrawingReadTest, OneCellAndAbsoluteAnchors) {
  // One cell: B2 with a column offset of 3 mm, 20 x 10 mm; absolute: 10 mm right
  // of column A's left edge and 2 mm down, that is column A, row 1.
  ReadDrawing(
      "<xdr:oneCellAnchor>" + Marker("from", 1, 3 * kEMU, 1, 0) + "<xdr:ext cx=\"720000\" cy=\"360000\"/>" +
          Pic("rId1", 20 * kEMU, 10 * kEMU) + "<xdr:clientData/></xdr:oneCellAnchor>" +
          "<xdr:absoluteAnchor><xdr:pos x=\"" + std::to_string(10 * kEMU) + "\" y=\"" +
          std::to_string(2 * kEMU) + "\"/><xdr:ext cx=\"720000\" cy=\"360000\"/>" + Pic("rId1") +
          "<xdr:clientData/></xdr:absoluteAnchor>",
      Rel("rId1", "image", "../media/image1.png"), {{"xl/media/image1.png", PNGOfMillimetres(20, 10)}});
  // Fatal, because the checks below take images 0 and 1 by index.
  ASSERT_EQ(Sheet().GetImageCount(), 2) << Log();
  const TsImage one = Sheet().GetImage(0);
  EXPECT_EQ(one.Row, 1u);
  EXPECT_EQ(one.Col, 1u);
  // The offset of 3 * 36000 EMU comes back as 3 mm from the left edge of B2, not from the edge of
  // the sheet.
  EXPECT_NEAR(one.OffsetX, 3, 1e-9);
  EXPECT_DOUBLE_EQ(one.ScaleX, 1);
  EXPECT_DOUBLE_EQ(one.ScaleY, 1);
  // An absolute anchor names no cell, so the reader has to find the one under the point and keep
  // the rest as an offset. 10 mm and 2 mm still lie within A1, and the offsets equal the position.
  const TsImage absolute = Sheet().GetImage(1);
  EXPECT_EQ(absolute.Row, 0u);
  EXPECT_EQ(absolute.Col, 0u);
  EXPECT_NEAR(absolute.OffsetX, 10, 1e-6);
  EXPECT_NEAR(absolute.OffsetY, 2, 1e-6);
  // This picture has no extent of its own; the anchor's 720000 EMU are 20 mm, the width of the
  // image.
  EXPECT_DOUBLE_EQ(absolute.ScaleX, 1);
  // Both pictures use one image part: one embedded object.
  EXPECT_EQ(FBook.GetEmbeddedObjCount(), 1);
  EXPECT_EQ(absolute.Index, one.Index);
}

// A scale very near a whole number is taken as that number, which removes rounding left by the
// unit conversions. In these cases a distance of 0.004 snaps and one of 0.005 does not. The tiny
// scale 0.00001 stays as it is, since snapping it to 0 would make the picture vanish.
TEST(OoxmlImageScale, NearWholeScalesSnap) {
  const struct {
    double Scale, Snapped;
  } cases[] = {{1.996, 2}, {0.995, 0.995}, {1.004, 1},     {0.99999, 1},
               {2.5, 2.5}, {0.5, 0.5},     {3.011, 3.011}, {0.00001, 0.00001}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(SnapImageScale(c.Scale), c.Snapped) << c.Scale;
}

// Whatever is wrong with a drawing costs its objects, never the cells.
TEST_F(OoxmlDrawingReadTest, MissingPartsAndOutsideTargetsLeaveObjectsOut) {
  // A picture of 10 by 10 mm at A1. Both image cases use it, so they differ just in where its
  // relationship leads.
  const std::string anchor = "<xdr:oneCellAnchor>" + Marker("from", 0, 0, 0, 0) +
                             "<xdr:ext cx=\"360000\" cy=\"360000\"/>" + Pic("rId1") + "</xdr:oneCellAnchor>";
  // The relationship is well formed, but the package holds no image of that name. The picture is
  // left out, the log names the full path inside the package, and A1 keeps its value.
  ReadDrawing(anchor, Rel("rId1", "image", "../media/gone.png"));
  EXPECT_EQ(Sheet().GetImageCount(), 0);
  EXPECT_NE(Log().find("xl/media/gone.png"), std::string::npos) << Log();
  EXPECT_EQ(Sheet().ReadAsNumberAt(0, 0), 7);

  FBook.GetErrorMsg();
  // A workbook of its own, so that its log holds messages from this read and no others.
  TsWorkbook external;
  {
    TXlsxFixture fixture;
    fixture.Sheets = {{"S", SheetXml(FSheetHead + "<drawing r:id=\"rId1\"/>")}};
    fixture.Parts["xl/worksheets/_rels/sheet1.xml.rels"] =
        Rels(Rel("rId1", "drawing", "../drawings/drawing1.xml"));
    fixture.Parts["xl/drawings/drawing1.xml"] = "<xdr:wsDr " + kDrawingNs + ">" + anchor + "</xdr:wsDr>";
    // An external target points outside the zip. The picture is left out and the log says why.
    fixture.Parts["xl/drawings/_rels/drawing1.xml.rels"] =
        Rels(Rel("rId1", "image", "http://example.invalid/a.png", "External"));
    TMemoryStream stream(fixture.Zip());
    external.ReadFromStream(stream, OOXMLFormatID());
  }
  EXPECT_EQ(external.GetFirstWorksheet()->GetImageCount(), 0);
  EXPECT_NE(external.GetErrorMsg().find("outside the package"), std::string::npos) << external.GetErrorMsg();

  // One step earlier in the chain: the sheet names a drawing that the package does not hold. The
  // cells have to survive this too.
  TsWorkbook noDrawing;
  {
    TXlsxFixture fixture;
    fixture.Sheets = {{"S", SheetXml(FSheetHead + "<drawing r:id=\"rId1\"/>")}};
    fixture.Parts["xl/worksheets/_rels/sheet1.xml.rels"] =
        Rels(Rel("rId1", "drawing", "../drawings/drawing1.xml"));
    TMemoryStream stream(fixture.Zip());
    noDrawing.ReadFromStream(stream, OOXMLFormatID());
  }
  EXPECT_EQ(noDrawing.GetFirstWorksheet()->ReadAsNumberAt(0, 0), 7);
  EXPECT_NE(noDrawing.GetErrorMsg().find("no part xl/drawings/drawing1.xml"), std::string::npos)
      << noDrawing.GetErrorMsg();
}

// A chart frame becomes a chart at its anchor, filled from its chart part.
TEST_F(OoxmlDrawingReadTest, ChartFramesAreKeptAtTheirAnchors) {
  // The frame has the same anchor as the two-cell picture, B2 to D4, so the chart has to measure
  // 40 by 10 mm. Its chart part has no series, and the chart is still made without a message.
  ReadDrawing("<xdr:twoCellAnchor>" + Marker("from", 1, 0, 1, 0) + Marker("to", 3, 0, 3, 0) +
                  "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/>"
                  "</xdr:nvGraphicFramePr><a:graphic><a:graphicData><c:chart r:id=\"rId1\"/></a:graphicData>"
                  "</a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>",
              Rel("rId1", "chart", "../charts/chart1.xml"),
              {{"xl/charts/chart1.xml", "<c:chartSpace " + kDrawingNs + "><c:chart/></c:chartSpace>"}});
  ASSERT_EQ(FBook.GetChartCount(), 1) << Log();
  const TsChart* chart = FBook.GetChartByIndex(0);
  // The chart belongs to the workbook and points back to the sheet it lies on.
  EXPECT_EQ(chart->Worksheet, &Sheet());
  EXPECT_EQ(chart->Row, 1u);
  EXPECT_EQ(chart->Col, 1u);
  EXPECT_NEAR(chart->Width, 40, 1e-3);
  EXPECT_NEAR(chart->Height, 10, 1e-3);
  EXPECT_EQ(Log(), "");
}

// A chart sheet between two worksheets: the sheet is there in its place, with
// no cells and its chart over it; names and formulas still find the sheet after it.
TEST_F(OoxmlTest, AChartSheetStaysInItsPlaceWithItsChart) {
  TXlsxFixture fixture;
  // B1 on the first sheet refers to the third one, across the chart sheet in the middle, which
  // gets no worksheet XML.
  fixture.Sheets = {{"Data", SheetDataXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>Last!A1</f>"
                                          "<v>5</v></c></row>")},
                    {"Chart1", ""},
                    {"Last", SheetDataXml("<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>")}};
  // Sets the workbook's relationships by hand because the second sheet needs the type chartsheet
  // and a folder of its own. Both folders hold a sheet1.xml, so the reader has to tell them apart
  // by the full path.
  fixture.Parts["xl/_rels/workbook.xml.rels"] = Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                                                     Rel("rId2", "chartsheet", "chartsheets/sheet1.xml") +
                                                     Rel("rId3", "worksheet", "worksheets/sheet3.xml"));
  // localSheetId is a zero-based position that counts the chart sheet as well: 0 is Data, 1 is
  // Chart1 and 2 is Last. If the chart sheet were skipped, the name would have no sheet to go to.
  fixture.WorkbookChildren =
      "<definedNames><definedName name=\"Here\" localSheetId=\"2\">Last!$A$1</definedName></definedNames>";
  fixture.Parts["xl/chartsheets/sheet1.xml"] =
      "<chartsheet " + kMainNs +
      "><sheetViews><sheetView zoomToFit=\"1\" workbookViewId=\"0\"/></sheetViews>"
      "<drawing r:id=\"rId1\"/></chartsheet>";
  fixture.Parts["xl/chartsheets/_rels/sheet1.xml.rels"] =
      Rels(Rel("rId1", "drawing", "../drawings/drawing1.xml"));
  // An absolute anchor at the origin with 3600000 by 1800000 EMU, which is 100 by 50 mm.
  fixture.Parts["xl/drawings/drawing1.xml"] =
      "<xdr:wsDr " + kDrawingNs +
      "><xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"3600000\" cy=\"1800000\"/>"
      "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/>"
      "</xdr:nvGraphicFramePr><a:graphic><a:graphicData><c:chart r:id=\"rId1\"/></a:graphicData></a:graphic>"
      "</xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>";
  fixture.Parts["xl/drawings/_rels/drawing1.xml.rels"] = Rels(Rel("rId1", "chart", "../charts/chart1.xml"));
  fixture.Parts["xl/charts/chart1.xml"] =
      "<c:chartSpace " + kDrawingNs +
      "><c:chart><c:plotArea><c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:val><c:numRef>"
      "<c:f>Data!$A$1:$A$1</c:f></c:numRef></c:val></c:ser></c:barChart></c:plotArea></c:chart></"
      "c:chartSpace>";
  Read(fixture.Zip(), {boReadFormulas, boAutoCalc});

  // Fatal, because the checks below reach for sheets 1 and 2.
  ASSERT_EQ(FBook.GetWorksheetCount(), 3);
  EXPECT_EQ(Sheet(1).Name(), "Chart1");
  EXPECT_EQ(Sheet(1).GetCellCount(), 0u);
  EXPECT_EQ(Sheet(2).Name(), "Last");
  ASSERT_EQ(FBook.GetChartCount(), 1) << Log();
  const TsChart* chart = FBook.GetChartByIndex(0);
  EXPECT_EQ(chart->Worksheet, &Sheet(1));
  EXPECT_EQ(chart->Row, 0u);
  EXPECT_EQ(chart->Col, 0u);
  // 3600000 / 36000 = 100 mm, taken from the anchor as for a chart on an ordinary sheet.
  EXPECT_NEAR(chart->Width, 100, 1e-3);
  EXPECT_EQ(chart->Series.Count(), 1);
  // The sheet shows its chart over its whole view.
  EXPECT_TRUE(chart->ChartSheet);
  EXPECT_TRUE(Sheet(2).DefinedNames().Exists("Here"));
  // The formula Last!A1 gives 5, so the name of the third sheet still resolves with the chart
  // sheet in front of it.
  EXPECT_EQ(Sheet(0).ReadAsTextAt(0, 1), "5");
  // The whole log is compared: one message that lists the affected sheets by name, and nothing
  // else.
  EXPECT_EQ(
      Log(),
      "Chart sheets are read as empty worksheets with their charts over them; that they are chart sheets, "
      "and their own page setup and view, are not kept: \"Chart1\".");
}

// Lengths from a VML style string in millimetres. A point is 1/72 inch, so 48pt are 48 * 25.4 / 72
// = 16.933333 mm, and a pixel is 1/96 inch, so 96px are 25.4 mm. Spaces around the value do no
// harm. A number with an unknown or absent unit is reported apart from a key that is not there or
// has no number, so the caller can tell the two apart.
TEST(OoxmlVMLStyle, LengthsInTheirUnits) {
  const struct {
    const char* Style;
    const char* Key;
    TsVMLLengthResult Result;
    double Millimetres;
  } cases[] = {
      {"position:absolute;width:48pt;height:24pt", "width", vlrOK, 16.933333},
      {"position:absolute;width:48pt;height:24pt", "height", vlrOK, 8.466667},
      {"width:1in", "width", vlrOK, 25.4},
      {"width: 2.5cm ", "width", vlrOK, 25},
      {"width:96px", "width", vlrOK, 25.4},
      {"width:12mm", "width", vlrOK, 12},
      {"width:3em", "width", vlrUnknownUnit, 0},
      {"width:3", "width", vlrUnknownUnit, 0},
      {"height:3pt", "width", vlrNoLength, 0},
      {"width:pt", "width", vlrNoLength, 0},
  };
  for (const auto& c : cases) {
    double mm = 0;
    EXPECT_EQ(VMLStyleLength(c.Style, c.Key, mm), c.Result) << c.Style;
    // The millimetres are compared for a successful result alone; what the function leaves in mm
    // otherwise is not fixed by this test.
    if (c.Result == vlrOK) {
      EXPECT_NEAR(mm, c.Millimetres, 1e-5) << c.Style;
    }
  }
}

// The id of a VML shape tells where its picture goes: CH is the centre of the header and RF the
// right of the footer. XH names no section, and LH has a width in em, which cannot be turned into
// millimetres, so these two give no picture.
TEST_F(OoxmlTest, HeaderAndFooterImagesGoToTheirSections) {
  const auto shape = [](const std::string& AId, const std::string& AStyle, const std::string& ARel) {
    return "<v:shape id=\"" + AId + "\" o:spid=\"_x0000_s1025\" type=\"#_x0000_t75\" style=\"" + AStyle +
           "\"><v:imagedata o:relid=\"" + ARel + "\" o:title=\"pic\"/></v:shape>";
  };
  TXlsxFixture fixture;
  // After XML decoding the header text is &C&G, a picture in the centre section. There is no
  // footer text, yet the RF shape is expected to be read as well.
  fixture.Sheets = {{"S", SheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>"
                                   "<headerFooter><oddHeader>&amp;C&amp;G</oddHeader></headerFooter>"
                                   "<legacyDrawingHF r:id=\"rId1\"/>")}};
  fixture.Parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      Rels(Rel("rId1", "vmlDrawing", "../drawings/vmlDrawing1.vml"));
  fixture.Parts["xl/drawings/vmlDrawing1.vml"] =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">" +
      shape("CH", "position:absolute;width:48pt;height:24pt", "rId1") +
      shape("RF", "width:20mm;height:10mm", "rId1") + shape("XH", "width:20mm;height:10mm", "rId1") +
      shape("LH", "width:2em;height:10mm", "rId1") + "</xml>";
  // The ids in o:relid are looked up in the rels part of the VML drawing, not in that of the
  // sheet. The four shapes share one image.
  fixture.Parts["xl/drawings/_rels/vmlDrawing1.vml.rels"] = Rels(Rel("rId1", "image", "../media/image1.png"));
  fixture.Parts["xl/media/image1.png"] = PNGOfMillimetres(20, 10);
  Read(fixture.Zip());
  const TsPageLayout& layout = Sheet().PageLayout();
  const TsHeaderFooterImage& header = layout.GetHeaderImage(hfsCenter);
  ASSERT_GE(header.ImageIndex, 0) << Log();
  // The shape's size divided by the picture's: 48pt are 16.933333 mm against 20 mm, and 24pt are
  // 8.466667 mm against 10 mm. Both scales are about 0.847.
  EXPECT_NEAR(header.ScaleX, 16.933333 / 20, 1e-5);
  EXPECT_NEAR(header.ScaleY, 8.466667 / 10, 1e-5);
  const TsHeaderFooterImage& footer = layout.GetFooterImage(hfsRight);
  // Two sections with the same image part share one embedded object.
  EXPECT_EQ(footer.ImageIndex, header.ImageIndex);
  EXPECT_DOUBLE_EQ(footer.ScaleX, 1);
  // An index of -1 means that the section has no picture. On the left the em width was refused; on
  // the right no shape asked for the place.
  EXPECT_EQ(layout.GetHeaderImage(hfsLeft).ImageIndex, -1);
  EXPECT_EQ(layout.GetHeaderImage(hfsRight).ImageIndex, -1);
  EXPECT_NE(Log().find("Unit not supported."), std::string::npos) << Log();
  EXPECT_EQ(Sheet().ReadAsNumberAt(0, 0), 7);
}

TEST_F(OoxmlTest, CommentsKeepTheirTextsAndLineBreaks) {
  TXlsxFixture fixture;
  // The sheet has no cells of its own, and its legacyDrawing names a VML part that this package
  // does not hold. The comments still have to arrive, and the log has to stay empty.
  fixture.Sheets = {{"S", SheetXml("<sheetData/><legacyDrawing r:id=\"rId2\"/>")}};
  fixture.Parts["xl/worksheets/_rels/sheet1.xml.rels"] = Rels(
      Rel("rId1", "comments", "../comments1.xml") + Rel("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml"));
  // Five comments go in. B2 splits its text over two runs, C3 has an escaped character and a
  // phonetic hint, D4 has an empty text, and the last one has a reference that is no cell address.
  fixture.Parts["xl/comments1.xml"] =
      "<comments " + kMainNs +
      "><authors><author>Ann</author><author>Bob</author></authors><commentList>"
      "<comment ref=\"B2\" "
      "authorId=\"1\"><text><r><rPr><b/></rPr><t>Hel</t></r><r><t>lo</t></r></text></comment>"
      "<comment ref=\"A1\" authorId=\"0\"><text><t xml:space=\"preserve\">one\ntwo</t></text></comment>"
      "<comment ref=\"C3\" authorId=\"5\"><text><t>x_x0026_y</t><rPh><t>skip</t></rPh></text></comment>"
      "<comment ref=\"D4\"><text><t></t></text></comment><comment "
      "ref=\"nowhere\"><text><t>z</t></text></comment>"
      "</commentList></comments>";
  Read(fixture.Zip());
  const TsWorksheet& sheet = Sheet();
  // D4 and the comment at "nowhere" are left out, both without a message.
  EXPECT_EQ(sheet.Comments().Count(), 3);
  // The runs "Hel" and "lo" are joined and their bold is dropped. FindCell has to find B2 although
  // sheetData is empty, so the reader must have made a cell to carry the comment.
  EXPECT_EQ(sheet.ReadComment(sheet.FindCell(1, 1)), "Hello");
  EXPECT_EQ(sheet.ReadComment(sheet.FindCell(0, 0)), "one\ntwo");
  // _x0026_ is the file's escape for the character with code 0x26, the ampersand. The phonetic
  // text "skip" does not become part of the comment.
  EXPECT_EQ(sheet.ReadComment(sheet.FindCell(2, 2)), "x&y");
  // Authors by their index in the list; an index outside it names nobody.
  EXPECT_EQ(sheet.FindComment(sheet.FindCell(1, 1))->Author, "Bob");
  EXPECT_EQ(sheet.FindComment(sheet.FindCell(0, 0))->Author, "Ann");
  EXPECT_EQ(sheet.FindComment(sheet.FindCell(2, 2))->Author, "");
  EXPECT_EQ(Log(), "");
}

TEST_F(OoxmlTest, CoreAndCustomProperties) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"S", SheetXml("<sheetData/>")}};
  // One string holds several values in some of these elements: authors are split at semicolons,
  // keywords at commas outside quotes, and the description at the escaped carriage return _x000d_.
  // The modified date is unreadable on purpose.
  fixture.Parts["docProps/core.xml"] =
      R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
      R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
      R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:title>T &amp; U</dc:title>)"
      R"(<dc:subject>S</dc:subject><dc:creator>Ann;Bob</dc:creator><cp:keywords>x,"y z"</cp:keywords>)"
      R"(<dc:description>a_x000d_b</dc:description><cp:lastModifiedBy>Cy</cp:lastModifiedBy>)"
      R"(<dcterms:created xsi:type="dcterms:W3CDTF">2024-01-31T08:05:09Z</dcterms:created>)"
      R"(<dcterms:modified xsi:type="dcterms:W3CDTF">not a date</dcterms:modified></cp:coreProperties>)";
  // Three custom properties: a text, an empty text and an integer.
  fixture.Parts["docProps/custom.xml"] =
      R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
      R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
      R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Project"><vt:lpwstr>Q &amp; C)"
      R"(</vt:lpwstr></property><property pid="3" name="Empty"><vt:lpwstr></vt:lpwstr></property>)"
      R"(<property pid="4" name="Count"><vt:i4>3</vt:i4></property></Properties>)";
  Read(fixture.Zip());
  const TsMetaData& meta = FBook.MetaData();
  EXPECT_EQ(meta.Title(), "T & U");
  EXPECT_EQ(meta.Subject(), "S");
  ASSERT_EQ(meta.Authors().Count(), 2);
  EXPECT_EQ(meta.Authors()[1], "Bob");
  ASSERT_EQ(meta.Keywords().Count(), 2);
  // The quotes held "y z" together as one keyword and are then removed.
  EXPECT_EQ(meta.Keywords()[1], "y z");
  ASSERT_EQ(meta.Comments().Count(), 2);
  EXPECT_EQ(meta.Comments()[0], "a");
  EXPECT_EQ(meta.Comments()[1], "b");
  EXPECT_EQ(meta.LastModifiedBy(), "Cy");
  // The UTC time comes back as local time.
  const TDateTime utc = EncodeDate(2024, 1, 31) + EncodeTime(8, 5, 9, 0);
  // The offset is in minutes and is subtracted to get from UTC to local time; dividing by 1440
  // turns it into days, the unit of TDateTime. With an offset of -60, for example, the result is
  // one hour later than UTC. The tolerance of 1e-6 days is less than a tenth of a second.
  EXPECT_NEAR(meta.DateCreated(), utc - GetLocalTimeOffset() / 1440.0, 1e-6);
  // A date that cannot be read stays 0, the value for no date, and the log quotes the text.
  EXPECT_EQ(meta.DateLastModified(), 0);
  EXPECT_NE(Log().find("not a date"), std::string::npos);
  // The empty property is left out, so "Count" moves up to index 1. Names and values are kept as
  // name=value lines, and the integer 3 becomes text.
  ASSERT_EQ(meta.Custom().Count(), 2);
  EXPECT_EQ(meta.Custom()[0], "Project=Q & C");
  EXPECT_EQ(meta.Custom()[1], "Count=3");
}

}  // namespace
}  // namespace celvane::testing
