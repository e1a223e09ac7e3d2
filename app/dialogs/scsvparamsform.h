#pragma once
// The dialog of the CSV parameters that every later CSV read and write and
// the CSV clipboard format use.
#include <QDialog>
#include <string>

#include "app/dialogs/sCtrls.h"
#include "app/dialogs/sdatetimepage.h"
#include "model/dozTypes.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace celvane {

// The entry that means the workbook's own setting.
inline constexpr const char* rsLikeSpreadsheet = "like spreadsheet";

class TCSVParamsForm : public QDialog {
 public:
  explicit TCSVParamsForm(QWidget* AParent = nullptr);
  ~TCSVParamsForm() override;

  void SetParams(const TsCSVParams& AParams);
  // Fields the dialog does not show keep their values.
  void GetParams(TsCSVParams& AParams) const;
  // The sample of the date and time formats, for the control that changed or took the focus.
  void DateTimeFormatChange(QWidget* ASender);

  QTabWidget* PageControl() const { return FPageControl; }
  QComboBox* CbQuoteChar() const { return FCbQuoteChar; }
  QComboBox* CbDelimiter() const { return FCbDelimiter; }
  QComboBox* CbLineEnding() const { return FCbLineEnding; }
  QRadioButton* RgDetectContentType(int AItem) const { return FRgDetect[AItem]; }
  QComboBox* CbEncoding() const { return FCbEncoding; }
  QCheckBox* CbAutoDetectNumberFormat() const { return FCbAutoDetectNumberFormat; }
  QLineEdit* EdNumFormat() const { return FEdNumFormat; }
  QComboBox* CbDecimalSeparator() const { return FCbDecimalSeparator; }
  QComboBox* CbThousandSeparator() const { return FCbThousandSeparator; }
  QLineEdit* EdCurrencySymbol() const { return FEdCurrencySymbol; }
  QComboBox* CbLongDateFormat() const { return FDateTime.List(dtlLongDate); }
  QComboBox* CbShortDateFormat() const { return FDateTime.List(dtlShortDate); }
  QComboBox* CbDateSeparator() const { return FDateTime.List(dtlDateSeparator); }
  QComboBox* CbLongTimeFormat() const { return FDateTime.List(dtlLongTime); }
  QComboBox* CbShortTimeFormat() const { return FDateTime.List(dtlShortTime); }
  QComboBox* CbTimeSeparator() const { return FDateTime.List(dtlTimeSeparator); }
  // 0 long month names, 1 short month names, 2 long day names, 3 short day names.
  TMonthDayNamesEdit* NamesEdit(int AIndex) const { return FDateTime.Names[AIndex]; }
  QLabel* LblDateTimeSample() const { return FLblDateTimeSample; }
  QLineEdit* EdTRUE() const { return FEdTRUE; }
  QLineEdit* EdFALSE() const { return FEdFALSE; }
  QDialogButtonBox* ButtonPanel() const { return FButtons; }

 private:
  QWidget* CreateGeneralPage();
  QWidget* CreateNumbersPage();
  QWidget* CreateCurrencyPage();
  QWidget* CreateDateTimePage();
  QWidget* CreateBooleansPage();

  QTabWidget* FPageControl = nullptr;
  QComboBox* FCbQuoteChar = nullptr;
  QComboBox* FCbDelimiter = nullptr;
  QComboBox* FCbLineEnding = nullptr;
  QRadioButton* FRgDetect[2] = {};
  QComboBox* FCbEncoding = nullptr;
  QCheckBox* FCbAutoDetectNumberFormat = nullptr;
  QLineEdit* FEdNumFormat = nullptr;
  QComboBox* FCbDecimalSeparator = nullptr;
  QComboBox* FCbThousandSeparator = nullptr;
  QLineEdit* FEdCurrencySymbol = nullptr;
  QLabel* FLblDateTimeSample = nullptr;
  QLineEdit* FEdTRUE = nullptr;
  QLineEdit* FEdFALSE = nullptr;
  QDialogButtonBox* FButtons = nullptr;
  TDateTimePage FDateTime;
};

}  // namespace celvane
