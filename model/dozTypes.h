#pragma once
// The shared vocabulary of the spreadsheet model: enumerations and their sets,
// the plain records (cell, cell format, ranges, rows, columns ...), the font and
// metadata classes, the abstract sheet and workbook bases and the exceptions.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/DateTime.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/FormatSettings.h"
#include "runtime/StrUtils.h"
#include "runtime/StringList.h"
#include "runtime/TsSet.h"

namespace celvane {

class TsWorksheet;
class TsWorkbook;
struct TsFormulaElement;
using TsRPNFormula = std::vector<TsFormulaElement>;
struct TsSearchParams;
struct TsReplaceParams;

// A row or column index that names none.
inline constexpr uint32_t NoRowCol = UINT32_MAX;

using TsSpreadFormatID = int32_t;
using TsSpreadFormatIDArray = std::vector<TsSpreadFormatID>;

// ---------------------------------------------------------------- enumerations

enum TsSpreadsheetFormat : uint8_t {
  sfExcel2,
  sfExcel5,
  sfExcel8,
  sfExcelXML,
  sfOOXML,
  sfOpenDocument,
  sfCSV,
  sfHTML,
  sfWikiTable_Pipes,
  sfWikiTable_WikiMedia,
  sfUser
};

enum TsSizeUnits : uint8_t { suChars, suLines, suMillimeters, suCentimeters, suPoints, suInches };

enum TCellContentType : uint8_t {
  cctEmpty,
  cctFormula,
  cctNumber,
  cctUTF8String,
  cctDateTime,
  cctBool,
  cctError
};

enum TsErrorValue : uint8_t {
  errOK,
  errEmptyIntersection,
  errDivideByZero,
  errWrongType,
  errIllegalRef,
  errWrongName,
  errOverflow,
  errArgError,
  errFormulaNotSupported
};

enum TsUsedFormattingField : uint8_t {
  uffTextRotation,
  uffFont,
  uffBorder,
  uffBackground,
  uffNumberFormat,
  uffWordWrap,
  uffHorAlign,
  uffVertAlign,
  uffBiDi,
  uffProtection,
  uffDoNotPrint
};

enum TsTextRotation : uint8_t {
  trHorizontal,
  rt90DegreeClockwiseRotation,
  rt90DegreeCounterClockwiseRotation,
  rtStacked
};

// haCenterAcross centres a cell's content over the empty cells to its right
// that are centred across too (Excel's "Center Across Selection"); it comes
// last so that stored ordinals stay.
enum TsHorAlignment : uint8_t {
  haDefault,
  haLeft,
  haCenter,
  haRight,
  haJustified,
  haDistributed,
  haFilled,
  haCenterAcross
};

enum TsVertAlignment : uint8_t { vaDefault, vaTop, vaCenter, vaBottom };

enum TsFontStyle : uint8_t { fssBold, fssItalic, fssStrikeOut, fssUnderline };

enum TsFontPosition : uint8_t { fpNormal, fpSuperscript, fpSubscript };
// The line of an underlined font: one or two, close under the text or lower, as accounting
// sheets underline their sums.
enum TsUnderlineKind : uint8_t { ukSingle, ukDouble, ukSingleAccounting, ukDoubleAccounting };

enum TsCellBorder : uint8_t { cbNorth, cbWest, cbEast, cbSouth, cbDiagUp, cbDiagDown };

enum TsLineStyle : uint8_t {
  lsThin,
  lsMedium,
  lsDashed,
  lsDotted,
  lsThick,
  lsDouble,
  lsHair,
  lsMediumDash,
  lsDashDot,
  lsMediumDashDot,
  lsDashDotDot,
  lsMediumDashDotDot,
  lsSlantDashDot
};

enum TsFillStyle : uint8_t {
  fsNoFill,
  fsSolidFill,
  fsGray75,
  fsGray50,
  fsGray25,
  fsGray12,
  fsGray6,
  fsStripeHor,
  fsStripeVert,
  fsStripeDiagUp,
  fsStripeDiagDown,
  fsThinStripeHor,
  fsThinStripeVert,
  fsThinStripeDiagUp,
  fsThinStripeDiagDown,
  fsHatchDiag,
  fsThinHatchDiag,
  fsThickHatchDiag,
  fsThinHatchHor
};

enum TsNumberFormat : uint8_t {
  nfGeneral,
  nfFixed,
  nfFixedTh,
  nfExp,
  nfPercentage,
  nfFraction,
  nfCurrency,
  nfCurrencyRed,
  nfShortDateTime,
  nfShortDate,
  nfLongDate,
  nfShortTime,
  nfLongTime,
  nfShortTimeAM,
  nfLongTimeAM,
  nfDayMonth,
  nfMonthYear,
  nfTimeInterval,
  nfText,
  nfCustom
};

enum TsCellFlag : uint8_t { cfHasComment, cfHyperlink, cfMerged, cfHasFormula, cf3dFormula };

enum TsBiDiMode : uint8_t { bdDefault, bdLTR, bdRTL };

enum TsWorkbookProtection : uint8_t { bpLockRevision, bpLockStructure, bpLockWindows };

enum TsWorksheetProtection : uint8_t {
  spFormatCells,
  spFormatColumns,
  spFormatRows,
  spDeleteColumns,
  spDeleteRows,
  spInsertColumns,
  spInsertRows,
  spInsertHyperlinks,
  spCells,
  spSort,
  spObjects,
  spSelectLockedCells,
  spSelectUnlockedCells
};

enum TsCellProtection : uint8_t { cpLockCell, cpHideFormulas };

enum TsRowHeightType : uint8_t { rhtDefault, rhtCustom, rhtAuto };

enum TsColWidthtype : uint8_t { cwtDefault, cwtCustom };

enum TsSheetOption : uint8_t {
  soShowGridLines,
  soShowHeaders,
  soHasFrozenPanes,
  soHidden,
  soProtected,
  soPanesProtection,
  soAutoDetectCellType
};

enum TsWorkbookOption : uint8_t {
  boVirtualMode,
  boBufStream,
  boFileStream,
  boAutoCalc,
  boCalcBeforeSaving,
  boReadFormulas,
  boWriteZoomFactor,
  boAbortReadOnFormulaError,
  boIgnoreFormulas
};

enum TsCryptoAlgorithm : uint8_t {
  caNone,
  caExcel,
  caMD2,
  caMD4,
  caMD5,
  caRIPEMD128,
  caRIPEMD160,
  caSHA1,
  caSHA256,
  caSHA384,
  caSHA512,
  caWHIRLPOOL
};

enum TsPageOrientation : uint8_t { spoPortrait, spoLandscape };

enum TsPrintOption : uint8_t {
  poPrintGridLines,
  poPrintHeaders,
  poPrintPagesByRows,
  poMonochrome,
  poDraftQuality,
  poPrintCellComments,
  poDefaultOrientation,
  poUseStartPageNumber,
  poCommentsAtEnd,
  poHorCentered,
  poVertCentered,
  poDifferentOddEven,
  poDifferentFirst,
  poFitPages
};

enum TsHeaderFooterSectionIndex : uint8_t { hfsLeft, hfsCenter, hfsRight };

// The three sets below have no enumeration in the design, only bit numbers;
// these enumerations give TsSet its members.
enum TsColRowOption : uint8_t { croHidden, croPageBreak };
enum TsSortOption : uint8_t { skoDescending, skoCaseInsensitive, skoTextFirst };
enum TsStreamParam : uint8_t { spClipboard, spWindowsClipboardHTML };

enum TsSpreadFileAccess : uint8_t { faRead, faWrite };
enum TsCopyOperation : uint8_t { coNone, coCopyFormat, coCopyValue, coCopyFormula, coCopyCell };

// ------------------------------------------------------------------------ sets

using TsUsedFormattingFields = TsSet<TsUsedFormattingField>;
using TsFontStyles = TsSet<TsFontStyle>;
using TsCellBorders = TsSet<TsCellBorder>;
using TsCellFlags = TsSet<TsCellFlag, uint8_t>;
static_assert(cf3dFormula < 8, "TsCellFlags keeps its mask in one byte");
using TsCellProtections = TsSet<TsCellProtection>;
using TsSheetOptions = TsSet<TsSheetOption>;
using TsWorkbookOptions = TsSet<TsWorkbookOption>;
using TsWorkbookProtections = TsSet<TsWorkbookProtection>;
using TsWorksheetProtections = TsSet<TsWorksheetProtection>;
using TsPrintOptions = TsSet<TsPrintOption>;
using TsColRowOptions = TsSet<TsColRowOption>;
using TsSortOptions = TsSet<TsSortOption>;
using TsStreamParams = TsSet<TsStreamParam>;

// ----------------------------------------------------------------- name tables

extern const std::array<const char*, 6> SizeUnitNames;       // by TsSizeUnits
extern const std::array<const char*, 3> RowHeightTypeNames;  // by TsRowHeightType
extern const std::array<const char*, 2> ColWidthTypeNames;   // by TsColWidthtype

// --------------------------------------------------------------------- colours

// $00BBGGRR, red in the low byte; bit 31 set: palette entry in the low 24 bits.
using TsColor = uint32_t;
inline constexpr TsColor scTransparent = 0x20000000;
inline constexpr TsColor scNotDefined = 0x40000000;

// --------------------------------------------------------------------- records

struct TsRichTextParam {
  int32_t FirstIndex = 0;  // 1-based code-point position where the run starts
  int32_t FontIndex = 0;
  int32_t ExtraIndex = 0;
};
using TsRichTextParams = std::vector<TsRichTextParam>;

// The 2 MiB chunks the texts of all cells now hold (model/celltext_blocks.cpp).
size_t CellTextChunkCount();

// A cell's text in one word, so that number cells (most of a large sheet)
// carry no string and short texts (words, codes) need no heap block at all: up
// to seven bytes sit in the word itself, a longer text lives in one block that
// holds its length and its bytes. The last byte tells the forms apart: the
// count of unused inline bytes (zero for a full one, which so ends in the
// terminator c_str() needs), kHeapTag or kSharedTag, with the block's address
// in the other seven bytes (user-space addresses fit in 56 bits).
//
// A shared text (made by Shared) counts its holders: its copies share the
// block instead of copying the bytes, so cells that show one text of a
// file's shared-string table hold it once. Any other assignment gives the
// cell a block of its own again.
class TsCellText {
 public:
  TsCellText() { SetInline({}); }
  TsCellText(const TsCellText& A) {
    if (A.IsShared()) {
      ShareWith(A);
      return;
    }
    Set(A.View());
  }
  TsCellText(TsCellText&& A) noexcept { Steal(A); }
  ~TsCellText() { Release(); }
  TsCellText& operator=(const TsCellText& A) {
    if (this == &A) return *this;
    if (A.IsShared()) {
      TsCellText copy(A);
      Release();
      Steal(copy);
      return *this;
    }
    Assign(A.View());
    return *this;
  }
  // AText in the shared form when it does not fit in the word.
  static TsCellText Shared(std::string_view AText);
  // Whether this text shares its block with others that were copied from it.
  bool IsShared() const { return FBytes[kInlineCap] == kSharedTag; }
  TsCellText& operator=(TsCellText&& A) noexcept {
    if (this != &A) {
      Release();
      Steal(A);
    }
    return *this;
  }
  TsCellText& operator=(std::string_view AText) {
    Assign(AText);
    return *this;
  }
  TsCellText& operator=(const std::string& AText) {
    Assign(AText);
    return *this;
  }
  TsCellText& operator=(const char* AText) {
    Assign(AText ? std::string_view(AText) : std::string_view());
    return *this;
  }

  // A copy: the text is not held as a std::string. Read through View() where a
  // view will do.
  std::string Str() const { return std::string(View()); }
  std::string_view View() const { return {data(), size()}; }
  operator std::string() const { return Str(); }
  operator std::string_view() const { return View(); }

  bool empty() const { return size() == 0; }
  size_t size() const { return IsHeap() ? HeapSize() : kInlineCap - static_cast<size_t>(FBytes[kInlineCap]); }
  const char* c_str() const { return IsHeap() ? HeapBlock() + sizeof(size_t) : FBytes; }
  const char* data() const { return c_str(); }
  void clear() {
    Release();
    SetInline({});
  }

  friend bool operator==(const TsCellText& A, std::string_view B) { return A.View() == B; }
  friend bool operator==(const TsCellText& A, const TsCellText& B) { return A.View() == B.View(); }

 private:
  static_assert(sizeof(void*) == 8, "the address shares the word with the tag");
  static constexpr size_t kInlineCap = 7;
  static constexpr char kHeapTag = '\x7F';
  static constexpr char kSharedTag = '\x7E';

  // A block of either form; a shared block has its count of holders before it.
  bool IsHeap() const { return FBytes[kInlineCap] == kHeapTag || IsShared(); }
  char* HeapBlock() const {
    uintptr_t address = 0;
    for (size_t i = kInlineCap; i-- > 0;) address = (address << 8) | static_cast<unsigned char>(FBytes[i]);
    return reinterpret_cast<char*>(address);
  }
  size_t HeapSize() const { return *std::launder(reinterpret_cast<const size_t*>(HeapBlock())); }

  void SetInline(std::string_view AText) {
    for (size_t i = 0; i < kInlineCap; ++i) FBytes[i] = i < AText.size() ? AText[i] : '\0';
    FBytes[kInlineCap] = static_cast<char>(kInlineCap - AText.size());
  }
  // Expects no block to be held.
  void Set(std::string_view AText) {
    if (AText.size() <= kInlineCap) {
      SetInline(AText);
      return;
    }
    SetBlock(NewBlock(AText), kHeapTag);
  }
  void SetBlock(char* ABlock, char ATag) {
    uintptr_t address = reinterpret_cast<uintptr_t>(ABlock);
    if (address >> (8 * kInlineCap) != 0) {
      if (ATag == kSharedTag)
        ReleaseShared(ABlock);
      else
        FreeBlock(ABlock);
      throw std::bad_alloc();
    }
    for (size_t i = 0; i < kInlineCap; ++i, address >>= 8) FBytes[i] = static_cast<char>(address & 0xFF);
    FBytes[kInlineCap] = ATag;
  }
  // Expects no block to be held.
  void ShareWith(const TsCellText& A) {
    AddSharedHolder(A.HeapBlock());
    std::char_traits<char>::copy(FBytes, A.FBytes, sizeof(FBytes));
  }
  // AText may be a view of this very text, so the old form goes last.
  void Assign(std::string_view AText) {
    TsCellText next;
    next.Set(AText);
    Release();
    Steal(next);
  }
  void Release() {
    if (IsShared())
      ReleaseShared(HeapBlock());
    else if (IsHeap())
      FreeBlock(HeapBlock());
  }
  // The length, the bytes and a terminator (model/celltext_blocks.cpp).
  static char* NewBlock(std::string_view AText);
  static void FreeBlock(char* ABlock);
  // The same with a count of holders, which starts at one.
  static char* NewSharedBlock(std::string_view AText);
  static void AddSharedHolder(char* ABlock);
  static void ReleaseShared(char* ABlock);
  void Steal(TsCellText& A) {
    std::char_traits<char>::copy(FBytes, A.FBytes, sizeof(FBytes));
    A.SetInline({});
  }

  alignas(void*) char FBytes[kInlineCap + 1];
};

// One cell of a sheet. A large sheet holds millions of these, so the record
// is three words: the value or the text share one, and the rare fields
// (rich-text runs, the conditional formats over the cell) live with the
// cell's sheet, under its position, so that the sheet's row and column moves
// carry them. The record does not know its sheet: its store and every caller do.
struct TCell {
  TCell() : NumberValue(0) {}
  TCell(const TCell& A) : NumberValue(0) { CopyFrom(A); }
  TCell& operator=(const TCell& A) {
    if (this != &A) CopyFrom(A);
    return *this;
  }
  ~TCell() { DropText(); }

  // One slot, read according to ContentType: the value of a number, a date, a
  // boolean or an error, or the cell's text, which is read through Text() and
  // written through SetText(). The values are read here and written through
  // their setters, which let a text the slot held go.
  union {
    double NumberValue;
    TDateTime DateTimeValue;
    bool BoolValue;
    TsErrorValue ErrorValue;
    TsCellText FText;  // only while FHoldsText
  };
  uint32_t Row = 0;
  uint32_t Col = 0;
  int32_t FormatIndex = 0;
  TsCellFlags Flags;
  TCellContentType ContentType = cctEmpty;

  // The text of a text cell (or the text a formula gave); empty for any other value.
  const TsCellText& Text() const { return FHoldsText ? FText : EmptyText(); }
  bool HoldsText() const { return FHoldsText; }
  // A shared text stays shared.
  void SetText(std::string_view AText);
  void SetText(const TsCellText& AText);
  void SetNumber(double AValue) { SetValue(AValue); }
  void SetDateTime(TDateTime AValue) { SetValue(AValue); }
  void SetBool(bool AValue) {
    SetValue(0);
    BoolValue = AValue;
  }
  void SetError(TsErrorValue AValue) {
    SetValue(0);
    ErrorValue = AValue;
  }

 private:
  static const TsCellText& EmptyText();
  // The slot as a text, an empty one when it held a value.
  TsCellText& TextSlot();
  void DropText() {
    if (FHoldsText) FText.~TsCellText();
    FHoldsText = false;
  }
  void SetValue(double AValue) {
    DropText();
    NumberValue = AValue;
  }
  void CopyFrom(const TCell& A);

  bool FHoldsText = false;
};
static_assert(sizeof(TCell) == 24, "a cell is three words");
using PCell = TCell*;

struct TsCellBorderStyle {
  TsLineStyle LineStyle = lsThin;
  TsColor Color = 0;
};
using TsCellBorderStyles = std::array<TsCellBorderStyle, 6>;  // by TsCellBorder

struct TsFillPattern {
  TsFillStyle Style = fsNoFill;
  TsColor FgColor = 0;
  TsColor BgColor = 0;
};

// All zero by construction; InitFormatRecord gives the model's initial format.
struct TsCellFormat {
  std::string Name;
  int32_t ID = 0;
  TsUsedFormattingFields UsedFormattingFields;
  int32_t FontIndex = 0;
  TsTextRotation TextRotation = trHorizontal;
  TsHorAlignment HorAlignment = haDefault;
  TsVertAlignment VertAlignment = vaDefault;
  TsCellBorders Border;
  TsCellBorderStyles BorderStyles{};
  TsFillPattern Background;
  int32_t NumberFormatIndex = 0;
  TsBiDiMode BiDiMode = bdDefault;
  TsCellProtections Protection;
  TsNumberFormat NumberFormat = nfGeneral;
  std::string NumberFormatStr;

  void SetBackground(TsFillStyle AStyle, TsColor APatternColor, TsColor ABackgroundColor);
  void SetBackgroundColor(TsColor AColor);
  void SetBorders(TsCellBorders ABorders, TsColor AColor, TsLineStyle ALineStyle);
  void SetFont(int32_t AFontIndex);
};
using PsCellFormat = TsCellFormat*;

struct TsComment {
  uint32_t Row = 0;
  uint32_t Col = 0;
  std::string Text;
  // Who wrote it, as the file names them; empty when it does not say.
  std::string Author;
};
using PsComment = TsComment*;

struct TsHyperlink {
  uint32_t Row = 0;
  uint32_t Col = 0;
  std::string Target;
  std::string Tooltip;
};
using PsHyperlink = TsHyperlink*;

struct TsCellRange {
  uint32_t Row1 = 0;
  uint32_t Col1 = 0;
  uint32_t Row2 = 0;
  uint32_t Col2 = 0;
};
using TsCellRangeArray = std::vector<TsCellRange>;

struct TsCellRange3d {
  uint32_t Row1 = 0;
  uint32_t Col1 = 0;
  uint32_t Row2 = 0;
  uint32_t Col2 = 0;
  int32_t Sheet1 = 0;
  int32_t Sheet2 = 0;
};
using TsCellRange3dArray = std::vector<TsCellRange3d>;

struct TsSortKey {
  int32_t ColRowIndex = 0;
  TsSortOptions Options;
};
using TsSortKeys = std::vector<TsSortKey>;

struct TsSortParams {
  bool SortByCols = false;
  int32_t Priority = 0;  // 0 numbers before text, 1 text before numbers
  TsSortKeys Keys;
};

struct TsCryptoInfo {
  std::string PasswordHash;
  TsCryptoAlgorithm Algorithm = caNone;
  std::string SaltValue;
  int32_t SpinCount = 0;
};

// Picture is whatever the drawing code attaches (it brings its own deleter);
// shared so that the record stays copyable while the object is freed with the
// last copy.
struct TsImage {
  uint32_t Row = 0;
  uint32_t Col = 0;
  int32_t Index = -1;
  double OffsetX = 0;
  double OffsetY = 0;
  double ScaleX = 0;
  double ScaleY = 0;
  double Rotation = 0;
  std::shared_ptr<void> Picture;
  std::string HyperlinkTarget;
  std::string HyperlinkToolTip;
};
using PsImage = TsImage*;

struct TRow {
  uint32_t Row = 0;
  float Height = 0;
  TsRowHeightType RowHeightType = rhtDefault;
  int32_t FormatIndex = 0;
  TsColRowOptions Options;
};
using PRow = TRow*;

struct TCol {
  uint32_t Col = 0;
  float Width = 0;
  TsColWidthtype ColWidthType = cwtDefault;
  int32_t FormatIndex = 0;
  TsColRowOptions Options;
};
using PCol = TCol*;

struct TsCSVParams {
  int32_t SheetIndex = 0;
  int32_t LineEnding = 0;  // 0 system, 1 CR LF, 2 CR, 3 LF
  char Delimiter = ';';
  char QuoteChar = '"';
  bool QuoteOuterWhitespace = true;
  bool IgnoreOuterWhitespace = false;
  std::string Encoding;
  bool DetectContentType = true;
  std::string NumberFormat;
  bool AutoDetectNumberFormat = true;
  std::string TrueText = "TRUE";
  std::string FalseText = "FALSE";
  TFormatSettings FormatSettings;
};

// The process-wide CSV parameters; tests save and restore them by copying.
TsCSVParams& CSVParams();

// The process default format settings; our names are already UTF-8.
void InitUTF8FormatSettings(TFormatSettings& ASettings);

// --------------------------------------------------------------------- classes

class TsFont {
 public:
  TsFont() = default;
  TsFont(const std::string& AFontName, float ASize, TsFontStyles AStyle, TsColor AColor,
         TsFontPosition APosition = fpNormal);
  void CopyOf(const TsFont& AFont);

  std::string FontName;
  float Size = 0;
  TsFontStyles Style;
  TsColor Color = 0;
  TsFontPosition Position = fpNormal;
  // How the line is drawn when Style holds fssUnderline.
  TsUnderlineKind Underline = ukSingle;
};
// Non-owning references to fonts.
using TsFontArray = std::vector<TsFont*>;

class TsMetaData {
 public:
  TsMetaData();

  void Clear();
  // Sets the value of entry AName, appending it when new; the entry's index.
  int32_t AddCustom(const std::string& AName, const std::string& AValue);
  std::string GetAuthorsText() const;
  void SetAuthorsText(const std::string& AText);
  bool IsEmpty() const;

  TDateTime DateCreated() const { return FDateCreated; }
  void SetDateCreated(TDateTime AValue) { FDateCreated = AValue; }
  TDateTime DateLastModified() const { return FDateLastModified; }
  void SetDateLastModified(TDateTime AValue) { FDateLastModified = AValue; }
  const std::string& LastModifiedBy() const { return FLastModifiedBy; }
  void SetLastModifiedBy(const std::string& AValue) { FLastModifiedBy = AValue; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& AValue) { FTitle = AValue; }
  const std::string& Subject() const { return FSubject; }
  void SetSubject(const std::string& AValue) { FSubject = AValue; }
  TStringList& Authors() { return FAuthors; }
  const TStringList& Authors() const { return FAuthors; }
  TStringList& Comments() { return FComments; }
  const TStringList& Comments() const { return FComments; }
  TStringList& Keywords() { return FKeywords; }
  const TStringList& Keywords() const { return FKeywords; }
  TStringList& Custom() { return FCustom; }
  const TStringList& Custom() const { return FCustom; }

 private:
  TDateTime FDateCreated = 0;
  TDateTime FDateLastModified = 0;
  std::string FLastModifiedBy;
  std::string FTitle;
  std::string FSubject;
  TStringList FAuthors;
  TStringList FComments;
  TStringList FKeywords;
  TStringList FCustom;
};

class TsBasicWorksheet {
 public:
  TsBasicWorksheet();
  virtual ~TsBasicWorksheet() = default;
  TsBasicWorksheet(const TsBasicWorksheet&) = delete;
  TsBasicWorksheet& operator=(const TsBasicWorksheet&) = delete;

  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& AName) = 0;
  TsSheetOptions Options() const { return FOptions; }
  void SetOptions(TsSheetOptions AValue) { FOptions = AValue; }
  TsWorksheetProtections Protection() const { return FProtection; }
  void SetProtection(TsWorksheetProtections AValue) { FProtection = AValue; }

  static bool HasHyperlink(const TCell* ACell) { return ACell && ACell->Flags.Contains(cfHyperlink); }
  bool IsProtected() const { return FOptions.Contains(soProtected); }

 protected:
  std::string FName;
  TsSheetOptions FOptions;
  TsWorksheetProtections FProtection;
};

using TsOnQueryPassword = std::function<std::string()>;

class TsBasicWorkbook {
 public:
  TsBasicWorkbook();
  virtual ~TsBasicWorkbook() = default;
  TsBasicWorkbook(const TsBasicWorkbook&) = delete;
  TsBasicWorkbook& operator=(const TsBasicWorkbook&) = delete;

  void AddErrorMsg(const std::string& AMsg);
  template <typename... Args>
  void AddErrorMsgFmt(std::string_view AFormat, const Args&... AArgs) {
    AddErrorMsg(Format(AFormat, AArgs...));
  }
  // A problem that may repeat cell after cell (a formula a reader cannot
  // take, one a writer cannot keep): the log gets one line per problem with
  // its count and first cells when FlushCellProblems runs, as reads and saves
  // do at their end. ACell names the cell ("Sheet1!C2").
  void AddCellProblem(const std::string& AProblem, const std::string& ACell);
  void FlushCellProblems();
  // The log, one message per line; empty when there is none.
  std::string GetErrorMsg() const;
  bool IsProtected() const { return !FProtection.Empty(); }

  TStringList& ErrorMsgList() { return FErrorMsgList; }
  const TStringList& ErrorMsgList() const { return FErrorMsgList; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& AValue) { FFileName = AValue; }
  TsSpreadFormatID FileFormatID() const { return FFileFormatID; }
  void SetFileFormatID(TsSpreadFormatID AValue) { FFileFormatID = AValue; }
  TsWorkbookOptions Options() const { return FOptions; }
  void SetOptions(TsWorkbookOptions AValue) { FOptions = AValue; }
  TsWorkbookProtections Protection() const { return FProtection; }
  void SetProtection(TsWorkbookProtections AValue) { FProtection = AValue; }
  TsSizeUnits Units() const { return FUnits; }
  void SetUnits(TsSizeUnits AValue) { FUnits = AValue; }
  TFormatSettings& FormatSettings() { return FFormatSettings; }
  const TFormatSettings& FormatSettings() const { return FFormatSettings; }

  TsOnQueryPassword OnQueryPassword;

 protected:
  TStringList FErrorMsgList;
  std::string FFileName;
  TsSpreadFormatID FFileFormatID = -1;
  TsWorkbookOptions FOptions;
  TsWorkbookProtections FProtection;
  TsSizeUnits FUnits = suMillimeters;
  TFormatSettings FFormatSettings;
  struct TCellProblem {
    std::string Text;
    size_t Count = 0;
    std::vector<std::string> FirstCells;
  };
  std::vector<TCellProblem> FCellProblems;
};

// ------------------------------------------------------------------ exceptions

class ERoDadovedirad : public Exception {
  using Exception::Exception;
};
// A file refused: the bytes of the file that the message quotes show their
// control characters escaped, so that none cuts the message short.
class ERoDadovediradReader : public ERoDadovedirad {
 public:
  explicit ERoDadovediradReader(const std::string& AMessage) : ERoDadovedirad(EscapeControlChars(AMessage)) {}
};
class ERoDadovediradWriter : public ERoDadovedirad {
  using ERoDadovedirad::ERoDadovedirad;
};

}  // namespace celvane
