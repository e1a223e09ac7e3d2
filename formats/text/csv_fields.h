#pragma once
// The CSV reader's first half: cutting the text into fields, converting them
// to UTF-8 and sorting out the ones whose type is plain to see. It touches no
// workbook, so on a large file it runs on a thread of its own while the
// reader's thread stores the fields of the batch before.
#include <cstdint>
#include <functional>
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

struct TsCSVField {
  uint32_t Row = 0;
  uint32_t Col = 0;
  size_t TextStart = 0;
  size_t TextLength = 0;
  double Number = 0;
  TsCSVFieldKind Kind = fkText;
};

struct TsCSVFieldBatch {
  std::vector<TsCSVField> Fields;
  std::string Texts;

  std::string_view Text(const TsCSVField& AField) const {
    return std::string_view(Texts).substr(AField.TextStart, AField.TextLength);
  }
  void Clear() {
    Fields.clear();
    Texts.clear();
  }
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
// AThreaded the parsing runs on a helper thread one batch ahead of AConsume
// (none is started on a one-core machine, or when the thread will not start).
// An exception on either side ends the read and reaches the caller, after the
// batches before it were consumed. Returns the first limit that was hit
// ("rows", "cells" or "columns") or nullptr.
const char* ReadCSVFields(TStream& AStream, const std::string& AEncoding, const TsCSVFieldRules& ARules,
                          const TsCSVReadLimits& ALimits, bool AThreaded,
                          const std::function<void(const TsCSVFieldBatch&)>& AConsume);

}  // namespace celvane
