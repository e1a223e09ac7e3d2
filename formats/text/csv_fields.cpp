#include "formats/text/csv_fields.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "formats/text/dozcsv.h"
#include "formats/text/textstrings.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/FloatText.h"
#include "runtime/Streams.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

void SortOutField(TsCSVField& AField, std::string_view AText, const TsCSVFieldRules& ARules) {
  double number = 0;
  AField.Kind = ClassifyCSVText(AText, ARules, number);
  if (!AField.HasText()) AField.Number = number;
}

// Cuts the source into fields, batch by batch, and keeps count against the
// limits. A part's cutter (SetPartEnd) stops at the first record that starts
// at the part's end or beyond, counts its rows from the part's first and
// leaves the rows and cells limits to whoever puts the parts together.
class TsFieldCutter {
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

  void SetPartEnd(uint64_t AEnd) {
    FPartEnd = AEnd;
    FLimits.MaxRows = UINT32_MAX;
    FLimits.MaxCells = UINT64_MAX;
  }

  // False once the source or a limit has ended the read; the batch may still hold fields then.
  bool Fill(TsCSVFieldBatch& ABatch) {
    while (!ABatch.Fields.full() && ABatch.Texts.size() < kCSVBatchTextBytes) {
      if (!FParser.ParseNextCell()) return false;
      const uint32_t row = FParser.CurrentRow();
      const uint32_t col = FParser.CurrentCol();
      if (col == 0 && FParser.RecordStart() >= FPartEnd) {
        FNextRecord = FParser.RecordStart();
        FNextRow = row;
        return false;
      }
      FLastRow = row;
      if (row >= FLimits.MaxRows) return NoteLimit("rows");
      if (FCount >= FLimits.MaxCells) return NoteLimit("cells");
      const std::string_view view = FParser.CurrentCellText();
      if (view.empty()) continue;
      if (col >= FLimits.MaxCols) {
        NoteLimit("columns");
        if (FPartEnd != UINT64_MAX) return false;
        continue;
      }
      // Valid UTF-8 needs no conversion, so it goes straight into the batch.
      std::string_view text = view;
      if (!FConverter.IsIdentity() || (!FParser.CurrentCellIsASCII() && !IsValidUTF8(view))) {
        if (FPartEnd != UINT64_MAX) return NoteLimit("encoding");
        FConverter.Convert(view, FText);
        text = FText;
      }
      if (text.empty()) continue;
      TsCSVField field;
      field.Row = row;
      field.Col = col;
      field.Kind = fkTyped;
      SortOutField(field, text, FRules);
      if (field.HasText()) field.Span = ABatch.Texts.Append(text);
      ABatch.Fields.push_back(field);
      ++FCount;
    }
    return true;
  }

  const char* LimitHit() const { return FLimitHit; }
  // A part's end: where the record after it starts (UINT64_MAX at the end of
  // the source) and that record's row; the last row a field was cut in.
  uint64_t NextRecord() const { return FNextRecord; }
  uint32_t NextRow() const { return FNextRow; }
  uint32_t LastRow() const { return FLastRow; }
  uint64_t Count() const { return FCount; }

 private:
  bool NoteLimit(const char* AWhat) {
    if (!FLimitHit) FLimitHit = AWhat;
    return false;
  }

  const TsCSVFieldRules& FRules;
  TsCSVReadLimits FLimits;
  TCSVParser FParser;
  TsTextConverter FConverter;
  uint64_t FCount = 0;
  const char* FLimitHit = nullptr;
  std::string FText;
  uint64_t FPartEnd = UINT64_MAX;
  uint64_t FNextRecord = UINT64_MAX;
  uint32_t FNextRow = 0;
  uint32_t FLastRow = 0;
};

// A text in memory read as a stream, without a copy.
class TsTextViewStream : public TStream {
 public:
  explicit TsTextViewStream(std::string_view AText) : FText(AText) {}
  int64_t Read(void* ABuffer, int64_t ACount) override {
    const size_t n = std::min(static_cast<size_t>(std::max<int64_t>(ACount, 0)), FText.size() - FPosition);
    std::memcpy(ABuffer, FText.data() + FPosition, n);
    FPosition += n;
    return static_cast<int64_t>(n);
  }
  int64_t Write(const void*, int64_t) override { throw EWriteError(rsStreamWriteError); }
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override {
    const int64_t base = AOrigin == soBeginning ? 0
                         : AOrigin == soCurrent ? int64_t(FPosition)
                                                : int64_t(FText.size());
    FPosition = static_cast<size_t>(std::clamp<int64_t>(base + AOffset, 0, int64_t(FText.size())));
    return static_cast<int64_t>(FPosition);
  }
  int64_t GetSize() override { return static_cast<int64_t>(FText.size()); }

 private:
  std::string_view FText;
  size_t FPosition = 0;
};

// The workers cut at most kPartsAhead parts beyond the one being stored, so
// the batches waiting stay a few megabytes.
constexpr size_t kPartsAhead = 8;

// Batches go round between the workers and the storing thread.
class TsBatchPool {
 public:
  std::unique_ptr<TsCSVFieldBatch> Take() {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      if (!FFree.empty()) {
        std::unique_ptr<TsCSVFieldBatch> batch = std::move(FFree.back());
        FFree.pop_back();
        batch->Clear();
        return batch;
      }
    }
    return std::make_unique<TsCSVFieldBatch>();
  }
  void GiveBack(std::vector<std::unique_ptr<TsCSVFieldBatch>>& ABatches) {
    const std::lock_guard<std::mutex> lock(FMutex);
    for (auto& batch : ABatches) FFree.push_back(std::move(batch));
    ABatches.clear();
  }

 private:
  std::mutex FMutex;
  std::vector<std::unique_ptr<TsCSVFieldBatch>> FFree;
};

// One part cut on its own, from a record's start on.
struct TsCSVPart {
  uint64_t Start = 0;
  uint64_t End = 0;
  std::vector<std::unique_ptr<TsCSVFieldBatch>> Batches;  // rows counted from the part's first
  uint64_t NextRecord = UINT64_MAX;  // where the record after the part starts; UINT64_MAX at the end
  uint32_t NextRow = 0;              // its row, counted from the part's first
  uint32_t LastRow = 0;
  uint64_t Count = 0;
  bool NeedsStream = false;  // a field that is no UTF-8 or beyond the last column
  std::exception_ptr Error;
  bool Ready = false;
};

void CutPart(std::string_view AText, const TsCSVFieldRules& ARules, const TsCSVReadLimits& ALimits,
             TsBatchPool& APool, TsCSVPart& APart) {
  try {
    TsTextViewStream source(AText.substr(APart.Start));
    TsFieldCutter cutter(source, "utf8", ARules, ALimits);
    cutter.SetPartEnd(APart.End - APart.Start);
    bool more = true;
    while (more) {
      std::unique_ptr<TsCSVFieldBatch> batch = APool.Take();
      more = cutter.Fill(*batch);
      if (!batch->Fields.empty()) APart.Batches.push_back(std::move(batch));
    }
    APart.NeedsStream = cutter.LimitHit() != nullptr;
    APart.NextRecord = cutter.NextRecord() == UINT64_MAX ? UINT64_MAX : APart.Start + cutter.NextRecord();
    APart.NextRow = cutter.NextRow();
    APart.LastRow = cutter.LastRow();
    APart.Count = cutter.Count();
  } catch (...) {
    APart.Error = std::current_exception();
  }
}

// The starts of the parts: the byte after the first line feed at or after
// each multiple of the part size. A start that lies inside a quoted field
// is found out when the part before it ends elsewhere.
std::vector<uint64_t> PartStarts(std::string_view AText, size_t APartSize) {
  std::vector<uint64_t> starts{0};
  for (size_t at = APartSize; at < AText.size(); at += APartSize) {
    if (at <= starts.back()) continue;
    const size_t lf = AText.find('\n', at);
    if (lf == std::string_view::npos || lf + 1 >= AText.size()) break;
    starts.push_back(lf + 1);
  }
  return starts;
}

}  // namespace

void TsCSVFieldList::push_back(const TsCSVField& AField) {
  Replace(FSize++, AField);
}

void TsCSVFieldList::Replace(size_t AIndex, const TsCSVField& AField) {
  FData[AIndex] = AField;
}

TsCSVTextList::TsCSVTextList()
    : FWords(new uint64_t[kCSVBatchTextBytes / sizeof(uint64_t)]),
      FCapacity(kCSVBatchTextBytes / sizeof(uint64_t)) {}

TsCSVTextSpan TsCSVTextList::Append(std::string_view AText) {
  const size_t start = size();
  // A batch's texts stay far below 4 GiB unless one field alone is that long.
  if (AText.size() > UINT32_MAX - start) throw ERoDadovediradReader(rsCSVFieldTooLong);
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
  char* to = reinterpret_cast<char*>(FWords.get() + FUsed);
  std::memcpy(to, AText.data(), AText.size());
  if (rest) std::memset(to + AText.size(), 0, sizeof(uint64_t) - rest);
  FUsed = need;
  return {static_cast<uint32_t>(start), static_cast<uint32_t>(AText.size())};
}

// Numbers first: most fields of a large file are numbers. The reader turns
// plain numbers off when a boolean text is one; a boolean text may be a plain
// word too, so the booleans come before the words.
TsCSVFieldKind ClassifyCSVText(std::string_view AText, const TsCSVFieldRules& ARules, double& ANumber) {
  if (!ARules.DetectContentType) return fkText;
  const TsPlainInputKind kind = ClassifyPlainInput(AText, ARules.Input, ANumber);
  if (kind == pikNumber) return fkNumber;
  bool value = false;
  if (IsBoolValue(AText, ARules.TrueText, ARules.FalseText, value)) {
    ANumber = value ? 1 : 0;
    return fkBool;
  }
  return kind == pikText ? fkText : fkTyped;
}

const char* ReadCSVFields(TStream& AStream, const std::string& AEncoding, const TsCSVFieldRules& ARules,
                          const TsCSVReadLimits& ALimits,
                          const std::function<void(const TsCSVFieldBatch&)>& AConsume) {
  TsFieldCutter cutter(AStream, AEncoding, ARules, ALimits);
  TsCSVFieldBatch batch;
  bool more = true;
  while (more) {
    batch.Clear();
    more = cutter.Fill(batch);
    if (!batch.Fields.empty()) AConsume(batch);
  }
  return cutter.LimitHit();
}

bool ReadCSVFieldsInParts(std::string_view AText, const TsCSVFieldRules& ARules,
                          const TsCSVReadLimits& ALimits, unsigned AThreads,
                          const std::function<void(const TsCSVFieldBatch&)>& AConsume, size_t APartSize) {
  const std::vector<uint64_t> starts = PartStarts(AText, std::max<size_t>(APartSize, 1));
  std::vector<TsCSVPart> parts(starts.size());
  for (size_t k = 0; k < parts.size(); ++k) {
    parts[k].Start = starts[k];
    parts[k].End = k + 1 < starts.size() ? starts[k + 1] : AText.size();
  }
  TsBatchPool pool;
  std::mutex mutex;
  std::condition_variable ready, room;
  size_t next = 0, stored = 0;
  bool stop = false;
  const auto work = [&] {
    for (;;) {
      size_t k;
      {
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [&] { return stop || next >= parts.size() || next < stored + kPartsAhead; });
        if (stop || next >= parts.size()) return;
        k = next++;
      }
      CutPart(AText, ARules, ALimits, pool, parts[k]);
      {
        const std::lock_guard<std::mutex> lock(mutex);
        parts[k].Ready = true;
      }
      ready.notify_all();
    }
  };
  std::vector<std::thread> workers;
  // The workers end before the parts go, also when storing raises.
  struct TJoin {
    std::vector<std::thread>& Workers;
    std::mutex& Mutex;
    std::condition_variable& Room;
    bool& Stop;
    ~TJoin() {
      {
        const std::lock_guard<std::mutex> lock(Mutex);
        Stop = true;
      }
      Room.notify_all();
      for (std::thread& t : Workers) t.join();
    }
  } join{workers, mutex, room, stop};
  for (unsigned i = 0; i < std::min<size_t>(AThreads, parts.size()); ++i) workers.emplace_back(work);

  // The parts in order, each from where the one before really ended: a part
  // whose start lay inside a field of the one before is cut again from there.
  uint64_t at = 0;
  uint64_t base = 0;
  uint64_t count = 0;
  for (size_t k = 0; k < parts.size() && at != UINT64_MAX; ++k) {
    TsCSVPart& part = parts[k];
    {
      std::unique_lock<std::mutex> lock(mutex);
      ready.wait(lock, [&] { return part.Ready; });
    }
    if (part.End > at) {
      if (part.Start != at) {
        pool.GiveBack(part.Batches);
        TsCSVPart again;
        again.Start = at;
        again.End = part.End;
        CutPart(AText, ARules, ALimits, pool, again);
        part.Batches = std::move(again.Batches);
        part.NextRecord = again.NextRecord;
        part.NextRow = again.NextRow;
        part.LastRow = again.LastRow;
        part.Count = again.Count;
        part.NeedsStream = again.NeedsStream;
        part.Error = again.Error;
      }
      if (part.Error) std::rethrow_exception(part.Error);
      // Beyond a limit only the stream's reading stops where a single read would.
      count += part.Count;
      if (part.NeedsStream || base + part.LastRow >= ALimits.MaxRows || count >= ALimits.MaxCells)
        return false;
      for (const auto& batch : part.Batches) {
        batch->RowBase = static_cast<uint32_t>(base);
        AConsume(*batch);
      }
      at = part.NextRecord;
      base += part.NextRow;
    }
    pool.GiveBack(part.Batches);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stored = k + 1;
    }
    room.notify_all();
  }
  return true;
}

}  // namespace celvane
