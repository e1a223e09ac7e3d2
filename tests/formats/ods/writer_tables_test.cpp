/*
 * These tests build small workbooks, save them as OpenDocument spreadsheets and check how columns,
 * rows and cells are folded into repeated elements in the content XML. TableShape reduces a table
 * to its child elements and repeat counts, and other checks search the XML for literal fragments,
 * so attribute order and spacing are part of what is tested. Several tests also read the saved
 * package back to show that the folded form still yields the same cells, widths and formats. Each
 * test makes its own workbook.
 */
#include <pugixml.hpp>

#include "model/dozUtils.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

class OdsWriterTables : public testing::OdsTest {
 protected:
  // The children of the first table, each as its element name and repeat count.
  static std::vector<std::string> TableShape(const std::string& AContent) {
    // A failed parse is recorded but does not stop the helper. In pugixml a missing child is a
    // null node whose own children are empty, so the chain below then gives an empty shape instead
    // of a crash.
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(AContent.c_str()));
    const pugi::xml_node table = doc.child("office:document-content")
                                     .child("office:body")
                                     .child("office:spreadsheet")
                                     .child("table:table");
    std::vector<std::string> shape;
    // Only direct children are listed. A header block therefore shows as one entry without the
    // rows or columns inside it, and a test that cares about those must search the XML as well.
    for (pugi::xml_node node : table.children()) {
      std::string s = node.name();
      // A missing attribute converts to false, so an element without a repeat count keeps its bare
      // name. With a count of 998 the entry reads "table:table-row x998".
      if (const auto r = node.attribute("table:number-rows-repeated")) s += " x" + std::string(r.value());
      if (const auto c = node.attribute("table:number-columns-repeated")) s += " x" + std::string(c.value());
      shape.push_back(s);
    }
    return shape;
  }
};

// Rows 0 and 999 hold a cell each, which leaves 999 - 0 - 1 = 998 empty rows between them. One
// used column and 1023 further ones make up the 1024 columns.
TEST_F(OdsWriterTables, EmptyRowsBetweenCellsAreOneRepeatedRow) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteNumber(999, 0, 2);
  // The columns after the last used one follow in the sheet's default width.
  const std::vector<std::string> expected = {"table:table-column", "table:table-column x1023",
                                             "table:table-row", "table:table-row x998", "table:table-row"};
  EXPECT_EQ(TableShape(Content(book)), expected);
}

// A block of one long text is one cell repeated in one row repeated, and
// reads back cell for cell; a cell of its own ends the runs.
TEST_F(OdsWriterTables, EqualNeighbouringCellsAndRowsAreRepeats) {
  // The text is long so that unfolded output would be unmistakable: 200 x 200 cells of 10000
  // characters are 400 million characters, while the size check below allows fewer than 200000.
  const std::string text(10000, 'x');
  const TsCellText shared = TsCellText::Shared(text);
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  for (uint32_t r = 0; r < 200; ++r)
    for (uint32_t c = 0; c < 200; ++c) sheet->WriteText(sheet->GetCell(r, c), shared);
  // The two numbers set row 100 apart from its neighbours, and the formula does the same for row
  // 199. The rows then fall into 0 to 99 (100 rows), row 100, 101 to 198 (98 rows) and row 199.
  sheet->WriteNumber(100, 7, 1);
  sheet->WriteNumber(100, 8, 1);
  sheet->WriteFormulaAt(199, 0, "=1+1");
  const std::string package = Write(book);
  const std::string content = Part(package, "content.xml");
  EXPECT_LT(content.size(), 20 * text.size());
  const std::vector<std::string> shape = TableShape(content);
  // Four row entries follow the two entries in front of them. The check has to be an ASSERT
  // because the next lines index into the vector.
  ASSERT_EQ(shape.size(), 6u);
  EXPECT_EQ(shape[2], "table:table-row x100");
  EXPECT_EQ(shape[4], "table:table-row x98");
  auto back = Read(package);
  const TsWorksheet& read = *back->GetWorksheetByIndex(0);
  EXPECT_EQ(read.GetCellCount(), 200u * 200u);
  // The samples sit at the edges of the runs, where a wrong count would show first: the last cell
  // of rows 0 to 99, the cells on both sides of the numbers in row 100, the last cell of rows 101
  // to 198 and the one beside the formula.
  for (const auto& [row, col] :
       {std::pair{0u, 0u}, {99u, 199u}, {100u, 6u}, {100u, 9u}, {198u, 199u}, {199u, 1u}})
    EXPECT_EQ(read.ReadAsTextAt(row, col), text) << row << "/" << col;
  EXPECT_EQ(read.ReadAsNumberAt(100, 7), 1);
  EXPECT_EQ(read.ReadAsNumberAt(100, 8), 1);
  EXPECT_FALSE(read.ReadFormula(read.FindCell(199, 0)).empty());
}

// Only column 9 has data, but columns 0 to 9 look the same, so the first save folds all ten into
// one element, the empty ones included.
TEST_F(OdsWriterTables, LikeColumnsAreOneRepeatedColumnAndHeaderColumnsABlockOfTheirOwn) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  sheet->WriteNumber(0, 9, 1);
  EXPECT_NE(
      Content(book).find("<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"10\" "
                         "table:default-cell-style-name=\"Default\" />"),
      std::string::npos);

  // Header columns 1 to 2 and hidden column 5 cut the ten columns into runs: 0, then 1 to 2 inside
  // the header block, 3 to 4, 5 collapsed, and 6 to 9. Their counts 1 + 2 + 2 + 1 + 4 add up to
  // the same ten.
  sheet->PageLayout().SetRepeatedCols(1, 2);
  sheet->HideCol(5);
  const std::string content = Content(book);
  // The tag is split around the place of the repeat attribute. A single column leaves that
  // attribute out, so its tag is the two halves joined directly.
  const std::string co = "<table:table-column table:style-name=\"co1\"";
  const std::string rest = " table:default-cell-style-name=\"Default\"";
  EXPECT_NE(content.find(co + rest + " /><table:table-header-columns>" + co +
                         " table:number-columns-repeated=\"2\"" + rest + " /></table:table-header-columns>" +
                         co + " table:number-columns-repeated=\"2\"" + rest + " />" + co + rest +
                         " table:visibility=\"collapse\" />" + co + " table:number-columns-repeated=\"4\"" +
                         rest + " />"),
            std::string::npos);
}

// Rows 1 to 8 are empty and alike, yet header rows 3 and 4 split them into 2 before the block, 2
// inside it and 4 after it. TableShape shows the block as a bare name, so the second search checks
// the repeat count inside it.
TEST_F(OdsWriterTables, HeaderRowsAreABlockThatNoRunCrosses) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteNumber(9, 0, 1);
  sheet->PageLayout().SetRepeatedRows(3, 4);
  const std::vector<std::string> expected = {
      "table:table-column",      "table:table-column x1023", "table:table-row", "table:table-row x2",
      "table:table-header-rows", "table:table-row x4",       "table:table-row"};
  EXPECT_EQ(TableShape(Content(book)), expected);
  EXPECT_NE(Content(book).find("<table:table-header-rows><table:table-row table:style-name=\"ro1\" "
                               "table:number-rows-repeated=\"2\">"),
            std::string::npos);
}

// Row 0 has one cell and is filled up with 1023 empty ones; row 1 has no cell of its own and
// becomes a single run of all 1024 columns in its format.
TEST_F(OdsWriterTables, FormattedRowsAndColumnsReachTheEndOfTheSheet) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  sheet->WriteNumber(0, 0, 1);
  TsCellFormat bold;
  InitFormatRecord(bold);
  // One field set apart from the initialised record is enough for this test. The style name is
  // built from the index AddCellFormat returns, so index 1 would be looked for as "ce1".
  bold.UsedFormattingFields.Include(uffWordWrap);
  const int32_t format = book.AddCellFormat(bold);
  sheet->WriteRowFormatIndex(1, format);
  std::string content = Content(book);
  // Every row is padded to the last column the format allows.
  EXPECT_NE(content.find("<table:table-cell table:number-columns-repeated=\"1023\" /></table:table-row>"),
            std::string::npos);
  // A formatted row is one run of its style, which a reader takes for the row's format.
  EXPECT_NE(content.find("<table:table-cell table:style-name=\"ce" + std::to_string(format) +
                         "\" table:number-columns-repeated=\"1024\" /></table:table-row>"),
            std::string::npos);
}

// The columns after the last one of its own width keep the sheet's default
// width, also when a formatted row makes the table reach the last column.
TEST_F(OdsWriterTables, ColumnsAfterTheLastSizedOneHaveTheDefaultWidth) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  // All three widths differ, so columns 0 and 1 cannot fold with each other or with the rest. The
  // remaining 1024 - 2 = 1022 columns form one run.
  sheet->WriteDefaultColWidth(17, suMillimeters);
  sheet->WriteColWidth(0, 20, suMillimeters);
  sheet->WriteColWidth(1, 40, suMillimeters);
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteNumber(0, 1, 2);
  TsCellFormat wrap;
  InitFormatRecord(wrap);
  wrap.UsedFormattingFields.Include(uffWordWrap);
  // This row has a format but no cells, and it is what carries the table out to its last column.
  sheet->WriteRowFormatIndex(2, book.AddCellFormat(wrap));
  const std::string content = Content(book);
  const std::vector<std::string> columns = {"table:table-column", "table:table-column",
                                            "table:table-column x1022"};
  std::vector<std::string> shape = TableShape(content);
  // Cuts off the entries after the columns. Were there fewer than three, resize would add empty
  // strings and the comparison would fail without reading out of range.
  shape.resize(3);
  EXPECT_EQ(shape, columns);
  EXPECT_NE(
      content.find("<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"1022\""),
      std::string::npos)
      << content;
  auto back = Read(Write(book));
  const TsWorksheet* read = back->GetFirstWorksheet();
  EXPECT_NEAR(read->GetColWidth(0, suMillimeters), 20, 0.01);
  EXPECT_NEAR(read->GetColWidth(1, suMillimeters), 40, 0.01);
  // These columns all lie inside the repeated run: its first two and one far along it, so the
  // width must reach every sampled column and not just the first.
  for (const uint32_t col : {2u, 3u, 500u})
    EXPECT_NEAR(read->GetColWidth(col, suMillimeters), 17, 0.01) << col;
}

// Hidden columns from the data to the end of an .xlsx sheet, far past the
// last column of the format, formatted or not, are one repeated element.
TEST_F(OdsWriterTables, EqualColumnsPastTheFormatsLastColumnAreOneRepeatedColumn) {
  // Both passes hide the same columns; only the second gives them a format too. The expected runs
  // are identical, and only the default cell style differs.
  for (const bool formatted : {false, true}) {
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("Sheet1");
    TsCellFormat wrap;
    InitFormatRecord(wrap);
    wrap.UsedFormattingFields.Include(uffWordWrap);
    // Added in both passes, because row 3 uses the format even when the columns do not.
    const int32_t format = book.AddCellFormat(wrap);
    for (uint32_t col = 6; col < 16384; ++col) {
      if (formatted) sheet->WriteColFormatIndex(col, format);
      sheet->HideCol(col);
    }
    sheet->WriteRowFormatIndex(3, format);
    for (uint32_t col = 0; col < 6; ++col) sheet->WriteNumber(0, col, col);
    const std::string content = Content(book);
    std::vector<std::string> columns;
    // rfind with position 0 is a prefix test, so entries with a repeat count behind the name are
    // kept as well.
    for (const std::string& element : TableShape(content))
      if (element.rfind("table:table-column", 0) == 0) columns.push_back(element);
    // The hidden run covers columns 6 to 16383, which is 16384 - 6 = 16378. No filler to column
    // 1024 follows, since the columns already go past it.
    const std::vector<std::string> expected = {"table:table-column x6", "table:table-column x16378"};
    EXPECT_EQ(columns, expected) << formatted;
    const std::string style = formatted ? "ce" + std::to_string(format) : std::string("Default");
    EXPECT_NE(content.find("table:number-columns-repeated=\"16378\" table:default-cell-style-name=\"" +
                           style + "\" table:visibility=\"collapse\" />"),
              std::string::npos)
        << formatted;
  }
}

// A formatted column is its cells' default style: no formatted blank cells in its rows and no row
// to the end of the sheet; a cell of the default look in it names the default style.
TEST_F(OdsWriterTables, AFormattedColumnIsTheDefaultStyleOfItsCells) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  TsCellFormat wrap;
  InitFormatRecord(wrap);
  wrap.UsedFormattingFields.Include(uffWordWrap);
  const int32_t format = book.AddCellFormat(wrap);
  const std::string ce = "ce" + std::to_string(format);
  sheet->WriteColFormatIndex(1, format);
  sheet->WriteColFormatIndex(2, format);
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteNumber(5, 1, 2);
  // Puts the cell back to format 0 inside a formatted column. The writer must name the default
  // style on it, or a reader would give it the column's format.
  sheet->WriteNumber(6, 1, 3)->FormatIndex = 0;
  const std::string content = Content(book);
  EXPECT_NE(content.find("<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"2\" "
                         "table:default-cell-style-name=\"" +
                         ce + "\" />"),
            std::string::npos)
      << content;
  EXPECT_EQ(content.find("table:number-rows-repeated=\"1048575\""), std::string::npos);
  // The closing " />" right after the style name limits the search to an empty formatted cell.
  EXPECT_EQ(content.find("<table:table-cell table:style-name=\"" + ce + "\" />"), std::string::npos);
  EXPECT_NE(content.find("office:value=\"3\" table:style-name=\"Default\""), std::string::npos) << content;

  auto back = Read(Write(book));
  const TsWorksheet* read = back->GetFirstWorksheet();
  // Just the three written cells come back, so the column formats did not turn into blank cells.
  EXPECT_EQ(read->GetCellCount(), 3u);
  for (const uint32_t col : {1u, 2u}) {
    const int32_t f = read->GetColFormatIndex(col);
    // Stops the test before an index of 0 or less is used to look up a format.
    ASSERT_GT(f, 0) << col;
    EXPECT_TRUE(back->GetPointerToCellFormat(f)->UsedFormattingFields.Contains(uffWordWrap)) << col;
  }
  EXPECT_EQ(read->GetColFormatIndex(3), 0);
  EXPECT_TRUE(back->GetPointerToCellFormat(read->FindCell(5, 1)->FormatIndex)
                  ->UsedFormattingFields.Contains(uffWordWrap));
  // The explicit default style survives the round trip and is not replaced by the format of column
  // 1.
  EXPECT_EQ(read->FindCell(6, 1)->FormatIndex, 0);
}

// The table's start tag carries its protection and print ranges; its one list of names holds the
// print area first, which our reader leaves out of the names.
TEST_F(OdsWriterTables, ProtectionPrintRangesAndNamesOfATable) {
  TsWorkbook book;
  // The space in the name makes the writer quote it in addresses, and the quotes appear as &apos;
  // inside the attributes.
  TsWorksheet* sheet = book.AddWorksheet("My Sheet");
  sheet->WriteNumber(0, 0, 1);
  sheet->Protect(true);
  // The bounds are zero-based and inclusive: rows 0 to 19 and columns 0 to 3 come out as A1:D20.
  sheet->PageLayout().AddPrintRange(0, 0, 19, 3);
  sheet->DefinedNames().Add("Local", 0, 0, 2, 2);
  const std::string content = Content(book);
  EXPECT_NE(
      content.find("<table:table table:name=\"My Sheet\" table:style-name=\"ta1\" table:protected=\"true\" "
                   "table:print-ranges=\"$&apos;My Sheet&apos;.A1:$&apos;My Sheet&apos;.D20\">"
                   "<loext:table-protection loext:select-unprotected-cells=\"true\" "
                   "loext:select-protected-cells=\"true\"/>"),
      std::string::npos)
      << content;
  EXPECT_NE(content.find("<table:named-expressions><table:named-expression table:name=\"_xlnm.Print_Area\" "
                         "table:base-cell-address=\"$&apos;My Sheet&apos;.$A$1\" "
                         "table:expression=\"[$&apos;My Sheet&apos;.$A$1:$D$20]\" />"
                         "<table:named-range table:name=\"Local\" "
                         "table:cell-range-address=\"$&apos;My Sheet&apos;.$C$3\" "
                         "table:base-cell-address=\"$&apos;My Sheet&apos;.$C$3\" />"),
            std::string::npos)
      << content;

  auto back = Read(Write(book));
  const TsWorksheet* read = back->GetFirstWorksheet();
  EXPECT_TRUE(read->IsProtected());
  ASSERT_EQ(read->PageLayout().NumPrintRanges(), 1);
  EXPECT_EQ(read->PageLayout().GetPrintRange(0).Row2, 19u);
  // Two names are in the saved list but only "Local" is counted here; the print area comes back
  // through the page layout checked above.
  ASSERT_EQ(read->DefinedNames().Count(), 1);
  EXPECT_EQ(read->DefinedNames().GetItem(0)->Name, "Local");
}

// A1:B1 is merged, so the 5 in B1 is written as an empty covered cell. C1 is a run of one empty
// cell and still carries a repeat count of 1, unlike single rows and columns, which leave the
// count out.
TEST_F(OdsWriterTables, CoveredCellsOfAMergeAndRunsOfOneEmptyCell) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  sheet->WriteText(0, 0, "base");
  sheet->WriteNumber(0, 1, 5);
  sheet->WriteNumber(0, 3, 6);
  sheet->MergeCells(0, 0, 0, 1);
  const std::string content = Content(book);
  EXPECT_NE(
      content.find("table:number-columns-spanned=\"2\" table:number-rows-spanned=\"1\"><text:p>base</text:p>"
                   "</table:table-cell><table:covered-table-cell /><table:table-cell "
                   "table:number-columns-repeated=\"1\" /><table:table-cell office:value-type=\"float\" "
                   "office:value=\"6\""),
      std::string::npos);
}

// Style number 1 belongs to the default size, so the first column width and the first row height
// that differ from it get "co2" and "ro2".
TEST_F(OdsWriterTables, RowAndColumnSizesAreStylesOfTheirOwn) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteColWidth(0, 30, suMillimeters);
  sheet->WriteRowHeight(0, 10, suMillimeters);
  sheet->WriteNumber(1, 0, 1);
  sheet->HideRow(1);
  // The default height of 15 pt with every digit it needs: a picture far down
  // the sheet is placed over many of them.
  sheet->WriteNumber(2, 0, 1);
  const std::string content = Content(book);
  // 15 pt x 25.4 / 72 gives 5.29166666666667 mm.
  EXPECT_NE(content.find("style:row-height=\"5.29166666666667mm\""), std::string::npos) << content;
  EXPECT_NE(
      content.find(
          "<style:style style:name=\"co2\" style:family=\"table-column\"><style:table-column-properties "
          "style:column-width=\"30mm\" fo:break-before=\"auto\"/></style:style>"),
      std::string::npos);
  EXPECT_NE(
      content.find("<style:style style:name=\"ro2\" style:family=\"table-row\"><style:table-row-properties "
                   "style:row-height=\"10mm\" style:use-optimal-row-height=\"false\" "
                   "fo:break-before=\"auto\"/></style:style>"),
      std::string::npos);
  EXPECT_NE(content.find("<table:table-column table:style-name=\"co2\""), std::string::npos);
  EXPECT_NE(content.find("<table:table-row table:style-name=\"ro2\">"), std::string::npos);
  // The hidden row keeps its cell; it is only marked as collapsed in its start tag.
  EXPECT_NE(content.find("table:visibility=\"collapse\"><table:table-cell office:value-type=\"float\""),
            std::string::npos);
}

// Two virtual rows of three columns make six calls, so a writer that asked again while comparing
// rows would raise the count.
TEST_F(OdsWriterTables, VirtualModeAsksForEveryCellOnce) {
  TsWorkbook book;
  book.SetOptions({boVirtualMode});
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  sheet->SetVirtualRowCount(2);
  sheet->SetVirtualColCount(3);
  int asked = 0;
  sheet->OnWriteCellData = [&](TsWorksheet*, uint32_t ARow, uint32_t ACol, TVariant& AValue, PCell&) {
    ++asked;
    // Columns 0 and 1 leave the value unset and are folded into one empty run of two. Column 2
    // gives 0 in row 0 and 10 in row 1, and the fragment below is row 1.
    if (ACol == 2) AValue = TVariant(static_cast<double>(ARow * 10));
  };
  const std::string content = Content(book);
  EXPECT_EQ(asked, 6);
  EXPECT_NE(
      content.find("<table:table-row table:style-name=\"ro1\"><table:table-cell "
                   "table:number-columns-repeated=\"2\" /><table:table-cell office:value-type=\"float\" "
                   "office:value=\"10\""),
      std::string::npos);
}

}  // namespace
}  // namespace celvane
