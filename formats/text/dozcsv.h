#pragma once
// Delimited text files and the "CSV" clipboard format: one worksheet per file,
// every setting taken from the process-wide CSVParams().
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/text/csv_fields.h"
#include "formats/text/dozCsvDocument.h"
#include "model/dozReaderWriter.h"
#include "model/roDadovedirad.h"
#include "runtime/TextEncoding.h"

namespace celvane {

enum TsCSVLineEnding : uint8_t { leSystem, leCRLF, leCR, leLF };

// leSystem is this platform's LF; an ordinal outside the enumeration counts as leSystem.
std::string LineEndingAsString(int32_t ALineEnding);

// A hostile file must not grow the sheet without bound: past these the reader
// stops taking cells and says so in the workbook's error log.
constexpr uint32_t kCSVMaxRowCount = 1048576;
constexpr uint32_t kCSVMaxColCount = 16384;
constexpr uint64_t kCSVMaxCellCount = uint64_t(1) << 25;

// ------------------------------------------------------------ text encodings

// "utf8", "utf8bom", "ucs2le", "ucs2be", "cp1252", "iso88591", or any name the
// C library's converter knows. Letter case, "-" and "_" do not matter.
bool IsUTF8EncodingName(std::string_view AEncoding);
bool IsUTF8BOMEncodingName(std::string_view AEncoding);
bool IsUTF16EncodingName(std::string_view AEncoding);

// The encoding of a file that starts with ASample: a byte-order mark, a
// "{%encoding name}" directive, valid UTF-8, else ISO-8859-1. Unless the
// sample is the whole file, a sequence cut off at its end counts as valid.
std::string GuessEncoding(std::string_view ASample, bool AWholeFile = true);

// The 8-bit encoding of a text that is not UTF-8 and names none.
inline constexpr const char* kCSVEightBitEncoding = "iso88591";

// Raised by a TsUTF8ReadStream whose UTF-8 was only guessed, when the text
// proves not to be UTF-8 after UTF-8 beyond ASCII was read from it: the text
// must be read again from its start in the 8-bit encoding.
class ECSVNotUTF8 : public EConvertError {
  using EConvertError::EConvertError;
};

// A text in AEncoding read as UTF-8 without its byte-order mark, converted as
// it is read, for the parser, which cuts single bytes. With AFallback the
// UTF-8 is a guess from the text's start: a text that turns out not to be
// UTF-8 is read in AFallback from there on when all before was ASCII, and
// raises ECSVNotUTF8 otherwise. Only the start (Seek to 0) and the position can
// be sought; the size is the source's, as the converted size is not known ahead.
class TsUTF8ReadStream : public TStream {
 public:
  TsUTF8ReadStream(TStream& ASource, const std::string& AEncoding, const std::string& AFallback = {});
  ~TsUTF8ReadStream() override;

  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t GetSize() override { return FSource.Size(); }

 private:
  void Restart();
  bool Refill();
  void DecodeGuessedUTF8();
  void NoteHandedOut(std::string_view AText);

  TStream& FSource;
  const std::string FEncoding;
  const std::string FFallback;
  std::unique_ptr<TsTextConverter> FConverter;  // identity for UTF-8, which is checked and passed on
  bool FGuessed = false;                        // the UTF-8 is a guess that may still fail
  bool FAtStart = true;                         // the byte-order mark is still to be looked for
  bool FSourceEnded = false;
  bool FBeyondASCII = false;  // UTF-8 beyond ASCII was handed out
  std::string FRaw;           // read, not yet decoded
  std::string FOut;           // decoded, not yet handed out
  size_t FOutPos = 0;
  int64_t FPosition = 0;
};

// Takes UTF-8 and writes it to ATarget in AEncoding, after the encoding's
// byte-order mark. Finish writes what a character cut between two writes left.
class TsEncodingWriteStream : public TStream {
 public:
  TsEncodingWriteStream(TStream& ATarget, const std::string& AEncoding);

  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  void Finish();

 private:
  TStream& FTarget;
  TsTextConverter FConverter;
  std::string FPending;
  std::string FOut;
  int64_t FPosition = 0;
};

// ------------------------------------------------------------ reader and writer

// The helper threads that cut a large file's parts when the process may run
// on AProcessors processors: one fewer, at most three; none on one processor,
// where the file is read as one stream.
unsigned CSVPartThreads(unsigned AProcessors);

class TsCSVReader : public TsCustomSpreadReader {
 public:
  explicit TsCSVReader(TsWorkbook* AWorkbook);

  // Text only: a ZIP package, a compound document or other binary data would
  // open as garbage cells (zero bytes are text only in a UTF-16 encoding).
  static bool CheckFileFormat(TStream& AStream);

  void ReadFromFile(const std::string& AFileName, const std::string& APassword,
                    TsStreamParams AParams) override;
  void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) override;
  void ReadFromStrings(TStringList& AStrings, TsStreamParams AParams) override;

  // The helpers of a file read in parts; 0 reads every file as one stream.
  // CSVPartThreads of the processors the process may use, unless set.
  void SetPartThreads(unsigned AThreads) { FPartThreads = AThreads; }
  // Whether the last file was read in parts.
  bool ReadInParts() const { return FReadInParts; }

  void ReadBlank(TStream&) override {}
  void ReadBool(TStream&) override {}
  void ReadFormula(TStream&) override {}
  void ReadLabel(TStream&) override {}
  void ReadNumber(TStream&) override {}

 protected:
  // Stores one non-empty field, whose kind the field reading has found.
  void ReadCellValue(const TsCSVField& AField, uint32_t ARow, std::string_view AText);

  std::string FWorksheetName = "Sheet1";
  TFormatSettings FFormatSettings;

 private:
  // Hands the field batches of a text to its consumer; returns the limit hit or nullptr.
  using TsFieldSource = std::function<const char*(const TsCSVFieldRules&, const TsCSVReadLimits&,
                                                  const std::function<void(const TsCSVFieldBatch&)>&)>;

  // Reads the fields of a UTF-8 text.
  void ParseStream(TStream& AText);
  void ParseFields(const TsFieldSource& ASource);
  bool ReadFileInParts(const std::string& AFileName, TStream& AStream);
  static std::string ChooseEncoding(std::string_view ASample, int64_t ASize, std::string& AFallback);
  void AddSheet();

  unsigned FPartThreads;
  bool FReadInParts = false;
  // Set while a text is read into a sheet whose rows and columns have no
  // formats: its new cells take the default format without looking them up.
  bool FPlainLines = false;
};

class TsCSVWriter : public TsCustomSpreadWriter {
 public:
  explicit TsCSVWriter(TsWorkbook* AWorkbook);
  ~TsCSVWriter() override;

  void WriteToStream(TStream& AStream, TsStreamParams AParams) override;
  void WriteToStrings(TStringList& AStrings, TsStreamParams AParams) override;
  // Rows go to the file as they are made: a save takes the builder's buffer, not the whole text.
  bool WritesInLargePieces() const override { return true; }

 protected:
  void WriteBlank(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteBool(TStream& AStream, uint32_t ARow, uint32_t ACol, bool AValue, PCell ACell) override;
  void WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;
  // A field of its own keeps the row's columns in place; it holds the error's name.
  void WriteError(TStream& AStream, uint32_t ARow, uint32_t ACol, TsErrorValue AValue, PCell ACell) override;
  void WriteFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                  PCell ACell) override;
  void WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;

  void WriteSheet(TStream& AStream, TsWorksheet* AWorksheet);

  std::unique_ptr<TCSVBuilder> FCSVBuilder;
  std::string FEncoding;
  TFormatSettings FFormatSettings;
  bool FClipboardMode = false;

 private:
  void WriteCells(TStream& AStream, TsWorksheet* AWorksheet);
  void WriteField(TStream& AStream, PCell ACell);
  // Set for one WriteSheet: numbers without a NumberFormat, and the last cell
  // format asked whether its numbers read as FloatToStr's text.
  bool FGeneralNumbers = false;
  int32_t FPlainFormatIndex = -1;  // the format FPlainFormat is known for; -1 for none yet
  bool FPlainFormat = false;
  // No number text of FloatToStrChars asks for quotes with this delimiter and quote character.
  bool FPlainNumberTexts = false;
};

// Resets CSVParams().FormatSettings to "every entry unset" and registers the
// format; the returned id is also kept for CSVFormatID().
TsSpreadFormatID RegisterCSVFormat();
TsSpreadFormatID CSVFormatID();

}  // namespace celvane
