/*
 * Lets the user pick, edit, add and remove number formats by category while a live sample shows
 * the result. The formats live in one list behind NumFormats(), shared by all instances of the
 * dialog; SetData rebuilds its built-in part from the workbook's settings and then looks for the
 * cell's format in it. The text in the format edit is the dialog's real state: GetNumFormatStr
 * returns it, RenewSample draws from it, and the option controls parse it, change the parameters
 * and write it back. List items hold indexes into the shared list, so a change to that list's
 * length must be followed by ShowCategory. SetData has to run before the dialog is used, since it
 * supplies the workbook, the sample and the entries.
 */
#include "app/dialogs/sNumFormatForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "app/dialogs/scurrencyform.h"
#include "model/dozCurrency.h"
#include "model/numformat/dozNumFormat.h"
#include "model/roDadovedirad.h"
#include "runtime/CounterScope.h"
#include "runtime/DateTime.h"
#include "runtime/StrUtils.h"
#include "runtime/StringList.h"

namespace celvane {

namespace {

// The colour "[red]" gives a section.
constexpr TsColor RedSectionColor = 0x0000FF;

// The position of a name is its category's number: the rows of the category list are filled from
// here, and Category() returns the row as the category.
constexpr std::array<const char*, NumFormatCategoryCount> CategoryNames = {
    "Number", "Percent", "Scientific", "Fraction", "Currency", "Date", "Time", "Text"};

// Judges by the first section alone, and the order of the tests decides when several kinds are
// set: a format with both a date and a time, such as "dd. mmm. hh:nn", counts as a date. No
// sections, which is what Parse gives for text it can't read, means Number.
TNumFormatCategory CategoryOfParams(const TsNumFormatParams& AParams) {
  if (AParams.Sections.empty()) return nfcNumber;
  const TsNumSectionFlags kind = AParams.Sections[0].Kind;
  if (kind.Contains(nsfPercent)) return nfcPercent;
  if (kind.Contains(nsfExponent)) return nfcScientific;
  if (kind.Contains(nsfCurrency)) return nfcCurrency;
  if (kind.Contains(nsfFraction)) return nfcFraction;
  if (kind.Contains(nsfDate)) return nfcDate;
  if (kind.Contains(nsfTime)) return nfcTime;
  if (kind.Contains(nsfText)) return nfcText;
  return nfcNumber;
}

// The second section is the one for negative values. "#,##0 [$$];[red]-#,##0 [$$]" is therefore
// negative-red, while "0", with its single section, is not, and another colour in the second
// section doesn't count either.
bool NegativeRed(const TsNumFormatParams& AParams) {
  return AParams.Sections.size() > 1 && AParams.Sections[1].Kind.Contains(nsfColor) &&
         AParams.Sections[1].Color == RedSectionColor;
}

// Searches all categories and returns the index of the first match in NumFormats(), or -1. That
// index is a position in the whole list, not a row of the format list box; FindFormatIndex gives
// the row.
int32_t FindEntry(const std::string& AText) {
  const std::vector<TNumFormatEntry>& list = NumFormats();
  for (size_t i = 0; i < list.size(); ++i)
    if (SameText(list[i].FormatString, AText)) return int32_t(i);
  return -1;
}

// Built-in entries store their category plus 1, where BtnAddFormatClick stores it plus 1000. A
// text already in the list is skipped, which matters for the formats built from the settings: a
// short and a long date format that are equal give one entry instead of two.
void AddBuiltinNumFormat(const std::string& AText, int32_t ACategory) {
  if (FindEntry(AText) < 0) NumFormats().push_back({AText, ACategory + 1});
}

}  // namespace

// The list is created on first use and lasts until the program ends, so formats the user adds are
// still there when the dialog is opened again. Adding or erasing entries can move the others, so
// don't hold a reference to an entry across such a change.
std::vector<TNumFormatEntry>& NumFormats() {
  static std::vector<TNumFormatEntry> list;
  return list;
}

// Rebuilds the built-in entries for the given settings and keeps the user's own. It runs on each
// SetData, so a built-in format removed in the dialog is back the next time, and the currency
// entries start again with the "$" symbol until ApplyCurrencySymbol rewrites them.
void InitBuiltinNumFormats(const TFormatSettings& ASettings) {
  // The user's entries are copied out before the list is cleared and moved back in behind the
  // built-in ones, so in each category they come last.
  std::vector<TNumFormatEntry> user;
  for (const TNumFormatEntry& entry : NumFormats())
    if (entry.UserEntry()) user.push_back(entry);
  NumFormats().clear();
  for (const char* s : {"General", "0", "0.0", "0.00", "0.000", "#,##0", "#,##0.0", "#,##0.00", "#,##0.000"})
    AddBuiltinNumFormat(s, nfcNumber);
  for (const char* s : {"0%", "0.0%", "0.00%", "0.000%"}) AddBuiltinNumFormat(s, nfcPercent);
  // Gives 2 * 4 * 3 = 24 formats, from "0E+0" to "0.000E-000"; all the "E+" ones come before the
  // "E-" ones because the sign is the outer loop.
  for (const char* sign : {"E+", "E-"})
    for (const char* mantissa : {"0", "0.0", "0.00", "0.000"})
      for (const char* exponent : {"0", "00", "000"})
        AddBuiltinNumFormat(std::string(mantissa) + sign + exponent, nfcScientific);
  for (const char* s : {"# ?/?", "# ?\?/?\?", "# ?\?\?/?\?\?", "# ?/2", "# ?/4", "# ?/8", "# ?/16", "# ?/32",
                        "?/?", "?/?\?", "?/?\?\?", "?/2", "?/4", "?/8", "?/16", "?/32"})
    AddBuiltinNumFormat(s, nfcFraction);
  // "[$$]" is a currency part holding the symbol "$". It marks where ApplyCurrencySymbol later
  // puts the chosen symbol, before or after the number.
  for (const char* s :
       {"#,##0 [$$];-#,##0 [$$]", "#,##0.00 [$$];-#,##0.00 [$$]", "#,##0 [$$];(#,##0) [$$]",
        "#,##0.00 [$$];(#,##0.00) [$$]", "#,##0 [$$];[red]-#,##0 [$$]", "#,##0.00 [$$];[red]-#,##0.00 [$$]",
        "#,##0 [$$];[red](#,##0) [$$]", "[$$] #,##0;[$$] -#,##0", "[$$] #,##0.00;[$$] -#,##0.00",
        "[$$] #,##0;[$$] (#,##0)", "[$$] #,##0.00;[$$] (#,##0.00)", "[$$] #,##0;[red][$$] -#,##0",
        "[$$] #,##0.00;[red][$$] -#,##0.00", "[$$] #,##0;[red][$$] (#,##0)"})
    AddBuiltinNumFormat(s, nfcCurrency);
  const std::string& longDate = ASettings.LongDateFormat;
  const std::string& shortDate = ASettings.ShortDateFormat;
  const std::string& shortTime = ASettings.ShortTimeFormat;
  // The order of the calls is the order of the items in the Date list: forms with a weekday first,
  // then the same four without it, then the fixed day, month and year patterns.
  for (const char* day : {"dddd, ", "ddd., "}) {
    AddBuiltinNumFormat(day + longDate + " " + shortTime, nfcDate);
    AddBuiltinNumFormat(day + shortDate + " " + shortTime, nfcDate);
    AddBuiltinNumFormat(day + longDate, nfcDate);
    AddBuiltinNumFormat(day + shortDate, nfcDate);
  }
  AddBuiltinNumFormat(longDate + " " + shortTime, nfcDate);
  AddBuiltinNumFormat(shortDate + " " + shortTime, nfcDate);
  AddBuiltinNumFormat(longDate, nfcDate);
  AddBuiltinNumFormat(shortDate, nfcDate);
  for (const char* s : {"dd. mmmm", "dd. mmm.", "d. mmmm", "d. mmm.", "mmmm dd", "mmmm d", "mmm. dd",
                        "mmm. d", "mmmm yyyy", "mmm. yy", "yyyy-mmm", "yy-mmm"})
    AddBuiltinNumFormat(s, nfcDate);
  AddBuiltinNumFormat(ASettings.LongTimeFormat, nfcTime);
  AddBuiltinNumFormat(shortTime, nfcTime);
  AddBuiltinNumFormat(AddAMPM(ASettings.LongTimeFormat, ASettings), nfcTime);
  AddBuiltinNumFormat(AddAMPM(shortTime, ASettings), nfcTime);
  for (const char* s : {"nn:ss", "nn:ss.0", "nn:ss.00", "nn:ss.000", "[h]:nn", "[h]:nn:ss"})
    AddBuiltinNumFormat(s, nfcTime);
  AddBuiltinNumFormat("@", nfcText);
  for (TNumFormatEntry& entry : user) NumFormats().push_back(std::move(entry));
}

TNumFormatForm::TNumFormatForm(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle("Number format");
  resize(559, 394);
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  DecodeDate(Date(), year, month, day);
  // One sample for each category, in the order of CategoryNames; ItemText indexes this array by
  // category. The number samples are negative so that the items show how a format writes negative
  // values. The time is 9:00:02.235 as a fraction of a day, with milliseconds for "nn:ss.000". The
  // text entry is not a number because ItemText returns a fixed word for text formats before it
  // would need one.
  FCategorySamples = {-1234.123456,
                      -0.123456789,
                      -1234.5678,
                      -1234.0,
                      -1234.56789,
                      EncodeDate(year, 1, 1),
                      (9 * 3600 + 2.235) / 86400.0,
                      std::nan("")};

  QFont bold = font();
  bold.setBold(true);
  auto* categoryLabel = new QLabel("Category", this);
  categoryLabel->setFont(bold);
  FLbCategory = new QListWidget(this);
  for (const char* name : CategoryNames) FLbCategory->addItem(name);
  FLbCategory->setMaximumWidth(140);
  auto* formatLabel = new QLabel("Format", this);
  formatLabel->setFont(bold);
  FLbFormat = new QListWidget(this);
  FLbFormat->setUniformItemSizes(true);

  CreateCurrencyPanel(bold);
  CreateOptionsGroup();
  QWidget* sampleGroup = CreateSampleGroup();
  QWidget* formatGroup = CreateFormatStringGroup();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setToolTip("Accept changes and close");
  buttons->button(QDialogButtonBox::Cancel)->setToolTip("Discard changes and close");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* left = new QVBoxLayout;
  left->addWidget(categoryLabel);
  left->addWidget(FLbCategory, 1);
  auto* middle = new QVBoxLayout;
  middle->addWidget(formatLabel);
  middle->addWidget(FLbFormat, 1);
  middle->addWidget(FCurrSymbolPanel);
  auto* right = new QVBoxLayout;
  right->addWidget(FGbOptions);
  right->addWidget(sampleGroup);
  right->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(middle, 2);
  top->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(formatGroup);
  layout->addWidget(buttons);

  // Comes after all the Create calls because it connects the controls they make. Filling the
  // currency box afterwards sets nothing off, as that box is connected through activated, which
  // only the user's choice emits.
  ConnectControls();
  FillCurrencySymbols();
}

// The currency symbols' box under the formats, shown for the currency category alone.
void TNumFormatForm::CreateCurrencyPanel(const QFont& ABold) {
  FCurrSymbolPanel = new QWidget(this);
  auto* currLayout = new QHBoxLayout(FCurrSymbolPanel);
  currLayout->setContentsMargins(0, 0, 0, 0);
  auto* currLabel = new QLabel("Currency string", FCurrSymbolPanel);
  currLabel->setFont(ABold);
  FCbCurrSymbol = new QComboBox(FCurrSymbolPanel);
  FCbCurrSymbol->setToolTip("List of registered currency symbols");
  FBtnAddCurrSymbol = new QPushButton("...", FCurrSymbolPanel);
  FBtnAddCurrSymbol->setToolTip("Add new currency symbol");
  FBtnAddCurrSymbol->setFixedWidth(32);
  currLayout->addWidget(currLabel);
  currLayout->addWidget(FCbCurrSymbol, 1);
  currLayout->addWidget(FBtnAddCurrSymbol);
  FCurrSymbolPanel->hide();
}

void TNumFormatForm::CreateOptionsGroup() {
  FGbOptions = new QGroupBox("Options", this);
  auto* optionLayout = new QGridLayout(FGbOptions);
  FEdDecimals = new QSpinBox(FGbOptions);
  // The range also bounds what SetDecimals can reach, so its cast to uint8_t loses nothing.
  FEdDecimals->setRange(0, 16);
  auto* decimalsLabel = new QLabel("Decimal places", FGbOptions);
  decimalsLabel->setBuddy(FEdDecimals);
  FCbThousandSep = new QCheckBox("Thousand separator", FGbOptions);
  FCbNegRed = new QCheckBox("Negative in red", FGbOptions);
  optionLayout->addWidget(decimalsLabel, 0, 0);
  optionLayout->addWidget(FEdDecimals, 0, 1);
  optionLayout->addWidget(FCbThousandSep, 1, 0, 1, 2);
  optionLayout->addWidget(FCbNegRed, 2, 0, 1, 2);
}

QWidget* TNumFormatForm::CreateSampleGroup() {
  auto* sampleGroup = new QGroupBox("Sample", this);
  auto* sampleLayout = new QVBoxLayout(sampleGroup);
  FSample = new QLabel(sampleGroup);
  FSample->setAlignment(Qt::AlignCenter);
  FSample->setMinimumHeight(32);
  // Without this the label would guess the format and could render a sample that looks like markup
  // as rich text.
  FSample->setTextFormat(Qt::PlainText);
  sampleLayout->addWidget(FSample);
  return sampleGroup;
}

// The format's code with the buttons that add it to the list and remove it.
QWidget* TNumFormatForm::CreateFormatStringGroup() {
  auto* formatGroup = new QGroupBox("Format string", this);
  auto* formatLayout = new QHBoxLayout(formatGroup);
  FEdNumFormatStr = new QLineEdit(formatGroup);
  FEdNumFormatStr->setToolTip("Number format string");
  FBtnAddFormat = new QPushButton("+", formatGroup);
  FBtnAddFormat->setToolTip("Add this format string to list");
  FBtnDeleteFormat = new QPushButton("-", formatGroup);
  FBtnDeleteFormat->setToolTip("Remove this format string from list");
  for (QPushButton* button : {FBtnAddFormat, FBtnDeleteFormat}) button->setFixedWidth(32);
  formatLayout->addWidget(FEdNumFormatStr, 1);
  formatLayout->addWidget(FBtnAddFormat);
  formatLayout->addWidget(FBtnDeleteFormat);
  return formatGroup;
}

// Apart from the spin box's valueChanged, and editingFinished on Return or loss of focus, these
// signals come from the user's actions alone: textEdited, clicked, activated and itemClicked are
// not emitted by setText, setChecked, setCurrentIndex or setCurrentRow. Code can therefore update
// those controls freely, while setting the spin box needs FLockCount.
void TNumFormatForm::ConnectControls() {
  connect(FLbCategory, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* AItem) { LbCategoryClick(FLbCategory->row(AItem)); });
  connect(FLbFormat, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* AItem) { LbFormatClick(FLbFormat->row(AItem)); });
  connect(FEdNumFormatStr, &QLineEdit::textEdited, this, [this] { EdNumFormatStrChange(); });
  // The typed text becomes its normalised form once the user leaves the edit, not while typing.
  connect(FEdNumFormatStr, &QLineEdit::editingFinished, this,
          [this] { ShowParams(*Parse(FEdNumFormatStr->text().toStdString()), true); });
  connect(FEdDecimals, &QSpinBox::valueChanged, this, [this](int AValue) { SetDecimals(AValue); });
  connect(FCbThousandSep, &QCheckBox::clicked, this, [this] { OptionChanged(true); });
  connect(FCbNegRed, &QCheckBox::clicked, this, [this] { OptionChanged(false); });
  connect(FCbCurrSymbol, &QComboBox::activated, this,
          [this] { CbCurrSymbolSelect(FCbCurrSymbol->currentText().toStdString()); });
  connect(FBtnAddFormat, &QPushButton::clicked, this, [this] { BtnAddFormatClick(); });
  connect(FBtnDeleteFormat, &QPushButton::clicked, this, [this] { BtnDeleteFormatClick(); });
  connect(FBtnAddCurrSymbol, &QPushButton::clicked, this, [this] { BtnAddCurrSymbolClick(); });
}

// The current symbol is read first because FillCurrencySymbols clears the box. After a cancel the
// box and the entries stay as they were.
void TNumFormatForm::BtnAddCurrSymbolClick() {
  const std::string current = CurrencySymbol();
  TCurrencyForm dialog(this);
  if (InputText) dialog.InputText = InputText;
  dialog.SetCurrencySymbol(current);
  if (!RunDialog(dialog)) return;
  const std::string chosen = dialog.GetCurrencySymbol();
  FillCurrencySymbols();
  // The old symbol may have been deleted there: then the first one stands.
  const QString symbol = QString::fromStdString(chosen.empty() ? current : chosen);
  const int32_t index = FCbCurrSymbol->findText(symbol);
  FCbCurrSymbol->setCurrentIndex(index >= 0 ? index : 0);
  // Reads the symbol back from the box instead of using the chosen one, as the selection may have
  // fallen back to the first item.
  CbCurrSymbolSelect(CurrencySymbol());
}

TNumFormatForm::~TNumFormatForm() = default;

// The workbook is kept as a bare pointer and asked again on each call, so it must outlive the use
// of the dialog. Before SetData, or with a null workbook, the default settings apply.
const TFormatSettings& TNumFormatForm::Settings() const {
  return FWorkbook ? FWorkbook->FormatSettings() : DefaultFormatSettings();
}

// The result is never null: text that gives no parameters yields an empty set without sections.
// Callers dereference it at once, but have to check Sections before taking the first one.
std::unique_ptr<TsNumFormatParams> TNumFormatForm::Parse(const std::string& AText) const {
  std::unique_ptr<TsNumFormatParams> params = CreateNumFormatParams(AText, Settings());
  return params ? std::move(params) : std::make_unique<TsNumFormatParams>();
}

// Refilling loses the selection and leaves the first symbol current, so a caller that wants
// another one selects it afterwards.
void TNumFormatForm::FillCurrencySymbols() {
  TStringList symbols;
  GetRegisteredCurrencies(symbols);
  FCbCurrSymbol->clear();
  for (int32_t i = 0; i < symbols.Count(); ++i) FCbCurrSymbol->addItem(QString::fromStdString(symbols[i]));
}

std::string TNumFormatForm::CurrencySymbol() const {
  return FCbCurrSymbol->currentText().toStdString();
}

void TNumFormatForm::SetData(const std::string& AFormatString, TsWorkbook* AWorkbook,
                             const TVariant& ASample) {
  // Has to come first: Settings(), and through it Parse and the built-in date and time formats,
  // depend on the workbook.
  FWorkbook = AWorkbook;
  std::string currency = Settings().CurrencyString;
  // An empty or "?" currency string is no usable symbol, so the default settings' one takes its
  // place. If the box doesn't have the result yet, it is registered and appended, so that there is
  // an index to select.
  if (currency.empty() || currency == "?") currency = DefaultFormatSettings().CurrencyString;
  int32_t index = FCbCurrSymbol->findText(QString::fromStdString(currency));
  if (index < 0) {
    RegisterCurrency(currency);
    FCbCurrSymbol->addItem(QString::fromStdString(currency));
    index = FCbCurrSymbol->count() - 1;
  }
  FCbCurrSymbol->setCurrentIndex(index);

  // Without a sample value both stand-by samples are set. Otherwise only the matching one changes:
  // a string replaces the text and leaves the number alone, and a number does the reverse, with
  // 1.25 in place of a NaN.
  if (ASample.IsNull() || ASample.IsEmpty()) {
    FSampleValue = 1.25;
    FSampleText = "test";
  } else if (ASample.IsString()) {
    FSampleText = ASample.AsString();
  } else {
    FSampleValue = std::isnan(ASample.AsDouble()) ? 1.25 : ASample.AsDouble();
  }
  InitBuiltinNumFormats(Settings());

  const std::string text = AFormatString.empty() ? "General" : AFormatString;
  const std::unique_ptr<TsNumFormatParams> params = Parse(text);
  // A format written otherwise than the list writes it ("dddd"," mmmm" for "dddd, mmmm") is found by
  // what it means.
  int32_t entry = FindEntry(text);
  if (entry < 0) entry = FindEntryByMeaning(*params);
  if (entry < 0) {
    // In no entry: the cell's own string stands in the edit, with its category and sample.
    ShowCategory(CategoryOfParams(*params));
    // The edit must be filled before ShowParams, which is told here not to rewrite it and whose
    // sample is drawn from the edit's text. This keeps the cell's format exactly as written.
    FEdNumFormatStr->setText(QString::fromStdString(text));
    ShowParams(*params, false);
    return;
  }
  const TNumFormatEntry& found = NumFormats()[size_t(entry)];
  const std::string listText = found.FormatString;
  ShowCategory(found.Category());
  SelectItem(FindFormatIndex(found.Category(), listText));
  ShowParams(*Parse(listText), true);
  ApplyCurrencySymbol(CurrencySymbol());
}

// Parses every entry up to the first whose sections equal the given ones, so it is much slower
// than FindEntry and is used only when that finds nothing.
int32_t TNumFormatForm::FindEntryByMeaning(const TsNumFormatParams& AParams) const {
  const std::vector<TNumFormatEntry>& list = NumFormats();
  for (size_t i = 0; i < list.size(); ++i)
    if (Parse(list[i].FormatString)->SectionsEqual(AParams.Sections)) return int32_t(i);
  return -1;
}

std::string TNumFormatForm::GetNumFormatStr() const {
  return FEdNumFormatStr->text().toStdString();
}

int32_t TNumFormatForm::Category() const {
  return FLbCategory->currentRow();
}

// Counts the entries of the category up to the text, in the order in which ShowCategory lists
// them, so the result is a row. "0.00%" is the third Percent entry: count reaches 3 and the row is
// 2. A text not in the category gives its last row, and an empty category gives -1.
int32_t TNumFormatForm::FindFormatIndex(int32_t ACategory, const std::string& AText) const {
  int32_t count = 0;
  for (const TNumFormatEntry& entry : NumFormats()) {
    if (entry.Category() != ACategory) continue;
    ++count;
    if (SameText(entry.FormatString, AText)) break;
  }
  return count - 1;
}

// An item shows the category's sample written in the entry's format, not the format string.
std::string TNumFormatForm::ItemText(const TNumFormatEntry& AEntry) const {
  const std::unique_ptr<TsNumFormatParams> params = Parse(AEntry.FormatString);
  if (IsTextParams(params.get())) return "abc";
  const int32_t category = AEntry.Category();
  double sample = FCategorySamples[size_t(category)];
  // Adds a day for interval formats, so that "[h]:nn" shows hours beyond 24: 9 o'clock becomes 33
  // hours.
  if (IsTimeIntervalParams(params.get())) sample += 1;
  if (category == nfcFraction && !params->Sections.empty()) {
    const TsNumFormatSection& section = params->Sections[0];
    // Picks a fraction that needs all the digits of the denominator: with FracDenominator 1 it is
    // 1/7, with 2 it is 1/97, with 3 it is 1/997. With an integer part the sample is -(1234 +
    // 1/97) for two digits; without one it is the bare 1/97, which stays below 1.
    const double v = 1.0 / (std::pow(10.0, section.FracDenominator) - 3);
    sample = section.FracInt > 0 ? -(1234 + v) : v;
  }
  const std::string text = ConvertFloatToStr(sample, params.get(), Settings());
  return text.empty() ? "General" : text;
}

// Rebuilds the format list from the shared entries. Clearing it drops the selected row, so callers
// that want to keep the row save it before and set it again after.
void TNumFormatForm::ShowCategory(int32_t ACategory) {
  FLbCategory->setCurrentRow(ACategory);
  FLbFormat->clear();
  const std::vector<TNumFormatEntry>& list = NumFormats();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].Category() != ACategory) continue;
    auto* item = new QListWidgetItem(QString::fromStdString(ItemText(list[i])));
    // The index into NumFormats() links the item to its entry, since rows count only one category.
    // It goes stale once an entry before it is erased.
    item->setData(Qt::UserRole, int(i));
    if (NegativeRed(*Parse(list[i].FormatString))) item->setForeground(Qt::red);
    FLbFormat->addItem(item);
  }
  FCurrSymbolPanel->setVisible(ACategory == nfcCurrency);
  FGbOptions->setVisible(ACategory != nfcDate && ACategory != nfcTime);
}

// Only the list changes here; the edit and the sample keep the previous format until an item is
// picked.
void TNumFormatForm::LbCategoryClick(int32_t ACategory) {
  if (ACategory < 0 || ACategory >= NumFormatCategoryCount) return;
  ShowCategory(ACategory);
}

std::vector<std::string> TNumFormatForm::FormatItems() const {
  std::vector<std::string> items;
  for (int32_t i = 0; i < FLbFormat->count(); ++i) items.push_back(FLbFormat->item(i)->text().toStdString());
  return items;
}

int32_t TNumFormatForm::FormatIndex() const {
  return FLbFormat->currentRow();
}

// Returns -1 for a row outside the list, including the -1 that stands for no selection.
int32_t TNumFormatForm::EntryOfItem(int32_t AItem) const {
  if (AItem < 0 || AItem >= FLbFormat->count()) return -1;
  return FLbFormat->item(AItem)->data(Qt::UserRole).toInt();
}

bool TNumFormatForm::ItemIsRed(int32_t AItem) const {
  return AItem >= 0 && AItem < FLbFormat->count() && FLbFormat->item(AItem)->foreground().color() == Qt::red;
}

void TNumFormatForm::SelectItem(int32_t AItem) {
  if (Category() < 0) return;
  FLbFormat->setCurrentRow(AItem);
  const int32_t entry = EntryOfItem(AItem);
  if (entry < 0) return;
  // Set before ShowParams, whose RenewSample compares the edit with it to enable the add button.
  FListFormatString = NumFormats()[size_t(entry)].FormatString;
  ShowParams(*Parse(FListFormatString), true);
}

void TNumFormatForm::LbFormatClick(int32_t AItem) {
  SelectItem(AItem);
}

// Brings the controls and the sample in line with the parameters. With ARewriteEdit the edit gets
// their normalised string; without it the edit must already hold the matching text, because
// RenewSample parses the edit and not AParams.
void TNumFormatForm::ShowParams(const TsNumFormatParams& AParams, bool ARewriteEdit) {
  if (ARewriteEdit) FEdNumFormatStr->setText(QString::fromStdString(AParams.GetNumFormatStr()));
  if (IsDateTimeParams(&AParams)) {
    FGbOptions->hide();
  } else {
    FGbOptions->show();
    const TsNumFormatSection first = AParams.Sections.empty() ? TsNumFormatSection{} : AParams.Sections[0];
    {
      // setValue emits valueChanged, which calls SetDecimals. Without the lock that would parse
      // the edit, force the first section's decimals on it and overwrite what the user is typing.
      const TCounterScope lock(FLockCount);
      FEdDecimals->setValue(first.Decimals);
      FCbNegRed->setChecked(NegativeRed(AParams));
      FCbThousandSep->setChecked(first.Kind.Contains(nsfThousands));
    }
    // The box follows the symbol in the format. One it doesn't have, as in a format from another
    // file, is registered and appended first.
    if (first.Kind.Contains(nsfCurrency) && !first.CurrencySymbol.empty()) {
      const QString symbol = QString::fromStdString(first.CurrencySymbol);
      int32_t index = FCbCurrSymbol->findText(symbol);
      if (index < 0) {
        RegisterCurrency(first.CurrencySymbol);
        FCbCurrSymbol->addItem(symbol);
        index = FCbCurrSymbol->count() - 1;
      }
      FCbCurrSymbol->setCurrentIndex(index);
    }
  }
  RenewSample();
}

void TNumFormatForm::RenewSample() {
  const std::unique_ptr<TsNumFormatParams> params = Parse(GetNumFormatStr());
  // Red needs both a negative sample and a red negative section, so the stand-by sample 1.25 is
  // not shown in red.
  FSampleRed = FSampleValue < 0 && NegativeRed(*params);
  const QColor ink = FSampleRed ? QColor(Qt::red) : palette().color(QPalette::WindowText);
  FSample->setStyleSheet(QString("background-color: white; color: %1;").arg(ink.name()));
  const std::string text = IsTextParams(params.get())
                               ? ApplyTextFormat(FSampleText, params.get())
                               : ConvertFloatToStr(FSampleValue, params.get(), Settings());
  FSample->setText(QString::fromStdString(text));
  // There is nothing to add while the edit still equals the entry last picked from the list; the
  // comparison is exact, including case.
  FBtnAddFormat->setEnabled(GetNumFormatStr() != FListFormatString);
}

std::string TNumFormatForm::SampleText() const {
  return FSample->text().toStdString();
}
bool TNumFormatForm::SampleIsRed() const {
  return FSampleRed;
}

// Runs on each keystroke, so the edit is not rewritten: setText would replace half-typed text and
// move the cursor to the end.
void TNumFormatForm::EdNumFormatStrChange() {
  ShowParams(*Parse(GetNumFormatStr()), false);
}

// setText doesn't emit textEdited, hence the direct call.
void TNumFormatForm::SetFormatString(const std::string& AText) {
  FEdNumFormatStr->setText(QString::fromStdString(AText));
  EdNumFormatStrChange();
}

// Works in two passes when the value is new. With the box at 2, SetDecimals(3) sets the box, whose
// signal calls this again with 3; that inner call finds them equal and rewrites the format, and
// the outer one returns. A value above 16 is clamped by the box, so the inner call gets 16.
void TNumFormatForm::SetDecimals(int32_t ADecimals) {
  if (FEdDecimals->value() != ADecimals) {
    FEdDecimals->setValue(ADecimals);  // comes back here through the spin box's signal
    return;
  }
  if (FLockCount > 0) return;
  std::unique_ptr<TsNumFormatParams> params = Parse(GetNumFormatStr());
  params->SetDecimals(uint8_t(ADecimals));
  FEdNumFormatStr->setText(QString::fromStdString(params->GetNumFormatStr()));
  RenewSample();
}

// Applies the one check box named by the flag to the parsed format. An empty edit is treated as
// "General", so there is a format to change.
void TNumFormatForm::OptionChanged(bool AThousands) {
  if (FLockCount > 0) return;
  const std::string current = GetNumFormatStr();
  std::unique_ptr<TsNumFormatParams> params = Parse(current.empty() ? "General" : current);
  if (AThousands)
    params->SetThousandSep(FCbThousandSep->isChecked());
  else
    params->SetNegativeRed(FCbNegRed->isChecked());
  FEdNumFormatStr->setText(QString::fromStdString(params->GetNumFormatStr()));
  if (Category() >= 0) {
    // Saved before ShowCategory, which clears the list and its current row.
    const int32_t item = FormatIndex();
    ShowCategory(Category());
    FLbFormat->setCurrentRow(item);
  }
  RenewSample();
}

// Calls OptionChanged itself because setChecked doesn't emit clicked, the signal the check box is
// connected through.
void TNumFormatForm::SetThousandSep(bool AChecked) {
  FCbThousandSep->setChecked(AChecked);
  OptionChanged(true);
}

void TNumFormatForm::SetNegativeRed(bool AChecked) {
  FCbNegRed->setChecked(AChecked);
  OptionChanged(false);
}

// Rewrites the symbol in every currency entry of the shared list, the user's own included, and
// redraws the items. The entries are changed in place, so their indexes stay valid; the edit's
// text is left as it is.
void TNumFormatForm::ApplyCurrencySymbol(const std::string& ASymbol) {
  for (TNumFormatEntry& entry : NumFormats()) {
    if (entry.Category() != nfcCurrency) continue;
    std::unique_ptr<TsNumFormatParams> params = Parse(entry.FormatString);
    params->SetCurrSymbol(ASymbol);
    entry.FormatString = params->GetNumFormatStr();
  }
  if (Category() >= 0) {
    const int32_t item = FormatIndex();
    ShowCategory(Category());
    FLbFormat->setCurrentRow(item);
  }
}

// A symbol that isn't in the box is ignored, so it has to be registered and listed first.
void TNumFormatForm::CbCurrSymbolSelect(const std::string& ASymbol) {
  const int32_t index = FCbCurrSymbol->findText(QString::fromStdString(ASymbol));
  if (index < 0) return;
  FCbCurrSymbol->setCurrentIndex(index);
  ApplyCurrencySymbol(ASymbol);
}

void TNumFormatForm::BtnAddFormatClick() {
  const int32_t category = Category();
  if (category < 0) return;
  const std::string current = GetNumFormatStr();
  const std::string text = current.empty() ? "General" : current;
  // The search covers all categories, so a text that already stands under another category is not
  // added a second time. The offset of 1000 sets the entry apart from the built-in ones, which
  // InitBuiltinNumFormats discards and makes anew.
  if (FindEntry(text) < 0) NumFormats().push_back({text, category + 1000});
  ShowCategory(category);
  SelectItem(FindFormatIndex(category, text));
}

// Removes the entry that matches the edit's text, not the selected row. The entry may belong to
// another category than the one shown, and the list then switches to it.
void TNumFormatForm::BtnDeleteFormatClick() {
  if (Category() < 0) return;
  const int32_t entry = FindEntry(GetNumFormatStr());
  if (entry < 0) return;
  const int32_t category = NumFormats()[size_t(entry)].Category();
  // Category and row are taken before the erase, while the entry still exists.
  const int32_t position = FindFormatIndex(category, NumFormats()[size_t(entry)].FormatString);
  NumFormats().erase(NumFormats().begin() + entry);
  ShowCategory(category);
  // Selects the item that moved into the gap, or the new last one: deleting row 2 of three items
  // leaves two, and min(2, 1) gives row 1. For an emptied category the row is -1, and SelectItem
  // leaves the edit unchanged.
  SelectItem(std::min(position, FLbFormat->count() - 1));
}

}  // namespace celvane
