#pragma once
// Habits of the main window that ride on the events of its widgets rather than on commands:
// Ctrl+wheel over the grid zooms, and a hint in the status bar goes when the pointer leaves the
// menu entry or tool button it describes.
#include <cstdint>

namespace celvane {

class TMainForm;

// The zoom in percent after AClicks wheel clicks (up is positive) from APercent: 10 % a click,
// within the zoom dialog's range.
int32_t WheelZoomPercent(int32_t APercent, int32_t AClicks);

void InstallWindowHabits(TMainForm& AForm);

// A double-click on a sheet tab renames the sheet in place (app/tabrename.cpp).
void EnableTabRenameInPlace(TMainForm& AForm);

// The grid's selection spans whole columns (all rows).
bool WholeColumnsSelected(const TMainForm& AForm);

// Typing into a cell completes texts of its column (controls/autocomplete.h) unless this is off.
bool ColumnAutoCompleteOn(const TMainForm& AForm);
void SetColumnAutoComplete(TMainForm& AForm, bool AOn);

// Find & Replace, open on its Replace page.
void OpenReplacePage(TMainForm& AForm);

}  // namespace celvane
