// The Excel 2.1 format: one worksheet written and read back, cell attributes
// and IXFE records, fonts, code pages, passwords and hand-made streams.
#include <gtest/gtest.h>

#include "formats/biff/xlsbiff2.h"
#include "model/dozClasses.h"
#include "model/dozUtils.h"
#include "tests/formats/biff/BiffRecords.h"

namespace celvane {
namespace {

using namespace celvane::testing;

// Drives the Excel 2.1 writer and reader through in-memory strings. Most tests fill FBook, write
// it, then either split the bytes into records or read them into FBack and compare the two books;
// the others feed the reader records assembled by hand. The written bytes are a bare record
// stream, so SplitRecords works on them directly. The code page is a setting shared beyond a
// single test, so the fixture pins it to cp1252 and puts the saved settings back afterwards.
class Biff2Test : public ::testing::Test {
 protected:
  // FSaved copies the settings in the initialiser list, before the body changes the code page.
  // FRegistry also exists by then, so the registration falls inside its scope.
  Biff2Test() : FSaved(Excel2Settings()) {
    RegisterBiff2Format();
    Excel2Settings().CodePage = "cp1252";
  }
  // Runs even when an ASSERT ends a test early, so a changed code page can't reach the next test.
  ~Biff2Test() override { Excel2Settings() = FSaved; }
  std::string Write(TsWorkbook& ABook) { return WriteToString(ABook, sfidExcel2()); }
  void ReadBack(const std::string& AFile) {
    // The option has to be set before the read, because tests compare formula text and not just
    // results.
    FBack.SetOptions(FBack.Options() + TsWorkbookOptions{boReadFormulas});
    ReadFromString(FBack, AFile, sfidExcel2());
  }

  // Declared first, so it is destroyed last, after both workbooks.
  TsFormatRegistryScope FRegistry;
  TExcel2Settings FSaved;
  TsWorkbook FBook;
  TsWorkbook FBack;
};

TEST_F(Biff2Test, BofAndEofReadAsOneEmptySheet) {
  ReadBack(Rec(0x0009, W(0) + W(0x0010)) + Rec(ridEOF, ""));
  ASSERT_EQ(FBack.GetWorksheetCount(), 1);
  EXPECT_EQ(FBack.GetFirstWorksheet()->Name(), "Sheet");
  EXPECT_EQ(FBack.GetFirstWorksheet()->GetCellCount(), 0u);

  // Same body under a later BOF id: the read returns and leaves its complaint in the error
  // message, whereas a stream with no BOF at all throws.
  TsWorkbook later;
  ReadFromString(later, Rec(ridBOF8, W(0) + W(0x0010)) + Rec(ridEOF, ""), sfidExcel2());
  EXPECT_NE(later.GetErrorMsg().find("Incorrect file header."), std::string::npos);
  TsWorkbook none;
  try {
    ReadFromString(none, Rec(0x0001, RowColXF(0, 0)), sfidExcel2());
    FAIL();
  } catch (const ERoDadovediradReader& e) {
    EXPECT_STREQ(e.what(), "BOF record not found.");
  }
}

TEST_F(Biff2Test, RoundTripKeepsWhatTheFormatHolds) {
  TsWorksheet* s = FBook.AddWorksheet("Only");
  s->WriteNumber(0, 0, 3.25);
  s->WriteText(0, 1, "na\xC3\xAFve");
  s->WriteBoolValue(0, 2, true);
  s->WriteErrorValue(0, 3, errDivideByZero);
  s->WriteFormulaAt(1, 0, "A1*4");
  s->WriteFormulaAt(1, 1, "IF(A1>1,\"big\",\"small\")");
  PCell styled = s->GetCell(2, 0);
  s->WriteText(styled, "styled");
  s->WriteFont(styled, "Courier New", 11, {fssItalic}, 0x0000FF);
  s->WriteBorders(styled, {cbSouth});
  s->WriteHorAlignment(styled, haCenter);
  s->WriteColWidth(1, 35, suMillimeters);
  s->WriteRowHeight(4, 28, suPoints);
  s->WriteCommentAt(0, 0, "a note");
  FBook.AddWorksheet("Second")->WriteNumber(0, 0, 1);
  // Results are calculated before writing, since FBack is never calculated here: 3.25 * 4 gives
  // the 13 and 3.25 > 1 the "big" expected below.
  FBook.CalcFormulas();

  const std::string file = Write(FBook);
  EXPECT_NE(FBook.GetErrorMsg().find("Second"), std::string::npos);  // the sheet that was not written
  ReadBack(file);
  ASSERT_EQ(FBack.GetWorksheetCount(), 1);
  TsWorksheet* b = FBack.GetFirstWorksheet();
  EXPECT_EQ(b->FindCell(0, 0)->NumberValue, 3.25);
  EXPECT_EQ(b->ReadAsTextAt(0, 1), "na\xC3\xAFve");
  EXPECT_TRUE(b->FindCell(0, 2)->BoolValue);
  EXPECT_EQ(b->FindCell(0, 3)->ErrorValue, errDivideByZero);
  EXPECT_EQ(b->ReadFormula(b->FindCell(1, 0)), "A1*4");
  EXPECT_EQ(b->FindCell(1, 0)->NumberValue, 13);
  EXPECT_EQ(b->ReadAsTextAt(1, 1), "big");
  const TsFont* font = b->ReadCellFont(b->FindCell(2, 0));
  EXPECT_EQ(font->FontName, "Courier New");
  EXPECT_EQ(font->Size, 11);
  EXPECT_TRUE(font->Style.Contains(fssItalic));
  EXPECT_EQ(font->Color, 0x0000FFu);
  EXPECT_TRUE(b->ReadCellBorders(b->FindCell(2, 0)) == TsCellBorders{cbSouth});
  EXPECT_EQ(b->ReadHorAlignment(b->FindCell(2, 0)), haCenter);
  EXPECT_NEAR(b->GetColWidth(1, suMillimeters), 35, 0.5);
  // 0.05 pt is one twip, a twentieth of a point.
  EXPECT_NEAR(b->GetRowHeight(4, suPoints), 28, 0.05);
  EXPECT_EQ(b->ReadComment(b->FindCell(0, 0)), "a note");
}

// A COLUMNDEFAULT record holds the attributes of each column of its range,
// and its range covers adjacent columns of one format only.
TEST_F(Biff2Test, ColumnDefaultsCarryOneAttributeSetPerColumn) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  // These two cells exist only to create a bold and a centred format, whose indexes the columns
  // then borrow.
  PCell boldCell = s->GetCell(0, 0);
  s->WriteFont(boldCell, "Arial", 10, {fssBold}, 0);
  PCell centred = s->GetCell(1, 0);
  s->WriteHorAlignment(centred, haCenter);
  for (const uint32_t c : {1u, 2u, 3u, 6u}) s->WriteColFormatIndex(c, boldCell->FormatIndex);
  s->WriteColFormatIndex(4, centred->FormatIndex);
  const auto defaults = RecordsWithId(SplitRecords(Write(FBook)), 0x0020);
  ASSERT_EQ(defaults.size(), 3u);
  // End is one past the last column. Columns 1 to 3 are bold and adjacent, giving {1, 4}; column 4
  // differs in format, and column 6 stands apart because column 5 has none.
  const struct { uint16_t First, End; } ranges[] = {{1, 4}, {4, 5}, {6, 7}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(defaults[i].Word(0), ranges[i].First) << i;
    EXPECT_EQ(defaults[i].Word(2), ranges[i].End) << i;
    // Two words of range, then three attribute bytes per column: 13 bytes for {1, 4} and 7 for
    // each of the others.
    EXPECT_EQ(defaults[i].Body.size(), 4u + 3u * (ranges[i].End - ranges[i].First)) << i;
  }
  EXPECT_EQ(defaults[0].Body.substr(4, 3), defaults[0].Body.substr(7, 3));
  ReadBack(Write(FBook));
  TsWorksheet* b = FBack.GetFirstWorksheet();
  for (const uint32_t c : {1u, 2u, 3u, 6u}) {
    ASSERT_NE(b->FindCol(c), nullptr) << c;
    EXPECT_TRUE(FBack.GetFont(FBack.GetPointerToCellFormat(b->FindCol(c)->FormatIndex)->FontIndex)
                    ->Style.Contains(fssBold))
        << c;
  }
  ASSERT_NE(b->FindCol(4), nullptr);
  EXPECT_EQ(FBack.GetPointerToCellFormat(b->FindCol(4)->FormatIndex)->HorAlignment, haCenter);
  // The gap between the ranges must not turn into a column of its own.
  EXPECT_EQ(b->FindCol(5), nullptr);
}

TEST_F(Biff2Test, ManyFormatsGoThroughIXFE) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  // The cycles of 5, 2, 3 and 4 drift against each other and give 30 different combinations. Row
  // 7, for example, gets "0.000", left, bold and a north border.
  for (uint32_t i = 0; i < 70; ++i) {
    PCell cell = s->WriteNumber(i, 0, i);
    s->WriteNumberFormat(cell, nfFixed, "0." + std::string(1 + i % 5, '0'));
    s->WriteHorAlignment(cell, i % 2 ? haLeft : haRight);
    s->WriteFontStyle(cell, i % 3 ? TsFontStyles{fssBold} : TsFontStyles{});
    s->WriteBorders(cell, i % 4 ? TsCellBorders{cbNorth} : TsCellBorders{});
  }
  const std::string file = Write(FBook);
  // Without this check the comparison below could pass with no IXFE record (0x0044) ever written.
  EXPECT_FALSE(RecordsWithId(SplitRecords(file), 0x0044).empty());
  ReadBack(file);
  TsWorksheet* b = FBack.GetFirstWorksheet();
  for (uint32_t i = 0; i < 70; ++i) {
    EXPECT_EQ(b->ReadAsTextAt(i, 0), s->ReadAsTextAt(i, 0)) << i;
    EXPECT_EQ(b->ReadHorAlignment(b->FindCell(i, 0)), i % 2 ? haLeft : haRight) << i;
  }
}

TEST_F(Biff2Test, CodePageRecordAndPasswords) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  // Each call writes the book again, so it sees the settings of that moment; -1 stands for a
  // missing record.
  auto codePage = [&]() {
    const auto records = RecordsWithId(SplitRecords(Write(FBook)), ridCodePage);
    return records.empty() ? -1 : records[0].Word(0);
  };
  EXPECT_EQ(codePage(), 0x8001);
  Excel2Settings().CodePage = "cp1251";
  EXPECT_EQ(codePage(), 1251);

  FBook.CryptoInfo().PasswordHash = "CBEB";
  FBook.CryptoInfo().Algorithm = caExcel;
  // The record is written only if book and sheet carry the same hash. This is a copy, so changing
  // the sheet's hash below makes the two differ and the record disappears.
  s->CryptoInfo() = FBook.CryptoInfo();
  auto passwords = [&]() { return RecordsWithId(SplitRecords(Write(FBook)), ridPassword); };
  ASSERT_EQ(passwords().size(), 1u);
  EXPECT_EQ(passwords()[0].Word(0), 0xCBEB);
  s->CryptoInfo().PasswordHash = "1234";
  EXPECT_TRUE(passwords().empty());
  EXPECT_NE(FBook.GetErrorMsg().find("matching workbook and worksheet passwords"), std::string::npos);
}

TEST_F(Biff2Test, HandMadeRecords) {
  // An INTEGER under a date XF stays a number; COLUMNDEFAULT applies its attributes to every column.
  const std::string xfDate("\x00\x00\x40\x02", 4);  // font 0, format 0 ("dd/mm/yy"), locked, centred
  // The first attribute byte of the INTEGER cell, 1, picks the second XF, the one with the date
  // format. COLUMNDEFAULT covers columns 2 to 4 but carries a single attribute set, unlike the
  // records our writer makes. Pieces with zero bytes are given a length, as a plain literal would
  // end at the first zero.
  const std::string stream =
      Rec(0x0009, W(0) + W(0x0010)) + Rec(0x001E, std::string(1, '\x08') + "dd/mm/yy") +
      Rec(0x0031, W(200) + W(0) + std::string(1, '\x05') + "Arial") +
      Rec(0x0043, std::string("\x00\x00\x40\x00", 4)) + Rec(0x0043, xfDate) +
      Rec(0x0002, W(0) + W(0) + std::string("\x01\x00\x00", 3) + W(40000)) +
      Rec(0x0020, W(2) + W(5) + std::string("\x00\x00\x03", 3) + W(0)) + Rec(ridEOF, "");
  ReadBack(stream);
  TsWorksheet* b = FBack.GetFirstWorksheet();
  EXPECT_EQ(b->FindCell(0, 0)->ContentType, cctNumber);
  EXPECT_EQ(b->FindCell(0, 0)->NumberValue, 40000);
  // The stream has no cell in row 10; GetCell makes them, and they must take the alignment of
  // their column. Column 5 is the exclusive end of the range and stays at the default.
  for (uint32_t c = 2; c < 5; ++c) EXPECT_EQ(b->ReadHorAlignment(b->GetCell(10, c)), haRight) << c;
  EXPECT_EQ(b->ReadHorAlignment(b->GetCell(10, 5)), haDefault);
}

}  // namespace
}  // namespace celvane
