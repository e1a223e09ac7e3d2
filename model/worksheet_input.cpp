/*
 * Turns typed text into a cell value, trying one reading after another until one fits. The cell's
 * formula goes first; then empty input, a leading apostrophe and a text-formatted cell settle the
 * matter at once. Other input is tried as an everyday entry, currency, fraction, plain number and
 * date or time, and is stored as text with optional markup when none matches. With
 * soAutoDetectCellType set, the reading that matches may also choose the number format; without
 * it, the currency, fraction, number and date branches write the value alone.
 */
#include <cmath>

#include "model/dozCurrency.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "model/roDadovedirad.h"
#include "model/worksheet_typedinput.h"
#include "runtime/DateTime.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Setting bit 0x20 folds ASCII letters to lower case, so "PM", "pm" and "Pm" all match, anywhere
// in the text.
bool HasAMPM(std::string_view AText) {
  for (size_t i = 0; i + 1 < AText.size(); ++i) {
    const char a = static_cast<char>(AText[i] | 0x20);
    if ((a == 'a' || a == 'p') && (AText[i + 1] | 0x20) == 'm') return true;
  }
  return false;
}

// A second time separator means seconds were typed: with ":" as separator, "1:02:03" gets a long
// format and "1:02" a short one.
TsNumberFormat TypedTimeFormat(std::string_view AText, char ATimeSeparator) {
  const bool ampm = HasAMPM(AText);
  const bool seconds = HasCharTwice(AText, ATimeSeparator);
  if (ampm) return seconds ? nfLongTimeAM : nfShortTimeAM;
  return seconds ? nfLongTime : nfShortTime;
}

}  // namespace

void TsWorksheet::WriteCellValueAsString(PCell ACell, const std::string& AValue) {
  WriteCellValueAsStringWithSettings(ACell, AValue, GetFormatSettings());
}

PCell TsWorksheet::WriteCellValueAsStringAt(uint32_t ARow, uint32_t ACol, const std::string& AValue) {
  PCell cell = GetCell(ARow, ACol);
  WriteCellValueAsString(cell, AValue);
  return cell;
}

void TsWorksheet::WriteCellValueAsStringWithSettings(PCell ACell, std::string_view AValue,
                                                     const TFormatSettings& AFormatSettings) {
  if (!ACell) return;
  // Done before the empty check, so clearing a cell by typing nothing drops its formula too.
  DeleteFormula(ACell);
  if (AValue.empty()) {
    WriteText(ACell, "");
    return;
  }
  // The apostrophe forces text and is not stored: "'12" becomes the text "12", with no number
  // tried.
  if (AValue.front() == '\'') {
    WriteText(ACell, AValue.substr(1));
    return;
  }

  ACell->FormatIndex = GetEffectiveCellFormatIndex(ACell);
  // Only read before the first write below, which may add formats and move the list.
  static const TsCellFormat kNoFormat{};
  const TsCellFormat& fmt = FWorkbook ? *FWorkbook->GetPointerToCellFormat(ACell->FormatIndex) : kNoFormat;
  const TsNumFormatParams* params = FWorkbook ? FWorkbook->GetNumberFormat(fmt.NumberFormatIndex) : nullptr;
  const bool autoDetect = FOptions.Contains(soAutoDetectCellType);

  // A text cell keeps what was typed, "50%" included.
  if (IsTextParams(params)) {
    if (autoDetect) WriteNumberFormat(ACell, nfText);
    WriteText(ACell, AValue);
    return;
  }

  std::string_view value = AValue;
  const size_t percentPos = value.find('%');
  // Only a first "%" in last place counts, so "50%" is a percentage but "5%%" and "5%a" are not.
  const bool isPercent = percentPos != std::string::npos && percentPos + 1 == value.size();
  if (isPercent) value.remove_suffix(1);
  if (!isPercent && WriteEverydayInput(*this, ACell, value, autoDetect, AFormatSettings)) return;

  double number = 0;
  std::string symbol;
  if (TryStrToCurrency(value, number, symbol, AFormatSettings)) {
    if (autoDetect)
      WriteCurrencyWithSymbol(ACell, number, nfCurrencyRed, -1, symbol, -1, -1);
    else
      WriteNumber(ACell, number);
    return;
  }

  bool mixed = false;
  int32_t denomDigits = 0;
  if (TryFractionStrToFloat(value, number, mixed, denomDigits)) {
    WriteNumber(ACell, number);
    if (autoDetect) WriteFractionFormat(ACell, mixed, denomDigits, denomDigits);
    return;
  }

  // A lone "%" leaves value empty here, so the test for empty must come before front().
  if (!value.empty() && value.front() != 'E' && value.front() != 'e' &&
      TryStrToFloat(value, number, AFormatSettings)) {
    if (!autoDetect)
      WriteNumber(ACell, number);
    else if (isPercent)
      WriteNumberWithFormat(ACell, number / 100, nfPercentage, 2, 1);
    else if (IsDateTimeParams(params))
      WriteNumberWithFormat(ACell, number, nfGeneral, 2, 1);
    else
      WriteNumber(ACell, number);
    return;
  }

  TDateTime dt = 0;
  if (TryStrToDateTime(value, dt, AFormatSettings)) {
    if (!autoDetect) {
      // A value below 1 has no whole days, so it is shown as a time; a cell that already has a
      // time format keeps it.
      WriteDateTime(ACell, dt);
    } else if (dt < 1) {
      if (IsTimeParams(params))
        WriteDateTime(ACell, dt);
      else
        WriteDateTimeWithFormat(ACell, dt, TypedTimeFormat(value, AFormatSettings.TimeSeparator));
    } else if (dt == std::floor(dt)) {
      // A whole number of days may still have been typed with a midnight time; a space in the text
      // selects the format that shows it.
      WriteDateTimeWithFormat(ACell, dt,
                              value.find(' ') != std::string::npos ? nfShortDateTime : nfShortDate);
    } else if (IsDateTimeFormat(fmt.NumberFormat)) {
      WriteDateTime(ACell, dt);
    } else {
      WriteDateTimeWithFormat(ACell, dt, nfShortDateTime);
    }
    return;
  }

  // Without "<" there is no tag and without "&" no entity, so the analysis
  // would hand the text back unchanged.
  const TsFont* font = FWorkbook ? ReadCellFont(ACell) : nullptr;
  // (find_first_of would search the two-byte set once for every byte of the text.)
  if (!font || (AValue.find('<') == std::string_view::npos && AValue.find('&') == std::string_view::npos)) {
    // Writes AValue rather than value, so a "%" cut off above is kept in the text.
    WriteText(ACell, AValue);
    return;
  }
  // What was typed stays as typed when its markup cannot be read.
  std::string plain;
  TsRichTextParams runs;
  TryHTMLToRichText(FWorkbook, font, AValue, plain, runs);
  WriteText(ACell, plain, runs);
}

}  // namespace celvane
