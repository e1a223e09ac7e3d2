#include <memory>
#include <string>
#include <vector>

#include "formats/ooxml/xlsxooxml.h"
#include "tests/formats/ods/chart_roundtrip.h"
#include "tests/formats/ods/ods_fixture.h"
#include "tests/formats/ooxml/ooxml_chart_roundtrip.h"
#include "tests/support/ChartCases.h"
#include "tests/support/ChartModelText.h"

namespace celvane {
namespace {

using testing::ChartModelText;
using testing::DropLines;
using testing::TChartCase;

class ChartAcrossFormats : public testing::OdsTest, public ::testing::WithParamInterface<TChartCase> {
 protected:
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
  EXPECT_EQ(book.GetErrorMsg(), "");
  EXPECT_EQ(ods->GetErrorMsg(), "");
  EXPECT_EQ(xlsx->GetErrorMsg(), "");
  ASSERT_EQ(ods->GetChartCount(), 1);
  ASSERT_EQ(xlsx->GetChartCount(), 1);
  const TsChart& written = *book.GetChartByIndex(0);
  std::vector<std::string> notHeld = testing::NotHeldByOds(written);
  for (const std::string& line : testing::NotHeldByXlsx(written)) notHeld.push_back(line);
  EXPECT_EQ(DropLines(ChartModelText(*ods->GetChartByIndex(0)), notHeld),
            DropLines(ChartModelText(*xlsx->GetChartByIndex(0)), notHeld));
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartAcrossFormats, ::testing::ValuesIn(testing::ChartCases()),
                         [](const ::testing::TestParamInfo<TChartCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
}  // namespace celvane
