#pragma once
// The dialog of the CSV parameters that every later CSV read and write and
// the CSV clipboard format use.
#include <QDialog>
#include <string>

#include "app/sCtrls.h"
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
  QComboBox* CbLongDateFormat() const { return FCbLongDateFormat; }
  QComboBox* CbShortDateFormat() const { return FCbShortDateFormat; }
  QComboBox* CbDateSeparator() const { return FCbDateSeparator; }
  QComboBox* CbLongTimeFormat() const { return FCbLongTimeFormat; }
  QComboBox* CbShortTimeFormat() const { return FCbShortTimeFormat; }
  QComboBox* CbTimeSeparator() const { return FCbTimeSeparator; }
  // 0 long month names, 1 short month names, 2 long day names, 3 short day names.
  TMonthDayNamesEdit* NamesEdit(int AIndex) const { return FNames[AIndex]; }
  QLabel* LblDateTimeSample() const { return FLblDateTimeSample; }
  QLineEdit* EdTRUE() const { return FEdTRUE; }
  QLineEdit* EdFALSE() const { return FEdFALSE; }
  QDialogButtonBox* ButtonPanel() const { return FButtons; }

 private:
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
  QComboBox* FCbLongDateFormat = nullptr;
  QComboBox* FCbShortDateFormat = nullptr;
  QComboBox* FCbDateSeparator = nullptr;
  QComboBox* FCbLongTimeFormat = nullptr;
  QComboBox* FCbShortTimeFormat = nullptr;
  QComboBox* FCbTimeSeparator = nullptr;
  TMonthDayNamesEdit* FNames[4] = {};
  QLabel* FLblDateTimeSample = nullptr;
  QLineEdit* FEdTRUE = nullptr;
  QLineEdit* FEdFALSE = nullptr;
  QDialogButtonBox* FButtons = nullptr;
  double FSampleMoment = 0;
  std::string FDateFormat;
  std::string FTimeFormat;
};

}  // namespace celvane
