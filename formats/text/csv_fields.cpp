#include "formats/text/csv_fields.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "formats/text/dozcsv.h"
#include "model/dozNumFormat.h"
#include "runtime/FloatText.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// A store that does not bring the line into the cache.
void StreamWord(void* ATo, uint64_t AWord) {
#if defined(__x86_64__)
  _mm_stream_si64(static_cast<long long*>(ATo), static_cast<long long>(AWord));
#else
  std::memcpy(ATo, &AWord, sizeof(AWord));
#endif
}

// Without markup, entities and odd white space a text is stored as it is,
// unless the typed input would read it as a value. Text without a digit is no
// number, currency amount, fraction, date or time. Neither is text that starts
// with a letter and holds no currency symbol: numbers, fractions, dates and
// times all begin with a digit, a sign or the decimal separator.
bool IsPlainWord(std::string_view AText, const TsCSVFieldRules& ARules) {
  if (AText.empty() || AText.front() == '\'' || AText.front() == ' ' || AText.back() == ' ') return false;
  bool digits = false;
  char prev = 0;
  for (const char c : AText) {
    if (c == '<' || c == '&' || c == '\r' || c == '\n' || c == '\t' || (c == ' ' && prev == ' '))
      return false;
    digits |= c >= '0' && c <= '9';
    prev = c;
  }
  if (!digits) return true;
  const char first = AText.front();
  const char lower = static_cast<char>(first | 0x20);
  if (lower < 'a' || lower > 'z' || first == ARules.DecimalSeparator) return false;
  for (const std::string& symbol : ARules.CurrencySymbols)
    if (AText.find(symbol) != std::string_view::npos) return false;
  return true;
}

// A plain decimal number is all the typed input would make of it; other texts
// get the kind ClassifyCSVText finds.
void SortOutField(TsCSVField& AField, std::string_view AText, const TsCSVFieldRules& ARules) {
  double number = 0;
  if (ARules.PlainNumbers && TryPlainDecimalToFloat(AText, number, ARules.DecimalSeparator)) {
    AField.Kind = fkNumber;
  } else {
    AField.Kind = ClassifyCSVText(AText, ARules, number);
    if (AField.HasText()) return;
  }
  AField.Number = number;
}

void SortOutBatch(TsCSVFieldBatch& ABatch, const TsCSVFieldRules& ARules) {
  for (size_t i = 0; i < ABatch.Fields.size(); ++i) {
    TsCSVField field = ABatch.Fields[i];
    SortOutField(field, ABatch.Text(field), ARules);
    ABatch.Fields.Replace(i, field);
  }
}

// Each thread's busy data on cache lines of its own: the cutter changes its
// state with every byte, and sharing a line with what the reader's thread
// reads per field would make the two threads slower than one.
constexpr size_t kCacheLine = 64;

// Cuts the source into fields, batch by batch, and keeps count against the limits.
class alignas(kCacheLine) TsFieldCutter {
 public:
  TsFieldCutter(TStream& AStream, const std::string& AEncoding, const TsCSVFieldRules& ARules,
                const TsCSVReadLimits& ALimits)
      : FRules(ARules), FLimits(ALimits), FConverter(AEncoding, "utf8") {
    const TsCSVParams& params = CSVParams();
    FParser.SetDelimiter(params.Delimiter);
    FParser.SetLineEnding(LineEndingAsString(params.LineEnding));
    FParser.SetQuoteChar(params.QuoteChar);
    FParser.SetIgnoreOuterWhitespace(params.IgnoreOuterWhitespace);
    FParser.SetSource(&AStream);
  }

  // False once the source or a limit has ended the read; the batch may still hold fields then.
  // Without ASortOut every field keeps its text and is left fkTyped for SortOutBatch.
  bool Fill(TsCSVFieldBatch& ABatch, bool ASortOut) {
    while (!ABatch.Fields.full() && ABatch.Texts.size() < kCSVBatchTextBytes) {
      if (!FParser.ParseNextCell()) return false;
      const uint32_t row = FParser.CurrentRow();
      const uint32_t col = FParser.CurrentCol();
      if (row >= FLimits.MaxRows) return NoteLimit("rows");
      if (FCount >= FLimits.MaxCells) return NoteLimit("cells");
      const std::string_view view = FParser.CurrentCellText();
      if (view.empty()) continue;
      if (col >= FLimits.MaxCols) {
        NoteLimit("columns");
        continue;
      }
      // Valid UTF-8 needs no conversion, so it goes straight into the batch.
      std::string_view text = view;
      if (!FConverter.IsIdentity() || !IsValidUTF8(view)) {
        FConverter.Convert(view, FText);
        text = FText;
      }
      if (text.empty()) continue;
      TsCSVField field;
      field.Row = row;
      field.Col = col;
      field.Kind = fkTyped;
      if (ASortOut) SortOutField(field, text, FRules);
      if (field.HasText()) field.Span = ABatch.Texts.Append(text);
      ABatch.Fields.push_back(field);
      ++FCount;
    }
    return true;
  }

  const char* LimitHit() const { return FLimitHit; }

 private:
  bool NoteLimit(const char* AWhat) {
    if (!FLimitHit) FLimitHit = AWhat;
    return false;
  }

  const TsCSVFieldRules FRules;  // a copy: the reader's thread writes next to its own
  const TsCSVReadLimits FLimits;
  TCSVParser FParser;
  TsTextConverter FConverter;
  uint64_t FCount = 0;
  const char* FLimitHit = nullptr;
  std::string FText;
};

// Batches go round between the helper threads and the reader's thread: the
// cutter fills an empty batch, the sorter (when there is one) sorts out the
// kinds of the batch cut before, and the reader stores the one before that.
class alignas(kCacheLine) TsBatchPipe {
 public:
  TsBatchPipe(const TsCSVFieldRules& ARules, bool ASorterStage) : FRules(ARules), FSorterStage(ASorterStage) {
    for (TSlot& slot : FSlots) FEmpty.push_back(&slot.Batch);
  }
  // Decided before the cutter starts: a sorter that would not start leaves the
  // sorting out to the cutter.
  void DropSorterStage() { FSorterStage = false; }
  bool HasSorterStage() const { return FSorterStage; }

  // The cutter's side. nullptr once the reader has given up.
  TsCSVFieldBatch* TakeEmpty() {
    return Take(FEmpty, [] { return false; });
  }
  void PutCut(TsCSVFieldBatch* ABatch) { Put(FSorterStage ? FCut : FFull, ABatch); }
  void FinishCutting(std::exception_ptr AError) { Finish(AError, FCuttingDone); }

  // The sorter's side. nullptr once the reader has given up, or the cutter has
  // finished and every batch it cut was taken.
  TsCSVFieldBatch* TakeCut() {
    return Take(FCut, [this] { return FCuttingDone; });
  }
  void PutSorted(TsCSVFieldBatch* ABatch) { Put(FFull, ABatch); }
  void FinishSorting(std::exception_ptr AError) { Finish(AError, FSortingDone); }

  // The reader's side. nullptr once the helpers have finished and every full batch was taken.
  TsCSVFieldBatch* TakeFull() {
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [&] { return ReaderMayEnd() || !FFull.empty(); });
    if (FFull.empty()) return nullptr;
    TsCSVFieldBatch* batch = FFull.front();
    FFull.pop_front();
    return batch;
  }
  void PutEmpty(TsCSVFieldBatch* ABatch) { Put(FEmpty, ABatch); }
  // The reader gives up: the helpers end after the batch they are working on.
  void Stop() {
    const std::lock_guard lock(FLock);
    FStopped = true;
    FChanged.notify_all();
  }
  std::exception_ptr Error() {
    const std::lock_guard lock(FLock);
    return FError;
  }

  void Cut(TsFieldCutter& ACutter) {
    try {
      bool more = true;
      while (more) {
        TsCSVFieldBatch* batch = TakeEmpty();
        if (!batch) break;
        batch->Clear();
        more = ACutter.Fill(*batch, !FSorterStage);
        batch->Publish();
        PutCut(batch);
      }
      FinishCutting(nullptr);
    } catch (...) {
      FinishCutting(std::current_exception());
    }
  }

  void Sort() {
    try {
      while (TsCSVFieldBatch* batch = TakeCut()) {
        SortOutBatch(*batch, FRules);
        batch->Publish();
        PutSorted(batch);
      }
      FinishSorting(nullptr);
    } catch (...) {
      FinishSorting(std::current_exception());
    }
  }

 private:
  using TQueue = std::deque<TsCSVFieldBatch*>;
  struct alignas(kCacheLine) TSlot {
    TsCSVFieldBatch Batch;
  };

  template <typename TDone>
  TsCSVFieldBatch* Take(TQueue& AQueue, TDone ADone) {
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [&] { return FStopped || !AQueue.empty() || ADone(); });
    if (FStopped || AQueue.empty()) return nullptr;
    TsCSVFieldBatch* batch = AQueue.front();
    AQueue.pop_front();
    return batch;
  }
  void Put(TQueue& AQueue, TsCSVFieldBatch* ABatch) {
    const std::lock_guard lock(FLock);
    AQueue.push_back(ABatch);
    FChanged.notify_all();
  }
  // The first error wins: a sorter error after a cutter error is a consequence.
  void Finish(std::exception_ptr AError, bool& ADone) {
    const std::lock_guard lock(FLock);
    if (!FError) FError = AError;
    ADone = true;
    FChanged.notify_all();
  }
  bool ReaderMayEnd() const { return FSorterStage ? FSortingDone : FCuttingDone; }

  // One batch per stage and one to spare, so no stage waits for a slow neighbour's batch.
  std::array<TSlot, 4> FSlots;
  alignas(kCacheLine) const TsCSVFieldRules FRules;  // the sorter's own copy
  alignas(kCacheLine) std::mutex FLock;
  std::condition_variable FChanged;
  TQueue FEmpty;
  TQueue FCut;
  TQueue FFull;
  bool FSorterStage;
  bool FCuttingDone = false;
  bool FSortingDone = false;
  bool FStopped = false;
  std::exception_ptr FError;
};

// Starts the helper threads and stops and joins them on every way out of the reader's loop.
class TsHelperThreads {
 public:
  TsHelperThreads(TsBatchPipe& APipe, TsFieldCutter& ACutter) : FPipe(APipe) {
    try {
      if (APipe.HasSorterStage()) FSorter = std::thread([&APipe] { APipe.Sort(); });
    } catch (const std::system_error&) {
      APipe.DropSorterStage();
    }
    try {
      FCutter = std::thread([&APipe, &ACutter] { APipe.Cut(ACutter); });
    } catch (const std::system_error&) {
      // Without a cutting thread the read goes on in the reader's own.
      Join();
    }
  }
  ~TsHelperThreads() { Join(); }
  TsHelperThreads(const TsHelperThreads&) = delete;
  TsHelperThreads& operator=(const TsHelperThreads&) = delete;

  bool Running() const { return FCutter.joinable(); }
  void Join() {
    FPipe.Stop();
    if (FCutter.joinable()) FCutter.join();
    if (FSorter.joinable()) FSorter.join();
  }

 private:
  TsBatchPipe& FPipe;
  std::thread FCutter;
  std::thread FSorter;
};

}  // namespace

void TsCSVFieldList::push_back(const TsCSVField& AField) {
  Replace(FSize++, AField);
}

void TsCSVFieldList::Replace(size_t AIndex, const TsCSVField& AField) {
  static_assert(sizeof(TsCSVField) == 3 * sizeof(uint64_t) && std::is_trivially_copyable_v<TsCSVField>);
  uint64_t words[3];
  std::memcpy(words, &AField, sizeof(words));
  uint64_t* to = reinterpret_cast<uint64_t*>(FData.get() + AIndex);
  for (int i = 0; i < 3; ++i) StreamWord(to + i, words[i]);
}

TsCSVTextList::TsCSVTextList()
    : FWords(new uint64_t[kCSVBatchTextBytes / sizeof(uint64_t)]),
      FCapacity(kCSVBatchTextBytes / sizeof(uint64_t)) {}

TsCSVTextSpan TsCSVTextList::Append(std::string_view AText) {
  const size_t start = size();
  // A batch's texts stay far below 4 GiB unless one field alone is that long.
  if (AText.size() > UINT32_MAX - start)
    throw ERoDadovediradReader("A field of the file is too long for a cell.");
  const size_t full = AText.size() / sizeof(uint64_t);
  const size_t rest = AText.size() % sizeof(uint64_t);
  const size_t need = FUsed + full + (rest ? 1 : 0);
  if (need > FCapacity) {
    // Only a field longer than a batch's share of text gets here.
    const size_t capacity = std::max(need, 2 * FCapacity);
    std::unique_ptr<uint64_t[]> words(new uint64_t[capacity]);
    std::memcpy(words.get(), FWords.get(), size());
    FWords = std::move(words);
    FCapacity = capacity;
  }
  const char* from = AText.data();
  for (size_t i = 0; i < full; ++i, from += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, from, sizeof(word));
    StreamWord(FWords.get() + FUsed++, word);
  }
  if (rest) {
    uint64_t word = 0;
    std::memcpy(&word, from, rest);
    StreamWord(FWords.get() + FUsed++, word);
  }
  return {static_cast<uint32_t>(start), static_cast<uint32_t>(AText.size())};
}

void TsCSVFieldBatch::Publish() const {
#if defined(__x86_64__)
  _mm_sfence();
#endif
}

TsCSVFieldKind ClassifyCSVText(std::string_view AText, const TsCSVFieldRules& ARules, double& ANumber) {
  if (!ARules.DetectContentType) return fkText;
  bool value = false;
  if (IsBoolValue(AText, ARules.TrueText, ARules.FalseText, value)) {
    ANumber = value ? 1 : 0;
    return fkBool;
  }
  return ARules.PlainWords && IsPlainWord(AText, ARules) ? fkText : fkTyped;
}

const char* ReadCSVFields(TStream& AStream, const std::string& AEncoding, const TsCSVFieldRules& ARules,
                          const TsCSVReadLimits& ALimits, unsigned AHelperThreads,
                          const std::function<void(const TsCSVFieldBatch&)>& AConsume) {
  const auto cutter = std::make_unique<TsFieldCutter>(AStream, AEncoding, ARules, ALimits);
  if (AHelperThreads > 0) {
    const auto pipe = std::make_unique<TsBatchPipe>(ARules, AHelperThreads > 1);
    TsHelperThreads threads(*pipe, *cutter);
    if (threads.Running()) {
      while (TsCSVFieldBatch* batch = pipe->TakeFull()) {
        if (!batch->Fields.empty()) AConsume(*batch);
        pipe->PutEmpty(batch);
      }
      threads.Join();
      if (const std::exception_ptr error = pipe->Error()) std::rethrow_exception(error);
      return cutter->LimitHit();
    }
  }
  TsCSVFieldBatch batch;
  bool more = true;
  while (more) {
    batch.Clear();
    more = cutter->Fill(batch, true);
    if (!batch.Fields.empty()) AConsume(batch);
  }
  return cutter->LimitHit();
}

unsigned CSVHelperThreadsFor(int64_t ASize) {
  const unsigned cores = std::thread::hardware_concurrency();
  if (ASize < kCSVThreadedReadSize || cores < 2) return 0;
  return cores >= 4 ? 2 : 1;
}

}  // namespace celvane
