#pragma once
// The currency-symbol dialog: the texts the model takes for currency symbols
// when it reads numbers; OK registers the list in place of the old one.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace celvane {

class TCurrencyForm : public QDialog {
 public:
  explicit TCurrencyForm(QWidget* AParent = nullptr);

  // The selected entry; empty when none is.
  std::string GetCurrencySymbol() const;
  // Selects the entry equal to AValue, or none.
  void SetCurrencySymbol(const std::string& AValue);
  void BtnAddClick();
  void BtnDeleteClick();
  void BtnOKClick();

  QListWidget* CurrencyListbox() const { return FList; }
  QPushButton* BtnOK() const { return FBtnOK; }
  QPushButton* BtnCancel() const { return FBtnCancel; }
  QPushButton* BtnAdd() const { return FBtnAdd; }
  QPushButton* BtnDelete() const { return FBtnDelete; }

  // The question for a new symbol; an input box unless replaced (tests). False: cancelled.
  std::function<bool(const std::string& ACaption, const std::string& APrompt, std::string& AText)> InputText;

 private:
  QListWidget* FList = nullptr;
  QPushButton* FBtnOK = nullptr;
  QPushButton* FBtnCancel = nullptr;
  QPushButton* FBtnAdd = nullptr;
  QPushButton* FBtnDelete = nullptr;
};

}  // namespace celvane
