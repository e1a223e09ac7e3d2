#include "model/worksheet_plaininput.h"

#include <array>
#include <string_view>
#include <vector>

#include "model/dozCurrency.h"
#include "model/numformat/dozNumFormat.h"
#include "model/roDadovedirad.h"
#include "model/worksheet_typedinput.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// What a byte of a text tells the word test.
constexpr uint8_t kMarkupByte = 1;  // markup, an entity or a break the typed input treats apart
constexpr uint8_t kDigitByte = 2;
constexpr uint8_t kBlankByte = 4;

constexpr std::array<uint8_t, 256> kWordByteKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (const char c : {'<', '&', '\r', '\n', '\t'}) kinds[static_cast<unsigned char>(c)] = kMarkupByte;
  for (char c = '0'; c <= '9'; ++c) kinds[static_cast<unsigned char>(c)] = kDigitByte;
  kinds[' '] = kBlankByte;
  return kinds;
}();

// The kinds of AText's bytes, or'ed, branch-free; two blanks in a row count as markup.
uint8_t WordByteKinds(std::string_view AText) {
  uint8_t seen = 0;
  uint8_t prev = 0;
  for (const char c : AText) {
    const uint8_t kind = kWordByteKinds[static_cast<unsigned char>(c)];
    seen |= kind | ((kind & prev) >> 2);
    prev = kind;
  }
  return seen;
}

// Without markup, entities and odd white space the typed input stores a text as
// it is, unless it reads it as a value. Text without a digit is no number,
// currency amount, fraction, date or time. Neither is text that starts with a
// letter and holds no currency symbol, unless its first word is a month or day
// name: numbers, fractions, dates and times all begin with a digit, a sign or
// the decimal separator, long dates with such a word.
bool IsPlainWord(std::string_view AText, const TsPlainInputRules& ARules) {
  if (AText.empty() || AText.front() == '\'' || AText.front() == ' ' || AText.back() == ' ') return false;
  const uint8_t seen = WordByteKinds(AText);
  if (seen & kMarkupByte) return false;
  const bool digits = seen & kDigitByte;
  if (!digits) return !IsBooleanWord(AText);
  const char first = AText.front();
  const char lower = static_cast<char>(first | 0x20);
  if (lower < 'a' || lower > 'z' || first == ARules.DecimalSeparator) return false;
  if ((ARules.DateNameInitials >> (lower - 'a') & 1) != 0 && StartsWithDateWord(AText, ARules.DateNames))
    return false;
  for (const std::string& symbol : ARules.CurrencySymbols)
    if (AText.find(symbol) != std::string_view::npos) return false;
  return true;
}

// The letters a month or day name of ASettings can start with. A name matches a
// word letter by letter without regard to case, so its first letter must match
// the word's; the comparison decides what "either case" means for each name.
uint32_t DateNameInitials(const TFormatSettings& ASettings) {
  std::vector<std::string_view> names;
  for (const auto* list : {&ASettings.LongMonthNames, &ASettings.ShortMonthNames})
    names.insert(names.end(), list->begin(), list->end());
  for (const auto* list : {&ASettings.LongDayNames, &ASettings.ShortDayNames})
    names.insert(names.end(), list->begin(), list->end());
  uint32_t initials = 0;
  for (const std::string_view name : names) {
    const std::string_view first = name.substr(0, static_cast<size_t>(UTF8CodepointSize(name)));
    for (char letter = 'a'; letter <= 'z'; ++letter)
      if (UTF8SameText(first, std::string_view(&letter, 1))) initials |= uint32_t{1} << (letter - 'a');
  }
  return initials;
}

}  // namespace

bool IsBooleanWord(std::string_view AText) {
  return (AText.size() == 4 || AText.size() == 5) && (SameText(AText, "TRUE") || SameText(AText, "FALSE"));
}

TsPlainInputRules PlainInputRules(const TsWorkbook& AWorkbook, char ADecimalSeparator) {
  TsPlainInputRules rules;
  rules.DecimalSeparator = ADecimalSeparator;
  rules.DateNames = AWorkbook.FormatSettings();
  rules.DateNameInitials = DateNameInitials(rules.DateNames);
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
