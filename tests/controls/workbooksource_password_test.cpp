/*
 * Opens an encrypted workbook through TsWorkbookSource and checks where the password comes from
 * and what a failed attempt leaves behind. Loading blocks while the password box is open, so the
 * answer is scheduled on the event loop before the load starts. With a handler of its own, the
 * source does not need the box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "controls/ctrlstrings.h"
#include "controls/roDadovediradCtrls.h"
#include "model/strings/dozstrings_io.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestData.h"

namespace celvane {
namespace {

const std::string kFixture = celvane::testing::TestDataDir() + "/ooxml/encrypted_aes128.xlsx";

// What the password box showed once the characters were typed into it.
struct TBoxSeen {
  // Stays false when no box was found, which tells that case from a box with empty texts.
  bool Shown = false;
  QString Title;
  QString Label;
  QLineEdit::EchoMode Echo = QLineEdit::Normal;
  QString Typed;
  QString Displayed;
};

// Types ATyped into the next password box, then presses Return or Escape.
void AnswerPasswordBox(TBoxSeen& ASeen, const QString& ATyped, bool AAccept) {
  QTimer::singleShot(0, [&ASeen, ATyped, AAccept] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!box) {
      AnswerPasswordBox(ASeen, ATyped, AAccept);  // not open yet
      return;
    }
    ASeen.Shown = true;
    ASeen.Title = box->windowTitle();
    ASeen.Echo = box->textEchoMode();
    if (auto* label = box->findChild<QLabel*>()) ASeen.Label = label->text();
    auto* edit = box->findChild<QLineEdit*>();
    QTest::keyClicks(edit, ATyped);
    ASeen.Typed = edit->text();
    ASeen.Displayed = edit->displayText();
    // Comes last, because the key closes the box whose state is recorded above.
    QTest::keyClick(edit, AAccept ? Qt::Key_Return : Qt::Key_Escape);
  });
}

struct PasswordSourceTest : ::testing::Test {
  TsWorkbookSource source;
  std::vector<std::string> errors;
  void SetUp() override {
    source.OnError = [this](TsWorkbookSource*, const std::string& AMsg) { errors.push_back(AMsg); };
  }
};

TEST_F(PasswordSourceTest, PasswordBoxMasksWhatIsTypedAndOpensTheWorkbook) {
  TBoxSeen seen;
  AnswerPasswordBox(seen, "celvane", true);
  source.SetFileName(kFixture);
  ASSERT_TRUE(seen.Shown);
  EXPECT_EQ(seen.Title, "Password required to open workbook");
  EXPECT_EQ(seen.Label, "Password");
  EXPECT_EQ(seen.Echo, QLineEdit::Password);
  EXPECT_EQ(seen.Typed, "celvane");
  // Seven characters typed, seven mask characters displayed.
  EXPECT_EQ(seen.Displayed.size(), 7);
  EXPECT_FALSE(seen.Displayed.contains("celvane"));
  EXPECT_EQ(source.FileName(), kFixture);
  EXPECT_EQ(source.Worksheet()->Name(), "Prices");
  EXPECT_EQ(source.Worksheet()->ReadAsTextAt(1, 0), "Apple & Pear");
}

TEST_F(PasswordSourceTest, CancelAndWrongPasswordLeaveTheOpenWorkbook) {
  source.Worksheet()->WriteText(0, 0, "kept");
  TsWorkbook* before = source.Workbook();
  // Cancelling counts as giving no password even though the right one was typed, and so does
  // confirming an empty box. Only a wrong password gets the reader's own message.
  struct TCase {
    QString Typed;
    bool Accept;
    const char* Error;
  } cases[] = {{"celvane", false, rsPasswordRequired},
               {"", true, rsPasswordRequired},
               {"wrong", true, "Wrong password"}};
  for (const TCase& c : cases) {
    TBoxSeen seen;
    AnswerPasswordBox(seen, c.Typed, c.Accept);
    try {
      source.SetFileName(kFixture);
      ADD_FAILURE() << "opened with " << c.Typed.toStdString();
    } catch (const ERoDadovediradReader& e) {
      EXPECT_STREQ(e.what(), c.Error);
    }
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(source.Workbook(), before);
    EXPECT_EQ(source.Worksheet()->ReadAsTextAt(0, 0), "kept");
    EXPECT_EQ(source.FileName(), "");
  }
}

TEST_F(PasswordSourceTest, OwnHandlerIsAskedInsteadOfTheBox) {
  int asked = 0;
  // No answer is scheduled in this test, so a box opening here would wait for input.
  source.OnQueryPassword = [&] {
    ++asked;
    return std::string("celvane");
  };
  source.SetFileName(kFixture);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(source.Worksheet()->ReadAsTextAt(1, 0), "Apple & Pear");
}

TEST_F(PasswordSourceTest, FirstSaveOfADecryptedWorkbookWarnsOnce) {
  testing::ScratchDir dir;
  source.OnQueryPassword = [] { return std::string("celvane"); };
  source.SetFileName(kFixture);
  ASSERT_TRUE(errors.empty());
  const TsSpreadFormatID xlsx = sfOOXML;
  source.SaveToSpreadsheetFile(dir.File("a.xlsx"), xlsx, true);
  source.SaveToSpreadsheetFile(dir.File("a.xlsx"), xlsx, true);
  // Two saves, one message: comparing the whole list also rules out a repeated warning.
  EXPECT_EQ(errors, std::vector<std::string>{rsSavedWithoutPassword});
}

}  // namespace
}  // namespace celvane
