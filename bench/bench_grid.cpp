// The worksheet grid: its Qt-free arithmetic (sparse sizes, number fitting) and
// painting one full 1920 x 1080 screen of a sheet of one million formatted
// cells into an offscreen image, at the top and after a jump to the last row.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "controls/dozGridCells.h"
#include "controls/roDadovediradGrid.h"
#include "formats/all/SpreadFormats.h"

namespace celvane {
namespace {

void BM_AxisHitTestOnAMillionRows(benchmark::State& state) {
  TsAxisSizes rows;
  rows.SetCount(1048577);
  rows.SetDefaultSize(20);
  for (int32_t i = 0; i < state.range(0); ++i) rows.SetSize(1 + i * (1048576 / int32_t(state.range(0))), 35);
  int64_t offset = 0;
  const int64_t total = rows.Total();
  for (auto _ : state) {
    offset = (offset + 7919 * 20 + 3) % total;
    benchmark::DoNotOptimize(rows.Offset(rows.IndexAt(offset)));
  }
}
BENCHMARK(BM_AxisHitTestOnAMillionRows)->Arg(3)->Arg(10000);

void BM_FitNumberIntoNarrowColumn(benchmark::State& state) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  const PCell cell = sheet->WriteNumber(0, 0, 1234.5678);
  const std::string text = sheet->ReadAsText(cell);
  const TsMeasureText measure = [](std::string_view AText) { return int32_t(AText.size()) * 7; };
  for (auto _ : state) benchmark::DoNotOptimize(FitCellText(sheet, cell, text, 30, measure));
}
BENCHMARK(BM_FitNumberIntoNarrowColumn);

// One million cells (50,000 rows of 20 columns) with a few formats: numbers in
// two number formats, texts, fills, bold fonts and borders.
std::unique_ptr<TsWorkbook> MillionCellBook() {
  auto book = std::make_unique<TsWorkbook>();
  TsWorksheet* sheet = book->AddWorksheet("Big");
  TsCellFormat fixed;
  fixed.UsedFormattingFields = {uffNumberFormat};
  fixed.NumberFormat = nfFixed;
  fixed.NumberFormatStr = "0.00";
  fixed.NumberFormatIndex = book->AddNumberFormat("0.00");
  const int32_t fixedIndex = book->AddCellFormat(fixed);
  TsCellFormat filled;
  filled.SetBackgroundColor(0xCCFFFF);
  filled.SetFont(book->AddFont("Arial", 10, {fssBold}, 0x000080));
  const int32_t filledIndex = book->AddCellFormat(filled);
  TsCellFormat bordered;
  bordered.UsedFormattingFields = {uffBorder};
  bordered.SetBorders({cbSouth, cbEast}, 0x808080, lsThin);
  const int32_t borderedIndex = book->AddCellFormat(bordered);
  for (uint32_t r = 0; r < 50000; ++r) {
    for (uint32_t c = 0; c < 20; ++c) {
      PCell cell = nullptr;
      if (c % 5 == 0)
        cell = sheet->WriteTextAt(r, c, "Item " + std::to_string(r));
      else
        cell = sheet->WriteNumber(r, c, r * 0.37 + c);
      cell->FormatIndex = c % 5 == 1 ? fixedIndex : c % 5 == 2 ? filledIndex : c % 5 == 3 ? borderedIndex : 0;
    }
  }
  return book;
}

struct TPaintFixture {
  TsWorkbookSource source;
  TsWorksheetGrid grid;
  QImage image{1920, 1080, QImage::Format_RGB32};
  TPaintFixture() {
    source.AdoptWorkbook(MillionCellBook());
    grid.resize(1920 + 2, 1080 + 2);
    grid.SetWorkbookSource(&source);
    grid.show();
    QApplication::processEvents();
  }
  void Paint() {
    QPainter painter(&image);
    grid.PaintTo(painter);
  }
};

// Made on first use and freed before the application goes (widgets need it).
std::unique_ptr<TPaintFixture>& FixtureSlot() {
  static std::unique_ptr<TPaintFixture> fixture;
  return fixture;
}

TPaintFixture& Fixture() {
  if (!FixtureSlot()) FixtureSlot() = std::make_unique<TPaintFixture>();
  return *FixtureSlot();
}

void BM_PaintFullScreenOfMillionCells(benchmark::State& state) {
  TPaintFixture& f = Fixture();
  f.source.SelectCell(0, 0);
  f.Paint();
  for (auto _ : state) f.Paint();
}
BENCHMARK(BM_PaintFullScreenOfMillionCells)->Unit(benchmark::kMillisecond);

void BM_JumpToLastRowAndPaint(benchmark::State& state) {
  TPaintFixture& f = Fixture();
  bool down = false;
  for (auto _ : state) {
    down = !down;
    f.source.SelectCell(down ? 49999 : 0, 0);
    f.Paint();
  }
}
BENCHMARK(BM_JumpToLastRowAndPaint)->Unit(benchmark::kMillisecond);

void BM_AdoptSheetOfAMillionRowsWithFewHeights(benchmark::State& state) {
  TsWorkbookSource source;
  TsWorksheetGrid grid;
  grid.resize(1200, 800);
  grid.SetWorkbookSource(&source);
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<TsWorkbook>();
    TsWorksheet* sheet = book->AddWorksheet("Tall");
    for (uint32_t r = 0; r < 1048576; r += 1024) sheet->WriteNumber(r, 0, r);
    sheet->WriteNumber(1048575, 0, 1);
    sheet->WriteRowHeight(5, 10, suMillimeters);
    sheet->WriteRowHeight(600000, 12, suMillimeters);
    state.ResumeTiming();
    source.AdoptWorkbook(std::move(book));
    benchmark::DoNotOptimize(grid.RowSizes().CustomCount());
  }
}
BENCHMARK(BM_AdoptSheetOfAMillionRowsWithFewHeights)->Unit(benchmark::kMillisecond);

// The screen of the million cells with Arg charts over it, each a line chart of four series of
// 1,000 points read from the sheet's cells at every paint: Arg 0 is the cost of a sheet
// without charts, which the paint tells by one count.
void BM_PaintScreenWithCharts(benchmark::State& state) {
  TPaintFixture& f = Fixture();
  f.source.SelectCell(0, 0);
  TsWorksheet* sheet = f.source.Worksheet();
  for (int64_t i = 0; i < state.range(0); ++i) {
    TsChart* chart = sheet->WriteChart(120, 70, uint32_t(2 + 16 * (i / 2)), uint32_t(1 + 8 * (i % 2)), 0, 0);
    for (uint32_t c = 1; c <= 4; ++c) {
      auto* series = new TsLineSeries(chart);
      series->YRange.Row1 = 0;
      series->YRange.Row2 = 999;
      series->YRange.Col1 = series->YRange.Col2 = int32_t(c);
    }
  }
  f.Paint();
  for (auto _ : state) f.Paint();
  sheet->RemoveCharts();
}
BENCHMARK(BM_PaintScreenWithCharts)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

// The screen of the million cells with 100,000 rule cells under it (Arg 1 and 2) or none (Arg 0):
// rows 1 to 5,000 of columns A to T hold, five columns each, a comparison with a fill and a bold
// font, a three-colour scale, data bars and an icon set. The rules are worked out once for what
// the screen shows; each paint then asks the sheet for the looks it keeps. Arg 2 drops the kept
// looks and summaries before each paint, as an edit inside every range does.
void BM_PaintScreenWithConditionalFormats(benchmark::State& state) {
  TPaintFixture& f = Fixture();
  f.source.SelectCell(0, 0);
  TsWorksheet* sheet = f.source.Worksheet();
  TsWorkbook* book = f.source.Workbook();
  if (state.range(0) > 0) {
    TsCellFormat rule;
    rule.SetBackgroundColor(0x9999FF);
    rule.SetFont(book->AddFont("", -1, {fssBold}, 0x000080, fpNormal));
    sheet->WriteConditionalCellFormatOperand({0, 0, 4999, 4}, cfcGreaterThan, 1000,
                                             book->AddCellFormat(rule));
    sheet->WriteThreeColorRange({0, 5, 4999, 9}, 0x6B69F8, vkMin, 0, 0x84EBFF, vkPercentile, 50, 0x7BBE63,
                                vkMax, 0);
    sheet->WriteDataBars({0, 10, 4999, 14}, 0xC68E63, vkMin, 0, vkMax, 0);
    sheet->WriteIconSetTwoThresholds({0, 15, 4999, 19}, is3TrafficLights1, vkPercent, 33, vkPercent, 67);
  }
  f.Paint();
  for (auto _ : state) {
    if (state.range(0) == 2) sheet->ConditionalLooks().Clear();
    f.Paint();
  }
  book->ConditionalFormats().DeleteFormatsOfSheet(sheet);
}
BENCHMARK(BM_PaintScreenWithConditionalFormats)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One cell gets a text of Arg MiB in lines of 1 MiB (a word every 81 characters), word-wrapped: the
// grid fits the cell's row to it and paints the screen, as after a paste or a read. The time includes
// the cell's own copy of the text.
void BM_FitAndPaintAHugeText(benchmark::State& state) {
  std::string line(size_t(1) << 20, 'x');
  for (size_t i = 80; i < line.size(); i += 81) line[i] = ' ';
  std::string text;
  for (int64_t i = 0; i < state.range(0); ++i) text += (i ? "\n" : "") + line;
  TsWorkbookSource source;
  TsWorksheetGrid grid;
  grid.resize(1200, 800);
  grid.SetWorkbookSource(&source);
  grid.show();
  QApplication::processEvents();
  QImage image(1200, 800, QImage::Format_RGB32);
  TsWorksheet* sheet = source.Worksheet();
  sheet->WriteWordwrap(sheet->GetCell(0, 0), true);
  for (auto _ : state) {
    sheet->WriteTextAt(0, 0, text);
    grid.UpdateRowHeights();
    QPainter painter(&image);
    grid.PaintTo(painter);
  }
}
BENCHMARK(BM_FitAndPaintAHugeText)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  celvane::RegisterSpreadsheetFormats();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  celvane::FixtureSlot().reset();
  return 0;
}
