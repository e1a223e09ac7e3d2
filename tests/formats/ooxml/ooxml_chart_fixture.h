/*
 * Builds chart XML from small nested pieces, packs it into an .xlsx package in memory and reads
 * that package into the fixture's workbook. A test composes series, references and axes into a
 * plot area, and ReadPlotArea or ReadChart wraps and reads it and returns the resulting chart.
 * ReadCharts does the packing and must keep relationship ids, part names and frames in step.
 */
#pragma once
// Packages with chart parts made from their texts: one sheet whose drawing has
// a chart frame per part, a theme with the Office colours, and the chart
// reader's results.
#include <map>
#include <string>
#include <vector>

#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {

// Declares the prefixes the text pieces use. Both the chart parts and the drawing part put it on
// their root element, and without it their c:, a: and r: names would be unbound.
inline const std::string kChartNs =
    R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A chart part whose c:chart holds AChartChildren; ASpaceChildren go after it.
inline std::string ChartPart(const std::string& AChartChildren, const std::string& ASpaceChildren = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<c:chartSpace " + kChartNs + "><c:chart>" +
         AChartChildren + "</c:chart>" + ASpaceChildren + "</c:chartSpace>";
}

inline std::string PlotAreaPart(const std::string& APlotChildren) {
  return ChartPart("<c:plotArea>" + APlotChildren + "</c:plotArea>");
}

// The index is 0 for every series, so a plot area with several of them repeats it.
inline std::string Ser(const std::string& AChildren) {
  return "<c:ser><c:idx val=\"0\"/>" + AChildren + "</c:ser>";
}

// AElement is the wrapping tag, such as "c:val". The cache is written only when a format is given
// and then holds the format code alone, without any cached points.
inline std::string ValRef(const std::string& AElement, const std::string& ARef,
                          const std::string& AFormat = "") {
  return "<" + AElement + "><c:numRef><c:f>" + ARef + "</c:f>" +
         (AFormat.empty() ? "" : "<c:numCache><c:formatCode>" + AFormat + "</c:formatCode></c:numCache>") +
         "</c:numRef></" + AElement + ">";
}

// The same element stands in a chart group and in the axis it uses; equal numbers link the two,
// for example AxId(1) in the group and Axis("c:valAx", 1) beside it.
inline std::string AxId(int AId) {
  return "<c:axId val=\"" + std::to_string(AId) + "\"/>";
}

inline std::string Axis(const std::string& AElement, int AId, const std::string& AChildren = "") {
  return "<" + AElement + ">" + AxId(AId) + AChildren + "</" + AElement + ">";
}

// Holds the dark and light colours and the first two accents only. A test that needs another theme
// colour must supply its own theme part through AParts.
inline const std::string kOfficeTheme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office\">"
    "<a:themeElements><a:clrScheme name=\"Office\">"
    "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1><a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2>"
    "</a:clrScheme></a:themeElements></a:theme>";

class OoxmlChartReadTest : public OoxmlTest {
 protected:
  // Sheet "Sheet1" with a chart frame (B2:F12) per text of AChartParts, each
  // linked to xl/charts/chartN.xml; an empty text leaves that part out.
  // AParts adds or replaces parts (chart relationships, media).
  void ReadCharts(const std::vector<std::string>& AChartParts,
                  const std::map<std::string, std::string>& AParts = {}) {
    TXlsxFixture fixture;
    // The drawing's rId1 is resolved by the sheet relationships set just below, so the two ids
    // have to match.
    fixture.Sheets = {{"Sheet1", SheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>"
                                          "<drawing r:id=\"rId1\"/>")}};
    const std::string relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    fixture.Parts["xl/worksheets/_rels/sheet1.xml.rels"] =
        rels + "<Relationship Id=\"rId1\" Type=\"" + relNs +
        "drawing\" Target=\"../drawings/drawing1.xml\"/>" + "</Relationships>";
    std::string anchors, drawingRels;
    // One number ties each chart together: index 0 gives frame "Chart 1", relationship rId1 and
    // part chart1.xml. Anchor positions are zero-based, so column 1, row 1 is B2 and column 5, row
    // 11 is F12.
    for (size_t i = 0; i < AChartParts.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      anchors +=
          "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
          "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>5</xdr:col><xdr:colOff>0</xdr:colOff>"
          "<xdr:row>11</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:graphicFrame macro=\"\">"
          "<xdr:nvGraphicFramePr><xdr:cNvPr id=\"" +
          n + "\" name=\"Chart " + n +
          "\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><a:graphic><a:graphicData "
          "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"rId" +
          n + "\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>";
      drawingRels += "<Relationship Id=\"rId" + n + "\" Type=\"" + relNs +
                     "chart\" Target=\"../charts/chart" + n + ".xml\"/>";
      fixture.Parts["xl/charts/chart" + n + ".xml"] = AChartParts[i];
    }
    fixture.Parts["xl/drawings/drawing1.xml"] =
        "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" " +
        kChartNs + ">" + anchors + "</xdr:wsDr>";
    fixture.Parts["xl/drawings/_rels/drawing1.xml.rels"] = rels + drawingRels + "</Relationships>";
    fixture.Parts["xl/theme/theme1.xml"] = kOfficeTheme;
    // Comes last so that an entry of AParts replaces a part of the same name built above, the
    // theme included.
    for (const auto& [name, text] : AParts) fixture.Parts[name] = text;
    Read(fixture.Zip());
  }
  // The only chart of a package with one chart part.
  TsChart& ReadChart(const std::string& AChartPart, const std::map<std::string, std::string>& AParts = {}) {
    ReadCharts({AChartPart}, AParts);
    EXPECT_EQ(FBook.GetChartCount(), 1) << Log();
    // EXPECT_EQ records the failure and its log but carries on, and a function returning a
    // reference has nothing to return without a chart. The exception ends the test at this point.
    if (FBook.GetChartCount() != 1) throw std::runtime_error("no chart");
    return *FBook.GetChartByIndex(0);
  }
  TsChart& ReadPlotArea(const std::string& APlotChildren) { return ReadChart(PlotAreaPart(APlotChildren)); }
};

}  // namespace celvane::testing
