#pragma once
// The frame of every file format: reader and writer bases with the shared cell
// loop, limits and password checks, the chart part bases, and the process-wide
// registry through which formats plug in and are found by id, content or extension.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/dozTypes.h"
#include "runtime/StringList.h"
#include "runtime/Variant.h"

namespace celvane {

enum TsFormulaDialect : uint8_t;

class TStream;
class TsCells;
class TsCellFormatList;
class TsFont;

struct TsSpreadsheetFormatLimitations {
  int32_t MaxRowCount = 65536;
  int32_t MaxColCount = 256;
  int32_t MaxPaletteSize = 2147483647;
  int32_t MaxSheetNameLength = 2147483647;
  int32_t MaxCharsInTextCell = 0;  // 0: not limited
};

// A reader that needs a password it was not given, or was given a wrong one;
// detection passes it on instead of trying the next format.
class ERoDadovediradPasswordError : public ERoDadovediradReader {
  using ERoDadovediradReader::ERoDadovediradReader;
};

// The file to read does not exist (or is no regular file).
class ERoDadovediradFileNotFound : public ERoDadovediradReader {
  using ERoDadovediradReader::ERoDadovediradReader;
};

// A worksheet name from a file name for the formats that name their one sheet
// after the file: the characters a sheet name cannot hold become "_", so that
// "report[1].csv" still opens.
std::string SheetNameFromFileName(const std::string& AFileName);
// Whether AName is the one sheet's name that the workbook took from its file's name, which the
// user never chose as a sheet name.
bool IsSheetNamedAfterFile(const TsWorkbook& AWorkbook, const std::string& AName);

// AName made a name a sheet can take: the characters a sheet name cannot hold
// become "_", an empty name "Sheet" and AIndex + 1, a name past AMaxLength
// characters is cut there, and a name ATaken reports in use gets the first
// number after it that makes it free, within AMaxLength. The readers and the
// writers that cannot hold every name repair them by this one rule.
std::string RepairedSheetName(std::string_view AName, int32_t AIndex, int32_t AMaxLength,
                              const std::function<bool(std::string_view)>& ATaken);

class TsBasicSpreadReaderWriter {
 public:
  explicit TsBasicSpreadReaderWriter(TsWorkbook* AWorkbook);
  virtual ~TsBasicSpreadReaderWriter() = default;
  TsBasicSpreadReaderWriter(const TsBasicSpreadReaderWriter&) = delete;
  TsBasicSpreadReaderWriter& operator=(const TsBasicSpreadReaderWriter&) = delete;

  TsWorkbook* Workbook() const { return FWorkbook; }
  TsWorksheet* Worksheet() const { return FWorksheet; }
  TsSpreadsheetFormatLimitations Limitations() const { return FLimitations; }

 protected:
  TsWorkbook* FWorkbook;
  TsWorksheet* FWorksheet = nullptr;
  TsSpreadsheetFormatLimitations FLimitations;
};

class TsBasicSpreadReader : public TsBasicSpreadReaderWriter {
 public:
  using TsBasicSpreadReaderWriter::TsBasicSpreadReaderWriter;

  virtual void ReadFromFile(const std::string& AFileName, const std::string& APassword,
                            TsStreamParams AParams) = 0;
  virtual void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) = 0;
  virtual void ReadFromStrings(TStringList& AStrings, TsStreamParams AParams) = 0;
  virtual void CheckPassword(TStream& AStream, std::string& APassword);
  virtual bool IsEncrypted(TStream& AStream);
  virtual bool SupportsDecryption();
};

class TsBasicSpreadWriter : public TsBasicSpreadReaderWriter {
 public:
  using TsBasicSpreadReaderWriter::TsBasicSpreadReaderWriter;

  virtual void CheckLimitations();
  virtual void WriteToFile(const std::string& AFileName, bool AOverwriteExisting, TsStreamParams AParams) = 0;
  virtual void WriteToStream(TStream& AStream, TsStreamParams AParams) = 0;
  virtual void WriteToStrings(TStringList& AStrings, TsStreamParams AParams) = 0;

 protected:
  // The last column that a cell of the workbook lies in (0 for none).
  uint32_t LastCellCol() const;
};

// Up to ACount bytes from the start of the stream (fewer when it is shorter),
// for the content checks; the stream position is left as it was.
std::string ReadStreamHead(TStream& AStream, size_t ACount);
// A text's start without its UTF-8 byte-order mark and leading blank lines.
std::string_view SkipTextLead(std::string_view AHead);

// The registry creates readers and writers through SpreadReaderClass<T>() and
// SpreadWriterClass<T>(), which also run AddBuiltinNumFormats: a constructor
// cannot reach the derived class's override.
class TsCustomSpreadReader : public TsBasicSpreadReader {
 public:
  explicit TsCustomSpreadReader(TsWorkbook* AWorkbook);
  ~TsCustomSpreadReader() override;

  // Called on the class during detection. Formats hide it with their own.
  static bool CheckFileFormat(TStream& AStream);
  // Whether an accepting CheckFileFormat identifies the file as this format's
  // (a signature, a known root element), not only as some text: a file so
  // identified is read by the formats that identify it and by no other.
  static constexpr bool kContentIdentifies = false;
  static bool CheckFileContents(TStream& AStream);

  void ReadFromFile(const std::string& AFileName, const std::string& APassword,
                    TsStreamParams AParams) override;
  // Text formats: the whole stream as lines, handed to ReadFromStrings.
  void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) override;
  void ReadFromStrings(TStringList& AStrings, TsStreamParams AParams) override;

  virtual void AddBuiltinNumFormats() {}
  virtual void ReadBlank(TStream& AStream) = 0;
  virtual void ReadBool(TStream& AStream) = 0;
  virtual void ReadFormula(TStream& AStream) = 0;
  virtual void ReadLabel(TStream& AStream) = 0;
  virtual void ReadNumber(TStream& AStream) = 0;

  // A new sheet of the name the file gives it, repaired by RepairedSheetName
  // within the format's limit where the model cannot take it or it is in use
  // already; the log says how the sheet is named then.
  TsWorksheet* AddWorksheetOfFile(std::string_view AName);

  // Clean-ups a format runs after a sheet is complete.
  void UnifyColWidths(TsWorksheet* AWorksheet);
  void UnifyRowHeights(TsWorksheet* AWorksheet);

 protected:
  std::unique_ptr<TsCellFormatList> FCellFormatList;  // made by the format when it needs one
  std::vector<std::unique_ptr<TsFont>> FFontList;     // null entries allowed
  TCell FVirtualCell;
  bool FIsVirtualMode = false;
  TStringList FNumFormatList;
};

class TsCustomSpreadWriter : public TsBasicSpreadWriter {
 public:
  explicit TsCustomSpreadWriter(TsWorkbook* AWorkbook);
  ~TsCustomSpreadWriter() override;

  // Writes into a private temporary file beside AFileName and renames it into
  // place only when the whole workbook is written.
  void WriteToFile(const std::string& AFileName, bool AOverwriteExisting, TsStreamParams AParams) override;
  // Text formats: WriteToStrings, saved to the stream as lines.
  void WriteToStream(TStream& AStream, TsStreamParams AParams) override;
  void WriteToStrings(TStringList& AStrings, TsStreamParams AParams) override;

  virtual void AddBuiltinNumFormats() {}
  // A writer that gathers its output itself and hands the stream large
  // pieces writes straight into the file: a copy in memory would only cost.
  virtual bool WritesInLargePieces() const { return false; }
  virtual void GetSheetDimensions(TsWorksheet* AWorksheet, uint32_t& AFirstRow, uint32_t& ALastRow,
                                  uint32_t& AFirstCol, uint32_t& ALastCol);
  virtual void ListAllNumFormats();
  virtual void WriteCellToStream(TStream& AStream, PCell ACell);
  virtual void WriteBlank(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) = 0;
  virtual void WriteBool(TStream& AStream, uint32_t ARow, uint32_t ACol, bool AValue, PCell ACell) = 0;
  virtual void WriteComment(TStream& AStream, PCell ACell);
  virtual void WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) = 0;
  virtual void WriteError(TStream& AStream, uint32_t ARow, uint32_t ACol, TsErrorValue AValue,
                          PCell ACell) = 0;
  virtual void WriteFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell);
  virtual void WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                          PCell ACell) = 0;
  virtual void WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) = 0;

  int32_t FindNumFormatInList(std::string_view AFormatStr) const;
  void WriteCellsToStream(TStream& AStream, const TsCells& ACells);
  // The writer of the cell's content type, cctFormula (a formula not yet
  // calculated) to WriteFormula; the formula flag is not looked at.
  void WriteCellByContentType(TStream& AStream, PCell ACell);
  // A cell whose formula is kept as a file's text (see TsFormula::Kept) gets
  // its value written instead, with one line in the log for the save, unless
  // the writer writes the text's dialect as it stands (AWritten) or takes the
  // text carried into its dialect ACarriedTo, and the formula uses no name that
  // the workbook lacks; then AText (when given) receives the text to write.
  // False for any cell that is not written here.
  bool WriteKeptFormulaAsValue(TStream& AStream, PCell ACell,
                               std::initializer_list<TsFormulaDialect> AWritten,
                               std::optional<TsFormulaDialect> ACarriedTo = std::nullopt,
                               std::string* AText = nullptr);
  // Whether the cell's kept formula had no value in its file (its cell shows
  // #NAME? for want of one): a save writes the formula without a value. The
  // cells these read are those of the sheet being written (FWorksheet).
  bool HasNoStoredValue(const TCell* ACell) const;
  // A cell of a sheet in virtual mode: asks the sheet's OnWriteCellData for (ARow, ACol) and
  // fills ACell from the answer, the style cell's format and the value's content (a null,
  // empty or unknown value makes an empty cell). Returns the value; AHasStyle says whether a
  // style cell was given, so that the caller can leave out cells with neither.
  TVariant FetchVirtualCell(TsWorksheet* AWorksheet, uint32_t ARow, uint32_t ACol, TCell& ACell,
                            bool& AHasStyle);

 protected:
  TStringList FNumFormatList;
};

class TsBasicSpreadChartReader {
 public:
  explicit TsBasicSpreadChartReader(TsBasicSpreadReader* AReader) : FReader(AReader) {}
  virtual ~TsBasicSpreadChartReader() = default;
  TsBasicSpreadChartReader(const TsBasicSpreadChartReader&) = delete;
  TsBasicSpreadChartReader& operator=(const TsBasicSpreadChartReader&) = delete;
  TsBasicSpreadReader* Reader() const { return FReader; }

 protected:
  TsBasicSpreadReader* FReader;
};

class TsBasicSpreadChartWriter {
 public:
  explicit TsBasicSpreadChartWriter(TsBasicSpreadWriter* AWriter) : FWriter(AWriter) {}
  virtual ~TsBasicSpreadChartWriter() = default;
  TsBasicSpreadChartWriter(const TsBasicSpreadChartWriter&) = delete;
  TsBasicSpreadChartWriter& operator=(const TsBasicSpreadChartWriter&) = delete;
  TsBasicSpreadWriter* Writer() const { return FWriter; }

  virtual void CreateStreams() = 0;
  virtual void DestroyStreams() = 0;
  virtual void ResetStreams() = 0;
  virtual void WriteCharts() = 0;

 protected:
  TsBasicSpreadWriter* FWriter;
};

// ---------------------------------------------------------------- class references

struct TsSpreadReaderClass {
  std::unique_ptr<TsCustomSpreadReader> (*Create)(TsWorkbook* AWorkbook) = nullptr;
  bool (*CheckFileFormat)(TStream& AStream) = nullptr;
  bool ContentIdentifies = false;
  explicit operator bool() const { return Create != nullptr; }
};

struct TsSpreadWriterClass {
  std::unique_ptr<TsCustomSpreadWriter> (*Create)(TsWorkbook* AWorkbook) = nullptr;
  explicit operator bool() const { return Create != nullptr; }
};

template <typename T>
TsSpreadReaderClass SpreadReaderClass() {
  return {[](TsWorkbook* AWorkbook) -> std::unique_ptr<TsCustomSpreadReader> {
            auto reader = std::make_unique<T>(AWorkbook);
            reader->AddBuiltinNumFormats();
            return reader;
          },
          &T::CheckFileFormat, T::kContentIdentifies};
}

template <typename T>
TsSpreadWriterClass SpreadWriterClass() {
  return {[](TsWorkbook* AWorkbook) -> std::unique_ptr<TsCustomSpreadWriter> {
    auto writer = std::make_unique<T>(AWorkbook);
    writer->AddBuiltinNumFormats();
    return writer;
  }};
}

// ---------------------------------------------------------------- format registry

class TsSpreadFormatData {
 public:
  TsSpreadFormatData(TsSpreadFormatID AFormatID, TsSpreadReaderClass AReaderClass,
                     TsSpreadWriterClass AWriterClass, std::string AFormatName, std::string ATechnicalName,
                     std::vector<std::string> AFileExtensions);

  TsSpreadFormatID FormatID() const { return FFormatID; }
  void SetFormatID(TsSpreadFormatID AValue) { FFormatID = AValue; }
  const std::string& FormatName() const { return FFormatName; }
  const std::string& TechnicalName() const { return FTechnicalName; }
  TsSpreadReaderClass ReaderClass() const { return FReaderClass; }
  TsSpreadWriterClass WriterClass() const { return FWriterClass; }
  bool HasAccess(TsSpreadFileAccess AFileAccess) const;

  // Empty text outside the list.
  std::string GetFileExtension(int32_t AIndex) const;
  int32_t GetFileExtensionCount() const { return static_cast<int32_t>(FFileExtensions.size()); }
  void BuildFileFilterMask(std::string& AMask, char ASeparator) const;

 private:
  TsSpreadFormatID FFormatID;
  TsSpreadReaderClass FReaderClass;
  TsSpreadWriterClass FWriterClass;
  std::string FFormatName;
  std::string FTechnicalName;
  std::vector<std::string> FFileExtensions;
};

class TsSpreadFormatRegistry {
 public:
  TsSpreadFormatRegistry() = default;
  TsSpreadFormatRegistry(const TsSpreadFormatRegistry&) = delete;
  TsSpreadFormatRegistry& operator=(const TsSpreadFormatRegistry&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FFormatList.size()); }
  int32_t Add(std::unique_ptr<TsSpreadFormatData> AData);
  int32_t IndexOfFormatID(TsSpreadFormatID AID) const;
  // Null for an id that is not registered.
  TsSpreadFormatData* GetFormatData(TsSpreadFormatID AID);
  TsSpreadFormatData* Items(int32_t AIndex) const;

  TsSpreadReaderClass GetReaderClass(TsSpreadFormatID AID);
  TsSpreadWriterClass GetWriterClass(TsSpreadFormatID AID);
  std::string GetTechnicalName(TsSpreadFormatID AID);
  std::string GetDefaultExtension(TsSpreadFormatID AID);

  // Moves the priority formats to the head of the list for good.
  TsSpreadFormatIDArray GetFormatArray(TsSpreadFileAccess AFileAccess,
                                       const TsSpreadFormatIDArray& APriorityFormats);
  // Leaves the list order as it was.
  TsSpreadFormatIDArray GetFormatArrayFromFileName(TsSpreadFileAccess AFileAccess, std::string_view AFileName,
                                                   TsSpreadFormatID APreferredFormat = -1);
  void GetAllFileMasks(std::string& AMask, char ASeparator, TsSpreadFileAccess AFileAccess) const;
  void GetAllExcelFileMasks(std::string& AMask, char ASeparator);
  // Every priority id must be registered, else EListError.
  void GetFileFilter(std::string& AFilter, char AListSeparator, char AExtSeparator,
                     TsSpreadFileAccess AFileAccess, const TsSpreadFormatIDArray& APriorityFormats,
                     bool AllSpreadsheets, bool AllExcel);

 private:
  void MoveToFront(const TsSpreadFormatIDArray& APriorityFormats, bool ASkipUnknown);

  std::vector<std::unique_ptr<TsSpreadFormatData>> FFormatList;
  TsSpreadFormatID FCachedFormatID = -1;
  TsSpreadFormatData* FCachedFormatData = nullptr;
};

// The process-wide registry; made on first use when InitializeFormatRegistry was not called.
TsSpreadFormatRegistry& FormatRegistry();
void InitializeFormatRegistry();
void FinalizeFormatRegistry();

// Puts an empty registry in place for its lifetime and brings the old one back.
class TsFormatRegistryScope {
 public:
  TsFormatRegistryScope();
  ~TsFormatRegistryScope();
  TsFormatRegistryScope(const TsFormatRegistryScope&) = delete;
  TsFormatRegistryScope& operator=(const TsFormatRegistryScope&) = delete;

 private:
  std::unique_ptr<TsSpreadFormatRegistry> FSaved;
};

TsSpreadFormatID RegisterSpreadFormat(TsSpreadsheetFormat AFormat, TsSpreadReaderClass AReaderClass,
                                      TsSpreadWriterClass AWriterClass, const std::string& AFormatName,
                                      const std::string& ATechnicalName,
                                      const std::vector<std::string>& AFileExtensions);

std::string GetFileFormatFilter(char AListSeparator, char AExtSeparator, TsSpreadFileAccess AFileAccess,
                                const TsSpreadFormatIDArray& APriorityFormats = {},
                                bool AllSpreadsheets = false, bool AllExcel = false);
TsSpreadFormatIDArray GetSpreadFormats(TsSpreadFileAccess AFileAccess,
                                       const TsSpreadFormatIDArray& APriorityFormats = {});
TsSpreadFormatIDArray GetSpreadFormatsFromFileName(TsSpreadFileAccess AFileAccess, std::string_view AFileName,
                                                   TsSpreadFormatID APreferredFormat = -1);
std::string GetSpreadFormatExt(TsSpreadFormatID AID);
std::string GetSpreadTechnicalName(TsSpreadFormatID AID);
TsSpreadReaderClass GetSpreadReaderClass(TsSpreadFormatID AID);
TsSpreadWriterClass GetSpreadWriterClass(TsSpreadFormatID AID);

// Raise the "unsupported format" reader and writer errors for an id without such a class.
std::unique_ptr<TsCustomSpreadReader> CreateSpreadReader(TsWorkbook* AWorkbook, TsSpreadFormatID AFormatID);
std::unique_ptr<TsCustomSpreadWriter> CreateSpreadWriter(TsWorkbook* AWorkbook, TsSpreadFormatID AFormatID);

}  // namespace celvane
