#pragma once
// The record layer of the binary Excel formats: record ids, a bounded cursor
// over a workbook stream held in memory, a buffer that assembles one record
// for a single write, and the value tables every BIFF version shares (error
// codes, fill patterns, RK numbers).
//
// Every record is a 16-bit id, a 16-bit body size and the body, little-endian.
// The cursor never reads outside the stream: a field that runs past the body
// of its record raises ERoDadovediradReader naming the record.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/dozReaderWriter.h"
#include "model/dozTypes.h"

namespace celvane {

class TStream;

// ------------------------------------------------------------------ record ids

enum TsBIFFRecordId : uint16_t {
  ridFormula = 0x0006,
  ridEOF = 0x000A,
  ridHorizontalPageBreaks = 0x001B,
  ridVerticalPageBreaks = 0x001A,
  ridProtect = 0x0012,
  ridPassword = 0x0013,
  ridHeader = 0x0014,
  ridFooter = 0x0015,
  ridExternCount = 0x0016,
  ridExternSheet = 0x0017,
  ridName = 0x0018,
  ridWindowProtect = 0x0019,
  ridNote = 0x001C,
  ridSelection = 0x001D,
  ridDateMode = 0x0022,
  ridLeftMargin = 0x0026,
  ridRightMargin = 0x0027,
  ridTopMargin = 0x0028,
  ridBottomMargin = 0x0029,
  ridPrintHeaders = 0x002A,
  ridPrintGridLines = 0x002B,
  ridFilePass = 0x002F,
  ridFont = 0x0031,
  ridContinue = 0x003C,
  ridWindow1 = 0x003D,
  ridPane = 0x0041,
  ridCodePage = 0x0042,
  ridDefColWidth = 0x0055,
  ridObj = 0x005D,
  ridObjectProtect = 0x0063,
  ridColInfo = 0x007D,
  ridWSBool = 0x0081,
  ridHCenter = 0x0083,
  ridVCenter = 0x0084,
  ridBoundSheet = 0x0085,
  ridStandardWidth = 0x0099,
  ridPalette = 0x0092,
  ridScl = 0x00A0,
  ridPageSetup = 0x00A1,
  ridMulRK = 0x00BD,
  ridMulBlank = 0x00BE,
  ridRString = 0x00D6,
  ridXF = 0x00E0,
  ridMergedCells = 0x00E5,
  ridSST = 0x00FC,
  ridLabelSST = 0x00FD,
  ridSupBook = 0x01AE,
  ridCondFmt = 0x01B0,
  ridTxo = 0x01B6,
  ridHLink = 0x01B8,
  ridDimensions = 0x0200,
  ridBlank = 0x0201,
  ridNumber = 0x0203,
  ridLabel = 0x0204,
  ridBoolErr = 0x0205,
  ridString = 0x0207,
  ridRow = 0x0208,
  ridIndex = 0x020B,
  ridDefaultRowHeight = 0x0225,
  ridWindow2 = 0x023E,
  ridRK = 0x027E,
  ridStyle = 0x0293,
  ridFormat = 0x041E,
  ridSharedFormula = 0x04BC,
  ridHLinkTooltip = 0x0800,
  ridBOF8 = 0x0809,
  ridSheetExt = 0x0862,
};

// The largest record body Excel writes; longer data goes on in CONTINUE records.
inline constexpr size_t MaxBIFFRecordBody = 8224;

// Ranges of cells in a file never reach beyond these, however a record is damaged.
inline constexpr uint32_t BIFFMaxRow = 65535;
inline constexpr uint32_t BIFFMaxCol = 255;

// ------------------------------------------------------------ shared tables

// What every BIFF version holds: 65536 rows, 256 columns, 64 palette colours,
// 31-character sheet names and 32000-character texts (BIFF2 lowers the palette).
inline TsSpreadsheetFormatLimitations BIFFLimitations() {
  TsSpreadsheetFormatLimitations limits;
  limits.MaxRowCount = 65536;
  limits.MaxColCount = 256;
  limits.MaxPaletteSize = 64;
  limits.MaxSheetNameLength = 31;
  limits.MaxCharsInTextCell = 32000;
  return limits;
}

// Sets or clears one member of a set.
template <typename TSet, typename TMember>
void IncludeIf(TSet& ASet, TMember AMember, bool AInclude) {
  if (AInclude)
    ASet.Include(AMember);
  else
    ASet.Exclude(AMember);
}

TsErrorValue ConvertFromExcelError(uint8_t AValue);
uint8_t ConvertToExcelError(TsErrorValue AValue);

// The alignment codes of the XF records. ABIFFVersion is 2, 5 or 8; an
// alignment the version has no code for is written as the default (0), but
// distributed text as justified where there is that. A code the version does
// not know reads as no alignment (false).
uint8_t HorAlignmentCode(TsHorAlignment AAlignment, uint8_t ABIFFVersion);
bool HorAlignmentOfCode(uint8_t ACode, uint8_t ABIFFVersion, TsHorAlignment& AAlignment);
// BIFF5 and BIFF8: 0 top, 1 centre, 2 bottom, which is also the default.
uint8_t VertAlignmentCode(TsVertAlignment AAlignment);
TsVertAlignment VertAlignmentOfCode(uint8_t ACode);

// By TsFillStyle.
extern const std::array<uint8_t, 19> FillPatternCodes;
// The fill style of a BIFF pattern code; false for 0 and for codes not in the table.
bool FillStyleOfPatternCode(uint8_t ACode, TsFillStyle& AStyle);

double DecodeRKValue(uint32_t ARKValue);

// The formula token of each TsFEKind (0xFFFF for functions, whose token the
// writer chooses; 0 for none). The reader finds its operators among kinds 13 .. 29.
extern const std::array<uint16_t, 32> TokenOfElementKind;

// The formula tokens by id. An operand token has three ids, one for each class of its result: its
// id here (0x20 .. 0x3F) for a reference, 0x20 more for a value and 0x40 more for an array.
enum TsBIFFToken : uint8_t {
  btSharedFormula = 0x01,  // the formula of a SHRFMLA record, by its base cell
  btParenthesis = 0x15,
  btMissingArg = 0x16,
  btString = 0x17,
  btAttribute = 0x19,
  btError = 0x1C,
  btBool = 0x1D,
  btInteger = 0x1E,
  btNumber = 0x1F,
  btFunction = 0x21,
  btFunctionVarArgs = 0x22,
  btName = 0x23,
  btCell = 0x24,
  btRange = 0x25,
  btSubExprRange = 0x26,  // a sub-expression (its tokens follow as ordinary ones) and its size
  btSubExprError = 0x27,
  btSubExprNoMemory = 0x28,
  btSubExprFunction = 0x29,
  btDeletedCell = 0x2A,
  btDeletedRange = 0x2B,
  btCellOffset = 0x2C,  // relative to the cell of a shared formula
  btRangeOffset = 0x2D,
  btSheetCell = 0x3A,
  btSheetRange = 0x3B,
  btDeletedSheetCell = 0x3C,
  btDeletedSheetRange = 0x3D,
};
// The classes of an operand token, as bits.
constexpr uint8_t kTokenReferenceClass = 1, kTokenValueClass = 2, kTokenArrayClass = 4;
constexpr uint8_t kTokenAnyClass = kTokenReferenceClass | kTokenValueClass | kTokenArrayClass;
// The id of an operand token of the class (one of the bits above).
constexpr uint8_t TokenOfClass(TsBIFFToken AToken, uint8_t AClass) {
  return static_cast<uint8_t>(AToken + (AClass == kTokenValueClass   ? 0x20
                                        : AClass == kTokenArrayClass ? 0x40
                                                                     : 0));
}

// The id of the reference class for an operand token of any class; another token's own id.
constexpr uint8_t TokenOfReferenceClass(uint8_t AToken) {
  return AToken >= 0x20 ? static_cast<uint8_t>((AToken & 0x1F) | 0x20) : AToken;
}

// ---------------------------------------------------------------- reading

inline uint16_t LoadWordLE(const uint8_t* P) {
  return static_cast<uint16_t>(P[0] | (P[1] << 8));
}
inline uint32_t LoadDWordLE(const uint8_t* P) {
  return uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24);
}
inline double LoadDoubleLE(const uint8_t* P) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | P[i];
  double value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// Walks the records of a stream in memory. The body of the current record is
// read field by field; a field beyond the body raises. String readers that may
// run on into CONTINUE records call EnterContinue.
//
// The stream may lie in pieces (the runs of a compound file's sectors where the
// file is mapped): a record that lies within one piece is read where it is, one
// across the end of a piece is put together in a buffer of the reader's own.
class TsBIFFRecordReader {
 public:
  TsBIFFRecordReader(const uint8_t* AData, size_t ASize) : FData(AData), FSize(ASize), FWindowEnd(ASize) {}
  // The pieces in stream order; together they are the stream.
  explicit TsBIFFRecordReader(const std::vector<std::string_view>& APieces);

  // Moves to the record behind the current one (behind the last CONTINUE the
  // current one took in); false at the end of the stream or before a header
  // that the stream cuts off.
  bool NextRecord();
  bool AtEnd() const { return FNext + 4 > FSize; }

  uint16_t RecordId() const { return FId; }
  // The size of the current record's body (of the CONTINUE record entered last).
  uint16_t RecordSize() const { return static_cast<uint16_t>(FBodyEnd - FBodyStart); }
  // Stream offset of the current record's header and of its body.
  size_t RecordOffset() const { return FBodyStart - 4; }
  size_t BodyStart() const { return FBodyStart; }
  size_t Position() const { return FPos; }
  size_t StreamSize() const { return FSize; }
  int64_t BytesLeft() const { return static_cast<int64_t>(FBodyEnd) - static_cast<int64_t>(FPos); }
  // Within the current body only.
  void SeekInBody(size_t AOffset);

  uint8_t Byte() {
    Need(1);
    return FData[FPos++];
  }
  uint16_t Word() {
    Need(2);
    const uint16_t v = LoadWordLE(FData + FPos);
    FPos += 2;
    return v;
  }
  int16_t SmallInt() { return static_cast<int16_t>(Word()); }
  uint32_t DWord() {
    Need(4);
    const uint32_t v = LoadDWordLE(FData + FPos);
    FPos += 4;
    return v;
  }
  double Double() {
    Need(8);
    const double v = LoadDoubleLE(FData + FPos);
    FPos += 8;
    return v;
  }
  // AByteCount bytes of the body, which stay valid as long as the stream and the reader.
  const uint8_t* Bytes(size_t AByteCount) {
    Need(AByteCount);
    const uint8_t* p = FData + FPos;
    FPos += AByteCount;
    return p;
  }
  void Skip(size_t AByteCount) { Bytes(AByteCount); }

  // The id of the record after the current one, 0xFFFF when there is none.
  uint16_t PeekNextId() const;
  // Makes the CONTINUE record behind the current body the current body;
  // raises ERoDadovediradReader AMessage when the next record is none.
  void EnterContinue(const char* AMessage);

 private:
  [[noreturn]] void RaiseTooShort() const;
  void Need(size_t ACount) const {
    if (ACount > FBodyEnd - FPos) RaiseTooShort();
  }
  // Makes the stream bytes from AStart on, ACount of them, readable at FData + position.
  void Reach(size_t AStart, size_t ACount) {
    if (AStart < FWindowStart || AStart + ACount > FWindowEnd) ReachOtherPiece(AStart, ACount);
  }
  void ReachOtherPiece(size_t AStart, size_t ACount);
  // Copies stream bytes wherever they lie.
  void CopyOut(size_t AStart, size_t ACount, uint8_t* ATarget) const;
  size_t PieceAt(size_t AStart) const;

  struct TPiece {
    const uint8_t* Data;
    size_t Start;
    size_t Size;
  };
  // Stream position p is at FData + p for p in [FWindowStart, FWindowEnd).
  const uint8_t* FData;
  size_t FSize;
  size_t FWindowStart = 0;
  size_t FWindowEnd = 0;
  std::vector<TPiece> FPieces;
  size_t FPiece = 0;
  // Records put together across pieces; kept, since their bytes stay valid.
  std::vector<std::unique_ptr<uint8_t[]>> FJoined;
  size_t FNext = 0;
  size_t FBodyStart = 0;
  size_t FBodyEnd = 0;
  size_t FPos = 0;
  uint16_t FId = 0;
};

// ---------------------------------------------------------------- writing

// The 4-byte record header.
void WriteBIFFHeader(TStream& AStream, uint16_t ARecID, uint16_t ARecSize);
// A record whose body is one word.
void WriteWordRecord(TStream& AStream, uint16_t ARecID, uint16_t AValue);

// Assembles one record (header and body) for a single write. Records up to
// the inline size, which cell records are, need no allocation.
class TsBIFFRecordBuffer {
 public:
  explicit TsBIFFRecordBuffer(uint16_t AId) { Start(AId); }
  TsBIFFRecordBuffer(const TsBIFFRecordBuffer&) = delete;
  TsBIFFRecordBuffer& operator=(const TsBIFFRecordBuffer&) = delete;
  void Start(uint16_t AId) {
    FSize = 0;
    Word(AId);
    Word(0);
  }
  TsBIFFRecordBuffer& Byte(uint8_t AValue) {
    *Append(1) = AValue;
    return *this;
  }
  TsBIFFRecordBuffer& Word(uint16_t AValue) {
    uint8_t* p = Append(2);
    p[0] = static_cast<uint8_t>(AValue);
    p[1] = static_cast<uint8_t>(AValue >> 8);
    return *this;
  }
  TsBIFFRecordBuffer& DWord(uint32_t AValue) {
    uint8_t* p = Append(4);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(AValue >> (8 * i));
    return *this;
  }
  TsBIFFRecordBuffer& Double(double AValue);
  TsBIFFRecordBuffer& Bytes(const void* AData, size_t ACount) {
    if (ACount > 0) std::memcpy(Append(ACount), AData, ACount);
    return *this;
  }
  TsBIFFRecordBuffer& Bytes(std::string_view AData) { return Bytes(AData.data(), AData.size()); }
  // UTF-16 code units, little-endian.
  TsBIFFRecordBuffer& UTF16(std::u16string_view AText);
  // An ASCII text as UTF-16 code units.
  TsBIFFRecordBuffer& ASCIIAsUTF16(std::string_view AText);
  TsBIFFRecordBuffer& Zeros(size_t ACount) {
    if (ACount > 0) std::memset(Append(ACount), 0, ACount);
    return *this;
  }

  size_t BodySize() const { return FSize - 4; }
  void PatchByte(size_t AOffset, uint8_t AValue) { FData[4 + AOffset] = AValue; }
  // Overwrites a word of the body at AOffset.
  void PatchWord(size_t AOffset, uint16_t AValue) {
    FData[4 + AOffset] = static_cast<uint8_t>(AValue);
    FData[5 + AOffset] = static_cast<uint8_t>(AValue >> 8);
  }
  // Overwrites ACount bytes of the body at AOffset.
  void PatchBytes(size_t AOffset, const void* AData, size_t ACount) {
    std::memcpy(FData + 4 + AOffset, AData, ACount);
  }
  const uint8_t* Body() const { return FData + 4; }
  void AppendBodyTo(TsBIFFRecordBuffer& ATarget) const { ATarget.Bytes(FData + 4, FSize - 4); }
  // Sets the body size into the header and writes header and body.
  void WriteTo(TStream& AStream);

 private:
  // Room for ACount more bytes at the end; the bytes are counted as written.
  uint8_t* Append(size_t ACount) {
    if (ACount > FCapacity - FSize) Grow(ACount);
    uint8_t* p = FData + FSize;
    FSize += ACount;
    return p;
  }
  void Grow(size_t ACount);

  uint8_t FInline[544];
  std::vector<uint8_t> FHeap;
  uint8_t* FData = FInline;
  size_t FSize = 0;
  size_t FCapacity = sizeof(FInline);
};

inline void StoreWordLE(uint8_t* P, uint16_t AValue) {
  P[0] = static_cast<uint8_t>(AValue);
  P[1] = static_cast<uint8_t>(AValue >> 8);
}
inline void StoreDWordLE(uint8_t* P, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) P[i] = static_cast<uint8_t>(AValue >> (8 * i));
}
void StoreDoubleLE(uint8_t* P, double AValue);

}  // namespace celvane
