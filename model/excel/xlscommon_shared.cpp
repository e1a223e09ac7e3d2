// Excel serial dates, built-in number formats, the names of the print layout,
// code pages and paper sizes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "model/dozTypes.h"
#include "model/excel/xlscommon.h"
#include "model/strings/dozstrings_values.h"
#include "runtime/DateTimeISO.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Day 0 of the 1904 system lies this many days after day 0 of the 1900 system.
constexpr double DateOffset1904 = 1462;

// A bare time of day is a fraction of a day, such as 0.75 for 18:00. The lower bound is included
// and the upper one is not, so 0 counts as midnight and 1 as a date. NaN fails the comparison and
// is not a pure time.
bool IsPureTime(double AValue) {
  return AValue >= 0 && AValue < 1;
}

struct TCodePage {
  uint16_t Value;
  const char* Name;
};

// 0x8000 and 0x8001 last, so that writing by name finds 10000 and 1252 first.
constexpr TCodePage CodePages[] = {
    {437, "cp437"},        {737, "cp737"},         {775, "cp775"},
    {850, "cp850"},        {852, "cp852"},         {855, "cp855"},
    {857, "cp857"},        {860, "cp860"},         {861, "cp861"},
    {862, "cp862"},        {863, "cp863"},         {864, "cp864"},
    {865, "cp865"},        {866, "cp866"},         {869, "cp869"},
    {874, "cp874"},        {932, "cp932"},         {936, "cp936"},
    {949, "cp949"},        {950, "cp950"},         {1200, "ucs2le"},
    {1250, "cp1250"},      {1251, "cp1251"},       {1252, "cp1252"},
    {1253, "cp1253"},      {1254, "cp1254"},       {1255, "cp1255"},
    {1256, "cp1256"},      {1257, "cp1257"},       {1258, "cp1258"},
    {10000, "macintosh"},  {10007, "maccyrillic"}, {10029, "mac-centraleurope"},
    {0x8000, "macintosh"}, {0x8001, "cp1252"}};

// Font character sets that name a code page other than the Western ones.
constexpr struct {
  uint8_t Charset;
  const char* Name;
} CharsetCodePages[] = {{77, "macintosh"}, {128, "cp932"},  {129, "cp949"},  {134, "cp936"},  {136, "cp950"},
                        {161, "cp1253"},   {162, "cp1254"}, {163, "cp1258"}, {177, "cp1255"}, {178, "cp1256"},
                        {186, "cp1257"},   {204, "cp1251"}, {222, "cp874"},  {238, "cp1250"}, {255, "cp437"}};

// The code-page part of a locale name ("ru_RU.CP1251@euro" gives "cp1251").
std::string LocaleCharset(std::string_view ALocale) {
  // In the example the dot is at 5, which leaves "CP1251@euro", then "CP1251". A name without a
  // dot, such as "C", gives an empty result.
  const size_t dot = ALocale.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view charset = ALocale.substr(dot + 1);
  charset = charset.substr(0, charset.find('@'));
  std::string result = LowerCase(std::string(charset));
  // Brings "windows-1251" to the spelling of the table above, "cp1251".
  if (result.rfind("windows-", 0) == 0) result = "cp" + result.substr(8);
  return result;
}

}  // namespace

// ------------------------------------------------------------------ dates

TDateTime ConvertExcelDateTimeToDateTime(double AExcelDateNum, int32_t ADateMode) {
  // A time without a date belongs to neither date system, so 0.5 stays noon in mode 1 too instead
  // of becoming a day in 1904. The test precedes the switch, so an unknown mode raises no error
  // for such a value.
  if (IsPureTime(AExcelDateNum)) return AExcelDateNum;
  switch (ADateMode) {
    case 0:
      // Serial numbers and date values coincide; Excel's 29 February 1900 is
      // not corrected for.
      return AExcelDateNum;
    case 1:
      return AExcelDateNum + DateOffset1904;
    default:
      throw ERoDadovedirad(Format(rsUnknownDateModeFromExcel, ADateMode));
  }
}

// The reverse shift: in mode 1 the date value 1463.25 becomes serial 1.25. The test for a pure
// time looks at the incoming value, before anything is subtracted.
double ConvertDateTimeToExcelDateTime(TDateTime ADateTime, int32_t ADateMode) {
  if (IsPureTime(ADateTime)) return ADateTime;
  switch (ADateMode) {
    case 0:
      return ADateTime;
    case 1:
      return ADateTime - DateOffset1904;
    default:
      throw ERoDadovedirad(Format(rsUnknownDateModeToExcel, ADateMode));
  }
}

namespace {

constexpr double kMSecsPerDay = 86400000.0;
// The day of the system that the calendar lacks, and the one before it.
constexpr std::string_view kLeapDay1900 = "1900-02-29";
constexpr std::string_view kDayBeforeLeapDay1900 = "1900-02-28";

}  // namespace

// Date values count from 30 December 1899, but the 1900 system gives 1 January 1900 the serial 1.
// Serials below 60 are therefore written one day later: 1 goes out as value 2, 1900-01-01, and 59
// as value 60, 1900-02-28. From 61 on, 1900-03-01, both counts agree, because the extra leap day
// has used up the difference.
char* ExcelDateTimeToISO8601Chars(char* AOut, double ASerial) {
  // Rounded first, so that the day chosen is the day the text shows.
  const double serial = std::isfinite(ASerial) ? std::round(ASerial * kMSecsPerDay) / kMSecsPerDay : ASerial;
  // The condition is negated as a whole so that NaN, which fails every comparison, comes here
  // along with negative serials and those from 61 up.
  if (!(serial >= 0 && serial < 61)) return DateTimeToISO8601Chars(AOut, serial, idfDateTimeMSec);
  if (serial < 60) return DateTimeToISO8601Chars(AOut, serial + 1, idfDateTimeMSec);
  // Serial 60 is the 28th of the calendar, its text with the day of the system.
  char* end = DateTimeToISO8601Chars(AOut, serial, idfDateTimeMSec);
  // Both dates are ten characters long, so only the day changes while the time behind it and the
  // end pointer stay valid: 60.5 keeps its noon.
  std::copy(kLeapDay1900.begin(), kLeapDay1900.end(), AOut);
  return end;
}

// The inverse of ExcelDateTimeToISO8601Chars. ASerial is written only when the text could be read.
bool TryISO8601ToExcelDateTime(std::string_view AText, double& ASerial) {
  TsISODateTime read;
  if (AText.starts_with(kLeapDay1900)) {
    std::string text(AText);
    // The 28th is read in place of the day that the calendar lacks. Its date value is 60, which is
    // already the wanted serial, so this branch does no shift.
    text.replace(0, kDayBeforeLeapDay1900.size(), kDayBeforeLeapDay1900);
    if (!TryISO8601ToDateTime(text, read)) return false;
    ASerial = read.Value;
    return true;
  }
  if (!TryISO8601ToDateTime(AText, read)) return false;
  // Undoes the one-day shift: 1900-01-01 is read as 2 and becomes 1, 1900-02-28 is read as 60 and
  // becomes 59. Values below 1 stay, or a bare time such as 0.5 would turn negative.
  ASerial = read.Value >= 1 && read.Value < 61 ? read.Value - 1 : read.Value;
  return true;
}

// --------------------------------------------------------- number formats

void AddBuiltinBiffFormats(TStringList& AList, const TFormatSettings& AFormatSettings, int32_t ALastIndex) {
  const TFormatSettings& fs = AFormatSettings;
  auto currency = [&](TsNumberFormat AKind, int32_t ADecimals) {
    return BuildCurrencyFormatString(AKind, fs, ADecimals, -1, -1, "?");
  };
  auto dateTime = [&](TsNumberFormat AKind) { return BuildDateTimeFormatString(AKind, fs); };
  const std::string q = "\"" + fs.CurrencyString + "\"";

  // The position in the list is the format id, so the order of the calls below matters: one entry
  // more or less would shift the id of each later format.
  AList.Clear();
  for (const char* text : {"", "0", "0.00", "#,##0", "#,##0.00"}) AList.Add(text);
  // Ids 5 to 8, with the currency layout taken from the format settings.
  AList.Add(currency(nfCurrency, 0));
  AList.Add(currency(nfCurrencyRed, 0));
  AList.Add(currency(nfCurrency, 2));
  AList.Add(currency(nfCurrencyRed, 2));
  for (const char* text : {"0%", "0.00%", "0.00E+00", "# ?/?", "# ?\?/??"}) AList.Add(text);
  // Only id 14 follows the system's short date; the others are fixed codes, as
  // the other programs show them (15 is "18-Oct-33", 18 "4:17 PM").
  const std::string shortDate = dateTime(nfShortDate);
  AList.Add(shortDate);
  for (const char* text : {"d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM", "h:mm", "h:mm:ss"})
    AList.Add(text);
  // Id 22 is the second entry built from the short date, which is why
  // ForgetSystemDateBuiltinFormats blanks it together with 14.
  AList.Add(shortDate + " h:mm");
  // Fourteen empty entries hold the places of ids 23 to 36, so that the next text gets id 37.
  for (int32_t i = 23; i <= 36; ++i) AList.Add("");
  AList.Add("_(#,##0_);(#,##0)");
  AList.Add("_(#,##0_);[Red](#,##0)");
  AList.Add("_(#,##0.00_);(#,##0.00)");
  AList.Add("_(#,##0.00_);[Red](#,##0.00)");
  AList.Add("_(" + q + "* #,##0_);_(" + q + "* (#,##0);_(" + q + "* \"-\"_);_(@_)");
  AList.Add("_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)");
  AList.Add("_(" + q + "* #,##0.00_);_(" + q + "* (#,##0.00);_(" + q + "* \"-\"??_);_(@_)");
  AList.Add("_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)");
  // Ids 45 to 49. The loop after this pads the list until ALastIndex itself is a valid index; a
  // smaller ALastIndex cuts nothing off.
  for (const char* text : {"mm:ss", "[h]:mm:ss", "mm:ss.0", "##0.0E+0", "@"}) AList.Add(text);
  while (AList.Count() <= ALastIndex) AList.Add("");
}

void ForgetSystemDateBuiltinFormats(TStringList& AList) {
  // The entries are blanked and not removed, since removal would renumber the formats behind them.
  // A list too short to hold an id is left as it is.
  for (const int32_t index : {14, 22})
    if (index < AList.Count()) AList.SetStrings(index, "");
}

// A file's own format text that merely looks like the short date becomes nfCustom; only the
// built-in id keeps the kind nfShortDate.
TsNumberFormat FileNumFormatKind(TsNumberFormat AParsedKind, bool ABuiltin) {
  return AParsedKind == nfShortDate && !ABuiltin ? nfCustom : AParsedKind;
}

bool IsBuiltinShortDate(const TsCellFormat& AFormat, const TsNumFormatParams* AParams,
                        const TFormatSettings& AFormatSettings) {
  // The kind alone is not enough: the text must also equal, apart from case, the short date that
  // these settings produce. Null parameters give false.
  return AParams && AFormat.UsedFormattingFields.Contains(uffNumberFormat) &&
         AFormat.NumberFormat == nfShortDate &&
         SameText(AParams->GetNumFormatStr(), BuildDateTimeFormatString(nfShortDate, AFormatSettings));
}

std::string TsExcelNumFormatParser::BuildFormatString() const {
  std::string result = TsNumFormatParser::BuildFormatString();
  if (!IsTimeFormat()) return result;
  // The search runs on a lower-case copy, but the cut is made in the original text: "h:mm ampm"
  // becomes "h:mm AM/PM".
  const size_t p = LowerCase(result).find("ampm");
  if (p != std::string::npos) result = result.substr(0, p) + "AM/PM";
  return result;
}

// ------------------------------------------------------------- code pages

bool CodePageNameOfValue(uint16_t AValue, std::string& AName) {
  for (const TCodePage& cp : CodePages) {
    if (cp.Value != AValue) continue;
    AName = cp.Name;
    return true;
  }
  return false;
}

bool CodePageOfCharset(uint8_t ACharset, std::string& AName) {
  for (const auto& c : CharsetCodePages) {
    if (c.Charset != ACharset) continue;
    AName = c.Name;
    return true;
  }
  return false;
}

// The comparison is exact, so AName must be in lower case as in the table. AValue stays untouched
// when the name is unknown.
bool CodePageValueOfName(std::string_view AName, uint16_t& AValue) {
  for (const TCodePage& cp : CodePages) {
    if (cp.Value == 0x8001 || AName != cp.Name) continue;
    AValue = cp.Value;
    return true;
  }
  return false;
}

TsCodePageConverter::TsCodePageConverter(bool AToUTF8, std::string AFallback)
    : FToUTF8(AToUTF8), FFallback(std::move(AFallback)) {}

TsCodePageConverter::~TsCodePageConverter() = default;

// The new converter is built before the old one is replaced, so when building fails and the error
// goes on to the caller, the previous converter and its FCodePage still belong together.
void TsCodePageConverter::Open(const std::string& ACodePage) {
  const auto make = [&](const std::string& ACodePage) {
    return FToUTF8 ? std::make_unique<TsTextConverter>(ACodePage, "utf8")
                   : std::make_unique<TsTextConverter>("utf8", ACodePage);
  };
  try {
    FConverter = make(ACodePage);
  } catch (const EConvertError&) {
    if (FFallback.empty()) throw;
    FConverter = make(FFallback);
  }
  // The requested name is kept even if the fallback was opened. Otherwise Convert would see a
  // different name on each call and open the converter again.
  FCodePage = ACodePage;
  std::string ascii;
  // Tries out all 128 ASCII characters once, so that Convert can later return pure ASCII text
  // without running the converter. A two-byte encoding such as UCS-2 fails this test.
  for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
  std::string converted;
  FConverter->Convert(ascii, converted);
  FKeepsASCII = converted == ascii;
}

std::string TsCodePageConverter::Convert(std::string_view AText, const std::string& ACodePage) {
  // One converter is held at a time, so callers that alternate between code pages pay for an
  // opening at each change.
  if (!FConverter || FCodePage != ACodePage) Open(ACodePage);
  if (FKeepsASCII && IsASCII(AText)) return std::string(AText);
  std::string result;
  FConverter->Convert(AText, result);
  return result;
}

bool TsCodePageConverter::KeepsASCII(const std::string& ACodePage) {
  if (!FConverter || FCodePage != ACodePage) Open(ACodePage);
  return FKeepsASCII;
}

std::string SystemCodePage() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    // The first variable that is set decides, as it does for the C library.
    const std::string charset = LocaleCharset(value);
    uint16_t number = 0;
    // The table also knows "macintosh" and "ucs2le"; the prefix test keeps those out. A charset
    // such as "utf-8" is not in the table and ends at the default cp1252.
    if (CodePageValueOfName(charset, number) && charset.rfind("cp", 0) == 0) return charset;
    break;
  }
  return "cp1252";
}

// ------------------------------------------------------------ paper sizes

const std::array<TsPaperSize, 91> PaperSizes{{
    {0, 0},           {215.9, 279.4},   {215.9, 279.4},   {279.4, 431.8},  {431.8, 279.4},
    {215.9, 355.6},   {139.7, 215.9},   {184.15, 266.7},  {297, 420},      {210, 297},
    {210, 297},       {148, 210},       {257, 364},       {182, 257},      {215.9, 330.2},
    {215, 275},       {254, 355.6},     {279.4, 431.8},   {215.9, 279.4},  {98.425, 225.425},
    {104.775, 241.3}, {114.3, 263.525}, {120.65, 279.4},  {127, 292.1},    {431.8, 558.8},
    {558.8, 863.6},   {863.6, 1117.6},  {110, 220},       {162, 229},      {324, 458},
    {229, 324},       {114, 162},       {114, 229},       {250, 353},      {176, 250},
    {125, 176},       {110, 230},       {98.425, 190.5},  {92.075, 165.1}, {377.825, 279.4},
    {215.9, 304.8},   {215.9, 330.2},   {250, 353},       {100, 148},      {228.6, 279.4},
    {254, 279.4},     {381, 279.4},     {220, 220},       {0, 0},          {0, 0},
    {241.3, 279.4},   {241.3, 381},     {296.863, 457.2}, {235, 322},      {215.9, 279.4},
    {210, 297},       {241.3, 279.4},   {227, 356},       {305, 487},      {215.9, 322.263},
    {210, 330},       {148, 210},       {182, 257},       {322, 445},      {174, 235},
    {201, 276},       {420, 594},       {297, 420},       {322, 445},      {200, 148},
    {105, 148},       {0, 0},           {0, 0},           {0, 0},          {0, 0},
    {279.4, 215.9},   {420, 297},       {297, 210},       {210, 148},      {364, 257},
    {257, 182},       {148, 100},       {148, 200},       {148, 105},      {0, 0},
    {0, 0},           {0, 0},           {0, 0},           {128, 182},      {182, 128},
    {304.8, 279.4},
}};

int32_t FindPaperSizeCode(double AWidth, double AHeight) {
  // The page layout keeps sizes that went through unit conversions; sizes of
  // different papers lie millimetres apart.
  constexpr double kTolerance = 0.05;
  auto same = [](double A, double B) { return std::fabs(A - B) < kTolerance; };
  // The lowest code wins and both orientations match, so 210 x 297 and 297 x 210 both give 9, not
  // the later duplicate 10 or the turned entry 77. The caller has to keep the orientation itself.
  for (size_t code = 1; code < PaperSizes.size(); ++code) {
    const TsPaperSize& p = PaperSizes[code];
    // Entries of zero size mark codes without a known paper; without this line a 0 x 0 page would
    // match one of them.
    if (p.Width == 0) continue;
    if ((same(p.Width, AWidth) && same(p.Height, AHeight)) ||
        (same(p.Width, AHeight) && same(p.Height, AWidth)))
      return static_cast<int32_t>(code);
  }
  return 0;
}

namespace {

constexpr std::string_view kBuiltInPrefix = "_xlnm.";

// By code; the names of macros have no prefix in Office Open XML.
constexpr struct {
  std::string_view Name;
  bool Prefixed;
} kBuiltInNames[] = {
    {"Consolidate_Area", true}, {"Auto_Open", false},      {"Auto_Close", false},
    {"Extract", true},          {"Database", true},        {"Criteria", true},
    {"Print_Area", true},       {"Print_Titles", true},    {"Recorder", false},
    {"Data_Form", false},       {"Auto_Activate", false},  {"Auto_Deactivate", false},
    {"Sheet_Title", true},      {"_FilterDatabase", true},
};

}  // namespace

// The code is the index into the table: 6 gives "_xlnm.Print_Area" and 1 gives plain "Auto_Open".
// Codes from 14 up give false and leave AName alone.
bool BuiltInNameOfCode(uint8_t ACode, std::string& AName) {
  if (ACode >= std::size(kBuiltInNames)) return false;
  const auto& entry = kBuiltInNames[ACode];
  AName = std::string(entry.Prefixed ? kBuiltInPrefix : std::string_view()) + std::string(entry.Name);
  return true;
}

// Accepts any case, but a prefixed entry needs its prefix: "_XLNM.print_titles" gives 7, while a
// bare "Print_Titles" is not taken for a built-in name.
bool BuiltInNameCode(std::string_view AName, uint8_t& ACode) {
  for (size_t i = 0; i < std::size(kBuiltInNames); ++i) {
    std::string_view name = AName;
    if (kBuiltInNames[i].Prefixed) {
      if (name.size() < kBuiltInPrefix.size() ||
          !SameText(name.substr(0, kBuiltInPrefix.size()), kBuiltInPrefix))
        continue;
      name.remove_prefix(kBuiltInPrefix.size());
    }
    if (!SameText(name, kBuiltInNames[i].Name)) continue;
    ACode = static_cast<uint8_t>(i);
    return true;
  }
  return false;
}

// Adds the prefix to a bare name and takes the table's spelling, so "print_area" becomes
// "_xlnm.Print_Area". Other names, the macro names included, come back unchanged.
std::string BuiltInNameFromExcelXML(std::string_view AName) {
  for (const auto& entry : kBuiltInNames)
    if (entry.Prefixed && SameText(AName, entry.Name))
      return std::string(kBuiltInPrefix) + std::string(entry.Name);
  return std::string(AName);
}

std::string BuiltInNameToExcelXML(std::string_view AName) {
  uint8_t code;
  // The code is read only after BuiltInNameCode has set it. Macro names are found too but carry no
  // prefix to strip, so they fall through unchanged.
  if (BuiltInNameCode(AName, code) && kBuiltInNames[code].Prefixed)
    return std::string(kBuiltInNames[code].Name);
  return std::string(AName);
}

}  // namespace celvane
