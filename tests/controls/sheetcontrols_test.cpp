/*
 * Drives the tab bar, the cell editor and the address box through a TsWorkbookSource, which ties
 * them to a workbook. Changes made to the source or its sheets have to show up in the controls,
 * and simulated clicks and keys have to come back as a selected sheet, a written cell or a new
 * selection. The controls are connected with SetWorkbookSource() before they are used. Tests that
 * depend on focus wait for an active window and run the event loop by hand, since part of the work
 * is deferred to it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "controls/roDadovediradCtrls.h"
#include "tests/controls/GridFixture.h"

namespace celvane {
namespace {

// The caller owns the book until AdoptWorkbook() takes it. Sheet pointers fetched before that stay
// usable afterwards, because only the ownership moves.
std::unique_ptr<TsWorkbook> BookWithSheets(std::initializer_list<const char*> ANames) {
  auto book = std::make_unique<TsWorkbook>();
  for (const char* name : ANames) book->AddWorksheet(name);
  return book;
}

std::vector<std::string> Tabs(const TsWorkbookTabControl& ATabs) {
  std::vector<std::string> out;
  for (int i = 0; i < ATabs.count(); ++i) out.push_back(ATabs.tabText(i).toStdString());
  return out;
}

using Names = std::vector<std::string>;

TEST(SheetTabs, TabsFollowTheSheets) {
  TsWorkbookSource source;
  TsWorkbookTabControl tabs;
  tabs.SetWorkbookSource(&source);
  // A new source already holds a workbook with one sheet, so connecting is enough to get a tab.
  EXPECT_EQ(Tabs(tabs), Names{"Sheet1"});
  auto book = BookWithSheets({"A", "B", "C"});
  // Chosen before the adoption, which is called without an index and so keeps B current: tab 1.
  book->SelectSheet(book->GetWorksheetByName("B"));
  source.AdoptWorkbook(std::move(book));
  EXPECT_EQ(Tabs(tabs), (Names{"A", "B", "C"}));
  EXPECT_EQ(tabs.currentIndex(), 1);
  tabs.setCurrentIndex(2);  // as the user picks it
  EXPECT_EQ(source.Worksheet()->Name(), "C");

  source.Workbook()->AddWorksheet("D");
  EXPECT_EQ(tabs.currentIndex(), 3);
  // Renaming also makes the sheet current: D at index 3 was selected, and the checks below expect
  // the renamed sheet at 0.
  source.Workbook()->GetWorksheetByName("A")->SetName("First");
  EXPECT_EQ(Tabs(tabs), (Names{"First", "B", "C", "D"}));
  EXPECT_EQ(tabs.currentIndex(), 0);
  source.SelectWorksheet(source.Workbook()->GetWorksheetByName("C"));
  source.Workbook()->RemoveWorksheet(source.Workbook()->GetWorksheetByName("C"));
  EXPECT_EQ(Tabs(tabs), (Names{"First", "B", "D"}));
  // Which sheet follows the removed one is left open here; the tab bar and the source only have to
  // agree on it.
  EXPECT_EQ(tabs.tabText(tabs.currentIndex()).toStdString(), source.Worksheet()->Name());
}

TEST(SheetTabs, HiddenSheetsOnlyWithShowAllSheets) {
  TsWorkbookSource source;
  TsWorkbookTabControl tabs;
  tabs.SetShowAllSheets(false);
  auto book = BookWithSheets({"A", "Hidden", "C"});
  TsWorksheet* hidden = book->GetWorksheetByName("Hidden");
  hidden->SetOptions(hidden->Options() + soHidden);
  source.AdoptWorkbook(std::move(book));
  tabs.SetWorkbookSource(&source);
  EXPECT_EQ(Tabs(tabs), (Names{"A", "C"}));
  // The clicks below aim at tabRect(), so the tab bar is shown and its pending events run first.
  tabs.show();
  QApplication::processEvents();
  ASSERT_EQ(tabs.SelectedTab(), 0);
  // The hidden sheet has no tab to select; a click on the tab that was selected before brings its sheet back.
  source.SelectWorksheet(hidden);
  EXPECT_EQ(source.Worksheet(), hidden);
  EXPECT_EQ(tabs.SelectedTab(), -1);
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center());
  EXPECT_EQ(source.Worksheet()->Name(), "A");
  EXPECT_EQ(tabs.SelectedTab(), 0);
  source.SelectWorksheet(hidden);
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
  EXPECT_EQ(source.Worksheet()->Name(), "C");
  EXPECT_EQ(tabs.SelectedTab(), 1);
  tabs.SetShowAllSheets(true);
  // The hidden sheet now gets a tab at its place in the workbook, between A and C, and not at the
  // end.
  source.Workbook()->AddWorksheet("D");
  EXPECT_EQ(Tabs(tabs), (Names{"A", "Hidden", "C", "D"}));
}

// An editor connected to a source with one empty sheet, with reported errors collected in a list.
// The tests select a cell, type, and then look at both the editor's text and the cell.
struct CellEditTest : ::testing::Test {
  TsWorkbookSource source;
  // Declared after the source and therefore destroyed before it, while the source it is connected
  // to still exists.
  TsCellEdit edit;
  std::vector<std::string> errors;
  // Points into the source's workbook; a test that adopts another workbook has to fetch it again.
  TsWorksheet* sheet = nullptr;
  void SetUp() override {
    source.OnError = [this](TsWorkbookSource*, const std::string& AMsg) { errors.push_back(AMsg); };
    edit.SetWorkbookSource(&source);
    sheet = source.Worksheet();
  }
  // Replaces the whole text, as if the user had typed it, and confirms it with Return.
  void TypeAndReturn(const QString& AText) {
    edit.setPlainText(AText);
    QTest::keyClick(&edit, Qt::Key_Return);
  }
};

TEST_F(CellEditTest, ShowsFormulasValuesAndDates) {
  sheet->WriteNumber(0, 0, 2);
  sheet->WriteFormulaAt(0, 1, "A1+1");
  // The three values differ in their parts: 0.75 has only a time, 45000 only a date, 45000.5 both.
  // The expected texts are built with the workbook's own format settings, so they hold in any
  // locale.
  sheet->WriteDateTime(0, 2, 0.75);
  sheet->WriteDateTime(0, 3, 45000);
  sheet->WriteDateTime(0, 4, 45000.5);
  const TFormatSettings& fs = source.Workbook()->FormatSettings();
  const struct {
    uint32_t Col;
    std::string Text;
  } cases[] = {{0, "2"},
               {1, "=A1+1"},
               {2, FormatDateTime("tt", 0.75, fs)},
               {3, FormatDateTime("ddddd", 45000, fs)},
               {4, FormatDateTime("c", 45000.5, fs)}};
  for (const auto& c : cases) {
    source.SelectCell(0, c.Col);
    EXPECT_EQ(edit.Text().toStdString(), c.Text) << c.Col;
  }
  // Hidden formulas of a protected sheet.
  sheet->WriteCellProtection(sheet->FindCell(0, 1), {cpLockCell, cpHideFormulas});
  // The hide flag belongs to the cell, the protection to the sheet; both are in place before the
  // cell is selected again. The loop ended on column 4, so that selection is a real move.
  sheet->SetProtection({spCells});
  sheet->Protect(true);
  source.SelectCell(0, 1);
  EXPECT_EQ(edit.Text(), "(Formula hidden)");
  EXPECT_TRUE(edit.isReadOnly());
}

TEST_F(CellEditTest, RichTextShowsAsHTMLWhileShowHTMLTextIsOn) {
  TsWorkbook* book = source.Workbook();
  const int32_t bold = book->AddFont(book->GetDefaultFont()->FontName, book->GetDefaultFont()->Size,
                                     {fssBold}, book->GetDefaultFont()->Color);
  // Runs count characters from 1. Bold starts at the "H", and font 0 takes over at 6, the space
  // after "Hello", which is why the closing tag stands before the space.
  sheet->WriteText(sheet->GetCell(0, 0), "Hello world", {{1, bold, -1}, {6, 0, -1}});
  sheet->WriteTextAt(1, 0, "a < b");
  ASSERT_TRUE(edit.ShowHTMLText());
  source.SelectCell(0, 0);
  EXPECT_EQ(edit.Text(), "<b>Hello</b> world");
  source.SelectCell(1, 0);
  EXPECT_EQ(edit.Text(), "a < b");  // no runs: the text as it is
  // Markup typed in the editor becomes runs again.
  source.SelectCell(0, 0);
  TypeAndReturn("<b>Hello</b> there");
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "Hello there");
  // One run starts the bold part and one ends it; the tags themselves are not part of the cell's
  // text.
  EXPECT_EQ(sheet->Cells().RichTextParams(0, 0).size(), 2u);
  edit.SetShowHTMLText(false);
  // Moves away and back, so that the editor reads the cell again under the new setting.
  source.SelectCell(1, 0);
  source.SelectCell(0, 0);
  EXPECT_EQ(edit.Text(), "Hello there");
}

TEST_F(CellEditTest, ReturnWritesOnlyFormulasThatParse) {
  source.SelectCell(3, 0);
  // The closing parenthesis is missing. The input is refused without creating a cell, and it stays
  // in the editor to be corrected.
  TypeAndReturn("=SUM(A1:A3");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(sheet->FindCell(3, 0), nullptr);
  EXPECT_EQ(edit.Text(), "=SUM(A1:A3");
  TypeAndReturn("=SUM(A1:A3)");
  EXPECT_EQ(errors.size(), 1u);
  // The cell keeps the formula without the equals sign it was typed with.
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(3, 0)), "SUM(A1:A3)");
  source.SelectCell(4, 0);
  TypeAndReturn("12.5");
  EXPECT_EQ(sheet->FindCell(4, 0)->ContentType, cctNumber);
}

// Typed input is interpreted, as "12.5" becoming a number shows. Writing "007" back could
// therefore turn a text cell into a number and lose its zeros, so Return on an unchanged text has
// to leave the cell alone.
TEST_F(CellEditTest, UnchangedTextIsNeverWrittenAgain) {
  sheet->WriteTextAt(0, 0, "007");
  source.SelectCell(0, 0);
  EXPECT_EQ(edit.Text(), "007");
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(sheet->FindCell(0, 0)->ContentType, cctUTF8String);
  // Having nothing to write counts as success.
  EXPECT_TRUE(edit.CommitExitedText("007"));
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "007");
}

TEST_F(CellEditTest, EscapeRestoresTheShownText) {
  sheet->WriteTextAt(0, 0, "keep");
  source.SelectCell(0, 0);
  edit.setPlainText("changed");
  QTest::keyClick(&edit, Qt::Key_Escape);
  EXPECT_EQ(edit.Text(), "keep");
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "keep");
}

TEST(CellEdit, LeavingTheEditorWritesIntoTheSheetAndCellItWasTypedFor) {
  TsWorkbookSource source;
  auto book = BookWithSheets({"A", "B"});
  TsWorksheet* a = book->GetWorksheetByName("A");
  TsWorksheet* b = book->GetWorksheetByName("B");
  source.AdoptWorkbook(std::move(book), 0);
  QWidget window;
  auto* edit = new TsCellEdit(&window);
  auto* other = new QLineEdit(&window);
  edit->SetWorkbookSource(&source);
  window.show();
  window.activateWindow();
  // Focus changes reach the widgets only in an active window, so nothing below would be tested
  // without this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  source.SelectCell(1, 1);
  edit->setFocus();
  QApplication::processEvents();
  edit->setPlainText("=1+2");
  // Losing the focus only schedules the write; it happens when the events run. The sheet and cell
  // have to be remembered from the time of typing, or "=1+2" would land in sheet B.
  other->setFocus();
  // Before the deferred check runs, another sheet becomes current.
  source.SelectWorksheet(b);
  QApplication::processEvents();
  ASSERT_NE(a->FindCell(1, 1), nullptr);
  EXPECT_EQ(a->ReadFormula(a->FindCell(1, 1)), "1+2");
  EXPECT_EQ(b->FindCell(1, 1), nullptr);
  edit->SetWorkbookSource(nullptr);
}

// The handler moves the focus out of the editor while the refused text is still in it. That is the
// same event that normally commits a text, so a second attempt, and a second message, could follow
// from the first.
TEST(CellEdit, ARefusedFormulaIsReportedOnceWhileTheBoxHoldsTheFocus) {
  TsWorkbookSource source;
  QWidget window;
  auto* edit = new TsCellEdit(&window);
  auto* box = new QLineEdit(&window);
  box->move(0, 100);
  std::vector<std::string> errors;
  // Like a modal message box: it takes the focus, runs events, and gives the focus back.
  source.OnError = [&](TsWorkbookSource*, const std::string& AMsg) {
    errors.push_back(AMsg);
    box->setFocus();
    QApplication::processEvents();
    edit->setFocus();
    QApplication::processEvents();
  };
  edit->SetWorkbookSource(&source);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  source.SelectCell(0, 0);
  edit->setFocus();
  QApplication::processEvents();
  edit->setPlainText("=SUM(A1:A3");
  QTest::keyClick(edit, Qt::Key_Return);
  // Lets any check still waiting in the event queue run before the messages are counted.
  QApplication::processEvents();
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(edit->Text(), "=SUM(A1:A3");
  EXPECT_EQ(source.Worksheet()->FindCell(0, 0), nullptr);
  edit->SetWorkbookSource(nullptr);
}

TEST(CellEdit, ShowsWhatIsTypedIntoTheGrid) {
  testing::TGridFixture f;
  TsCellEdit edit;
  edit.SetWorkbookSource(&f.source);
  std::vector<std::string> typed;
  // Set before FollowGridEditor(), so the test also shows that following a grid keeps a handler
  // already there.
  f.grid.OnSetEditText = [&](QObject*, int32_t, int32_t, const QString& AText) {
    typed.push_back(AText.toStdString());
  };
  edit.FollowGridEditor(&f.grid);
  f.Sheet()->WriteTextAt(0, 0, "was");
  f.source.SelectCell(0, 0);
  f.grid.setFocus();
  // The first key goes to the grid and opens its editor; the later ones go to that editor.
  QTest::keyClicks(&f.grid, "=");
  ASSERT_TRUE(f.grid.EditorMode());
  QTest::keyClicks(f.grid.Editor(), "1+");
  EXPECT_EQ(edit.Text(), "=1+");
  EXPECT_EQ(typed.back(), "=1+");  // the grid's own handler still runs
  // Escape brings back the cell's text; nothing was written.
  QTest::keyClick(f.grid.Editor(), Qt::Key_Escape);
  EXPECT_EQ(edit.Text(), "was");
  EXPECT_EQ(f.Sheet()->ReadAsTextAt(0, 0), "was");
  // Confirmed input is written by the grid alone, and the editor follows the new active cell.
  QTest::keyClicks(&f.grid, "5");
  EXPECT_EQ(edit.Text(), "5");
  QTest::keyClick(f.grid.Editor(), Qt::Key_Return);
  EXPECT_EQ(f.Sheet()->ReadAsNumberAt(0, 0), 5.0);
  // Return also moves one row down, to the empty A2, hence the empty text below.
  EXPECT_EQ(f.Sheet()->ActiveCellRow(), 1u);
  EXPECT_EQ(edit.Text(), "");
  edit.SetWorkbookSource(nullptr);
}

TEST(CellIndicator, ShowsTheAddressAndSelectsWhatIsTyped) {
  TsWorkbookSource source;
  TsCellIndicator box;
  box.SetWorkbookSource(&source);
  TsWorksheet* sheet = source.Worksheet();
  source.SelectCell(4, 2);
  EXPECT_EQ(box.text(), "C5");
  sheet->SetSelection({{0, 0, 3, 2}});
  source.SelectCell(0, 0);
  sheet->SetSelection({{9, 9, 9, 9}, {0, 0, 3, 2}});
  source.NotifyListeners({niSelection});
  // Rows 0 to 3 and columns 0 to 2 make 4 R x 3 C. The box shows this range and not the single
  // cell that comes first in the selection.
  EXPECT_EQ(box.text(), "A1:C4 (4 R x 3 C)");
  sheet->MergeCells(1, 1, 2, 2);
  sheet->SetSelection({{2, 2, 2, 2}});
  source.SelectCell(2, 2);
  // C3 lies inside the merged block B2:C3, so the address shown is that of the block's first cell.
  EXPECT_EQ(box.text(), "B2");
  box.setText("D10");
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(sheet->ActiveCellRow(), 9u);
  EXPECT_EQ(sheet->ActiveCellCol(), 3u);
  box.setText("not an address");
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(sheet->ActiveCellRow(), 9u);
}

// A range as well as a cell; the grid shows it, scrolled so that the sheet's first columns and rows are
// in sight where they fit beside it, and gets the keyboard back.
TEST(CellIndicator, TypedRangesSelectAndJumpsScrollFromTheStart) {
  testing::TGridFixture f;
  TsCellIndicator box;
  box.SetWorkbookSource(&f.source);
  int done = 0;
  box.OnEditingDone = [&](TsCellIndicator*) { ++done; };
  f.source.SelectCell(199, 26);  // AA200
  EXPECT_GT(f.grid.LeftCol(), 3);
  EXPECT_GT(f.grid.TopRow(), 3);
  const struct {
    const char* Typed;
    TsCellRange Selected;
  } cases[] = {{"C1", {0, 2, 0, 2}}, {"B2:D5", {1, 1, 4, 3}}, {"d5:b2", {1, 1, 4, 3}}};
  for (const auto& c : cases) {
    // Jumps far away again before each case; otherwise the grid would already stand at the start
    // from the case before.
    f.source.SelectCell(199, 26);
    box.setText(c.Typed);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(c.Selected.Row1, f.Sheet()->ActiveCellRow()) << c.Typed;
    EXPECT_EQ(c.Selected.Col1, f.Sheet()->ActiveCellCol()) << c.Typed;
    const TsCellRange last = f.Sheet()->GetSelection().back();
    EXPECT_EQ(c.Selected.Row2, last.Row2) << c.Typed;
    EXPECT_EQ(c.Selected.Col2, last.Col2) << c.Typed;
    // Grid column 0 and row 0 hold the headers, so 1 is the first column or row of the sheet.
    EXPECT_EQ(1, f.grid.LeftCol()) << c.Typed;
    EXPECT_EQ(1, f.grid.TopRow()) << c.Typed;
  }
  EXPECT_EQ(3, done);
  // Left, top, right and bottom in grid coordinates, one more than the sheet's: columns 1 to 3
  // become 2 to 4, rows 1 to 4 become 2 to 5.
  EXPECT_EQ((TGridRect{2, 2, 4, 5}), f.grid.Selection());
  // A text that names nothing stays; Esc shows the address again, and the box is done too.
  box.setText("nowhere");
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(3, done);
  QTest::keyClick(&box, Qt::Key_Escape);
  EXPECT_EQ("B2:D5 (4 R x 3 C)", box.text().toStdString());
  EXPECT_EQ(4, done);
  box.SetWorkbookSource(nullptr);
}

}  // namespace
}  // namespace celvane
