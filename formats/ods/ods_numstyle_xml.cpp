#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "formats/ods/dozOpenDocument.h"
#include "model/dozColors.h"
#include "model/numformat/dozNumFormatKinds.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

constexpr std::string_view kCDataBlank = "<number:text><![CDATA[ ]]></number:text>";

std::string TextElement(std::string_view AText) {
  if (AText == " ") return std::string(kCDataBlank);
  return "<number:text>" + UTF8TextToXMLText(AText) + "</number:text>";
}

std::string Int(int64_t AValue) {
  return IntToStr(AValue);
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
    return "value()" + UTF8TextToXMLText(op) + NumFormatConditionValueStr(e.FloatValue);
  }
  return {};
}

std::string MapElement(const std::string& AStyleName, int32_t ASection, const std::string& ACondition) {
  return Format("<style:map style:apply-style-name=\"%sP%d\" style:condition=\"%s\" />", AStyleName, ASection,
                ACondition);
}

std::string DisplayFactor(const TsNumFormatSection& ASection) {
  if (!ASection.Kind.Contains(nsfFactor) || ASection.Factor == 0) return {};
  return Format(" number:display-factor=\"%s\"", FloatToStrF(1.0 / ASection.Factor, ffFixed, 15, 0));
}

}  // namespace

void TsSpreadOpenDocNumFormatParser::BuildNumberStyleXML(std::string& AXML,
                                                         const std::string& AStyleName) const {
  AXML.clear();
  for (int32_t i = 0; i < SectionCount(); ++i) AXML += BuildSectionStyleXML(i, AStyleName);
}

std::string TsSpreadOpenDocNumFormatParser::BuildSectionStyleXML(int32_t ASectionIndex,
                                                                 const std::string& AStyleName) const {
  if (ASectionIndex > 2 || FSections.empty() || ASectionIndex >= SectionCount()) return {};
  const int32_t n = std::min(SectionCount(), 3);
  const TsNumFormatSection& section = FSections[ASectionIndex];
  const TsNumFormatElements& el = section.Elements;

  std::string name = AStyleName;
  std::string maps;
  if (n > 1) {
    if (ASectionIndex < n - 1) {
      name += 'P';
      name += Int(ASectionIndex);
    } else {
      // A section's own condition ("[=0]") wins over the one its place gives it.
      for (int32_t i = 0; i < n - 1; ++i) {
        std::string condition = OwnCondition(FSections[i]);
        if (condition.empty())
          condition = n == 2 ? "value()&gt;=0" : i == 0 ? "value()&gt;0" : "value()&lt;0";
        maps += MapElement(AStyleName, i, condition);
      }
    }
  }

  std::string xml;
  bool truncate = false;
  const auto timeElement = [&](const char* AName, int32_t ACount) {
    if (ACount < 0) truncate = true;
    const int32_t count = std::abs(ACount);
    if (count == 1) xml += std::string("<number:") + AName + " />";
    if (count == 2) xml += std::string("<number:") + AName + " number:style=\"long\" />";
  };

  size_t i = 0;
  while (i < el.size()) {
    const TsNumFormatElement& e = el[i];
    size_t consumed = 1;
    switch (e.Token) {
      case nekGeneral:
        xml += "<number:number number:min-integer-digits=\"1\" />";
        break;
      case nekText:
      case nekSign:
      case nekSignBracket:
      case nekSpace:
      case nekEscaped:
        xml += TextElement(e.TextValue);
        break;
      case nekCharWidth:
        // The room of a character ("_)") is a blank, as the grid shows it.
        xml += kCDataBlank;
        break;
      case nekYear:
        xml += e.IntValue < 3 ? "<number:year />" : "<number:year number:style=\"long\" />";
        break;
      case nekMonth:
        switch (e.IntValue) {
          case 1:
            xml += "<number:month />";
            break;
          case 2:
            xml += "<number:month number:style=\"long\" />";
            break;
          case 3:
            xml += "<number:month number:textual=\"true\" />";
            break;
          case 4:
            xml += "<number:month number:style=\"long\" number:textual=\"true\" />";
            break;
          default:
            break;
        }
        break;
      case nekDay:
        switch (e.IntValue) {
          case 1:
            xml += "<number:day />";
            break;
          case 2:
            xml += "<number:day number:style=\"long\" />";
            break;
          case 3:
            xml += "<number:day-of-week />";
            break;
          case 4:
            xml += "<number:day-of-week number:style=\"long\" />";
            break;
          default:
            break;
        }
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
          if (e.IntValue < 0) truncate = true;
          xml += Format("<number:seconds number:style=\"long\" number:decimal-places=\"%d\"/>",
                        el[i + 2].IntValue);
        } else {
          timeElement("seconds", e.IntValue);
        }
        break;
      case nekAMPM:
        xml += "<number:am-pm />";
        break;
      case nekDateTimeSep:
        if (e.TextValue == "/")
          xml += "<number:text>" + UTF8TextToXMLText(std::string_view(&FFormatSettings.DateSeparator, 1)) +
                 "</number:text>";
        else if (e.TextValue == ":")
          xml += "<number:text>" + UTF8TextToXMLText(std::string_view(&FFormatSettings.TimeSeparator, 1)) +
                 "</number:text>";
        else
          xml += TextElement(e.TextValue);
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
          xml +=
              Format("<number:fraction number:min-integer-digits=\"%d\" number:min-numerator-digits=\"%d\"",
                     intDigits, num);
          if (el[k].Token == nekDenFixed)
            xml += Format(" number:min-denominator-digits=\"%d\" number:denominator-value=\"%d\" />", num,
                          el[k].IntValue);
          else
            xml += Format(" number:min-denominator-digits=\"%d\" />", el[k].IntValue);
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
        const auto exponentExtras = [&](size_t AExpChar) {
          std::string extras;
          if (optional && positions > 1) extras += Format(" number:exponent-interval=\"%d\"", positions);
          if (AExpChar + 1 < el.size() && el[AExpChar + 1].TextValue != "+")
            extras += " number:forced-exponent-sign=\"false\"";
          return extras;
        };
        if (run + 2 < el.size() && el[run].Token == nekExpChar) {
          xml += Format(
              "<number:scientific-number number:decimal-places=\"0\" number:min-integer-digits=\"%d\" "
              "number:min-exponent-digits=\"%d\"%s />",
              section.MinIntDigits, el[run + 2].IntValue, exponentExtras(run));
          consumed = run + 3 - i;
        } else if (run + 4 < el.size() && el[run].Token == nekDecimalSep && el[run + 2].Token == nekExpChar) {
          xml += Format(
              "<number:scientific-number number:min-integer-digits=\"%d\" number:decimal-places=\"%d\" "
              "number:min-exponent-digits=\"%d\"%s />",
              section.MinIntDigits, DecimalPlaces(el, run + 1), el[run + 4].IntValue,
              exponentExtras(run + 2));
          consumed = run + 5 - i;
        } else if (run + 1 < el.size() && el[run].Token == nekDecimalSep) {
          xml += Format("<number:number number:min-integer-digits=\"%d\" number:decimal-places=\"%d\"%s />",
                        section.MinIntDigits, DecimalPlaces(el, run + 1), DisplayFactor(section));
          consumed = run + 2 - i;
        } else {
          if (run == el.size() || el[run].Token != nekDecimalSep)
            xml += Format("<number:number number:decimal-places=\"0\" number:min-integer-digits=\"%d\"%s />",
                          section.MinIntDigits, DisplayFactor(section));
          consumed = run - i;
        }
        break;
      }
      case nekIntGrouped:
        xml += "<number:number number:min-integer-digits=\"1\" number:grouping=\"true\"";
        if (IsKind(el, i + 1, nekDecimalSep) && i + 2 < el.size() && nfkDecKinds.Contains(el[i + 2].Token)) {
          xml += Format(" number:decimal-places=\"%d\"", DecimalPlaces(el, i + 2));
          consumed = 3;
        } else if (!IsKind(el, i + 1, nekDecimalSep)) {
          xml += " number:decimal-places=\"0\"";
        }
        xml += DisplayFactor(section) + " />";
        break;
      case nekPercent:
        xml += "<number:text>%</number:text>";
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
        xml += Format("<number:fraction number:min-numerator-digits=\"%d\"", e.IntValue);
        if (el[j].Token == nekDenFixed)
          xml += Format(" number:min-denominator-digits=\"%d\" number:denominator-value=\"%d\" />",
                        e.IntValue, el[j].IntValue);
        else
          xml += Format(" number:min-denominator-digits=\"%d\" />", el[j].IntValue);
        consumed = j + 1 - i;
        break;
      }
      case nekCurrency:
        xml += "<number:currency-symbol>" + UTF8TextToXMLText(e.TextValue) + "</number:currency-symbol>";
        break;
      case nekColor:
        xml += Format("<style:text-properties fo:color=\"%s\" />",
                      LowerCase(ColorToHTMLColorStr(static_cast<TsColor>(e.IntValue))));
        break;
      case nekTextPlaceholder:
        xml += "<number:text-content />";
        break;
      default:
        break;
    }
    i += std::max<size_t>(consumed, 1);
  }

  const char* kind = "number";
  if (section.Kind.Contains(nsfPercent))
    kind = "percentage";
  else if (section.Kind.Contains(nsfCurrency))
    kind = "currency";
  else if (section.Kind.Contains(nsfDate))
    kind = "date";
  else if (section.Kind.Contains(nsfTime))
    kind = "time";
  else if (section.Kind == TsNumSectionFlags{nsfText})
    kind = "text";
  return Format("<number:%0:s-style style:name=\"%1:s\"%2:s>%3:s%4:s</number:%0:s-style>", kind, name,
                std::string_view(truncate ? " number:truncate-on-overflow=\"false\"" : ""), xml, maps);
}

}  // namespace celvane
