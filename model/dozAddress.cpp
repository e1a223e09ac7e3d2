/*
 * Converts between text and 0-based cell coordinates in A1, R1C1 and OpenDocument notation. The
 * parsers peel a text from the outside in: sheet names, then the colon between the corners, then
 * single corners. A corner parser knows only rfRelRow and rfRelCol, so the range parsers transfer
 * the second corner's flags to rfRelRow2 and rfRelCol2, and the writers read the four flags back
 * in the same way. Bad text gives false, and some outputs may already have been written by then.
 * Nothing is remembered between calls.
 */
#include "model/dozAddress.h"

#include <limits>

#include "model/dozUtils.h"
#include "runtime/AsciiChars.h"

namespace celvane {

namespace {

// Column letters whose 1-based value reaches this are no A1 cell.
constexpr uint32_t kMaxColValue = 65535;

// Gives 1 to 26 for a letter of either case and 0 for other characters, so callers can use 0 as
// the sign that the letters have ended.
uint32_t LetterValue(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 1);
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A' + 1);
  return 0;
}

// "$" for an absolute coordinate, nothing for a relative one.
std::string_view Prefix(TsRelFlags AFlags, TsRelFlag AFlag) {
  return AFlags.Contains(AFlag) ? "" : "$";
}

// Splits at the first ASep: AHead gets the text before it, ATail the text after it.
bool SplitAt(std::string_view AStr, char ASep, std::string_view& AHead, std::string_view& ATail) {
  size_t p = AStr.find(ASep);
  // Without the separator both outputs keep what the caller put there. SplitSheets,
  // ParseWholeRangeString3d_R1C1 and ParseCellRangeString_ODS preset them and depend on this.
  if (p == std::string_view::npos) return false;
  AHead = AStr.substr(0, p);
  ATail = AStr.substr(p + 1);
  return true;
}

// Transfers flags of a corner that was parsed on its own: for "A1:$B2" the second corner reports
// only rfRelRow, and AFlags gains rfRelRow2.
void AddSecondCornerFlags(TsRelFlags ASecond, TsRelFlags& AFlags) {
  if (ASecond.Contains(rfRelRow)) AFlags.Include(rfRelRow2);
  if (ASecond.Contains(rfRelCol)) AFlags.Include(rfRelCol2);
}

// ASecond is passed by value, so the same set can be read and changed in one call.
void MirrorFlags(TsRelFlags& AFlags) {
  AddSecondCornerFlags(AFlags, AFlags);
}

// Sheet1 or Sheet1:Sheet3 of a 3-D reference; each name loses one pair of
// quotes, and a span quoted as one ('Sheet 1:Sheet 3', as Excel writes it) its
// pair. A sheet name holds no colon.
void SplitSheetPart(std::string_view ASheetPart, std::string& ASheet1, std::string& ASheet2) {
  std::string_view first, last;
  // The character before the colon tells the two quoting styles apart: in 'A':'B' it is a quote,
  // and the names are then unquoted one by one. Reading position colon - 1 stays inside the text
  // because the front character has been found to be a quote, so the colon cannot be at 0.
  const size_t colon = ASheetPart.find(':');
  if (colon != std::string_view::npos && ASheetPart.size() > 2 && ASheetPart.front() == '\'' &&
      ASheetPart.back() == '\'' && ASheetPart[colon - 1] != '\'') {
    ASheet1 = std::string(ASheetPart.substr(1, colon - 1));
    // In 'Sheet 1:Sheet 3' the text has 17 characters and the colon is at 8, so this takes 7
    // characters from position 9 and leaves out the closing quote.
    ASheet2 = std::string(ASheetPart.substr(colon + 1, ASheetPart.size() - colon - 2));
    return;
  }
  if (SplitAt(ASheetPart, ':', first, last)) {
    ASheet1 = UnquoteStr(first);
    ASheet2 = UnquoteStr(last);
  } else {
    ASheet1 = UnquoteStr(ASheetPart);
    ASheet2.clear();
  }
}

// The sheet part of a 3-D reference into the names; returns the rest.
std::string_view SplitSheets(std::string_view AStr, std::string& ASheet1, std::string& ASheet2) {
  std::string_view sheetPart, cellPart = AStr;
  ASheet1.clear();
  ASheet2.clear();
  // cellPart starts as the whole text, so a reference without "!" comes back unchanged with both
  // names empty.
  if (SplitAt(AStr, '!', sheetPart, cellPart)) SplitSheetPart(sheetPart, ASheet1, ASheet2);
  return cellPart;
}

// The number text of one R1C1 part: "-" and digits wherever they stand, which
// must form a 32-bit integer. Accumulated without a buffer; anything that the
// integer conversion would reject leaves it invalid.
class TR1C1Number {
 public:
  void Add(char c) {
    if (c == '-') {
      // A minus is valid only as the first character; after anything else it spoils the number for
      // good.
      if (FAny) FBad = true;
      FNegative = true;
    } else {
      if (!FBad) FValue = FValue * 10 + (c - '0');
      // The bound is 2147483648, one above the largest 32-bit integer, so that the digits of
      // -2147483648 pass; Get refuses the same digits without a minus. Once FBad is set the value
      // stops growing, so a long run of digits cannot overflow it.
      if (FValue > int64_t{std::numeric_limits<int32_t>::max()} + 1) FBad = true;
      FDigits = true;
    }
    FAny = true;
  }
  bool Empty() const { return !FAny; }
  bool Get(int64_t& AValue) const {
    // A lone "-" is not Empty, yet it has no digits and fails here.
    if (FBad || !FDigits) return false;
    AValue = FNegative ? -FValue : FValue;
    return AValue <= std::numeric_limits<int32_t>::max();
  }
  void Clear() { *this = TR1C1Number(); }

 private:
  int64_t FValue = 0;
  bool FNegative = false;
  bool FAny = false;
  bool FDigits = false;
  bool FBad = false;
};

// Turns the number text of a row or column part into the 0-based index.
bool SettleR1C1(const TR1C1Number& ANumber, uint32_t ABase, TsRelFlag ARelFlag, uint32_t& AIndex,
                TsRelFlags& AFlags) {
  // A bare letter, as in "RC", means the base row or column itself and counts as relative even
  // without brackets.
  if (ANumber.Empty()) {
    AFlags.Include(ARelFlag);
    AIndex = ABase;
    return true;
  }
  int64_t n;
  if (!ANumber.Get(n)) return false;
  // The caller sets the flag at a bracket, and it selects the reading: with base 4, R[-1] gives
  // index 3, while R3 gives index 2. The 64-bit sum makes results outside the unsigned 32-bit
  // range visible; R0 comes out as -1 and is refused.
  int64_t index = AFlags.Contains(ARelFlag) ? int64_t{ABase} + n : n - 1;
  if (index < 0 || index > int64_t{std::numeric_limits<uint32_t>::max()}) return false;
  AIndex = static_cast<uint32_t>(index);
  return true;
}

// The reverse of SettleR1C1. Index 1 seen from 3 is R[-2], index 3 seen from 3 is a bare R, and an
// absolute index 1 is R2. The subtraction is signed and 64 bits wide because an offset up or to
// the left would wrap in unsigned arithmetic.
std::string R1C1Part(char ALetter, uint32_t AIndex, uint32_t ARef, bool ARelative) {
  std::string s(1, ALetter);
  if (!ARelative) {
    s += std::to_string(uint64_t{AIndex} + 1);
  } else if (AIndex != ARef) {
    s += '[';
    s += std::to_string(int64_t{AIndex} - int64_t{ARef});
    s += ']';
  }
  return s;
}

// Column prefix, letters, row prefix and row number of one corner.
void AppendCorner(std::string& AText, uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, TsRelFlag ARowFlag,
                  TsRelFlag AColFlag) {
  AText += Prefix(AFlags, AColFlag);
  AText += GetColString(ACol);
  AText += Prefix(AFlags, ARowFlag);
  AText += GetRowString(ARow);
}

std::string Corner1(uint32_t ARow, uint32_t ACol, TsRelFlags AFlags) {
  std::string s;
  AppendCorner(s, ARow, ACol, AFlags, rfRelRow, rfRelCol);
  return s;
}

// Differs from Corner1 only in the flags that decide about the dollar signs. Using the wrong one
// of the pair would give a mixed range such as "A1:$B$2" the signs of its other corner.
std::string Corner2(uint32_t ARow, uint32_t ACol, TsRelFlags AFlags) {
  std::string s;
  AppendCorner(s, ARow, ACol, AFlags, rfRelRow2, rfRelCol2);
  return s;
}

std::string Bracketed(std::string AText, bool AIncludeBrackets) {
  return AIncludeBrackets ? "[" + AText + "]" : AText;
}

bool AllNone(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
  return ARow1 == NoRowCol && ACol1 == NoRowCol && ARow2 == NoRowCol && ACol2 == NoRowCol;
}

// Sheet.Cell of the OpenDocument form; the sheet name loses one leading "$".
void SplitOdsPart(std::string_view APart, std::string& ASheet, std::string_view& ACell) {
  std::string_view sheet;
  // "$Sheet1.A1" gives Sheet1 and A1, and ".A1" gives an empty sheet name. Quotes around a name
  // are kept.
  if (SplitAt(APart, '.', sheet, ACell)) {
    if (!sheet.empty() && sheet.front() == '$') sheet.remove_prefix(1);
    ASheet.assign(sheet);
  } else {
    ASheet.clear();
    ACell = APart;
  }
}

}  // namespace

// Reads an optional "$", letters, an optional "$" and digits, in one pass from left to right.
// "$B3" gives column 1 and row 2 with only rfRelRow set, since a missing "$" is what makes a
// coordinate relative. After a failure row and column are 0, but AFlags may already hold rfRelCol.
bool ParseCellStringWithFlags(std::string_view AStr, uint32_t& ARow, uint32_t& ACol, TsRelFlags& AFlags) {
  ARow = 0;
  ACol = 0;
  AFlags = {};
  if (AStr.empty()) return false;
  size_t i = 0;
  const bool absCol = AStr[0] == '$';
  if (absCol) i = 1;

  uint32_t col = 0;
  for (; i < AStr.size(); ++i) {
    uint32_t v = LetterValue(AStr[i]);
    if (v == 0) break;
    col = col * 26 + v;
    // Testing after each letter also keeps the 32-bit value from overflowing, however many letters
    // follow.
    if (col >= kMaxColValue) return false;
  }
  // Letters without a row part, such as "AB", are not a cell.
  if (i == AStr.size()) return false;
  if (!IsAsciiDigit(AStr[i]) && AStr[i] != '$') return false;
  if (!absCol) AFlags.Include(rfRelCol);

  const bool absRow = AStr[i] == '$';
  if (absRow) {
    ++i;
    if (i == AStr.size()) return false;
  }
  uint64_t row = 0;
  for (; i < AStr.size(); ++i) {
    if (!IsAsciiDigit(AStr[i])) return false;
    row = row * 10 + static_cast<uint64_t>(AStr[i] - '0');
    if (row > std::numeric_limits<uint32_t>::max()) return false;
  }
  // "12" and "$5" have no column letters and "A0" has row 0. They must stop here, since
  // subtracting 1 below would wrap around to the highest index.
  if (col == 0 || row == 0) return false;

  ACol = col - 1;
  ARow = static_cast<uint32_t>(row - 1);
  if (!absRow) AFlags.Include(rfRelRow);
  return true;
}

bool ParseCellString(std::string_view AStr, uint32_t& ARow, uint32_t& ACol) {
  TsRelFlags flags;
  return ParseCellStringWithFlags(AStr, ARow, ACol, flags);
}

bool ParseCellRangeStringWithFlags(std::string_view AStr, uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2,
                                   uint32_t& ACol2, TsRelFlags& AFlags) {
  std::string_view first, second;
  if (SplitAt(AStr, ':', first, second)) {
    TsRelFlags flags2;
    // The second corner is read first, into its own flags. AFlags can take them over only after
    // the first corner has been parsed, because that call clears AFlags. The corners are not
    // sorted: "B2:A1" comes back as written.
    if (!ParseCellStringWithFlags(second, ARow2, ACol2, flags2)) return false;
    bool ok = ParseCellStringWithFlags(first, ARow1, ACol1, AFlags);
    AddSecondCornerFlags(flags2, AFlags);
    return ok;
  }
  if (!ParseCellStringWithFlags(AStr, ARow1, ACol1, AFlags)) return false;
  // A single cell is a range whose corners are equal, flags included. ParseCellRangeString3d marks
  // this case differently, with NoRowCol.
  ARow2 = ARow1;
  ACol2 = ACol1;
  MirrorFlags(AFlags);
  return true;
}

bool ParseCellRangeString(std::string_view AStr, uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2,
                          uint32_t& ACol2) {
  TsRelFlags flags;
  return ParseCellRangeStringWithFlags(AStr, ARow1, ACol1, ARow2, ACol2, flags);
}

bool ParseCellRangeStringToRange(std::string_view AStr, TsCellRange& ARange) {
  return ParseCellRangeString(AStr, ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2);
}

bool ParseCellRowString(std::string_view AStr, uint32_t& ARow) {
  if (!AStr.empty() && AStr[0] == '$') AStr.remove_prefix(1);
  if (AStr.empty()) return false;
  uint64_t row = 0;
  for (char c : AStr) {
    if (!IsAsciiDigit(c)) return false;
    row = row * 10 + static_cast<uint64_t>(c - '0');
    if (row > std::numeric_limits<uint32_t>::max()) return false;
  }
  if (row == 0) return false;
  ARow = static_cast<uint32_t>(row - 1);
  return true;
}

// "$AB" gives 1 * 26 + 2 = 28, hence index 27. Unlike the row parser it needs no test for 0,
// because an accepted letter counts at least 1. kMaxColValue does not apply here, so columns are
// accepted that ParseCellStringWithFlags refuses.
bool ParseCellColString(std::string_view AStr, uint32_t& ACol) {
  if (!AStr.empty() && AStr[0] == '$') AStr.remove_prefix(1);
  if (AStr.empty()) return false;
  uint64_t col = 0;
  for (char c : AStr) {
    uint32_t v = LetterValue(c);
    if (v == 0) return false;
    col = col * 26 + v;
    if (col > std::numeric_limits<uint32_t>::max()) return false;
  }
  ACol = static_cast<uint32_t>(col - 1);
  return true;
}

bool ParseSheetCellString(std::string_view AStr, std::string& ASheetName, uint32_t& ARow, uint32_t& ACol,
                          char ASheetSeparator) {
  std::string_view sheet, cell;
  if (!SplitAt(AStr, ASheetSeparator, sheet, cell)) {
    ASheetName.clear();
    return ParseCellString(AStr, ARow, ACol);
  }
  if (!sheet.empty() && sheet.front() == '\'' && sheet.back() == '\'') {
    sheet.remove_prefix(1);
    // A sheet part of one single quote satisfies both the front and the back test and is empty
    // after the first removal, so the second removal needs this check.
    if (!sheet.empty()) sheet.remove_suffix(1);
  }
  ASheetName.assign(sheet);
  return ParseCellString(cell, ARow, ACol);
}

bool ParseCellRangeString3d(std::string_view AStr, std::string& ASheet1, std::string& ASheet2,
                            uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2,
                            TsRelFlags& AFlags) {
  const std::string_view cellPart = SplitSheets(AStr, ASheet1, ASheet2);
  if (cellPart.find(':') != std::string_view::npos)
    return ParseCellRangeStringWithFlags(cellPart, ARow1, ACol1, ARow2, ACol2, AFlags);
  // NoRowCol in the second corner tells the caller that the text named one cell and not a range.
  // The flags of the second corner stay unset as well.
  ARow2 = NoRowCol;
  ACol2 = NoRowCol;
  return ParseCellStringWithFlags(cellPart, ARow1, ACol1, AFlags);
}

namespace {

// One line of a whole range: "$B" or "B" for a column, "$2" or "2" for a row.
bool ParseWholeLine(std::string_view APart, bool& AIsColumn, uint32_t& AIndex, bool& ARelative) {
  ARelative = APart.empty() || APart.front() != '$';
  if (!ARelative) APart.remove_prefix(1);
  if (APart.empty()) return false;
  // The first character decides the kind and the others must follow it, so "B2" fails at its digit
  // and an ordinary cell range is not taken for a whole one.
  AIsColumn = LetterValue(APart.front()) != 0;
  uint64_t value = 0;
  for (char c : APart) {
    // Digits are shifted up by one so that 0 can mean "not accepted" for both kinds; the row
    // branch below subtracts the 1 again. Without the shift, "10" would fail at its zero.
    const uint32_t digit =
        AIsColumn ? LetterValue(c) : (IsAsciiDigit(c) ? static_cast<uint32_t>(c - '0') + 1 : 0);
    if (digit == 0) return false;
    value = AIsColumn ? value * 26 + digit : value * 10 + (digit - 1);
    // The value counts from 1 and the limits are highest indices from 0, hence the + 1. Testing in
    // each round also keeps long input from overflowing.
    if (value > uint64_t{AIsColumn ? MaxSheetCol : MaxSheetRow} + 1) return false;
  }
  if (value == 0) return false;
  AIndex = static_cast<uint32_t>(value - 1);
  return true;
}

// The rectangle of lines AFirst to ALast of one kind, the spanned dimension whole.
void SetWholeRange(bool AColumns, uint32_t AFirst, uint32_t ALast, bool ARel1, bool ARel2, uint32_t& ARow1,
                   uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags) {
  // Only the dimension that was written in the text can be relative. The spanned one runs from 0
  // to its limit and leaves its flags unset.
  AFlags = {};
  if (AColumns) {
    ARow1 = 0;
    ARow2 = MaxSheetRow;
    ACol1 = AFirst;
    ACol2 = ALast;
    if (ARel1) AFlags.Include(rfRelCol);
    if (ARel2) AFlags.Include(rfRelCol2);
  } else {
    ACol1 = 0;
    ACol2 = MaxSheetCol;
    ARow1 = AFirst;
    ARow2 = ALast;
    if (ARel1) AFlags.Include(rfRelRow);
    if (ARel2) AFlags.Include(rfRelRow2);
  }
}

// One R1C1 line: "C2", "C[-1]", "C"; ALetter is 'R' or 'C', either case.
bool ParseR1C1Line(std::string_view APart, char ALetter, uint32_t ABase, uint32_t ALimit, uint32_t& AIndex,
                   bool& ARelative) {
  if (APart.empty() || (APart.front() != ALetter && APart.front() != ALetter - 'A' + 'a')) return false;
  APart.remove_prefix(1);
  TR1C1Number number;
  TsRelFlags flags;
  if (!APart.empty() && APart.front() == '[') {
    if (APart.size() < 3 || APart.back() != ']') return false;
    APart = APart.substr(1, APart.size() - 2);
    // rfRelRow serves as a scratch flag here for rows and columns alike; the set is local, and the
    // result leaves through ARelative.
    flags.Include(rfRelRow);
    if (APart.empty()) return false;
  }
  for (char c : APart) {
    if (c != '-' && !IsAsciiDigit(c)) return false;
    number.Add(c);
  }
  // With base 4, "C[-1]" gives 3, "C2" gives 1 and a bare "C" gives 4 as relative. SettleR1C1
  // checks just the 32-bit range, so the sheet limit has to be tested separately.
  if (!SettleR1C1(number, ABase, rfRelRow, AIndex, flags) || AIndex > ALimit) return false;
  ARelative = flags.Contains(rfRelRow);
  return true;
}

}  // namespace

bool ParseWholeRangeString3d(std::string_view AStr, std::string& ASheet1, std::string& ASheet2,
                             uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2,
                             TsRelFlags& AFlags) {
  const std::string_view cellPart = SplitSheets(AStr, ASheet1, ASheet2);
  std::string_view first, second;
  if (!SplitAt(cellPart, ':', first, second)) return false;
  bool columns1, columns2, rel1, rel2;
  uint32_t line1, line2;
  // Both sides must be of one kind, so "B:3" is refused. The sheet names have been written by
  // then, even when the result is false.
  if (!ParseWholeLine(first, columns1, line1, rel1) || !ParseWholeLine(second, columns2, line2, rel2) ||
      columns1 != columns2)
    return false;
  SetWholeRange(columns1, line1, line2, rel1, rel2, ARow1, ACol1, ARow2, ACol2, AFlags);
  return true;
}

bool ParseWholeRangeString3d_R1C1(std::string_view AStr, uint32_t ABaseRow, uint32_t ABaseCol,
                                  std::string& ASheet1, std::string& ASheet2, uint32_t& ARow1,
                                  uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags) {
  const std::string_view cellPart = SplitSheets(AStr, ASheet1, ASheet2);
  std::string_view first = cellPart, second = cellPart;
  // The result can be ignored: without a colon both parts remain the whole cell text, so "C2" is
  // read as the range from column 1 to column 1.
  SplitAt(cellPart, ':', first, second);
  for (const bool columns : {true, false}) {
    const char letter = columns ? 'C' : 'R';
    const uint32_t base = columns ? ABaseCol : ABaseRow;
    const uint32_t limit = columns ? MaxSheetCol : MaxSheetRow;
    uint32_t line1, line2;
    bool rel1, rel2;
    // The leading letter lets at most one of the two rounds succeed. "R1C1" fails in both, as the
    // C inside it is neither a digit nor a minus.
    if (ParseR1C1Line(first, letter, base, limit, line1, rel1) &&
        ParseR1C1Line(second, letter, base, limit, line2, rel2)) {
      SetWholeRange(columns, line1, line2, rel1, rel2, ARow1, ACol1, ARow2, ACol2, AFlags);
      return true;
    }
  }
  return false;
}

// Walks the text once, collecting a number that the next letter or the end of the text completes.
// "R[-1]C3" with base row 4 sets rfRelRow at the bracket, gets row 3 when it meets the C, and
// column 2 after the loop. Both letters are required, so "R5" alone is no cell.
bool ParseCellString_R1C1(std::string_view AStr, uint32_t ABaseRow, uint32_t ABaseCol, uint32_t& ARow,
                          uint32_t& ACol, TsRelFlags& AFlags) {
  enum { stBeforeR, stRow, stCol } state = stBeforeR;
  TR1C1Number number;
  bool bracketOpen = false;
  // The flags must start empty, because SettleR1C1 reads them to choose between an offset and an
  // absolute number.
  AFlags = {};
  for (char c : AStr) {
    switch (c) {
      case 'R':
      case 'r':
        if (state != stBeforeR) return false;
        state = stRow;
        number.Clear();
        break;
      case 'C':
      case 'c':
        if (bracketOpen || state != stRow) return false;
        if (!SettleR1C1(number, ABaseRow, rfRelRow, ARow, AFlags)) return false;
        number.Clear();
        state = stCol;
        bracketOpen = false;
        break;
      case '[':
        if (state == stRow) AFlags.Include(rfRelRow);
        if (state == stCol) AFlags.Include(rfRelCol);
        bracketOpen = true;
        break;
      case ']':
        if (!bracketOpen) return false;
        bracketOpen = false;
        break;
      default:
        if (c != '-' && !IsAsciiDigit(c)) return false;
        number.Add(c);
    }
  }
  if (bracketOpen || state != stCol) return false;
  // No letter follows the column number, so it is settled here. ARow has already been written if
  // this fails.
  return SettleR1C1(number, ABaseCol, rfRelCol, ACol, AFlags);
}

bool ParseCellRangeString_R1C1(std::string_view AStr, uint32_t ABaseRow, uint32_t ABaseCol, uint32_t& ARow1,
                               uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags) {
  std::string_view first, second;
  // A colon is required here, unlike in ParseCellRangeStringWithFlags; ParseCellRangeString3d_R1C1
  // sends single cells straight to the cell parser.
  if (!SplitAt(AStr, ':', first, second)) return false;
  TsRelFlags flags2;
  if (!ParseCellString_R1C1(second, ABaseRow, ABaseCol, ARow2, ACol2, flags2)) return false;
  bool ok = ParseCellString_R1C1(first, ABaseRow, ABaseCol, ARow1, ACol1, AFlags);
  AddSecondCornerFlags(flags2, AFlags);
  return ok;
}

bool ParseCellRangeString3d_R1C1(std::string_view AStr, uint32_t ABaseRow, uint32_t ABaseCol,
                                 std::string& ASheet1, std::string& ASheet2, uint32_t& ARow1, uint32_t& ACol1,
                                 uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags) {
  const std::string_view cellPart = SplitSheets(AStr, ASheet1, ASheet2);
  if (cellPart.find(':') != std::string_view::npos)
    return ParseCellRangeString_R1C1(cellPart, ABaseRow, ABaseCol, ARow1, ACol1, ARow2, ACol2, AFlags);
  ARow2 = NoRowCol;
  ACol2 = NoRowCol;
  return ParseCellString_R1C1(cellPart, ABaseRow, ABaseCol, ARow1, ACol1, AFlags);
}

// "$Sheet1.$A$1:.$B$2" gives Sheet1, the corners 0,0 and 1,1, and no flags; ASheet2 stays empty
// because the second part names no sheet. The text must arrive without its square brackets, which
// would otherwise end up in a sheet name or spoil a cell.
bool ParseCellRangeString_ODS(std::string_view AStr, std::string& ASheet1, std::string& ASheet2,
                              uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2,
                              TsRelFlags& AFlags) {
  std::string_view first = AStr, second;
  if (SplitAt(AStr, ':', first, second) && !second.empty() && second.front() == '.') second.remove_prefix(1);

  std::string_view cell;
  SplitOdsPart(first, ASheet1, cell);
  if (!ParseCellStringWithFlags(cell, ARow1, ACol1, AFlags)) return false;

  if (second.empty()) {
    // A single cell repeats its sheet name and its corner, so here ASheet2 equals ASheet1 instead
    // of being empty.
    ASheet2 = ASheet1;
    ARow2 = ARow1;
    ACol2 = ACol1;
    MirrorFlags(AFlags);
    return true;
  }
  SplitOdsPart(second, ASheet2, cell);
  TsRelFlags flags2;
  bool ok = ParseCellStringWithFlags(cell, ARow2, ACol2, flags2);
  AddSecondCornerFlags(flags2, AFlags);
  return ok;
}

std::string GetColString(uint32_t ACol) {
  // Bijective base 26; the index $FFFFFFFF (none) gives an empty text.
  auto n = static_cast<int32_t>(ACol + 1u);
  // Seven letters are enough for the largest signed 32-bit number, so the text, built from the end
  // backwards, fits.
  char buf[8];
  char* p = buf + sizeof(buf);
  while (n > 0) {
    int32_t c = (n - 1) % 26;
    *--p = static_cast<char>('A' + c);
    // Column 27 starts with n = 28: c is 1, a "B", and n becomes 27 / 26 = 1; then c is 0, an "A",
    // and n becomes 0, giving "AB". For n = 26, c is 25 and n drops straight to 0, giving "Z".
    n = (n - c) / 26;
  }
  return std::string(p, buf + sizeof(buf));
}

std::string GetRowString(uint32_t ARow) {
  // Widened before adding 1, so that the highest 32-bit index does not wrap to "0".
  return std::to_string(uint64_t{ARow} + 1);
}

std::string GetCellString(uint32_t ARow, uint32_t ACol, TsRelFlags AFlags) {
  return Corner1(ARow, ACol, AFlags);
}

std::string GetCellRangeString(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                               TsRelFlags AFlags, bool ACompact) {
  // Equal coordinates are enough to shorten the range; the flags of the second corner are not
  // compared and do not show in the result.
  if (ACompact && ARow1 == ARow2 && ACol1 == ACol2) return GetCellString(ARow1, ACol1, AFlags);
  return Corner1(ARow1, ACol1, AFlags) + ":" + Corner2(ARow2, ACol2, AFlags);
}

// Expects names that are already quoted where needed. When at least one is, the single pairs are
// removed and one pair goes round the whole span: 'Sheet 1' and Sheet3 become 'Sheet 1:Sheet3',
// the form that SplitSheetPart takes apart again.
std::string SheetSpanText(std::string_view ASheet1, std::string_view ASheet2) {
  if (ASheet2.empty()) return std::string(ASheet1);
  const auto inner = [](std::string_view AName) {
    return AName.size() >= 2 && AName.front() == '\'' && AName.back() == '\''
               ? AName.substr(1, AName.size() - 2)
               : AName;
  };
  const std::string_view name1 = inner(ASheet1), name2 = inner(ASheet2);
  // Unchanged lengths mean that neither name had quotes to lose.
  if (name1.size() == ASheet1.size() && name2.size() == ASheet2.size())
    return std::string(ASheet1) + ":" + std::string(ASheet2);
  return "'" + std::string(name1) + ":" + std::string(name2) + "'";
}

std::string GetCellRangeString3d(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                 uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                                 bool ACompact) {
  // No sheets and no coordinates at all stand for no reference, which is written as an empty text.
  if (ASheet1.empty() && ASheet2.empty() && AllNone(ARow1, ACol1, ARow2, ACol2)) return {};
  std::string range = GetCellRangeString(ARow1, ACol1, ARow2, ACol2, AFlags, ACompact);
  if (ASheet1.empty() && ASheet2.empty()) return range;
  if (ACompact && ASheet1 == ASheet2) return std::string(ASheet1) + "!" + range;
  return SheetSpanText(ASheet1, ASheet2) + "!" + range;
}

std::string GetCellString_R1C1(uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, uint32_t ARefRow,
                               uint32_t ARefCol) {
  return R1C1Part('R', ARow, ARefRow, AFlags.Contains(rfRelRow)) +
         R1C1Part('C', ACol, ARefCol, AFlags.Contains(rfRelCol));
}

std::string GetCellRangeString_R1C1(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                                    TsRelFlags AFlags, uint32_t ARefRow, uint32_t ARefCol, bool ACompact) {
  TsRelFlags flags2;
  // GetCellString_R1C1 looks only at rfRelRow and rfRelCol, so the second corner's flags are
  // mapped back to those, the reverse of AddSecondCornerFlags.
  if (AFlags.Contains(rfRelRow2)) flags2.Include(rfRelRow);
  if (AFlags.Contains(rfRelCol2)) flags2.Include(rfRelCol);
  std::string s1 = GetCellString_R1C1(ARow1, ACol1, AFlags, ARefRow, ARefCol);
  std::string s2 = GetCellString_R1C1(ARow2, ACol2, flags2, ARefRow, ARefCol);
  // The texts are compared, not the coordinates: one cell given once as absolute and once as
  // relative stays a range with two corners.
  if (ACompact && s1 == s2) return s1;
  return s1 + ":" + s2;
}

std::string GetCellRangeString3d_R1C1(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                      uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                                      uint32_t ARefRow, uint32_t ARefCol) {
  std::string range = GetCellRangeString_R1C1(ARow1, ACol1, ARow2, ACol2, AFlags, ARefRow, ARefCol);
  if (ASheet1.empty() && ASheet2.empty()) return range;
  // A repeated sheet name is passed on as empty, which makes SheetSpanText write it once.
  return SheetSpanText(ASheet1, ASheet2 == ASheet1 ? std::string_view() : ASheet2) + "!" + range;
}

std::string GetCellRangeString_ODS(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                                   TsRelFlags AFlags, bool ACompact, bool AIncludeBrackets) {
  std::string s = ".";
  if (ACompact && ARow1 == ARow2 && ACol1 == ACol2) {
    s += GetCellString(ARow1, ACol1, AFlags);
  } else {
    // The dot before each corner stands where a sheet name would be, so a range without sheets
    // reads ".A1:.B2".
    s += Corner1(ARow1, ACol1, AFlags) + ":." + Corner2(ARow2, ACol2, AFlags);
  }
  return Bracketed(std::move(s), AIncludeBrackets);
}

std::string GetCellRangeString3d_ODS(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                     uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                                     bool AIncludeBrackets, bool ACompact) {
  const std::string c1 = Corner1(ARow1, ACol1, AFlags);
  const std::string c2 = Corner2(ARow2, ACol2, AFlags);
  // As in the R1C1 writer, the finished texts decide, so corners that differ in a "$" are both
  // written.
  const bool oneCell = ACompact && c1 == c2;
  std::string s;
  if (ASheet1.empty() && ASheet2.empty()) {
    s = oneCell ? "." + c1 : "." + c1 + ":." + c2;
  } else if (!ASheet2.empty() && ASheet2 != ASheet1) {
    // With two different sheets both corners are written even when they are the same cell, because
    // the reference then spans sheets.
    s.append(ASheet1).append(".").append(c1).append(":").append(ASheet2).append(".").append(c2);
  } else {
    s.append(ASheet1).append(".").append(c1);
    if (!oneCell) s.append(":.").append(c2);
  }
  return Bracketed(std::move(s), AIncludeBrackets);
}

std::string GetSheetCellRangeString_ODS(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                        uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                                        bool AIncludeBrackets) {
  if (AllNone(ARow1, ACol1, ARow2, ACol2)) return {};
  // Nothing is shortened in this form: both sheet names and both corners are written, even when
  // they are equal.
  std::string s(ASheet1);
  s.append(".").append(Corner1(ARow1, ACol1, AFlags)).append(":").append(ASheet2).append(".");
  s.append(Corner2(ARow2, ACol2, AFlags));
  return Bracketed(std::move(s), AIncludeBrackets);
}

namespace {

// The two lines of a whole range: columns when every row is spanned, else rows.
struct TWholeLines {
  bool Columns;
  uint32_t First;
  uint32_t Last;
  bool Rel1;
  bool Rel2;
};

TWholeLines WholeLines(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags) {
  // Rows are tested first, so a range covering the whole sheet is written as columns. The caller
  // must already know that the range is whole: for any other range the column bounds would be lost
  // here.
  if (IsWholeColumnRange(ARow1, ARow2))
    return {true, ACol1, ACol2, AFlags.Contains(rfRelCol), AFlags.Contains(rfRelCol2)};
  return {false, ARow1, ARow2, AFlags.Contains(rfRelRow), AFlags.Contains(rfRelRow2)};
}

std::string WholeLine(const TWholeLines& ALines, uint32_t AIndex, bool ARelative) {
  std::string s = ARelative ? "" : "$";
  s += ALines.Columns ? GetColString(AIndex) : GetRowString(AIndex);
  return s;
}

}  // namespace

std::string GetWholeRangeString(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                                TsRelFlags AFlags) {
  const TWholeLines lines = WholeLines(ARow1, ACol1, ARow2, ACol2, AFlags);
  // Both lines are written even when they are equal, as in "$B:$B", since ParseWholeRangeString3d
  // refuses a text without a colon.
  return WholeLine(lines, lines.First, lines.Rel1) + ":" + WholeLine(lines, lines.Last, lines.Rel2);
}

std::string GetWholeRangeString_R1C1(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2,
                                     TsRelFlags AFlags, uint32_t ARefRow, uint32_t ARefCol) {
  const TWholeLines lines = WholeLines(ARow1, ACol1, ARow2, ACol2, AFlags);
  const char letter = lines.Columns ? 'C' : 'R';
  const uint32_t ref = lines.Columns ? ARefCol : ARefRow;
  const std::string s1 = R1C1Part(letter, lines.First, ref, lines.Rel1);
  const std::string s2 = R1C1Part(letter, lines.Last, ref, lines.Rel2);
  // One line alone is still a whole range: C2 is the column, never a cell.
  return s1 == s2 ? s1 : s1 + ":" + s2;
}

std::string GetWholeRangeString3d_ODS(std::string_view ASheet1, std::string_view ASheet2, uint32_t ARow1,
                                      uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                                      bool AIncludeBrackets) {
  const TWholeLines lines = WholeLines(ARow1, ACol1, ARow2, ACol2, AFlags);
  std::string s(ASheet1);
  s.append(".").append(WholeLine(lines, lines.First, lines.Rel1)).append(":");
  // An equal or missing second sheet leaves just its dot, as in "Sheet1.$B:.$C".
  if (!ASheet2.empty() && ASheet2 != ASheet1) s.append(ASheet2);
  s.append(".").append(WholeLine(lines, lines.Last, lines.Rel2));
  return Bracketed(std::move(s), AIncludeBrackets);
}

bool SheetNameNeedsQuotes(std::string_view ASheetName) {
  if (ASheetName.empty()) return false;
  constexpr std::string_view kBadFirst = "*+-./^";
  constexpr std::string_view kBadAnywhere = " *+-/<=>^";
  const char first = ASheetName.front();
  // The dot is what sets the two lists apart: ".ab" needs quotes and "a.b" does not, while the
  // other characters of kBadFirst count in any position. A leading digit, as in "1st", needs
  // quotes too.
  if (IsAsciiDigit(first) || kBadFirst.find(first) != std::string_view::npos) return true;
  return ASheetName.find_first_of(kBadAnywhere) != std::string_view::npos;
}

}  // namespace celvane
