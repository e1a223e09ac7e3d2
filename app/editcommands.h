#pragma once
// Rows of the command table for the habits of a day of data entry: Fill Down, Right, Up and Left,
// the fill series dialog, today's date and the time, and the commands the right-click menus add
// (clear contents, format cells, sorting the selection, inserting after it, the tab's colour).
#include <span>

#include "app/smain_actiontable.h"

namespace celvane {

std::span<const TMainActionRow> EditingActionRows();

}  // namespace celvane
