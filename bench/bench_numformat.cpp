// Rendering speed of the display path: one million values per iteration, under
// a number format and a date-time format parsed once beforehand.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/numformat/dozNumFormat.h"

namespace celvane {
namespace {

constexpr int ValueCount = 1000000;

std::vector<double> Values(double AFirst, double AStep) {
  std::vector<double> v(ValueCount);
  // Multiplying from the first value, instead of adding the step each time, keeps rounding errors
  // from piling up.
  for (int i = 0; i < ValueCount; ++i) v[i] = AFirst + i * AStep;
  return v;
}

void RenderAll(benchmark::State& AState, const char* AFormat, const std::vector<double>& AValues) {
  const TFormatSettings fs;
  const auto params = CreateNumFormatParams(AFormat, fs);
  // The total length uses every string, so the rendering cannot be optimized away.
  size_t chars = 0;
  for (auto _ : AState) {
    for (double v : AValues) {
      const std::string s = ConvertFloatToStr(v, params.get(), fs);
      chars += s.size();
    }
  }
  benchmark::DoNotOptimize(chars);
  AState.SetItemsProcessed(AState.iterations() * static_cast<int64_t>(AValues.size()));
}

void BM_RenderMillionNumbers(benchmark::State& AState) {
  // The values run from -5000000.123 to about 5369989.51, so both signs are rendered. Being
  // static, they are built once even if the library calls this function several times.
  static const auto values = Values(-5000000.123, 10.37);
  RenderAll(AState, "#,##0.00", values);
}
BENCHMARK(BM_RenderMillionNumbers)->Unit(benchmark::kMillisecond);

void BM_RenderMillionDateTimes(benchmark::State& AState) {
  // A step of 0.0137 day is about 19 minutes 44 seconds, so the time changes with each value; the
  // whole set spans some 13,700 days.
  static const auto values = Values(36526.0, 0.0137);
  RenderAll(AState, "yyyy-mm-dd hh:mm:ss", values);
}
BENCHMARK(BM_RenderMillionDateTimes)->Unit(benchmark::kMillisecond);

void BM_ParseFormat(benchmark::State& AState) {
  const TFormatSettings fs;
  for (auto _ : AState) {
    const TsNumFormatParser p("#,##0.00_);[red](#,##0.00);\"zero\"", fs);
    benchmark::DoNotOptimize(p.Status());
  }
}
BENCHMARK(BM_ParseFormat);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
