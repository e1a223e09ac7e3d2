/*
 * Checks how a long message is cut to a number of lines, and that the dialog showing it stays
 * within the screen. The second test reads the dialog from a timer, because the call that opens it
 * returns only once the dialog has been closed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include "controls/longmessage.h"

namespace celvane {
namespace {

// The last line ends in a line feed too, which is not counted as one more line: 1598 lines cut to
// 40 leave 1558.
std::string Lines(int32_t ACount) {
  std::string text;
  for (int32_t i = 1; i <= ACount; ++i)
    text += "The formula in cell C" + std::to_string(i) + " is not supported\n";
  return text;
}

TEST(LongMessage, KeepsAScreenfulOfLinesAndCountsTheRest) {
  const struct {
    std::string Text;
    int32_t MaxLines;
    std::string Shown;
  } cases[] = {
      {"one\ntwo\nthree", 3, "one\ntwo\nthree"},
      {"one\ntwo\nthree\n", 5, "one\ntwo\nthree"},
      {"one\ntwo\nthree\nfour", 2, "one\ntwo\nand 2 more"},
      {"one\ntwo\nthree", 1, "one\nand 2 more"},
      {"", 4, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenMessageLines(c.Text, c.MaxLines), c.Shown) << c.Text;
  const std::string shown = ShortenMessageLines(Lines(1598), 40);
  EXPECT_TRUE(shown.ends_with("C40 is not supported\nand 1558 more")) << shown.substr(shown.size() - 80);
}

TEST(LongMessage, TheBoxFitsTheScreenAndShowsTheCount) {
  const QRect area = QApplication::primaryScreen()->availableGeometry();
  QRect geometry;
  QString text;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QDialog*>(w);
          box && box->isVisible() && box->objectName() == "LongMessage") {
        geometry = box->frameGeometry();
        if (auto* view = box->findChild<QPlainTextEdit*>("MessageText")) text = view->toPlainText();
        box->accept();
      }
  });
  ShowLongMessage(nullptr, "Celvane", Lines(1598), mkWarning);
  // Still empty if the timer found no visible dialog of that name, so the size checks below cannot
  // pass on nothing.
  ASSERT_FALSE(geometry.isEmpty());
  EXPECT_LE(geometry.height(), area.height());
  EXPECT_LE(geometry.width(), area.width());
  EXPECT_TRUE(text.startsWith("The formula in cell C1 is"));
  EXPECT_TRUE(text.contains(QRegularExpression("\nand \\d+ more$"))) << text.right(60).toStdString();
  // Far below the 1598 lines passed in, so the view holds the shortened text.
  EXPECT_LT(text.count('\n'), 200);
}

}  // namespace
}  // namespace celvane
