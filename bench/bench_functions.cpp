// The range functions over 1 M cells: criteria prepared once per call and a
// walk over the existing cells only.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "formula/dozExprParser.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

constexpr uint32_t Rows = 1'000'000;

// A: numbers 0..999999, B: eight words, C: small numbers.
struct TDataBook {
  TDataBook() {
    static const char* const words[] = {"apple", "cherry", "banana", "berry", "plum", "kiwi", "lime", "fig"};
    sheet = book.AddWorksheet("Data");
    for (uint32_t r = 0; r < Rows; ++r) {
      PCell a = sheet->GetCell(r, 0);
      a->ContentType = cctNumber;
      a->SetNumber(r);
      PCell b = sheet->GetCell(r, 1);
      b->ContentType = cctUTF8String;
      b->SetText(words[r % 8]);
      PCell c = sheet->GetCell(r, 2);
      c->ContentType = cctNumber;
      c->SetNumber(r % 10);
    }
  }
  TsWorkbook book;
  TsWorksheet* sheet;
};

TDataBook& Data() {
  static TDataBook data;
  return data;
}

void Evaluate(benchmark::State& AState, const std::string& AFormula) {
  TsSpreadsheetParser parser(Data().sheet, Rows + 5, 5);
  parser.SetExpression(fdExcelA1, AFormula);
  for (auto _ : AState) benchmark::DoNotOptimize(parser.Evaluate());
}

void BM_CountIf(benchmark::State& AState) {
  Evaluate(AState, "COUNTIF(A1:A1000000,\">500000\")");
}
void BM_CountIfWildcard(benchmark::State& AState) {
  Evaluate(AState, "COUNTIF(B1:B1000000,\"*rry\")");
}
void BM_SumIf(benchmark::State& AState) {
  Evaluate(AState, "SUMIF(A1:A1000000,\">500000\",C1:C1000000)");
}
void BM_MatchNumber(benchmark::State& AState) {
  Evaluate(AState, "MATCH(999999,A1:A1000000,0)");
}
void BM_MatchText(benchmark::State& AState) {
  Evaluate(AState, "MATCH(\"zzz\",B1:B1000000,0)");
}
// A whole column: the cost follows the cells that exist, not the positions.
void BM_CountBlankWholeColumn(benchmark::State& AState) {
  Evaluate(AState, "COUNTBLANK(D1:D1048576)");
}

BENCHMARK(BM_CountIf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIfWildcard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumIf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountBlankWholeColumn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
