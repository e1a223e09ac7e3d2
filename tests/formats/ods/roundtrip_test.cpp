/*
 * Builds workbooks in memory, writes each to an .ods package, reads that package into a second
 * workbook and compares the two. The expected values are either literals or what the source
 * workbook itself still shows, so the source has to stay unchanged and alive until the comparisons
 * are done. Sheets, cells and formats fetched from the second workbook belong to it and are used
 * while its owning pointer is in scope. Formulas are calculated before saving, because their
 * results are compared as well as their text. One test also changes the process-wide locale and
 * puts it back when it ends.
 */
#include <clocale>
#include <cmath>
#include <locale>
#include <string>

#include "model/dozCrypto.h"
#include "model/dozUtils.h"
#include "runtime/DateTime.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

class OdsRoundTrip : public testing::OdsTest {
 protected:
  // Passes the written package straight to the reader, so nothing but the package carries data
  // from one workbook to the other. The caller owns the result and must keep it as long as it uses
  // any sheet of it. Formulas are read by default, which the tests comparing formula text rely on.
  std::unique_ptr<TsWorkbook> RoundTrip(TsWorkbook& ABook, TsWorkbookOptions AOptions = {boReadFormulas}) {
    return Read(Write(ABook), AOptions);
  }
};

TEST_F(OdsRoundTrip, EveryCellTypeKeepsItsValue) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Data");
  TsWorksheet* other = book.AddWorksheet("Other Sheet");
  other->WriteNumber(0, 0, 5);
  // One third has no finite decimal form, so the exact comparison below holds only if enough
  // digits are written, 17 significant ones at worst, to restore the same double.
  sheet->WriteNumber(0, 0, 1.0 / 3);
  sheet->WriteNumber(0, 1, -1e-300);
  sheet->WriteNumber(0, 2, std::numeric_limits<double>::infinity());
  // XML readers of this format collapse plain runs of spaces, so the outer spaces, the double
  // space, the tab and the line break each need their own encoding, and the markup characters need
  // escaping.
  sheet->WriteText(1, 0, " two  lines\nwith <&> and \"quotes\"\tand a tab ");
  sheet->WriteBoolValue(2, 0, true);
  sheet->WriteBoolValue(2, 1, false);
  sheet->WriteErrorValue(3, 0, errWrongName);
  // The 250 ms matter: the tolerance below is far smaller than that, so a time cut to whole
  // seconds would fail.
  sheet->WriteDateTimeWithFormat(4, 0, EncodeDateTime(2024, 3, 1, 12, 30, 5, 250), nfShortDateTime);
  sheet->WriteDateTimeWithFormat(4, 1, EncodeTime(13, 45, 30, 0), nfLongTime);
  // 1.75 days are 42 hours, more than a clock time can hold, so the whole day has to survive along
  // with the fraction.
  sheet->WriteDateTimeWithFormat(4, 2, 1.75, nfTimeInterval);
  sheet->WriteDateTimeWithFormat(4, 3, EncodeDate(1899, 12, 1), nfShortDate);
  // A cell without content, which has to be saved for the sake of its background colour.
  sheet->WriteBlank(5, 0);
  sheet->WriteBackgroundColor(sheet->FindCell(5, 0), 0x00FF00);
  sheet->WriteFormulaAt(6, 0, "A1*3");
  sheet->WriteFormulaAt(6, 1, "\"x\"&\"y\"");
  sheet->WriteFormulaAt(6, 2, "A1>0");
  sheet->WriteFormulaAt(6, 3, "1/0");
  // Mixes a range with a reference to a sheet whose name contains a space and therefore needs
  // quotes. The range takes in the infinity in C1.
  sheet->WriteFormulaAt(6, 4, "SUM(A1:C1,'Other Sheet'!A1)");
  // Must come before saving: the result texts and the error type of 1/0 are compared after
  // reading.
  book.CalcFormulas();

  auto back = RoundTrip(book);
  TsWorksheet* s = back->GetWorksheetByName("Data");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->FindCell(0, 0)->NumberValue, 1.0 / 3);
  EXPECT_EQ(s->FindCell(0, 1)->NumberValue, -1e-300);
  EXPECT_EQ(s->FindCell(0, 2)->NumberValue, std::numeric_limits<double>::infinity());
  EXPECT_EQ(s->ReadAsTextAt(1, 0), " two  lines\nwith <&> and \"quotes\"\tand a tab ");
  EXPECT_EQ(s->FindCell(2, 0)->ContentType, cctBool);
  EXPECT_TRUE(s->FindCell(2, 0)->BoolValue);
  EXPECT_FALSE(s->FindCell(2, 1)->BoolValue);
  EXPECT_EQ(s->FindCell(3, 0)->ContentType, cctError);
  EXPECT_EQ(s->FindCell(3, 0)->ErrorValue, errWrongName);
  for (uint32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(s->FindCell(4, c)->ContentType, cctDateTime) << c;
    // 1e-9 of a day is about 0.09 ms, which allows for rounding in the stored date text but not
    // for a lost millisecond.
    EXPECT_NEAR(s->FindCell(4, c)->DateTimeValue, sheet->FindCell(4, c)->DateTimeValue, 1e-9) << c;
    EXPECT_EQ(s->ReadAsTextAt(4, c), sheet->ReadAsTextAt(4, c)) << c;
  }
  EXPECT_EQ(s->ReadBackgroundColor(s->FindCell(5, 0)), 0x00FF00u);
  const std::pair<uint32_t, const char*> formulas[] = {
      {0, "A1*3"}, {1, "\"x\"&\"y\""}, {2, "A1>0"}, {3, "1/0"}, {4, "SUM(A1:C1,'Other Sheet'!A1)"}};
  for (const auto& [col, text] : formulas) {
    EXPECT_EQ(s->ReadFormula(s->FindCell(6, col)), text);
    EXPECT_EQ(s->ReadAsTextAt(6, col), sheet->ReadAsTextAt(6, col)) << text;
  }
  // A formula cell carries the content type of its result, so 1/0 comes back as an error cell that
  // still has its formula.
  EXPECT_EQ(s->FindCell(6, 3)->ContentType, cctError);
}

// The process locale (a C++ locale with a decimal comma, and the C library's
// where the machine has one) reaches neither the package nor its reading.
TEST_F(OdsRoundTrip, NumbersUseAPointUnderACommaLocale) {
  // Under this facet a stream using the global locale prints 1234.5 as "1.234,5". The "\3" is the
  // character with value 3, meaning groups of three digits.
  struct TCommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // Restores both locales on every way out of the test, including a failed ASSERT, so later tests
  // don't inherit the comma.
  struct TLocaleScope {
    // The new std::locale owns the facet and deletes it with its last reference. global() returns
    // the previous locale, which is kept for the destructor.
    std::locale Saved = std::locale::global(std::locale(std::locale::classic(), new TCommaPunct));
    // Copied into a string because a later setlocale call may overwrite the text the pointer
    // refers to.
    std::string SavedC = setlocale(LC_ALL, nullptr);
    ~TLocaleScope() {
      setlocale(LC_ALL, SavedC.c_str());
      std::locale::global(Saved);
    }
  } scope;
  // Stops at the first name the machine knows. If none is installed the C locale stays as it was
  // and the C++ locale alone puts the code to the test.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
    if (setlocale(LC_ALL, name)) break;

  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  sheet->WriteNumber(0, 0, 1234.5);
  sheet->WriteNumberWithFormatString(0, 1, 0.25, nfFixed, "0.00");
  sheet->WriteFormulaAt(0, 2, "A1*1.5");
  sheet->WriteColWidth(0, 25.5, suMillimeters);
  sheet->WriteRowHeight(0, 7.5, suMillimeters);
  book.CalcFormulas();
  const std::string package = Write(book);
  // The XML itself is inspected because a writer and a reader that both used commas would still
  // agree with each other. 1851.75 is 1234.5 * 1.5.
  const std::string content = Part(package, "content.xml");
  for (const char* fragment :
       {"office:value=\"1234.5\"", "table:formula=\"=[.A1]*1.5\"", "office:value=\"1851.75\"",
        "<number:number number:min-integer-digits=\"1\" "
        "number:decimal-places=\"2\""})
    EXPECT_NE(content.find(fragment), std::string::npos) << fragment;
  EXPECT_EQ(content.find("1234,5"), std::string::npos);

  // Saves a second time and reads while the comma locale is still in force, as the scope object
  // lives to the end of the test.
  auto back = RoundTrip(book);
  TsWorksheet* s = back->GetWorksheetByIndex(0);
  EXPECT_EQ(s->FindCell(0, 0)->NumberValue, 1234.5);
  EXPECT_EQ(s->ReadAsTextAt(0, 1), "0.25");
  EXPECT_EQ(s->ReadFormula(s->FindCell(0, 2)), "A1*1.5");
  EXPECT_EQ(s->FindCell(0, 2)->NumberValue, 1851.75);
  EXPECT_NEAR(s->GetColWidth(0, suMillimeters), 25.5, 0.01);
  EXPECT_NEAR(s->GetRowHeight(0, suMillimeters), 7.5, 0.01);
}

TEST_F(OdsRoundTrip, FormatsNumberFormatsFontsAndRichText) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Styles");
  // Each entry goes to its own row of column 0 and is judged by the text it shows. Among them,
  // 1.375 in eighths is 1 3/8, the two trailing commas divide 2500000 by a million, and the quoted
  // h is a literal rather than an hour.
  const struct {
    TsNumberFormat Kind;
    const char* Format;
    double Value;
  } numbers[] = {{nfPercentage, "0.0%", 0.125},   {nfCustom, "#,##0.00;[red]-#,##0.00", -1234.5},
                 {nfExp, "0.00E+00", 12345},      {nfFraction, "# ?/8", 1.375},
                 {nfCustom, "0.00 \"units\"", 2}, {nfCustom, "\"h\" 0", 3},
                 {nfCustom, "0.0,,", 2500000},    {nfFixedTh, "#,##0", 1234567}};
  for (size_t i = 0; i < std::size(numbers); ++i)
    sheet->WriteNumberWithFormatString(static_cast<uint32_t>(i), 0, numbers[i].Value, numbers[i].Kind,
                                       numbers[i].Format);
  PCell cell = sheet->WriteText(0, 1, "styled");
  sheet->WriteFont(cell, "Liberation Serif", 14, {fssBold, fssItalic, fssUnderline}, 0x0000FF, fpSuperscript);
  sheet->WriteHorAlignment(cell, haCenter);
  sheet->WriteVertAlignment(cell, vaTop);
  sheet->WriteWordwrap(cell, true);
  sheet->WriteTextRotation(cell, rtStacked);
  sheet->WriteCellProtection(cell, {cpHideFormulas});
  sheet->WriteBorders(cell, {cbNorth, cbEast, cbDiagUp});
  // This is a copy, so the border styles and background reach the cell only once the changed
  // format is added to the book and its index written to the cell.
  TsCellFormat format = book.GetCellFormat(cell->FormatIndex);
  format.BorderStyles[cbNorth] = {lsMedium, 0xFF0000};
  format.BorderStyles[cbEast] = {lsDouble, 0};
  format.BorderStyles[cbDiagUp] = {lsDashDot, 0x00FF00};
  format.SetBackgroundColor(0xC0C0C0);
  sheet->WriteCellFormat(cell, book.AddCellFormat(format));
  const int32_t bold = book.AddFont("Arial", 10, {fssBold}, 0);
  // Run positions count from 1: "plain " fills 1 to 6, "bold" starts at 7, and 11 is the space
  // after it, where font 0 takes over again.
  sheet->WriteText(1, 1, "plain bold plain", {{7, bold, 0}, {11, 0, 0}});

  auto back = RoundTrip(book);
  TsWorksheet* s = back->GetFirstWorksheet();
  for (size_t i = 0; i < std::size(numbers); ++i)
    EXPECT_EQ(s->ReadAsTextAt(static_cast<uint32_t>(i), 0), sheet->ReadAsTextAt(static_cast<uint32_t>(i), 0))
        << numbers[i].Format;
  // Format and font indexes belong to their own workbook and need not match, so each is resolved
  // in its own book and the contents are compared.
  const TsCellFormat& expected = *book.GetPointerToCellFormat(cell->FormatIndex);
  const TsCellFormat& actual = *back->GetPointerToCellFormat(s->FindCell(0, 1)->FormatIndex);
  EXPECT_EQ(actual.HorAlignment, haCenter);
  EXPECT_EQ(actual.VertAlignment, vaTop);
  EXPECT_EQ(actual.TextRotation, rtStacked);
  EXPECT_EQ(actual.Protection, TsCellProtections{cpHideFormulas});
  EXPECT_EQ(actual.Border, expected.Border);
  for (TsCellBorder side : {cbNorth, cbEast, cbDiagUp}) {
    EXPECT_EQ(actual.BorderStyles[side].LineStyle, expected.BorderStyles[side].LineStyle) << side;
    EXPECT_EQ(actual.BorderStyles[side].Color, expected.BorderStyles[side].Color) << side;
  }
  EXPECT_EQ(actual.Background.BgColor, 0xC0C0C0u);
  EXPECT_TRUE(actual.UsedFormattingFields.Contains(uffWordWrap));
  const TsFont* font = back->GetFont(actual.FontIndex);
  EXPECT_EQ(font->FontName, "Liberation Serif");
  EXPECT_EQ(font->Size, 14);
  EXPECT_EQ(font->Style, (TsFontStyles{fssBold, fssItalic, fssUnderline}));
  EXPECT_EQ(font->Color, 0x0000FFu);
  EXPECT_EQ(font->Position, fpSuperscript);
  const TsRichTextParams& runs = s->Cells().RichTextParams(1, 1);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].FirstIndex, 7);
  EXPECT_TRUE(back->GetFont(runs[0].FontIndex)->Style.Contains(fssBold));
  EXPECT_EQ(runs[1].FirstIndex, 11);
  EXPECT_FALSE(back->GetFont(runs[1].FontIndex)->Style.Contains(fssBold));
}

TEST_F(OdsRoundTrip, SheetsRowsColumnsNamesProtectionAndSettings) {
  TsWorkbook book;
  book.SetOptions({boWriteZoomFactor});
  TsWorksheet* sheet = book.AddWorksheet("First");
  TsWorksheet* second = book.AddWorksheet("Zweites Blatt");
  sheet->WriteNumber(0, 0, 1);
  // Far from the first cell, so the empty rows and columns between have to be counted correctly
  // for it to land at the same address.
  sheet->WriteNumber(20, 5, 2);
  sheet->WriteColWidth(1, 40, suMillimeters);
  sheet->HideCol(2);
  // Column 8 lies beyond the last cell, in column 5, so its width has to be saved without any cell
  // to call for it.
  sheet->WriteColWidth(8, 12, suMillimeters);
  sheet->WriteRowHeight(3, 12, suMillimeters);
  sheet->HideRow(4);
  sheet->WriteText(6, 0, "merged");
  sheet->MergeCells(6, 0, 7, 2);
  sheet->WriteCommentAt(8, 1, "note\nsecond line", "Ann <a@b>");
  sheet->WriteText(9, 0, "link");
  sheet->WriteHyperlink(sheet->FindCell(9, 0), "https://example.com/a?b=1&c=2");
  // Options are sets: adding or subtracting one leaves the others of the sheet as they were.
  sheet->SetOptions(sheet->Options() + TsSheetOptions{soHasFrozenPanes});
  sheet->SetFrozenRows(1);
  sheet->SetFrozenCols(2);
  sheet->SelectCell(3, 4);
  sheet->SetZoomFactor(1.25);
  sheet->SetTabColor(0x0000FF);
  sheet->SetOptions(sheet->Options() - TsSheetOptions{soShowGridLines});
  second->SetOptions(second->Options() - TsSheetOptions{soShowHeaders});
  second->SetBiDiMode(bdRTL);
  second->SetOptions(second->Options() + TsSheetOptions{soHidden});
  second->WriteNumber(0, 0, 3);
  second->CryptoInfo().PasswordHash = "hash";
  second->CryptoInfo().Algorithm = caSHA256;
  second->SetProtection(second->Protection() + TsWorksheetProtections{spSelectLockedCells});
  second->Protect(true);
  book.SetProtection({bpLockStructure});
  // Sheet indexes come before rows and columns: "Other" below is sheet 1, row 2, column 3, as the
  // checks after reading confirm.
  book.DefinedNames().Add("Area", 0, 0, 0, 0, 1, 1);
  book.DefinedNames().Add("Other", 1, 1, 2, 3);
  const int32_t broken = book.DefinedNames().Add("Broken", 1, 1, 0, 0);
  // The name keeps its sheet index although its reference is now an error, and both are checked
  // after reading.
  book.DefinedNames().GetItem(broken)->SetRefError();
  sheet->DefinedNames().Add("Local", 0, 0, 5, 5);
  // The active sheet is the hidden one, and it must still be active after reading.
  book.SelectSheet(second);
  book.MetaData().SetTitle("Title");
  book.MetaData().Keywords().Add("k");

  auto back = RoundTrip(book);
  ASSERT_EQ(back->GetWorksheetCount(), 2);
  TsWorksheet* s = back->GetWorksheetByIndex(0);
  TsWorksheet* t = back->GetWorksheetByIndex(1);
  EXPECT_EQ(t->Name(), "Zweites Blatt");
  EXPECT_EQ(s->ReadAsNumberAt(20, 5), 2);
  EXPECT_NEAR(s->GetColWidth(1, suMillimeters), 40, 1e-3);
  EXPECT_NEAR(s->GetColWidth(8, suMillimeters), 12, 1e-3);
  // Column 3 has no width of its own, so it is compared with what the source sheet reports. Lying
  // between the hidden column 2 and the widened column 8, it shows whether either setting spreads.
  EXPECT_NEAR(s->GetColWidth(3, suMillimeters), sheet->GetColWidth(3, suMillimeters), 1e-3);
  EXPECT_TRUE(s->ColHidden(2));
  EXPECT_FALSE(s->ColHidden(3));
  EXPECT_NEAR(s->GetRowHeight(3, suMillimeters), 12, 1e-3);
  EXPECT_TRUE(s->RowHidden(4));
  EXPECT_FALSE(s->RowHidden(5));
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(s->FindMergedRange(s->FindCell(6, 0), r1, c1, r2, c2));
  EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array<uint32_t, 4>{6, 0, 7, 2}));
  EXPECT_EQ(s->ReadComment(s->FindCell(8, 1)), "note\nsecond line");
  EXPECT_EQ(s->FindComment(s->FindCell(8, 1))->Author, "Ann <a@b>");
  ASSERT_NE(s->FindHyperlink(s->FindCell(9, 0)), nullptr);
  EXPECT_EQ(s->FindHyperlink(s->FindCell(9, 0))->Target, "https://example.com/a?b=1&c=2");
  EXPECT_TRUE(s->Options().Contains(soHasFrozenPanes));
  EXPECT_EQ(s->FrozenRows(), 1);
  EXPECT_EQ(s->FrozenCols(), 2);
  EXPECT_EQ(s->ActiveCellRow(), 3u);
  EXPECT_EQ(s->ActiveCellCol(), 4u);
  EXPECT_DOUBLE_EQ(s->ZoomFactor(), 1.25);
  EXPECT_EQ(s->TabColor(), 0x0000FFu);
  // Grid lines and headers are each sheet's own.
  EXPECT_FALSE(s->Options().Contains(soShowGridLines));
  EXPECT_TRUE(s->Options().Contains(soShowHeaders));
  EXPECT_TRUE(t->Options().Contains(soShowGridLines));
  EXPECT_FALSE(t->Options().Contains(soShowHeaders));
  EXPECT_EQ(t->BiDiMode(), bdRTL);
  EXPECT_TRUE(t->Options().Contains(soHidden));
  EXPECT_TRUE(t->IsProtected());
  EXPECT_EQ(t->Protection(), second->Protection());
  EXPECT_EQ(t->CryptoInfo().PasswordHash, "hash");
  EXPECT_EQ(t->CryptoInfo().Algorithm, caSHA256);
  EXPECT_FALSE(s->IsProtected());
  EXPECT_TRUE(back->Protection().Contains(bpLockStructure));
  EXPECT_EQ(back->ActiveWorksheet(), t);
  const TsDefinedNames& names = back->DefinedNames();
  // The name "Local" belongs to the first sheet and is counted there, not among these three.
  ASSERT_EQ(names.Count(), 3);
  const TsDefinedName* other = names.GetItem(names.IndexOfName("Other"));
  EXPECT_EQ(other->Range.Sheet1, 1);
  EXPECT_EQ(other->Range.Row1, 2u);
  EXPECT_EQ(other->Range.Col1, 3u);
  EXPECT_TRUE(names.GetItem(names.IndexOfName("Broken"))->IsRefError());
  EXPECT_EQ(names.GetItem(names.IndexOfName("Broken"))->Range.Sheet1, 1);
  ASSERT_EQ(s->DefinedNames().Count(), 1);
  EXPECT_EQ(s->DefinedNames().GetItem(0)->Range.Row1, 5u);
  EXPECT_EQ(back->MetaData().Title(), "Title");
  EXPECT_EQ(back->MetaData().Keywords().Count(), 1);
}

}  // namespace
}  // namespace celvane
