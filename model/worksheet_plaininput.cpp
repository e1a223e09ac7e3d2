#include "model/worksheet_plaininput.h"

#include "model/dozCurrency.h"
#include "model/dozNumFormat.h"
#include "model/roDadovedirad.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// Without markup, entities and odd white space the typed input stores a text as
// it is, unless it reads it as a value. Text without a digit is no number,
// currency amount, fraction, date or time. Neither is text that starts with a
// letter and holds no currency symbol: numbers, fractions, dates and times all
// begin with a digit, a sign or the decimal separator.
bool IsPlainWord(std::string_view AText, const TsPlainInputRules& ARules) {
  if (AText.empty() || AText.front() == '\'' || AText.front() == ' ' || AText.back() == ' ') return false;
  bool digits = false;
  char prev = 0;
  for (const char c : AText) {
    if (c == '<' || c == '&' || c == '\r' || c == '\n' || c == '\t' || (c == ' ' && prev == ' '))
      return false;
    digits |= c >= '0' && c <= '9';
    prev = c;
  }
  if (!digits) return true;
  const char first = AText.front();
  const char lower = static_cast<char>(first | 0x20);
  if (lower < 'a' || lower > 'z' || first == ARules.DecimalSeparator) return false;
  for (const std::string& symbol : ARules.CurrencySymbols)
    if (AText.find(symbol) != std::string_view::npos) return false;
  return true;
}

}  // namespace

TsPlainInputRules PlainInputRules(const TsWorkbook& AWorkbook, char ADecimalSeparator) {
  TsPlainInputRules rules;
  rules.DecimalSeparator = ADecimalSeparator;
  const TStringList& symbols = CurrencyList();
  for (int32_t i = 0; i < symbols.Count(); ++i) rules.CurrencySymbols.push_back(symbols[i]);
  for (const std::string& s : rules.CurrencySymbols)
    if (s.empty() || s.find_first_of("0123456789-") != std::string::npos ||
        s.find(ADecimalSeparator) != std::string::npos)
      return rules;
  const TsNumFormatParams* params =
      AWorkbook.GetNumberFormat(AWorkbook.GetPointerToCellFormat(0)->NumberFormatIndex);
  rules.PlainNumbers = !IsTextParams(params) && !IsDateTimeParams(params);
  rules.PlainWords = rules.PlainNumbers;
  return rules;
}

TsPlainInputKind ClassifyPlainInput(std::string_view AText, const TsPlainInputRules& ARules,
                                    double& ANumber) {
  if (ARules.PlainNumbers && TryPlainDecimalToFloat(AText, ANumber, ARules.DecimalSeparator))
    return pikNumber;
  if (ARules.PlainWords && IsPlainWord(AText, ARules)) return pikText;
  return pikTyped;
}

}  // namespace celvane
