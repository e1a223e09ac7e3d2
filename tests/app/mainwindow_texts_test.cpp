// Texts in and out of the main window: what Copy gives a text editor, and cells of megabytes of text,
// typed, read or answered by an AI function, which the window fits and paints at the cost of what it
// can show.
#include <gtest/gtest.h>

#include <time.h>

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "controls/spreadsheetinspector.h"
#include "model/roDadovedirad.h"
#include "tests/app/WindowFixture.h"

namespace celvane {
namespace {

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class MainWindowTexts : public testing::TWindowFixture {
 public:
  MainWindowTexts() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  ~MainWindowTexts() override { QLocale::setDefault(savedLocale); }
  void Start() {
    Open();
    form->BeforeRun();
    Show(1000, 700);
    Grid()->setFocus();
  }
  QLocale savedLocale;
};

// Copy gives a text editor the cells as they are shown, tabs between the cells and a line per row;
// the CSV target separates them as the desktop's locale lists things; Paste reads the text back.
TEST_F(MainWindowTexts, CopyOffersTheShownValuesAsPlainText) {
  Start();
  Sheet()->WriteTextAt(0, 0, "name");
  Sheet()->WriteTextAt(0, 1, "share");
  Sheet()->WriteTextAt(1, 0, "bolt, small");
  Sheet()->WriteNumber(1, 1, 0.25);
  Sheet()->WriteNumberFormat(Sheet()->GetCell(1, 1), nfPercentage, "0%");
  Sheet()->WriteTextAt(2, 0, "nut");
  Select(0, 0, 2, 1);
  QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(nullptr, mime);
  EXPECT_TRUE(mime->hasText());
  EXPECT_EQ("name\tshare\nbolt, small\t25%\nnut\t", mime->text().toStdString());
  EXPECT_TRUE(mime->data("CSV").startsWith("name,share\n\"bolt, small\",25%\nnut,"))
      << mime->data("CSV").toStdString();
  // A desktop in German lists with ";".
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
  mime = QGuiApplication::clipboard()->mimeData();
  EXPECT_TRUE(mime->data("CSV").startsWith("name;share")) << mime->data("CSV").toStdString();
  EXPECT_EQ("name\tshare\nbolt, small\t25%\nnut\t", mime->text().toStdString());

  // What another program offers as text alone is pasted cell by cell.
  QGuiApplication::clipboard()->setText("a\t1\nb\t2");
  Select(5, 3, 5, 3);
  QTest::keyClick(Grid(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ("a", Sheet()->ReadAsTextAt(5, 3));
  EXPECT_EQ("2", Sheet()->ReadAsTextAt(6, 4));
  EXPECT_TRUE(messages.empty());
}

// A cell of 8 MiB in lines of 1 MiB: writing it (as a paste or a read would), fitting its row, painting
// it and selecting it, with the formula bar and the inspector showing the cell, cost what the window
// shows of it and a few copies of the text: about a second of processor time under the sanitizers on a
// loaded machine, where measuring every character took a minute.
TEST_F(MainWindowTexts, AHugeTextIsFittedPaintedAndShownAtTheCostOfWhatIsSeen) {
  Start();
  form->Inspector()->SetMode(imCellValue);
  std::string line(1 << 20, 'x');
  for (size_t i = 80; i < line.size(); i += 81) line[i] = ' ';
  std::string text;
  for (int i = 0; i < 8; ++i) text += (i ? "\n" : "") + line;
  Select(5, 5, 5, 5);
  const double start = ThreadSeconds();
  Sheet()->WriteTextAt(0, 0, text);
  Sheet()->WriteWordwrap(Sheet()->GetCell(0, 0), true);
  Sheet()->WriteTextAt(1, 0, line);
  Grid()->UpdateRowHeights();
  Grid()->repaint();
  Select(0, 0, 0, 0);
  Grid()->repaint();
  form->CellEdit()->repaint();
  form->Inspector()->repaint();
  const double took = ThreadSeconds() - start;
  EXPECT_LT(took, 5.0) << took << " s";
  // The rows show what fits of their texts, several lines for the wrapped one.
  EXPECT_GT(Grid()->RowHeights(1), 3 * Grid()->RowHeights(3));
  EXPECT_EQ(text, Sheet()->ReadAsTextAt(0, 0));
  // The formula bar shows the beginning and leaves the cell as it is.
  EXPECT_EQ(TsCellEdit::MaxShownChars, form->CellEdit()->toPlainText().size());
  EXPECT_TRUE(form->CellEdit()->isReadOnly());
  Select(2, 0, 2, 0);
  EXPECT_FALSE(form->CellEdit()->isReadOnly());
}

// An AI answer longer than an .xlsx or .xls cell holds is cut there, and the log names the cell.
TEST_F(MainWindowTexts, AnAIAnswerLongerThanACellHoldsIsCutWithALineInTheLog) {
  const std::string answer = std::string(40000, 'a') + "\xC3\xA9 end";
  ai.SetBackendCall([&](TAIBackend, const std::string&, const std::string&) {
    return TPerplexityResponse{answer, ""};
  });
  ai.RegisterCustomFunctions();
  Start();
  Sheet()->WriteFormulaAt(2, 1, "PERPLEXITY0(\"q\")");
  form->Action("AcRecalculateFormulas")->trigger();
  for (int i = 0; i < 4000 && ai.RequestsOutstanding(); ++i) QTest::qWait(5);
  ASSERT_FALSE(ai.RequestsOutstanding());
  const std::string shown = Sheet()->ReadAsTextAt(2, 1);
  EXPECT_EQ(std::string(32767, 'a'), shown);
  const std::string log = Sheet()->Workbook()->GetErrorMsg();
  EXPECT_NE(std::string::npos, log.find("B3")) << log;
  EXPECT_NE(std::string::npos, log.find("32767")) << log;
  // The status bar says it as it happens.
  const std::string note = form->statusBar()->currentMessage().toStdString();
  EXPECT_NE(std::string::npos, note.find("cell B3")) << note;
}

}  // namespace
}  // namespace celvane
