// The c:ser elements of a chart part, in the order the chart schema gives
// their children: title, shape, marker, data points, labels, trend line,
// error bars, cell references.
#include <algorithm>
#include <array>
#include <cmath>

#include "formats/ooxml/xlsxooxml_chartwriter.h"
#include "formats/ooxml/xlsxstrings.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// By TsChartSeriesSymbol.
constexpr std::array<const char*, 13> kSymbolWords = {
    "square", "diamond", "triangle", "triangle", "triangle", "triangle", "circle",
    "star",   "x",       "plus",     "star",     "dash",     "dot"};

// By TsChartLabelPosition; "" is not written.
constexpr std::array<const char*, 10> kLabelPositionWords = {"",      "t",      "b", "ctr", "outEnd",
                                                             "inEnd", "inBase", "l", "r",   "inEnd"};

// By TsTrendlineType.
constexpr std::array<const char*, 6> kTrendlineWords = {"", "linear", "log", "exp", "power", "poly"};

// By TsChartErrorBarKind.
constexpr std::array<const char*, 4> kErrorBarKindWords = {"", "fixedVal", "percentage", "cust"};

// A marker size in points from a size in millimetres, within what the schema allows.
int64_t MarkerSize(double AMillimetres) {
  // The rounding comes before the limits: 10 mm is about 28.3 points and gives 28, while 0.5 mm is
  // about 1.4 points and is raised to 2.
  return std::clamp<int64_t>(RoundToInt(MMToPts(AMillimetres)), 2, 72);
}

// Looks at the interpolation of the single series, whereas the function of the same name for the
// plot area looks at that of the chart.
bool IsSmoothed(const TsCustomLineSeries& ASeries) {
  return ASeries.Interpolation == ciCubicSpline || ASeries.Interpolation == ciBSpline;
}

}  // namespace

// The first range that is not empty wins: the series' X values, then its labels, then the labels
// of the chart. The last is returned unchecked, and WriteChartRange writes nothing if its
// coordinates are negative.
const TsChartRange& TsSpreadOOXMLChartWriter::CategoryRange(TsChartSeries& ASeries) {
  if (!ASeries.XRange.IsEmpty()) return ASeries.XRange;
  if (!ASeries.LabelRange.IsEmpty()) return ASeries.LabelRange;
  return ASeries.Chart()->GetCategoryLabelRange();
}

// Writes one c:ser, with the parts of the kind deciding which children appear. It reads
// FSeriesIndex but leaves it alone, as WriteChartGroup counts on. Stock series take
// WriteChartStockSeriesPart instead.
void TsSpreadOOXMLChartWriter::WriteChartSeriesProps(TsChartXMLWriter& AOut, TsChartSeries& ASeries,
                                                     const TsOOXMLChartKind& AKind) {
  const TsChart& chart = *ASeries.Chart();
  const TsOOXMLChartKindParts parts = AKind.Parts;
  // Null for a series that is not a TsCustomLineSeries; marker and smoothing are then left out
  // even if the kind has them.
  const auto* lineSeries = dynamic_cast<const TsCustomLineSeries*>(&ASeries);

  AOut.Start("c:ser");
  AOut.ValInt("c:idx", FSeriesIndex);
  AOut.ValInt("c:order", FSeriesIndex);
  WriteChartSeriesTitle(AOut, ASeries);
  // Lines and radar lines draw no fill, but it is the series' all the same.
  WriteChartShapeProps(AOut, chart, &ASeries.Fill, &ASeries.Line,
                       lineSeries && lineSeries->DrawnAsLine() && !lineSeries->ShowLines);
  if (lineSeries && parts.Contains(ckpMarker)) {
    AOut.Start("c:marker");
    WriteChartMarker(AOut, chart, lineSeries->ShowSymbols, lineSeries->Symbol, lineSeries->SymbolWidth,
                     lineSeries->SymbolWidth, &lineSeries->SymbolFill, &lineSeries->SymbolBorder);
    AOut.End();
  }
  WriteChartDataPointStyles(AOut, ASeries);
  WriteChartSeriesLabels(AOut, ASeries);
  // Both must agree: the series has to allow a trend line and the group element has to have room
  // for one.
  if (ASeries.TrendlineAllowed && parts.Contains(ckpTrendline)) WriteChartTrendline(AOut, ASeries);
  if (parts.Contains(ckpErrorBars)) {
    WriteChartErrorBars(AOut, ASeries, 0);
    WriteChartErrorBars(AOut, ASeries, 1);
  }
  // XY kinds take XRange as it is, as numbers and without the fallbacks of CategoryRange. The
  // other kinds write their categories as a string reference. SizeRange may be null, and then no
  // bubble sizes are written.
  if (parts.Contains(ckpXYValues)) {
    WriteChartRange(AOut, ASeries.XRange, "c:xVal", "c:numRef", false);
    WriteChartRange(AOut, ASeries.YRange, "c:yVal", "c:numRef", false);
    if (const TsChartRange* sizes = ASeries.SizeRange())
      WriteChartRange(AOut, *sizes, "c:bubbleSize", "c:numRef", false);
  } else {
    WriteChartRange(AOut, CategoryRange(ASeries), "c:cat", "c:strRef", false);
    WriteChartRange(AOut, ASeries.YRange, "c:val", "c:numRef", false);
  }
  // A straight series gets an explicit 0, so its look does not depend on what a reader assumes
  // when the element is missing.
  if (lineSeries && parts.Contains(ckpSmooth)) AOut.ValInt("c:smooth", IsSmoothed(*lineSeries));
  AOut.End();
}

// Writes one of the value rows of a stock series as a c:ser of its own. The number comes in as an
// argument because WriteChartStockSeries advances FSeriesIndex only after the last part.
void TsSpreadOOXMLChartWriter::WriteChartStockSeriesPart(TsChartXMLWriter& AOut, TsStockSeries& ASeries,
                                                         int32_t ANumber, int32_t APart) {
  const TsChart& chart = *ASeries.Chart();
  AOut.Start("c:ser");
  AOut.ValInt("c:idx", ANumber);
  AOut.ValInt("c:order", ANumber);
  // Only the close values name the series: a reader takes the title of the last part.
  if (APart == 3) WriteChartSeriesTitle(AOut, ASeries);
  AOut.Start("c:spPr");
  WriteChartLine(AOut, chart, nullptr, true);
  AOut.End();
  AOut.Start("c:marker");
  // Only the close part of a chart without candlesticks gets a visible marker, drawn in the
  // series' line style. With candlesticks the up and down bars already show the close value.
  if (APart == 3 && !ASeries.CandleStick) {
    AOut.Val("c:symbol", "dot");
    AOut.ValInt("c:size", MarkerSize(10));
    WriteChartShapeProps(AOut, chart, nullptr, &ASeries.Line);
  } else {
    AOut.Val("c:symbol", "none");
  }
  AOut.End();
  WriteChartRange(AOut, CategoryRange(ASeries), "c:cat", "c:numRef", false);
  // APart is the index, so this order has to match the part numbers in WriteChartStockSeries: 0
  // open, 1 high, 2 low, 3 close. The close values are the YRange of the series.
  const TsChartRange* values[] = {&ASeries.OpenRange, &ASeries.HighRange, &ASeries.LowRange, &ASeries.YRange};
  // Only the close part carries cached values along with its reference.
  WriteChartRange(AOut, *values[APart], "c:val", "c:numRef", APart == 3);
  AOut.ValInt("c:smooth", 0);
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartSeriesTitle(TsChartXMLWriter& AOut, const TsChartSeries& ASeries) {
  const TsChartCellAddr& addr = ASeries.TitleAddr;
  // The sign is tested before the casts below, which would turn a row of -1 into 4294967295.
  // Without a usable address the series gets no c:tx at all.
  if (!addr.IsUsed() || addr.Row < 0 || addr.Col < 0) return;
  AOut.Start("c:tx");
  AOut.Start("c:strRef");
  AOut.TextElement("c:f",
                   addr.GetSheetName() + "!" +
                       GetCellString(static_cast<uint32_t>(addr.Row), static_cast<uint32_t>(addr.Col), {}));
  AOut.End();
  AOut.End();
}

// Spreads each style over the points it covers, in ascending point order, and gives no point more
// than one c:dPt.
void TsSpreadOOXMLChartWriter::WriteChartDataPointStyles(TsChartXMLWriter& AOut,
                                                         const TsChartSeries& ASeries) {
  const TsChart& chart = *ASeries.Chart();
  // The format has no runs: each point of a run gets its element, but only
  // the points the series has, so that a style given to a million points of
  // a short series writes no more than its points.
  const TsChartRange& y = ASeries.YRange;
  // Counts along the direction in which the values run, with both ends included: rows 1 to 5 make
  // five points. An empty or reversed range counts as 0, and the 64-bit type keeps the difference
  // from overflowing.
  const int64_t points =
      y.IsEmpty()
          ? 0
          : std::max<int64_t>(
                ASeries.YValuesInCol() ? int64_t{y.Row2} - y.Row1 + 1 : int64_t{y.Col2} - y.Col1 + 1, 0);
  // The first point not yet covered. Where styles overlap the earlier one keeps its points: in a
  // series of ten points, a style for points 0 to 3 followed by one for 2 to 5 leaves only 4 and 5
  // to the second.
  int64_t next = 0;
  for (const int32_t index : ASeries.DataPointStyles.InPointOrder()) {
    // The index is a place in the style list, not a point number; the point comes from
    // DataPointIndex.
    const TsChartDataPointStyle& style = *ASeries.DataPointStyles.GetItem(index);
    // A style of one point is written whatever its index, as it was read.
    const int64_t first = std::max<int64_t>(style.DataPointIndex, next);
    const int64_t end = style.DataPointCount == 1 ? style.EndPoint() : std::min(style.EndPoint(), points);
    for (int64_t p = first; p < end; ++p) {
      AOut.Start("c:dPt");
      AOut.ValInt("c:idx", p);
      if (style.PieOffset > 0) AOut.ValInt("c:explosion", style.PieOffset);
      // What the style leaves out the point takes from its series.
      if (style.Background || style.Border) {
        AOut.Start("c:spPr");
        if (style.Background) WriteChartFill(AOut, chart, style.Background.get());
        if (style.Border) WriteChartLine(AOut, chart, style.Border.get(), false);
        AOut.End();
      }
      AOut.End();
    }
    // A style lying wholly inside an earlier one ends before next, and the maximum keeps next from
    // moving back and writing points twice.
    next = std::max(next, end);
  }
}

// Writes only the contents; the caller opens and closes c:marker. Hidden symbols need the explicit
// word "none", since without it a reader may pick a marker itself.
void TsSpreadOOXMLChartWriter::WriteChartMarker(TsChartXMLWriter& AOut, const TsChart& AChart,
                                                bool AShowSymbols, TsChartSeriesSymbol ASymbol, double AWidth,
                                                double AHeight, const TsChartFill* AFill,
                                                const TsChartLine* ALine) {
  if (!AShowSymbols) {
    AOut.Val("c:symbol", "none");
    return;
  }
  // A symbol beyond the table becomes a square instead of reading past its end.
  AOut.Val("c:symbol", ASymbol < kSymbolWords.size() ? kSymbolWords[ASymbol] : "square");
  // The format has a single size, so width and height are averaged: 4 mm by 6 mm is written as 5
  // mm, about 14 points.
  AOut.ValInt("c:size", MarkerSize((AWidth + AHeight) / 2));
  WriteChartShapeProps(AOut, AChart, AFill, ALine);
}

void TsSpreadOOXMLChartWriter::WriteChartErrorBars(TsChartXMLWriter& AOut, TsChartSeries& ASeries,
                                                   int32_t ADirection) {
  const TsChartErrorBars& bars = ADirection == 0 ? ASeries.XErrorBars : ASeries.YErrorBars;
  const char* direction = ADirection == 0 ? "x" : "y";
  if (bars.Kind == cebkNone) return;
  // This test has to come before the table is indexed below. An unknown kind is reported in the
  // book's messages and the rest of the series is still written.
  if (bars.Kind >= kErrorBarKindWords.size()) {
    Book().AddErrorMsg(Format(rsUnsupportedErrorBarKind, direction));
    return;
  }
  // c:errBarType has no word for bars that show neither side, so the element is dropped.
  if (!bars.ShowPos && !bars.ShowNeg) return;
  AOut.Start("c:errBars");
  AOut.Val("c:errDir", direction);
  AOut.Val("c:errBarType", bars.ShowPos && bars.ShowNeg ? "both" : bars.ShowPos ? "plus" : "minus");
  AOut.Val("c:errValType", kErrorBarKindWords[bars.Kind]);
  // The format states the opposite of the model: a shown cap is a noEndCap of 0.
  AOut.Val("c:noEndCap", bars.ShowEndCap ? "0" : "1");
  if (bars.Kind == cebkCellRange) {
    if (bars.ShowPos) WriteChartRange(AOut, bars.RangePos, "c:plus", "c:numRef", false);
    if (bars.ShowNeg) WriteChartRange(AOut, bars.RangeNeg, "c:minus", "c:numRef", false);
  } else {
    // A fixed or percentage bar has one number for both sides. The positive value is used whenever
    // the positive side is shown, the negative one only if that side stands alone.
    ValFloat(AOut, "c:val", bars.ShowPos ? bars.ValuePos : bars.ValueNeg);
  }
  WriteChartShapeProps(AOut, *ASeries.Chart(), nullptr, &bars.Line);
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartTrendline(TsChartXMLWriter& AOut, const TsChartSeries& ASeries) {
  const TsChartTrendline& trend = ASeries.Trendline;
  // The second test keeps the index into the word table in range; an unknown type gives no trend
  // line.
  if (trend.TrendlineType == tltNone || trend.TrendlineType >= kTrendlineWords.size()) return;
  AOut.Start("c:trendline");
  if (!trend.Title.empty()) AOut.TextElement("c:name", trend.Title);
  AOut.Start("c:spPr");
  WriteChartLine(AOut, *ASeries.Chart(), &trend.Line, false);
  AOut.End();
  AOut.Val("c:trendlineType", kTrendlineWords[trend.TrendlineType]);
  if (trend.TrendlineType == tltPolynomial) AOut.ValInt("c:order", trend.PolynomialDegree);
  if (trend.ExtrapolateForward != 0) ValFloat(AOut, "c:forward", trend.ExtrapolateForward);
  if (trend.ExtrapolateBackward != 0) ValFloat(AOut, "c:backward", trend.ExtrapolateBackward);
  // Hangs on the flag and not on the value, since an intercept of 0 is a real setting that forces
  // the line through the origin. The extrapolations above can be left out at 0, where they change
  // nothing.
  if (trend.ForceYIntercept) ValFloat(AOut, "c:intercept", trend.YInterceptValue);
  AOut.ValInt("c:dispRSqr", trend.DisplayRSquare);
  AOut.ValInt("c:dispEq", trend.DisplayEquation);
  // The label holds the equation and the R-squared text, so it is written only if at least one of
  // them is shown.
  if (trend.DisplayEquation || trend.DisplayRSquare) {
    const TsTrendlineEquation& equation = trend.Equation;
    AOut.Start("c:trendlineLbl");
    if (!equation.IsDefaultPosition())
      WriteChartManualLayout(AOut, *ASeries.Chart(), equation.Left, equation.Top);
    WriteChartLabelLook(AOut, *ASeries.Chart(), equation.NumberFormat, &equation.Fill, &equation.Border,
                        equation.Font);
    AOut.End();
  }
  AOut.End();
}

// The part that data labels and the trend line equation have in common: number format, shape,
// text, in the schema's order. What surrounds it is left to the caller. An empty format writes no
// c:numFmt, and a sourceLinked of 0 makes the given format count instead of that of the cells.
void TsSpreadOOXMLChartWriter::WriteChartLabelLook(TsChartXMLWriter& AOut, const TsChart& AChart,
                                                   const std::string& AFormat, const TsChartFill* AFill,
                                                   const TsChartLine* ALine, const TsFont& AFont) {
  if (!AFormat.empty()) {
    AOut.Start("c:numFmt");
    AOut.Attribute("formatCode", AFormat);
    AOut.Attribute("sourceLinked", "0");
    AOut.End();
  }
  WriteChartShapeProps(AOut, AChart, AFill, ALine);
  WriteChartLabelTextProps(AOut, AFont);
}

void TsSpreadOOXMLChartWriter::WriteChartSeriesLabels(TsChartXMLWriter& AOut, const TsChartSeries& ASeries) {
  const TsChartDataLabels labels = ASeries.DataLabels;
  // An empty set means no labels, and the whole c:dLbls element is left out.
  if (labels.ToOrdinal() == 0) return;
  AOut.Start("c:dLbls");
  WriteChartLabelLook(AOut, *ASeries.Chart(), ASeries.LabelFormat, &ASeries.LabelBackground,
                      &ASeries.LabelBorder, ASeries.LabelFont);
  // Checks the bound first and then the first character of the word. A position that is unknown or
  // has an empty word is not written, which leaves the place to the reader.
  if (ASeries.LabelPosition < kLabelPositionWords.size() && *kLabelPositionWords[ASeries.LabelPosition])
    AOut.Val("c:dLblPos", kLabelPositionWords[ASeries.LabelPosition]);
  AOut.ValInt("c:showLegendKey", labels.Contains(cdlSymbol));
  AOut.ValInt("c:showVal", labels.Contains(cdlValue));
  AOut.ValInt("c:showCatName", labels.Contains(cdlCategory));
  AOut.ValInt("c:showSerName", labels.Contains(cdlSeriesName));
  AOut.ValInt("c:showPercent", labels.Contains(cdlPercentage));
  AOut.ValInt("c:showBubbleSize", 0);
  const std::string& separator = ASeries.LabelSeparator;
  // All forms of a line break, even a backslash followed by the letter n, become one newline. A
  // single space is not written, whereas an empty separator is written as an empty element.
  if (separator == "\n" || separator == "\r" || separator == "\r\n" || separator == "\\n")
    AOut.TextElement("c:separator", "\n");
  else if (separator != " ")
    AOut.TextElement("c:separator", separator);
  AOut.ValInt("c:showLeaderLines", labels.Contains(cdlLeaderLines));
  AOut.End();
}

// Writes a formula reference inside AElement and, on request, the values it leads to.
void TsSpreadOOXMLChartWriter::WriteChartRange(TsChartXMLWriter& AOut, const TsChartRange& ARange,
                                               std::string_view AElement, std::string_view ARefElement,
                                               bool ACached) {
  // Has to come before the casts to unsigned. A range with a negative corner writes nothing, not
  // even the outer element, so callers can pass unset ranges.
  if (ARange.Row1 < 0 || ARange.Col1 < 0 || ARange.Row2 < 0 || ARange.Col2 < 0) return;
  const auto row1 = static_cast<uint32_t>(ARange.Row1), col1 = static_cast<uint32_t>(ARange.Col1);
  const auto row2 = static_cast<uint32_t>(ARange.Row2), col2 = static_cast<uint32_t>(ARange.Col2);
  const std::string sheet1 = ARange.GetSheet1Name(), sheet2 = ARange.GetSheet2Name();
  const bool oneSheet = sheet1 == sheet2;
  AOut.Start(AElement);
  AOut.Start(ARefElement);
  AOut.TextElement("c:f", oneSheet ? sheet1 + "!" + GetCellRangeString(row1, col1, row2, col2, {}, false)
                                   : GetCellRangeString3d(sheet1, sheet2, row1, col1, row2, col2, {}, false));
  // An empty sheet name stands for the sheet the chart is on.
  const TsWorksheet* sheet =
      ARange.Sheet1.empty() ? ARange.Chart()->Worksheet : Book().GetWorksheetByName(ARange.Sheet1);
  // The cache holds numbers from one sheet, so a range across sheets, a string reference or a
  // sheet that cannot be found gets the formula alone.
  if (ACached && oneSheet && ARefElement == "c:numRef" && sheet) {
    AOut.Start("c:numCache");
    // Counts the empty cells too, while points carry their offset from the start of the range. For
    // B3:B6 with a number only in B5 the count is 4 and the single point has idx 2.
    AOut.ValInt("c:ptCount", ARange.NumCells());
    // Only the cells that exist: a range may reach the sheet's last row.
    if (row1 == row2)
      for (const TCell* cell : sheet->Cells().GetRowEnumerator(row1, col1, col2))
        WriteChartRangeValue(AOut, *sheet, *cell, cell->Col - col1);
    else if (col1 == col2)
      for (const TCell* cell : sheet->Cells().GetColEnumerator(col1, row1, row2))
        WriteChartRangeValue(AOut, *sheet, *cell, cell->Row - row1);
    AOut.End();
  }
  AOut.End();
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartRangeValue(TsChartXMLWriter& AOut, const TsWorksheet& ASheet,
                                                    const TCell& ACell, int64_t AIndex) {
  // An empty or non-numeric cell is a point without value.
  const double value = ASheet.ReadAsNumber(&ACell);
  // Skipping the point leaves a gap in the idx values, which a reader takes as a missing value.
  // Infinity and NaN have no number text that c:v could hold.
  if (!std::isfinite(value)) return;
  AOut.Start("c:pt");
  AOut.AttributeInt("idx", AIndex);
  AOut.TextElement("c:v", FloatText(value));
  AOut.End();
}

}  // namespace celvane
