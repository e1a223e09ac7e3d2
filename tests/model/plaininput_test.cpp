#include "model/worksheet_plaininput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "model/dozCurrency.h"
#include "model/roDadovedirad.h"
#include "tests/support/StartupCurrencies.h"

namespace celvane {
namespace {

class PlainInputTest : public testing::StartupCurrencyTest {};

// Texts made of pieces that the typed input reads in its own ways: digits,
// signs, separators, exponents, currency symbols, month names, time marks,
// fractions, markup and the quote that keeps a text.
std::string GeneratedText(std::mt19937& ARandom) {
  static const char* const pieces[] = {"0",   "1",     "7",   "12",  "2024", "99999999999999999999",
                                       ".",   ",",     "-",   "+",   "e",    "E",
                                       " ",   "  ",    "/",   ":",   "$",    "€",
                                       "%",   "'",     "<b>", "&",   "Jan",  "May",
                                       "mar", "am",    "PM",  "USD", "x",    "Room",
                                       "a",   "Z",     "\t",  "1/2", "TRUE", "12:30",
                                       "3.5", "-4,25", "1e5", "#",   "inf",  "nan"};
  std::string text;
  const int count = 1 + static_cast<int>(ARandom() % 5);
  for (int i = 0; i < count; ++i) text += pieces[ARandom() % std::size(pieces)];
  return text;
}

// Every text the classifier calls plain comes out of the full typed input as
// that number or that text, in the default format; generated, not listed, so
// that a rule the classifier restates wrongly shows.
TEST_F(PlainInputTest, AgreesWithTheTypedInputOnGeneratedTexts) {
  for (const char decimal : {'.', ','}) {
    SCOPED_TRACE(decimal);
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("Sheet1");
    TFormatSettings settings = sheet->GetFormatSettings();
    settings.DecimalSeparator = decimal;
    settings.ThousandSeparator = decimal == '.' ? ',' : '.';
    const TsPlainInputRules rules = PlainInputRules(book, decimal);
    ASSERT_TRUE(rules.PlainNumbers && rules.PlainWords);

    std::mt19937 random(decimal);
    int numbers = 0, texts = 0;
    for (int i = 0; i < 40000; ++i) {
      const std::string text = GeneratedText(random);
      double number = 0;
      const TsPlainInputKind kind = ClassifyPlainInput(text, rules, number);
      if (kind == pikTyped) continue;
      sheet->DeleteCell(sheet->FindCell(0, 0));
      PCell cell = sheet->GetCell(0, 0);
      sheet->WriteCellValueAsStringWithSettings(cell, text, settings);
      SCOPED_TRACE(text);
      ASSERT_EQ(cell->FormatIndex, 0);
      if (kind == pikNumber) {
        ++numbers;
        ASSERT_EQ(cell->ContentType, cctNumber);
        ASSERT_EQ(std::memcmp(&cell->NumberValue, &number, sizeof number), 0) << cell->NumberValue;
      } else {
        ++texts;
        ASSERT_EQ(cell->ContentType, cctUTF8String);
        ASSERT_EQ(cell->Text().View(), text);
        ASSERT_TRUE(sheet->Cells().RichTextParams(cell).empty());
      }
    }
    EXPECT_GT(numbers, 1000);
    EXPECT_GT(texts, 1000);
  }
}

// Where a setting could make a plain text anything else, nothing is plain.
TEST_F(PlainInputTest, SettingsThatChangeWhatIsTypedTurnTheShortcutsOff) {
  struct Case {
    const char* Name;
    const char* Symbol;     // registered besides the usual ones
    TsNumberFormat Format;  // of the default cell format
    bool Plain;
  } cases[] = {
      {"usual settings", nullptr, nfGeneral, true},
      {"a symbol with a digit", "X1", nfGeneral, false},
      {"a symbol with a minus", "-", nfGeneral, false},
      {"a symbol with the separator", "p.", nfGeneral, false},
      {"text by default", nullptr, nfText, false},
      {"dates by default", nullptr, nfShortDate, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    InitCurrencyList();
    if (c.Symbol) RegisterCurrency(c.Symbol);
    TsWorkbook book;
    if (c.Format != nfGeneral) {
      TsCellFormat format = *book.GetPointerToCellFormat(0);
      format.NumberFormat = c.Format;
      format.NumberFormatIndex = book.AddNumberFormat(c.Format == nfText ? "@" : "dd/mm/yyyy");
      book.RemoveAllCellFormats(false);
      ASSERT_EQ(book.AddCellFormat(format), 0);
    }
    const TsPlainInputRules rules = PlainInputRules(book, '.');
    EXPECT_EQ(rules.PlainNumbers, c.Plain);
    EXPECT_EQ(rules.PlainWords, c.Plain);
  }
}

}  // namespace
}  // namespace celvane
