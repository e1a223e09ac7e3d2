/*
 * Walks a chart from its frame down to its series and writes the settings it visits to one shared
 * stream in a fixed order. TChartModelText keeps a reference to the chart, because fills hold only
 * indexes into the chart's gradient, hatch and image lists and are looked up there. Axes, titles
 * and series take a path, extend it with dotted names and hand it on, and the Put overloads turn
 * values into lines. Many settings that another setting switches off are left out, so leftovers in
 * them do not count as differences. DropLines then works on the finished text by path prefix.
 */
#pragma once
// A chart model as text: one "path=value" line per setting, so that two charts
// compare with a readable difference:
//   EXPECT_EQ(ChartModelText(*written), ChartModelText(*readBack));
// Fills name their gradient, hatch or image by content, not by list index,
// since every format numbers and names its resources its own way. Lengths and
// sizes are rounded to 1/1000 of their unit, the frame's place and size to
// 0.1 mm: the formats store them as EMU, points or millimetre texts.
// DropLines takes out the lines a format cannot hold, so a test says what it
// leaves out.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/chart/dozChart.h"

namespace celvane::testing {

class TChartModelText {
 public:
  // Only the reference is kept, so the chart must outlive this object.
  explicit TChartModelText(const TsChart& AChart) : FChart(AChart) {}

  // Appends to FOut, which is not cleared: a second call on the same object would return the model
  // twice over. The order of the calls is the order of the lines, so moving one moves its lines in
  // each text.
  std::string Text() {
    const TsChart& c = FChart;
    Put("Type", static_cast<int>(c.GetChartType()));
    Put("Anchor", std::to_string(c.Row) + "," + std::to_string(c.Col));
    Put("Offset", Mm(c.OffsetX) + "," + Mm(c.OffsetY));
    Put("Size", Mm(c.Width) + "x" + Mm(c.Height));
    // These lines carry no index. The order of the list tells the frames apart, and the prefix
    // "Frame" drops them all together.
    for (const TsChartFrame& f : c.MoreFrames)
      Put("Frame", std::to_string(f.Row) + "," + std::to_string(f.Col) + " +" + Mm(f.OffsetX) + "," +
                       Mm(f.OffsetY) + " " + Mm(f.Width) + "x" + Mm(f.Height));
    Put("RotatedAxes", c.RotatedAxes);
    Put("StackMode", static_cast<int>(c.StackMode));
    Put("Interpolation", static_cast<int>(c.Interpolation));
    Put("BarGapWidthPercent", c.BarGapWidthPercent);
    Put("BarOverlapPercent", c.BarOverlapPercent);
    FillElement("Chart", c);
    FillElement("PlotArea", c.PlotArea);
    FillElement("Floor", c.Floor);
    Text("Title", c.Title);
    Text("SubTitle", c.SubTitle);
    Legend("Legend", c.Legend);
    Axis("XAxis", c.XAxis);
    Axis("X2Axis", c.X2Axis);
    Axis("YAxis", c.YAxis);
    Axis("Y2Axis", c.Y2Axis);
    // The count has a line of its own, so a lost series shows at once. The prefix "Series[" drops
    // the series and keeps this line, while "Series" drops both.
    Put("SeriesCount", c.Series.Count());
    for (int32_t i = 0; i < c.Series.Count(); ++i)
      Series("Series[" + std::to_string(i) + "]", *c.Series.GetItem(i));
    return FOut.str();
  }

 private:
  // Prints three decimals and then strips trailing zeros and a bare point: 1.25 goes from "1.250"
  // to "1.25", and 100 from "100.000" over "100." to "100". The point stops the loop, so the zeros
  // of 100 itself survive.
  static std::string Num(double AValue) {
    // printf may give a NaN a sign, which would make two NaNs read differently.
    if (std::isnan(AValue)) return "nan";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", AValue);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0004 prints as "-0.000" and shrinks to "-0", which has to read
    // the same as zero.
    return s == "-0" ? "0" : s;
  }
  // The frame comes back through the column widths and row heights its
  // anchor spans, which the formats store in characters or points.
  static std::string Mm(double AValue) { return Num(std::round(AValue * 10) / 10); }
  // Padded to eight digits, so 0xFF reads "000000FF" and the top byte stays visible when it is
  // zero.
  static std::string Hex(uint32_t AValue) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", AValue);
    return buf;
  }

  // The other overloads end here, so this alone decides what a line looks like. DropLines relies
  // on the path standing first.
  void Put(const std::string& APath, const std::string& AValue) { FOut << APath << '=' << AValue << '\n'; }
  // Without this overload a literal such as "none" would go to the bool one, since a pointer
  // converts to bool before it converts to std::string, and the line would say "true".
  void Put(const std::string& APath, const char* AValue) { Put(APath, std::string(AValue)); }
  void Put(const std::string& APath, bool AValue) { Put(APath, AValue ? "true" : "false"); }
  // Scoped enums need a cast to get here. A 64-bit or unsigned argument would be ambiguous between
  // bool, int and double, so convert it to text or cast it first.
  void Put(const std::string& APath, int AValue) { Put(APath, std::to_string(AValue)); }
  void Put(const std::string& APath, double AValue) { Put(APath, Num(AValue)); }

  static std::string Color(const TsChartColor& AColor) {
    return Hex(AColor.Color) + "/" + Num(AColor.Transparency);
  }

  void Font(const std::string& APath, const TsFont& AFont) {
    Put(APath, AFont.FontName + " " + Num(AFont.Size) + "pt style " +
                   std::to_string(AFont.Style.ToOrdinal()) + " colour " + Hex(AFont.Color) + " position " +
                   std::to_string(AFont.Position));
  }

  // A missing line ("none") and one whose style is clsNoLine ("no line") read differently on
  // purpose of comparison. For the latter, width and colour are left out, so values left in them
  // make no difference.
  void Line(const std::string& APath, const TsChartLine* ALine) {
    if (ALine == nullptr) return Put(APath, "none");
    if (ALine->Style == clsNoLine) return Put(APath, "no line");
    Put(APath, "style " + std::to_string(ALine->Style) + " width " + Num(ALine->Width) + " colour " +
                   Color(ALine->Color));
  }

  // AFill holds an index into one of FChart's lists, and the entry found there is printed in its
  // place. A fill with index 0 in one chart and 3 in another therefore reads the same if the
  // entries agree.
  void Fill(const std::string& APath, const TsChartFill* AFill) {
    if (AFill == nullptr) return Put(APath, "none");
    switch (AFill->Style) {
      case cfsNoFill:
        return Put(APath, "no fill");
      case cfsSolid:
        return Put(APath, "solid " + Color(AFill->Color));
      case cfsGradient: {
        // An index outside the list is printed instead of looked up: with two gradients, index 2
        // gives "gradient ?2". The broken reference then shows up as a difference in the text.
        // Hatches and images are handled alike.
        if (AFill->Gradient < 0 || AFill->Gradient >= FChart.Gradients.Count())
          return Put(APath, "gradient ?" + std::to_string(AFill->Gradient));
        const TsChartGradient* g = FChart.Gradients.GetItem(AFill->Gradient);
        std::string s = "gradient style " + std::to_string(g->Style) + " angle " + Num(g->Angle) +
                        " centre " + Num(g->CenterX) + "," + Num(g->CenterY) + " steps";
        // Steps follow in list order, each as value:colour/transparency, so the same steps in
        // another order count as a difference.
        for (const TsChartGradientStep& step : g->Steps) s += " " + Num(step.Value) + ":" + Color(step.Color);
        return Put(APath, s);
      }
      case cfsPattern: {
        if (AFill->Hatch < 0 || AFill->Hatch >= FChart.FillPatterns.Count())
          return Put(APath, "pattern ?" + std::to_string(AFill->Hatch));
        const TsChartFillPattern* p = FChart.FillPatterns.GetItem(AFill->Hatch);
        return Put(APath, "pattern " + std::to_string(p->PatternIndex) + " colour " + Color(p->Color) +
                              " background " + Color(p->BgColor));
      }
      case cfsImage: {
        if (AFill->Image < 0 || AFill->Image >= FChart.Images.Count())
          return Put(APath, "image ?" + std::to_string(AFill->Image));
        // The number printed is the entry's own ImageIndex, not its place in Images.
        const TsChartImage* im = FChart.Images.GetItem(AFill->Image);
        return Put(APath,
                   "image " + std::to_string(im->ImageIndex) + " " + Num(im->Width) + "x" + Num(im->Height));
      }
    }
    // Reached only by a style that no case above handles, as each case returns. The number keeps
    // such a fill from vanishing from the text.
    Put(APath, "fill style ?" + std::to_string(AFill->Style));
  }

  // Rows and columns are printed as stored, with nothing added. An empty range is one word, so
  // whatever its sheet names and coordinates hold is not compared.
  static std::string Range(const TsChartRange& ARange) {
    if (ARange.IsEmpty()) return "empty";
    return ARange.Sheet1 + "!R" + std::to_string(ARange.Row1) + "C" + std::to_string(ARange.Col1) + ":" +
           ARange.Sheet2 + "!R" + std::to_string(ARange.Row2) + "C" + std::to_string(ARange.Col2);
  }

  // The common part of the chart itself, its plot area and floor, texts, legend and axes.
  // Background and Border may be null, which Fill and Line print as "none".
  void FillElement(const std::string& APath, const TsChartFillElement& AElement) {
    Put(APath + ".Visible", AElement.GetVisible());
    Fill(APath + ".Background", AElement.Background.get());
    Line(APath + ".Border", AElement.Border.get());
  }

  // Shares its name with the public Text(), which takes no arguments. This one prints a single
  // title, for the chart or an axis.
  void Text(const std::string& APath, const TsChartText& AText) {
    FillElement(APath, AText);
    Put(APath + ".Caption", AText.Caption);
    Put(APath + ".RotationAngle", AText.RotationAngle);
    Font(APath + ".Font", AText.Font);
    Put(APath + ".Pos", Num(AText.PosX) + "," + Num(AText.PosY));
  }

  void Legend(const std::string& APath, const TsChartLegend& ALegend) {
    FillElement(APath, ALegend);
    Font(APath + ".Font", ALegend.Font);
    Put(APath + ".CanOverlapPlotArea", ALegend.CanOverlapPlotArea);
    Put(APath + ".Position", static_cast<int>(ALegend.Position));
    Put(APath + ".Pos", Num(ALegend.PosX) + "," + Num(ALegend.PosY));
  }

  void Axis(const std::string& APath, const TsChartAxis& AAxis) {
    FillElement(APath, AAxis);
    Put(APath + ".Alignment", static_cast<int>(AAxis.Alignment));
    // An automatic limit prints as "auto" and hides the number stored beside it, which may differ
    // without changing the axis setting. The intervals and the minor count follow the same rule.
    Put(APath + ".Min", AAxis.AutomaticMin ? std::string("auto") : Num(AAxis.Min));
    Put(APath + ".Max", AAxis.AutomaticMax ? std::string("auto") : Num(AAxis.Max));
    Put(APath + ".MajorInterval",
        AAxis.AutomaticMajorInterval ? std::string("auto") : Num(AAxis.MajorInterval));
    Put(APath + ".MinorInterval",
        AAxis.AutomaticMinorInterval ? std::string("auto") : Num(AAxis.MinorInterval));
    Put(APath + ".MinorCount",
        AAxis.AutomaticMinorCount ? std::string("auto") : std::to_string(AAxis.MinorCount));
    // The axis line and grid lines are members held by value, so they never read "none"; one that
    // is switched off reads "no line".
    Line(APath + ".AxisLine", &AAxis.AxisLine);
    Put(APath + ".CategoryRange", Range(AAxis.CategoryRange));
    Put(APath + ".DefaultTitleRotation", AAxis.DefaultTitleRotation);
    Line(APath + ".MajorGridLines", &AAxis.MajorGridLines);
    Line(APath + ".MinorGridLines", &AAxis.MinorGridLines);
    Put(APath + ".Inverted", AAxis.Inverted);
    Font(APath + ".LabelFont", AAxis.LabelFont);
    Put(APath + ".LabelFormat", AAxis.LabelFormat);
    Put(APath + ".DateTimeLabelFormat", AAxis.DateTimeLabelFormat);
    Put(APath + ".PercentLabelFormat", AAxis.PercentLabelFormat);
    Put(APath + ".LabelRotation", AAxis.LabelRotation);
    // The base counts only on a logarithmic axis: base 10 gives "log 10", and a linear axis says
    // nothing of its LogBase.
    Put(APath + ".Logarithmic", AAxis.Logarithmic ? "log " + Num(AAxis.LogBase) : std::string("linear"));
    Put(APath + ".MajorTicks", static_cast<int>(AAxis.MajorTicks.ToOrdinal()));
    Put(APath + ".MinorTicks", static_cast<int>(AAxis.MinorTicks.ToOrdinal()));
    // PositionValue matters only with capValue, as in "value 2.5". Other positions print their
    // enum number alone.
    Put(APath + ".Position",
        AAxis.Position == capValue ? "value " + Num(AAxis.PositionValue) : std::to_string(AAxis.Position));
    Text(APath + ".Title", AAxis.Title);
    Put(APath + ".ShowLabels", AAxis.ShowLabels);
    Put(APath + ".DateTimeAxis", AAxis.DateTimeAxis);
  }

  void ErrorBars(const std::string& APath, const TsChartErrorBars& ABars) {
    Put(APath + ".Kind", static_cast<int>(ABars.Kind));
    // Both conditions are needed to stop here: bars of kind cebkNone that are still visible print
    // all their settings.
    if (ABars.Kind == cebkNone && !ABars.GetVisible()) return;
    Put(APath + ".Show", std::string(ABars.ShowPos ? "+" : "") + (ABars.ShowNeg ? "-" : ""));
    Line(APath + ".Line", &ABars.Line);
    // The ranges and the fixed values are both printed whatever Kind says, so a difference in the
    // source that is not in use shows too.
    Put(APath + ".Range", Range(ABars.RangePos) + " / " + Range(ABars.RangeNeg));
    Put(APath + ".Value", Num(ABars.ValuePos) + " / " + Num(ABars.ValueNeg));
    Put(APath + ".ShowEndCap", ABars.ShowEndCap);
  }

  void Trendline(const std::string& APath, const TsChartTrendline& ATrend) {
    Put(APath + ".Type", static_cast<int>(ATrend.TrendlineType));
    // Without a trendline only the Type line is written, so leftover titles, degrees or equation
    // settings are not compared.
    if (ATrend.TrendlineType == tltNone) return;
    Put(APath + ".Title", ATrend.Title);
    Put(APath + ".Extrapolate", Num(ATrend.ExtrapolateForward) + " / " + Num(ATrend.ExtrapolateBackward));
    Put(APath + ".YIntercept", ATrend.ForceYIntercept ? Num(ATrend.YInterceptValue) : std::string("free"));
    Put(APath + ".PolynomialDegree", ATrend.PolynomialDegree);
    Put(APath + ".Display",
        std::string(ATrend.DisplayEquation ? "equation " : "") + (ATrend.DisplayRSquare ? "r-square" : ""));
    Line(APath + ".Line", &ATrend.Line);
    // The equation's box, font and place are printed when either the equation or the r-square is
    // displayed, since either one needs them.
    if (!ATrend.DisplayEquation && !ATrend.DisplayRSquare) return;
    const TsTrendlineEquation& eq = ATrend.Equation;
    Fill(APath + ".Equation.Fill", &eq.Fill);
    Line(APath + ".Equation.Border", &eq.Border);
    Font(APath + ".Equation.Font", eq.Font);
    Put(APath + ".Equation.NumberFormat", eq.NumberFormat);
    Put(APath + ".Equation.Pos", Num(eq.Left) + "," + Num(eq.Top));
    Put(APath + ".Equation.Names", eq.XName + " " + eq.YName);
  }

  void Series(const std::string& APath, const TsChartSeries& ASeries) {
    Put(APath + ".Type", static_cast<int>(ASeries.GetChartType()));
    Put(APath + ".Visible", ASeries.GetVisible());
    Put(APath + ".XRange", Range(ASeries.XRange));
    Put(APath + ".YRange", Range(ASeries.YRange));
    Put(APath + ".LabelRange", Range(ASeries.LabelRange));
    Put(APath + ".FillColorRange", Range(ASeries.FillColorRange));
    Put(APath + ".LineColorRange", Range(ASeries.LineColorRange));
    const TsChartCellAddr& t = ASeries.TitleAddr;
    Put(APath + ".TitleAddr", t.IsUsed()
                                  ? t.SheetName + "!R" + std::to_string(t.Row) + "C" + std::to_string(t.Col)
                                  : std::string("none"));
    Put(APath + ".Axes", std::to_string(ASeries.XAxis) + "," + std::to_string(ASeries.YAxis));
    Put(APath + ".DataLabels", static_cast<int>(ASeries.DataLabels.ToOrdinal()));
    // The look of the labels is compared only when at least one label kind is set. The DataLabels
    // line above holds the whole set as one number.
    if (!ASeries.DataLabels.Empty()) {
      Fill(APath + ".LabelBackground", &ASeries.LabelBackground);
      Line(APath + ".LabelBorder", &ASeries.LabelBorder);
      Font(APath + ".LabelFont", ASeries.LabelFont);
      Put(APath + ".LabelPosition", static_cast<int>(ASeries.LabelPosition));
      Put(APath + ".LabelSeparator", ASeries.LabelSeparator);
      Put(APath + ".LabelFormat", ASeries.LabelFormat);
      Put(APath + ".PercentLabelFormat", ASeries.PercentLabelFormat);
    }
    // A run of points reads as its points, as a format without runs gives them.
    for (int32_t i = 0; i < ASeries.DataPointStyles.Count(); ++i) {
      const TsChartDataPointStyle* style = ASeries.DataPointStyles.GetItem(i);
      // EndPoint is exclusive: a run with DataPointIndex 3 and EndPoint 6 prints points 3, 4 and
      // 5, just as three single entries would. Entries keep their list order and are not sorted by
      // point.
      for (int64_t point = style->DataPointIndex; point < style->EndPoint(); ++point) {
        const std::string p = APath + ".DataPoint[" + std::to_string(point) + "]";
        Fill(p + ".Background", style->Background.get());
        Line(p + ".Border", style->Border.get());
        Put(p + ".PieOffset", style->PieOffset);
      }
    }
    Trendline(APath + ".Trendline", ASeries.Trendline);
    ErrorBars(APath + ".XErrorBars", ASeries.XErrorBars);
    ErrorBars(APath + ".YErrorBars", ASeries.YErrorBars);
    Line(APath + ".Line", &ASeries.Line);
    Fill(APath + ".Fill", &ASeries.Fill);
    Kind(APath, ASeries);
  }

  // Adds what only some series classes have. The casts also match derived classes, and a series
  // that fits none of them adds no lines. The tests are independent ifs, so a new class needs only
  // its own block.
  void Kind(const std::string& APath, const TsChartSeries& ASeries) {
    if (auto* line = dynamic_cast<const TsCustomLineSeries*>(&ASeries)) {
      Put(APath + ".Interpolation", static_cast<int>(line->Interpolation));
      Put(APath + ".ShowLines", line->ShowLines);
      Put(APath + ".ShowSymbols", line->ShowSymbols);
      // With symbols off, their shape, size, border and fill are left out.
      if (line->ShowSymbols) {
        Put(APath + ".Symbol", static_cast<int>(line->Symbol));
        Put(APath + ".SymbolSize", Num(line->SymbolWidth) + "x" + Num(line->SymbolHeight));
        Line(APath + ".SymbolBorder", &line->SymbolBorder);
        Fill(APath + ".SymbolFill", &line->SymbolFill);
      }
    }
    if (auto* bubble = dynamic_cast<const TsBubbleSeries*>(&ASeries)) {
      Put(APath + ".BubbleRange", Range(bubble->BubbleRange));
      Put(APath + ".BubbleScale", bubble->BubbleScale);
      Put(APath + ".BubbleSizeMode", bubble->BubbleSizeMode);
    }
    if (auto* pie = dynamic_cast<const TsPieSeries*>(&ASeries)) {
      Put(APath + ".InnerRadiusPercent", pie->InnerRadiusPercent);
      Put(APath + ".StartAngle", pie->StartAngle);
    }
    if (auto* stock = dynamic_cast<const TsStockSeries*>(&ASeries)) {
      Put(APath + ".CandleStick", stock->CandleStick);
      Put(APath + ".OpenRange", Range(stock->OpenRange));
      Put(APath + ".HighRange", Range(stock->HighRange));
      Put(APath + ".LowRange", Range(stock->LowRange));
      Line(APath + ".RangeLine", &stock->RangeLine);
      Put(APath + ".TickWidthPercent", stock->TickWidthPercent);
      // The up and down boxes are compared only for candlesticks; RangeLine and TickWidthPercent
      // are printed either way.
      if (stock->CandleStick) {
        Fill(APath + ".CandleStickUpFill", &stock->CandleStickUpFill);
        Line(APath + ".CandleStickUpBorder", &stock->CandleStickUpBorder);
        Fill(APath + ".CandleStickDownFill", &stock->CandleStickDownFill);
        Line(APath + ".CandleStickDownBorder", &stock->CandleStickDownBorder);
      }
    }
  }

  const TsChart& FChart;
  // Shared by all the Put calls of one Text() run.
  std::ostringstream FOut;
};

inline std::string ChartModelText(const TsChart& AChart) {
  return TChartModelText(AChart).Text();
}

// AText without the lines whose path starts with one of APrefixes.
inline std::string DropLines(const std::string& AText, std::initializer_list<std::string_view> APrefixes) {
  std::istringstream in(AText);
  std::string out, line;
  // getline takes the line end off and it is put back on each kept line, so a text without a final
  // newline gains one.
  while (std::getline(in, line)) {
    bool drop = false;
    // A prefix is plain text, not a path step: "XAxis.Min" also drops XAxis.MinorCount, while
    // "XAxis.Min=" drops the minimum alone. A line shorter than the prefix stays, and an empty
    // prefix drops everything.
    for (std::string_view prefix : APrefixes)
      drop = drop || std::string_view(line).substr(0, prefix.size()) == prefix;
    if (!drop) out += line + '\n';
  }
  return out;
}

// The same for a list made at run time.
inline std::string DropLines(std::string AText, const std::vector<std::string>& APrefixes) {
  // The braces choose the initializer_list overload, so this does not call itself. One pass per
  // prefix gives the same result as one pass with all of them, and an empty list returns the text
  // as it came.
  for (const std::string& prefix : APrefixes) AText = DropLines(AText, {prefix});
  return AText;
}

}  // namespace celvane::testing
