// Least squares through the normal equations, solved by Gaussian elimination
// with the largest pivot of each column.
#include "model/chart/dozChartTrend.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace celvane {

namespace {

constexpr double kNoTrendValue = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t kMaxTrendDegree = 6;

struct TTrendPoints {
  std::vector<double> U;
  std::vector<double> V;
};

// Solves AMatrix x = ARight in place; false when the matrix is singular.
bool SolveTrendSystem(std::vector<std::vector<double>>& AMatrix, std::vector<double>& ARight) {
  const size_t n = ARight.size();
  double scale = 0;
  for (const auto& row : AMatrix)
    for (const double v : row) scale = std::max(scale, std::abs(v));
  if (!(scale > 0) || !std::isfinite(scale)) return false;
  for (size_t col = 0; col < n; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < n; ++r)
      if (std::abs(AMatrix[r][col]) > std::abs(AMatrix[pivot][col])) pivot = r;
    if (std::abs(AMatrix[pivot][col]) <= scale * 1e-13) return false;
    std::swap(AMatrix[col], AMatrix[pivot]);
    std::swap(ARight[col], ARight[pivot]);
    for (size_t r = col + 1; r < n; ++r) {
      const double f = AMatrix[r][col] / AMatrix[col][col];
      for (size_t c = col; c < n; ++c) AMatrix[r][c] -= f * AMatrix[col][c];
      ARight[r] -= f * ARight[col];
    }
  }
  for (size_t col = n; col-- > 0;) {
    double sum = ARight[col];
    for (size_t c = col + 1; c < n; ++c) sum -= AMatrix[col][c] * ARight[c];
    ARight[col] = sum / AMatrix[col][col];
  }
  return std::all_of(ARight.begin(), ARight.end(), [](double v) { return std::isfinite(v); });
}

// The coefficients of p(t) as those of p((u - ACentre) / AScale):
// ((u - c) / s)^k = sum over j of C(k, j) u^j (-c)^(k - j) / s^k.
std::vector<double> TrendCoefficientsOfU(const std::vector<double>& AOfT, double ACentre, double AScale) {
  std::vector<double> ofU(AOfT.size(), 0);
  for (size_t k = 0; k < AOfT.size(); ++k) {
    const double factor = AOfT[k] / std::pow(AScale, double(k));
    double binomial = 1;  // C(k, j) from j = k down
    for (size_t j = k + 1; j-- > 0;) {
      ofU[j] += factor * binomial * std::pow(-ACentre, double(k - j));
      binomial = binomial * double(j) / double(k - j + 1);
    }
  }
  return ofU;
}

// v = b0 + b1 u + ... + bd u^d by least squares, with b0 held at AIntercept when it is a number.
// The result is empty when the points fix no such polynomial; ARSquare is measured on v.
// The equations are solved for t = (u - centre) / scale, with the centre the mean of u (0 where
// the intercept, the value at u = 0, is held) and the scale a power of 2 that brings t into
// -1 .. 1: their normal equations lose far fewer digits than those of u.
std::vector<double> FitTrendPolynomial(const TTrendPoints& APoints, int32_t ADegree, double AIntercept,
                                       double& ARSquare) {
  const size_t n = APoints.U.size();
  const bool held = std::isfinite(AIntercept);
  // The powers solved for: 1 .. d with a held intercept, 0 .. d otherwise.
  const int32_t first = held ? 1 : 0;
  const int32_t degree = std::min<int32_t>(ADegree, int32_t(n) - 1 + first);
  if (degree < 1) return {};
  double centre = 0, spread = 0;
  if (!held) {
    for (const double u : APoints.U) centre += u / double(n);
  }
  for (const double u : APoints.U) spread = std::max(spread, std::abs(u - centre));
  if (!(spread > 0) || !std::isfinite(spread)) return {};
  const double scale = std::exp2(std::ceil(std::log2(spread)));
  std::vector<double> t(n);
  for (size_t i = 0; i < n; ++i) t[i] = (APoints.U[i] - centre) / scale;
  const size_t unknowns = size_t(degree - first + 1);
  std::vector<std::vector<double>> matrix(unknowns, std::vector<double>(unknowns, 0));
  std::vector<double> right(unknowns, 0);
  std::vector<double> powers(size_t(2 * degree + 1));
  for (size_t i = 0; i < n; ++i) {
    const double target = APoints.V[i] - (held ? AIntercept : 0);
    powers[0] = 1;
    for (size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * t[i];
    for (size_t r = 0; r < unknowns; ++r) {
      right[r] += powers[r + size_t(first)] * target;
      for (size_t c = 0; c < unknowns; ++c) matrix[r][c] += powers[r + c + size_t(2 * first)];
    }
  }
  if (!SolveTrendSystem(matrix, right)) return {};
  std::vector<double> ofT(size_t(degree + 1), 0);
  ofT[0] = held ? AIntercept : 0;
  for (size_t r = 0; r < unknowns; ++r) ofT[r + size_t(first)] = right[r];
  // Around the mean, or around the held intercept.
  double mean = 0;
  for (const double v : APoints.V) mean += v;
  mean = held ? AIntercept : mean / double(n);
  double residual = 0, total = 0;
  for (size_t i = 0; i < n; ++i) {
    double fitted = 0;
    for (size_t k = ofT.size(); k-- > 0;) fitted = fitted * t[i] + ofT[k];
    residual += (APoints.V[i] - fitted) * (APoints.V[i] - fitted);
    total += (APoints.V[i] - mean) * (APoints.V[i] - mean);
  }
  ARSquare = total > 0 ? 1 - residual / total : 0;
  return TrendCoefficientsOfU(ofT, centre, scale);
}

// The points of AX, AY that the kind's transform takes, transformed; ASign is the side of 0 an
// exponential curve lies on.
TTrendPoints TrendPoints(TsTrendlineType AType, const std::vector<double>& AX, const std::vector<double>& AY,
                         double ASign) {
  TTrendPoints points;
  const size_t n = std::min(AX.size(), AY.size());
  for (size_t i = 0; i < n; ++i) {
    const double x = AX[i], y = AY[i];
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    const bool logX = AType == tltLogarithmic || AType == tltPower;
    const bool logY = AType == tltExponential || AType == tltPower;
    if ((logX && !(x > 0)) || (logY && !(y * ASign > 0))) continue;
    points.U.push_back(logX ? std::log(x) : x);
    points.V.push_back(logY ? std::log(y * ASign) : y);
  }
  return points;
}

}  // namespace

double TsTrendFit::ValueAt(double AX) const {
  if (C.empty() || !std::isfinite(AX)) return kNoTrendValue;
  switch (Type) {
    case tltLogarithmic:
      return AX > 0 ? C[0] + C[1] * std::log(AX) : kNoTrendValue;
    case tltExponential:
      return C[0] * std::exp(C[1] * AX);
    case tltPower:
      return AX >= 0 ? C[0] * std::pow(AX, C[1]) : kNoTrendValue;
    default: {
      double y = 0;
      for (size_t k = C.size(); k-- > 0;) y = y * AX + C[k];
      return y;
    }
  }
}

TsTrendFit FitTrendline(const TsChartTrendline& ATrend, const std::vector<double>& AX,
                        const std::vector<double>& AY) {
  TsTrendFit fit;
  fit.Type = ATrend.TrendlineType;
  double sign = 1;
  if (fit.Type == tltExponential) {
    int64_t below = 0, above = 0;
    for (size_t i = 0; i < std::min(AX.size(), AY.size()); ++i) {
      if (!std::isfinite(AX[i]) || !std::isfinite(AY[i])) continue;
      below += AY[i] < 0;
      above += AY[i] > 0;
    }
    sign = below > above ? -1 : 1;
  }
  const TTrendPoints points = TrendPoints(fit.Type, AX, AY, sign);
  const bool holds = ATrend.ForceYIntercept && std::isfinite(ATrend.YInterceptValue);
  double intercept = kNoTrendValue;
  switch (fit.Type) {
    case tltLinear:
    case tltPolynomial: {
      if (holds) intercept = ATrend.YInterceptValue;
      const int32_t degree =
          fit.Type == tltLinear
              ? 1
              : std::clamp(ATrend.PolynomialDegree < 1 ? 2 : ATrend.PolynomialDegree, 1, kMaxTrendDegree);
      fit.C = FitTrendPolynomial(points, degree, intercept, fit.RSquare);
      if (fit.Type == tltLinear && fit.C.size() != 2) fit.C.clear();
      return fit;
    }
    case tltLogarithmic:
      fit.C = FitTrendPolynomial(points, 1, kNoTrendValue, fit.RSquare);
      break;
    case tltExponential:
      if (holds && ATrend.YInterceptValue * sign > 0) intercept = std::log(ATrend.YInterceptValue * sign);
      fit.C = FitTrendPolynomial(points, 1, intercept, fit.RSquare);
      if (fit.C.size() == 2) fit.C[0] = sign * std::exp(fit.C[0]);
      break;
    case tltPower:
      fit.C = FitTrendPolynomial(points, 1, kNoTrendValue, fit.RSquare);
      if (fit.C.size() == 2) fit.C[0] = std::exp(fit.C[0]);
      break;
    default:
      break;
  }
  if (fit.C.size() != 2) fit.C.clear();
  return fit;
}

}  // namespace celvane
