// What the parsed sections are: kind flags, digit counts, month or minute, and
// the built-in kind each section amounts to; the format text, the kind of the
// whole format and the change of decimal places.
#include <algorithm>
#include <cmath>

#include "model/numformat/dozNumFormat.h"
#include "model/numformat/dozNumFormatKinds.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

uint8_t ClampToByte(int32_t AValue) {
  return static_cast<uint8_t>(std::clamp(AValue, 0, 255));
}

bool IsDateTimeElement(TsNumFormatElementKind AKind) {
  switch (AKind) {
    case nekYear:
    case nekMonth:
    case nekDay:
    case nekHour:
    case nekMinute:
    case nekSecond:
      return true;
    default:
      return false;
  }
}

std::string ReplaceChar(std::string AText, char AOld, char ANew) {
  std::replace(AText.begin(), AText.end(), AOld, ANew);
  return AText;
}

// Notes in ASection what its elements say: the kinds they make it, its digit counts, colour, factor
// and currency symbol. A symbol that may stand once and stands twice sets AStatus; AMonthOrMinute
// tells of an "m" that the elements around it resolve.
void TallySectionElements(TsNumFormatSection& ASection, int32_t& AStatus, bool& AMonthOrMinute) {
  int32_t intDigits = 0;
  for (auto& e : ASection.Elements) {
    switch (e.Token) {
      case nekDecZero:
        ASection.Decimals = ClampToByte(e.IntValue);
        break;
      case nekIntZero:
        ASection.MinIntDigits = ClampToByte(e.IntValue);
        intDigits = e.IntValue;
        break;
      case nekIntOptional:
      case nekIntSpace:
        intDigits = e.IntValue;
        break;
      case nekNumSpace:
      case nekNumZero:
        ASection.FracNumerator = e.IntValue;
        break;
      case nekDenSpace:
      case nekDenZero:
        ASection.FracDenominator = e.IntValue;
        break;
      case nekDenFixed:
        ASection.FracDenominator = -e.IntValue;
        break;
      case nekPercent:
        ASection.Kind += nsfPercent;
        break;
      case nekExpChar:
        if (ASection.Kind.Contains(nsfExponent))
          AStatus = psErrMultipleExpChars;
        else
          ASection.Kind += nsfExponent;
        break;
      case nekFactor:
        if (e.IntValue != 0) {
          e.FloatValue = std::pow(10.0, -3.0 * e.IntValue);
          ASection.Factor = e.FloatValue;
          ASection.Kind += nsfFactor;
        }
        break;
      case nekFractionSlash:
        if (ASection.Kind.Contains(nsfFraction)) {
          AStatus = psErrMultipleFracSymbols;
        } else {
          ASection.Kind += nsfFraction;
          ASection.FracInt = intDigits;
        }
        break;
      case nekCurrency:
        if (ASection.Kind.Contains(nsfCurrency)) {
          AStatus = psErrMultipleCurrSymbols;
        } else {
          ASection.Kind += nsfCurrency;
          ASection.CurrencySymbol = e.TextValue;
        }
        break;
      case nekYear:
      case nekMonth:
      case nekDay:
        ASection.Kind += nsfDate;
        break;
      case nekHour:
      case nekMinute:
      case nekSecond:
      case nekSecondFraction:
        ASection.Kind += nsfTime;
        if (e.IntValue < 0) ASection.Kind += nsfInterval;
        ASection.Decimals = e.Token == nekSecondFraction ? ClampToByte(e.IntValue) : 0;
        break;
      case nekMonthOrMinute:
        AMonthOrMinute = true;
        break;
      case nekColor:
        ASection.Kind += nsfColor;
        ASection.Color = static_cast<TsColor>(e.IntValue);
        break;
      case nekIntGrouped:
        ASection.Kind += nsfThousands;
        break;
      case nekTextPlaceholder:
        ASection.Kind += nsfText;
        break;
      default:
        break;
    }
  }
}

// The built-in date or time format that the text AText of a date or time section amounts to, in
// the order and with the separators of AFormatSettings; nfCustom for none.
TsNumberFormat DateTimeFormatKind(const std::string& AText, const TFormatSettings& AFormatSettings) {
  for (TsNumberFormat k : {nfShortDateTime, nfShortDate, nfLongDate, nfShortTime, nfLongTime, nfShortTimeAM,
                           nfLongTimeAM, nfDayMonth, nfMonthYear}) {
    std::string t = BuildDateTimeFormatString(k, AFormatSettings);
    if (t.size() != AText.size()) continue;
    if (SameText(t, AText)) return k;
    if (k != nfShortTimeAM && k != nfLongTimeAM)
      t = ReplaceChar(std::move(t), '/', AFormatSettings.DateSeparator);
    t = ReplaceChar(std::move(t), ':', AFormatSettings.TimeSeparator);
    t = ReplaceChar(std::move(t), 'n', 'm');
    if (SameText(t, AText)) return k;
  }
  return nfCustom;
}

// The built-in number format that the text AText of the number section ASection amounts to: a
// fraction, a fixed, grouped, exponent or percent format of its decimals, or a currency; nfCustom
// for none.
TsNumberFormat NumberFormatKind(const std::string& AText, const TsNumFormatSection& ASection,
                                const TFormatSettings& AFormatSettings) {
  if (SameText(AText, BuildFractionFormatString(ASection.FracInt > 0, ASection.FracNumerator,
                                                ASection.FracDenominator)))
    return nfFraction;
  for (TsNumberFormat k : {nfFixed, nfFixedTh, nfExp, nfPercentage})
    if (SameText(AText, BuildNumberFormatString(k, AFormatSettings, ASection.Decimals, 1))) return k;
  if (ASection.Kind.Contains(nsfCurrency)) return ASection.Color == 0x0000FF ? nfCurrencyRed : nfCurrency;
  return nfCustom;
}

}  // namespace

void TsNumFormatParser::ClassifySections() {
  for (int32_t i = 0; i < SectionCount(); ++i) ClassifySection(i);
  if (FSections.size() >= 2 && FSections[1].NumFormat == nfCurrencyRed)
    for (auto& s : FSections)
      if (s.NumFormat == nfCurrency) s.NumFormat = nfCurrencyRed;
}

void TsNumFormatParser::ClassifySection(int32_t AIndex) {
  if (FStatus != psOK) return;
  TsNumFormatSection& section = FSections[AIndex];
  section.Kind = {};
  if (AIndex == 0 && FSections.size() == 1 && section.Elements.size() == 1 &&
      section.Elements[0].Token == nekGeneral) {
    section.NumFormat = nfGeneral;
    return;
  }

  bool monthOrMinute = false;
  TallySectionElements(section, FStatus, monthOrMinute);
  if (FStatus != psOK) return;

  const bool isDateTime = section.Kind.Contains(nsfDate) || section.Kind.Contains(nsfTime);
  if (isDateTime &&
      !(section.Kind * TsNumSectionFlags{nsfPercent, nsfExponent, nsfCurrency, nsfFraction}).Empty()) {
    FStatus = psErrNoValidDateTimeFormat;
    return;
  }
  if (FSections.size() == 1 && section.Kind == TsNumSectionFlags{nsfText}) {
    section.NumFormat = nfText;
    return;
  }
  section.NumFormat = nfCustom;

  if (isDateTime || monthOrMinute) {
    ResolveMonthMinute(section);
    const std::string s = GetFormatString();
    section.NumFormat =
        section.Kind.Contains(nsfInterval) ? nfTimeInterval : DateTimeFormatKind(s, FFormatSettings);
    return;
  }
  section.NumFormat = NumberFormatKind(GetFormatString(), section, FFormatSettings);
}

void TsNumFormatParser::ResolveMonthMinute(TsNumFormatSection& ASection) {
  auto& elements = ASection.Elements;
  const size_t n = elements.size();
  // One walk from the end finds the first date or time element after each place (an element still
  // to resolve is none), one from the start the nearest before it, resolved ones included: a format
  // of many sections or elements is classified in time linear in its length.
  std::vector<TsNumFormatElementKind> next(n + 1, nekMonthOrMinute);
  for (size_t j = n; j-- > 0;)
    next[j] = IsDateTimeElement(elements[j].Token) ? elements[j].Token : next[j + 1];
  TsNumFormatElementKind previous = nekMonthOrMinute;
  for (size_t j = 0; j < n; ++j) {
    auto& e = elements[j];
    if (e.Token == nekMonthOrMinute) {
      const TsNumFormatElementKind after = next[j + 1];
      // A year, a day or a second after it decides; else the element before it.
      const bool decided = after == nekYear || after == nekDay || after == nekSecond;
      if (decided ? after != nekSecond : previous == nekYear || previous == nekDay) {
        e.Token = nekMonth;
      } else if (decided || previous == nekHour) {
        e.Token = nekMinute;
      } else {
        e.Token = nekMonth;
        ASection.Kind += nsfDate;
      }
    }
    if (IsDateTimeElement(e.Token)) previous = e.Token;
  }
}

std::string TsNumFormatParser::BuildFormatString() const {
  std::string result;
  for (size_t i = 0; i < FSections.size(); ++i) {
    if (i > 0) result += ';';
    result += GetSectionFormatString(FSections[i]);
  }
  return result;
}

TsNumberFormat TsNumFormatParser::GetNumFormat() const {
  if (FSections.empty()) return nfGeneral;
  const auto& s = FSections;
  if (IsCurrencyFormat(s[0].NumFormat)) {
    if (s.size() == 2) {
      if (s[0].CurrencySymbol != s[1].CurrencySymbol) return nfCustom;
      return IsCurrencyFormat(s[1].NumFormat) ? s[1].NumFormat : nfCustom;
    }
    if (s.size() == 3) {
      if (s[0].CurrencySymbol != s[1].CurrencySymbol || s[1].CurrencySymbol != s[2].CurrencySymbol)
        return nfCustom;
      return IsCurrencyFormat(s[1].NumFormat) && IsCurrencyFormat(s[2].NumFormat) ? s[1].NumFormat : nfCustom;
    }
    return nfCustom;
  }
  return s.size() == 1 ? s[0].NumFormat : nfCustom;
}

void TsNumFormatParser::ApplyDecimals(uint8_t ADecimals) {
  for (auto& section : FSections) {
    // A point in a time section belongs to its fractional seconds.
    if (section.Kind.Contains(nsfDate) || section.Kind.Contains(nsfTime)) continue;
    for (auto j = static_cast<int32_t>(section.Elements.size()) - 1; j >= 0; --j) {
      const auto kind = section.Elements[j].Token;
      if (nfkDecKinds.Contains(kind)) {
        if (ADecimals > 0) {
          section.Elements[j].Token = nekDecZero;
          section.Elements[j].IntValue = ADecimals;
        } else {
          RemoveElement(section, j);
          if (j > 0) RemoveElement(section, j - 1);
        }
        break;
      }
      if (kind == nekDecimalSep) {
        if (ADecimals == 0) continue;
        InsertElementAfter(section, j, nekDecZero, ADecimals);
        break;
      }
      if (nfkIntGroupKinds.Contains(kind)) {
        if (ADecimals == 0) continue;
        InsertElementAfter(section, j, nekDecimalSep, 0, ".");
        InsertElementAfter(section, j + 1, nekDecZero, ADecimals);
        break;
      }
    }
  }
}

void TsNumFormatParser::InsertElementAfter(TsNumFormatSection& ASection, int32_t AIndex,
                                           TsNumFormatElementKind AKind, int32_t AValue,
                                           std::string_view AText) {
  if (AIndex < -1 || AIndex >= static_cast<int32_t>(ASection.Elements.size())) return;
  TsNumFormatElement e;
  e.Token = AKind;
  e.IntValue = AValue;
  e.TextValue = AText;
  ASection.Elements.insert(ASection.Elements.begin() + AIndex + 1, std::move(e));
}

void TsNumFormatParser::RemoveElement(TsNumFormatSection& ASection, int32_t AIndex) {
  if (AIndex < 0 || AIndex >= static_cast<int32_t>(ASection.Elements.size())) return;
  ASection.Elements.erase(ASection.Elements.begin() + AIndex);
}

}  // namespace celvane
