/*
 * Checks that a chart comes out the same whether its workbook goes through .ods or .xlsx. The
 * fixture adds in-memory .xlsx reading and writing to the ODS test base, so both tests can send a
 * workbook through either format. The parameterised test fills a workbook, saves it both ways and
 * compares the two charts read back as text, leaving out lines that a format cannot hold. The
 * other test starts from two stored sample files, checks the four charts of each, then saves and
 * rereads them in both formats.
 */
#include <memory>
#include <string>
#include <vector>

#include "formats/ooxml/xlsxooxml.h"
#include "tests/formats/ods/chart_roundtrip.h"
#include "tests/formats/ods/ods_fixture.h"
#include "tests/formats/ooxml/ooxml_chart_roundtrip.h"
#include "tests/support/ChartCases.h"
#include "tests/support/ChartModelText.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestData.h"

namespace celvane {
namespace {

using testing::ChartModelText;
using testing::DropLines;
using testing::TChartCase;

class ChartAcrossFormats : public testing::OdsTest, public ::testing::WithParamInterface<TChartCase> {
 protected:
  // The format has to be registered before a workbook can be read or written under OOXMLFormatID.
  ChartAcrossFormats() { RegisterOOXMLFormat(); }

  static std::unique_ptr<TsWorkbook> ReadXlsx(const std::string& APackage) {
    auto book = std::make_unique<TsWorkbook>();
    TMemoryStream stream(APackage);
    book->ReadFromStream(stream, OOXMLFormatID());
    return book;
  }
  static std::string WriteXlsx(TsWorkbook& ABook) {
    TMemoryStream stream;
    ABook.WriteToStream(stream, OOXMLFormatID());
    return stream.DataString();
  }
};

// One workbook saved as .ods and as .xlsx reads back as the same chart from both, but for what
// either format cannot hold.
TEST_P(ChartAcrossFormats, GiveTheSameChartModel) {
  TsWorkbook book;
  GetParam().Fill(book);
  ASSERT_EQ(book.GetChartCount(), 1);
  const std::unique_ptr<TsWorkbook> ods = Read(Write(book));
  const std::unique_ptr<TsWorkbook> xlsx = ReadXlsx(WriteXlsx(book));
  // Read after both saves, so neither of them may have logged anything for this chart.
  EXPECT_EQ(book.GetErrorMsg(), "");
  EXPECT_EQ(ods->GetErrorMsg(), "");
  EXPECT_EQ(xlsx->GetErrorMsg(), "");
  ASSERT_EQ(ods->GetChartCount(), 1);
  ASSERT_EQ(xlsx->GetChartCount(), 1);
  const TsChart& written = *book.GetChartByIndex(0);
  // Both lists are made from the chart as written and joined, then dropped from both sides. A line
  // that only one format loses would otherwise remain in the other text and fail the comparison.
  std::vector<std::string> notHeld = testing::NotHeldByOds(written);
  for (const std::string& line : testing::NotHeldByXlsx(written)) notHeld.push_back(line);
  EXPECT_EQ(DropLines(ChartModelText(*ods->GetChartByIndex(0)), notHeld),
            DropLines(ChartModelText(*xlsx->GetChartByIndex(0)), notHeld));
}

// GoogleTest needs each case name to be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Charts, ChartAcrossFormats, ::testing::ValuesIn(testing::ChartCases()),
                         [](const ::testing::TestParamInfo<TChartCase>& AInfo) { return AInfo.param.Name; });

// LibreOffice's 3-D bar, pie, line and area charts (tests/data/ods/make_charts_3d.py) as it
// saves them in .ods and in .xlsx: each reads as the flat chart of its kind with its title,
// axis titles and every series, the log says once that the 3-D view is not kept, and a save in
// either format keeps the series.
TEST_F(ChartAcrossFormats, ThreeDChartsReadAsFlatChartsWithTheirSeries) {
  struct TExpected {
    const char* Title;
    TsChartType Type;
    int32_t SeriesCount;
  };
  const TExpected expected[] = {{"3-D bar chart", ctBar, 2},
                                {"3-D pie chart", ctPie, 1},
                                {"3-D line chart", ctLine, 2},
                                {"3-D area chart", ctArea, 2}};
  // An ASSERT in this lambda leaves only the lambda, so the checks after a failed call still run.
  // The text passed in AWhat tells which of the six calls failed.
  const auto check = [&](const TsWorkbook& ABook, const std::string& AWhat) {
    ASSERT_EQ(ABook.GetChartCount(), 4) << AWhat;
    for (int32_t i = 0; i < 4; ++i) {
      const TsChart& chart = *ABook.GetChartByIndex(i);
      const TExpected& e = expected[i];
      EXPECT_EQ(chart.Title.Caption, e.Title) << AWhat;
      EXPECT_EQ(chart.GetChartType(), e.Type) << AWhat << " " << e.Title;
      ASSERT_EQ(chart.Series.Count(), e.SeriesCount) << AWhat << " " << e.Title;
      const TsChartSeries& first = *chart.Series.GetItem(0);
      EXPECT_EQ(first.YRange.Col1, 1) << AWhat << " " << e.Title;
      EXPECT_EQ(first.YRange.Row2, 4) << AWhat << " " << e.Title;
      // This must stay ahead of the lines below: the pie chart is expected to have a single
      // series, so there is no item 1 to ask for, and its axis titles are not checked.
      if (e.Type == ctPie) continue;
      EXPECT_EQ(chart.XAxis.Title.Caption, "Month") << AWhat << " " << e.Title;
      EXPECT_EQ(chart.YAxis.Title.Caption, "Euro") << AWhat << " " << e.Title;
      EXPECT_EQ(chart.Series.GetItem(1)->YRange.Col1, 2) << AWhat << " " << e.Title;
    }
  };
  const std::string line = "3-D charts are read as flat charts of the same kind; their 3-D view is not kept.";
  const std::string data = celvane::testing::TestDataDir();
  const std::unique_ptr<TsWorkbook> fromOds = Read(testing::FileContent(data + "/ods/lo_charts_3d.ods"));
  const std::unique_ptr<TsWorkbook> fromXlsx =
      ReadXlsx(testing::FileContent(data + "/ooxml/lo_charts_3d.xlsx"));
  for (const auto& [book, what] : {std::pair{fromOds.get(), "ods"}, std::pair{fromXlsx.get(), "xlsx"}}) {
    check(*book, what);
    // The whole log is compared, so four 3-D charts must leave this line once and nothing else. It
    // is read before the saves below, so it covers the reading alone.
    EXPECT_EQ(book->GetErrorMsg(), line) << what;
    // The workbook read back is a temporary that lives until the end of the full expression, long
    // enough for check to use it by reference.
    check(*Read(Write(*book)), std::string(what) + " saved as ods");
    check(*ReadXlsx(WriteXlsx(*book)), std::string(what) + " saved as xlsx");
  }
}

}  // namespace
}  // namespace celvane
