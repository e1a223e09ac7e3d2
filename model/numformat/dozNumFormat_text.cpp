// Number formats as text: one parsed section written back, and the format
// texts of the built-in kinds built from the format settings.
#include <algorithm>
#include <charconv>

#include "model/numformat/dozNumFormat.h"
#include "model/numformat/dozNumFormatKinds.h"
#include "model/strings/dozstrings_formats.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

// In both pattern tables argument 0 is the number and argument 1 the currency symbol. The index is
// the positive currency format number, so 0 puts the symbol directly before the number and 3 puts
// it after a space.
const std::array<const char*, 4> PosCurrFormatPatterns{"%1:s%0:s", "%0:s%1:s", "%1:s %0:s", "%0:s %1:s"};
// The index is the negative currency format number, and the two switches in
// BuildCurrencyFormatString name these numbers directly. Reordering the table therefore means
// changing those cases too. Format 1 is a minus, the symbol and the number; format 15 is number,
// space and symbol in parentheses.
const std::array<const char*, 16> NegCurrFormatPatterns{
    "(%1:s%0:s)", "-%1:s%0:s",  "%1:s-%0:s",   "%1:s%0:s-",  "(%0:s%1:s)", "-%0:s%1:s",
    "%0:s-%1:s",  "%0:s%1:s-",  "-%0:s %1:s",  "-%1:s %0:s", "%0:s %1:s-", "%1:s %0:s-",
    "%1:s -%0:s", "%0:s- %1:s", "(%1:s %0:s)", "(%0:s %1:s)"};

namespace {

// A zero or negative count adds nothing. The test must come before the cast, because a negative
// count turned into size_t would become a huge length.
void AppendRepeated(std::string& AText, char AChar, int64_t ACount) {
  if (ACount > 0) AText.append(static_cast<size_t>(ACount), AChar);
}

// A double quote cannot stand inside a quoted literal, so it is written escaped
// between the quoted pieces.
void AppendQuotedText(std::string& AText, std::string_view ALiteral) {
  // The text a"b becomes "a", then \", then "b", and an empty literal adds nothing at all.
  size_t start = 0;
  for (;;) {
    const size_t q = ALiteral.find('"', start);
    // Without a further quote the piece is the whole rest of the literal. A piece is empty when a
    // quote stands first or last or follows another quote, and no empty pair of quotes is written
    // for it.
    const std::string_view piece = ALiteral.substr(start, q == std::string_view::npos ? q : q - start);
    if (!piece.empty()) {
      AText += '"';
      AText += piece;
      AText += '"';
    }
    // The return comes after the piece is written, so the tail behind the last quote is not lost.
    if (q == std::string_view::npos) return;
    AText += "\\\"";
    start = q + 1;
  }
}

// The sign of the count carries the interval mark: 2 with the letter h gives "hh", while -2 gives
// "[hh]", the elapsed form. Zero writes nothing.
void AppendTimeCode(std::string& AText, char ALetter, int32_t AValue) {
  if (AValue >= 0) {
    AppendRepeated(AText, ALetter, AValue);
  } else {
    AText += '[';
    // The value is widened before it is negated, since the lowest int32_t has no positive
    // counterpart in 32 bits.
    AppendRepeated(AText, ALetter, -static_cast<int64_t>(AValue));
    AText += ']';
  }
}

// The colour value has red in its lowest byte and blue in its highest, so 0x0000FF is red and
// 0xFF0000 is blue. Only the eight exact values get a name.
void AppendColor(std::string& AText, int32_t AValue) {
  switch (static_cast<TsColor>(AValue)) {
    case 0x000000:
      AText += "[black]";
      return;
    case 0x0000FF:
      AText += "[red]";
      return;
    case 0x00FF00:
      AText += "[green]";
      return;
    case 0x00FFFF:
      AText += "[yellow]";
      return;
    case 0xFF0000:
      AText += "[blue]";
      return;
    case 0xFF00FF:
      AText += "[magenta]";
      return;
    case 0xFFFF00:
      AText += "[cyan]";
      return;
    case 0xFFFFFF:
      AText += "[white]";
      return;
    default:
      // The number is written in decimal, so 0x000080 gives "[Color128]".
      AText += "[Color" + IntToStr(AValue) + "]";
  }
}

// The code of a part of a date or time: "yyyy", "mmm", "[h]", "ss", "00" after the seconds, "AM/PM".
void AppendDateTimeCode(std::string& AText, const TsNumFormatElement& AElement) {
  switch (AElement.Token) {
    case nekYear:
      AppendRepeated(AText, 'y', AElement.IntValue);
      break;
    case nekMonth:
      AppendRepeated(AText, 'm', AElement.IntValue);
      break;
    case nekDay:
      AppendRepeated(AText, 'd', AElement.IntValue);
      break;
    case nekHour:
      AppendTimeCode(AText, 'h', AElement.IntValue);
      break;
    case nekMinute:
      // Minutes use the same letter as months, so in the written text only the neighbouring codes
      // tell the two apart. Unlike a month, a minute count may be negative and then gets brackets.
      AppendTimeCode(AText, 'm', AElement.IntValue);
      break;
    case nekSecond:
      AppendTimeCode(AText, 's', AElement.IntValue);
      break;
    case nekSecondFraction:
      AppendRepeated(AText, '0', AElement.IntValue);
      break;
    case nekAMPM:
      // The marker is compared without regard to case, and "ampm" is expanded to the form with a
      // slash. Another marker, such as "A/P", is written as it was stored.
      AText += LowerCase(AElement.TextValue) == "ampm" ? std::string("AM/PM") : AElement.TextValue;
      break;
    default:
      break;
  }
}

// The letter of a digit placeholder: "#" shows a digit where there is one, "0" always, "?" a space
// for a missing one.
char DigitCode(TsNumFormatElementKind AKind) {
  switch (AKind) {
    case nekIntZero:
    case nekDecZero:
    case nekExpDigits:
    case nekNumZero:
    case nekDenZero:
      return '0';
    case nekIntSpace:
    case nekDecSpace:
    case nekNumSpace:
    case nekDenSpace:
      return '?';
    // The optional digit kinds end here, but so would a kind that is no digit at all. The caller
    // must pass digit kinds only.
    default:
      return '#';
  }
}

// The integer digits with a thousands separator and ACount of them shown always.
void AppendGroupedCode(std::string& AText, int32_t ACount) {
  // The comma needs three places behind it, so up to three digits the pattern is filled with "#"
  // to that width: a count of 2 gives "#,#00". A negative count writes nothing.
  switch (ACount) {
    case 0:
      AText += "#,###";
      break;
    case 1:
      AText += "#,##0";
      break;
    case 2:
      AText += "#,#00";
      break;
    case 3:
      AText += "#,000";
      break;
    default:
      // The reader makes more minimum digits of "#,0000"; written the same way.
      if (ACount > 3) {
        // All the zeros go behind the comma, so a count of 5 gives "#,00000".
        AText += "#,";
        AppendRepeated(AText, '0', ACount);
      }
  }
}

std::string FillCurrencyPattern(const char* APattern, const std::string& ANumber,
                                const std::string& ASymbol) {
  return Format(APattern, ANumber, ASymbol);
}

}  // namespace

// Without a precision argument to_chars writes the shortest digits that read back as the same
// double, with a point as decimal separator whatever the locale. So 100 gives "100" and 0.1 gives
// "0.1".
std::string NumFormatConditionValueStr(double AValue) {
  // Fixed notation can need over 300 characters, for the largest doubles as well as for those
  // closest to zero. The buffer holds them all, which is why the error code of the result is not
  // examined.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof(buf), AValue, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

// The elements are written in their stored order and joined without anything between them, so
// separators and spaces appear only where the section has elements for them.
std::string GetSectionFormatString(const TsNumFormatSection& ASection, bool /*AAllowLocalizedAMPM*/) {
  std::string r;
  for (const auto& e : ASection.Elements) {
    const auto& text = e.TextValue;
    switch (e.Token) {
      case nekGeneral:
        r += "General";
        break;
      case nekText:
        AppendQuotedText(r, text);
        break;
      case nekThousandSep:
      case nekDecimalSep:
      case nekDateTimeSep:
      case nekSign:
      case nekSignBracket:
      case nekExpChar:
      case nekExpSign:
        r += text;
        break;
      case nekYear:
      case nekMonth:
      case nekDay:
      case nekHour:
      case nekMinute:
      case nekSecond:
      case nekSecondFraction:
      case nekAMPM:
        AppendDateTimeCode(r, e);
        break;
      case nekIntOptional:
      case nekDecOptional:
      case nekNumOptional:
      case nekDenOptional:
      case nekIntZero:
      case nekDecZero:
      case nekExpDigits:
      case nekNumZero:
      case nekDenZero:
      case nekIntSpace:
      case nekDecSpace:
      case nekNumSpace:
      case nekDenSpace:
        AppendRepeated(r, DigitCode(e.Token), e.IntValue);
        break;
      case nekIntGrouped:
        AppendGroupedCode(r, e.IntValue);
        break;
      case nekDenFixed:
        // Here IntValue is the denominator itself and not a digit count, so 16 is written as "16".
        r += IntToStr(e.IntValue);
        break;
      case nekPercent:
        r += '%';
        break;
      case nekFactor:
        // The stored text is repeated IntValue times, so a comma with a count of 2 gives ",,".
        // Zero or less adds nothing.
        for (int32_t i = 0; i < e.IntValue; ++i) r += text;
        break;
      case nekFractionSlash:
        r += '/';
        break;
      case nekCurrency:
        if (!text.empty()) r += "[$" + text + "]";
        break;
      case nekColor:
        AppendColor(r, e.IntValue);
        break;
      case nekSpace:
        r += ' ';
        break;
      case nekEscaped:
        // A backslash without its character would act on whatever the next element writes, so an
        // element with empty text is left out. The same holds for the "*" and "_" codes below.
        if (!text.empty()) r += "\\" + text;
        break;
      case nekRepeat:
        if (!text.empty()) r += "*" + text;
        break;
      case nekTextPlaceholder:
        r += '@';
        break;
      // Width placeholders and conditions are written back so that a format
      // read from a file keeps its meaning when it is written again.
      case nekCharWidth:
        if (!text.empty()) r += "_" + text;
        break;
      case nekCondition:
        // The text holds the comparison operator and FloatValue the limit: "<" with 100 gives
        // "[<100]".
        if (!text.empty()) r += "[" + text + NumFormatConditionValueStr(e.FloatValue) + "]";
        break;
      case nekMonthOrMinute:
      case nekCountry:
      case nekConditionExtra:
        break;
    }
  }
  return r;
}

// Builds the text from the digit counts alone for the plain number kinds and passes the currency
// kinds on. A minimum of zero or fewer integer digits gives "#", which shows no digit for a zero
// integer part.
std::string BuildNumberFormatString(TsNumberFormat ANumberFormat, const TFormatSettings& AFormatSettings,
                                    int32_t ADecimals, int32_t AMinIntDigits) {
  std::string intPart;
  if (AMinIntDigits > 0)
    AppendRepeated(intPart, '0', AMinIntDigits);
  else
    intPart = "#";
  // Only -1 asks for the decimals of the settings. Zero gives neither decimals nor a decimal
  // point.
  if (ADecimals == -1) ADecimals = AFormatSettings.CurrencyDecimals;
  std::string decPart;
  if (ADecimals > 0) {
    decPart = ".";
    AppendRepeated(decPart, '0', ADecimals);
  }

  switch (ANumberFormat) {
    case nfGeneral:
    case nfCustom:
      // These two kinds have no text that could be derived from digit counts, so the result is
      // empty.
      return {};
    case nfFixed:
      return intPart + decPart;
    case nfFixedTh:
      // The integer part is filled to four places so that one is left in front of the comma: "0"
      // becomes "###0" and then "#,##0". Five zeros need no filling and become "00,000".
      if (intPart.size() < 4) intPart.insert(0, 4 - intPart.size(), '#');
      intPart.insert(intPart.size() - 3, 1, ',');
      return intPart + decPart;
    case nfExp:
      return intPart + decPart + "E+00";
    case nfPercentage:
      return intPart + decPart + "%";
    case nfFraction: {
      if (ADecimals == 0) return "# ?\?/?\?";
      std::string q;
      AppendRepeated(q, '?', ADecimals);
      return "# " + q + "/" + q;
    }
    case nfCurrency:
    case nfCurrencyRed:
      // The decimals are already resolved here, while the positions and the symbol come straight
      // from the settings. No padding is asked for.
      return BuildCurrencyFormatString(ANumberFormat, AFormatSettings, ADecimals,
                                       AFormatSettings.CurrencyFormat, AFormatSettings.NegCurrFormat,
                                       AFormatSettings.CurrencyString, false);
    case nfText:
      return "@";
    default:
      // Date and time kinds end here because BuildDateTimeFormatString builds their texts.
      throw ERoDadovedirad(rsBuildNumberFormatForDateTime);
  }
}

// The result has three sections, for positive, negative and zero values. A negative decimal count
// or position number stands for the value in the settings.
std::string BuildCurrencyFormatString(TsNumberFormat ANumberFormat, const TFormatSettings& AFormatSettings,
                                      int32_t ADecimals, int32_t APosCurrFormat, int32_t ANegCurrFormat,
                                      const std::string& ACurrencySymbol, bool APadPositive) {
  const int32_t pos = APosCurrFormat >= 0 ? APosCurrFormat : AFormatSettings.CurrencyFormat;
  const int32_t neg = ANegCurrFormat >= 0 ? ANegCurrFormat : AFormatSettings.NegCurrFormat;
  if (ADecimals < 0) ADecimals = AFormatSettings.CurrencyDecimals;

  // The symbol "?" asks for the symbol of the settings, while an empty one means a format without
  // symbol.
  std::string symbol = ACurrencySymbol == "?" ? AFormatSettings.CurrencyString : ACurrencySymbol;
  if (!symbol.empty()) symbol = "[$" + symbol + "]";

  std::string dec;
  if (ADecimals > 0) {
    dec = ".";
    AppendRepeated(dec, '0', ADecimals);
  }
  const bool red = ANumberFormat == nfCurrencyRed;

  // Without a symbol the patterns would leave stray spaces, so the negative format number decides
  // only whether the sign is a pair of parentheses, a leading minus or a trailing one.
  if (symbol.empty()) {
    std::string negPart;
    switch (neg) {
      case 0:
      case 14:
      case 15:
        negPart = "(#,##0" + dec + ")";
        break;
      case 1:
      case 2:
      case 5:
      case 6:
      case 8:
      case 9:
      case 12:
        negPart = "-#,##0" + dec;
        break;
      default:
        negPart = "#,##0" + dec + "-";
    }
    // With two decimals, red and negative format 1 this gives "#,##0.00;[red]-#,##0.00;0.00".
    return "#,##0" + dec + (red ? ";[red]" : ";") + negPart + ";0" + dec;
  }

  // A number outside the table falls back to entry 0, so the index cannot leave the array.
  std::string p = PosCurrFormatPatterns[pos >= 0 && pos <= 3 ? pos : 0];
  const std::string n = NegCurrFormatPatterns[neg >= 0 && neg <= 15 ? neg : 0];
  // An underscore in a format leaves a space as wide as the character after it. Padding the
  // positive pattern on the side of the sign lines its digits up with those of negative values.
  // The zero section uses the same pattern and is padded as well.
  if (APadPositive) {
    switch (neg) {
      case 0:
      case 14:
        p += "_)";
        break;
      case 3:
      case 11:
        p += "_-";
        break;
      case 4:
      case 15:
        p.insert(0, "_(");
        break;
      case 5:
      case 8:
        p.insert(0, "_-");
        break;
      default:
        break;
    }
  }
  // With two decimals, symbol EUR, positive format 3 and negative format 8 the unpadded result is
  // "#,##0.00 [$EUR];-#,##0.00 [$EUR];0.00 [$EUR]".
  return FillCurrencyPattern(p.c_str(), "#,##0" + dec, symbol) + ";" + (red ? "[red]" : "") +
         FillCurrencyPattern(n.c_str(), "#,##0" + dec, symbol) + ";" +
         FillCurrencyPattern(p.c_str(), "0" + dec, symbol);
}

namespace {

// Day-month and month-year formats cut out of the short date format.
std::string DatePartFormat(const std::string& AShortDateFormat, std::string_view ADropped,
                           std::string_view AKept) {
  // Dropping letters leaves separators at the ends, which are trimmed up to the first and last
  // kept letter. From "dd/mm/yyyy" the day-month form goes through "dd/mm/" to "dd/mm", and the
  // month-year form through "/mm/yyyy" to "mm/yyyy".
  std::string s;
  for (char c : AShortDateFormat)
    if (ADropped.find(c) == std::string_view::npos) s += c;
  while (!s.empty() && AKept.find(s.front()) == std::string_view::npos) s.erase(0, 1);
  while (!s.empty() && AKept.find(s.back()) == std::string_view::npos) s.pop_back();
  const size_t p = s.find_first_of("Mm");
  if (p != std::string::npos) {
    size_t run = 0;
    while (p + run < s.size() && s[p + run] == s[p]) ++run;
    // The month is widened to three letters so that it shows as a short name: "dd/mm" ends as
    // "dd/mmm". A longer run stays as it is.
    if (run < 3) s.insert(p, 3 - run, s[p]);
  }
  return s;
}

}  // namespace

// The texts come from the date and time settings; AFormatString is used for nfTimeInterval alone.
// A kind that is no date or time gives an empty text.
std::string BuildDateTimeFormatString(TsNumberFormat ANumberFormat, const TFormatSettings& AFormatSettings,
                                      std::string_view AFormatString) {
  const auto& fs = AFormatSettings;
  // The letter A in either case is taken as the sign that the time format already has an AM/PM
  // marker.
  auto hasA = [](const std::string& s) { return s.find_first_of("Aa") != std::string::npos; };
  switch (ANumberFormat) {
    case nfShortDateTime:
      return fs.ShortDateFormat + " " + fs.ShortTimeFormat;
    case nfShortDate:
      return fs.ShortDateFormat;
    case nfLongDate:
      return fs.LongDateFormat;
    case nfShortTime:
      return DeleteAMPMMarkers(fs.ShortTimeFormat);
    case nfLongTime:
      return DeleteAMPMMarkers(fs.LongTimeFormat);
    case nfShortTimeAM:
      return hasA(fs.ShortTimeFormat) ? fs.ShortTimeFormat : AddAMPM(fs.ShortTimeFormat, fs);
    case nfLongTimeAM:
      return hasA(fs.LongTimeFormat) ? fs.LongTimeFormat : AddAMPM(fs.LongTimeFormat, fs);
    case nfDayMonth:
      return DatePartFormat(fs.ShortDateFormat, "Yy", "DMdm");
    case nfMonthYear:
      return DatePartFormat(fs.ShortDateFormat, "Dd", "MYmy");
    case nfTimeInterval:
      return AFormatString.empty() ? std::string("[h]:nn:ss") : AddIntervalBrackets(AFormatString);
    default:
      return {};
  }
}

std::string BuildFractionFormatString(bool AMixedFraction, int32_t ANumeratorDigits,
                                      int32_t ADenominatorDigits) {
  std::string r;
  if (AMixedFraction) r = "# ";
  AppendRepeated(r, '?', ANumeratorDigits);
  r += '/';
  if (ADenominatorDigits < 0)
    r += IntToStr(-static_cast<int64_t>(ADenominatorDigits));
  else
    AppendRepeated(r, '?', ADenominatorDigits);
  return r;
}

// A marker starts at the letter A and runs over the slashes and the letters M and P behind it, so
// "AM/PM", "AMPM" and "A/P" are all removed.
std::string DeleteAMPMMarkers(std::string_view ATimeFormatString) {
  const std::string_view s = ATimeFormatString;
  std::string r;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == 'A' || c == 'a') {
      ++i;
      while (i < s.size() && std::string_view("/MPmp").find(s[i]) != std::string_view::npos) ++i;
      // One character behind the marker goes with it, so "AM/PM hh:nn" becomes "hh:nn" without a
      // leading space.
      if (i < s.size()) ++i;
      continue;
    }
    r += c;
    ++i;
  }
  return r;
}

// An existing marker is removed first, so the result cannot carry two.
std::string AddAMPM(std::string_view ATimeFormatString, const TFormatSettings& /*AFormatSettings*/) {
  return DeleteAMPMMarkers(ATimeFormatString) + " AM/PM";
}

std::string AddIntervalBrackets(std::string_view AFormatString) {
  if (!AFormatString.empty() && AFormatString.front() == '[') return std::string(AFormatString);
  // The part before the first colon is bracketed: "hh:nn:ss" becomes "[hh]:nn:ss". Without a colon
  // find returns npos, and the minimum turns that into the whole length, so "h" becomes "[h]".
  const size_t p = std::min(AFormatString.find(':'), AFormatString.size());
  std::string r(1, '[');
  r.append(AFormatString.substr(0, p));
  r += ']';
  r.append(AFormatString.substr(p));
  return r;
}

// Fills the list with one sample per pattern, so that a list index is also the currency format
// number. The negative patterns bring their own sign, so AValue should be given without one.
void BuildCurrencyFormatList(TStringList& AList, bool APositive, double AValue,
                             const std::string& ACurrencySymbol) {
  const std::string number = Format("%.0n", AValue);
  const bool replace = AList.Count() > 0;
  const size_t count = APositive ? PosCurrFormatPatterns.size() : NegCurrFormatPatterns.size();
  for (size_t i = 0; i < count; ++i) {
    const char* pattern = APositive ? PosCurrFormatPatterns[i] : NegCurrFormatPatterns[i];
    const std::string s = FillCurrencyPattern(pattern, number, ACurrencySymbol);
    const auto index = static_cast<int32_t>(i);
    // A list that already has entries is overwritten in place and extended if it is too short.
    // Entries beyond the pattern count stay.
    if (replace && index < AList.Count())
      AList.SetStrings(index, s);
    else
      AList.Add(s);
  }
}

}  // namespace celvane
