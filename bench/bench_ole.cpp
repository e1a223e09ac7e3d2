// Compound-file streams: writing and reading one large stream should run in
// time linear in its size, and a seek should cost the same anywhere in it.
#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "formats/biff/dozOLEBasic.h"

namespace {

using namespace celvane;

std::string Content(size_t ASize) {
  std::string s(ASize, '\0');
  std::mt19937 random(42);
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

const std::string& File(size_t AMegabytes) {
  static std::map<size_t, std::string> files;
  std::string& file = files[AMegabytes];
  if (file.empty()) {
    TMemoryStream document(Content(AMegabytes << 20));
    TMemoryStream written;
    TOLEStorage::WriteOLEStream(written, document, "Workbook");
    file = written.DataString();
  }
  return file;
}

void BM_WriteOLEStream(benchmark::State& AState) {
  const size_t size = static_cast<size_t>(AState.range(0)) << 20;
  TMemoryStream document(Content(size));
  // Output buffers are reused: touching fresh memory costs page faults, which
  // would measure the machine rather than the engine.
  TMemoryStream file;
  TOLEStorage::WriteOLEStream(file, document, "Workbook");
  for (auto _ : AState) {
    file.Clear();
    TOLEStorage::WriteOLEStream(file, document, "Workbook");
    benchmark::DoNotOptimize(file.Memory());
  }
  AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations() * size));
}
BENCHMARK(BM_WriteOLEStream)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ReadOLEStream(benchmark::State& AState) {
  const size_t size = static_cast<size_t>(AState.range(0)) << 20;
  TMemoryStream file(File(static_cast<size_t>(AState.range(0))));
  TMemoryStream document;
  TOLEStorage::ReadOLEStream(file, document, "Workbook");
  for (auto _ : AState) {
    TOLEStorage::ReadOLEStream(file, document, "Workbook");
    benchmark::DoNotOptimize(document.Memory());
  }
  AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations() * size));
}
BENCHMARK(BM_ReadOLEStream)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// 4 KiB reads at random places of a long stream.
void BM_SeekAndRead(benchmark::State& AState) {
  const int64_t size = AState.range(0) << 20;
  TMemoryStream file(File(static_cast<size_t>(AState.range(0))));
  TVirtualLayer_OLE layer(&file);
  layer.Initialize();
  std::unique_ptr<TVirtualLayer_Stream> stream = layer.OpenStream("/Workbook", fmOpenRead);
  std::mt19937_64 random(7);
  char buffer[4096];
  for (auto _ : AState) {
    stream->SetPosition(static_cast<int64_t>(random() % static_cast<uint64_t>(size - sizeof(buffer))));
    benchmark::DoNotOptimize(stream->Read(buffer, sizeof(buffer)));
  }
  AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations() * sizeof(buffer)));
}
BENCHMARK(BM_SeekAndRead)->Arg(1)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
