#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

// The digit count of the decimals of a scientific number: their own count for
// "0" digits, else 1.
int32_t DecimalPlaces(const TsNumFormatElements& AElements, size_t AIndex) {
  return IsKind(AElements, AIndex, nekDecZero) ? AElements[AIndex].IntValue : 1;
}

// The decimals after a decimal separator: all their places, and those of them
// that show a zero ("0.0#" two and one).
struct TDecimals {
  int32_t Places = 0;
  int32_t Zeros = 0;
  size_t End = 0;
};

TDecimals ReadDecimals(const TsNumFormatElements& AElements, size_t ASeparator) {
  TDecimals result;
  bool zeros = true;
  for (result.End = ASeparator + 1;
       result.End < AElements.size() && nfkDecKinds.Contains(AElements[result.End].Token); ++result.End) {
    const TsNumFormatElement& e = AElements[result.End];
    result.Places += std::max(0, e.IntValue);
    zeros = zeros && e.Token == nekDecZero;
    if (zeros) result.Zeros += std::max(0, e.IntValue);
  }
  return result;
}

bool IsIntDigits(const TsNumFormatElements& AElements, size_t AIndex) {
  return AIndex < AElements.size() && nfkIntKinds.Contains(AElements[AIndex].Token);
}

// Literal text that a number style can hold among the digits.
bool IsEmbeddableText(const TsNumFormatElements& AElements, size_t AIndex) {
  if (AIndex >= AElements.size()) return false;
  const TsNumFormatElementKind kind = AElements[AIndex].Token;
  return kind == nekText || kind == nekEscaped || kind == nekSpace || kind == nekSign;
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

// The elements of one section, one writer per number-style element. Each
// writer starts at the element at AIndex and returns how many elements it
// stands for. The locale's short date writes its month and day unpadded.
class TSectionElementWriter {
 public:
  TSectionElementWriter(TXMLTextWriter& AOut, const TsNumFormatSection& ASection, char ADateSeparator,
                        char ATimeSeparator, bool ALocaleDate)
      : FOut(AOut),
        FSection(ASection),
        FEl(ASection.Elements),
        FDateSeparator(ADateSeparator),
        FTimeSeparator(ATimeSeparator),
        FLocaleDate(ALocaleDate) {}

  void WriteElements() const {
    for (size_t i = 0; i < FEl.size();) i += std::max<size_t>(WriteElement(i), 1);
  }

 private:
  size_t WriteElement(size_t AIndex) const;
  void WriteDateTimeSeparator(const TsNumFormatElement& AElement) const;
  void WriteYear(const TsNumFormatElement& AElement) const;
  void WriteMonth(const TsNumFormatElement& AElement) const;
  void WriteDay(const TsNumFormatElement& AElement) const;
  void WriteTimePart(const char* AName, int32_t ACount) const;
  void WriteSeconds(size_t AIndex) const;
  void WriteEmptyElement(std::string_view AName, TsWriterText AStyle = "", bool ATextual = false) const;
  size_t WriteDigits(size_t AIndex) const;
  size_t WriteLeadingDecimals(size_t AIndex) const;
  // The decimal places of a number, with the minimum where some are optional.
  void WriteDecimalPlaces(const TDecimals& ADecimals) const;
  size_t WriteMixedFraction(size_t AIndex) const;
  size_t WriteFraction(size_t AIndex) const;
  // The integer digits from AIndex to ARun (their count APositions) ahead of an exponent.
  size_t WriteScientificNumber(size_t AIndex, size_t ARun, int32_t APositions, bool AOptional) const;
  size_t WriteGroupedNumber(size_t AIndex) const;
  void WriteDisplayFactor() const;
  void WritePercent() const;
  void WriteCurrencySymbol(const TsNumFormatElement& AElement) const;
  void WriteColor(const TsNumFormatElement& AElement) const;

  TXMLTextWriter& FOut;
  const TsNumFormatSection& FSection;
  const TsNumFormatElements& FEl;
  char FDateSeparator;
  char FTimeSeparator;
  bool FLocaleDate;
};

size_t TSectionElementWriter::WriteElement(size_t AIndex) const {
  const TsNumFormatElement& e = FEl[AIndex];
  switch (e.Token) {
    case nekGeneral:
      FOut.StartElement("number:number");
      FOut.AttributeInt("number:min-integer-digits", 1);
      FOut.EndElement();
      break;
    case nekText:
    case nekSign:
    case nekSignBracket:
    case nekSpace:
    case nekEscaped:
      WriteTextElement(FOut, e.TextValue);
      break;
    case nekCharWidth:
      // The room of a character ("_)") is a blank, as the grid shows it.
      WriteTextElement(FOut, " ");
      break;
    case nekYear:
      WriteYear(e);
      break;
    case nekMonth:
      WriteMonth(e);
      break;
    case nekDay:
      WriteDay(e);
      break;
    case nekHour:
      WriteTimePart("hours", e.IntValue);
      break;
    case nekMinute:
      WriteTimePart("minutes", e.IntValue);
      break;
    case nekSecond:
      WriteSeconds(AIndex);
      break;
    case nekAMPM:
      WriteEmptyElement("number:am-pm");
      break;
    case nekDateTimeSep:
      WriteDateTimeSeparator(e);
      break;
    case nekDecimalSep:
      return WriteLeadingDecimals(AIndex);
    case nekIntOptional:
    case nekIntZero:
    case nekIntSpace:
      return FSection.Kind.Contains(nsfFraction) ? WriteMixedFraction(AIndex) : WriteDigits(AIndex);
    case nekIntGrouped:
      return WriteGroupedNumber(AIndex);
    case nekPercent:
      WritePercent();
      break;
    case nekNumOptional:
    case nekNumSpace:
    case nekNumZero:
      return WriteFraction(AIndex);
    case nekCurrency:
      WriteCurrencySymbol(e);
      break;
    case nekColor:
      WriteColor(e);
      break;
    case nekTextPlaceholder:
      WriteEmptyElement("number:text-content");
      break;
    default:
      break;
  }
  return 1;
}

void TSectionElementWriter::WriteEmptyElement(std::string_view AName, TsWriterText AStyle,
                                              bool ATextual) const {
  FOut.StartElement(AName);
  if (!AStyle.Text().empty()) FOut.AttributeRaw("number:style", AStyle);
  if (ATextual) FOut.AttributeBool("number:textual", true);
  FOut.EndElement();
}

// ------------------------------------------------------------ dates and times

void TSectionElementWriter::WriteDateTimeSeparator(const TsNumFormatElement& AElement) const {
  if (AElement.TextValue == "/")
    WriteTextElement(FOut, std::string_view(&FDateSeparator, 1), false);
  else if (AElement.TextValue == ":")
    WriteTextElement(FOut, std::string_view(&FTimeSeparator, 1), false);
  else
    WriteTextElement(FOut, AElement.TextValue);
}

void TSectionElementWriter::WriteYear(const TsNumFormatElement& AElement) const {
  WriteEmptyElement("number:year", AElement.IntValue < 3 ? "" : "long");
}

void TSectionElementWriter::WriteMonth(const TsNumFormatElement& AElement) const {
  // The format has no first letter of the month ("mmmmm"): its short name
  // stands for it, as LibreOffice writes it (the save says so).
  if (AElement.IntValue == 5) {
    WriteEmptyElement("number:month", "", true);
    return;
  }
  if (AElement.IntValue >= 1)
    WriteEmptyElement("number:month",
                      AElement.IntValue >= 4 || (AElement.IntValue == 2 && !FLocaleDate) ? "long" : "",
                      AElement.IntValue >= 3);
}

// "d" and "dd" the day, "ddd" and "dddd" the day of the week.
void TSectionElementWriter::WriteDay(const TsNumFormatElement& AElement) const {
  if (AElement.IntValue == 1 || AElement.IntValue == 2)
    WriteEmptyElement("number:day", AElement.IntValue == 2 && !FLocaleDate ? "long" : "");
  if (AElement.IntValue == 3 || AElement.IntValue == 4)
    WriteEmptyElement("number:day-of-week", AElement.IntValue == 4 ? "long" : "");
}

void TSectionElementWriter::WriteTimePart(const char* AName, int32_t ACount) const {
  const int32_t count = std::abs(ACount);
  if (count != 1 && count != 2) return;
  FOut.StartElement(std::string("number:") + AName);
  if (count == 2) FOut.AttributeRaw("number:style", "long");
  FOut.EndElement();
}

// Seconds with their fraction ("ss.000") are one element; the separator and
// the fraction after it write nothing of their own.
void TSectionElementWriter::WriteSeconds(size_t AIndex) const {
  const TsNumFormatElement& e = FEl[AIndex];
  if (std::abs(e.IntValue) == 2 && IsKind(FEl, AIndex + 1, nekDecimalSep) &&
      IsKind(FEl, AIndex + 2, nekSecondFraction)) {
    FOut.StartElement("number:seconds");
    FOut.AttributeRaw("number:style", "long");
    FOut.AttributeInt("number:decimal-places", FEl[AIndex + 2].IntValue);
    FOut.EndTightElement();
  } else {
    WriteTimePart("seconds", e.IntValue);
  }
}

// ------------------------------------------------------------ numbers

void TSectionElementWriter::WriteDisplayFactor() const {
  if (!FSection.Kind.Contains(nsfFactor) || FSection.Factor == 0) return;
  FOut.AttributeRaw("number:display-factor",
                    TsWriterText(FloatToStrF(1.0 / FSection.Factor, ffFixed, 15, 0)));
}

void TSectionElementWriter::WriteDecimalPlaces(const TDecimals& ADecimals) const {
  FOut.AttributeInt("number:decimal-places", ADecimals.Places);
  if (ADecimals.Zeros < ADecimals.Places) FOut.AttributeInt("number:min-decimal-places", ADecimals.Zeros);
}

// Integer digits without grouping: a number, or the mantissa of a scientific
// number. Literals between the digits ("###-####") are embedded texts, each at
// the count of integer places to its right.
size_t TSectionElementWriter::WriteDigits(size_t AIndex) const {
  const TsNumFormatElement& e = FEl[AIndex];
  // The integer positions of a mantissa may come as several runs ("##0").
  size_t run = AIndex + 1;
  int32_t positions = std::max(0, e.IntValue);
  bool optional = e.Token == nekIntOptional;
  while (IsIntDigits(FEl, run)) {
    positions += std::max(0, FEl[run].IntValue);
    optional = optional || FEl[run].Token == nekIntOptional;
    ++run;
  }
  if ((run + 2 < FEl.size() && FEl[run].Token == nekExpChar) ||
      (run + 4 < FEl.size() && FEl[run].Token == nekDecimalSep && FEl[run + 2].Token == nekExpChar))
    return WriteScientificNumber(AIndex, run, positions, optional);

  // Each embedded text with the integer places before it.
  std::vector<std::pair<std::string, int32_t>> texts;
  int32_t zeros = 0;
  for (size_t j = AIndex; j < run; ++j)
    if (FEl[j].Token == nekIntZero) zeros += std::max(0, FEl[j].IntValue);
  for (;;) {
    size_t next = run;
    std::string text;
    while (IsEmbeddableText(FEl, next)) text += FEl[next++].TextValue;
    if (next == run || !IsIntDigits(FEl, next)) break;
    texts.emplace_back(std::move(text), positions);
    for (run = next; IsIntDigits(FEl, run); ++run) {
      positions += std::max(0, FEl[run].IntValue);
      if (FEl[run].Token == nekIntZero) zeros += std::max(0, FEl[run].IntValue);
    }
  }
  const int32_t minInt = texts.empty() ? FSection.MinIntDigits : zeros;
  const auto writeTexts = [&]() {
    for (const auto& [text, before] : texts) {
      FOut.StartElement("number:embedded-text");
      FOut.AttributeInt("number:position", positions - before);
      FOut.CloseStartTag();
      FOut.Text(text);
      FOut.EndElement();
    }
  };
  if (run + 1 < FEl.size() && FEl[run].Token == nekDecimalSep) {
    const TDecimals decimals = ReadDecimals(FEl, run);
    FOut.StartElement("number:number");
    FOut.AttributeInt("number:min-integer-digits", minInt);
    // A separator followed by no decimal place stands for one place, as it did.
    WriteDecimalPlaces(decimals.End > run + 1 ? decimals : TDecimals{1, 1, run + 2});
    WriteDisplayFactor();
    writeTexts();
    FOut.EndElement();
    return std::max(decimals.End, run + 2) - AIndex;
  }
  // A decimal separator that ends the section writes nothing.
  if (run == FEl.size() || FEl[run].Token != nekDecimalSep) {
    FOut.StartElement("number:number");
    FOut.AttributeInt("number:decimal-places", 0);
    FOut.AttributeInt("number:min-integer-digits", minInt);
    WriteDisplayFactor();
    writeTexts();
    FOut.EndElement();
  }
  return run - AIndex;
}

// Decimals without integer places (".00"): a number without integer digits.
size_t TSectionElementWriter::WriteLeadingDecimals(size_t AIndex) const {
  if (FSection.Kind.Contains(nsfDate) || FSection.Kind.Contains(nsfTime)) return 1;
  const TDecimals decimals = ReadDecimals(FEl, AIndex);
  if (decimals.End == AIndex + 1) return 1;
  FOut.StartElement("number:number");
  FOut.AttributeInt("number:min-integer-digits", 0);
  WriteDecimalPlaces(decimals);
  WriteDisplayFactor();
  FOut.EndElement();
  return decimals.End - AIndex;
}

size_t TSectionElementWriter::WriteScientificNumber(size_t AIndex, size_t ARun, int32_t APositions,
                                                    bool AOptional) const {
  // A "#" among several integer positions makes the exponent a multiple of
  // their count; an exponent without "+" shows no sign when it is positive.
  const auto endScientific = [&](size_t AExpChar) {
    if (AOptional && APositions > 1) FOut.AttributeInt("number:exponent-interval", APositions);
    if (AExpChar + 1 < FEl.size() && FEl[AExpChar + 1].TextValue != "+")
      FOut.AttributeBool("number:forced-exponent-sign", false);
    FOut.EndElement();
  };
  FOut.StartElement("number:scientific-number");
  if (FEl[ARun].Token == nekExpChar) {
    FOut.AttributeInt("number:decimal-places", 0);
    FOut.AttributeInt("number:min-integer-digits", FSection.MinIntDigits);
    FOut.AttributeInt("number:min-exponent-digits", FEl[ARun + 2].IntValue);
    endScientific(ARun);
    return ARun + 3 - AIndex;
  }
  FOut.AttributeInt("number:min-integer-digits", FSection.MinIntDigits);
  FOut.AttributeInt("number:decimal-places", DecimalPlaces(FEl, ARun + 1));
  FOut.AttributeInt("number:min-exponent-digits", FEl[ARun + 4].IntValue);
  endScientific(ARun + 2);
  return ARun + 5 - AIndex;
}

// "#,##0" and its kin: the zeros of the run are its minimum of integer digits
// ("#,###" shows nothing for zero).
size_t TSectionElementWriter::WriteGroupedNumber(size_t AIndex) const {
  size_t consumed = 1;
  FOut.StartElement("number:number");
  FOut.AttributeInt("number:min-integer-digits", std::max(0, FEl[AIndex].IntValue));
  FOut.AttributeBool("number:grouping", true);
  if (IsKind(FEl, AIndex + 1, nekDecimalSep) && AIndex + 2 < FEl.size() &&
      nfkDecKinds.Contains(FEl[AIndex + 2].Token)) {
    const TDecimals decimals = ReadDecimals(FEl, AIndex + 1);
    WriteDecimalPlaces(decimals);
    consumed = decimals.End - AIndex;
  } else if (!IsKind(FEl, AIndex + 1, nekDecimalSep)) {
    FOut.AttributeInt("number:decimal-places", 0);
  }
  WriteDisplayFactor();
  FOut.EndElement();
  return consumed;
}

// Integer part, numerator and denominator of a mixed fraction; a fraction
// without its numerator or denominator ends the section.
size_t TSectionElementWriter::WriteMixedFraction(size_t AIndex) const {
  const TsNumFormatElement& e = FEl[AIndex];
  const int32_t intDigits = e.Token == nekIntOptional ? 0 : e.IntValue;
  size_t j = AIndex + 1;
  while (j < FEl.size() && !nfkNumKinds.Contains(FEl[j].Token)) ++j;
  if (j >= FEl.size()) return FEl.size() - AIndex;
  const int32_t num = FEl[j].IntValue;
  size_t k = j + 1;
  while (k < FEl.size() && !nfkDenKinds.Contains(FEl[k].Token)) ++k;
  if (k >= FEl.size()) return FEl.size() - AIndex;
  FOut.StartElement("number:fraction");
  FOut.AttributeInt("number:min-integer-digits", intDigits);
  FOut.AttributeInt("number:min-numerator-digits", num);
  EndFraction(FOut, FEl[k], num);
  return k + 1 - AIndex;
}

// A fraction without integer part; anything unexpected ends it and is handled
// as an ordinary element.
size_t TSectionElementWriter::WriteFraction(size_t AIndex) const {
  const auto skipLiterals = [&](size_t AFrom) {
    while (AFrom < FEl.size() &&
           (FEl[AFrom].Token == nekText || FEl[AFrom].Token == nekSpace || FEl[AFrom].Token == nekEscaped))
      ++AFrom;
    return AFrom;
  };
  size_t j = skipLiterals(AIndex + 1);
  if (!IsKind(FEl, j, nekFractionSlash)) return j - AIndex;
  j = skipLiterals(j + 1);
  if (j >= FEl.size() || !nfkDenKinds.Contains(FEl[j].Token)) return j - AIndex;
  FOut.StartElement("number:fraction");
  FOut.AttributeInt("number:min-numerator-digits", FEl[AIndex].IntValue);
  EndFraction(FOut, FEl[j], FEl[AIndex].IntValue);
  return j + 1 - AIndex;
}

// ------------------------------------------------------------ signs, symbols, colours

void TSectionElementWriter::WritePercent() const {
  // The sign as it is: every reader takes it so.
  FOut.StartElement("number:text");
  FOut.CloseStartTag();
  FOut << '%';
  FOut.EndElement();
}

void TSectionElementWriter::WriteCurrencySymbol(const TsNumFormatElement& AElement) const {
  FOut.StartElement("number:currency-symbol");
  FOut.CloseStartTag();
  FOut.Text(AElement.TextValue);
  FOut.EndElement();
}

void TSectionElementWriter::WriteColor(const TsNumFormatElement& AElement) const {
  FOut.StartElement("style:text-properties");
  FOut.AttributeRaw("fo:color",
                    TsWriterText(LowerCase(ColorToHTMLColorStr(static_cast<TsColor>(AElement.IntValue)))));
  FOut.EndElement();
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
  if (TruncatesOnOverflow(section.Elements)) AOut.AttributeBool("number:truncate-on-overflow", false);
  // The built-in short date is the locale's, which a reader shows in its own
  // order and without padding ("4/1/2001").
  const bool localeDate = n == 1 && section.NumFormat == nfShortDate;
  if (localeDate) AOut.AttributeBool("number:automatic-order", true);
  AOut.CloseStartTag();
  TSectionElementWriter(AOut, section, FFormatSettings.DateSeparator, FFormatSettings.TimeSeparator,
                        localeDate)
      .WriteElements();
  if (n > 1 && ASectionIndex == n - 1) WriteStyleMaps(AOut, AStyleName);
  AOut.EndElement();
}

// The last section carries the maps that choose the others; a section's own
// condition ("[=0]") wins over the one its place gives it.
void TsSpreadOpenDocNumFormatParser::WriteStyleMaps(TXMLTextWriter& AOut,
                                                    const std::string& AStyleName) const {
  const int32_t n = std::min(SectionCount(), 3);
  for (int32_t s = 0; s < n - 1; ++s) {
    std::string condition = OwnCondition(FSections[s]);
    if (condition.empty()) condition = n == 2 ? "value()>=0" : s == 0 ? "value()>0" : "value()<0";
    AOut.StartElement("style:map");
    AOut.Attribute("style:apply-style-name", AStyleName + "P" + IntToStr(s));
    AOut.Attribute("style:condition", condition);
    AOut.EndElement();
  }
}

}  // namespace celvane
