#include "formats/text/dozcsv.h"
#include "formats/text/textstrings.h"
#include "model/dozCurrency.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/MappedFile.h"
#include "runtime/Processors.h"
#include "runtime/Streams.h"

namespace celvane {

namespace {

constexpr int64_t kSampleSize = 1000;
// Storing the cells takes longer than cutting and typing them: a few helpers
// keep up with it, more would only take processor time from it.
constexpr unsigned kMaxPartThreads = 3;

// The shortcuts of the typed input; plain numbers come before the booleans,
// so not when a boolean text is one.
TsPlainInputRules PlainInputRulesForCSV(const TsWorkbook& AWorkbook, char ADecimalSeparator) {
  TsPlainInputRules rules = PlainInputRules(AWorkbook, ADecimalSeparator);
  const TsCSVParams& csv = CSVParams();
  double number;
  for (const std::string* text : {&csv.TrueText, &csv.FalseText})
    if (TryPlainDecimalToFloat(*text, number, ADecimalSeparator)) rules.PlainNumbers = false;
  return rules;
}

// The parser reads the stream in blocks; a clipboard stream ends in a zero
// byte that is not part of the text.
class TsBoundedStream : public TStream {
 public:
  TsBoundedStream(TStream& ASource, int64_t ASize) : FSource(ASource), FSize(ASize) {}
  int64_t Read(void* ABuffer, int64_t ACount) override {
    const int64_t pos = FSource.Position();
    if (pos >= FSize) return 0;
    return FSource.Read(ABuffer, std::min(ACount, FSize - pos));
  }
  int64_t Write(const void*, int64_t) override { throw EWriteError(rsStreamWriteError); }
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override {
    if (AOrigin == soEnd) return FSource.Seek(FSize + AOffset, soBeginning);
    return FSource.Seek(AOffset, AOrigin);
  }
  int64_t GetSize() override { return FSize; }

 private:
  TStream& FSource;
  int64_t FSize;
};

// The size of a clipboard stream without the zeros that end it. In UTF-16 a
// zero byte is half of a character (the high byte of "A" in little-endian),
// so only whole zero units go, and an odd byte left over.
int64_t SizeWithoutTrailingZeros(TStream& AStream, int64_t ASize, bool AUTF16) {
  const auto zeroAt = [&](int64_t APos) {
    AStream.SetPosition(APos);
    return AStream.ReadByte() == 0;
  };
  if (!AUTF16) {
    while (ASize > 0 && zeroAt(ASize - 1)) --ASize;
    return ASize;
  }
  if (ASize % 2 == 1 && zeroAt(ASize - 1)) --ASize;
  while (ASize >= 2 && ASize % 2 == 0 && zeroAt(ASize - 1) && zeroAt(ASize - 2)) ASize -= 2;
  return ASize;
}

}  // namespace

unsigned CSVPartThreads(unsigned AProcessors) {
  return std::min(std::max(AProcessors, 1u) - 1, kMaxPartThreads);
}

TsCSVReader::TsCSVReader(TsWorkbook* AWorkbook)
    : TsCustomSpreadReader(AWorkbook), FPartThreads(CSVPartThreads(AffinityProcessorCount())) {
  FLimitations.MaxRowCount = static_cast<int32_t>(kCSVMaxRowCount);
  FLimitations.MaxColCount = static_cast<int32_t>(kCSVMaxColCount);
  FFormatSettings = CSVParams().FormatSettings;
  if (AWorkbook) ReplaceUnsetFormatSettings(FFormatSettings, AWorkbook->FormatSettings());
}

bool TsCSVReader::CheckFileFormat(TStream& AStream) {
  const TsFileContentKind kind = GetFileContentKind(AStream);
  return kind == fckText || (kind == fckBinary && IsUTF16EncodingName(CSVParams().Encoding));
}

void TsCSVReader::ReadFromFile(const std::string& AFileName, const std::string& APassword,
                               TsStreamParams AParams) {
  FWorksheetName = SheetNameFromFileName(AFileName);
  // The parser reads in blocks of its own, so the file needs no copy in memory first.
  TFileStream stream(AFileName, fmOpenRead | fmShareDenyNone);
  FReadInParts = !AParams.Contains(spClipboard) && ReadFileInParts(AFileName, stream);
  if (FReadInParts) return;
  ReadFromStream(stream, APassword, AParams);
}

// A large UTF-8 file is mapped and cut in parts on helper threads.
bool TsCSVReader::ReadFileInParts(const std::string& AFileName, TStream& AStream) {
  const int64_t size = AStream.Size();
  if (FPartThreads == 0 || size < kCSVPartsMinFileSize) return false;
  const TMappedFile file(AFileName);
  std::string_view text = file.Text();
  std::string fallback;
  const std::string encoding = ChooseEncoding(text.substr(0, kSampleSize), size, fallback);
  if (!TsTextConverter(encoding, "utf8").IsIdentity()) return false;
  const std::string bom = ByteOrderMark("utf8bom");
  if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
  AddSheet();
  bool read = false;
  ParseFields([&](const TsCSVFieldRules& ARules, const TsCSVReadLimits& ALimits,
                  const std::function<void(const TsCSVFieldBatch&)>& AConsume) {
    read = ReadCSVFieldsInParts(text, ARules, ALimits, FPartThreads, AConsume);
    return nullptr;
  });
  // What only one stream reads alike is read from the start again.
  if (!read) FWorksheet->Cells().Clear();
  return read;
}

std::string TsCSVReader::ChooseEncoding(std::string_view ASample, int64_t ASize, std::string& AFallback) {
  // A guess of UTF-8 from the start may fail further on.
  std::string encoding = CSVParams().Encoding;
  if (encoding.empty()) {
    encoding = GuessEncoding(ASample, ASize <= kSampleSize);
    if (encoding == "utf8" && ASize > kSampleSize) AFallback = kCSVEightBitEncoding;
  }
  if (encoding.empty()) encoding = "utf8";
  return encoding;
}

void TsCSVReader::AddSheet() {
  if (FWorksheet) return;
  std::string name = FWorksheetName.empty() ? std::string("Sheet1") : FWorksheetName;
  FWorksheet = FWorkbook->AddWorksheet(name, true);
}

void TsCSVReader::ReadFromStream(TStream& AStream, const std::string&, TsStreamParams AParams) {
  int64_t size = AStream.Size();
  AStream.SetPosition(0);
  std::string sample(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(size, 0), kSampleSize)), '\0');
  sample.resize(
      static_cast<size_t>(std::max<int64_t>(0, AStream.Read(sample.data(), int64_t(sample.size())))));

  std::string fallback;
  const std::string encoding = ChooseEncoding(sample, size, fallback);

  if (AParams.Contains(spClipboard))
    size = SizeWithoutTrailingZeros(AStream, size, IsUTF16EncodingName(encoding));
  TsBoundedStream source(AStream, size);

  AddSheet();

  try {
    TsUTF8ReadStream text(source, encoding, fallback);
    ParseStream(text);
  } catch (const ECSVNotUTF8&) {
    FWorksheet->Cells().Clear();
    TsUTF8ReadStream text(source, fallback);
    ParseStream(text);
  }
}

void TsCSVReader::ReadFromStrings(TStringList& AStrings, TsStreamParams AParams) {
  TMemoryStream stream(AStrings.Text());
  ReadFromStream(stream, "", AParams);
}

void TsCSVReader::ParseStream(TStream& AText) {
  ParseFields([&](const TsCSVFieldRules& ARules, const TsCSVReadLimits& ALimits,
                  const std::function<void(const TsCSVFieldBatch&)>& AConsume) {
    return ReadCSVFields(AText, "utf8", ARules, ALimits, AConsume);
  });
}

void TsCSVReader::ParseFields(const TsFieldSource& ASource) {
  const TsCSVParams& params = CSVParams();
  TsCSVFieldRules rules;
  rules.DetectContentType = params.DetectContentType;
  rules.Input = PlainInputRulesForCSV(*FWorkbook, FFormatSettings.DecimalSeparator);
  rules.TrueText = params.TrueText;
  rules.FalseText = params.FalseText;
  const TsCSVReadLimits limits{kCSVMaxRowCount, kCSVMaxColCount, kCSVMaxCellCount};
  FPlainLines = !FWorksheet->HasRowFormats() && !FWorksheet->HasColFormats();
  const char* limit = ASource(rules, limits, [&](const TsCSVFieldBatch& ABatch) {
    for (const TsCSVField& field : ABatch.Fields)
      ReadCellValue(field, ABatch.RowBase + field.Row, ABatch.Text(field));
  });
  FPlainLines = false;
  if (limit) FWorkbook->AddErrorMsgFmt(rsMoreThanASheetTakes, limit);
}

void TsCSVReader::ReadCellValue(const TsCSVField& AField, uint32_t ARow, std::string_view AText) {
  PCell cell = FPlainLines ? FWorksheet->AddCellWithFormat(ARow, AField.Col, 0)
                           : FWorksheet->AddCell(ARow, AField.Col);
  switch (AField.Kind) {
    case fkNumber:
      FWorksheet->WriteNumber(cell, AField.Number);
      return;
    case fkBool:
      FWorksheet->WriteBoolValue(cell, AField.Number != 0);
      return;
    case fkText:
      FWorksheet->WriteText(cell, AText);
      return;
    case fkTyped:
      FWorksheet->WriteCellValueAsStringWithSettings(cell, AText, FFormatSettings);
      return;
  }
}

}  // namespace celvane
