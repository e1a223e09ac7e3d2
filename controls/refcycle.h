#pragma once
// F4 in a cell editor: the reference at the caret cycles through its forms,
// A1, $A$1, A$1, $A1 and back to A1, as the formula is typed.
#include <QString>

class QWidget;

namespace celvane {

// The reference around ACaret (or ending there) in AText takes its next form.
// False when there is none (a function's name is none); else AText holds the
// new form and ACaret stands after it.
bool CycleReferenceAt(QString& AText, int& ACaret);

// The same in a line or text editor; false (and nothing changed) for another widget.
bool CycleReferenceInEditor(QWidget* AEditor);

}  // namespace celvane
