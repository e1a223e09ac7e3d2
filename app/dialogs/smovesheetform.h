#pragma once
// The move or copy sheet dialog: the sheet the chosen one goes before (or the end of the list) and
// whether a copy goes there instead.
#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;

namespace celvane {

class TMoveSheetForm : public QDialog {
 public:
  explicit TMoveSheetForm(QWidget* AParent = nullptr);

  // ABefore: the index of the sheet to go before; ANames.size() for the end.
  void SetData(const std::vector<std::string>& ANames, int32_t ABefore, bool ACopy);
  int32_t Before() const;
  bool Copy() const;

  QListWidget* LbSheets() const { return FSheets; }
  QCheckBox* CbCopy() const { return FCopy; }

 private:
  QListWidget* FSheets = nullptr;
  QCheckBox* FCopy = nullptr;
};

}  // namespace celvane
