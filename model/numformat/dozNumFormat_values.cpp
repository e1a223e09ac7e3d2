// Kind tests on number formats, the text-format display, the recognition of
// typed values (numbers, dates, Booleans) and the unset marks of format settings.
#include <algorithm>

#include "model/dozCurrency.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/DateTime.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

bool IsCurrencyFormat(TsNumberFormat ANumFormat) {
  return ANumFormat == nfCurrency || ANumFormat == nfCurrencyRed;
}

// The test relies on the order of the enumeration: a new date or time kind must stand between
// these two to be recognised.
bool IsDateTimeFormat(TsNumberFormat ANumFormat) {
  return ANumFormat >= nfShortDateTime && ANumFormat <= nfTimeInterval;
}

// The text is parsed in full, with the default settings, and the parser decides.
bool IsDateTimeFormatString(std::string_view AFormatString) {
  const TsNumFormatParser parser(AFormatString, DefaultFormatSettings());
  return parser.IsDateTimeFormat();
}

namespace {

// Only the first section determines the kind. Null comes back both for missing parameters and for
// an empty section list, so the tests below must check the pointer before they read the flags.
const TsNumSectionFlags* FirstSectionKind(const TsNumFormatParams* AParams) {
  if (!AParams || AParams->Sections.empty()) return nullptr;
  return &AParams->Sections[0].Kind;
}

}  // namespace

bool IsDateTimeParams(const TsNumFormatParams* AParams) {
  const auto* kind = FirstSectionKind(AParams);
  return kind && (kind->Contains(nsfDate) || kind->Contains(nsfTime));
}

// A format that shows a date as well as a time does not count here, though IsDateTimeParams
// accepts it.
bool IsTimeParams(const TsNumFormatParams* AParams) {
  const auto* kind = FirstSectionKind(AParams);
  return kind && kind->Contains(nsfTime) && !kind->Contains(nsfDate);
}

bool IsTimeIntervalParams(const TsNumFormatParams* AParams) {
  const auto* kind = FirstSectionKind(AParams);
  return kind && kind->Contains(nsfInterval);
}

bool IsTextParams(const TsNumFormatParams* AParams) {
  const auto* kind = FirstSectionKind(AParams);
  // The flags must equal this set exactly; a first section with a further flag besides text is not
  // a text format.
  return kind && *kind == TsNumSectionFlags{nsfText};
}

// Literals and placeholders of all sections are joined in order, and elements of other kinds are
// skipped. A literal "No. " followed by a placeholder turns "12" into "No. 12". Without parameters
// the text comes back unchanged.
std::string ApplyTextFormat(std::string_view AText, const TsNumFormatParams* AParams) {
  if (!AParams) return std::string(AText);
  std::string result;
  for (const auto& s : AParams->Sections) {
    for (const auto& e : s.Elements) {
      if (e.Token == nekText)
        result += e.TextValue;
      else if (e.Token == nekTextPlaceholder)
        result += AText;
    }
  }
  return result;
}

// The true text is tried first and wins if both texts are equal. AValue keeps its old contents
// when neither matches.
bool IsBoolValue(std::string_view AText, std::string_view ATrueText, std::string_view AFalseText,
                 bool& AValue) {
  if (SameText(AText, ATrueText)) {
    AValue = true;
    return true;
  }
  if (SameText(AText, AFalseText)) {
    AValue = false;
    return true;
  }
  return false;
}

// The number is converted first, and the format is then guessed from the way it was typed. A
// currency amount is reported through a non-empty ACurrencySymbol, not through ANumFormat, and the
// symbol is cleared on every failure.
bool IsNumberValue(std::string_view AText, bool AAutoDetectNumFormat, const TFormatSettings& AFormatSettings,
                   double& ANumber, TsNumberFormat& ANumFormat, int32_t& ADecimals,
                   std::string& ACurrencySymbol, std::string& AWarning) {
  ACurrencySymbol = AFormatSettings.CurrencyString;
  AWarning.clear();
  ANumber = 0;
  ANumFormat = nfGeneral;
  ADecimals = 0;

  std::string s(AText);
  if (RemoveCurrencySymbol(ACurrencySymbol, s)) {
    if (CheckNegativeValue(s)) {
      if (s.empty()) {
        ACurrencySymbol.clear();
        return false;
      }
      // The sign goes back in front of the remaining digits, where the conversion below expects
      // it.
      s.insert(s.begin(), '-');
    }
  } else {
    ACurrencySymbol.clear();
  }

  char decSep = 0;
  char thouSep = 0;
  bool ok;
  if (AAutoDetectNumFormat) {
    ok = TryStrToFloatAuto(s, ANumber, decSep, thouSep, AWarning);
  } else {
    ok = TryStrToFloat(s, ANumber, AFormatSettings);
    if (ok) {
      // This conversion does not report which separators it met, so they are looked up in the
      // text. A separator of 0 is unset and must not be searched for.
      const char ds = AFormatSettings.DecimalSeparator;
      const char ts = AFormatSettings.ThousandSeparator;
      if (ds != 0 && s.find(ds) != std::string::npos) decSep = ds;
      if (ts != 0 && s.find(ts) != std::string::npos) thouSep = ts;
    }
  }
  if (!ok) {
    ACurrencySymbol.clear();
    return false;
  }

  ANumFormat = thouSep != 0 ? nfFixedTh : nfGeneral;
  const size_t point = decSep != 0 ? s.find(decSep) : std::string::npos;
  if (point != std::string::npos) {
    // The characters behind the decimal separator are counted until an exponent, a sign or a
    // percent mark ends them: "1.25%" gives 2 decimals and nfPercentage, "1.5E3" gives 1 and
    // nfExp.
    for (size_t j = point + 1; j < s.size(); ++j) {
      const char c = s[j];
      if (c == '+' || c == '-' || c == 'E' || c == 'e') {
        ANumFormat = nfExp;
        break;
      }
      if (c == '%') {
        ANumFormat = nfPercentage;
        break;
      }
      ++ADecimals;
    }
    // Nine or more decimals stay nfGeneral, though ADecimals still holds their count. A number
    // with thousands separators keeps nfFixedTh.
    if (ADecimals > 0 && ADecimals < 9 && ANumFormat == nfGeneral) ANumFormat = nfFixed;
  } else if (!s.empty()) {
    // Without decimals the last character is enough to recognise a percentage such as "50%".
    if (s.back() == '%')
      ANumFormat = nfPercentage;
    else if (s.back() == 'E' || s.back() == 'e')
      ANumFormat = nfExp;
  }
  return true;
}

// The built-in format is found by trial: the converted value is written in each candidate kind and
// must reproduce the typed text exactly. If none does, the kind stays nfCustom and the value is
// still accepted.
bool IsDateTimeValue(std::string_view AText, const TFormatSettings& AFormatSettings, double& ADateTime,
                     TsNumberFormat& ANumFormat) {
  if (!TryStrToDateTime(AText, ADateTime, AFormatSettings)) return false;
  ANumFormat = nfCustom;
  // The first match wins, so the order decides when two kinds produce the same text.
  static constexpr TsNumberFormat TimeKinds[] = {nfLongTimeAM, nfLongTime, nfShortTimeAM, nfShortTime};
  static constexpr TsNumberFormat DateKinds[] = {nfShortDateTime, nfLongDate, nfShortDate, nfMonthYear,
                                                 nfDayMonth};
  auto matches = [&](TsNumberFormat k) {
    return FormatDateTime(BuildDateTimeFormatString(k, AFormatSettings), ADateTime, AFormatSettings) == AText;
  };
  // Dates count in days and a time is a fraction of one, 0.5 being noon, so a value of at most one
  // day is compared with the time kinds only.
  if (std::abs(ADateTime) <= 1) {
    for (auto k : TimeKinds)
      if (matches(k)) {
        ANumFormat = k;
        break;
      }
  } else {
    for (auto k : DateKinds)
      if (matches(k)) {
        ANumFormat = k;
        break;
      }
  }
  return true;
}

// The count must be exactly two: "1/2/3" passes for a slash, while one or three slashes do not.
bool HasCharTwice(std::string_view AText, char AChar) {
  return std::count(AText.begin(), AText.end(), AChar) == 2;
}

// --------------------------------------------------------- unset settings

namespace {

// Zero is a valid currency format and a valid number of decimals, so the numeric fields need a
// mark outside their normal range.
constexpr uint8_t UnsetByte = 255;
constexpr uint16_t UnsetYearWindow = 0xFFFF;

// Names are replaced one by one, so an array that is only partly filled keeps the names it has.
template <size_t N>
void ReplaceUnsetNames(std::array<std::string, N>& ANames, const std::array<std::string, N>& ADefaults) {
  for (size_t i = 0; i < N; ++i)
    if (ANames[i].empty()) ANames[i] = ADefaults[i];
}

}  // namespace

// Sets the marks that ReplaceUnsetFormatSettings looks for. Values read in between survive that
// call, and a new field needs its mark here and its test there.
void InitUnsetFormatSettings(TFormatSettings& AFormatSettings) {
  auto& fs = AFormatSettings;
  fs.CurrencyFormat = UnsetByte;
  fs.NegCurrFormat = UnsetByte;
  fs.CurrencyDecimals = UnsetByte;
  fs.ThousandSeparator = 0;
  fs.DecimalSeparator = 0;
  fs.DateSeparator = 0;
  fs.TimeSeparator = 0;
  fs.ListSeparator = 0;
  fs.CurrencyString.clear();
  fs.ShortDateFormat.clear();
  fs.LongDateFormat.clear();
  fs.TimeAMString.clear();
  fs.TimePMString.clear();
  fs.ShortTimeFormat.clear();
  fs.LongTimeFormat.clear();
  for (auto& n : fs.ShortMonthNames) n.clear();
  for (auto& n : fs.LongMonthNames) n.clear();
  for (auto& n : fs.ShortDayNames) n.clear();
  for (auto& n : fs.LongDayNames) n.clear();
  fs.TwoDigitYearCenturyWindow = UnsetYearWindow;
}

// Fields that still carry their mark take the default, and the others stay. An empty text counts
// as unset, so an empty currency string cannot be kept against a default that has one.
void ReplaceUnsetFormatSettings(TFormatSettings& AFormatSettings, const TFormatSettings& ADefaults) {
  auto& fs = AFormatSettings;
  const auto& d = ADefaults;
  if (fs.CurrencyFormat == UnsetByte) fs.CurrencyFormat = d.CurrencyFormat;
  if (fs.NegCurrFormat == UnsetByte) fs.NegCurrFormat = d.NegCurrFormat;
  if (fs.CurrencyDecimals == UnsetByte) fs.CurrencyDecimals = d.CurrencyDecimals;
  if (fs.ThousandSeparator == 0) fs.ThousandSeparator = d.ThousandSeparator;
  if (fs.DecimalSeparator == 0) fs.DecimalSeparator = d.DecimalSeparator;
  if (fs.DateSeparator == 0) fs.DateSeparator = d.DateSeparator;
  if (fs.TimeSeparator == 0) fs.TimeSeparator = d.TimeSeparator;
  if (fs.ListSeparator == 0) fs.ListSeparator = d.ListSeparator;
  // The pairs hold pointers, so the assignment reaches the settings themselves and not copies of
  // their texts.
  for (auto [field, value] : {std::pair{&fs.CurrencyString, &d.CurrencyString},
                              {&fs.ShortDateFormat, &d.ShortDateFormat},
                              {&fs.LongDateFormat, &d.LongDateFormat},
                              {&fs.TimeAMString, &d.TimeAMString},
                              {&fs.TimePMString, &d.TimePMString},
                              {&fs.ShortTimeFormat, &d.ShortTimeFormat},
                              {&fs.LongTimeFormat, &d.LongTimeFormat}})
    if (field->empty()) *field = *value;
  ReplaceUnsetNames(fs.ShortMonthNames, d.ShortMonthNames);
  ReplaceUnsetNames(fs.LongMonthNames, d.LongMonthNames);
  ReplaceUnsetNames(fs.ShortDayNames, d.ShortDayNames);
  ReplaceUnsetNames(fs.LongDayNames, d.LongDayNames);
  if (fs.TwoDigitYearCenturyWindow == UnsetYearWindow)
    fs.TwoDigitYearCenturyWindow = d.TwoDigitYearCenturyWindow;
}

}  // namespace celvane
