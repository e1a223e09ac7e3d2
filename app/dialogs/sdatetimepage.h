#pragma once
// The date/time page that the CSV-parameter and the format-settings dialogs
// share: the date formats and separator, the month and day names, the time
// formats and separator; and what its sample shows.
#include <QComboBox>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "app/dialogs/sCtrls.h"
#include "runtime/FormatSettings.h"

class QFormLayout;

namespace celvane {

enum TDateTimeList : uint8_t {
  dtlLongDate,
  dtlShortDate,
  dtlDateSeparator,
  dtlLongTime,
  dtlShortTime,
  dtlTimeSeparator
};

// Makes one list of the page, named AObjectName; AFormats are a format list's entries (none for the
// two separator lists).
using TDateTimeListMaker = std::function<QComboBox*(
    QWidget* APage, TDateTimeList AList, const char* AObjectName, std::span<const char* const> AFormats)>;

// Calls AHandler when the user changes ABox (a pick or a keystroke), not when the dialog fills it.
void ConnectUserChange(QComboBox* ABox, const std::function<void()>& AHandler);

struct TDateTimePage {
  enum TSample : uint8_t { smNone, smDate, smTime };

  QComboBox* Lists[6] = {};
  // Long and short month names, long and short day names.
  TMonthDayNamesEdit* Names[4] = {};
  // The moment the sample shows, and the date and time formats it showed last.
  double SampleMoment = 0;
  std::string DateFormat;
  std::string TimeFormat;

  QComboBox* List(TDateTimeList AList) const { return Lists[AList]; }
  // The page's rows in ALayout, made in the order Tab follows. AOnChange(sender) runs when the user
  // changes a list or the names, and when a names edit takes the focus.
  void Build(QWidget* APage, QFormLayout* ALayout, const TDateTimeListMaker& AMake,
             const std::function<void(QWidget* ASender)>& AOnChange);
  void SetNames(const TFormatSettings& AValue, const std::string& AEmptyText);
  // The names into AValue; with ASkipEmptyText, an edit that shows its empty text leaves them as they are.
  void GetNames(TFormatSettings& AValue, bool ASkipEmptyText = false) const;
  // Which sample a change of ASender asks for; a date or time format list's format is taken from AValue
  // and kept for the separator lists' changes.
  TSample TakeSample(QWidget* ASender, const TFormatSettings& AValue);
};

}  // namespace celvane
