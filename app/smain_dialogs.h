#pragma once
// The hooks of the window's dialogs (TMainForm::Dialogs): each Connect function
// sets the hooks of its dialogs, which show them over the window from then on.
#include "app/dialogs/sCtrls.h"

namespace celvane {

class TMainForm;

// Sort: a new dialog each time, on the grid's columns.
void ConnectSortDialog(TMainForm& AForm);
// Search and replace: one instance, kept, with the remembered parameters and place; a search that finds
// nothing says so, a replacement repaints the grid once.
void ConnectSearchDialog(TMainForm& AForm);
// New and edit hyperlink: one instance, kept.
void ConnectHyperlinkDialog(TMainForm& AForm);
// The "Custom..." number format.
void ConnectNumFormatDialog(TMainForm& AForm);
// The two AI back-ends' settings; ARun shows each one modally (tests drive them instead).
void ConnectAISettingsDialogs(TMainForm& AForm, TModalRunner ARun = RunModal);
// Row height, column width, fill series, move or copy sheet, zoom, worksheet protection, the CSV parameters,
// the currency symbols and the format settings; ARun as above.
void ConnectViewDialogs(TMainForm& AForm, TModalRunner ARun = RunModal);
// Page setup (ARun as above), the system's print dialog and the print preview (app/smain_printdialogs.cpp).
void ConnectPrintDialogs(TMainForm& AForm, TModalRunner ARun = RunModal);
// Every dialog above, as the program shows them; the window's TMainFormOptions::ConnectDialogs, so
// that they are there before the workbook of the command line is opened.
void ConnectAllDialogs(TMainForm& AForm);

}  // namespace celvane
