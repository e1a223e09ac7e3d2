#pragma once
// The right-click menus of the cells, the row and column headings and the sheet tabs. Every entry is
// a command of the window's table (by name); a right-click outside the selection first moves the
// cursor (or selects the heading's row or column, or the tab's sheet) there, inside it keeps it.
namespace celvane {

class TMainForm;

void InstallContextMenus(TMainForm& AForm);

}  // namespace celvane
