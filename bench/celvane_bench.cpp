// Command-line measurements of reading, writing and recalculation:
//   celvane_bench read FILE        sheets, cells, milliseconds, peak resident memory
//   celvane_bench read FILE formulas   the same with the formulas read (boReadFormulas)
//   celvane_bench write IN OUT     reads IN, writes OUT in the format of its extension
//   celvane_bench write IN OUT formulas   the same with the formulas read
//   celvane_bench recalc FILE N    reads FILE, recalculates N times
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "formats/all/SpreadFormats.h"
#include "model/dozReaderWriter.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {


class TStopwatch {
 public:
  double Milliseconds() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FStart).count();
  }

 private:
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

long PeakResidentKB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

uint64_t CellCount(const TsWorkbook& ABook) {
  uint64_t count = 0;
  for (int32_t i = 0; i < ABook.GetWorksheetCount(); ++i)
    count += ABook.GetWorksheetByIndex(i)->GetCellCount();
  return count;
}

double Read(TsWorkbook& ABook, const std::string& AFileName) {
  const TStopwatch watch;
  ABook.ReadFromFileAutoDetect(AFileName);
  return watch.Milliseconds();
}

int CmdRead(const std::string& AFileName, bool AFormulas) {
  TsWorkbook book;
  if (AFormulas) book.SetOptions({boReadFormulas});
  const double ms = Read(book, AFileName);
  std::printf("sheets: %d\ncells: %llu\nread ms: %.1f\npeak rss KB: %ld\n", book.GetWorksheetCount(),
              static_cast<unsigned long long>(CellCount(book)), ms, PeakResidentKB());
  return 0;
}

int CmdWrite(const std::string& AIn, const std::string& AOut, bool AFormulas) {
  TsWorkbook book;
  if (AFormulas) book.SetOptions({boReadFormulas});
  const double readMs = Read(book, AIn);
  const TStopwatch watch;
  book.WriteToFileByExtension(AOut, true);
  std::printf("cells: %llu\nread ms: %.1f\nwrite ms: %.1f\npeak rss KB: %ld\n",
              static_cast<unsigned long long>(CellCount(book)), readMs, watch.Milliseconds(),
              PeakResidentKB());
  return 0;
}

int CmdRecalc(const std::string& AFileName, const std::string& ACount) {
  char* end = nullptr;
  const long count = std::strtol(ACount.c_str(), &end, 10);
  if (ACount.empty() || *end != '\0' || count < 0) {
    std::fprintf(stderr, "N must be a count, not \"%s\"\n", ACount.c_str());
    return 2;
  }
  TsWorkbook book;
  const double readMs = Read(book, AFileName);
  const TStopwatch watch;
  for (long i = 0; i < count; ++i) book.CalcFormulas();
  std::printf("cells: %llu\nread ms: %.1f\nrecalc ms: %.1f (%ld times)\n",
              static_cast<unsigned long long>(CellCount(book)), readMs, watch.Milliseconds(), count);
  return 0;
}

int Usage() {
  std::fprintf(stderr, "usage: celvane_bench read FILE [formulas] | write IN OUT [formulas] | recalc FILE N\n");
  return 2;
}

}  // namespace
}  // namespace celvane

int main(int argc, char** argv) {
  using namespace celvane;
  if (argc < 3) return Usage();
  const std::string cmd = argv[1];
  try {
    RegisterSpreadsheetFormats();
    if (cmd == "read" && argc == 3) return CmdRead(argv[2], false);
    if (cmd == "read" && argc == 4 && std::string(argv[3]) == "formulas") return CmdRead(argv[2], true);
    if (cmd == "write" && argc == 4) return CmdWrite(argv[2], argv[3], false);
    if (cmd == "write" && argc == 5 && std::string(argv[4]) == "formulas") return CmdWrite(argv[2], argv[3], true);
    if (cmd == "recalc" && argc == 4) return CmdRecalc(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return Usage();
}
