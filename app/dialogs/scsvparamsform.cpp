/*
 * Lets the user edit a TsCSVParams on five tabs. The constructor builds the pages, SetParams
 * copies the parameters into the controls and GetParams copies them back. Where a value can be
 * left "like spreadsheet", the controls show a caption while the parameters hold an empty string
 * or a zero character, and the small helpers at the top translate between the two. Focus changes
 * and edits on the date/time page lead to DateTimeFormatChange, which redraws a sample from the
 * current lists. The last open tab is shared by all instances while the program runs.
 */
#include "app/dialogs/scsvparamsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/dialogs/sdatetimepage.h"
#include "app/dialogs/sformatsettingsform.h"
#include "runtime/DateTime.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// The destructor writes this index and the next constructor reads it, so a new dialog opens on the
// tab where the last one was closed. It lives in memory only and starts at 0.
int32_t& LastCSVParamsPage() {
  static int32_t page = 0;
  return page;
}

using TCharItems = std::vector<std::pair<const char*, char>>;

// Pairs of caption and stored character. The "like spreadsheet" entry must stay first in each of
// these lists, because DateTimeFormatChange recognises it by index 0, and its zero character is
// what the parameters hold for "not set".
const TCharItems DecimalItems{{rsLikeSpreadsheet, '\0'}, {"Period ( . )", '.'}, {"Comma ( , )", ','}};
const TCharItems ThousandItems{
    {rsLikeSpreadsheet, '\0'}, {"Period ( . )", '.'}, {"Comma ( , )", ','}, {"Space (   )", ' '}};
const TCharItems DateSeparatorItems{
    {rsLikeSpreadsheet, '\0'}, {"Dot ( . )", '.'}, {"Dash ( - )", '-'}, {"Slash ( / )", '/'}};
const TCharItems TimeSeparatorItems{{rsLikeSpreadsheet, '\0'},
                                    {"Dot ( . )", '.'},
                                    {"Dash ( - )", '-'},
                                    {"Slash ( / )", '/'},
                                    {"Colon ( : )", ':'}};
// Runs parallel to the entries of CbDelimiter in CreateGeneralPage: the list index is the array
// index, so both have to be changed together.
const char Delimiters[] = {',', ';', ':', '|', '\t'};
// Parallel to the entries of CbQuoteChar, with the zero character standing for "none".
const char QuoteChars[] = {'\0', '"', '\''};

// The first word of an entry is the encoding name that gets stored, so "CP1250 (Central Europe)"
// is saved as "CP1250". Entry 0 is stored as an empty string, and the BOM entry has a name of its
// own.
const char* const EncodingItems[] = {"automatic / UTF8",
                                     "UTF8",
                                     "UTF8 with BOM",
                                     "ISO_8859_1 (Central Europe)",
                                     "ISO_8859_15 (Western European languages)",
                                     "ISO_8859_2 (Eastern Europe)",
                                     "CP1250 (Central Europe)",
                                     "CP1251 (Cyrillic)",
                                     "CP1252 (Latin 1)",
                                     "CP1253 (Greek)",
                                     "CP1254 (Turkish)",
                                     "CP1255 (Hebrew)",
                                     "CP1256 (Arabic)",
                                     "CP1257 (Baltic)",
                                     "CP1258 (Vietnam)",
                                     "CP437 (DOS central Europe)",
                                     "CP850 (DOS western Europe)",
                                     "CP852 (DOS central Europe)",
                                     "CP866 (DOS and Windows console's cyrillic)",
                                     "CP874 (Thai)",
                                     "CP932 (Japanese)",
                                     "CP936 (Chinese)",
                                     "CP949 (Korea)",
                                     "CP950 (Chinese Complex)",
                                     "KOI8 (Russian cyrillic)",
                                     "UCS2LE (UCS2-LE 2byte little endian)",
                                     "UCS2BE (UCS2-BE 2byte big endian)"};
// Index of "UTF8 with BOM" above, which must move with it. Its first word is "UTF8", the same as
// entry 1, so the first word alone cannot tell the two apart.
constexpr int kBOMEntry = 2;

// Without a space, find returns npos and substr gives back the whole text, so "UTF8" stays "UTF8".
std::string FirstWord(const std::string& AText) {
  return AText.substr(0, AText.find(' '));
}

QComboBox* List(QWidget* AParent, const char* AName, bool AEditable,
                std::initializer_list<const char*> AItems) {
  auto* box = new QComboBox(AParent);
  box->setObjectName(AName);
  box->setEditable(AEditable);
  // Typed text is never added to the list, which keeps the entry indexes fixed and leaves custom
  // values as plain edit text.
  if (AEditable) box->setInsertPolicy(QComboBox::NoInsert);
  for (const char* item : AItems) box->addItem(item);
  return box;
}

QComboBox* SeparatorList(QWidget* AParent, const char* AName, const TCharItems& AItems) {
  QComboBox* box = List(AParent, AName, true, {});
  // The character travels as an int in the item data. Going through unsigned char keeps it
  // non-negative where char is signed; SetSeparator converts the same way, so findData compares
  // equal numbers.
  for (const auto& [caption, c] : AItems) box->addItem(caption, QVariant(int(static_cast<unsigned char>(c))));
  return box;
}

// The selected entry of an editable list; -1 while its text is typed.
int Entry(const QComboBox* ABox) {
  // Typing into an editable combo box does not by itself reset the current index, so the text is
  // compared as well. After choosing "Comma ( , )" and typing ";" over it, the index still points
  // at the comma, but the texts differ and the result is -1.
  const int index = ABox->currentIndex();
  return index >= 0 && ABox->currentText() == ABox->itemText(index) ? index : -1;
}

// A listed character selects its entry; another one is shown as typed text. For the decimal
// separator, '.' selects "Period ( . )", while ';' is not in the list and appears as ";".
void SetSeparator(QComboBox* ABox, char AValue) {
  const int index = ABox->findData(QVariant(int(static_cast<unsigned char>(AValue))));
  if (index >= 0) {
    ABox->setCurrentIndex(index);
  } else {
    // Clearing the index also clears the edit text, so the text has to be set afterwards.
    ABox->setCurrentIndex(-1);
    ABox->setEditText(QString(QChar(AValue)));
  }
}

// For a chosen entry the item data counts, not the caption. Typed text gives its first character,
// and an empty box gives the zero character, the same value as "like spreadsheet".
char GetSeparator(const QComboBox* ABox) {
  const int entry = Entry(ABox);
  if (entry >= 0) return char(ABox->itemData(entry).toInt());
  const std::string text = ABox->currentText().toStdString();
  return text.empty() ? '\0' : text[0];
}

// An empty format selects entry 0. The search respects case, so a format that differs from a
// listed one only in case is kept as custom text and not replaced by the listed one.
void SetFormat(QComboBox* ABox, const std::string& AValue) {
  if (AValue.empty()) {
    ABox->setCurrentIndex(0);
    return;
  }
  const int index = ABox->findText(QString::fromStdString(AValue), Qt::MatchExactly | Qt::MatchCaseSensitive);
  // When nothing was found the index is -1, which empties the edit; the next line then puts the
  // custom format in.
  ABox->setCurrentIndex(index);
  if (index < 0) ABox->setEditText(QString::fromStdString(AValue));
}

// Entry 0 becomes an empty string. Any other text is returned as shown, listed or typed, and a box
// the user has emptied therefore gives the same result as entry 0.
std::string GetFormat(const QComboBox* ABox) {
  if (Entry(ABox) == 0) return {};
  return ABox->currentText().toStdString();
}

// The array size is deduced from the argument. The result is -1 for a value not in the array,
// which SetParams takes as "leave the list alone".
template <typename T, size_t N>
int IndexIn(const T (&AValues)[N], T AValue) {
  for (size_t i = 0; i < N; ++i)
    if (AValues[i] == AValue) return int(i);
  return -1;
}

// Calls AHandler when AWidget takes the focus.
class TFocusWatch : public QObject {
 public:
  // The watched widget is the parent and deletes the watcher, so callers use a bare new. An
  // editable combo box has a line edit inside that is a widget of its own, so the filter goes on
  // both.
  TFocusWatch(QWidget* AWidget, std::function<void()> AHandler)
      : QObject(AWidget), FHandler(std::move(AHandler)) {
    AWidget->installEventFilter(this);
    if (auto* box = qobject_cast<QComboBox*>(AWidget); box && box->lineEdit())
      box->lineEdit()->installEventFilter(this);
  }

 protected:
  // Only observes: the base implementation returns false, so the focus event still reaches the
  // widget after the handler has run.
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::FocusIn) FHandler();
    return QObject::eventFilter(AWatched, AEvent);
  }

 private:
  std::function<void()> FHandler;
};

}  // namespace

// The pages must be created before the focus watchers and the tab selection below, which use
// widgets made by the page functions.
TCSVParamsForm::TCSVParamsForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName("TCSVPARAMSFORM");
  setWindowTitle("Parameters for comma-delimited files");
  auto* layout = new QVBoxLayout(this);
  FPageControl = new QTabWidget(this);
  FPageControl->setObjectName("PageControl");
  FPageControl->setUsesScrollButtons(false);
  layout->addWidget(FPageControl, 1);
  FPageControl->addTab(CreateGeneralPage(), "General");
  FPageControl->addTab(CreateNumbersPage(), "Number cells");
  FPageControl->addTab(CreateCurrencyPage(), "Currency cells");
  FPageControl->addTab(CreateDateTimePage(), "Date/time cells");
  FPageControl->addTab(CreateBooleansPage(), "Boolean cells");

  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FButtons->setObjectName("ButtonPanel");
  connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(FButtons);

  for (QComboBox* box : FDateTime.Lists) new TFocusWatch(box, [this, box] { DateTimeFormatChange(box); });
  new TFocusWatch(FEdCurrencySymbol, [this] { DateTimeFormatChange(FEdCurrencySymbol); });

  // The clamp keeps the remembered index within the tabs that exist, here 0 to 4.
  FPageControl->setCurrentIndex(std::clamp(LastCSVParamsPage(), 0, FPageControl->count() - 1));
  // Starting formats for the sample, used until the date/time page picks others. The moment is
  // taken once, so the sample changes only with the formats and not with the clock.
  const TFormatSettings& saved = SavedFormatSettings();
  FDateTime.DateFormat = saved.LongDateFormat;
  FDateTime.TimeFormat = saved.LongTimeFormat;
  FDateTime.SampleMoment = Now();
}

QWidget* TCSVParamsForm::CreateGeneralPage() {
  // Created without a parent; addTab in the constructor hands the page to the tab widget, which
  // then owns it. The other page functions rely on the same.
  auto* general = new QWidget;
  auto* generalLayout = new QFormLayout(general);
  FCbQuoteChar = List(general, "CbQuoteChar", false, {"none", "double ( \" )", "single ( ' )"});
  FCbDelimiter = List(general, "CbDelimiter", false,
                      {"Comma ( , )", "Semicolon ( ; )", "Colon ( : )", "Bar ( | )", "TAB"});
  // The entry index itself is stored as LineEnding, 0 to 3, so the order of these entries is part
  // of the saved meaning.
  FCbLineEnding = List(general, "CbLineEnding", false,
                       {"System", "CR+LF (Windows)", "CR (Mac)", "LF (Unix/Linux/OS X/BSD)"});
  auto* detect = new QGroupBox("Conversion of strings after reading", general);
  detect->setObjectName("RgDetectContentType");
  auto* detectLayout = new QVBoxLayout(detect);
  // Index 0 is "off" and 1 is "on", which lets SetParams pick the button straight from the
  // DetectContentType flag.
  FRgDetect[0] = new QRadioButton("Do not convert, strings are sufficient", detect);
  FRgDetect[1] = new QRadioButton("Try to convert strings to content types", detect);
  for (QRadioButton* b : FRgDetect) detectLayout->addWidget(b);
  FCbEncoding = List(general, "CbEncoding", false, {});
  // The 27 encodings fit below this limit, so the drop-down can show them without scrolling.
  FCbEncoding->setMaxVisibleItems(32);
  for (const char* item : EncodingItems) FCbEncoding->addItem(item);
  FCbEncoding->setCurrentIndex(0);
  generalLayout->addRow("Quote character:", FCbQuoteChar);
  generalLayout->addRow("Column delimiter:", FCbDelimiter);
  generalLayout->addRow("Line ending:", FCbLineEnding);
  generalLayout->addRow(detect);
  generalLayout->addRow("String encoding:", FCbEncoding);
  return general;
}

QWidget* TCSVParamsForm::CreateNumbersPage() {
  auto* numbers = new QWidget;
  auto* numbersLayout = new QFormLayout(numbers);
  FCbAutoDetectNumberFormat = new QCheckBox("Try to auto-detect number format", numbers);
  FCbAutoDetectNumberFormat->setObjectName("CbAutoDetectNumberFormat");
  FEdNumFormat = new QLineEdit(numbers);
  FEdNumFormat->setObjectName("EdNumFormat");
  auto* note = new QLabel("If empty, numbers are written in the same format as they appear in the worksheet.",
                          numbers);
  note->setWordWrap(true);
  FCbDecimalSeparator = SeparatorList(numbers, "CbDecimalSeparator", DecimalItems);
  FCbThousandSeparator = SeparatorList(numbers, "CbThousandSeparator", ThousandItems);
  numbersLayout->addRow(FCbAutoDetectNumberFormat);
  numbersLayout->addRow(new QLabel("Format string for writing numbers:", numbers));
  numbersLayout->addRow(FEdNumFormat);
  numbersLayout->addRow(note);
  numbersLayout->addRow("Decimal separator:", FCbDecimalSeparator);
  numbersLayout->addRow("Thousand separator:", FCbThousandSeparator);
  return numbers;
}

QWidget* TCSVParamsForm::CreateCurrencyPage() {
  auto* currency = new QWidget;
  auto* currencyLayout = new QFormLayout(currency);
  // This is a plain edit, so the caption itself serves as the marker for "not set"; GetParams
  // compares the text with it.
  FEdCurrencySymbol = new QLineEdit(rsLikeSpreadsheet, currency);
  FEdCurrencySymbol->setObjectName("EdCurrencySymbol");
  currencyLayout->addRow("Currency symbol:", FEdCurrencySymbol);
  return currency;
}

QWidget* TCSVParamsForm::CreateDateTimePage() {
  auto* dates = new QWidget;
  auto* datesLayout = new QFormLayout(dates);
  FDateTime.Build(
      dates, datesLayout,
      [](QWidget* APage, TDateTimeList AList, const char* AName, std::span<const char* const> AFormats) {
        // The two separator lists carry a character in their item data, as GetSeparator expects.
        // The other lists hold format strings as text, with "like spreadsheet" at index 0 as
        // GetFormat expects.
        if (AList == dtlDateSeparator) return SeparatorList(APage, AName, DateSeparatorItems);
        if (AList == dtlTimeSeparator) return SeparatorList(APage, AName, TimeSeparatorItems);
        QComboBox* box = List(APage, AName, true, {rsLikeSpreadsheet});
        for (const char* format : AFormats) box->addItem(format);
        return box;
      },
      [this](QWidget* ASender) { DateTimeFormatChange(ASender); });
  const TFormatSettings& saved = SavedFormatSettings();
  // Names from the saved settings fill the page first; SetParams replaces them with those of its
  // parameters.
  FDateTime.SetNames(saved, rsLikeSpreadsheet);
  auto* sample = new QGroupBox("Sample", dates);
  auto* sampleLayout = new QVBoxLayout(sample);
  FLblDateTimeSample = new QLabel(sample);
  FLblDateTimeSample->setObjectName("LblDateTimeSample");
  sampleLayout->addWidget(FLblDateTimeSample);
  datesLayout->addRow(sample);
  return dates;
}

QWidget* TCSVParamsForm::CreateBooleansPage() {
  auto* booleans = new QWidget;
  auto* booleansLayout = new QFormLayout(booleans);
  FEdTRUE = new QLineEdit(booleans);
  FEdTRUE->setObjectName("EdTRUE");
  FEdFALSE = new QLineEdit(booleans);
  FEdFALSE->setObjectName("EdFALSE");
  booleansLayout->addRow("Text for \"TRUE\"", FEdTRUE);
  booleansLayout->addRow("Text for \"FALSE\"", FEdFALSE);
  return booleans;
}

// Child widgets are deleted by the base class destructors, which run after this body, so the tab
// widget is still alive here.
TCSVParamsForm::~TCSVParamsForm() {
  LastCSVParamsPage() = FPageControl->currentIndex();
}

// Values that have no entry in a fixed list, such as an unknown delimiter or a line ending outside
// 0 to 3, leave that list at its present choice. The editable lists take any value as text.
void TCSVParamsForm::SetParams(const TsCSVParams& AParams) {
  if (AParams.LineEnding >= 0 && AParams.LineEnding <= 3) FCbLineEnding->setCurrentIndex(AParams.LineEnding);
  if (const int i = IndexIn(Delimiters, AParams.Delimiter); i >= 0) FCbDelimiter->setCurrentIndex(i);
  if (const int i = IndexIn(QuoteChars, AParams.QuoteChar); i >= 0) FCbQuoteChar->setCurrentIndex(i);
  if (AParams.Encoding.empty()) {
    FCbEncoding->setCurrentIndex(0);
  } else if (SameText(AParams.Encoding, "utf8bom")) {
    FCbEncoding->setCurrentIndex(kBOMEntry);
  } else {
    // Starts at 1, as entry 0 stands for the empty name. "CP1252" stops at entry 8, for example,
    // and a name that matches nothing keeps the selection as it was.
    for (int i = 1; i < FCbEncoding->count(); ++i)
      if (SameText(FirstWord(FCbEncoding->itemText(i).toStdString()), AParams.Encoding)) {
        FCbEncoding->setCurrentIndex(i);
        break;
      }
  }
  FRgDetect[AParams.DetectContentType ? 1 : 0]->setChecked(true);
  FCbAutoDetectNumberFormat->setChecked(AParams.AutoDetectNumberFormat);
  FEdNumFormat->setText(QString::fromStdString(AParams.NumberFormat));
  const TFormatSettings& fs = AParams.FormatSettings;
  SetSeparator(FCbDecimalSeparator, fs.DecimalSeparator);
  SetSeparator(FCbThousandSeparator, fs.ThousandSeparator);
  FEdCurrencySymbol->setText(fs.CurrencyString.empty() ? QString(rsLikeSpreadsheet)
                                                       : QString::fromStdString(fs.CurrencyString));
  SetFormat(FDateTime.List(dtlLongDate), fs.LongDateFormat);
  SetFormat(FDateTime.List(dtlShortDate), fs.ShortDateFormat);
  SetSeparator(FDateTime.List(dtlDateSeparator), fs.DateSeparator);
  FDateTime.SetNames(fs, rsLikeSpreadsheet);
  SetFormat(FDateTime.List(dtlLongTime), fs.LongTimeFormat);
  SetFormat(FDateTime.List(dtlShortTime), fs.ShortTimeFormat);
  SetSeparator(FDateTime.List(dtlTimeSeparator), fs.TimeSeparator);
  FEdTRUE->setText(QString::fromStdString(AParams.TrueText));
  FEdFALSE->setText(QString::fromStdString(AParams.FalseText));
  // Comes last because the sample is built from the lists filled above. No widget caused the
  // change, so the sender is null.
  DateTimeFormatChange(nullptr);
}

// The reverse of SetParams. A list without a selection has index -1; the checks keep that from
// indexing the character arrays and leave the old parameter in place.
void TCSVParamsForm::GetParams(TsCSVParams& AParams) const {
  if (FCbLineEnding->currentIndex() >= 0) AParams.LineEnding = FCbLineEnding->currentIndex();
  if (FCbDelimiter->currentIndex() >= 0) AParams.Delimiter = Delimiters[FCbDelimiter->currentIndex()];
  if (FCbQuoteChar->currentIndex() >= 0) AParams.QuoteChar = QuoteChars[FCbQuoteChar->currentIndex()];
  // Entry 0 clears the name and the BOM entry writes its special one. Other entries store their
  // first word, so "KOI8 (Russian cyrillic)" is saved as "KOI8".
  const int encoding = FCbEncoding->currentIndex();
  if (encoding == 0)
    AParams.Encoding.clear();
  else if (encoding == kBOMEntry)
    AParams.Encoding = "utf8bom";
  else if (encoding > 0)
    AParams.Encoding = FirstWord(FCbEncoding->itemText(encoding).toStdString());
  AParams.DetectContentType = FRgDetect[1]->isChecked();
  AParams.AutoDetectNumberFormat = FCbAutoDetectNumberFormat->isChecked();
  AParams.NumberFormat = FEdNumFormat->text().toStdString();
  TFormatSettings& fs = AParams.FormatSettings;
  fs.DecimalSeparator = GetSeparator(FCbDecimalSeparator);
  fs.ThousandSeparator = GetSeparator(FCbThousandSeparator);
  const std::string currency = FEdCurrencySymbol->text().toStdString();
  // An untouched caption turns back into an empty string, so the display text does not end up in
  // the parameters as a currency symbol.
  fs.CurrencyString = currency == rsLikeSpreadsheet ? std::string() : currency;
  fs.LongDateFormat = GetFormat(FDateTime.List(dtlLongDate));
  fs.ShortDateFormat = GetFormat(FDateTime.List(dtlShortDate));
  fs.DateSeparator = GetSeparator(FDateTime.List(dtlDateSeparator));
  FDateTime.GetNames(fs);
  fs.LongTimeFormat = GetFormat(FDateTime.List(dtlLongTime));
  fs.ShortTimeFormat = GetFormat(FDateTime.List(dtlShortTime));
  fs.TimeSeparator = GetSeparator(FDateTime.List(dtlTimeSeparator));
  AParams.TrueText = FEdTRUE->text().toStdString();
  AParams.FalseText = FEdFALSE->text().toStdString();
}

// Works on a local copy of the settings that starts from defaults, so showing a sample changes
// neither the parameters nor the global formats. Lists left "like spreadsheet" simply keep those
// defaults.
void TCSVParamsForm::DateTimeFormatChange(QWidget* ASender) {
  TFormatSettings fs;
  InitUTF8FormatSettings(fs);
  const auto take = [](const QComboBox* ABox, std::string& AField) {
    if (Entry(ABox) != 0) AField = ABox->currentText().toStdString();
  };
  take(FDateTime.List(dtlLongDate), fs.LongDateFormat);
  take(FDateTime.List(dtlShortDate), fs.ShortDateFormat);
  take(FDateTime.List(dtlLongTime), fs.LongTimeFormat);
  take(FDateTime.List(dtlShortTime), fs.ShortTimeFormat);
  // Unlike the formats, an emptied separator box is skipped too: GetSeparator returns the zero
  // character for it, and the default separator stays in the sample.
  const auto takeSeparator = [](const QComboBox* ABox, char& AField) {
    if (Entry(ABox) != 0 && GetSeparator(ABox) != '\0') AField = GetSeparator(ABox);
  };
  takeSeparator(FDateTime.List(dtlDateSeparator), fs.DateSeparator);
  takeSeparator(FDateTime.List(dtlTimeSeparator), fs.TimeSeparator);
  // Names left "like spreadsheet" keep the defaults.
  FDateTime.GetNames(fs, true);
  // ASender helps decide whether the sample shows a date or a time. If TakeSample reports neither,
  // the format "c" is used instead.
  const TDateTimePage::TSample sample = FDateTime.TakeSample(ASender, fs);
  const std::string format = sample == TDateTimePage::smDate   ? FDateTime.DateFormat
                             : sample == TDateTimePage::smTime ? FDateTime.TimeFormat
                                                               : "c";
  // Passing fs makes the sample use the separators and names collected above and not the global
  // settings.
  FLblDateTimeSample->setText(QString::fromStdString(FormatDateTime(format, FDateTime.SampleMoment, fs)));
}

}  // namespace celvane
