/*
 * Feeds small table fragments to the ODS reader and checks the cells, columns, rows and messages
 * of the workbook that comes back. One table goes through the fixture's ReadTable; several are
 * wrapped by ContentXML and Package and go through Read. The sheet pointers come from the returned
 * book, which has to stay alive until the last check. Much of the XML turns on repeat counts: how
 * far they move the position, and when copies are stored, shared or dropped. Indexes count from
 * zero, rows in messages from one.
 */
#include "runtime/FloatText.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

class OdsReaderRows : public testing::OdsTest {};

// The widths differ, 25.4 mm against 50 mm, and only co2 has a page break, so a check can tell
// which style a column got. Wrapping in ce1 is the mark by which the tests see that a cell, column
// or row took this style.
const char* const kColumnStyles =
    "<style:style style:name=\"co1\" style:family=\"table-column\"><style:table-column-properties "
    "style:column-width=\"25.4mm\"/></style:style>"
    "<style:style style:name=\"co2\" style:family=\"table-column\"><style:table-column-properties "
    "style:column-width=\"50mm\" fo:break-before=\"page\"/></style:style>"
    "<style:style style:name=\"ro1\" style:family=\"table-row\"><style:table-row-properties "
    "style:row-height=\"10mm\" style:use-optimal-row-height=\"false\"/></style:style>"
    "<style:style style:name=\"ce1\" style:family=\"table-cell\"><style:table-cell-properties "
    "fo:wrap-option=\"wrap\"/></style:style>";

// The value stands in the attribute only, with no text:p child, so a number read back comes from
// office:value. AAttributes has to begin with a space.
std::string Cell(double AValue, const std::string& AAttributes = "") {
  return "<table:table-cell office:value-type=\"float\" office:value=\"" + FloatToStr(AValue) + "\"" +
         AAttributes + "/>";
}

TEST_F(OdsReaderRows, ColumnsGiveWidthsHiddenColumnsAndPageBreaks) {
  // The four elements cover columns 0 to 2, 3 to 4, 5, and 6 to 1023: 3 + 2 + 1 + 1018 = 1024. In
  // the row, five empty cells after the 1 put the 2 in column 6.
  auto book = ReadTable(
      "<table:table-column table:style-name=\"co2\" table:number-columns-repeated=\"3\" "
      "table:default-cell-style-name=\"ce1\"/>"
      "<table:table-column table:style-name=\"unknown\" table:number-columns-repeated=\"2\"/>"
      "<table:table-column table:style-name=\"co1\" table:visibility=\"collapse\"/>"
      "<table:table-column table:style-name=\"co2\" table:number-columns-repeated=\"1018\"/>"
      "<table:table-row>" +
          Cell(1) + "<table:table-cell table:number-columns-repeated=\"5\"/>" + Cell(2) +
          "</table:table-row>",
      kColumnStyles);
  TsWorksheet* sheet = book->GetFirstWorksheet();
  for (uint32_t c : {0u, 1u, 2u}) {
    EXPECT_NEAR(sheet->GetColWidth(c, suMillimeters), 50, 1e-3) << c;
    EXPECT_TRUE(sheet->IsPageBreakCol(c)) << c;
  }
  // The unknown style moved the counter by two; the hidden column is the sixth.
  EXPECT_NEAR(sheet->GetColWidth(3, suMillimeters), 25.4, 1e-3);
  EXPECT_TRUE(sheet->ColHidden(5));
  EXPECT_FALSE(sheet->ColHidden(6));
  // Widths right of the data are kept.
  EXPECT_NEAR(sheet->GetColWidth(200, suMillimeters), 50, 1e-3);
  EXPECT_EQ(sheet->ReadAsNumberAt(0, 6), 2);
  // A cell takes its column's default style; empty cells need no record, the column has the format.
  const auto wraps = [&](int32_t AFormat) {
    return book->GetPointerToCellFormat(AFormat)->UsedFormattingFields.Contains(uffWordWrap);
  };
  EXPECT_TRUE(wraps(sheet->FindCell(0, 0)->FormatIndex));
  EXPECT_EQ(sheet->FindCell(0, 1), nullptr);
  EXPECT_TRUE(wraps(sheet->GetColFormatIndex(1)));
  // Column 3 names no default cell style, and the format of the columns before it must not carry
  // over.
  EXPECT_FALSE(wraps(sheet->GetColFormatIndex(3)));
}

TEST_F(OdsReaderRows, RepeatedRowsAndCellsRepeatTheirValues) {
  auto book =
      ReadTable("<table:table-row table:style-name=\"ro1\" table:number-rows-repeated=\"5\">" + Cell(7) +
                    "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"string\">"
                    "<text:p>x</text:p></table:table-cell></table:table-row>"
                    "<table:table-row>" +
                    Cell(8) + "</table:table-row>",
                kColumnStyles);
  TsWorksheet* sheet = book->GetFirstWorksheet();
  for (uint32_t r = 0; r < 5; ++r) {
    EXPECT_EQ(sheet->ReadAsNumberAt(r, 0), 7) << r;
    EXPECT_EQ(sheet->ReadAsTextAt(r, 2), "x") << r;
    EXPECT_NEAR(sheet->GetRowHeight(r, suMillimeters), 10, 1e-3) << r;
  }
  EXPECT_EQ(sheet->ReadAsNumberAt(5, 0), 8);
  // Five rows of three cells make 15, and the single 8 makes 16.
  EXPECT_EQ(sheet->GetCellCount(), 16u);
}

// A repeated text costs one text for all its copies, across and down.
TEST_F(OdsReaderRows, RepeatedTextsShareOneText) {
  const std::string text(2000, 'y');
  auto book = ReadTable(
      "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell "
      "table:number-columns-repeated=\"4\" "
      "office:value-type=\"string\"><text:p>" +
      text + "</text:p></table:table-cell></table:table-row>");
  TsWorksheet* sheet = book->GetFirstWorksheet();
  ASSERT_EQ(sheet->GetCellCount(), 12u);
  // The comparison is of addresses, not characters: copies with a buffer of their own would hold
  // equal text and still fail.
  const char* first = sheet->FindCell(0, 0)->Text().View().data();
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t c = 0; c < 4; ++c) {
      EXPECT_EQ(sheet->FindCell(r, c)->Text().View().data(), first) << r << "," << c;
      EXPECT_EQ(sheet->ReadAsTextAt(r, c), text);
    }
}

// Rows of default cells repeated a thousand times and more after the data are
// the filling office suites write to the last row: they are dropped. A row
// with values or styles is kept to the sheet's last row.
TEST_F(OdsReaderRows, TrailingRowsOfDefaultCellsAreDroppedAndRowsWithContentKept) {
  // Format puts the repeat into %d. The cells reach over the full width of 1024 columns, so the
  // style covers the row to its end.
  const std::string styled =
      "<table:table-row table:number-rows-repeated=\"%d\"><table:table-cell "
      "table:style-name=\"ce1\" table:number-columns-repeated=\"1024\"/></table:table-row>";
  // The row style gives these rows a height, yet their cells are default ones; a height alone does
  // not keep them.
  const std::string plain =
      "<table:table-row table:style-name=\"ro1\" table:number-rows-repeated=\"1000000\"><table:table-cell "
      "table:number-columns-repeated=\"1024\"/></table:table-row>";
  auto dropped = ReadTable("<table:table-row>" + Cell(1) + "</table:table-row>" + plain, kColumnStyles);
  EXPECT_EQ(dropped->GetFirstWorksheet()->GetLastRowIndex(true), 0u);
  EXPECT_EQ(dropped->GetErrorMsg(), "");
  // Default rows would be dropped from 1000 repeats on, so this count shows that the style decides
  // and not the number.
  for (const int repeat : {1000, 5000}) {
    auto kept = ReadTable("<table:table-row>" + Cell(1) + "</table:table-row>" + Format(styled, repeat),
                          kColumnStyles);
    // The value is in row 0 and the copies fill rows 1 to repeat, so 1000 copies end at index
    // 1000.
    EXPECT_EQ(kept->GetFirstWorksheet()->GetLastRowIndex(true), static_cast<uint32_t>(repeat)) << repeat;
    // A row of one style to the end of the row is the row's format.
    for (const uint32_t r : {1u, static_cast<uint32_t>(repeat)}) {
      const TRow* row = kept->GetFirstWorksheet()->FindRow(r);
      ASSERT_NE(row, nullptr) << repeat << " " << r;
      EXPECT_TRUE(kept->GetPointerToCellFormat(row->FormatIndex)->UsedFormattingFields.Contains(uffWordWrap));
    }
  }
}

// A row of values repeated to the last row is kept there; the copies of a
// workbook stop at the read's budget of repetitions, which the log names.
TEST_F(OdsReaderRows, TrailingValuesAreRepeatedToTheLastRowWithinTheBudget) {
  // In sheet A the 2 fills rows 1 to 1048000, and the default rows after it ask for more rows than
  // are left up to 1048576. Sheet B then asks for 3000 rows of two cells, when the copies in A
  // have used up nearly the whole budget.
  const std::string tables =
      "<table:table table:name=\"A\"><table:table-row>" + Cell(1) +
      "</table:table-row><table:table-row table:number-rows-repeated=\"1048000\">" + Cell(2) +
      "</table:table-row><table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
      "table:number-columns-repeated=\"1024\"/></table:table-row></table:table>"
      "<table:table table:name=\"B\"><table:table-row table:number-rows-repeated=\"3000\">" +
      Cell(3) + Cell(4) + "</table:table-row></table:table>";
  auto book = Read(Package(ContentXML(tables)));
  TsWorksheet* a = book->GetWorksheetByIndex(0);
  EXPECT_EQ(a->ReadAsNumberAt(1, 0), 2);
  EXPECT_EQ(a->ReadAsNumberAt(1048000, 0), 2);
  EXPECT_EQ(a->GetLastRowIndex(true), 1048000u);
  EXPECT_EQ(a->GetCellCount(), 1048001u);
  // What is left of the budget fills rows 2 to 289 of sheet B.
  TsWorksheet* b = book->GetWorksheetByIndex(1);
  // Index 288 is row 289. The 288 rows copied after B's first hold 576 cells, which with the
  // 1047999 copies in A make 1048575; the next row would need two more.
  EXPECT_EQ(b->ReadAsNumberAt(288, 1), 4);
  EXPECT_EQ(b->FindCell(289, 0), nullptr);
  EXPECT_NE(
      book->GetErrorMsg().find("Sheet \"B\" repeats more cells than can be kept; the repetitions from row "
                               "290 on have been dropped."),
      std::string::npos)
      << book->GetErrorMsg();
}

// Default rows before the data differ from those after it: they store no cells but still move the
// row counter, here by 1048570.
TEST_F(OdsReaderRows, CellsUpToTheLastRowOfTheFormatAreRead) {
  // Rows 1048570 to 1048575 hold the repeated value; the row after them is beyond the sheet.
  auto book = ReadTable(
      "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell/></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"10\">" +
      Cell(7) + "</table:table-row><table:table-row>" + Cell(8) + "</table:table-row>");
  TsWorksheet* sheet = book->GetFirstWorksheet();
  EXPECT_EQ(sheet->ReadAsNumberAt(1048570, 0), 7);
  EXPECT_EQ(sheet->ReadAsNumberAt(1048575, 0), 7);
  EXPECT_EQ(sheet->GetLastRowIndex(true), 1048575u);
  // The repeat would end at 1048570 + 10 = 1048580; four of the ten rows lie beyond the sheet,
  // which leaves six cells.
  EXPECT_EQ(sheet->GetCellCount(), 6u);
  EXPECT_NE(book->GetErrorMsg().find("Rows beyond row 1048576 of sheet \"Sheet1\""), std::string::npos);
}

TEST_F(OdsReaderRows, OneHeightOverAMillionRowsIsTheDefaultHeightNotAMillionRecords) {
  auto book = ReadTable(
      "<table:table-row table:style-name=\"ro1\" table:number-rows-repeated=\"1000000\">"
      "<table:table-cell/></table:table-row><table:table-row table:style-name=\"ro1\">" +
          Cell(1) + "</table:table-row>",
      kColumnStyles);
  TsWorksheet* sheet = book->GetFirstWorksheet();
  for (uint32_t r : {0u, 500000u, 1000000u})
    EXPECT_NEAR(sheet->GetRowHeight(r, suMillimeters), 10, 1e-3) << r;
  EXPECT_EQ(sheet->ReadAsNumberAt(1000000, 0), 1);
  // A million rows show 10 mm, so fewer than ten records prove that the height comes from the
  // sheet's default and not from the rows.
  EXPECT_LT(sheet->Rows().Count(), 10);
}

TEST_F(OdsReaderRows, HeaderRowsAndColumnsArePrintTitlesOfTheirTableOnly) {
  // A plain column comes first, so the repeat of two makes columns 1 and 2 the titles. The header
  // rows are rows 0 and 1, and the 3 follows them in row 2.
  const std::string headers =
      "<table:table-column/><table:table-header-columns><table:table-column "
      "table:number-columns-repeated=\"2\"/>"
      "</table:table-header-columns><table:table-header-rows><table:table-row>" +
      Cell(1) + "</table:table-row><table:table-row>" + Cell(2) +
      "</table:table-row></table:table-header-rows>"
      "<table:table-row>" +
      Cell(3) + "</table:table-row>";
  auto book = Read(Package(ContentXML("<table:table table:name=\"A\">" + headers +
                                      "</table:table><table:table table:name=\"B\"><table:table-row>" +
                                      Cell(4) + "</table:table-row></table:table>")));
  const TsPageLayout& a = book->GetWorksheetByIndex(0)->PageLayout();
  EXPECT_EQ(a.RepeatedRows().FirstIndex, 0u);
  EXPECT_EQ(a.RepeatedRows().LastIndex, 1u);
  EXPECT_EQ(a.RepeatedCols().FirstIndex, 1u);
  EXPECT_EQ(a.RepeatedCols().LastIndex, 2u);
  EXPECT_EQ(book->GetWorksheetByIndex(0)->ReadAsNumberAt(2, 0), 3);
  // B has no header elements, so these checks fail if the titles of A are carried over into the
  // next table.
  EXPECT_FALSE(book->GetWorksheetByIndex(1)->PageLayout().HasRepeatedRows());
  EXPECT_FALSE(book->GetWorksheetByIndex(1)->PageLayout().HasRepeatedCols());
}

TEST_F(OdsReaderRows, GroupedRowsAndColumnsAreRead) {
  // The rows lie at three depths: 1 in the outer group, 2 in a group inside it, 3 outside both.
  // They are numbered in document order, as if the groups were not there.
  auto book = ReadTable(
      "<table:table-column-group><table:table-column table:style-name=\"co2\"/></table:table-column-group>"
      "<table:table-row-group><table:table-row>" +
          Cell(1) +
          "</table:table-row><table:table-row-group>"
          "<table:table-row>" +
          Cell(2) +
          "</table:table-row></table:table-row-group></table:table-row-group>"
          "<table:table-row>" +
          Cell(3) + "</table:table-row>",
      kColumnStyles);
  TsWorksheet* sheet = book->GetFirstWorksheet();
  EXPECT_EQ(sheet->ReadAsNumberAt(1, 0), 2);
  EXPECT_EQ(sheet->ReadAsNumberAt(2, 0), 3);
  EXPECT_NEAR(sheet->GetColWidth(0, suMillimeters), 50, 1e-3);
}

// 4294967297 is 2^32 + 1 and would become 1 in 32 bits; 99999999999999999999 does not fit into 64
// bits either. Such counts have to be cut to the sheet instead of wrapping.
TEST_F(OdsReaderRows, HostileRepeatCountsStayWithinTheSheet) {
  auto book = ReadTable(
      "<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"4294967297\"/>"
      "<table:table-row table:number-rows-repeated=\"3\">"
      "<table:table-cell table:number-columns-repeated=\"-5\"/>" +
          Cell(1) +
          "<table:table-cell office:value-type=\"float\" office:value=\"2\" "
          "table:number-columns-repeated=\"4294967297\" table:number-rows-spanned=\"4294967297\"/>"
          "</table:table-row><table:table-row table:number-rows-repeated=\"99999999999999999999\">"
          "<table:table-cell/></table:table-row><table:table-row>" +
          Cell(5) + "</table:table-row>",
      kColumnStyles);
  TsWorksheet* sheet = book->GetFirstWorksheet();
  // The column repeat does not wrap round to one column: the last column has the style's width.
  EXPECT_NEAR(sheet->GetColWidth(1023, suMillimeters), 25.4, 1e-3);
  EXPECT_EQ(sheet->GetLastRowIndex(true), 2u);
  EXPECT_EQ(sheet->GetLastColIndex(true), 1023u);
  // A count of -5 stands for one cell: the empty cell takes column 0 and the 1 lands in column 1.
  EXPECT_EQ(sheet->ReadAsNumberAt(2, 1), 1);
  EXPECT_EQ(sheet->ReadAsNumberAt(2, 1023), 2);
  // Column 0 is empty in each row; the 1 and the copies of the 2 fill columns 1 to 1023, so there
  // are 3 * 1023 = 3069 cells.
  EXPECT_EQ(sheet->GetCellCount(), 3u * 1023);
  // The row after the hostile one lies beyond the last row.
  EXPECT_NE(book->GetErrorMsg().find("have been dropped"), std::string::npos);
}

}  // namespace
}  // namespace celvane
