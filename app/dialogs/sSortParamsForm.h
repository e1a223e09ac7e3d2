#pragma once
// The sort dialog: direction, what comes first when text meets numbers, and
// the list of keys, each with its descending and ignore-case choice. The caller
// sorts the selection with the record GetSortParams returns.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/dozTypes.h"

class QComboBox;
class QWidget;
class QPushButton;
class QTableWidget;

namespace celvane {

class TsWorksheetGrid;

class TSortParamsForm : public QDialog {
 public:
  // The grid's columns: the label, the key, "Descending", "Ignore case".
  enum TGridColumn : int32_t { gcLabel, gcKey, gcDescending, gcIgnoreCase };

  explicit TSortParamsForm(QWidget* AParent = nullptr);

  // The grid's selection (within the sheet's used cells) becomes the pick list; the key rows start anew.
  void SetWorksheetGrid(TsWorksheetGrid* AGrid);
  // The same from a range of sheet rows and columns.
  void SetSelection(const TsCellRange& ARange);

  // Item 0 "Sort top to bottom" (the keys are columns), 1 "Sort left to right".
  bool SortByCols() const;
  void SetSortByCols(bool AValue);
  // 0 numbers first, 1 text first.
  int32_t Priority() const;
  void SetPriority(int32_t AValue);

  const std::vector<std::string>& PickList() const { return FPickList; }
  std::string KeyColumnTitle() const;
  // Key rows are numbered from 1 like the grid's rows (row 0 holds the titles).
  int32_t KeyRowCount() const;
  // A cell's text: the label, the key, or "1"/"0" for a check box ("" while not set).
  std::string CellText(int32_t ARow, int32_t ACol) const;
  // An entry of the pick list, or "" for none.
  void SetKey(int32_t ARow, const std::string& AKey);
  void SetChecked(int32_t ARow, int32_t ACol, bool AChecked);
  void SetCurrentKeyRow(int32_t ARow);
  // The control of a key row's key or check-box cell (null for the label or outside the rows).
  QWidget* CellControl(int32_t ARow, int32_t ACol) const;

  void BtnAddClick();
  void BtnDeleteClick();
  QPushButton* BtnAdd() const { return FBtnAdd; }
  QPushButton* BtnDelete() const { return FBtnDelete; }

  // The first invalid key row's message, or "" when every row is complete.
  std::string ValidParams();
  // Throws Exception for a key row that ValidParams would refuse.
  void GetSortParams(TsSortParams& AParams) const;
  // Closes with OK when the rows are valid; otherwise shows the message and stays open.
  void OKButtonClick();

  // Errors go here; a message box unless replaced.
  std::function<void(const std::string& AMessage)> ShowError;

 private:
  void FillPickList();
  void UpdateButtons();
  void AppendKeyRow(const std::string& ALabel);
  int32_t SelectionCount() const;

  QComboBox* FCbSortColsRows = nullptr;
  QComboBox* FCbPriority = nullptr;
  QPushButton* FBtnAdd = nullptr;
  QPushButton* FBtnDelete = nullptr;
  QTableWidget* FGrid = nullptr;
  TsCellRange FSelection{0, 0, 0, 0};
  std::vector<std::string> FPickList;
};

}  // namespace celvane
