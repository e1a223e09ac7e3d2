/*
 * Exercises a workbook from outside: its sheets and their names, the events it fires, defined
 * names, conditional formats, charts, fonts, cell formats, unit conversion and range texts. Each
 * test builds its own TsWorkbook, so sheets, formats and locks do not carry over between tests.
 * Events are observed by assigning a lambda that writes to a local vector or counter, and it must
 * be assigned after the setup whose events should not be counted. Errors are compared by their
 * text, which MessageOf extracts from the raised exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// Returns a placeholder when the action raises nothing, so a missing error shows as a readable
// text mismatch. An exception that is not an ERoDadovedirad passes through and fails the test.
std::string MessageOf(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const ERoDadovedirad& e) {
    return e.what();
  }
  return "(nothing raised)";
}

TEST(WorkbookStructure, NewWorkbook) {
  TsWorkbook book;
  EXPECT_EQ(book.GetWorksheetCount(), 0);
  EXPECT_EQ(book.ActiveWorksheet(), nullptr);
  EXPECT_EQ(book.IOState(), iosIdle);
  // Format 0 exists from the start, and out-of-range format indexes resolve to it, as
  // EqualCellFormatsAreStoredOnce shows.
  EXPECT_EQ(book.GetNumCellFormats(), 1);
  // An ASSERT, because the loop below dereferences GetFont(i), which is null past the end of the
  // list.
  ASSERT_EQ(book.GetFontCount(), 4);
  EXPECT_EQ(book.BuiltinFontCount(), 4);
  // The built-in fonts differ in style and color alone. Index 1, the underlined one, is also the
  // hyperlink font, and other tests rely on index 2 being bold.
  const std::vector<TsFontStyles> styles{{}, {fssUnderline}, {fssBold}, {fssItalic}};
  const std::vector<TsColor> colors{0, 0xFF0000, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const TsFont* f = book.GetFont(i);
    EXPECT_EQ(f->FontName, "Arial");
    EXPECT_EQ(f->Size, 10.0f);
    EXPECT_EQ(f->Style, styles[i]) << i;
    EXPECT_EQ(f->Color, colors[i]) << i;
    EXPECT_EQ(f->Position, fpNormal);
  }
  EXPECT_EQ(book.GetHyperlinkFont(), book.GetFont(1));
  EXPECT_EQ(book.GetFont(4), nullptr);
  EXPECT_EQ(book.FileFormatID(), -1);
  EXPECT_EQ(book.Units(), suMillimeters);
}

TEST(WorkbookStructure, SheetNamesAreUniqueAndValid) {
  TsWorkbook book;
  book.AddWorksheet("Sheet1");
  book.AddWorksheet("Sheet11");
  // With true, a taken name gets a number appended that makes it free: Sheet11 is taken as well,
  // so the result is Sheet12.
  EXPECT_EQ(book.AddWorksheet("Sheet1", true)->Name(), "Sheet12");
  // Without the flag a taken name raises, and the comparison ignores case.
  EXPECT_EQ(MessageOf([&] { book.AddWorksheet("sheet1"); }), "Duplicate worksheet \"sheet1\".");
  EXPECT_EQ(MessageOf([&] { book.AddWorksheet("A:B"); }), "\"A:B\" is not a valid worksheet name.");
  EXPECT_EQ(MessageOf([&] { book.AddWorksheet(""); }), "\"\" is not a valid worksheet name.");
  for (const char* bad : {"a*b", "a/b", "a?b", "[x", "x]", "a\\b"}) {
    std::string name = bad;
    EXPECT_FALSE(book.ValidWorksheetName(name, true)) << bad;
  }
  // The rejected names left no partly added sheet behind.
  EXPECT_EQ(book.GetWorksheetCount(), 3);
}

TEST(WorkbookStructure, SheetNamesCompareInUnicodeWithoutCase) {
  TsWorkbook book;
  // In UTF-8 the capital letter is C3 84 and the small one C3 A4. Folding the case of ASCII
  // letters alone would leave the second byte different and miss the match.
  TsWorksheet* s = book.AddWorksheet("\xC3\x84rger");  // "Ärger"
  EXPECT_EQ(book.GetWorksheetByName("\xC3\xA4RGER"), s);
  EXPECT_EQ(book.GetWorksheetIndexByName("\xC3\xA4rger"), 0);
  EXPECT_EQ(MessageOf([&] { book.AddWorksheet("\xC3\xA4rger"); }), "Duplicate worksheet \"\xC3\xA4rger\".");
  EXPECT_EQ(book.GetWorksheetByName("Other"), nullptr);
  EXPECT_EQ(book.GetWorksheetIndexByName("Other"), -1);
}

TEST(WorkbookStructure, RenamingValidatesLikeAdding) {
  TsWorkbook book;
  TsWorksheet* a = book.AddWorksheet("Alpha");
  book.AddWorksheet("Beta");
  std::vector<std::string> renamed;
  book.OnRenameWorksheet = [&](TsWorkbook*, TsWorksheet* s) { renamed.push_back(s->Name()); };
  // A rejected name raises before anything changes: the sheet stays Alpha and no rename event is
  // recorded.
  EXPECT_EQ(MessageOf([&] { a->SetName("beta"); }), "Duplicate worksheet \"beta\".");
  EXPECT_EQ(MessageOf([&] { a->SetName(""); }), "\"\" is not a valid worksheet name.");
  EXPECT_EQ(MessageOf([&] { a->SetName("x:y"); }), "\"x:y\" is not a valid worksheet name.");
  EXPECT_EQ(a->Name(), "Alpha");
  // The sheet does not count as its own duplicate, so changing just the case is allowed. The
  // second call sets the name it already has and fires nothing, which leaves one entry.
  a->SetName("ALPHA");
  a->SetName("ALPHA");
  EXPECT_EQ(renamed, (std::vector<std::string>{"ALPHA"}));
  // The lock silences the event but does not stop the rename.
  book.DisableNotifications();
  a->SetName("Gamma");
  book.EnableNotifications();
  EXPECT_EQ(renamed.size(), 1u);
  EXPECT_EQ(a->Name(), "Gamma");
  // The old name must leave the lookup together with the rename, otherwise Alpha could not be
  // added again below.
  EXPECT_EQ(book.GetWorksheetByName("alpha"), nullptr);
  EXPECT_EQ(book.GetWorksheetByName("GAMMA"), a);
  EXPECT_EQ(book.AddWorksheet("Alpha")->Name(), "Alpha");
}

TEST(WorkbookStructure, AddingSheetsFiresAddAndSelectsTheFirst) {
  TsWorkbook book;
  std::vector<std::string> events;
  book.OnAddWorksheet = [&](TsWorkbook*, TsWorksheet* s) { events.push_back("add " + s->Name()); };
  // Attached to show that giving a new sheet its name does not count as a rename.
  book.OnRenameWorksheet = [&](TsWorkbook*, TsWorksheet* s) { events.push_back("rename " + s->Name()); };
  book.OnSelectWorksheet = [&](TsWorkbook*, TsWorksheet* s) { events.push_back("select " + s->Name()); };
  TsWorksheet* first = book.AddWorksheet("One");
  book.AddWorksheet("Two");
  EXPECT_EQ(book.ActiveWorksheet(), first);
  // The add event comes before the select event. Two is not selected, because One is already
  // active.
  EXPECT_EQ(events, (std::vector<std::string>{"add One", "select One", "add Two"}));
  EXPECT_EQ(first->Workbook(), &book);
  // Adding must leave the notification lock balanced, since a count left above zero would silence
  // later events.
  EXPECT_EQ(book.NotificationLock(), 0);
  EXPECT_EQ(book.RebuildLock(), 0);
  book.DisableNotifications();
  book.AddWorksheet("Three");
  book.EnableNotifications();
  EXPECT_EQ(events.size(), 3u);
}

TEST(WorkbookStructure, SelectingASheetOfAnotherWorkbookRaises) {
  TsWorkbook book, other;
  TsWorksheet* mine = book.AddWorksheet("A");
  TsWorksheet* foreign = other.AddWorksheet("B");
  // The check comes before the change, so the sheet that was active stays active.
  EXPECT_EQ(MessageOf([&] { book.SelectSheet(foreign); }),
            "[TsWorkbook.SelectSheet] Worksheet does not belong to the workbook");
  EXPECT_EQ(book.ActiveWorksheet(), mine);
  int selects = 0;
  book.OnSelectWorksheet = [&](TsWorkbook*, TsWorksheet*) { ++selects; };
  // Unlike the add and rename events, the select event fires even under the notification lock.
  // Passing null clears the selection and is reported too.
  book.DisableNotifications();
  book.SelectSheet(nullptr);
  book.EnableNotifications();
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(book.ActiveWorksheet(), nullptr);
  // Reading does silence the select event: the active sheet changes, but the counter stays at 1.
  book.SetIOState(iosReading);
  book.SelectSheet(mine);
  book.SetIOState(iosIdle);
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(book.ActiveWorksheet(), mine);
}

TEST(WorkbookStructure, RemovingTheOnlySheetDoesNothing) {
  TsWorkbook book, other;
  TsWorksheet* only = book.AddWorksheet("Only");
  int events = 0;
  book.OnRemovingWorksheet = [&](TsWorkbook*, TsWorksheet*) { ++events; };
  book.OnRemoveWorksheet = [&](TsWorkbook*, int32_t) { ++events; };
  // The last remaining sheet cannot be removed this way; RemoveAllData is the call that empties a
  // workbook.
  book.RemoveWorksheet(only);
  book.RemoveWorksheet(nullptr);
  // With a second sheet in the book, the foreign sheet below is refused for being foreign and not
  // because a single sheet is left.
  book.AddWorksheet("Second");
  book.RemoveWorksheet(other.AddWorksheet("Foreign"));
  EXPECT_EQ(book.GetWorksheetCount(), 2);
  EXPECT_EQ(events, 0);
}

TEST(WorkbookStructure, RemovingASheetAdjustsNamesFormatsAndTheActiveSheet) {
  TsWorkbook book;
  TsWorksheet* s0 = book.AddWorksheet("S0");
  TsWorksheet* s1 = book.AddWorksheet("S1");
  TsWorksheet* s2 = book.AddWorksheet("S2");
  // The first two numbers are the first and last sheet index, the others locate the cell. Removing
  // sheet 1 meets three cases: a name on that sheet, one behind it (2 becomes 1) and one spanning
  // it (0 to 2 becomes 0 to 1).
  book.DefinedNames().Add("OnRemoved", 1, 1, 0, 0);
  book.DefinedNames().Add("Later", 2, 2, 0, 0);
  book.DefinedNames().Add("Block", 0, 2, 0, 0);
  s0->DefinedNames().Add("Local", 2, 2, 4, 4);
  const TsCellRange r{0, 0, 0, 0};
  // AddCellRule returns the rule's position in the workbook's list. Cells refer to rules by that
  // position, so it has to be renumbered when a rule in front of it goes.
  const int32_t cf0 = book.ConditionalFormats().AddCellRule(s0, r, cfcEqual, 0);
  const int32_t cf1 = book.ConditionalFormats().AddCellRule(s1, r, cfcEqual, 0);
  const int32_t cf2 = book.ConditionalFormats().AddCellRule(s2, r, cfcEqual, 0);
  s0->GetCell(0, 0);
  s2->GetCell(0, 0);
  EXPECT_EQ(cf0, 0);
  EXPECT_EQ(cf1, 1);
  EXPECT_EQ(cf2, 2);
  // Makes the removed sheet the active one, so that the removal also has to choose a successor.
  book.SelectSheet(s1);

  std::vector<std::string> events;
  book.OnRemovingWorksheet = [&](TsWorkbook*, TsWorksheet* s) { events.push_back("removing " + s->Name()); };
  // The handler dereferences the active sheet, so the successor must be selected before this event
  // fires. It gets the old index instead of a sheet pointer, whereas OnRemovingWorksheet can still
  // read the sheet.
  book.OnRemoveWorksheet = [&](TsWorkbook* b, int32_t i) {
    events.push_back("removed " + std::to_string(i) + ", active " + b->ActiveWorksheet()->Name());
  };
  book.RemoveWorksheet(s1);
  EXPECT_EQ(events, (std::vector<std::string>{"removing S1", "removed 1, active S2"}));
  EXPECT_EQ(book.GetWorksheetCount(), 2);
  EXPECT_EQ(book.GetWorksheetIndex(s2), 1);
  EXPECT_EQ(book.GetWorksheetIndexByName("s2"), 1);
  EXPECT_EQ(book.GetWorksheetByName("S1"), nullptr);

  std::string text;
  // A name whose only sheet is gone turns into a reference error instead of moving to the sheet
  // that now has index 1.
  book.DefinedNames().GetItem(0)->RangeAsString(text, &book);
  EXPECT_EQ(text, "#REF!");
  EXPECT_TRUE(book.DefinedNames().GetItem(0)->IsRefError());
  book.DefinedNames().GetItem(1)->RangeAsString(text, &book);
  EXPECT_EQ(text, "S2!$A$1");
  book.DefinedNames().GetItem(2)->RangeAsString(text, &book);
  EXPECT_EQ(text, "S0:S2!$A$1");
  // Names local to a sheet are shifted as well, not just those of the workbook.
  s0->DefinedNames().GetItem(0)->RangeAsString(text, &book);
  EXPECT_EQ(text, "S2!$E$5");

  ASSERT_EQ(book.GetNumConditionalFormats(), 2);
  EXPECT_EQ(book.GetConditionalFormat(1)->Worksheet(), s2);
  // The rule of S1 is gone and the rule of S2 moved from 2 to 1. A cell still holding 2 would
  // point past the end of the list.
  EXPECT_EQ(s2->ConditionalFormatIndexAt(0, 0), std::vector<int32_t>{1});
  EXPECT_EQ(s0->ConditionalFormatIndexAt(0, 0), std::vector<int32_t>{0});

  // Removing the last sheet while it is active falls back to the one before it.
  book.RemoveWorksheet(s2);
  EXPECT_EQ(book.ActiveWorksheet(), s0);
}

TEST(WorkbookStructure, ASheetTakesItsChartsAlong) {
  TsWorkbook book;
  TsWorksheet* a = book.AddWorksheet("A");
  TsWorksheet* b = book.AddWorksheet("B");
  // The two charts of A surround the one of B in the list, so removing them must cope with
  // positions that shift during the removal.
  book.Charts().AddChart(&book, a, 50, 30, 0, 0, 0, 0);
  book.Charts().AddChart(&book, b, 50, 30, 0, 0, 0, 0);
  book.Charts().AddChart(&book, a, 50, 30, 4, 4, 0, 0);
  book.RemoveWorksheet(a);
  ASSERT_EQ(book.Charts().GetChartCount(), 1);
  EXPECT_EQ(book.Charts().GetChartByIndex(0)->Worksheet, b);
}

TEST(WorkbookStructure, RemoveAllAndRemoveAllData) {
  TsWorkbook book;
  TsWorksheet* s = book.AddWorksheet("A");
  book.ConditionalFormats().AddCellRule(s, {0, 0, 1, 1}, cfcEqual, 0);
  book.DefinedNames().Add("Total", 0, 0, 1, 1);
  TsCellFormat fmt;
  fmt.SetFont(2);
  book.AddCellFormat(fmt);
  book.AddNumberFormat("0.0");
  book.AddFont("Courier", 8, {}, 0);
  book.AddErrorMsg("old");
  book.MetaData().SetTitle("T");
  book.SetOptions(TsWorkbookOptions{boAutoCalc});
  std::vector<int32_t> removed;
  // Attached after the setup, just before the call whose events matter.
  book.OnRemoveWorksheet = [&](TsWorkbook*, int32_t i) { removed.push_back(i); };
  book.RemoveAllData();
  // Emptying the book is reported with index -1 and not with the sheet's index 0.
  EXPECT_EQ(removed, std::vector<int32_t>{-1});
  EXPECT_EQ(book.GetWorksheetCount(), 0);
  EXPECT_EQ(book.ActiveWorksheet(), nullptr);
  EXPECT_EQ(book.GetNumConditionalFormats(), 0);
  EXPECT_EQ(book.DefinedNames().Count(), 0);
  // Formats and fonts return to their initial content, one format and four fonts, and not to empty
  // lists.
  EXPECT_EQ(book.GetNumCellFormats(), 1);
  EXPECT_EQ(book.GetNumberFormatCount(), 0);
  EXPECT_EQ(book.GetFontCount(), 4);
  EXPECT_EQ(book.GetErrorMsg(), "");
  EXPECT_TRUE(book.MetaData().IsEmpty());
  // The options are settings and not data, so they survive.
  EXPECT_TRUE(book.Options().Contains(boAutoCalc));
}

TEST(WorkbookStructure, ChangedWorksheetIsSilencedByTheLockAndReading) {
  TsWorkbook book;
  TsWorksheet* s = book.AddWorksheet("A");
  int changed = 0;
  book.OnChangeWorksheet = [&](TsWorkbook*, TsWorksheet*) { ++changed; };
  book.ChangedWorksheet(s);
  book.DisableNotifications();
  book.ChangedWorksheet(s);
  book.EnableNotifications();
  book.SetIOState(iosReading);
  book.ChangedWorksheet(s);
  // Writing does not silence the event. The two counted calls are the first one and this one;
  // those under the lock and during reading are dropped.
  book.SetIOState(iosWriting);
  book.ChangedWorksheet(s);
  EXPECT_EQ(changed, 2);
}

TEST(WorkbookUnits, ConversionTable) {
  TsWorkbook book;
  struct Case {
    double value;
    TsSizeUnits from, to;
    double expected;
  };
  // An inch is 25.4 mm and 72 points, while lines and chars depend on the default font. Several
  // rows check a pair in both directions, and the last one converts a unit to itself.
  const Case cases[] = {
      {1, suInches, suMillimeters, 25.4},
      {10, suCentimeters, suMillimeters, 100},
      {1, suLines, suPoints, 13},
      {72, suPoints, suInches, 1},
      {25.4, suMillimeters, suCentimeters, 2.54},
      {1, suChars, suPoints, 5.484375},
      {13, suPoints, suLines, 1},
      {5.484375, suPoints, suChars, 1},
      {7, suChars, suChars, 7},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(book.ConvertUnits(c.value, c.from, c.to), c.expected, 1e-9) << c.value << " " << c.from;
  // The cast makes a unit outside those in the table. Source and target are checked separately, so
  // each gets its own call.
  EXPECT_EQ(MessageOf([&] { book.ConvertUnits(1, static_cast<TsSizeUnits>(9), suPoints); }),
            "Unit not supported.");
  EXPECT_EQ(MessageOf([&] { book.ConvertUnits(1, suPoints, static_cast<TsSizeUnits>(9)); }),
            "Unit not supported.");
  book.SetDefaultFont("Arial", 20);
  // A line is 1.3 times the size of the default font: 13 points at size 10, 26 at size 20.
  EXPECT_NEAR(book.ConvertUnits(1, suLines, suPoints), 26, 1e-9);
  // Font 1 follows the new default size but keeps its underline, so links stay recognizable.
  EXPECT_EQ(book.GetFont(1)->Size, 20.0f);
  EXPECT_TRUE(book.GetFont(1)->Style.Contains(fssUnderline));
  // A default font without a size (a broken file's) converts as the 10-pt one.
  book.SetDefaultFont("Arial", 0);
  EXPECT_NEAR(book.ConvertUnits(5.484375, suPoints, suChars), 1, 1e-9);
  EXPECT_NEAR(book.ConvertUnits(13, suPoints, suLines), 1, 1e-9);
}

TEST(WorkbookRanges, TryStrToCellRanges) {
  TsWorkbook book;
  TsWorksheet* active = book.AddWorksheet("Main");
  TsWorksheet* mine = book.AddWorksheet("My Sheet");
  TsWorksheet* sheet = nullptr;
  TsCellRangeArray ranges;
  // The name is quoted because it contains a space. The sheet given with the first range holds for
  // the whole list.
  ASSERT_TRUE(book.TryStrToCellRanges("'My Sheet'!A1;B2:C3", sheet, ranges, ';'));
  EXPECT_EQ(sheet, mine);
  ASSERT_EQ(ranges.size(), 2u);
  // A single cell becomes a range with equal corners. Indexes start at zero, so B2:C3 covers rows
  // 1 to 2 and columns 1 to 2.
  EXPECT_EQ(std::vector<uint32_t>({ranges[0].Row1, ranges[0].Col1, ranges[0].Row2, ranges[0].Col2}),
            std::vector<uint32_t>({0, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint32_t>({ranges[1].Row1, ranges[1].Col1, ranges[1].Row2, ranges[1].Col2}),
            std::vector<uint32_t>({1, 1, 2, 2}));
  // Without a sheet name the active sheet; the workbook's list separator by default.
  book.FormatSettings().ListSeparator = ',';
  ASSERT_TRUE(book.TryStrToCellRanges("C5,D6", sheet, ranges));
  EXPECT_EQ(sheet, active);
  EXPECT_EQ(ranges.size(), 2u);
  // Both outputs still hold values from the last success and must be cleared on failure. In
  // "A1;ZZ" even the valid first part is discarded.
  for (const char* bad : {"Nowhere!A1", "A1:", "", "A1;ZZ", "Main!"}) {
    EXPECT_FALSE(book.TryStrToCellRanges(bad, sheet, ranges, ';')) << bad;
    EXPECT_EQ(sheet, nullptr);
    EXPECT_TRUE(ranges.empty());
  }
  uint32_t row, col;
  // A range is accepted where a cell is asked for and yields its top left corner: B3 is row 2,
  // column 1.
  ASSERT_TRUE(book.TryStrToCell("Main!B3:D4", sheet, row, col));
  EXPECT_EQ(sheet, active);
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(col, 1u);
}

TEST(WorkbookExtent, LastRowAndColumnOverSheets) {
  TsWorkbook book;
  book.AddWorksheet("A")->AddCell(10, 2);
  book.AddWorksheet("B")->AddCell(3, 8);
  uint32_t r, c;
  // The maximum is taken separately for rows and columns: row 10 comes from A and column 8 from B,
  // although no cell lies at that position.
  book.GetLastRowColIndex(r, c);
  EXPECT_EQ(r, 10u);
  EXPECT_EQ(c, 8u);
  book.SetOptions(TsWorkbookOptions{boVirtualMode});
  TsWorksheet* v = book.GetWorksheetByIndex(1);
  // Counts become last indexes, so 100 rows end at 99 and 5 columns at 4. The stored cell of this
  // sheet in column 8 no longer counts.
  v->SetVirtualRowCount(100);
  v->SetVirtualColCount(5);
  v->OnWriteCellData = [](TsWorksheet*, uint32_t, uint32_t, TVariant&, PCell&) {};
  book.GetLastRowColIndex(r, c);
  EXPECT_EQ(r, 99u);
  EXPECT_EQ(c, 4u);
}

TEST(WorkbookFormats, EqualCellFormatsAreStoredOnce) {
  TsWorkbook book;
  TsCellFormat a;
  a.SetFont(2);
  a.Name = "first";
  TsCellFormat b = a;
  b.Name = "second";
  b.ID = 7;
  b.HorAlignment = haRight;  // not flagged, so not compared
  const int32_t ia = book.AddCellFormat(a);
  // Name and ID take no part in the comparison, so the existing index comes back.
  EXPECT_EQ(book.AddCellFormat(b), ia);
  b.BorderStyles[cbSouth].LineStyle = lsThick;  // border styles always count
  EXPECT_NE(book.AddCellFormat(b), ia);
  // The default format, a, and b with the thick border.
  EXPECT_EQ(book.GetNumCellFormats(), 3);
  EXPECT_EQ(book.GetPointerToCellFormat(-1), book.GetPointerToCellFormat(0));
  EXPECT_EQ(book.GetPointerToCellFormat(99), book.GetPointerToCellFormat(0));
  // With false the default format goes too. An index then has nothing to fall back to, and the
  // lookup raises.
  book.RemoveAllCellFormats(false);
  EXPECT_THROW(book.GetPointerToCellFormat(0), Exception);
}

TEST(WorkbookFormats, FontListOperations) {
  TsWorkbook book;
  const int32_t i = book.AddFont("Courier", 11, {fssBold}, 0x00FF00);
  EXPECT_EQ(i, 4);
  // The name is compared without case and the size with a small tolerance, so 11.0004 finds 11.
  // The style has to match, as the next line shows.
  EXPECT_EQ(book.FindFont("COURIER", 11.0004f, {fssBold}, 0x00FF00), i);
  EXPECT_EQ(book.FindFont("Courier", 11, {}, 0x00FF00), -1);
  // An added font is left alone, while the default font at index 0 below can be replaced.
  book.ReplaceFont(4, "X", 1, {}, 0);
  EXPECT_EQ(book.GetFont(4)->FontName, "Courier");
  book.ReplaceFont(0, "Y", 9, {}, 0);
  EXPECT_EQ(book.GetDefaultFont()->FontName, "Y");
  // The clone is a separate object held by the caller, not an entry of the font list.
  auto clone = book.CloneFont(4);
  EXPECT_EQ(clone->FontName, "Courier");
  EXPECT_NE(clone.get(), book.GetFont(4));
  // An empty format text is not stored and gives -1; an equal text gives the existing index.
  EXPECT_EQ(book.AddNumberFormat(""), -1);
  EXPECT_EQ(book.AddNumberFormat("0.00"), book.AddNumberFormat("0.00"));
}

}  // namespace
}  // namespace celvane
