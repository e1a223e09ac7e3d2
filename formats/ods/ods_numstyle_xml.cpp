#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "formats/ods/dozOpenDocument.h"
#include "model/dozColors.h"
#include "model/numformat/dozNumFormatKinds.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// One number:text element; a lone blank as CDATA, which readers keep.
void WriteTextElement(TXMLTextWriter& AOut, std::string_view AText, bool ABlankAsCData = true) {
  AOut.StartElement("number:text");
  AOut.CloseStartTag();
  if (ABlankAsCData && AText == " ")
    AOut << "<![CDATA[ ]]>";
  else
    AOut.Text(AText);
  AOut.EndElement();
}

bool IsKind(const TsNumFormatElements& AElements, size_t AIndex, TsNumFormatElementKind AKind) {
  return AIndex < AElements.size() && AElements[AIndex].Token == AKind;
}

// The digit count of decimals: their own count for "0" digits, else 1.
int32_t DecimalPlaces(const TsNumFormatElements& AElements, size_t AIndex) {
  return IsKind(AElements, AIndex, nekDecZero) ? AElements[AIndex].IntValue : 1;
}

// The condition of a section's own bracket ("[<100]") as a map condition, or
// the empty text when it has none.
std::string OwnCondition(const TsNumFormatSection& ASection) {
  for (const TsNumFormatElement& e : ASection.Elements) {
    if (e.Token != nekCondition) continue;
    const std::string op = e.TextValue == "<>" ? "!=" : e.TextValue;
    return "value()" + op + NumFormatConditionValueStr(e.FloatValue);
  }
  return {};
}

void WriteDisplayFactor(TXMLTextWriter& AOut, const TsNumFormatSection& ASection) {
  if (!ASection.Kind.Contains(nsfFactor) || ASection.Factor == 0) return;
  AOut.AttributeRaw("number:display-factor", FloatToStrF(1.0 / ASection.Factor, ffFixed, 15, 0));
}

// The denominator attributes of a fraction element, which they end.
void EndFraction(TXMLTextWriter& AOut, const TsNumFormatElement& ADenominator, int32_t AFixedDigits) {
  if (ADenominator.Token == nekDenFixed) {
    AOut.AttributeInt("number:min-denominator-digits", AFixedDigits);
    AOut.AttributeInt("number:denominator-value", ADenominator.IntValue);
  } else {
    AOut.AttributeInt("number:min-denominator-digits", ADenominator.IntValue);
  }
  AOut.EndElement();
}

// Hours, minutes or seconds shown beyond their clock's range ("[h]").
bool TruncatesOnOverflow(const TsNumFormatElements& AElements) {
  return std::any_of(AElements.begin(), AElements.end(), [](const TsNumFormatElement& AElement) {
    return (AElement.Token == nekHour || AElement.Token == nekMinute || AElement.Token == nekSecond) &&
           AElement.IntValue < 0;
  });
}

}  // namespace

void TsSpreadOpenDocNumFormatParser::WriteNumberStyle(TXMLTextWriter& AOut,
                                                      const std::string& AStyleName) const {
  for (int32_t i = 0; i < SectionCount(); ++i) WriteSectionStyle(AOut, i, AStyleName);
}

void TsSpreadOpenDocNumFormatParser::WriteSectionStyle(TXMLTextWriter& AOut, int32_t ASectionIndex,
                                                       const std::string& AStyleName) const {
  if (ASectionIndex > 2 || FSections.empty() || ASectionIndex >= SectionCount()) return;
  const int32_t n = std::min(SectionCount(), 3);
  const TsNumFormatSection& section = FSections[ASectionIndex];
  const TsNumFormatElements& el = section.Elements;

  std::string_view kind = "number:number-style";
  if (section.Kind.Contains(nsfPercent))
    kind = "number:percentage-style";
  else if (section.Kind.Contains(nsfCurrency))
    kind = "number:currency-style";
  else if (section.Kind.Contains(nsfDate))
    kind = "number:date-style";
  else if (section.Kind.Contains(nsfTime))
    kind = "number:time-style";
  else if (section.Kind == TsNumSectionFlags{nsfText})
    kind = "number:text-style";
  AOut.StartElement(kind);
  std::string name = AStyleName;
  if (n > 1 && ASectionIndex < n - 1) name += "P" + IntToStr(ASectionIndex);
  AOut.Attribute("style:name", name);
  if (TruncatesOnOverflow(el)) AOut.AttributeBool("number:truncate-on-overflow", false);
  AOut.CloseStartTag();

  const auto timeElement = [&](const char* AName, int32_t ACount) {
    const int32_t count = std::abs(ACount);
    if (count != 1 && count != 2) return;
    AOut.StartElement(std::string("number:") + AName);
    if (count == 2) AOut.AttributeRaw("number:style", "long");
    AOut.EndElement();
  };
  const auto emptyElement = [&](std::string_view AName, std::string_view AStyle = {}, bool ATextual = false) {
    AOut.StartElement(AName);
    if (!AStyle.empty()) AOut.AttributeRaw("number:style", AStyle);
    if (ATextual) AOut.AttributeBool("number:textual", true);
    AOut.EndElement();
  };

  size_t i = 0;
  while (i < el.size()) {
    const TsNumFormatElement& e = el[i];
    size_t consumed = 1;
    switch (e.Token) {
      case nekGeneral:
        AOut.StartElement("number:number");
        AOut.AttributeInt("number:min-integer-digits", 1);
        AOut.EndElement();
        break;
      case nekText:
      case nekSign:
      case nekSignBracket:
      case nekSpace:
      case nekEscaped:
        WriteTextElement(AOut, e.TextValue);
        break;
      case nekCharWidth:
        // The room of a character ("_)") is a blank, as the grid shows it.
        WriteTextElement(AOut, " ");
        break;
      case nekYear:
        emptyElement("number:year", e.IntValue < 3 ? "" : "long");
        break;
      case nekMonth:
        if (e.IntValue >= 1 && e.IntValue <= 4)
          emptyElement("number:month", e.IntValue % 2 == 0 ? "long" : "", e.IntValue >= 3);
        break;
      case nekDay:
        if (e.IntValue == 1 || e.IntValue == 2) emptyElement("number:day", e.IntValue == 2 ? "long" : "");
        if (e.IntValue == 3 || e.IntValue == 4)
          emptyElement("number:day-of-week", e.IntValue == 4 ? "long" : "");
        break;
      case nekHour:
        timeElement("hours", e.IntValue);
        break;
      case nekMinute:
        timeElement("minutes", e.IntValue);
        break;
      case nekSecond:
        if (std::abs(e.IntValue) == 2 && IsKind(el, i + 1, nekDecimalSep) &&
            IsKind(el, i + 2, nekSecondFraction)) {
          AOut.StartElement("number:seconds");
          AOut.AttributeRaw("number:style", "long");
          AOut.AttributeInt("number:decimal-places", el[i + 2].IntValue);
          AOut.EndTightElement();
        } else {
          timeElement("seconds", e.IntValue);
        }
        break;
      case nekAMPM:
        emptyElement("number:am-pm");
        break;
      case nekDateTimeSep:
        if (e.TextValue == "/")
          WriteTextElement(AOut, std::string_view(&FFormatSettings.DateSeparator, 1), false);
        else if (e.TextValue == ":")
          WriteTextElement(AOut, std::string_view(&FFormatSettings.TimeSeparator, 1), false);
        else
          WriteTextElement(AOut, e.TextValue);
        break;
      case nekIntOptional:
      case nekIntZero:
      case nekIntSpace: {
        if (section.Kind.Contains(nsfFraction)) {
          // Integer part, numerator and denominator of a mixed fraction.
          const int32_t intDigits = e.Token == nekIntOptional ? 0 : e.IntValue;
          size_t j = i + 1;
          while (j < el.size() && !nfkNumKinds.Contains(el[j].Token)) ++j;
          if (j >= el.size()) {
            consumed = el.size() - i;
            break;
          }
          const int32_t num = el[j].IntValue;
          size_t k = j + 1;
          while (k < el.size() && !nfkDenKinds.Contains(el[k].Token)) ++k;
          if (k >= el.size()) {
            consumed = el.size() - i;
            break;
          }
          AOut.StartElement("number:fraction");
          AOut.AttributeInt("number:min-integer-digits", intDigits);
          AOut.AttributeInt("number:min-numerator-digits", num);
          EndFraction(AOut, el[k], num);
          consumed = k + 1 - i;
          break;
        }
        // The integer positions of a mantissa may come as several runs ("##0").
        size_t run = i + 1;
        int32_t positions = std::max(0, e.IntValue);
        bool optional = e.Token == nekIntOptional;
        while (IsKind(el, run, nekIntOptional) || IsKind(el, run, nekIntZero) ||
               IsKind(el, run, nekIntSpace)) {
          positions += std::max(0, el[run].IntValue);
          optional = optional || el[run].Token == nekIntOptional;
          ++run;
        }
        // A "#" among several integer positions makes the exponent a multiple of
        // their count; an exponent without "+" shows no sign when it is positive.
        const auto endScientific = [&](size_t AExpChar) {
          if (optional && positions > 1) AOut.AttributeInt("number:exponent-interval", positions);
          if (AExpChar + 1 < el.size() && el[AExpChar + 1].TextValue != "+")
            AOut.AttributeBool("number:forced-exponent-sign", false);
          AOut.EndElement();
        };
        if (run + 2 < el.size() && el[run].Token == nekExpChar) {
          AOut.StartElement("number:scientific-number");
          AOut.AttributeInt("number:decimal-places", 0);
          AOut.AttributeInt("number:min-integer-digits", section.MinIntDigits);
          AOut.AttributeInt("number:min-exponent-digits", el[run + 2].IntValue);
          endScientific(run);
          consumed = run + 3 - i;
        } else if (run + 4 < el.size() && el[run].Token == nekDecimalSep && el[run + 2].Token == nekExpChar) {
          AOut.StartElement("number:scientific-number");
          AOut.AttributeInt("number:min-integer-digits", section.MinIntDigits);
          AOut.AttributeInt("number:decimal-places", DecimalPlaces(el, run + 1));
          AOut.AttributeInt("number:min-exponent-digits", el[run + 4].IntValue);
          endScientific(run + 2);
          consumed = run + 5 - i;
        } else if (run + 1 < el.size() && el[run].Token == nekDecimalSep) {
          AOut.StartElement("number:number");
          AOut.AttributeInt("number:min-integer-digits", section.MinIntDigits);
          AOut.AttributeInt("number:decimal-places", DecimalPlaces(el, run + 1));
          WriteDisplayFactor(AOut, section);
          AOut.EndElement();
          consumed = run + 2 - i;
        } else {
          if (run == el.size() || el[run].Token != nekDecimalSep) {
            AOut.StartElement("number:number");
            AOut.AttributeInt("number:decimal-places", 0);
            AOut.AttributeInt("number:min-integer-digits", section.MinIntDigits);
            WriteDisplayFactor(AOut, section);
            AOut.EndElement();
          }
          consumed = run - i;
        }
        break;
      }
      case nekIntGrouped:
        AOut.StartElement("number:number");
        AOut.AttributeInt("number:min-integer-digits", 1);
        AOut.AttributeBool("number:grouping", true);
        if (IsKind(el, i + 1, nekDecimalSep) && i + 2 < el.size() && nfkDecKinds.Contains(el[i + 2].Token)) {
          AOut.AttributeInt("number:decimal-places", DecimalPlaces(el, i + 2));
          consumed = 3;
        } else if (!IsKind(el, i + 1, nekDecimalSep)) {
          AOut.AttributeInt("number:decimal-places", 0);
        }
        WriteDisplayFactor(AOut, section);
        AOut.EndElement();
        break;
      case nekPercent:
        // The sign as it is: every reader takes it so.
        AOut.StartElement("number:text");
        AOut.CloseStartTag();
        AOut << '%';
        AOut.EndElement();
        break;
      case nekNumOptional:
      case nekNumSpace:
      case nekNumZero: {
        // A fraction without integer part; anything unexpected ends it and is
        // handled as an ordinary element.
        const auto skipLiterals = [&](size_t AFrom) {
          while (AFrom < el.size() &&
                 (el[AFrom].Token == nekText || el[AFrom].Token == nekSpace || el[AFrom].Token == nekEscaped))
            ++AFrom;
          return AFrom;
        };
        size_t j = skipLiterals(i + 1);
        if (!IsKind(el, j, nekFractionSlash)) {
          consumed = j - i;
          break;
        }
        j = skipLiterals(j + 1);
        if (j >= el.size() || !nfkDenKinds.Contains(el[j].Token)) {
          consumed = j - i;
          break;
        }
        AOut.StartElement("number:fraction");
        AOut.AttributeInt("number:min-numerator-digits", e.IntValue);
        EndFraction(AOut, el[j], e.IntValue);
        consumed = j + 1 - i;
        break;
      }
      case nekCurrency:
        AOut.StartElement("number:currency-symbol");
        AOut.CloseStartTag();
        AOut.Text(e.TextValue);
        AOut.EndElement();
        break;
      case nekColor:
        AOut.StartElement("style:text-properties");
        AOut.AttributeRaw("fo:color", LowerCase(ColorToHTMLColorStr(static_cast<TsColor>(e.IntValue))));
        AOut.EndElement();
        break;
      case nekTextPlaceholder:
        emptyElement("number:text-content");
        break;
      default:
        break;
    }
    i += std::max<size_t>(consumed, 1);
  }

  // The last section carries the maps that choose the others; a section's own
  // condition ("[=0]") wins over the one its place gives it.
  if (n > 1 && ASectionIndex == n - 1) {
    for (int32_t s = 0; s < n - 1; ++s) {
      std::string condition = OwnCondition(FSections[s]);
      if (condition.empty()) condition = n == 2 ? "value()>=0" : s == 0 ? "value()>0" : "value()<0";
      AOut.StartElement("style:map");
      AOut.Attribute("style:apply-style-name", AStyleName + "P" + IntToStr(s));
      AOut.Attribute("style:condition", condition);
      AOut.EndElement();
    }
  }
  AOut.EndElement();
}

}  // namespace celvane
