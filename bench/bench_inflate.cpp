// Opening a package against inflating its parts, in the same minutes: zlib's
// streamed inflate (the ZIP library's), ISA-L's streamed inflate (the one the
// package layer uses, TsEntryInflater) and, where installed, libdeflate's
// whole-buffer inflate, each over every deflated entry with the CRC of what it
// unpacked; and the whole open of the workbook (values only, as `celvane_bench
// read`).
//
//   CELVANE_REFERENCE_XLSX=FILE bench_inflate --benchmark_repetitions=5
//   (add --benchmark_enable_random_interleaving=true to interleave the cases)
//
// FILE is the reference workbook of bench/make_reference_xlsx.py, or any package.
#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#ifdef CELVANE_BENCH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/all/SpreadFormats.h"
#include "formats/package/dozXMLCommon_inflate.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

const std::string& PackageName() {
  static const std::string name = [] {
    const char* given = std::getenv("CELVANE_REFERENCE_XLSX");
    if (!given) throw std::runtime_error("CELVANE_REFERENCE_XLSX names no package");
    return std::string(given);
  }();
  return name;
}

struct TPackedEntry {
  std::string Packed;
  uint64_t Size;
  uint32_t Crc;
};

// The deflated entries' raw data, read once.
const std::vector<TPackedEntry>& PackedEntries() {
  static const std::vector<TPackedEntry> entries = [] {
    int error = 0;
    zip_t* archive = zip_open(PackageName().c_str(), ZIP_RDONLY, &error);
    if (!archive) throw std::runtime_error("the package does not open");
    std::vector<TPackedEntry> result;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
      zip_stat_t st;
      zip_stat_index(archive, zip_uint64_t(i), 0, &st);
      if (st.comp_method != ZIP_CM_DEFLATE) continue;
      TPackedEntry entry{std::string(st.comp_size, '\0'), st.size, st.crc};
      zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), ZIP_FL_COMPRESSED);
      zip_fread(file, entry.Packed.data(), entry.Packed.size());
      zip_fclose(file);
      result.push_back(std::move(entry));
    }
    zip_discard(archive);
    return result;
  }();
  return entries;
}

uint64_t UnpackedBytes() {
  uint64_t total = 0;
  for (const TPackedEntry& entry : PackedEntries()) total += entry.Size;
  return total;
}

// zlib as the ZIP library uses it: a raw inflate into a 64 KiB buffer, the CRC over each piece.
void BM_ZlibInflateParts(benchmark::State& AState) {
  std::vector<unsigned char> out(65536);
  for (auto _ : AState) {
    for (const TPackedEntry& entry : PackedEntries()) {
      z_stream z{};
      inflateInit2(&z, -MAX_WBITS);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.Packed.data()));
      z.avail_in = static_cast<uInt>(entry.Packed.size());
      uLong crc = crc32(0, nullptr, 0);
      int rc = Z_OK;
      while (rc == Z_OK) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        crc = crc32(crc, out.data(), static_cast<uInt>(out.size() - z.avail_out));
      }
      inflateEnd(&z);
      if (rc != Z_STREAM_END || crc != entry.Crc) AState.SkipWithError("zlib inflate failed");
    }
  }
  AState.SetBytesProcessed(int64_t(AState.iterations() * UnpackedBytes()));
}
BENCHMARK(BM_ZlibInflateParts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The package layer's inflater, fed and emptied 64 KiB at a time as the unzipper does.
void BM_EntryInflaterParts(benchmark::State& AState) {
  TsEntryInflater inflater;
  std::vector<char> out(65536);
  for (auto _ : AState) {
    for (const TPackedEntry& entry : PackedEntries()) {
      inflater.Start();
      for (size_t at = 0; !inflater.Finished();) {
        if (inflater.NeedsInput() && at < entry.Packed.size()) {
          const size_t count = std::min<size_t>(65536, entry.Packed.size() - at);
          inflater.Feed(entry.Packed.data() + at, count);
          at += count;
        }
        size_t written = 0;
        if (!inflater.Inflate(out.data(), out.size(), written) ||
            (written == 0 && inflater.NeedsInput() && at == entry.Packed.size()))
          break;
      }
      if (!inflater.Finished() || inflater.Crc() != entry.Crc) AState.SkipWithError("inflate failed");
    }
  }
  AState.SetBytesProcessed(int64_t(AState.iterations() * UnpackedBytes()));
}
BENCHMARK(BM_EntryInflaterParts)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef CELVANE_BENCH_LIBDEFLATE
// libdeflate on the whole entry, into a buffer of the size the directory gives:
// a fresh one each time (/1), or one that every entry and run reuses (/0), as
// fresh memory costs a page fault and the zeroing of each page.
void BM_LibdeflateInflateParts(benchmark::State& AState) {
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  const bool fresh = AState.range(0) != 0;
  uint64_t largest = 0;
  for (const TPackedEntry& entry : PackedEntries()) largest = std::max(largest, entry.Size);
  std::unique_ptr<char[]> reused(new char[largest]);
  std::fill_n(reused.get(), largest, 0);
  for (auto _ : AState) {
    for (const TPackedEntry& entry : PackedEntries()) {
      std::unique_ptr<char[]> out(fresh ? new char[entry.Size] : nullptr);
      char* const to = fresh ? out.get() : reused.get();
      size_t actual = 0;
      const libdeflate_result rc = libdeflate_deflate_decompress(
          inflater, entry.Packed.data(), entry.Packed.size(), to, entry.Size, &actual);
      if (rc != LIBDEFLATE_SUCCESS || actual != entry.Size || libdeflate_crc32(0, to, actual) != entry.Crc)
        AState.SkipWithError("libdeflate inflate failed");
    }
  }
  libdeflate_free_decompressor(inflater);
  AState.SetBytesProcessed(int64_t(AState.iterations() * UnpackedBytes()));
}
BENCHMARK(BM_LibdeflateInflateParts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

void BM_OpenWorkbook(benchmark::State& AState) {
  static const bool registered = (RegisterSpreadsheetFormats(), true);
  (void)registered;
  for (auto _ : AState) {
    auto book = std::make_unique<TsWorkbook>();
    book->ReadFromFileAutoDetect(PackageName());
    benchmark::DoNotOptimize(book->GetWorksheetCount());
    // Freeing the workbook is not part of opening it.
    AState.PauseTiming();
    book.reset();
    AState.ResumeTiming();
  }
  AState.SetBytesProcessed(int64_t(AState.iterations() * UnpackedBytes()));
}
BENCHMARK(BM_OpenWorkbook)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
