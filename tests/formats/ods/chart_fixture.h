#pragma once
// Packages with chart objects: one sheet whose table:shapes hold a frame per
// object ("Object 1/", "Object 2/", ...), each object with the content.xml
// (and, when given, styles.xml) of the test.
#include <string>
#include <utility>
#include <vector>

#include "model/chart/dozChartRefs.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane::testing {

struct TChartObjectFixture {
  TChartObjectFixture(std::string AContent, std::string AStyles = "",
                      std::vector<TZipFixtureEntry> AExtra = {})
      : Content(std::move(AContent)), Styles(std::move(AStyles)), Extra(std::move(AExtra)) {}

  std::string Content;                  // the whole content.xml of the object; empty: none
  std::string Styles;                   // the whole styles.xml; empty: none
  std::vector<TZipFixtureEntry> Extra;  // further files, named inside the object's folder
};

class OdsChartTest : public OdsTest {
 protected:
  // content.xml of a chart object: a chart:chart with AAttrs around ABody.
  static std::string ChartContent(const std::string& ABody, const std::string& AAutomaticStyles = "",
                                  const std::string& AAttrs = "chart:class=\"chart:bar\"") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content><office:automatic-styles>" +
           AAutomaticStyles + "</office:automatic-styles><office:body><office:chart><chart:chart " + AAttrs +
           ">" + ABody + "</chart:chart></office:chart></office:body></office:document-content>";
  }
  static std::string ObjectStyles(const std::string& AStyles) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles><office:styles>" + AStyles +
           "</office:styles></office:document-styles>";
  }
  static std::string ChartStyle(const std::string& AName, const std::string& AProps,
                                const std::string& AAttrs = "") {
    return "<style:style style:name=\"" + AName + "\" style:family=\"chart\"" + AAttrs + ">" + AProps +
           "</style:style>";
  }
  static std::string Frame(int AObject, const std::string& AGeometry = "svg:x=\"0mm\" svg:y=\"0mm\"") {
    return "<draw:frame svg:width=\"120mm\" svg:height=\"80mm\" " + AGeometry +
           "><draw:object xlink:href=\"./Object " + std::to_string(AObject) +
           "\"/><draw:image xlink:href=\"./ObjectReplacements/Object " + std::to_string(AObject) +
           "\"/></draw:frame>";
  }

  // A package of sheet "Sheet1" with ACells as its rows, one frame in table:shapes per
  // object and the objects' files; AFrames replaces the frames when given.
  static std::string ChartPackage(const std::vector<TChartObjectFixture>& AObjects,
                                  const std::string& ACells = "", const std::string* AFrames = nullptr) {
    std::string frames, manifest;
    std::vector<TZipFixtureEntry> entries;
    for (size_t i = 0; i < AObjects.size(); ++i) {
      const std::string folder = "Object " + std::to_string(i + 1) + "/";
      frames += Frame(static_cast<int>(i + 1));
      manifest += "<manifest:file-entry manifest:full-path=\"" + folder +
                  "\" manifest:media-type=\"application/vnd.oasis.opendocument.chart\"/>";
      const auto add = [&](const std::string& AName, const std::string& AData) {
        manifest +=
            "<manifest:file-entry manifest:full-path=\"" + folder + AName + "\" manifest:media-type=\"\"/>";
        entries.push_back({folder + AName, AData});
      };
      if (!AObjects[i].Content.empty()) add("content.xml", AObjects[i].Content);
      if (!AObjects[i].Styles.empty()) add("styles.xml", AObjects[i].Styles);
      for (const TZipFixtureEntry& extra : AObjects[i].Extra) add(extra.Name, extra.Data);
    }
    entries.push_back(
        {"META-INF/manifest.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest>" + manifest +
                                      "</manifest:manifest>"});
    const std::string content =
        ContentXML("<table:table table:name=\"Sheet1\"><table:shapes>" + (AFrames ? *AFrames : frames) +
                   "</table:shapes>" + ACells + "</table:table>");
    return Package(content, StylesXML(), entries);
  }

  // A workbook read from a package of one chart object with that body (and styles).
  std::unique_ptr<TsWorkbook> ReadChartBody(const std::string& ABody,
                                            const std::string& AAutomaticStyles = "",
                                            const std::string& AAttrs = "chart:class=\"chart:bar\"",
                                            const std::string& AObjectStyles = "") {
    return Read(ChartPackage({{ChartContent(ABody, AAutomaticStyles, AAttrs),
                               AObjectStyles.empty() ? "" : ObjectStyles(AObjectStyles)}}));
  }
  // The one chart of a workbook; fails the test when there is none.
  static TsChart& OnlyChart(const TsWorkbook& ABook) {
    EXPECT_EQ(ABook.GetChartCount(), 1) << ABook.GetErrorMsg();
    static TsChart none;
    TsChart* chart = ABook.GetChartByIndex(0);
    return chart ? *chart : none;
  }
  static std::string RangeText(const TsChartRange& ARange) { return ChartRangeToODS(ARange); }
};

}  // namespace celvane::testing
