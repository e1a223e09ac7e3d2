// Lists that a file fills with as many entries as it likes: adding to them
// costs no search of the list, so that a read of a hundred thousand of them
// ends in moments (a search per entry took minutes).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "model/chart/dozChart.h"
#include "model/dozConditionalFormat.h"
#include "model/dozTypes.h"
#include "model/roDadovedirad.h"
#include "runtime/ReadBudget.h"
#include "runtime/Streams.h"
#include "tests/support/ProcessorTime.h"
#include "tests/support/TinyPNG.h"

namespace celvane {
namespace {

// A hostile file must end within the time a user waits (10 s of processor time); what was quadratic
// took far longer, so the bound catches it back under the sanitizers, however loaded the machine.
constexpr auto kQuick = std::chrono::seconds(10);

alignas(8) char gSheetStorage[2];
TsWorksheet* const kSheet1 = reinterpret_cast<TsWorksheet*>(&gSheetStorage[0]);
TsWorksheet* const kSheet2 = reinterpret_cast<TsWorksheet*>(&gSheetStorage[1]);

TEST(HostileCounts, ManyOneCellConditionalFormatsAreFoundWithoutASearch) {
  constexpr uint32_t kFormats = 100000;
  TsConditionalFormatList list;
  const testing::TProcessorTime started;
  for (uint32_t i = 0; i < kFormats; ++i)
    ASSERT_EQ(list.AddCellRule(kSheet1, {i, 0, i, 0}, cfcEqual, 0), static_cast<int32_t>(i));
  EXPECT_LT(started.Elapsed(), kQuick);
  // A second rule joins its format; the same range on another sheet does not.
  EXPECT_EQ(list.AddCellRule(kSheet1, {77777, 0, 77777, 0}, cfcNotEqual, 1), 77777);
  EXPECT_EQ(list.GetItem(77777)->RulesCount(), 2);
  EXPECT_EQ(list.AddCellRule(kSheet2, {77777, 0, 77777, 0}, cfcNotEqual, 1), static_cast<int32_t>(kFormats));
  EXPECT_EQ(list.Find(kSheet1, {5, 0, 5, 1}), -1);
}

TEST(HostileCounts, ConditionalFormatsAreFoundAtTheirMovedRanges) {
  TsConditionalFormatList list;
  for (uint32_t i = 0; i < 100; ++i) list.AddCellRule(kSheet1, {i * 2, 0, i * 2, 0}, cfcEqual, 0);
  list.InsertRowOrCol(kSheet1, 0, true);
  EXPECT_EQ(list.Find(kSheet1, {0, 0, 0, 0}), -1);
  EXPECT_EQ(list.Find(kSheet1, {1, 0, 1, 0}), 0);
  EXPECT_EQ(list.AddCellRule(kSheet1, {199, 0, 199, 0}, cfcEqual, 0), 99);
  EXPECT_EQ(list.GetItem(99)->RulesCount(), 2);
  list.DeleteFormatsOfSheet(kSheet1);
  EXPECT_EQ(list.Find(kSheet1, {1, 0, 1, 0}), -1);
  EXPECT_EQ(list.AddCellRule(kSheet1, {1, 0, 1, 0}, cfcEqual, 0), 0);
}

TEST(HostileCounts, ManyCustomPropertiesAreFoundWithoutASearch) {
  constexpr int32_t kProperties = 100000;
  TsMetaData meta;
  const testing::TProcessorTime started;
  for (int32_t i = 0; i < kProperties; ++i) ASSERT_EQ(meta.AddCustom("P" + std::to_string(i), "v"), i);
  EXPECT_LT(started.Elapsed(), kQuick);
  // A name is matched without regard to case, and its value replaced.
  EXPECT_EQ(meta.AddCustom("p4711", "new"), 4711);
  EXPECT_EQ(meta.Custom().Count(), kProperties);
  EXPECT_EQ(meta.Custom().Values("P4711"), "new");
}

TEST(HostileCounts, ManySeriesTakeTheirIndexWithoutASearch) {
  constexpr int32_t kSeries = 100000;
  FreeRawPatternLists();
  {
    TsChart chart;
    const testing::TProcessorTime started;
    for (int32_t i = 0; i < kSeries; ++i) ASSERT_EQ((new TsLineSeries(&chart))->Index, i);
    EXPECT_LT(started.Elapsed(), kQuick);
    EXPECT_EQ(chart.AddSeries(chart.Series.GetItem(4711)), 4711);
    EXPECT_EQ(chart.Series.Count(), kSeries);
  }
  FreeRawPatternLists();
}

// Every store a read fills counts against the read's memory: past the limit
// the next entry stops the read, whatever kind of store it goes to.
TEST(HostileCounts, EveryStoreOfAReadCountsAgainstItsLimit) {
  struct TLimit {
    TLimit() { SetReadMemoryLimit(uint64_t{1} << 20); }
    ~TLimit() { SetReadMemoryLimit(0); }
  } limit;
  FreeRawPatternLists();
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  TsChart* chart = sheet->WriteChart(10, 10, 0, 0, 0, 0);
  auto* series = new TsBarSeries(chart);
  const std::string picture = testing::TinyPNG() + std::string(100000, '\0');
  const struct {
    const char* Store;
    std::function<void(int)> Add;
  } cases[] = {
      {"charts", [&](int) { sheet->WriteChart(10, 10, 0, 0, 0, 0); }},
      {"chart series", [&](int) { new TsLineSeries(chart); }},
      {"data point styles",
       [&](int AIndex) { series->DataPointStyles.AddStyle(AIndex, nullptr, nullptr, 0); }},
      {"conditional formats",
       [&](int AIndex) {
         sheet->WriteConditionalCellFormat(
             {static_cast<uint32_t>(AIndex), 0, static_cast<uint32_t>(AIndex), 0}, cfcEqual, 0);
       }},
      {"pictures",
       [&](int AIndex) {
         TMemoryStream stream(picture);
         book.AddEmbeddedObj(stream, "p" + std::to_string(AIndex) + ".png");
       }},
  };
  for (const auto& c : cases) {
    TsReadMemoryScope read;
    int added = 0;
    try {
      for (; added < 1000000; ++added) c.Add(added);
      ADD_FAILURE() << c.Store << ": no limit met";
    } catch (const EReadMemoryExceeded& e) {
      EXPECT_STREQ(e.what(), "The workbook needs more memory than the 1 MB allowed.") << c.Store;
    }
    EXPECT_GT(read.Used(), uint64_t{1} << 20) << c.Store;
    EXPECT_LT(added, 1000000) << c.Store;
  }
  // Outside a read nothing is counted.
  for (int i = 0; i < 2000; ++i) new TsLineSeries(chart);
}

}  // namespace
}  // namespace celvane
