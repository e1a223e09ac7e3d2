#pragma once
// A typed formula that does not parse for want of one closing bracket or
// quote at its end: the text with it added, which the editor offers.
#include <QString>
#include <cstdint>
#include <string>

class QWidget;

namespace celvane {

class TsWorksheet;

// AText with ")" or "\"" added when that makes it parse for cell (ARow, ACol)
// of ASheet; empty when neither does.
std::string CorrectedFormula(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText);

// AText in a line or text editor, the caret at its end.
void SetEditorText(QWidget* AEditor, const QString& AText);

}  // namespace celvane
