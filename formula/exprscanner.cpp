// The formula scanner. A reference, with its sheet part, "$" markers and second
// corner, is one token; the address routines decode it, except the bracketed
// OpenDocument form, which is decoded here.
#include <limits>

#include "formula/dozExprParser.h"
#include "formula/exprstrings.h"
#include "model/dozAddress.h"
#include "runtime/AsciiChars.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Only these four bytes separate tokens. A no-break space in UTF-8 begins with a byte above 0x7F
// and so starts an identifier in GetToken.
bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// These characters end a number or a name. The colon, "!" and "$" are left out on purpose, since
// Sheet1!$A$1:B2 has to stay one token; the list separator depends on the dialect and is tested
// separately.
bool IsOperatorChar(char c) {
  switch (c) {
    case '%':
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '^':
      return true;
    default:
      return false;
  }
}

// The characters that spell literals such as #DIV/0!, #N/A and #NAME?. Letters count in upper case
// only, so "#n/a" stops right after the "#".
bool IsErrorChar(char c) {
  switch (c) {
    case '!':
    case '#':
    case '/':
    case '0':
    case '?':
    case 'A':
    case 'D':
    case 'E':
    case 'F':
    case 'I':
    case 'L':
    case 'M':
    case 'N':
    case 'O':
    case 'R':
    case 'U':
    case 'V':
      return true;
    default:
      return false;
  }
}

// One whole UTF-8 character for messages, so that a message never ends inside a sequence.
std::string CharAt(std::string_view AText, size_t AIndex) {
  if (AIndex >= AText.size()) return std::string(rsEndOfFormula);
  const std::string_view rest = AText.substr(AIndex);
  return std::string(rest.substr(0, static_cast<size_t>(UTF8CodepointSize(rest))));
}

// Indexes from the address routines; a coordinate too large for the token's
// signed fields is no reference (-1 would mean "not given").
bool ToIndex(uint32_t AValue, int32_t& AIndex, bool AMayBeMissing) {
  if (AValue == UINT32_MAX && AMayBeMissing) {
    AIndex = -1;
    return true;
  }
  // From 2147483648 upwards the cast below would turn negative and could be taken for a missing
  // index.
  if (AValue > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
  AIndex = static_cast<int32_t>(AValue);
  return true;
}

// A doubled quote inside a quoted sheet name stands for one quote.
void UndoubleQuotes(std::string& AName) {
  if (AName.find("''") == std::string::npos) return;
  std::string s;
  s.reserve(AName.size());
  for (size_t i = 0; i < AName.size(); ++i) {
    s += AName[i];
    // Copies the first quote of a pair and steps over the second: O''Neil becomes O'Neil, and four
    // quotes in a row become two.
    if (AName[i] == '\'' && i + 1 < AName.size() && AName[i + 1] == '\'') ++i;
  }
  AName = std::move(s);
}

[[noreturn]] void FailIllegalODSRange() {
  throw EExprScanner(std::string(rsIllegalODSRange));
}

// The accumulator of a bracketed reference is an index plus one; beyond the signed range no
// index fits.
int32_t OdsAccumulatorIndex(int64_t AValue) {
  // The subtraction turns A, collected as 1, into column 0. An accumulator of 0, where nothing was
  // collected, gives -1, the mark for "not given".
  if (AValue > std::numeric_limits<int32_t>::max()) FailIllegalODSRange();
  return static_cast<int32_t>(AValue - 1);
}

}  // namespace

// Restarts scanning on a copy of the text. Until the first GetToken call the token is empty and
// its type is ttEOF.
void TsExpressionScanner::SetSource(std::string_view AText) {
  FSource.assign(AText);
  FIndex = 0;
  FToken.clear();
  FTokenType = ttEOF;
}

TsExpressionScanner::TDialectChars TsExpressionScanner::DialectChars() const {
  // A scanner without a parser reads Excel A1 text with a comma between arguments and a decimal
  // point.
  if (!FParser) return {fdExcelA1, ',', '.'};
  return {FParser->Dialect(), FParser->ListSeparator(), FParser->DecimalSeparator()};
}

// Picks the scanning routine from the first character after white space; each routine leaves
// FIndex just behind its token. The type is stored only once the routine returns, so after an
// exception FTokenType still holds the previous token's type.
TsTokenType TsExpressionScanner::GetToken() {
  FToken.clear();
  while (!AtEnd() && IsWhiteSpace(FSource[FIndex])) ++FIndex;
  if (AtEnd()) return FTokenType = ttEOF;
  const TDialectChars chars = DialectChars();
  const char c = FSource[FIndex];
  if (c == '[') return FTokenType = DoBracketedReference();
  if (IsOperatorChar(c) || c == chars.ListSeparator) return FTokenType = DoDelimiter(chars);
  if (c == '"') return FTokenType = DoString();
  // Must come before the number test: DoNumber would stop at the colon of "1:3" with an error.
  if (IsAsciiDigit(c) && StartsWholeRows(chars)) return FTokenType = DoIdentifier(chars, FIndex);
  if (IsAsciiDigit(c) || c == chars.DecimalSeparator) return FTokenType = DoNumber(chars);
  if (c == '#') return FTokenType = DoErrorLiteral(FIndex);
  // A name or a sheet may begin with a letter of any script (日本語, État_Pilote).
  if (IsAsciiLetter(c) || c == '$' || c == '\'' || c == '_' || static_cast<unsigned char>(c) >= 0x80)
    return FTokenType = DoIdentifier(chars, FIndex);
  // Any other character can only be the start of an unquoted sheet name, as in @Data!A1.
  return FTokenType = DoSheetNamePrefix(chars);
}

// Looks ahead without moving FIndex. "1:3+A1" passes because "+" ends the second number; "1:3x"
// and "1:" fail and are then scanned as numbers.
bool TsExpressionScanner::StartsWholeRows(const TDialectChars& AChars) const {
  if (AChars.Dialect != fdExcelA1 && AChars.Dialect != fdLocalized) return false;
  // Digits, ":", an optional "$", digits, and then the end or a delimiter: 1:3, 2:$2.
  size_t i = FIndex;
  const auto digits = [&] {
    const size_t from = i;
    while (i < FSource.size() && IsAsciiDigit(FSource[i])) ++i;
    return i > from;
  };
  if (!digits() || i >= FSource.size() || FSource[i] != ':') return false;
  ++i;
  if (i < FSource.size() && FSource[i] == '$') ++i;
  if (!digits()) return false;
  if (i == FSource.size()) return true;
  const char c = FSource[i];
  return IsWhiteSpace(c) || IsOperatorChar(c) || c == AChars.ListSeparator;
}

TsTokenType TsExpressionScanner::DoDelimiter(const TDialectChars& AChars) {
  const char c = FSource[FIndex++];
  FToken = c;
  const char next = Current();
  // The two-character operators are tried first, otherwise "<=" would come out as ttLess followed
  // by ttEqual.
  if (c == '<' && next == '>') {
    FToken += FSource[FIndex++];
    return ttNotEqual;
  }
  if (c == '<' && next == '=') {
    FToken += FSource[FIndex++];
    return ttLessEqual;
  }
  if (c == '>' && next == '=') {
    FToken += FSource[FIndex++];
    return ttGreaterEqual;
  }
  if (c == AChars.ListSeparator) return ttListSep;
  switch (c) {
    case '+':
      return ttPlus;
    case '-':
      return ttMinus;
    case '*':
      return ttMul;
    case '/':
      return ttDiv;
    case '&':
      return ttConcat;
    case '%':
      return ttPercent;
    case '^':
      return ttPower;
    case '(':
      return ttLeft;
    case ')':
      return ttRight;
    case '<':
      return ttLess;
    case '>':
      return ttGreater;
    default:
      // Only "=" gets here, because GetToken calls this routine for operator characters and the
      // list separator alone.
      return ttEqual;
  }
}

TsTokenType TsExpressionScanner::DoNumber(const TDialectChars& AChars) {
  const size_t start = FIndex;
  char prev = '\0';
  while (!AtEnd()) {
    const char c = FSource[FIndex];
    // A sign right after the exponent mark belongs to the number: "1.5E-3" is one token, while the
    // "-" in "2-1" ends the first number.
    const bool afterE = prev == 'E' || prev == 'e';
    const bool delimiter = IsWhiteSpace(c) || IsOperatorChar(c) || c == AChars.ListSeparator;
    // A separator that also serves as the decimal separator stays in the number instead of ending
    // it.
    if (delimiter && !afterE && c != AChars.DecimalSeparator) break;
    const bool ok = IsAsciiDigit(c) || c == AChars.DecimalSeparator ||
                    ((c == 'E' || c == 'e') && FIndex > start) || ((c == '+' || c == '-') && afterE);
    if (!ok) throw EExprScanner(Format(rsUnexpectedCharInNumber, CharAt(FSource, FIndex)));
    prev = c;
    ++FIndex;
  }
  FToken.assign(FSource, start, FIndex - start);
  double value;
  // The conversion is only a check and its value is dropped; the token keeps the text. The loop
  // lets repeated marks such as "1E2E3" through and leaves them to this call.
  if (!TryStrToFloat(FToken, value, AChars.DecimalSeparator))
    throw EExprScanner(Format(rsInvalidNumber, FToken));
  return ttNumber;
}

// Leaves the text without its outer quotes in FToken and reduces each doubled quote to one. For
// "a""b" the first round adds a and a quote, the second adds b and stops at the closing quote.
TsTokenType TsExpressionScanner::DoString() {
  ++FIndex;
  for (;;) {
    const size_t quote = FSource.find('"', FIndex);
    if (quote == std::string::npos) {
      // Moving to the end makes the next GetToken call report ttEOF instead of scanning the broken
      // string again.
      FIndex = FSource.size();
      throw EExprScanner(std::string(rsUnterminatedString));
    }
    FToken.append(FSource, FIndex, quote - FIndex);
    FIndex = quote + 1;
    if (Current() != '"') break;
    FToken += '"';
    ++FIndex;
  }
  return ttString;
}

// AStart may lie before FIndex: for Sheet1!#REF! the scan runs over "#REF!" only, but the token is
// cut from the "S".
TsTokenType TsExpressionScanner::DoErrorLiteral(size_t AStart) {
  while (!AtEnd() && IsErrorChar(FSource[FIndex])) ++FIndex;
  FToken.assign(FSource, AStart, FIndex - AStart);
  return ttError;
}

// Each round takes the character at FIndex unseen and then judges the one after it, so the first
// character is accepted whatever it is. The token is cut from AStart, which DoSheetNamePrefix sets
// before FIndex. An unclosed quote runs to the end of the source.
TsTokenType TsExpressionScanner::DoIdentifier(const TDialectChars& AChars, size_t AStart) {
  const bool r1c1 = AChars.Dialect == fdExcelR1C1;
  bool quoted = FSource[FIndex] == '\'';
  const bool startsQuoted = quoted;
  bool insideBrackets = false;
  for (;;) {
    const char appended = FSource[FIndex++];
    // In R1C1 text the "-" of R[-1]C is part of an offset, not an operator; this flag lets the
    // delimiter test below tell them apart.
    if (r1c1 && appended == '[') insideBrackets = true;
    if (r1c1 && appended == ']') insideBrackets = false;
    if (AtEnd()) break;
    const char c = FSource[FIndex];
    if (c == '#' && !quoted) {
      // Sheet1!#REF!: the text so far stays in front of the error literal.
      return DoErrorLiteral(AStart);
    }
    if (c == '\'') {
      if (quoted && FIndex + 1 < FSource.size() && FSource[FIndex + 1] == '\'') {
        // A doubled quote inside the quoted name: both belong to it.
        ++FIndex;
        continue;
      }
      // 'Sheet 1':'Sheet 3'!A1 quotes each name of a sheet interval.
      quoted = appended == ':' && !quoted;
      continue;
    }
    // Inside quotes spaces, operators and separators are plain name characters and do not end the
    // token.
    if (quoted) continue;
    const bool delimiter = IsWhiteSpace(c) || IsOperatorChar(c) || c == AChars.ListSeparator;
    if (delimiter && !(r1c1 && c == '-' && insideBrackets)) break;
  }
  FToken.assign(FSource, AStart, FIndex - AStart);
  // LOG10 reads as a cell address, but a "(" behind it makes it a function name. The decoding may
  // have written the sheet and position fields by then, so they mean something only when the type
  // is ttCell.
  if (DecodeReference(AChars, startsQuoted) && Current() != '(') return ttCell;
  // "TRUE(" stays an identifier, so that it can be called as a function; the bare word in any case
  // is the constant.
  if (Current() != '(') {
    if (SameText(FToken, "true")) return ttTrue;
    if (SameText(FToken, "false")) return ttFalse;
  }
  return ttIdentifier;
}

bool TsExpressionScanner::DecodeReference(const TDialectChars& AChars, bool AQuoted) {
  uint32_t r1, c1, r2, c2;
  TsRelFlags flags;
  bool ok;
  if (AChars.Dialect == fdExcelR1C1) {
    // Relative R1C1 parts are counted from the copy destination cell, or from row 0, column 0 if
    // the parser has none.
    uint32_t baseRow = 0, baseCol = 0;
    if (FParser && FParser->CopyDestCell()) {
      baseRow = FParser->CopyDestCell()->Row;
      baseCol = FParser->CopyDestCell()->Col;
    }
    try {
      ok = ParseCellRangeString3d_R1C1(FToken, baseRow, baseCol, FSheet1, FSheet2, r1, c1, r2, c2, flags) ||
           ParseWholeRangeString3d_R1C1(FToken, baseRow, baseCol, FSheet1, FSheet2, r1, c1, r2, c2, flags);
    } catch (const EConvertError&) {
      // "R[-]C": a number part that is no integer makes the token no reference.
      ok = false;
    }
  } else {
    // A range with full corners is tried first, then whole columns or rows such as A:C.
    ok = ParseCellRangeString3d(FToken, FSheet1, FSheet2, r1, c1, r2, c2, flags) ||
         ParseWholeRangeString3d(FToken, FSheet1, FSheet2, r1, c1, r2, c2, flags);
  }
  // The test of ok must come first, as the four coordinates have no value after a failed parse.
  // The first corner is required; a missing second corner is stored as -1.
  if (!ok || !ToIndex(r1, FRow1, false) || !ToIndex(c1, FCol1, false) || !ToIndex(r2, FRow2, true) ||
      !ToIndex(c2, FCol2, true))
    return false;
  if (AQuoted) {
    UndoubleQuotes(FSheet1);
    UndoubleQuotes(FSheet2);
  }
  FRelFlags = flags;
  return true;
}

TsTokenType TsExpressionScanner::DoSheetNamePrefix(const TDialectChars& AChars) {
  const size_t start = FIndex;
  // Everything up to the "!" counts as the sheet name, even spaces and operator characters.
  // Without a "!" the character fits no token; its position is reported counting from 1.
  const size_t bang = FSource.find('!', FIndex);
  if (bang == std::string::npos)
    throw EExprScanner(Format(rsUnknownCharacter, static_cast<int32_t>(start) + 1, CharAt(FSource, start)));
  // Scanning resumes at the "!", so nothing in the prefix can end the token, while start keeps the
  // prefix in its text.
  FIndex = bang;
  return DoIdentifier(AChars, start);
}

// Decodes the reference in one pass. States 0 and 3 collect a sheet name, 1 and 4 column letters,
// 2 and 5 row digits. In [Data.$B3:.C4], B gives column 1 when the 3 arrives, the colon stores row
// 2, C gives column 2 when the 4 arrives, and the closing bracket stores row 3. The "$" makes the
// first column absolute.
TsTokenType TsExpressionScanner::DoBracketedReference() {
  const size_t start = FIndex;
  ++FIndex;
  FSheet1.clear();
  FSheet2.clear();
  FRow1 = FCol1 = FRow2 = FCol2 = -1;
  // Each part starts out relative, and a "$" takes its flag away.
  FRelFlags = rfAllRel;
  std::string collected;
  int64_t acc = 0;
  int state = 0;
  bool absSheet = false;
  char prev = '\0';
  bool first = true;
  bool wholeColumns = false;
  while (!AtEnd() && FSource[FIndex] != ']') {
    const char c = FSource[FIndex];
    const bool afterColon = prev == ':';
    if (c == '.') {
      if (state == 0) {
        FSheet1 = collected;
        state = 1;
      } else if (state == 3) {
        FSheet2 = collected;
        state = 4;
      } else {
        FailIllegalODSRange();
      }
      collected.clear();
      acc = 0;
    } else if (c == ':') {
      if (state == 1 && acc >= 1) {
        // [.A:.C]: whole columns.
        FCol1 = OdsAccumulatorIndex(acc);
        wholeColumns = true;
      } else if (state == 2 && acc >= 1) {
        FRow1 = OdsAccumulatorIndex(acc);
      } else {
        FailIllegalODSRange();
      }
      state = 3;
      collected.clear();
    } else if (c == '$') {
      // A "$" at the very start or after the colon belongs to the sheet. It is remembered only so
      // that a quoted name may still follow it, as in [$'My Sheet'.A1].
      if (first || afterColon) {
        absSheet = true;
      } else if (state == 1) {
        // In .$B$3 the first "$" follows the dot and fixes the column; the second follows a letter
        // and fixes the row.
        FRelFlags.Exclude(prev == '.' ? rfRelCol : rfRelRow);
      } else if (state == 4) {
        FRelFlags.Exclude(prev == '.' ? rfRelCol2 : rfRelRow2);
      }
    } else if (c == '\'') {
      if (absSheet || first || afterColon) {
        ReadBracketedSheetName(collected);
        // Without a closing quote FIndex is already at the end and must not move further;
        // FinishBracketedReference then reports the missing bracket.
        if (AtEnd()) break;
        absSheet = false;
      }
    } else if (state == 0 || state == 3) {
      collected += c;
    } else if (IsAsciiDigit(c)) {
      const int digit = c - '0';
      if (state == 1) {
        // The first digit ends the column letters, so the column is stored and the accumulator
        // starts again with the row. With no letters before it the column becomes -1, which is how
        // whole rows are recognized later.
        FCol1 = OdsAccumulatorIndex(acc);
        acc = digit;
        state = 2;
      } else if (state == 4) {
        FCol2 = OdsAccumulatorIndex(acc);
        acc = digit;
        state = 5;
      } else {
        acc = acc * 10 + digit;
      }
    } else if (IsAsciiLetter(c)) {
      // Letters count from 1 in base 26, and clearing bit 0x20 folds lower case: AB gives 1 * 26 +
      // 2 = 28, which is column index 27.
      acc = acc * 26 + ((c & ~0x20) - 'A' + 1);
    }
    // Checked after each character, so the 64-bit accumulator cannot overflow in the next
    // multiplication.
    if (acc > std::numeric_limits<int32_t>::max()) FailIllegalODSRange();
    prev = c;
    first = false;
    ++FIndex;
  }
  FinishBracketedReference(state, acc, wholeColumns);
  ++FIndex;
  FToken.assign(FSource, start, FIndex - start);
  return ttCell;
}

// Starts on the opening quote and stops on the closing one, which the caller's loop then steps
// over. A doubled quote adds one quote to the name.
void TsExpressionScanner::ReadBracketedSheetName(std::string& AName) {
  AName.clear();
  ++FIndex;
  while (!AtEnd()) {
    if (FSource[FIndex] == '\'') {
      if (FIndex + 1 < FSource.size() && FSource[FIndex + 1] == '\'') {
        AName += '\'';
        FIndex += 2;
        continue;
      }
      break;
    }
    AName += FSource[FIndex++];
  }
}

// Stores the number still in the accumulator when the bracket closes, then fills in whole columns
// and rows and checks the result. It runs before FIndex passes the bracket, since being at the end
// is how a missing "]" is noticed.
void TsExpressionScanner::FinishBracketedReference(int AState, int64_t AAcc, bool AWholeColumns) {
  if (AtEnd()) throw EExprScanner(Format(rsRightSquareBracketExpected, Pos(), std::string(rsEndOfFormula)));
  if (AWholeColumns) {
    if (AState != 4 || AAcc < 1) FailIllegalODSRange();
    FCol2 = OdsAccumulatorIndex(AAcc);
  } else if (AState == 2) {
    if (AAcc < 1) FailIllegalODSRange();
    FRow1 = OdsAccumulatorIndex(AAcc);
  } else if (AState == 5) {
    if (AAcc < 1) FailIllegalODSRange();
    FRow2 = OdsAccumulatorIndex(AAcc);
  }
  if (AWholeColumns) {
    if (FCol1 > static_cast<int32_t>(MaxSheetCol) || FCol2 > static_cast<int32_t>(MaxSheetCol))
      FailIllegalODSRange();
    // Whole columns span each row of the sheet, so both row ends are fixed and marked absolute.
    FRow1 = 0;
    FRow2 = static_cast<int32_t>(MaxSheetRow);
    FRelFlags.Exclude(rfRelRow).Exclude(rfRelRow2);
  } else if (AState == 5 && FCol1 < 0 && FCol2 < 0 && FRow1 >= 0) {
    // [.1:.3]: whole rows; a "$" after the dot marked the row, not a column.
    if (FRow1 > static_cast<int32_t>(MaxSheetRow) || FRow2 > static_cast<int32_t>(MaxSheetRow))
      FailIllegalODSRange();
    // Both flags are read before the set is cleared. For [.$1:.3] the first row ends up absolute
    // and the second relative, and the columns are absolute.
    const bool rel1 = FRelFlags.Contains(rfRelCol), rel2 = FRelFlags.Contains(rfRelCol2);
    FRelFlags = {};
    if (rel1) FRelFlags.Include(rfRelRow);
    if (rel2) FRelFlags.Include(rfRelRow2);
    FCol1 = 0;
    FCol2 = static_cast<int32_t>(MaxSheetCol);
  }
  // A corner without a column or a row has no position; [.A] is refused.
  if (FRow1 < 0 || FCol1 < 0 || (AState == 5 && FCol2 < 0)) FailIllegalODSRange();
  // A part that is not given must not be marked relative: [.B3] keeps only the flags of its first
  // corner.
  if (FCol2 == -1) FRelFlags.Exclude(rfRelCol2);
  if (FRow2 == -1) FRelFlags.Exclude(rfRelRow2);
}

}  // namespace celvane
