// The sort, search, hyperlink and number-format dialogs as the window's commands open them: each
// modal dialog is filled and confirmed by a timer once it is up, as a person would.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/dialogs/sHyperlinkForm.h"
#include "app/dialogs/sNumFormatForm.h"
#include "app/dialogs/sSearchForm.h"
#include "app/dialogs/sSortParamsForm.h"
#include "app/dialogs/scurrencyform.h"
#include "app/smain.h"
#include "app/smain_dialogs.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "formula/dozFuncRegistry.h"
#include "model/dozCurrency.h"
#include "model/roDadovedirad.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/PaintCounter.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SheetPrint.h"

namespace celvane {
namespace {

class MainDialogs : public testing::TWindowFixture {
 public:
  MainDialogs() {
    form = std::make_unique<TMainForm>(ai, options);
    windowShowMessage = form->ShowMessage;
    Hook(*form);
    ConnectSortDialog(*form);
    ConnectSearchDialog(*form);
    ConnectHyperlinkDialog(*form);
    ConnectNumFormatDialog(*form);
    form->UpdateActions();
  }
  // Runs the command; AFill gets the modal dialog of type T once it shows.
  template <class T>
  void RunWithDialog(const std::string& AAction, std::function<void(T&)> AFill) {
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget())) {
        timer.stop();
        seen = true;
        AFill(*dialog);
      }
    });
    timer.start();
    QAction* action = form->Action(AAction);
    ASSERT_NE(nullptr, action);
    ASSERT_TRUE(action->isEnabled()) << AAction;
    action->trigger();
    EXPECT_TRUE(seen) << AAction;
  }

  // The window's own message boxes, before the fixture records the messages instead.
  std::function<void(const std::string&)> windowShowMessage;
};

// The program's one wiring of the dialogs: a dialog whose Connect function it leaves out has
// a command that stays disabled.
class ProgramDialogs : public testing::TWindowFixture {};

TEST_F(ProgramDialogs, ConnectAllDialogsSetsEveryHookOfTheWindow) {
  options.ConnectDialogs = ConnectAllDialogs;
  const TMainDialogs& d = Open().Dialogs;
  const std::pair<const char*, bool> hooks[] = {
      {"Sort", bool(d.Sort)},
      {"Search", bool(d.Search)},
      {"Hyperlink", bool(d.Hyperlink)},
      {"NumberFormat", bool(d.NumberFormat)},
      {"RowHeight", bool(d.RowHeight)},
      {"ColWidth", bool(d.ColWidth)},
      {"Zoom", bool(d.Zoom)},
      {"Protection", bool(d.Protection)},
      {"CSVParams", bool(d.CSVParams)},
      {"CurrencySymbols", bool(d.CurrencySymbols)},
      {"FormatSettings", bool(d.FormatSettings)},
      {"PerplexitySettings", bool(d.PerplexitySettings)},
      {"AskLocalSettings", bool(d.AskLocalSettings)},
  };
  for (const auto& [name, set] : hooks) EXPECT_TRUE(set) << name;
}

TEST_F(MainDialogs, SortingB2ToD100ByColumnCDescending) {
  // Column C holds a permutation of 1..99; B and D belong to their row.
  for (uint32_t r = 1; r <= 99; ++r) {
    const double c = double((r * 37) % 99 + 1);
    Sheet()->WriteNumber(r, 1, c * 10);
    Sheet()->WriteNumber(r, 2, c);
    Sheet()->WriteText(r, 3, "row of " + std::to_string(int(c)));
  }
  Sheet()->WriteNumber(0, 2, 1000);  // above the range: stays
  Select(1, 1, 99, 3);
  RunWithDialog<TSortParamsForm>("AcSort", [](TSortParamsForm& ADialog) {
    EXPECT_EQ((std::vector<std::string>{"Column B", "Column C", "Column D"}), ADialog.PickList());
    ADialog.SetKey(1, "Column C");
    ADialog.SetChecked(1, TSortParamsForm::gcDescending, true);
    ADialog.OKButtonClick();
  });
  for (uint32_t r = 1; r <= 99; ++r) {
    const double expected = 100 - r;
    EXPECT_EQ(expected, Sheet()->ReadAsNumberAt(r, 2)) << r;
    EXPECT_EQ(expected * 10, Sheet()->ReadAsNumberAt(r, 1)) << r;
    EXPECT_EQ("row of " + std::to_string(int(expected)), Sheet()->ReadAsText(Sheet()->FindCell(r, 3))) << r;
  }
  EXPECT_EQ(1000, Sheet()->ReadAsNumberAt(0, 2));

  // Cancel sorts nothing.
  Select(1, 1, 99, 3);
  RunWithDialog<TSortParamsForm>("AcSort", [](TSortParamsForm& ADialog) {
    ADialog.SetKey(1, "Column C");
    ADialog.reject();
  });
  EXPECT_EQ(99, Sheet()->ReadAsNumberAt(1, 2));
}

TEST_F(MainDialogs, ASearchFindsThreeCellsThenSaysItFoundNoMore) {
  Sheet()->WriteText(4, 1, "Invoice 7");
  Sheet()->WriteText(2, 3, "old invoice");
  Sheet()->WriteText(9, 0, "INVOICE");
  Sheet()->WriteText(5, 5, "receipt");
  form->Action("AcSearch")->trigger();
  auto* search = form->findChild<TSearchForm*>();
  ASSERT_NE(nullptr, search);
  EXPECT_TRUE(search->isVisible());
  search->SetSearchParams({"invoice", {soStartAtBeginningEnd}, swWorksheet});
  std::vector<std::pair<uint32_t, uint32_t>> found;
  for (int32_t i = 0; i < 4; ++i) {
    search->ExecuteClick(false);
    if (search->FoundSheet()) found.emplace_back(search->FoundRow(), search->FoundCol());
  }
  EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{9, 0}, {4, 1}, {2, 3}}), found);
  EXPECT_EQ((std::vector<std::string>{"The search text \"invoice\" could not be found."}), messages);
  // The grid shows the last match as its current cell.
  EXPECT_EQ(4, Grid()->Col());
  EXPECT_EQ(3, Grid()->Row());

  // The dialog is kept: closed and opened again it starts from the remembered parameters.
  search->done(QDialog::Rejected);
  EXPECT_EQ("invoice", DefaultSearchParams().SearchText);
  form->Action("AcSearch")->trigger();
  EXPECT_EQ(search, form->findChild<TSearchForm*>());
  EXPECT_EQ("invoice", search->GetSearchParams().SearchText);

  // Replace all: one count, the cells changed, the grid shows them.
  messages.clear();
  search->SetTabIndex(TSearchForm::tabReplace);
  search->SetReplaceParams({"bill", {roReplaceAll}});
  search->ExecuteClick(false);
  EXPECT_EQ((std::vector<std::string>{"3 cells replaced."}), messages);
  EXPECT_EQ("bill 7", Sheet()->ReadAsText(Sheet()->FindCell(4, 1)));
  EXPECT_EQ("old bill", Sheet()->ReadAsText(Sheet()->FindCell(2, 3)));
  EXPECT_TRUE(form->WorkbookSource()->Modified());

  // Another workbook in the window: the run on the old one ends, the dialog searches the new one.
  ASSERT_NE(nullptr, search->SearchEngine());
  form->WorkbookSource()->CreateNewWorkbook();
  EXPECT_EQ(nullptr, search->SearchEngine());
  EXPECT_EQ(form->WorkbookSource()->Workbook(), search->Workbook());
  search->done(QDialog::Rejected);
  DefaultSearchParams() = {"", {}, swWorksheet};
  DefaultReplaceParams() = {"", {roConfirmReplacement}};
}

TEST_F(MainDialogs, ReplaceAllRepaintsTheGridOnceAfterTheCellsChanged) {
  for (uint32_t r = 0; r < 40; ++r) Sheet()->WriteText(r, 1, "old " + std::to_string(r));
  // A formula whose result the recalculation after the replacing changes.
  Sheet()->Workbook()->SetOptions(Sheet()->Workbook()->Options() + boAutoCalc);
  Sheet()->WriteFormulaAt(0, 2, "B1&\"!\"");
  form->resize(900, 600);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Action("AcSearch")->trigger();
  auto* search = form->findChild<TSearchForm*>();
  ASSERT_NE(nullptr, search);
  search->SetTabIndex(TSearchForm::tabReplace);
  search->SetSearchParams({"old", {soStartAtBeginningEnd}, swWorksheet});
  search->SetReplaceParams({"new", {roReplaceAll}});
  QApplication::processEvents();
  auto* paints = new testing::TPaintCounter(Grid()->viewport());
  search->ExecuteClick(false);
  QApplication::processEvents();
  EXPECT_EQ(1, paints->Count);
  EXPECT_EQ((std::vector<std::string>{"40 cells replaced."}), messages);
  EXPECT_EQ("new 39", Sheet()->ReadAsTextAt(39, 1));
  EXPECT_EQ("new 0!", Sheet()->ReadAsTextAt(0, 2));
  search->done(QDialog::Rejected);
  DefaultSearchParams() = {"", {}, swWorksheet};
  DefaultReplaceParams() = {"", {roConfirmReplacement}};
}

// Replace all over two sheets is one step: Undo brings back both, with their formulas' results.
TEST_F(MainDialogs, UndoTakesBackAReplaceAllAtOnce) {
  TsWorkbook* book = form->WorkbookSource()->Workbook();
  book->SetOptions(book->Options() + boAutoCalc);
  for (uint32_t r = 0; r < 5; ++r) Sheet()->WriteText(r, 1, "old " + std::to_string(r));
  Sheet()->WriteFormulaAt(0, 2, "B1&\"!\"");
  book->AddWorksheet("Other")->WriteText(3, 3, "old there");
  form->WorkbookSource()->SelectWorksheet(book->GetWorksheetByIndex(0));
  book->UndoStack().Clear();
  const std::string before = testing::PrintWorkbook(*book);
  form->Action("AcSearch")->trigger();
  auto* search = form->findChild<TSearchForm*>();
  ASSERT_NE(nullptr, search);
  search->SetTabIndex(TSearchForm::tabReplace);
  search->SetSearchParams({"old", {soStartAtBeginningEnd}, swWorkbook});
  search->SetReplaceParams({"new", {roReplaceAll}});
  search->ExecuteClick(false);
  search->done(QDialog::Rejected);
  ASSERT_EQ("new there", book->GetWorksheetByIndex(1)->ReadAsTextAt(3, 3));
  const std::string after = testing::PrintWorkbook(*book);
  Run("AcUndo");
  EXPECT_EQ(before, testing::PrintWorkbook(*book));
  EXPECT_EQ("old 0!", book->GetWorksheetByIndex(0)->ReadAsTextAt(0, 2));
  Run("AcRedo");
  EXPECT_EQ(after, testing::PrintWorkbook(*book));
  DefaultSearchParams() = {"", {}, swWorksheet};
  DefaultReplaceParams() = {"", {roConfirmReplacement}};
}

// Replace all with confirmation, the dialog's button and the questions clicked: it ends with the count
// of cells replaced whatever the answers, and says "not found" only when nothing matched; every
// question stands where the first one was.
TEST_F(MainDialogs, ReplaceAllWithConfirmationEndsWithTheCountOfTheCellsReplaced) {
  form->resize(1000, 700);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  struct TCase {
    std::vector<QMessageBox::StandardButton> Answers;
    const char* Says;
    const char* A3;
  };
  const std::vector<TCase> cases = {
      {{QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes}, "3 cells replaced.", "bAAa"},
      {{QMessageBox::No, QMessageBox::No, QMessageBox::No}, "0 cells replaced.", "banana"},
      {{QMessageBox::Cancel}, "0 cells replaced.", "banana"},
      {{QMessageBox::Yes, QMessageBox::Cancel}, "1 cell replaced.", "bAAa"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Says);
    Sheet()->WriteText(2, 0, "banana");
    Sheet()->WriteText(7, 5, "Banana");
    Sheet()->WriteText(8, 5, "Canal");
    Select(1, 0, 1, 0);
    form->Action("AcSearch")->trigger();
    auto* search = form->findChild<TSearchForm*>();
    ASSERT_NE(nullptr, search);
    search->SetTabIndex(TSearchForm::tabReplace);
    search->SetSearchParams({"an", {}, swWorksheet});
    search->SetReplaceParams({"A", {roReplaceAll, roConfirmReplacement}});
    size_t answered = 0;
    std::vector<QPoint> places;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box->text() != "Replace?" || answered >= c.Answers.size()) return;
      places.push_back(box->geometry().topLeft());
      QTest::mouseClick(box->button(c.Answers[answered++]), Qt::LeftButton);
    });
    timer.start();
    messages.clear();
    QTest::mouseClick(search->BtnSearch(), Qt::LeftButton);
    timer.stop();
    EXPECT_EQ(c.Answers.size(), answered);
    EXPECT_EQ(std::vector<std::string>{c.Says}, messages);
    EXPECT_EQ(c.A3, Sheet()->ReadAsTextAt(2, 0));
    for (const QPoint& place : places) EXPECT_EQ(places.front(), place);
    search->done(QDialog::Rejected);
  }
  // Nothing left to match: the text is not found.
  form->Action("AcSearch")->trigger();
  auto* search = form->findChild<TSearchForm*>();
  search->SetTabIndex(TSearchForm::tabReplace);
  search->SetSearchParams({"xyz", {}, swWorksheet});
  search->SetReplaceParams({"A", {roReplaceAll, roConfirmReplacement}});
  messages.clear();
  QTest::mouseClick(search->BtnSearch(), Qt::LeftButton);
  EXPECT_EQ(std::vector<std::string>{"The search text \"xyz\" could not be found."}, messages);
  search->done(QDialog::Rejected);
  DefaultSearchParams() = {"", {}, swWorksheet};
  DefaultReplaceParams() = {"", {roConfirmReplacement}};
}

TEST_F(MainDialogs, AHyperlinkAddedInTheDialogIsFollowedWithinTheWorkbook) {
  TsWorkbook* book = form->WorkbookSource()->Workbook();
  TsWorksheet* main = Sheet();
  TsWorksheet* data = book->AddWorksheet("Data");
  form->WorkbookSource()->SelectWorksheet(main);
  Select(1, 1, 1, 1);
  RunWithDialog<THyperlinkForm>("AcHyperlinkNew", [](THyperlinkForm& ADialog) {
    EXPECT_EQ("New hyperlink for cell B2", ADialog.windowTitle().toStdString());
    ADialog.ToolButtonClick(THyperlinkForm::lkInternal);
    ADialog.CbWorksheets()->setCurrentIndex(ADialog.CbWorksheets()->findText("Data"));
    ADialog.CbCellAddress()->setEditText("c7");
    ADialog.OKButtonClick();
  });
  ASSERT_TRUE(TsWorksheet::HasHyperlink(main->FindCell(1, 1)));
  EXPECT_EQ("#Data!C7", main->ReadHyperlink(main->FindCell(1, 1)).Target);

  Grid()->FollowHyperlink(1, 1);
  EXPECT_EQ(data, Sheet());
  EXPECT_EQ(6u, data->ActiveCellRow());
  EXPECT_EQ(2u, data->ActiveCellCol());

  // Editing it again shows the target; Cancel leaves it.
  form->WorkbookSource()->SelectWorksheet(main);
  Select(1, 1, 1, 1);
  RunWithDialog<THyperlinkForm>("AcHyperlinkEdit", [](THyperlinkForm& ADialog) {
    EXPECT_EQ("C7", ADialog.CbCellAddress()->currentText().toStdString());
    ADialog.CbCellAddress()->setEditText("A1");
    ADialog.reject();
  });
  EXPECT_EQ("#Data!C7", main->ReadHyperlink(main->FindCell(1, 1)).Target);
}

TEST_F(MainDialogs, ANumberFormatBuiltInTheDialogShowsInTheCell) {
  NumFormats().clear();
  Sheet()->WriteNumber(2, 2, -1234.5);
  Select(2, 2, 2, 2);
  RunWithDialog<TNumFormatForm>("AcNumFormatCustom", [](TNumFormatForm& ADialog) {
    ADialog.LbCategoryClick(nfcNumber);
    ADialog.LbFormatClick(7);  // #,##0.00
    ADialog.SetNegativeRed(true);
    EXPECT_EQ("-1,234.50", ADialog.SampleText());
    EXPECT_TRUE(ADialog.SampleIsRed());
    ADialog.accept();
  });
  const TCell* cell = Sheet()->FindCell(2, 2);
  EXPECT_EQ("-1,234.50", Sheet()->ReadAsText(cell));
  TsNumberFormat kind = nfGeneral;
  std::string text;
  Sheet()->ReadNumFormat(cell, kind, text);
  EXPECT_EQ("#,##0.00;[red]-#,##0.00", text);

  RunWithDialog<TNumFormatForm>("AcNumFormatCustom", [](TNumFormatForm& ADialog) {
    ADialog.SetFormatString("0.0%");
    ADialog.reject();
  });
  EXPECT_EQ("-1,234.50", Sheet()->ReadAsText(cell));
  NumFormats().clear();
}

// The search dialog stays on top: the box it raises belongs to it and stays above it, so that a click
// reaches the box.
TEST_F(MainDialogs, TheNotFoundBoxStandsOverTheSearchDialog) {
  form->ShowMessage = windowShowMessage;
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Action("AcSearch")->trigger();
  auto* search = form->findChild<TSearchForm*>();
  ASSERT_NE(nullptr, search);
  search->SetSearchParams({"an", {soStartAtBeginningEnd}, swWorksheet});
  QWidget* parent = nullptr;
  bool onTop = false;
  std::string text;
  QTimer::singleShot(50, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      parent = box->parentWidget();
      onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      text = box->text().toStdString();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    }
  });
  QTest::mouseClick(search->BtnSearch(), Qt::LeftButton);
  EXPECT_EQ(search, parent);
  EXPECT_TRUE(onTop);
  EXPECT_EQ("The search text \"an\" could not be found.", text);
  search->done(QDialog::Rejected);
  DefaultSearchParams() = {"", {}, swWorksheet};
}

// Every occurrence in a cell's text is replaced, and the count says "cell" or "cells" as it should.
TEST_F(MainDialogs, ReplaceAllReplacesEveryOccurrenceAndCountsInGoodEnglish) {
  form->Action("AcSearch")->trigger();
  auto* search = form->findChild<TSearchForm*>();
  ASSERT_NE(nullptr, search);
  search->SetTabIndex(TSearchForm::tabReplace);
  struct TCase {
    std::vector<std::string> Cells;
    std::vector<std::string> Replaced;
    std::string Message;
  };
  const TCase cases[] = {
      {{"Banana"}, {"BAAa"}, "1 cell replaced."},
      {{"an apple and a banana", "plan"}, {"A apple Ad a bAAa", "plA"}, "2 cells replaced."},
  };
  for (const TCase& c : cases) {
    form->AcFileNewExecute();
    for (size_t i = 0; i < c.Cells.size(); ++i) Sheet()->WriteText(uint32_t(i), 0, c.Cells[i]);
    Sheet()->WriteFormulaAt(5, 0, "\"banana\"");  // a formula's result is no text to replace
    messages.clear();
    search->SetSearchParams({"an", {soStartAtBeginningEnd}, swWorksheet});
    search->SetReplaceParams({"A", {roReplaceAll}});
    search->ExecuteClick(false);
    for (size_t i = 0; i < c.Cells.size(); ++i)
      EXPECT_EQ(c.Replaced[i], Sheet()->ReadAsTextAt(uint32_t(i), 0));
    EXPECT_EQ("\"banana\"", Sheet()->ReadFormula(Sheet()->FindCell(5, 0)));
    EXPECT_EQ(std::vector<std::string>{c.Message}, messages);
    search->FormClose();
  }
  search->done(QDialog::Rejected);
  DefaultSearchParams() = {"", {}, swWorksheet};
  DefaultReplaceParams() = {"", {roConfirmReplacement}};
}

// A cell in the program's own "Long date" opens the dialog on that entry, though the cell writes it
// otherwise than the list does.
TEST_F(MainDialogs, CustomFormatOpensOnTheLongDateOfACell) {
  NumFormats().clear();
  Sheet()->WriteDateTime(Sheet()->GetCell(1, 1), 45292.0);
  Select(1, 1, 1, 1);
  form->Action("AcNumFormatLongDate")->trigger();
  std::string stored;
  TsNumberFormat kind = nfGeneral;
  Sheet()->ReadNumFormat(Sheet()->FindCell(1, 1), kind, stored);
  RunWithDialog<TNumFormatForm>("AcNumFormatCustom", [&](TNumFormatForm& ADialog) {
    EXPECT_EQ(nfcDate, ADialog.Category());
    EXPECT_EQ(10, ADialog.FormatIndex());  // the long date of the format settings
    EXPECT_EQ(stored, ADialog.GetNumFormatStr());
    EXPECT_EQ("Monday, January 01, 2024", ADialog.SampleText());
    ADialog.accept();
  });
  EXPECT_EQ("Monday, January 01, 2024", Sheet()->ReadAsTextAt(1, 1));
  NumFormats().clear();
}

// The font dialog starts from the cell's own font; a name left as shown stays the cell's name.
TEST_F(MainDialogs, CellFontKeepsTheNameTheUserDidNotChange) {
  Sheet()->WriteFont(Sheet()->GetCell(1, 1), "Arial", 10, {}, 0, fpNormal);
  Select(1, 1, 1, 1);
  RunWithDialog<QFontDialog>("AcCellFontDialog", [](QFontDialog& ADialog) {
    QFont font = ADialog.currentFont();
    EXPECT_EQ(10, font.pointSize());
    font.setPointSize(16);
    ADialog.setCurrentFont(font);
    ADialog.accept();
  });
  const TsFont* font = Sheet()->ReadCellFont(Sheet()->FindCell(1, 1));
  EXPECT_EQ("Arial", font->FontName);
  EXPECT_FLOAT_EQ(16, font->Size);
}

// A name another sheet has is refused with the model's message, and the box stays open on it.
TEST_F(MainDialogs, RenamingToAnotherSheetsNameKeepsTheBoxOpen) {
  Sheet()->Workbook()->AddWorksheet("Data");
  form->WorkbookSource()->SelectWorksheet(Sheet()->Workbook()->GetWorksheetByIndex(0));
  const std::string first = Sheet()->Name();
  RunWithDialog<QInputDialog>("acRenameWorksheet", [this](QInputDialog& ADialog) {
    auto* edit = ADialog.findChild<QLineEdit*>();
    ASSERT_NE(nullptr, edit);
    edit->setText("Data");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(std::vector<std::string>{"Duplicate worksheet \"Data\"."}, messages);
    EXPECT_TRUE(ADialog.isVisible());
    EXPECT_EQ("Data", edit->selectedText().toStdString());
    edit->setText("Totals");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ("Totals", Sheet()->Name());
  EXPECT_EQ(2, Sheet()->Workbook()->GetWorksheetCount());
}

// "..." beside the currency list: OK takes the symbol chosen there over, Cancel leaves the list alone.
TEST_F(MainDialogs, TheCurrencyButtonTakesTheChosenSymbolOver) {
  NumFormats().clear();
  TStringList before;
  GetRegisteredCurrencies(before);
  form->InputText = [](const std::string&, const std::string&, std::string& AText) {
    AText = "CHF";
    return true;
  };
  Sheet()->WriteNumber(1, 1, 12.5);
  Select(1, 1, 1, 1);
  RunWithDialog<TNumFormatForm>("AcNumFormatCustom", [](TNumFormatForm& ADialog) {
    ADialog.LbCategoryClick(nfcCurrency);
    const std::string start = ADialog.CurrencySymbol();
    const std::vector<std::string> items = ADialog.FormatItems();
    // Cancel: nothing changes.
    QTimer::singleShot(50, [] {
      if (auto* currency = dynamic_cast<TCurrencyForm*>(QApplication::activeModalWidget()))
        currency->BtnCancel()->click();
    });
    QTest::mouseClick(ADialog.BtnAddCurrSymbol(), Qt::LeftButton);
    EXPECT_EQ(start, ADialog.CurrencySymbol());
    EXPECT_EQ(items, ADialog.FormatItems());
    // OK with a new symbol: it is selected here and the currency formats show it.
    QWidget* owner = nullptr;
    QTimer::singleShot(50, [&] {
      if (auto* currency = dynamic_cast<TCurrencyForm*>(QApplication::activeModalWidget())) {
        owner = currency->parentWidget();
        currency->BtnAddClick();
        currency->BtnOK()->click();
      }
    });
    QTest::mouseClick(ADialog.BtnAddCurrSymbol(), Qt::LeftButton);
    EXPECT_EQ(&ADialog, owner);
    EXPECT_EQ("CHF", ADialog.CurrencySymbol());
    EXPECT_NE(std::string::npos, ADialog.FormatItems()[0].find("CHF"));
    ADialog.reject();
  });
  RegisterCurrencies(&before, true);
  NumFormats().clear();
}

// The save dialog is titled in words, not by its command's name.
TEST_F(MainDialogs, TheSaveDialogHasAPlainTitle) {
  std::string title;
  RunWithDialog<QFileDialog>("AcFileSaveAs", [&](QFileDialog& ADialog) {
    title = ADialog.windowTitle().toStdString();
    ADialog.reject();
  });
  EXPECT_EQ("Save as", title);
}

}  // namespace
}  // namespace celvane
