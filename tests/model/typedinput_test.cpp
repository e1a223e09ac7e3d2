/*
 * Writes strings into worksheet cells as a user would type them, then checks the content type,
 * stored value, number format and shown text that come out. A fixture gives each of its tests a
 * new workbook with one sheet, and small helpers read back the format or switch type detection.
 * Two tables drive the broad checks, one for detected kinds and one for everyday input in US and
 * German settings. The other tests cover what changes the outcome: detection switched off, a
 * format already on the cell, HTML markup and an existing formula. Locale settings and existing
 * formats must be in place before the write, because the typed text is read at that moment.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/roDadovedirad.h"
#include "runtime/DateTime.h"

namespace celvane {
namespace {

// The tests that don't call SetAutoDetect rely on detection being on in a newly added sheet. The
// sheet is obtained from the workbook and not deleted here.
class TypedInputFixture : public ::testing::Test {
 protected:
  TypedInputFixture() { sheet = book.AddWorksheet("Sheet1"); }

  // ReadNumFormat fills both the kind and the format text, so this helper and FormatText make the
  // same call and each returns one half.
  TsNumberFormat Kind(const TCell* ACell) const {
    TsNumberFormat kind;
    std::string text;
    sheet->ReadNumFormat(ACell, kind, text);
    return kind;
  }
  std::string FormatText(const TCell* ACell) const {
    TsNumberFormat kind;
    std::string text;
    sheet->ReadNumFormat(ACell, kind, text);
    return text;
  }
  // Works on a local set of options and writes it back with SetOptions, so the sheet's other
  // options keep their state.
  void SetAutoDetect(bool AOn) {
    TsSheetOptions options = sheet->Options();
    if (AOn)
      options.Include(soAutoDetectCellType);
    else
      options.Exclude(soAutoDetectCellType);
    sheet->SetOptions(options);
  }

  TsWorkbook book;
  TsWorksheet* sheet;
};

// Content decides which expectation is read: Value for numbers and dates, Text for strings,
// neither for an empty cell. Kind is compared in every case.
struct TypedCase {
  const char* Input;
  TCellContentType Content;
  double Value;      // numbers and dates
  const char* Text;  // texts
  TsNumberFormat Kind;
};

// One minute as a fraction of a day, the unit of time values here. 12:30 is 12 * 60 + 30 = 750
// minutes, about 0.5208, and 1:30 PM is 810 minutes, or 0.5625.
constexpr double kMinute = 1.0 / (24 * 60);

// A leading apostrophe forces text and is not stored, so '0042 keeps its zeros and a lone
// apostrophe leaves the cell empty. E5 has an exponent but no digits before it, so it stays text,
// while -3e2 is the number -300. A percent sign counts only after a number.
const TypedCase kAutoDetectCases[] = {
    {"12.5", cctNumber, 12.5, "", nfGeneral},
    {"-3e2", cctNumber, -300, "", nfGeneral},
    {"50%", cctNumber, 0.5, "", nfPercentage},
    {"'0042", cctUTF8String, 0, "0042", nfGeneral},
    {"'", cctEmpty, 0, "", nfGeneral},
    {"1/40", cctNumber, 0.025, "", nfFraction},
    {"3/45", cctNumber, 3.0 / 45, "", nfFraction},
    {"1 1/2", cctNumber, 1.5, "", nfFraction},
    {"E5", cctUTF8String, 0, "E5", nfGeneral},
    {"e5", cctUTF8String, 0, "e5", nfGeneral},
    {"12:30", cctDateTime, 750 * kMinute, "", nfShortTime},
    {"12:30:00", cctDateTime, 750 * kMinute, "", nfLongTime},
    {"1:30 PM", cctDateTime, 810 * kMinute, "", nfShortTimeAM},
    {"1:30:00 pm", cctDateTime, 810 * kMinute, "", nfLongTimeAM},
    // 2024-03-15 is day 45366 after 1899-12-30.
    {"03/15/2024", cctDateTime, 45366, "", nfShortDate},
    {"03/15/2024 12:00", cctDateTime, 45366.5, "", nfShortDateTime},
    {"$12.50", cctNumber, 12.5, "", nfCurrencyRed},
    {"", cctEmpty, 0, "", nfGeneral},
    {"%", cctUTF8String, 0, "%", nfGeneral},
    {"abc%", cctUTF8String, 0, "abc%", nfGeneral},
    {"plain words", cctUTF8String, 0, "plain words", nfGeneral},
};

TEST_F(TypedInputFixture, AutoDetectClassifiesWhatWasTyped) {
  uint32_t row = 0;
  for (const TypedCase& k : kAutoDetectCases) {
    SCOPED_TRACE(k.Input);
    // Each input gets a row of its own, so a format detected for one case can't influence how the
    // next is read.
    PCell c = sheet->WriteCellValueAsStringAt(row++, 0, k.Input);
    // A wrong content type ends the whole test here, because the value checks below would then
    // read a field that doesn't belong to the cell's content.
    ASSERT_EQ(c->ContentType, k.Content);
    if (k.Content == cctNumber) {
      EXPECT_NEAR(c->NumberValue, k.Value, 1e-9);
    } else if (k.Content == cctDateTime) {
      EXPECT_NEAR(c->DateTimeValue, k.Value, 1e-9);
    } else if (k.Content == cctUTF8String) {
      EXPECT_EQ(sheet->ReadAsText(c), k.Text);
    }
    EXPECT_EQ(Kind(c), k.Kind);
  }
}

TEST_F(TypedInputFixture, DetectedFormatsShowAsTyped) {
  EXPECT_EQ(FormatText(sheet->WriteCellValueAsStringAt(0, 0, "50%")), "0.00%");
  // The percent format has two fixed decimals, so the display is not always letter for letter what
  // was typed: 50% is stored as 0.5 and shown as 50.00%.
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "50.00%");
  sheet->WriteCellValueAsStringAt(1, 0, "$12.50");
  EXPECT_EQ(sheet->ReadAsTextAt(1, 0), "$12.50");
  sheet->WriteCellValueAsStringAt(2, 0, "1 1/2");
  EXPECT_EQ(sheet->ReadAsTextAt(2, 0), "1 1/2");
  sheet->WriteCellValueAsStringAt(3, 0, "12:30");
  EXPECT_EQ(sheet->ReadAsTextAt(3, 0), "12:30");
}

TEST_F(TypedInputFixture, WithoutAutoDetectNoFormatChanges) {
  SetAutoDetect(false);
  PCell p = sheet->WriteCellValueAsStringAt(0, 0, "50%");
  EXPECT_EQ(p->ContentType, cctNumber);
  // With detection off the percent sign is dropped without scaling, giving 50 where detection
  // gives 0.5. The fraction below is still worked out as 1 / 40 = 0.025.
  EXPECT_EQ(p->NumberValue, 50);
  PCell f = sheet->WriteCellValueAsStringAt(1, 0, "1/40");
  EXPECT_EQ(f->NumberValue, 0.025);
  PCell t = sheet->WriteCellValueAsStringAt(2, 0, "12:30");
  EXPECT_EQ(t->ContentType, cctDateTime);
  PCell m = sheet->WriteCellValueAsStringAt(3, 0, "$5");
  EXPECT_EQ(m->NumberValue, 5);
  PCell g = sheet->WriteCellValueAsStringAt(4, 0, "1,234.5");
  EXPECT_EQ(g->NumberValue, 1234.5);
  PCell i = sheet->WriteCellValueAsStringAt(5, 0, "2024-03-16");
  EXPECT_EQ(i->ContentType, cctDateTime);
  // These pointers come from six separate writes, so the loop also depends on cell records staying
  // at their address while later cells are added.
  for (const TCell* c : {p, f, t, m, g, i}) {
    EXPECT_EQ(c->FormatIndex, 0);
    EXPECT_FALSE(sheet->ReadUsedFormatting(c).Contains(uffNumberFormat));
  }
}

TEST_F(TypedInputFixture, TextFormattedCellsStoreWhatWasTyped) {
  for (bool autoDetect : {true, false}) {
    SetAutoDetect(autoDetect);
    for (const char* input : {"12", "50%", "1/4", "12:30", "$3"}) {
      SCOPED_TRACE(std::string(input) + (autoDetect ? " auto" : " manual"));
      // All ten rounds use the same cell, so the text format is set again before each write and
      // has to win over content left from the round before.
      PCell c = sheet->GetCell(5, 5);
      sheet->WriteNumberFormat(c, nfText);
      sheet->WriteCellValueAsString(c, input);
      EXPECT_EQ(c->ContentType, cctUTF8String);
      EXPECT_EQ(sheet->ReadAsText(c), input);
      EXPECT_EQ(Kind(c), nfText);
    }
  }
}

TEST_F(TypedInputFixture, ExistingDateAndTimeFormatsDecide) {
  // A number typed into a date cell loses the date format.
  PCell d = sheet->GetCell(0, 0);
  sheet->WriteDateTimeFormat(d, nfShortDate);
  sheet->WriteCellValueAsString(d, "5");
  EXPECT_EQ(d->ContentType, cctNumber);
  EXPECT_EQ(Kind(d), nfGeneral);
  // A time typed into a time cell keeps its format, even with seconds.
  PCell t = sheet->GetCell(1, 0);
  sheet->WriteDateTimeFormat(t, nfShortTimeAM);
  sheet->WriteCellValueAsString(t, "8:15:30");
  EXPECT_EQ(t->ContentType, cctDateTime);
  EXPECT_EQ(Kind(t), nfShortTimeAM);
  // A date with time typed into a date cell keeps the date format.
  PCell dt = sheet->GetCell(2, 0);
  sheet->WriteDateTimeFormat(dt, nfShortDate);
  sheet->WriteCellValueAsString(dt, "03/15/2024 06:00");
  // 06:00 is a quarter of a day, so the value is 45366 + 0.25. The time part is stored even though
  // the cell's format shows only the date.
  EXPECT_NEAR(dt->DateTimeValue, 45366.25, 1e-9);
  EXPECT_EQ(Kind(dt), nfShortDate);
  EXPECT_EQ(dt->ContentType, cctDateTime);
}

TEST_F(TypedInputFixture, HtmlTextBecomesRichTextAndBadMarkupStaysAsTyped) {
  PCell c = sheet->WriteCellValueAsStringAt(0, 0, "<b>Hello</b> world");
  EXPECT_EQ(sheet->ReadAsText(c), "Hello world");
  // The count must be asserted before elements 0 and 1 are read. FirstIndex counts characters from
  // 1: the bold run starts at 1, and the five letters of Hello put the return to a plain font at
  // 6.
  ASSERT_EQ(sheet->Cells().RichTextParams(c).size(), 2u);
  EXPECT_EQ(sheet->Cells().RichTextParams(c)[0].FirstIndex, 1);
  EXPECT_TRUE(book.GetFont(sheet->Cells().RichTextParams(c)[0].FontIndex)->Style.Contains(fssBold));
  EXPECT_EQ(sheet->Cells().RichTextParams(c)[1].FirstIndex, 6);
  EXPECT_FALSE(book.GetFont(sheet->Cells().RichTextParams(c)[1].FontIndex)->Style.Contains(fssBold));

  // The size is not a number, so the markup is rejected as a whole: the tags stay in the text and
  // no formatting runs are stored.
  const std::string typed = "<font size=\"huge\">x</font>";
  PCell bad = sheet->WriteCellValueAsStringAt(1, 0, typed);
  EXPECT_EQ(sheet->ReadAsText(bad), typed);
  EXPECT_TRUE(sheet->Cells().RichTextParams(bad).empty());
}

TEST_F(TypedInputFixture, TypedInputDropsTheFormula) {
  PCell c = sheet->WriteFormulaAt(0, 0, "1+1");
  sheet->WriteCellValueAsString(c, "7");
  EXPECT_EQ(sheet->Formulas().FindFormula(0, 0), nullptr);
  EXPECT_EQ(c->NumberValue, 7);
}

// What users type every day, read in the locale of the workbook.
enum TypedLocale { tlUS, tlGerman };

// The US case changes nothing and so relies on the default settings of a new workbook. The German
// case edits the workbook's own settings through a reference. There the dot separates both
// thousands and date parts, so 1.234,5 must be told from the date 10.2.
void UseLocale(TsWorkbook& ABook, TypedLocale ALocale) {
  if (ALocale == tlUS) return;
  TFormatSettings& fs = ABook.FormatSettings();
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  fs.DateSeparator = '.';
  fs.ShortDateFormat = "dd.mm.yyyy";
  fs.LongDateFormat = "dddd, d. mmmm yyyy";
  fs.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                       "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  fs.ShortMonthNames = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  fs.LongDayNames = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
  fs.ShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
}

// Month 0 marks a row whose expected result is Value. Otherwise the year is filled in when the
// test runs, as the input names none.
struct EverydayCase {
  const char* Input;
  TypedLocale Locale;
  TCellContentType Content;
  // A date of the current year when Month is set, else this value.
  double Value;
  int32_t Month, Day;
  const char* Shown;  // as the cell shows it; empty: not checked
};

// 2024-03-16 is day 45367, 2024-03-17 day 45368.
const EverydayCase kEverydayCases[] = {
    {"2024-03-16", tlUS, cctDateTime, 45367, 0, 0, "2024-03-16"},
    {"2024-03-16 14:30", tlUS, cctDateTime, 45367 + 870 * kMinute, 0, 0, "2024-03-16 14:30"},
    {"2024-03-16T14:30:15", tlUS, cctDateTime, 45367 + (870 * 60 + 15) / 86400.0, 0, 0,
     "2024-03-16 14:30:15"},
    {"2024-02-30", tlUS, cctUTF8String, 0, 0, 0, "2024-02-30"},
    {"2024-03-16", tlGerman, cctDateTime, 45367, 0, 0, "2024-03-16"},
    {"March 17, 2024", tlUS, cctDateTime, 45368, 0, 0, ""},
    {"Sunday, March 17, 2024", tlUS, cctDateTime, 45368, 0, 0, ""},
    {"17 mar 2024", tlUS, cctDateTime, 45368, 0, 0, ""},
    {"17. März 2024", tlGerman, cctDateTime, 45368, 0, 0, ""},
    {"March 17", tlUS, cctDateTime, 0, 3, 17, ""},
    {"Item 17", tlUS, cctUTF8String, 0, 0, 0, "Item 17"},
    {"Jan1", tlUS, cctUTF8String, 0, 0, 0, "Jan1"},
    {"March 17 apples", tlUS, cctUTF8String, 0, 0, 0, "March 17 apples"},
    {"TRUE", tlUS, cctBool, 1, 0, 0, "TRUE"},
    {"false", tlUS, cctBool, 0, 0, 0, "FALSE"},
    {"TRUEST", tlUS, cctUTF8String, 0, 0, 0, "TRUEST"},
    {"1,234.5", tlUS, cctNumber, 1234.5, 0, 0, "1,234.5"},
    {"-1,234,567", tlUS, cctNumber, -1234567, 0, 0, "-1,234,567"},
    {"1.234,5", tlGerman, cctNumber, 1234.5, 0, 0, "1.234,5"},
    {"12,34", tlUS, cctUTF8String, 0, 0, 0, "12,34"},
    {"1,2345", tlUS, cctUTF8String, 0, 0, 0, "1,2345"},
    {",234", tlUS, cctUTF8String, 0, 0, 0, ",234"},
    {"10/2", tlUS, cctDateTime, 0, 10, 2, ""},
    {"10.2", tlGerman, cctDateTime, 0, 2, 10, ""},
    {"1/4", tlUS, cctDateTime, 0, 1, 4, ""},
    {"13/2", tlUS, cctNumber, 6.5, 0, 0, ""},
    {"3/45", tlUS, cctNumber, 3.0 / 45, 0, 0, ""},
    {"1 1/2", tlUS, cctNumber, 1.5, 0, 0, "1 1/2"},
};

// Slashed input is a date when it fits the locale's month and day order: 10/2 is October 2, but
// 13/2 has no such month and becomes 6.5. In German order 10.2 is February 10.
TEST(TypedEverydayInput, ReadsWhatUsersTypeInTheirLocale) {
  int32_t year, month, day;
  DecodeDate(Date(), year, month, day);
  for (const EverydayCase& k : kEverydayCases) {
    SCOPED_TRACE(k.Input);
    // A new workbook for each case keeps German settings and detected formats from reaching the
    // next one.
    TsWorkbook book;
    UseLocale(book, k.Locale);
    TsWorksheet* sheet = book.AddWorksheet("Sheet1");
    PCell c = sheet->WriteCellValueAsStringAt(0, 0, k.Input);
    ASSERT_EQ(c->ContentType, k.Content);
    const double expected = k.Month ? EncodeDate(year, k.Month, k.Day) : k.Value;
    if (k.Content == cctNumber) EXPECT_NEAR(c->NumberValue, expected, 1e-9);
    if (k.Content == cctDateTime) EXPECT_NEAR(c->DateTimeValue, expected, 1e-9);
    if (k.Content == cctBool) EXPECT_EQ(c->BoolValue, expected != 0);
    if (*k.Shown) EXPECT_EQ(sheet->ReadAsText(c), k.Shown);
  }
}

}  // namespace
}  // namespace celvane
