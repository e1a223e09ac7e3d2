// Copying a 100,000-cell selection to a clipboard stream, with 1 % to 100 % of
// its cells present: the time should follow the cells that exist.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model/dozReaderWriter.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

constexpr uint32_t kRows = 1000;
constexpr uint32_t kCols = 100;

// The smallest writer that still goes through the framework's cell loop.
class TTallyWriter : public TsCustomSpreadWriter {
 public:
  using TsCustomSpreadWriter::TsCustomSpreadWriter;
  void WriteToStream(TStream& AStream, TsStreamParams) override {
    for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i)
      WriteCellsToStream(AStream, FWorkbook->GetWorksheetByIndex(i)->Cells());
  }
  void WriteBlank(TStream&, uint32_t, uint32_t, PCell) override {}
  void WriteBool(TStream&, uint32_t, uint32_t, bool, PCell) override {}
  void WriteDateTime(TStream&, uint32_t, uint32_t, double, PCell) override {}
  void WriteError(TStream&, uint32_t, uint32_t, TsErrorValue, PCell) override {}
  void WriteLabel(TStream&, uint32_t, uint32_t, std::string_view, PCell) override {}
  void WriteNumber(TStream& AStream, uint32_t, uint32_t, double AValue, PCell) override {
    AStream.WriteBuffer(&AValue, sizeof(AValue));
  }
};

void BM_CopySelectionToClipboardStream(benchmark::State& state) {
  const uint32_t every = static_cast<uint32_t>(state.range(0));  // one cell in `every` exists
  TsFormatRegistryScope scope;
  RegisterSpreadFormat(sfExcel8, {}, SpreadWriterClass<TTallyWriter>(), "Tally", "tally", {".tly"});
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  uint32_t n = 0;
  for (uint32_t r = 0; r < kRows; ++r)
    for (uint32_t c = 0; c < kCols; ++c)
      if (n++ % every == 0) sheet->WriteNumber(r, c, r + c);
  // A second block beside the selection that the copy must not visit.
  for (uint32_t r = 0; r < kRows; ++r)
    for (uint32_t c = kCols; c < 2 * kCols; ++c) sheet->WriteNumber(r, c, 1);
  sheet->SetSelection({{0, 0, kRows - 1, kCols - 1}});
  TMemoryStream stream;
  for (auto _ : state) {
    stream.Clear();
    book.CopyToClipboardStream(&stream, sfExcel8, {});
    benchmark::DoNotOptimize(stream.Size());
  }
  state.counters["cells"] = static_cast<double>((kRows * kCols + every - 1) / every);
}
BENCHMARK(BM_CopySelectionToClipboardStream)->Arg(100)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
