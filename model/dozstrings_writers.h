/*
 * Plain message constants about number, date/time and currency formats that cannot be used; the
 * two with %s need one string argument when formatted, the others none.
 */
#pragma once
// Messages of the cell writers.

namespace celvane {

inline constexpr const char* rsInvalidNumberFormat = "Trying to use an incompatible number format.";
inline constexpr const char* rsNoValidNumberFormatString = "No valid number format string (%s).";
inline constexpr const char* rsInvalidDateTimeFormat = "Trying to use an incompatible date/time format (%s).";
inline constexpr const char* rsInvalidCurrencyFormat =
    "[TsWorksheet.WriteCurrency] ANumFormat can only be nfCurrency or nfCurrencyRed";

}  // namespace celvane
