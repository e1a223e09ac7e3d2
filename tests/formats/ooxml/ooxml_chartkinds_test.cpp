#include <gtest/gtest.h>

#include <set>

#include "formats/ooxml/xlsxooxml_chartkinds.h"
#include "model/roDadovedirad.h"
#include "tests/support/ChartCases.h"

namespace celvane::testing {
namespace {

// The group reader and writer of a row take the series of its CreateSeries as
// their class: a series made by the row must find, by its kind, a row with the
// same reader and writer.
TEST(OoxmlChartKinds, EachRowMakesSeriesThatItsGroupCodeTakes) {
  for (const TsOOXMLChartKind& row : OOXMLChartKinds()) {
    TsChart chart;
    const TsChartSeries* series = row.CreateSeries(&chart);
    const TsOOXMLChartKind* found = OOXMLChartKindOf(series->GetChartType());
    ASSERT_NE(found, nullptr) << row.GroupElement;
    EXPECT_EQ(found->ReadGroup, row.ReadGroup) << row.GroupElement;
    EXPECT_EQ(found->WriteGroup, row.WriteGroup) << row.GroupElement;
  }
}

TEST(OoxmlChartKinds, AGroupElementFindsTheFirstRowThatHoldsIt) {
  pugi::xml_document doc;
  ASSERT_TRUE(
      doc.load_string("<c:plotArea><c:radarChart/><c:pie3DChart/><c:doughnutChart/><c:valAx/>"
                      "<c:surface3DChart/>text</c:plotArea>"));
  TDOMNode node = doc.first_child().first_child();
  const TsChartType expected[] = {ctRadar, ctPie, ctRing};
  for (const TsChartType kind : expected) {
    ASSERT_NE(OOXMLChartKindOfGroup(node), nullptr) << node.name();
    EXPECT_EQ(OOXMLChartKindOfGroup(node)->Kind, kind) << node.name();
    node = node.next_sibling();
  }
  for (; node; node = node.next_sibling()) EXPECT_EQ(OOXMLChartKindOfGroup(node), nullptr) << node.name();
}

// A kind without a row loses its series on saving; a row without a chart case
// is never saved and read back by the round trips.
TEST(OoxmlChartKinds, TheChartCasesAndTheRowsHaveTheSameKinds) {
  std::set<TsChartType> cased;
  for (const TChartCase& c : ChartCases()) {
    TsWorkbook book;
    c.Fill(book);
    const TsChart& chart = *book.GetChartByIndex(0);
    for (int32_t i = 0; i < chart.Series.Count(); ++i) {
      const TsChartType kind = chart.Series.GetItem(i)->GetChartType();
      EXPECT_NE(OOXMLChartKindOf(kind), nullptr) << c.Name;
      cased.insert(kind);
    }
  }
  for (const TsOOXMLChartKind& row : OOXMLChartKinds())
    EXPECT_TRUE(cased.count(row.Kind)) << row.GroupElement << " has no chart case";
}

}  // namespace
}  // namespace celvane::testing
