/*
 * Exercises the worksheet's write calls for texts, numbers, currencies, dates, booleans, errors,
 * blanks and formulas. A successful write stores a value and content type in the cell, drops an
 * old formula unless told to keep it, attaches a shared format where one is given, and reports the
 * cell through OnChangeCell. The results are read back as display text, format text or raw fields.
 * Tests that reuse one cell depend on the order of their calls, because each write starts from the
 * state the last one left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/dozCurrency.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/Exceptions.h"

namespace celvane {
namespace {

// Leaves the workbook's format settings at their defaults, so expected texts such as 03/15/2024
// and $7.00 depend on those.
class WritersFixture : public ::testing::Test {
 protected:
  WritersFixture() { sheet = book.AddWorksheet("Sheet1"); }

  std::string NumFormatStr(const TCell* ACell) const {
    TsNumberFormat kind;
    std::string text;
    sheet->ReadNumFormat(ACell, kind, text);
    return text;
  }
  TsNumberFormat NumFormatKind(const TCell* ACell) const {
    TsNumberFormat kind;
    std::string text;
    sheet->ReadNumFormat(ACell, kind, text);
    return kind;
  }
  // Fails when nothing is raised or the message differs. An exception that is not an
  // ERoDadovedirad is not caught here and ends the test.
  void ExpectRaises(const std::function<void()>& AAction, const std::string& AMessage) {
    try {
      AAction();
      ADD_FAILURE() << "no exception, expected " << AMessage;
    } catch (const ERoDadovedirad& e) {
      EXPECT_EQ(std::string(e.what()), AMessage);
    }
  }

  TsWorkbook book;
  TsWorksheet* sheet;
};

TEST_F(WritersFixture, ValueWritersSetContentTypeAndValue) {
  // One cell is used throughout, so each write also has to replace the content type left by the
  // one before.
  PCell c = sheet->WriteNumber(0, 0, 12.5);
  EXPECT_EQ(c->ContentType, cctNumber);
  EXPECT_EQ(c->NumberValue, 12.5);
  sheet->WriteDateTime(c, 45366.25);
  EXPECT_EQ(c->ContentType, cctDateTime);
  EXPECT_EQ(c->DateTimeValue, 45366.25);
  sheet->WriteBoolValue(c, true);
  EXPECT_EQ(c->ContentType, cctBool);
  EXPECT_TRUE(c->BoolValue);
  sheet->WriteErrorValue(c, errDivideByZero);
  EXPECT_EQ(c->ContentType, cctError);
  EXPECT_EQ(sheet->ReadAsText(c), "#DIV/0!");
  sheet->WriteText(c, "abc");
  EXPECT_EQ(c->ContentType, cctUTF8String);
  EXPECT_EQ(sheet->ReadAsText(c), "abc");
  // Empty text makes the cell empty instead of leaving an empty string in it. A cell with a link
  // behaves differently, as EmptyTextOnALinkCellShowsTheTarget shows.
  sheet->WriteText(c, "");
  EXPECT_EQ(c->ContentType, cctEmpty);
}

TEST_F(WritersFixture, EveryWriterSignalsTheChangedCell) {
  std::vector<std::pair<uint32_t, uint32_t>> changes;
  sheet->OnChangeCell = [&](TsWorksheet*, uint32_t ARow, uint32_t ACol) { changes.emplace_back(ARow, ACol); };
  PCell c = sheet->GetCell(3, 4);
  sheet->WriteNumber(c, 1);
  sheet->WriteBoolValue(c, false);
  sheet->WriteErrorValue(c, errWrongType);
  sheet->WriteDateTime(c, 2);
  sheet->WriteBlank(c);
  // Five writes to the same cell give five reports; repeated reports are not merged.
  ASSERT_EQ(changes.size(), 5u);
  for (const auto& p : changes) EXPECT_EQ(p, std::make_pair(3u, 4u));
}

// With automatic calculation a written formula is calculated at once; its cell is
// reported once, with its result, whether the result changed what the cell showed or not.
TEST_F(WritersFixture, AFormulaWrittenUnderAutomaticCalculationIsReportedOnce) {
  book.SetOptions(book.Options() + TsWorkbookOptions{boAutoCalc});
  sheet->WriteNumber(0, 0, 2);
  // Written before the handler is attached, so its own report is not counted.
  sheet->WriteFormulaAt(0, 2, "A1*10");
  std::vector<std::pair<uint32_t, uint32_t>> changes;
  sheet->OnChangeCell = [&](TsWorksheet*, uint32_t ARow, uint32_t ACol) { changes.emplace_back(ARow, ACol); };
  const auto reports = [&](uint32_t ARow, uint32_t ACol) {
    return std::count(changes.begin(), changes.end(), std::make_pair(ARow, ACol));
  };
  // A1 holds 2, so the result is 3. The formula below, 2 * 1.5, gives 3 again and must still be
  // reported, which takes the count from 1 to 2 because the list is not cleared in between.
  sheet->WriteFormula(sheet->GetCell(1, 1), "A1+1");  // a new result
  EXPECT_EQ(sheet->ReadAsNumberAt(1, 1), 3.0);
  EXPECT_EQ(reports(1, 1), 1);
  sheet->WriteFormula(sheet->GetCell(1, 1), "A1*1.5");  // the same result, another formula
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(1, 1)), "A1*1.5");
  EXPECT_EQ(reports(1, 1), 2);
  changes.clear();
  sheet->WriteNumber(0, 0, 3);  // the value and the formula that reads it, once each
  EXPECT_EQ(sheet->ReadAsNumberAt(0, 2), 30.0);
  EXPECT_EQ(reports(0, 0), 1);
  EXPECT_EQ(reports(0, 2), 1);
}

TEST_F(WritersFixture, WritersOnANilCellDoNothing) {
  sheet->WriteText(nullptr, "x");
  sheet->WriteNumber(nullptr, 1);
  // The kind must be a permitted one here: a kind that does not fit raises even for a null cell,
  // as IncompatibleKindsRaiseBeforeTheCellIsTouched shows.
  sheet->WriteNumberWithFormat(nullptr, 1, nfFixed, 2);
  sheet->WriteNumberWithFormatString(nullptr, 1, nfFixed, "0.0");
  sheet->WriteCurrency(nullptr, 1, nfCurrency, "$0.00");
  sheet->WriteCurrencyWithSymbol(nullptr, 1, nfCurrency);
  sheet->WriteDateTime(nullptr, 1);
  sheet->WriteDateTimeWithFormat(nullptr, 1, nfShortDate);
  sheet->WriteBoolValue(nullptr, true);
  sheet->WriteErrorValue(nullptr, errWrongType);
  sheet->WriteBlank(nullptr);
  sheet->WriteCellValueAsString(nullptr, "12");
  // No call created a cell in place of the missing one.
  EXPECT_EQ(sheet->GetCellCount(), 0u);
}

TEST_F(WritersFixture, ValueWritersDropTheFormulaWriteBlankMayKeepIt) {
  PCell c = sheet->WriteFormulaAt(0, 0, "1+2");
  ASSERT_TRUE(HasFormula(c));
  // A formula lives in two places, the mark on the cell and the entry in the sheet's list.
  // Blanking keeps both or drops both.
  sheet->WriteBlank(c, true);
  EXPECT_TRUE(HasFormula(c));
  EXPECT_NE(sheet->Formulas().FindFormula(0, 0), nullptr);
  sheet->WriteBlank(c, false);
  EXPECT_FALSE(HasFormula(c));
  EXPECT_EQ(sheet->Formulas().FindFormula(0, 0), nullptr);

  sheet->WriteFormula(c, "1+2");
  sheet->WriteNumber(c, 5);
  EXPECT_FALSE(HasFormula(c));
  EXPECT_EQ(c->NumberValue, 5);
}

TEST_F(WritersFixture, WriteBlankKeepsTheRecordsValue) {
  PCell c = sheet->WriteText(0, 0, "kept");
  sheet->WriteBlank(c);
  EXPECT_EQ(c->ContentType, cctEmpty);
  // Blanking changes the content type and leaves the old text in the record. Code that reads the
  // text directly must check the type first, as ReadAsText does in effect.
  EXPECT_EQ(c->Text().View(), "kept");
  EXPECT_EQ(sheet->ReadAsText(c), "");
}

TEST_F(WritersFixture, TextWithLineFeedTurnsWordwrapOnAndRunsAreCopied) {
  PCell c = sheet->WriteText(0, 0, "one line");
  EXPECT_FALSE(sheet->ReadWordwrap(c));
  // One run that starts at character 1 and uses font 2, as the checks below show.
  const TsRichTextParams runs{{1, 2, 0}};
  sheet->WriteText(c, "two\nlines", runs);
  EXPECT_TRUE(sheet->ReadWordwrap(c));
  // The runs are kept by the cell store and looked up through the cell. An ASSERT, because the
  // lines below index the list.
  ASSERT_EQ(sheet->Cells().RichTextParams(c).size(), 1u);
  EXPECT_EQ(sheet->Cells().RichTextParams(c)[0].FontIndex, 2);
  EXPECT_EQ(sheet->Cells().RichTextParams(c)[0].FirstIndex, 1);
}

TEST_F(WritersFixture, EmptyTextOnALinkCellShowsTheTarget) {
  PCell c = sheet->WriteText(0, 0, "label");
  sheet->WriteHyperlink(c, "https://example.com/");
  // With a link, empty text leaves the cell a string cell, so there is still content under which
  // the target can be shown.
  sheet->WriteText(c, "");
  EXPECT_EQ(sheet->ReadAsText(c), "https://example.com/");
  EXPECT_EQ(c->ContentType, cctUTF8String);

  PCell f = sheet->WriteText(1, 0, "doc");
  sheet->WriteHyperlink(f, "file:///C:/data/book.xlsx");
  sheet->WriteBlank(f);
  // A file link is shown as a local path, without its scheme and with backslashes.
  EXPECT_EQ(sheet->ReadAsText(f), "C:\\data\\book.xlsx");
}

TEST_F(WritersFixture, NumberWithFormatBuildsFractionTexts) {
  struct Case {
    uint8_t Decimals;
    const char* Expected;
  } cases[] = {{2,
                "# ??"
                "/??"},
               {0, "# ?/?"},
               {1, "# ?/?"},
               {3,
                "# ???"
                "/???"}};
  for (const Case& k : cases) {
    PCell c = sheet->WriteNumberWithFormat(0, 0, 1.5, nfFraction, k.Decimals);
    EXPECT_EQ(NumFormatStr(c), k.Expected) << int(k.Decimals);
    EXPECT_EQ(c->NumberValue, 1.5);
  }
}

TEST_F(WritersFixture, NumberWithFormatSharesTheNewFormatAndGeneralRemovesIt) {
  PCell a = sheet->WriteNumberWithFormat(0, 0, 0.5, nfPercentage, 2);
  PCell b = sheet->WriteNumberWithFormat(1, 0, 0.25, nfPercentage, 2);
  EXPECT_EQ(NumFormatStr(a), "0.00%");
  EXPECT_EQ(sheet->ReadAsText(a), "50.00%");
  // Both writes describe the same format, which the workbook stores once, so the cells share an
  // index.
  EXPECT_EQ(a->FormatIndex, b->FormatIndex);
  EXPECT_NE(a->FormatIndex, 0);
  // General is not stored as a format of its own: the number format is removed from the cell, and
  // 0.5 shows as a plain number.
  sheet->WriteNumberWithFormat(a, 0.5, nfGeneral);
  EXPECT_FALSE(sheet->ReadUsedFormatting(a).Contains(uffNumberFormat));
  EXPECT_EQ(sheet->ReadAsText(a), "0.5");
}

TEST_F(WritersFixture, IncompatibleKindsRaiseBeforeTheCellIsTouched) {
  PCell c = sheet->WriteText(0, 0, "untouched");
  const int32_t fmt = c->FormatIndex;
  for (TsNumberFormat kind : {nfCurrency, nfCurrencyRed, nfShortDate, nfLongTime, nfTimeInterval}) {
    ExpectRaises([&] { sheet->WriteNumberWithFormat(c, 1, kind, 2); },
                 "Trying to use an incompatible number format.");
    // The kind is checked before the cell, so a null cell does not hide the error.
    ExpectRaises([&] { sheet->WriteNumberWithFormat(nullptr, 1, kind, 2); },
                 "Trying to use an incompatible number format.");
  }
  EXPECT_EQ(c->ContentType, cctUTF8String);
  EXPECT_EQ(sheet->ReadAsText(c), "untouched");
  EXPECT_EQ(c->FormatIndex, fmt);
}

TEST_F(WritersFixture, NumberWithFormatStringValidatesBeforeTouchingTheCell) {
  PCell c = sheet->WriteText(0, 0, "untouched");
  int changes = 0;
  sheet->OnChangeCell = [&](TsWorksheet*, uint32_t, uint32_t) { ++changes; };
  // The first text fails because its quote is not closed. The second is well formed but describes
  // a date, hence the different message.
  ExpectRaises([&] { sheet->WriteNumberWithFormatString(c, 1, nfCustom, "0.0\"abc"); },
               "No valid number format string (0.0\"abc).");
  ExpectRaises([&] { sheet->WriteNumberWithFormatString(c, 1, nfCustom, "yyyy-mm-dd"); },
               "Trying to use an incompatible number format.");
  EXPECT_EQ(sheet->ReadAsText(c), "untouched");
  // A rejected write must not be reported, since nothing changed.
  EXPECT_EQ(changes, 0);

  sheet->WriteNumberWithFormatString(c, 3.14159, nfFixed, "0.000");
  EXPECT_EQ(sheet->ReadAsText(c), "3.142");
  EXPECT_EQ(changes, 1);
}

TEST_F(WritersFixture, CurrencyWriters) {
  // Only the two currency kinds are accepted, and a fixed format raises even with a valid format
  // text.
  ExpectRaises([&] { sheet->WriteCurrency(sheet->GetCell(0, 0), 1, nfFixed, "0.00"); },
               "[TsWorksheet.WriteCurrency] ANumFormat can only be nfCurrency or nfCurrencyRed");
  PCell c = sheet->WriteCurrencyWithSymbol(1, 0, 12.5, nfCurrency, 2, "EUR", 1, 8);
  EXPECT_EQ(sheet->ReadAsText(c), "12.50EUR");
  // Writing with a symbol also registers it. The lookup takes no workbook, so the registration is
  // not tied to this one.
  EXPECT_TRUE(CurrencyRegistered("EUR"));
  // The workbook's settings: "$", 2 decimals, positive layout 0.
  PCell d = sheet->WriteCurrencyWithSymbol(2, 0, 7);
  EXPECT_EQ(sheet->ReadAsText(d), "$7.00");
}

TEST_F(WritersFixture, DateTimeWithFormatChoosesTheKindForGeneral) {
  // The value decides the kind: 0.75 has no date part and becomes a time, 18 hours, while the
  // whole number below becomes a date.
  PCell t = sheet->WriteDateTimeWithFormat(0, 0, 0.75, nfGeneral);
  EXPECT_EQ(NumFormatKind(t), nfLongTime);
  EXPECT_EQ(sheet->ReadAsText(t), "18:00:00");
  PCell d = sheet->WriteDateTimeWithFormat(1, 0, 45366, nfGeneral);
  EXPECT_EQ(NumFormatKind(d), nfShortDate);
  EXPECT_EQ(sheet->ReadAsText(d), "03/15/2024");
  // An interval counts hours beyond a day, so 1.5 days are 36 hours. The writer puts the brackets
  // around h; a plain h would start again at 24 and show 12.
  PCell i = sheet->WriteDateTimeWithFormat(2, 0, 1.5, nfTimeInterval, "h:mm");
  EXPECT_EQ(NumFormatStr(i), "[h]:mm");
  EXPECT_EQ(sheet->ReadAsText(i), "36:00");
}

TEST_F(WritersFixture, DateTimeWithFormatRejectsBadTextsAfterStoringTheValue) {
  PCell c = sheet->WriteNumberWithFormat(0, 0, 1, nfFixed, 1);
  const int32_t fmt = c->FormatIndex;
  // Unlike the number writers, this one stores the value before it checks the text. After the
  // error the cell holds 2.5 as a date but keeps its old number format.
  ExpectRaises([&] { sheet->WriteDateTimeWithFormat(c, 2.5, nfCustom, "0.00"); },
               "Trying to use an incompatible date/time format (0.00).");
  ExpectRaises([&] { sheet->WriteDateTimeWithFormat(c, 2.5, nfCustom, "yyyy\"x"); },
               "No valid number format string (yyyy\"x).");
  EXPECT_EQ(c->ContentType, cctDateTime);
  EXPECT_EQ(c->DateTimeValue, 2.5);
  EXPECT_EQ(c->FormatIndex, fmt);
}

}  // namespace
}  // namespace celvane
