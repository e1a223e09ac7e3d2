/*
 * Runs the spreadsheet actions against a fake host that stands in for the workbook view, the
 * clipboard and the prompts, then reads the outcome back from the worksheet. A test puts the model
 * and the selection in place, calls Execute to change cells or Update to refresh Enabled and
 * Checked, and compares the model with what it expects. Answers of the user are queued beforehand
 * in Inputs, Answer or Clipboard, while Errors, Infos, Questions, Captions and Calls collect what
 * the action showed or asked for. Inputs are used up from the front, so their order has to match
 * the order of the prompts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/ctrlstrings.h"
#include "controls/dozActions.h"
#include "model/dozAddress.h"
#include "tests/controls/FakeActionHost.h"

namespace celvane {
namespace {

using testing::FakeActionHost;

// ---------------------------------------------------------------- worksheet actions

TEST(WorksheetActions, AddTakesTheFirstFreeNameOfTheMask) {
  FakeActionHost host;
  // A fresh host already holds Sheet1, so with Sheet2 added the mask "Sheet%d" finds 3 as its
  // first free number.
  host.Book.AddWorksheet("Sheet2");
  TsWorksheetAddAction add(&host);
  EXPECT_EQ("Add...", add.Caption());
  EXPECT_EQ("Add worksheet", add.Hint());
  ASSERT_TRUE(add.Execute());
  // The new sheet has also become the host's current one.
  EXPECT_EQ("Sheet3", host.Worksheet()->Name());

  // Names compare without case; a free number below the others comes first.
  FakeActionHost other;
  // With the only sheet renamed, the number 1 is free while 2 and 3 are taken. The search
  // therefore has to begin at 1 and not continue after the highest number in use.
  other.Book.GetWorksheetByIndex(0)->SetName("Sheet2");
  other.Book.AddWorksheet("sheet3");
  EXPECT_EQ("Sheet1", TsWorksheetAddAction(&other).GetUniqueSheetName());

  // The inner catch checks the message and throws again, because EXPECT_THROW only sees the type.
  // A mask without a place-holder has no number to vary, so it could not lead to a second free
  // name.
  EXPECT_THROW(
      {
        try {
          add.SetNameMask("Table");
        } catch (const std::exception& e) {
          EXPECT_STREQ("Worksheet name mask must contain a %d place-holder.", e.what());
          throw;
        }
      },
      std::exception);
  // The refused mask has not replaced the one in use.
  EXPECT_EQ("Sheet%d", add.NameMask());

  // The handler gets the proposed name by reference and may replace it, so the name has to be
  // checked after the handler ran and not only when it was generated.
  add.OnGetWorksheetName = [](TsSpreadsheetAction*, TsWorksheet*, std::string& AName) {
    AName = "bad[name]";
  };
  add.Execute();
  // Still Sheet1, Sheet2 and Sheet3: the refused name leaves no new sheet behind.
  EXPECT_EQ(3, host.Book.GetWorksheetCount());
  ASSERT_EQ(1u, host.Errors.size());
  EXPECT_EQ("\"bad[name]\" is not a valid worksheet name.", host.Errors[0]);
}

TEST(WorksheetActions, DeleteAsksAndKeepsTheLastSheet) {
  FakeActionHost host;
  TsWorksheetDeleteAction del(&host);
  // The last sheet is refused before anything is asked. The list of questions compared further
  // down holds the one about Second alone.
  del.Execute();
  EXPECT_EQ(std::vector<std::string>{"The workbook must contain at least 1 worksheet"}, host.Errors);
  EXPECT_EQ(1, host.Book.GetWorksheetCount());

  // The action works on the current sheet, which is now Second, as the question below shows.
  host.Book.AddWorksheet("Second");
  host.Answer = false;
  del.Execute();
  EXPECT_EQ(std::vector<std::string>{"Do you really want to delete worksheet \"Second\"?"}, host.Questions);
  EXPECT_EQ(2, host.Book.GetWorksheetCount());
  // Only the answer differs from the run before, so the removal hangs on it alone.
  host.Answer = true;
  del.Execute();
  EXPECT_EQ(1, host.Book.GetWorksheetCount());
  EXPECT_EQ("Sheet1", host.Book.GetWorksheetByIndex(0)->Name());
}

TEST(WorksheetActions, RenameChangesOnlyToAValidOtherName) {
  FakeActionHost host;
  TsWorksheetRenameAction rename(&host);
  // Inputs is empty, which the host treats as a cancelled prompt: the caption is recorded but the
  // name stays.
  rename.Execute();  // cancelled
  EXPECT_EQ("Sheet1", host.Sheet().Name());
  EXPECT_EQ(std::vector<std::string>{"Rename worksheet"}, host.Captions);
  // Two runs share this queue. The first takes "Data". The second gets "a:b", reports it, asks
  // again, finds the queue empty and ends as cancelled, so there is one error and the name stays
  // "Data".
  host.Inputs = {"Data", "a:b"};
  rename.Execute();
  EXPECT_EQ("Data", host.Sheet().Name());
  rename.Execute();
  EXPECT_EQ("Data", host.Sheet().Name());
  EXPECT_EQ(std::vector<std::string>{"\"a:b\" is not a valid worksheet name."}, host.Errors);
  // A refused name is asked for again, with the reason; another sheet's name is a duplicate.
  host.Errors.clear();
  TsWorksheet* data = &host.Sheet();
  host.Book.AddWorksheet("Other");
  // Adding a sheet moved the current one to Other, so the first sheet is made current again;
  // otherwise the action would rename the wrong sheet.
  host.Current = data;
  // One single Execute uses up all three: "Other" is a duplicate, "a:b" is invalid and "Totals" is
  // accepted. The errors must come in that order.
  host.Inputs = {"Other", "a:b", "Totals"};
  rename.Execute();
  EXPECT_EQ("Totals", data->Name());
  EXPECT_EQ(
      (std::vector<std::string>{"Duplicate worksheet \"Other\".", "\"a:b\" is not a valid worksheet name."}),
      host.Errors);
}

TEST(WorksheetActions, ZoomSetsTheFactorAndShowsCheckedWhileItRoundsToIt) {
  FakeActionHost host;
  TsWorksheetZoomAction zoom(&host);
  // The zoom of the action is in percent while the sheet keeps a factor, so 150 becomes 1.5.
  zoom.SetZoom(150);
  zoom.Update();
  EXPECT_FALSE(zoom.Checked());
  zoom.Execute();
  EXPECT_DOUBLE_EQ(1.5, host.Sheet().ZoomFactor());
  // 1.504 is 150.4 percent and rounds to 150, so the action still counts as checked. An exact
  // comparison of the factors would uncheck it.
  host.Sheet().SetZoomFactor(1.504);
  zoom.Update();
  EXPECT_TRUE(zoom.Checked());
  // Zero is refused with an exception, and the zoom set before stays.
  EXPECT_THROW(zoom.SetZoom(0), std::exception);
  EXPECT_EQ(150, zoom.Zoom());
}

TEST(WorksheetActions, AProtectedStructureKeepsItsSheets) {
  FakeActionHost host;
  host.Book.AddWorksheet("Sheet2");
  // From here on adding, deleting and renaming must each end with one information message, three
  // in all, and leave both sheets as they are.
  host.Book.SetProtection({bpLockStructure});
  TsWorksheetAddAction(&host).Execute();
  TsWorksheetDeleteAction(&host).Execute();
  // The queued name would make a rename that got past the protection visible, as the sheet would
  // then be called Other.
  host.Inputs = {"Other"};
  TsWorksheetRenameAction(&host).Execute();
  EXPECT_EQ(2, host.Book.GetWorksheetCount());
  EXPECT_EQ("Sheet2", host.Worksheet()->Name());
  EXPECT_EQ(3u, host.Infos.size());
}

// ---------------------------------------------------------------- copy action

TEST(CopyAction, ModesReachTheHostAndFollowItsState) {
  FakeActionHost host;
  host.Select(0, 0, 1, 1);
  TsCopyAction paste(&host);
  paste.SetCopyMode(cmPaste);
  // The chosen item goes along with the call to the host, which records it as "paste 2" in Calls.
  paste.SetCopyItem(ciValue);
  paste.Update();
  EXPECT_FALSE(paste.Enabled());
  // Pasting depends on the clipboard of the host, but the action learns of a change only at its
  // next Update.
  host.Clipboard = true;
  paste.Update();
  EXPECT_TRUE(paste.Enabled());
  paste.Execute();

  // No mode is set, so this runs the default one: Execute copies nothing yet but leaves the format
  // copy pending in the host.
  TsCopyAction brush(&host);
  brush.Execute();
  EXPECT_TRUE(brush.Checked());
  EXPECT_EQ(coCopyFormat, host.Pending);
  brush.Update();
  EXPECT_TRUE(brush.Checked()) << "stays checked while the operation is pending";
  // The end of the pending operation is the host's doing; Update then takes the check mark away.
  host.Pending = coNone;
  brush.Update();
  EXPECT_FALSE(brush.Checked());

  TsCopyAction copy(&host), cut(&host);
  copy.SetCopyMode(cmCopy);
  cut.SetCopyMode(cmCut);
  copy.Execute();
  cut.Execute();
  // The brush adds no entry here, since it only set the pending operation.
  EXPECT_EQ((std::vector<std::string>{"paste 2", "copy", "cut"}), host.Calls);
  FakeActionHost fresh;
  fresh.Sheet().SelectCell(NoRowCol, NoRowCol);  // no active cell, no selection
  TsCopyAction none(&fresh);
  none.SetCopyMode(cmCut);
  none.Update();
  EXPECT_FALSE(none.Enabled());
}

// ---------------------------------------------------------------- cell-format actions

// One action applied to B2 of a fresh workbook, then read back.
struct TFormatCase {
  const char* Name;
  // A factory and not a ready action, because each case needs an action bound to the host of its
  // own run.
  std::function<std::unique_ptr<TsSpreadsheetAction>(TsActionHost*)> Make;
  // Reads the attribute from the worksheet and not from the action, so that Checked is compared
  // with an independent witness.
  std::function<bool(const TsWorksheet&, const TCell*)> Has;
};

// Turns an action class T and a set-up lambda into a factory. The set-up gets the concrete T,
// because setters such as SetFontStyle are out of reach once the action is held by a pointer to
// the base class.
template <class T, class F>
std::function<std::unique_ptr<TsSpreadsheetAction>(TsActionHost*)> Maker(F ASetUp) {
  // The set-up is captured by copy. The factories in the table live on after Maker has returned,
  // so a reference to its parameter would dangle.
  return [ASetUp](TsActionHost* AHost) {
    auto action = std::make_unique<T>(AHost);
    ASetUp(*action);
    // Ownership passes to the caller along with the change to the base type.
    return std::unique_ptr<TsSpreadsheetAction>(std::move(action));
  };
}

// An empty set-up tests the default of the class, which is bold for the font style. Each attribute
// here must be off in a fresh cell, since the test begins with an unchecked action. That is why
// the protection row uses cpHideFormulas: locking is already on by default.
const TFormatCase kToggles[] = {
    {"bold", Maker<TsFontStyleAction>([](auto&) {}),
     [](const TsWorksheet& S, const TCell* C) { return S.ReadCellFont(C)->Style.Contains(fssBold); }},
    {"italic", Maker<TsFontStyleAction>([](auto& A) { A.SetFontStyle(fssItalic); }),
     [](const TsWorksheet& S, const TCell* C) { return S.ReadCellFont(C)->Style.Contains(fssItalic); }},
    {"left", Maker<TsHorAlignmentAction>([](auto& A) { A.SetHorAlignment(haLeft); }),
     [](const TsWorksheet& S, const TCell* C) { return S.ReadHorAlignment(C) == haLeft; }},
    {"bottom", Maker<TsVertAlignmentAction>([](auto& A) { A.SetVertAlignment(vaBottom); }),
     [](const TsWorksheet& S, const TCell* C) { return S.ReadVertAlignment(C) == vaBottom; }},
    {"stacked", Maker<TsTextRotationAction>([](auto& A) { A.SetTextRotation(rtStacked); }),
     [](const TsWorksheet& S, const TCell* C) { return S.ReadTextRotation(C) == rtStacked; }},
    {"wrap", Maker<TsWordwrapAction>([](auto&) {}),
     [](const TsWorksheet& S, const TCell* C) { return S.ReadWordwrap(C); }},
    {"percent", Maker<TsNumberFormatAction>([](auto& A) { A.SetNumberFormat(nfPercentage); }),
     [](const TsWorksheet& S, const TCell* C) {
       // ReadNumFormat hands back the kind and the format text together; only the kind decides
       // here.
       TsNumberFormat kind;
       std::string text;
       S.ReadNumFormat(C, kind, text);
       return kind == nfPercentage;
     }},
    {"short date", Maker<TsNumberFormatAction>([](auto& A) { A.SetNumberFormat(nfShortDate); }),
     [](const TsWorksheet& S, const TCell* C) {
       // A date kind is tested besides the percentage, so that toggling is not tied to plain
       // number formats.
       TsNumberFormat kind;
       std::string text;
       S.ReadNumFormat(C, kind, text);
       return kind == nfShortDate;
     }},
    {"hide formulas", Maker<TsCellProtectionAction>([](auto& A) { A.SetProtection(cpHideFormulas); }),
     [](const TsWorksheet& S, const TCell* C) { return S.ReadCellProtection(C).Contains(cpHideFormulas); }},
};

TEST(CellFormatActions, EachTogglesItsAttributeAndShowsItChecked) {
  for (const TFormatCase& c : kToggles) {
    SCOPED_TRACE(c.Name);
    FakeActionHost host;
    // Rows and columns count from 0, so (1, 1) is B2.
    host.Sheet().WriteNumber(1, 1, 0.25);
    host.Select(1, 1);
    auto action = c.Make(&host);
    action->Update();
    EXPECT_FALSE(action->Checked());
    action->Execute();
    // The same record is read again after the second Execute, so switching the attribute off must
    // not remove the cell.
    const TCell* cell = host.Sheet().FindCell(1, 1);
    EXPECT_TRUE(c.Has(host.Sheet(), cell));
    action->Update();
    EXPECT_TRUE(action->Checked());
    action->Execute();
    EXPECT_FALSE(c.Has(host.Sheet(), cell));
    // Each of the two Execute calls gives one report; the calls of Update give none.
    EXPECT_EQ(2, host.Reports);
  }
}

TEST(CellFormatActions, BoldKeepsTheFontAndLeavesTheOthersStyles) {
  FakeActionHost host;
  // A1 gets a font in which every trait differs from a plain one, so that a trait lost on the way
  // would show.
  host.Sheet().WriteFont(host.Sheet().GetCell(0, 0), "Courier New", 14, {fssItalic}, 0x0000FF, fpSuperscript);
  host.Select(0, 0, 0, 1);
  TsFontStyleAction bold(&host);
  bold.Execute();
  const TsFont* font = host.Sheet().ReadCellFont(host.Sheet().FindCell(0, 0));
  EXPECT_EQ("Courier New", font->FontName);
  EXPECT_FLOAT_EQ(14, font->Size);
  EXPECT_EQ(TsColor(0x0000FF), font->Color);
  // Bold joins the styles already there instead of replacing them.
  EXPECT_EQ((TsFontStyles{fssItalic, fssBold}), font->Style);
  // Unlike the name, the size and the colour, the position is not carried over: the superscript
  // ends as normal.
  EXPECT_EQ(fpNormal, font->Position);
  // The walk created the record of the empty B1 and made it bold too.
  EXPECT_TRUE(host.Sheet().ReadCellFont(host.Sheet().FindCell(0, 1))->Style.Contains(fssBold));
}

TEST(CellFormatActions, CaptionsFollowTheirProperty) {
  FakeActionHost host;
  TsNumberFormatAction fraction(&host);
  // The caption is emptied before each of the two changes, so the text compared afterwards must
  // come from the setter.
  fraction.SetCaption("");
  fraction.SetNumberFormat(nfFraction);
  EXPECT_EQ("Fraction", fraction.Caption());
  fraction.SetCaption("");
  fraction.SetNumberFormatString("# ?\?/?\?");
  EXPECT_EQ("Fraction (# ?\?/?\?)", fraction.Caption());
  EXPECT_EQ("Fraction (# ?\?/?\?)", fraction.Hint());
  TsTextRotationAction rot(&host);
  rot.SetTextRotation(rt90DegreeClockwiseRotation);
  EXPECT_EQ("Vertical (90° clockwise)", rot.Hint());
  TsDecimalsAction less(&host);
  // The sign of the step picks the wording: -1 makes it "Less decimals".
  less.SetDelta(-1);
  EXPECT_EQ("Less decimals", less.Caption());
  TsFontStyleAction strike(&host);
  strike.SetFontStyle(fssStrikeOut);
  EXPECT_EQ("Strike-through", strike.Caption());
}

TEST(CellFormatActions, CustomNumberFormatAsksFromTheActiveCellsFormat) {
  FakeActionHost host;
  host.Sheet().WriteNumberWithFormatString(0, 0, 1.5, nfCustom, "0.000");
  host.Select(0, 0, 1, 0);
  TsNumberFormatAction custom(&host);
  custom.SetNumberFormat(nfCustom);
  std::string asked;
  // The handler receives the active cell's format text as a starting point and returns its own
  // through the same reference.
  custom.OnGetNumberFormatString = [&](TsSpreadsheetAction*, TsWorkbook*, std::string& AText) {
    asked = AText;
    AText = "0.0%";
  };
  custom.Execute();
  EXPECT_EQ("0.000", asked);
  // A2 had no record before; it must end with the same format as A1, not with one derived from its
  // own.
  for (uint32_t row : {0u, 1u}) {
    TsNumberFormat kind;
    std::string text;
    host.Sheet().ReadNumFormat(host.Sheet().FindCell(row, 0), kind, text);
    EXPECT_EQ("0.0%", text) << row;
  }
}

TEST(CellFormatActions, DecimalsStepFromWhatTheCellShows) {
  FakeActionHost host;
  TsWorksheet& s = host.Sheet();
  s.WriteNumberWithFormat(0, 0, 1.5, nfFixed, 2);
  s.WriteNumberWithFormat(1, 0, 7, nfFixed, 0);
  s.WriteDateTime(2, 0, 45000);
  s.WriteNumber(3, 0, 2.5);  // general: steps from the active cell's count
  // The selection is A1:A4 with A1 active, so the two decimals of A1 are the starting count for
  // the general cell A4.
  host.Select(0, 0, 3, 0);
  TsDecimalsAction more(&host);
  // Each cell with a fixed format steps from its own count: A1 goes from 2 to 3 decimals and A2
  // from 0 to 1.
  more.Execute();
  EXPECT_EQ("1.500", s.ReadAsTextAt(0, 0));
  EXPECT_EQ("7.0", s.ReadAsTextAt(1, 0));
  EXPECT_EQ("2.500", s.ReadAsTextAt(3, 0)) << "general: the active cell's two decimals and one more";
  TsDecimalsAction less(&host);
  less.SetDelta(-1);
  // A2 now shows one decimal. The first step down takes it to none and the second has nothing left
  // to take, so the count stops at 0 and the text is "7".
  host.Select(1, 0);
  less.Execute();
  less.Execute();
  EXPECT_EQ("7", s.ReadAsTextAt(1, 0));
  // The date was already part of the first walk. It is now stepped alone, and its text must not
  // change, since a date format has no decimals to count here.
  const std::string date = s.ReadAsTextAt(2, 0);
  host.Select(2, 0);
  more.Execute();
  EXPECT_EQ(date, s.ReadAsTextAt(2, 0));
}

TEST(CellFormatActions, MergeTogglesTheBlockAndClearFormatResetsItsBase) {
  FakeActionHost host;
  TsWorksheet& s = host.Sheet();
  // The block is B2:D4, so (3, 3) is its last cell.
  host.Select(1, 1, 3, 3);
  TsMergeAction merge(&host);
  merge.Execute();
  EXPECT_TRUE(TsWorksheet::IsMerged(s.FindCell(3, 3)));
  TsFontStyleAction bold(&host);
  // Formats the block so that its base cell leaves format 0; otherwise clearing would have nothing
  // to show.
  bold.Execute();
  EXPECT_NE(0, s.FindCell(1, 1)->FormatIndex);
  merge.Update();
  EXPECT_TRUE(merge.Checked());
  // The block is already merged, so the same action now splits it.
  merge.Execute();
  EXPECT_FALSE(TsWorksheet::IsMerged(s.FindCell(1, 1)));

  merge.Execute();
  // The format index goes straight into C3, inside the block, because an action would reach only
  // the base B2. When the clearing is done, C3 still having its format proves that the walk passed
  // it by.
  s.GetCell(2, 2)->FormatIndex = s.FindCell(1, 1)->FormatIndex;
  TsClearFormatAction clear(&host);
  EXPECT_EQ("Clear format", clear.Caption());
  clear.Execute();
  EXPECT_EQ(0, s.FindCell(1, 1)->FormatIndex);
  EXPECT_NE(0, s.FindCell(2, 2)->FormatIndex) << "only the block's top-left cell is visited";
}

TEST(CellFormatActions, TheWalkVisitsAMergedBlockOnceForEachRowThroughIt) {
  FakeActionHost host;
  host.Sheet().MergeCells(0, 1, 1, 2);  // B1:C2
  // Overrides the one step that would format a cell and notes its address instead, so the path
  // that ApplyFormatToRange takes can be seen by itself.
  struct TCounter : TsCellAction {
    using TsCellAction::TsCellAction;
    std::vector<std::string> Visited;
    void ApplyFormatToCell(PCell ACell) override { Visited.push_back(GetCellString(ACell->Row, ACell->Col)); }
  } counter(&host);
  // Over A1:C1 the walk visits A1, then B1 as the base of the block; C1 lies inside the block and
  // is skipped.
  counter.ApplyFormatToRange({0, 0, 0, 2});
  EXPECT_EQ((std::vector<std::string>{"A1", "B1"}), counter.Visited);
  counter.Visited.clear();
  // In the second row B2 belongs to the same block, so its base B1 comes up once more. An override
  // that flipped its attribute at each visit would undo itself there; it has to set a state that
  // stays the same when applied twice.
  counter.ApplyFormatToRange({0, 0, 1, 2});
  EXPECT_EQ((std::vector<std::string>{"A1", "B1", "A2", "B1"}), counter.Visited);
}

TEST(CellFormatActions, CellProtectionIsOffWhileTheSheetProtectsItsCells) {
  FakeActionHost host;
  host.Select(0, 0);
  TsCellProtectionAction lock(&host);
  lock.Update();
  EXPECT_TRUE(lock.Checked()) << "a position without record counts as locked";
  // Switching the lock off has to create the record of A1, as an absent one counts as locked.
  lock.Execute();
  EXPECT_FALSE(host.Sheet().ReadCellProtection(host.Sheet().FindCell(0, 0)).Contains(cpLockCell));
  // A1 is unlocked by now, so the refusal that follows comes from the protection of the sheet's
  // cells and not from a lock on A1.
  host.Sheet().SetProtection({spCells});
  host.Sheet().Protect(true);
  lock.Update();
  EXPECT_FALSE(lock.Enabled());
  // Execute reports the refusal by returning false and does not rely on the caller asking Enabled
  // first.
  EXPECT_FALSE(lock.Execute());
  EXPECT_FALSE(host.Sheet().ReadCellProtection(host.Sheet().FindCell(0, 0)).Contains(cpLockCell));
}

// ---------------------------------------------------------------- protection

TEST(ActionProtection, AProtectedSheetRefusesEveryChangeOfALockedCellAndSaysSoOnce) {
  // Each action here would leave a trace in A1's format, value, comment, link or merge state, or
  // in the calls to the host. One set of checks therefore serves them all. Cut and paste act
  // through the host, hence the check that Calls is empty.
  const std::function<std::unique_ptr<TsSpreadsheetAction>(TsActionHost*)> makers[] = {
      Maker<TsFontStyleAction>([](auto&) {}),
      Maker<TsHorAlignmentAction>([](auto& A) { A.SetHorAlignment(haCenter); }),
      Maker<TsTextRotationAction>([](auto& A) { A.SetTextRotation(rtStacked); }),
      Maker<TsWordwrapAction>([](auto&) {}),
      Maker<TsNumberFormatAction>([](auto& A) { A.SetNumberFormat(nfPercentage); }),
      Maker<TsDecimalsAction>([](auto&) {}),
      Maker<TsMergeAction>([](auto&) {}),
      Maker<TsClearFormatAction>([](auto&) {}),
      Maker<TsNoCellBordersAction>([](auto&) {}),
      Maker<TsCellBorderAction>([](auto& A) { A.Borders().South().SetVisible(true); }),
      Maker<TsCellCommentAction>([](auto&) {}),
      Maker<TsCellHyperlinkAction>([](auto&) {}),
      Maker<TsCopyAction>([](auto& A) { A.SetCopyMode(cmCut); }),
      Maker<TsCopyAction>([](auto& A) {
        A.SetCopyMode(cmPaste);
        A.SetCopyItem(ciAll);
      }),
  };
  for (const auto& make : makers) {
    FakeActionHost host;
    TsWorksheet& s = host.Sheet();
    s.WriteNumber(0, 0, 1.25);
    s.WriteNumber(0, 1, 2);
    // This has to come before the sheet is protected, because afterwards the lock of a cell may no
    // longer be changed.
    s.WriteCellProtection(s.FindCell(0, 1), {});  // B1 unlocked, A1 locked
    // Taken after the set-up, so the comparison covers the action alone.
    const int32_t format = s.FindCell(0, 0)->FormatIndex;
    s.Protect(true);
    // With a filled clipboard and queued texts, neither the paste nor the comment and hyperlink
    // prompts can stop for lack of input. If nothing changes, it is the protection that stopped
    // them.
    host.Clipboard = true;
    host.Inputs = {"text", "text"};
    // The selection mixes a locked and an unlocked cell; one locked cell is enough to refuse the
    // whole change.
    host.Select(0, 0, 0, 1);
    auto action = make(&host);
    SCOPED_TRACE(action->Caption());
    action->Execute();
    EXPECT_EQ(format, s.FindCell(0, 0)->FormatIndex);
    EXPECT_EQ(1.25, s.ReadAsNumberAt(0, 0));
    EXPECT_FALSE(s.HasComment(s.FindCell(0, 0)));
    EXPECT_EQ(nullptr, s.FindHyperlink(s.FindCell(0, 0)));
    EXPECT_FALSE(TsWorksheet::IsMerged(s.FindCell(0, 0)));
    EXPECT_TRUE(host.Calls.empty());
    // One message for the whole selection, not one for each cell.
    EXPECT_EQ(std::vector<std::string>{rsCellProtected}, host.Infos);

    // Only unlocked cells selected: the change goes through.
    host.Infos.clear();
    // B1 alone, whose lock was taken away above.
    host.Select(0, 1);
    action->Execute();
    EXPECT_TRUE(host.Infos.empty());
  }
}

// ---------------------------------------------------------------- large ranges

TEST(LargeRanges, AWholeColumnTakesItsCellsAndItsRecordWithoutNewCells) {
  FakeActionHost host;
  TsWorksheet& s = host.Sheet();
  for (uint32_t r = 0; r < 1000; ++r) s.WriteNumber(r, 0, r);
  // B6 lies next to the column and must stay as it is.
  s.WriteNumber(5, 1, 1);
  host.Select(0, 0, MaxSheetRow, 0);
  TsFontStyleAction bold(&host);
  bold.Execute();
  // The 1000 cells of column A and B6 make 1001. The walk over a whole column must visit existing
  // cells only; one record for each row would swell the sheet.
  EXPECT_EQ(1001u, s.GetCellCount());
  EXPECT_TRUE(s.ReadCellFont(s.FindCell(999, 0))->Style.Contains(fssBold));
  EXPECT_FALSE(s.ReadCellFont(s.FindCell(5, 1))->Style.Contains(fssBold));
  // A cell written later in the column is born bold.
  EXPECT_TRUE(s.ReadCellFont(s.WriteNumber(500000, 0, 1))->Style.Contains(fssBold));
  // The whole column counts as a single change.
  EXPECT_EQ(1, host.Reports);

  TsCellBorderAction bottom(&host);
  bottom.Borders().South().SetVisible(true);
  bottom.Borders().West().SetVisible(true);
  bottom.Execute();
  // In a range one column wide each cell lies on the left edge, so A11 gets the west line. The
  // south line belongs to the bottom edge alone, which is the last row of the sheet.
  EXPECT_TRUE(s.ReadCellBorders(s.FindCell(10, 0)).Contains(cbWest));
  EXPECT_FALSE(s.ReadCellBorders(s.FindCell(10, 0)).Contains(cbSouth));
  // GetCell is used instead of FindCell, because the last row may have no record of its own yet.
  EXPECT_TRUE(s.ReadCellBorders(s.GetCell(MaxSheetRow, 0)).Contains(cbSouth));
}

// ---------------------------------------------------------------- borders

TEST(BorderActions, CaptionsNameTheVisibleSetAndItsStyle) {
  FakeActionHost host;
  // Lines are the sides to show with their styles; the sides not listed stay hidden.
  struct TCase {
    std::vector<std::pair<TsActionBorderIndex, TsLineStyle>> Lines;
    const char *Caption, *Hint;
  };
  // The rows fix how a caption is put together. A single thin line names no style, while a full
  // group does, as in "All (thin)". A group with mixed styles drops the style, as in "All
  // vertical", and a set that forms no known group, such as top and left, falls back to "Cell
  // border".
  const TCase cases[] = {
      {{{abSouth, lsMedium}}, "Bottom (thick)", "Bottom border (thick)"},
      {{{abSouth, lsThin}}, "Bottom", "Bottom border"},
      {{{abNorth, lsDouble}}, "Top (double)", "Top border (double)"},
      {{{abInnerHor, lsDashed}}, "Inner horizontal (dashed)", "Inner horizontal lines (dashed)"},
      {{{abNorth, lsThin}, {abSouth, lsThin}, {abInnerHor, lsThin}},
       "All horizontal (thin)",
       "All horizontal lines (thin)"},
      {{{abWest, lsThin}, {abEast, lsMedium}, {abInnerVert, lsThin}}, "All vertical", "All vertical lines"},
      {{{abNorth, lsMedium}, {abWest, lsMedium}, {abEast, lsMedium}, {abSouth, lsMedium}},
       "All outer (thick)",
       "All outer lines (thick)"},
      {{{abNorth, lsThin},
        {abWest, lsThin},
        {abEast, lsThin},
        {abSouth, lsThin},
        {abInnerHor, lsThin},
        {abInnerVert, lsThin}},
       "All (thin)",
       "All lines (thin)"},
      {{{abNorth, lsThin}, {abWest, lsThin}}, "Cell border", "Cell border"},
  };
  for (const TCase& c : cases) {
    // A new action for each row, as the visible sides of the rows before would otherwise add up.
    TsCellBorderAction action(&host);
    for (const auto& [index, style] : c.Lines) {
      action.Borders().Get(index).SetLineStyle(style);
      action.Borders().Get(index).SetVisible(true);
    }
    EXPECT_EQ(c.Caption, action.Caption());
    EXPECT_EQ(c.Hint, action.Hint());
  }
  // A value outside the enumeration throws instead of giving an empty caption.
  EXPECT_THROW(LineStyleCaption(static_cast<TsLineStyle>(200)), std::exception);
}

TEST(BorderActions, OuterAndInnerLinesReachTheRightSides) {
  FakeActionHost host;
  TsWorksheet& s = host.Sheet();
  TsCellBorderAction all(&host);
  // The outer lines keep their default thin style and the inner ones are dotted, so each side of a
  // cell tells which setting it came from.
  for (TsActionBorderIndex i : {abNorth, abWest, abEast, abSouth}) all.Borders().Get(i).SetVisible(true);
  all.Borders().InnerHor().SetVisible(true);
  all.Borders().InnerHor().SetLineStyle(lsDotted);
  all.Borders().InnerVert().SetVisible(true);
  all.Borders().InnerVert().SetLineStyle(lsDotted);
  host.Select(1, 1, 3, 3);  // B2:D4
  all.Execute();
  const TCell* b2 = s.FindCell(1, 1);
  // B2 is the top left corner of B2:D4. Its north and west sides lie on the outline and are thin;
  // its south and east sides face other cells of the range and take the inner lines.
  EXPECT_EQ((TsCellBorders{cbNorth, cbWest, cbEast, cbSouth}), s.ReadCellBorders(b2));
  EXPECT_EQ(lsThin, s.ReadCellBorderStyle(b2, cbNorth).LineStyle);
  EXPECT_EQ(lsDotted, s.ReadCellBorderStyle(b2, cbSouth).LineStyle);
  EXPECT_EQ(lsDotted, s.ReadCellBorderStyle(b2, cbEast).LineStyle);
  // C3 is the middle of the range, so all four of its sides are inner ones.
  const TCell* c3 = s.FindCell(2, 2);
  for (TsCellBorder b : {cbNorth, cbWest, cbEast, cbSouth})
    EXPECT_EQ(lsDotted, s.ReadCellBorderStyle(c3, b).LineStyle);

  FakeActionHost top;
  top.Sheet().MergeCells(0, 1, 0, 2);  // B1:C1
  TsCellBorderAction north(&top);
  north.Borders().North().SetVisible(true);
  top.Select(0, 0, 2, 3);  // A1:D3
  north.Execute();
  TsWorksheet& t = top.Sheet();
  // Columns A, B and D of the top row carry the line.
  for (uint32_t c : {0u, 1u, 3u}) EXPECT_TRUE(t.ReadCellBorders(t.FindCell(0, c)).Contains(cbNorth)) << c;
  EXPECT_FALSE(t.ReadCellBorders(t.FindCell(0, 2)).Contains(cbNorth)) << "C1 lies in B1's block";
  // B2 lies in the second row: with only the top line visible, the rows below get nothing.
  EXPECT_TRUE(t.ReadCellBorders(t.FindCell(1, 1)).Empty());
  // Three rows by four columns give 12 records, C1 within the merged block included.
  EXPECT_EQ(12u, t.GetCellCount()) << "every position of the range got its record";

  // The first host still has B2:D4 selected, so this takes away the lines drawn above.
  TsNoCellBordersAction none(&host);
  none.Execute();
  EXPECT_TRUE(s.ReadCellBorders(b2).Empty());
}

// ---------------------------------------------------------------- comments and hyperlinks

TEST(CommentActions, NewEditDeleteFollowTheActiveCell) {
  FakeActionHost host;
  host.Select(1, 1);
  // All three start in the mode for a new comment, and only the other two are changed.
  TsCellCommentAction add(&host), edit(&host), del(&host);
  edit.SetMode(ccmEdit);
  del.SetMode(ccmDelete);
  EXPECT_EQ("Edit comment...", edit.Caption());
  EXPECT_EQ("Delete comment", del.Hint());
  edit.Update();
  EXPECT_FALSE(edit.Enabled());
  // The prompt was shown although nothing came of it, so its caption is recorded. This is why "New
  // comment for cell B2" appears twice in the list below.
  add.Execute();  // cancelled
  EXPECT_FALSE(host.Sheet().HasComment(host.Sheet().FindCell(1, 1)));
  // "first" goes to the new comment, "second" to the first edit and the empty text to the last
  // edit.
  host.Inputs = {"first", "second", ""};
  add.Execute();
  EXPECT_EQ("first", host.Sheet().ReadComment(host.Sheet().FindCell(1, 1)));
  // A cell that has a comment can take no new one; only editing and deleting apply.
  add.Update();
  EXPECT_FALSE(add.Enabled());
  edit.Execute();
  EXPECT_EQ("second", host.Sheet().ReadComment(host.Sheet().FindCell(1, 1)));
  EXPECT_EQ((std::vector<std::string>{"New comment for cell B2", "New comment for cell B2",
                                      "Edit comment for cell B2"}),
            host.Captions);
  // The edit prompt opened with the comment's present text and not with an empty field.
  EXPECT_EQ("first", host.Started.back());
  edit.Execute();  // an empty text removes the comment
  EXPECT_FALSE(host.Sheet().HasComment(host.Sheet().FindCell(1, 1)));
  add.Update();
  EXPECT_TRUE(add.Enabled()) << "never stays greyed out";
  host.Inputs = {"again"};
  add.Execute();
  // The queue is empty by now, yet the comment goes away: deleting does not depend on a text.
  del.Execute();
  EXPECT_TRUE(host.Sheet().ReadComment(host.Sheet().FindCell(1, 1)).empty());
}

TEST(HyperlinkActions, NewEditDeleteThroughTheEditor) {
  FakeActionHost host;
  host.Select(0, 2);
  TsCellHyperlinkAction add(&host), edit(&host), del(&host);
  edit.SetMode(chmEdit);
  del.SetMode(chmDelete);
  std::vector<std::string> captions;
  // Stands in for the link dialog: it notes the caption with the target it was given, then fills
  // in new values. Both actions share it, so the count of captions runs on across them.
  const auto editor = [&](TsSpreadsheetAction*, const std::string& ACaption, TsHyperlink& ALink) {
    captions.push_back(ACaption + " <" + ALink.Target + ">");
    // The caption was added just before, so the first call sees a size of 1 and gives the web
    // address; the second gives the mail address.
    ALink.Target = captions.size() == 1 ? "https://example.org" : "mailto:a@b.c";
    ALink.Tooltip = "tip";
  };
  add.OnHyperlink = editor;
  edit.OnHyperlink = editor;
  del.Update();
  EXPECT_FALSE(del.Enabled());
  add.Execute();
  // Kept as a value, so the edit that follows does not change what is compared here.
  const TsHyperlink link = host.Sheet().ReadHyperlink(host.Sheet().FindCell(0, 2));
  EXPECT_EQ("https://example.org", link.Target);
  EXPECT_EQ("tip", link.Tooltip);
  edit.Execute();
  EXPECT_EQ("mailto:a@b.c", host.Sheet().ReadHyperlink(host.Sheet().FindCell(0, 2)).Target);
  // The new link starts with an empty target, whereas the edit starts with the one stored before.
  EXPECT_EQ((std::vector<std::string>{"New hyperlink for cell C1 <>",
                                      "Edit hyperlink for cell C1 <https://example.org>"}),
            captions);
  del.Execute();
  EXPECT_EQ(nullptr, host.Sheet().FindHyperlink(host.Sheet().FindCell(0, 2)));

  // Without an editor an input box asks for the target; an empty one leaves the cell.
  TsCellHyperlinkAction plain(&host);
  // No editor and no queued input: the prompt yields nothing and no link is made.
  plain.Execute();
  EXPECT_EQ(nullptr, host.Sheet().FindHyperlink(host.Sheet().FindCell(0, 2)));
  host.Inputs = {"#Sheet1!A1"};
  plain.Execute();
  EXPECT_EQ("#Sheet1!A1", host.Sheet().ReadHyperlink(host.Sheet().FindCell(0, 2)).Target);
}

// ---------------------------------------------------------------- dialog actions

TEST(DialogActions, FontAndColourComeFromTheActiveCellAndGoToTheSelection) {
  FakeActionHost host;
  TsWorksheet& s = host.Sheet();
  // Only the active cell A1 has a fill; A2 and A3 have no record yet.
  s.WriteBackgroundColor(s.GetCell(0, 0), 0x00FF00);
  host.Select(0, 0, 2, 0);
  TsBackgroundColorDialogAction colour(&host);
  std::vector<std::string> steps;
  // The three handlers write to one list, so the order of the events can be checked along with
  // which of them came.
  colour.BeforeExecute = [&](TsSpreadsheetAction*) { steps.push_back("before"); };
  colour.OnAccept = [&](TsSpreadsheetAction*) { steps.push_back("accept"); };
  colour.OnCancel = [&](TsSpreadsheetAction*) { steps.push_back("cancel"); };
  // Without a connected dialog the action stays enabled; showing it counts as cancelled.
  colour.Update();
  EXPECT_TRUE(colour.Enabled());
  colour.Execute();
  EXPECT_FALSE(colour.ExecuteResult());
  EXPECT_EQ((std::vector<std::string>{"before", "cancel"}), steps);
  TsColor shown = 0;
  // Run takes the place of the dialog. The colour passed in is what the dialog would show first,
  // the value left in it is the choice, and true means accepted.
  colour.Dialog().Run = [&](TsColor& AColor) {
    shown = AColor;
    AColor = 0x123456;
    return true;
  };
  colour.Execute();
  EXPECT_EQ(TsColor(0x00FF00), shown);
  // A3 is read because it lies farthest from the active cell: the choice has to reach the end of
  // the selection.
  EXPECT_EQ(TsColor(0x123456), s.ReadBackgroundColor(s.FindCell(2, 0)));
  EXPECT_EQ("accept", steps.back());
  // A cell without a background opens the dialog with black.
  host.Select(5, 5);
  colour.Execute();
  EXPECT_EQ(TsColor(0), shown);

  // An action without a source (or any target) is still enabled.
  TsFontDialogAction orphan;
  orphan.Update();
  EXPECT_TRUE(orphan.Enabled());
}

// The dialog shows the active cell's font; what the user changes there goes to every cell, which keeps
// the rest of its own font, and cells that end alike share one new font.
TEST(DialogActions, TheFontDialogChangesOnlyWhatTheUserChanged) {
  FakeActionHost host;
  TsWorksheet& s = host.Sheet();
  // A1 differs from the others in name and colour, A2 and A3 differ from each other only in size,
  // and A4 lacks the italic. A common new size therefore makes A2 and A3 equal while the others
  // stay apart.
  s.WriteFont(s.GetCell(0, 0), "Arial", 10, {}, 0x0000FF, fpNormal);
  s.WriteFont(s.GetCell(1, 0), "Courier New", 10, {fssItalic}, 0x000000, fpNormal);
  s.WriteFont(s.GetCell(2, 0), "Courier New", 12, {fssItalic}, 0x000000, fpNormal);
  s.WriteFont(s.GetCell(3, 0), "Courier New", 12, {}, 0x000000, fpNormal);
  host.Select(0, 0, 3, 0);
  TsFontDialogAction font(&host);
  TsFont shown;
  font.Dialog().Run = [&](TsFont& AFont) {
    // The font must be copied before it is changed, as shown is meant to hold what the dialog
    // opened with.
    shown.CopyOf(AFont);
    AFont.Size = 16;
    AFont.Style.Include(fssBold);
    return true;
  };
  // Counted after the set-up, so the growth below comes from the dialog alone.
  const int32_t fonts = host.Book.GetFontCount();
  font.Execute();
  EXPECT_EQ("Arial", shown.FontName);
  EXPECT_EQ(TsColor(0x0000FF), shown.Color);
  struct TExpected {
    const char* Name;
    TsFontStyles Style;
    TsColor Color;
  };
  // Size 16 and bold are what the user changed and so appear in each row; name, colour and italic
  // remain those of the cell.
  const TExpected expected[] = {{"Arial", {fssBold}, 0x0000FF},
                                {"Courier New", {fssBold, fssItalic}, 0},
                                {"Courier New", {fssBold, fssItalic}, 0},
                                {"Courier New", {fssBold}, 0}};
  for (uint32_t r = 0; r < 4; ++r) {
    const TsFont* f = s.ReadCellFont(s.FindCell(r, 0));
    EXPECT_EQ(expected[r].Name, f->FontName) << r;
    EXPECT_EQ(16, f->Size) << r;
    EXPECT_EQ(expected[r].Style, f->Style) << r;
    EXPECT_EQ(expected[r].Color, f->Color) << r;
  }
  // Rows 1 and 2 end alike: three fonts for four cells.
  EXPECT_EQ(fonts + 3, host.Book.GetFontCount());
  EXPECT_EQ(s.ReadCellFontIndex(s.FindCell(1, 0)), s.ReadCellFontIndex(s.FindCell(2, 0)));

  // Cancelling on the empty A5 must leave it without a record, so looking up the font to show may
  // not create one.
  font.Dialog().Run = [](TsFont&) { return false; };
  host.Select(4, 0);
  font.Execute();
  EXPECT_EQ(nullptr, s.FindCell(4, 0));
}

TEST(ActionStates, CellActionsNeedASelectionAndComeBackWithIt) {
  FakeActionHost host;
  TsFontStyleAction bold(&host);
  // Without an active cell there is no target left, so the action is off and Execute returns
  // false.
  host.Sheet().SelectCell(NoRowCol, NoRowCol);
  bold.Update();
  EXPECT_FALSE(bold.Enabled());
  EXPECT_FALSE(bold.Execute());
  host.Sheet().SelectCell(2, 2);  // an active cell without a selection stands for itself
  bold.Update();
  EXPECT_TRUE(bold.Enabled());
  bold.Execute();
  EXPECT_TRUE(host.Sheet().ReadCellFont(host.Sheet().FindCell(2, 2))->Style.Contains(fssBold));
  // Bound to no host, a cell action has nothing to work on and is off. A handler for OnExecute
  // gives it something to do and turns it on again.
  TsFontStyleAction orphan;
  orphan.Update();
  EXPECT_FALSE(orphan.Enabled());
  orphan.OnExecute = [](TsSpreadsheetAction*) {};
  orphan.Update();
  EXPECT_TRUE(orphan.Enabled());
}

}  // namespace
}  // namespace celvane
