// Record initialisers, equality tests and byte-order helpers.
#include <algorithm>
#include <cmath>

#include "model/dozPageLayout.h"
#include "model/dozReaderWriter.h"
#include "model/dozUtils.h"
#include "runtime/StrUtils.h"
#include "runtime/Streams.h"

namespace celvane {

void InitCell(TCell& ACell) {
  ACell = TCell();
}

void InitCellAt(uint32_t ARow, uint32_t ACol, TCell& ACell) {
  InitCell(ACell);
  ACell.Row = ARow;
  ACell.Col = ACol;
}

void InitCryptoInfo(TsCryptoInfo& AValue) {
  AValue = TsCryptoInfo();
}

void InitFormatRecord(TsCellFormat& AValue) {
  AValue = TsCellFormat();
  AValue.BorderStyles = DefaultBorderStyles;
  AValue.Background = EmptyFill;
  AValue.NumberFormatIndex = -1;
  AValue.Protection = {cpLockCell};
}

TFormatSettings InitFormatSettingsForFormula(const TsBasicWorkbook* AWorkbook) {
  TFormatSettings fs = DefaultFormatSettings();
  fs.DecimalSeparator = '.';
  fs.ThousandSeparator = ',';
  fs.ListSeparator = ',';
  if (AWorkbook) {
    const TFormatSettings& wb = AWorkbook->FormatSettings();
    fs.DateSeparator = wb.DateSeparator;
    fs.TimeSeparator = wb.TimeSeparator;
    fs.ShortDateFormat = wb.ShortDateFormat;
    fs.LongTimeFormat = wb.LongTimeFormat;
    fs.ShortTimeFormat = wb.ShortTimeFormat;
  }
  return fs;
}

void InitImageRecord(TsImage& AImage, uint32_t ARow, uint32_t ACol, double AOffsetX, double AOffsetY,
                     double AScaleX, double AScaleY, double ARotation) {
  AImage = TsImage();
  AImage.Row = ARow;
  AImage.Col = ACol;
  AImage.OffsetX = AOffsetX;
  AImage.OffsetY = AOffsetY;
  AImage.ScaleX = AScaleX;
  AImage.ScaleY = AScaleY;
  AImage.Rotation = ARotation;
  AImage.Index = -1;
}

void InitHeaderFooterImageRecord(TsHeaderFooterImage& AImage) {
  AImage.ImageIndex = -1;
}

void InitSortParams(TsSortParams& AParams, bool ASortByCols, int32_t ANumSortKeys, int32_t ASortPriority) {
  AParams = TsSortParams();
  AParams.SortByCols = ASortByCols;
  AParams.Priority = ASortPriority;
  AParams.Keys.resize(static_cast<size_t>(std::max(ANumSortKeys, 0)));
  for (size_t i = 0; i < AParams.Keys.size(); ++i) {
    AParams.Keys[i].ColRowIndex = static_cast<int32_t>(i);
    if (ASortPriority == 1) AParams.Keys[i].Options = {skoTextFirst};
  }
}

TsCellRange InitCellRange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
  return {std::min(ARow1, ARow2), std::min(ACol1, ACol2), std::max(ARow1, ARow2), std::max(ACol1, ACol2)};
}

TsCellRange3d InitCellRange3d(int32_t ASheet1, int32_t ASheet2, uint32_t ARow1, uint32_t ACol1,
                              uint32_t ARow2, uint32_t ACol2) {
  const TsCellRange r = InitCellRange(ARow1, ACol1, ARow2, ACol2);
  return {r.Row1, r.Col1, r.Row2, r.Col2, ASheet1, ASheet2};
}

void ClipCellRange(const TsCellRange3d& ARange, uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2,
                   uint32_t& ACol2) {
  ARow1 = std::max(ARow1, ARange.Row1);
  ACol1 = std::max(ACol1, ARange.Col1);
  ARow2 = std::min(ARow2, ARange.Row2);
  ACol2 = std::min(ACol2, ARange.Col2);
}

bool HasContent(const TCell* ACell) {
  return ACell && ACell->ContentType != cctEmpty;
}

bool HasFormula(const TCell* ACell) {
  return ACell && ACell->Flags.Contains(cfHasFormula);
}

bool SameFontAttr(const TsFont* AFont, std::string_view AFontName, float ASize, TsFontStyles AStyle,
                  TsColor AColor, TsFontPosition APosition) {
  return AFont && SameText(AFont->FontName, AFontName) && std::fabs(AFont->Size - ASize) < 0.001f &&
         AFont->Style == AStyle && AFont->Color == AColor && AFont->Position == APosition;
}

bool SameFont(const TsFont* AFont1, const TsFont* AFont2) {
  if (!AFont2) return !AFont1;
  return SameFontAttr(AFont1, AFont2->FontName, AFont2->Size, AFont2->Style, AFont2->Color, AFont2->Position);
}

bool SameCellBorders(const TsCellFormat* AFormat1, const TsCellFormat* AFormat2) {
  auto hasBorders = [](const TsCellFormat* f) {
    return f && f->UsedFormattingFields.Contains(uffBorder) && !f->Border.Empty();
  };
  const bool b1 = hasBorders(AFormat1);
  const bool b2 = hasBorders(AFormat2);
  if (!b1 || !b2) return b1 == b2;
  if (!(AFormat1->Border == AFormat2->Border)) return false;
  for (size_t i = 0; i < AFormat1->BorderStyles.size(); ++i) {
    const TsCellBorderStyle& s1 = AFormat1->BorderStyles[i];
    const TsCellBorderStyle& s2 = AFormat2->BorderStyles[i];
    if (s1.LineStyle != s2.LineStyle || s1.Color != s2.Color) return false;
  }
  return true;
}

namespace {

struct TPositionGuard {
  TStream& Stream;
  int64_t Saved;
  ~TPositionGuard() { Stream.SetPosition(Saved); }
};

}  // namespace

bool HasZipSignature(TStream& AStream) {
  const TPositionGuard guard{AStream, AStream.Position()};
  unsigned char buf[4];
  AStream.SetPosition(0);
  return AStream.Read(buf, 4) == 4 && buf[0] == 'P' && buf[1] == 'K' && buf[2] == 3 && buf[3] == 4;
}

std::string ReadStreamHead(TStream& AStream, size_t ACount) {
  const TPositionGuard guard{AStream, AStream.Position()};
  std::string head(ACount, '\0');
  AStream.SetPosition(0);
  int64_t got = 0;
  while (got < static_cast<int64_t>(head.size())) {
    const int64_t n = AStream.Read(head.data() + got, static_cast<int64_t>(head.size()) - got);
    if (n <= 0) break;
    got += n;
  }
  head.resize(static_cast<size_t>(got));
  return head;
}

std::string_view SkipTextLead(std::string_view AHead) {
  if (AHead.starts_with("\xEF\xBB\xBF")) AHead.remove_prefix(3);
  while (!AHead.empty() && (AHead[0] == ' ' || AHead[0] == '\t' || AHead[0] == '\r' || AHead[0] == '\n'))
    AHead.remove_prefix(1);
  return AHead;
}

TsFileContentKind GetFileContentKind(TStream& AStream) {
  if (HasZipSignature(AStream)) return fckZipPackage;
  const std::string head = ReadStreamHead(AStream, 4096);
  if (head.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") == 0) return fckCompoundFile;
  if (head.compare(0, 2, "\xFF\xFE") == 0 || head.compare(0, 2, "\xFE\xFF") == 0) return fckText;
  return head.find('\0') == std::string::npos ? fckText : fckBinary;
}

void EnsureOrder(int32_t& A, int32_t& B) {
  if (B < A) std::swap(A, B);
}

namespace {

std::u16string SwapToLE(std::u16string_view AValue) {
  std::u16string s(AValue);
  if constexpr (std::endian::native != std::endian::little) {
    for (char16_t& c : s) c = static_cast<char16_t>(__builtin_bswap16(c));
  }
  return s;
}

}  // namespace

std::u16string WideStringToLE(std::u16string_view AValue) {
  return SwapToLE(AValue);
}
std::u16string WideStringLEToN(std::u16string_view AValue) {
  return SwapToLE(AValue);
}

}  // namespace celvane
