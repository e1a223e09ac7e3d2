// Record framing, the record buffer and the value tables of the BIFF formats.
#include "formats/biff/xlscommon_records.h"

#include <algorithm>

#include "formats/biff/xlsstrings.h"
#include "runtime/Format.h"
#include "runtime/Streams.h"

namespace celvane {

// ------------------------------------------------------------ shared tables

TsErrorValue ConvertFromExcelError(uint8_t AValue) {
  // Any code outside the seven listed reads as errOK, so an unknown byte raises nothing here.
  switch (AValue) {
    case 0x00:
      return errEmptyIntersection;
    case 0x07:
      return errDivideByZero;
    case 0x0F:
      return errWrongType;
    case 0x17:
      return errIllegalRef;
    case 0x1D:
      return errWrongName;
    case 0x24:
      return errOverflow;
    case 0x2A:
      return errArgError;
    default:
      return errOK;
  }
}

// errEmptyIntersection has no case because its code 0x00 is also the default. Values without a
// code share it, so errOK is written as 0x00 and would read back as errEmptyIntersection.
uint8_t ConvertToExcelError(TsErrorValue AValue) {
  switch (AValue) {
    case errDivideByZero:
      return 0x07;
    case errWrongType:
      return 0x0F;
    case errIllegalRef:
      return 0x17;
    case errWrongName:
      return 0x1D;
    case errOverflow:
      return 0x24;
    case errArgError:
      return 0x2A;
    default:
      return 0x00;
  }
}

const std::array<uint8_t, 19> FillPatternCodes = {0, 1,  3,  2,  4,  17, 18, 5,  6, 8,
                                                  7, 11, 12, 14, 13, 9,  16, 10, 15};

namespace {

struct TAlignmentCode {
  TsHorAlignment Alignment;
  uint8_t Code;
  uint8_t FirstVersion;  // the first BIFF version with the code
};
// FirstVersion lets both directions of the mapping share one table: an entry counts only from that
// BIFF version on.
constexpr TAlignmentCode kHorAlignmentCodes[] = {
    {haLeft, 1, 2},   {haCenter, 2, 2},    {haRight, 3, 2},
    {haFilled, 4, 2}, {haJustified, 5, 5}, {haDistributed, 7, 8},
};

}  // namespace

uint8_t HorAlignmentCode(TsHorAlignment AAlignment, uint8_t ABIFFVersion) {
  // The swap comes before the search so that the version check then applies to haJustified: BIFF5
  // gets code 5, while BIFF2, which has neither alignment, ends at 0.
  if (AAlignment == haDistributed && ABIFFVersion < 8) AAlignment = haJustified;
  for (const TAlignmentCode& entry : kHorAlignmentCodes)
    if (entry.Alignment == AAlignment && entry.FirstVersion <= ABIFFVersion) return entry.Code;
  return 0;
}

bool HorAlignmentOfCode(uint8_t ACode, uint8_t ABIFFVersion, TsHorAlignment& AAlignment) {
  for (const TAlignmentCode& entry : kHorAlignmentCodes) {
    // Code 7 in a BIFF5 file is passed over here, the loop runs out and AAlignment keeps the
    // caller's value.
    if (entry.Code != ACode || entry.FirstVersion > ABIFFVersion) continue;
    AAlignment = entry.Alignment;
    return true;
  }
  return false;
}

uint8_t VertAlignmentCode(TsVertAlignment AAlignment) {
  return AAlignment == vaTop ? 0 : AAlignment == vaCenter ? 1 : 2;
}

TsVertAlignment VertAlignmentOfCode(uint8_t ACode) {
  // Code 2 and any higher code read as vaDefault, so bottom alignment does not come back as a
  // value of its own.
  return ACode == 0 ? vaTop : ACode == 1 ? vaCenter : vaDefault;
}

bool FillStyleOfPatternCode(uint8_t ACode, TsFillStyle& AStyle) {
  if (ACode == 0) return false;
  // The position in the table is the TsFillStyle, so code 3 gives style 2. Entry 0 is left out
  // because code 0 was turned away above; AStyle is set only on success.
  for (size_t i = 1; i < FillPatternCodes.size(); ++i) {
    if (FillPatternCodes[i] != ACode) continue;
    AStyle = static_cast<TsFillStyle>(i);
    return true;
  }
  return false;
}

// Positions must follow the order of TsFEKind, since the kind is used directly as the index.
const std::array<uint16_t, 32> TokenOfElementKind = {
    0x44, 0x24, 0x25, 0x4C, 0x5A, 0x3A, 0x3B, 0x1F, 0x1E, 0x17, 0x1D, 0x1C, 0x16, 0x03, 0x04,   0x05,
    0x06, 0x14, 0x07, 0x13, 0x12, 0x08, 0x0B, 0x0D, 0x0C, 0x09, 0x0A, 0x0E, 0x10, 0x15, 0xFFFF, 0};

// The two low bits are flags: 0x02 marks a 30-bit integer instead of the top of a double, 0x01 a
// division by 100. For example 0x134B has both set, 0x134B >> 2 is 1234, and the result is 12.34.
double DecodeRKValue(uint32_t ARKValue) {
  double value;
  if (ARKValue & 0x02) {
    // The shift is done on the signed type so that negative numbers survive: 0xFFFFFFFE gives -1.
    value = static_cast<double>(static_cast<int32_t>(ARKValue) >> 2);
  } else {
    // The upper 30 bits become the top of an IEEE double and the rest is zero: 0x3FF00000 gives
    // 1.0.
    const uint64_t bits = uint64_t(ARKValue & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof(value));
  }
  return (ARKValue & 0x01) ? value / 100 : value;
}

// ---------------------------------------------------------------- reading

TsBIFFRecordReader::TsBIFFRecordReader(const std::vector<std::string_view>& APieces)
    : FData(nullptr), FSize(0) {
  for (std::string_view piece : APieces) {
    // Leaving out empty pieces keeps the Start values strictly rising, which the search in PieceAt
    // relies on.
    if (piece.empty()) continue;
    FPieces.push_back({reinterpret_cast<const uint8_t*>(piece.data()), FSize, piece.size()});
    FSize += piece.size();
  }
  if (FPieces.empty()) return;
  FData = FPieces[0].Data;
  FWindowEnd = FPieces[0].Size;
}

// Finds the last piece that starts at or before AStart, beginning again from piece 0 when the
// position lies before the current one.
size_t TsBIFFRecordReader::PieceAt(size_t AStart) const {
  // Records come in stream order, so the piece is mostly the current one or the next.
  size_t i = FPiece < FPieces.size() && FPieces[FPiece].Start <= AStart ? FPiece : 0;
  while (i + 1 < FPieces.size() && FPieces[i + 1].Start <= AStart) ++i;
  return i;
}

void TsBIFFRecordReader::CopyOut(size_t AStart, size_t ACount, uint8_t* ATarget) const {
  // A reader over one buffer has no pieces; its window is the whole stream, so its copies are
  // served here.
  if (AStart >= FWindowStart && AStart + ACount <= FWindowEnd) {
    std::memcpy(ATarget, FData + AStart, ACount);
    return;
  }
  for (size_t i = PieceAt(AStart); ACount > 0 && i < FPieces.size(); ++i) {
    const TPiece& p = FPieces[i];
    const size_t from = AStart - p.Start;
    // Takes what this piece still holds and goes on in the next. With a first piece of 512 bytes,
    // 4 bytes from position 510 are copied as 2 and 2.
    const size_t n = std::min(ACount, p.Size - from);
    std::memcpy(ATarget, p.Data + from, n);
    ATarget += n;
    AStart += n;
    ACount -= n;
  }
}

void TsBIFFRecordReader::ReachOtherPiece(size_t AStart, size_t ACount) {
  FPiece = PieceAt(AStart);
  const TPiece& p = FPieces[FPiece];
  // Addresses are computed as integers: FData itself may lie outside every piece.
  if (AStart + ACount <= p.Start + p.Size) {
    // Shifting the base by the piece's start lets stream positions index it directly: for a piece
    // with Start 512, FData + 520 is its byte 8.
    FData = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(p.Data) - p.Start);
    FWindowStart = p.Start;
    FWindowEnd = p.Start + p.Size;
    return;
  }
  // Each joined record has its own allocation, so growing FJoined moves only the owning pointers
  // and bytes handed out earlier stay where they are.
  FJoined.push_back(std::make_unique<uint8_t[]>(ACount));
  uint8_t* joined = FJoined.back().get();
  CopyOut(AStart, ACount, joined);
  FData = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(joined) - AStart);
  FWindowStart = AStart;
  FWindowEnd = AStart + ACount;
}

bool TsBIFFRecordReader::NextRecord() {
  if (FNext >= FSize) return false;
  // One to three bytes left behind the last record are too few for a header and raise an error.
  if (FNext + 4 > FSize)
    throw ERoDadovediradReader(Format(rsStreamEndsInRecordHeader, static_cast<int64_t>(FNext)));
  uint8_t copy[4];
  const uint8_t* header = FData + FNext;
  // A header may itself lie across two pieces; it is copied first because the size in it is needed
  // before the whole record can be reached.
  if (FNext < FWindowStart || FNext + 4 > FWindowEnd) {
    CopyOut(FNext, 4, copy);
    header = copy;
  }
  FId = LoadWordLE(header);
  const size_t size = LoadWordLE(header + 2);
  FBodyStart = FNext + 4;
  // FBodyStart is at most FSize after the check above, so the subtraction cannot wrap.
  if (size > FSize - FBodyStart)
    throw ERoDadovediradReader(Format(rsStreamEndsInRecord, FId, static_cast<int64_t>(FNext)));
  // Brings header and body into one window, so the field readers need to check only against the
  // end of the body.
  Reach(FNext, 4 + size);
  FBodyEnd = FBodyStart + size;
  FPos = FBodyStart;
  FNext = FBodyEnd;
  return true;
}

void TsBIFFRecordReader::SeekInBody(size_t AOffset) {
  // An offset equal to the body size is allowed and leaves no bytes to read.
  if (AOffset > FBodyEnd - FBodyStart) RaiseTooShort();
  FPos = FBodyStart + AOffset;
}

uint16_t TsBIFFRecordReader::PeekNextId() const {
  if (FNext + 4 > FSize) return 0xFFFF;
  uint8_t id[2];
  CopyOut(FNext, 2, id);
  return LoadWordLE(id);
}

void TsBIFFRecordReader::EnterContinue(const char* AMessage) {
  if (PeekNextId() != ridContinue) throw ERoDadovediradReader(AMessage);
  // The reader's id, size and position now describe the CONTINUE record; unread bytes of the body
  // before it are passed over.
  NextRecord();
}

void TsBIFFRecordReader::RaiseTooShort() const {
  throw ERoDadovediradReader(Format(rsRecordTooShort, FId, static_cast<int64_t>(FBodyStart - 4)));
}

// ---------------------------------------------------------------- writing

void WriteBIFFHeader(TStream& AStream, uint16_t ARecID, uint16_t ARecSize) {
  uint8_t header[4];
  StoreWordLE(header, ARecID);
  StoreWordLE(header + 2, ARecSize);
  AStream.WriteBuffer(header, 4);
}

void WriteWordRecord(TStream& AStream, uint16_t ARecID, uint16_t AValue) {
  uint8_t rec[6];
  StoreWordLE(rec, ARecID);
  StoreWordLE(rec + 2, 2);
  StoreWordLE(rec + 4, AValue);
  AStream.WriteBuffer(rec, sizeof(rec));
}

void StoreDoubleLE(uint8_t* P, double AValue) {
  uint64_t bits;
  std::memcpy(&bits, &AValue, sizeof(bits));
  // Shifting the bits out one byte at a time gives little-endian order whatever the byte order of
  // the machine.
  for (int i = 0; i < 8; ++i) P[i] = static_cast<uint8_t>(bits >> (8 * i));
}

TsBIFFRecordBuffer& TsBIFFRecordBuffer::Double(double AValue) {
  uint8_t bytes[8];
  StoreDoubleLE(bytes, AValue);
  return Bytes(bytes, 8);
}

void TsBIFFRecordBuffer::Grow(size_t ACount) {
  // Capacity at least doubles, so many small appends stay cheap: 540 bytes used of 544 and 10 more
  // give 1088.
  std::vector<uint8_t> bytes(std::max(FSize + ACount, 2 * FCapacity));
  // The copy must come before FHeap is replaced, since FData may point into the old FHeap.
  // Pointers got from Append earlier are no longer valid afterwards.
  std::memcpy(bytes.data(), FData, FSize);
  FHeap = std::move(bytes);
  FData = FHeap.data();
  FCapacity = FHeap.size();
}

TsBIFFRecordBuffer& TsBIFFRecordBuffer::UTF16(std::u16string_view AText) {
  uint8_t* p = Append(2 * AText.size());
  for (char16_t c : AText) {
    *p++ = static_cast<uint8_t>(c);
    *p++ = static_cast<uint8_t>(c >> 8);
  }
  return *this;
}

TsBIFFRecordBuffer& TsBIFFRecordBuffer::ASCIIAsUTF16(std::string_view AText) {
  // The room is taken once for the whole text, so p stays valid through the loop.
  uint8_t* p = Append(2 * AText.size());
  for (char c : AText) {
    *p++ = static_cast<uint8_t>(c);
    *p++ = 0;
  }
  return *this;
}

void TsBIFFRecordBuffer::WriteTo(TStream& AStream) {
  // Start left the size as 0; it is known only now. The field has 16 bits and nothing here splits
  // a body, so callers must keep it within the record limit.
  StoreWordLE(FData + 2, static_cast<uint16_t>(BodySize()));
  AStream.WriteBuffer(FData, static_cast<int64_t>(FSize));
}

}  // namespace celvane
