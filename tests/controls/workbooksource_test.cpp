/*
 * Tests TsWorkbookSource as the hub between a workbook and the objects listening to it: loading,
 * adopting and saving workbooks, choosing the current sheet, and passing on changes. A recording
 * listener notes the notices in order, and many tests compare that list, because listeners depend
 * on the sequence as well as on the content. Failed loads must leave the workbook, the file name
 * and the listeners untouched. The last tests cover listeners that come and go, even in the middle
 * of a notification.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/roDadovediradCtrls.h"
#include "formats/text/dozcsv.h"
#include "tests/controls/RecordingListener.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/formats/package/DocumentBoundScope.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

using testing::TNotice;
using testing::TRecordingListener;
using Names = std::vector<std::string>;

struct SourceTest : ::testing::Test {
  TsWorkbookSource source;
  TRecordingListener listener;
  std::vector<std::string> errors;
  void SetUp() override {
    source.OnError = [this](TsWorkbookSource*, const std::string& AMsg) { errors.push_back(AMsg); };
    // The source has already made its first workbook by now, so the record starts empty.
    source.AddListener(&listener);
  }
  // The listener is destroyed before the source, being declared after it, and the source's
  // destructor calls the listeners it still has. It must therefore be taken off the list here.
  void TearDown() override { source.RemoveListener(&listener); }
};

std::unique_ptr<TsWorkbook> BookWithSheets(std::initializer_list<const char*> ANames) {
  auto book = std::make_unique<TsWorkbook>();
  for (const char* name : ANames) book->AddWorksheet(name);
  return book;
}

TEST(WorkbookSource, StartsWithOneSheetAndNoFile) {
  TsWorkbookSource source;
  ASSERT_NE(source.Workbook(), nullptr);
  EXPECT_EQ(source.Workbook()->GetWorksheetCount(), 1);
  ASSERT_NE(source.Worksheet(), nullptr);
  EXPECT_EQ(source.Worksheet()->Name(), "Sheet1");
  EXPECT_EQ(source.FileName(), "");
  EXPECT_EQ(source.FileFormatID(), -1);
  EXPECT_TRUE(source.AutoDetectFormat());
}

TEST_F(SourceTest, NewWorkbookReportsAddSheetAndSelectionTwice) {
  source.CreateNewWorkbook();
  // One WorksheetAdd is followed by the same three notices twice, so a listener has to cope with
  // being told of the same sheet and selection again.
  EXPECT_EQ(listener.Names(), (Names{"WorksheetAdd", "Worksheet", "Selection(record)", "Selection(nil)",
                                     "Worksheet", "Selection(record)", "Selection(nil)"}));
  EXPECT_EQ(source.Worksheet()->Name(), "Sheet1");
}

// A folder is no file either; both are named with their full path.
TEST_F(SourceTest, MissingFileRaisesAndKeepsEverything) {
  TsWorkbook* before = source.Workbook();
  for (const char* name : {"no-such-file.csv", "."}) {
    try {
      source.SetFileName(name);
      ADD_FAILURE() << "no exception: " << name;
    } catch (const Exception& e) {
      const std::string full = std::filesystem::absolute(name).string();
      EXPECT_EQ(e.Message(), "File \"" + full + "\" not found.");
    }
    EXPECT_EQ(source.Workbook(), before);
    EXPECT_EQ(source.FileName(), "");
    EXPECT_TRUE(listener.Notices.empty());
  }
}

TEST_F(SourceTest, FailedReadKeepsTheOldWorkbookAndSaysNothing) {
  testing::ScratchDir dir;
  const std::string file = dir.Path() + "/a.csv";
  std::ofstream(file) << "1;2\n";
  TsWorkbook* before = source.Workbook();
  source.Worksheet()->WriteNumber(0, 0, 7.0);
  // Drops the notice of the write above; whatever is recorded from here on would come from the
  // failed load.
  listener.Notices.clear();
  EXPECT_ANY_THROW(source.LoadFromSpreadsheetFile(file, 250));  // a format id nobody registered
  EXPECT_EQ(source.Workbook(), before);
  EXPECT_EQ(source.Worksheet()->ReadAsNumberAt(0, 0), 7.0);
  EXPECT_TRUE(listener.Notices.empty());
}

// A required part past the bound on one parsed document ends the read with
// the part named; the open workbook stays as it was.
TEST_F(SourceTest, APartPastTheDocumentBoundKeepsTheOldWorkbook) {
  testing::ScratchDir dir;
  const std::string file = dir.Path() + "/big.xlsx";
  testing::TXlsxFixture fixture;
  fixture.Sheets = {{"S", testing::SheetDataXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}};
  // The sheet itself is tiny. The styles part is the one filled up, so the error has to name it
  // and not the sheet.
  fixture.Parts["xl/styles.xml"] =
      "<styleSheet " + testing::kMainNs + ">" + testing::EmptyElements(100000) + "</styleSheet>";
  std::ofstream(file, std::ios::binary) << fixture.Zip();
  // Lowers the bound to 1 << 20 = 1048576 for as long as this object lives, which is to the end of
  // the test. It has to be a named variable for that reason.
  const testing::TDocumentBoundScope bound(uint64_t{1} << 20);
  TsWorkbook* before = source.Workbook();
  source.Worksheet()->WriteNumber(0, 0, 7.0);
  listener.Notices.clear();
  try {
    source.LoadFromSpreadsheetFile(file, sfOOXML);
    ADD_FAILURE() << "read";
  } catch (const Exception& e) {
    // rfind() with position 0 tests only the start of the message, so the size that follows may
    // vary.
    EXPECT_EQ(e.Message().rfind("xl/styles.xml: An XML part of ", 0), 0u) << e.Message();
  }
  EXPECT_EQ(source.Workbook(), before);
  EXPECT_EQ(source.Worksheet()->ReadAsNumberAt(0, 0), 7.0);
  EXPECT_EQ(source.FileName(), "");
  EXPECT_TRUE(listener.Notices.empty());
}

TEST_F(SourceTest, LoadReportsTheNewWorkbookAndKeepsTheName) {
  testing::ScratchDir dir;
  const std::string file = dir.Path() + "/a.csv";
  std::ofstream(file) << "1;2\n3;4\n";
  source.SetFileName(file);
  EXPECT_EQ(source.FileName(), file);
  // Row 1, column 1, both counted from 0: the second value of the second line.
  EXPECT_EQ(source.Worksheet()->ReadAsNumberAt(1, 1), 4.0);
  // Just one round of notices, and none for the cells filled while reading.
  EXPECT_EQ(listener.Names(), (Names{"Workbook", "Worksheet", "Selection(nil)"}));
  // Once adopted, the new workbook's changes reach the listeners.
  listener.Notices.clear();
  source.Worksheet()->WriteNumber(0, 0, 5.0);
  ASSERT_FALSE(listener.Notices.empty());
  EXPECT_TRUE(listener.Notices[0].Items.Contains(niCell));
  // The notice carries the changed cell itself.
  EXPECT_EQ(listener.Notices[0].Data, source.Worksheet()->FindCell(0, 0));
}

TEST_F(SourceTest, SetFileNameWithEmptyNameStartsAfresh) {
  source.Worksheet()->WriteNumber(0, 0, 1.0);
  source.SetFileName("");
  EXPECT_EQ(source.Worksheet()->GetCellCount(), 0u);
  EXPECT_EQ(source.FileName(), "");
}

TEST_F(SourceTest, AdoptionChoosesTheRequestedSheet) {
  struct Case {
    int32_t Index;
    const char* Active;
    const char* Expected;
  } cases[] = {
      {-1, "B", "B"}, {2, "A", "C"}, {0, "C", "A"}, {7, "A", "C"},  // beyond the list: the last sheet
  };
  for (const Case& c : cases) {
    auto book = BookWithSheets({"A", "B", "C"});
    book->SelectSheet(book->GetWorksheetByName(c.Active));
    listener.Notices.clear();
    source.AdoptWorkbook(std::move(book), c.Index);
    ASSERT_NE(source.Worksheet(), nullptr) << c.Index;
    EXPECT_EQ(source.Worksheet()->Name(), c.Expected) << c.Index;
    EXPECT_EQ(source.Workbook()->ActiveWorksheet(), source.Worksheet());
    // The sheet is chosen once, not first the active one and then the asked one.
    EXPECT_EQ(listener.Names(), (Names{"Workbook", "Worksheet", "Selection(nil)"})) << c.Index;
  }
}

TEST_F(SourceTest, AdoptionShowsTheErrorLog) {
  auto book = BookWithSheets({"A"});
  book->AddErrorMsg("first");
  book->AddErrorMsg("second");
  source.AdoptWorkbook(std::move(book));
  // Both log entries arrive in a single message, so the user has one box to close.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("first"), std::string::npos);
  EXPECT_NE(errors[0].find("second"), std::string::npos);
}

// A CSV file holds one sheet: the save writes the one the user looks at, says in the save's warning
// that the others were not written, and ends each row at its last value, however far one cell lies.
TEST_F(SourceTest, ACsvSaveWritesTheSheetInViewAndSaysTheOthersWereNot) {
  testing::ScratchDir dir;
  // The CSV parameters are shared by the whole process, so the old ones are kept for putting back.
  const TsCSVParams saved = CSVParams();
  CSVParams().Delimiter = ',';
  CSVParams().LineEnding = leLF;
  auto book = BookWithSheets({"A", "B", "C"});
  book->GetWorksheetByName("A")->WriteText(0, 0, "first");
  TsWorksheet* b = book->GetWorksheetByName("B");
  b->WriteText(0, 0, "near");
  b->WriteText(2, 3, "far");
  source.AdoptWorkbook(std::move(book), 1);
  errors.clear();
  const std::string file = dir.File("b.csv");
  source.SaveToSpreadsheetFile(file, sfCSV, true);
  // Put back before the checks, since a failed ASSERT leaves the test at once and later tests
  // would then run with the comma and the line feed set here.
  CSVParams() = saved;
  // Row 0 stops after "near" although column 3 is used further down, the empty row 1 still gets
  // its line, and row 2 has three delimiters in front of "far".
  EXPECT_EQ(testing::FileContent(file), "near\n\n,,,far\n");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("only the sheet \"B\" was saved, the other 2 were not"), std::string::npos)
      << errors[0];
  // The process-wide parameters name the sheet they named before.
  EXPECT_EQ(CSVParams().SheetIndex, saved.SheetIndex);
}

TEST_F(SourceTest, SwitchingAutoCalcOnRecalculatesAtOnce) {
  TsWorksheet* sheet = source.Worksheet();
  sheet->WriteNumber(0, 0, 2.0);
  sheet->WriteFormulaAt(0, 1, "A1*10");
  sheet->WriteNumber(0, 0, 3.0);
  // Setting the same options again must not recalculate, so B1 does not yet follow the new A1.
  source.SetOptions(source.Options());
  EXPECT_NE(sheet->ReadAsNumberAt(0, 1), 30.0);
  source.SetOptions(source.Options() + boAutoCalc);
  // A1 is 3 by now, and 3 * 10 gives 30 without any further write to the sheet.
  EXPECT_EQ(sheet->ReadAsNumberAt(0, 1), 30.0);
  EXPECT_TRUE(source.Workbook()->Options().Contains(boAutoCalc));
}

TEST(WorkbookSource, FormatIdsAndUserFormats) {
  TsWorkbookSource source;
  // An id of 10 is refused, while the negative -3 below is accepted and reported as sfUser.
  EXPECT_THROW(source.SetFileFormatID(10), Exception);
  source.SetFileFormatID(-3);
  EXPECT_EQ(source.FileFormatID(), -3);
  EXPECT_EQ(source.FileFormat(), sfUser);
  source.SetFileFormat(sfCSV);
  EXPECT_EQ(source.FileFormatID(), sfCSV);
  // Brings back the user id -3 set earlier, although the CSV format was chosen in between.
  source.SetFileFormat(sfUser);
  EXPECT_EQ(source.FileFormatID(), -3);
}

TEST_F(SourceTest, RemovingASheetChoosesTheNextCurrent) {
  struct Case {
    const char* Current;
    const char* Removed;
    const char* Expected;
  } cases[] = {{"B", "B", "C"}, {"C", "C", "B"}, {"A", "C", "A"}, {"C", "A", "C"}};
  for (const Case& c : cases) {
    source.AdoptWorkbook(BookWithSheets({"A", "B", "C"}), 0);
    source.SelectWorksheet(source.Workbook()->GetWorksheetByName(c.Current));
    listener.Notices.clear();
    source.Workbook()->RemoveWorksheet(source.Workbook()->GetWorksheetByName(c.Removed));
    ASSERT_NE(source.Worksheet(), nullptr);
    EXPECT_EQ(source.Worksheet()->Name(), c.Expected) << c.Current << " " << c.Removed;
    // Only the first two notices are fixed, the announcement and then the removal. More may follow
    // when another sheet becomes current.
    ASSERT_GE(listener.Notices.size(), 2u);
    EXPECT_TRUE(listener.Notices[0].Items.Contains(niWorksheetRemoving));
    EXPECT_TRUE(listener.Notices[1].Items.Contains(niWorksheetRemove));
  }
}

TEST_F(SourceTest, SheetWithoutActiveCellStartsBelowTheFrozenPanes) {
  auto book = BookWithSheets({"A", "B"});
  TsWorksheet* b = book->GetWorksheetByName("B");
  b->SetFrozenRows(2);
  b->SetFrozenCols(1);
  // Leaves B without an active cell, so that selecting the sheet has to find one.
  b->SelectCell(NoRowCol, NoRowCol);
  source.AdoptWorkbook(std::move(book), 0);
  source.SelectWorksheet(b);
  // Rows 0 and 1 and column 0 are frozen, so the first cell that scrolls is at row 2, column 1.
  EXPECT_EQ(b->ActiveCellRow(), 2u);
  EXPECT_EQ(b->ActiveCellCol(), 1u);
}

TEST_F(SourceTest, ChangesCarryTheirCellRowOrColumn) {
  TsWorksheet* sheet = source.Worksheet();
  listener.Notices.clear();
  sheet->WriteNumber(3, 4, 1.0);
  sheet->WriteColWidth(5, 30, suMillimeters);
  sheet->WriteRowHeight(6, 10, suMillimeters);
  source.SelectCell(2, 2);
  std::vector<TNotice> n = listener.Notices;
  // One notice each for the cell, the column and the row, then two for the move: the first carries
  // the new position, the second no data.
  ASSERT_EQ(n.size(), 5u);
  EXPECT_EQ(n[0].Data, sheet->FindCell(3, 4));
  EXPECT_TRUE(n[1].Items.Contains(niCol));
  // For columns and rows the data holds an index and no pointer to an object, so it must be read
  // with DataToIndex().
  EXPECT_EQ(DataToIndex(n[1].Data), 5u);
  EXPECT_TRUE(n[2].Items.Contains(niRow));
  EXPECT_EQ(DataToIndex(n[2].Data), 6u);
  EXPECT_EQ(n[3].Row, 2u);
  EXPECT_EQ(n[3].Col, 2u);
  EXPECT_EQ(n[4].Data, nullptr);
}

TEST_F(SourceTest, ListenerThatLeavesDuringAPassHearsNoMore) {
  TRecordingListener second;
  TRecordingListener third;
  source.AddListener(&second);
  source.AddListener(&second);  // registered once only
  source.AddListener(&third);
  EXPECT_EQ(source.ListenerCount(), 3);
  // Runs in the middle of the pass, before second has had its turn. The source must neither call
  // second afterwards nor skip third because the list became shorter.
  listener.OnNotice = [&](const TNotice&) {
    source.RemoveListener(&listener);
    source.RemoveListener(&second);
  };
  source.NotifyListeners({niCell});
  EXPECT_EQ(listener.Notices.size(), 1u);
  EXPECT_TRUE(second.Notices.empty());
  EXPECT_EQ(third.Notices.size(), 1u);
  EXPECT_EQ(source.ListenerCount(), 1);
  EXPECT_EQ(listener.Removed, 1);
  // The handler refers to second, a local that is gone by the time TearDown() runs.
  listener.OnNotice = nullptr;
  // third is a local as well and has to be off the list before it is destroyed.
  source.RemoveListener(&third);
}

TEST(WorkbookSource, RefusesObjectsThatDoNotListen) {
  TsWorkbookSource source;
  QObject plain;
  source.AddListener(&plain);
  // Any QObject can be added; whether it is able to listen only comes out when it is notified or
  // removed.
  EXPECT_THROW(source.NotifyListeners({niCell}), Exception);
  EXPECT_THROW(source.RemoveListener(&plain), Exception);
}

TEST(WorkbookSource, DestructionReleasesEveryListener) {
  TRecordingListener a;
  TRecordingListener b;
  {
    // Lives in an inner block, so that it is destroyed while both listeners still exist to be
    // told.
    TsWorkbookSource source;
    source.AddListener(&a);
    source.AddListener(&b);
  }
  EXPECT_EQ(a.Removed, 1);
  EXPECT_EQ(b.Removed, 1);
}

TEST_F(SourceTest, PendingFormatCopyRunsOnTheNextMove) {
  TsWorksheet* sheet = source.Worksheet();
  for (uint32_t r = 0; r < 2; ++r)
    for (uint32_t c = 0; c < 2; ++c) sheet->WriteBackgroundColor(sheet->GetCell(r, c), 0x0000FF);
  source.SetPendingOperation(coCopyFormat, {{0, 0, 1, 1}});
  // The copied block A1:B2 is 2 x 2, so moving to C3 fills C3:D4. The operation runs once and is
  // then cleared.
  source.SelectCell(2, 2);
  EXPECT_EQ(source.PendingOperation(), coNone);
  for (uint32_t r = 2; r < 4; ++r)
    for (uint32_t c = 2; c < 4; ++c) EXPECT_EQ(sheet->ReadBackgroundColor(sheet->FindCell(r, c)), 0x0000FFu);
  EXPECT_EQ(sheet->ReadBackgroundColor(sheet->FindCell(4, 4)), scTransparent);

  listener.Notices.clear();
  source.SetPendingOperation(coCopyFormat, {{0, 0, 1, 1}});
  // From B2 the block would cover B2:C3, which shares B2 with its own source A1:B2.
  source.SelectCell(1, 1);
  EXPECT_EQ(source.PendingOperation(), coNone);
  // Comparing the whole list also shows that the first copy reported nothing.
  EXPECT_EQ(errors, (Names{"Source and destination selections are overlapping. Operation aborted."}));
  bool aborted = false;
  for (const TNotice& n : listener.Notices) aborted |= n.Items.Contains(niAbortSelection);
  EXPECT_TRUE(aborted);
  // B3 lies in the refused destination but outside the first copy, so a colour there could only
  // come from a copy that should have been stopped.
  EXPECT_EQ(sheet->ReadBackgroundColor(sheet->FindCell(2, 1)), scTransparent);
}

// A control that follows a source through the link, as every listening control does.
class TLinkedControl : public TRecordingListener {
 public:
  void SetWorkbookSource(TsWorkbookSource* ASource) {
    // Refreshes the control only when Attach() reports true.
    if (FLink.Attach(this, ASource)) ListenerNotification({niWorksheet, niSelection}, nullptr);
  }
  void RemoveWorkbookSource() override {
    ++Removed;
    // A source calls this when it lets the control go, which also happens while the link itself is
    // detaching. Without the check, SetWorkbookSource() would be entered again in the middle of
    // the switch.
    if (!FLink.Detaching()) SetWorkbookSource(nullptr);
  }
  TsWorkbookSource* Source() const { return FLink.Source(); }

 private:
  TsSourceLink FLink;
};

TEST(WorkbookSource, ControlsSwitchSourcesWithoutRecursion) {
  TsWorkbookSource a;
  TsWorkbookSource b;
  TLinkedControl control;
  control.SetWorkbookSource(&a);
  control.SetWorkbookSource(&b);
  EXPECT_EQ(control.Source(), &b);
  // Switching has to take the control off the old source's list as well as add it to the new one.
  EXPECT_EQ(a.ListenerCount(), 0);
  EXPECT_EQ(b.ListenerCount(), 1);
  {
    TsWorkbookSource c;
    // c is destroyed at the end of this block with the control still attached. The control must
    // end up with no source; it does not fall back to b, which it left here.
    control.SetWorkbookSource(&c);
  }
  EXPECT_EQ(control.Source(), nullptr);
  EXPECT_EQ(b.ListenerCount(), 0);
}

}  // namespace
}  // namespace celvane
