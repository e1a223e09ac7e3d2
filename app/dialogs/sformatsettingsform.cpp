/*
 * Edits a set of number, currency and date/time format settings on three tabs. SetFormatSettings
 * loads the controls and GetFormatSettings builds a new set from them; in between, the controls
 * are the only store. Changes of the currency symbol rewrite the texts of the currency format
 * lists, and changes on the date/time tab redraw a sample from the unsaved settings. OK runs
 * ValidData first and closes the dialog only if it passes. The last open tab is remembered across
 * instances for as long as the program runs.
 */
#include "app/dialogs/sformatsettingsform.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/dialogs/scurrencyform.h"
#include "app/dialogs/sdatetimepage.h"
#include "controls/longmessage.h"
#include "model/dozTypes.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/DateTime.h"
#include "runtime/StringList.h"

namespace celvane {

namespace {

constexpr const char* rsSameSeparators = "Decimal and thousand separators cannot be the same.";

// Returns a reference, so the destructor can store the page through it and the next constructor
// can read it.
int32_t& LastFormatSettingsPage() {
  static int32_t page = 0;
  return page;
}

QComboBox* FixedList(QWidget* AParent, const char* AName, std::span<const char* const> AItems = {}) {
  auto* box = new QComboBox(AParent);
  box->setObjectName(AName);
  box->setMaxVisibleItems(32);
  for (const char* item : AItems) box->addItem(item);
  return box;
}

TFormatSeparatorCombo* SeparatorCombo(QWidget* AParent, const char* AName, TFormatSeparatorKind AKind) {
  auto* box = new TFormatSeparatorCombo(AParent);
  box->setObjectName(AName);
  box->SetSeparatorKind(AKind);
  return box;
}

// Selects the entry equal to AFormat, appending it first when the list does not hold it.
void SelectFormat(QComboBox* ABox, const std::string& AFormat) {
  const QString text = QString::fromStdString(AFormat);
  // The case-sensitive match keeps formats that differ only in case as separate entries.
  int index = ABox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) {
    // A format outside the presets, such as "d.m.yy", becomes an entry of its own, so
    // GetFormatSettings can return it unchanged.
    ABox->addItem(text);
    index = ABox->count() - 1;
  }
  ABox->setCurrentIndex(index);
}

std::string ChosenFormat(const QComboBox* ABox) {
  return ABox->currentText().toStdString();
}

void AddNote(QFormLayout* ALayout, const char* AText) {
  // The label needs no parent here: the layout gives it one when the row is added.
  auto* note = new QLabel(AText);
  note->setWordWrap(true);
  ALayout->addRow(note);
}

}  // namespace

TFormatSettings& SavedFormatSettings() {
  // Initialised once, on the first call. Callers get the shared object itself, so what they change
  // stays in force until the program ends. The dialog's own methods neither read nor write it.
  static TFormatSettings settings = [] {
    TFormatSettings fs;
    InitUTF8FormatSettings(fs);
    return fs;
  }();
  return settings;
}

TFormatSettingsForm::TFormatSettingsForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName("TFORMATSETTINGSFORM");
  setWindowTitle("Workbook format settings");
  // Held in a replaceable function, so that the error report of OKButtonClick can be redirected
  // without a message box.
  ShowError = [this](const std::string& AMessage) {
    ShowMessageBox(this, windowTitle().toStdString(), AMessage, mkError);
  };
  auto* layout = new QVBoxLayout(this);
  FPageControl = new QTabWidget(this);
  FPageControl->setObjectName("PageControl");
  layout->addWidget(FPageControl, 1);

  // Number
  auto* number = new QWidget;
  auto* numberLayout = new QFormLayout(number);
  FDecimalSeparator = SeparatorCombo(number, "DecimalSeparatorCombo", fskDecimal);
  FThousandSeparator = SeparatorCombo(number, "ThousandSeparatorCombo", fskThousand);
  numberLayout->addRow("Decimal separator:", FDecimalSeparator);
  numberLayout->addRow("Thousand separator:", FThousandSeparator);
  AddNote(numberLayout, "The current workbook is automatically updated to these settings.");
  FPageControl->addTab(number, "Number");

  // Currency
  auto* currency = new QWidget;
  auto* currencyLayout = new QFormLayout(currency);
  auto* symbolRow = new QHBoxLayout;
  FEdCurrencySymbol = new QLineEdit(currency);
  FEdCurrencySymbol->setObjectName("EdCurrencySymbol");
  FBtnCurrency = new QPushButton("...", currency);
  FBtnCurrency->setObjectName("BtnCurrency");
  FBtnCurrency->setAutoDefault(false);
  FBtnCurrency->setMaximumWidth(FBtnCurrency->fontMetrics().horizontalAdvance("...") + 24);
  symbolRow->addWidget(FEdCurrencySymbol, 1);
  symbolRow->addWidget(FBtnCurrency);
  FEdCurrencyDecimals = new QSpinBox(currency);
  FEdCurrencyDecimals->setObjectName("EdCurrencyDecimals");
  FEdCurrencyDecimals->setAlignment(Qt::AlignRight);
  // The upper limit matches the uint8_t that GetFormatSettings casts the value to.
  FEdCurrencyDecimals->setRange(0, 255);
  FCbPosCurrencyFormat = FixedList(currency, "CbPosCurrencyFormat");
  FCbNegCurrencyFormat = FixedList(currency, "CbNegCurrencyFormat");
  // Empty placeholders, 4 positive and 16 negative formats, one for each index that
  // SetFormatSettings accepts. EdCurrencySymbolChange later sets only their texts.
  for (int i = 0; i < 4; ++i) FCbPosCurrencyFormat->addItem(QString());
  for (int i = 0; i < 16; ++i) FCbNegCurrencyFormat->addItem(QString());
  currencyLayout->addRow("Currency symbol:", symbolRow);
  currencyLayout->addRow("Currency decimal places:", FEdCurrencyDecimals);
  currencyLayout->addRow("Format of positive values:", FCbPosCurrencyFormat);
  currencyLayout->addRow("Format of negative values:", FCbNegCurrencyFormat);
  AddNote(currencyLayout, "These settings are only respected in new cells.");
  FPageControl->addTab(currency, "Currency");

  // Date/time
  auto* dates = new QWidget;
  auto* datesLayout = new QFormLayout(dates);
  FDateTime.Build(
      dates, datesLayout,
      [](QWidget* APage, TDateTimeList AList, const char* AName,
         std::span<const char* const> AFormats) -> QComboBox* {
        // The two separators need a TFormatSeparatorCombo, because DateSeparatorCombo and
        // TimeSeparatorCombo are used through that type's own methods. The other four lists are
        // plain combo boxes with the preset formats.
        if (AList == dtlDateSeparator) return SeparatorCombo(APage, AName, fskDate);
        if (AList == dtlTimeSeparator) return SeparatorCombo(APage, AName, fskTime);
        return FixedList(APage, AName, AFormats);
      },
      [this](QWidget* ASender) { DateTimeFormatChange(ASender); });
  AddNote(datesLayout,
          "Only the date and time separator are automatically respected by the workbook; the other settings "
          "are considered only for new cells.");
  FPageControl->addTab(dates, "Date/time");

  FLblDateTimeSample = new QLabel(this);
  FLblDateTimeSample->setObjectName("LblDateTimeSample");
  FLblDateTimeSample->hide();
  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FButtons->setObjectName("ButtonPanel");
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(FLblDateTimeSample, 1);
  bottom->addWidget(FButtons);
  layout->addLayout(bottom);

  connect(FButtons, &QDialogButtonBox::accepted, this, [this] { OKButtonClick(); });
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FEdCurrencySymbol, &QLineEdit::textChanged, this, [this] { EdCurrencySymbolChange(); });
  connect(FBtnCurrency, &QPushButton::clicked, this, [this] { BtnCurrencyClick(); });
  connect(FPageControl, &QTabWidget::currentChanged, this, [this] { UpdateSampleVisibility(); });
  // The separator boxes also refresh the sample through OnEnter, in addition to the change handler
  // that Build connected.
  for (TFormatSeparatorCombo* box : {DateSeparatorCombo(), TimeSeparatorCombo()})
    box->OnEnter = [this, box] { DateTimeFormatChange(box); };

  // Clamped so that a remembered index always names an existing tab. Both formats are still empty
  // here, so the sample stays hidden even if the date/time tab opens.
  FPageControl->setCurrentIndex(std::clamp(LastFormatSettingsPage(), 0, FPageControl->count() - 1));
  // Taken once, so the sample shows the same moment while the user compares formats.
  FDateTime.SampleMoment = Now();
  // The symbol has not changed yet and no signal has fired, so the placeholders get their first
  // texts here.
  EdCurrencySymbolChange();
}

TFormatSettingsForm::~TFormatSettingsForm() {
  // The child widgets are destroyed only after this body, in the base class destructors, so the
  // tab widget can still be read.
  LastFormatSettingsPage() = FPageControl->currentIndex();
}

void TFormatSettingsForm::SetFormatSettings(const TFormatSettings& AValue) {
  FDecimalSeparator->SetSeparator(AValue.DecimalSeparator);
  FThousandSeparator->SetSeparator(AValue.ThousandSeparator);
  FEdCurrencySymbol->setText(QString::fromStdString(AValue.CurrencyString));
  // setText emits textChanged only when the text differs; the direct call fills the lists in
  // either case.
  EdCurrencySymbolChange();
  FEdCurrencyDecimals->setValue(AValue.CurrencyDecimals);
  // A value without an entry selects nothing: a CurrencyFormat of 7 gives index -1.
  FCbPosCurrencyFormat->setCurrentIndex(AValue.CurrencyFormat < 4 ? AValue.CurrencyFormat : -1);
  FCbNegCurrencyFormat->setCurrentIndex(AValue.NegCurrFormat < 16 ? AValue.NegCurrFormat : -1);
  SelectFormat(FDateTime.List(dtlLongDate), AValue.LongDateFormat);
  SelectFormat(FDateTime.List(dtlShortDate), AValue.ShortDateFormat);
  SelectFormat(FDateTime.List(dtlLongTime), AValue.LongTimeFormat);
  SelectFormat(FDateTime.List(dtlShortTime), AValue.ShortTimeFormat);
  DateSeparatorCombo()->SetSeparator(AValue.DateSeparator);
  TimeSeparatorCombo()->SetSeparator(AValue.TimeSeparator);
  FDateTime.SetNames(AValue, "Error");
}

void TFormatSettingsForm::GetFormatSettings(TFormatSettings& AValue) const {
  // Whatever AValue held is discarded. Fields without a control, and the list separator in some
  // cases, keep these defaults.
  AValue = DefaultFormatSettings();
  AValue.DecimalSeparator = FDecimalSeparator->GetSeparator();
  AValue.ThousandSeparator = FThousandSeparator->GetSeparator();
  // The list separator has no control and follows the decimal one, so that the two differ: '.'
  // gives ',' and ',' gives ';'. With another decimal separator the default stays.
  if (AValue.DecimalSeparator == '.')
    AValue.ListSeparator = ',';
  else if (AValue.DecimalSeparator == ',')
    AValue.ListSeparator = ';';
  AValue.CurrencyString = FEdCurrencySymbol->text().toStdString();
  AValue.CurrencyDecimals = uint8_t(FEdCurrencyDecimals->value());
  // A list without a selection has index -1, which the cast would turn into 255; it is read as
  // format 0 instead.
  AValue.CurrencyFormat = uint8_t(std::max(0, FCbPosCurrencyFormat->currentIndex()));
  AValue.NegCurrFormat = uint8_t(std::max(0, FCbNegCurrencyFormat->currentIndex()));
  AValue.LongDateFormat = ChosenFormat(FDateTime.List(dtlLongDate));
  AValue.ShortDateFormat = ChosenFormat(FDateTime.List(dtlShortDate));
  AValue.DateSeparator = DateSeparatorCombo()->GetSeparator();
  FDateTime.GetNames(AValue);
  AValue.LongTimeFormat = ChosenFormat(FDateTime.List(dtlLongTime));
  AValue.ShortTimeFormat = ChosenFormat(FDateTime.List(dtlShortTime));
  AValue.TimeSeparator = TimeSeparatorCombo()->GetSeparator();
}

bool TFormatSettingsForm::ValidData(QWidget*& AControl, std::string& AMessage) const {
  // AControl and AMessage are set only on failure, for instance when both separators are ','.
  if (FDecimalSeparator->GetSeparator() != FThousandSeparator->GetSeparator()) return true;
  AControl = FDecimalSeparator;
  AMessage = rsSameSeparators;
  return false;
}

void TFormatSettingsForm::OKButtonClick() {
  QWidget* control = nullptr;
  std::string message;
  if (!ValidData(control, message)) {
    // Brings the tab that holds the control to the front before focusing it, since a widget on a
    // hidden page cannot take the focus.
    for (int i = 0; i < FPageControl->count(); ++i)
      if (FPageControl->widget(i)->isAncestorOf(control)) FPageControl->setCurrentIndex(i);
    if (control->focusPolicy() != Qt::NoFocus && control->isEnabled()) control->setFocus();
    ShowError(message);
    return;
  }
  accept();
}

void TFormatSettingsForm::EdCurrencySymbolChange() {
  const std::string symbol = FEdCurrencySymbol->text().toStdString();
  TStringList list;
  BuildCurrencyFormatList(list, true, 100, symbol);
  // Replacing the texts in place, rather than refilling the list, keeps the selected index while
  // the user types a symbol. The double bound copes with a list of another length than the box.
  for (int i = 0; i < FCbPosCurrencyFormat->count() && i < list.Count(); ++i)
    FCbPosCurrencyFormat->setItemText(i, QString::fromStdString(list[i]));
  list.Clear();
  BuildCurrencyFormatList(list, false, 100, symbol);
  for (int i = 0; i < FCbNegCurrencyFormat->count() && i < list.Count(); ++i)
    FCbNegCurrencyFormat->setItemText(i, QString::fromStdString(list[i]));
}

void TFormatSettingsForm::BtnCurrencyClick() {
  TCurrencyForm form(this);
  // Passed on only when set; otherwise the currency dialog keeps its own input box.
  if (InputText) form.InputText = InputText;
  form.SetCurrencySymbol(FEdCurrencySymbol->text().toStdString());
  if (!RunDialog(form)) return;
  const std::string symbol = form.GetCurrencySymbol();
  // With nothing selected the old symbol stays, although the edited list has been registered by
  // then. A new symbol reaches the format lists through the textChanged connection.
  if (!symbol.empty()) FEdCurrencySymbol->setText(QString::fromStdString(symbol));
}

void TFormatSettingsForm::DateTimeFormatChange(QWidget* ASender) {
  TFormatSettings fs;
  // Reads all the controls, so the sample reflects choices not yet confirmed with OK.
  GetFormatSettings(fs);
  const TDateTimePage::TSample sample = FDateTime.TakeSample(ASender, fs);
  // Picking "hh:nn" as short time makes TakeSample store it and return smTime, so the time branch
  // runs. A date separator touched before any date format was picked finds DateFormat empty, and
  // the label keeps its text.
  if (sample == TDateTimePage::smDate && !FDateTime.DateFormat.empty())
    FLblDateTimeSample->setText(QString::fromStdString(
        "Sample date:\n" + FormatDateTime(FDateTime.DateFormat, FDateTime.SampleMoment, fs)));
  else if (sample == TDateTimePage::smTime && !FDateTime.TimeFormat.empty())
    FLblDateTimeSample->setText(QString::fromStdString(
        "Sample time:\n" + FormatDateTime(FDateTime.TimeFormat, FDateTime.SampleMoment, fs)));
  UpdateSampleVisibility();
}

void TFormatSettingsForm::UpdateSampleVisibility() {
  // Index 2 is the date/time tab, the third one added in the constructor; the number must follow
  // if the tabs are reordered. Until a format has been sampled there is nothing to show, even on
  // that tab.
  FLblDateTimeSample->setVisible(FPageControl->currentIndex() == 2 &&
                                 (!FDateTime.DateFormat.empty() || !FDateTime.TimeFormat.empty()));
}

}  // namespace celvane
