#include <memory>
#include <string>

#include "tests/formats/ods/chart_roundtrip.h"
#include "tests/formats/ods/ods_fixture.h"
#include "tests/support/ChartCases.h"
#include "tests/support/ChartModelText.h"

namespace celvane {
namespace {

using testing::ChartModelText;
using testing::TChartCase;

class OdsChartRoundTrip : public testing::OdsTest, public ::testing::WithParamInterface<TChartCase> {};

// Each kind of chart, saved as .ods and read back, is the chart it was.
TEST_P(OdsChartRoundTrip, GivesTheSameChartModel) {
  TsWorkbook book;
  GetParam().Fill(book);
  ASSERT_EQ(book.GetChartCount(), 1);
  const TsChart& written = *book.GetChartByIndex(0);
  const std::unique_ptr<TsWorkbook> read = Read(Write(book));
  EXPECT_EQ(book.GetErrorMsg(), "");
  EXPECT_EQ(read->GetErrorMsg(), "");
  ASSERT_EQ(read->GetChartCount(), 1);
  const std::vector<std::string> notHeld = testing::NotHeldByOds(written);
  EXPECT_EQ(testing::DropLines(ChartModelText(written), notHeld),
            testing::DropLines(ChartModelText(*read->GetChartByIndex(0)), notHeld));
  // The pictures of the fills come back once: the workbook holds no copy of its own.
  EXPECT_EQ(read->GetEmbeddedObjCount(), book.GetEmbeddedObjCount());
}

INSTANTIATE_TEST_SUITE_P(Charts, OdsChartRoundTrip, ::testing::ValuesIn(testing::ChartCases()),
                         [](const ::testing::TestParamInfo<TChartCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
}  // namespace celvane
