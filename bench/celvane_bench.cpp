// Command-line measurements of reading, writing and recalculation:
//   celvane_bench read FILE        sheets, cells, milliseconds (wall clock and the reading
//                                  thread's CPU time), peak resident memory
//   celvane_bench read FILE formulas   the same with the formulas read (boReadFormulas)
//   celvane_bench write IN OUT     reads IN, writes OUT in the format of its extension; the
//                                  write's CPU time of every thread and of the writing thread
//   celvane_bench write IN OUT formulas   the same with the formulas read
//   celvane_bench recalc FILE N    reads FILE, recalculates N times
//   celvane_bench firstcalc FILE   reads FILE with its formulas (kept as text, not calculated),
//                                  then calculates twice: the first calculation (which makes
//                                  the trees) and the second in milliseconds, and the resident
//                                  memory before and after the read and after the first one
//   celvane_bench enter N OUT [calc]   writes N formulas =A<r>*<c>+1 through WriteFormulaAt into
//                                  columns B to K, as typing, pasting and filling do (with calc:
//                                  each calculated at once, as with automatic calculation); the
//                                  milliseconds and the resident memory before and after; then
//                                  saves them to OUT (read that with "read OUT formulas")
//   celvane_bench sample OUT N     writes a sheet of N cells (numbers, short and long texts,
//                                  formulas) in the format of OUT's extension
//   celvane_bench decorate IN OUT WHAT...   reads IN, adds to its first sheet what WHAT names and
//                                  writes OUT: "comments=N" (notes down column B), "pictures=N"
//                                  (a small PNG of its own each, down column L), "columncf" (a
//                                  greater-than rule over the whole column A), "headerfooter"
//                                  (header and footer texts with fields)
//   celvane_bench open FILE [OUT...]   reads FILE and tells what it holds (sheets, cells, charts
//                                  and their series, pictures, conditional formats, comments,
//                                  properties) and the first lines of the log, or the message that
//                                  refused it; then saves it to each OUT by its extension
//   celvane_bench lines FILE FIRST COUNT ROUNDS   reads FILE with its formulas and calculates
//                                  them (automatic calculation on, as in the window), then
//                                  ROUNDS times inserts COUNT rows at row FIRST (1-based) and
//                                  deletes them again: the median, least and greatest
//                                  milliseconds of each, the recalculation included; then
//                                  the same through the edit path that records undo steps
//   celvane_bench --format NAME ...   writes in the format of that technical name (BIFF5, BIFF2, ...)
//                                     instead of the one of the extension
//   celvane_bench --password TEXT ...   reads with that password
#include <sys/resource.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/all/SpreadFormats.h"
#include "model/chart/dozChart.h"
#include "model/dozPageLayout.h"
#include "model/dozReaderWriter.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/worksheet_edit.h"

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

// The technical name given with --format; empty for the format of the extension.
std::string& OutputFormatName() {
  static std::string name;
  return name;
}

// The password given with --password; empty for none.
std::string& ReadPassword() {
  static std::string password;
  return password;
}

void WriteBook(TsWorkbook& ABook, const std::string& AFileName) {
  if (OutputFormatName().empty()) {
    ABook.WriteToFileByExtension(AFileName, true);
    return;
  }
  for (TsSpreadFormatID id : GetSpreadFormats(faWrite))
    if (GetSpreadTechnicalName(id) == OutputFormatName()) {
      ABook.WriteToFile(AFileName, id, true);
      return;
    }
  throw std::runtime_error("No writer for the format \"" + OutputFormatName() + "\"");
}

long PeakResidentKB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The resident memory now, not the peak: what a step added to the process.
long ResidentKB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

uint64_t CellCount(const TsWorkbook& ABook) {
  uint64_t count = 0;
  for (int32_t i = 0; i < ABook.GetWorksheetCount(); ++i)
    count += ABook.GetWorksheetByIndex(i)->GetCellCount();
  return count;
}

// CPU time of the calling thread: on a loaded machine it moves far less than
// the wall clock, so it shows what the reading thread itself spends.
double ThreadCPUMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// CPU time of all threads of the process: what a save costs on a machine with
// fewer free cores than the writer has threads.
double ProcessCPUMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Read(TsWorkbook& ABook, const std::string& AFileName, double* AThreadCPUMs = nullptr) {
  const double cpu = ThreadCPUMilliseconds();
  const TStopwatch watch;
  ABook.ReadFromFileAutoDetect(AFileName, ReadPassword());
  const double ms = watch.Milliseconds();
  if (AThreadCPUMs) *AThreadCPUMs = ThreadCPUMilliseconds() - cpu;
  return ms;
}

int CmdRead(const std::string& AFileName, bool AFormulas) {
  TsWorkbook book;
  if (AFormulas) book.SetOptions({boReadFormulas});
  double cpuMs = 0;
  const double ms = Read(book, AFileName, &cpuMs);
  std::printf(
      "sheets: %d\ncells: %llu\nread ms: %.1f\nreading thread cpu ms: %.1f\npeak rss KB: %ld\n"
      "resident KB: %ld\n",
      book.GetWorksheetCount(), static_cast<unsigned long long>(CellCount(book)), ms, cpuMs, PeakResidentKB(),
      ResidentKB());
  return 0;
}

int CmdWrite(const std::string& AIn, const std::string& AOut, bool AFormulas) {
  TsWorkbook book;
  if (AFormulas) book.SetOptions({boReadFormulas});
  const double readMs = Read(book, AIn);
  const double cpu = ProcessCPUMilliseconds();
  const double threadCpu = ThreadCPUMilliseconds();
  const TStopwatch watch;
  WriteBook(book, AOut);
  const double ms = watch.Milliseconds();
  std::printf(
      "cells: %llu\nread ms: %.1f\nwrite ms: %.1f\nwrite cpu ms: %.1f\nwriting thread cpu ms: %.1f\n"
      "peak rss KB: %ld\n",
      static_cast<unsigned long long>(CellCount(book)), readMs, ms, ProcessCPUMilliseconds() - cpu,
      ThreadCPUMilliseconds() - threadCpu, PeakResidentKB());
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

void PrintSpread(const char* AWhat, std::vector<double> AMs) {
  std::sort(AMs.begin(), AMs.end());
  std::printf("%s: median %.2f ms, %.2f to %.2f\n", AWhat, AMs[AMs.size() / 2], AMs.front(), AMs.back());
}

int CmdLines(const std::string& AFileName, const std::vector<std::string>& AArgs) {
  long values[3] = {};
  for (size_t i = 0; i < 3; ++i) {
    char* end = nullptr;
    values[i] = std::strtol(AArgs[i].c_str(), &end, 10);
    if (AArgs[i].empty() || *end != '\0' || values[i] < 1) {
      std::fprintf(stderr, "FIRST, COUNT and ROUNDS must be positive counts, not \"%s\"\n", AArgs[i].c_str());
      return 2;
    }
  }
  TsWorkbook book;
  book.SetOptions({boReadFormulas, boAutoCalc});
  Read(book, AFileName);
  TsWorksheet* sheet = book.GetFirstWorksheet();
  const uint32_t first = uint32_t(values[0] - 1), count = uint32_t(values[1]);
  const double before = sheet->ReadAsNumberAt(first + 5, 5);
  std::vector<double> inserts, deletes, editInserts, editDeletes;
  for (long i = 0; i < values[2]; ++i) {
    const TStopwatch insert;
    sheet->InsertRows(first, count);
    inserts.push_back(insert.Milliseconds());
    const TStopwatch remove;
    sheet->DeleteRows(first, count);
    deletes.push_back(remove.Milliseconds());
  }
  // The window's path: one edit that records its undo step, recalculating as it ends.
  for (long i = 0; i < values[2]; ++i) {
    const TStopwatch insert;
    TsSheetEdit(*sheet, {}, ekStructure, "Insert rows").InsertRows(first, count);
    editInserts.push_back(insert.Milliseconds());
    const TStopwatch remove;
    TsSheetEdit(*sheet, {}, ekStructure, "Delete rows").DeleteRows(first, count);
    editDeletes.push_back(remove.Milliseconds());
  }
  if (sheet->ReadAsNumberAt(first + 5, 5) != before) {
    std::fprintf(stderr, "the sheet does not read as before\n");
    return 1;
  }
  std::printf("cells: %llu\n", static_cast<unsigned long long>(CellCount(book)));
  const std::string rows = std::to_string(count) + " rows";
  PrintSpread(("insert " + rows).c_str(), inserts);
  PrintSpread(("delete " + rows).c_str(), deletes);
  PrintSpread(("insert " + rows + " as an undoable edit").c_str(), editInserts);
  PrintSpread(("delete " + rows + " as an undoable edit").c_str(), editDeletes);
  return 0;
}

int CmdFirstCalc(const std::string& AFileName) {
  TsWorkbook book;
  book.SetOptions({boReadFormulas});
  const long startKB = ResidentKB();
  const double readMs = Read(book, AFileName);
  const long readKB = ResidentKB();
  uint64_t formulas = 0;
  for (int32_t i = 0; i < book.GetWorksheetCount(); ++i)
    formulas += static_cast<uint64_t>(book.GetWorksheetByIndex(i)->Formulas().Count());
  const TStopwatch first;
  book.CalcFormulas();
  const double firstMs = first.Milliseconds();
  const long calcKB = ResidentKB();
  const TStopwatch second;
  book.CalcFormulas();
  const double secondMs = second.Milliseconds();
  uint64_t ownTrees = 0;
  for (int32_t i = 0; i < book.GetWorksheetCount(); ++i)
    for (PsFormula f : book.GetWorksheetByIndex(i)->Formulas().GetEnumerator())
      ownTrees += f->Parser != nullptr;
  std::printf(
      "formulas: %llu\nread ms: %.1f\nfirst calc ms: %.1f\nsecond calc ms: %.1f\n"
      "resident KB: %ld before the read, %ld after it, %ld after the first calc\n"
      "formulas with a tree of their own: %llu\n",
      static_cast<unsigned long long>(formulas), readMs, firstMs, secondMs, startKB, readKB, calcKB,
      static_cast<unsigned long long>(ownTrees));
  return 0;
}

int CmdEnter(const std::string& ACount, const std::string& AOut, bool ACalc) {
  char* end = nullptr;
  const long count = std::strtol(ACount.c_str(), &end, 10);
  if (ACount.empty() || *end != '\0' || count < 10) {
    std::fprintf(stderr, "N must be a count of at least 10, not \"%s\"\n", ACount.c_str());
    return 2;
  }
  TsWorkbook book;
  if (ACalc) book.SetOptions({boAutoCalc});
  TsWorksheet* sheet = book.AddWorksheet("Entered");
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i)
    texts.push_back("=A" + std::to_string(i / 10 + 1) + "*" + std::to_string(i % 10 + 1) + "+1");
  const long beforeKB = ResidentKB();
  const double cpu = ThreadCPUMilliseconds();
  const TStopwatch watch;
  for (long i = 0; i < count; ++i)
    sheet->WriteFormulaAt(static_cast<uint32_t>(i / 10), static_cast<uint32_t>(i % 10 + 1),
                          texts[static_cast<size_t>(i)]);
  const double ms = watch.Milliseconds();
  const double cpuMs = ThreadCPUMilliseconds() - cpu;
  const long afterKB = ResidentKB();
  std::printf(
      "formulas: %ld\nenter ms: %.1f (%.2f us each)\nentering thread cpu ms: %.1f\n"
      "resident KB: %ld before, %ld after (%.0f bytes each)\n",
      count, ms, ms * 1000 / count, cpuMs, beforeKB, afterKB, (afterKB - beforeKB) * 1024.0 / count);
  WriteBook(book, AOut);
  return 0;
}

// Rows of twenty cells, twice this group of ten: six numbers, a word from a
// pool of 500, a text of 300 characters from a pool of 50 (long enough for a
// shared-string table), and two formulas over the group.
int CmdSample(const std::string& AFileName, const std::string& ACount) {
  char* end = nullptr;
  const long cells = std::strtol(ACount.c_str(), &end, 10);
  if (ACount.empty() || *end != '\0' || cells < 10) {
    std::fprintf(stderr, "N must be a count of at least 10, not \"%s\"\n", ACount.c_str());
    return 2;
  }
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sample");
  std::vector<std::string> words, texts;
  for (int i = 0; i < 500; ++i) words.push_back("word" + std::to_string(i));
  for (int i = 0; i < 50; ++i)
    texts.push_back(std::string(296, static_cast<char>('a' + i % 26)) + std::to_string(1000 + i));
  for (long i = 0; i < cells / 10; ++i) {
    const uint32_t r = static_cast<uint32_t>(i / 2);
    const uint32_t c0 = static_cast<uint32_t>(i % 2) * 10;
    for (uint32_t c = 0; c < 6; ++c)
      sheet->WriteNumber(r, c0 + c, (c % 2) ? r * 0.25 + c : double(r * 7 + c));
    sheet->WriteText(r, c0 + 6, words[r % words.size()]);
    sheet->WriteText(r, c0 + 7, texts[(r + c0) % texts.size()]);
    const std::string n = std::to_string(r + 1);
    const std::string first = c0 ? "K" : "A", second = c0 ? "L" : "B", last = c0 ? "P" : "F";
    sheet->WriteFormulaAt(r, c0 + 8, first + n + "+" + second + n);
    sheet->WriteFormulaAt(r, c0 + 9, "SUM(" + first + n + ":" + last + n + ")");
  }
  book.CalcFormulas();
  const TStopwatch watch;
  WriteBook(book, AFileName);
  std::printf("cells: %llu\nwrite ms: %.1f\n", static_cast<unsigned long long>(CellCount(book)),
              watch.Milliseconds());
  return 0;
}

// A 96 x 48 pixel PNG header whose width byte AVariant changes, so every picture is one of its own.
std::string SmallPNG(int AVariant) {
  static const unsigned char bytes[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 'I',  'H',  'D',
      'R',  0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x30, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'I',  'E',  'N',  'D',  0xAE, 0x42, 0x60, 0x82};
  std::string png(reinterpret_cast<const char*>(bytes), sizeof(bytes));
  png[19] = static_cast<char>(0x20 + AVariant % 200);
  return png;
}

int CmdDecorate(const std::string& AIn, const std::string& AOut, const std::vector<std::string>& AWhat) {
  TsWorkbook book;
  Read(book, AIn);
  TsWorksheet* sheet = book.GetFirstWorksheet();
  if (!sheet) throw std::runtime_error("The workbook has no sheet");
  const uint32_t rows = sheet->GetLastRowIndex() + 1;
  const auto count = [](const std::string& AText) {
    char* end = nullptr;
    const long n = std::strtol(AText.c_str(), &end, 10);
    if (AText.empty() || *end != '\0' || n < 1) throw std::runtime_error("Not a count: \"" + AText + "\"");
    return static_cast<uint32_t>(n);
  };
  for (const std::string& what : AWhat) {
    if (what.rfind("comments=", 0) == 0) {
      const uint32_t n = count(what.substr(9));
      for (uint32_t i = 0; i < n; ++i)
        sheet->WriteCommentAt(static_cast<uint32_t>(uint64_t{i} * rows / n), 1, "Note " + std::to_string(i),
                              "Author " + std::to_string(i % 7));
    } else if (what.rfind("pictures=", 0) == 0) {
      const uint32_t n = count(what.substr(9));
      for (uint32_t i = 0; i < n; ++i) {
        TMemoryStream png(SmallPNG(static_cast<int>(i)));
        const int32_t object = book.AddEmbeddedObj(png, "picture" + std::to_string(i) + ".png");
        sheet->WriteImage(static_cast<uint32_t>(uint64_t{i} * rows / n), 11, object, 1, 1, 1, 1,
                          i % 2 ? 30 : 0);
      }
    } else if (what == "columncf") {
      TsCellFormat fill;
      InitFormatRecord(fill);
      fill.SetBackgroundColor(0x00FFFF);
      sheet->WriteConditionalCellFormatOperand({0, 0, 1048575, 0}, cfcGreaterThan, TVariant(5),
                                               book.AddCellFormat(fill));
    } else if (what == "headerfooter") {
      sheet->PageLayout().SetHeaders(1, "&LReference&CPage &P of &N&R&D");
      sheet->PageLayout().SetFooters(1, "&C&A");
    } else {
      throw std::runtime_error("Nothing to add called \"" + what + "\"");
    }
  }
  WriteBook(book, AOut);
  std::printf("cells: %llu\ncomments: %d\npictures: %d\nconditional formats: %d\n",
              static_cast<unsigned long long>(CellCount(book)), sheet->Comments().Count(),
              sheet->GetImageCount(), book.GetNumConditionalFormats());
  return 0;
}

// "name N" when N is not nought, after a comma when AText has something already.
void AddCount(std::string& AText, const char* AName, int64_t ACount) {
  if (ACount == 0) return;
  if (!AText.empty()) AText += ", ";
  AText += std::string(AName) + " " + std::to_string(ACount);
}

std::string ChartRangeText(const TsChartRange& ARange) {
  return "rows " + std::to_string(ARange.Row1) + ".." + std::to_string(ARange.Row2) + " cols " +
         std::to_string(ARange.Col1) + ".." + std::to_string(ARange.Col2);
}

// What a read gave: one line of counts, then the places a hostile file may have pushed too far.
void PrintContents(const TsWorkbook& ABook) {
  int64_t series = 0, pointStyles = 0, chartImages = 0, pictures = 0, comments = 0, ranges = 0;
  for (int32_t i = 0; i < ABook.GetChartCount(); ++i) {
    const TsChart* chart = ABook.GetChartByIndex(i);
    series += chart->Series.Count();
    chartImages += chart->Images.Count();
    for (int32_t s = 0; s < chart->Series.Count(); ++s)
      pointStyles += chart->Series.GetItem(s)->DataPointStyles.Count();
  }
  for (int32_t i = 0; i < ABook.GetWorksheetCount(); ++i) {
    pictures += ABook.GetWorksheetByIndex(i)->GetImageCount();
    comments += ABook.GetWorksheetByIndex(i)->Comments().Count();
  }
  for (int32_t i = 0; i < ABook.GetNumConditionalFormats(); ++i)
    ranges += static_cast<int64_t>(ABook.GetConditionalFormat(i)->CellRanges().size());
  std::string text;
  AddCount(text, "sheets", ABook.GetWorksheetCount());
  AddCount(text, "cells", static_cast<int64_t>(CellCount(ABook)));
  AddCount(text, "charts", ABook.GetChartCount());
  AddCount(text, "series", series);
  AddCount(text, "point styles", pointStyles);
  AddCount(text, "chart fills", chartImages);
  AddCount(text, "pictures", pictures);
  AddCount(text, "objects", ABook.GetEmbeddedObjCount());
  AddCount(text, "cond formats", ABook.GetNumConditionalFormats());
  AddCount(text, "cf ranges", ranges);
  AddCount(text, "comments", comments);
  AddCount(text, "custom props", ABook.MetaData().Custom().Count());
  AddCount(text, "cell formats", ABook.GetNumCellFormats());
  std::printf("read: %s\n", text.empty() ? "nothing" : text.c_str());
  if (ABook.GetChartCount() > 0 && ABook.GetChartByIndex(0)->Series.Count() > 0)
    std::printf("first series: %s\n",
                ChartRangeText(ABook.GetChartByIndex(0)->Series.GetItem(0)->YRange).c_str());
  for (int32_t i = 0; i < ABook.GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = ABook.GetWorksheetByIndex(i);
    if (sheet->GetImageCount() == 0) continue;
    uint32_t low = UINT32_MAX, high = 0;
    for (int32_t p = 0; p < sheet->GetImageCount(); ++p) {
      low = std::min(low, sheet->GetImage(p).Row);
      high = std::max(high, sheet->GetImage(p).Row);
    }
    std::printf("picture rows: %u..%u\n", low, high);
    break;
  }
}

// The log's lines as "log: ..." lines, the first few of them.
void PrintLog(const TsWorkbook& ABook) {
  constexpr int32_t kShown = 8;
  const TStringList& log = ABook.ErrorMsgList();
  for (int32_t i = 0; i < log.Count() && i < kShown; ++i) std::printf("log: %s\n", log[i].c_str());
  if (log.Count() > kShown) std::printf("log: (%d more lines)\n", log.Count() - kShown);
}

int CmdOpen(const std::string& AFileName, const std::vector<std::string>& AOutputs) {
  TsWorkbook book;
  try {
    std::printf("read ms: %.1f\n", Read(book, AFileName));
  } catch (const std::exception& e) {
    std::printf("refused: %s\n", e.what());
    PrintLog(book);
    return 0;
  }
  PrintContents(book);
  PrintLog(book);
  for (const std::string& out : AOutputs) {
    const TStopwatch watch;
    try {
      WriteBook(book, out);
      std::printf("saved %s: %.1f ms\n", out.c_str(), watch.Milliseconds());
    } catch (const std::exception& e) {
      std::printf("save refused %s: %s\n", out.c_str(), e.what());
    }
    // Each save starts the log anew: what it left out is all of it, however long the log was before.
    PrintLog(book);
  }
  std::printf("peak rss KB: %ld\n", PeakResidentKB());
  return 0;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: celvane_bench [--format NAME] [--password TEXT] read FILE [formulas] | write IN OUT "
      "[formulas] | recalc FILE N |"
      " sample OUT N | decorate IN OUT WHAT... | open FILE [OUT...] | lines FILE FIRST COUNT ROUNDS\n");
  return 2;
}

}  // namespace
}  // namespace celvane

int main(int argc, char** argv) {
  using namespace celvane;
  while (argc > 2 && (std::string(argv[1]) == "--format" || std::string(argv[1]) == "--password")) {
    (std::string(argv[1]) == "--format" ? OutputFormatName() : ReadPassword()) = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 3) return Usage();
  const std::string cmd = argv[1];
  try {
    RegisterSpreadsheetFormats();
    if (cmd == "read" && argc == 3) return CmdRead(argv[2], false);
    if (cmd == "read" && argc == 4 && std::string(argv[3]) == "formulas") return CmdRead(argv[2], true);
    if (cmd == "write" && argc == 4) return CmdWrite(argv[2], argv[3], false);
    if (cmd == "write" && argc == 5 && std::string(argv[4]) == "formulas")
      return CmdWrite(argv[2], argv[3], true);
    if (cmd == "recalc" && argc == 4) return CmdRecalc(argv[2], argv[3]);
    if (cmd == "firstcalc" && argc == 3) return CmdFirstCalc(argv[2]);
    if (cmd == "enter" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "calc")))
      return CmdEnter(argv[2], argv[3], argc == 5);
    if (cmd == "sample" && argc == 4) return CmdSample(argv[2], argv[3]);
    if (cmd == "open") return CmdOpen(argv[2], {argv + 3, argv + argc});
    if (cmd == "lines" && argc == 6) return CmdLines(argv[2], {argv + 3, argv + argc});
    if (cmd == "decorate" && argc >= 5) return CmdDecorate(argv[2], argv[3], {argv + 4, argv + argc});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return Usage();
}
