#pragma once
// The process-wide list of known currency symbols, used to recognise quoted
// symbols in number formats and numbers typed or imported with a symbol.
#include <string>
#include <string_view>

#include "runtime/FormatSettings.h"
#include "runtime/StringList.h"

namespace celvane {

// Registration order is kept; lookups ignore letter case. Filled with the
// start-up symbols on first use.
TStringList& CurrencyList();
// Back to the start-up symbols: "USD", "$" and the default settings' currency string.
void InitCurrencyList();

void RegisterCurrency(std::string_view ASymbol);
// Nothing for no list; AReplace removes the registered symbols first.
void RegisterCurrencies(const TStringList* AList, bool AReplace);
bool CurrencyRegistered(std::string_view ASymbol);
void GetRegisteredCurrencies(TStringList& AList);

// Removes "(...)", a leading or a trailing "-"; True when one was there.
bool CheckNegativeValue(std::string& AText);
// Removes the first occurrence of ASymbol (letter case counts).
bool RemoveCurrencySymbol(std::string_view ASymbol, std::string& AText);
// A number with any registered symbol, "$ 12.50", "(12.50 USD)", "-USD 3".
bool TryStrToCurrency(std::string_view AText, double& AValue, std::string& ACurrencySymbol,
                      const TFormatSettings& AFormatSettings = DefaultFormatSettings());

}  // namespace celvane
