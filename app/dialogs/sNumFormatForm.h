#pragma once
// The number-format dialog: categories, their formats drawn as samples,
// decimals, thousand separator, red negatives and the currency symbol, a live
// sample and the format string, which the user may add to the list or remove.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/sCtrls.h"
#include "runtime/Variant.h"

class QCheckBox;
class QComboBox;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QWidget;

namespace celvane {

class TsNumFormatParams;
class TsWorkbook;
struct TFormatSettings;

enum TNumFormatCategory : int32_t {
  nfcNumber,
  nfcPercent,
  nfcScientific,
  nfcFraction,
  nfcCurrency,
  nfcDate,
  nfcTime,
  nfcText
};
inline constexpr int32_t NumFormatCategoryCount = 8;

// One entry of the format list: tag category + 1 for a built-in entry, category + 1000 for one the
// user added.
struct TNumFormatEntry {
  std::string FormatString;
  int32_t Tag = 0;
  int32_t Category() const { return Tag >= 1000 ? Tag - 1000 : Tag - 1; }
  bool UserEntry() const { return Tag >= 1000; }
};

// The list every dialog shares for the program's run: the built-in entries, then the user's.
std::vector<TNumFormatEntry>& NumFormats();
// The built-in entries made anew for ASettings (deleted ones come back); the user's entries stay after them.
void InitBuiltinNumFormats(const TFormatSettings& ASettings);

class TNumFormatForm : public QDialog {
 public:
  explicit TNumFormatForm(QWidget* AParent = nullptr);
  ~TNumFormatForm() override;

  // A null sample shows 1.25 and "test"; a text is the text format's sample, a number the others'.
  void SetData(const std::string& AFormatString, TsWorkbook* AWorkbook, const TVariant& ASample);
  std::string GetNumFormatStr() const;

  // -1 while none is shown.
  int32_t Category() const;
  void LbCategoryClick(int32_t ACategory);
  // The shown formats: their sample texts, and the item selected (-1 none).
  std::vector<std::string> FormatItems() const;
  int32_t FormatIndex() const;
  void LbFormatClick(int32_t AItem);
  // The entry of NumFormats behind item AItem; -1 outside the list.
  int32_t EntryOfItem(int32_t AItem) const;
  bool ItemIsRed(int32_t AItem) const;

  // The edit's text, as typed: the controls follow it.
  void SetFormatString(const std::string& AText);
  void SetDecimals(int32_t ADecimals);
  void SetThousandSep(bool AChecked);
  void SetNegativeRed(bool AChecked);
  void CbCurrSymbolSelect(const std::string& ASymbol);
  // "...": the currency-symbol dialog; on OK the list is read again and the symbol chosen there is
  // selected and applied, on Cancel nothing changes.
  void BtnAddCurrSymbolClick();
  void BtnAddFormatClick();
  void BtnDeleteFormatClick();

  std::string SampleText() const;
  bool SampleIsRed() const;
  std::string CurrencySymbol() const;
  QSpinBox* EdDecimals() const { return FEdDecimals; }
  QCheckBox* CbThousandSep() const { return FCbThousandSep; }
  QCheckBox* CbNegRed() const { return FCbNegRed; }
  QGroupBox* GbOptions() const { return FGbOptions; }
  QWidget* CurrSymbolPanel() const { return FCurrSymbolPanel; }
  QPushButton* BtnAddFormat() const { return FBtnAddFormat; }
  QLineEdit* EdNumFormatStr() const { return FEdNumFormatStr; }
  QPushButton* BtnAddCurrSymbol() const { return FBtnAddCurrSymbol; }

  // Shows the dialogs this one opens (the currency symbols).
  TModalRunner RunDialog = RunModal;
  // The currency dialog's question for a new symbol; its own input box while empty.
  std::function<bool(const std::string& ACaption, const std::string& APrompt, std::string& AText)> InputText;

 private:
  void CreateCurrencyPanel(const QFont& ABold);
  void CreateOptionsGroup();
  QWidget* CreateSampleGroup();
  QWidget* CreateFormatStringGroup();
  void ConnectControls();
  const TFormatSettings& Settings() const;
  std::unique_ptr<TsNumFormatParams> Parse(const std::string& AText) const;
  void ShowCategory(int32_t ACategory);
  void SelectItem(int32_t AItem);
  void ShowParams(const TsNumFormatParams& AParams, bool ARewriteEdit);
  void RenewSample();
  void ApplyCurrencySymbol(const std::string& ASymbol);
  void FillCurrencySymbols();
  void EdNumFormatStrChange();
  void OptionChanged(bool AThousands);
  int32_t FindFormatIndex(int32_t ACategory, const std::string& AText) const;
  // The entry of NumFormats whose sections equal AParams'; -1 when none.
  int32_t FindEntryByMeaning(const TsNumFormatParams& AParams) const;
  std::string ItemText(const TNumFormatEntry& AEntry) const;

  TsWorkbook* FWorkbook = nullptr;
  double FSampleValue = 1.25;
  std::string FSampleText = "test";
  std::array<double, NumFormatCategoryCount> FCategorySamples{};
  std::string FListFormatString;
  int32_t FLockCount = 0;
  bool FSampleRed = false;

  QListWidget* FLbCategory = nullptr;
  QListWidget* FLbFormat = nullptr;
  QWidget* FCurrSymbolPanel = nullptr;
  QComboBox* FCbCurrSymbol = nullptr;
  QPushButton* FBtnAddCurrSymbol = nullptr;
  QGroupBox* FGbOptions = nullptr;
  QSpinBox* FEdDecimals = nullptr;
  QCheckBox* FCbThousandSep = nullptr;
  QCheckBox* FCbNegRed = nullptr;
  QLabel* FSample = nullptr;
  QLineEdit* FEdNumFormatStr = nullptr;
  QPushButton* FBtnAddFormat = nullptr;
  QPushButton* FBtnDeleteFormat = nullptr;
};

}  // namespace celvane
