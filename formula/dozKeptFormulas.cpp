/*
 * Finds the cell references inside formulas held as text and rewrites them, copying everything
 * else unchanged. FixKeptReferences drives a TKeptTextFixer over the text; it splits off strings,
 * quoted names and brackets, parses each reference into a TsKeptReference with zero-based lines,
 * hands it to the caller's fix and writes back what the fix left, or #REF! when the reference is
 * broken or off the sheet. RebaseKeptFormula is such a fix for a formula that moves to another
 * cell, and MoveKeptReferenceLines adjusts one reference to inserted or deleted lines. Separate
 * scans find references to other files.
 */
#include "formula/dozKeptFormulas.h"

#include <algorithm>

#include "formula/dozExprParser.h"
#include "runtime/AsciiChars.h"

namespace celvane {

namespace {

// Largest sheet of the formats whose texts are moved (Office Open XML).
constexpr int64_t kRows = 1048576;
// Column XFD. The limit also separates references from names: XFD1 is a cell (24*676 + 6*26 + 4 =
// 16384), XFE1 is not.
constexpr int64_t kCols = 16384;

// Characters of a name, a number or a reference of the A1 dialect.
bool IsWordChar(char C) {
  // The dollar sign counts so that $B$7 stays one word, and bytes from 0x80 count so that a UTF-8
  // name is not cut in the middle. The cast is needed because char may be signed.
  return IsAsciiLetter(C) || IsAsciiDigit(C) || C == '_' || C == '.' || C == '$' || C == '\\' ||
         static_cast<unsigned char>(C) >= 0x80;
}

// The end of a quoted part starting at AStart (the quote itself), whose quote
// character is doubled inside; the end of the text when it is not closed.
size_t EndOfQuoted(std::string_view AText, size_t AStart) {
  // AText[AStart] must exist. For 'It''s' at position 0 the doubled quote at 3 and 4 is stepped
  // over and the result is 7, one past the closing quote.
  const char quote = AText[AStart];
  size_t i = AStart + 1;
  while (i < AText.size()) {
    if (AText[i] == quote) {
      if (i + 1 < AText.size() && AText[i + 1] == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return AText.size();
}

// The end of a bracketed part starting at AStart ('['), with quoted parts inside.
size_t EndOfBracket(std::string_view AText, size_t AStart) {
  // The depth makes nested brackets such as [Table[Col]] end at the outer one. Quoted parts are
  // skipped whole, so a bracket in a sheet name does not count.
  size_t depth = 0;
  size_t i = AStart;
  while (i < AText.size()) {
    const char c = AText[i];
    if (c == '\'' || c == '"') {
      i = EndOfQuoted(AText, i);
      continue;
    }
    if (c == '[') ++depth;
    if (c == ']' && --depth == 0) return i + 1;
    ++i;
  }
  return AText.size();
}

}  // namespace

// In the A1 dialect a leading brace or a bracket outside quotes is enough for true; in
// OpenDocument it takes a reference to another file. The other dialects give false.
bool KeptTextNeedsWhatIsNotKept(std::string_view AText, TsFormulaDialect ADialect) {
  if (ADialect == fdOpenDocument) return !FindOtherFileReferences(AText).Files.empty();
  if (ADialect != fdExcelA1) return false;
  if (!AText.empty() && AText.front() == '{') return true;
  for (size_t i = 0; i < AText.size();) {
    const char c = AText[i];
    if (c == '"' || c == '\'') {
      i = EndOfQuoted(AText, i);
      continue;
    }
    if (c == '[') return true;
    ++i;
  }
  return false;
}

// Returns the text with each reference to another file replaced by #REF!, and the file names
// without repeats in order of first appearance. ['b.ods'#$Sheet1.A1]+1 gives #REF!+1 and the one
// file b.ods.
TsOtherFileReferences FindOtherFileReferences(std::string_view AText) {
  TsOtherFileReferences result;
  size_t i = 0;
  while (i < AText.size()) {
    const char c = AText[i];
    if (c == '"') {
      const size_t end = EndOfQuoted(AText, i);
      result.Text.append(AText.substr(i, end - i));
      i = end;
      continue;
    }
    if (c != '[') {
      result.Text += c;
      ++i;
      continue;
    }
    const size_t end = EndOfBracket(AText, i);
    size_t q = i + 1;
    if (q < end && AText[q] == '$') ++q;
    if (q < end && AText[q] == '\'') {
      const size_t quoted = EndOfQuoted(AText, q);
      // The hash behind the quoted part is what marks a file name. Without it the quotes hold a
      // sheet of this document and the bracket is copied as it stands.
      if (quoted < end && AText[quoted] == '#') {
        std::string file;
        for (size_t k = q + 1; k + 1 < quoted; ++k) {
          file += AText[k];
          if (AText[k] == '\'') ++k;
        }
        if (std::find(result.Files.begin(), result.Files.end(), file) == result.Files.end())
          result.Files.push_back(std::move(file));
        result.Text += "#REF!";
        i = end;
        continue;
      }
    }
    result.Text.append(AText.substr(i, end - i));
    i = end;
  }
  return result;
}

namespace {

// Without the quotes, a doubled quote as one ('It''s' is It's).
std::string Unquoted(std::string_view AQuoted) {
  std::string name;
  for (size_t k = 1; k + 1 < AQuoted.size(); ++k) {
    name += AQuoted[k];
    if (AQuoted[k] == '\'' && k + 2 < AQuoted.size() && AQuoted[k + 1] == '\'') ++k;
  }
  return name;
}

// Digits at AText[APos] (at most eight) as a number; APos moves behind them.
bool ReadNumber(std::string_view AText, size_t& APos, int64_t& AValue) {
  // A ninth digit makes the result false. Eight are enough for the largest row, 1048576, and keep
  // the sum far from overflow. APos has moved even when the read fails.
  const size_t start = APos;
  AValue = 0;
  while (APos < AText.size() && IsAsciiDigit(AText[APos]) && APos - start < 8)
    AValue = AValue * 10 + (AText[APos++] - '0');
  return APos > start && !(APos < AText.size() && IsAsciiDigit(AText[APos]));
}

// Whether a reference may end before AText[APos].
bool EndsReference(std::string_view AText, size_t APos) {
  // Keeps A1 from being found in A1B, in a call A1( or in a sheet name A1!. The end of the text
  // ends a reference too.
  if (APos >= AText.size()) return true;
  const char c = AText[APos];
  return !IsWordChar(c) && c != '(' && c != '!' && c != '[';
}

// An A1 end ("$B$7", "B", "$7") at AText[APos]; the position behind it, or std::string_view::npos.
size_t ParseA1End(std::string_view AText, size_t APos, TsKeptRefEnd& AEnd) {
  AEnd = {};
  size_t i = APos;
  // The first dollar belongs to the column if letters follow, otherwise to the row: in $7 it is
  // still set when the digits are read and makes the row absolute.
  bool dollar = i < AText.size() && AText[i] == '$';
  if (dollar) ++i;
  const size_t letters = i;
  // Letters count from 1 in base 26, and the mask gives 1 to 26 for either case: AB is 1*26 + 2 =
  // 28, stored as column 27. A fourth letter is read so that longer words exceed kCols and fail.
  int64_t col = 0;
  while (i < AText.size() && IsAsciiLetter(AText[i]) && i - letters < 4) col = col * 26 + (AText[i++] & 0x1F);
  AEnd.HasCol = i > letters;
  if (AEnd.HasCol) {
    if (col > kCols) return std::string_view::npos;
    AEnd.ColAbsolute = dollar;
    AEnd.Col = col - 1;
    dollar = i < AText.size() && AText[i] == '$';
    if (dollar) ++i;
  }
  int64_t row = 0;
  AEnd.HasRow = i < AText.size() && IsAsciiDigit(AText[i]);
  if (AEnd.HasRow) {
    if (!ReadNumber(AText, i, row) || row < 1 || row > kRows) return std::string_view::npos;
    AEnd.RowAbsolute = dollar;
    AEnd.Row = row - 1;
  } else if (dollar || !AEnd.HasCol) {
    return std::string_view::npos;
  }
  return EndsReference(AText, i) ? i : std::string_view::npos;
}

// One part of an R1C1 end ("R", "R5", "R[-2]") whose letter stands at AText[APos].
size_t ParseR1C1Part(std::string_view AText, size_t APos, int64_t AOwn, int64_t ALimit, bool& AAbsolute,
                     int64_t& AValue) {
  // Offsets are resolved against the formula's own line: R[-2] in zero-based row 4 becomes 2, and
  // a bare R becomes 4. An offset may lead off the sheet here; AppendR1C1Part checks that when
  // writing.
  size_t i = APos + 1;
  int64_t n = 0;
  if (i < AText.size() && AText[i] == '[') {
    ++i;
    const bool negative = i < AText.size() && AText[i] == '-';
    if (i < AText.size() && (AText[i] == '-' || AText[i] == '+')) ++i;
    if (!ReadNumber(AText, i, n) || i >= AText.size() || AText[i] != ']') return std::string_view::npos;
    AAbsolute = false;
    AValue = AOwn + (negative ? -n : n);
    return i + 1;
  }
  if (i >= AText.size() || !IsAsciiDigit(AText[i])) {
    AAbsolute = false;
    AValue = AOwn;
    return i;
  }
  if (!ReadNumber(AText, i, n) || n < 1 || n > ALimit) return std::string_view::npos;
  AAbsolute = true;
  AValue = n - 1;
  return i;
}

// The row part comes first and either part may be absent, so C3 is a whole column. The check at
// the end rejects words such as ROUND, whose R would otherwise pass as a row.
size_t ParseR1C1End(std::string_view AText, size_t APos, int64_t AOwnRow, int64_t AOwnCol,
                    TsKeptRefEnd& AEnd) {
  AEnd = {};
  size_t i = APos;
  AEnd.HasRow = i < AText.size() && (AText[i] == 'R' || AText[i] == 'r');
  if (AEnd.HasRow &&
      (i = ParseR1C1Part(AText, i, AOwnRow, kRows, AEnd.RowAbsolute, AEnd.Row)) == std::string_view::npos)
    return std::string_view::npos;
  AEnd.HasCol = i < AText.size() && (AText[i] == 'C' || AText[i] == 'c');
  if (AEnd.HasCol &&
      (i = ParseR1C1Part(AText, i, AOwnCol, kCols, AEnd.ColAbsolute, AEnd.Col)) == std::string_view::npos)
    return std::string_view::npos;
  if (!AEnd.HasRow && !AEnd.HasCol) return std::string_view::npos;
  return EndsReference(AText, i) ? i : std::string_view::npos;
}

// Tells whether a fix changed anything. Unchanged references are copied from the source text and
// so keep their spelling, lower case included.
bool SameEnd(const TsKeptRefEnd& A, const TsKeptRefEnd& B) {
  return A.HasRow == B.HasRow && A.HasCol == B.HasCol && A.RowAbsolute == B.RowAbsolute &&
         A.ColAbsolute == B.ColAbsolute && A.Row == B.Row && A.Col == B.Col;
}

// False means the end lies off the sheet. AOut may then hold half an end, so callers build into a
// string of their own and drop it on failure.
bool AppendA1End(std::string& AOut, const TsKeptRefEnd& AEnd) {
  if (AEnd.HasCol) {
    if (AEnd.Col < 0 || AEnd.Col >= kCols) return false;
    if (AEnd.ColAbsolute) AOut += '$';
    char letters[4];
    size_t n = 0;
    // Produces the letters last to first, and the loop below turns them round: column 27 starts
    // with c = 28, gives B, then c = 1 gives A, written as AB.
    for (int64_t c = AEnd.Col + 1; c > 0 && n < sizeof(letters); c = (c - 1) / 26)
      letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    while (n > 0) AOut += letters[--n];
  }
  if (AEnd.HasRow) {
    if (AEnd.Row < 0 || AEnd.Row >= kRows) return false;
    if (AEnd.RowAbsolute) AOut += '$';
    AOut += std::to_string(AEnd.Row + 1);
  }
  return true;
}

bool AppendR1C1Part(std::string& AOut, char ALetter, bool AAbsolute, int64_t AValue, int64_t AOwn,
                    int64_t ALimit) {
  if (AValue < 0 || AValue >= ALimit) return false;
  AOut += ALetter;
  if (AAbsolute)
    AOut += std::to_string(AValue + 1);
  else if (AValue != AOwn)
    AOut += "[" + std::to_string(AValue - AOwn) + "]";
  return true;
}

// Walks one kept text, hands each reference to the fix and writes the result.
class TKeptTextFixer {
 public:
  // The text and the fix are held by view and by reference, so both must outlive the object.
  TKeptTextFixer(std::string_view AText, TsFormulaDialect ADialect, uint32_t AFromRow, uint32_t AFromCol,
                 uint32_t AToRow, uint32_t AToCol, const TsKeptReferenceFix& AFix)
      : FText(AText),
        FDialect(ADialect),
        FFromRow(AFromRow),
        FFromCol(AFromCol),
        FToRow(AToRow),
        FToCol(AToCol),
        FFix(AFix) {}

  // Good for one call per object, because the output string is moved out at the end.
  std::string Run() {
    FOut.reserve(FText.size() + 8);
    if (FDialect == fdOpenDocument)
      RunOpenDocument();
    else
      RunExcel();
    return std::move(FOut);
  }

 private:
  bool R1C1() const { return FDialect == fdExcelR1C1; }

  // Reading uses the cell the formula comes from, while AppendEnd uses the cell it goes to. In the
  // R1C1 dialect this difference is what changes the offsets.
  size_t ParseEnd(size_t APos, TsKeptRefEnd& AEnd) const {
    return R1C1() ? ParseR1C1End(FText, APos, FFromRow, FFromCol, AEnd) : ParseA1End(FText, APos, AEnd);
  }

  bool AppendEnd(std::string& AOut, const TsKeptRefEnd& AEnd) const {
    if (!R1C1()) return AppendA1End(AOut, AEnd);
    if (AEnd.HasRow && !AppendR1C1Part(AOut, 'R', AEnd.RowAbsolute, AEnd.Row, FToRow, kRows)) return false;
    return !AEnd.HasCol || AppendR1C1Part(AOut, 'C', AEnd.ColAbsolute, AEnd.Col, FToCol, kCols);
  }

  // A reference at FText[ARef], after a sheet part from APrefix; false when none stands there.
  bool Reference(size_t APrefix, size_t ARef, TsKeptReference& ARefInfo, size_t& APos) {
    size_t end = ParseEnd(ARef, ARefInfo.First);
    if (end == std::string_view::npos) return false;
    // If what follows the colon is no reference, or has other parts than the first end, the first
    // end stands alone and the colon is left to the caller, as in A1:OFFSET(B1,1,1).
    if (end < FText.size() && FText[end] == ':') {
      TsKeptRefEnd last;
      const size_t lastEnd = ParseEnd(end + 1, last);
      if (lastEnd != std::string_view::npos && last.HasRow == ARefInfo.First.HasRow &&
          last.HasCol == ARefInfo.First.HasCol) {
        ARefInfo.IsRange = true;
        ARefInfo.Last = last;
        end = lastEnd;
      }
    }
    // A lone column or row of the A1 dialect is a name or a number.
    if (!ARefInfo.IsRange && !R1C1() && !(ARefInfo.First.HasRow && ARefInfo.First.HasCol)) return false;
    const TsKeptReference before = ARefInfo;
    if (FFix) FFix(ARefInfo);
    std::string text;
    bool ok = !ARefInfo.Broken;
    // In R1C1 an unmoved target still needs new text once the formula's own cell differs: row 2 is
    // R[-2] seen from row 4 but R[-4] seen from row 6.
    const bool same = SameEnd(before.First, ARefInfo.First) && SameEnd(before.Last, ARefInfo.Last) &&
                      (!R1C1() || (FFromRow == FToRow && FFromCol == FToCol));
    if (ok && same) {
      text = FText.substr(ARef, end - ARef);
    } else if (ok) {
      ok = AppendEnd(text, ARefInfo.First);
      if (ok && ARefInfo.IsRange) {
        text += ':';
        ok = AppendEnd(text, ARefInfo.Last);
      }
    }
    // The sheet part is copied from the source, so a change the fix makes to Sheet or LastSheet is
    // not written. In the broken case the sheet part goes too: Sheet1!A1 becomes #REF!.
    if (ok) {
      FOut.append(FText.substr(APrefix, ARef - APrefix));
      FOut += text;
    } else {
      FOut += "#REF!";
    }
    APos = end;
    return true;
  }

  void RunExcel() {
    const size_t n = FText.size();
    size_t i = 0;
    size_t bracketEnd = std::string_view::npos;  // a bracket just behind names another file ("[1]Sheet1!A1")
    while (i < n) {
      const char c = FText[i];
      if (c == '"') {
        const size_t end = EndOfQuoted(FText, i);
        FOut.append(FText.substr(i, end - i));
        i = end;
        continue;
      }
      if (c == '\'') {
        const size_t end = EndOfQuoted(FText, i);
        if (end < n && FText[end] == '!' && end - i >= 2) {
          TsKeptReference ref;
          std::string name = Unquoted(FText.substr(i, end - i));
          ref.OtherFile = bracketEnd == i;
          // In '[Book.xlsx]Sheet1'!A1 the file stands inside the quotes. It is cut off so that
          // Sheet holds Sheet1, and OtherFile tells the fix that this is not a sheet of this
          // workbook.
          if (!name.empty() && name.front() == '[') {
            ref.OtherFile = true;
            const size_t close = name.find(']');
            name.erase(0, close == std::string::npos ? name.size() : close + 1);
          }
          // A colon inside the quotes separates the first and last sheet of a span, as in 'Jan
          // 1:Mar 1'!A1. Without one, substr up to npos takes the whole name.
          const size_t colon = name.find(':');
          ref.Sheet = name.substr(0, colon);
          if (colon != std::string::npos) ref.LastSheet = name.substr(colon + 1);
          if (Reference(i, end + 1, ref, i)) continue;
        }
        FOut.append(FText.substr(i, end - i));
        i = end;
        continue;
      }
      // Copied unchanged, whatever it holds. Its end is remembered because a sheet name or
      // reference directly behind it belongs to another file.
      if (c == '[') {
        const size_t end = EndOfBracket(FText, i);
        FOut.append(FText.substr(i, end - i));
        i = bracketEnd = end;
        continue;
      }
      if (!IsWordChar(c)) {
        FOut += c;
        ++i;
        continue;
      }
      size_t end = i;
      while (end < n && IsWordChar(FText[end])) ++end;
      const std::string_view word = FText.substr(i, end - i);
      TsKeptReference ref;
      ref.OtherFile = bracketEnd == i;
      if (end < n && FText[end] == '!') {
        ref.Sheet = std::string(word);
        if (Reference(i, end + 1, ref, i)) continue;
      } else if (end < n && FText[end] == ':') {
        // Looks for an unquoted sheet span such as Sheet1:Sheet3!A1 before the word is tried as a
        // reference of its own.
        size_t last = end + 1;
        while (last < n && IsWordChar(FText[last])) ++last;
        if (last < n && FText[last] == '!') {
          ref.Sheet = std::string(word);
          ref.LastSheet = std::string(FText.substr(end + 1, last - end - 1));
          if (Reference(i, last + 1, ref, i)) continue;
          // The sheets of the failed attempt must not stay with the plain reference tried next.
          ref = {};
        }
      }
      // A word before an opening parenthesis is a function name: LOG10 would also read as column
      // LOG, row 10. If no reference is found the whole word is copied, so the A1 in Tax_A1 is not
      // tried on its own.
      if ((end >= n || FText[end] != '(') && Reference(i, i, ref, i)) continue;
      FOut.append(word);
      i = end;
    }
  }

  // One end of an OpenDocument reference at AText[APos]: a sheet part up to its
  // '.' ("$'Sheet 1'.", "Sheet2.", "." for none), then the cell part at ACell.
  static size_t ParseOdsEnd(std::string_view AText, size_t APos, TsKeptRefEnd& AEnd, std::string& ASheet,
                            bool& AOtherFile, size_t& ACell) {
    size_t i = APos;
    ASheet.clear();
    const auto name = [&]() {
      if (i < AText.size() && AText[i] == '$') ++i;
      if (i < AText.size() && AText[i] == '\'') {
        const size_t end = EndOfQuoted(AText, i);
        ASheet = Unquoted(AText.substr(i, end - i));
        i = end;
        return;
      }
      const size_t start = i;
      while (i < AText.size() && AText[i] != '.' && AText[i] != ':' && AText[i] != '\'') ++i;
      ASheet = std::string(AText.substr(start, i - start));
    };
    name();
    // The name just read was a file, so the sheet name follows and replaces it in ASheet.
    // AOtherFile is set but not cleared, so a file named at either end of a range counts for both.
    if (i < AText.size() && AText[i] == '#') {
      AOtherFile = true;
      ++i;
      name();
    }
    if (i >= AText.size() || AText[i] != '.') return std::string_view::npos;
    ACell = ++i;
    return ParseA1End(AText, i, AEnd);
  }

  // AEnd lies one past the closing bracket, and the caller has checked that both brackets are
  // there. On false nothing has been written, and the caller copies the part unchanged.
  bool OdsReference(size_t AStart, size_t AEnd) {
    const std::string_view body = FText.substr(AStart + 1, AEnd - AStart - 2);
    TsKeptReference ref;
    std::string lastSheet;
    size_t cell1 = 0, cell2 = 0;
    size_t end = ParseOdsEnd(body, 0, ref.First, ref.Sheet, ref.OtherFile, cell1);
    if (end == std::string_view::npos) return false;
    size_t second = std::string_view::npos;
    if (end < body.size() && body[end] == ':') {
      second = end + 1;
      end = ParseOdsEnd(body, second, ref.Last, lastSheet, ref.OtherFile, cell2);
      if (end == std::string_view::npos || ref.Last.HasRow != ref.First.HasRow ||
          ref.Last.HasCol != ref.First.HasCol)
        return false;
      ref.IsRange = true;
      if (!lastSheet.empty() && lastSheet != ref.Sheet) ref.LastSheet = lastSheet;
    } else if (!ref.First.HasRow || !ref.First.HasCol) {
      return false;
    }
    // Anything left over means this is no plain reference.
    if (end != body.size()) return false;
    const TsKeptReference before = ref;
    if (FFix) FFix(ref);
    if (SameEnd(before.First, ref.First) && SameEnd(before.Last, ref.Last) && !ref.Broken) {
      FOut.append(FText.substr(AStart, AEnd - AStart));
      return true;
    }
    // The sheet parts are copied and the cell parts written anew. For $Sheet1.A1:.B2 cell1 is 8,
    // second is 11 and cell2 is 12, so the copied pieces are "$Sheet1." and ".".
    std::string text = "[";
    text.append(body.substr(0, cell1));
    bool ok = !ref.Broken && AppendA1End(text, ref.First);
    if (ok && ref.IsRange) {
      text += ':';
      text.append(body.substr(second, cell2 - second));
      ok = AppendA1End(text, ref.Last);
    }
    FOut += ok ? text + "]" : std::string("#REF!");
    return true;
  }

  // References of this dialect stand in brackets, so text outside them needs no look at its words.
  void RunOpenDocument() {
    const size_t n = FText.size();
    size_t i = 0;
    while (i < n) {
      const char c = FText[i];
      if (c == '"' || c == '[') {
        const size_t end = c == '"' ? EndOfQuoted(FText, i) : EndOfBracket(FText, i);
        if (c == '[' && end - i >= 2 && FText[end - 1] == ']' && OdsReference(i, end)) {
          i = end;
          continue;
        }
        FOut.append(FText.substr(i, end - i));
        i = end;
        continue;
      }
      FOut += c;
      ++i;
    }
  }

  std::string_view FText;
  TsFormulaDialect FDialect;
  // Signed and wider than the parameters, so that a difference of two lines can be negative.
  int64_t FFromRow, FFromCol, FToRow, FToCol;
  const TsKeptReferenceFix& FFix;
  std::string FOut;
};

}  // namespace

std::string FixKeptReferences(std::string_view AText, TsFormulaDialect ADialect, uint32_t AFromRow,
                              uint32_t AFromCol, uint32_t AToRow, uint32_t AToCol,
                              const TsKeptReferenceFix& AFix) {
  return TKeptTextFixer(AText, ADialect, AFromRow, AFromCol, AToRow, AToCol, AFix).Run();
}

std::string RebaseKeptFormula(std::string_view AText, TsFormulaDialect ADialect, uint32_t AFromRow,
                              uint32_t AFromCol, uint32_t AToRow, uint32_t AToCol) {
  // Widened before subtracting, since unsigned arithmetic would wrap when the formula moves up or
  // left. From row 0 to row 3 A1 becomes A4 and $A$1 stays, while an R1C1 offset such as R[-2]
  // comes out the same.
  const int64_t deltaRow = int64_t{AToRow} - AFromRow, deltaCol = int64_t{AToCol} - AFromCol;
  const auto move = [&](TsKeptRefEnd& AEnd) {
    if (AEnd.HasRow && !AEnd.RowAbsolute) AEnd.Row += deltaRow;
    if (AEnd.HasCol && !AEnd.ColAbsolute) AEnd.Col += deltaCol;
  };
  return FixKeptReferences(AText, ADialect, AFromRow, AFromCol, AToRow, AToCol, [&](TsKeptReference& ARef) {
    move(ARef.First);
    if (ARef.IsRange) move(ARef.Last);
  });
}

// Changes ARef in place and does not look at its sheet names, so the caller has to decide whether
// the edit concerns this reference.
void MoveKeptReferenceLines(TsKeptReference& ARef, const TsLineEdit& AEdit) {
  const auto line = [&](TsKeptRefEnd& AEnd) -> int64_t& { return AEdit.IsRow ? AEnd.Row : AEnd.Col; };
  // A whole column has no rows to move, a whole row no columns.
  if (!(AEdit.IsRow ? ARef.First.HasRow : ARef.First.HasCol)) return;
  const int64_t first = AEdit.First, end = int64_t{AEdit.First} + AEdit.Count;
  const int64_t limit = AEdit.IsRow ? kRows : kCols;
  // A reference already on the last line stays there; others go at most that far.
  const auto insert = [&](int64_t& AValue) {
    if (AValue >= first && AValue < limit - 1) AValue = std::min(AValue + AEdit.Count, limit - 1);
  };
  const auto deleted = [&](int64_t AValue) { return AValue >= first && AValue < end; };
  if (!ARef.IsRange) {
    int64_t& v = line(ARef.First);
    if (!AEdit.IsDelete)
      insert(v);
    else if (deleted(v))
      ARef.Broken = true;
    else if (v >= end)
      v -= AEdit.Count;
    return;
  }
  // A range may be written backwards, as B7:B2. Swapping the pointers orders the two lines for the
  // tests below while each value stays in the end it was written in.
  int64_t* lo = &line(ARef.First);
  int64_t* hi = &line(ARef.Last);
  if (*hi < *lo) std::swap(lo, hi);
  // A range over every line of the sheet still covers every line after an edit.
  if (*lo == 0 && *hi == limit - 1) return;
  if (!AEdit.IsDelete) {
    insert(*lo);
    insert(*hi);
    return;
  }
  if (deleted(*lo) && deleted(*hi)) {
    ARef.Broken = true;
    return;
  }
  if (deleted(*lo))
    *lo = first;
  else if (*lo >= end)
    *lo -= AEdit.Count;
  // A deleted lower end falls back to the line before the gap: deleting 6 to 9 from 2..8 gives
  // 2..5. The range cannot turn over, because the upper end then lies before first.
  if (deleted(*hi))
    *hi = first - 1;
  else if (*hi >= end)
    *hi -= AEdit.Count;
}

}  // namespace celvane
