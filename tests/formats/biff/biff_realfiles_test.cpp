// Faults that real .xls files showed: the reader chosen by the stream's name
// instead of the BOF's version, chart sheets read as cells or left out, and formulas or
// names the readers could not take.
#include <gtest/gtest.h>

#include <map>

#include "formats/biff/xlsbiff2.h"
#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsbiff8.h"
#include "model/dozClasses.h"
#include "model/dozUtils.h"
#include "runtime/Utf8.h"
#include "tests/formats/biff/BiffRecords.h"
#include "tests/support/TestData.h"

namespace celvane {
namespace {

using namespace celvane::testing;

// Fixture that keeps format registrations and the BIFF5 settings from leaking between tests. Both
// members are initialised before the constructor body runs, so the formats are registered inside
// the registry scope and FSaved holds the settings as they were before the code page is changed.
class BiffRealFilesTest : public ::testing::Test {
 protected:
  BiffRealFilesTest() : FSaved(Excel5Settings()) {
    RegisterBiff8Format();
    RegisterBiff5Format();
    // Pinned so that BIFF5 texts without a code page of their own do not depend on what ran
    // earlier; the code page test below relies on it not being what decides.
    Excel5Settings().CodePage = "cp1252";
  }
  // Excel5Settings() hands out shared state by reference. The destructor body runs before the
  // members are destroyed, so FSaved is still alive here.
  ~BiffRealFilesTest() override { Excel5Settings() = FSaved; }

  // The formats whose content check takes AFile.
  static TsSpreadFormatIDArray Readers(const std::string& AFile) {
    // The stream only has to live for the call: the result is an array of format identifiers
    // returned by value.
    TMemoryStream stream(AFile);
    return TsWorkbook::GetReadableFormatsOfStream(&stream);
  }

  TsFormatRegistryScope FRegistry;
  TExcel5Settings FSaved;
};

// Takes the bare workbook stream out of one save per format and wraps it again under names that
// fit the other format or differ in case. Only the name changes, so a wrong choice of reader can
// come only from the name.
TEST_F(BiffRealFilesTest, TheBOFVersionChoosesTheReaderWhateverTheStreamIsNamed) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Worksheet");
  sheet->WriteNumber(0, 0, 42);
  const std::string biff8 = StreamOf(WriteToString(book, sfidExcel8()), "Workbook");
  const std::string biff5 = StreamOf(WriteToString(book, sfidExcel5()), "Book");
  // The streams are held by pointer, so biff8 and biff5 must outlive the table.
  const struct {
    const std::string* Stream;
    const char* Name;
    TsSpreadFormatID Format;
  } cases[] = {
      {&biff8, "Workbook", sfidExcel8()}, {&biff8, "Book", sfidExcel8()},
      {&biff8, "BOOK", sfidExcel8()},     {&biff5, "Book", sfidExcel5()},
      {&biff5, "Workbook", sfidExcel5()}, {&biff5, "workbook", sfidExcel5()},
  };
  for (const auto& c : cases) {
    const std::string file = CompoundFile(*c.Stream, c.Name);
    const TsSpreadFormatIDArray readers = Readers(file);
    // Exactly one reader may claim the file; the assertion also guards the readers[0] accesses
    // that follow.
    ASSERT_EQ(readers.size(), 1u) << c.Name;
    EXPECT_EQ(readers[0], c.Format) << c.Name;
    TsWorkbook back;
    ReadFromString(back, file, readers[0]);
    ASSERT_EQ(back.GetWorksheetCount(), 1) << c.Name;
    EXPECT_EQ(back.GetWorksheetByIndex(0)->Name(), "Worksheet") << c.Name;
    EXPECT_EQ(back.GetWorksheetByIndex(0)->ReadAsTextAt(0, 0), "42") << c.Name;
  }
  // A BOF of no known version leaves the choice to the stream's name.
  const std::string unknown = CompoundFile(Rec(ridBOF8, std::string(16, '\0')) + Rec(ridEOF, ""), "Book");
  // The sixteen zero bytes give a BOF whose version word is 0, so "Book" is all that is left to
  // point to BIFF5.
  EXPECT_EQ(Readers(unknown), TsSpreadFormatIDArray{sfidExcel5()});
}

// A BIFF8 BOUNDSHEET record of that type (0 a worksheet, 2 a chart sheet).
std::string BoundSheet(const std::u16string& AName, uint8_t AType) {
  // The body is the stream position, a visibility byte, the type, the name's length in one byte
  // and the name, which must therefore stay within 255 units. The position is left at 0, so
  // callers have to append the substreams in the order of these records.
  return Rec(0x0085, DW(0) + std::string(1, '\0') + std::string(1, static_cast<char>(AType)) +
                         std::string(1, static_cast<char>(AName.size())) + U16Body(AName));
}

// One sheet's part of the stream, from its BOF to its EOF record. AType goes into the BOF: 0x0010
// for a worksheet, 0x0020 for a chart. ARecords must be complete records, since they are joined on
// unchanged.
std::string Substream(uint16_t AType, const std::string& ARecords) {
  return Rec(0x0809, W(0x0600) + W(AType) + W(0x1FD2) + W(0x07CD) + DW(0) + DW(0)) + ARecords +
         Rec(0x000A, "");
}

// Sheet indexes in a file count chart sheets too. EXTERNSHEET names sheet 2, counted from 0, which
// is Sheet3 only while Chart1 keeps its place; dropping the chart sheet would shift every later
// reference.
TEST_F(BiffRealFilesTest, AChartSheetStaysInItsPlaceWithoutCells) {
  // Sheet1!A1 = Sheet3!A1 through the third entry of the sheet list, behind the chart sheet.
  const std::string globals = Rec(0x0809, W(0x0600) + W(0x0005) + W(0x1FD2) + W(0x07CD) + DW(0) + DW(0)) +
                              BoundSheet(u"Sheet1", 0) + BoundSheet(u"Chart1", 2) + BoundSheet(u"Sheet3", 0) +
                              Rec(ridSupBook, W(3) + "\x01\x04") +
                              Rec(ridExternSheet, W(1) + W(0) + W(2) + W(2)) + Rec(0x000A, "");
  // A 3-D cell reference: token 0x3A, the EXTERNSHEET entry 0, row 0 and column 0. The relative
  // flags in the column word are clear, which is why the formula reads back as $A$1 and not A1.
  const std::string tokens = std::string(1, '\x3A') + W(0) + W(0) + W(0);
  const std::string formula = Rec(
      ridFormula, RowColXF(0, 0) + Dbl(7) + W(0) + DW(0) + W(static_cast<uint16_t>(tokens.size())) + tokens);
  // The chart substream carries NUMBER records on purpose. Read as cells, 99 and 98 would land on
  // Chart1 or spill into a neighbour; the 98 in the second row would then show in Sheet3!A2, which
  // has to stay empty.
  const std::string file = CompoundFile(globals + Substream(0x0010, formula) +
                                            Substream(0x0020, Rec(ridNumber, RowColXF(0, 0) + Dbl(99)) +
                                                                  Rec(ridNumber, RowColXF(1, 0) + Dbl(98))) +
                                            Substream(0x0010, Rec(ridNumber, RowColXF(0, 0) + Dbl(7))),
                                        "Workbook");
  TsWorkbook back;
  back.SetOptions(back.Options() + TsWorkbookOptions{boReadFormulas});
  ReadFromString(back, file, sfidExcel8());
  ASSERT_EQ(back.GetWorksheetCount(), 3);
  EXPECT_EQ(back.GetWorksheetByIndex(0)->Name(), "Sheet1");
  EXPECT_EQ(back.GetWorksheetByIndex(1)->Name(), "Chart1");
  EXPECT_EQ(back.GetWorksheetByIndex(1)->GetCellCount(), 0u);
  EXPECT_EQ(back.GetWorksheetByIndex(2)->Name(), "Sheet3");
  EXPECT_EQ(back.GetWorksheetByIndex(2)->ReadAsTextAt(0, 0), "7");
  EXPECT_EQ(back.GetWorksheetByIndex(2)->ReadAsTextAt(1, 0), "");
  TsWorksheet* first = back.GetWorksheetByIndex(0);
  EXPECT_EQ(first->ReadFormula(first->FindCell(0, 0)), "Sheet3!$A$1");
  // The 7 seen so far could be the result stored in the record. Calculating again proves that the
  // reference reaches Sheet3 and not the empty chart sheet.
  back.CalcFormulas();
  EXPECT_EQ(first->ReadAsTextAt(0, 0), "7");
  EXPECT_EQ(back.GetErrorMsg(), "This workbook holds a chart that is not read; saving will not keep it.");
}

// AResult has to be exactly 8 bytes, either a double or the marker for a text result, because the
// fields after it lie at fixed offsets. The length word counts the tokens alone.
std::string FormulaRecord(uint16_t ARow, uint16_t ACol, const std::string& AResult,
                          const std::string& ATokens) {
  return Rec(ridFormula, RowColXF(ARow, ACol) + AResult + W(0) + DW(0) +
                             W(static_cast<uint16_t>(ATokens.size())) + ATokens);
}

// A name of workbook scope, as the sheet index word is 0. The lengths of name and tokens stand in
// the fixed part; the zero byte just before AName marks it as 8-bit characters, so it must be
// plain single-byte text.
std::string NameRecord(const std::string& AName, const std::string& ATokens) {
  return Rec(ridName, W(0) + std::string(1, '\0') + std::string(1, static_cast<char>(AName.size())) +
                          W(static_cast<uint16_t>(ATokens.size())) + W(0) + W(0) + DW(0) +
                          std::string(1, '\0') + AName + ATokens);
}

// Column B holds four formulas: SUM(MyData), Konst*2, and two calls of an unknown function, one
// with a number and one with a text result. Only the first can be calculated; the others must go
// on showing what the file stored.
TEST_F(BiffRealFilesTest, NamesOfTheFileCalculateAndOtherFormulasKeepTheirValues) {
  // MyData is Sheet1!$A$1:$A$3; Konst the number 5, which the engine cannot calculate with.
  const std::string globals =
      Rec(ridSupBook, W(1) + "\x01\x04") + Rec(ridExternSheet, W(1) + W(0) + W(0) + W(0)) +
      NameRecord("MyData", std::string(1, '\x3B') + W(0) + W(0) + W(2) + W(0) + W(0)) +
      NameRecord("Konst", std::string(1, '\x1E') + W(5));
  // Name tokens count the NAME records from 1, so 1 is MyData and 2 is Konst. The order in globals
  // therefore matters.
  const std::string tName1 = std::string(1, '\x43') + W(1) + W(0);
  const std::string tName2 = std::string(1, '\x43') + W(2) + W(0);
  // A call with a variable number of arguments: token 0x42, one argument, function 4, which is
  // SUM. Its argument tokens come before it, hence tName1 + sum.
  const std::string sum = std::string(1, '\x42') + std::string(1, '\x01') + W(4);
  // Token 0x41 calls a function by number; 9999 stands for none, so the formula cannot be turned
  // into text.
  const std::string unknown = std::string(1, '\x41') + W(9999);
  // 0xFFFF in the last two of the 8 bytes says the result is not a number, and the first byte 0
  // says it is a text. The text itself is in the STRING record, which must directly follow its
  // FORMULA record.
  const std::string textResult = std::string(1, '\0') + std::string(5, '\0') + W(0xFFFF);
  const std::string sheet =
      Rec(ridNumber, RowColXF(0, 0) + Dbl(1)) + Rec(ridNumber, RowColXF(1, 0) + Dbl(2)) +
      Rec(ridNumber, RowColXF(2, 0) + Dbl(3)) + FormulaRecord(0, 1, Dbl(6), tName1 + sum) +
      FormulaRecord(1, 1, Dbl(10), tName2 + std::string(1, '\x1E') + W(2) + "\x05") +
      FormulaRecord(2, 1, Dbl(42), unknown) + FormulaRecord(3, 1, textResult, unknown) +
      Rec(0x0207, W(4) + std::string(1, '\0') + "kept");
  TsWorkbook back;
  // With boAutoCalc on, a formula that was wrongly kept would be calculated and overwrite the
  // stored value, so the checks on column B cover that case too.
  back.SetOptions(back.Options() + TsWorkbookOptions{boReadFormulas, boAutoCalc});
  ReadFromString(back, CompoundFile(Biff8Stream({sheet}, globals), "Workbook"), sfidExcel8());
  TsWorksheet* s = back.GetWorksheetByIndex(0);
  ASSERT_EQ(back.DefinedNames().Count(), 2);
  std::string range;
  back.DefinedNames().GetItem(0)->RangeAsString(range, &back);
  EXPECT_EQ(back.DefinedNames().GetItem(0)->Name + "=" + range, "MyData=Sheet1!$A$1:$A$3");
  // A name that stands for no range is still kept, with its content as formula text.
  EXPECT_EQ(back.DefinedNames().GetItem(1)->Name + "=" + back.DefinedNames().GetItem(1)->Formula, "Konst=5");
  // The formula names the name, as the file does.
  EXPECT_EQ(s->ReadFormula(s->FindCell(0, 1)), "SUM(MyData)");
  // The values the file stores stay, through the recalculation after the read too.
  const char* shown[] = {"6", "10", "42", "kept"};
  for (uint32_t row = 0; row < 4; ++row) EXPECT_EQ(s->ReadAsTextAt(row, 1), shown[row]) << row;
  // A1 goes from 1 to 11, so SUM(MyData) becomes 11 + 2 + 3 = 16, which shows that B1 is a live
  // formula and not just a stored 6.
  s->WriteNumber(0, 0, 11);
  back.CalcFormulas();
  EXPECT_EQ(s->ReadAsTextAt(0, 1), "16");
  // One line for each reason, not for each cell: a single cell is named alone, several are counted
  // and listed.
  EXPECT_EQ(
      back.GetErrorMsg(),
      "Formulas that could not be read keep the values stored in the file: they use names that stand for "
      "no cell range (cell Sheet1!B2)\n"
      "Formulas that could not be read keep the values stored in the file: they call functions this "
      "program does not know (2 cells: Sheet1!B3, Sheet1!B4)");

  // A save keeps the name and the formula that uses it.
  TsWorkbook again;
  // Reads back a fresh save, so the name, the formula and the new value 16 must all have been
  // written.
  again.SetOptions(again.Options() + TsWorkbookOptions{boReadFormulas, boAutoCalc});
  ReadFromString(again, WriteToString(back, sfidExcel8()), sfidExcel8());
  TsWorksheet* a = again.GetWorksheetByIndex(0);
  EXPECT_EQ(a->ReadFormula(a->FindCell(0, 1)), "SUM(MyData)");
  EXPECT_EQ(a->ReadAsTextAt(0, 1), "16");
}

// Names of either scope, on the formula's sheet or another: BIFF8 keeps them
// as NAME records that the formulas refer to, BIFF5 puts in their ranges.
TEST_F(BiffRealFilesTest, FormulasWithNamesAreSavedWithTheirNamesOrRanges) {
  TsWorkbook book;
  TsWorksheet* first = book.AddWorksheet("One");
  TsWorksheet* second = book.AddWorksheet("Named Ranges");
  second->WriteNumber(0, 0, 2);
  second->WriteNumber(1, 0, 3);
  first->WriteNumber(2, 3, 10);
  first->PageLayout().AddPrintRange(0, 0, 9, 3);  // a built-in NAME record ahead of the user's
  // The arguments are first and last sheet, then row and column of the first cell and, for a
  // range, of the last, all from 0. Far is 'Named Ranges'!A1:A2, while BOB is One!D3.
  book.DefinedNames().Add("Far", 1, 1, 0, 0, 1, 0);
  book.DefinedNames().Add("BOB", 0, 0, 2, 3);
  book.DefinedNames().Add("日本語", 1, 1, 1, 0);
  first->DefinedNames().Add("PriceDown", 1, 1, 1, 0);
  first->DefinedNames().Add("bob", 1, 1, 0, 0);  // hides the workbook's BOB on its sheet
  first->WriteFormula(first->GetCell(0, 0), "SUM(Far)");
  first->WriteFormula(first->GetCell(0, 1), "BOB");
  first->WriteFormula(first->GetCell(0, 2), "D3+PriceDown");
  first->WriteFormula(first->GetCell(0, 3), "日本語*2");
  // The sheet's own bob is not visible here, so BOB is the workbook's One!D3: 10 + 1 = 11.
  second->WriteFormula(second->GetCell(5, 0), "BOB+1");
  book.CalcFormulas();
  // On sheet One, BOB finds the sheet's bob first, so BIFF8 gives back that spelling and the value
  // is 2, not 10. BIFF5 shows the range each name stood for, with the same values.
  const struct {
    int Col;
    const char* Biff8;
    const char* Biff5;
    const char* Shown;
  } cases[] = {{0, "SUM(Far)", "SUM('Named Ranges'!$A$1:$A$2)", "5"},
               {1, "bob", "'Named Ranges'!$A$1", "2"},
               {2, "D3+PriceDown", "D3+'Named Ranges'!$A$2", "13"},
               {3, "日本語*2", "'Named Ranges'!$A$2*2", "6"}};
  for (TsSpreadFormatID format : {sfidExcel8(), sfidExcel5()}) {
    TsWorkbook back;
    back.SetOptions(back.Options() + TsWorkbookOptions{boReadFormulas, boAutoCalc});
    ReadFromString(back, WriteToString(book, format), format);
    TsWorksheet* s = back.GetWorksheetByIndex(0);
    for (const auto& c : cases) {
      EXPECT_EQ(s->ReadFormula(s->FindCell(0, c.Col)), format == sfidExcel8() ? c.Biff8 : c.Biff5)
          << format << " " << c.Col;
      EXPECT_EQ(s->ReadAsTextAt(0, c.Col), c.Shown) << format << " " << c.Col;
    }
    TsWorksheet* t = back.GetWorksheetByIndex(1);
    EXPECT_EQ(t->ReadAsTextAt(5, 0), "11") << format;
    // BIFF5 formulas hold ranges in place of names, so the checks on names apply to BIFF8 only.
    if (format != sfidExcel8()) continue;
    EXPECT_EQ(t->ReadFormula(t->FindCell(5, 0)), "BOB+1");
    EXPECT_EQ(back.DefinedNames().Count(), 3);
    std::string range;
    back.DefinedNames().GetItem(back.DefinedNames().IndexOfName("Far"))->RangeAsString(range, &back);
    EXPECT_EQ(range, "'Named Ranges'!$A$1:$A$2");
    EXPECT_EQ(s->DefinedNames().Count(), 2);
    // The print range is stored as a NAME record as well, but must return as page layout and not
    // add to the two names of the sheet.
    EXPECT_EQ(s->PageLayout().NumPrintRanges(), 1);
  }
}

TEST_F(BiffRealFilesTest, FontsWithoutNameOrSizeAreSavedWithTheDefaultFont) {
  // The xlsx reader adds the fonts of differential formats (a conditional
  // format that makes text bold and red) with neither name nor size.
  const TExcel2Settings saved2 = Excel2Settings();
  // The fixture registers BIFF8 and BIFF5 only.
  RegisterBiff2Format();
  TsWorkbook book;
  book.AddWorksheet("S")->WriteText(0, 0, "x");
  book.AddFont("", -1, {fssBold}, 0x0000FF, fpNormal);
  for (TsSpreadFormatID format : {sfidExcel8(), sfidExcel5(), sfidExcel2()}) {
    const std::string file = WriteToString(book, format);
    TsWorkbook back;
    ReadFromString(back, file, format);
    EXPECT_EQ(back.GetWorksheetByIndex(0)->ReadAsTextAt(0, 0), "x") << format;
  }
  // Every FONT record has the default font's name and a height.
  const auto fonts =
      RecordsWithId(SplitRecords(StreamOf(WriteToString(book, sfidExcel8()), "Workbook")), ridFont);
  // The font list can have empty slots, which get no FONT record, so only the fonts that exist are
  // counted.
  size_t count = 0;
  for (int32_t i = 0; i < book.GetFontCount(); ++i) count += book.GetFont(i) != nullptr;
  ASSERT_EQ(fonts.size(), count);
  // The font added above is the last in the list and so the last record.
  const TBiffRecord& last = fonts.back();
  // The height is stored in twentieths of a point: 10 points give 200.
  EXPECT_EQ(last.Word(0), static_cast<uint16_t>(book.GetDefaultFont()->Size * 20));
  EXPECT_EQ(last.Word(2) & 0x0001, 1);  // bold
  std::u16string name;
  // The length byte is at offset 14, the flags byte at 15, and the characters follow from 16 with
  // two bytes each.
  for (size_t i = 0; i < static_cast<uint8_t>(last.Body[14]); ++i)
    name += static_cast<char16_t>(last.Word(16 + 2 * i));
  EXPECT_EQ(name, UTF8ToUTF16(book.GetDefaultFont()->FontName));
  Excel2Settings() = saved2;
}

TEST_F(BiffRealFilesTest, IndexesBeyondWhatTheFileDefinesFallBackWithOneLinePerKind) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  for (uint32_t r = 0; r < 3; ++r) sheet->WriteNumber(r, 0, r + 1.5);
  // Writes a 16-bit value low byte first without changing the body's length: 999 is 0x03E7 and
  // becomes E7 03.
  const auto put = [](std::string& ABody, size_t AOffset, uint16_t AValue) {
    ABody[AOffset] = static_cast<char>(AValue & 0xFF);
    ABody[AOffset + 1] = static_cast<char>(AValue >> 8);
  };
  for (const auto& [format, stream] :
       {std::pair{sfidExcel8(), "Workbook"}, std::pair{sfidExcel5(), "Book"}}) {
    // Bytes changed in place, so every offset stays: every cell XF names font 99 and number
    // format 300, and every number cell but the first the cell format 999.
    std::string changed;
    int xf = 0, number = 0;
    for (TBiffRecord r : SplitRecords(StreamOf(WriteToString(book, format), stream))) {
      // The first 15 XF records are the style formats and stay as they are. The count goes up only
      // on XF records, because && skips it for others. The font index is at offset 0, the number
      // format at 2.
      if (r.Id == ridXF && xf++ >= 15) {
        put(r.Body, 0, 99);
        put(r.Body, 2, 300);
      }
      // In a NUMBER record the cell format follows row and column, at offset 4. The first cell
      // keeps its valid format, so the missing font and number format are met through a cell as
      // well.
      if (r.Id == ridNumber && number++ > 0) put(r.Body, 4, 999);
      changed += Rec(r.Id, r.Body);
    }
    TsWorkbook back;
    ReadFromString(back, CompoundFile(changed, stream), format);
    TsWorksheet* s = back.GetWorksheetByIndex(0);
    for (uint32_t r = 0; r < 3; ++r) EXPECT_EQ(s->ReadAsNumberAt(r, 0), r + 1.5) << format;
    // Two cells name the cell format 999, yet it is reported once.
    EXPECT_EQ(
        back.GetErrorMsg(),
        "The file refers to the number format 300, which it does not define; the default is used instead.\n"
        "The file refers to the font 99, which it does not define; the default is used instead.\n"
        "The file refers to the cell format 999, which it does not define; the default is used instead.")
        << format;
  }
}

// For 8-bit texts the CODEPAGE record comes first and, without one, the character set of the first
// font. Each case rebuilds the same saved stream with these two and the label's bytes replaced.
TEST_F(BiffRealFilesTest, EightBitTextsReadInTheFilesCodePage) {
  TsWorkbook book;
  book.AddWorksheet("S")->WriteText(0, 0, "ab");
  const auto records = SplitRecords(StreamOf(WriteToString(book, sfidExcel5()), "Book"));
  // The stream again, with the CODEPAGE record ACodePage (none for 0), the
  // first font's character set ACharset, and the label's bytes ALabel.
  const auto stream = [&](uint16_t ACodePage, uint8_t ACharset, const std::string& ALabel) {
    std::string s;
    bool firstFont = true;
    for (TBiffRecord r : records) {
      if (r.Id == 0x0042) {
        if (ACodePage == 0) continue;
        r.Body = W(ACodePage);
      }
      if (r.Id == ridFont && firstFont) {
        // The character set byte of a FONT record is at offset 12. Only the first font is changed,
        // as that is the one that counts here.
        r.Body[12] = static_cast<char>(ACharset);
        firstFont = false;
      }
      // The first 6 bytes, row, column and cell format, are kept; a 16-bit length and the raw
      // bytes follow. Rec writes the record anew, so the label may change its size.
      if (r.Id == ridLabel) r.Body = r.Body.substr(0, 6) + W(static_cast<uint16_t>(ALabel.size())) + ALabel;
      s += Rec(r.Id, r.Body);
    }
    return CompoundFile(s, "Book");
  };
  // The last case would read as Cyrillic "дш" if the font were asked before the CODEPAGE record.
  const struct {
    uint16_t CodePage;
    uint8_t Charset;
    const char* Label;
    const char* Text;
  } cases[] = {
      {0x8000, 0, "\x8A\xBF", "\xC3\xA4\xC3\xB8"},  // Apple Roman: "äø"
      {10000, 0, "\x8A\xBF", "\xC3\xA4\xC3\xB8"},   // the same by its Windows number
      {932, 0, "\x82\xA0", "\xE3\x81\x82"},         // Shift-JIS: "あ"
      {0, 204, "\xCF\xF0", "\xD0\x9F\xD1\x80"},     // no CODEPAGE, a Cyrillic font: "Пр"
      {0, 77, "\x8A\xBF", "\xC3\xA4\xC3\xB8"},      // no CODEPAGE, a Mac font
      {1252, 204, "\xE4\xF8", "\xC3\xA4\xC3\xB8"},  // the CODEPAGE record decides
  };
  for (const auto& c : cases) {
    TsWorkbook back;
    ReadFromString(back, stream(c.CodePage, c.Charset, c.Label), sfidExcel5());
    EXPECT_EQ(back.GetWorksheetByIndex(0)->ReadAsTextAt(0, 0), c.Text) << c.CodePage << " " << int{c.Charset};
  }
}

// Without FORMAT records the texts depend entirely on the reader's own table of built-in formats.
// Format 46 shows elapsed hours: 12345 * 24 + 16 = 296296.
TEST_F(BiffRealFilesTest, BuiltInNumberFormatsShowWhatLibreOfficeShows) {
  // 12345.6789 under each built-in format id, as LibreOffice prints the file
  // (tests/data/biff8/make_builtin_formats.py); the file has no FORMAT records.
  const std::map<int, std::string> expected = {
      {1, "12346"},
      {2, "12345.68"},
      {3, "12,346"},
      {4, "12,345.68"},
      {9, "1234568%"},
      {10, "1234567.89%"},
      {11, "1.23E+04"},
      {12, "12345 2/3"},
      {13, "12345 55/81"},
      {14, "10/18/1933"},
      {15, "18-Oct-33"},
      {16, "18-Oct"},
      {17, "Oct-33"},
      {18, "4:17 PM"},
      {19, "4:17:36 PM"},
      {20, "16:17"},
      {21, "16:17:36"},
      {22, "10/18/1933 16:17"},
      {37, " 12,346 "},
      {38, " 12,346 "},
      {39, " 12,345.68 "},
      {40, " 12,345.68 "},
      {45, "17:36"},
      // 12345.6789 is 16:17:36.96: a duration rounds the seconds, a clock time cuts the tenths.
      {46, "296296:17:37"},
      {47, "17:36.9"},
      {48, "12.3E+3"},
      {49, "12345.6789"},
  };
  TsWorkbook book;
  book.ReadFromFile(celvane::testing::TestDataDir() + "/biff8/builtin_formats.xls", sfidExcel8());
  TsWorksheet* sheet = book.GetWorksheetByIndex(0);
  // Each row of the file has a format id in column A and the number shown with that format in
  // column B. Column A must hold a whole number in every row, as std::stoi throws on other text.
  for (uint32_t row = 0; row <= sheet->GetLastRowIndex(); ++row) {
    const int id = std::stoi(sheet->ReadAsTextAt(row, 0));
    const auto it = expected.find(id);
    // Rows whose id has no expected text are passed over.
    if (it != expected.end()) {
      EXPECT_EQ(sheet->ReadAsTextAt(row, 1), it->second) << "format id " << id;
    }
  }
}

}  // namespace
}  // namespace celvane
