#pragma once
// The curve of a trendline fitted through a series' points by least squares:
// a line or a polynomial directly, a logarithmic, exponential or power curve
// through the logarithms of the values, which leaves out the points whose
// logarithm does not exist.
#include <cstdint>
#include <vector>

#include "model/chart/dozChartSeries.h"

namespace celvane {

// Coefficients by kind:
//   tltLinear, tltPolynomial  y = C[0] + C[1] x + C[2] x² + ...
//   tltLogarithmic            y = C[0] + C[1] ln x
//   tltExponential            y = C[0] exp(C[1] x)
//   tltPower                  y = C[0] x^C[1]
struct TsTrendFit {
  TsTrendlineType Type = tltNone;
  std::vector<double> C;  // empty when no curve fits the points
  // The share of the variance the curve explains, measured on the values the fit was made on
  // (their logarithms for the curves fitted through them), around the set intercept when there
  // is one.
  double RSquare = 0;

  bool Valid() const { return !C.empty(); }
  // NaN outside the curve's domain (x at or below 0 for the logarithmic and the power curve).
  double ValueAt(double AX) const;
};

// The fit of ATrend's kind through the points AX, AY (pairs with a NaN left out). A polynomial
// takes the trendline's degree (2 when unset), lowered to what the points can fix; a set
// intercept holds for lines, polynomials and exponential curves. An exponential curve fits the
// values above 0, or those below 0 where they are more.
TsTrendFit FitTrendline(const TsChartTrendline& ATrend, const std::vector<double>& AX,
                        const std::vector<double>& AY);

}  // namespace celvane
