/*
 * Checks the conversion between address texts and zero-based row and column numbers, in A1, R1C1
 * and OpenDocument notation. The parser tests feed texts in and compare the numbers, the sheet
 * names and the flags that mark which parts are relative; the writer tests go the other way and
 * compare exact texts. Some tests then parse what was written, which ties both directions
 * together. The tests share only constants and the case type, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <array>

#include "model/dozAddress.h"

namespace celvane {
namespace {

// Stands for "no cell": the 3D parsers return it as the second corner of a single cell, and
// writers turn it into an empty text. As it is the largest 32-bit value, the last usable row index
// is 4294967294, written "4294967295".
constexpr uint32_t kNone = 0xFFFFFFFF;
// Covers the first corner only. Used as the flags of a range it leaves the second corner absolute,
// as in "A1:$D$3".
const TsRelFlags kRelCell{rfRelRow, rfRelCol};

// One row of a parser table. Row and Col count from zero, and Row, Col and Flags are compared only
// when Ok is true; in rejected cases they are filler.
struct CellCase {
  const char* Text;
  bool Ok;
  uint32_t Row;
  uint32_t Col;
  TsRelFlags Flags;
};

TEST(CellAddress, ReadsA1CellsAndRejectsMalformedTexts) {
  // The accepted cases include both upper limits. Letters count as base 26 with A = 1, less one at
  // the end: AA is 26 + 1 - 1 = 26, and CRXN is 52728 + 12168 + 624 + 14 - 1 = 65533, the last
  // column taken; CRXO is one too many. Row 4294967296 no longer fits 32 bits.
  const CellCase cases[] = {
      {"A1", true, 0, 0, kRelCell},
      {"a1", true, 0, 0, kRelCell},
      {"$B$2", true, 1, 1, {}},
      {"b$3", true, 2, 1, {rfRelCol}},
      {"$C5", true, 4, 2, {rfRelRow}},
      {"AA10", true, 9, 26, kRelCell},
      {"CRXN1", true, 0, 65533, kRelCell},
      {"A4294967295", true, 4294967294u, 0, kRelCell},
      {"CRXO1", false, 0, 0, {}},
      {"ABCDEFG1", false, 0, 0, {}},
      {"A0", false, 0, 0, {}},
      {"A", false, 0, 0, {}},
      {"1", false, 0, 0, {}},
      {"$", false, 0, 0, {}},
      {"$$A1", false, 0, 0, {}},
      {"A$", false, 0, 0, {}},
      {"A1 ", false, 0, 0, {}},
      {" A1", false, 0, 0, {}},
      {"A1B", false, 0, 0, {}},
      {"A-1", false, 0, 0, {}},
      {"-", false, 0, 0, {}},
      {"", false, 0, 0, {}},
      {"A4294967296", false, 0, 0, {}},
      {"A99999999999999999999", false, 0, 0, {}},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Starts away from zero, so that a parser which reports success for "A1" without setting its
    // results is noticed.
    uint32_t row = 7, col = 7;
    TsRelFlags flags;
    ASSERT_EQ(ParseCellStringWithFlags(c.Text, row, col, flags), c.Ok);
    EXPECT_EQ(ParseCellString(c.Text, row, col), c.Ok);
    if (!c.Ok) continue;
    // ParseCellString ran last, so these two lines check its results; the variant with flags is
    // then called again for the flags.
    EXPECT_EQ(row, c.Row);
    EXPECT_EQ(col, c.Col);
    ParseCellStringWithFlags(c.Text, row, col, flags);
    EXPECT_EQ(flags, c.Flags);
  }
}

TEST(CellAddress, RangeKeepsCornersAsWrittenAndMirrorsSingleCellFlags) {
  uint32_t r1, c1, r2, c2;
  TsRelFlags flags;
  // The corners are not sorted: B2 stays first although A1 lies above and to the left of it.
  ASSERT_TRUE(ParseCellRangeStringWithFlags("B2:A1", r1, c1, r2, c2, flags));
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{1, 1, 0, 0}));
  EXPECT_EQ(flags, rfAllRel);

  ASSERT_TRUE(ParseCellRangeStringWithFlags("$A$1:C$4", r1, c1, r2, c2, flags));
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{0, 0, 3, 2}));
  // Only the C has no dollar sign, so the second column is the sole relative part.
  EXPECT_EQ(flags, TsRelFlags{rfRelCol2});

  ASSERT_TRUE(ParseCellRangeStringWithFlags("$A1", r1, c1, r2, c2, flags));
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{0, 0, 0, 0}));
  // A single cell serves as both corners, so its relative row is flagged for each of them.
  EXPECT_EQ(flags, (TsRelFlags{rfRelRow, rfRelRow2}));

  TsCellRange range;
  ASSERT_TRUE(ParseCellRangeStringToRange("C3:D10", range));
  EXPECT_EQ((std::array{range.Row1, range.Col1, range.Row2, range.Col2}),
            (std::array<uint32_t, 4>{2, 2, 9, 3}));

  // Each corner needs a column and a row, so whole rows such as "1:3" and whole columns such as
  // "A:C" are refused.
  for (const char* bad : {"1:3", "A:C", "A1:", ":A1", "A1:B", "A1:B2:C3", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseCellRangeString(bad, r1, c1, r2, c2));
  }
}

TEST(CellAddress, RowAndColumnAlone) {
  uint32_t v = 0;
  EXPECT_TRUE(ParseCellRowString("$5", v));
  EXPECT_EQ(v, 4u);
  EXPECT_TRUE(ParseCellRowString("4294967295", v));
  EXPECT_EQ(v, 4294967294u);
  for (const char* bad : {"", "$", "0", "5a", "$$5", "4294967296"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseCellRowString(bad, v));
  }
  // One leading dollar sign is accepted and leaves no trace in the result. AB is 26 + 2 - 1 = 27,
  // and zz is 26 * 26 + 26 - 1 = 701.
  EXPECT_TRUE(ParseCellColString("$AB", v));
  EXPECT_EQ(v, 27u);
  EXPECT_TRUE(ParseCellColString("zz", v));
  EXPECT_EQ(v, 701u);
  // No upper limit here, unlike the A1 cell reader.
  EXPECT_TRUE(ParseCellColString("CRXO", v));
  EXPECT_EQ(v, 65534u);
  // Twenty letters go far beyond 32 bits and must fail rather than wrap round to some small
  // column.
  for (const char* bad : {"", "$", "A1", "$$A", "AAAAAAAAAAAAAAAAAAAA"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseCellColString(bad, v));
  }
}

TEST(CellAddress, SheetAndCell) {
  std::string sheet = "old";
  uint32_t row, col;
  ASSERT_TRUE(ParseSheetCellString("'My Sheet'!B3", sheet, row, col));
  EXPECT_EQ(sheet, "My Sheet");
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(col, 1u);
  // A text without a sheet must clear the name left by the call before, and so must the empty name
  // in "!A1" below.
  ASSERT_TRUE(ParseSheetCellString("C4", sheet, row, col));
  EXPECT_EQ(sheet, "");
  EXPECT_EQ(row, 3u);
  ASSERT_TRUE(ParseSheetCellString("!A1", sheet, row, col));
  EXPECT_EQ(sheet, "");
  ASSERT_TRUE(ParseSheetCellString("Data.D1", sheet, row, col, '.'));
  EXPECT_EQ(sheet, "Data");
  EXPECT_EQ(col, 3u);
  EXPECT_FALSE(ParseSheetCellString("Data!", sheet, row, col));
}

TEST(CellAddress, ThreeDimensionalA1) {
  std::string s1, s2;
  uint32_t r1, c1, r2, c2;
  TsRelFlags flags;
  ASSERT_TRUE(ParseCellRangeString3d("'My Sheet'!A1", s1, s2, r1, c1, r2, c2, flags));
  EXPECT_EQ(s1, "My Sheet");
  EXPECT_EQ(s2, "");
  // Unlike the plain range parser, this one does not repeat a single cell: the second corner is
  // kNone and its flags stay unset.
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{0, 0, kNone, kNone}));
  EXPECT_EQ(flags, kRelCell);

  // Double quotes are stripped from a sheet name just as single ones are.
  ASSERT_TRUE(ParseCellRangeString3d("Sheet1:\"Sheet 3\"!$A$1:B2", s1, s2, r1, c1, r2, c2, flags));
  EXPECT_EQ(s1, "Sheet1");
  EXPECT_EQ(s2, "Sheet 3");
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{0, 0, 1, 1}));
  EXPECT_EQ(flags, (TsRelFlags{rfRelRow2, rfRelCol2}));

  ASSERT_TRUE(ParseCellRangeString3d("B2", s1, s2, r1, c1, r2, c2, flags));
  EXPECT_EQ(s1, "");
  EXPECT_EQ(r2, kNone);
  EXPECT_FALSE(ParseCellRangeString3d("Sheet1!", s1, s2, r1, c1, r2, c2, flags));
}

TEST(CellAddress, ReadsR1C1RelativeToBaseCell) {
  // The base cell is row 5, column 3, counted from zero. Bracketed numbers are offsets from it:
  // R[-1]C[2] gives row 4, column 5. Bare numbers are absolute and count from one: R2C3 gives row
  // 1, column 2. R[-5]C[-3] just reaches the first cell, and one step further in either direction
  // is refused.
  const CellCase cases[] = {
      {"RC", true, 5, 3, kRelCell},
      {"R[-1]C[2]", true, 4, 5, kRelCell},
      {"r[1]c", true, 6, 3, kRelCell},
      {"R2C3", true, 1, 2, {}},
      {"R[-5]C[-3]", true, 0, 0, kRelCell},
      {"R10C[0]", true, 9, 3, {rfRelCol}},
      {"R[-6]C", false, 0, 0, {}},
      {"RC[-4]", false, 0, 0, {}},
      {"R5", false, 0, 0, {}},
      {"C3", false, 0, 0, {}},
      {"R0C1", false, 0, 0, {}},
      {"R1C1]", false, 0, 0, {}},
      {"R[1C1", false, 0, 0, {}},
      {"R1C[1", false, 0, 0, {}},
      {"R1R1C1", false, 0, 0, {}},
      {"R1C1C", false, 0, 0, {}},
      {"R1xC1", false, 0, 0, {}},
      {"", false, 0, 0, {}},
      // Number texts that are no integer: a lone minus, a misplaced one, overflow.
      {"R-C1", false, 0, 0, {}},
      {"R[-]C", false, 0, 0, {}},
      {"R1-C1", false, 0, 0, {}},
      {"R--1C1", false, 0, 0, {}},
      {"R99999999999C1", false, 0, 0, {}},
      {"R[2147483648]C", false, 0, 0, {}},
      {"R1C99999999999999999999999", false, 0, 0, {}},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.Text);
    uint32_t row = 0, col = 0;
    TsRelFlags flags;
    ASSERT_EQ(ParseCellString_R1C1(c.Text, 5, 3, row, col, flags), c.Ok);
    if (!c.Ok) continue;
    EXPECT_EQ(row, c.Row);
    EXPECT_EQ(col, c.Col);
    EXPECT_EQ(flags, c.Flags);
  }
}

TEST(CellAddress, R1C1RangesAndSheets) {
  uint32_t r1, c1, r2, c2;
  TsRelFlags flags;
  // The absolute corner ignores the base, while R[1]C[1] adds to it: 5 + 1 = 6 and 3 + 1 = 4.
  ASSERT_TRUE(ParseCellRangeString_R1C1("R1C1:R[1]C[1]", 5, 3, r1, c1, r2, c2, flags));
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{0, 0, 6, 4}));
  EXPECT_EQ(flags, (TsRelFlags{rfRelRow2, rfRelCol2}));
  // A lone cell is no range here, although the A1 range parser takes one.
  EXPECT_FALSE(ParseCellRangeString_R1C1("RC", 5, 3, r1, c1, r2, c2, flags));
  EXPECT_FALSE(ParseCellRangeString_R1C1("RC:R", 5, 3, r1, c1, r2, c2, flags));

  std::string s1, s2;
  ASSERT_TRUE(ParseCellRangeString3d_R1C1("'A B'!R1C[1]", 5, 3, s1, s2, r1, c1, r2, c2, flags));
  EXPECT_EQ(s1, "A B");
  EXPECT_EQ(s2, "");
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{0, 4, kNone, kNone}));
  EXPECT_EQ(flags, TsRelFlags{rfRelCol});
  ASSERT_TRUE(ParseCellRangeString3d_R1C1("S1:S2!RC:R2C2", 5, 3, s1, s2, r1, c1, r2, c2, flags));
  EXPECT_EQ(s2, "S2");
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{5, 3, 1, 1}));
}

TEST(CellAddress, OpenDocumentRanges) {
  std::string s1, s2;
  uint32_t r1, c1, r2, c2;
  TsRelFlags flags;
  ASSERT_TRUE(ParseCellRangeString_ODS("Sheet1.A1:B2", s1, s2, r1, c1, r2, c2, flags));
  EXPECT_EQ(s1, "Sheet1");
  // With a second corner that names no sheet, the second name stays empty; for a single cell, as
  // below, it repeats the first.
  EXPECT_EQ(s2, "");
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{0, 0, 1, 1}));
  EXPECT_EQ(flags, rfAllRel);

  ASSERT_TRUE(ParseCellRangeString_ODS("Sheet1.A1", s1, s2, r1, c1, r2, c2, flags));
  EXPECT_EQ(s2, "Sheet1");
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(flags, rfAllRel);

  // The dollar sign before the sheet name is dropped and sets no flag.
  ASSERT_TRUE(ParseCellRangeString_ODS("$Sheet1.$A$1", s1, s2, r1, c1, r2, c2, flags));
  EXPECT_EQ(s1, "Sheet1");
  EXPECT_TRUE(flags.Empty());

  ASSERT_TRUE(ParseCellRangeString_ODS(".A1:.B2", s1, s2, r1, c1, r2, c2, flags));
  EXPECT_EQ(s1, "");
  EXPECT_EQ(s2, "");
  EXPECT_EQ(r2, 1u);

  ASSERT_TRUE(ParseCellRangeString_ODS("'A'.A1:'B'.$C$3", s1, s2, r1, c1, r2, c2, flags));
  // This parser keeps the quotes around sheet names, whereas the A1 and R1C1 parsers strip them.
  EXPECT_EQ(s1, "'A'");
  EXPECT_EQ(s2, "'B'");
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{0, 0, 2, 2}));
  EXPECT_EQ(flags, kRelCell);

  EXPECT_FALSE(ParseCellRangeString_ODS("Sheet1.X", s1, s2, r1, c1, r2, c2, flags));
  EXPECT_FALSE(ParseCellRangeString_ODS("Sheet1.A1:.B", s1, s2, r1, c1, r2, c2, flags));
}

TEST(CellAddress, ColumnLettersAreBijectiveBase26) {
  // There is no digit for zero, so Z (25) is followed by AA (26), and ZZ (701) by AAA (702). The
  // "no cell" value gives an empty text.
  const std::pair<uint32_t, const char*> cases[] = {{0, "A"},     {25, "Z"},       {26, "AA"}, {701, "ZZ"},
                                                    {702, "AAA"}, {65533, "CRXN"}, {kNone, ""}};
  for (const auto& [col, text] : cases) EXPECT_EQ(GetColString(col), text) << col;
  EXPECT_EQ(GetRowString(0), "1");
  EXPECT_EQ(GetRowString(kNone - 1), "4294967295");

  // Names of one to three letters end at index 18277 (26 + 676 + 17576 = 18278 names), so this
  // range runs on into four letters. Resetting the result each time keeps a stale value from
  // passing.
  for (uint32_t col = 0; col < 20000; ++col) {
    uint32_t back = kNone;
    ASSERT_TRUE(ParseCellColString(GetColString(col), back)) << col;
    ASSERT_EQ(back, col);
  }
}

TEST(CellAddress, WritesA1Texts) {
  EXPECT_EQ(GetCellString(0, 0), "A1");
  EXPECT_EQ(GetCellString(1, 1, {}), "$B$2");
  EXPECT_EQ(GetCellString(2, 1, {rfRelCol}), "B$3");
  EXPECT_EQ(GetCellString(2, 1, {rfRelRow}), "$B3");

  // The last argument allows equal corners to be written as one cell; without it both are written
  // out.
  EXPECT_EQ(GetCellRangeString(0, 0, 0, 0, rfAllRel, true), "A1");
  EXPECT_EQ(GetCellRangeString(0, 0, 0, 0, {}, false), "$A$1:$A$1");
  EXPECT_EQ(GetCellRangeString(0, 0, 2, 3, kRelCell, false), "A1:$D$3");
  // The flags are independent for each corner: only the column of the first and the row of the
  // second are relative.
  EXPECT_EQ(GetCellRangeString(0, 0, 2, 3, {rfRelRow2, rfRelCol}, true), "A$1:$D3");

  EXPECT_EQ(GetCellRangeString3d("Sheet1", "", 0, 0, 1, 1), "Sheet1!A1:B2");
  EXPECT_EQ(GetCellRangeString3d("S1", "S3", 0, 0, 1, 1), "S1:S3!A1:B2");
  // In the 3D writer the same argument also merges equal sheet names.
  EXPECT_EQ(GetCellRangeString3d("S1", "S1", 0, 0, 1, 1, rfAllRel, true), "S1!A1:B2");
  EXPECT_EQ(GetCellRangeString3d("S1", "S1", 0, 0, 1, 1, rfAllRel, false), "S1:S1!A1:B2");
  EXPECT_EQ(GetCellRangeString3d("", "", 4, 2, 4, 2, rfAllRel, true), "C5");
  EXPECT_EQ(GetCellRangeString3d("", "", kNone, kNone, kNone, kNone), "");

  // What is written reads back.
  for (TsRelFlags flags : {TsRelFlags{}, TsRelFlags{rfRelRow}, TsRelFlags{rfRelCol}, kRelCell}) {
    uint32_t row, col;
    TsRelFlags back;
    // Row 12345 and column 777 make "ACX12346" (676 + 3 * 26 + 24 - 1 = 777), with dollar signs
    // according to the flags.
    ASSERT_TRUE(ParseCellStringWithFlags(GetCellString(12345, 777, flags), row, col, back));
    EXPECT_EQ(row, 12345u);
    EXPECT_EQ(col, 777u);
    EXPECT_EQ(back, flags);
  }
}

TEST(CellAddress, WritesR1C1Texts) {
  // Relative parts are written as target minus base: 4 - 5 = -1 and 5 - 3 = 2. An offset of zero
  // leaves out the brackets, hence "RC" below; absolute parts ignore the base and add one.
  EXPECT_EQ(GetCellString_R1C1(4, 5, kRelCell, 5, 3), "R[-1]C[2]");
  EXPECT_EQ(GetCellString_R1C1(4, 5, {}, 5, 3), "R5C6");
  EXPECT_EQ(GetCellString_R1C1(5, 3, kRelCell, 5, 3), "RC");
  EXPECT_EQ(GetCellString_R1C1(5, 0, {rfRelRow}, 5, 3), "RC1");

  EXPECT_EQ(GetCellRangeString_R1C1(0, 0, 0, 0, {}, 0, 0), "R1C1");
  EXPECT_EQ(GetCellRangeString_R1C1(0, 0, 1, 1, {rfRelRow2, rfRelCol2}, 0, 0), "R1C1:R[1]C[1]");
  // The second corner's flags are its own: equal indexes, different texts.
  EXPECT_EQ(GetCellRangeString_R1C1(1, 1, 1, 1, kRelCell, 0, 0), "R[1]C[1]:R2C2");

  EXPECT_EQ(GetCellRangeString3d_R1C1("S1", "S2", 0, 0, 0, 0, {}, 0, 0), "S1:S2!R1C1");
  // Equal sheet names are merged without an argument asking for it, unlike in the A1 writer.
  EXPECT_EQ(GetCellRangeString3d_R1C1("S1", "S1", 0, 0, 0, 0, {}, 0, 0), "S1!R1C1");
  EXPECT_EQ(GetCellRangeString3d_R1C1("S1", "", 0, 0, 0, 0, {}, 0, 0), "S1!R1C1");
  EXPECT_EQ(GetCellRangeString3d_R1C1("", "", 0, 0, 0, 0, {}, 0, 0), "R1C1");

  uint32_t row, col;
  TsRelFlags back;
  // The text is "R[-5]C[5]", which leads back to row 2, column 9 only when parsed with the same
  // base.
  ASSERT_TRUE(ParseCellString_R1C1(GetCellString_R1C1(2, 9, kRelCell, 7, 4), 7, 4, row, col, back));
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(col, 9u);
  EXPECT_EQ(back, kRelCell);
}

TEST(CellAddress, WritesOpenDocumentTexts) {
  EXPECT_EQ(GetCellRangeString_ODS(0, 0, 1, 1, rfAllRel, true, false), ".A1:.B2");
  EXPECT_EQ(GetCellRangeString_ODS(0, 0, 0, 0, {}, true, true), "[.$A$1]");
  EXPECT_EQ(GetCellRangeString_ODS(0, 0, 0, 0, rfAllRel, false, false), ".A1:.A1");

  EXPECT_EQ(GetCellRangeString3d_ODS("", "", 0, 0, 0, 0, rfAllRel, false), ".A1");
  // Same cell, but the second corner is absolute, so both must be written or the difference in
  // flags would be lost.
  EXPECT_EQ(GetCellRangeString3d_ODS("", "", 0, 0, 0, 0, kRelCell, false), ".A1:.$A$1");
  EXPECT_EQ(GetCellRangeString3d_ODS("", "", 0, 0, 1, 1, rfAllRel, false), ".A1:.B2");
  EXPECT_EQ(GetCellRangeString3d_ODS("S1", "S2", 0, 0, 1, 1, rfAllRel, false), "S1.A1:S2.B2");
  EXPECT_EQ(GetCellRangeString3d_ODS("S1", "", 0, 0, 0, 0, rfAllRel, false), "S1.A1");
  // A second corner on the same sheet drops the sheet name but keeps the dot.
  EXPECT_EQ(GetCellRangeString3d_ODS("S1", "S1", 0, 0, 1, 1, rfAllRel, true), "[S1.A1:.B2]");

  // This writer repeats the sheet name and writes both corners even when they are equal.
  EXPECT_EQ(GetSheetCellRangeString_ODS("S1", "S1", 0, 0, 0, 0, rfAllRel, false), "S1.A1:S1.A1");
  EXPECT_EQ(GetSheetCellRangeString_ODS("S1", "S2", 0, 0, 1, 1, {}, true), "[S1.$A$1:S2.$B$2]");
  EXPECT_EQ(GetSheetCellRangeString_ODS("S1", "S2", kNone, kNone, kNone, kNone, {}, true), "");
}

TEST(CellAddress, SheetNameNeedsQuotes) {
  // A blank, an operator character, a leading digit or a leading dot calls for quotes.
  for (const char* name : {"Sheet 1", "2019", "A-B", ".x", "a+b", "x<y", "*", "^a", "a/b", "a=b"})
    EXPECT_TRUE(SheetNameNeedsQuotes(name)) << name;
  // A dot inside the name, parentheses, an exclamation mark, a non-ASCII letter and the empty name
  // do not.
  for (const char* name : {"Sheet1", "Daten_2", "", "a.b", "Zürich", "(x)", "a!"})
    EXPECT_FALSE(SheetNameNeedsQuotes(name)) << name;
}

}  // namespace
}  // namespace celvane
