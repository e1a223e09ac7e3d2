// The Excel 5 format: a workbook written and read back, 8-bit texts in the
// workbook's code page, BIFF5 comments, and files LibreOffice writes as Excel 95.
#include <gtest/gtest.h>

#include "formats/biff/xlsbiff5.h"
#include "model/dozClasses.h"
#include "model/dozUtils.h"
#include "tests/formats/biff/BiffRecords.h"
#include "tests/support/TestData.h"

namespace celvane {
namespace {

using namespace celvane::testing;

// Drives the Excel 5 writer and reader through in-memory strings, plus one file from the test
// data. FBook is written and read into FBack for comparison, or the written records are examined
// one by one. Here the output is a compound file, so StreamOf must take out the "Book" stream
// before SplitRecords can run, and a hand-made stream must be wrapped by CompoundFile before it is
// read. The fixture pins the shared code page setting to cp1252 and restores the saved settings
// when the test ends.
class Biff5Test : public ::testing::Test {
 protected:
  Biff5Test() : FSaved(Excel5Settings()) {
    RegisterBiff5Format();
    Excel5Settings().CodePage = "cp1252";
  }
  ~Biff5Test() override { Excel5Settings() = FSaved; }
  std::string Write(TsWorkbook& ABook) { return WriteToString(ABook, sfidExcel5()); }
  void ReadBack(const std::string& AFile) {
    FBack.SetOptions(FBack.Options() + TsWorkbookOptions{boReadFormulas});
    ReadFromString(FBack, AFile, sfidExcel5());
  }

  TsFormatRegistryScope FRegistry;
  TExcel5Settings FSaved;
  TsWorkbook FBook;
  TsWorkbook FBack;
};

TEST_F(Biff5Test, RoundTripKeepsWhatTheFormatHolds) {
  // The literal is split because the "e" after \xA9 is a hex digit and would be taken into the
  // escape.
  TsWorksheet* s = FBook.AddWorksheet(
      "Donn\xC3\xA9"
      "es");
  s->WriteNumber(0, 0, 2.5);
  s->WriteText(0, 1, "caf\xC3\xA9 \xE2\x82\xAC");  // both in code page 1252
  s->WriteBoolValue(0, 2, true);
  s->WriteErrorValue(0, 3, errWrongName);
  s->WriteDateTimeWithFormat(s->GetCell(1, 0), 45292.5, nfShortDateTime);
  s->WriteFormulaAt(2, 0, "A1*2+SUM(A1:A2)");
  s->WriteFormulaAt(2, 1, "IF(A1>1,\"big\",\"small\")");
  PCell styled = s->GetCell(3, 0);
  s->WriteText(styled, "styled");
  s->WriteFont(styled, "Times New Roman", 12, {fssBold}, 0x0000FF);
  s->WriteBackgroundColor(styled, 0x00FFFF);
  s->WriteBorders(styled, {cbNorth, cbWest});
  s->WriteHorAlignment(styled, haRight);
  s->WriteColWidth(2, 40, suMillimeters);
  s->WriteRowHeight(5, 30, suPoints);
  s->WriteCommentAt(0, 0, "first line\nsecond line");
  // Too long for one NOTE record, so the reader has to join the pieces again.
  s->WriteCommentAt(6, 1, std::string(5000, 'n'));
  s->MergeCells(8, 0, 8, 3);
  s->PageLayout().AddPrintRange(0, 0, 5, 2);
  TsWorksheet* two = FBook.AddWorksheet("Two");
  // A reference to a sheet whose name is not plain ASCII, so the name must survive the code page
  // here as well. The result is 2.5 + 1 = 3.5.
  two->WriteFormulaAt(0, 0,
                      "'Donn\xC3\xA9"
                      "es'!A1+1");
  FBook.CalcFormulas();

  ReadBack(Write(FBook));
  EXPECT_EQ(FBack.GetErrorMsg(), "");
  ASSERT_EQ(FBack.GetWorksheetCount(), 2);
  TsWorksheet* b = FBack.GetWorksheetByIndex(0);
  EXPECT_EQ(b->Name(),
            "Donn\xC3\xA9"
            "es");
  EXPECT_EQ(b->FindCell(0, 0)->NumberValue, 2.5);
  EXPECT_EQ(b->ReadAsTextAt(0, 1), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_TRUE(b->FindCell(0, 2)->BoolValue);
  EXPECT_EQ(b->FindCell(0, 3)->ErrorValue, errWrongName);
  EXPECT_EQ(b->FindCell(1, 0)->ContentType, cctDateTime);
  EXPECT_EQ(b->ReadFormula(b->FindCell(2, 0)), "A1*2+SUM(A1:A2)");
  // Compared with the source's own result, as FBack is not calculated here.
  EXPECT_EQ(b->FindCell(2, 0)->NumberValue, s->FindCell(2, 0)->NumberValue);
  EXPECT_EQ(b->ReadAsTextAt(2, 1), "big");
  const PCell back = b->FindCell(3, 0);
  const TsFont* font = b->ReadCellFont(back);
  EXPECT_EQ(font->FontName, "Times New Roman");
  EXPECT_EQ(font->Size, 12);
  EXPECT_TRUE(font->Style.Contains(fssBold));
  EXPECT_EQ(font->Color, 0x0000FFu);
  EXPECT_EQ(b->ReadBackgroundColor(back), 0x00FFFFu);
  EXPECT_TRUE(b->ReadCellBorders(back) == (TsCellBorders{cbNorth, cbWest}));
  EXPECT_EQ(b->ReadHorAlignment(back), haRight);
  EXPECT_NEAR(b->GetColWidth(2, suMillimeters), 40, 0.5);
  EXPECT_NEAR(b->GetRowHeight(5, suPoints), 30, 0.05);
  EXPECT_EQ(b->ReadComment(b->FindCell(0, 0)), "first line\nsecond line");
  EXPECT_EQ(b->ReadComment(b->FindCell(6, 1)), std::string(5000, 'n'));
  ASSERT_EQ(b->PageLayout().NumPrintRanges(), 1);
  EXPECT_EQ(b->PageLayout().GetPrintRange(0).Row2, 5u);
  TsWorksheet* b2 = FBack.GetWorksheetByIndex(1);
  EXPECT_EQ(b2->ReadFormula(b2->FindCell(0, 0)), two->ReadFormula(two->FindCell(0, 0)));
  EXPECT_EQ(b2->FindCell(0, 0)->NumberValue, 3.5);
}

TEST_F(Biff5Test, RecordsOfTheWriter) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  s->WriteText(0, 0, std::string(300, 'x'));
  s->WriteCommentAt(1, 0, std::string(5000, 'c'));
  // Taken out of the compound file first, so that each Offset counts from the start of the stream.
  const auto records = SplitRecords(StreamOf(Write(FBook), "Book"));
  const auto labels = RecordsWithId(records, ridLabel);
  ASSERT_EQ(labels.size(), 1u);
  // Word 6 follows row, column and XF and holds the text length: the 300 characters are cut to 255
  // and the cut is reported.
  EXPECT_EQ(labels[0].Word(6), 255);
  EXPECT_NE(FBook.GetErrorMsg().find("Text value exceeds the 255 character limit in cell A1"),
            std::string::npos);
  // A comment of 5000 bytes: 2048, then 2048 and 904 under row 0xFFFF.
  const auto notes = RecordsWithId(records, ridNote);
  // The first record states the length of the whole comment, 5000, while the last states only its
  // own: 5000 - 2 * 2048 = 904. The text begins after three words, hence the 6 in the body size.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].Word(4), 5000);
  EXPECT_EQ(notes[0].Body.size(), 6u + 2048u);
  EXPECT_EQ(notes[1].Word(0), 0xFFFF);
  EXPECT_EQ(notes[2].Word(4), 904);
  const auto sheets = RecordsWithId(records, ridBoundSheet);
  const auto bofs = RecordsWithId(records, ridBOF8);
  ASSERT_EQ(bofs.size(), 2u);
  // The first BOF opens the globals and the second the sheet. BOUNDSHEET must hold the stream
  // position of the latter.
  EXPECT_EQ(sheets[0].DWord(0), bofs[1].Offset);
  // BIFF5 and BIFF8 share this BOF id; the version word tells them apart.
  EXPECT_EQ(bofs[0].Word(0), 0x0500);
}

// A BIFF5 token names rows in 14 bits: a formula that refers past row 16384
// keeps its value instead of pointing at a row near the top, also inside a
// column of formulas filled down as a reader keeps them.
TEST_F(Biff5Test, FormulasPastTheRowsOfTheirTokensKeepTheirValue) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  // The reading state lasts only while the column is filled, to get the formulas stored the way a
  // reader stores them.
  FBook.SetIOState(iosReading);
  // Rows are zero-based and 14 bits reach 16383, so the loop straddles the limit: two formulas fit
  // and two don't. Cut to 14 bits, the reference to A16385 (index 16384) would become A1.
  for (uint32_t r = 16382; r < 16386; ++r) {
    s->WriteNumber(r, 0, r);
    s->WriteFormulaAt(r, 1, "A" + std::to_string(r + 1) + "*2");
  }
  FBook.SetIOState(iosIdle);
  // A single formula outside the filled column. A20000 is empty, so its value is 1.
  s->WriteFormulaAt(0, 2, "A20000+1");
  FBook.CalcFormulas();
  ReadBack(Write(FBook));
  const TsWorksheet* back = FBack.GetFirstWorksheet();
  for (uint32_t r = 16382; r < 16386; ++r) {
    const PCell cell = back->FindCell(r, 1);
    ASSERT_NE(cell, nullptr) << r;
    // Rows 16382 and 16383 keep their formula; the two after them come back with no formula but
    // still with the value 2 * r.
    EXPECT_EQ(back->ReadFormula(cell), r < 16384 ? "A" + std::to_string(r + 1) + "*2" : "") << r;
    EXPECT_EQ(cell->NumberValue, 2.0 * r);
  }
  EXPECT_FALSE(HasFormula(back->FindCell(0, 2)));
  EXPECT_EQ(back->FindCell(0, 2)->NumberValue, 1);
  // C1 and the two cells past the limit are counted and named in one message.
  EXPECT_NE(FBook.GetErrorMsg().find("(3 cells: S!C1, S!B16385, S!B16386)"), std::string::npos)
      << FBook.GetErrorMsg();
}

TEST_F(Biff5Test, CodePagesOfTexts) {
  // Set before the write, replacing the cp1252 of the fixture.
  Excel5Settings().CodePage = "cp1251";
  TsWorksheet* s = FBook.AddWorksheet("S");
  s->WriteText(0, 0, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");  // "Привет"
  const std::string file = Write(FBook);
  const auto labels = RecordsWithId(SplitRecords(StreamOf(file, "Book")), ridLabel);
  ASSERT_EQ(labels.size(), 1u);
  // The text starts after row, column, XF and length, 8 bytes in all. Each letter, two bytes in
  // UTF-8, is one byte in cp1251.
  EXPECT_EQ(labels[0].Body.substr(8), "\xCF\xF0\xE8\xE2\xE5\xF2");
  ReadBack(file);
  EXPECT_EQ(FBack.GetFirstWorksheet()->ReadAsTextAt(0, 0),
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
}

// Long labels that repeat a text hold it once, a label met once a text of its
// own; each cell still reads its own text.
TEST_F(Biff5Test, EqualLabelsShareOneText) {
  const std::string a = "a label that repeats, long enough to share",
                    b = "caf\xC3\xA9 au lait, repeated down the column";
  TsWorksheet* s = FBook.AddWorksheet("S");
  // The two texts alternate, so sharing must work between labels that are not neighbours.
  for (uint32_t r = 0; r < 6; ++r) s->WriteText(r, 0, r % 2 ? b : a);
  s->WriteText(6, 0, "a label of more than thirty-two bytes met once");
  s->WriteText(7, 0, "short");
  s->WriteText(8, 0, "short");
  // Labels that differ in one byte in their middle, taking turns.
  std::string c(100, 'm'), d = c;
  c[10] = 'c';
  d[10] = 'd';
  for (uint32_t r = 0; r < 4; ++r) s->WriteText(r, 1, r % 2 ? d : c);
  FBook.AddWorksheet("T")->WriteText(0, 0, a);
  ReadBack(Write(FBook));
  TsWorksheet* back = FBack.GetFirstWorksheet();
  for (uint32_t r = 0; r < 6; ++r) EXPECT_EQ(back->ReadAsTextAt(r, 0), r % 2 ? b : a) << r;
  for (uint32_t r = 0; r < 4; ++r) EXPECT_EQ(back->ReadAsTextAt(r, 1), r % 2 ? d : c) << r;
  EXPECT_EQ(back->ReadAsTextAt(6, 0), "a label of more than thirty-two bytes met once");
  EXPECT_EQ(back->ReadAsTextAt(8, 0), "short");
  // The return type is spelled out because a lambda would otherwise return a copy, and the data()
  // comparisons below need the text held in the cell.
  const auto text = [](TsWorksheet* ASheet, uint32_t ARow) -> const TsCellText& {
    return ASheet->FindCell(ARow, 0)->Text();
  };
  EXPECT_TRUE(text(back, 0).IsShared());
  // Equal pointers prove that the cells use one buffer; equal content alone would not.
  EXPECT_EQ(text(back, 0).data(), text(back, 4).data());
  EXPECT_EQ(text(back, 1).data(), text(back, 5).data());
  EXPECT_NE(text(back, 0).data(), text(back, 1).data());
  // Sharing reaches across the sheets of a workbook.
  EXPECT_EQ(text(FBack.GetWorksheetByIndex(1), 0).data(), text(back, 0).data());
  EXPECT_FALSE(text(back, 6).IsShared());
  // Editing one cell must not change the others that use the same buffer.
  back->WriteText(0, 0, "edited");
  EXPECT_EQ(back->ReadAsTextAt(2, 0), a);
}

TEST_F(Biff5Test, RichTextAndStandardWidth) {
  // RSTRING "abcde" with runs (0, font 0) and (2, font 5), STANDARDWIDTH 2560.
  const std::string bof = W(0x0500) + W(0x0005) + W(8146) + W(1997);
  const std::string font =
      W(200) + W(0) + W(0x7FFF) + W(400) + W(0) + std::string(4, '\0') + std::string(1, '\x05') + "Arial";
  std::string globals = Rec(0x0809, bof);
  // BIFF font numbering skips index 4, so the fifth record is font 5, the one the second run
  // names.
  for (int i = 0; i < 5; ++i) globals += Rec(ridFont, font);
  // The sheet offset is left at 0 although the sheet starts right after this EOF, so the read
  // can't depend on it.
  globals +=
      Rec(ridBoundSheet, DW(0) + std::string(2, '\0') + std::string(1, '\x01') + "S") + Rec(ridEOF, "");
  // After the text come the number of runs, 2, and one byte each for position and font: (0, 0) and
  // (2, 5).
  const std::string sheet =
      Rec(0x0809, W(0x0500) + W(0x0010) + W(8146) + W(1997)) + Rec(0x0099, W(2560)) +
      Rec(ridRString, RowColXF(0, 0) + W(5) + "abcde" + std::string("\x02\x00\x00\x02\x05", 5)) +
      Rec(ridEOF, "");
  ReadBack(CompoundFile(globals + sheet, "Book"));
  TsWorksheet* b = FBack.GetFirstWorksheet();
  const TsRichTextParams& runs = b->Cells().RichTextParams(0, 0);
  ASSERT_EQ(runs.size(), 2u);
  // Positions count from 0 in the record and from 1 in the model, so 0 and 2 become 1 and 3.
  EXPECT_EQ(runs[0].FirstIndex, 1);
  EXPECT_EQ(runs[1].FirstIndex, 3);
  // STANDARDWIDTH counts 1/256 of the widest digit of the default font, 10-pt Arial (1139/2048 em).
  EXPECT_NEAR(b->ReadDefaultColWidth(suMillimeters), 10 * 10 * 1139.0 / 2048 * 25.4 / 72, 1e-4);
}

// Works without the fixture, so it opens its own registry scope, registers the format and asks for
// formulas itself. The code page setting is not touched here.
TEST(Biff5Peers, Excel95FromGnumeric) {
  TsFormatRegistryScope registry;
  RegisterBiff5Format();
  TsWorkbook book;
  book.SetOptions(book.Options() + TsWorkbookOptions{boReadFormulas});
  book.ReadFromFile(celvane::testing::TestDataDir() + "/biff5/gnumeric_excel95.xls", sfidExcel5());
  ASSERT_EQ(book.GetWorksheetCount(), 2);
  TsWorksheet* s = book.GetWorksheetByIndex(0);
  EXPECT_EQ(s->ReadAsTextAt(0, 0), "1.5");
  EXPECT_EQ(s->ReadAsTextAt(0, 1), "text \xC3\xA9");
  // Checks the displayed text, which depends on the number format read from the file as well as on
  // the value.
  EXPECT_EQ(s->ReadAsTextAt(0, 3), "2024-03-01 12:30");
  EXPECT_EQ(s->ReadFormula(s->FindCell(1, 1)), "SUM(A1:A2)");
  EXPECT_EQ(s->ReadAsTextAt(1, 2), "big");
  EXPECT_EQ(s->ReadFormula(s->FindCell(1, 3)), "Second!A1+1");
  EXPECT_EQ(s->ReadAsTextAt(1, 3), "11");
  EXPECT_EQ(s->ReadCellFont(s->FindCell(2, 0))->FontName, "Courier New");
  EXPECT_EQ(s->ReadComment(s->FindCell(6, 1)), "Another comment");
  EXPECT_EQ(book.GetErrorMsg(), "");
}

}  // namespace
}  // namespace celvane
