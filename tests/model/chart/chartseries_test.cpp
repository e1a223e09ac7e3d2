/*
 * Pins down what each kind of chart series looks like right after it is built and how its parts
 * behave when changed. A series is created with a pointer to its chart, and the constructor itself
 * adds it to the chart's list, which gives it its index and from that its default colour. The
 * tests therefore build a fresh chart each time and never delete a series themselves. Later tests
 * move on to axes, ranges, data point styles and error bars, and the last one exercises a
 * trendline equation with no chart at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "model/chart/dozChart.h"

namespace celvane {
namespace {

// Frees the pattern lists before and after the test, because they are shared by the whole process
// and entries added by one test would otherwise be seen by the next.
class ChartSeries : public ::testing::Test {
 protected:
  void SetUp() override { FreeRawPatternLists(); }
  void TearDown() override { FreeRawPatternLists(); }
};

TEST_F(ChartSeries, DefaultColoursCycleWithTheCreationOrder) {
  TsChart chart;
  // The colours follow the creation order and repeat after eight, so series 8 starts again at
  // 0x0000FF, which is red because red is the low byte.
  const TsColor expected[] = {0x0000FF, 0xFF0000, 0x00FF00, 0xFF00FF, 0x800080,
                              0x808000, 0x000000, 0x808080, 0x0000FF, 0xFF0000};
  for (int i = 0; i < 10; ++i) {
    auto* s = new TsBarSeries(&chart);
    EXPECT_EQ(s->Index, i);
    EXPECT_EQ(chart.Series.GetItem(i), s);
    EXPECT_EQ(s->Fill.Color, ChartColor(expected[i])) << i;
    EXPECT_EQ(s->Fill.Style, cfsSolid);
    EXPECT_EQ(s->Fill.Gradient, -1);
    EXPECT_EQ(s->Fill.Hatch, -1);
    EXPECT_EQ(s->Line.Color, ChartColor(expected[i])) << i;
    EXPECT_EQ(s->Line.Style, clsSolid);
    EXPECT_FLOAT_EQ(s->Line.Width, DefaultChartLineWidth);
  }
}

TEST_F(ChartSeries, EachKindSetsItsTypeGroupFillAndDrawing) {
  const struct {
    const char* Name;
    TsChartSeriesClass Class;
    TsChartType Type;
    int32_t Group;
    bool Trendline;
    TsChartFillStyle Fill;
    bool Line;   // drawn as a line through its points
    bool Sizes;  // has a range of point sizes
  } cases[] = {
      {"bar", CreateChartSeries<TsBarSeries>, ctBar, 0, true, cfsSolid, false, false},
      {"area", CreateChartSeries<TsAreaSeries>, ctArea, 0, true, cfsSolid, false, false},
      {"line", CreateChartSeries<TsLineSeries>, ctLine, 0, true, cfsSolid, true, false},
      {"radar", CreateChartSeries<TsRadarSeries>, ctRadar, 0, true, cfsNoFill, true, false},
      {"filled radar", CreateChartSeries<TsFilledRadarSeries>, ctFilledRadar, 0, true, cfsSolid, false,
       false},
      {"scatter", CreateChartSeries<TsScatterSeries>, ctScatter, -1, true, cfsSolid, true, false},
      {"bubble", CreateChartSeries<TsBubbleSeries>, ctBubble, -1, true, cfsSolid, false, true},
      {"pie", CreateChartSeries<TsPieSeries>, ctPie, -1, false, cfsSolid, false, false},
      {"stock", CreateChartSeries<TsStockSeries>, ctStock, -1, false, cfsSolid, false, false},
  };
  for (const auto& c : cases) {
    TsChart chart;
    TsChartSeries* s = c.Class(&chart);
    EXPECT_EQ(chart.Series.Count(), 1) << c.Name;
    EXPECT_EQ(s->GetChartType(), c.Type) << c.Name;
    EXPECT_EQ(s->GroupIndex, c.Group) << c.Name;
    EXPECT_EQ(s->TrendlineAllowed, c.Trendline) << c.Name;
    EXPECT_EQ(s->Fill.Style, c.Fill) << c.Name;
    const auto* line = dynamic_cast<const TsCustomLineSeries*>(s);
    // The cast gives null for a kind outside the line family, and the short circuit turns that
    // into false. A bar and a line-family series that is not drawn as a line therefore count
    // alike.
    EXPECT_EQ(line && line->DrawnAsLine(), c.Line) << c.Name;
    EXPECT_EQ(s->SizeRange() != nullptr, c.Sizes) << c.Name;
    EXPECT_EQ(std::as_const(*s).SizeRange(), s->SizeRange()) << c.Name;
    EXPECT_EQ(s->Chart(), &chart);
  }
}

TEST_F(ChartSeries, APieWithAnInnerRadiusIsARingAndDrawsBlackLines) {
  TsChart chart;
  new TsBarSeries(&chart);
  auto* pie = new TsPieSeries(&chart);
  EXPECT_EQ(pie->Index, 1);
  // The pie is the second series, so it fills with the second default colour, while its outline
  // stays black instead of following the fill as a bar's does.
  EXPECT_EQ(pie->Fill.Color.Color, 0xFF0000u);
  EXPECT_EQ(pie->Line.Color, ChartColor(0x000000));
  EXPECT_EQ(pie->StartAngle, 90);
  EXPECT_EQ(pie->GetChartType(), ctPie);
  // An inner radius of 1 is enough to make the getter answer ring. The ChartType field keeps
  // ctPie, so code that must tell the two apart has to ask GetChartType.
  pie->InnerRadiusPercent = 1;
  EXPECT_EQ(pie->GetChartType(), ctRing);
  EXPECT_EQ(pie->ChartType, ctPie);
}

TEST_F(ChartSeries, CommonDefaults) {
  TsChart chart;
  const TsChartSeries& s = *new TsAreaSeries(&chart);
  EXPECT_TRUE(s.GetVisible());
  EXPECT_TRUE(s.XRange.IsEmpty());
  EXPECT_TRUE(s.LabelRange.IsEmpty());
  EXPECT_EQ(s.XRange.Chart(), &chart);
  EXPECT_FALSE(s.TitleAddr.IsUsed());
  EXPECT_EQ(s.LabelSeparator, " ");
  EXPECT_EQ(s.PercentLabelFormat, "0%");
  EXPECT_TRUE(s.LabelFormat.empty());
  EXPECT_FLOAT_EQ(s.LabelFont.Size, 9);
  EXPECT_EQ(s.LabelPosition, lpDefault);
  EXPECT_TRUE(s.LabelBorder.IsNoLine());
  EXPECT_EQ(s.LabelBackground.Style, cfsNoFill);
  EXPECT_EQ(s.LabelBackground.Color.Color, 0xFFFFFFu);
  EXPECT_TRUE(s.DataLabels.Empty());
  EXPECT_EQ(s.DataPointStyles.Count(), 0);
  EXPECT_EQ(s.Trendline.TrendlineType, tltNone);
  EXPECT_FALSE(s.XErrorBars.GetVisible());
  EXPECT_TRUE(s.YErrorBars.ShowEndCap);
  EXPECT_EQ(s.YErrorBars.Series(), &s);
}

TEST_F(ChartSeries, LineFamilyAndSpecialKindsDefaults) {
  TsChart chart;
  const auto& line = *new TsLineSeries(&chart);
  EXPECT_EQ(line.Interpolation, ciStraight);
  EXPECT_EQ(line.Symbol, cssRect);
  EXPECT_DOUBLE_EQ(line.SymbolWidth, 2.5);
  EXPECT_DOUBLE_EQ(line.SymbolHeight, 2.5);
  EXPECT_TRUE(line.ShowLines);
  EXPECT_FALSE(line.ShowSymbols);
  EXPECT_EQ(line.SymbolBorder.Color, ChartColor(0));
  EXPECT_EQ(line.SymbolFill.Style, cfsNoFill);

  const auto& bubble = *new TsBubbleSeries(&chart);
  EXPECT_TRUE(bubble.BubbleRange.IsEmpty());
  // SizeRange hands out the address of the member, not of a copy, so both ways reach the same
  // data.
  EXPECT_EQ(bubble.SizeRange(), &bubble.BubbleRange);
  EXPECT_DOUBLE_EQ(bubble.BubbleScale, 1.0);
  EXPECT_EQ(bubble.BubbleSizeMode, 1);

  const auto& stock = *new TsStockSeries(&chart);
  EXPECT_FALSE(stock.CandleStick);
  EXPECT_EQ(stock.CandleStickDownFill.Color.Color, 0x000000u);
  EXPECT_EQ(stock.CandleStickUpFill.Color.Color, 0xFFFFFFu);
  EXPECT_EQ(stock.CandleStickUpFill.Style, cfsSolid);
  EXPECT_EQ(stock.RangeLine.Color, ChartColor(0));
  EXPECT_EQ(stock.TickWidthPercent, 50);
  EXPECT_TRUE(stock.OpenRange.IsEmpty());
}

TEST_F(ChartSeries, AxesTitleAndValueOrientation) {
  TsChart chart;
  auto* s = new TsScatterSeries(&chart);
  EXPECT_EQ(s->GetXAxis(), &chart.XAxis);
  EXPECT_EQ(s->GetYAxis(), &chart.YAxis);
  // The series stores just the choice of primary or secondary. The getters look up the chart's
  // axis object from it, so a change shows in the next call.
  s->XAxis = calSecondary;
  s->YAxis = calSecondary;
  EXPECT_EQ(s->GetXAxis(), &chart.X2Axis);
  EXPECT_EQ(s->GetYAxis(), &chart.Y2Axis);

  s->SetTitleAddr("Data", 0, 3);
  EXPECT_TRUE(s->TitleAddr.IsUsed());
  EXPECT_EQ(s->TitleAddr.GetSheetName(), "Data");
  EXPECT_EQ(s->TitleAddr.Col, 3);

  // The values lie in a column only when the range is one column wide and more than one row high:
  // rows 1 to 9 of column 1 qualify, a single cell does not, nor does a block two columns wide.
  const struct {
    int32_t Row1, Col1, Row2, Col2;
    bool InCol;
  } cases[] = {{1, 1, 9, 1, true}, {1, 1, 1, 5, false}, {1, 1, 1, 1, false}, {1, 1, 9, 2, false}};
  for (const auto& c : cases) {
    s->YRange.Row1 = c.Row1;
    s->YRange.Col1 = c.Col1;
    s->YRange.Row2 = c.Row2;
    s->YRange.Col2 = c.Col2;
    EXPECT_EQ(s->YValuesInCol(), c.InCol) << c.Row2 << "," << c.Col2;
  }
}

TEST_F(ChartSeries, DataPointStylesCopyWhatTheyAreGiven) {
  TsChart chart;
  auto* s = new TsPieSeries(&chart);
  TsChartFill fill = TsChartFill::CreateSolid(ChartColor(0x00FFFF));
  TsChartLine line;
  line.SetStyle(clsDot);
  EXPECT_EQ(s->DataPointStyles.AddStyle(2, &fill, nullptr, 15), 0);
  EXPECT_EQ(s->DataPointStyles.AddStyle(4, nullptr, &line, 0), 1);
  // A second style for data point 2 is appended, not merged, so positions 0 and 2 both refer to it
  // and the lookup further down finds the first.
  EXPECT_EQ(s->DataPointStyles.AddStyle(2, nullptr, nullptr, 30), 2);
  // Changing the originals after the calls proves that the list holds copies; stored pointers
  // would now show black and dashes.
  fill.Color.Color = 0;
  line.SetStyle(clsDash);

  const TsChartDataPointStyle* first = s->DataPointStyles.GetItem(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Chart(), &chart);
  EXPECT_EQ(first->DataPointIndex, 2);
  EXPECT_EQ(first->PieOffset, 15);
  ASSERT_NE(first->Background, nullptr);
  EXPECT_EQ(first->Background->Color.Color, 0x00FFFFu);
  EXPECT_EQ(first->Border, nullptr);
  const TsChartDataPointStyle* second = s->DataPointStyles.GetItem(1);
  EXPECT_EQ(second->Background, nullptr);
  EXPECT_EQ(second->Border->Style, clsDot);

  EXPECT_EQ(s->DataPointStyles.IndexOfDataPoint(2), 0);
  EXPECT_EQ(s->DataPointStyles.IndexOfDataPoint(4), 1);
  EXPECT_EQ(s->DataPointStyles.IndexOfDataPoint(3), -1);
  // Position 3 equals the count, the first one past the end. Here a bad position gives null
  // instead of an exception.
  EXPECT_EQ(s->DataPointStyles.GetItem(3), nullptr);
  EXPECT_EQ(s->DataPointStyles.GetItem(-1), nullptr);
}

TEST_F(ChartSeries, ErrorBarVisibilityIsBothSides) {
  TsChart chart;
  auto* s = new TsBarSeries(&chart);
  TsChartErrorBars& bars = s->YErrorBars;
  EXPECT_EQ(bars.Chart(), &chart);
  EXPECT_EQ(bars.Kind, cebkNone);
  bars.SetVisible(true);
  EXPECT_TRUE(bars.ShowPos);
  EXPECT_TRUE(bars.ShowNeg);
  // Clears both sides first, so visibility afterwards can come from the negative side alone. Index
  // 0 is the positive side, 1 the negative.
  bars.SetVisible(false);
  bars.SetShow(1, true);
  EXPECT_TRUE(bars.GetVisible());
  EXPECT_FALSE(bars.GetShow(0));
  EXPECT_TRUE(bars.GetShow(1));
  bars.SetValue(0, 2.5);
  bars.SetValue(1, 1.5);
  EXPECT_DOUBLE_EQ(bars.GetValue(0), 2.5);
  EXPECT_DOUBLE_EQ(bars.ValueNeg, 1.5);
  // GetRange returns a reference to the member, so the write lands in RangePos.
  bars.GetRange(0).Row1 = 4;
  EXPECT_EQ(bars.RangePos.Row1, 4);
  EXPECT_THROW(bars.GetRange(2), EListError);
  EXPECT_THROW(bars.SetShow(-1, true), EListError);
}

TEST_F(ChartSeries, ErrorBarCopyKeepsTheSidesApart) {
  TsChart chart;
  auto* s = new TsLineSeries(&chart);
  TsChartErrorBars& source = s->XErrorBars;
  source.SetKind(cebkCellRange);
  // The two sides get different values on purpose: a copy that mixed up positive and negative, or
  // used one for both, would fail.
  source.ShowNeg = true;
  source.ShowEndCap = false;
  source.ValuePos = 7;
  source.RangeNeg.Sheet1 = "Err";
  source.RangeNeg.Row2 = 12;
  source.Line.SetStyle(clsDash);
  TsChartErrorBars& target = s->YErrorBars;
  target.CopyFrom(&source);
  EXPECT_EQ(target.Kind, cebkCellRange);
  EXPECT_FALSE(target.ShowPos);
  EXPECT_TRUE(target.ShowNeg);
  EXPECT_FALSE(target.ShowEndCap);
  EXPECT_DOUBLE_EQ(target.ValuePos, 7);
  EXPECT_EQ(target.RangeNeg.Sheet1, "Err");
  EXPECT_EQ(target.RangeNeg.Row2, 12);
  EXPECT_EQ(target.Line.Style, clsDash);
  EXPECT_EQ(target.Series(), s);

  // ShowPos was false after the first copy, so the next one must have switched it on.
  TsChartElement plain(&chart);
  target.CopyFrom(&plain);  // a visible plain element shows both sides
  EXPECT_TRUE(target.ShowPos);
  EXPECT_TRUE(target.ShowNeg);
}

TEST(TrendlineEquation, DefaultTests) {
  TsChartTrendline trendline;
  TsTrendlineEquation& eq = trendline.Equation;
  EXPECT_EQ(trendline.Line.Color, ChartColor(0));
  EXPECT_EQ(trendline.Line.Style, clsSolid);
  // A new equation does not count as having the default fill; that state is reached by SetNoFill.
  EXPECT_FALSE(eq.IsDefaultFill());
  eq.Fill.SetNoFill();
  EXPECT_TRUE(eq.IsDefaultFill());
  EXPECT_TRUE(eq.IsDefaultBorder());
  eq.Border.SetStyle(clsSolid);
  EXPECT_FALSE(eq.IsDefaultBorder());
  EXPECT_TRUE(eq.IsDefaultFont());
  eq.Font.Style = {fssItalic};
  EXPECT_FALSE(eq.IsDefaultFont());
  eq.Font = TsFont();
  eq.Font.Size = 9;
  eq.Font.Color = 0xFF;
  EXPECT_FALSE(eq.IsDefaultFont());
  EXPECT_TRUE(eq.IsDefaultNumFormat());
  EXPECT_TRUE(eq.IsDefaultPosition());
  eq.Top = 1;
  EXPECT_FALSE(eq.IsDefaultPosition());
  EXPECT_TRUE(eq.IsDefaultXName());
  EXPECT_TRUE(eq.IsDefaultYName());
  eq.YName = "F(x)";
  EXPECT_FALSE(eq.IsDefaultYName());
}

}  // namespace
}  // namespace celvane
