// The sort, search, hyperlink and number-format dialogs as the window's commands open them: each
// modal dialog is filled and confirmed by a timer once it is up, as a person would.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/sHyperlinkForm.h"
#include "app/sNumFormatForm.h"
#include "app/sSearchForm.h"
#include "app/sSortParamsForm.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "formula/dozFuncRegistry.h"
#include "model/roDadovedirad.h"
#include "tests/support/PaintCounter.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

class MainDialogs : public ::testing::Test {
 public:
  MainDialogs() {
    options.SettingsFileName = dir.File("celvane.ini");
    options.KeyStore = &keys;
    options.ShowAboutOnStart = false;
    form = std::make_unique<TMainForm>(ai, options);
    form->ShowMessage = [this](const std::string& AMessage) { messages.push_back(AMessage); };
    form->ShowError = [this](const std::string& AMessage) { messages.push_back(AMessage); };
    form->AskSaveChanges = [](const std::string&) { return TMainForm::scaDiscard; };
    ConnectSortDialog(*form);
    ConnectSearchDialog(*form);
    ConnectHyperlinkDialog(*form);
    ConnectNumFormatDialog(*form);
    form->UpdateActions();
  }
  ~MainDialogs() override { form.reset(); }

  TsWorksheet* Sheet() const { return form->WorkbookSource()->Worksheet(); }
  TsWorksheetGrid* Grid() const { return form->WorksheetGrid(); }
  void Select(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
    Grid()->MoveTo(int32_t(ACol2) + 1, int32_t(ARow2) + 1);
    if (ARow2 != ARow1 || ACol2 != ACol1) Grid()->MoveTo(int32_t(ACol1) + 1, int32_t(ARow1) + 1, true);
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

  TsBuiltInExpressionManagerScope registry;
  testing::ScratchDir dir;
  TAIFunctions ai;
  TMemoryKeyStore keys;
  TMainFormOptions options;
  std::unique_ptr<TMainForm> form;
  std::vector<std::string> messages;
};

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

}  // namespace
}  // namespace celvane
