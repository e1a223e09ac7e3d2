/*
 * Saves each chart case as an .xlsx package, reads the package back and compares the two chart
 * models as text. A parameter's Fill puts one chart into a fresh workbook, Write turns that
 * workbook into the bytes that Read loads into FBook, and ChartModelText gives the text of both
 * charts. The lines that NotHeldByXlsx names for the written chart are dropped from both texts
 * first, so a difference that remains is a setting that was lost or changed on the way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/formats/ooxml/ooxml_chart_roundtrip.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/support/ChartCases.h"
#include "tests/support/ChartModelText.h"

namespace celvane::testing {
namespace {

// A high-low-close chart, whose close ticks take the series' line, with the
// value axis hidden and finding its own limits, the labels of the day axis
// hidden and no legend.
void StockHighLowClose(TsWorkbook& ABook) {
  using namespace chartcases;
  TsWorksheet* sheet = DataSheet(ABook, "Prices", {"Day", "High", "Low", "Close"}, {"Mon", "Tue", "Wed"},
                                 {{12, 9, 11}, {13, 10, 12.5}, {12.8, 10.5, 11}});
  TsChart& chart = *sheet->WriteChart(120, 80, 5, 0, 0, 0);
  Decorate(chart, "Daily range", legRight);
  chart.Legend.SetVisible(false);
  chart.XAxis.Title.Caption = "Day";
  chart.XAxis.ShowLabels = false;
  chart.YAxis.Title.Caption = "Price";
  chart.YAxis.SetVisible(false);
  auto* stock = new TsStockSeries(&chart);
  // Row 0 holds the headings, so the three days are rows 1 to 3. The columns follow the order of
  // the headings, and the closing prices in column 3 are the series' y values.
  Cells(stock->LabelRange, "Prices", 1, 0, 3, 0);
  Cells(stock->HighRange, "Prices", 1, 1, 3, 1);
  Cells(stock->LowRange, "Prices", 1, 2, 3, 2);
  Cells(stock->YRange, "Prices", 1, 3, 3, 3);
  stock->SetTitleAddr("Prices", 0, 3);
  stock->Line = Line(0x2040A0, 0.5f);
  stock->RangeLine = Line(0x404040, 0.35f);
}

std::vector<TChartCase> Cases() {
  // The stock case goes into a local copy, so other users of ChartCases() do not see it.
  std::vector<TChartCase> cases = ChartCases();
  cases.push_back({"StockHighLowClose", StockHighLowClose});
  return cases;
}

class OoxmlChartRoundTrip : public OoxmlTest, public ::testing::WithParamInterface<TChartCase> {};

TEST_P(OoxmlChartRoundTrip, GivesTheSameChartModel) {
  TsWorkbook written;
  GetParam().Fill(written);
  // Asserted, not expected, since chart 0 is dereferenced below.
  ASSERT_EQ(written.GetChartCount(), 1);
  const std::string zip = Write(written);
  EXPECT_EQ(written.GetErrorMsg(), "");
  Read(zip);
  EXPECT_EQ(Log(), "");
  ASSERT_EQ(FBook.GetChartCount(), 1);
  const TsChart& chart = *written.GetChartByIndex(0);
  // The list comes from the written chart alone. Taken from the chart read back, a setting lost in
  // reading could put its own line on the list and hide the loss.
  const std::vector<std::string> dropped = NotHeldByXlsx(chart);
  EXPECT_EQ(DropLines(ChartModelText(chart), dropped),
            DropLines(ChartModelText(*FBook.GetChartByIndex(0)), dropped));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OoxmlChartRoundTrip, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TChartCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
}  // namespace celvane::testing
