/*
 * Runs the main window's commands by name and checks what they leave in the sheet, the menus and
 * the window's states. Hooks on the form stand in for the dialogs: typed answers come off the
 * front of one list, and questions and faults are appended to another. Most commands are described
 * in a table that one test walks, with a new workbook for each row; the other tests follow states,
 * protection, notifications, zoom and overwritten formulas. Model calls count rows and columns
 * from zero, whereas the grid's own position also counts its header line, so B2 is (1, 1) in the
 * sheet and 2, 2 in the grid.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/smain.h"
#include "app/smain_actiontable.h"
#include "controls/ctrlstrings.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "formula/dozFuncRegistry.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_edit.h"
#include "tests/app/WindowFixture.h"

namespace celvane {
namespace {

// A window on a sheet with numbers in B2:C3 and B2:C3 selected (B2 active).
class MainActions : public testing::TWindowFixture {
 public:
  // The backend call is replaced by a local one before the window opens, so an instruction "x" is
  // answered with "answer to x".
  MainActions() {
    ai.SetBackendCall([](TAIBackend, const std::string&, const std::string& AInstruction) {
      return TPerplexityResponse{"answer to " + AInstruction, ""};
    });
    ai.RegisterCustomFunctions();
    Open();
    // Each question is recorded and answered with yes, so a command that asks first goes on, and a
    // test can count what was asked.
    form->AskQuestion = [this](const std::string& AQuestion) {
      messages.push_back(AQuestion);
      return true;
    };
    // An empty list acts as a cancelled dialog: the hook returns false and leaves the text as it
    // came. Otherwise the first entry is used up, so a test lists its answers in the order the
    // commands ask for them.
    form->InputText = [this](const std::string&, const std::string&, std::string& AText) {
      if (inputs.empty()) return false;
      AText = inputs.front();
      inputs.erase(inputs.begin());
      return true;
    };
    // Behaves like a dialog that stays open until the text is accepted. With two entries of which
    // the check refuses the first, the fault goes into the messages and the second is returned;
    // when the entries run out it counts as cancelled.
    form->InputCheckedText = [this](const std::string&, const std::string&, std::string& AText,
                                    const TsTextCheck& ACheck) {
      while (!inputs.empty()) {
        const std::string text = inputs.front();
        inputs.erase(inputs.begin());
        // The check answers with an empty string when it accepts the text, and with the fault's
        // wording when it does not.
        if (const std::string fault = ACheck(text); !fault.empty()) {
          messages.push_back(fault);
          continue;
        }
        AText = text;
        return true;
      }
      return false;
    };
    // Comments draw on the same list as the other inputs, so a case that adds and then edits one
    // queues both texts up front.
    form->EditComment = [this](const std::string&, std::string& AText) {
      if (inputs.empty()) return false;
      AText = inputs.front();
      inputs.erase(inputs.begin());
      return true;
    };
    // Gives B2 = 3, C2 = 4.5, B3 = 4.5 and C3 = 6. The checks below rely on these numbers, so a
    // change here has to be carried through to them.
    for (uint32_t r = 1; r <= 2; ++r)
      for (uint32_t c = 1; c <= 2; ++c) Sheet()->WriteNumber(r, c, 1.5 * (r + c));
    // The arguments are first row, first column, last row and last column.
    Select(1, 1, 2, 2);
  }
  // The window goes before the inputs its hooks read.
  ~MainActions() override { form.reset(); }

  // Looks the cell up at each call instead of keeping a pointer, because the commands under test
  // may remove the cell; the result is null when there is none.
  const TCell* B2() const { return Sheet()->FindCell(1, 1); }
  // Gives the kind of format alone and drops the format's text, so a case that depends on the text
  // reads the format itself.
  TsNumberFormat KindOf(const TCell* ACell) const {
    TsNumberFormat kind = nfGeneral;
    std::string text;
    Sheet()->ReadNumFormat(ACell, kind, text);
    return kind;
  }

  // A member of this class is destroyed before those of the base fixture that holds the form,
  // which is why the destructor resets the form explicitly.
  std::vector<std::string> inputs;
};

// One row of the command table. The texts are bare pointers, so they have to point at string
// literals or something else that outlives the table.
struct TActionCase {
  const char* Name;
  const char* Caption;
  const char* Hint;
  const char* ShortCut;
  // Runs the action (more than once where that shows the change) and checks the model.
  std::function<void(MainActions&)> Check;
};

// Builds the table, with three small helpers for the families of rows that differ only in name,
// texts and expected value. The checks get the fixture as an argument and capture none, so the
// table is not tied to one test object.
std::vector<TActionCase> ActionCases() {
  using M = MainActions;
  // Rows for number formats. The check reads C3, the far corner of the selection, and so shows
  // that the command reached beyond the active cell B2.
  const auto kind = [](const char* AName, const char* ACaption, const char* AHint, TsNumberFormat AKind) {
    return TActionCase{AName, ACaption, AHint, "", [AName, AKind](M& t) {
                         t.Run(AName);
                         EXPECT_EQ(int(AKind), int(t.KindOf(t.Sheet()->FindCell(2, 2))));
                       }};
  };
  // Rows for borders. The expected set is compared with B3, the bottom-left cell of the selection,
  // and has to match exactly. So "Bottom" expects south there, "Left" west, "Inner horizontal"
  // north, and "Top" or "Right" nothing at all, because those lines belong to other cells.
  const auto border = [](const char* AName, const char* ACaption, const char* AHint, TsCellBorders AB2,
                         TsLineStyle ASouth = lsThin) {
    return TActionCase{AName, ACaption, AHint, "", [AName, AB2, ASouth](M& t) {
                         t.Run(AName);
                         const TCell* b3 = t.Sheet()->FindCell(2, 1);
                         EXPECT_EQ(AB2, t.Sheet()->ReadCellBorders(b3));
                         // The line style matters only where a south line is expected; for the
                         // other rows the default style passed in is not looked at.
                         if (AB2.Contains(cbSouth)) {
                           EXPECT_EQ(ASouth, t.Sheet()->ReadCellBorderStyle(b3, cbSouth).LineStyle);
                         }
                       }};
  };
  // Rows for font styles, which are switches: the first run sets the style on the whole selection
  // and checks the action, the second takes it off again. The caption serves as the hint too.
  const auto style = [](const char* AName, const char* ACaption, const char* AShortCut, TsFontStyle AStyle) {
    return TActionCase{
        AName, ACaption, ACaption, AShortCut, [AName, AStyle](M& t) {
          t.Run(AName);
          EXPECT_TRUE(t.Sheet()->ReadCellFont(t.Sheet()->FindCell(2, 2))->Style.Contains(AStyle));
          EXPECT_TRUE(t.form->Action(AName)->isChecked());
          t.Run(AName);
          EXPECT_FALSE(t.Sheet()->ReadCellFont(t.B2())->Style.Contains(AStyle));
        }};
  };
  std::vector<TActionCase> cases = {
      style("AcFontBold", "Bold", "Ctrl+B", fssBold),
      style("AcFontItalic", "Italic", "Ctrl+I", fssItalic),
      style("AcFontUnderline", "Underlined", "Ctrl+U", fssUnderline),
      style("AcFontStrikeout", "Strike-through", "", fssStrikeOut),
      {"AcHorAlignCenter", "Horizontally centered text", "Horizontally centered text", "",
       [](M& t) {
         // Right alignment goes first so that centering has something to replace; the alignments
         // exclude one another, so the check on the right one must go.
         t.Run("AcHorAlignRight");
         t.Run("AcHorAlignCenter");
         EXPECT_EQ(haCenter, t.Sheet()->ReadHorAlignment(t.Sheet()->FindCell(2, 2)));
         EXPECT_FALSE(t.form->Action("AcHorAlignRight")->isChecked());
       }},
      {"AcHorAlignLeft", "Left-justified text", "Left-justified text", "",
       [](M& t) {
         t.Run("AcHorAlignLeft");
         EXPECT_EQ(haLeft, t.Sheet()->ReadHorAlignment(t.B2()));
         // Running the alignment that is already set takes it off, which brings the cell back to
         // haDefault and not to another side.
         t.Run("AcHorAlignLeft");
         EXPECT_EQ(haDefault, t.Sheet()->ReadHorAlignment(t.B2()));
       }},
      {"AcVertAlignTop", "Top-aligned text", "Top-aligned text", "",
       [](M& t) {
         t.Run("AcVertAlignTop");
         EXPECT_EQ(vaTop, t.Sheet()->ReadVertAlignment(t.B2()));
         // Top gives way to center in the cell, and its action loses the check at the same time.
         t.Run("AcVertAlignCenter");
         EXPECT_EQ(vaCenter, t.Sheet()->ReadVertAlignment(t.B2()));
         EXPECT_FALSE(t.form->Action("AcVertAlignTop")->isChecked());
       }},
      {"AcVertAlignCenter", "Vertically centered text", "Vertically centered text", "",
       [](M& t) {
         t.Run("AcVertAlignCenter");
         EXPECT_EQ(vaCenter, t.Sheet()->ReadVertAlignment(t.B2()));
       }},
      {"AcHorAlignRight", "Right-justified text", "Right-justified text", "",
       [](M& t) {
         t.Run("AcHorAlignRight");
         EXPECT_EQ(haRight, t.Sheet()->ReadHorAlignment(t.B2()));
       }},
      {"AcTextRotHor", "Horizontal text", "Horizontal", "",
       [](M& t) {
         t.Run("AcTextRotHor");
         EXPECT_EQ(trHorizontal, t.Sheet()->ReadTextRotation(t.B2()));
       }},
      {"AcTextRot90CCW", "90° counter-clockwise", "90° counter-clockwise", "",
       [](M& t) {
         t.Run("AcTextRot90CCW");
         EXPECT_EQ(rt90DegreeCounterClockwiseRotation, t.Sheet()->ReadTextRotation(t.B2()));
       }},
      {"AcDecDecimals", "Less decimals", "Less decimals", "",
       [](M& t) {
         // The fixed format shows 3 as 3.00, so one decimal less reads 3.0.
         t.Run("AcNumFormatFixed");
         t.Run("AcDecDecimals");
         EXPECT_EQ("3.0", t.Sheet()->ReadAsTextAt(1, 1));
       }},
      {"AcCellProtection_HideFormulas", "Hide formulas", "Hide formulas", "",
       [](M& t) {
         t.Run("AcCellProtection_HideFormulas");
         EXPECT_TRUE(t.Sheet()->ReadCellProtection(t.Sheet()->FindCell(2, 2)).Contains(cpHideFormulas));
       }},
      {"AcCellFontDialog", "Cell font...", "Cell font", "",
       [](M& t) {
         // Stands in for the font dialog: it changes one field of the font handed in, and
         // returning true means the choice was accepted.
         t.form->ChooseFont = [](TsFont& AFont) {
           AFont.FontName = "Courier New";
           return true;
         };
         t.Run("AcCellFontDialog");
         EXPECT_EQ("Courier New", t.Sheet()->ReadCellFont(t.Sheet()->FindCell(2, 2))->FontName);
       }},
      {"AcBackgroundColorDialog", "Background color...", "Background color", "",
       [](M& t) {
         t.form->ChooseColor = [](TsColor& AColor) {
           AColor = 0x00FFFF;
           return true;
         };
         t.Run("AcBackgroundColorDialog");
         EXPECT_EQ(TsColor(0x00FFFF), t.Sheet()->ReadBackgroundColor(t.Sheet()->FindCell(2, 2)));
       }},
      {"AcCopyFormat", "Copy format", "Copy format", "",
       [](M& t) {
         t.Run("AcFontBold");
         t.Run("AcCopyFormat");
         // The action stays checked while the brush waits for a target. One paint uses it up, so
         // the check is gone after the selection has moved.
         EXPECT_TRUE(t.form->Action("AcCopyFormat")->isChecked());
         t.Select(6, 1, 6, 1);  // the brush paints where the selection moves to
         EXPECT_TRUE(t.Sheet()->ReadCellFont(t.Sheet()->FindCell(6, 1))->Style.Contains(fssBold));
         EXPECT_FALSE(t.form->Action("AcCopyFormat")->isChecked());
       }},
      {"AcCutToClipboard", "Cut", "Cut", "Ctrl+X",
       [](M& t) {
         t.Run("AcCutToClipboard");
         // Cutting empties the source at once, before anything is pasted.
         EXPECT_EQ(nullptr, t.Sheet()->FindCell(2, 2));
         t.Select(6, 1, 6, 1);
         t.Run("AcPasteAllFromClipboard");
         // The block B2:C3 lands with its top-left corner on B7, so the 6 from C3 moves five rows
         // down, to C8.
         EXPECT_EQ(6, t.Sheet()->ReadAsNumberAt(7, 2));
       }},
      {"AcPasteFormatFromClipboard", "Paste format", "Paste format", "",
       [](M& t) {
         t.Run("AcFontItalic");
         t.Run("AcCopyToClipboard");
         t.Select(6, 1, 6, 1);
         t.Run("AcPasteFormatFromClipboard");
         EXPECT_TRUE(t.Sheet()->ReadCellFont(t.Sheet()->FindCell(6, 1))->Style.Contains(fssItalic));
         // The cell now exists because it carries a format, but no number came with it, hence NaN
         // rather than 3.
         EXPECT_TRUE(std::isnan(t.Sheet()->ReadAsNumberAt(6, 1)));
         t.Run("AcPasteFormulaFromClipboard");
       }},
      {"AcVertAlignBottom", "Bottom-aligned text", "Bottom-aligned text", "",
       [](M& t) {
         t.Run("AcVertAlignBottom");
         EXPECT_EQ(vaBottom, t.Sheet()->ReadVertAlignment(t.Sheet()->FindCell(2, 2)));
       }},
      {"AcTextRot90CW", "90° clockwise", "90° clockwise", "",
       [](M& t) {
         t.Run("AcTextRot90CW");
         EXPECT_EQ(rt90DegreeClockwiseRotation, t.Sheet()->ReadTextRotation(t.B2()));
         // The rotations are run one after another on the same cells, so each has to replace the
         // one before and not add to it.
         t.Run("AcTextRotStacked");
         EXPECT_EQ(rtStacked, t.Sheet()->ReadTextRotation(t.B2()));
         t.Run("AcTextRotHor");
         EXPECT_EQ(trHorizontal, t.Sheet()->ReadTextRotation(t.B2()));
       }},
      {"AcTextRotStacked", "Stacked", "Vertically stacked horizontal letters", "",
       [](M& t) {
         t.Run("AcTextRot90CCW");
         EXPECT_EQ(rt90DegreeCounterClockwiseRotation, t.Sheet()->ReadTextRotation(t.B2()));
       }},
      {"AcWordWrap", "Word-wrap", "Word-wrapped text", "",
       [](M& t) {
         t.Run("AcWordWrap");
         EXPECT_TRUE(t.Sheet()->ReadWordwrap(t.Sheet()->FindCell(2, 2)));
       }},
      kind("AcNumFormatPercentage", "Percent", "Percent", nfPercentage),
      kind("AcNumFormatFixedTh", "Fixed w/thousand separator", "Fixed w/thousand separator", nfFixedTh),
      kind("AcNumFormatCurrencyRed", "Currency (red)", "Currency (red)", nfCurrencyRed),
      kind("AcNumFormatExp", "Exponential", "Exponential", nfExp),
      kind("AcNumFormatFraction2", "Fraction (2 digits)", "Fraction (2 digits)", nfFraction),
      kind("AcNumFormatShortDate", "Short date", "Short date", nfShortDate),
      kind("AcNumFormatShortTimeAM", "Short time AM/PM", "Short time AM/PM", nfShortTimeAM),
      kind("AcNumFormatDayMonth", "Day and month", "Day and month", nfDayMonth),
      kind("AcNumFormatTimeInterval", "Time interval", "Time interval", nfTimeInterval),
      kind("AcNumFormatFixed", "Fixed", "Fixed", nfFixed),
      kind("AcNumFormatCurrency", "Currency", "Currency", nfCurrency),
      kind("AcNumFormatFraction1", "Fraction (1 digit)", "Fraction (1 digit)", nfFraction),
      kind("AcNumFormatFraction3", "Fraction (3 digits)", "Fraction (3 digits)", nfFraction),
      kind("AcNumFormatDateTime", "Date and time", "Date and time", nfShortDateTime),
      // The model reads the long date back as a custom format of that text.
      {"AcNumFormatLongDate", "Long date", "Long date", "",
       [](M& t) {
         t.Run("AcNumFormatLongDate");
         TsNumberFormat kind = nfGeneral;
         std::string text;
         t.Sheet()->ReadNumFormat(t.B2(), kind, text);
         // The rest of the format's text is left open; only the code for the full weekday name has
         // to be in it.
         EXPECT_NE(std::string::npos, text.find("dddd")) << text;
       }},
      kind("AcNumFormatMonthYear", "Month and year", "Month and year", nfMonthYear),
      kind("AcNumFormatLongTime", "Long time", "Long time", nfLongTime),
      kind("AcNumFormatShortTime", "Short time", "Short time", nfShortTime),
      kind("AcNumFormatLongTimeAM", "Long time AM/PM", "Long time AM/PM", nfLongTimeAM),
      kind("AcNumFormatText", "Text", "Text", nfText),
      {"AcNumFormatGeneral", "General", "General format", "",
       [](M& t) {
         // Another format is set first, so that going back to the general one changes something.
         t.Run("AcNumFormatFixed");
         t.Run("AcNumFormatGeneral");
         EXPECT_EQ(nfGeneral, t.KindOf(t.B2()));
       }},
      {"AcIncDecimals", "More decimals", "More decimals", "",
       [](M& t) {
         // The number of decimals goes 3.00, then 3.000, and after two steps down 3.0.
         t.Run("AcNumFormatFixed");
         t.Run("AcIncDecimals");
         EXPECT_EQ("3.000", t.Sheet()->ReadAsTextAt(1, 1));
         t.Run("AcDecDecimals");
         t.Run("AcDecDecimals");
         EXPECT_EQ("3.0", t.Sheet()->ReadAsTextAt(1, 1));
       }},
      border("AcBorderBottomThick", "Bottom thick", "Bottom border (thick)", {cbSouth}, lsMedium),
      border("AcBorderBottomDbl", "Bottom double", "Bottom border (double)", {cbSouth}, lsDouble),
      border("AcBorderTop", "Top", "Top border", {}),
      border("AcBorderLeft", "Left", "Left border", {cbWest}),
      border("AcBorderAllHor", "All horizontal", "All horizontal lines (thin)", {cbNorth, cbSouth}),
      border("AcBorderVCenter", "Inner vertical", "Inner vertical border", {cbEast}),
      border("AcBorderOuterMedium", "All outer (thick)", "All outer lines (thick)", {cbWest, cbSouth},
             lsMedium),
      border("AcBorderAll", "All", "All borders (thin)", {cbNorth, cbWest, cbEast, cbSouth}),
      border("AcBorderDiagUp", "Diagonal up", "Diagonal border, bottom-left to top-right", {cbDiagUp}),
      border("AcBorderTopBottomThick", "Top & bottom thick", "Cell border", {cbSouth}, lsMedium),
      border("AcBorderTopBottomDbl", "Top and double bottom", "Cell border", {cbSouth}, lsDouble),
      border("AcBorderBottom", "Bottom", "Bottom border", {cbSouth}),
      border("AcBorderHCenter", "Inner horizontal", "Inner horizontal border", {cbNorth}),
      border("AcBorderRight", "Right", "Right border", {}),
      border("AcBorderAllVert", "All vertical", "All vertical lines (thin)", {cbWest, cbEast}),
      border("AcBorderDiagDown", "Diagonal down", "Diagonal border, top-left to bottom-right", {cbDiagDown}),
      border("AcBorderOuter", "All outer (thin)", "All outer lines (thin)", {cbWest, cbSouth}),
      {"AcBorderNone", "(none)", "No borders", "",
       [](M& t) {
         // All lines are drawn first; otherwise an empty set would prove nothing.
         t.Run("AcBorderAll");
         t.Run("AcBorderNone");
         EXPECT_TRUE(t.Sheet()->ReadCellBorders(t.B2()).Empty());
       }},
      {"AcMergeCells", "Merge/unmerge", "Merge/unmerge cells", "",
       [](M& t) {
         // The command is a switch. C3 is checked, not the top-left cell, because a merged range
         // has to mark its other cells as well.
         t.Run("AcMergeCells");
         EXPECT_TRUE(TsWorksheet::IsMerged(t.Sheet()->FindCell(2, 2)));
         EXPECT_TRUE(t.form->Action("AcMergeCells")->isChecked());
         t.Run("AcMergeCells");
         EXPECT_FALSE(TsWorksheet::IsMerged(t.Sheet()->FindCell(2, 2)));
       }},
      {"AcCellProtection_Cell", "Protect cell", "Protect cell", "",
       [](M& t) {
         // Cells are locked from the start, so the action is checked before its first run, and
         // that run unlocks the cell.
         EXPECT_TRUE(t.form->Action("AcCellProtection_Cell")->isChecked());
         t.Run("AcCellProtection_Cell");
         EXPECT_FALSE(t.Sheet()->ReadCellProtection(t.B2()).Contains(cpLockCell));
         t.Run("AcCellProtection_HideFormulas");
         EXPECT_TRUE(t.Sheet()->ReadCellProtection(t.B2()).Contains(cpHideFormulas));
       }},
      {"AcClearFormat", "Clear format", "Clear format", "",
       [](M& t) {
         t.Run("AcFontBold");
         t.Run("AcClearFormat");
         // Index 0 is the plain format that an untouched cell has; the bold run before had given
         // the cell a different one.
         EXPECT_EQ(0, t.Sheet()->FindCell(2, 2)->FormatIndex);
       }},
      {"AcAddWorksheet", "Add", "Add worksheet", "",
       [](M& t) {
         // Takes the name Sheet2 beforehand, so the command has to pass over it and choose Sheet3.
         // The window then shows the new sheet.
         t.form->WorkbookSource()->Workbook()->AddWorksheet("Sheet2");
         t.Run("AcAddWorksheet");
         EXPECT_EQ("Sheet3", t.Sheet()->Name());
         // The mask "Table" has no part that could vary from one sheet to the next, and it is
         // refused with an exception.
         EXPECT_THROW(static_cast<TsWorksheetAddAction*>(t.form->SpreadsheetAction("AcAddWorksheet"))
                          ->SetNameMask("Table"),
                      std::exception);
       }},
      {"AcDeleteWorksheet", "Delete", "Delete worksheet", "",
       [](M& t) {
         // A second sheet is added so that one is left after the command: 2 - 1 = 1.
         t.form->WorkbookSource()->Workbook()->AddWorksheet("Sheet2");
         t.Run("AcDeleteWorksheet");
         EXPECT_EQ(1, t.form->WorkbookSource()->Workbook()->GetWorksheetCount());
       }},
      {"acRenameWorksheet", "Rename...", "Rename worksheet", "",
       [](M& t) {
         // The new name reaches the command through the input hooks, which take it from this list.
         t.inputs = {"Data"};
         t.Run("acRenameWorksheet");
         EXPECT_EQ("Data", t.Sheet()->Name());
       }},
      {"AcRowAdd", "Add row", "Add row", "",
       [](M& t) {
         // Only one row is inserted, above the active cell, although two rows are selected: B2's 3
         // moves down to B3 and the 4.5 to B4.
         t.Run("AcRowAdd");
         EXPECT_EQ(nullptr, t.Sheet()->FindCell(1, 1));
         EXPECT_EQ(3, t.Sheet()->ReadAsNumberAt(2, 1));
         EXPECT_EQ(3, t.Grid()->Row()) << "the cursor stays on the same content";
         // The cursor went along with the 3, so the row that holds it is the one deleted. The 4.5
         // moves back up to B3, while the inserted row above stays empty.
         t.Run("AcRowDelete");
         EXPECT_EQ(4.5, t.Sheet()->ReadAsNumberAt(2, 1));
         EXPECT_EQ(nullptr, t.Sheet()->FindCell(1, 1));
       }},
      {"AcColAdd", "Add column", "Add column", "",
       [](M& t) {
         t.Run("AcColAdd");
         // B2's 3 is now in C2 and the 4.5 in D2. Deleting one column afterwards leaves D2 empty.
         EXPECT_EQ(3, t.Sheet()->ReadAsNumberAt(1, 2));
         t.Run("AcColDelete");
         EXPECT_EQ(nullptr, t.Sheet()->FindCell(1, 3));
       }},
      {"AcHideRows", "Hide row(s)", "Hide row(s)", "",
       [](M& t) {
         // Hiding applies to each line of the selection, and showing works on the same selection,
         // so it need not be set again in between.
         t.Run("AcHideRows");
         EXPECT_TRUE(t.Sheet()->RowHidden(1) && t.Sheet()->RowHidden(2));
         t.Run("AcShowRows");
         EXPECT_FALSE(t.Sheet()->RowHidden(2));
         t.Run("AcHideCols");
         EXPECT_TRUE(t.Sheet()->ColHidden(2));
         t.Run("AcShowCols");
         EXPECT_FALSE(t.Sheet()->ColHidden(2));
       }},
      {"AcFrozenRows", "Frozen rows", "Frozen rows", "",
       [](M& t) {
         // With A4 active the three rows above it freeze. A second run releases them, and since no
         // column lies left of A, the column command has nothing to freeze.
         t.Select(3, 0, 3, 0);
         t.Run("AcFrozenRows");
         EXPECT_EQ(3, t.Grid()->FrozenRows());
         t.Run("AcFrozenRows");
         EXPECT_EQ(0, t.Grid()->FrozenRows());
         t.Run("AcFrozenCols");
         EXPECT_EQ(0, t.Grid()->FrozenCols()) << "column A freezes nothing";
       }},
      {"AcAddPageBreakRow", "Add page break", "Add page break", "",
       [](M& t) {
         t.Run("AcAddPageBreakRow");
         EXPECT_TRUE(t.Sheet()->IsPageBreakRow(1));
         // Brings the states up to date with the sheet: a row that already has a break cannot be
         // given another, so the command to add one is greyed out.
         t.form->UpdateActions();
         EXPECT_FALSE(t.form->Action("AcAddPageBreakRow")->isEnabled());
         t.Run("AcRemovePageBreakRow");
         EXPECT_FALSE(t.Sheet()->IsPageBreakRow(1));
         t.Run("AcAddPageBreakCol");
         EXPECT_TRUE(t.Sheet()->IsPageBreakCol(1));
       }},
      {"AcCommentNew", "New comment", "New comment", "",
       [](M& t) {
         t.inputs = {"note", "changed"};
         t.Run("AcCommentNew");
         EXPECT_EQ("note", t.Sheet()->ReadComment(t.B2()));
         t.Run("AcCommentEdit");
         EXPECT_EQ("changed", t.Sheet()->ReadComment(t.B2()));
         t.Run("AcCommentDelete");
         EXPECT_FALSE(t.Sheet()->HasComment(t.B2()));
       }},
      {"AcHyperlinkNew", "New hyperlink...", "Add hyperlink to active cell", "",
       [](M& t) {
         t.form->Dialogs.Hyperlink = [](const std::string&, TsWorksheet*, TsHyperlink& ALink) {
           // An empty target means a new link, a filled one the link being edited. The second
           // address therefore appears only if the edit command hands the existing link to the
           // dialog.
           ALink.Target = ALink.Target.empty() ? "https://example.org" : "mailto:x@y.z";
           return true;
         };
         t.Run("AcHyperlinkNew");
         EXPECT_EQ("https://example.org", t.Sheet()->ReadHyperlink(t.B2()).Target);
         t.Run("AcHyperlinkEdit");
         EXPECT_EQ("mailto:x@y.z", t.Sheet()->ReadHyperlink(t.B2()).Target);
         t.Run("AcHyperlinkDelete");
         EXPECT_EQ(nullptr, t.Sheet()->FindHyperlink(t.B2()));
       }},
      {"AcZoom30", "30%", "Zoom factor 30%", "",
       [](M& t) {
         // Covers the other zoom steps in one case; 150% has its own below. Dividing by 100.0
         // keeps the fraction, where an integer division would turn 30 into 0.
         for (int zoom : {30, 50, 75, 90, 100, 200, 300, 500}) {
           const std::string name = "AcZoom" + std::to_string(zoom);
           EXPECT_EQ(std::to_string(zoom) + "%", t.form->Action(name)->text().toStdString());
           t.Run(name);
           EXPECT_DOUBLE_EQ(zoom / 100.0, t.Sheet()->ZoomFactor()) << name;
         }
       }},
      {"AcZoom150", "150%", "Zoom factor 150%", "",
       [](M& t) {
         t.Run("AcZoom150");
         EXPECT_DOUBLE_EQ(1.5, t.Sheet()->ZoomFactor());
         // The check marks are read after a refresh, so they are compared with the sheet's present
         // factor of 1.5.
         t.form->UpdateActions();
         EXPECT_TRUE(t.form->Action("AcZoom150")->isChecked());
         EXPECT_FALSE(t.form->Action("AcZoom100")->isChecked());
       }},
      {"AcCopyToClipboard", "Copy", "Copy", "Ctrl+C",
       [](M& t) {
         t.Run("AcCopyToClipboard");
         t.Select(5, 1, 5, 1);
         t.Run("AcPasteValueFromClipboard");
         // The top-left cell of the copied block carries its 3 from B2 to B6.
         EXPECT_EQ(3, t.Sheet()->ReadAsNumberAt(5, 1));
       }},
      {"AcCopyCustom", "Copy (Custom)", "This custom copy action enables\ncopying of PERPLEXITY formula.",
       "Ctrl+Alt+C",
       [](M& t) {
         // B2 is copied to D5, three rows down and two columns right, so the relative A1:A2
         // becomes C4:C5. The rest of the block moves by the same distance: C2's 4.5 to E5 and
         // C3's 6 to E6.
         t.Sheet()->WriteFormulaAt(1, 1, "SUM(A1:A2)");
         t.Run("AcCopyCustom");
         t.Select(4, 3, 4, 3);  // D5
         t.Run("AcPasteCustom");
         EXPECT_EQ("SUM(C4:C5)", t.Sheet()->ReadFormula(t.Sheet()->FindCell(4, 3)));
         EXPECT_EQ("4.5", t.Sheet()->ReadAsTextAt(4, 4));
         EXPECT_EQ("6", t.Sheet()->ReadAsTextAt(5, 4));
       }},
  };
  return cases;
}

// Walks the table in a single window. A hook that one case sets on the form is not taken back by
// the loop, so a case that needs a certain hook has to set it itself.
TEST_F(MainActions, EveryConfiguredActionShowsItsTextsAndChangesTheModel) {
  for (const TActionCase& c : ActionCases()) {
    // Adds the command's name to any failure reported from inside the shared helpers, where the
    // line alone would not tell which row failed.
    SCOPED_TRACE(c.Name);
    // Every case starts from the fixture's workbook.
    form->AcFileNewExecute();
    // The new workbook lacks the fixture's numbers, so the same four are written and selected
    // again. The two loops have to stay alike.
    for (uint32_t r = 1; r <= 2; ++r)
      for (uint32_t col = 1; col <= 2; ++col) Sheet()->WriteNumber(r, col, 1.5 * (r + col));
    Select(1, 1, 2, 2);
    const QAction* action = form->Action(c.Name);
    // Ends the whole test for an unknown name, because the lines below read through the pointer.
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(c.Caption, action->text().toStdString());
    EXPECT_EQ(c.Hint, action->toolTip().toStdString());
    // An empty text makes an empty key sequence, so rows without a shortcut also check that the
    // action has none.
    EXPECT_EQ(QKeySequence(c.ShortCut), action->shortcut());
    c.Check(*this);
  }
}

TEST_F(MainActions, MenusAndToolBarsHoldTheirEntries) {
  // Turns a menu into a list of its captions with "-" for a separator, so order and grouping are
  // compared together with the texts.
  const auto texts = [](const QList<QAction*>& AActions) {
    std::vector<std::string> result;
    for (const QAction* a : AActions) result.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return result;
  };
  QMenu* worksheet = form->Menu("MnuWorksheet");
  ASSERT_NE(nullptr, worksheet);
  QMenu* zoom = nullptr;
  for (QAction* a : worksheet->actions())
    if (a->menu() && a->text() == "Zoom") zoom = a->menu();
  ASSERT_NE(nullptr, zoom);
  EXPECT_EQ("More...", texts(zoom->actions()).back());
  QMenu* viewZoom = nullptr;
  // Keeps the last entry that has a submenu, so a submenu added further down the View menu would
  // be picked up here instead.
  for (QAction* a : form->Menu("MnuView")->actions())
    if (a->menu()) viewZoom = a->menu();
  ASSERT_NE(nullptr, viewZoom);
  // The two zoom menus differ at the end: the one under the worksheet closes with "More...", this
  // one with its largest step.
  EXPECT_EQ("500%", texts(viewZoom->actions()).back());
  EXPECT_EQ((std::vector<std::string>{"(none)",
                                      "-",
                                      "Top",
                                      "Inner horizontal",
                                      "Bottom",
                                      "Bottom thick",
                                      "Bottom double",
                                      "All horizontal",
                                      "-",
                                      "Left",
                                      "Inner vertical",
                                      "Right",
                                      "All vertical",
                                      "-",
                                      "Diagonal up",
                                      "Diagonal down",
                                      "-",
                                      "All outer (thin)",
                                      "All outer (thick)",
                                      "-",
                                      "All"}),
            texts(form->Menu("PuBorders")->actions()));
  EXPECT_EQ((std::vector<std::string>{"Date and time", "-", "Long date", "Short date", "-", "Day and month",
                                      "Month and year", "-", "Custom..."}),
            texts(form->Menu("PuDateFormat")->actions()));
  auto* borders = form->ToolBar("ToolBar1")->findChild<QToolButton*>("TbBorders");
  ASSERT_NE(nullptr, borders);
  // The button shows one of the menu's commands as its default, and its text and hint are those of
  // that action.
  EXPECT_EQ("Top", borders->defaultAction()->text().toStdString());
  EXPECT_EQ("Top border", borders->defaultAction()->toolTip().toStdString());
  // The search is limited to the menu bar's direct children, so an action of that name held
  // further down would not be found here.
  EXPECT_EQ(nullptr,
            form->menuBar()->findChild<QAction*>("AcCalcNotYetCalculated", Qt::FindDirectChildrenOnly));
}

// A name in a menu, tool-bar or pop-up list that no row of the table has would leave its entry out
// without a word.
TEST_F(MainActions, EveryNameInTheMenuAndToolBarListsIsARowOfTheTable) {
  // Comparing with an empty list, not just testing for emptiness, makes a failure print the names
  // that are unknown.
  EXPECT_EQ(std::vector<std::string>{}, form->UnknownMenuEntries());
}

// The table of commands: each row one QAction of its own name with a text, an action or a command of
// the window's own; a spreadsheet action's check is the QAction's, and the rows' icons are set.
TEST_F(MainActions, EveryRowOfTheTableIsACommandOfItsOwn) {
  std::set<std::string> names;
  for (const TMainActionRow& row : MainActionTable()) {
    SCOPED_TRACE(row.Name);
    // The set refuses a name it already holds, which is how a repeated row shows up.
    EXPECT_TRUE(names.insert(row.Name).second) << "a second row of the name";
    // Exactly one of the two pointers has to be set: the comparison fails when both are null and
    // also when both are filled.
    EXPECT_NE(row.Make == nullptr, row.Run == nullptr) << "an action or a command of the window";
    const QAction* action = form->Action(row.Name);
    ASSERT_NE(nullptr, action);
    EXPECT_FALSE(action->text().isEmpty());
    if (row.Icon) EXPECT_FALSE(action->icon().isNull());
    // Rows without a spreadsheet action have to be the window's own commands, so their Make is
    // null.
    if (const TsSpreadsheetAction* core = form->SpreadsheetAction(row.Name))
      EXPECT_EQ(core->Checkable(), action->isCheckable());
    else
      EXPECT_EQ(nullptr, row.Make);
  }
  // What shows a check and what does not, as the actions say.
  for (const char* name : {"AcZoom100", "AcCopyFormat", "AcFontBold", "AcHorAlignCenter", "AcWordWrap"})
    EXPECT_TRUE(form->Action(name)->isCheckable()) << name;
  for (const char* name : {"AcCopyToClipboard", "AcPasteAllFromClipboard", "AcBorderTop", "AcClearFormat"})
    EXPECT_FALSE(form->Action(name)->isCheckable()) << name;
}

TEST_F(MainActions, StatesFollowTheActiveCellTheClipboardAndTheDialogs) {
  // GetCell is used and not FindCell, since E5 holds nothing yet and needs a cell to carry the
  // bold style.
  Sheet()->WriteFontStyle(Sheet()->GetCell(4, 4), {fssBold});
  Select(4, 4, 4, 4);
  QApplication::processEvents();
  EXPECT_TRUE(form->Action("AcFontBold")->isChecked());
  Select(1, 1, 1, 1);
  EXPECT_FALSE(form->Action("AcFontBold")->isChecked());

  QApplication::clipboard()->clear();
  QApplication::processEvents();
  form->UpdateActions();
  EXPECT_FALSE(form->Action("AcPasteAllFromClipboard")->isEnabled());
  QApplication::clipboard()->setText("x");
  // UpdateActions is deliberately not called here: the new clipboard content has to enable pasting
  // by itself once the events are handled.
  QApplication::processEvents();
  EXPECT_TRUE(form->Action("AcPasteAllFromClipboard")->isEnabled());

  // Dialog commands wait for their dialog, and come on once it is there.
  for (const char* name : {"AcSort", "AcSearch", "AcRowHeight", "AcColWidth", "AcZoomMore",
                           "AcWorksheetProtection", "AcSettingsCSVParams", "AcSettingsCurrency",
                           "AcSettingsFormatSettings", "AcNumFormatCustom", "AcHyperlinkNew"})
    EXPECT_FALSE(form->Action(name)->isEnabled()) << name;
  form->Dialogs.Zoom = [](TsWorksheet*, int32_t& APercent) {
    APercent = 120;
    return true;
  };
  // Refreshes the states after the hook is set, so the command is enabled before it is run. The
  // 120 percent from the hook becomes a factor of 1.2.
  form->UpdateActions();
  Run("AcZoomMore");
  EXPECT_DOUBLE_EQ(1.2, Sheet()->ZoomFactor());

  // A comment action greyed out on a commented cell comes back on the next cell.
  Sheet()->WriteCommentAt(1, 1, "x");
  Select(1, 1, 1, 1);
  EXPECT_FALSE(form->Action("AcCommentNew")->isEnabled());
  // Moves through the grid, as a user's cursor would, and again without a refresh by hand, so the
  // state has to follow the move itself.
  Grid()->MoveTo(3, 3);
  QApplication::processEvents();
  EXPECT_TRUE(form->Action("AcCommentNew")->isEnabled());
}

TEST_F(MainActions, AProtectedSheetKeepsItsLockedCells) {
  // An empty protection set unlocks F6 alone. This is done before the sheet is protected; the
  // fixture's cells keep their lock.
  Sheet()->WriteCellProtection(Sheet()->GetCell(5, 5), {});
  Sheet()->Protect(true);
  Select(1, 1, 1, 1);
  // Gives the paste commands something to write, so an unchanged 3 in B2 means that they were
  // refused.
  QApplication::clipboard()->setText("99");
  for (const char* name :
       {"AcCutToClipboard", "AcPasteAllFromClipboard", "AcFontBold", "AcBorderBottomThick", "AcMergeCells",
        "AcNumFormatPercentage", "AcClearFormat", "AcCommentNew", "AcPasteCustom"}) {
    // Cleared for each command, so the count below shows exactly one message per refusal, neither
    // silence nor a repeat.
    messages.clear();
    Run(name);
    EXPECT_EQ(3, Sheet()->ReadAsNumberAt(1, 1)) << name;
    EXPECT_EQ(0, B2()->FormatIndex) << name;
    EXPECT_FALSE(Sheet()->HasComment(B2())) << name;
    EXPECT_EQ(1u, messages.size()) << name;
  }
  // The format brush does not paint a locked cell either.
  Select(5, 5, 5, 5);
  // F6 is unlocked, so it can be made bold and the brush can take its format. The refusal is then
  // due to the target B3 and not to the source.
  Run("AcFontBold");
  Run("AcCopyFormat");
  messages.clear();
  Select(2, 1, 2, 1);
  EXPECT_EQ(0, Sheet()->FindCell(2, 1)->FormatIndex);
  // Comparing the whole list also shows that the refusal was reported only once.
  EXPECT_EQ(std::vector<std::string>{rsCellProtected}, messages);
  // Rows and columns stay where they are.
  messages.clear();
  Run("AcRowAdd");
  Run("AcColDelete");
  EXPECT_EQ(3, Sheet()->ReadAsNumberAt(1, 1));
  // One message for each of the two commands.
  EXPECT_EQ(2u, messages.size());
}

// Counts what the source tells its listeners.
class TCountingListener : public QObject, public IsSpreadsheetListener {
 public:
  // One notification can carry several items, so the two are tested independently and not as
  // alternatives.
  void ListenerNotification(TsNotificationItems AItems, void*) override {
    if (AItems.Contains(niCell)) ++Cells;
    if (AItems.Contains(niRow)) ++Rows;
  }
  // Nothing to let go of, as no pointer to the source is kept; the test takes the listener out
  // itself.
  void RemoveWorkbookSource() override {}
  int Cells = 0, Rows = 0;
};

TEST_F(MainActions, AWholeColumnIsFormattedAsOneChangeWithOneReport) {
  // Fills A1:A5000 before the listener is added, so these writes are not counted.
  for (uint32_t r = 0; r < 5000; ++r) Sheet()->WriteNumber(r, 0, r);
  TCountingListener listener;
  form->WorkbookSource()->AddListener(&listener);
  Sheet()->SelectCell(0, 0);
  // Selects column A down to the sheet's last row, far beyond the filled part.
  Sheet()->SetSelection({{0, 0, MaxSheetRow, 0}});
  // Taken before the command to show that formatting adds no cells for the empty rows: the 5000
  // written here and the fixture's four must not become a cell for each row of the sheet.
  const uint32_t cells = Sheet()->GetCellCount();
  Run("AcFontBold");
  // The listener is a local object and the form outlives it, so it has to be taken out before the
  // test ends.
  form->WorkbookSource()->RemoveListener(&listener);
  // One report for the whole column, not one for each of the 5000 cells.
  EXPECT_EQ(1, listener.Cells);
  EXPECT_EQ(0, listener.Rows);
  EXPECT_EQ(cells, Sheet()->GetCellCount());
  EXPECT_TRUE(Sheet()->ReadCellFont(Sheet()->FindCell(4999, 0))->Style.Contains(fssBold));
}

TEST_F(MainActions, CtrlShiftAndTheWheelZoomByFivePercentANotchAndCtrlByTen) {
  // Sends a made-up wheel event straight to the grid's viewport. sendEvent handles it before
  // returning, so the event can live on the stack and the zoom can be read at once. A delta of 120
  // is one notch.
  const auto wheel = [this](int ADelta, Qt::KeyboardModifiers AModifiers) {
    QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, ADelta), Qt::NoButton, AModifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid()->viewport(), &event);
  };
  const double start = Grid()->ZoomFactor();
  for (int i = 0; i < 3; ++i) wheel(120, Qt::ControlModifier | Qt::ShiftModifier);
  // Each notch multiplies the factor, so three give 1.05 * 1.05 * 1.05 = 1.157625. One notch back
  // leaves 1.05 * 1.05 = 1.1025.
  EXPECT_NEAR(start * 1.157625, Grid()->ZoomFactor(), 1e-6);
  wheel(-120, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_NEAR(start * 1.1025, Grid()->ZoomFactor(), 1e-6);
  // Ctrl alone zooms by ten percent points from the whole percent.
  wheel(120, Qt::ControlModifier);
  // From a start of 1 the zoom stands at 110.25 percent; ten points more make 120.25, which rounds
  // to 120 and a factor of 1.2.
  EXPECT_NEAR(std::round(start * 110.25 + 10) / 100, Grid()->ZoomFactor(), 1e-6);
}

// Add row on a sheet whose last row holds a value says why and changes nothing, as Add column does
// beside a value in the last column.
TEST_F(MainActions, AddingLinesThatWouldPushCellsOffTheSheetIsRefused) {
  // Each value blocks one of the two commands: the one in the last row leaves no room to add a
  // row, the one in the last column none to add a column.
  Sheet()->WriteNumber(MaxSheetRow, 0, 8);
  Sheet()->WriteNumber(0, MaxSheetCol, 9);
  for (const char* name : {"AcRowAdd", "AcColAdd"}) {
    messages.clear();
    Select(1, 1, 1, 1);
    Run(name);
    EXPECT_EQ(std::vector<std::string>{rsCellsOffSheet}, messages) << name;
    EXPECT_EQ(3, Sheet()->ReadAsNumberAt(1, 1)) << name;
    EXPECT_EQ(8, Sheet()->ReadAsNumberAt(MaxSheetRow, 0)) << name;
    EXPECT_EQ(9, Sheet()->ReadAsNumberAt(0, MaxSheetCol)) << name;
    // A refused command must not leave an undo step behind either, as there would be nothing to
    // take back.
    EXPECT_FALSE(Sheet()->Workbook()->UndoStack().CanUndo()) << name;
    // The active cell stays on B2 (the grid counts its header line).
    EXPECT_EQ(2, Grid()->Row()) << name;
    EXPECT_EQ(2, Grid()->Col()) << name;
  }
}

// A formula cell cleared or overwritten by the window's commands holds no formula afterwards, in the
// sheet, in what it calculates and in the .xlsx file it saves.
TEST_F(MainActions, AFormulaCellClearedOrOverwrittenKeepsNoFormula) {
  // One way of getting rid of the formula in D2. The cases run in order on the same sheet, so each
  // one starts from what the previous one left, apart from the two formulas that the loop writes
  // again.
  struct TCase {
    const char* Name;
    std::function<void()> Overwrite;
    // What E2 (=D2+1) reads after it, where the formula did not move.
    double Next;
    // Where the formula went, if anywhere.
    std::optional<std::pair<uint32_t, uint32_t>> MovedTo;
  };
  const TCase cases[] = {
      {"Delete",
       [&] {
         // D2 becomes empty and counts as 0, so E2 reads 0 + 1 = 1.
         Select(1, 3, 1, 3);
         QTest::keyClick(Grid(), Qt::Key_Delete);
       },
       1,
       {}},
      {"Cut",
       [&] {
         // The formula moves to G7, so the value for E2 given with this case is not compared.
         Select(1, 3, 1, 3);
         Run("AcCutToClipboard");
         Select(6, 6, 6, 6);
         Run("AcPasteAllFromClipboard");
       },
       0, std::pair{6u, 6u}},
      {"Paste",
       [&] {
         // B2's plain 3 replaces the formula, so E2 reads 3 + 1 = 4.
         Select(1, 1, 1, 1);
         Run("AcCopyToClipboard");
         Select(1, 3, 1, 3);
         Run("AcPasteAllFromClipboard");
       },
       4,
       {}},
      {"FillRight",
       [&] {
         // Selects C2:D2, so C2's 4.5 is filled over the formula and E2 reads 4.5 + 1 = 5.5.
         Select(1, 2, 1, 3);
         Run("AcFillRight");
       },
       5.5,
       {}},
  };
  for (const TCase& c : cases) {
    // With B2 = 3, D2 gives 6 and E2 gives 7. Both are written anew for each case because the one
    // before has overwritten D2.
    Sheet()->WriteFormulaAt(1, 3, "B2*2");
    Sheet()->WriteFormulaAt(1, 4, "D2+1");
    Sheet()->Workbook()->CalcFormulas();
    // Stops the test if the start is not as expected, for instance when an earlier case has
    // changed B2.
    ASSERT_EQ(7, Sheet()->ReadAsNumberAt(1, 4)) << c.Name;
    c.Overwrite();
    EXPECT_FALSE(HasFormula(Sheet()->FindCell(1, 3))) << c.Name;
    // The cell's own mark and the sheet's collection of formulas are looked up separately, so both
    // have to be clear; an entry left in the collection would not show in the cell.
    EXPECT_EQ(nullptr, Sheet()->Formulas().FindFormula(1, 3)) << c.Name;
    // Recalculates before E2 is read, because a formula left behind would bring its old result
    // back at this point.
    Sheet()->Workbook()->CalcFormulas();
    // Where the formula moved, what read its old cell is not this test's concern.
    if (!c.MovedTo) EXPECT_EQ(c.Next, Sheet()->ReadAsNumberAt(1, 4)) << c.Name;
    // A cut has to carry the formula to its new place and not simply drop it.
    if (c.MovedTo) EXPECT_TRUE(HasFormula(Sheet()->FindCell(c.MovedTo->first, c.MovedTo->second)));
    const std::string file = dir.File(std::string(c.Name) + ".xlsx");
    Sheet()->Workbook()->WriteToFile(file, sfOOXML, true);
    // A separate workbook reads the file back, so the checks that follow concern what was saved
    // and not what is still in memory.
    TsWorkbook saved;
    saved.ReadFromFile(file, sfOOXML);
    const TsWorksheet* back = saved.GetFirstWorksheet();
    EXPECT_FALSE(HasFormula(back->FindCell(1, 3))) << c.Name;
    EXPECT_EQ(nullptr, back->Formulas().FindFormula(1, 3)) << c.Name;
    // Compares the saved E2 with the one in memory and needs no expected number, so it covers the
    // cut as well.
    EXPECT_EQ(Sheet()->ReadAsTextAt(1, 4), back->ReadAsTextAt(1, 4)) << c.Name;
  }
  // None of the cases was refused or had to ask anything on the way.
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace celvane
