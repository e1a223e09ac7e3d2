// Packages whose drawings, comments, charts and conditional formats state
// counts and places that nothing bounds. Each reads in moments with a correct
// reading or a clear line in the log, in memory that follows the file.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "formats/ooxml/xlsxooxml.h"
#include "model/dozAddress.h"
#include "runtime/ReadBudget.h"
#include "tests/formats/ooxml/ooxml_chart_fixture.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/formats/ooxml/ooxml_images.h"
#include "tests/formats/package/DocumentBoundScope.h"
#include "tests/support/ProcessorTime.h"

namespace celvane::testing {
namespace {

// A hostile file must end within the time a user waits (10 s of processor time); what was quadratic
// took far longer, so the bound catches it back under the sanitizers, however loaded the machine.
constexpr auto kQuick = std::chrono::seconds(10);

const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kDrawingNs =
    R"(xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart")";

std::string Rels(const std::string& AItems) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + AItems +
         "</Relationships>";
}

std::string Rel(const std::string& AId, const std::string& AType, const std::string& ATarget) {
  return "<Relationship Id=\"" + AId + "\" Type=\"" + kRelNs + AType + "\" Target=\"" + ATarget + "\"/>";
}

std::string Marker(const char* AName, const std::string& ACol, const std::string& ARow) {
  return std::string("<xdr:") + AName + "><xdr:col>" + ACol +
         "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + ARow +
         "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + AName + ">";
}

std::string PictureAnchor(const std::string& AToCol, const std::string& AToRow,
                          const std::string& AFromRow = "0") {
  return "<xdr:twoCellAnchor>" + Marker("from", "0", AFromRow) + Marker("to", AToCol, AToRow) +
         "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"P\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>"
         "<a:blip "
         "r:embed=\"rId1\"/></xdr:blipFill><xdr:spPr/></xdr:pic><xdr:clientData/></xdr:twoCellAnchor>";
}

std::string ChartAnchor(int AId, int ARow = 1) {
  return "<xdr:twoCellAnchor>" + Marker("from", "1", std::to_string(ARow)) +
         Marker("to", "5", std::to_string(ARow + 10)) +
         "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"" + std::to_string(AId) +
         "\" "
         "name=\"Chart\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm/"
         "><a:graphic><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"rId1\"/>"
         "</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>";
}

class OoxmlHostileTest : public OoxmlTest {
 protected:
  // Sheet 1 with one drawing of AAnchors whose rId1 is ATarget.
  std::string DrawingPackage(const std::string& AAnchors, const std::string& AType,
                             const std::string& ATarget,
                             const std::map<std::string, std::string>& AParts) const {
    return DrawingPackage(std::vector<std::string>{AAnchors}, AType, ATarget, AParts);
  }
  // Sheets S1, S2, ... each with a drawing of its anchors whose rId1 is ATarget.
  std::string DrawingPackage(const std::vector<std::string>& AAnchorsOfSheets, const std::string& AType,
                             const std::string& ATarget,
                             const std::map<std::string, std::string>& AParts) const {
    TXlsxFixture fixture;
    for (size_t i = 0; i < AAnchorsOfSheets.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      fixture.Sheets.emplace_back(
          AAnchorsOfSheets.size() == 1 ? "S" : "S" + n,
          SheetXml(
              "<sheetData><row r=\"3\" ht=\"30\" customHeight=\"1\"/></sheetData><drawing r:id=\"rId1\"/>"));
      fixture.Parts["xl/worksheets/_rels/sheet" + n + ".xml.rels"] =
          Rels(Rel("rId1", "drawing", "../drawings/drawing" + n + ".xml"));
      fixture.Parts["xl/drawings/drawing" + n + ".xml"] =
          "<xdr:wsDr " + kDrawingNs + ">" + AAnchorsOfSheets[i] + "</xdr:wsDr>";
      fixture.Parts["xl/drawings/_rels/drawing" + n + ".xml.rels"] = Rels(Rel("rId1", AType, ATarget));
    }
    for (const auto& [name, text] : AParts) fixture.Parts[name] = text;
    return fixture.Zip();
  }
  // A chart part of ASeries bar series over S!A1:A3.
  static std::map<std::string, std::string> ChartPart(int ASeries) {
    std::string series;
    for (int i = 0; i < ASeries; ++i) series += Ser(ValRef("c:val", "S!$A$1:$A$3"));
    return {{"xl/charts/chart1.xml", PlotAreaPart("<c:barChart>" + series + "</c:barChart>")}};
  }
};

// Anchors to row 2^31 and beyond are held to the sheet's last row and column,
// with one line in the log; their extent is summed through the row records.
TEST_F(OoxmlHostileTest, AnchorsBeyondTheSheetAreHeldToItsEdge) {
  std::string anchors;
  for (int i = 0; i < 4; ++i) anchors += PictureAnchor("3", "2147483647");
  anchors += PictureAnchor("99999", "4294967297", "4294967296");
  const TProcessorTime started(true);
  Read(DrawingPackage(anchors, "image", "../media/image1.png",
                      {{"xl/media/image1.png", PNGOfMillimetres(10, 10)}}));
  EXPECT_LT(started.Elapsed(), kQuick);
  ASSERT_EQ(Sheet().GetImageCount(), 5);
  // Row 4294967296 is no row 0: it is the last row.
  EXPECT_EQ(Sheet().GetImage(4).Row, MaxSheetRow);
  EXPECT_EQ(Sheet().GetImage(0).Row, 0u);
  // The height of a million rows: the default for each, row 3's own for it.
  const double rowMm = Sheet().GetRowHeight(100, suMillimeters);
  const double height = Sheet().GetImage(0).ScaleY * 10;
  EXPECT_NEAR(height, rowMm * double(MaxSheetRow - 1) + Sheet().GetRowHeight(2, suMillimeters), 1);
  EXPECT_EQ(CountOf(Log(), "beyond the sheet's last row or column"), 1u) << Log();
}

TEST_F(OoxmlHostileTest, CommentsBeyondTheSheetAreRefusedLikeCells) {
  std::string comments = "<comments " + kMainNs + "><authors><author>A</author></authors><commentList>";
  for (const char* ref : {"XFE1", "A1048577", "A4294967295", "B2"})
    comments += std::string("<comment ref=\"") + ref + "\" authorId=\"0\"><text><t>at " + ref +
                "</t></text></comment>";
  comments += "</commentList></comments>";
  TXlsxFixture fixture;
  fixture.Sheets = {{"S", SheetXml("<sheetData/><legacyDrawing r:id=\"rId2\"/>")}};
  fixture.Parts["xl/worksheets/_rels/sheet1.xml.rels"] = Rels(
      Rel("rId1", "comments", "../comments1.xml") + Rel("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml"));
  fixture.Parts["xl/comments1.xml"] = comments;
  Read(fixture.Zip());
  ASSERT_EQ(Sheet().Comments().Count(), 1) << Log();
  EXPECT_NE(Sheet().Comments().Find(1, 1), nullptr);
  EXPECT_EQ(CountOf(Log(), "Cells beyond row 1048576 or column XFD of sheet \"S\" were not read."), 1u)
      << Log();
}

// 400 frames show one chart part of 100 series: the part is read once into
// one chart with 400 frames, each at its own place; saved, every frame names
// the one chart part, and the file reads back the same.
TEST_F(OoxmlHostileTest, AChartPartShownByManyFramesIsOneChartWithAllTheFrames) {
  constexpr int kFrames = 400;
  std::string anchors;
  for (int i = 0; i < kFrames; ++i) anchors += ChartAnchor(i + 2, i * 20);
  const TProcessorTime started(true);
  Read(DrawingPackage(anchors, "chart", "../charts/chart1.xml", ChartPart(100)));
  EXPECT_LT(started.Elapsed(), kQuick);
  const auto expectFrames = [&](const TsWorkbook& ABook) {
    ASSERT_EQ(ABook.GetChartCount(), 1) << ABook.GetErrorMsg();
    const TsChart& chart = *ABook.GetChartByIndex(0);
    ASSERT_EQ(chart.FrameCount(), kFrames);
    for (int i = 0; i < kFrames; ++i) {
      EXPECT_EQ(chart.Frame(i).Row, uint32_t(i * 20));
      EXPECT_EQ(chart.Frame(i).Col, 1u);
    }
    ASSERT_EQ(chart.Series.Count(), 100);
    EXPECT_EQ(chart.Series.GetItem(99)->YRange.Row2, 2);
  };
  expectFrames(FBook);
  EXPECT_EQ(Log(), "");

  const std::string saved = Write(FBook);
  const std::string drawing = ZipEntry(saved, "xl/drawings/drawing1.xml");
  EXPECT_EQ(CountOf(drawing, "<c:chart "), size_t{kFrames});
  EXPECT_EQ(CountOf(drawing, "r:id=\"rId1\""), size_t{kFrames});
  // Each frame is a drawing object of its own.
  EXPECT_EQ(CountOf(drawing, "name=\"Diagram 400\""), 1u);
  EXPECT_EQ(CountOf(drawing, "<xdr:cNvPr id=\"401\""), 1u);
  EXPECT_EQ(CountOf(ZipEntry(saved, "xl/charts/chart1.xml"), "<c:ser>"), 100u);
  EXPECT_EQ(ZipEntry(saved, "xl/charts/chart2.xml"), "");
  TsWorkbook back;
  TMemoryStream stream(saved);
  back.ReadFromStream(stream, OOXMLFormatID());
  expectFrames(back);
  // The frame over the tall row 3 keeps its own height.
  const TsChart& before = *FBook.GetChartByIndex(0);
  const TsChart& after = *back.GetChartByIndex(0);
  ASSERT_GT(before.Frame(0).Height, before.Frame(1).Height + 1);
  for (const int i : {0, 1, kFrames - 1}) {
    EXPECT_NEAR(after.Frame(i).Height, before.Frame(i).Height, 0.01);
    EXPECT_NEAR(after.Frame(i).Width, before.Frame(i).Width, 0.01);
  }
}

// 40,000 frames of one chart part of 200 series read under a small limit:
// the chart is held once, so the frames cost what they state and no more.
TEST_F(OoxmlHostileTest, ManyFramesOfALargeChartReadUnderASmallLimit) {
  constexpr int kFrames = 40000;
  std::string anchors;
  for (int i = 0; i < kFrames; ++i) anchors += ChartAnchor(i + 2, i % 1000);
  const std::string package = DrawingPackage(anchors, "chart", "../charts/chart1.xml", ChartPart(200));
  struct TLimit {
    TLimit() { SetReadMemoryLimit(uint64_t{256} << 20); }
    ~TLimit() { SetReadMemoryLimit(0); }
  } limit;
  Read(package);
  ASSERT_EQ(FBook.GetChartCount(), 1) << Log();
  EXPECT_EQ(FBook.GetChartByIndex(0)->FrameCount(), kFrames);
  EXPECT_EQ(FBook.GetChartByIndex(0)->Frame(kFrames - 1).Row, uint32_t((kFrames - 1) % 1000));
  EXPECT_EQ(FBook.GetChartByIndex(0)->Series.Count(), 200);
}

// One chart part shown twice on the first sheet and once on the second: a
// chart belongs to one sheet, so the second sheet has a copy with its frame.
TEST_F(OoxmlHostileTest, FramesOnAnotherSheetShowACopyOfTheChart) {
  Read(DrawingPackage({ChartAnchor(2, 0) + ChartAnchor(3, 30), ChartAnchor(2, 7)}, "chart",
                      "../charts/chart1.xml", ChartPart(3)));
  ASSERT_EQ(FBook.GetChartCount(), 2) << Log();
  const TsChart& first = *FBook.GetChartByIndex(0);
  const TsChart& copy = *FBook.GetChartByIndex(1);
  EXPECT_EQ(first.Worksheet, &Sheet(0));
  ASSERT_EQ(first.FrameCount(), 2);
  EXPECT_EQ(first.Frame(1).Row, 30u);
  EXPECT_EQ(copy.Worksheet, &Sheet(1));
  EXPECT_EQ(copy.FrameCount(), 1);
  EXPECT_EQ(copy.Row, 7u);
  EXPECT_EQ(copy.Series.Count(), 3);
  EXPECT_EQ(copy.Series.GetItem(2)->Chart(), &copy);

  // Saved, each sheet's drawing has its own frames.
  const std::string saved = Write(FBook);
  EXPECT_EQ(CountOf(ZipEntry(saved, "xl/drawings/drawing1.xml"), "<c:chart "), 2u);
  EXPECT_EQ(CountOf(ZipEntry(saved, "xl/drawings/drawing2.xml"), "<c:chart "), 1u);
}

// A drawing of a million empty elements takes far more memory parsed than
// packed: it is charged to the read before it is parsed.
TEST_F(OoxmlHostileTest, ADocumentPartCountsAgainstTheReadsMemory) {
  struct TLimit {
    TLimit() { SetReadMemoryLimit(uint64_t{32} << 20); }
    ~TLimit() { SetReadMemoryLimit(0); }
  } limit;
  std::string empty;
  for (int i = 0; i < 1000000; ++i) empty += "<a/>";
  const std::string package = DrawingPackage(empty, "image", "../media/image1.png", {});
  try {
    Read(package);
    ADD_FAILURE() << "no limit met";
  } catch (const EReadMemoryExceeded& e) {
    EXPECT_STREQ(e.what(), "The workbook needs more memory than the 32 MB allowed.");
  }
}

// Past the bound on one part's document, a part the workbook can do without
// is left out with one line naming it, whatever the read's memory limit, and
// the cells open.
TEST_F(OoxmlHostileTest, AnOptionalPartPastTheDocumentBoundIsLeftOut) {
  const TDocumentBoundScope bound(uint64_t{1} << 20);
  // 400 KB of markup, about 6 MB parsed.
  const std::string empty = EmptyElements(100000);
  const std::map<std::string, std::string> cases = {
      {"xl/drawings/drawing1.xml", "<xdr:wsDr " + kDrawingNs + ">" + empty + "</xdr:wsDr>"},
      {"xl/drawings/vmlDrawing1.vml", "<xml>" + empty + "</xml>"},
      {"xl/comments1.xml", "<comments " + kMainNs + ">" + empty + "</comments>"},
      {"docProps/core.xml", "<cp:coreProperties>" + empty + "</cp:coreProperties>"},
  };
  for (const auto& [part, text] : cases) {
    TXlsxFixture fixture;
    fixture.Sheets = {{"S", SheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c></row></sheetData>"
                                     "<drawing r:id=\"rId1\"/><legacyDrawing r:id=\"rId4\"/>"
                                     "<legacyDrawingHF r:id=\"rId3\"/>")}};
    fixture.Parts["xl/worksheets/_rels/sheet1.xml.rels"] = Rels(
        Rel("rId1", "drawing", "../drawings/drawing1.xml") + Rel("rId2", "comments", "../comments1.xml") +
        Rel("rId3", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
        Rel("rId4", "vmlDrawing", "../drawings/vmlDrawing2.vml"));
    fixture.Parts["xl/drawings/drawing1.xml"] = "<xdr:wsDr " + kDrawingNs + "/>";
    fixture.Parts["xl/drawings/vmlDrawing1.vml"] = "<xml/>";
    fixture.Parts["xl/comments1.xml"] = "<comments " + kMainNs + "/>";
    fixture.Parts["docProps/core.xml"] = "<cp:coreProperties/>";
    fixture.Parts[part] = text;
    {
      struct TLimit {
        TLimit() { SetReadMemoryLimit(uint64_t{4} << 30); }
        ~TLimit() { SetReadMemoryLimit(0); }
      } limit;
      Read(fixture.Zip());
    }
    EXPECT_EQ(Sheet().ReadAsNumberAt(0, 0), 5) << part;
    EXPECT_EQ(CountOf(Log(), part), 1u) << part << ": " << Log();
    EXPECT_NE(Log().find(part + ": An XML part of " + std::to_string(text.size()) +
                         " bytes would take about 6 MB once parsed, more than the 1 MB a part may take; "),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find("left out"), std::string::npos) << Log();
  }
}

// A part the workbook cannot do without ends the read with the part named.
TEST_F(OoxmlHostileTest, ARequiredPartPastTheDocumentBoundEndsTheRead) {
  const TDocumentBoundScope bound(uint64_t{1} << 20);
  const std::string empty = EmptyElements(100000);
  const std::map<std::string, std::string> cases = {
      {"xl/styles.xml", "<styleSheet " + kMainNs + ">" + empty + "</styleSheet>"},
      {"xl/workbook.xml", "<workbook " + kMainNs +
                              "><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "</sheets>" +
                              empty + "</workbook>"},
      // The elements before the cells are read as one document.
      {"xl/worksheets/sheet1.xml", SheetXml("<sheetPr>" + empty + "</sheetPr><sheetData/>")},
  };
  for (const auto& [part, text] : cases) {
    TXlsxFixture fixture;
    fixture.Sheets = {{"S", SheetDataXml("")}};
    fixture.Parts[part] = text;
    try {
      Read(fixture.Zip());
      ADD_FAILURE() << "read: " << part;
    } catch (const ERoDadovediradReader& e) {
      EXPECT_EQ(std::string(e.what()).rfind(part + ": An XML ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find("more than the 1 MB a part may take"), std::string::npos)
          << e.what();
    }
  }
}

// 16,000 blocks of 64 x 64 cells in one sqref: one format, without cells.
TEST_F(OoxmlHostileTest, ConditionalFormatsOfManyBlocksMakeNoCells) {
  std::string sqref;
  for (int i = 0; i < 16000; ++i) {
    const int row = (i / 200) * 64 + 1, col = (i % 200) * 64;
    if (!sqref.empty()) sqref += ' ';
    sqref += GetCellRangeString(row - 1, col, row + 62, col + 63, rfAllRel);
  }
  const TProcessorTime started(true);
  ReadSheet(SheetXml("<sheetData/><conditionalFormatting sqref=\"" + sqref +
                     "\"><cfRule type=\"duplicateValues\" priority=\"1\"/></conditionalFormatting>"));
  EXPECT_LT(started.Elapsed(), kQuick);
  EXPECT_EQ(Sheet().GetCellCount(), 0u);
  EXPECT_EQ(FBook.GetNumConditionalFormats(), 1);
  EXPECT_EQ(FBook.GetConditionalFormat(0)->CellRanges().size(), 16000u);
  EXPECT_EQ(Sheet().ConditionalFormatIndexAt(64 * 3 + 5, 64 * 7 + 9).size(), 1u);
}

// A stock chart over A1:A2147483648 saves the values of the cells that exist.
TEST_F(OoxmlHostileTest, ChartCachesHoldOnlyTheCellsThatExist) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteNumber(500000, 0, 2);
  TsChart* chart = sheet->WriteChart(100, 80, 0, 0, 0, 0);
  auto* series = new TsStockSeries(chart);
  for (TsChartRange* range : {&series->YRange, &series->OpenRange, &series->HighRange, &series->LowRange}) {
    range->Row1 = 0;
    range->Col1 = 0;
    range->Row2 = 2147483647;
    range->Col2 = 0;
  }
  const TProcessorTime started(true);
  const std::string part = ZipEntry(Write(book), "xl/charts/chart1.xml");
  EXPECT_LT(started.Elapsed(), kQuick);
  EXPECT_EQ(CountOf(part, "<c:pt "), 2u);
  EXPECT_NE(part.find("<c:pt idx=\"500000\""), std::string::npos) << part;
}

}  // namespace
}  // namespace celvane::testing
