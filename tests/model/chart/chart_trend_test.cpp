// Trendline fits against the figures LibreOffice 7.4 gives for the same points
// (its regression curves' values and correlation through its chart API): the
// curve at a few places, which fixes its coefficients, and R².
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/chart/dozChart.h"
#include "model/chart/dozChartTrend.h"

namespace celvane {
namespace {

// Marks a cell without a number in the test of gaps.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Where each case's curve is compared.
constexpr double kAt[] = {0.5, 1, 2, 3, 7};

// One row of the table: the trendline's settings, the points, and the expected curve and R².
// Degree matters only to polynomials, and Intercept only where Force is set and the type supports
// it. The rows fill the fields by position.
struct TTrendCase {
  const char* Name;
  TsTrendlineType Type;
  int32_t Degree;
  bool Force;
  double Intercept;
  std::vector<double> X, Y;
  // The order follows kAt, so a value added there needs a figure at the same place in each row
  // that has a curve.
  std::vector<double> Want;  // at kAt; empty: no curve
  double RSquare;
};

const std::vector<double> kX6 = {1, 2, 3, 4, 5, 6};
// Close to y = 2x with some scatter, so R² stays just below 1 and an error in its formula shows.
const std::vector<double> kLineY = {2.1, 3.9, 6.2, 7.8, 10.1, 12.3};
// Roughly e to the power of x, which suits the exponential fit.
const std::vector<double> kGrowth = {2.7, 7.4, 20.1, 54.6, 148.4, 403.4};
// Roughly x squared, so the quadratic fits well and the cubic can add only a little.
const std::vector<double> kSquares = {1.2, 3.8, 9.1, 16.3, 24.8, 36.2};
// A point at x = 0 and one below 0: the logarithms leave them out.
const std::vector<double> kEdgeX = {0, 1, 2, 3, 4}, kEdgeY = {-1, 2, 4, 9, 15};

// Some rows settle a rule. Equal y values give a flat line with R² 0, as there is no spread to
// explain. One point, or points at one x, give no curve. Logarithmic and power fits ignore a
// forced intercept, so their figures repeat the unforced ones. An exponential follows the side of
// zero with more points; at a tie it takes the positive one, so (3, 1) and (4, 1.5) give 1.5^(x -
// 3) and 5.0625 at 7. Degree 4 through three points still gives x squared.
const TTrendCase kTrendCases[] = {
    {"Linear",
     tltLinear,
     0,
     false,
     0,
     kX6,
     kLineY,
     {0.9638095238, 1.980952381, 4.015238095, 6.04952381, 14.18666667},
     0.997895068371},
    {"LinearThroughOne",
     tltLinear,
     0,
     true,
     1,
     kX6,
     kLineY,
     {1.895604396, 2.791208791, 4.582417582, 6.373626374, 13.53846154},
     0.995115995116},
    {"LinearThroughZero",
     tltLinear,
     0,
     true,
     0,
     kX6,
     kLineY,
     {1.010989011, 2.021978022, 4.043956044, 6.065934066, 14.15384615},
     0.999580752402},
    {"LinearFlat", tltLinear, 0, false, 0, {1, 2, 3}, {3, 3, 3}, {3, 3, 3, 3, 3}, 0},
    {"LinearOnePoint", tltLinear, 0, false, 0, {1}, {5}, {}, 0},
    {"LinearOneX", tltLinear, 0, false, 0, {2, 2, 2}, {1, 2, 3}, {}, 0},
    {"Logarithmic",
     tltLogarithmic,
     0,
     false,
     0,
     kX6,
     {1.0, 2.4, 3.1, 3.7, 4.2, 4.5},
     {-0.3523380884, 1.00411865, 2.360575389, 3.154051715, 4.812174153},
     0.999163898129},
    {"LogarithmicIgnoresIntercept",
     tltLogarithmic,
     0,
     true,
     0.5,
     kX6,
     {1.0, 2.4, 3.1, 3.7, 4.2, 4.5},
     {-0.3523380884, 1.00411865, 2.360575389, 3.154051715, 4.812174153},
     0.999163898129},
    {"LogarithmicSkipsZero",
     tltLogarithmic,
     0,
     false,
     0,
     kEdgeX,
     kEdgeY,
     {-5.698555546, 0.4510603878, 6.600676321, 10.19797104, 17.71521495},
     0.84495989314},
    {"Exponential",
     tltExponential,
     0,
     false,
     0,
     kX6,
     kGrowth,
     {1.643489233, 2.710739438, 7.37444934, 20.06187032, 1098.850747},
     0.999998093032},
    {"ExponentialThroughTwo",
     tltExponential,
     0,
     true,
     2,
     kX6,
     kGrowth,
     {3.043948941, 4.632812577, 10.73147618, 24.85845892, 715.703502},
     0.991352159136},
    {"ExponentialSkipsNegative",
     tltExponential,
     0,
     false,
     0,
     kEdgeX,
     kEdgeY,
     {1.455065948, 2.04998646, 4.068999378, 8.076519655, 125.3634044},
     0.992800352449},
    {"ExponentialBelowZero",
     tltExponential,
     0,
     false,
     0,
     {1, 2, 3, 4},
     {-2, -5, -11, -30},
     {-1.274938375, -1.990783425, -4.853931711, -11.83486499, -418.255722},
     0.998048957682},
    {"ExponentialMostlyBelowZero",
     tltExponential,
     0,
     false,
     0,
     {1, 2, 3, 4},
     {2, -5, -11, -30},
     {-1.258361971, -1.969442917, -4.824130225, -11.8166575, -425.3996702},
     0.995230285359},
    {"ExponentialEvenSides",
     tltExponential,
     0,
     false,
     0,
     {1, 2, 3, 4},
     {-20, -5, 1, 1.5},
     {0.3628873693, 0.4444444444, 0.6666666667, 1, 5.0625},
     1},
    {"Power",
     tltPower,
     0,
     false,
     0,
     kX6,
     {3.1, 11.8, 27.5, 47.9, 75.2, 108.1},
     {0.7717435891, 3.060064127, 12.13355393, 27.16102945, 146.3024696},
     0.99986828342},
    {"PowerIgnoresIntercept",
     tltPower,
     0,
     true,
     2,
     kX6,
     {3.1, 11.8, 27.5, 47.9, 75.2, 108.1},
     {0.7717435891, 3.060064127, 12.13355393, 27.16102945, 146.3024696},
     0.99986828342},
    {"PowerSkipsZeroAndNegative",
     tltPower,
     0,
     false,
     0,
     kEdgeX,
     kEdgeY,
     {0.6563299109, 1.801657183, 4.945635652, 8.928066167, 30.67874211},
     0.972135974056},
    {"PowerSkipsNegativeX", tltPower, 0, false, 0, {-1, 2, 3, 4}, {1, 4, 9, 16}, {0.25, 1, 4, 9, 49}, 1},
    {"Quadratic",
     tltPolynomial,
     2,
     false,
     0,
     kX6,
     kSquares,
     {0.3864285714, 1.1, 4.048571429, 9.025714286, 49.22},
     0.999749153765},
    {"Cubic",
     tltPolynomial,
     3,
     false,
     0,
     kX6,
     kSquares,
     {0.4742063492, 1.122222222, 4.017460317, 9.007936508, 49.03333333},
     0.99975311524},
    {"QuadraticThroughZero",
     tltPolynomial,
     2,
     true,
     0,
     kX6,
     kSquares,
     {0.2577566964, 1.015625, 4.031696429, 9.048214286, 49.11875},
     0.999897256663},
    {"QuadraticThroughOne",
     tltPolynomial,
     2,
     true,
     1,
     kX6,
     kSquares,
     {0.9726004464, 1.484375, 4.125446429, 8.923214286, 49.68125},
     0.999794010649},
    {"QuarticThroughThreePoints", tltPolynomial, 4, false, 0, {1, 2, 3}, {1, 4, 9}, {0.25, 1, 4, 9, 49}, 1},
};

class TrendFits : public ::testing::TestWithParam<TTrendCase> {};

// Compares the fitted curve's values and not its coefficients, so the test does not depend on how
// a fit stores them.
TEST_P(TrendFits, MatchWhatLibreOfficeFits) {
  const TTrendCase& c = GetParam();
  TsChartTrendline trend;
  trend.TrendlineType = c.Type;
  trend.PolynomialDegree = c.Degree;
  trend.ForceYIntercept = c.Force;
  trend.YInterceptValue = c.Intercept;
  const TsTrendFit fit = FitTrendline(trend, c.X, c.Y);
  // An empty list of figures means that the fit must fail. The check stops on a mismatch, so the
  // loop below never runs on an invalid fit.
  ASSERT_EQ(fit.Valid(), !c.Want.empty());
  if (!fit.Valid()) {
    // A failed fit answers with NaN, so a caller that forgets to ask Valid gets a gap and not a
    // false value.
    EXPECT_TRUE(std::isnan(fit.ValueAt(1)));
    return;
  }
  // The tolerance is 1e-8 up to a value of 1 and relative above it, so 1098.85 may be off by about
  // 1.1e-5. The figures carry about ten digits, and a fixed tolerance would ask too much of the
  // large ones.
  for (size_t i = 0; i < c.Want.size(); ++i)
    EXPECT_NEAR(fit.ValueAt(kAt[i]), c.Want[i], 1e-8 * std::max(1.0, std::abs(c.Want[i]))) << "at " << kAt[i];
  // R² lies near or below 1 and is given with more decimals, so a fixed and tighter tolerance
  // works.
  EXPECT_NEAR(fit.RSquare, c.RSquare, 1e-9);
}

// The row names become test names unchanged, so they must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(LibreOfficeFigures, TrendFits, ::testing::ValuesIn(kTrendCases),
                         [](const ::testing::TestParamInfo<TTrendCase>& AInfo) { return AInfo.param.Name; });

// Cells without a number (NaN) are no points; the curves of logarithms have no value at or below 0.
TEST(TrendFits, GapsAreNoPointsAndLogarithmsHaveADomain) {
  TsChartTrendline trend;
  trend.TrendlineType = tltLinear;
  // A point needs both numbers. The second has no y and the third no x, so only (1, 2) and (4, 8)
  // are left, and they give y = 2x.
  const TsTrendFit line = FitTrendline(trend, {1, 2, kNaN, 4}, {2, kNaN, 7, 8});
  ASSERT_TRUE(line.Valid());
  EXPECT_NEAR(line.ValueAt(1), 2, 1e-12);  // through (1, 2) and (4, 8)
  EXPECT_NEAR(line.ValueAt(4), 8, 1e-12);
  trend.TrendlineType = tltLogarithmic;
  // The points lie on 1 + log2(x), so the fit itself succeeds, and the NaN results below come from
  // the places asked for.
  const TsTrendFit log = FitTrendline(trend, {1, 2, 4}, {1, 2, 3});
  ASSERT_TRUE(log.Valid());
  EXPECT_TRUE(std::isnan(log.ValueAt(0)));
  EXPECT_TRUE(std::isnan(log.ValueAt(-1)));
  // Without a type there is no curve, even for points that lie exactly on a line.
  trend.TrendlineType = tltNone;
  EXPECT_FALSE(FitTrendline(trend, {1, 2, 3}, {1, 2, 3}).Valid());
}

}  // namespace
}  // namespace celvane
