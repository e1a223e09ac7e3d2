// Text functions.
#include <algorithm>
#include <cstdint>

#include "formula/dozExprParser.h"
#include "formula/dozFunc.h"
#include "formula/functions/func_args.h"
#include "formula/functions/func_textformat.h"
#include "runtime/DateTime.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// A longer REPT result would not fit into a cell.
constexpr int64_t MaxTextLength = 32767;

// The characters of AText from position APos (1-based) on, ACount of them; a
// position before the start counts as 1, a negative or too large count takes
// the rest.
std::string Slice(std::string_view AText, int64_t APos, int64_t ACount) {
  if (APos < 1) APos = 1;
  if (ACount == 0) return {};
  // UTF8CharToByteIndex turns the character position into a byte offset, so the cut never falls
  // inside a multi-byte character. A start behind the last character gives an empty text.
  const size_t from = UTF8CharToByteIndex(AText, APos);
  if (from >= AText.size()) return {};
  if (ACount < 0) return std::string(AText.substr(from));
  const std::string_view rest = AText.substr(from);
  // The offset where character ACount + 1 of the rest begins is the byte length of the first
  // ACount characters. For "äbc" and a count of 2, the third character begins at byte 3, so the
  // three bytes of "äb" are taken.
  return std::string(rest.substr(0, UTF8CharToByteIndex(rest, ACount + 1)));
}

// The count of LEFT and RIGHT: 1 unless given.
int64_t SideCount(const TsExprParameterArray& AArgs) {
  // An argument left blank between the separators counts as not given and yields 1. An explicit 0
  // is passed on and makes Slice return an empty text.
  if (AArgs.size() < 2 || AArgs[1].ResultType == rtMissingArg) return 1;
  return ArgToInt(AArgs[1]);
}

// Windows-1252 in the range where it differs from Latin-1; the five unused
// codes keep their C1 control code point, as the system conversion maps them.
constexpr uint16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t Cp1252ToUnicode(uint8_t AByte) {
  // Only 0x80 to 0x9F go through the table, every other byte is its own code point. 0x80 becomes
  // U+20AC, 0xE9 stays U+00E9.
  return AByte >= 0x80 && AByte < 0xA0 ? Cp1252High[AByte - 0x80] : AByte;
}

// Characters without a code of their own become "?", as the system conversion does.
uint8_t UnicodeToCp1252(uint32_t ACodePoint) {
  if (ACodePoint < 0x80 || (ACodePoint >= 0xA0 && ACodePoint <= 0xFF))
    return static_cast<uint8_t>(ACodePoint);
  // Code points 0x80 to 0x9F also come here instead of being cast above, because as bytes those
  // codes mean other characters. U+20AC sits at index 0 and returns 0x80.
  for (uint8_t i = 0; i < 32; ++i)
    if (Cp1252High[i] == ACodePoint) return static_cast<uint8_t>(0x80 + i);
  return '?';
}

// The test takes a decoded code point, not a byte. FuncTRIM applies it at both ends of the text
// only, so the same characters between words stay.
bool IsTrimmedCodePoint(uint32_t ACodePoint) {
  return ACodePoint <= 0x20 || (ACodePoint >= 0x7F && ACodePoint <= 0xA0) || ACodePoint == 0x2007 ||
         ACodePoint == 0x200E || ACodePoint == 0x200F || ACodePoint == 0x2026 || ACodePoint == 0xFEFF;
}

// Size in bytes of the character that ends AText when it is one TRIM removes, else 0.
size_t TrimmedSizeAtEnd(std::string_view AText) {
  // AText must not be empty, or size() - 1 wraps around. FuncTRIM ensures this by calling only
  // while end > begin.
  size_t start = AText.size() - 1;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, at most three of them,
  // since a character has no more than four bytes.
  while (start > 0 && AText.size() - start < 4 && (static_cast<uint8_t>(AText[start]) & 0xC0) == 0x80)
    --start;
  int32_t size = 0;
  const uint32_t cp = UTF8CodepointAt(AText.substr(start), size);
  // The decoded size must reach exactly to the end of the text. If it doesn't, the tail is a
  // broken sequence and its code point says nothing about the last byte.
  const bool whole = static_cast<size_t>(size) == AText.size() - start;
  if (whole) return IsTrimmedCodePoint(cp) ? AText.size() - start : 0;
  // A stray byte is no character that TRIM knows, unless it is plain ASCII.
  const uint8_t last = static_cast<uint8_t>(AText.back());
  return last < 0x80 && IsTrimmedCodePoint(last) ? 1 : 0;
}

// A whole number: optional sign and decimal digits that fit 32 bits, blanks
// around allowed. Radix prefixes are no part of it.
bool IsPlainInteger(std::string_view AText, int32_t& AValue) {
  while (!AText.empty() && AText.front() == ' ') AText.remove_prefix(1);
  while (!AText.empty() && AText.back() == ' ') AText.remove_suffix(1);
  bool negative = false;
  if (!AText.empty() && (AText.front() == '+' || AText.front() == '-')) {
    negative = AText.front() == '-';
    AText.remove_prefix(1);
  }
  // The check for empty is needed because all_of is true for an empty range: without it "" or a
  // lone "-" would be read as 0.
  if (AText.empty() || !std::all_of(AText.begin(), AText.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  int64_t value = 0;
  for (char c : AText) {
    value = value * 10 + (c - '0');
    // Checking after each digit keeps the 64-bit value from overflowing however long the text is.
    // 2147483648 must still pass here because with a minus sign it is INT32_MIN; without one the
    // check below refuses it.
    if (value > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return false;
  AValue = static_cast<int32_t>(value);
  return true;
}

}  // namespace

void FuncCHAR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  const TsExpressionResult& arg = AArgs[0];
  // The type decides before any conversion. An empty or missing argument gives an empty result
  // instead of the character with code 0, and a type not listed ends in errWrongType.
  switch (arg.ResultType) {
    case rtEmpty:
    case rtMissingArg:
      AResult = EmptyResult();
      return;
    case rtError:
      AResult = ErrorResult(arg.ErrorValue);
      return;
    case rtInteger:
    case rtFloat: {
      const int32_t code = ArgToInt(arg);
      // The range must be checked before the cast to uint8_t, which would turn 256 into 0. A code
      // outside it leaves the switch and reaches the error at the end.
      if (code >= 0 && code <= 255) {
        AResult = StringResult(UnicodeToUTF8(Cp1252ToUnicode(static_cast<uint8_t>(code))));
        return;
      }
      break;
    }
    default:
      break;
  }
  AResult = ErrorResult(errWrongType);
}

void FuncCODE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const std::string text = ArgToString(AArgs[0]);
  if (text.empty()) {
    AResult = ErrorResult(errWrongType);
    return;
  }
  int32_t size = 0;
  // Only the first character counts. "€5" gives 128, the reverse of FuncCHAR, and a character
  // without a code gives 63, the code of "?".
  AResult = IntegerResult(UnicodeToCp1252(UTF8CodepointAt(text, size)));
}

void FuncCONCATENATE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  std::string text;
  for (const TsExpressionResult& arg : AArgs) {
    // Arguments are checked one by one in order, so the first error among them becomes the result
    // and the text joined so far is dropped.
    if (ArgIsError(arg, AResult)) return;
    text += ArgToString(arg);
  }
  AResult = StringResult(std::move(text));
}

void FuncEXACT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  // The comparison is byte by byte: case matters, and an accented letter in composed form differs
  // from the same letter in decomposed form.
  AResult = BooleanResult(ArgToString(AArgs[0]) == ArgToString(AArgs[1]));
}

void FuncLEFT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const std::string text = ArgToString(AArgs[0]);
  // An empty text gives an empty result whatever the count is, whereas FuncMID returns an empty
  // string there.
  if (text.empty()) {
    AResult = EmptyResult();
    return;
  }
  AResult = StringResult(Slice(text, 1, SideCount(AArgs)));
}

void FuncLEN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const int64_t length = UTF8Length(ArgToString(AArgs[0]));
  AResult = IntegerResult(static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX)));
}

void FuncLOWER(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  AResult = StringResult(UTF8LowerCase(ArgToString(AArgs[0])));
}

void FuncMID(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  // A start below 1 is raised to 1 without shortening the count: "abcd" from -1 for 2 gives "ab".
  AResult = StringResult(Slice(ArgToString(AArgs[0]), ArgToInt(AArgs[1]), ArgToInt(AArgs[2])));
}

void FuncREPLACE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const std::string text = ArgToString(AArgs[0]);
  // Both are held in 64 bits so that start + count below cannot overflow when they are near
  // INT32_MAX.
  const int64_t start = ArgToInt(AArgs[1]);
  const int64_t count = ArgToInt(AArgs[2]);
  // For "abcdef", start 3, count 2 and new text "X", this joins "ab", "X" and the slice from 5,
  // which gives "abXef". The full length serves as a count that surely covers the rest.
  AResult = StringResult(Slice(text, 1, start - 1) + ArgToString(AArgs[3]) +
                         Slice(text, start + count, UTF8Length(text)));
}

// A count of any kind (a referenced cell, a text "3") is read as a whole number
// like every other count.
void FuncREPT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const std::string text = ArgToString(AArgs[0]);
  if (text.empty()) {
    AResult = EmptyResult();
    return;
  }
  const int64_t count = ArgToInt(AArgs[1]);
  if (count <= 0) {
    AResult = StringResult({});
    return;
  }
  // The limit counts characters, while the reserve below counts bytes. Checking first bounds the
  // allocation: "ab" repeated 16383 times (32766) passes, 16384 times (32768) is an error.
  if (UTF8Length(text) * count > MaxTextLength) {
    AResult = ErrorResult(errWrongType);
    return;
  }
  std::string repeated;
  repeated.reserve(text.size() * static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) repeated += text;
  AResult = StringResult(std::move(repeated));
}

void FuncRIGHT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const std::string text = ArgToString(AArgs[0]);
  if (text.empty()) {
    AResult = EmptyResult();
    return;
  }
  const int64_t length = UTF8Length(text);
  // The count is capped at the length, so a larger one takes the whole text. With five characters
  // and a count of 2 the slice starts at 4.
  const int64_t count = std::min(length, SideCount(AArgs));
  AResult = StringResult(Slice(text, length - count + 1, count));
}

void FuncSUBSTITUTE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const std::string text = ArgToString(AArgs[0]);
  const std::string oldText = ArgToString(AArgs[1]);
  const std::string newText = ArgToString(AArgs[2]);
  if (AArgs.size() < 4) {
    AResult = StringResult(oldText.empty() ? text : StringReplaceAll(text, oldText, newText));
    return;
  }
  const int32_t instance = ArgToInt(AArgs[3]);
  if (instance <= 0) {
    AResult = ErrorResult(errWrongType);
    return;
  }
  // The unchanged text is set beforehand as the answer for both early returns: an empty search
  // text, which find would match at every position, and fewer matches than the wanted instance.
  AResult = StringResult(text);
  if (oldText.empty()) return;
  // Overlapping search: each further search starts one character after the
  // previous match.
  size_t from = 0;
  for (int32_t found = 0;;) {
    const size_t at = text.find(oldText, from);
    if (at == std::string::npos) return;
    if (++found == instance) {
      AResult = StringResult(text.substr(0, at) + newText + text.substr(at + oldText.size()));
      return;
    }
    // In "aaa" the second "aa" is found at 1, not missed, because the search moves on by one
    // character only. The minimum of 1 keeps the loop advancing whatever size is reported.
    from = at + static_cast<size_t>(std::max(1, UTF8CodepointSize(std::string_view(text).substr(at))));
  }
}

void FuncTEXT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  std::string text;
  if (FormatTextPattern(ArgToFloat(AArgs[0]), ArgToString(AArgs[1]), DefaultFormatSettings(), text))
    AResult = StringResult(std::move(text));
  else
    AResult = ErrorResult(errWrongType);
}

void FuncTRIM(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const std::string text = ArgToString(AArgs[0]);
  const std::string_view view(text);
  size_t begin = 0;
  while (begin < view.size()) {
    int32_t size = 0;
    const uint32_t cp = UTF8CodepointAt(view.substr(begin), size);
    // A size of 0 or less would leave begin where it is and loop forever, so it ends the search
    // too.
    if (!IsTrimmedCodePoint(cp) || size <= 0) break;
    begin += static_cast<size_t>(size);
  }
  size_t end = view.size();
  // Stopping at begin keeps the two ends from crossing. A text of nothing but trimmed characters
  // is used up by the first loop and gives an empty string.
  while (end > begin) {
    const size_t size = TrimmedSizeAtEnd(view.substr(0, end));
    if (size == 0) break;
    end -= size;
  }
  AResult = StringResult(std::string(view.substr(begin, end - begin)));
}

void FuncUPPER(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  AResult = StringResult(UTF8UpperCase(ArgToString(AArgs[0])));
}

void FuncVALUE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const std::string text = ArgToString(AArgs[0]);
  int32_t whole = 0;
  double number = 0;
  // The order matters: a whole number must be tried first to stay an integer. "2147483648" does
  // not fit 32 bits and falls through to the float reading; a date or time is the last attempt and
  // gives its serial number as a float.
  if (IsPlainInteger(text, whole))
    AResult = IntegerResult(whole);
  else if (TryStrToFloat(text, number, ExprFormatSettings()))
    AResult = FloatResult(number);
  else if (TryStrToDateTime(text, number, DefaultFormatSettings()))
    AResult = FloatResult(number);
  else
    AResult = ErrorResult(errWrongType);
}

}  // namespace celvane
