#pragma once
// Small stateless helpers shared by the whole model: error-value texts, number
// texts with unknown separators, fractions, criteria operators, rich-text keys,
// quoting and splitting, UTF-8 repair, ISO 8601 dates, the record initialisers
// every creator relies on, and equality tests of fonts and borders.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/dozTypes.h"
#include "runtime/DateTime.h"
#include "runtime/FormatSettings.h"
#include "runtime/Utf8.h"

namespace celvane {

class TStream;
struct TsHeaderFooterImage;

enum TsCompareOp : uint8_t {
  cmpNone,
  cmpEqual,
  cmpNotEqual,
  cmpLess,
  cmpGreater,
  cmpLessOrEqual,
  cmpGreaterOrEqual
};

inline constexpr TsCellBorderStyles DefaultBorderStyles{{{lsThin, 0x000000},
                                                         {lsThin, 0x000000},
                                                         {lsThin, 0x000000},
                                                         {lsThin, 0x000000},
                                                         {lsThin, 0x000000},
                                                         {lsThin, 0x000000}}};
inline constexpr TsFillPattern EmptyFill{fsNoFill, scTransparent, scTransparent};

// ---------------------------------------------------------------------- errors

std::string GetErrorValueStr(TsErrorValue AErrorValue);
// The empty text is errOK; on False AErr is left unchanged.
bool TryStrToErrorValue(std::string_view AErrorStr, TsErrorValue& AErr);
bool TryPrefixedStrToErrorValue(std::string_view AText, char ASeparator, std::string& APrefix,
                                TsErrorValue& AErr);

// --------------------------------------------------------------------- numbers

// A number whose decimal and thousands separators ("." or ",") are not known.
// ADecimalSeparator / AThousandSeparator are '\0' where the text shows none.
bool TryStrToFloatAuto(std::string_view AText, double& ANumber, char& ADecimalSeparator,
                       char& AThousandSeparator, std::string& AWarning);
// "n/d" and "i n/d".
bool TryFractionStrToFloat(std::string_view AText, double& ANumber, bool& AIsMixed, int32_t& ADenomDigits);
// "50%" and "50" both give 0.5.
bool TryPercentStrToFloat(std::string_view AText, double& ANumber);
// Raises ERoDadovedirad "Range error" outside -2^63 .. 2^63.
void FloatToFraction(double AValue, int64_t AMaxDenominator, int64_t& ANumerator, int64_t& ADenominator);
// Half away from zero. Raises ERoDadovedirad "Range error" where no 64-bit integer fits.
int64_t RoundToInt(double AValue);

// The operator at the start of a criteria text (">=10") and the value text after it.
std::string AnalyzeCompareStr(std::string_view AString, TsCompareOp& ACompareOp);

// ----------------------------------------------------------------------- texts

std::string RichTextToKeyStr(std::string_view AText, const TsRichTextParams& ARichTextParams);
// Raises EConvertError for a malformed key.
void KeyStrToRichText(std::string_view AKey, std::string& AText, TsRichTextParams& ARichTextParams);
// CR LF becomes LF; runs behind a removed CR move one character to the left.
void RemoveCRFromLineBreaks(std::string& AText, TsRichTextParams& ARichTextParams);

// Splits at every ADelimiter and nowhere else; quotes have no meaning. The empty
// text gives no piece, a delimiter at the end an empty last piece.
std::vector<std::string> SplitStr(std::string_view AText, char ADelimiter);
std::string EnsureQuoted(std::string_view AText, char AQuote = '"');
// Removes one pair of enclosing single or double quotes.
std::string UnquoteStr(std::string_view AText);
// "*" and "?" over the whole text, without regard to case.
bool MatchesWildcard(std::string_view AText, std::string_view AMask);

void SplitHyperlink(std::string_view AValue, std::string& ATarget, std::string& ABookmark);
void FixHyperlinkPathDelims(std::string& ATarget);

// One entry per character; a broken sequence gives "?" and False.
bool SplitUTF8Chars(std::string_view AText, std::vector<std::string>& AChars);

std::string GetFontAsString(const TsFont* AFont);

// Date and time ("2024-03-01T12:30:00.5+02:00", "...Z"), date alone, or a
// duration "PT36H30M12.5S". Offsets are ignored; "Z" converts to local time.
// Raises EConvertError for a malformed date or time part.
TDateTime ISO8601StrToDateTime(std::string_view AText);

// --------------------------------------------------------- record initialisers

void InitCell(TCell& ACell);
void InitCellAt(uint32_t ARow, uint32_t ACol, TCell& ACell);
void InitCryptoInfo(TsCryptoInfo& AValue);
void InitFormatRecord(TsCellFormat& AValue);
TFormatSettings InitFormatSettingsForFormula(const TsBasicWorkbook* AWorkbook);
void InitImageRecord(TsImage& AImage, uint32_t ARow, uint32_t ACol, double AOffsetX, double AOffsetY,
                     double AScaleX, double AScaleY, double ARotation);
// Only the image index is reset.
void InitHeaderFooterImageRecord(TsHeaderFooterImage& AImage);
void InitSortParams(TsSortParams& AParams, bool ASortByCols, int32_t ANumSortKeys, int32_t ASortPriority);
// The corners come back ordered.
TsCellRange InitCellRange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2);
TsCellRange3d InitCellRange3d(int32_t ASheet1, int32_t ASheet2, uint32_t ARow1, uint32_t ACol1,
                              uint32_t ARow2, uint32_t ACol2);
void ClipCellRange(const TsCellRange3d& ARange, uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2,
                   uint32_t& ACol2);

// ------------------------------------------------------------ equality, tests

bool HasFormula(const TCell* ACell);
// A cell that holds a value (an empty record, with only a format, holds none).
bool HasContent(const TCell* ACell);
bool SameFontAttr(const TsFont* AFont, std::string_view AFontName, float ASize, TsFontStyles AStyle,
                  TsColor AColor, TsFontPosition APosition);
bool SameFont(const TsFont* AFont1, const TsFont* AFont2);
bool SameCellBorders(const TsCellFormat* AFormat1, const TsCellFormat* AFormat2);
// "PK" 3 4 at the start; the stream position is left as it was.
bool HasZipSignature(TStream& AStream);

// What the first bytes of a file show it to be: a ZIP package, a compound
// (OLE2) file, binary data (a zero byte in the first 4 KiB) or text; text with
// a UTF-16 byte-order mark is text. The stream position is left as it was.
enum TsFileContentKind : uint8_t { fckText, fckZipPackage, fckCompoundFile, fckBinary };
TsFileContentKind GetFileContentKind(TStream& AStream);

// --------------------------------------------------------------- small helpers

void EnsureOrder(int32_t& A, int32_t& B);
inline int32_t IfThenInt(bool ACondition, int32_t ATrue, int32_t AFalse) {
  return ACondition ? ATrue : AFalse;
}
inline char IfThenChar(bool ACondition, char ATrue, char AFalse) {
  return ACondition ? ATrue : AFalse;
}

inline uint16_t WordToLE(uint16_t AValue) {
  if constexpr (std::endian::native == std::endian::little) return AValue;
  return __builtin_bswap16(AValue);
}
inline uint32_t DWordToLE(uint32_t AValue) {
  if constexpr (std::endian::native == std::endian::little) return AValue;
  return __builtin_bswap32(AValue);
}
inline uint16_t WordLEToN(uint16_t AValue) {
  return WordToLE(AValue);
}
inline uint32_t DWordLEToN(uint32_t AValue) {
  return DWordToLE(AValue);
}
std::u16string WideStringToLE(std::u16string_view AValue);
std::u16string WideStringLEToN(std::u16string_view AValue);

}  // namespace celvane
