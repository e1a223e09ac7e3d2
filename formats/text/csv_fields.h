#pragma once
// The CSV reader's first half: cutting the text into fields, converting them
// to UTF-8 and sorting out the ones whose type is plain to see. It touches no
// workbook; the reader stores the fields a batch at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/worksheet_plaininput.h"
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

// Kept at 24 bytes: a batch's fields stay in the core's caches until stored.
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
  // Added to the fields' rows: a part's fields count their rows from its first.
  uint32_t RowBase = 0;

  // Empty for numbers and booleans.
  std::string_view Text(const TsCSVField& AField) const {
    return AField.HasText() ? Texts.View(AField.Span) : std::string_view();
  }
  void Clear() {
    Fields.clear();
    Texts.clear();
    RowBase = 0;
  }
};

// What decides a field's kind; fixed for a whole read.
struct TsCSVFieldRules {
  bool DetectContentType = true;
  // Which texts may skip the typed input (plain numbers and plain words).
  TsPlainInputRules Input;
  std::string TrueText;
  std::string FalseText;
};

// The kind of a non-empty UTF-8 cell text; ANumber gets a number's value or a boolean's 1 or 0.
TsCSVFieldKind ClassifyCSVText(std::string_view AText, const TsCSVFieldRules& ARules, double& ANumber);

struct TsCSVReadLimits {
  uint32_t MaxRows = 0;
  uint32_t MaxCols = 0;
  uint64_t MaxCells = 0;
};

// Reads the fields of AStream (encoded in AEncoding) and hands them to
// AConsume a batch at a time, in file order; empty fields are left out. An
// exception of the stream or of AConsume ends the read, after the batches
// before it were consumed. Returns the first limit that was hit ("rows",
// "cells" or "columns") or nullptr.
const char* ReadCSVFields(TStream& AStream, const std::string& AEncoding, const TsCSVFieldRules& ARules,
                          const TsCSVReadLimits& ALimits,
                          const std::function<void(const TsCSVFieldBatch&)>& AConsume);

// The fields of AText (UTF-8 without its byte-order mark: a whole file in
// memory), cut in parts of about APartSize bytes on AThreads helper threads and
// handed to AConsume in file order with the rows ReadCSVFields gives them.
// False, after AConsume may have seen some batches, when the text holds what
// only ReadCSVFields reads alike (a field that is no UTF-8, a limit reached):
// the caller starts over with that.
inline constexpr size_t kCSVPartSize = size_t{1} << 20;
// The CSV reader reads files from this size on in parts when it may use two processors or more.
inline constexpr int64_t kCSVPartsMinFileSize = int64_t{4} << 20;
bool ReadCSVFieldsInParts(std::string_view AText, const TsCSVFieldRules& ARules,
                          const TsCSVReadLimits& ALimits, unsigned AThreads,
                          const std::function<void(const TsCSVFieldBatch&)>& AConsume,
                          size_t APartSize = kCSVPartSize);

}  // namespace celvane
