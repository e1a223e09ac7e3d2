#include <gtest/gtest.h>

#include <set>

#include "formats/ods/odschart_kinds.h"
#include "model/roDadovedirad.h"
#include "tests/support/ChartCases.h"

namespace celvane::testing {
namespace {

// A chart is read back as the kind whose class word it was written with.
TEST(OdsChartKinds, EachClassWordNamesOneKind) {
  for (const TsOdsChartKind& row : OdsChartKinds()) {
    EXPECT_EQ(&OdsChartKindOf(row.Kind), &row);
    EXPECT_EQ(OdsChartKindOfClass(row.ClassWord), &row) << row.ClassWord;
  }
  EXPECT_EQ(OdsChartKindOfClass("surface"), nullptr);
}

// A series is written with the series word of its kind: the row of that word
// makes, in a chart of that kind, a series of the same kind again.
TEST(OdsChartKinds, EverySeriesWordReadsBackAsItsKind) {
  std::set<TsChartType> cased;
  for (const TChartCase& c : ChartCases()) {
    TsWorkbook book;
    c.Fill(book);
    const TsChart& source = *book.GetChartByIndex(0);
    for (int32_t i = 0; i < source.Series.Count(); ++i)
      cased.insert(source.Series.GetItem(i)->GetChartType());
  }
  // Stock series are written and read as the parts of their chart's one stock series.
  cased.erase(ctStock);
  for (const TsChartType kind : cased) {
    const TsOdsChartKind* maker = OdsChartKindOfSeries(OdsChartKindOf(kind).SeriesWord);
    ASSERT_NE(maker, nullptr) << OdsChartKindOf(kind).SeriesWord;
    TsChart chart;
    EXPECT_EQ(maker->CreateSeries(chart, kind)->GetChartType(), kind) << OdsChartKindOf(kind).SeriesWord;
  }
}

}  // namespace
}  // namespace celvane::testing
