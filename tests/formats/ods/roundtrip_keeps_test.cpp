#include <string>
#include <vector>

#include "formula/dozExprParser.h"
#include "model/dozPageLayout.h"
#include "model/numformat/dozNumFormat.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

// What a workbook holds comes back from its .ods save as it was.
class OdsKeeps : public testing::OdsTest {
 protected:
  OdsKeeps() { FSheet = FBook.AddWorksheet("Data"); }
  std::unique_ptr<TsWorkbook> RoundTrip() {
    FSaved = Write(FBook);
    return Read(FSaved);
  }
  std::string SavedContent() const { return Part(FSaved, "content.xml"); }

  TsWorkbook FBook;
  TsWorksheet* FSheet;
  std::string FSaved;
};

// A formula that the format cannot hold is saved as its value; the merged
// range it is the base of keeps its span, in the file and after reading it.
TEST_F(OdsKeeps, MergesOverFormulasSavedAsTheirValue) {
  FSheet->WriteNumber(0, 0, 5);
  FSheet->KeepFormula(FSheet->FindCell(0, 0), "Table1[#All]", fdExcelA1);
  FSheet->MergeCells(0, 0, 1, 1);
  FSheet->WriteText(3, 0, "sum");
  FSheet->KeepFormula(FSheet->FindCell(3, 0), "NOSUCH(Table1[Col])", fdExcelA1);
  FSheet->MergeCells(3, 0, 3, 2);
  const auto back = RoundTrip();
  const std::string content = SavedContent();
  EXPECT_NE(
      content.find("office:value=\"5\" table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\""),
      std::string::npos)
      << content;
  EXPECT_NE(content.find("table:number-columns-spanned=\"3\" table:number-rows-spanned=\"1\""),
            std::string::npos);
  TsWorksheet* sheet = back->GetFirstWorksheet();
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(sheet->FindMergedRange(sheet->FindCell(1, 1), r1, c1, r2, c2));
  EXPECT_EQ((std::vector<uint32_t>{r1, c1, r2, c2}), (std::vector<uint32_t>{0, 0, 1, 1}));
  ASSERT_TRUE(sheet->FindMergedRange(sheet->FindCell(3, 2), r1, c1, r2, c2));
  EXPECT_EQ((std::vector<uint32_t>{r1, c1, r2, c2}), (std::vector<uint32_t>{3, 0, 3, 2}));
  EXPECT_EQ(sheet->ReadAsText(sheet->FindCell(0, 0)), "5");
}

// A link to a cell of the workbook is written as OpenDocument names a cell and
// read back into the model's form; links to files and names stay as they are.
TEST_F(OdsKeeps, LinksIntoTheWorkbook) {
  const char* const kTargets[] = {"#WebLinks!A1", "#'My Sheet'!$B$2", "#SomeName", "https://example.com/#top",
                                  "docs/a.ods#Sheet1!A1"};
  for (uint32_t row = 0; row < std::size(kTargets); ++row)
    FSheet->WriteHyperlink(FSheet->WriteText(row, 0, "link"), kTargets[row]);
  const auto back = RoundTrip();
  const std::string content = SavedContent();
  EXPECT_NE(content.find("xlink:href=\"#WebLinks.A1\""), std::string::npos) << content;
  EXPECT_NE(content.find("xlink:href=\"#&apos;My Sheet&apos;.$B$2\""), std::string::npos);
  EXPECT_NE(content.find("xlink:href=\"#SomeName\""), std::string::npos);
  TsWorksheet* sheet = back->GetFirstWorksheet();
  for (uint32_t row = 0; row < std::size(kTargets); ++row) {
    const TsHyperlink* link = sheet->FindHyperlink(sheet->FindCell(row, 0));
    ASSERT_NE(link, nullptr) << kTargets[row];
    EXPECT_EQ(link->Target, kTargets[row]);
  }
}

// Blanks that XML folds are written as text:s in comments and in headers and footers.
TEST_F(OdsKeeps, RunsOfBlanksInCommentsHeadersAndFooters) {
  FSheet->WriteCommentAt(0, 0, "two  blanks\n  leading and trailing  ");
  FSheet->PageLayout().SetHeaders(1, "&LLeft   three&CPage  &P");
  // Font codes and an explicit centre section come back too.
  FSheet->PageLayout().SetFooters(1, "&C&\"Times New Roman\"&9Centre  only");
  const auto back = RoundTrip();
  const std::string content = SavedContent();
  EXPECT_NE(content.find("<text:p>two <text:s/>blanks</text:p><text:p><text:s text:c=\"2\"/>leading and "
                         "trailing<text:s text:c=\"2\"/></text:p>"),
            std::string::npos)
      << content;
  TsWorksheet* sheet = back->GetFirstWorksheet();
  EXPECT_EQ(sheet->ReadComment(sheet->FindCell(0, 0)), "two  blanks\n  leading and trailing  ");
  EXPECT_EQ(sheet->PageLayout().GetHeaders(1), "&LLeft   three&CPage  &P");
  EXPECT_EQ(sheet->PageLayout().GetFooters(1), "&C&\"Times New Roman\"&9Centre  only");
}

// Each number format shows every value as it did before the save: literal
// texts, padding, engineering notation and explicit conditions come back.
TEST_F(OdsKeeps, NumberFormatsShowTheSame) {
  const struct {
    const char* Format;
    std::vector<double> Values;
  } kFormats[] = {
      {"mmm\\ d\\,\\ yyyy", {41506, 45000}},
      {"h:mm:ss\\ AM/PM", {0.75, 0.25}},
      {"#,##0_);(#,##0)", {5, -5, 1234}},
      {"##0.0E+0", {12345, 0.5, -0.00012346}},
      {"0.00E-00", {12345, 0.00012345}},
      // Zero shows "?" as a blank, which OpenDocument cannot say; both programs show it empty.
      {"[=0]?;[<4.16666666666667][hh]:mm:ss;[hh]:mm", {1, 5, 0.5}},
      {"[>100]0;0.00", {500, 5, -5}},
      {"[>=100]\"big\"0;[<0]\"n\"0;0.0", {500, -3, 5}},
      {"[<>1]0.0;\"one\"", {1, 2}},
      {"0.00;(0.00);\"zero\"", {1, -1, 0}},
  };
  uint32_t row = 0;
  std::vector<std::string> shown;
  for (const auto& f : kFormats)
    for (const double value : f.Values) {
      FSheet->WriteNumberFormat(FSheet->WriteNumber(row, 0, value), nfCustom, f.Format);
      shown.push_back(FSheet->ReadAsText(FSheet->FindCell(row, 0)));
      ++row;
    }
  ASSERT_EQ(shown[0], "Aug 20, 2013");
  ASSERT_EQ(shown[7], "12.3E+3");
  ASSERT_EQ(shown[12], "24:00:00");
  const auto back = RoundTrip();
  TsWorksheet* sheet = back->GetFirstWorksheet();
  for (uint32_t r = 0; r < row; ++r)
    EXPECT_EQ(sheet->ReadAsText(sheet->FindCell(r, 0)), shown[r])
        << "row " << r << ", format read back: "
        << back->GetNumberFormat(
                   back->GetPointerToCellFormat(sheet->FindCell(r, 0)->FormatIndex)->NumberFormatIndex)
               ->GetNumFormatStr();
  const std::string content = SavedContent();
  EXPECT_NE(content.find("style:condition=\"value()=0\""), std::string::npos) << content;
  EXPECT_NE(content.find("style:condition=\"value()&lt;4.16666666666667\""), std::string::npos);
  EXPECT_NE(content.find("style:condition=\"value()!=1\""), std::string::npos);
  EXPECT_NE(content.find("number:exponent-interval=\"3\""), std::string::npos);
}

// A row of fixed height keeps it, and the sheet keeps its default height.
TEST_F(OdsKeeps, FixedRowHeightsAndTheDefaultHeight) {
  FSheet->WriteDefaultRowHeight(14, suPoints);
  TsWorksheet* other = FBook.AddWorksheet("Other");
  other->WriteDefaultRowHeight(12.75f, suPoints);
  for (TsWorksheet* sheet : {FSheet, other})
    for (uint32_t row = 0; row < 5; ++row) sheet->WriteNumber(row, 0, row);
  FSheet->WriteRowHeight(1, 15, suPoints, rhtCustom);
  FSheet->WriteRowHeight(3, 30, suPoints, rhtCustom);
  const auto back = RoundTrip();
  TsWorksheet* first = back->GetWorksheetByIndex(0);
  TsWorksheet* second = back->GetWorksheetByIndex(1);
  EXPECT_NEAR(first->ReadDefaultRowHeight(suPoints), 14, 0.01);
  EXPECT_NEAR(second->ReadDefaultRowHeight(suPoints), 12.75, 0.01);
  for (const uint32_t row : {1u, 3u}) {
    EXPECT_EQ(first->GetRowHeightType(row), rhtCustom) << row;
    EXPECT_NEAR(first->GetRowHeight(row, suPoints), row == 1 ? 15 : 30, 0.01) << row;
  }
  for (const uint32_t row : {0u, 2u, 4u}) {
    EXPECT_NE(first->GetRowHeightType(row), rhtCustom) << row;
    EXPECT_NEAR(first->GetRowHeight(row, suPoints), 14, 0.01) << row;
    EXPECT_NEAR(second->GetRowHeight(row, suPoints), 12.75, 0.01) << row;
  }
}

// Each sheet's default column width comes back, also where most used columns
// have a width of their own; the columns of the default width get no record.
TEST_F(OdsKeeps, DefaultColumnWidthOfEachSheet) {
  FSheet->WriteDefaultColWidth(20, suMillimeters);
  for (uint32_t col = 0; col < 3; ++col) FSheet->WriteNumber(0, col, col);
  FSheet->WriteColWidth(0, 30, suMillimeters);
  FSheet->WriteColWidth(1, 35, suMillimeters);
  TsWorksheet* other = FBook.AddWorksheet("Other");
  other->WriteDefaultColWidth(15, suMillimeters);
  for (uint32_t col = 0; col < 4; ++col) other->WriteNumber(0, col, col);
  other->WriteColWidth(2, 40, suMillimeters);
  const auto back = RoundTrip();
  TsWorksheet* first = back->GetWorksheetByIndex(0);
  TsWorksheet* second = back->GetWorksheetByIndex(1);
  EXPECT_NEAR(first->ReadDefaultColWidth(suMillimeters), 20, 0.01);
  EXPECT_NEAR(second->ReadDefaultColWidth(suMillimeters), 15, 0.01);
  EXPECT_NEAR(first->GetColWidth(0, suMillimeters), 30, 0.01);
  EXPECT_NEAR(first->GetColWidth(1, suMillimeters), 35, 0.01);
  EXPECT_EQ(first->FindCol(2), nullptr);
  EXPECT_NEAR(second->GetColWidth(2, suMillimeters), 40, 0.01);
  for (const uint32_t col : {0u, 1u, 3u}) EXPECT_EQ(second->FindCol(col), nullptr) << col;
}

}  // namespace
}  // namespace celvane
