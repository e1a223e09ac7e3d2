/*
 * Writes charts with one or a few series set up in a certain way and checks the XML of their chart
 * part. The pattern is the same throughout: make a chart, change its series, call WriteChart, then
 * query the parsed part by XPath. WriteChart looks at part 1 by default, so loops that write
 * repeatedly clear the sheet's charts first. Most series options are covered by the table in
 * SeriesElements, while marker size, cached values and child order have tests of their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/formats/ooxml/ooxml_chartwriter_fixture.h"

namespace celvane::testing {
namespace {

TEST_F(OoxmlChartWriteTest, MarkerSizeIsTheSymbolWidthInPoints) {
  // Widths are in millimetres and sizes in whole points: 2.5 / 25.4 * 72 is about 7.09, written as
  // 7. The format allows 2 to 72, so 30 mm, about 85 points, is cut to 72, and 0.1 mm, about 0.28
  // points, is raised to 2.
  const struct {
    double Width;
    const char* Size;
  } cases[] = {{2.5, "7"}, {30, "72"}, {0.1, "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    // Without this the chart of the first pass would remain part 1, and later passes would test it
    // again.
    Sheet1()->RemoveCharts();
    auto* series = AddSeries<TsLineSeries>(NewChart());
    series->ShowSymbols = true;
    series->Symbol = cssDiamond;
    series->SymbolWidth = c.Width;
    const TChartPart part = WriteChart();
    EXPECT_EQ(part.Attr("//c:ser/c:marker/c:size"), c.Size);
    EXPECT_EQ(part.Attr("//c:ser/c:marker/c:symbol"), "diamond");
  }
}

TEST_F(OoxmlChartWriteTest, CloseValuesCarryTheirCache) {
  TsWorksheet* sheet = Sheet1();
  for (uint32_t row = 1; row <= 4; ++row) sheet->WriteNumber(row, 1, row * 1.5);
  // Replaces the number in the third row of the range, so that the cache has a gap.
  sheet->WriteText(3, 1, "n/a");
  TsChart* chart = NewChart();
  auto* stock = AddSeries<TsStockSeries>(chart);
  SetRange(stock->LowRange, 1, 2, 4, 2);
  SetRange(stock->HighRange, 1, 3, 4, 3);
  const TChartPart part = WriteChart();
  // No open range is set, so the series are high, low and close, and the close is the third.
  EXPECT_EQ(part.Count("//c:ser"), 3u);
  EXPECT_EQ(part.Doc.select_node("//c:ser[3]/c:val/c:numRef/c:f").node().text().as_string(),
            std::string("Sheet1!$B$2:$B$5"));
  EXPECT_EQ(part.Attr("//c:ser[3]/c:val/c:numRef/c:numCache/c:ptCount"), "4");
  std::vector<std::string> points;
  // Collects index and value of the cached points. The index counts from the top of the range, so
  // the rows with 1.5, 3 and 6 are 0, 1 and 3, and ptCount stays 4 in spite of the gap.
  for (const pugi::xpath_node& pt : part.Doc.select_nodes("//c:ser[3]//c:pt"))
    points.push_back(std::string(pt.node().attribute("idx").value()) + "=" + pt.node().child_value("c:v"));
  // The text cell is a point without value.
  EXPECT_EQ(points, (std::vector<std::string>{"0=1.5", "1=3", "3=6"}));
  // The high series goes out with its reference alone.
  EXPECT_EQ(part.Count("//c:ser[1]//c:numCache"), 0u);
  EXPECT_EQ(part.Attr("//c:ser[3]/c:marker/c:symbol"), "dot");
  EXPECT_EQ(part.Attr("//c:ser[3]/c:marker/c:size"), "28");
  EXPECT_EQ(part.Attr("//c:ser[1]/c:marker/c:symbol"), "none");
}

// The text of the first element on APath.
std::string TextAt(const TChartPart& APart, const std::string& APath) {
  // A path that matches nothing gives an empty string as well, so this proves that an element
  // exists only where the expected text is not empty.
  return APart.Doc.select_node(APath.c_str()).node().text().as_string();
}

TEST_F(OoxmlChartWriteTest, SeriesElements) {
  // Values and Absent say how often a path may match: exactly once or not at all. An empty string
  // in Values asks for the element without looking at its val attribute, which suits elements such
  // as a:noFill that have none.
  const struct {
    const char* Name;
    std::function<void(TsChart*)> Build;
    std::vector<std::pair<std::string, std::string>> Values;  // XPath, val
    std::vector<std::pair<std::string, std::string>> Texts;   // XPath, element text
    std::vector<std::string> Absent;
  } cases[] = {
      {"line without lines, with symbols",
       [&](TsChart* C) {
         // Symbol is left alone and comes out as a square. Hiding the lines must give the outline
         // an explicit a:noFill, while the series keeps its solid fill.
         auto* s = AddSeries<TsLineSeries>(C);
         s->ShowLines = false;
         s->ShowSymbols = true;
       },
       {{"//c:ser/c:marker/c:symbol", "square"},
        {"//c:ser/c:smooth", "0"},
        {"//c:ser/c:spPr/a:solidFill", ""},
        {"//c:ser/c:spPr/a:ln/a:noFill", ""}},
       {},
       {}},
      {"smoothed line",
       [&](TsChart* C) { AddSeries<TsLineSeries>(C)->Interpolation = ciCubicSpline; },
       {{"//c:ser/c:smooth", "1"}, {"//c:ser/c:marker/c:symbol", "none"}},
       {},
       {}},
      {"scatter",
       [&](TsChart* C) { SetRange(AddSeries<TsScatterSeries>(C)->XRange, 1, 0, 4, 0); },
       {},
       {{"//c:ser/c:xVal/c:numRef/c:f", "Sheet1!$A$2:$A$5"},
        {"//c:ser/c:yVal/c:numRef/c:f", "Sheet1!$B$2:$B$5"}},
       {"//c:cat", "//c:val"}},
      {"bar with the chart's categories",
       [&](TsChart* C) {
         // The series has no labels of its own, so it takes the chart's range as its categories.
         SetRange(C->GetCategoryLabelRange(), 1, 0, 4, 0);
         AddSeries<TsBarSeries>(C);
       },
       {},
       {{"//c:ser/c:cat/c:strRef/c:f", "Sheet1!$A$2:$A$5"}},
       {}},
      {"label range before the chart's categories",
       [&](TsChart* C) {
         SetRange(C->GetCategoryLabelRange(), 1, 0, 4, 0);
         // The series' own range wins over the chart's. It is a single cell on another sheet, and
         // the space in the sheet name makes the quotes necessary.
         SetRange(AddSeries<TsBarSeries>(C)->LabelRange, 0, 4, 0, 4, "Other Sheet");
       },
       {},
       {{"//c:ser/c:cat/c:strRef/c:f", "'Other Sheet'!$E$1:$E$1"}},
       {}},
      {"range over two sheets",
       [&](TsChart* C) {
         // The first sheet name stays empty and is filled in with the chart's sheet. A range over
         // two sheets gets no cache. The close is the third series even though high and low have
         // no range here.
         auto* s = AddSeries<TsStockSeries>(C);
         s->YRange.Sheet2 = "Sheet2";
       },
       {},
       {{"//c:ser[3]/c:val/c:numRef/c:f", "Sheet1:Sheet2!$B$2:$B$5"}},
       {"//c:numCache"}},
      {"series title",
       [&](TsChart* C) { AddSeries<TsAreaSeries>(C)->SetTitleAddr("", 0, 1); },
       {},
       {{"//c:ser/c:tx/c:strRef/c:f", "Sheet1!$B$1"}},
       {}},
      {"negative percentage error bars",
       [&](TsChart* C) {
         // With the negative side alone shown, the type is "minus" and the single c:val must come
         // from ValueNeg, 2.5, not from the 5 of the positive side.
         auto& bars = AddSeries<TsBarSeries>(C)->YErrorBars;
         bars.Kind = cebkPercentage;
         bars.ShowNeg = true;
         bars.ValuePos = 5;
         bars.ValueNeg = 2.5;
         bars.ShowEndCap = false;
       },
       {{"//c:errBars/c:errDir", "y"},
        {"//c:errBars/c:errBarType", "minus"},
        {"//c:errBars/c:errValType", "percentage"},
        {"//c:errBars/c:noEndCap", "1"},
        {"//c:errBars/c:val", "2.5"},
        {"//c:errBars/c:spPr/a:noFill", ""}},
       {},
       {}},
      {"error bars from cells",
       [&](TsChart* C) {
         // Bars taken from cells have a plus and a minus reference in place of c:val; columns 5
         // and 6 are F and G.
         auto& bars = AddSeries<TsScatterSeries>(C)->XErrorBars;
         bars.Kind = cebkCellRange;
         bars.SetVisible(true);
         SetRange(bars.RangePos, 1, 5, 4, 5);
         SetRange(bars.RangeNeg, 1, 6, 4, 6);
       },
       {{"//c:errBars/c:errDir", "x"}, {"//c:errBars/c:errBarType", "both"}},
       {{"//c:errBars/c:plus/c:numRef/c:f", "Sheet1!$F$2:$F$5"},
        {"//c:errBars/c:minus/c:numRef/c:f", "Sheet1!$G$2:$G$5"}},
       {"//c:errBars/c:val"}},
      {"data labels",
       [&](TsChart* C) {
         // The flags that are not chosen are written too, as 0.
         auto* s = AddSeries<TsPieSeries>(C);
         s->DataLabels = {cdlValue, cdlCategory};
         s->LabelSeparator = "; ";
         s->LabelPosition = lpOutside;
         s->LabelFormat = "0.0%";
       },
       {{"//c:dLbls/c:showVal", "1"},
        {"//c:dLbls/c:showCatName", "1"},
        {"//c:dLbls/c:showPercent", "0"},
        {"//c:dLbls/c:showLegendKey", "0"},
        {"//c:dLbls/c:dLblPos", "outEnd"}},
       {{"//c:dLbls/c:separator", "; "}},
       {}},
      {"label separator on a new line",
       [&](TsChart* C) {
         // The line break is written as a bare line feed. Position and number format are not set
         // here, so their elements must be missing.
         auto* s = AddSeries<TsBarSeries>(C);
         s->DataLabels = {cdlSeriesName};
         s->LabelSeparator = "\r\n";
       },
       {{"//c:dLbls/c:showSerName", "1"}},
       {{"//c:dLbls/c:separator", "\n"}},
       {"//c:dLbls/c:dLblPos", "//c:dLbls/c:numFmt"}},
      {"blank label separator",
       [&](TsChart* C) { AddSeries<TsBarSeries>(C)->DataLabels = {cdlValue}; },
       {{"//c:dLbls/c:showVal", "1"}},
       {},
       {"//c:dLbls/c:separator"}},
      {"exploded pie point",
       [&](TsChart* C) {
         // The explosion has to come directly after the index, which the sibling step in the path
         // checks. The fill is red in the model's byte order and is written as ff0000.
         const TsChartFill red = TsChartFill::CreateSolid(ChartColor(0x0000FF));
         AddSeries<TsPieSeries>(C)->DataPointStyles.AddStyle(2, &red, nullptr, 25);
       },
       {{"//c:dPt/c:idx", "2"},
        {"//c:dPt/c:idx/following-sibling::*[1][self::c:explosion]", "25"},
        {"//c:dPt/c:spPr/a:solidFill/a:srgbClr", "ff0000"}},
       {},
       // The point keeps its series' line.
       {"//c:dPt/c:spPr/a:ln"}},
      {"polynomial trend line",
       [&](TsChart* C) {
         // The intercept is written because it is forced. Extrapolation is set forward and not
         // backward, so c:backward must be missing.
         auto& trend = AddSeries<TsScatterSeries>(C)->Trendline;
         trend.TrendlineType = tltPolynomial;
         trend.PolynomialDegree = 3;
         trend.Title = "fit";
         trend.ForceYIntercept = true;
         trend.YInterceptValue = 0.5;
         trend.ExtrapolateForward = 2;
         trend.DisplayEquation = true;
         trend.Equation.NumberFormat = "0.0";
         // A quarter of the chart's 100 mm width in, half of its 80 mm height down.
         trend.Equation.Left = 25;
         trend.Equation.Top = 40;
       },
       {{"//c:trendline/c:trendlineType", "poly"},
        {"//c:trendline/c:order", "3"},
        {"//c:trendline/c:forward", "2"},
        {"//c:trendline/c:intercept", "0.5"},
        {"//c:trendline/c:dispEq", "1"},
        {"//c:trendline/c:dispRSqr", "0"},
        {"//c:trendlineLbl/c:layout/c:manualLayout/c:xMode", "edge"},
        {"//c:trendlineLbl/c:layout/c:manualLayout/c:x", "0.25"},
        {"//c:trendlineLbl/c:layout/c:manualLayout/c:y", "0.5"},
        {"//c:trendlineLbl/c:numFmt", ""},
        {"//c:trendlineLbl/c:txPr/a:p/a:pPr/a:defRPr", ""}},
       {{"//c:trendline/c:name", "fit"}},
       {"//c:trendline/c:backward"}},
  };
  // Sheet1 adds its sheet only to an empty workbook and otherwise returns the first one, so this
  // call has to come before the other sheets are added.
  Sheet1();
  FBook.AddWorksheet("Other Sheet");
  FBook.AddWorksheet("Sheet2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Sheet1()->RemoveCharts();
    c.Build(NewChart());
    const TChartPart part = WriteChart();
    for (const auto& [path, value] : c.Values) {
      // A single match also makes sure that Attr below, which takes the first match, reads the
      // element that was meant.
      EXPECT_EQ(part.Count(path), 1u) << path << "\n" << part.Text;
      if (!value.empty()) {
        EXPECT_EQ(part.Attr(path), value) << path;
      }
    }
    for (const auto& [path, text] : c.Texts) EXPECT_EQ(TextAt(part, path), text) << path << "\n" << part.Text;
    for (const std::string& path : c.Absent) EXPECT_EQ(part.Count(path), 0u) << path;
  }
  // Checked once after the loop.
  EXPECT_EQ(Log(), "");
}

// Gives one line series as many optional parts as it can carry, because the schema fixes the
// sequence of the children and a misplaced one makes the part invalid.
TEST_F(OoxmlChartWriteTest, SeriesChildrenFollowTheSchemaOrder) {
  TsChart* chart = NewChart();
  auto* series = AddSeries<TsLineSeries>(chart);
  series->SetTitleAddr("", 0, 1);
  series->DataLabels = {cdlValue};
  // A point style without fill, line or offset still has to give a c:dPt.
  series->DataPointStyles.AddStyle(0, nullptr, nullptr, 0);
  series->Trendline.TrendlineType = tltLinear;
  series->YErrorBars.Kind = cebkConstant;
  series->YErrorBars.ShowPos = true;
  // A line series writes its X range as c:cat, not as c:xVal.
  SetRange(series->XRange, 1, 0, 4, 0);
  const TChartPart part = WriteChart();
  // The list is complete, so an extra child fails as well as a misplaced one. c:marker is there
  // although no symbols were asked for.
  EXPECT_EQ(part.Names("//c:ser/*"),
            (std::vector<std::string>{"c:idx", "c:order", "c:tx", "c:spPr", "c:marker", "c:dPt", "c:dLbls",
                                      "c:trendline", "c:errBars", "c:cat", "c:val", "c:smooth"}));
}

}  // namespace
}  // namespace celvane::testing
