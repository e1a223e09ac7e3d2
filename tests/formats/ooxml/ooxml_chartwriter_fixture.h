#pragma once
// Charts built in a workbook, written as .xlsx, and their chart parts parsed
// for XPath queries over the prefixed names as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/chart/dozChart.h"
#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {

inline void SetRange(TsChartRange& ARange, int32_t ARow1, int32_t ACol1, int32_t ARow2, int32_t ACol2,
                     const std::string& ASheet = "") {
  ARange.Sheet1 = ARange.Sheet2 = ASheet;
  ARange.Row1 = ARow1;
  ARange.Col1 = ACol1;
  ARange.Row2 = ARow2;
  ARange.Col2 = ACol2;
}

// One chart part, parsed; the queries are XPath over the prefixed names as written.
struct TChartPart {
  std::string Text;
  pugi::xml_document Doc;

  size_t Count(const std::string& AXPath) const { return Doc.select_nodes(AXPath.c_str()).size(); }
  std::string Attr(const std::string& AXPath, const char* AName = "val") const {
    return Doc.select_node(AXPath.c_str()).node().attribute(AName).value();
  }
  std::vector<std::string> Names(const std::string& AXPath) const {
    std::vector<std::string> names;
    for (const pugi::xpath_node& node : Doc.select_nodes(AXPath.c_str())) names.push_back(node.node().name());
    return names;
  }
};

class OoxmlChartWriteTest : public OoxmlTest {
 protected:
  TsWorksheet* Sheet1() {
    if (FBook.GetWorksheetCount() == 0) FBook.AddWorksheet("Sheet1");
    return FBook.GetWorksheetByIndex(0);
  }
  TsChart* NewChart(TsWorksheet* ASheet = nullptr) {
    return (ASheet ? ASheet : Sheet1())->WriteChart(100, 80, 0, 3, 0, 0);
  }
  template <typename T>
  T* AddSeries(TsChart* AChart, int32_t ACol = 1) {
    auto* series = new T(AChart);
    SetRange(series->YRange, 1, ACol, 4, ACol);
    return series;
  }
  // The package, and its chart part ANumber parsed.
  TChartPart WriteChart(int32_t ANumber = 1) {
    FZip = Write(FBook);
    TChartPart part;
    part.Text = ZipEntry(FZip, "xl/charts/chart" + std::to_string(ANumber) + ".xml");
    EXPECT_TRUE(part.Doc.load_string(part.Text.c_str(), pugi::parse_default | pugi::parse_ws_pcdata))
        << part.Text;
    return part;
  }
  std::string FZip;
};

}  // namespace celvane::testing
