// The inspector's lines for a small workbook in each of its six modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/spreadsheetinspector.h"

namespace celvane {
namespace {

// The whole line must match, including the two leading spaces of lines inside a group.
bool Has(const TsInspectorLines& ALines, const std::string& ALine) {
  return std::find(ALines.begin(), ALines.end(), ALine) != ALines.end();
}

// Supplies the full list as the message of a failed check.
std::string Joined(const TsInspectorLines& ALines) {
  std::string s;
  for (const std::string& l : ALines) s += l + "\n";
  return s;
}

// Gives the position that ToggleGroupOfLine expects, or -1 when the line is absent. Folding moves
// the lines below, so the position must come from the current list.
int32_t IndexOf(const TsInspectorLines& ALines, const std::string& ALine) {
  const auto it = std::find(ALines.begin(), ALines.end(), ALine);
  return it == ALines.end() ? -1 : int32_t(it - ALines.begin());
}

// One sheet "Data": B2 1.5 with a link, C2 a true Boolean, B3 text merged over B3:C4, a comment
// in D2; a print range, a row record for row 5 and a column record for column C. The workbook
// and the sheet carry a password hash and salt.
class InspectorTest : public ::testing::Test {
 protected:
  InspectorTest() {
    auto book = std::make_unique<TsWorkbook>();
    TsWorksheet* sheet = book->AddWorksheet("Data");
    // Rows and columns count from zero here, so (1, 1) is B2.
    sheet->WriteNumber(1, 1, 1.5);
    sheet->WriteHyperlinkAt(1, 1, "#Data!D2", "go to D2");
    sheet->WriteBoolValue(1, 2, true);
    sheet->WriteText(2, 1, "merged");
    sheet->MergeCells(2, 1, 3, 2);
    sheet->WriteCommentAt(1, 3, "a note");
    sheet->PageLayout().AddPrintRange(0, 0, 9, 2);
    sheet->WriteRowHeight(4, 30, suPoints);
    sheet->WriteColWidth(2, 50, suMillimeters);
    // The workbook and the sheet get different hash and salt strings, so each test can search its
    // lines for the ones that belong to its mode.
    book->CryptoInfo() = {"c2VjcmV0LWhhc2g=", caSHA512, "c2FsdC12YWx1ZQ==", 100000};
    sheet->CryptoInfo() = {"c2hlZXQtaGFzaA==", caSHA512, "c2hlZXQtc2FsdA==", 100000};
    // The workbook is filled before the source takes it over, and the inspector is attached last.
    // Later access to the sheet goes through Sheet().
    source.AdoptWorkbook(std::move(book));
    inspector.SetWorkbookSource(&source);
  }
  TsWorksheet* Sheet() const { return source.Worksheet(); }
  // The mode stays set after the call, so a test can select another cell and read
  // inspector.Lines() again without repeating it. The lines are returned as a copy that later
  // changes do not touch.
  TsInspectorLines In(TsInspectorMode AMode) {
    inspector.SetMode(AMode);
    return inspector.Lines();
  }

  // The inspector is given a pointer to the source. Members are destroyed in reverse order, so
  // declaring the source first keeps it alive longer than the inspector.
  TsWorkbookSource source;
  TsSpreadsheetInspector inspector;
};

TEST_F(InspectorTest, CellValuesOfAnEmptyANumberABooleanAndALinkedCell) {
  source.SelectCell(6, 2);  // C7: nothing there
  // The complete list is compared, so an empty cell must not produce further lines such as an
  // empty value.
  EXPECT_EQ((TsInspectorLines{"Row=6", "Col=2", "ContentType=(none)"}), In(imCellValue));
  source.SelectCell(1, 1);
  // Selecting a cell is enough to renew the lines; the mode is still imCellValue.
  const TsInspectorLines number = inspector.Lines();
  EXPECT_TRUE(Has(number, "Row=1")) << Joined(number);
  EXPECT_TRUE(Has(number, "Flags=[hyperlink]")) << Joined(number);
  EXPECT_TRUE(Has(number, "ContentType=number"));
  EXPECT_TRUE(Has(number, "NumberValue=1.5"));
  EXPECT_TRUE(Has(number, "FormulaValue="));
  EXPECT_TRUE(Has(number, "Hyperlink=#Data!D2 (tooltip: go to D2)"));
  source.SelectCell(1, 2);
  // A true Boolean is shown as -1, not as 1 or True.
  EXPECT_TRUE(Has(inspector.Lines(), "BoolValue=-1")) << Joined(inspector.Lines());
  source.SelectCell(1, 3);
  EXPECT_TRUE(Has(inspector.Lines(), "Comment=a note")) << Joined(inspector.Lines());
}

TEST_F(InspectorTest, TheExamplesRowAndColOfAnEmptyC3) {
  // No workbook is handed to this source, so the test relies on what a newly built source offers
  // by itself.
  TsWorkbookSource plain;
  TsSpreadsheetInspector view;
  view.SetWorkbookSource(&plain);
  view.SetMode(imCellValue);
  plain.SelectCell(2, 2);
  EXPECT_EQ((TsInspectorLines{"Row=2", "Col=2", "ContentType=(none)"}), view.Lines());
}

TEST_F(InspectorTest, CellPropertiesOfTheDefaultFormatAndOfAMergedCell) {
  // C2 has a value but no formatting of its own, so it reports format index 0. The empty cell I9
  // further down has no index to show and reports (default) instead.
  source.SelectCell(1, 2);
  const TsInspectorLines lines = In(imCellProperties);
  for (const char* line :
       {"FormatIndex=0", "FontIndex=(default)", "HorAlignment=(default)", "Borders=(none)",
        "BorderStyles[top]=thin, black", "Style=(default)", "NumberFormatIndex=-1", "NumberFormatStr=(none)",
        "BiDi=(default)", "Protection=(not protected)", "Rich-text parameters=(none)", "Merged range=(none)"})
    EXPECT_TRUE(Has(lines, line)) << line << "\n" << Joined(lines);
  source.SelectCell(2, 1);
  EXPECT_TRUE(Has(inspector.Lines(), "Merged range=B3:C4")) << Joined(inspector.Lines());
  source.SelectCell(8, 8);
  EXPECT_TRUE(Has(inspector.Lines(), "FormatIndex=(default)"));
}

TEST_F(InspectorTest, CellPropertiesNameTheRulesThatCoverTheCellAndWhetherTheyHold) {
  TsWorksheet* sheet = Sheet();
  // The range is given as first row, first column, last row, last column, so {1, 1, 5, 1} is
  // B2:B6. The value 1.5 is not greater than 2, and the rule must still be listed, marked as not
  // holding.
  sheet->WriteConditionalCellFormatOperand({1, 1, 5, 1}, cfcGreaterThan, 2, 0);
  sheet->WriteDataBars({0, 1, 9, 1}, 0xFF0000, vkMin, 0, vkPercent, 80);
  // This rule covers A2 alone, so B2 must count two rules, not three.
  sheet->WriteIconSetTwoThresholds({1, 0, 1, 0}, is3Arrows, vkPercent, 33, vkPercent, 67, true, true);
  source.SelectCell(1, 1);  // B2: 1.5
  const TsInspectorLines lines = In(imCellProperties);
  EXPECT_TRUE(Has(lines, "Conditional formats=2 rules")) << Joined(lines);
  EXPECT_TRUE(Has(lines, "  B2:B6=cell value greater than 2 (does not hold)")) << Joined(lines);
  EXPECT_TRUE(Has(lines, "  B1:B10=a data bar from the lowest number to 80% (holds)")) << Joined(lines);
  source.SelectCell(1, 0);  // A2: empty
  // The two final true arguments show up as reversed and icons only. An empty cell has no number
  // to rank, so the rule does not hold.
  EXPECT_TRUE(Has(inspector.Lines(), "  A2=an icon set of 3 arrows, reversed, icons only (does not hold)"))
      << Joined(inspector.Lines());
  source.SelectCell(8, 8);
  EXPECT_TRUE(Has(inspector.Lines(), "Conditional formats=(none)"));
}

TEST_F(InspectorTest, RowAndColumnWithAndWithoutRecords) {
  source.SelectCell(4, 0);
  TsInspectorLines row = In(imRow);
  EXPECT_EQ("Row=4", row.at(0));
  EXPECT_TRUE(Has(row, "RowHeightType=Custom")) << Joined(row);
  EXPECT_TRUE(Has(row, "Hidden=False"));
  // The height was written in points, and the line must give it back in points in brackets.
  EXPECT_NE(std::string::npos, row.at(1).find("(30.0 pt)")) << row.at(1);
  source.SelectCell(7, 0);
  row = inspector.Lines();
  // Without a record there are exactly three lines: the row, the note that no record exists, and
  // the default height that applies.
  ASSERT_EQ(3u, row.size()) << Joined(row);
  EXPECT_EQ("No row record=", row[1]);
  EXPECT_EQ(0u, row[2].find("DefaultRowHeight=")) << row[2];
  EXPECT_NE(std::string::npos, row[2].find(" mm (")) << row[2];

  source.SelectCell(0, 2);
  const TsInspectorLines col = In(imCol);
  EXPECT_EQ("Col=2", col.at(0));
  // The width starts with millimetres, the unit it was written in, and the bracket with another
  // unit follows.
  EXPECT_EQ(0u, col.at(1).find("Width=50.0 mm (")) << col.at(1);
  EXPECT_TRUE(Has(col, "ColWidthType=Custom"));
  source.SelectCell(0, 5);
  EXPECT_TRUE(Has(inspector.Lines(), "No column record="));
}

TEST_F(InspectorTest, WorkbookShowsThatAPasswordIsSetNeverTheHashOrSalt) {
  TsInspectorLines lines = In(imWorkbook);
  EXPECT_TRUE(Has(lines, "ActiveWorksheet=Data")) << Joined(lines);
  EXPECT_TRUE(Has(lines, "FileFormat=(unknown)"));
  EXPECT_TRUE(Has(lines, "(-) CryptoInfo="));
  EXPECT_TRUE(Has(lines, "  PasswordHash=(set)"));
  EXPECT_TRUE(Has(lines, "  SaltValue=(set)"));
  EXPECT_TRUE(Has(lines, "  Algorithm=SHA-512"));
  EXPECT_TRUE(Has(lines, "  SpinCount=100000"));
  EXPECT_TRUE(Has(lines, "(-) Fonts="));
  EXPECT_TRUE(Has(lines,
                  "  LongMonthNames=January, February, March, April, May, June, July, August, "
                  "September, October, November, December"));
  // Every line is searched for just the opening characters of the hash and the salt, so a
  // shortened value would be noticed as well.
  for (const std::string& l : lines) {
    EXPECT_EQ(std::string::npos, l.find("c2VjcmV0")) << l;
    EXPECT_EQ(std::string::npos, l.find("c2FsdC1")) << l;
  }
  // A double click on a group's head folds it; another one opens it again.
  inspector.ToggleGroupOfLine(IndexOf(lines, "(-) CryptoInfo="));
  // The saved copy still shows the group open, so the lines are fetched again before the next
  // position is looked up.
  lines = inspector.Lines();
  EXPECT_TRUE(Has(lines, "(+) CryptoInfo=(dblclick for more...)")) << Joined(lines);
  EXPECT_FALSE(Has(lines, "  PasswordHash=(set)"));
  inspector.ToggleGroupOfLine(IndexOf(lines, "(-) Fonts="));
  EXPECT_TRUE(Has(inspector.Lines(), "(+) Fonts=(dblclick for more...)"));
  // A folded head has a different text, with a plus sign and a hint, so it must be searched for in
  // that form.
  inspector.ToggleGroupOfLine(IndexOf(inspector.Lines(), "(+) Fonts=(dblclick for more...)"));
  EXPECT_TRUE(Has(inspector.Lines(), "(-) Fonts="));
  // "Images" folds the workbook's objects and the sheets' images together.
  inspector.ToggleGroupOfLine(IndexOf(inspector.Lines(), "(-) Images="));
  EXPECT_FALSE(inspector.ExpandedNodes().Contains(ienEmbeddedObj));
  EXPECT_FALSE(inspector.ExpandedNodes().Contains(ienImages));
  // The folded state belongs to the inspector and not to a mode, so it carries over to the
  // worksheet lines.
  EXPECT_TRUE(Has(In(imWorksheet), "(+) Images=(dblclick for more...)"));
}

TEST_F(InspectorTest, WorksheetWithItsPageLayoutAndCryptoInfo) {
  // The selected cell appears in the worksheet lines as the active cell B2.
  source.SelectCell(1, 1);
  const TsInspectorLines lines = In(imWorksheet);
  // First row counts from zero, and the topmost filled cells are in row 1. The active cell and the
  // print range use letters and numbers that count from one.
  for (const char* line :
       {"Name=Data", "Index=0", "First row=1", "Active cell=B2", "Zoom factor=100%", "Comments=1 item",
        "Hyperlinks=1 item", "MergedCells=1 item", "(-) Page layout=", "  Print range #0=$A$1:$C$10",
        "  Repeated rows=", "  HeaderImage, left =", "  HeaderImage, center=", "Protection=(not protected)",
        "(-) CryptoInfo=", "  PasswordHash=(set)"})
    EXPECT_TRUE(Has(lines, line)) << line << "\n" << Joined(lines);
  for (const std::string& l : lines) EXPECT_EQ(std::string::npos, l.find("c2hlZXQt")) << l;
  // A zoom change rebuilds the worksheet lines.
  Sheet()->SetZoomFactor(1.5);
  // The factor 1.5 is shown as a percentage. The sheet was changed directly, so the inspector has
  // to learn of it without a new selection or mode.
  EXPECT_TRUE(Has(inspector.Lines(), "Zoom factor=150%")) << Joined(inspector.Lines());
}

}  // namespace
}  // namespace celvane
