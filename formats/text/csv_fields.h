#pragma once
// The CSV reader's first half: cutting the text into fields, converting them
// to UTF-8 and sorting out the ones whose type is plain to see. It touches no
// workbook, so on a large file it runs on threads of its own while the
// reader's thread stores the fields of the batches before.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Streams.h"

namespace celvane {

enum TsCSVFieldKind : uint8_t {
  fkNumber,  // a plain decimal number, already converted
  fkBool,    // the true or false text; Number holds 1 or 0
  fkText,    // stored as it is
  fkTyped    // needs the worksheet's typed input
};

// Where a field's text lies in its batch's texts.
struct TsCSVTextSpan {
  uint32_t Start;
  uint32_t Length;
};

// Kept at 24 bytes: the reader's thread reads every field the cutting thread
// wrote, and moving them between cores can cost more than cutting them.
struct TsCSVField {
  uint32_t Row = 0;
  uint32_t Col = 0;
  union {
    double Number = 0;   // fkNumber and fkBool
    TsCSVTextSpan Span;  // fkText and fkTyped
  };
  TsCSVFieldKind Kind = fkText;

  bool HasText() const { return Kind == fkText || Kind == fkTyped; }
};

inline constexpr size_t kCSVBatchFields = 4096;
inline constexpr size_t kCSVBatchTextBytes = size_t{256} << 10;

// A batch's fields and texts live in blocks the cutting thread writes once and
// the reader's thread reads once, so the writes bypass the cache: written
// normally, every line would first be fetched back from the core that read it
// last, and on many machines that costs more than the cutting itself.
class TsCSVFieldList {
 public:
  TsCSVFieldList() : FData(new TsCSVField[kCSVBatchFields]) {}
  const TsCSVField* begin() const { return FData.get(); }
  const TsCSVField* end() const { return FData.get() + FSize; }
  const TsCSVField& operator[](size_t AIndex) const { return FData[AIndex]; }
  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  bool full() const { return FSize == kCSVBatchFields; }
  void clear() { FSize = 0; }
  void push_back(const TsCSVField& AField);
  void Replace(size_t AIndex, const TsCSVField& AField);

 private:
  std::unique_ptr<TsCSVField[]> FData;
  size_t FSize = 0;
};

// Each text starts on an eight-byte boundary.
class TsCSVTextList {
 public:
  TsCSVTextList();
  std::string_view View(const TsCSVTextSpan& ASpan) const {
    return {reinterpret_cast<const char*>(FWords.get()) + ASpan.Start, ASpan.Length};
  }
  // Bytes taken, the padding included.
  size_t size() const { return FUsed * sizeof(uint64_t); }
  void clear() { FUsed = 0; }
  TsCSVTextSpan Append(std::string_view AText);

 private:
  std::unique_ptr<uint64_t[]> FWords;
  size_t FCapacity;  // in words
  size_t FUsed = 0;
};

struct TsCSVFieldBatch {
  TsCSVFieldList Fields;
  TsCSVTextList Texts;

  // Empty for numbers and booleans.
  std::string_view Text(const TsCSVField& AField) const {
    return AField.HasText() ? Texts.View(AField.Span) : std::string_view();
  }
  void Clear() {
    Fields.clear();
    Texts.clear();
  }
  // Makes what was written visible to other threads; called before the batch is handed on.
  void Publish() const;
};

// What decides a field's kind; fixed for a whole read.
struct TsCSVFieldRules {
  char DecimalSeparator = '.';
  bool DetectContentType = true;
  // Plain numbers and plain words may skip the typed input: nothing in the
  // workbook's settings would make them anything else.
  bool PlainNumbers = false;
  bool PlainWords = false;
  std::string TrueText;
  std::string FalseText;
  // The registered currency symbols: a text holding one may be an amount.
  std::vector<std::string> CurrencySymbols;
};

// The kind of a non-empty UTF-8 cell text; ANumber gets a boolean's 1 or 0.
TsCSVFieldKind ClassifyCSVText(std::string_view AText, const TsCSVFieldRules& ARules, double& ANumber);

struct TsCSVReadLimits {
  uint32_t MaxRows = 0;
  uint32_t MaxCols = 0;
  uint64_t MaxCells = 0;
};

// Reads the fields of AStream (encoded in AEncoding) and hands them to
// AConsume a batch at a time, in file order; empty fields are left out. With
// one helper thread the fields are cut and sorted out on it, one batch ahead of
// AConsume; with two, one cuts and the other sorts out (when a thread will not
// start, its work goes to the thread before it). An exception on any side ends
// the read and reaches the caller, after the batches before it were consumed.
// Returns the first limit that was hit ("rows", "cells" or "columns") or nullptr.
const char* ReadCSVFields(TStream& AStream, const std::string& AEncoding, const TsCSVFieldRules& ARules,
                          const TsCSVReadLimits& ALimits, unsigned AHelperThreads,
                          const std::function<void(const TsCSVFieldBatch&)>& AConsume);

// From this size on a read pays for helper threads.
inline constexpr int64_t kCSVThreadedReadSize = int64_t{1} << 20;

// The helper threads for a read of ASize bytes on this machine: none for small
// inputs or a single core, one on two or three cores, two from four on.
unsigned CSVHelperThreadsFor(int64_t ASize);

}  // namespace celvane
