#pragma once
// What every Excel format shares, the binary ones and the XML ones alike:
// serial dates in the 1900 and 1904 systems, the built-in number formats by
// their Excel index, the Excel form of a number-format text, the code pages of
// 8-bit texts and the paper sizes by Excel paper code.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/numformat/dozNumFormat.h"
#include "runtime/DateTime.h"
#include "runtime/FormatSettings.h"
#include "runtime/StringList.h"
#include "runtime/TextEncoding.h"

namespace celvane {

class TsWorkbook;

// ------------------------------------------------------------------ dates

// Date mode 0 is the 1900 system, 1 the 1904 system; pure times (0 <= value < 1)
// are the same in both. Another mode raises ERoDadovedirad.
TDateTime ConvertExcelDateTimeToDateTime(double AExcelDateNum, int32_t ADateMode);
double ConvertDateTimeToExcelDateTime(TDateTime ADateTime, int32_t ADateMode);
// A serial of the 1900 system as the date text the XML formats hold: that
// system counts a 29 February 1900 (serial 60), so the serials from 0 below 61
// name the day after the one the calendar gives them (0 is 1899-12-31, a pure
// time of day on it); the others are the calendar's. Written to the millisecond.
char* ExcelDateTimeToISO8601Chars(char* AOut, double ASerial);
// The serial of such a text; "1899-12-30" with a time, which no program of the
// system writes, is that time. False for a text that is no date.
bool TryISO8601ToExcelDateTime(std::string_view AText, double& ASerial);

// --------------------------------------------------------- number formats

// The first index of a file's own number formats; 0 .. 163 are Excel's.
inline constexpr int32_t FirstCustomBiffFormatIndex = 164;

// Clears AList and fills it with the built-in formats 0 .. 49 (the position is
// the Excel index), then empty entries up to ALastIndex. The currency, date and
// time entries are built from AFormatSettings.
void AddBuiltinBiffFormats(TStringList& AList, const TFormatSettings& AFormatSettings, int32_t ALastIndex);
// Empties the built-in entries that other programs show in their own short
// date (14, 22), so that a writer gives such a text a format of its own: the
// cell then looks the same everywhere.
void ForgetSystemDateBuiltinFormats(TStringList& AList);
// The built-in short date, which every program shows in its reader's own way.
inline constexpr int32_t BuiltinShortDateFormatIndex = 14;
// The kind a cell format records for a number format read from a file: the
// short date only for the built-in one (ABuiltin), a code of its own that reads
// the same is custom, so that a save keeps it a code of its own.
TsNumberFormat FileNumFormatKind(TsNumberFormat AParsedKind, bool ABuiltin);
// Whether a cell format's number format is the built-in short date: recorded
// as the short date, in the text the settings give it.
bool IsBuiltinShortDate(const TsCellFormat& AFormat, const TsNumFormatParams* AParams,
                        const TFormatSettings& AFormatSettings);

// --------------------------------------------------------- column widths

// The Excel formats count a column's width in the widest digit of the
// workbook's default font, the 5 pixels of padding and grid line included
// (Excel's default column of 8 characters is 8 digits and 5 pixels wide).
// These convert such widths to and from millimetres, as the other programs
// show them.
double ExcelColWidthToMillimetres(const TsWorkbook& AWorkbook, double AWidth);
double MillimetresToExcelColWidth(const TsWorkbook& AWorkbook, double AMillimetres);
// The width of a column of AChars digits and its padding, as
// ExcelColWidthToMillimetres takes it.
double ExcelCharsToColWidth(const TsWorkbook& AWorkbook, double AChars);
double ExcelColWidthToChars(const TsWorkbook& AWorkbook, double AWidth);

// A number-format text as Excel writes it: in a time format the first "ampm"
// becomes "AM/PM" and ends the text.
class TsExcelNumFormatParser : public TsNumFormatParser {
 public:
  TsExcelNumFormatParser(std::string_view AFormatString, const TFormatSettings& AFormatSettings)
      : TsNumFormatParser(AFormatString, AFormatSettings, TDeferParse{}) {
    Parse();
  }

 protected:
  std::string BuildFormatString() const override;
};

// ----------------------------------------------------------- defined names

// The names Excel keeps for itself, which a BIFF NAME record stores as a
// one-character code: the model spells them as Office Open XML does
// (_xlnm._FilterDatabase, _xlnm.Print_Area; those of macros as Auto_Open).
// False for a code without a name.
bool BuiltInNameOfCode(uint8_t ACode, std::string& AName);
// The code of a name spelled so (any ASCII case); false for any other name.
bool BuiltInNameCode(std::string_view AName, uint8_t& ACode);
// Excel 2003 XML spells the names of the _xlnm. family without the prefix
// (Print_Titles, _FilterDatabase): the model's name of a NamedRange, and the
// NamedRange's name of a model name.
std::string BuiltInNameFromExcelXML(std::string_view AName);
std::string BuiltInNameToExcelXML(std::string_view AName);

// ------------------------------------------------------------- code pages

// The code-page name of a CODEPAGE record value; False for a value we do not
// convert, which leaves the reader's code page as it was. 0x8001 reads as "cp1252".
bool CodePageNameOfValue(uint16_t AValue, std::string& AName);
// The code page a font's character set stands for; False for the Western and
// default sets (0, 1) and for any set without one.
bool CodePageOfCharset(uint8_t ACharset, std::string& AName);
// The CODEPAGE value of a lower-case code-page name; False when the name is
// not one a file can carry (0x8001 is never written).
bool CodePageValueOfName(std::string_view AName, uint16_t& AValue);
// The platform's 8-bit code page: the Windows code page the locale names
// (LC_ALL, LC_CTYPE, LANG), else "cp1252".
std::string SystemCodePage();

// The 8-bit texts of a file between UTF-8 and its code page, one way. The
// converter is made when a code page is first asked for; a text of ASCII alone
// is taken as it stands when the code page keeps ASCII (the single-byte ones
// do), which spares the converter most texts of a workbook.
class TsCodePageConverter {
 public:
  // AToUTF8: from the code page to UTF-8, else the other way. AFallback is the
  // code page used when ACodePage is not one the converter knows ("" raises then).
  TsCodePageConverter(bool AToUTF8, std::string AFallback);
  ~TsCodePageConverter();
  std::string Convert(std::string_view AText, const std::string& ACodePage);
  // Whether ASCII texts come out of the conversion unchanged.
  bool KeepsASCII(const std::string& ACodePage);

 private:
  void Open(const std::string& ACodePage);

  bool FToUTF8;
  std::string FFallback;
  std::string FCodePage;
  std::unique_ptr<TsTextConverter> FConverter;
  bool FKeepsASCII = false;
};

// ------------------------------------------------------------ paper sizes

// Width and height in millimetres; 0 x 0 for a code without a size.
struct TsPaperSize {
  double Width = 0;
  double Height = 0;
};

// By Excel paper code 0 .. 90.
extern const std::array<TsPaperSize, 91> PaperSizes;
// The XML formats know the same table by this name.
inline const std::array<TsPaperSize, 91>& ExcelPaperSizes = PaperSizes;

// The first paper code whose size is AWidth x AHeight in either orientation,
// 0 when there is none.
int32_t FindPaperSizeCode(double AWidth, double AHeight);

}  // namespace celvane
