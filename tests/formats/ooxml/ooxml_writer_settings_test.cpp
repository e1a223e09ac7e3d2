/*
 * Checks the sheet and workbook settings the xlsx writer puts out: views, columns, protection,
 * links, page setup and defined names. SheetPart writes a book and extracts one sheet's XML, and
 * Between cuts a single element from it for exact comparison. Since SheetPart writes anew on every
 * call, a test can change a setting and look again at the same book. Protections and names are
 * also read back, into the fixture's book, and compared with what was set.
 */
#include <gtest/gtest.h>

#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {
namespace {

// AIndex counts from 1 like the part names, so index 2 is the book's second sheet.
std::string SheetPart(TsWorkbook& ABook, int32_t AIndex = 1) {
  return ZipEntry(WriteXlsx(ABook), "xl/worksheets/sheet" + std::to_string(AIndex) + ".xml");
}

// Returns the text from AStart to the end of AEnd, both included. With "x<a>1</a>y" and the marks
// "<a>" and "</a>", from is 1, to is 5, and the 5 + 4 - 1 = 8 characters "<a>1</a>" result.
// Without AStart the result is empty; without AEnd it runs to the end of the text.
std::string Between(const std::string& AText, const std::string& AStart, const std::string& AEnd) {
  const size_t from = AText.find(AStart);
  if (from == std::string::npos) return "";
  const size_t to = AText.find(AEnd, from);
  return AText.substr(from, to == std::string::npos ? std::string::npos : to + AEnd.size() - from);
}

TEST_F(OoxmlTest, SheetViewsOfFrozenPanesZoomAndOptions) {
  TsWorkbook book;
  TsWorksheet* active = book.AddWorksheet("A");
  TsWorksheet* sheet = book.AddWorksheet("B");
  // Changes two options and keeps the others: headers go off, frozen panes come on.
  sheet->SetOptions((sheet->Options() - TsSheetOptions{soShowHeaders}) + TsSheetOptions{soHasFrozenPanes});
  sheet->SetFrozenRows(2);
  sheet->SetZoomFactor(1.5);
  (void)active;
  // The zoom factor is already 1.5, but no zoomScale appears until boWriteZoomFactor is set below.
  // Two frozen rows make A3 the first cell of the scrolling pane.
  EXPECT_EQ(Between(SheetPart(book, 2), "<sheetViews>", "</sheetViews>"),
            "<sheetViews><sheetView workbookViewId=\"0\" showRowColHeaders=\"0\"><pane ySplit=\"2\" "
            "topLeftCell=\"A3\" "
            "activePane=\"bottomLeft\" state=\"frozen\" /><selection pane=\"bottomLeft\" activeCell=\"A1\" "
            "sqref=\"A1\" /></sheetView></sheetViews>");

  book.SetOptions({boWriteZoomFactor});
  // With a frozen column added the view has four panes: the scrolling one starts at B3, and the
  // top right and bottom left panes get selections at B1 and A3.
  sheet->SetFrozenCols(1);
  const std::string both = Between(SheetPart(book, 2), "<sheetViews>", "</sheetViews>");
  EXPECT_NE(both.find("zoomScale=\"150\""), std::string::npos) << both;
  EXPECT_NE(both.find("<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" activePane=\"bottomRight\""),
            std::string::npos);
  EXPECT_NE(
      both.find(
          "<selection pane=\"topRight\" activeCell=\"B1\" sqref=\"B1\" /><selection pane=\"bottomLeft\" "
          "activeCell=\"A3\" sqref=\"A3\" />"),
      std::string::npos);
  // No sheet was selected, so the first one is marked as the active tab.
  EXPECT_NE(SheetPart(book, 1).find("tabSelected=\"1\""), std::string::npos);
}

// Only the columns that have a record get an element; widths count the widest
// digit of the default font (10-pt Arial, 1139/2048 em).
TEST_F(OoxmlTest, ColumnsWithARecordGetAnElement) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  // A cell in column E does not count as a column record, so no col element is expected for it.
  sheet->WriteNumber(0, 4, 1);
  // Width of one digit in millimetres: 10 * 1139 / 2048 is about 5.56 points, or 1.96 mm. Twenty
  // digits thus come out as width 20.0000.
  const double digit = 10 * 1139.0 / 2048 * 25.4 / 72;
  sheet->WriteColWidth(1, static_cast<float>(20 * digit), suMillimeters);
  // Hiding gives column C a record without a width of its own; its element shows the default of
  // 12.5.
  sheet->HideCol(2);
  sheet->WriteDefaultColWidth(static_cast<float>(12.5 * digit), suMillimeters);
  const std::string part = SheetPart(book);
  EXPECT_NE(part.find("<sheetFormatPr baseColWidth=\"12\" defaultColWidth=\"12.5000\""), std::string::npos)
      << part;
  const std::string cols = Between(part, "<cols>", "</cols>");
  EXPECT_EQ(cols,
            "<cols><col min=\"2\" max=\"2\" width=\"20.0000\" customWidth=\"1\" />"
            "<col min=\"3\" max=\"3\" width=\"12.5000\" hidden=\"1\" /></cols>");
}

// Attributes are written where they differ from the file format's defaults. With everything
// protected the format and insert attributes are left out and the two select attributes appear;
// with nothing protected it is the reverse, with "0" for what is allowed.
TEST_F(OoxmlTest, SheetProtectionAttributes) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  TsWorksheetProtections all;
  for (int i = spFormatCells; i <= spSelectUnlockedCells; ++i)
    all.Include(static_cast<TsWorksheetProtection>(i));
  sheet->SetProtection(all);
  sheet->Protect(true);
  EXPECT_EQ(Between(SheetPart(book), "<sheetProtection", "/>"),
            "<sheetProtection sheet=\"1\" scenarios=\"1\" objects=\"1\" selectLockedCells=\"1\" "
            "selectUnlockedCells=\"1\" />");
  sheet->SetProtection({});
  // The stored hash goes out unchanged as the password attribute.
  sheet->CryptoInfo() = {"ABCD", caExcel, "", 0};
  EXPECT_EQ(
      Between(SheetPart(book), "<sheetProtection", "/>"),
      "<sheetProtection sheet=\"1\" scenarios=\"1\" password=\"ABCD\" deleteColumns=\"0\" deleteRows=\"0\" "
      "formatCells=\"0\" formatColumns=\"0\" formatRows=\"0\" insertColumns=\"0\" insertHyperlinks=\"0\" "
      "insertRows=\"0\" sort=\"0\" />");
}

// Each protection alone, and all but it, reads back as written: the reader and
// the writer take the attributes from one table.
TEST_F(OoxmlTest, EverySheetProtectionReadsBackAsWritten) {
  TsWorksheetProtections all;
  for (int i = spFormatCells; i <= spSelectUnlockedCells; ++i)
    all.Include(static_cast<TsWorksheetProtection>(i));
  for (int i = spFormatCells; i <= spSelectUnlockedCells; ++i) {
    const auto member = static_cast<TsWorksheetProtection>(i);
    // A single protection shows an attribute read under a wrong name, and the set without it shows
    // one whose meaning is turned round.
    for (const TsWorksheetProtections& protection :
         {TsWorksheetProtections{member}, all - TsWorksheetProtections{member}}) {
      TsWorkbook book;
      TsWorksheet* sheet = book.AddWorksheet("S");
      // spCells is part of the set in every round and is expected back with the others.
      sheet->SetProtection(protection + TsWorksheetProtections{spCells});
      sheet->Protect(true);
      Read(Write(book));
      EXPECT_EQ(Sheet().Protection(), protection + TsWorksheetProtections{spCells}) << i;
    }
  }
}

// Tells links inside the workbook from external ones. The former need just a location, the latter
// a relationship, and a bookmark after "#" goes into the location in both cases.
TEST_F(OoxmlTest, HyperlinksAndTheirRelationships) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  // Takes no relationship id, which is why the link in A2 has rId1.
  sheet->WriteHyperlinkAt(0, 0, "#Other!A1");
  sheet->WriteHyperlinkAt(1, 0, "http://example.com/", "a \"tip\"");
  sheet->WriteText(sheet->GetCell(1, 0), "http://example.com/");
  // Split at "#": the path becomes a file address with forward slashes and %20 for the blank, and
  // the rest becomes the location.
  sheet->WriteHyperlinkAt(2, 0, "C:\\My Files\\book.xlsx#Sheet1!B2");
  sheet->WriteHyperlinkAt(3, 0, "https://example.com/?q=50%25&s=<a>");
  const std::string zip = Write(book);
  const std::string links =
      Between(ZipEntry(zip, "xl/worksheets/sheet1.xml"), "<hyperlinks>", "</hyperlinks>");
  EXPECT_NE(links.find("<hyperlink ref=\"A1\" location=\"Other!A1\""), std::string::npos) << links;
  EXPECT_NE(links.find("<hyperlink ref=\"A2\" r:id=\"rId1\" tooltip=\"a &quot;tip&quot;\" />"),
            std::string::npos);
  EXPECT_NE(links.find("<hyperlink ref=\"A3\" r:id=\"rId2\" location=\"Sheet1!B2\""), std::string::npos);
  const std::string rels = ZipEntry(zip, "xl/worksheets/_rels/sheet1.xml.rels");
  EXPECT_NE(rels.find("Id=\"rId1\" Target=\"http://example.com/\" TargetMode=\"External\""),
            std::string::npos);
  // A relationship target is escaped only as XML needs: its "%" escapes stay as they are.
  EXPECT_NE(rels.find("Id=\"rId2\" Target=\"file:///C:/My%20Files/book.xlsx\""), std::string::npos) << rels;
  EXPECT_NE(rels.find("Id=\"rId3\" Target=\"https://example.com/?q=50%25&amp;s=&lt;a&gt;\""),
            std::string::npos)
      << rels;
}

// Sets lengths in millimetres and expects the file's units: inches for margins and a paper number
// for the page size.
TEST_F(OoxmlTest, PageSetupMarginsHeadersAndBreaks) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  TsPageLayout& layout = sheet->PageLayout();
  // 297 by 210 mm is A4 on its side; it still has to be found as paper size 9.
  layout.SetPageWidth(297);
  layout.SetPageHeight(210);
  // Runs through the six margin setters by member pointer; 25.4 mm is 1 inch, so all six
  // attributes read "1".
  for (auto setter :
       {&TsPageLayout::SetLeftMargin, &TsPageLayout::SetRightMargin, &TsPageLayout::SetTopMargin,
        &TsPageLayout::SetBottomMargin, &TsPageLayout::SetHeaderMargin, &TsPageLayout::SetFooterMargin})
    (layout.*setter)(25.4);
  // Shows up twice, as the fitToPage flag in sheetPr and as fitToWidth in pageSetup.
  layout.SetFitWidthToPages(1);
  // Different odd and even pages make the writer add the even header and footer even though they
  // are empty.
  layout.SetOptions(layout.Options() + TsPrintOptions{poDifferentOddEven, poPrintGridLines});
  layout.SetHeaders(1, "&CTitle & more");
  sheet->SetTabColor(0x00FF00);
  // Row 9 counted from zero is the tenth row, and the break stands above it, so the id equals the
  // nine rows before the break.
  sheet->AddPageBreakToRow(9);
  const std::string xml = SheetPart(book);
  EXPECT_NE(xml.find("<sheetPr><tabColor rgb=\"FF00FF00\" /><pageSetUpPr fitToPage=\"1\" /></sheetPr>"),
            std::string::npos);
  EXPECT_NE(
      xml.find("<pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"1\" footer=\"1\" />"),
      std::string::npos);
  EXPECT_NE(xml.find("<pageSetup paperSize=\"9\" fitToWidth=\"1\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<printOptions gridLines=\"1\" />"), std::string::npos);
  EXPECT_NE(xml.find("<headerFooter differentOddEven=\"1\"><oddHeader>&amp;CTitle &amp; more</oddHeader>"
                     "<evenHeader></evenHeader><evenFooter></evenFooter></headerFooter>"),
            std::string::npos)
      << xml;
  EXPECT_NE(
      xml.find("<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"9\" max=\"16383\" man=\"1\" />"),
      std::string::npos);
  // No known paper matches 100 by 210 mm, so the attribute is omitted.
  layout.SetPageWidth(100);
  EXPECT_EQ(SheetPart(book).find("paperSize"), std::string::npos);
}

// Follows defined names, print ranges and repeated rows and columns into the workbook part and
// back. The sheet name O'Brien has an apostrophe, which is doubled inside quotes for the formula
// and then escaped for XML.
TEST_F(OoxmlTest, NamesPrintRangesAndTitlesOfTheWorkbookPart) {
  TsWorkbook book;
  book.AddWorksheet("A");
  book.AddWorksheet("B");
  TsWorksheet* third = book.AddWorksheet("O'Brien");
  // Arguments after the name are first and last sheet, then first row, first column, last row and
  // last column: rows 0 to 4 and columns 0 to 1 give $A$1:$B$5.
  third->DefinedNames().Add("Local", 2, 2, 0, 0, 4, 1);
  // Competes with the print ranges added below. One print area may be written, and it must be the
  // one made from those ranges, $A$1:$D$20 and $F$1:$F$1.
  third->DefinedNames().Add("_xlnm.Print_Area", 2, 2, 0, 0, 1, 1);
  book.DefinedNames().Add("Total", 0, 0, 1, 1);
  third->PageLayout().AddPrintRange(0, 0, 19, 3);
  third->PageLayout().AddPrintRange(0, 5, 0, 5);
  third->PageLayout().SetRepeatedRows(0, 1);
  // UINT32_MAX stands for no last column, so column A alone is repeated.
  third->PageLayout().SetRepeatedCols(0, UINT32_MAX);
  book.SelectSheet(third);
  const std::string zip = Write(book);
  const std::string workbook = ZipEntry(zip, "xl/workbook.xml");
  EXPECT_NE(workbook.find("<definedName name=\"Total\">A!$B$2</definedName>"), std::string::npos) << workbook;
  EXPECT_NE(
      workbook.find("<definedName name=\"Local\" localSheetId=\"2\">&apos;O&apos;&apos;Brien&apos;!$A$1:$B$5"
                    "</definedName>"),
      std::string::npos);
  EXPECT_EQ(CountOf(workbook, "_xlnm.Print_Area"), 1u);
  EXPECT_NE(workbook.find("localSheetId=\"2\">&apos;O&apos;&apos;Brien&apos;!$A$1:$D$20,&apos;O&apos;&apos;"
                          "Brien&apos;!$F$1:$F$1"
                          "</definedName>"),
            std::string::npos)
      << workbook;
  // The repeated columns come before the repeated rows in the print titles.
  EXPECT_NE(workbook.find("!$A:$A,&apos;O&apos;&apos;Brien&apos;!$1:$2</definedName>"), std::string::npos);
  EXPECT_NE(workbook.find("activeTab=\"2\""), std::string::npos);

  Read(zip);
  EXPECT_EQ(Sheet(2).PageLayout().NumPrintRanges(), 2);
  EXPECT_EQ(Sheet(2).PageLayout().GetPrintRange(0).Row2, 19u);
  EXPECT_TRUE(Sheet(2).PageLayout().HasRepeatedRows());
  ASSERT_TRUE(Sheet(2).DefinedNames().Exists("Local"));
  // The indices come back counted from zero, just as they were passed to Add.
  const TsCellRange3d& local = Sheet(2).DefinedNames().GetItem(0)->Range;
  EXPECT_EQ((std::array{local.Sheet1, local.Sheet2}), (std::array{2, 2}));
  EXPECT_EQ((std::array{local.Row2, local.Col2}), (std::array{4u, 1u}));
}

}  // namespace
}  // namespace celvane::testing
