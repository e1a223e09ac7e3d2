/*
 * Builds and serves a page of six combo boxes and four name edits for date and time settings.
 * Static tables give the labels, object names and preset formats, while the owning dialog supplies
 * a maker for the boxes and one change handler. Build must run first, because the other methods
 * use the widget pointers it stores. When the handler runs, the dialog can pass the sender to
 * TakeSample, which remembers the last date and time format for later separator changes.
 */
#include "app/dialogs/sdatetimepage.h"

#include <QFormLayout>
#include <QLineEdit>

namespace celvane {

namespace {

const char* const LongDateFormats[] = {
    "ddd, d/mm/yyyy", "ddd, d/mmm/yyyy", "dddd, d/mm/yyyy",  "dddd, d/mmm/yyyy", "d/mm/yyyy",
    "dd/mm/yyyy",     "dddd, mm/d/yyyy", "dddd, mmm/d/yyyy", "mm/d/yyyy",        "mm/dd/yyyy",
    "yyyy/mm/dd",     "yyyy/mm/d",       "yyyy/mmm/d",       "yyyy/mmmm/d"};
const char* const ShortDateFormats[] = {"d/m/yy",    "d/mm/yy", "d/mm/yyyy", "m/d/yy",   "mm/d/yy",
                                        "mm/d/yyyy", "yy/m/d",  "yy/mm/d",   "yyyy/mm/d"};
const char* const LongTimeFormats[] = {"h:n:s", "h:nn:ss", "hh:nn:ss"};
const char* const ShortTimeFormats[] = {"h:n", "h:nn", "hh:nn"};

// List is also the index under which Build stores the box in Lists, so the order of the rows sets
// only their place on the page.
struct TListRow {
  TDateTimeList List;
  const char* Label;
  const char* ObjectName;
  std::span<const char* const> Formats;
};

const TListRow DateRows[] = {
    {dtlLongDate, "Long date format string:", "CbLongDateFormat", LongDateFormats},
    {dtlShortDate, "Short date format string:", "CbShortDateFormat", ShortDateFormats},
    {dtlDateSeparator, "Date separator:", "CbDateSeparator", {}}};
const TListRow TimeRows[] = {
    {dtlLongTime, "Long time format string:", "CbLongTimeFormat", LongTimeFormats},
    {dtlShortTime, "Short time format string:", "CbShortTimeFormat", ShortTimeFormats},
    {dtlTimeSeparator, "Time separator:", "CbTimeSeparator", {}}};

struct TNamesRow {
  const char* Label;
  const char* ObjectName;
  int32_t Count;
  bool ShortNames;
};

// The row order must match the indexes of Names and the cases of NamesOf: row 2, for instance, is
// the long day names with 7 entries.
const TNamesRow NamesRows[] = {{"Long month names:", "LongMonthNames", 12, false},
                               {"Short month names:", "ShortMonthNames", 12, true},
                               {"Long day names:", "LongDayNames", 7, false},
                               {"Short day names:", "ShortDayNames", 7, true}};

// The span points into AValue and is valid only as long as AValue lives.
std::span<const std::string> NamesOf(const TFormatSettings& AValue, int AIndex) {
  switch (AIndex) {
    case 0:
      return AValue.LongMonthNames;
    case 1:
      return AValue.ShortMonthNames;
    case 2:
      return AValue.LongDayNames;
    default:
      return AValue.ShortDayNames;
  }
}

std::span<std::string> NamesOf(TFormatSettings& AValue, int AIndex) {
  // as_const selects the const overload; without it this function would call itself without end.
  // Casting const away afterwards is allowed because AValue itself is not const.
  const std::span<const std::string> names = NamesOf(std::as_const(AValue), AIndex);
  return {const_cast<std::string*>(names.data()), names.size()};
}

}  // namespace

void ConnectUserChange(QComboBox* ABox, const std::function<void()>& AHandler) {
  // activated and textEdited fire on user action only, unlike currentIndexChanged and textChanged.
  // A box has a line edit only while it is editable, so it must be made editable before this call.
  QObject::connect(ABox, &QComboBox::activated, ABox, AHandler);
  if (ABox->lineEdit()) QObject::connect(ABox->lineEdit(), &QLineEdit::textEdited, ABox, AHandler);
}

void TDateTimePage::Build(QWidget* APage, QFormLayout* ALayout, const TDateTimeListMaker& AMake,
                          const std::function<void(QWidget* ASender)>& AOnChange) {
  const auto addLists = [&](std::span<const TListRow> ARows) {
    for (const TListRow& row : ARows) {
      QComboBox* box = AMake(APage, row.List, row.ObjectName, row.Formats);
      Lists[row.List] = box;
      ALayout->addRow(row.Label, box);
      // The handler is captured by value, since it has to outlive this call.
      ConnectUserChange(box, [AOnChange, box] { AOnChange(box); });
    }
  };
  addLists(DateRows);
  for (int i = 0; i < 4; ++i) {
    TMonthDayNamesEdit* edit = new TMonthDayNamesEdit(APage);
    Names[i] = edit;
    edit->setObjectName(NamesRows[i].ObjectName);
    edit->setMinimumWidth(320);
    ALayout->addRow(NamesRows[i].Label, edit);
    edit->OnChange = [AOnChange, edit] { AOnChange(edit); };
    edit->OnEnter = [AOnChange, edit] { AOnChange(edit); };
  }
  addLists(TimeRows);
}

void TDateTimePage::SetNames(const TFormatSettings& AValue, const std::string& AEmptyText) {
  for (int i = 0; i < 4; ++i)
    Names[i]->SetNames(NamesOf(AValue, i), NamesRows[i].Count, NamesRows[i].ShortNames, AEmptyText);
}

void TDateTimePage::GetNames(TFormatSettings& AValue, bool ASkipEmptyText) const {
  // With ASkipEmptyText, an edit whose text still equals its empty text is passed over, and AValue
  // keeps the names it came with.
  for (int i = 0; i < 4; ++i)
    if (!ASkipEmptyText || Names[i]->Text() != Names[i]->EmptyText()) Names[i]->GetNames(NamesOf(AValue, i));
}

TDateTimePage::TSample TDateTimePage::TakeSample(QWidget* ASender, const TFormatSettings& AValue) {
  // AValue must already hold what the lists show. Picking "d/mm/yy" as short date stores that
  // format and gives smDate; a later change of the date separator gives smDate again with the same
  // format kept. A names edit matches no list and gives smNone.
  if (ASender == Lists[dtlLongDate]) DateFormat = AValue.LongDateFormat;
  if (ASender == Lists[dtlShortDate]) DateFormat = AValue.ShortDateFormat;
  if (ASender == Lists[dtlLongTime]) TimeFormat = AValue.LongTimeFormat;
  if (ASender == Lists[dtlShortTime]) TimeFormat = AValue.ShortTimeFormat;
  for (const TDateTimeList list : {dtlLongDate, dtlShortDate, dtlDateSeparator})
    if (ASender == Lists[list]) return smDate;
  for (const TDateTimeList list : {dtlLongTime, dtlShortTime, dtlTimeSeparator})
    if (ASender == Lists[list]) return smTime;
  return smNone;
}

}  // namespace celvane
