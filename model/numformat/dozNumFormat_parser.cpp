// Reading a number-format text into sections of elements.
#include <algorithm>
#include <charconv>
#include <climits>

#include "model/dozCurrency.h"
#include "model/numformat/dozNumFormat.h"
#include "model/numformat/dozNumFormatKinds.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// The slash belongs to the set so that "AM/PM" and "A/P" are each taken as one run.
bool IsAMPMChar(char c) {
  switch (c) {
    case '/':
    case 'A':
    case 'M':
    case 'P':
    case 'a':
    case 'm':
    case 'p':
      return true;
    default:
      return false;
  }
}

// "ss.zzz" is thereby read like "ss.000".
bool IsSecondFractionChar(char c) {
  return c == '0' || c == 'Z' || c == 'z';
}

struct TNamedColor {
  const char* Name;
  TsColor Color;
};
// Names are in lower case because AddColorFromName lowers its input before comparing. The values
// hold red in the low byte and blue in the high one.
constexpr TNamedColor NamedColors[] = {{"black", 0x000000},  {"red", 0x0000FF},  {"green", 0x00FF00},
                                       {"yellow", 0x00FFFF}, {"blue", 0xFF0000}, {"magenta", 0xFF00FF},
                                       {"cyan", 0xFFFF00},   {"white", 0xFFFFFF}};

}  // namespace

// Delegates first, so that the cursor is set up before Parse reads from it.
TsNumFormatParser::TsNumFormatParser(std::string_view AFormatString, const TFormatSettings& AFormatSettings)
    : TsNumFormatParser(AFormatString, AFormatSettings, TDeferParse{}) {
  Parse();
}

// Only places the cursor on the first byte; there are no sections until Parse has run.
TsNumFormatParser::TsNumFormatParser(std::string_view AFormatString, const TFormatSettings& AFormatSettings,
                                     TDeferParse)
    : FText(AFormatString), FFormatSettings(AFormatSettings) {
  FStartPos = 0;
  FEndPos = static_cast<int64_t>(FText.size());
  FCurrentPos = FStartPos;
  FCurrentChar = FText.empty() ? 0 : FText[0];
}

// Classification runs even after a reading error, on the sections collected so far. The empty text
// is set to nfGeneral last, so that classification cannot override it.
void TsNumFormatParser::Parse() {
  ParseFormatText();
  ClassifySections();
  if (FText.empty() && !FSections.empty()) FSections[0].NumFormat = nfGeneral;
}

// Returns a copy, and a default section for an index out of range, so the caller cannot change the
// parser's result through it.
TsNumFormatSection TsNumFormatParser::GetSection(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= SectionCount()) return {};
  return FSections[AIndex];
}

// Speaks for the first section only, as GetCurrencySymbol does; later sections may differ.
uint8_t TsNumFormatParser::GetDecimals() const {
  return FSections.empty() ? 0 : FSections[0].Decimals;
}

std::string TsNumFormatParser::GetCurrencySymbol() const {
  return FSections.empty() ? std::string() : FSections[0].CurrencySymbol;
}

// One date or time section is enough, whereas the decimals and the currency symbol are taken from
// the first section alone.
bool TsNumFormatParser::IsDateTimeFormat() const {
  return std::any_of(FSections.begin(), FSections.end(), [](const TsNumFormatSection& s) {
    return s.Kind.Contains(nsfDate) || s.Kind.Contains(nsfTime);
  });
}

bool TsNumFormatParser::IsTimeFormat() const {
  return std::any_of(FSections.begin(), FSections.end(),
                     [](const TsNumFormatSection& s) { return s.Kind.Contains(nsfTime); });
}

// ---------------------------------------------------------------------- cursor

char TsNumFormatParser::NextChar() {
  // At the end the position stays put, so a reader or loop may call this once too often without
  // harm.
  if (FCurrentPos >= FEndPos) return 0;
  ++FCurrentPos;
  FCurrentChar = FCurrentPos < FEndPos ? FText[FCurrentPos] : 0;
  return FCurrentChar;
}

char TsNumFormatParser::PrevChar() {
  // Never before the start, so that a reader that steps back cannot make the
  // caller read the same byte forever.
  if (FCurrentPos > FStartPos) --FCurrentPos;
  FCurrentChar = FCurrentPos < FEndPos ? FText[FCurrentPos] : 0;
  return FCurrentChar;
}

// Leaves the cursor on the first byte that differs. Callers whose own loop advances afterwards
// must step back with PrevChar, or that byte would be skipped. The match is exact, so "Yy" is two
// runs of one.
int32_t TsNumFormatParser::CountRepeats(char AChar) {
  int32_t n = 0;
  while (!AtEnd() && FCurrentChar == AChar) {
    if (n < INT32_MAX) ++n;
    NextChar();
  }
  return n;
}

// Leaves the cursor on the last byte of the character, not after it, so that the caller's NextChar
// moves to the next character.
std::string TsNumFormatParser::ReadUTF8Char() {
  if (AtEnd()) return {};
  std::string_view rest(FText.data() + FCurrentPos, static_cast<size_t>(FEndPos - FCurrentPos));
  // The clamp takes at least one byte, so malformed input still makes progress, and no more than
  // remain, so a character cut off at the end is not read past the text.
  const auto n = std::clamp<int64_t>(UTF8CodepointSize(rest), 1, static_cast<int64_t>(rest.size()));
  std::string result(rest.substr(0, static_cast<size_t>(n)));
  FCurrentPos += n - 1;
  FCurrentChar = FText[FCurrentPos];
  return result;
}

// ------------------------------------------------------------------- appending

void TsNumFormatParser::AppendSection() {
  // The formats define four sections at most: what follows the fourth is not read.
  if (SectionCount() == MaxNumFormatSections) {
    // Moving the cursor to the end stops all the reading loops without an error status; the flag
    // alone records that text was left out.
    FSectionsIgnored = true;
    FCurrentPos = FEndPos;
    FCurrentChar = 0;
    return;
  }
  FSectionIndex = SectionCount();
  FSections.emplace_back();
  // Both look-back marks are positions within the current section's elements and would point at
  // the wrong elements in a new one.
  FOpenIntegers.clear();
  FLastHour = -1;
}

void TsNumFormatParser::AppendElement(TsNumFormatElementKind AKind, std::string_view AText) {
  AppendElement(AKind, 0, AText);
}

// The text is copied into the element, so callers may pass a view of a local character.
void TsNumFormatParser::AppendElement(TsNumFormatElementKind AKind, int32_t AValue, std::string_view AText) {
  TsNumFormatElement e;
  e.Token = AKind;
  e.IntValue = AValue;
  e.TextValue = AText;
  PushElement(std::move(e));
}

void TsNumFormatParser::AppendElement(TsNumFormatElementKind AKind, double AValue) {
  TsNumFormatElement e;
  e.Token = AKind;
  e.FloatValue = AValue;
  PushElement(std::move(e));
}

// All elements go through here, which keeps the look-back marks complete. The marks are positions,
// not pointers, since the vector may move its elements as it grows; they stay right because
// reading only appends.
void TsNumFormatParser::PushElement(TsNumFormatElement AElement) {
  auto& elements = FSections[FSectionIndex].Elements;
  // Where a fraction slash and an AM/PM marker look back to, kept as they come, so that a text of
  // any length is read in one pass.
  if (AElement.Token == nekIntOptional || AElement.Token == nekIntZero || AElement.Token == nekIntSpace)
    FOpenIntegers.push_back(elements.size());
  else if (AElement.Token == nekHour)
    FLastHour = static_cast<int64_t>(elements.size());
  elements.push_back(std::move(AElement));
}

// --------------------------------------------------------------------- readers

void TsNumFormatParser::ParseFormatText() {
  FStatus = psOK;
  AppendSection();
  if (FText.empty()) {
    AppendElement(nekGeneral);
    return;
  }
  while (!AtEnd() && FStatus == psOK) {
    switch (FCurrentChar) {
      case '"':
        ReadQuotedText();
        break;
      case ':':
        AppendElement(nekDateTimeSep, ":");
        break;
      case ';':
        AppendSection();
        break;
      case 'G':
      case 'g':
        ReadGeneral();
        break;
      case '[':
        ReadBracket();
        break;
      default:
        ReadFormatPart();
    }
    NextChar();
  }
}

// Follows the same cursor rule: each case ends on its last byte. The number and date readers loop
// on their own and return, one byte back, when they meet something they do not know, so this loop
// then gets that byte.
void TsNumFormatParser::ReadFormatPart() {
  while (!AtEnd() && FStatus == psOK) {
    const char c = FCurrentChar;
    switch (c) {
      case ' ':
        AppendElement(nekSpace, " ");
        break;
      case '"':
        ReadQuotedText();
        break;
      case '#':
      case ',':
      case '-':
      case '.':
      case '0':
      case '?':
        ReadNumberPart();
        break;
      case '%':
        AppendElement(nekPercent, "%");
        break;
      case '(':
      case ')':
        AppendElement(nekSignBracket, std::string_view(&c, 1));
        break;
      case '*':
        // The fill, the escaped and the width character are kept whole, so
        // that a multi-byte character is never split into broken pieces.
        NextChar();
        AppendElement(nekRepeat, ReadUTF8Char());
        break;
      case ';':
        AppendSection();
        return;
      case '@':
        AppendElement(nekTextPlaceholder, "@");
        break;
      case 'A':
      case 'a':
        ReadAMPM();
        // ReadAMPM stops after its run, so one step back keeps the advance below from skipping a
        // byte.
        PrevChar();
        break;
      case 'D':
      case 'H':
      case 'M':
      case 'N':
      case 'S':
      case 'Y':
      case 'd':
      case 'h':
      case 'm':
      case 'n':
      case 's':
      case 'y':
        ReadDateTimePart();
        break;
      case 'G':
      case 'g':
        ReadGeneral();
        break;
      case '[':
        ReadBracket();
        break;
      case '\\':
        NextChar();
        if (!AtEnd()) AppendElement(nekText, ReadUTF8Char());
        break;
      case '_':
        NextChar();
        if (!AtEnd()) AppendElement(nekCharWidth, ReadUTF8Char());
        break;
      default:
        AppendElement(nekText, ReadUTF8Char());
    }
    NextChar();
  }
}

// The two flags tell which part of the number a digit run belongs to. They last for one call, so a
// space, which ends this reader, resets them. "0.00" gives nekIntZero 1, nekDecimalSep and
// nekDecZero 2.
void TsNumFormatParser::ReadNumberPart() {
  bool afterPoint = false;
  bool afterSlash = false;
  while (!AtEnd() && FStatus == psOK) {
    const char c = FCurrentChar;
    switch (c) {
      case ',':
        AppendElement(nekThousandSep, ",");
        break;
      case '.':
        AppendElement(nekDecimalSep, ".");
        afterPoint = true;
        break;
      case '#':
        ReadOptionalDigits(afterPoint, afterSlash);
        break;
      case '0': {
        const int32_t n = CountRepeats('0');
        // Commas directly after the zeros scale the number: "0,," gives nekIntZero 1 and nekFactor
        // 2.
        const int32_t f = CountRepeats(',');
        PrevChar();
        AppendElement(afterPoint ? nekDecZero : afterSlash ? nekDenZero : nekIntZero, n);
        if (f > 0) AppendElement(nekFactor, f, ",");
        break;
      }
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        if (afterSlash) {
          ReadFixedDenominator();
          continue;  // the cursor already stands on the byte after the digits
        }
        // Before a slash, the digits 1 to 9 are literal text, one element for each digit.
        AppendElement(nekText, std::string_view(&c, 1));
        break;
      case '?': {
        const int32_t n = CountRepeats('?');
        PrevChar();
        AppendElement(afterPoint ? nekDecSpace : afterSlash ? nekDenSpace : nekIntSpace, n);
        break;
      }
      case 'E':
      case 'e':
        ReadExponent();
        break;
      case '+':
      case '-':
        AppendElement(nekSign, std::string_view(&c, 1));
        break;
      case '%':
        AppendElement(nekPercent, "%");
        break;
      case '/':
        afterSlash = true;
        AppendElement(nekFractionSlash, "/");
        TurnIntegerToNumerator();
        break;
      case 'G':
      case 'g':
        ReadGeneral();
        break;
      default:
        // Callers enter on a byte handled above, so at least one byte has been used and this step
        // back cannot lead to an endless loop.
        PrevChar();
        return;
    }
    NextChar();
  }
}

// A run of "#": optional digits of the integer, the decimals or the denominator, or, as "#," before
// more digits, the integer grouped by thousands; commas after the run scale the number.
void TsNumFormatParser::ReadOptionalDigits(bool AAfterPoint, bool AAfterSlash) {
  const int32_t n = CountRepeats('#');
  // Only a single "#" straight before a comma can open a grouped integer. "#,##0" counts 2
  // optional digits and 1 zero and becomes nekIntGrouped 1; "#,###" becomes nekIntGrouped 0;
  // "#,##0,," adds nekFactor 2.
  if (!AAfterPoint && !AAfterSlash && n == 1 && !AtEnd() && FCurrentChar == ',') {
    NextChar();
    const int32_t k = CountRepeats('#');
    const int32_t z = CountRepeats('0');
    const int32_t f = CountRepeats(',');
    PrevChar();
    if (k == 0 && z == 0) {
      // "#," without digits after it only scales.
      AppendElement(nekIntOptional, 1);
      // The first comma was consumed before counting, hence the extra one: "#,," counts f = 1 and
      // gives nekFactor 2. At the largest count the addition is left out to avoid overflow.
      AppendElement(nekFactor, f < INT32_MAX ? f + 1 : f, ",");
    } else {
      // "#,##0", "#,#00", "#,000" and "#,###" as stated; other runs after
      // "#," group too, with the zeros as minimum digits.
      AppendElement(nekIntGrouped, z, ",");
      if (f > 0) AppendElement(nekFactor, f, ",");
    }
  } else {
    PrevChar();
    AppendElement(AAfterSlash ? nekDenOptional : AAfterPoint ? nekDecOptional : nekIntOptional, n);
  }
}

// A denominator written as a number ("# ?/16"); leaves the cursor on the byte after its digits.
void TsNumFormatParser::ReadFixedDenominator() {
  int64_t v = 0;
  while (!AtEnd() && FCurrentChar >= '0' && FCurrentChar <= '9') {
    // Capping at each step keeps the 64-bit product small however many digits follow, and makes
    // the later cast to 32 bits lossless.
    v = std::min<int64_t>(v * 10 + (FCurrentChar - '0'), INT32_MAX);
    NextChar();
  }
  AppendElement(nekDenFixed, static_cast<int32_t>(v));
}

// "E" or "e" with the sign that follows it and the exponent's zeros.
void TsNumFormatParser::ReadExponent() {
  AppendElement(nekExpChar, std::string_view(&FText[FCurrentPos], 1));
  NextChar();
  if (!AtEnd() && (FCurrentChar == '+' || FCurrentChar == '-'))
    AppendElement(nekExpSign, std::string_view(&FText[FCurrentPos], 1));
  NextChar();
  if (!AtEnd() && FCurrentChar == '0') {
    // The zeros become one element that carries their number, so "E+00" ends with nekExpDigits 2.
    const int32_t n = CountRepeats('0');
    PrevChar();
    AppendElement(nekExpDigits, n);
  }
}

// The nearest integer run before a fraction's slash is its numerator.
void TsNumFormatParser::TurnIntegerToNumerator() {
  // In "# ?/16" the runs "#" and "?" are both open when the slash comes; the last one, "?",
  // becomes nekNumSpace and "#" stays the whole-number part. Taking it off the stack keeps a
  // second slash from converting it again. Grouped integers are never on the stack, and without an
  // open run the slash stands alone.
  if (FOpenIntegers.empty()) return;
  auto& e = FSections[FSectionIndex].Elements[FOpenIntegers.back()];
  FOpenIntegers.pop_back();
  e.Token = e.Token == nekIntOptional ? nekNumOptional : e.Token == nekIntZero ? nekNumZero : nekNumSpace;
}

// Unlike the number reader, this loop has no common advance: every case must itself leave the
// cursor on the next unread byte. CountRepeats already does so for the letter runs, while
// single-byte cases call NextChar.
void TsNumFormatParser::ReadDateTimePart() {
  while (!AtEnd() && FStatus == psOK) {
    const char c = FCurrentChar;
    switch (c) {
      case '\\':
        NextChar();
        if (!AtEnd()) AppendElement(nekEscaped, ReadUTF8Char());
        NextChar();
        break;
      case 'Y':
      case 'y':
        AppendElement(nekYear, CountRepeats(c));
        break;
      case 'D':
      case 'd':
        AppendElement(nekDay, CountRepeats(c));
        break;
      case 'H':
      case 'h':
        AppendElement(nekHour, CountRepeats(c));
        break;
      case 'S':
      case 's':
        AppendElement(nekSecond, CountRepeats(c));
        break;
      case 'M':
      case 'm':
      case 'N':
      case 'n':
        // The letter alone does not tell months from minutes, so the element keeps the undecided
        // kind together with the letter as written.
        AppendElement(nekMonthOrMinute, CountRepeats(c), std::string_view(&c, 1));
        break;
      case '/':
      case ':':
        AppendElement(nekDateTimeSep, std::string_view(&c, 1));
        NextChar();
        break;
      case '.':
        NextChar();
        // A point counts as a decimal separator only if a fraction digit follows; otherwise, as in
        // "dd.mm.yyyy", it separates date parts.
        if (!AtEnd() && IsSecondFractionChar(FCurrentChar)) {
          AppendElement(nekDecimalSep, ".");
          NextChar();
          int32_t r = 0;
          if (!AtEnd() && IsSecondFractionChar(FCurrentChar)) r = CountRepeats(FCurrentChar);
          // The first fraction digit was consumed by the check, so it is added back: "ss.000"
          // counts r = 2 and stores 3.
          AppendElement(nekSecondFraction, r < INT32_MAX ? r + 1 : r);
        } else {
          AppendElement(nekDateTimeSep, ".");
        }
        break;
      case '[':
        // ReadBracket stops on the closing bracket, which has to be stepped over here.
        ReadBracket();
        NextChar();
        break;
      case 'A':
      case 'a':
        ReadAMPM();
        break;
      case ',':
      case '-':
        AppendElement(nekText, std::string_view(&c, 1));
        NextChar();
        break;
      default:
        PrevChar();
        return;
    }
  }
}

// Takes the whole run as one marker and leaves the cursor after it.
void TsNumFormatParser::ReadAMPM() {
  std::string run;
  while (!AtEnd() && IsAMPMChar(FCurrentChar)) {
    run += FCurrentChar;
    NextChar();
  }
  if (run.empty()) return;
  AppendElement(nekAMPM, run);
  // Marks the nearest hour already read in this section as a 12-hour one: in "h:mm AM/PM" the "h"
  // element gets the text "AM".
  if (FLastHour >= 0) FSections[FSectionIndex].Elements[static_cast<size_t>(FLastHour)].TextValue = "AM";
}

// With no currency string in the settings, quoted text is plain text even if it is a registered
// symbol.
bool TsNumFormatParser::IsRegisteredCurrencyText(const std::string& AText) const {
  return !FFormatSettings.CurrencyString.empty() && CurrencyRegistered(AText);
}

// Enters on the opening quote and ends on the closing one. The first quote met closes the text,
// with no escape for a quote inside it.
void TsNumFormatParser::ReadQuotedText() {
  std::string s;
  for (;;) {
    NextChar();
    if (AtEnd()) {
      // The text collected so far is dropped, and the status ends all reading loops.
      FStatus = psErrQuoteExpected;
      return;
    }
    if (FCurrentChar == '"') break;
    s += FCurrentChar;
  }
  AppendElement(IsRegisteredCurrencyText(s) ? nekCurrency : nekText, s);
}

void TsNumFormatParser::ReadGeneral() {
  // The error is set in advance, so each early return below reports it; it is cleared only when
  // all seven letters have matched, in either case. Any unquoted word starting with "G" thus fails
  // unless it is "General".
  FStatus = psErrGeneralExpected;
  static constexpr char Rest[] = "eneral";
  for (int i = 0; i < 6; ++i) {
    NextChar();
    if (AtEnd()) return;
    char c = FCurrentChar;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != Rest[i]) return;
  }
  AppendElement(nekGeneral);
  FStatus = psOK;
}

// Enters on "[" and decides by content: "$" starts a currency, an operator a condition, a lone run
// of a time letter an elapsed time, and anything else is tried as a colour name at "]".
void TsNumFormatParser::ReadBracket() {
  std::string s;
  // Set once the content can no longer be an elapsed time; from then on h, m, n and s are ordinary
  // letters of a name.
  bool named = false;
  for (;;) {
    NextChar();
    if (AtEnd() || FStatus != psOK) return;
    const char c = FCurrentChar;
    switch (c) {
      case '$':
        ReadCurrencyBracket();
        if (AtEnd() || FCurrentChar != ']') FStatus = psErrNoValidBracketContent;
        return;
      case '<':
      case '=':
      case '>':
        // An operator opens a condition only as the first character; later on it is just part of
        // the name.
        if (s.empty()) {
          ReadCondition();
          return;
        }
        s += c;
        named = true;
        break;
      case 'H':
      case 'h':
      case 'M':
      case 'm':
      case 'N':
      case 'n':
      case 'S':
      case 's':
        if (!named) {
          // The whole run must be counted before the choice: "[mm]" is followed by "]" and means
          // minutes, while in "[magenta]" the "m" is followed by "a" and begins a name.
          const int32_t n = CountRepeats(c);
          if (AtEnd() || FCurrentChar == ']') {
            const TsNumFormatElementKind kind = (c == 'H' || c == 'h')   ? nekHour
                                                : (c == 'S' || c == 's') ? nekSecond
                                                                         : nekMinute;
            // The negative count sets elapsed time apart from clock time: "[hh]" stores -2, "hh"
            // stores 2.
            AppendElement(kind, -n);
            return;
          }
          s.append(static_cast<size_t>(n), c);
          named = true;
          PrevChar();  // the loop's advance goes on with the byte after the run
          break;
        }
        s += c;
        break;
      case ']':
        AddColorFromName(s);
        return;
      default:
        s += c;
        named = true;
    }
  }
}

// Splits at the first "-": "[$EUR-407]" gives nekCurrency "EUR" and nekCountry "407", and
// "[$-407]" only the country. It stops on "]" or at the end of the text, and ReadBracket checks
// which. Going byte by byte is fine for UTF-8 symbols, as neither delimiter can occur inside a
// multi-byte character.
void TsNumFormatParser::ReadCurrencyBracket() {
  std::string symbol;
  for (;;) {
    NextChar();
    if (AtEnd() || FCurrentChar == '-' || FCurrentChar == ']') break;
    symbol += FCurrentChar;
  }
  if (!symbol.empty()) AppendElement(nekCurrency, symbol);
  if (AtEnd() || FCurrentChar != '-') return;
  std::string country;
  for (;;) {
    NextChar();
    if (AtEnd() || FCurrentChar == ']') break;
    country += FCurrentChar;
  }
  if (!country.empty()) AppendElement(nekCountry, country);
}

// A condition bracket: an operator, optional spaces, a number of "+", "-", "."
// and digits, optional spaces, "]". Anything else is unknown bracket content.
void TsNumFormatParser::ReadCondition() {
  std::string op;
  // Up to three operator characters are taken, one more than the longest valid operator, so that
  // "<=>" is collected whole and then rejected.
  while (!AtEnd() && op.size() < 3 && (FCurrentChar == '<' || FCurrentChar == '=' || FCurrentChar == '>')) {
    op += FCurrentChar;
    NextChar();
  }
  while (!AtEnd() && FCurrentChar == ' ') NextChar();
  std::string num;
  while (!AtEnd() && ((FCurrentChar >= '0' && FCurrentChar <= '9') || FCurrentChar == '+' ||
                      FCurrentChar == '-' || FCurrentChar == '.')) {
    num += FCurrentChar;
    NextChar();
  }
  while (!AtEnd() && FCurrentChar == ' ') NextChar();

  const bool validOp = op == "<" || op == ">" || op == "=" || op == "<=" || op == ">=" || op == "<>";
  std::string_view digits = num;
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0;
  // The number always uses "." as its decimal point, whatever the locale. Since characters were
  // collected loosely, the end pointer must be checked as well: "1-2" parses as 1 but stops early
  // and is refused.
  const auto [ptr, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
  if (!validOp || AtEnd() || FCurrentChar != ']' || digits.empty() || ec != std::errc() ||
      ptr != digits.data() + digits.size()) {
    FStatus = psErrNoValidBracketContent;
    return;
  }
  // Negative zero is stored as plain zero.
  AppendElement(nekCondition, value == 0 ? 0.0 : value);
  // The overload for doubles takes no text, so the operator is added to the element just appended:
  // "[<=100]" holds 100 and "<=".
  FSections[FSectionIndex].Elements.back().TextValue = op;
}

void TsNumFormatParser::AddColorFromName(const std::string& AName) {
  const std::string name = LowerCase(AName);
  for (const auto& nc : NamedColors) {
    if (name == nc.Name) {
      AppendElement(nekColor, static_cast<int32_t>(nc.Color));
      return;
    }
  }
  // For this form IntValue receives the number as written, not a colour value from the table:
  // "[Color3]" stores 3. The number must fill the rest of the name, so "[colorful]" fails with the
  // colour index error, while an unknown name such as "[purple]" gets the general bracket error.
  if (name.compare(0, 5, "color") == 0) {
    const std::string rest = Trim(std::string_view(name).substr(5));
    int32_t n = 0;
    // The view points into rest, which therefore has to be a named variable that outlives the
    // conversion.
    std::string_view digits = rest;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) {
      FStatus = psErrNoValidColorIndex;
      return;
    }
    AppendElement(nekColor, n);
    return;
  }
  FStatus = psErrNoValidBracketContent;
}

}  // namespace celvane
