#pragma once
// HTML tables: every table of a document (or the one asked for) is read into
// a worksheet of its own by a tag-and-text pass without a document tree; a
// worksheet, or every one, is written as a document with one table per sheet,
// also as the "HTML Format" and "text/html" clipboard forms.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/dozReaderWriter.h"
#include "model/html/dozHTMLUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/TextEncoding.h"

namespace celvane {

struct TsHTMLParams {
  int32_t TableIndex = -1;  // the one table to read, in document order; -1 every table
  int32_t SheetIndex = -1;  // the sheet to write: -1 the active one, 2147483647 every sheet
  bool ShowRowColHeaders = false;
  bool DetectContentType = true;
  bool AutoDetectNumberFormat = true;
  std::string TrueText = "TRUE";
  std::string FalseText = "FALSE";
  TFormatSettings FormatSettings;  // every entry unset: the workbook's settings
};

// The process-wide HTML parameters; tests save and restore them by copying.
TsHTMLParams& HTMLParams();

// A hostile document must not grow a sheet or the reader's state without bound.
constexpr uint32_t kHTMLMaxRowCount = 1048576;
constexpr uint32_t kHTMLMaxColCount = 16384;
constexpr int32_t kHTMLMaxFontDepth = 256;

class TsHTMLReader : public TsCustomSpreadReader {
 public:
  explicit TsHTMLReader(TsWorkbook* AWorkbook);
  ~TsHTMLReader() override;

  // A document that starts (after an XML declaration or comments) with an
  // HTML doctype or an html, head, body or table element.
  static constexpr bool kContentIdentifies = true;
  static bool CheckFileFormat(TStream& AStream);

  void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) override;
  void ReadFromStrings(TStringList& AStrings, TsStreamParams AParams) override;

  void ReadBlank(TStream&) override {}
  void ReadBool(TStream&) override {}
  void ReadFormula(TStream&) override {}
  void ReadLabel(TStream&) override {}
  void ReadNumber(TStream&) override {}

 protected:
  void ReadDocument(std::string_view AText);
  void HTMLTagFound(std::string_view ANoCaseTag, std::string_view AActualTag);
  void HTMLTextFound(std::string_view AText);
  void ProcessCellTags(std::string_view ANoCaseTag, std::string_view AActualTag);
  void ProcessEndTags(std::string_view ANoCaseTag);
  void StartTable(std::string_view AActualTag);
  void StartCell(std::string_view ANoCaseTag, std::string_view AActualTag);
  void EndCell();
  void InitCellFormat();
  void ReadSpans();
  void ReadBackgroundColor();
  void ReadBorders();
  void ReadBorderStyle(std::string_view AValue, TsCellBorderStyle& AStyle);
  void ReadHorAlignment();
  void ReadVertAlignment();
  void ReadWordWrap();
  void ReadFont(TsFont& AFont);
  void ReadEncoding();
  void StoreCell(uint32_t ARow, uint32_t ACol, std::string AText);
  // The value LibreOffice gives in sdval and sdnum; false when the cell has none.
  bool WriteLibreOfficeValue(PCell ACell);
  void FixRichTextParams();
  void AddRichTextParam();
  // The index of AFont in the reader's own font list, added when missing.
  int32_t FindOrAddReaderFont(const TsFont& AFont);
  void PushFont();
  // Pops a font into the current font; with AStartRun a run starts with it.
  void PopFont(bool AStartRun);
  const std::string* Attr(std::string_view AName) const;

 private:
  std::string FEncoding = "utf8";
  std::unique_ptr<TsTextConverter> FConverter;  // for FEncoding when that is no UTF-8
  std::string FConverterEncoding;
  bool FInTable = false;
  bool FInCell = false;
  int32_t FTableCounter = -1;
  int32_t FNestedTables = 0;  // tables inside the table being read, whose tags are content
  int64_t FCurrRow = -1;
  int64_t FCurrCol = -1;
  TsCellFormat FCurrCellFormat;
  TsRichTextParams FCurrRichTextParams;
  TsFont FCellFont;
  TsFont FCurrFont;
  std::string FCellText;
  TsHTMLAttrList FAttrList;
  std::string FHRef;
  std::string FSdVal;
  std::string FSdNum;
  std::string FComment;
  bool FInComment = false;
  uint32_t FColSpan = 0;  // span - 1
  uint32_t FRowSpan = 0;
  std::vector<std::unique_ptr<TsFont>> FFonts;  // the fonts the runs of the current cell refer to
  TsIntegerStack FFontStack;
  int32_t FIgnoredTags = 0;  // formatting tags beyond kHTMLMaxFontDepth, whose end tags are ignored too
  // Per column, the first row not covered by a row span of an earlier row.
  std::vector<uint32_t> FFreeFromRow;
  TFormatSettings FFormatSettings;
  TFormatSettings FPointSettings;
  bool FCutOffNoted = false;
};

class TsHTMLWriter : public TsCustomSpreadWriter {
 public:
  explicit TsHTMLWriter(TsWorkbook* AWorkbook);
  ~TsHTMLWriter() override;

  void WriteToStream(TStream& AStream, TsStreamParams AParams) override;
  void WriteToStrings(TStringList& AStrings, TsStreamParams AParams) override;
  // The rows go to the file as they are made, through a buffer of its own.
  bool WritesInLargePieces() const override { return true; }

 protected:
  void WriteBlank(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteBool(TStream& AStream, uint32_t ARow, uint32_t ACol, bool AValue, PCell ACell) override;
  void WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;
  void WriteError(TStream& AStream, uint32_t ARow, uint32_t ACol, TsErrorValue AValue, PCell ACell) override;
  void WriteFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                  PCell ACell) override;
  void WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;

  void WriteDocument(TStream& AStream);
  void WriteStyles(TStream& AStream);
  void WriteBody(TStream& AStream);
  void WriteWorksheet(TStream& AStream, TsWorksheet* AWorksheet);
  void WriteColumnHeadings(TStream& AStream, TsWorksheet* AWorksheet);
  void WriteRow(TStream& AStream, TsWorksheet* AWorksheet, uint32_t ARow);
  void WriteEmptyRun(TStream& AStream, uint32_t ARow, int32_t ARowFormat, uint64_t AFrom, uint64_t ATo);
  void WriteCellElement(TStream& AStream, TsWorksheet* AWorksheet, PCell ACell);
  std::string PositionAttrs(int32_t AFormatIndex, PCell ACell, const std::string& AWidth) const;
  void CollectAnchors(TsWorksheet* AWorksheet);
  void CollectColumnRuns(TsWorksheet* AWorksheet);
  std::string CellFormatAsStyle(const TsCellFormat& AFormat) const;
  std::string FontAsStyle(int32_t AFontIndex) const;
  std::string BorderAsStyle(TsCellBorders ABorders, const TsCellBorderStyles& AStyles) const;
  std::string ColWidthAsAttr(TsWorksheet* AWorksheet, int64_t ACol) const;
  std::string RowHeightAsAttr(TsWorksheet* AWorksheet, uint32_t ARow) const;
  std::string MergedRangeAsAttrs(TsWorksheet* AWorksheet, PCell ACell) const;
  bool IsHyperlinkTarget(PCell ACell, std::string& ABookmark) const;

  TFormatSettings FPointSettings;
  bool FWindowsClipboardMode = false;
  int64_t FStartHTML = 0;
  int64_t FEndHTML = 0;
  int64_t FStartFragment = 0;
  int64_t FEndFragment = 0;

 private:
  // The cells of the sheet being written that links point at, with the bookmark they use.
  std::map<std::pair<uint32_t, uint32_t>, std::string> FAnchors;
  // What the sheet being written spans, and how its positions look.
  struct {
    uint32_t FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
    bool Empty = true, Fixed = false, Headers = false;
    std::string GridStyle;
  } FLayout;
  struct TColumnRun {
    uint32_t First, Last;
    int32_t FormatIndex;  // of the columns' records; -1 for none
    double Width;         // of one column, in points
  };
  std::vector<TColumnRun> FColumnRuns;
  // The merged ranges that meet the row being written, by their first column.
  std::vector<PsCellRange> FRowMerged;
  std::string FRowHeightAttr;
  // The text collects here and goes to the stream in large pieces: a cell's few bytes are no
  // write of their own.
  static constexpr size_t kOutputPiece = 1u << 20;
  std::string FOutput;
  void Put(TStream& AStream, std::string_view AText) {
    FOutput.append(AText);
    if (FOutput.size() >= kOutputPiece) FlushOutput(AStream);
  }
  void FlushOutput(TStream& AStream) {
    AStream.WriteBuffer(FOutput.data(), static_cast<int64_t>(FOutput.size()));
    FOutput.clear();
  }
  int64_t WrittenPosition(TStream& AStream) {
    FlushOutput(AStream);
    return AStream.Position();
  }
};

// Resets HTMLParams().FormatSettings to "every entry unset" and registers the format.
TsSpreadFormatID RegisterHTMLFormat();
TsSpreadFormatID HTMLFormatID();

}  // namespace celvane
