// A sheet of 1 M numeric cells: writing, random lookups, a full walk, and the
// memory the cells take.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "model/roDadovedirad.h"
#include "runtime/PageReserve.h"

namespace celvane {
namespace {

constexpr uint32_t kRows = 100000;
constexpr uint32_t kCols = 10;
constexpr size_t kCells = size_t{kRows} * kCols;

// What a cell write does apart from formatting: find or add the cell, store
// the value, report the change (auto-calculation off, no listener).
void WriteNumber(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, double AValue) {
  PCell cell = ASheet->GetCell(ARow, ACol);
  cell->ContentType = cctNumber;
  cell->SetNumber(AValue);
  ASheet->ChangedCell(ARow, ACol);
}

std::unique_ptr<TsWorkbook> FilledBook() {
  auto book = std::make_unique<TsWorkbook>();
  TsWorksheet* sheet = book->AddWorksheet("Sheet1");
  for (uint32_t r = 0; r < kRows; ++r)
    for (uint32_t c = 0; c < kCols; ++c) WriteNumber(sheet, r, c, r + c * 0.5);
  return book;
}

void BM_WriteRowOrder(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<TsWorkbook>();
    TsWorksheet* sheet = book->AddWorksheet("Sheet1");
    state.ResumeTiming();
    for (uint32_t r = 0; r < kRows; ++r)
      for (uint32_t c = 0; c < kCols; ++c) WriteNumber(sheet, r, c, r + c * 0.5);
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_WriteRowOrder)->Unit(benchmark::kMillisecond);

// Column by column: every write lands inside the index, not at its end.
void BM_WriteColumnOrder(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<TsWorkbook>();
    TsWorksheet* sheet = book->AddWorksheet("Sheet1");
    state.ResumeTiming();
    for (uint32_t c = 0; c < kCols; ++c)
      for (uint32_t r = 0; r < kRows; ++r) WriteNumber(sheet, r, c, r + c * 0.5);
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_WriteColumnOrder)->Unit(benchmark::kMillisecond);

void BM_FindCellRandom(benchmark::State& state) {
  auto book = FilledBook();
  const TsWorksheet* sheet = book->GetFirstWorksheet();
  std::mt19937 rng(1);
  std::vector<std::pair<uint32_t, uint32_t>> probes(kCells);
  for (auto& p : probes) p = {static_cast<uint32_t>(rng() % kRows), static_cast<uint32_t>(rng() % kCols)};
  for (auto _ : state) {
    size_t found = 0;
    for (const auto& [r, c] : probes) found += sheet->FindCell(r, c) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_FindCellRandom)->Unit(benchmark::kMillisecond);

void BM_IterateAllCells(benchmark::State& state) {
  auto book = FilledBook();
  const TsWorksheet* sheet = book->GetFirstWorksheet();
  for (auto _ : state) {
    double sum = 0;
    for (const TCell* cell : sheet->Cells().GetEnumerator()) sum += cell->NumberValue;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_IterateAllCells)->Unit(benchmark::kMillisecond);

// What the allocator hands out, its own mappings of large blocks included.
size_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Heap and resident growth per cell; sizeof(TCell) shows how much of it the
// record itself takes and how much the store adds, and the 2 MiB chunks
// (records and index nodes of large pools) are counted apart from the heap.
void BM_MemoryPerCell(benchmark::State& state) {
  double heapPerCell = 0, rssPerCell = 0, chunksPerCell = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const size_t heap0 = HeapBytes();
    const size_t rss0 = ResidentBytes();
    const size_t chunks0 = HugeChunkBytesOutsideAllocator();
    auto book = FilledBook();
    heapPerCell = static_cast<double>(HeapBytes() - heap0) / kCells;
    rssPerCell = static_cast<double>(ResidentBytes() - rss0) / kCells;
    chunksPerCell = static_cast<double>(HugeChunkBytesOutsideAllocator() - chunks0) / kCells;
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
  state.counters["heap_bytes_per_cell"] = heapPerCell;
  state.counters["rss_bytes_per_cell"] = rssPerCell;
  state.counters["huge_chunk_bytes_per_cell"] = chunksPerCell;
  state.counters["sizeof_TCell"] = sizeof(TCell);
}
BENCHMARK(BM_MemoryPerCell)->Unit(benchmark::kMillisecond)->Iterations(1);

// New cells on a sheet with conditional formats (Arg 1: 2,000 small rules and
// one over a whole column; Arg 0: none). Formats are asked of their ranges, so
// a new cell costs the same with or without them.
void BM_NewCellsUnderConditionalFormats(benchmark::State& state) {
  constexpr uint32_t kNewCells = 200000;
  for (auto _ : state) {
    state.PauseTiming();
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("Sheet1");
    if (state.range(0) != 0) {
      for (uint32_t i = 0; i < 2000; ++i)
        sheet->WriteConditionalCellFormat({i * 3, 20, i * 3 + 1, 21}, cfcEqual, 0);
      sheet->WriteConditionalCellFormat({0, 0, 1048575, 0}, cfcEqual, 0);
    }
    state.ResumeTiming();
    for (uint32_t r = 0; r < kNewCells / 2; ++r)
      for (uint32_t c = 0; c < 2; ++c) WriteNumber(sheet, 10000 + r, c, r);
    benchmark::DoNotOptimize(sheet->GetCellCount());
  }
  state.SetItemsProcessed(state.iterations() * kNewCells);
}
BENCHMARK(BM_NewCellsUnderConditionalFormats)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
