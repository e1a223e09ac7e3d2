/*
 * Checks how the OOXML reader turns the rows and cells of a worksheet part into cells of the
 * model, with formulas, shared strings, row records, merges and hyperlinks, and what it logs for
 * input it cannot use. Most tests write sheet XML by hand, pack it into a small .xlsx in memory
 * and read it through the fixture; ReadRows does this for tests that need just rows. The last test
 * leaves out the package and feeds the sheet reader directly, in pieces of several sizes. Expected
 * log texts are part of the checks, some of them word for word.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxooxml_sheetdata.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {
namespace {

// Styles with a date format (xf 1), an elapsed-time format (xf 2) and the text format (xf 3).
const std::string kStyles =
    "<styleSheet " + kMainNs +
    "><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"[h]:mm\"/></numFmts>"
    "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"164\" applyNumberFormat=\"1\"/><xf numFmtId=\"49\" applyNumberFormat=\"1\"/></cellXfs>"
    "</styleSheet>";

class OoxmlCellsTest : public OoxmlTest {
 protected:
  // Wraps the rows in a one-sheet workbook that has the styles above and a shared string table of
  // one entry, so 0 is the only string index that resolves. Formulas are read unless the caller
  // passes other options; an empty set leaves them out.
  void ReadRows(const std::string& ARows, TsWorkbookOptions AOptions = {boReadFormulas},
                const std::string& AWorkbookPr = "") {
    TXlsxFixture fixture;
    fixture.Sheets = {{"Sheet1", SheetDataXml(ARows)}};
    fixture.Parts["xl/styles.xml"] = kStyles;
    fixture.Parts["xl/sharedStrings.xml"] = "<sst " + kMainNs + "><si><t>shared</t></si></sst>";
    fixture.WorkbookPr = AWorkbookPr;
    Read(fixture.Zip(), AOptions);
  }
  // Row and column count from 0, and the result is null where the sheet has no cell, so tests that
  // expect a cell assert on it first or know that it was read.
  const TCell* Cell(uint32_t ARow, uint32_t ACol) { return Sheet().FindCell(ARow, ACol); }
};

// Each case is one cell with the content type and display text it must give. An unknown error
// value becomes #N/A and an unknown cell type is taken as text, both with a log entry; a cell
// without a value stays empty but still exists.
TEST_F(OoxmlCellsTest, EveryCellTypeReadsIntoItsContent) {
  const struct {
    const char* Xml;
    TCellContentType Type;
    const char* Text;
  } cases[] = {
      {"<c><v>1.5</v></c>", cctNumber, "1.5"},
      {"<c t=\"n\"><v>-2E3</v></c>", cctNumber, "-2000"},
      {"<c t=\"s\"><v>0</v></c>", cctUTF8String, "shared"},
      {"<c t=\"str\"><v>a &lt;b&gt;</v></c>", cctUTF8String, "a <b>"},
      {"<c t=\"inlineStr\"><is><t>in</t><r><t>line</t></r></is></c>", cctUTF8String, "inline"},
      {"<c t=\"b\"><v>1</v></c>", cctBool, "TRUE"},
      {"<c t=\"b\"><v>true</v></c>", cctBool, "FALSE"},
      {"<c t=\"e\"><v>#DIV/0!</v></c>", cctError, "#DIV/0!"},
      {"<c t=\"e\"><v>#N/A</v></c>", cctError, "#N/A"},
      {"<c t=\"e\"><v>#SPILL!</v></c>", cctError, "#N/A"},
      {"<c t=\"d\"><v>2024-01-01T12:00:00</v></c>", cctDateTime, nullptr},
      {"<c t=\"x\"><v>abc</v></c>", cctUTF8String, "abc"},
      // The text format shapes what is typed later, not a number the file stores.
      {"<c s=\"3\"><v>007</v></c>", cctNumber, "7"},
      {"<c/>", cctEmpty, ""},
      {"<c s=\"1\" t=\"n\"></c>", cctEmpty, ""},
      {"<c t=\"n\"><v></v></c>", cctEmpty, ""},
  };
  std::string rows;
  // Every case gets a row of its own, so case i lands in row i, column A, although the cells carry
  // no reference.
  for (size_t i = 0; i < std::size(cases); ++i)
    rows += "<row r=\"" + std::to_string(i + 1) + "\">" + cases[i].Xml + "</row>";
  ReadRows(rows);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCell* cell = Cell(static_cast<uint32_t>(i), 0);
    ASSERT_NE(cell, nullptr) << cases[i].Xml;
    EXPECT_EQ(cell->ContentType, cases[i].Type) << cases[i].Xml;
    // A null text means that the display text is not compared; the date case uses it and is
    // checked by value below.
    if (cases[i].Text) {
      EXPECT_EQ(Sheet().ReadAsText(cell), cases[i].Text) << cases[i].Xml;
    }
  }
  // Row 10 is the date case. Noon is half a day, hence the 0.5 added to the date.
  EXPECT_DOUBLE_EQ(Cell(10, 0)->DateTimeValue, EncodeDate(2024, 1, 1) + 0.5);
  EXPECT_NE(Log().find("Unknown error value \"#SPILL!\""), std::string::npos);
  EXPECT_NE(Log().find("Unknown cell type \"x\""), std::string::npos);
}

// A long shared string costs one text however many cells hold it.
TEST_F(OoxmlCellsTest, CellsOfOneSharedStringShareItsText) {
  const std::string text(3000, 'x');
  TXlsxFixture fixture;
  fixture.Sheets = {{"Sheet1", SheetDataXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                            "<c r=\"B1\" t=\"s\"><v>0</v></c></row>"
                                            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>")}};
  fixture.Parts["xl/sharedStrings.xml"] = "<sst " + kMainNs + "><si><t>" + text + "</t></si></sst>";
  Read(fixture.Zip());
  // Comparing the addresses of the characters, not the characters, is what proves sharing: three
  // equal copies would pass a text comparison but have three addresses.
  const char* first = Cell(0, 0)->Text().View().data();
  EXPECT_EQ(Cell(0, 0)->Text().View(), text);
  EXPECT_EQ(Cell(0, 1)->Text().View().data(), first);
  EXPECT_EQ(Cell(1, 0)->Text().View().data(), first);
}

TEST_F(OoxmlCellsTest, ValuesThatDoNotConvertAreLoggedAndReadingGoesOn) {
  // Three bad cells come before a good one: a decimal comma, a string index that is no number, and
  // index 9 in a table of one entry. D1 must still read as 2.
  ReadRows(
      "<row><c r=\"A1\" t=\"n\"><v>1,5</v></c><c r=\"B1\" t=\"s\"><v>x</v></c>"
      "<c r=\"C1\" t=\"s\"><v>9</v></c><c r=\"D1\"><v>2</v></c></row>");
  EXPECT_NE(Log().find("Error reading cell A1: Failure to convert \"1,5\" to number."), std::string::npos)
      << Log();
  EXPECT_NE(Log().find("Error reading cell B1: Failure to extract SST index from value \"x\""),
            std::string::npos);
  EXPECT_NE(Log().find("C1"), std::string::npos);
  EXPECT_EQ(Sheet().ReadAsNumberAt(0, 3), 2);
}

TEST_F(OoxmlCellsTest, CellsWithoutReferencesFollowTheirRow) {
  ReadRows(
      "<row r=\"2\"><c r=\"B2\"><v>1</v></c><c><v>2</v></c></row>"
      "<row r=\"5\"><c><v>3</v></c></row><row><c><v>4</v></c></row>");
  // The cell after B2 has no reference and takes the next column, C2, which is row 1, column 2
  // counted from 0.
  EXPECT_EQ(Sheet().ReadAsNumberAt(1, 2), 2);
  // The row's own number places its cells, and the next row without a number follows it.
  EXPECT_EQ(Sheet().ReadAsNumberAt(4, 0), 3);
  EXPECT_EQ(Sheet().ReadAsNumberAt(5, 0), 4);
}

// Inline strings of runs, with and without the part's own prefix and the cell's reference.
TEST_F(OoxmlCellsTest, InlineRichStringsInEveryForm) {
  // The four cases combine an element prefix or none with a cell reference or none; all must give
  // the same text and an empty log.
  const struct {
    const char* Prefix;
    const char* Ref;
  } cases[] = {{"", ""}, {"", " r=\"A1\""}, {"x:", ""}, {"x:", " r=\"A1\""}};
  for (const auto& c : cases) {
    const std::string p = c.Prefix;
    // With a prefix the namespace is bound to x and every element name carries it; without one it
    // is the default namespace.
    const std::string ns = p.empty() ? "xmlns" : "xmlns:x";
    TXlsxFixture fixture;
    fixture.Sheets = {{"Sheet1", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + p + "worksheet " + ns +
                                     "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><" + p +
                                     "sheetData><" + p + "row><" + p + "c" + c.Ref + " t=\"inlineStr\"><" +
                                     p + "is><" + p + "r><" + p + "t>\xF0\x9F\x98\x9C</" + p + "t></" + p +
                                     "r><" + p + "r><" + p + "rPr><" + p + "b/></" + p + "rPr><" + p +
                                     "t>more text</" + p + "t></" + p + "r></" + p + "is></" + p + "c></" +
                                     p + "row></" + p + "sheetData></" + p + "worksheet>"}};
    Read(fixture.Zip());
    // The texts of both runs are joined, and the bold run properties add nothing to them. The
    // first run is one character of four UTF-8 bytes. The escape ends at the m because that is no
    // hex digit; a text starting with a to f would be swallowed by it.
    EXPECT_EQ(Sheet().ReadAsTextAt(0, 0), "\xF0\x9F\x98\x9Cmore text") << c.Prefix << c.Ref;
    EXPECT_EQ(Log(), "") << c.Prefix << c.Ref;
  }
}

TEST_F(OoxmlCellsTest, DatesFollowTheCellFormatAndTheDateSystem) {
  // Both cells hold plain numbers, and their styles alone make them dates: A1 has the date format,
  // B1 the elapsed-time format. Serial 45292 is 1 January 2024, and 1.5 stands for 36 hours.
  const std::string rows =
      "<row><c r=\"A1\" s=\"1\"><v>45292</v></c><c r=\"B1\" s=\"2\"><v>1.5</v></c></row>";
  ReadRows(rows);
  EXPECT_EQ(Cell(0, 0)->ContentType, cctDateTime);
  EXPECT_DOUBLE_EQ(Cell(0, 0)->DateTimeValue, EncodeDate(2024, 1, 1));
  EXPECT_DOUBLE_EQ(Cell(0, 1)->DateTimeValue, 1.5);

  // The 1904 date system starts 1462 days later, so the same serial 45292 must come out as 45292 +
  // 1462 = 46754. The elapsed time is a duration, not a point in time, and stays 1.5.
  ReadRows(rows, {boReadFormulas}, "<workbookPr date1904=\"true\"/>");
  EXPECT_DOUBLE_EQ(Cell(0, 0)->DateTimeValue, EncodeDate(2024, 1, 1) + 1462);
  EXPECT_DOUBLE_EQ(Cell(0, 1)->DateTimeValue, 1.5);
}

TEST_F(OoxmlCellsTest, SharedFormulasMoveWithTheirCells) {
  // B1 and C1 define shared formulas 0 and 1; the cells below name only the index. The relative A1
  // moves down with the cell, giving A2 and A3, while $A$1 stays. D3 names index 5, which no cell
  // defines, so that is logged.
  ReadRows(
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1+1</f>"
      "<v>2</v></c><c r=\"C1\"><f t=\"shared\" ref=\"C1:C3\" si=\"1\">$A$1+1</f><v>2</v></c></row>"
      "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>7</v></c><c r=\"C2\"><f t=\"shared\" "
      "si=\"1\"/></c></row>"
      "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/></c><c r=\"C3\"><f t=\"shared\" si=\"1\"/></c>"
      "<c r=\"D3\"><f t=\"shared\" si=\"5\"/><v>1</v></c></row>");
  EXPECT_EQ(Sheet().ReadFormula(Cell(0, 1)), "A1+1");
  EXPECT_EQ(Sheet().ReadFormula(Cell(1, 1)), "A2+1");
  EXPECT_EQ(Sheet().ReadFormula(Cell(2, 1)), "A3+1");
  for (uint32_t r = 0; r < 3; ++r) EXPECT_EQ(Sheet().ReadFormula(Cell(r, 2)), "$A$1+1");
  // The cached value stays beside the formula.
  EXPECT_EQ(Cell(1, 1)->NumberValue, 7);
  EXPECT_NE(Log().find("shared formula 5"), std::string::npos);
}

TEST_F(OoxmlCellsTest, WithoutFormulaReadingCellsKeepTheirValues) {
  // The empty option set turns formula reading off: the cell keeps the stored 2 and has no
  // formula.
  ReadRows("<row><c r=\"A1\"><f>1+1</f><v>2</v></c></row>", {});
  EXPECT_FALSE(HasFormula(Cell(0, 0)));
  EXPECT_EQ(Cell(0, 0)->NumberValue, 2);
}

TEST_F(OoxmlCellsTest, RowRecordsOnlyForRowsThatDiffer) {
  // Row 1 has nothing but its number and gets no record. A height with customHeight gives a custom
  // record, a hidden row gets one for its flag, and a height without customHeight gives a record
  // that still counts as automatic.
  ReadRows(
      "<row r=\"1\"/><row r=\"2\" ht=\"30\" customHeight=\"1\"/><row r=\"3\" hidden=\"1\"/>"
      "<row r=\"4\" ht=\"20\"/>");
  EXPECT_EQ(Sheet().FindRow(0), nullptr);
  ASSERT_NE(Sheet().FindRow(1), nullptr);
  EXPECT_EQ(Sheet().FindRow(1)->RowHeightType, rhtCustom);
  // The tolerance leaves room for the height being converted between units.
  EXPECT_NEAR(Sheet().GetRowHeight(1, suPoints), 30, 1e-4);
  ASSERT_NE(Sheet().FindRow(2), nullptr);
  EXPECT_TRUE(Sheet().FindRow(2)->Options.Contains(croHidden));
  ASSERT_NE(Sheet().FindRow(3), nullptr);
  EXPECT_EQ(Sheet().FindRow(3)->RowHeightType, rhtAuto);
}

TEST_F(OoxmlCellsTest, CellsBeyondTheSheetAreNotRead) {
  // Row 1048577 and column XFE are each one past the last, 1048576 and XFD. Both cells are
  // dropped, but the reader goes on: A1 comes after them in the XML and must still be read.
  ReadRows(
      "<row r=\"1048577\"><c><v>1</v></c></row><row r=\"1\"><c r=\"XFE1\"><v>2</v></c><c "
      "r=\"A1\"><v>3</v></c></row>");
  EXPECT_EQ(Sheet().GetCellCount(), 1u);
  EXPECT_EQ(Sheet().ReadAsNumberAt(0, 0), 3);
  EXPECT_NE(Log().find("were not read"), std::string::npos);
}

// References of ten digits or more are as far out as any other beyond the
// sheet; style indexes of that size fall back to the default format.
TEST_F(OoxmlCellsTest, HugeReferencesAndStyleIndexes) {
  // The numbers are chosen to wrap in 32 bits: 4294967297 is 2^32 + 1 and would turn into row 1,
  // and style 4294967296 would turn into 0 and pass for the default format without a word.
  ReadRows(
      "<row r=\"4294967297\"><c><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"A4294967297\"><v>2</v></c><c r=\"B2\" s=\"4294967296\"><v>3</v></c>"
      "<c r=\"C2\" s=\"99999999999\"><v>4</v></c></row>");
  EXPECT_EQ(Sheet().GetCellCount(), 2u);
  EXPECT_EQ(Sheet().ReadAsNumberAt(1, 1), 3);
  EXPECT_EQ(Sheet().ReadAsNumberAt(1, 2), 4);
  EXPECT_EQ(Sheet().FindCell(1, 1)->FormatIndex, 0);
  // The log is compared whole. Both style indexes are cut to 2147483647, the largest signed 32-bit
  // value, so B2 and C2 share one message; the 4 is the number of cell formats in the styles
  // above.
  EXPECT_EQ(Log(),
            "Cells beyond row 1048576 or column XFD of sheet \"Sheet1\" were not read.\n"
            "The file refers to the cell format 2147483647, but its styles define 4; the default format is "
            "used instead.");
}

// Indexes beyond the styles' lists are reported once per kind.
TEST_F(OoxmlTest, StyleIndexesBeyondTheirListsFallBackOncePerKind) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"S", SheetDataXml("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c>"
                                       "<c r=\"B1\" s=\"2\"><v>2</v></c></row>")}};
  // Formats 1 and 2 each refer to a number format, font, fill and border that the styles lack,
  // with different indexes, so that a second report of any kind would show up in the log.
  fixture.Parts["xl/styles.xml"] =
      "<styleSheet " + kMainNs +
      "><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<cellXfs count=\"3\"><xf numFmtId=\"0\"/>"
      "<xf numFmtId=\"500\" fontId=\"7\" fillId=\"9\" borderId=\"4294967296\" applyNumberFormat=\"1\" "
      "applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\"/>"
      "<xf numFmtId=\"501\" fontId=\"8\" fillId=\"10\" borderId=\"5\" applyNumberFormat=\"1\" "
      "applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\"/></cellXfs></styleSheet>";
  Read(fixture.Zip());
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 1), "2");
  // Only the indexes of the first broken format appear: 500, 7, 9 and the border, whose 4294967296
  // is cut to 2147483647. Nothing is said of 501, 8, 10 and 5.
  EXPECT_EQ(
      Log(),
      "The styles refer to the number format 500, which they do not define; the default is used instead.\n"
      "The styles refer to the font 7, which they do not define; the default is used instead.\n"
      "The styles refer to the fill 9, which they do not define; the default is used instead.\n"
      "The styles refer to the border 2147483647, which they do not define; the default is used instead.");
}

TEST_F(OoxmlCellsTest, MergedRangesAndHyperlinks) {
  TXlsxFixture fixture;
  // Two of the ranges reach the last cell of the sheet. Handling them cell by cell would create
  // billions of cells, so the checks below look at which cells were made as well as at the links.
  fixture.Sheets = {
      {"S", SheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                     "<row r=\"100\"><c r=\"C100\"><v>1</v></c></row></sheetData>"
                     "<mergeCells count=\"2\"><mergeCell ref=\"A1:B2\"/><mergeCell "
                     "ref=\"C100:XFD1048576\"/></mergeCells>"
                     "<hyperlinks><hyperlink ref=\"A1:B2\" location=\"Sheet2!A1\"/>"
                     "<hyperlink ref=\"D4\" r:id=\"rId1\" tooltip=\"tip\"/>"
                     "<hyperlink ref=\"A5:XFD1048576\" r:id=\"rId1\" location=\"x\"/></hyperlinks>")}};
  // The links with an r:id find their address through this relationship part; the first link has a
  // location only and needs none.
  fixture.Parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "hyperlink\" Target=\"http://example.com/\" TargetMode=\"External\"/></Relationships>";
  Read(fixture.Zip());
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(Sheet().FindMergedRange(Sheet().FindCell(0, 0), r1, c1, r2, c2));
  EXPECT_EQ(r2, 1u);
  EXPECT_EQ(c2, 1u);
  // The merge over the rest of the sheet marks the cell that exists and makes no others.
  EXPECT_TRUE(TsWorksheet::IsMerged(Sheet().FindCell(99, 2)));
  // The small range is linked in full: all four cells exist afterwards though the file has only
  // A1, and a location without an address becomes a target starting with #.
  for (uint32_t r = 0; r < 2; ++r)
    for (uint32_t c = 0; c < 2; ++c)
      EXPECT_EQ(Sheet().ReadHyperlink(Sheet().FindCell(r, c)).Target, "#Sheet2!A1");
  const TsHyperlink link = Sheet().ReadHyperlink(Sheet().FindCell(3, 3));
  EXPECT_EQ(link.Target, "http://example.com/");
  EXPECT_EQ(link.Tooltip, "tip");
  // A link where the file has no cell is one on an empty cell: its target is
  // no text that a save would write into it.
  EXPECT_EQ(Sheet().FindCell(3, 3)->ContentType, cctEmpty);
  EXPECT_EQ(Sheet().FindCell(1, 1)->ContentType, cctEmpty);
  // The huge range links its first cell and the cell that exists, nothing in between.
  EXPECT_EQ(Sheet().ReadHyperlink(Sheet().FindCell(99, 2)).Target, "http://example.com/#x");
  // Four cells of A1:B2, D4, and from the huge range A5 and C100 make seven.
  EXPECT_EQ(Sheet().Hyperlinks().Count(), 7);
  EXPECT_LE(Sheet().GetCellCount(), 10u);
}

// The plain shapes of cells are read by a path of their own: the same rows,
// each cell given an attribute that path leaves to the tokenizer, must read
// the same, and every reference must place its cell where the general
// reference parser puts it (the next cell's reference is compared, not parsed).
TEST_F(OoxmlCellsTest, PlainCellsReadAsTheTokenizedOnes) {
  // The rows mix plain cells with forms that a shortcut could get wrong: missing references, $
  // signs, lower case, a leading zero in the row number, a character reference inside a number,
  // and values at both ends of the range of a double. The last row lies beyond the sheet.
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c><v>2</v></c><c r=\"D1\" t=\"n\"><v>-0</v></c>"
      "<c r=\"$E$1\"><v>1E5</v></c><c r=\"f1\"><v> 7</v></c><c r=\"G01\"><v>0.1</v></c>"
      "<c r=\"H1\"><v>123456789012345678</v></c><c r=\"I1\"><v>1&#46;25</v></c>"
      "<c r=\"J1\"><v>4.9E-324</v></c><c r=\"K1\"><v>1.7976931348623157E308</v></c>"
      "<c r=\"L1\"><v>0.142857142857143</v></c><c r=\"M1\"><v>-12345.6789</v></c></row>"
      "<row r=\"2\"><c r=\"Z2\" t=\"s\"><v>0</v></c><c r=\"AA2\" t=\"str\"><v>a&amp;b</v></c>"
      "<c r=\"AB2\" t=\"b\"><v>1</v></c><c r=\"ZZ2\" t=\"e\"><v>#N/A</v></c>"
      "<c r=\"AAA2\" s=\"1\"><v>45000</v></c><c r=\"AAB2\"><f>A1*2</f><v>3</v></c>"
      "<c r=\"XFC2\" t=\"str\"><f>\"x\"&amp;\"y\"</f><v>xy</v></c><c r=\"XFD2\"/></row>"
      "<row><c><v>5</v></c><c r=\"B3\" s=\"2\"><v>1.25</v></c><c r=\"C2\"><v>6</v></c></row>"
      "<row r=\"10\"><c r=\"A10\"><v>1&#13;</v></c><c r=\"C10\"><v>8</v></c><c><v>9</v></c></row>"
      "<row r=\"1048576\"><c r=\"A1048576\"><v>10</v></c></row>"
      "<row r=\"1048577\"><c r=\"A1048577\"><v>11</v></c></row>";
  std::string tokenized = rows;
  // Puts the attribute straight after each "<c", so that <c r="A1"> becomes <c cm="1" r="A1">. No
  // other element in these rows starts with those two characters. Stepping on by 3 keeps the
  // search from finding the same tag again.
  for (size_t at = 0; (at = tokenized.find("<c", at)) != std::string::npos; at += 3)
    tokenized.insert(at + 2, " cm=\"1\"");
  TXlsxFixture fixture;
  fixture.Sheets = {{"Plain", SheetDataXml(rows)}, {"Tokenized", SheetDataXml(tokenized)}};
  fixture.Parts["xl/styles.xml"] = kStyles;
  fixture.Parts["xl/sharedStrings.xml"] = "<sst " + kMainNs + "><si><t>shared</t></si></sst>";
  Read(fixture.Zip());
  TsWorksheet& plain = Sheet(0);
  TsWorksheet& tokenizedSheet = Sheet(1);
  // With equal counts, finding every plain cell in the other sheet is enough to show that the
  // other sheet has no extra ones.
  ASSERT_EQ(plain.GetCellCount(), tokenizedSheet.GetCellCount());
  for (const TCell* cell : plain.Cells().GetEnumerator()) {
    const std::string where = GetCellString(cell->Row, cell->Col);
    const TCell* other = tokenizedSheet.FindCell(cell->Row, cell->Col);
    ASSERT_NE(other, nullptr) << where;
    EXPECT_EQ(cell->ContentType, other->ContentType) << where;
    EXPECT_EQ(cell->FormatIndex, other->FormatIndex) << where;
    EXPECT_EQ(plain.ReadAsText(cell), tokenizedSheet.ReadAsText(other)) << where;
    EXPECT_EQ(plain.ReadFormula(cell), tokenizedSheet.ReadFormula(other)) << where;
    // Compares the bits, because == would take -0 for 0 and a tolerance would hide a last digit
    // rounded differently.
    if (cell->ContentType == cctNumber)
      EXPECT_EQ(std::memcmp(&cell->NumberValue, &other->NumberValue, sizeof(double)), 0) << where;
  }
  // Where the references put the cells, and values that a slip of either path would change.
  const struct {
    // C2 stands in the XML inside the third row, but its own reference wins and places it in row
    // 2. D10 has no reference and follows C10.
    const char* Ref;
    const char* Text;
  } placed[] = {{"B1", "2"},    {"$E$1", "100000"}, {"f1", "7"},       {"G01", "0.1"}, {"I1", "1.25"},
                {"AA2", "a&b"}, {"XFD2", ""},       {"A3", "5"},       {"B3", "1.25"}, {"C2", "6"},
                {"C10", "8"},   {"D10", "9"},       {"A1048576", "10"}};
  for (const auto& p : placed) {
    uint32_t row = 0, col = 0;
    ASSERT_TRUE(ParseCellString(p.Ref, row, col)) << p.Ref;
    const TCell* cell = plain.FindCell(row, col);
    ASSERT_NE(cell, nullptr) << p.Ref;
    // Cells with another format show formatted text, not the bare number: B3 has the elapsed-time
    // style, so its 1.25 is not what the text says.
    if (cell->FormatIndex == 0) EXPECT_EQ(plain.ReadAsText(cell), p.Text) << p.Ref;
  }
  // Column 3 is D1, whose "-0" must keep its sign.
  EXPECT_TRUE(std::signbit(plain.FindCell(0, 3)->NumberValue));
  // H1 has 18 digits, more than a double can hold, so the reader must round it to the same double
  // as the compiler does.
  EXPECT_EQ(plain.FindCell(0, 7)->NumberValue, 123456789012345678.0);
  EXPECT_EQ(plain.FindCell(0, 9)->NumberValue, 4.9E-324);
  EXPECT_EQ(plain.FindCell(0, 12)->NumberValue, -12345.6789);
  // Column 16382 is XFC, the last but one, as XFD is 16383 counted from 0.
  EXPECT_EQ(plain.ReadFormula(plain.FindCell(1, 16382)), "\"x\"&\"y\"");
  // Counted from 0 the last row is 1048575, so this is the row just outside the sheet.
  EXPECT_EQ(plain.FindCell(1048576, 0), nullptr);
  EXPECT_NE(Log().find(CellsBeyondSheetMessage("Plain")), std::string::npos) << Log();
}

// The part may arrive in pieces of any size; a token cut at a piece's end
// must come out as if the part had come whole.
TEST_F(OoxmlCellsTest, PiecesOfAnySizeReadTheSame) {
  // The part packs in constructs that a cut could split: entities, a comment, a CDATA section,
  // prefixed names, single quotes, spaces around the equals sign and self-closing elements.
  const std::string part = SheetXml(
      "<sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr><dimension ref=\"A1:C2\"/>"
      "<sheetData><row r=\"1\" ht=\"20\" customHeight=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a &amp; "
      "b</t></is></c>"
      "<c r=\"B1\"><f>A2*2</f><v>4</v></c><!-- note --><c r=\"C1\" t=\"str\"><v><![CDATA[x<y]]></v></c></row>"
      "<x:row r=\"2\"><x:c r=\"A2\"><x:v>2</x:v></x:c><c r='B2' t = \"str\"><v>single</v></c>"
      "<c r=\"C2\" t=\"str\"><f>\"&lt;\"&amp;A2</f><v>&lt;2</v></c><c r=\"D2\"/><c><v>7</v></c></x:row>"
      "</sheetData>"
      "<mergeCells><mergeCell ref=\"A2:B2\"/></mergeCells>");
  // Size 1 cuts every token at every byte, and the last size delivers the part whole, as the case
  // to compare with.
  for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, part.size()}) {
    // Each size gets a new workbook and reader, so nothing left over from one run can hide a loss
    // in the next.
    TsWorkbook book;
    book.SetOptions({boReadFormulas});
    TsSpreadOOXMLReader reader(&book);
    TSheetData data;
    data.Worksheet = book.AddWorksheet("S");
    // The sheet reader is driven directly here, so the test itself puts the workbook in the
    // reading state and back to idle before it checks the cells.
    book.SetIOState(iosReading);
    {
      // The inner block ends the reader's life before the state changes and the sheet is examined.
      TsOOXMLSheetDataReader cells(reader, data, data.Worksheet);
      // The last piece is cut to what remains: 100 bytes in pieces of 64 go out as 64 and 36.
      for (size_t pos = 0; pos < part.size(); pos += piece)
        cells.WriteBuffer(part.data() + pos, static_cast<int64_t>(std::min(piece, part.size() - pos)));
      // Comes after the last piece, when no more input can complete a token.
      cells.Finish();
    }
    book.SetIOState(iosIdle);
    const TsWorksheet& sheet = *data.Worksheet;
    EXPECT_EQ(sheet.ReadAsTextAt(0, 0), "a & b") << piece;
    EXPECT_EQ(sheet.ReadFormula(sheet.FindCell(0, 1)), "A2*2") << piece;
    EXPECT_EQ(sheet.ReadAsTextAt(0, 2), "x<y") << piece;
    EXPECT_EQ(sheet.ReadAsNumberAt(1, 0), 2) << piece;
    EXPECT_EQ(sheet.ReadAsTextAt(1, 1), "single") << piece;
    EXPECT_EQ(sheet.ReadFormula(sheet.FindCell(1, 2)), "\"<\"&A2") << piece;
    EXPECT_EQ(sheet.ReadAsTextAt(1, 2), "<2") << piece;
    // D2 has neither value nor style but must exist, and the cell after it, without a reference,
    // goes to column 4, E2.
    EXPECT_NE(sheet.FindCell(1, 3), nullptr) << piece;
    EXPECT_EQ(sheet.ReadAsNumberAt(1, 4), 7) << piece;
    // The file writes FFFF0000 as alpha, red, green, blue; the model drops the alpha and keeps red
    // in the lowest byte.
    EXPECT_EQ(sheet.TabColor(), 0x0000FFu) << piece;
    EXPECT_TRUE(TsWorksheet::IsMerged(sheet.FindCell(1, 0))) << piece;
    // Row 1 has a record because of its custom height.
    EXPECT_NE(sheet.FindRow(0), nullptr) << piece;
  }
}

}  // namespace
}  // namespace celvane::testing
