/*
 * Opens a chart workbook as two other spreadsheet programs saved it and checks that the OOXML
 * reader rebuilds the same charts. Each test hands ReadPeer a list with one entry per chart, in
 * the order of the file; ReadPeer reads the file into the fixture's workbook and compares titles,
 * types, series counts and cell ranges. After the loop it looks at some charts by fixed index, so
 * every list must keep that order. The LibreOffice test then goes on with the workbook ReadPeer
 * has filled and checks the stock series.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestData.h"

namespace celvane::testing {
namespace {

// peer_charts.fods saved as .xlsx by LibreOffice, and that file saved again by
// Gnumeric (tests/data/ooxml/make_chart_fixtures.py): one chart of each kind
// over the table Month, Open, High, Low, Close in A1:E6.
struct TPeerChart {
  std::string Title;
  TsChartType Type;
  int32_t SeriesCount;
  int32_t ValueCol;  // of the first series; -1 for none
  // Defaults to the value column, which is declared before it and therefore already set. The
  // bubble chart gives its own: values from column 2, title from column 3, where its bubble sizes
  // come from too.
  int32_t TitleCol = ValueCol;
};

class OoxmlPeerChartsTest : public OoxmlTest {
 protected:
  // AExpectedLog: what the read logs beside the charts, which log nothing.
  void ReadPeer(const char* AFile, const std::vector<TPeerChart>& AExpected,
                const std::string& AExpectedLog = "") {
    Read(FileContent(celvane::testing::TestDataDir() + "/ooxml/" + AFile));
    EXPECT_EQ(Log(), AExpectedLog);
    // A wrong count ends the helper here, since the loop and the fixed indexes below would reach
    // for charts that are not there.
    ASSERT_EQ(FBook.GetChartCount(), static_cast<int32_t>(AExpected.size()));
    for (size_t i = 0; i < AExpected.size(); ++i) {
      const TPeerChart& expected = AExpected[i];
      const TsChart& chart = *FBook.GetChartByIndex(static_cast<int32_t>(i));
      EXPECT_EQ(chart.Title.Caption, expected.Title);
      EXPECT_EQ(chart.GetChartType(), expected.Type) << expected.Title;
      ASSERT_EQ(chart.Series.Count(), expected.SeriesCount) << expected.Title;
      // Without series there is no first item to look at, so the title, type and count are all
      // that is compared.
      if (expected.SeriesCount == 0) continue;
      const TsChartSeries& first = *chart.Series.GetItem(0);
      EXPECT_EQ(first.YRange.Sheet1, "Sheet1") << expected.Title;
      // Rows count from 0: 1 to 5 are the sheet's rows 2 to 6, the table A1:E6 without its heading
      // row.
      EXPECT_EQ(first.YRange.Row1, 1) << expected.Title;
      EXPECT_EQ(first.YRange.Row2, 5) << expected.Title;
      EXPECT_EQ(first.YRange.Col1, expected.ValueCol) << expected.Title;
      EXPECT_EQ(first.YRange.Col2, expected.ValueCol) << expected.Title;
      // For a stock series just the value range is compared here; its open, high and low ranges
      // are checked in the LibreOffice test.
      if (expected.Type == ctStock) continue;
      // The title cell is the heading above the values.
      EXPECT_EQ(first.TitleAddr.Row, 0) << expected.Title;
      EXPECT_EQ(first.TitleAddr.Col, expected.TitleCol) << expected.Title;
      // These two kinds take X values from column 1, Open; the others take labels from column 0,
      // Month.
      if (expected.Type == ctScatter || expected.Type == ctBubble) {
        EXPECT_EQ(first.XRange.Col1, 1) << expected.Title;
        EXPECT_EQ(first.XRange.Row2, 5) << expected.Title;
      } else {
        EXPECT_EQ(first.LabelRange.Col1, 0) << expected.Title;
        EXPECT_EQ(first.LabelRange.Row1, 1) << expected.Title;
        EXPECT_EQ(first.LabelRange.Row2, 5) << expected.Title;
      }
    }
    const TsChart& bars = *FBook.GetChartByIndex(1);
    // Column and bar charts are both ctBar, so RotatedAxes has to tell chart 1 from chart 0.
    EXPECT_TRUE(bars.RotatedAxes);
    EXPECT_EQ(bars.XAxis.Alignment, caaBottom);
    EXPECT_EQ(bars.YAxis.Alignment, caaLeft);
    EXPECT_TRUE(bars.XAxis.GetVisible() && bars.YAxis.GetVisible());
    EXPECT_FALSE(FBook.GetChartByIndex(0)->RotatedAxes);
    EXPECT_EQ(FBook.GetChartByIndex(3)->StackMode, csmStacked);
    // The cast gives null for a series of another class, and the assertion then stops before the
    // pointer is used.
    const auto* bubble = dynamic_cast<const TsBubbleSeries*>(FBook.GetChartByIndex(7)->Series.GetItem(0));
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->BubbleRange.Col1, 3);
    const auto* ring = dynamic_cast<const TsPieSeries*>(FBook.GetChartByIndex(5)->Series.GetItem(0));
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->InnerRadiusPercent, 50);
    EXPECT_EQ(ring->StartAngle, 90);
  }
};

TEST_F(OoxmlPeerChartsTest, LibreOfficeCharts) {
  ReadPeer("peer_charts_libreoffice.xlsx", {{"Column chart", ctBar, 2, 1},
                                            {"Bar chart", ctBar, 2, 1},
                                            {"Line chart", ctLine, 2, 1},
                                            {"Area chart", ctArea, 2, 1},
                                            {"Pie chart", ctPie, 1, 1},
                                            {"Ring chart", ctRing, 1, 1},
                                            {"Scatter chart", ctScatter, 1, 2},
                                            {"Bubble chart", ctBubble, 1, 2, 3},
                                            {"Radar chart", ctRadar, 2, 1},
                                            {"Filled radar chart", ctFilledRadar, 2, 1},
                                            {"Stock chart", ctStock, 1, 4}});
  // Index 10 is the stock chart, last in the list. Its YRange, already compared in ReadPeer, is
  // column 4, Close; the other three ranges follow the table's order Open, High, Low.
  const auto* stock = dynamic_cast<const TsStockSeries*>(FBook.GetChartByIndex(10)->Series.GetItem(0));
  ASSERT_TRUE(stock);
  EXPECT_TRUE(stock->CandleStick);
  EXPECT_EQ(stock->OpenRange.Col1, 1);
  EXPECT_EQ(stock->HighRange.Col1, 2);
  EXPECT_EQ(stock->LowRange.Col1, 3);
}

// Gnumeric reads no stock chart and writes the filled radar as a plain one;
// its print area of #REF! stays a name of the sheet, without a word.
TEST_F(OoxmlPeerChartsTest, GnumericCharts) {
  // The stock chart still counts and keeps its title, but it has no series, so the loop moves on
  // before it would compare the -1.
  ReadPeer("peer_charts_gnumeric.xlsx", {{"Column chart", ctBar, 2, 1},
                                         {"Bar chart", ctBar, 2, 1},
                                         {"Line chart", ctLine, 2, 1},
                                         {"Area chart", ctArea, 2, 1},
                                         {"Pie chart", ctPie, 1, 1},
                                         {"Ring chart", ctRing, 1, 1},
                                         {"Scatter chart", ctScatter, 1, 2},
                                         {"Bubble chart", ctBubble, 1, 2, 3},
                                         {"Radar chart", ctRadar, 2, 1},
                                         {"Filled radar chart", ctRadar, 2, 1},
                                         {"Stock chart", ctEmpty, 0, -1}});
}

}  // namespace
}  // namespace celvane::testing
