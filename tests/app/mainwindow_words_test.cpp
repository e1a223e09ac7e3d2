// What the main window says and shows in words and marks: the icons and titles of its message boxes,
// the inspector's lines, the text direction's check mark, the colour boxes' swatches, the scientific
// form of a number that does not fit, and the mark of unsaved changes in the title.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/smain.h"
#include "controls/cellcombobox.h"
#include "controls/dozCanvas.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "controls/spreadsheetinspector.h"
#include "formats/all/SpreadFormats.h"
#include "model/roDadovedirad.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestData.h"

namespace celvane {
namespace {

class MainWindowWords : public testing::TWindowFixture {
 public:
  void Start() {
    Open();
    form->BeforeRun();
    Show(1000, 700);
  }
};

// The window's own boxes: information for what is said, a warning for what is lost, the critical icon
// for a failure only; each titled with the command that raised it, not with the window's title.
TEST_F(MainWindowWords, MessageBoxesHaveTheIconOfWhatTheySayAndTheCommandsName) {
  const std::string file = dir.File("unread.xlsx");
  std::filesystem::copy_file(celvane::testing::TestDataDir() + "/ooxml/unread_parts.xlsx", file);
  form = std::make_unique<TMainForm>(ai, options);
  form->AskSaveChanges = [](const std::string&) { return TMainForm::scaDiscard; };
  std::string chosen = file;
  int32_t entry = 0;
  form->ChooseFileName = [&](TMainForm::TFileDialogKind, const TFileDialogFilter&,
                             const TMainForm::TSaveAsPreset&, TMainForm::TFileChoice& AChoice) {
    AChoice = {chosen, entry};
    return true;
  };
  form->BeforeRun();
  Show(1000, 700);

  struct TBox {
    QMessageBox::Icon Icon;
    std::string Title, Text;
  };
  std::vector<TBox> boxes;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxes.push_back({box->icon(), box->windowTitle().toStdString(), box->text().toStdString()});
      box->accept();
    }
  });
  poll.start();
  struct TCase {
    const char* Command;
    std::string File;
    int32_t Entry;
    QMessageBox::Icon Icon;
    const char* Title;
    const char* Says;
  };
  const std::vector<TCase> cases = {
      {"AcFileOpen", file, 0, QMessageBox::Warning, "Open a workbook", "pivot tables"},
      {"acFileSave", "", 0, QMessageBox::Warning, "Save the workbook", "pivot tables"},
      {"AcFileExport", dir.File("copy.csv"), form->SaveFilter().EntryOfFormat(sfCSV),
       QMessageBox::Information, "Export the workbook", "exported"},
      {"AcFileSaveAs", dir.File("nowhere/x.ods"), form->SaveFilter().EntryOfFormat(sfOpenDocument),
       QMessageBox::Critical, "Save as", "nowhere"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command);
    boxes.clear();
    chosen = c.File;
    entry = c.Entry;
    form->UpdateActions();
    form->Action(c.Command)->trigger();
    ASSERT_FALSE(boxes.empty());
    const TBox& box = boxes.back();
    EXPECT_EQ(c.Icon, box.Icon) << box.Text;
    EXPECT_EQ(c.Title, box.Title);
    EXPECT_NE(std::string::npos, box.Text.find(c.Says)) << box.Text;
  }
  poll.stop();
}

// Every line of the inspector names things in words: no enumeration member or format identifier.
TEST_F(MainWindowWords, TheInspectorNamesThingsInWords) {
  Start();
  const std::string file = dir.File("book.xlsx");
  {
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("Sheet1");
    sheet->WriteNumber(0, 0, 1.5);
    sheet->WriteBackgroundColor(sheet->GetCell(0, 0), 0x0000FFFF);
    sheet->WriteHyperlink(sheet->GetCell(0, 0), "https://example.org");
    book.WriteToFile(file, sfOOXML);
  }
  form->RecentFileSelected(file);
  const std::regex identifier(R"(\b(bo|nf|cct|cf|sf|ha|va|cb|bd|ls|fs|tr|rt|so|sp|po)[A-Z]\w*|\[[A-Z]+\])");
  for (TsInspectorMode mode : {imWorkbook, imWorksheet, imCellValue, imCellProperties}) {
    form->Inspector()->SetMode(mode);
    std::string all;
    for (const std::string& line : form->Inspector()->Lines()) {
      all += line + "\n";
      std::smatch found;
      EXPECT_FALSE(std::regex_search(line, found, identifier)) << int(mode) << ": " << line;
    }
    if (mode == imWorkbook) {
      EXPECT_NE(std::string::npos, all.find("FileFormat=Excel 2007+ XML\n")) << all;
      EXPECT_NE(std::string::npos, all.find("automatic calculation")) << all;
    }
  }
  EXPECT_TRUE(messages.empty());
}

// A sheet that an .xlsx reads as left to right is not ticked as inverted; the command turns the sheet
// around and back.
TEST_F(MainWindowWords, TextDirectionIsTickedOnlyForASheetThatRunsTheOtherWay) {
  Start();
  const std::string file = dir.File("ltr.xlsx");
  {
    TsWorkbook book;
    book.AddWorksheet("Sheet1")->WriteTextAt(0, 0, "x");
    book.WriteToFile(file, sfOOXML);
  }
  form->RecentFileSelected(file);
  form->UpdateActions();
  QAction* rtl = form->Action("AcWorksheetRTL");
  EXPECT_FALSE(rtl->isChecked()) << int(Sheet()->BiDiMode());
  EXPECT_FALSE(Grid()->isRightToLeft());
  rtl->trigger();
  EXPECT_TRUE(rtl->isChecked());
  EXPECT_TRUE(Grid()->isRightToLeft());
  rtl->trigger();
  EXPECT_FALSE(rtl->isChecked());
  EXPECT_FALSE(Grid()->isRightToLeft());
}

// A font colour outside the box's list (one a file's theme gave) shows its swatch.
TEST_F(MainWindowWords, TheFontColourBoxShowsASwatchForAColourOutsideItsList) {
  Start();
  const TsColor theme = 0x00BD814F;  // R79 G129 B189
  Sheet()->WriteFont(Sheet()->GetCell(0, 0), "Liberation Sans", 10, {}, theme);
  Select(0, 1, 0, 1);
  Select(0, 0, 0, 0);
  QApplication::processEvents();
  TsCellCombobox* box = form->FontColorCombobox();
  const QImage shot = box->grab().toImage();
  const QRgb swatch = ToQColor(theme).rgb();
  int found = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) found += (shot.pixel(x, y) & 0xFFFFFF) == (swatch & 0xFFFFFF);
  EXPECT_GE(found, 20) << box->placeholderText().toStdString();
}

// A number too wide for its column in the scientific form of General: the exponent with its sign.
TEST_F(MainWindowWords, ANumberThatDoesNotFitShowsItsExponentWithItsSign) {
  Start();
  Sheet()->WriteNumber(0, 0, 500000000.0);
  Sheet()->WriteColWidth(0, 8, suChars);
  QApplication::processEvents();
  const std::string shown = Grid()->CellDisplayText(1, 1);
  EXPECT_TRUE(shown.starts_with("5") && shown.ends_with("E+08")) << shown;
}

// The title names the file, then the program, and marks a workbook with unsaved changes until it is
// saved; Ctrl+N starts the next untitled workbook.
TEST_F(MainWindowWords, TheTitleNamesTheFileAndMarksUnsavedChanges) {
  Start();
  form->ChooseFileName = [&](TMainForm::TFileDialogKind, const TFileDialogFilter&,
                             const TMainForm::TSaveAsPreset&, TMainForm::TFileChoice& AChoice) {
    AChoice = {dir.File("saved.ods"), form->SaveFilter().EntryOfFormat(sfOpenDocument)};
    return true;
  };
  EXPECT_FALSE(form->isWindowModified());
  EXPECT_EQ("Untitled 1[*] - Quorvel Celvane", form->windowTitle().toStdString());
  Grid()->setFocus();
  QTest::keyClicks(Grid(), "5");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  form->UpdateActions();
  EXPECT_TRUE(form->isWindowModified());
  EXPECT_NE(-1, form->windowTitle().indexOf("[*]")) << form->windowTitle().toStdString();
  form->Action("acFileSave")->trigger();
  EXPECT_FALSE(form->isWindowModified());
  EXPECT_EQ("saved.ods[*] - Quorvel Celvane", form->windowTitle().toStdString());
  EXPECT_TRUE(messages.empty());

  QTest::keyClick(Grid(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ("Untitled 2[*] - Quorvel Celvane", form->windowTitle().toStdString());
  EXPECT_EQ("", form->WorkbookSource()->Workbook()->GetFirstWorksheet()->ReadAsTextAt(0, 0));
}

}  // namespace
}  // namespace celvane
