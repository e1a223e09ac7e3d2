#pragma once
// Texts whose fate under the sheet's typed input
// (TsWorksheet::WriteCellValueAsStringWithSettings) is plain to see: a plain
// decimal number that stays that number, a plain word that stays that text.
// Readers of large text files store those directly and hand only the rest to
// the typed input.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/FormatSettings.h"

namespace celvane {

class TsWorkbook;

enum TsPlainInputKind : uint8_t {
  pikTyped,   // only the typed input can tell
  pikNumber,  // a plain decimal number; the typed input stores the number as it is
  pikText     // a plain word; the typed input stores the text as it is
};

struct TsPlainInputRules {
  char DecimalSeparator = '.';
  // Off where a setting could make such a text anything else.
  bool PlainNumbers = false;
  bool PlainWords = false;
  // The registered currency symbols: a text holding one may be an amount.
  std::vector<std::string> CurrencySymbols;
  // Their month and day names: a word of them with a number may be a long date.
  TFormatSettings DateNames;
  // Bit N is set when a word that starts with the letter 'a' + N (in either
  // case) may be one of those names; only such words are compared with them.
  uint32_t DateNameInitials = 0x3FFFFFF;
};

// The rules for new cells of a sheet of AWorkbook (in its default format) whose
// input is read with ADecimalSeparator: a currency symbol that could match
// inside a plain number, or a default format that turns numbers into texts or
// dates, turns the shortcuts off.
TsPlainInputRules PlainInputRules(const TsWorkbook& AWorkbook, char ADecimalSeparator);

// "TRUE" or "FALSE" in any case: the typed input reads them as booleans.
bool IsBooleanWord(std::string_view AText);

// The kind of a non-empty UTF-8 text; ANumber gets a plain number's value.
TsPlainInputKind ClassifyPlainInput(std::string_view AText, const TsPlainInputRules& ARules, double& ANumber);

}  // namespace celvane
