// A day of data entry in the main window, driven with keys as a user types: Tab and Enter, where the
// keyboard is after the window and each workbook comes up, the address box and the cell editor during
// a selection and after Cut, rows of text with line breaks read from CSV, and Save as with a typed name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "formats/all/SpreadFormats.h"
#include "model/dozAddress.h"
#include "model/roDadovedirad.h"
#include "tests/app/WindowFixture.h"

namespace celvane {
namespace {

class MainWindowEntry : public testing::TWindowFixture {
 public:
  // The window as it comes up, active; AFocusGrid puts the keyboard into the grid, as a click would.
  void Start(bool AFocusGrid = true) {
    Open();
    form->BeforeRun();
    Show(1000, 700);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    if (AFocusGrid) Grid()->setFocus();
  }
  // Keys as the user presses them: each goes to the widget that has the keyboard at that moment.
  static void Press(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = {}) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(nullptr, target);
    QTest::keyClick(target, AKey, AModifiers);
  }
  static void Type(const std::string& AText) {
    for (char c : AText) {
      QWidget* target = QApplication::focusWidget();
      ASSERT_NE(nullptr, target);
      QTest::keyClick(target, c);
    }
  }
  std::string ActiveCell() const { return GetCellString(Sheet()->ActiveCellRow(), Sheet()->ActiveCellCol()); }
  std::string File(const std::string& AName, TsSpreadFormatID AFormat) {
    TsWorkbook book;
    book.AddWorksheet("Sheet1")->WriteTextAt(0, 0, "x");
    book.WriteToFile(dir.File(AName), AFormat);
    return dir.File(AName);
  }
};

// A row typed with Tab and ended with Enter: the next row starts under the cell the run began in, as
// long as no cursor key or click came in between.
TEST_F(MainWindowEntry, EnterAfterARunOfTabsStartsTheNextRowUnderItsFirstCell) {
  Start();
  Type("a");
  Press(Qt::Key_Tab);
  Type("b");
  Press(Qt::Key_Tab);
  Type("c");
  Press(Qt::Key_Return);
  EXPECT_EQ("A2", ActiveCell());
  EXPECT_EQ("c", Sheet()->ReadAsTextAt(0, 2));
  // The second row.
  Type("d");
  Press(Qt::Key_Tab);
  Type("e");
  Press(Qt::Key_Tab);
  Type("f");
  Press(Qt::Key_Return);
  EXPECT_EQ("A3", ActiveCell());
  EXPECT_EQ("f", Sheet()->ReadAsTextAt(1, 2));

  // A cursor key ends the run: Enter goes down from where the cursor is.
  Select(4, 2, 4, 2);
  Type("x");
  Press(Qt::Key_Tab);
  Type("y");
  Press(Qt::Key_Tab);
  Press(Qt::Key_Left);
  Press(Qt::Key_Return);
  EXPECT_EQ("D6", ActiveCell());
  // So does a click: the next run begins where the click went.
  Select(9, 0, 9, 0);
  Type("p");
  Press(Qt::Key_Tab);
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(5, 12).center());
  Type("q");
  Press(Qt::Key_Tab);
  Press(Qt::Key_Return);
  EXPECT_EQ("E13", ActiveCell());
}

// After start, New and every way of opening a file, what the user types goes into A1; before each
// command the user had clicked into the address box.
TEST_F(MainWindowEntry, TheGridHasTheKeyboardAfterStartNewAndEveryOpen) {
  const std::string ods = File("book.ods", sfOpenDocument);
  const std::string xlsx = File("book.xlsx", sfOOXML);
  struct TCase {
    const char* What;
    std::vector<std::string> Arguments;
    std::function<void(TMainForm&)> Run;
  };
  const auto openInDialog = [&](TMainForm& F) {
    F.ChooseFileName = [&](TMainForm::TFileDialogKind, const TFileDialogFilter&,
                           const TMainForm::TSaveAsPreset&, TMainForm::TFileChoice& AChoice) {
      AChoice.FileName = xlsx;
      return true;
    };
    F.Action("AcFileOpen")->trigger();
  };
  const std::vector<TCase> cases = {
      {"start", {}, nullptr},
      {"command line", {ods}, nullptr},
      {"new", {}, [](TMainForm& F) { F.Action("AcFileNew")->trigger(); }},
      {"open dialog", {}, openInDialog},
      {"recent file", {}, [&](TMainForm& F) { F.RecentFileSelected(ods); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    options.Arguments = c.Arguments;
    Start(false);
    if (HasFatalFailure()) return;
    if (c.Run) {
      form->CellIndicator()->setFocus();
      c.Run(*form);
    }
    QApplication::processEvents();
    EXPECT_EQ(Grid(), QApplication::focusWidget());
    Type("77");
    Press(Qt::Key_Return);
    EXPECT_EQ("77", Sheet()->ReadAsTextAt(0, 0));
    EXPECT_EQ("A2", ActiveCell());
    form.reset();
  }
  EXPECT_TRUE(messages.empty());
}

// The address box names the range being selected whichever corner moves, and shows all of its text.
TEST_F(MainWindowEntry, TheAddressBoxShowsTheRangeAndFitsItsText) {
  Start();
  Select(10, 1, 10, 1);
  for (int i = 0; i < 3; ++i) Press(Qt::Key_Down, Qt::ShiftModifier);
  Press(Qt::Key_Right, Qt::ShiftModifier);
  TsCellIndicator* box = form->CellIndicator();
  EXPECT_EQ("B11:C14 (4 R x 2 C)", box->text().toStdString());
  Press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ("A1:XFD1048576 (1048576 R x 16384 C)", box->text().toStdString());
  QApplication::processEvents();
  EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->text())) << box->width();
  Press(Qt::Key_Right);
  EXPECT_EQ(-1, box->text().indexOf('(')) << box->text().toStdString();
}

// After Cut the cell editor shows the cell as it is now: empty.
TEST_F(MainWindowEntry, CutEmptiesTheCellEditorAtOnce) {
  Start();
  Type("hello");
  Press(Qt::Key_Return);
  Press(Qt::Key_Up);
  ASSERT_EQ("hello", form->CellEdit()->toPlainText().toStdString());
  Press(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ("", Sheet()->ReadAsTextAt(0, 0));
  EXPECT_EQ("", form->CellEdit()->toPlainText().toStdString());
  EXPECT_EQ("A1", ActiveCell());
}

// A CSV file has no row heights: a header of two lines gets the height of two lines, as after typing.
TEST_F(MainWindowEntry, ACSVRowWithALineBreakGetsTheHeightOfItsLines) {
  Start();
  const std::string csv = dir.File("header.csv");
  std::ofstream(csv) << "\"Name\nof the item\";Value\nbolt;2\n";
  form->RecentFileSelected(csv);
  ASSERT_EQ("Name\nof the item", Sheet()->ReadAsTextAt(0, 0));
  const int32_t one = Grid()->RowHeights(2);
  EXPECT_GE(Grid()->RowHeights(1), one + Grid()->fontMetrics().height()) << one;
  EXPECT_TRUE(messages.empty());
}

// Save as through the file dialog: a typed extension that names a format writes that format whatever
// the type box says, changing the type keeps what was typed, and a name without a known extension gets
// the chosen type's.
TEST_F(MainWindowEntry, SaveAsWritesTheFormatOfATypedExtension) {
  Start();
  Type("1");
  Press(Qt::Key_Return);
  struct TCase {
    const char* Typed;
    TsSpreadFormatID Chosen;
    bool TypeFirst;  // the name typed before the type is changed
    const char* Written;
    TsSpreadFormatID Format;
  };
  const std::vector<TCase> cases = {
      {"t2.ods", sfOOXML, false, "t2.ods", sfOpenDocument},
      {"t5.xml", sfWikiTable_WikiMedia, true, "t5.xml", sfExcelXML},
      {"t6", sfOpenDocument, true, "t6.ods", sfOpenDocument},
      {"t7.old", sfOOXML, false, "t7.old.xlsx", sfOOXML},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    const TFileDialogFilter& filter = form->SaveFilter();
    const QString type =
        QString::fromStdString(filter.NameFilters.at(size_t(filter.EntryOfFormat(c.Chosen))));
    bool answered = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || answered) return;
      answered = true;
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
      if (!name || !types) {
        ADD_FAILURE() << "not the dialog expected";
        dialog->reject();
        return;
      }
      dialog->setDirectory(QString::fromStdString(dir.Path()));
      const auto typeName = [&] {
        name->selectAll();
        QTest::keyClicks(name, c.Typed);
      };
      // With the keys, as a user picks an entry: each step changes the type.
      const auto chooseType = [&] {
        const int index = types->findText(type);
        while (types->currentIndex() != index)
          QTest::keyClick(types, types->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
      };
      if (c.TypeFirst) {
        typeName();
        chooseType();
      } else {
        chooseType();
        typeName();
      }
      EXPECT_EQ(c.Typed, name->text().toStdString());
      QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start();
    form->Action("AcFileSaveAs")->trigger();
    poll.stop();
    ASSERT_TRUE(answered);
    const std::string written = dir.File(c.Written);
    ASSERT_TRUE(std::filesystem::exists(written)) << form->windowTitle().toStdString();
    EXPECT_EQ(std::string(c.Written) + "[*] - Quorvel Celvane", form->windowTitle().toStdString());
    TsWorkbook back;
    back.ReadFromFile(written, c.Format);
    EXPECT_EQ("1", back.GetFirstWorksheet()->ReadAsTextAt(0, 0));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("t2.xlsx")));
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace celvane
