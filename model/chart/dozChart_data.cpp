/*
 * Turns the cell ranges of a chart into lists of numbers and texts, and works out the limits and
 * marks of an axis. ReadChartSeriesValues gathers a series by sending its ranges through
 * VisitChartRange, which finds the sheet and hands over stored cells with their position in the
 * range. NaN stands for a missing number, so a blank keeps its place and is not taken for zero.
 * ScaleChartAxis builds a TsChartAxisScale from the extremes of the data; Fraction and MajorValues
 * then rely on Max lying above Min and on the Step chosen there.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/chart/dozChartData.h"
#include "model/chart/dozstrings_chart.h"
#include "model/roDadovedirad.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t kMaxAxisMarks = 1000;

// An empty name or the name of the chart's own worksheet gives that worksheet without a workbook
// lookup. The result can be null, so callers have to test it.
const TsWorksheet* RangeSheet(const TsChart& AChart, const std::string& AName) {
  if (AName.empty() || (AChart.Worksheet && AChart.Worksheet->Name() == AName)) return AChart.Worksheet;
  return AChart.Workbook ? AChart.Workbook->GetWorksheetByName(AName) : nullptr;
}

// Calls AVisit(index, cell) for the cells of the range in reading order, the
// index counting positions from the range's first; the store is walked, not
// every position, so a range over a whole column costs the cells it holds.
template <typename TVisit>
void VisitChartRange(const TsChart& AChart, const TsChartRange& ARange, TVisit AVisit) {
  if (ARange.IsEmpty() || ARange.Row1 < 0 || ARange.Col1 < 0) return;
  const TsWorksheet* sheet = RangeSheet(AChart, ARange.Sheet1);
  if (!sheet) return;
  // The corners may come in either order; sorting them makes the index count from the top left
  // cell.
  const auto r1 = static_cast<uint32_t>(std::min(ARange.Row1, ARange.Row2));
  const auto r2 = static_cast<uint32_t>(std::max(ARange.Row1, ARange.Row2));
  const auto c1 = static_cast<uint32_t>(std::min(ARange.Col1, ARange.Col2));
  const auto c2 = static_cast<uint32_t>(std::max(ARange.Col1, ARange.Col2));
  const int64_t width = int64_t{c2} - c1 + 1;
  for (const TCell* cell : sheet->Cells().GetRangeEnumerator(r1, c1, r2, c2)) {
    // With columns 2 to 4 the width is 3, so a cell two rows down in column 3 gets index 2 * 3 + 1
    // = 7. The 64-bit arithmetic keeps large ranges from overflowing.
    const int64_t index = (int64_t{cell->Row} - r1) * width + (int64_t{cell->Col} - c1);
    // Indexes rise in reading order, so once one passes the limit the rest do too.
    if (index >= kMaxChartPoints) break;
    AVisit(static_cast<size_t>(index), *sheet, cell);
  }
}

// The extremes of the finite values; false when there is none.
bool FiniteExtremes(double AMin, double AMax) {
  return std::isfinite(AMin) && std::isfinite(AMax) && AMin <= AMax;
}

// About eight intervals of 1, 2, 2.5 or 5 times a power of ten.
double NiceStep(double ASpan) {
  // A span of 100 gives raw 12.5, magnitude 10 and f 1.25, which is raised to 2 for a step of 20.
  // The span must be positive for the logarithm to be finite.
  const double raw = ASpan / 8;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / magnitude;
  const double nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 2.5 ? 2.5 : f <= 5 ? 5 : 10;
  return nice * magnitude;
}

void ScaleLogarithmic(const TsChartAxis& AAxis, double ADataMin, double ADataMax, TsChartAxisScale& AScale) {
  AScale.LogBase = AAxis.LogBase > 1 ? AAxis.LogBase : 10;
  const double base = AScale.LogBase;
  const auto power = [base](double AValue) { return std::log(AValue) / std::log(base); };
  // Both tests are false for NaN, so an axis without data starts out as 1 to the base.
  double lo = ADataMin > 0 ? ADataMin : 1;
  double hi = ADataMax > lo ? ADataMax : lo * base;
  // The ends move out to whole powers: data from 3 to 450 with base 10 gives 1 to 1000. The 1e-9
  // keeps an exact power, whose computed logarithm may be slightly off, from moving one power too
  // far.
  lo = std::pow(base, std::floor(power(lo) + 1e-9));
  hi = std::pow(base, std::ceil(power(hi) - 1e-9));
  if (!AAxis.AutomaticMin && AAxis.Min > 0) lo = AAxis.Min;
  if (!AAxis.AutomaticMax && AAxis.Max > 0) hi = AAxis.Max;
  if (!(hi > lo)) hi = lo * base;
  AScale.Min = lo;
  AScale.Max = hi;
  // Step is a factor here, not a distance; MajorValues multiplies by it.
  AScale.Step = base;
}

}  // namespace

std::vector<double> ReadChartRangeNumbers(const TsChart& AChart, const TsChartRange& ARange) {
  std::vector<double> values;
  VisitChartRange(AChart, ARange, [&](size_t AIndex, const TsWorksheet& ASheet, const TCell* ACell) {
    double value = kNoValue;
    if (!ASheet.ReadNumericValue(ACell, value)) value = kNoValue;
    // Growing the list to this index fills the skipped positions with NaN. Blanks after the last
    // stored cell add nothing, so the list can be shorter than the range.
    values.resize(AIndex + 1, kNoValue);
    values[AIndex] = value;
  });
  return values;
}

std::vector<std::string> ReadChartRangeTexts(const TsChart& AChart, const TsChartRange& ARange) {
  std::vector<std::string> texts;
  VisitChartRange(AChart, ARange, [&](size_t AIndex, const TsWorksheet& ASheet, const TCell* ACell) {
    texts.resize(AIndex + 1);
    texts[AIndex] = ASheet.ReadAsText(ACell);
  });
  return texts;
}

// The text of the title cell wins when the address is used, its sheet is found and the text is not
// empty. Otherwise the default title counts from 1, so Index 0 gets number 1.
std::string ChartSeriesTitle(const TsChartSeries& ASeries) {
  const TsChartCellAddr& addr = ASeries.TitleAddr;
  if (addr.IsUsed() && ASeries.Chart()) {
    if (const TsWorksheet* sheet = RangeSheet(*ASeries.Chart(), addr.SheetName)) {
      std::string text =
          sheet->ReadAsTextAt(static_cast<uint32_t>(addr.Row), static_cast<uint32_t>(addr.Col));
      if (!text.empty()) return text;
    }
  }
  return Format(rsDefaultSeriesTitle, ASeries.Index + 1);
}

TsChartSeriesValues ReadChartSeriesValues(const TsChartSeries& ASeries) {
  TsChartSeriesValues values;
  const TsChart* chart = ASeries.Chart();
  if (!chart) return values;
  values.Title = ChartSeriesTitle(ASeries);
  values.Y = ReadChartRangeNumbers(*chart, ASeries.YRange);
  // A series without labels of its own takes the categories of the chart's X axis.
  const TsChartRange& labels = ASeries.LabelRange.IsEmpty() ? chart->XAxis.CategoryRange : ASeries.LabelRange;
  values.Labels = ReadChartRangeTexts(*chart, labels);
  if (!ASeries.XRange.IsEmpty()) values.X = ReadChartRangeNumbers(*chart, ASeries.XRange);
  if (const TsChartRange* sizes = ASeries.SizeRange()) values.Sizes = ReadChartRangeNumbers(*chart, *sizes);
  if (const auto* stock = dynamic_cast<const TsStockSeries*>(&ASeries)) {
    values.Open = ReadChartRangeNumbers(*chart, stock->OpenRange);
    values.High = ReadChartRangeNumbers(*chart, stock->HighRange);
    values.Low = ReadChartRangeNumbers(*chart, stock->LowRange);
  }
  // Every list as long as the longest, so that a point has all its parts.
  size_t count = values.Y.size();
  for (const auto* list : {&values.X, &values.Sizes, &values.Open, &values.High, &values.Low})
    count = std::max(count, list->size());
  // Y is padded even when empty, while other empty lists stay empty and so show that the part is
  // not used. With 3 Y and 5 High values, Y gains two NaN entries. Labels keep their own length.
  for (auto* list : {&values.Y, &values.Sizes, &values.Open, &values.High, &values.Low})
    if (!list->empty() || list == &values.Y) list->resize(count, kNoValue);
  if (!values.X.empty()) values.X.resize(count, kNoValue);
  return values;
}

// ---------------------------------------------------------------- axis scale

double TsChartAxisScale::Fraction(double AValue) const {
  if (!std::isfinite(AValue)) return kNoValue;
  double f = 0;
  if (Logarithmic) {
    if (AValue <= 0) return kNoValue;
    // With limits 1 and 1000 the value 10 lies at 1/3. Nothing is clamped, so values outside the
    // limits fall below 0 or above 1.
    f = (std::log(AValue) - std::log(Min)) / (std::log(Max) - std::log(Min));
  } else {
    f = (AValue - Min) / (Max - Min);
  }
  return Inverted ? 1 - f : f;
}

std::vector<double> TsChartAxisScale::MajorValues() const {
  std::vector<double> marks;
  if (Logarithmic) {
    for (double v = Min; v <= Max * (1 + 1e-9) && marks.size() < kMaxAxisMarks; v *= Step) marks.push_back(v);
    return marks;
  }
  const double tolerance = Step * 1e-9;
  for (int32_t i = 0; i < kMaxAxisMarks; ++i) {
    // Computing each mark from Min, not from the mark before, keeps rounding errors from adding
    // up.
    const double v = Min + Step * i;
    if (v > Max + tolerance) break;
    marks.push_back(std::abs(v) < tolerance ? 0 : v);
  }
  return marks;
}

TsChartAxisScale ScaleChartAxis(const TsChartAxis& AAxis, double ADataMin, double ADataMax, bool AWithZero) {
  TsChartAxisScale scale;
  scale.Inverted = AAxis.Inverted;
  if (!FiniteExtremes(ADataMin, ADataMax)) ADataMin = ADataMax = kNoValue;
  if (AAxis.Logarithmic) {
    scale.Logarithmic = true;
    ScaleLogarithmic(AAxis, ADataMin, ADataMax, scale);
    return scale;
  }
  double lo = std::isfinite(ADataMin) ? ADataMin : 0;
  double hi = std::isfinite(ADataMax) ? ADataMax : 1;
  // As users know it: an axis starts at 0 unless the values lie close together far from it.
  if (AWithZero || (lo > 0 && hi - lo > hi / 6)) lo = std::min(lo, 0.0);
  if (AWithZero || (hi < 0 && hi - lo > -lo / 6)) hi = std::max(hi, 0.0);
  // Fixed limits are applied after the zero rule so that it cannot shift them.
  if (!AAxis.AutomaticMin) lo = AAxis.Min;
  if (!AAxis.AutomaticMax) hi = AAxis.Max;
  // Equal values or clashing limits leave no span. A single value 5 on an automatic axis opens to
  // 2.5 to 5; the upper end moves only when the minimum is fixed and the maximum automatic.
  if (!(hi > lo)) {
    if (!AAxis.AutomaticMax || AAxis.AutomaticMin)
      lo = hi - (hi == 0 ? 1 : std::abs(hi) / 2);
    else
      hi = lo + (lo == 0 ? 1 : std::abs(lo) / 2);
  }
  double step = AAxis.AutomaticMajorInterval ? NiceStep(hi - lo) : AAxis.MajorInterval;
  // An interval that is not positive, or that would need more than kMaxAxisMarks steps, gives way
  // to a computed one.
  if (!(step > 0) || (hi - lo) / step > kMaxAxisMarks) step = NiceStep(hi - lo);
  if (AAxis.AutomaticMin) lo = std::floor(lo / step + 1e-9) * step;
  // Only automatic ends are rounded out to a multiple of the step: 93 with step 20 becomes 100.
  if (AAxis.AutomaticMax) hi = std::ceil(hi / step - 1e-9) * step;
  if (!(hi > lo)) hi = lo + step;
  scale.Min = lo;
  scale.Max = hi;
  scale.Step = step;
  return scale;
}

}  // namespace celvane
