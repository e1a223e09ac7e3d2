// The main window's commands, one row each, in the order of the window's table.
#include "app/smain_actiontable.h"

#include <QAction>
#include <QGuiApplication>
#include <vector>

#include "app/editcommands.h"
#include "app/smain.h"
#include "app/windowhabits.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"

namespace celvane {

namespace {

// ---------------------------------------------------------------- what the rows ask of the window

TsWorksheet* SheetOf(const TMainForm& AForm) {
  // The result is null while the source has no sheet. A state function therefore tests HasSheet
  // before it goes through this pointer, and a command that uses the pointer untested, such as
  // that of AcWorksheetRTL, relies on its row's HasSheet to keep the action disabled then.
  return AForm.WorkbookSource()->Worksheet();
}
// Serves both as the Enabled entry of rows that need nothing but a sheet and as the first operand
// in longer conditions, where the short circuit of && keeps the null pointer of SheetOf from being
// used.
bool HasSheet(const TMainForm& AForm) {
  return SheetOf(AForm) != nullptr;
}
// Fills the Enabled place of a row that also has a Checked function, since the row's values are
// given by position. UpdateActions then sets the action enabled at each update; a null entry would
// make it leave the enabled state untouched.
bool Always(const TMainForm&) {
  return true;
}
// Switches the action off at each update. A null Enabled would not do that, because UpdateActions
// skips an absent function and the QAction would keep the enabled state it was created with.
bool Never(const TMainForm&) {
  return false;
}
// Converts the grid's current row to the numbering of the sheet, which the page break functions
// take. The enabled test and the command of a page break row both come through here, so they speak
// of the same row. AcFrozenRows passes the result on as its number: in sheet row 3 it asks for 3,
// and in sheet row 0 for 0, the value it also passes when it is unchecked.
uint32_t GridRow(const TMainForm& AForm) {
  return AForm.WorksheetGrid()->SheetRowOf(AForm.WorksheetGrid()->Row());
}
// The column counterpart of GridRow, used by the column page breaks and by AcFrozenCols. Passing
// the grid's own column instead would mix two numberings, since the sheet is asked about its own
// columns.
uint32_t GridCol(const TMainForm& AForm) {
  return AForm.WorksheetGrid()->SheetColOf(AForm.WorksheetGrid()->Col());
}
// Called from a row's command, this gives the new state: Qt toggles a checkable action before it
// emits triggered. The row must have a Checked function, or be made checkable elsewhere, as
// SetActionState does it for the former; otherwise the answer stays false. The name is looked up
// at run time and the result is dereferenced, so it has to match the row's name exactly, including
// its case.
bool IsChecked(const TMainForm& AForm, const char* AName) {
  return AForm.Action(AName)->isChecked();
}

// ---------------------------------------------------------------- the spreadsheet actions' factories

using TMade = std::unique_ptr<TsSpreadsheetAction>;

// Factory for action classes that need no setting beyond their host. The unused form parameter
// keeps the signature the same as that of the factories that do need the window, so that both
// kinds fit the Make entry of a row. CreateActions sets the caption, hint and shortcut afterwards.
template <class T>
TMade Plain(TMainForm&, TsActionHost* AHost) {
  // The host is the window's TMainActionHost, handed over by CreateActions as a plain pointer. The
  // window keeps ownership of it in FActionHost.
  return std::make_unique<T>(AHost);
}

// Mode and item are template arguments because a row stores a plain function pointer, which cannot
// carry captured values. Each combination becomes a function of its own: Copy<cmPaste, ciValue>
// and Copy<cmPaste, ciFormula> differ in the item alone.
template <TsCopyMode AMode, TsCopyItem AItem>
TMade Copy(TMainForm&, TsActionHost* AHost) {
  // Cutting and pasting that this action asks of its host end in TMainActionHost, whose CutCells
  // and PasteCells do nothing while the form's CellsEditable is false.
  auto action = std::make_unique<TsCopyAction>(AHost);
  action->SetCopyMode(AMode);
  action->SetCopyItem(AItem);
  return action;
}

// One action stands for one style, so bold, italic, underline and strike-through can be switched
// independently. If the action is checkable, its checked state is the core action's Checked(),
// which UpdateActions copies to the QAction.
template <TsFontStyle AStyle>
TMade FontStyle(TMainForm&, TsActionHost* AHost) {
  auto action = std::make_unique<TsFontStyleAction>(AHost);
  action->SetFontStyle(AStyle);
  return action;
}

// The table makes three of these, for left, centre and right. Which of them is shown as checked is
// decided by each core action for itself in UpdateActions; no QActionGroup ties them together
// here.
template <TsHorAlignment AValue>
TMade HorAlign(TMainForm&, TsActionHost* AHost) {
  auto action = std::make_unique<TsHorAlignmentAction>(AHost);
  action->SetHorAlignment(AValue);
  return action;
}

// Works as HorAlign does, with the vertical alignment as the fixed value. A further alignment
// needs a new row with another template argument and no new factory.
template <TsVertAlignment AValue>
TMade VertAlign(TMainForm&, TsActionHost* AHost) {
  auto action = std::make_unique<TsVertAlignmentAction>(AHost);
  action->SetVertAlignment(AValue);
  return action;
}

// Each of the four rotation rows fixes one value of TsTextRotation. The value is set before the
// action reaches AddAction, which already reads the caption, hint and checkable flag from it.
template <TsTextRotation AValue>
TMade Rotation(TMainForm&, TsActionHost* AHost) {
  auto action = std::make_unique<TsTextRotationAction>(AHost);
  action->SetTextRotation(AValue);
  return action;
}

// The sign is the direction: Decimals<1> asks for one decimal place more, Decimals<-1> for one
// less. Both rows leave caption and hint null, so CreateActions keeps the action's own texts, and
// AddAction reads them after the delta has been set.
template <int32_t ADelta>
TMade Decimals(TMainForm&, TsActionHost* AHost) {
  auto action = std::make_unique<TsDecimalsAction>(AHost);
  action->SetDelta(ADelta);
  return action;
}

// Connects the action's dialog to the window's ChooseFont. The action itself knows no dialog
// class; it gets a function that works on a font and reports whether one was chosen.
TMade FontDialog(TMainForm& AForm, TsActionHost* AHost) {
  auto action = std::make_unique<TsFontDialogAction>(AHost);
  // ChooseFont is tested when the dialog is asked for, not when the action is made, so it may be
  // set or replaced after CreateActions. While it is unset the result is false, without a call.
  // The captured reference requires the form to outlive the action, which holds because AddAction
  // stores the action in the form's own list.
  action->Dialog().Run = [&AForm](TsFont& AFont) { return AForm.ChooseFont && AForm.ChooseFont(AFont); };
  return action;
}

// The same arrangement as in FontDialog, with a colour in place of the font and ChooseColor as the
// window's function.
TMade ColorDialog(TMainForm& AForm, TsActionHost* AHost) {
  auto action = std::make_unique<TsBackgroundColorDialogAction>(AHost);
  // The colour goes by reference, so the choice comes back through the parameter, while the bool
  // says whether there was one. An unset ChooseColor counts as no choice.
  action->Dialog().Run = [&AForm](TsColor& AColor) { return AForm.ChooseColor && AForm.ChooseColor(AColor); };
  return action;
}

// New, edit and delete share one action class and differ in the mode. Their rows give a caption
// but no hint, so the tool tip is the action's own hint or, where that is empty, the caption.
template <TsCellCommentMode AMode>
TMade Comment(TMainForm&, TsActionHost* AHost) {
  auto action = std::make_unique<TsCellCommentAction>(AHost);
  action->SetMode(AMode);
  return action;
}

// New and edit ask the window's hyperlink dialog for the link.
template <TsCellHyperlinkMode AMode>
TMade Hyperlink(TMainForm& AForm, TsActionHost* AHost) {
  // The enabled state of new and edit has two parts: UpdateActions asks the core action first and
  // then the row's HyperlinkDialog, and both must agree. The delete row has no such extra
  // condition.
  auto action = std::make_unique<TsCellHyperlinkAction>(AHost);
  action->SetMode(AMode);
  // Deleting needs no link from the user, so that mode gets no handler, and its row works without
  // a hyperlink dialog. The handler of the other two holds a reference to the form, which has to
  // outlive the action.
  if (AMode != chmDelete)
    action->OnHyperlink = [&AForm](TsSpreadsheetAction*, const std::string& ACaption, TsHyperlink& ALink) {
      // The link is passed on by reference, so what the window's handler changes in it is seen by
      // the action that asked. The action pointer is not needed, because the caption already tells
      // the handler which command is running.
      AForm.HyperlinkHandler(ACaption, ALink);
    };
  return action;
}

// The argument is the zoom in whole percent, so Zoom<150> belongs to the row with the caption
// 150%. The number and the texts of a row are separate entries and must be changed together.
// Values outside these fixed steps go through AcZoomMore, which opens a dialog.
template <int32_t APercent>
TMade Zoom(TMainForm&, TsActionHost* AHost) {
  auto action = std::make_unique<TsWorksheetZoomAction>(AHost);
  action->SetZoom(APercent);
  return action;
}

// Locking a cell and hiding its formulas are two values of one action class, each with its own
// row, so one can be set without the other. Protection of the whole sheet is another command,
// AcWorksheetProtection, which has a dialog.
template <TsCellProtection AProtection>
TMade Protection(TMainForm&, TsActionHost* AHost) {
  auto action = std::make_unique<TsCellProtectionAction>(AHost);
  action->SetProtection(AProtection);
  return action;
}

TMade NumFormatOf(TsActionHost* AHost, TsNumberFormat AFormat, const char* AFormatString) {
  auto action = std::make_unique<TsNumberFormatAction>(AHost);
  // The format and its string are two separate settings of the action. Both are given here, before
  // the action is handed to CreateActions, so a row never works with half of the pair.
  action->SetNumberFormat(AFormat);
  action->SetNumberFormatString(AFormatString);
  return action;
}

// For rows that the format value alone tells apart. Formats that need a string of their own, as
// the fractions do, call NumFormatOf directly from a lambda in the table.
template <TsNumberFormat AFormat>
TMade NumFormat(TMainForm&, TsActionHost* AHost) {
  return NumFormatOf(AHost, AFormat, "");
}

// "Custom..." asks the window's number format dialog for the format string.
TMade NumFormatCustom(TMainForm& AForm, TsActionHost* AHost) {
  // Unlike the fixed formats this action has no format string of its own at the start. Its row is
  // enabled only while Dialogs.NumberFormat is set, in addition to what the core action says about
  // itself.
  auto action = std::make_unique<TsNumberFormatAction>(AHost);
  action->SetNumberFormat(nfCustom);
  action->SetNumberFormatString("");
  // The action calls this to obtain the string, and the window's method works directly on the
  // action's text through the reference. The handler is bound to the form and not to a workbook,
  // so it stays valid when the workbook of the source changes.
  action->OnGetNumberFormatString = [&AForm](TsSpreadsheetAction*, TsWorkbook*, std::string& AText) {
    AForm.AcNumFormatCustomGetNumberFormatString(AText);
  };
  return action;
}

// A border action of black lines; the sides not named stay off.
TMade Border(TsActionHost* AHost, std::initializer_list<std::pair<TsActionBorderIndex, TsLineStyle>> ALines) {
  // The pairs live only as long as the call in the table's lambda. That is enough, because their
  // values are copied into the action here and the list itself is not kept.
  auto action = std::make_unique<TsCellBorderAction>(AHost);
  // Each pair sets up one side. For {abNorth, lsThin}, {abSouth, lsMedium} the loop runs twice and
  // leaves a thin line at the top and a medium one at the bottom.
  for (const auto& [index, style] : ALines) {
    action->Borders().Get(index).SetLineStyle(style);
    // Style and visibility are separate settings of a line, so naming a side has to set both. The
    // style alone would not say that the side is to be drawn.
    action->Borders().Get(index).SetVisible(true);
  }
  return action;
}

// The cast is needed because the conversion of such a function object to bool is explicit and a
// return statement does not apply it by itself. Conditions written with && elsewhere in the table
// do without the cast. The hook is read at each update, so setting it later enables the action
// with the next one.
bool HyperlinkDialog(const TMainForm& AForm) {
  return static_cast<bool>(AForm.Dialogs.Hyperlink);
}

// Page setup belongs to a worksheet, so both the sheet and the dialog must be there. This is also
// why it is a function of its own and not just a test of the hook.
bool PageSetupDialog(const TMainForm& AForm) {
  return HasSheet(AForm) && static_cast<bool>(AForm.Dialogs.PageSetup);
}
// The state depends on the print hook alone; a window that sets no such hook shows the command
// disabled.
bool PrintDialog(const TMainForm& AForm) {
  return static_cast<bool>(AForm.Dialogs.Print);
}
// Preview and printing have separate hooks, so a window can offer one of them without the other.
bool PreviewDialog(const TMainForm& AForm) {
  return static_cast<bool>(AForm.Dialogs.PrintPreview);
}

// ---------------------------------------------------------------- the table

// The rows by the menus they mostly stand in, in the order of the window's table. A row without a hint
// on a border action keeps the hint its lines give.
// File and Help
constexpr TMainActionRow kFileRows[] = {
    {"AcFileNew", nullptr, "New...", "New workbook", "Ctrl+N", "document-new",
     [](TMainForm& F) { F.AcFileNewExecute(); }},
    {"AcFileOpen", nullptr, "&Open ...", "Open a workbook", "Ctrl+O", "document-open",
     [](TMainForm& F) { F.AcFileOpenExecute(); }},
    {"acFileSave", nullptr, "Save", "Save the workbook", nullptr, "document-save",
     [](TMainForm& F) { F.acFileSaveExecute(); }},
    {"AcFileSaveAs", nullptr, "Save &as ...", "Save the workbook under another name", nullptr,
     "document-save-as", [](TMainForm& F) { F.AcFileSaveAsExecute(); }},
    {"AcFileExport", nullptr, "Export as", "Export the workbook", nullptr, "document-send",
     [](TMainForm& F) { F.AcFileExportExecute(); }},
    {"AcFileExportPdf", nullptr, "Export as P&DF...", "Export the workbook as a PDF file", nullptr,
     "export-pdf", [](TMainForm& F) { F.AcFileExportPdfExecute(); }, HasSheet},
    {"AcFilePageSetup", nullptr, "Page set&up...", "Page setup of the worksheet", nullptr,
     "document-page-setup", [](TMainForm& F) { F.AcFilePageSetupExecute(); }, PageSetupDialog},
    {"AcFilePrintPreview", nullptr, "Print pre&view", "Print preview", nullptr, "document-print-preview",
     [](TMainForm& F) { F.AcFilePrintPreviewExecute(); }, PreviewDialog},
    {"AcFilePrint", nullptr, "&Print...", "Print", "Ctrl+P", "document-print",
     [](TMainForm& F) { F.AcFilePrintExecute(); }, PrintDialog},
    {"AcFileExit", nullptr, "E&xit", "Exit", "Alt+X", "application-exit", [](TMainForm& F) { F.close(); }},
    {"AcAbout", nullptr, "About Quorvel Celvane...", nullptr, nullptr, "help-about",
     [](TMainForm& F) { F.AcAboutExecute(); }},
    // Reached by their keys alone; a cell being edited keeps its sheet.
    {"AcWorksheetPrevious", nullptr, "Previous worksheet", nullptr, "Ctrl+PgUp", nullptr,
     [](TMainForm& F) {
       // The argument false steps backwards. The row has no Enabled function, so the test for an
       // open cell editor has to stand here: during editing the action stays enabled and its key
       // simply has no effect. CreateActions adds the action to the window itself, without which a
       // shortcut that stands in no menu would not be heard.
       if (!F.WorksheetGrid()->EditorMode()) F.WorkbookTabControl()->SelectNeighbourSheet(false);
     }},
    {"AcWorksheetNext", nullptr, "Next worksheet", nullptr, "Ctrl+PgDown", nullptr,
     [](TMainForm& F) {
       // The forward step, with the same test for an open editor as its neighbour. The two rows
       // should keep the same condition, or one key would leave a cell in editing while the other
       // does not.
       if (!F.WorksheetGrid()->EditorMode()) F.WorkbookTabControl()->SelectNeighbourSheet(true);
     }},
};

// Edit: undo, redo and the clipboard. The undo and redo captions name their step (UpdateUndoTexts).
constexpr TMainActionRow kClipboardRows[] = {
    {"AcUndo", nullptr, "Undo", nullptr, "Ctrl+Z", "edit-undo",
     [](TMainForm& F) { F.AcUndoRedoExecute(true); },
     [](const TMainForm& F) { return F.UndoRedoEnabled(true); }},
    {"AcRedo", nullptr, "Redo", nullptr, "Ctrl+Y; Ctrl+Shift+Z", "edit-redo",
     [](TMainForm& F) { F.AcUndoRedoExecute(false); },
     [](const TMainForm& F) { return F.UndoRedoEnabled(false); }},
    {"AcCopyFormat", Copy<cmBrush, ciFormat>, "Copy format", "Copy format", nullptr, "format-brush"},
    {"AcCopyToClipboard", Copy<cmCopy, ciFormat>, "Copy", "Copy", "Ctrl+C", "edit-copy"},
    {"AcCutToClipboard", Copy<cmCut, ciFormat>, "Cut", "Cut", "Ctrl+X", "edit-cut"},
    {"AcPasteAllFromClipboard", Copy<cmPaste, ciAll>, "Paste all", "Paste all", "Ctrl+V", "edit-paste"},
    {"AcPasteValueFromClipboard", Copy<cmPaste, ciValue>, "Paste value", "Paste value", nullptr, nullptr},
    {"AcPasteFormulaFromClipboard", Copy<cmPaste, ciFormula>, "Paste formula", "Paste formula", nullptr,
     nullptr},
    {"AcPasteFormatFromClipboard", Copy<cmPaste, ciFormat>, "Paste format", "Paste format", nullptr, nullptr},
};

// Worksheets
constexpr TMainActionRow kSheetRows[] = {
    {"AcAddWorksheet", Plain<TsWorksheetAddAction>, "Add", "Add worksheet", nullptr, "sheet-add"},
    {"AcDeleteWorksheet", Plain<TsWorksheetDeleteAction>, "Delete", "Delete worksheet", nullptr,
     "sheet-delete"},
    {"acRenameWorksheet", Plain<TsWorksheetRenameAction>, "Rename...", "Rename worksheet", nullptr,
     "sheet-rename"},
};

// Cell formats
constexpr TMainActionRow kFormatRows[] = {
    {"AcFontBold", FontStyle<fssBold>, "Bold", "Bold", "Ctrl+B", "format-text-bold"},
    {"AcFontItalic", FontStyle<fssItalic>, "Italic", "Italic", "Ctrl+I", "format-text-italic"},
    {"AcFontUnderline", FontStyle<fssUnderline>, "Underlined", "Underlined", "Ctrl+U",
     "format-text-underline"},
    {"AcFontStrikeout", FontStyle<fssStrikeOut>, "Strike-through", "Strike-through", nullptr,
     "format-text-strikethrough"},
    {"AcHorAlignLeft", HorAlign<haLeft>, "Left-justified text", "Left-justified text", nullptr,
     "format-justify-left"},
    {"AcHorAlignCenter", HorAlign<haCenter>, "Horizontally centered text", "Horizontally centered text",
     nullptr, "format-justify-center"},
    {"AcHorAlignRight", HorAlign<haRight>, "Right-justified text", "Right-justified text", nullptr,
     "format-justify-right"},
    {"AcVertAlignTop", VertAlign<vaTop>, "Top-aligned text", "Top-aligned text", nullptr, "align-top"},
    {"AcVertAlignCenter", VertAlign<vaCenter>, "Vertically centered text", "Vertically centered text",
     nullptr, "align-middle"},
    {"AcVertAlignBottom", VertAlign<vaBottom>, "Bottom-aligned text", "Bottom-aligned text", nullptr,
     "align-bottom"},
    {"AcWordWrap", Plain<TsWordwrapAction>, "Word-wrap", "Word-wrapped text", nullptr, "word-wrap"},
    {"AcTextRotHor", Rotation<trHorizontal>, "Horizontal text", "Horizontal", nullptr, nullptr},
    {"AcTextRot90CW", Rotation<rt90DegreeClockwiseRotation>, "90° clockwise", "90° clockwise", nullptr,
     nullptr},
    {"AcTextRot90CCW", Rotation<rt90DegreeCounterClockwiseRotation>, "90° counter-clockwise",
     "90° counter-clockwise", nullptr, nullptr},
    {"AcTextRotStacked", Rotation<rtStacked>, "Stacked", "Vertically stacked horizontal letters", nullptr,
     nullptr},
    {"AcIncDecimals", Decimals<1>, nullptr, nullptr, nullptr, "decimals-more"},
    {"AcDecDecimals", Decimals<-1>, nullptr, nullptr, nullptr, "decimals-less"},
    {"AcCellFontDialog", FontDialog, "Cell font...", "Cell font", nullptr, "preferences-desktop-font"},
    {"AcBackgroundColorDialog", ColorDialog, "Background color...", "Background color", nullptr,
     "fill-color"},
    {"AcMergeCells", Plain<TsMergeAction>, "Merge/unmerge", "Merge/unmerge cells", nullptr, "merge-cells"},
};

// Comments and hyperlinks
constexpr TMainActionRow kCommentRows[] = {
    {"AcCommentNew", Comment<ccmNew>, "New comment", nullptr, nullptr, "comment-new"},
    {"AcCommentEdit", Comment<ccmEdit>, "Edit comment...", nullptr, nullptr, "comment-edit"},
    {"AcCommentDelete", Comment<ccmDelete>, "Delete comment", nullptr, nullptr, "comment-delete"},
    {"AcHyperlinkNew", Hyperlink<chmNew>, "New hyperlink...", "Add hyperlink to active cell", nullptr,
     "insert-link", nullptr, HyperlinkDialog},
    {"AcHyperlinkEdit", Hyperlink<chmEdit>, "Edit hyperlink...", "Edit hyperlink of selected cell", nullptr,
     "link-edit", nullptr, HyperlinkDialog},
    {"AcHyperlinkDelete", Hyperlink<chmDelete>, "Delete hyperlink", "Delete hyperlink from selected cell",
     nullptr, "link-delete"},
};

// Zoom
constexpr TMainActionRow kZoomRows[] = {
    {"AcZoom30", Zoom<30>, "30%", "Zoom factor 30%", nullptr, nullptr},
    {"AcZoom50", Zoom<50>, "50%", "Zoom factor 50%", nullptr, nullptr},
    {"AcZoom75", Zoom<75>, "75%", "Zoom factor 75%", nullptr, nullptr},
    {"AcZoom90", Zoom<90>, "90%", "Zoom factor 90%", nullptr, nullptr},
    {"AcZoom100", Zoom<100>, "100%", "Zoom factor 100%", nullptr, nullptr},
    {"AcZoom150", Zoom<150>, "150%", "Zoom factor 150%", nullptr, nullptr},
    {"AcZoom200", Zoom<200>, "200%", "Zoom factor 200%", nullptr, nullptr},
    {"AcZoom300", Zoom<300>, "300%", "Zoom factor 300%", nullptr, nullptr},
    {"AcZoom500", Zoom<500>, "500%", "Zoom factor 500%", nullptr, nullptr},
};

// Cell protection and clearing
constexpr TMainActionRow kProtectionRows[] = {
    {"AcCellProtection_Cell", Protection<cpLockCell>, "Protect cell", "Protect cell", nullptr,
     "changes-prevent"},
    {"AcCellProtection_HideFormulas", Protection<cpHideFormulas>, "Hide formulas", "Hide formulas", nullptr,
     nullptr},
    {"AcClearFormat", Plain<TsClearFormatAction>, "Clear format", "Clear format", nullptr, "edit-clear"},
};

// Number formats
constexpr TMainActionRow kNumFormatRows[] = {
    {"AcNumFormatCustom", NumFormatCustom, "Custom...", "Custom...", "Ctrl+1", "numfmt-custom", nullptr,
     [](const TMainForm& F) { return static_cast<bool>(F.Dialogs.NumberFormat); }},
    {"AcNumFormatGeneral", NumFormat<nfGeneral>, "General", "General format", nullptr, nullptr},
    {"AcNumFormatFixed", NumFormat<nfFixed>, "Fixed", "Fixed", nullptr, nullptr},
    {"AcNumFormatFixedTh", NumFormat<nfFixedTh>, "Fixed w/thousand separator", "Fixed w/thousand separator",
     nullptr, nullptr},
    {"AcNumFormatPercentage", NumFormat<nfPercentage>, "Percent", "Percent", nullptr, "numfmt-percent"},
    {"AcNumFormatCurrency", NumFormat<nfCurrency>, "Currency", "Currency", nullptr, "numfmt-currency"},
    {"AcNumFormatCurrencyRed", NumFormat<nfCurrencyRed>, "Currency (red)", "Currency (red)", nullptr,
     nullptr},
    {"AcNumFormatExp", NumFormat<nfExp>, "Exponential", "Exponential", nullptr, nullptr},
    {"AcNumFormatFraction1", [](TMainForm&, TsActionHost* H) { return NumFormatOf(H, nfFraction, "# ?/?"); },
     "Fraction (1 digit)", "Fraction (1 digit)", nullptr, nullptr},
    {"AcNumFormatFraction2",
     [](TMainForm&, TsActionHost* H) { return NumFormatOf(H, nfFraction, "# ?\?/?\?"); },
     "Fraction (2 digits)", "Fraction (2 digits)", nullptr, nullptr},
    {"AcNumFormatFraction3",
     [](TMainForm&, TsActionHost* H) { return NumFormatOf(H, nfFraction, "# ?\?\?/?\?\?"); },
     "Fraction (3 digits)", "Fraction (3 digits)", nullptr, nullptr},
    {"AcNumFormatDateTime", NumFormat<nfShortDateTime>, "Date and time", "Date and time", nullptr, nullptr},
    {"AcNumFormatLongDate", NumFormat<nfLongDate>, "Long date", "Long date", nullptr, "numfmt-date"},
    {"AcNumFormatShortDate", NumFormat<nfShortDate>, "Short date", "Short date", nullptr, nullptr},
    {"AcNumFormatDayMonth", NumFormat<nfDayMonth>, "Day and month", "Day and month", nullptr, nullptr},
    {"AcNumFormatMonthYear", NumFormat<nfMonthYear>, "Month and year", "Month and year", nullptr, nullptr},
    {"AcNumFormatLongTime", NumFormat<nfLongTime>, "Long time", "Long time", nullptr, "numfmt-time"},
    {"AcNumFormatShortTime", NumFormat<nfShortTime>, "Short time", "Short time", nullptr, nullptr},
    {"AcNumFormatLongTimeAM", NumFormat<nfLongTimeAM>, "Long time AM/PM", "Long time AM/PM", nullptr,
     nullptr},
    {"AcNumFormatShortTimeAM", NumFormat<nfShortTimeAM>, "Short time AM/PM", "Short time AM/PM", nullptr,
     nullptr},
    {"AcNumFormatTimeInterval", NumFormat<nfTimeInterval>, "Time interval", "Time interval", nullptr,
     nullptr},
    {"AcNumFormatText", NumFormat<nfText>, "Text", "Text", nullptr, nullptr},
};

// Borders
constexpr TMainActionRow kBorderRows[] = {
    {"AcBorderNone", Plain<TsNoCellBordersAction>, "(none)", "No borders", nullptr, "border-none"},
    {"AcBorderTop",
     [](TMainForm&, TsActionHost* H) {
       // A list with a single pair: the action ends up with abNorth visible and thin, and the
       // lambda passes on only the host because a border needs nothing from the window.
       return Border(H, {{abNorth, lsThin}});
     },
     "Top", nullptr, nullptr, "border-top"},
    {"AcBorderHCenter",
     [](TMainForm&, TsActionHost* H) {
       // The inner lines are positions of their own beside the four outer ones, so this row names
       // neither top nor bottom.
       return Border(H, {{abInnerHor, lsThin}});
     },
     "Inner horizontal", nullptr, nullptr, "border-inner-horizontal"},
    {"AcBorderBottom",
     [](TMainForm&, TsActionHost* H) {
       return Border(H, {{abSouth, lsThin}});
     },
     "Bottom", nullptr, nullptr, "border-bottom"},
    {"AcBorderBottomThick",
     [](TMainForm&, TsActionHost* H) {
       // What the caption calls thick is the style lsMedium. The other captions with that word use
       // the same style, so a change of the meaning has to be made in all of them.
       return Border(H, {{abSouth, lsMedium}});
     },
     "Bottom thick", nullptr, nullptr, "border-bottom-thick"},
    {"AcBorderBottomDbl",
     [](TMainForm&, TsActionHost* H) {
       // The double line is a style and not a second side: the position is the same abSouth as in
       // the two rows before, and only the line differs.
       return Border(H, {{abSouth, lsDouble}});
     },
     "Bottom double", nullptr, nullptr, "border-bottom-double"},
    {"AcBorderTopBottomThick",
     [](TMainForm&, TsActionHost* H) {
       // Only the bottom line is the thicker one; the top stays thin. The caption names both sides
       // but the weight applies to the second.
       return Border(H, {{abNorth, lsThin}, {abSouth, lsMedium}});
     },
     "Top & bottom thick", nullptr, nullptr, "border-top-bottom-thick"},
    {"AcBorderTopBottomDbl",
     [](TMainForm&, TsActionHost* H) {
       // Again a thin top, here with a double line below. It is the pair of the row before with
       // lsDouble in place of lsMedium.
       return Border(H, {{abNorth, lsThin}, {abSouth, lsDouble}});
     },
     "Top and double bottom", nullptr, nullptr, "border-top-double-bottom"},
    {"AcBorderAllHor",
     [](TMainForm&, TsActionHost* H) {
       // Three of the positions make up the horizontal set: top, bottom and the inner line. The
       // left, right and inner vertical positions are not named and so stay off.
       return Border(H, {{abNorth, lsThin}, {abSouth, lsThin}, {abInnerHor, lsThin}});
     },
     "All horizontal", nullptr, nullptr, "border-all-horizontal"},
    {"AcBorderLeft",
     [](TMainForm&, TsActionHost* H) {
       return Border(H, {{abWest, lsThin}});
     },
     "Left", nullptr, nullptr, "border-left"},
    {"AcBorderRight",
     [](TMainForm&, TsActionHost* H) {
       return Border(H, {{abEast, lsThin}});
     },
     "Right", nullptr, nullptr, "border-right"},
    {"AcBorderVCenter",
     [](TMainForm&, TsActionHost* H) {
       return Border(H, {{abInnerVert, lsThin}});
     },
     "Inner vertical", nullptr, nullptr, "border-inner-vertical"},
    {"AcBorderAllVert",
     [](TMainForm&, TsActionHost* H) {
       // The vertical counterpart of AcBorderAllHor: left, right and the inner vertical line, with
       // the horizontal positions off.
       return Border(H, {{abWest, lsThin}, {abEast, lsThin}, {abInnerVert, lsThin}});
     },
     "All vertical", nullptr, nullptr, "border-all-vertical"},
    {"AcBorderDiagUp",
     [](TMainForm&, TsActionHost* H) {
       // The diagonals appear only in this row and the next, one direction each. The row gives a
       // hint of its own, which CreateActions sets over the one the action would show by itself.
       return Border(H, {{abDiagUp, lsThin}});
     },
     "Diagonal up", "Diagonal border, bottom-left to top-right", nullptr, "border-diagonal-up"},
    {"AcBorderDiagDown",
     [](TMainForm&, TsActionHost* H) {
       // The other diagonal. Since each row builds its own action with one visible line, no single
       // row here draws both diagonals.
       return Border(H, {{abDiagDown, lsThin}});
     },
     "Diagonal down", "Diagonal border, top-left to bottom-right", nullptr, "border-diagonal-down"},
    {"AcBorderOuter",
     [](TMainForm&, TsActionHost* H) {
       // The four outer positions without the inner ones, which is the difference from
       // AcBorderAll.
       return Border(H, {{abNorth, lsThin}, {abWest, lsThin}, {abEast, lsThin}, {abSouth, lsThin}});
     },
     "All outer (thin)", nullptr, nullptr, "border-outer"},
    {"AcBorderOuterMedium",
     [](TMainForm&, TsActionHost* H) {
       // The same four positions as AcBorderOuter with lsMedium, which the captions of this table
       // call thick.
       return Border(H, {{abNorth, lsMedium}, {abWest, lsMedium}, {abEast, lsMedium}, {abSouth, lsMedium}});
     },
     "All outer (thick)", nullptr, nullptr, "border-outer-thick"},
    {"AcBorderAll",
     [](TMainForm&, TsActionHost* H) {
       // The four outer and the two inner positions, six pairs in all. The diagonals are left out,
       // so the caption "All" does not include them.
       return Border(H, {{abNorth, lsThin},
                         {abWest, lsThin},
                         {abEast, lsThin},
                         {abSouth, lsThin},
                         {abInnerHor, lsThin},
                         {abInnerVert, lsThin}});
     },
     "All", "All borders (thin)", nullptr, "border-all"},
};

// Rows and columns
constexpr TMainActionRow kRowColRows[] = {
    {"AcRowAdd", nullptr, "Add row", nullptr, nullptr, "row-add", [](TMainForm& F) { F.AcRowAddExecute(); },
     HasSheet},
    {"AcRowDelete", nullptr, "Delete row", nullptr, nullptr, "row-delete",
     [](TMainForm& F) { F.AcRowDeleteExecute(); }, HasSheet},
    {"AcColAdd", nullptr, "Add column", nullptr, nullptr, "column-add",
     [](TMainForm& F) { F.AcColAddExecute(); }, HasSheet},
    {"AcColDelete", nullptr, "Delete column", nullptr, nullptr, "column-delete",
     [](TMainForm& F) { F.AcColDeleteExecute(); }, HasSheet},
    // The keys of both: whole columns selected are columns, anything else rows.
    {"AcInsertLines", nullptr, "Insert rows or columns", nullptr, "Ctrl++", nullptr,
     [](TMainForm& F) { WholeColumnsSelected(F) ? F.AcColAddExecute() : F.AcRowAddExecute(); }, HasSheet},
    {"AcDeleteLines", nullptr, "Delete rows or columns", nullptr, "Ctrl+-", nullptr,
     [](TMainForm& F) { WholeColumnsSelected(F) ? F.AcColDeleteExecute() : F.AcRowDeleteExecute(); },
     HasSheet},
    {"AcHideRows", nullptr, "Hide row(s)", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.HideOrShowSelection(true, true); }, HasSheet},
    {"AcShowRows", nullptr, "Show row(s)", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.HideOrShowSelection(true, false); }, HasSheet},
    {"AcHideCols", nullptr, "Hide column(s)", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.HideOrShowSelection(false, true); }, HasSheet},
    {"AcShowCols", nullptr, "Show columns", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.HideOrShowSelection(false, false); }, HasSheet},
    {"AcAddPageBreakRow", nullptr, "Add page break", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.SetPageBreak(true, GridRow(F), true); },
     [](const TMainForm& F) { return HasSheet(F) && !SheetOf(F)->IsPageBreakRow(GridRow(F)); }},
    {"AcRemovePageBreakRow", nullptr, "Remove page break", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.SetPageBreak(true, GridRow(F), false); },
     [](const TMainForm& F) { return HasSheet(F) && SheetOf(F)->IsPageBreakRow(GridRow(F)); }},
    {"AcAddPageBreakCol", nullptr, "Add page break", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.SetPageBreak(false, GridCol(F), true); },
     [](const TMainForm& F) { return HasSheet(F) && !SheetOf(F)->IsPageBreakCol(GridCol(F)); }},
    {"AcRemovePageBreakCol", nullptr, "Remove page break", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.SetPageBreak(false, GridCol(F), false); },
     [](const TMainForm& F) { return HasSheet(F) && SheetOf(F)->IsPageBreakCol(GridCol(F)); }},
    {"AcFrozenRows", nullptr, "Frozen rows", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.SetFrozenPanes(true, IsChecked(F, "AcFrozenRows") ? int32_t(GridRow(F)) : 0); },
     HasSheet, [](const TMainForm& F) { return F.WorksheetGrid()->FrozenRows() > 0; }},
    {"AcFrozenCols", nullptr, "Frozen columns", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.SetFrozenPanes(false, IsChecked(F, "AcFrozenCols") ? int32_t(GridCol(F)) : 0); },
     HasSheet, [](const TMainForm& F) { return F.WorksheetGrid()->FrozenCols() > 0; }},
    {"AcRowHeight", nullptr, "Row height...", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcRowHeightExecute(); },
     [](const TMainForm& F) { return HasSheet(F) && F.Dialogs.RowHeight; }},
    {"AcColWidth", nullptr, "Column width...", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcColWidthExecute(); },
     [](const TMainForm& F) { return HasSheet(F) && F.Dialogs.ColWidth; }},
    {"AcAutoRowHeights", nullptr, "Auto row heights", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.UpdateRowHeights(); }, HasSheet},
};

// The sheet's view
constexpr TMainActionRow kViewRows[] = {
    // Checked while the sheet runs against the desktop's direction: a sheet that a file says is left to
    // right, as every .xlsx does, is not inverted.
    {"AcWorksheetRTL", nullptr, "Text direction inverted", nullptr, nullptr, nullptr,
     [](TMainForm& F) {
       // The starting value is what unchecking leaves behind: the sheet goes back to bdDefault and
       // no longer states a direction of its own.
       TsBiDiMode mode = bdDefault;
       // Checking picks the opposite of the direction the grid has at this moment: a grid running
       // left to right gives bdRTL, one running right to left gives bdLTR. IsChecked already shows
       // the state after the click.
       if (IsChecked(F, "AcWorksheetRTL")) mode = F.WorksheetGrid()->isRightToLeft() ? bdLTR : bdRTL;
       // The sheet is used without a test here, because the row's HasSheet keeps the action
       // disabled while there is none, and a disabled QAction is not triggered.
       SheetOf(F)->SetBiDiMode(mode);
     },
     HasSheet,
     [](const TMainForm& F) {
       // Compares with the direction of the application and not of the grid, since the grid may
       // itself follow the sheet. On a left-to-right desktop only bdRTL counts as inverted, while
       // bdLTR and bdDefault leave the action unchecked; on a right-to-left desktop only bdLTR
       // does. The test of the sheet must come first.
       return HasSheet(F) && SheetOf(F)->BiDiMode() == (QGuiApplication::isRightToLeft() ? bdLTR : bdRTL);
     }},
    {"AcWorksheetShowGrid", nullptr, "Show grid lines", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.WorksheetGrid()->SetShowGridLines(IsChecked(F, "AcWorksheetShowGrid")); }, HasSheet,
     [](const TMainForm& F) { return HasSheet(F) && SheetOf(F)->Options().Contains(soShowGridLines); }},
    {"AcWorksheetShowHeaders", nullptr, "Show headers", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.WorksheetGrid()->SetShowHeaders(IsChecked(F, "AcWorksheetShowHeaders")); },
     HasSheet,
     [](const TMainForm& F) { return HasSheet(F) && SheetOf(F)->Options().Contains(soShowHeaders); }},
    {"AcShowGridLines", nullptr, "Grid lines", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.WorksheetGrid()->SetShowGridLines(IsChecked(F, "AcShowGridLines")); }, HasSheet,
     [](const TMainForm& F) { return F.WorksheetGrid()->ShowGridLines(); }},
    {"AcShowHeaders", nullptr, "Show column/row headers", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.WorksheetGrid()->SetShowHeaders(IsChecked(F, "AcShowHeaders")); }, HasSheet,
     [](const TMainForm& F) { return F.WorksheetGrid()->HeaderLines() != 0; }},
    {"AcShowPageBreaks", nullptr, "Show page breaks", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.WorksheetGrid()->SetShowPageBreaks(IsChecked(F, "AcShowPageBreaks")); }, HasSheet,
     [](const TMainForm& F) { return F.WorksheetGrid()->ShowPageBreaks(); }},
};

// The dialogs' commands
constexpr TMainActionRow kDialogRows[] = {
    {"AcPerplexitySettings", nullptr, "Perplexity AI API Settings", nullptr, nullptr, "ai-remote",
     [](TMainForm& F) { F.AcPerplexitySettingsExecute(); },
     [](const TMainForm& F) { return static_cast<bool>(F.Dialogs.PerplexitySettings); }},
    {"AcAskLocalSettings", nullptr, "Local AI API Settings", nullptr, nullptr, "ai-local",
     [](TMainForm& F) { F.AcAskLocalSettingsExecute(); },
     [](const TMainForm& F) { return static_cast<bool>(F.Dialogs.AskLocalSettings); }},
    {"AcViewInspector", nullptr, "Inspector", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcViewInspectorExecute(); }, Always,
     [](const TMainForm& F) { return F.InspectorPanel() && !F.InspectorPanel()->isHidden(); }},
    {"AcSearch", nullptr, "Search...", nullptr, "Ctrl+F", "edit-find",
     [](TMainForm& F) { F.Dialogs.Search(F.WorkbookSource()); },
     [](const TMainForm& F) { return static_cast<bool>(F.Dialogs.Search); }},
    {"AcReplace", nullptr, "Replace...", nullptr, "Ctrl+H", "edit-find-replace",
     [](TMainForm& F) { OpenReplacePage(F); },
     [](const TMainForm& F) { return static_cast<bool>(F.Dialogs.Search); }},
    {"AcSort", nullptr, "Sort...", nullptr, nullptr, nullptr, [](TMainForm& F) { F.AcSortExecute(); },
     [](const TMainForm& F) { return HasSheet(F) && F.Dialogs.Sort; }},
    {"AcSortColAsc", nullptr, "Sort column only (ascending)", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcSortColAscExecute(); }, HasSheet},
    {"AcWorksheetProtection", nullptr, "Worksheet protection...", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcWorksheetProtectionExecute(); },
     [](const TMainForm& F) { return HasSheet(F) && F.Dialogs.Protection; },
     [](const TMainForm& F) { return HasSheet(F) && SheetOf(F)->IsProtected(); }},
    {"AcZoomMore", nullptr, "More...", "Zoom worksheet", nullptr, nullptr,
     [](TMainForm& F) { F.AcZoomMoreExecute(); },
     [](const TMainForm& F) { return HasSheet(F) && F.Dialogs.Zoom; }},
    {"AcSettingsAutoDetectCellType", nullptr, "Automatically detect cell type", nullptr, nullptr, nullptr,
     [](TMainForm& F) {
       // The grid holds the setting: the command writes the new state of the action there, and the
       // row's Checked function reads it back at the next update. The action therefore also
       // follows when the setting is changed by other means. No sheet is needed, hence Always.
       F.WorksheetGrid()->SetAutoDetectCellType(IsChecked(F, "AcSettingsAutoDetectCellType"));
     },
     Always, [](const TMainForm& F) { return F.WorksheetGrid()->AutoDetectCellType(); }},
    {"AcSettingsAutoComplete", nullptr, "Complete typed text from the column", nullptr, nullptr, nullptr,
     [](TMainForm& F) { SetColumnAutoComplete(F, IsChecked(F, "AcSettingsAutoComplete")); }, Always,
     ColumnAutoCompleteOn},
    {"AcSettingsCSVParams", nullptr, "CSV parameters...", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcSettingsCSVParamsExecute(); },
     [](const TMainForm& F) { return static_cast<bool>(F.Dialogs.CSVParams); }},
    {"AcSettingsCurrency", nullptr, "Currency symbols...", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.Dialogs.CurrencySymbols(); },
     [](const TMainForm& F) { return static_cast<bool>(F.Dialogs.CurrencySymbols); }},
    {"AcSettingsFormatSettings", nullptr, "Number format settings...", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcSettingsFormatSettingsExecute(); },
     [](const TMainForm& F) { return static_cast<bool>(F.Dialogs.FormatSettings); }},
};

// Copy (Custom) and Paste (Custom)
constexpr TMainActionRow kCustomCopyRows[] = {
    {"AcCopyCustom", nullptr, "Copy (Custom)",
     "This custom copy action enables\ncopying of PERPLEXITY formula.", "Ctrl+Alt+C", "copy-custom",
     [](TMainForm& F) { F.AcCopyCustomExecute(); }, HasSheet},
    {"AcPasteCustom", nullptr, "Paste (Custom)",
     "This custom paste action enables\npasting of PERPLEXITY formula.", "Ctrl+Alt+V", "paste-custom",
     [](TMainForm& F) { F.AcPasteCustomExecute(); }, HasSheet},
    // A tool button of the design without a command behind it.
    {"AcCalcNotYetCalculated", nullptr, "Calculate Formulas Not Yet Being Calculated", nullptr, nullptr,
     "recalc-pending", [](TMainForm&) {}, Never},
};

// Recalculation and the Settings menu's switches
constexpr TMainActionRow kRecalcRows[] = {
    {"AcRecalculateFormulas", nullptr, "Recalculate Formulas",
     "Recalculate all formulas.\nBe careful if you have PERPLEXITY formula,\nbecause it will resend queries "
     "via API\nand increase your costs!",
     nullptr, "recalc-all", [](TMainForm& F) { F.AcRecalculateFormulasExecute(); }},
    {"AcRecalculateSelectedCell", nullptr, "Recalculate Selected Cell",
     "Recalculate formula in selected cell", nullptr, "recalc-cell",
     [](TMainForm& F) { F.AcRecalculateSelectedCellExecute(); }},
    {"AcRecalculateSelectedRange", nullptr, "Recalculate Selected Range",
     "Recalculate formulas in selected range", nullptr, "recalc-range",
     [](TMainForm& F) { F.AcRecalculateSelectedRangeExecute(); }},
    {"AcSettingsReadFormulas", nullptr, "Read formulas", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcSettingsReadFormulasExecute(); }},
    {"AcSettingsAutoUpdateRowheights", nullptr, "Update row heights after loading", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcSettingsAutoUpdateRowheightsExecute(); }},
    {"AcSettingsDeferCalculation", nullptr, "Defer Formula Calculation", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcSettingsDeferCalculationExecute(); }},
};

}  // namespace

// CreateActions walks these rows once per window and turns each into a QAction. A row with Make
// yields a core action, whose enabled state is combined with the row's Enabled; a row without it
// runs its Run function, and its states come from the row alone. Names must be unique, because
// SetActionState and SpreadsheetAction stop at the first match.
std::span<const TMainActionRow> MainActionTable() {
  // Built at the first call and kept until the program ends; C++ guarantees that the
  // initialisation of a local static runs once. It cannot be a constexpr array like its parts, as
  // it also takes in the rows that EditingActionRows returns at run time.
  static const std::vector<TMainActionRow> table = [] {
    // The rows are copied, but their texts are plain pointers, so the strings behind them must
    // live as long as the table. The literals in this table do.
    std::vector<TMainActionRow> rows;
    // The parts are arrays of different lengths and thus of different types; viewing each as a
    // span gives the loop one type. Their order here is the order of the finished table and of the
    // window's list of actions, and a new array of rows has no effect until it is named in this
    // list.
    for (std::span<const TMainActionRow> part : std::initializer_list<std::span<const TMainActionRow>>{
             kFileRows, kClipboardRows, kSheetRows, kFormatRows, kCommentRows, kZoomRows, kProtectionRows,
             kNumFormatRows, kBorderRows, kRowColRows, kViewRows, kDialogRows, kCustomCopyRows, kRecalcRows,
             EditingActionRows()})
      rows.insert(rows.end(), part.begin(), part.end());
    return rows;
  }();
  // The vector converts to a span that refers to its rows without copying them. This is valid
  // after the return because the vector is static and const, so its storage neither moves nor goes
  // away while the program runs.
  return table;
}

}  // namespace celvane
