/*
 * Opens workbooks saved by other programs and checks what the model makes of them. One test runs
 * once for each of two files with the same content and covers values, formulas, formats, sizes and
 * names; the others open one LibreOffice file by name. The last also saves and recalculates its
 * workbook, and its steps build on each other, as the values and messages after each step depend
 * on those before it.
 */
#include <cmath>

#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "runtime/DateTime.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

// The same workbook (tests/data/ods/peer_features.py) saved by LibreOffice and by Gnumeric.
class OdsPeerFiles : public testing::OdsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OdsPeerFiles, OpenWithTheirValuesFormulasAndFormats) {
  auto book = ReadFile(GetParam());
  ASSERT_EQ(book->GetWorksheetCount(), 2);
  TsWorksheet* data = book->GetWorksheetByName("Data");
  ASSERT_NE(data, nullptr);
  // Turns an address such as "C2" into row 1, column 2, both counted from 0, and looks the cell
  // up. The results are used without a null check, so a cell lost in reading ends the test at that
  // point.
  const auto at = [&](const char* ACell) {
    uint32_t row, col;
    EXPECT_TRUE(ParseCellString(ACell, row, col));
    return data->FindCell(row, col);
  };
  // Returns a copy of the format record that the cell's index points to.
  const auto format = [&](const char* ACell) {
    return *book->GetPointerToCellFormat(at(ACell)->FormatIndex);
  };

  EXPECT_EQ(at("A1")->NumberValue, 1.5);
  EXPECT_EQ(data->ReadAsText(at("B1")), "text");
  EXPECT_EQ(data->ReadAsNumber(at("C1")), 1);
  EXPECT_EQ(at("D1")->ContentType, cctDateTime);
  EXPECT_NEAR(at("D1")->DateTimeValue, EncodeDateTime(2024, 3, 1, 12, 30, 0, 0), 1e-9);
  EXPECT_EQ(data->ReadFormula(at("E1")), "A1*2");
  // 1.5 * 2 = 3; further down, C2 sums 1.5 + 0.25 = 1.75.
  EXPECT_EQ(at("E1")->NumberValue, 3);
  EXPECT_EQ(at("A2")->NumberValue, 0.25);
  EXPECT_EQ(data->ReadAsText(at("A2")), "25%");
  EXPECT_EQ(data->ReadAsText(at("B2")), "1,234.50");
  EXPECT_EQ(data->ReadFormula(at("C2")), "SUM(A1:A2)");
  EXPECT_EQ(at("C2")->NumberValue, 1.75);
  const TsFont* font = book->GetFont(format("D2").FontIndex);
  EXPECT_TRUE(font->Style.Contains(fssBold));
  EXPECT_EQ(font->Color, 0x0000FFu);
  EXPECT_EQ(font->Size, 14);
  EXPECT_EQ(font->FontName, "Liberation Serif");
  EXPECT_EQ(format("E2").Background.BgColor, 0x00FFFFu);
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(data->FindMergedRange(at("A3"), r1, c1, r2, c2));
  // With an empty set of flags the range is written in absolute form, with dollar signs.
  EXPECT_EQ(GetCellRangeString(r1, c1, r2, c2, {}), "$A$3:$B$4");
  EXPECT_EQ(format("C3").HorAlignment, haCenter);
  EXPECT_EQ(format("C3").VertAlignment, vaTop);
  EXPECT_TRUE(format("C3").UsedFormattingFields.Contains(uffWordWrap));
  EXPECT_EQ(format("D3").Border, (TsCellBorders{cbNorth, cbSouth}));
  EXPECT_EQ(format("D3").BorderStyles[cbNorth].Color, 0xFF0000u);
  EXPECT_EQ(format("D3").BorderStyles[cbSouth].LineStyle, lsDouble);
  EXPECT_EQ(data->ReadComment(at("E3")), "a comment");
  // LibreOffice keeps 15 significant digits.
  EXPECT_NEAR(at("A5")->NumberValue, 1.0 / 3, 1e-15);
  EXPECT_EQ(data->ReadAsText(at("A6")), "-7.00");
  EXPECT_NEAR(at("B6")->DateTimeValue, EncodeTime(13, 45, 0, 0), 1e-9);
  EXPECT_EQ(data->ReadAsText(at("B6")), "13:45");
  EXPECT_EQ(data->ReadFormula(at("C6")), "1/0");
  EXPECT_EQ(data->ReadAsText(at("A10")), "a  b");
  // The width of column B is compared with that of column A, not with a fixed number.
  EXPECT_GT(data->GetColWidth(1, suMillimeters), data->GetColWidth(0, suMillimeters) + 10);
  // Indexes count from 0: this is column F, and the hidden row below is row 8.
  EXPECT_TRUE(data->ColHidden(5));
  EXPECT_NEAR(data->GetRowHeight(1, suPoints), 30, 0.1);
  EXPECT_TRUE(data->RowHidden(7));

  TsWorksheet* other = book->GetWorksheetByName("Other Sheet");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->ReadFormula(other->FindCell(0, 0)), "Data!A1+1");
  // Data!A1 holds 1.5, so the formula gives 2.5.
  EXPECT_EQ(other->FindCell(0, 0)->NumberValue, 2.5);
  const TsDefinedNames& names = book->DefinedNames();
  ASSERT_TRUE(names.Exists("Area"));
  const TsDefinedName* area = names.GetItem(names.IndexOfName("Area"));
  EXPECT_EQ(area->Range.Sheet1, 0);
  // The range ends at row 1, column 1, which is B2.
  EXPECT_EQ(area->Range.Row2, 1u);
  EXPECT_EQ(area->Range.Col2, 1u);
}

// Each file name becomes GetParam() in a run of its own. The tests declared with TEST_F run once
// and must not call GetParam().
INSTANTIATE_TEST_SUITE_P(Peers, OdsPeerFiles,
                         ::testing::Values("libreoffice_features.ods", "gnumeric_features.ods"));

TEST_F(OdsPeerFiles, LibreOfficeKeepsTheSheetProtectionAndErrors) {
  auto book = ReadFile("libreoffice_features.ods");
  EXPECT_TRUE(book->GetWorksheetByName("Other Sheet")->IsProtected());
  // Row 5, column 2 is C6, the cell with 1/0; its stored result arrives as an error value.
  const PCell error = book->GetWorksheetByName("Data")->FindCell(5, 2);
  EXPECT_EQ(error->ContentType, cctError);
  EXPECT_EQ(error->ErrorValue, errDivideByZero);
}

// Formulas that read another file, as LibreOffice writes them, with the table
// that caches that file's sheet (tests/data/ods/external_reference.ods).
TEST_F(OdsPeerFiles, FormulasIntoOtherFilesKeepTheirTextsAndValues) {
  auto book = ReadFile("external_reference.ods", {boReadFormulas, boAutoCalc});
  // The table that caches the other file's sheet must not turn up as a worksheet.
  ASSERT_EQ(book->GetWorksheetCount(), 1);
  TsWorksheet* sheet = book->GetFirstWorksheet();
  const char* shown[] = {"5", "10", "11", "7"};
  // The stored results survive loading even with boAutoCalc set: B1 is 5 * 2 = 10 and C1 is 10 + 1
  // = 11, while the 7 belongs to a function that cannot be evaluated.
  for (uint32_t col = 0; col < 4; ++col) EXPECT_EQ(sheet->ReadAsTextAt(0, col), shown[col]) << col;
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(0, 0)), "['file:///tmp/extdata.ods'#$Sheet1.A1]");
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(0, 1)), "['file:///tmp/extdata.ods'#$Sheet1.A1]*2");
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(0, 2)), "B1+1");
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(0, 3)), "NOSUCHFUNCTION(1)");
  // One line for the other file, whatever the number of cells.
  EXPECT_EQ(book->GetErrorMsg(),
            "Formulas that refer to the file \"file:///tmp/extdata.ods\" keep the values stored in this one "
            "until they are recalculated (2 cells: Sheet1!A1, Sheet1!B1)\n"
            "Formulas that could not be read keep the values stored in the file: Unknown identifier: "
            "NOSUCHFUNCTION (cell Sheet1!D1)");

  // Saved, the texts go back, but for those that read the other file: without
  // the copy of its sheet that LibreOffice keeps, only their values stay true.
  const std::string content = Content(*book);
  EXPECT_EQ(content.find("extdata"), std::string::npos) << content;
  // The value type follows the element name directly, so B1 has lost its formula and keeps 10. C1
  // reads only B1 and goes back as a formula.
  EXPECT_NE(content.find("<table:table-cell office:value-type=\"float\" office:value=\"10\""),
            std::string::npos)
      << content;
  EXPECT_NE(content.find("[.B1]+1\""), std::string::npos);
  EXPECT_NE(content.find("table:formula=\"=NOSUCHFUNCTION(1)\" office:value-type=\"float\" "
                         "office:value=\"7\""),
            std::string::npos);
  // The text is compared whole, so the messages from reading are gone once the book is saved.
  EXPECT_EQ(book->GetErrorMsg(),
            "Formulas that use tables, other files or array ranges are saved as their values, since this "
            "program does not keep what they refer to (2 cells: Sheet1!A1, Sheet1!B1)");

  // Recalculated, the other file is not there: its references read #REF!, and
  // so does what reads them; a formula that cannot be read keeps its value.
  book->CalcFormulas();
  // C1 does not name the other file; it gets the error through B1.
  for (uint32_t col = 0; col < 3; ++col) EXPECT_EQ(sheet->ReadAsTextAt(0, col), "#REF!") << col;
  EXPECT_EQ(sheet->ReadAsTextAt(0, 3), "7");
  // Neither saving nor recalculating touched the formula text in the model.
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(0, 1)), "['file:///tmp/extdata.ods'#$Sheet1.A1]*2");
}

}  // namespace
}  // namespace celvane
