/*
 * Each test fills a TsWorkbook, saves it as an xlsx package and compares parts of the zip with
 * literal XML. ZipEntry gives the text of one part, and CountOf tells how often a piece occurs.
 * The pieces are exact text, so the order of attributes and the blank before "/>" count as much as
 * the values. Two tests also read the package back and check the cells through Sheet(). The macro
 * test saves to files instead, because there the result depends on the file name.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <vector>

#include "model/dozUtils.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/support/ScratchDir.h"

namespace celvane::testing {
namespace {

TEST_F(OoxmlTest, EmptyWorkbookGivesTheFixedPartsInOrder) {
  TsWorkbook book;
  book.AddWorksheet("Sheet1");
  const std::string zip = Write(book);
  const std::vector<std::string> expected = {
      "[Content_Types].xml", "_rels/.rels",       "xl/_rels/workbook.xml.rels", "xl/workbook.xml",
      "xl/styles.xml",       "docProps/core.xml", "xl/worksheets/sheet1.xml"};
  // The whole list is compared, so an extra part, a lost one or a changed order fails. There is no
  // xl/sharedStrings.xml because the workbook has no text cell.
  EXPECT_EQ(ZipNames(zip), expected);
  // Only parts the package holds are declared.
  EXPECT_EQ(ZipEntry(zip, "[Content_Types].xml").find("/xl/sharedStrings.xml"), std::string::npos);
  const std::string rels = ZipEntry(zip, "xl/_rels/workbook.xml.rels");
  // Relationship ids go to the sheets first and styles.xml takes the next one, which is rId2 with
  // a single sheet.
  EXPECT_NE(rels.find("Id=\"rId1\" Target=\"worksheets/sheet1.xml\""), std::string::npos);
  EXPECT_NE(rels.find("Id=\"rId2\" Target=\"styles.xml\""), std::string::npos);
  EXPECT_EQ(rels.find("sharedStrings"), std::string::npos);
  // The empty sheet gets no empty cols element, which other programs refuse.
  EXPECT_EQ(ZipEntry(zip, "xl/worksheets/sheet1.xml").find("<cols"), std::string::npos);
}

TEST_F(OoxmlTest, StylesOfTheDefaultFormatAlone) {
  TsWorkbook book;
  book.AddWorksheet("Sheet1");
  const std::string styles = ZipEntry(Write(book), "xl/styles.xml");
  // Two fills are there although no cell asks for one: the format reserves entries 0 (none) and 1
  // (gray125). A workbook's own fills therefore start at index 2.
  EXPECT_NE(
      styles.find("<fills count=\"2\"><fill><patternFill patternType=\"none\" /></fill><fill><patternFill "
                  "patternType=\"gray125\" /></fill></fills>"),
      std::string::npos);
  EXPECT_NE(styles.find("<borders count=\"1\">"), std::string::npos);
  EXPECT_NE(styles.find("<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" xfId=\"0\" /></cellXfs>"),
            std::string::npos)
      << styles;
  EXPECT_NE(styles.find("<dxfs count=\"0\" />"), std::string::npos);
  // With no custom number format the numFmts element is left out altogether, while dxfs above
  // stays with a count of 0.
  EXPECT_EQ(styles.find("<numFmts"), std::string::npos);
}

TEST_F(OoxmlTest, CellFormatsShareFillsBordersAndNumberFormats) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  // Colours hold red in the lowest byte, so 0x0000FF is red. The file has the opposite order
  // behind an opaque alpha, hence FFFF0000 below.
  sheet->WriteBackgroundColor(sheet->GetCell(0, 0), 0x0000FF);
  sheet->WriteBackgroundColor(sheet->GetCell(0, 1), 0x0000FF);
  // The alignment makes the format of B1 differ from that of A1. Two xf records then exist with
  // the same background, and both must point to one fill.
  sheet->WriteHorAlignment(sheet->GetCell(0, 1), haCenter);
  TsCellFormat noFill;
  InitFormatRecord(noFill);
  // This is a background that is set but has no pattern. It is not folded into the reserved entry
  // 0: it becomes fill 3, with patternType none and colours of its own.
  noFill.SetBackground(fsNoFill, 0, 0);
  sheet->WriteCellFormat(sheet->GetCell(0, 2), book.AddCellFormat(noFill));
  // Custom number formats are numbered from 164, since the ids below are kept for built-in
  // formats.
  sheet->WriteNumberFormat(sheet->WriteNumber(1, 0, 1.5), nfCustom, "0.000");
  TsCellFormat wrapped;
  InitFormatRecord(wrapped);
  // uffBorder is set here without choosing any border lines. The xf must still say applyBorder="1"
  // while pointing to the default entry 0.
  wrapped.UsedFormattingFields = {uffHorAlign, uffWordWrap, uffBorder};
  wrapped.HorAlignment = haCenter;
  // An empty set means an unlocked cell, which differs from the usual locked state. It has to be
  // written although UsedFormattingFields has no entry for it.
  wrapped.Protection = {};
  sheet->WriteCellFormat(sheet->GetCell(1, 1), book.AddCellFormat(wrapped));
  const std::string styles = ZipEntry(Write(book), "xl/styles.xml");

  EXPECT_NE(styles.find("<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.000\" /></numFmts>"),
            std::string::npos)
      << styles;
  EXPECT_NE(styles.find("numFmtId=\"164\" applyNumberFormat=\"1\""), std::string::npos);
  // Both red backgrounds are fill 2; the fill without pattern gets its own entry.
  EXPECT_EQ(CountOf(styles, "fillId=\"2\" applyFill=\"1\""), 2u);
  EXPECT_NE(styles.find("fillId=\"3\" applyFill=\"1\""), std::string::npos);
  EXPECT_NE(styles.find("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\" /><bgColor "
                        "rgb=\"FFFF0000\" /></patternFill></fill>"),
            std::string::npos);
  EXPECT_NE(styles.find("<fill><patternFill patternType=\"none\"><fgColor"), std::string::npos);
  EXPECT_NE(styles.find("borderId=\"0\" applyBorder=\"1\""), std::string::npos);
  // The alignment element must come before protection, as the schema fixes their order inside an
  // xf.
  EXPECT_NE(styles.find("applyProtection=\"1\"><alignment horizontal=\"center\" "
                        "wrapText=\"1\" /><protection locked=\"0\" /></xf>"),
            std::string::npos)
      << styles;
}

TEST_F(OoxmlTest, FontsAndRichTextRuns) {
  TsWorkbook book;
  book.SetDefaultFont("Calibri", 11);
  TsWorksheet* sheet = book.AddWorksheet("S");
  const int32_t italic = book.AddFont("Calibri", 11, {fssItalic}, 0x0000FF);
  // Run positions count from 1, so 2 starts the italic font at "b". The "a" before it keeps the
  // cell's font and gets a run without rPr.
  sheet->WriteText(sheet->GetCell(0, 0), "ab", {{2, italic, -1}});
  const std::string zip = Write(book);
  const std::string styles = ZipEntry(zip, "xl/styles.xml");
  EXPECT_NE(styles.find("<font><sz val=\"11\" /><name val=\"Calibri\" /></font>"), std::string::npos)
      << styles;
  const std::string sst = ZipEntry(zip, "xl/sharedStrings.xml");
  // Inside a run the font name is an rFont element, where the fonts of styles.xml use name.
  EXPECT_NE(
      sst.find("<si><r><t xml:space=\"preserve\">a</t></r><r><rPr><sz val=\"11\" /><rFont val=\"Calibri\" />"
               "<i /><color rgb=\"FFFF0000\" /></rPr><t xml:space=\"preserve\">b</t></r></si>"),
      std::string::npos)
      << sst;
}

// Equal texts are not merged: five text cells give five entries, so count and uniqueCount agree
// and the second "same" in B1 refers to index 1.
TEST_F(OoxmlTest, SharedStringsAreOnePerTextCell) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteText(0, 0, "same");
  sheet->WriteText(0, 1, "same");
  sheet->WriteText(0, 2, "a & b\nc");
  // The control character U+0001 cannot stand in XML 1.0. The text is saved as "x?y" and the log
  // names the cell.
  sheet->WriteText(0, 3, std::string("x\x01y"));
  sheet->WriteText(0, 4, std::string(40000, 'w'));
  const std::string zip = Write(book);
  const std::string sst = ZipEntry(zip, "xl/sharedStrings.xml");
  EXPECT_NE(sst.find("count=\"5\" uniqueCount=\"5\""), std::string::npos);
  EXPECT_EQ(CountOf(sst, "<si><t xml:space=\"preserve\">same</t></si>"), 2u);
  EXPECT_NE(sst.find(">a &amp; b\nc<"), std::string::npos);
  EXPECT_NE(sst.find(">x?y<"), std::string::npos);
  EXPECT_NE(sst.find(">" + std::string(32767, 'w') + "<"), std::string::npos);
  // No run of 32768 letters may remain, so the 40000 letters of E1 are really cut at the limit of
  // 32767.
  EXPECT_EQ(sst.find(std::string(32768, 'w')), std::string::npos);
  const std::string sheetXml = ZipEntry(zip, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheetXml.find("<c r=\"B1\" s=\"0\" t=\"s\"><v>1</v></c>"), std::string::npos);
  EXPECT_NE(book.GetErrorMsg().find(
                "Text value exceeds the 32767 character limit in cell E1 and has been truncated."),
            std::string::npos);
  EXPECT_NE(book.GetErrorMsg().find("Invalid character(s) in cell D1."), std::string::npos);
}

TEST_F(OoxmlTest, CellsOfEveryKind) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteNumber(0, 0, 0.1 + 0.2);
  sheet->WriteDateTime(0, 1, EncodeDate(2024, 1, 1));
  sheet->WriteBoolValue(0, 2, true);
  sheet->WriteErrorValue(0, 3, errDivideByZero);
  sheet->WriteBlank(0u, 4u);
  // A cell value has no notation for infinity, so it is saved as the error #NUM!.
  sheet->WriteNumber(0, 5, std::numeric_limits<double>::infinity());
  sheet->WriteFormula(sheet->GetCell(1, 0), "A1*2");
  PCell text = sheet->GetCell(1, 1);
  sheet->WriteFormula(text, "\"x\"&\"<\"");
  // The order matters: A2 and B2 have their results from here, while the formula of C2 is added
  // afterwards and so is saved without one.
  book.CalcFormulas();
  sheet->WriteFormula(sheet->GetCell(1, 2), "A1+1");
  const std::string xml = ZipEntry(Write(book), "xl/worksheets/sheet1.xml");
  for (const char* piece :
       {"<c r=\"A1\" s=\"0\" t=\"n\"><v>0.30000000000000004</v></c>",
        "<c r=\"B1\" s=\"0\" t=\"n\"><v>45292</v></c>", "<c r=\"C1\" s=\"0\" t=\"b\"><v>1</v></c>",
        "<c r=\"D1\" s=\"0\" t=\"e\"><v>#DIV/0!</v></c>", "<c r=\"E1\" s=\"0\" />",
        "<c r=\"F1\" s=\"0\" t=\"e\"><v>#NUM!</v></c>",
        "<c r=\"A2\" s=\"0\"><f>A1*2</f><v>0.6000000000000001</v></c>",
        "<c r=\"B2\" s=\"0\" t=\"str\"><f>&quot;x&quot;&amp;&quot;&lt;&quot;</f><v>x&lt;</v></c>",
        // A formula cell that shows nothing holds the empty text.
        "<c r=\"C2\" s=\"0\" t=\"str\"><f>A1+1</f><v></v></c>"})
    EXPECT_NE(xml.find(piece), std::string::npos) << piece << "\n" << xml;
}

TEST_F(OoxmlTest, NumbersAreTheShortestTextThatReadsBack) {
  // Whole numbers and short decimals take paths of their own; the standard
  // library's shortest form is the reference.
  std::vector<double> values = {1,
                                -7,
                                10,
                                12340,
                                -99990,
                                100000,
                                1e6,
                                -3e7,
                                123456789012345.0,
                                9007199254740991.0,
                                9007199254740992.0,
                                1e16,
                                1e300,
                                -0.0,
                                0.5,
                                -1.35,
                                0.05,
                                0.001,
                                -0.0015,
                                0.0001,
                                1e-7,
                                0.1 + 0.2,
                                1.0 / 3,
                                99999999999.9999,
                                123456789.1234,
                                5e10 + 0.5,
                                1e11 + 0.25,
                                2.5e-300};
  // These 2999 rounds add 11996 values to the 28 above: hundredths, multiples of 0.37 with
  // rounding errors, exact eighths above a million, and ten-thousandths.
  for (int i = 1; i < 3000; ++i) {
    values.push_back(i / 100.0);
    values.push_back(-i * 0.37);
    values.push_back(i / 8.0 + 1e6);
    values.push_back(i * 1e-4);
  }
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  uint32_t row = 0;
  for (const double v : values) sheet->WriteNumber(row++, 0, v);
  // Two date cells whose formats differ in whether they are an elapsed time.
  sheet->WriteDateTimeWithFormat(0, 1, 1.5, nfTimeInterval);
  sheet->WriteDateTimeWithFormat(1, 1, EncodeDate(2024, 1, 1), nfShortDate);
  sheet->WriteDateTimeWithFormat(2, 1, 2.25, nfTimeInterval);
  const std::string zip = Write(book);
  const std::string xml = ZipEntry(zip, "xl/worksheets/sheet1.xml");
  size_t at = 0;
  for (row = 0; row < values.size(); ++row) {
    char text[32];
    // Without a format argument to_chars takes the shorter of plain and scientific notation, so
    // 100000 is expected as "1e+05". Negative zero compares equal to 0 and is expected as "0", not
    // "-0". No terminator is written, which is why the end pointer is kept.
    char* end = std::to_chars(text, text + sizeof(text), values[row] == 0 ? 0.0 : values[row]).ptr;
    const std::string piece =
        "<c r=\"A" + std::to_string(row + 1) + "\" s=\"0\" t=\"n\"><v>" + std::string(text, end) + "</v>";
    // The search goes on from the previous hit. This checks that the rows come in order and avoids
    // scanning the whole sheet again for each of some 12000 values.
    const size_t found = xml.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece;
    at = found;
  }
  for (const char* piece : {"<v>1.5</v>", "<v>45292</v>", "<v>2.25</v>"})
    EXPECT_NE(xml.find(piece), std::string::npos) << piece;
  Read(zip);
  // The comparison is exact, without tolerance. Only the sign of -0.0 may get lost, since it
  // equals 0.
  for (row = 0; row < values.size(); ++row) ASSERT_EQ(Sheet().ReadAsNumberAt(row, 0), values[row]) << row;
}

TEST_F(OoxmlTest, MacroWorkbooksKeepTheirContentType) {
  ScratchDir dir;
  TsWorkbook book;
  book.AddWorksheet("S");
  // Both files are saved with the same format id, so the extension alone decides whether the
  // content type is the macro-enabled one.
  book.WriteToFile(dir.File("m.xlsm"), OOXMLFormatID());
  book.WriteToFile(dir.File("p.xlsx"), OOXMLFormatID());
  EXPECT_NE(ZipEntry(FileContent(dir.File("m.xlsm")), "[Content_Types].xml").find("macroEnabled"),
            std::string::npos);
  EXPECT_EQ(ZipEntry(FileContent(dir.File("p.xlsx")), "[Content_Types].xml").find("macroEnabled"),
            std::string::npos);
}

TEST_F(OoxmlTest, FarCornersCostTheirCellsOnly) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteNumber(0, 0, 1);
  // Indexes are zero-based, so this is XFD1048576, the last cell of the 1048576 rows and 16384
  // columns a sheet can have.
  sheet->WriteNumber(1048575, 16383, 2);
  const std::string zip = Write(book);
  const std::string xml = ZipEntry(zip, "xl/worksheets/sheet1.xml");
  EXPECT_NE(xml.find("<dimension ref=\"A1:XFD1048576\" />"), std::string::npos);
  // Only the two rows with cells are written, even though the dimension spans the full sheet.
  EXPECT_EQ(CountOf(xml, "<row "), 2u);
  Read(zip);
  EXPECT_EQ(Sheet().ReadAsNumberAt(1048575, 16383), 2);
  // Reading must not fill the gap either: the sheet comes back with just its two cells.
  EXPECT_EQ(Sheet().GetCellCount(), 2u);
}

}  // namespace
}  // namespace celvane::testing
