/*
 * Checks the list of registered currency symbols and the parsing of amounts that relies on it.
 * Tests on CurrencyTest expect the list to start as USD and $, and may then change it. The
 * CurrencyText tests exercise the string helpers on their own, without that fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "model/dozCurrency.h"
#include "tests/support/StartupCurrencies.h"

namespace celvane {
namespace {

// The list is filled beforehand to show that GetRegisteredCurrencies replaces its content instead
// of appending.
std::vector<std::string> Registered() {
  TStringList list;
  list.Add("stale");
  GetRegisteredCurrencies(list);
  std::vector<std::string> v;
  for (int32_t i = 0; i < list.Count(); ++i) v.push_back(list[i]);
  return v;
}

class CurrencyTest : public testing::StartupCurrencyTest {};

using V = std::vector<std::string>;

TEST_F(CurrencyTest, StartupSymbolsAndCaseInsensitiveRegistration) {
  EXPECT_EQ(Registered(), (V{"USD", "$"}));
  EXPECT_TRUE(CurrencyRegistered("usd"));
  EXPECT_FALSE(CurrencyRegistered("EUR"));

  RegisterCurrency("$");
  RegisterCurrency("");
  // Of two spellings that differ only in case the first one stays, so EUR adds nothing after Eur.
  RegisterCurrency("Eur");
  RegisterCurrency("EUR");
  EXPECT_EQ(Registered(), (V{"USD", "$", "Eur"}));
}

TEST_F(CurrencyTest, StartupAddsTheDefaultCurrencyString) {
  TFormatSettings fs;
  fs.CurrencyString = "€";
  TDefaultFormatSettingsScope scope(fs);
  InitCurrencyList();
  EXPECT_EQ(Registered(), (V{"USD", "$", "€"}));
  fs.CurrencyString = "usd";
  // InitCurrencyList builds the list anew, so € disappears, and usd is not added because it
  // matches USD.
  TDefaultFormatSettingsScope scope2(fs);
  InitCurrencyList();
  EXPECT_EQ(Registered(), (V{"USD", "$"}));
}

TEST_F(CurrencyTest, RegisterCurrenciesReplacesOrAppends) {
  TStringList list;
  list.Add("€");
  list.Add("£");
  list.Add("€");
  // A null list changes nothing, even when replacement is asked for.
  RegisterCurrencies(nullptr, true);
  EXPECT_EQ(Registered(), (V{"USD", "$"}));
  RegisterCurrencies(&list, false);
  EXPECT_EQ(Registered(), (V{"USD", "$", "€", "£"}));
  RegisterCurrencies(&list, true);
  EXPECT_EQ(Registered(), (V{"€", "£"}));
  EXPECT_FALSE(CurrencyRegistered("USD"));
}

TEST(CurrencyText, CheckNegativeValue) {
  const std::tuple<const char*, bool, const char*> cases[] = {
      {"( 7 )", true, "7"}, {"7-", true, "7"}, {"-7", true, "7"}, {"- 7 ", true, "7"}, {"(-7)", true, "-7"},
      {"(7", false, "(7"},  {"7", false, "7"}, {"", false, ""},   {"7)", false, "7)"},
  };
  // Only one mark is taken off: (-7) loses its brackets and keeps the minus. An unpaired bracket
  // is no mark and leaves the text as it was.
  for (const auto& [in, negative, out] : cases) {
    std::string text = in;
    EXPECT_EQ(CheckNegativeValue(text), negative) << in;
    EXPECT_EQ(text, out) << in;
  }
}

TEST(CurrencyText, RemoveCurrencySymbolIsCaseSensitive) {
  std::string text = "12 €";
  EXPECT_TRUE(RemoveCurrencySymbol("€", text));
  EXPECT_EQ(text, "12");
  text = "5 USD";
  EXPECT_FALSE(RemoveCurrencySymbol("usd", text));
  EXPECT_EQ(text, "5 USD");
  EXPECT_FALSE(RemoveCurrencySymbol("", text));
  // Only the first occurrence goes, so $1$ becomes 1$.
  text = "$1$";
  EXPECT_TRUE(RemoveCurrencySymbol("$", text));
  EXPECT_EQ(text, "1$");
}

TEST_F(CurrencyTest, TryStrToCurrency) {
  const std::tuple<const char*, bool, double, const char*> cases[] = {
      {"$ 12.50", true, 12.5, "$"}, {"(12.50 USD)", true, -12.5, "USD"},
      {"-USD 3", true, -3, "USD"},  {"12.50$-", true, -12.5, "$"},
      {"12.50", false, 0, ""},      {"USD", false, 0, ""},
      {"$ 1,000", false, 0, ""},    {"12.50 €", false, 0, ""},
  };
  for (const auto& [text, ok, value, symbol] : cases) {
    SCOPED_TRACE(text);
    // Both outputs start with wrong values, so a failed parse must itself reset them to 0 and an
    // empty symbol.
    double v = 99;
    std::string s = "stale";
    ASSERT_EQ(TryStrToCurrency(text, v, s), ok);
    EXPECT_DOUBLE_EQ(v, value);
    EXPECT_EQ(s, symbol);
  }

  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  double v;
  std::string s;
  ASSERT_TRUE(TryStrToCurrency("$12,5", v, s, comma));
  EXPECT_DOUBLE_EQ(v, 12.5);
}

TEST_F(CurrencyTest, LaterSymbolIsTriedWhenAnEarlierOneLeavesNoNumber) {
  // "$" is found first but leaves "5 US", which is no number.
  RegisterCurrency("US$");
  double v;
  std::string s;
  // Symbols are tried in the order of registration: USD does not occur, $ fails, and US$ leaves 5.
  ASSERT_TRUE(TryStrToCurrency("5 US$", v, s));
  EXPECT_DOUBLE_EQ(v, 5);
  EXPECT_EQ(s, "US$");
}

}  // namespace
}  // namespace celvane
