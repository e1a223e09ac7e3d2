#pragma once
// Message boxes for texts of any length: a read's error log can hold thousands
// of lines, more than a screen. The box shows at most a screenful of them with
// a count of the rest, fits the screen and scrolls.
#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace celvane {

// What a box tells: a notice, something that is lost (a read that passed over parts of a file, a save
// that leaves things out), or a failure. Each has the platform's icon of its own.
enum TMessageKind : uint8_t { mkInformation, mkWarning, mkError };

// AText cut to its first AMaxLines lines, followed by "and N more" when lines
// were left out; the text as it is when it has no more.
std::string ShortenMessageLines(std::string_view AText, int32_t AMaxLines);

// A modal box with AText (shortened to what the screen holds) in a scrolling
// view, the icon of AKind, and OK.
void ShowLongMessage(QWidget* AParent, const std::string& ATitle, const std::string& AText,
                     TMessageKind AKind);
// The platform's message box for a short text, ShowLongMessage for a long one.
void ShowMessageBox(QWidget* AParent, const std::string& ATitle, const std::string& AText,
                    TMessageKind AKind);

}  // namespace celvane
