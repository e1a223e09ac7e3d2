#include <algorithm>
#include <cmath>

#include "runtime/AsciiChars.h"
#include "runtime/FloatDecimal.h"
#include "runtime/FloatText.h"

namespace celvane {

using floatdecimal::TDecimal;

namespace {

bool IsQuote(char AChar) {
  return AChar == '"' || AChar == '\'';
}

// Index just past the quoted text that starts at AStart (the end when the
// closing quote is missing).
bool IsExponentAt(std::string_view AText, size_t AIndex) {
  return (AText[AIndex] == 'E' || AText[AIndex] == 'e') && AIndex + 1 < AText.size() &&
         (AText[AIndex + 1] == '+' || AText[AIndex + 1] == '-');
}

// Splits at ";" outside quotes into at most three sections; more are ignored.
int SplitSections(std::string_view APattern, std::string_view (&ASections)[3]) {
  int Count = 0;
  size_t Start = 0, I = 0;
  while (true) {
    if (I == APattern.size() || APattern[I] == ';') {
      ASections[Count++] = APattern.substr(Start, I - Start);
      if (Count == 3 || I == APattern.size()) return Count;
      Start = ++I;
    } else {
      I = IsQuote(APattern[I]) ? SkipQuoted(APattern, I) : I + 1;
    }
  }
}

struct TSectionLayout {
  int IntPlaceholders = 0;
  int FirstIntZero = -1;  // index among the integer placeholders; -1: none is "0"
  int FracPlaceholders = 0;
  int LastFracZero = -1;  // index among the fraction placeholders
  bool HasPoint = false;
  bool Grouping = false;
  bool Scientific = false;
  int ExpDigits = 0;
};

// Number of "0" after an exponent marker at AIndex ("E+000").
size_t ExponentZeros(std::string_view ASection, size_t AIndex) {
  size_t I = AIndex + 2;
  while (I < ASection.size() && ASection[I] == '0') ++I;
  return I - AIndex - 2;
}

TSectionLayout ReadLayout(std::string_view ASection) {
  TSectionLayout L;
  size_t I = 0;
  while (I < ASection.size()) {
    const char C = ASection[I];
    if (IsQuote(C)) {
      I = SkipQuoted(ASection, I);
      continue;
    }
    if (L.Scientific) {
      ++I;
      continue;
    }
    if (C == '0' || C == '#') {
      if (!L.HasPoint) {
        if (C == '0' && L.FirstIntZero < 0) L.FirstIntZero = L.IntPlaceholders;
        ++L.IntPlaceholders;
      } else {
        if (C == '0') L.LastFracZero = L.FracPlaceholders;
        ++L.FracPlaceholders;
      }
    } else if (C == '.') {
      L.HasPoint = true;
    } else if (C == ',') {
      L.Grouping = true;
    } else if (IsExponentAt(ASection, I)) {
      L.Scientific = true;
      const size_t Zeros = ExponentZeros(ASection, I);
      L.ExpDigits = static_cast<int>(std::min<size_t>(Zeros, 4));
      I += 2 + Zeros;
      continue;
    }
    ++I;
  }
  return L;
}

// Renders one section over |AValue|. Digits are the value's digits at place p
// (10^p) shifted by APlaceShift, which is the exponent in scientific form.
class TSectionWriter {
 public:
  TSectionWriter(std::string_view ASection, const TSectionLayout& ALayout, const TFormatSettings& ASettings)
      : FSection(ASection), FLayout(ALayout), FSettings(ASettings) {}

  std::string Render(double AValue, bool AMayShowMinus) {
    const int K = std::max(1, FLayout.IntPlaceholders);
    if (FLayout.Scientific) {
      FDecimal = floatdecimal::ToDecimal(AValue, 15);
      floatdecimal::RoundSignificant(FDecimal, K + FLayout.FracPlaceholders);
      FShift = FDecimal.IsZero() ? 0 : FDecimal.Exponent - (K - 1);
      FIntDigits = FDecimal.IsZero() ? 1 : K;
      FGrouping = false;
    } else {
      FDecimal = floatdecimal::ToDecimal(AValue, 15);
      floatdecimal::RoundDecimals(FDecimal, FLayout.FracPlaceholders);
      FShift = 0;
      FIntDigits = FDecimal.IntegerDigits();
      FGrouping = FLayout.Grouping;
    }
    const int FracDigits =
        FDecimal.IsZero() ? 0 : std::max(0, FDecimal.Count - 1 - (FDecimal.Exponent - FShift));
    FFracShown = std::max(FLayout.LastFracZero + 1, FracDigits);

    std::string Text;
    Text.reserve(FSection.size() + 16);
    if (AMayShowMinus && FDecimal.ShowsMinus()) Text += '-';
    Walk(Text);
    return Text;
  }

 private:
  void AddDigit(std::string& AText, int APlace) {
    AText += FDecimal.DigitAt(APlace + FShift);
    if (FGrouping && APlace > 0 && APlace % 3 == 0) AText += FSettings.ThousandSeparator;
  }

  // The digits the integer placeholders have no room for go before the first one.
  void AddIntegerPlaceholder(std::string& AText, int AIndex) {
    const int N = FLayout.IntPlaceholders;
    const int Place = N - 1 - AIndex;
    if (AIndex == 0)
      for (int P = FIntDigits - 1; P >= N; --P) AddDigit(AText, P);
    if (Place < FIntDigits || (FLayout.FirstIntZero >= 0 && AIndex >= FLayout.FirstIntZero))
      AddDigit(AText, Place);
    FIntDone = AIndex == N - 1;
  }

  // Without integer placeholders the integer digits stand where the fraction
  // or the exponent begins.
  void AddMissingInteger(std::string& AText) {
    if (FIntDone) return;
    FIntDone = true;
    for (int P = FIntDigits - 1; P >= 0; --P) AddDigit(AText, P);
  }

  void AddExponent(std::string& AText, size_t AIndex) {
    AddMissingInteger(AText);
    AText += FSection[AIndex];
    if (FShift < 0)
      AText += '-';
    else if (FSection[AIndex + 1] == '+')
      AText += '+';
    char Digits[8];
    AText.append(Digits, floatdecimal::WriteExponentDigits(Digits, FShift, FLayout.ExpDigits));
  }

  void Walk(std::string& AText) {
    int IntIndex = 0, FracIndex = 0;
    bool InFraction = false, ExponentDone = false;
    FIntDone = FLayout.IntPlaceholders > 0 ? false : !FLayout.HasPoint && !FLayout.Scientific;
    size_t I = 0;
    while (I < FSection.size()) {
      const char C = FSection[I];
      if (IsQuote(C)) {
        const size_t End = SkipQuoted(FSection, I);
        const size_t TextEnd = End > I + 1 && FSection[End - 1] == C ? End - 1 : End;
        AText.append(FSection.substr(I + 1, TextEnd - I - 1));
        I = End;
        continue;
      }
      if (ExponentDone) {
        AText += C;
      } else if (C == '0' || C == '#') {
        if (!InFraction) {
          AddIntegerPlaceholder(AText, IntIndex++);
        } else {
          if (FracIndex < FFracShown) AText += FDecimal.DigitAt(-(FracIndex + 1) + FShift);
          ++FracIndex;
        }
      } else if (C == '.') {
        if (!InFraction) {
          InFraction = true;
          AddMissingInteger(AText);
          if (FFracShown > 0) AText += FSettings.DecimalSeparator;
        }
      } else if (C == ',') {
      } else if (IsExponentAt(FSection, I)) {
        AddExponent(AText, I);
        ExponentDone = true;
        I += 2 + ExponentZeros(FSection, I);
        continue;
      } else {
        AText += C;
      }
      ++I;
    }
  }

  std::string_view FSection;
  const TSectionLayout& FLayout;
  const TFormatSettings& FSettings;
  TDecimal FDecimal;
  int FShift = 0;
  int FIntDigits = 0;
  int FFracShown = 0;
  bool FGrouping = false;
  bool FIntDone = false;
};

}  // namespace

// Sections: positive; negative; zero. An empty or missing negative or zero
// section falls back to the positive one, which then shows a minus sign for
// negative values (none when the rounded text is zero); an explicit negative
// section shows the value without sign. An empty positive section gives FloatToStr.
std::string FormatFloat(std::string_view APattern, double AValue, const TFormatSettings& ASettings) {
  if (!std::isfinite(AValue)) return floatdecimal::SpecialFloatText(AValue);
  std::string_view Sections[3];
  const int Count = SplitSections(APattern, Sections);
  int Index = AValue > 0 ? 0 : (AValue < 0 ? 1 : 2);
  if (Index >= Count || Sections[Index].empty()) Index = 0;
  if (Sections[Index].empty()) return FloatToStr(AValue, ASettings);
  const TSectionLayout Layout = ReadLayout(Sections[Index]);
  TSectionWriter Writer(Sections[Index], Layout, ASettings);
  return Writer.Render(Index == 0 ? AValue : std::fabs(AValue), Index == 0);
}

}  // namespace celvane
