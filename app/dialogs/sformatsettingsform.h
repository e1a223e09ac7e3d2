#pragma once
// The workbook's format-settings dialog: separators, currency, date and time
// formats and the month and day names; and the format settings the program
// keeps for new workbooks and the CSV dialog's samples.
#include <QDialog>
#include <functional>
#include <string>

#include "app/dialogs/sCtrls.h"
#include "app/dialogs/sdatetimepage.h"
#include "runtime/FormatSettings.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace celvane {

// Set at start to the system's settings with UTF-8 texts; replaced after every confirmed dialog.
TFormatSettings& SavedFormatSettings();

class TFormatSettingsForm : public QDialog {
 public:
  explicit TFormatSettingsForm(QWidget* AParent = nullptr);
  ~TFormatSettingsForm() override;

  void SetFormatSettings(const TFormatSettings& AValue);
  void GetFormatSettings(TFormatSettings& AValue) const;
  // False with the control to correct and the reason when the settings cannot be taken.
  bool ValidData(QWidget*& AControl, std::string& AMessage) const;
  void OKButtonClick();

  QTabWidget* PageControl() const { return FPageControl; }
  TFormatSeparatorCombo* DecimalSeparatorCombo() const { return FDecimalSeparator; }
  TFormatSeparatorCombo* ThousandSeparatorCombo() const { return FThousandSeparator; }
  TFormatSeparatorCombo* DateSeparatorCombo() const {
    return static_cast<TFormatSeparatorCombo*>(FDateTime.List(dtlDateSeparator));
  }
  TFormatSeparatorCombo* TimeSeparatorCombo() const {
    return static_cast<TFormatSeparatorCombo*>(FDateTime.List(dtlTimeSeparator));
  }
  QLineEdit* EdCurrencySymbol() const { return FEdCurrencySymbol; }
  QPushButton* BtnCurrency() const { return FBtnCurrency; }
  QSpinBox* EdCurrencyDecimals() const { return FEdCurrencyDecimals; }
  QComboBox* CbPosCurrencyFormat() const { return FCbPosCurrencyFormat; }
  QComboBox* CbNegCurrencyFormat() const { return FCbNegCurrencyFormat; }
  QComboBox* CbLongDateFormat() const { return FDateTime.List(dtlLongDate); }
  QComboBox* CbShortDateFormat() const { return FDateTime.List(dtlShortDate); }
  QComboBox* CbLongTimeFormat() const { return FDateTime.List(dtlLongTime); }
  QComboBox* CbShortTimeFormat() const { return FDateTime.List(dtlShortTime); }
  TMonthDayNamesEdit* LongMonthNames() const { return FDateTime.Names[0]; }
  TMonthDayNamesEdit* ShortMonthNames() const { return FDateTime.Names[1]; }
  TMonthDayNamesEdit* LongDayNames() const { return FDateTime.Names[2]; }
  TMonthDayNamesEdit* ShortDayNames() const { return FDateTime.Names[3]; }
  QLabel* LblDateTimeSample() const { return FLblDateTimeSample; }
  QDialogButtonBox* ButtonPanel() const { return FButtons; }

  // The refusal of settings that cannot be taken; an error box unless replaced (tests).
  std::function<void(const std::string& AMessage)> ShowError;
  // Shows the currency dialog of the "..." button.
  TModalRunner RunDialog = RunModal;
  // The currency dialog's question for a new symbol; its own input box while empty.
  std::function<bool(const std::string& ACaption, const std::string& APrompt, std::string& AText)> InputText;

  // The sample of the date and time formats, for the control that changed or took the focus.
  void DateTimeFormatChange(QWidget* ASender);

 private:
  void EdCurrencySymbolChange();
  void BtnCurrencyClick();
  void UpdateSampleVisibility();

  QTabWidget* FPageControl = nullptr;
  TFormatSeparatorCombo* FDecimalSeparator = nullptr;
  TFormatSeparatorCombo* FThousandSeparator = nullptr;
  QLineEdit* FEdCurrencySymbol = nullptr;
  QPushButton* FBtnCurrency = nullptr;
  QSpinBox* FEdCurrencyDecimals = nullptr;
  QComboBox* FCbPosCurrencyFormat = nullptr;
  QComboBox* FCbNegCurrencyFormat = nullptr;
  QLabel* FLblDateTimeSample = nullptr;
  QDialogButtonBox* FButtons = nullptr;
  TDateTimePage FDateTime;
};

}  // namespace celvane
