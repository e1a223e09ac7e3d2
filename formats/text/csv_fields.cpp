#include "formats/text/csv_fields.h"

#include <algorithm>
#include <cstring>

#include "formats/text/dozcsv.h"
#include "model/dozNumFormat.h"
#include "runtime/FloatText.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

void SortOutField(TsCSVField& AField, std::string_view AText, const TsCSVFieldRules& ARules) {
  double number = 0;
  AField.Kind = ClassifyCSVText(AText, ARules, number);
  if (!AField.HasText()) AField.Number = number;
}

// Cuts the source into fields, batch by batch, and keeps count against the limits.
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

  // False once the source or a limit has ended the read; the batch may still hold fields then.
  bool Fill(TsCSVFieldBatch& ABatch) {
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
      if (!FConverter.IsIdentity() || (!FParser.CurrentCellIsASCII() && !IsValidUTF8(view))) {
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

 private:
  bool NoteLimit(const char* AWhat) {
    if (!FLimitHit) FLimitHit = AWhat;
    return false;
  }

  const TsCSVFieldRules& FRules;
  const TsCSVReadLimits FLimits;
  TCSVParser FParser;
  TsTextConverter FConverter;
  uint64_t FCount = 0;
  const char* FLimitHit = nullptr;
  std::string FText;
};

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

}  // namespace celvane
