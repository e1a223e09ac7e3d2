// AI requests through the window against a chat server on 127.0.0.1: the window
// stays responsive while answers arrive, the status bar counts them, Esc cancels.
// Each test has its own settings file naming its own server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "formula/dozFuncRegistry.h"
#include "tests/ai/LoopbackServer.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/ProcessorTime.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

using testing::TLoopbackServer;
using testing::TServerReply;

// The window's own work for a hundred answers (delivering each, recalculating, painting), in
// processor time of its thread: what the user would wait for between two keys. The exchanges
// themselves (25 rounds of 200 ms) take none of it.
constexpr auto MaxWindowWork = std::chrono::seconds(3);

// Answers "re: <instruction>" after ADelayMS.
TLoopbackServer::THandler LateAnswers(int ADelayMS) {
  return [ADelayMS](const testing::TRecordedRequest& ARequest) {
    return testing::OllamaChatAnswer("re: " + testing::RequestedInstruction(ARequest)).Late(ADelayMS);
  };
}

class AIRequestsInTheWindow : public testing::TWindowFixture {
 protected:
  AIRequestsInTheWindow() { ai.RegisterCustomFunctions(); }

  // The window with the local back-end at AURL, read from its own settings file.
  TMainForm& Open(const std::string& AURL) {
    std::ofstream(options.SettingsFileName) << "[AskLocalAPI]\nAPI_URL=" << AURL << "\n";
    TWindowFixture::Open();
    form->ShowError = [this](const std::string& AMessage) { messages.push_back("error: " + AMessage); };
    form->BeforeRun();
    EXPECT_EQ(AURL, ai.AskLocalSettings.APIURL);
    Show(900, 600);
    return *form;
  }
  void AskColumn(uint32_t ACount) {
    for (uint32_t r = 0; r < ACount; ++r)
      Sheet()->WriteFormulaAt(r, 0, "ASK_LOCAL0(\"q" + std::to_string(r) + "\")");
  }
  // Runs the event loop until no request is outstanding or ATimeoutMS passed.
  bool WaitForAnswers(int ATimeoutMS = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (ai.RequestsOutstanding() && clock.elapsed() < ATimeoutMS) QTest::qWait(5);
    return !ai.RequestsOutstanding();
  }
};

TEST_F(AIRequestsInTheWindow, AHundredAnswersArriveFourAtATimeWhileTheWindowStaysResponsive) {
  TLoopbackServer server(LateAnswers(200));
  Open(server.URL());
  AskColumn(100);
  ASSERT_EQ("Deferred", Sheet()->ReadAsTextAt(99, 0));

  // The command, with a watcher that notes what the status bar says while the answers come in.
  std::set<std::string> statuses;
  QTimer watcher;
  watcher.setInterval(100);
  QObject::connect(&watcher, &QTimer::timeout, [&] { statuses.insert(form->AIStatusText()); });
  watcher.start();
  messages.clear();
  const testing::TProcessorTime windowWork;
  form->Action("AcRecalculateFormulas")->trigger();
  EXPECT_EQ(AIProgressText(0, 100), form->AIStatusText());
  // The command returned at once; the timing message waits for the answers.
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(WaitForAnswers());
  EXPECT_LT(windowWork.Elapsed(), MaxWindowWork);
  watcher.stop();
  EXPECT_EQ(4, server.MostAtOnce());
  EXPECT_EQ(100u, server.Requests().size());
  for (uint32_t r = 0; r < 100; ++r)
    EXPECT_EQ("re: Prompt: q" + std::to_string(r), Sheet()->ReadAsTextAt(r, 0)) << r;
  // Counted as they came, painted in the grid; then the status bar says how the command ended, and
  // no box takes the keys for it.
  EXPECT_GE(statuses.size(), 5u);
  EXPECT_EQ("re: Prompt: q99", form->WorksheetGrid()->CellDisplayText(1, 100));
  const std::string end = form->AIStatusText();
  EXPECT_TRUE(end.starts_with("(Re)calculation completed in ")) << end;
  EXPECT_TRUE(end.ends_with(" seconds. 100 AI answers received.") ||
              end.ends_with(" second. 100 AI answers received."))
      << end;
  EXPECT_TRUE(messages.empty());
  // The answers belong to their requests: edits elsewhere and a structural edit send nothing.
  const TsWorkbookOptions before = Sheet()->Workbook()->Options();
  ai.DeferFormulaCalculation = false;
  for (int i = 0; i < 3; ++i) Sheet()->WriteNumber(Sheet()->GetCell(0, 3), i);
  Sheet()->InsertRow(0);
  EXPECT_TRUE(WaitForAnswers());
  EXPECT_EQ(100u, server.Requests().size());
  EXPECT_EQ("re: Prompt: q0", Sheet()->ReadAsTextAt(1, 0));
  EXPECT_EQ(before, Sheet()->Workbook()->Options());
}

// Esc stops what was not sent; what was on its way when it came is paid for and reaches its cell,
// and the status bar counts both.
TEST_F(AIRequestsInTheWindow, EscStopsWhatWasNotSentAndWhatWasOnItsWayArrives) {
  TLoopbackServer server(LateAnswers(300));
  Open(server.URL());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  AskColumn(20);
  form->Action("AcRecalculateFormulas")->trigger();
  QElapsedTimer clock;
  clock.start();
  while (ai.Progress().Answered < 6 && clock.elapsed() < 10000) QTest::qWait(5);
  ASSERT_GE(ai.Progress().Answered, 6);
  form->WorksheetGrid()->setFocus();
  const int answeredBefore = ai.Progress().Answered;
  QTest::keyClick(form->WorksheetGrid(), Qt::Key_Escape);
  // What was on its way (four running, four answered but not yet delivered) still arrives; nothing after it.
  EXPECT_LT(ai.Progress().Total, 20);
  ASSERT_TRUE(WaitForAnswers());
  QTest::qWait(300);
  const size_t sent = server.Requests().size();
  EXPECT_LE(sent, static_cast<size_t>(answeredBefore) + 8);
  EXPECT_LT(sent, 20u);
  const std::string end = form->AIStatusText();
  EXPECT_TRUE(end.starts_with("(Re)calculation cancelled after ")) << end;
  EXPECT_NE(std::string::npos, end.find(" " + std::to_string(sent) + " AI answers received, ")) << end;
  EXPECT_TRUE(end.ends_with(" " + std::to_string(20 - sent) + " AI requests cancelled.")) << end;
  EXPECT_TRUE(messages.empty());
  ai.DeferFormulaCalculation = false;
  Sheet()->WriteNumber(Sheet()->GetCell(0, 3), 1);
  QTest::qWait(200);
  EXPECT_EQ(sent, server.Requests().size());
  size_t answered = 0;
  for (uint32_t r = 0; r < 20; ++r) {
    const std::string text = Sheet()->ReadAsTextAt(r, 0);
    if (text == "Deferred") continue;
    EXPECT_EQ("re: Prompt: q" + std::to_string(r), text);
    ++answered;
  }
  EXPECT_EQ(sent, answered);
}

// A server that never answers: the first Esc sends no more and says what the next one does; the
// second ends the requests on their way at once instead of after their time-out.
TEST_F(AIRequestsInTheWindow, ASecondEscEndsTheRequestsOnTheirWayAtOnce) {
  TLoopbackServer server(TServerReply::Never());
  Open(server.URL());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  AskColumn(10);
  form->Action("AcRecalculateFormulas")->trigger();
  EXPECT_EQ(
      "0 of 10 AI answers received. Press Esc to send no more, twice to end the requests on their way too.",
      form->AIStatusText());
  QElapsedTimer clock;
  clock.start();
  while (server.MostAtOnce() < 4 && clock.elapsed() < 10000) QTest::qWait(5);
  ASSERT_EQ(4, server.MostAtOnce());
  form->WorksheetGrid()->setFocus();
  QTest::keyClick(form->WorksheetGrid(), Qt::Key_Escape);
  EXPECT_TRUE(ai.RequestsOutstanding());
  EXPECT_EQ(
      "0 of 4 AI answers received, nothing more is sent. Press Esc again to end the 4 requests on their way.",
      form->AIStatusText());
  QTest::keyClick(form->WorksheetGrid(), Qt::Key_Escape);
  EXPECT_FALSE(ai.RequestsOutstanding());
  const std::string end = form->AIStatusText();
  EXPECT_TRUE(end.starts_with("(Re)calculation cancelled after ")) << end;
  EXPECT_TRUE(end.ends_with(" 0 AI answers received, 10 AI requests cancelled.")) << end;
  EXPECT_EQ("Deferred", Sheet()->ReadAsTextAt(0, 0));
  EXPECT_EQ(4u, server.Requests().size());
  EXPECT_TRUE(messages.empty());
}

// Answers "re: <instruction> (<how often it was asked>)" after ADelayMS.
TLoopbackServer::THandler CountedAnswers(int ADelayMS) {
  auto asked = std::make_shared<std::pair<std::mutex, std::map<std::string, int>>>();
  return [ADelayMS, asked](const testing::TRecordedRequest& ARequest) {
    const std::string instruction = testing::RequestedInstruction(ARequest);
    int round = 0;
    {
      const std::lock_guard lock(asked->first);
      round = ++asked->second[instruction];
    }
    return testing::OllamaChatAnswer("re: " + instruction + " (" + std::to_string(round) + ")")
        .Late(ADelayMS);
  };
}

TEST_F(AIRequestsInTheWindow, AVolatileCellTypedIntoTheGridAsksOncePerEdit) {
  TLoopbackServer server(LateAnswers(50));
  Open(server.URL());
  form->Action("AcSettingsDeferCalculation")->trigger();
  ASSERT_FALSE(ai.DeferFormulaCalculation);
  TsWorksheetGrid* grid = form->WorksheetGrid();
  const auto type = [&](uint32_t ARow, uint32_t ACol, const QString& AText) {
    form->WorkbookSource()->SelectCell(ARow, ACol);
    grid->setFocus();
    QTest::keyClicks(grid, AText.left(1));
    ASSERT_TRUE(grid->EditorMode());
    QTest::keyClicks(grid->Editor(), AText.mid(1));
    QTest::keyClick(grid->Editor(), Qt::Key_Return);
  };
  type(0, 0, "=ASK_LOCAL1(RAND(),\"x\")");
  for (size_t edit = 1; edit <= 3; ++edit) {
    if (edit > 1) type(4, 2, QString::number(edit));
    ASSERT_TRUE(WaitForAnswers(5000)) << "edit " << edit;
    // Time for an answer to ask again, were it to.
    QTest::qWait(300);
    EXPECT_EQ(edit, server.Requests().size()) << "edit " << edit;
    EXPECT_FALSE(ai.RequestsOutstanding());
    EXPECT_EQ("re: Instruction: x", Sheet()->ReadAsTextAt(0, 0));
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(AIRequestsInTheWindow, AnswersReachTheirCellsWhileRowsAndColumnsAreInsertedAndDeleted) {
  TLoopbackServer server(CountedAnswers(300));
  Open(server.URL());
  // B3:B10, deferred until the command asks.
  for (uint32_t r = 2; r < 10; ++r)
    Sheet()->WriteFormulaAt(r, 1, "ASK_LOCAL0(\"q" + std::to_string(r) + "\")");
  const std::pair<std::vector<const char*>, uint32_t> edits[] = {{{"AcRowAdd", "AcColAdd"}, 1},
                                                                 {{"AcRowDelete", "AcColDelete"}, 0}};
  int round = 0;
  for (const auto& [commands, shift] : edits) {
    ++round;
    form->Action("AcRecalculateFormulas")->trigger();
    ASSERT_TRUE(ai.RequestsOutstanding());
    // Above and left of every cell that asks, while the answers are on their way.
    for (const char* command : commands) {
      form->WorkbookSource()->SelectCell(0, 0);
      form->Action(command)->trigger();
    }
    ASSERT_TRUE(ai.RequestsOutstanding()) << "the edits came too late to test anything";
    ASSERT_TRUE(WaitForAnswers());
    for (uint32_t r = 2; r < 10; ++r)
      EXPECT_EQ("re: Prompt: q" + std::to_string(r) + " (" + std::to_string(round) + ")",
                Sheet()->ReadAsTextAt(r + shift, 1 + shift))
          << commands[0] << " " << r;
    // Nothing was asked twice.
    EXPECT_EQ(8u * round, server.Requests().size());
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(AIRequestsInTheWindow, EscDuringARecalculationKeepsTheAnswersThatWerePaidFor) {
  TLoopbackServer server(CountedAnswers(200));
  Open(server.URL());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  AskColumn(20);
  form->Action("AcRecalculateFormulas")->trigger();
  ASSERT_TRUE(WaitForAnswers());
  ASSERT_EQ("re: Prompt: q19 (1)", Sheet()->ReadAsTextAt(19, 0));
  // Asked again: while asked, each cell shows the answer it has.
  form->Action("AcRecalculateFormulas")->trigger();
  EXPECT_EQ("re: Prompt: q19 (1)", Sheet()->ReadAsTextAt(19, 0));
  QElapsedTimer clock;
  clock.start();
  while (ai.Progress().Answered < 4 && clock.elapsed() < 10000) QTest::qWait(5);
  form->WorksheetGrid()->setFocus();
  QTest::keyClick(form->WorksheetGrid(), Qt::Key_Escape);
  ASSERT_TRUE(WaitForAnswers());
  int again = 0;
  for (uint32_t r = 0; r < 20; ++r) {
    const std::string text = Sheet()->ReadAsTextAt(r, 0);
    const std::string answer = "re: Prompt: q" + std::to_string(r);
    EXPECT_TRUE(text == answer + " (1)" || text == answer + " (2)") << text;
    again += text == answer + " (2)";
  }
  EXPECT_GE(again, 4);
  EXPECT_LT(again, 20);
  // Every request sent again was answered into its cell.
  EXPECT_EQ(static_cast<size_t>(again), server.Requests().size() - 20);
  const std::string end = form->AIStatusText();
  EXPECT_TRUE(end.starts_with("(Re)calculation cancelled after ")) << end;
  EXPECT_NE(std::string::npos, end.find(std::to_string(again) + " AI answers received, ")) << end;
  EXPECT_TRUE(messages.empty());
}

// Esc in a cell's editor or in the cell edit abandons what was typed there and
// leaves the requests running; the next Esc cancels them.
TEST_F(AIRequestsInTheWindow, EscWhileEditingAbandonsTheEditAndKeepsTheRequests) {
  TLoopbackServer server(LateAnswers(300));
  Open(server.URL());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  Sheet()->WriteTextAt(4, 3, "kept");
  AskColumn(20);
  form->Action("AcRecalculateFormulas")->trigger();
  ASSERT_TRUE(ai.RequestsOutstanding());
  TsWorksheetGrid* grid = form->WorksheetGrid();
  form->WorkbookSource()->SelectCell(4, 3);
  grid->setFocus();
  QTest::keyClicks(grid, "x");
  ASSERT_TRUE(grid->EditorMode());
  QTest::keyClicks(grid->Editor(), "yz");
  QTest::keyClick(grid->Editor(), Qt::Key_Escape);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ("kept", Sheet()->ReadAsTextAt(4, 3));
  EXPECT_TRUE(ai.RequestsOutstanding());

  TsCellEdit* edit = form->CellEdit();
  edit->setFocus();
  QTest::keyClicks(edit, "typed");
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ("kept", edit->toPlainText().toStdString());
  EXPECT_TRUE(ai.RequestsOutstanding());
  // With nothing left to abandon, Esc is the window's: what was not sent is dropped.
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_LT(ai.Progress().Total, 20);
  EXPECT_TRUE(WaitForAnswers());
  EXPECT_LT(server.Requests().size(), 20u);
}

// A save, or an export of the sheet, while an answer is on its way writes what the cell had before
// it was asked (here nothing), never "Asking...".
TEST_F(AIRequestsInTheWindow, ASaveWhileAnAnswerIsOnItsWayWritesNoPlaceholder) {
  TLoopbackServer server(LateAnswers(1000));
  Open(server.URL());
  Sheet()->WriteFormulaAt(0, 0, "ASK_LOCAL0(\"slow\")");
  Sheet()->WriteTextAt(0, 1, "kept");
  form->Action("AcRecalculateFormulas")->trigger();
  ASSERT_EQ("Asking...", Sheet()->ReadAsTextAt(0, 0));
  const std::string saved = dir.File("asking.csv"), exported = dir.File("exported.csv");
  form->AcFileSaveAsAccept(saved, form->SaveFilter().EntryOfFormat(sfCSV));
  form->AcFileExportAccept(exported, form->SaveFilter().EntryOfFormat(sfCSV));
  EXPECT_EQ("Asking...", Sheet()->ReadAsTextAt(0, 0));
  for (const std::string& file : {saved, exported}) {
    const std::string text = testing::FileContent(file);
    EXPECT_EQ(std::string::npos, text.find("Asking")) << text;
    EXPECT_NE(std::string::npos, text.find("kept")) << text;
  }
  ASSERT_TRUE(WaitForAnswers());
  EXPECT_EQ("re: Prompt: slow", Sheet()->ReadAsTextAt(0, 0));
}

TEST_F(AIRequestsInTheWindow, AnEmptyAnswerStaysEmptyAfterSavingAndOpeningAgain) {
  ai.SetBackendCall([](TAIBackend, const std::string&, const std::string&) { return TPerplexityResponse{}; });
  Open(std::string(DefaultAskLocalURL));
  Sheet()->WriteFormulaAt(0, 0, "ASK_LOCAL0(\"say nothing\")");
  form->Action("AcRecalculateFormulas")->trigger();
  ASSERT_TRUE(WaitForAnswers());
  ASSERT_EQ("", Sheet()->ReadAsTextAt(0, 0));
  const std::pair<const char*, TsSpreadFormatID> formats[] = {{"empty.xlsx", sfOOXML},
                                                              {"empty.ods", sfOpenDocument}};
  for (const auto& [name, format] : formats) {
    Sheet()->Workbook()->WriteToFile(dir.File(name), format, true);
    form->AcFileOpenAccept(dir.File(name), form->OpenFilter().EntryOfFormat(format));
    EXPECT_EQ("ASK_LOCAL0(\"say nothing\")", Sheet()->ReadFormula(Sheet()->FindCell(0, 0))) << name;
    EXPECT_EQ("", Sheet()->ReadAsTextAt(0, 0)) << name;
  }
  EXPECT_EQ(1, ai.RequestsSent());
}

}  // namespace
}  // namespace celvane
