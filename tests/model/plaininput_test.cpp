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

// The month and day names are the workbook's: a word is compared with them
// only when it starts as one of them may, and a name whose first letter is not
// ASCII but folds to an ASCII one (the Kelvin sign to "k") still counts.
TEST_F(PlainInputTest, MonthAndDayNamesOfTheWorkbookDecideWhichWordsAreCompared) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  TFormatSettings& names = book.FormatSettings();
  names.LongMonthNames[0] = "Quintember";
  names.ShortMonthNames[1] =
      "\xE2\x84\xAA"
      "arn";                                // the Kelvin sign, then "arn"
  names.LongDayNames[2] = "\xC3\x89toile";  // "Etoile" with an acute E
  const TsPlainInputRules rules = PlainInputRules(book, '.');
  ASSERT_TRUE(rules.PlainWords);
  const char* const texts[] = {
      "Quintember 12, 2024", "quintember 12", "karn 3",   "KARN 3 2024", "Customer 12, region 3",
      "January 12",          "Feb 3",         "etoile 5", "Zulu 7",      "Quint 12"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    double number = 0;
    const TsPlainInputKind kind = ClassifyPlainInput(text, rules, number);
    sheet->DeleteCell(sheet->FindCell(0, 0));
    PCell cell = sheet->GetCell(0, 0);
    sheet->WriteCellValueAsStringWithSettings(cell, text, sheet->GetFormatSettings());
    if (kind == pikText) {
      EXPECT_EQ(cell->ContentType, cctUTF8String);
      EXPECT_EQ(cell->Text().View(), text);
    }
  }
  // The replaced names are words again, the new ones are not.
  double number = 0;
  EXPECT_EQ(ClassifyPlainInput("January 12", rules, number), pikText);
  EXPECT_EQ(ClassifyPlainInput("Quintember 12", rules, number), pikTyped);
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
