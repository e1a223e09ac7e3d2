// A chart's content copied into a second chart, as a reader does for a frame
// of one chart part on another sheet.
#include <gtest/gtest.h>

#include <string>

#include "model/chart/dozChart.h"
#include "model/chart/dozChartCopy.h"
#include "model/roDadovedirad.h"
#include "runtime/ReadBudget.h"
#include "tests/support/ChartCases.h"
#include "tests/support/ChartModelText.h"

namespace celvane {
namespace {

using testing::ChartModelText;
using testing::DropLines;

class ChartCopy : public ::testing::TestWithParam<testing::TChartCase> {};

// Every kind of chart with the settings a user changes: the copy shows the
// same, at its own place, with its own sheet and chart behind every part.
TEST_P(ChartCopy, ShowsWhatTheOriginalShows) {
  TsWorkbook book;
  GetParam().Fill(book);
  TsChart& source = *book.GetChartByIndex(0);
  // Styled points and a picture fill, which no case gives every kind.
  TsChartSeries& first = *source.Series.GetItem(0);
  const TsChartFill red = TsChartFill::CreateSolid(ChartColor(0xFF0000));
  first.DataPointStyles.AddStyle(1, &red, nullptr, 5, 2);
  TMemoryStream png(testing::TinyPNG());
  const int32_t picture = book.AddEmbeddedObj(png, "p.png");
  source.Floor.Background->Style = cfsImage;
  const int32_t floor = source.Images.AddImage("floor", picture, 3, 4);
  source.Floor.Background->Image = floor;

  // Frames belong to the sheet they are on: the copy keeps its own.
  source.AddFrame({3, 4, 0, 0, 10, 10});

  TsWorksheet* sheet = source.Worksheet;
  TsChart& copy = *sheet->WriteChart(30, 20, 40, 7, 1, 2);
  copy.AddFrame({50, 1, 0, 0, 5, 5});
  CopyChartContent(source, copy);

  const std::initializer_list<std::string_view> frame = {"Anchor", "Offset", "Size", "Frame"};
  EXPECT_EQ(DropLines(ChartModelText(copy), frame), DropLines(ChartModelText(source), frame));
  EXPECT_EQ(copy.Row, 40u);
  EXPECT_EQ(copy.Col, 7u);
  ASSERT_EQ(copy.FrameCount(), 2);
  EXPECT_EQ(copy.Frame(1).Row, 50u);
  EXPECT_EQ(copy.Index, 1);
  EXPECT_EQ(copy.Images.GetItem(floor)->ImageIndex, picture);
  EXPECT_EQ(book.GetEmbeddedObjCount(), picture + 1);
  ASSERT_EQ(copy.Series.Count(), source.Series.Count());
  for (int32_t i = 0; i < copy.Series.Count(); ++i) {
    const TsChartSeries& series = *copy.Series.GetItem(i);
    const TsChartSeries& original = *source.Series.GetItem(i);
    EXPECT_EQ(typeid(series), typeid(original));
    EXPECT_EQ(series.Chart(), &copy);
    EXPECT_EQ(series.Index, i);
    EXPECT_EQ(series.YRange.Chart(), &copy);
    EXPECT_EQ(series.TitleAddr.Chart(), &copy);
    EXPECT_EQ(series.YErrorBars.Series(), &series);
    for (int32_t p = 0; p < series.DataPointStyles.Count(); ++p)
      EXPECT_EQ(series.DataPointStyles.GetItem(p)->Chart(), &copy);
  }
  EXPECT_EQ(copy.XAxis.CategoryRange.Chart(), &copy);
  EXPECT_EQ(copy.YAxis.GetCrossAxis(), &copy.XAxis);

  // The copy owns what it shows: changing it leaves the original as it was.
  const std::string before = ChartModelText(source);
  copy.Series.GetItem(0)->DataPointStyles.GetItem(0)->Background->Color = ChartColor(0x00FF00);
  copy.Title.Caption = "changed";
  EXPECT_EQ(ChartModelText(source), before);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ChartCopy, ::testing::ValuesIn(testing::ChartCases()),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// Each series copied counts against the read in progress: copies of a large
// chart stop the read at its limit instead of taking the machine's memory.
TEST(ChartCopyBudget, CopiesCountAgainstTheRead) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  TsChart& source = *sheet->WriteChart(10, 10, 0, 0, 0, 0);
  for (int i = 0; i < 2000; ++i) new TsBarSeries(&source);
  SetReadMemoryLimit(uint64_t{1} << 20);
  {
    TsReadMemoryScope scope;
    TsChart& copy = *sheet->WriteChart(10, 10, 5, 0, 0, 0);
    EXPECT_THROW(CopyChartContent(source, copy), EReadMemoryExceeded);
    EXPECT_LT(copy.Series.Count(), 2000);
  }
  SetReadMemoryLimit(0);
}

}  // namespace
}  // namespace celvane
