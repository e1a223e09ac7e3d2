/*
 * Keeps one shared list of currency symbols and uses it to read amounts written with a symbol.
 * Registration goes through a filter that drops empty and repeated symbols. Parsing tries the
 * symbols in list order, removing the symbol, then the sign, before converting the rest.
 */
#include "model/dozCurrency.h"

#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

bool ListContains(const TStringList& AList, std::string_view ASymbol) {
  for (int32_t i = 0; i < AList.Count(); ++i)
    if (UTF8SameText(AList[i], ASymbol)) return true;
  return false;
}

// The spelling registered first stays: after "USD", a later "usd" is ignored, and parsing looks
// for the exact stored spelling.
void AddSymbol(TStringList& AList, std::string_view ASymbol) {
  if (!ASymbol.empty() && !ListContains(AList, ASymbol)) AList.Add(std::string(ASymbol));
}

// The settings' texts are UTF-8 already, so the currency string needs no conversion.
void FillStartupSymbols(TStringList& AList) {
  AList.Clear();
  AddSymbol(AList, "USD");
  AddSymbol(AList, "$");
  AddSymbol(AList, DefaultFormatSettings().CurrencyString);
}

}  // namespace

TStringList& CurrencyList() {
  static TStringList list = [] {
    TStringList l;
    FillStartupSymbols(l);
    return l;
  }();
  return list;
}

void InitCurrencyList() {
  FillStartupSymbols(CurrencyList());
}

bool CurrencyRegistered(std::string_view ASymbol) {
  return ListContains(CurrencyList(), ASymbol);
}

void RegisterCurrency(std::string_view ASymbol) {
  AddSymbol(CurrencyList(), ASymbol);
}

void RegisterCurrencies(const TStringList* AList, bool AReplace) {
  if (!AList) return;
  // The start-up symbols go too and do not come back by themselves, because the static list is
  // filled only once.
  if (AReplace) CurrencyList().Clear();
  for (int32_t i = 0; i < AList->Count(); ++i) RegisterCurrency((*AList)[i]);
}

void GetRegisteredCurrencies(TStringList& AList) {
  AList.Clear();
  const TStringList& list = CurrencyList();
  for (int32_t i = 0; i < list.Count(); ++i) AList.Add(list[i]);
}

bool CheckNegativeValue(std::string& AText) {
  if (AText.empty()) return false;
  std::string_view t = AText;
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    t = t.substr(1, t.size() - 2);
  } else if (t.front() == '-') {
    t.remove_prefix(1);
  } else if (t.back() == '-') {
    t.remove_suffix(1);
  } else {
    return false;
  }
  AText = Trim(t);
  return true;
}

bool RemoveCurrencySymbol(std::string_view ASymbol, std::string& AText) {
  if (ASymbol.empty()) return false;
  const size_t p = AText.find(ASymbol);
  if (p == std::string::npos) return false;
  AText.erase(p, ASymbol.size());
  AText = Trim(AText);
  return true;
}

bool TryStrToCurrency(std::string_view AText, double& AValue, std::string& ACurrencySymbol,
                      const TFormatSettings& AFormatSettings) {
  AValue = 0;
  ACurrencySymbol.clear();
  const TStringList& list = CurrencyList();
  for (int32_t i = 0; i < list.Count(); ++i) {
    // Most texts hold no symbol at all; only a text that does is worth a copy.
    if (list[i].empty() || AText.find(list[i]) == std::string_view::npos) continue;
    std::string t(AText);
    // The symbol goes first because it can keep the sign away from the ends: "USD -3" becomes
    // "-3", then "3" marked negative, giving -3.
    RemoveCurrencySymbol(list[i], t);
    const bool negative = CheckNegativeValue(t);
    double value;
    // A failed conversion moves on to the next symbol: with "$" registered before "US$", the text
    // "US$ 5" fails as "US 5", then succeeds as "5".
    if (TryStrToFloat(t, value, AFormatSettings)) {
      AValue = negative ? -value : value;
      ACurrencySymbol = list[i];
      return true;
    }
  }
  return false;
}

}  // namespace celvane
