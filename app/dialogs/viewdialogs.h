#pragma once
// The dialogs behind the window's sizing, zoom and protection commands and
// the CSV, currency and format settings of the Settings menu.
#include "app/dialogs/sCtrls.h"

namespace celvane {

class TMainForm;

// Sets the window's hooks of these dialogs; ARun shows each one modally (tests drive them instead).
void ConnectViewDialogs(TMainForm& AForm, TModalRunner ARun = RunModal);

}  // namespace celvane
