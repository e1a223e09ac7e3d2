/*
 * Renders a Pascal format string over a list of typed arguments. FormatArgs copies the literal
 * stretches, lets a TSpecReader take each specifier apart, picks the argument and passes both to
 * ConvertArg, which chooses the rendering by the upper-case type letter. Width and alignment are
 * applied last, to the converted text, so the converters deal with precision alone. They get the
 * format string only for the error message; errors throw, so no partial result is returned.
 */
#include "runtime/Format.h"

#include "runtime/Exceptions.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

[[noreturn]] void RaiseInvalidFormat(std::string_view AFormat) {
  throw EConvertError("Format '" + std::string(AFormat) + "' invalid or incompatible with argument");
}

[[noreturn]] void RaiseInvalidIndex(std::string_view AFormat) {
  throw EConvertError("Invalid argument index in format \"" + std::string(AFormat) + "\"");
}

bool IsContinuationByte(char AChar) {
  return (static_cast<unsigned char>(AChar) & 0xC0) == 0x80;
}

// Widths and text precisions count characters (code points), not bytes.
size_t CodePointCount(std::string_view AText) {
  size_t Count = 0;
  for (const char C : AText) Count += IsContinuationByte(C) ? 0 : 1;
  return Count;
}

// Cuts just before the lead byte of the character after the first ACount, so a multi-byte UTF-8
// character is not split. With "é1x" and 2, the bytes at 0 and 2 are counted and the one at 3 ends
// the text, leaving "é1" in three bytes. A shorter text stays as it is.
void TruncateToCodePoints(std::string& AText, size_t ACount) {
  size_t Seen = 0;
  for (size_t I = 0; I < AText.size(); ++I) {
    if (IsContinuationByte(AText[I])) continue;
    if (Seen++ == ACount) {
      AText.resize(I);
      return;
    }
  }
}

// One parsed specifier; -1 marks a number that was not given, since a precision of 0 has a meaning
// of its own.
struct TSpec {
  int Index = -1;
  bool LeftAlign = false;
  int Width = -1;
  int Precision = -1;
  char Type = 0;
};

class TSpecReader {
 public:
  TSpecReader(std::string_view AFormat, size_t APos) : FFormat(AFormat), FPos(APos) {}

  // Reads [index ":"] ["-"] [width] ["." precision] type after the "%".
  TSpec Read() {
    TSpec Spec;
    // Digits right after the "%" are an index only if a colon follows; otherwise they were the
    // width, and the step for "-" and width below is passed over. "%0:8d" gives index 0 and width
    // 8, "%8d" just width 8.
    if (IsDigitHere()) {
      const int Number = ReadNumber();
      if (Peek() == ':') {
        Spec.Index = Number;
        ++FPos;
      } else {
        Spec.Width = Number;
      }
    }
    if (Spec.Width < 0) {
      if (Peek() == '-') {
        Spec.LeftAlign = true;
        ++FPos;
      }
      if (IsDigitHere()) Spec.Width = ReadNumber();
    }
    if (Peek() == '.') {
      ++FPos;
      Spec.Precision = IsDigitHere() ? ReadNumber() : 0;
    }
    // Peek gives 0 at the end of the string, so a lone "%" or a "%5" with nothing behind it raises
    // here.
    const char Type = Peek();
    if (Type == 0) RaiseInvalidFormat(FFormat);
    Spec.Type = static_cast<char>(Type >= 'a' && Type <= 'z' ? Type - 'a' + 'A' : Type);
    ++FPos;
    return Spec;
  }

  size_t Pos() const { return FPos; }

 private:
  char Peek() const { return FPos < FFormat.size() ? FFormat[FPos] : 0; }
  bool IsDigitHere() const { return Peek() >= '0' && Peek() <= '9'; }

  int ReadNumber() {
    int Value = 0;
    while (IsDigitHere()) {
      // Checked before the multiplication: a value up to 9,999,999 grows to at most 99,999,999,
      // which an int holds.
      if (Value >= 10'000'000) RaiseInvalidFormat(FFormat);
      Value = Value * 10 + (FFormat[FPos++] - '0');
    }
    return Value;
  }

  std::string_view FFormat;
  size_t FPos;
};

std::string IntegerText(const TFormatArg& AArg, const TSpec& ASpec, std::string_view AFormat) {
  std::string Text;
  switch (ASpec.Type) {
    case 'D':
      if (AArg.GetKind() == TFormatArg::akInt)
        Text = IntToStr(AArg.AsInt());
      else if (AArg.GetKind() == TFormatArg::akUInt)
        Text = UIntToStr(AArg.AsUInt());
      else
        RaiseInvalidFormat(AFormat);
      break;
    case 'U':
      // A signed argument is shown as its 64-bit two's complement, so -1 prints as
      // 18446744073709551615.
      if (AArg.GetKind() == TFormatArg::akInt)
        Text = UIntToStr(static_cast<uint64_t>(AArg.AsInt()));
      else if (AArg.GetKind() == TFormatArg::akUInt)
        Text = UIntToStr(AArg.AsUInt());
      else
        RaiseInvalidFormat(AFormat);
      break;
    default:  // 'X'
      // IntToHex takes the minimum digit count itself, hence the return past the padding below.
      if (AArg.GetKind() == TFormatArg::akInt)
        return IntToHex(static_cast<uint64_t>(AArg.AsInt()), ASpec.Precision);
      if (AArg.GetKind() == TFormatArg::akUInt) return IntToHex(AArg.AsUInt(), ASpec.Precision);
      RaiseInvalidFormat(AFormat);
  }
  // A precision is the minimum number of digits, the sign not counted.
  const size_t Sign = Text[0] == '-' ? 1 : 0;
  // Zeros go in behind the sign: -5 with precision 3 becomes "-005".
  if (ASpec.Precision > 0 && Text.size() - Sign < static_cast<size_t>(ASpec.Precision))
    Text.insert(Sign, ASpec.Precision - (Text.size() - Sign), '0');
  return Text;
}

std::string FloatText(const TFormatArg& AArg, const TSpec& ASpec, std::string_view AFormat,
                      const TFormatSettings& ASettings) {
  // Integer arguments are not converted: %f with an int raises.
  if (AArg.GetKind() != TFormatArg::akFloat) RaiseInvalidFormat(AFormat);
  const double Value = AArg.AsFloat();
  const int Prec = ASpec.Precision;
  switch (ASpec.Type) {
    case 'E':
      return FloatToStrF(Value, ffExponent, Prec < 0 ? 15 : Prec, 3, ASettings);
    case 'G':
      return FloatToStrF(Value, ffGeneral, Prec < 0 ? 15 : Prec, 3, ASettings);
    // The precision 9999 keeps the fixed forms from ever turning to exponents.
    case 'F':
      return FloatToStrF(Value, ffFixed, 9999, Prec < 0 ? 2 : Prec, ASettings);
    case 'N':
      return FloatToStrF(Value, ffNumber, 9999, Prec < 0 ? 2 : Prec, ASettings);
    default:
      return FloatToStrF(Value, ffCurrency, 9999, Prec < 0 ? ASettings.CurrencyDecimals : Prec, ASettings);
  }
}

std::string ConvertArg(const TFormatArg& AArg, const TSpec& ASpec, std::string_view AFormat,
                       const TFormatSettings& ASettings) {
  switch (ASpec.Type) {
    case 'D':
    case 'U':
    case 'X':
      return IntegerText(AArg, ASpec, AFormat);
    case 'E':
    case 'F':
    case 'G':
    case 'N':
    case 'M':
      return FloatText(AArg, ASpec, AFormat, ASettings);
    case 'P':
      if (AArg.GetKind() != TFormatArg::akPointer) RaiseInvalidFormat(AFormat);
      return IntToHex(AArg.AsUInt(), static_cast<int>(2 * sizeof(void*)));
    case 'S': {
      if (AArg.GetKind() != TFormatArg::akString && AArg.GetKind() != TFormatArg::akChar)
        RaiseInvalidFormat(AFormat);
      std::string Text = AArg.AsString();
      if (ASpec.Precision >= 0) TruncateToCodePoints(Text, ASpec.Precision);
      return Text;
    }
    default:
      RaiseInvalidFormat(AFormat);
  }
}

}  // namespace

std::string FormatArgs(std::string_view AFormat, const std::vector<TFormatArg>& AArgs,
                       const TFormatSettings& ASettings) {
  std::string Result;
  Result.reserve(AFormat.size() + 16);
  size_t NextArg = 0;
  size_t I = 0;
  while (I < AFormat.size()) {
    const size_t Percent = AFormat.find('%', I);
    if (Percent == std::string_view::npos) {
      Result.append(AFormat.substr(I));
      break;
    }
    Result.append(AFormat.substr(I, Percent - I));
    if (Percent + 1 < AFormat.size() && AFormat[Percent + 1] == '%') {
      Result += '%';
      I = Percent + 2;
      continue;
    }
    TSpecReader Reader(AFormat, Percent + 1);
    const TSpec Spec = Reader.Read();
    I = Reader.Pos();
    // Checked before the argument is chosen, so that an unknown letter is reported as a bad format
    // even when no argument is left.
    if (std::string_view("DUXEFGNMPS").find(Spec.Type) == std::string_view::npos) RaiseInvalidFormat(AFormat);
    const size_t ArgIndex = Spec.Index >= 0 ? static_cast<size_t>(Spec.Index) : NextArg;
    if (ArgIndex >= AArgs.size()) RaiseInvalidIndex(AFormat);
    // An explicit index also moves the sequence on: in "%1:s %s" the second specifier takes
    // argument 2.
    NextArg = ArgIndex + 1;
    const std::string Text = ConvertArg(AArgs[ArgIndex], Spec, AFormat, ASettings);
    const size_t Length = CodePointCount(Text);
    // A text longer than the width is kept whole; comparing first keeps the unsigned subtraction
    // from wrapping.
    const size_t Pad = Spec.Width > 0 && Length < static_cast<size_t>(Spec.Width) ? Spec.Width - Length : 0;
    if (!Spec.LeftAlign) Result.append(Pad, ' ');
    Result += Text;
    if (Spec.LeftAlign) Result.append(Pad, ' ');
  }
  return Result;
}

}  // namespace celvane
