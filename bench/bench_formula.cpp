// Speed of the formula engine on its hot paths: parsing many small formulas
// (a parser each, as the worksheet keeps them), evaluating them, and one SUM
// over a column of a million numbers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "formula/dozExprNodes.h"
#include "formula/dozExprParser.h"
#include "formula/dozFunc.h"
#include "formula/dozFuncRegistry.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

constexpr int FormulaCount = 200000;
constexpr uint32_t SumRows = 1000000;

// The built-in SUM, which collects the numbers through ArgsToFloatArray.
void RegisterSum() {
  TsBuiltInExpressionManager* registry = GetBuiltInExpressionManager();
  if (!registry->FindIdentifier("SUM")) registry->AddFunction(bcMath, "SUM", 'F', "F+", 4, &FuncSUM);
}

std::vector<std::string> FormulaTexts() {
  std::vector<std::string> texts;
  texts.reserve(FormulaCount);
  for (int i = 1; i <= FormulaCount; ++i)
    texts.push_back("=A" + std::to_string(i) + "*B" + std::to_string(i) + "+1");
  return texts;
}

void SetNumber(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, double AValue) {
  PCell cell = ASheet->GetCell(ARow, ACol);
  cell->ContentType = cctNumber;
  cell->SetNumber(AValue);
}

void BM_Parse200kFormulas(benchmark::State& AState) {
  static const std::vector<std::string> texts = FormulaTexts();
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  size_t nodes = 0;
  for (auto _ : AState) {
    for (int i = 0; i < FormulaCount; ++i) {
      TsSpreadsheetParser parser(sheet, i, 2);
      parser.SetExpression(fdExcelA1, texts[static_cast<size_t>(i)]);
      nodes += parser.ExprRoot() != nullptr;
    }
  }
  benchmark::DoNotOptimize(nodes);
  AState.SetItemsProcessed(AState.iterations() * FormulaCount);
}
BENCHMARK(BM_Parse200kFormulas)->Unit(benchmark::kMillisecond);

// What writing a formula costs the engine: parse, then the canonical text.
void BM_ParseAndRender200kFormulas(benchmark::State& AState) {
  static const std::vector<std::string> texts = FormulaTexts();
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  size_t chars = 0;
  for (auto _ : AState) {
    for (int i = 0; i < FormulaCount; ++i) {
      TsSpreadsheetParser parser(sheet, i, 2);
      parser.SetExpression(fdExcelA1, texts[static_cast<size_t>(i)]);
      chars += parser.GetExpression(fdExcelA1).size();
    }
  }
  benchmark::DoNotOptimize(chars);
  AState.SetItemsProcessed(AState.iterations() * FormulaCount);
}
BENCHMARK(BM_ParseAndRender200kFormulas)->Unit(benchmark::kMillisecond);

void BM_Evaluate200kFormulas(benchmark::State& AState) {
  static const std::vector<std::string> texts = FormulaTexts();
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  std::vector<std::unique_ptr<TsSpreadsheetParser>> parsers;
  parsers.reserve(FormulaCount);
  for (int i = 0; i < FormulaCount; ++i) {
    SetNumber(sheet, static_cast<uint32_t>(i), 0, i);
    SetNumber(sheet, static_cast<uint32_t>(i), 1, 2);
    parsers.push_back(std::make_unique<TsSpreadsheetParser>(sheet, i, 2));
    parsers.back()->SetExpression(fdExcelA1, texts[static_cast<size_t>(i)]);
  }
  double total = 0;
  for (auto _ : AState)
    for (const auto& parser : parsers) total += parser->Evaluate().FloatValue;
  benchmark::DoNotOptimize(total);
  AState.SetItemsProcessed(AState.iterations() * FormulaCount);
}
BENCHMARK(BM_Evaluate200kFormulas)->Unit(benchmark::kMillisecond);

// The workbook's sweep over the same formulas: evaluation, result writing and
// the bookkeeping of the calculation states.
void BM_CalcFormulas200k(benchmark::State& AState) {
  static const std::vector<std::string> texts = FormulaTexts();
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  for (int i = 0; i < FormulaCount; ++i) {
    SetNumber(sheet, static_cast<uint32_t>(i), 0, i);
    SetNumber(sheet, static_cast<uint32_t>(i), 1, 2);
    sheet->WriteFormulaAt(static_cast<uint32_t>(i), 2, texts[static_cast<size_t>(i)]);
  }
  for (auto _ : AState) book.CalcFormulas();
  if (sheet->FindCell(FormulaCount - 1, 2)->NumberValue != (FormulaCount - 1) * 2 + 1)
    AState.SkipWithError("wrong result");
  AState.SetItemsProcessed(AState.iterations() * FormulaCount);
}
BENCHMARK(BM_CalcFormulas200k)->Unit(benchmark::kMillisecond);

// SUM over a million numbers in column A, referred to by AFormula.
void SumOfColumnA(benchmark::State& AState, const char* AFormula) {
  TsBuiltInExpressionManagerScope registryScope;
  RegisterSum();
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  for (uint32_t r = 0; r < SumRows; ++r) SetNumber(sheet, r, 0, r % 10);
  TsSpreadsheetParser parser(sheet, 0, 2);
  parser.SetExpression(fdExcelA1, AFormula);
  double total = 0;
  for (auto _ : AState) total += parser.Evaluate().FloatValue;
  if (total != static_cast<double>(AState.iterations()) * 4500000) AState.SkipWithError("wrong sum");
  AState.SetItemsProcessed(AState.iterations() * SumRows);
}

void BM_SumOfMillionNumbers(benchmark::State& AState) {
  SumOfColumnA(AState, "=SUM(A1:A1000000)");
}
BENCHMARK(BM_SumOfMillionNumbers)->Unit(benchmark::kMillisecond);

// The whole column: the walk visits the cells that exist, not the sheet's rows.
void BM_SumOfWholeColumn(benchmark::State& AState) {
  SumOfColumnA(AState, "=SUM(A:A)");
}
BENCHMARK(BM_SumOfWholeColumn)->Unit(benchmark::kMillisecond);

// One edit under a SUM of the whole column of a million numbers, as the model
// takes it: the number written and what it reaches recalculated (the first
// edit after the whole recalculation builds the dependency index and is not timed).
void BM_EditUnderWholeColumnSum(benchmark::State& AState) {
  TsBuiltInExpressionManagerScope registryScope;
  RegisterSum();
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  for (uint32_t r = 0; r < SumRows; ++r) SetNumber(sheet, r, 0, r % 10);
  sheet->WriteFormulaAt(0, 2, "=SUM(A:A)");
  book.CalcFormulas();
  book.SetOptions(book.Options() + TsWorkbookOptions{boAutoCalc});
  sheet->WriteNumber(0, 0, 0);
  double expected = 4500000;
  uint32_t row = 1;
  for (auto _ : AState) {
    // Each edit adds 1 to a different cell, so the sum grows by one.
    const TCell* cell = sheet->FindCell(row, 0);
    sheet->WriteNumber(row, 0, cell->NumberValue + 1);
    expected += 1;
    row = (row + 7919) % SumRows;
  }
  if (sheet->FindCell(0, 2)->NumberValue != expected) AState.SkipWithError("wrong sum");
  AState.SetItemsProcessed(AState.iterations());
}
BENCHMARK(BM_EditUnderWholeColumnSum)->Unit(benchmark::kMillisecond);

// The first edit after a whole recalculation: the dependency index built, the
// column walked and its sum kept for the edits after it.
void BM_FirstEditUnderWholeColumnSum(benchmark::State& AState) {
  TsBuiltInExpressionManagerScope registryScope;
  RegisterSum();
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  for (uint32_t r = 0; r < SumRows; ++r) SetNumber(sheet, r, 0, r % 10);
  sheet->WriteFormulaAt(0, 2, "=SUM(A:A)");
  book.SetOptions(book.Options() + TsWorkbookOptions{boAutoCalc});
  for (auto _ : AState) {
    AState.PauseTiming();
    book.CalcFormulas();
    AState.ResumeTiming();
    sheet->WriteNumber(1, 0, sheet->FindCell(1, 0)->NumberValue + 1);
  }
  AState.SetItemsProcessed(AState.iterations());
}
BENCHMARK(BM_FirstEditUnderWholeColumnSum)->Unit(benchmark::kMillisecond);

// An edit in the reference workbook's shape (bench/make_reference_xlsx.py):
// 100,000 rows of numbers in A and B with E = A*2 and F = SUM(A:B) of each
// row, and L1 = SUM(A:A); with ASumOfFormulas also M1 = SUM(E:E), a sum over
// a formula in every row. The edit recalculates its row's E and F and the
// sums, beside 200,000 formulas that the first sum's column does not hold.
void EditBesideRowFormulas(benchmark::State& AState, bool ASumOfFormulas) {
  constexpr uint32_t kRows = 100000;
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Data");
  double expected = 0;
  for (uint32_t r = 0; r < kRows; ++r) {
    const std::string row = std::to_string(r + 1);
    SetNumber(sheet, r, 0, r + 1);
    SetNumber(sheet, r, 1, (r + 1) * 1.25 + 0.1);
    sheet->WriteFormulaAt(r, 4, "=A" + row + "*2");
    sheet->WriteFormulaAt(r, 5, "=SUM(A" + row + ":B" + row + ")");
    expected += r + 1;
  }
  sheet->WriteFormulaAt(0, 11, "=SUM(A:A)");
  if (ASumOfFormulas) sheet->WriteFormulaAt(0, 12, "=SUM(E:E)");
  book.CalcFormulas();
  book.SetOptions(book.Options() + TsWorkbookOptions{boAutoCalc});
  sheet->WriteNumber(0, 0, 1);  // the first edit builds the dependency index
  uint32_t row = 1;
  for (auto _ : AState) {
    const TCell* cell = sheet->FindCell(row, 0);
    sheet->WriteNumber(row, 0, cell->NumberValue + 1);
    expected += 1;
    row = (row + 7919) % kRows;
  }
  const TCell* last = sheet->FindCell((row + kRows - 7919) % kRows, 4);
  if (sheet->FindCell(0, 11)->NumberValue != expected || !last ||
      last->NumberValue != 2 * sheet->FindCell(last->Row, 0)->NumberValue ||
      (ASumOfFormulas && sheet->FindCell(0, 12)->NumberValue != 2 * expected))
    AState.SkipWithError("wrong results");
  AState.SetItemsProcessed(AState.iterations());
}

void BM_EditUnderWholeColumnSumBesideRowFormulas(benchmark::State& AState) {
  EditBesideRowFormulas(AState, false);
}
BENCHMARK(BM_EditUnderWholeColumnSumBesideRowFormulas)->Unit(benchmark::kMillisecond);

// The same edit under SUM(A:A) and SUM(E:E).
void BM_EditUnderSumsOfNumbersAndFormulas(benchmark::State& AState) {
  EditBesideRowFormulas(AState, true);
}
BENCHMARK(BM_EditUnderSumsOfNumbersAndFormulas)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
