// The Excel 97-2003 format: a workbook written and read back, the records the
// writer chooses for texts, shared strings and merged ranges, and broken files.
#include <gtest/gtest.h>

#include <random>

#include "formats/biff/xlsbiff8.h"
#include "model/dozClasses.h"
#include "model/dozUtils.h"
#include "tests/formats/biff/BiffRecords.h"

namespace celvane {
namespace {

using namespace celvane::testing;

class Biff8Test : public ::testing::Test {
 protected:
  Biff8Test() { RegisterBiff8Format(); }

  std::string Write(TsWorkbook& ABook) { return WriteToString(ABook, sfidExcel8()); }
  std::vector<TBiffRecord> Records(TsWorkbook& ABook) {
    return SplitRecords(StreamOf(Write(ABook), "Workbook"));
  }
  // Reads into FBack, formulas included.
  void ReadBack(const std::string& AFile) {
    FBack.SetOptions(FBack.Options() + TsWorkbookOptions{boReadFormulas});
    ReadFromString(FBack, AFile, sfidExcel8());
  }
  std::string ReadError(const std::string& AFile) {
    TsWorkbook book;
    try {
      ReadFromString(book, AFile, sfidExcel8());
    } catch (const ERoDadovediradReader& e) {
      return e.what();
    }
    return "(no error)";
  }

  TsFormatRegistryScope FRegistry;
  TsWorkbook FBook;
  TsWorkbook FBack;
};

TEST_F(Biff8Test, RoundTripKeepsTheWorkbook) {
  TsWorksheet* s = FBook.AddWorksheet("Data");
  s->WriteNumber(0, 0, 1.25);
  s->WriteText(0, 1, "caf\xC3\xA9 \xE2\x82\xAC");
  s->WriteBoolValue(0, 2, false);
  s->WriteErrorValue(0, 3, errDivideByZero);
  s->WriteDateTimeWithFormat(s->GetCell(1, 0), 45292.75, nfShortDateTime);
  s->WriteNumberWithFormatString(s->GetCell(1, 1), 0.125, nfCustom, "0.000%");
  s->WriteFormulaAt(2, 0, "A1*2+LEN(B1)");
  PCell styled = s->GetCell(3, 0);
  s->WriteText(styled, "styled");
  s->WriteFont(styled, "Courier New", 14, {fssBold, fssItalic}, 0x0000FF);
  s->WriteBackgroundColor(styled, 0x00FFFF);
  s->WriteBorders(styled, {cbNorth, cbSouth});
  s->WriteHorAlignment(styled, haCenter);
  s->WriteWordwrap(styled, true);
  s->MergeCells(5, 0, 6, 2);
  s->WriteHyperlinkAt(8, 0, "https://example.org/a", "tip");
  s->WriteText(8, 0, "link");
  s->WriteColWidth(1, 30, suMillimeters);
  s->WriteRowHeight(4, 25, suPoints);
  s->SetFrozenRows(1);
  s->SetFrozenCols(1);
  s->SetOptions(s->Options() + TsSheetOptions{soHasFrozenPanes});
  s->SetZoomFactor(1.5);
  s->SetTabColor(0x00FF00);
  s->PageLayout().SetOrientation(spoLandscape);
  s->PageLayout().SetPageWidth(297);
  s->PageLayout().SetPageHeight(210);
  s->PageLayout().SetLeftMargin(25.4);
  s->PageLayout().SetHeaders(1, "&CHead");
  s->PageLayout().AddPrintRange(0, 0, 9, 3);
  s->PageLayout().SetRepeatedRows(0, 1);
  TsWorksheet* two = FBook.AddWorksheet("Two");
  two->WriteFormulaAt(0, 0, "Data!A1+1");
  FBook.SetOptions(FBook.Options() + TsWorkbookOptions{boWriteZoomFactor});
  FBook.CalcFormulas();

  ReadBack(Write(FBook));
  ASSERT_EQ(FBack.GetWorksheetCount(), 2);
  TsWorksheet* b = FBack.GetWorksheetByIndex(0);
  EXPECT_EQ(b->Name(), "Data");
  EXPECT_EQ(b->FindCell(0, 0)->NumberValue, 1.25);
  EXPECT_EQ(b->ReadAsTextAt(0, 1), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(b->FindCell(0, 2)->ContentType, cctBool);
  EXPECT_EQ(b->FindCell(0, 3)->ErrorValue, errDivideByZero);
  EXPECT_EQ(b->FindCell(1, 0)->ContentType, cctDateTime);
  EXPECT_DOUBLE_EQ(b->FindCell(1, 0)->DateTimeValue, 45292.75);
  EXPECT_EQ(b->ReadAsTextAt(1, 1), s->ReadAsTextAt(1, 1));
  // A formula read keeps its text, not a tree, until it is first used.
  EXPECT_EQ(b->Formulas().FindFormula(2, 0)->Parser, nullptr);
  EXPECT_EQ(b->ReadFormula(b->FindCell(2, 0)), "A1*2+LEN(B1)");
  EXPECT_EQ(b->FindCell(2, 0)->NumberValue, 2.5 + 6);

  const PCell back = b->FindCell(3, 0);
  const TsFont* font = b->ReadCellFont(back);
  EXPECT_EQ(font->FontName, "Courier New");
  EXPECT_EQ(font->Size, 14);
  EXPECT_TRUE(font->Style.Contains(fssBold) && font->Style.Contains(fssItalic));
  EXPECT_EQ(font->Color, 0x0000FFu);
  EXPECT_EQ(b->ReadBackgroundColor(back), 0x00FFFFu);
  EXPECT_TRUE(b->ReadCellBorders(back) == (TsCellBorders{cbNorth, cbSouth}));
  EXPECT_EQ(b->ReadHorAlignment(back), haCenter);
  EXPECT_TRUE(b->ReadWordwrap(back));

  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(b->FindMergedRange(b->FindCell(5, 0), r1, c1, r2, c2));
  EXPECT_EQ(r2, 6u);
  EXPECT_EQ(c2, 2u);
  const TsHyperlink link = b->ReadHyperlink(b->FindCell(8, 0));
  EXPECT_EQ(link.Target, "https://example.org/a");
  EXPECT_EQ(link.Tooltip, "tip");
  EXPECT_NEAR(b->GetColWidth(1, suMillimeters), 30, 0.5);
  EXPECT_NEAR(b->GetRowHeight(4, suPoints), 25, 0.05);
  EXPECT_EQ(b->FrozenRows(), 1);
  EXPECT_EQ(b->FrozenCols(), 1);
  EXPECT_TRUE(b->Options().Contains(soHasFrozenPanes));
  EXPECT_DOUBLE_EQ(b->ZoomFactor(), 1.5);
  EXPECT_EQ(b->TabColor(), 0x00FF00u);
  const TsPageLayout& layout = b->PageLayout();
  EXPECT_EQ(layout.Orientation(), spoLandscape);
  EXPECT_EQ(layout.PageWidth(), 210);  // paper code 9 gives the portrait size
  EXPECT_NEAR(layout.LeftMargin(), 25.4, 1e-9);
  EXPECT_EQ(layout.GetHeaders(1), "&CHead");
  ASSERT_EQ(layout.NumPrintRanges(), 1);
  EXPECT_EQ(layout.GetPrintRange(0).Row2, 9u);
  EXPECT_EQ(layout.GetPrintRange(0).Col2, 3u);
  EXPECT_EQ(layout.RepeatedRows().LastIndex, 1u);
  EXPECT_FALSE(layout.HasRepeatedCols());
  TsWorksheet* b2 = FBack.GetWorksheetByIndex(1);
  EXPECT_TRUE(b2->FindCell(0, 0)->Flags.Contains(cf3dFormula));
  EXPECT_FALSE(b->FindCell(2, 0)->Flags.Contains(cf3dFormula));
  EXPECT_EQ(b2->ReadFormula(b2->FindCell(0, 0)), "Data!A1+1");
  EXPECT_EQ(b2->FindCell(0, 0)->NumberValue, 2.25);
  FBack.CalcFormulas();
  EXPECT_EQ(b2->FindCell(0, 0)->NumberValue, 2.25);
}

// Formulas filled down a column are read with their own rows whatever their
// shape: references to the own row, to other rows, absolute ones that meet the
// own row, digits inside texts and numbers, references to another sheet and
// to their own sheet from two sheets.
TEST_F(Biff8Test, FormulasFilledDownReadTheirOwnRows) {
  using TPattern = std::string (*)(const std::string& AN, const std::string& APrev);
  const TPattern patterns[] = {
      [](const std::string& n, const std::string&) { return "A" + n + "+B" + n; },
      [](const std::string& n, const std::string&) { return "SUM(A" + n + ":C" + n + ")*2"; },
      [](const std::string&, const std::string& p) { return "A" + p + "*2"; },
      [](const std::string& n, const std::string&) { return "$A$3+A" + n; },
      [](const std::string& n, const std::string&) { return "A" + n + "&\"x" + n + "\""; },
      [](const std::string& n, const std::string&) { return "A" + n + "*" + n; },
      [](const std::string& n, const std::string&) { return "$B" + n + "-B$1+A3"; },
      [](const std::string& n, const std::string&) { return "Data!A" + n + "+1"; },
      [](const std::string& n, const std::string&) { return "S!A" + n + "*3"; },
      [](const std::string& n, const std::string&) { return "SUM(Q1:Q4!B" + n + ")"; },
  };
  constexpr uint32_t kRows = 6;
  const auto text = [&](size_t APattern, uint32_t ARow) {
    return patterns[APattern](std::to_string(ARow + 1), std::to_string(ARow == 0 ? 1 : ARow));
  };
  FBook.AddWorksheet("Data")->WriteNumber(0, 0, 1);
  // Sheets whose names read as cells.
  for (const char* name : {"Q1", "Q2", "Q3", "Q4"}) FBook.AddWorksheet(name);
  for (const char* name : {"S", "T"}) {
    TsWorksheet* sheet = FBook.AddWorksheet(name);
    for (uint32_t r = 0; r < kRows; ++r)
      for (size_t p = 0; p < std::size(patterns); ++p)
        sheet->WriteFormulaAt(r, static_cast<uint32_t>(p), text(p, r));
  }
  ReadBack(Write(FBook));
  for (const char* name : {"S", "T"}) {
    TsWorksheet* b = FBack.GetWorksheetByName(name);
    TsWorksheet* original = FBook.GetWorksheetByName(name);
    for (uint32_t r = 0; r < kRows; ++r)
      for (uint32_t p = 0; p < std::size(patterns); ++p)
        EXPECT_EQ(b->ReadFormula(b->FindCell(r, p)), original->ReadFormula(original->FindCell(r, p)))
            << b->Name() << " row " << r << " pattern " << p;
  }
  EXPECT_FALSE(FBack.GetWorksheetByName("S")->FindCell(2, 0)->Flags.Contains(cf3dFormula));
  EXPECT_TRUE(FBack.GetWorksheetByName("S")->FindCell(2, 7)->Flags.Contains(cf3dFormula));
}

// Formulas kept as text alone, as the other readers keep them, that share one
// text down a column but name other spans of sheets in each row are written
// with their own sheets.
TEST_F(Biff8Test, KeptFormulaTextsOverSpansOfSheetsAreWritten) {
  for (const char* name : {"S1", "S2", "S3", "S4"}) FBook.AddWorksheet(name)->WriteNumber(0, 0, 1);
  TsWorksheet* sheet = FBook.AddWorksheet("Summary");
  const std::string texts[] = {"SUM(S1:S4!A1)", "SUM(S2:S4!A2)", "SUM(S3:S4!A3)"};
  for (uint32_t r = 0; r < std::size(texts); ++r) {
    const PCell cell = sheet->GetCell(r, 0);
    sheet->AttachFormula(cell, sheet->Formulas().AddFormula(r, 0, texts[r]));
    cell->Flags.Include(cf3dFormula);
  }
  ReadBack(Write(FBook));
  TsWorksheet* back = FBack.GetWorksheetByName("Summary");
  for (uint32_t r = 0; r < std::size(texts); ++r)
    EXPECT_EQ(back->ReadFormula(back->FindCell(r, 0)), texts[r]) << r;
}

TEST_F(Biff8Test, TextRecordsAndSharedStrings) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  const std::string t255(255, 'a'), t256(256, 'b'), t300(300, 'c');
  s->WriteText(0, 0, t255);
  s->WriteText(1, 0, t256);
  s->WriteText(2, 0, t300);
  s->WriteText(3, 0, t300);
  s->WriteText(4, 0, std::string(9000, 'd'));
  s->WriteText(5, 0, "");
  // A cell beyond the last row is not written, so its text takes no entry.
  s->WriteText(70000, 0, std::string(400, 'e'));
  const auto records = Records(FBook);
  EXPECT_EQ(RecordsWithId(records, ridLabel).size(), 1u);
  const auto labelSST = RecordsWithId(records, ridLabelSST);
  ASSERT_EQ(labelSST.size(), 4u);
  EXPECT_EQ(labelSST[1].DWord(6), labelSST[2].DWord(6));  // one entry for the two equal texts
  const auto sst = RecordsWithId(records, ridSST);
  ASSERT_EQ(sst.size(), 1u);
  EXPECT_EQ(sst[0].DWord(0), 4u);  // cells that use the table
  EXPECT_EQ(sst[0].DWord(4), 3u);  // distinct texts
  // The 9000 characters go on in a CONTINUE record that starts with the 8-bit option byte.
  const auto it =
      std::find_if(records.begin(), records.end(), [](const TBiffRecord& r) { return r.Id == ridSST; });
  ASSERT_NE(it + 1, records.end());
  EXPECT_EQ((it + 1)->Id, ridContinue);
  EXPECT_EQ((it + 1)->Body[0], '\0');

  ReadBack(Write(FBook));
  TsWorksheet* b = FBack.GetFirstWorksheet();
  EXPECT_EQ(b->ReadAsTextAt(0, 0), t255);
  EXPECT_EQ(b->ReadAsTextAt(1, 0), t256);
  EXPECT_EQ(b->ReadAsTextAt(3, 0), t300);
  EXPECT_EQ(b->ReadAsTextAt(4, 0), std::string(9000, 'd'));
  EXPECT_EQ(b->FindCell(5, 0)->ContentType, cctEmpty);  // a blank cell, not a text
  // The two cells of one table entry hold one copy of it; editing one leaves the other.
  EXPECT_EQ(b->FindCell(2, 0)->Text().data(), b->FindCell(3, 0)->Text().data());
  // Written again, such cells take one entry, and each cell its own text's.
  const auto again = Records(FBack);
  const auto againSST = RecordsWithId(again, ridSST);
  ASSERT_EQ(againSST.size(), 1u);
  EXPECT_EQ(againSST[0].DWord(0), 4u);
  EXPECT_EQ(againSST[0].DWord(4), 3u);
  const auto againLabels = RecordsWithId(again, ridLabelSST);
  ASSERT_EQ(againLabels.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(againLabels[i].DWord(6), labelSST[i].DWord(6)) << i;
  b->WriteText(3, 0, "changed");
  EXPECT_EQ(b->ReadAsTextAt(2, 0), t300);
  EXPECT_EQ(b->ReadAsTextAt(3, 0), "changed");
}

TEST_F(Biff8Test, WideSharedStringsSplitBetweenCharacters) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  std::string wide;
  for (int i = 0; i < 5000; ++i) wide += "\xC3\xA9";  // 5000 characters of two bytes each
  s->WriteText(0, 0, std::string(8210, 'x'));
  s->WriteText(1, 0, wide);
  ReadBack(Write(FBook));
  EXPECT_EQ(FBack.GetFirstWorksheet()->ReadAsTextAt(1, 0), wide);
  EXPECT_EQ(FBack.GetFirstWorksheet()->ReadAsTextAt(0, 0), std::string(8210, 'x'));
}

TEST_F(Biff8Test, SheetOffsetsAndMergedRangeRecords) {
  TsWorksheet* s = FBook.AddWorksheet("One");
  for (uint32_t i = 0; i < 1030; ++i) s->MergeCells(i, 0, i, 1);
  FBook.AddWorksheet("Two")->WriteNumber(0, 0, 1);
  const auto records = Records(FBook);
  const auto sheets = RecordsWithId(records, ridBoundSheet);
  const auto bofs = RecordsWithId(records, ridBOF8);
  ASSERT_EQ(sheets.size(), 2u);
  ASSERT_EQ(bofs.size(), 3u);
  EXPECT_EQ(sheets[0].DWord(0), bofs[1].Offset);
  EXPECT_EQ(sheets[1].DWord(0), bofs[2].Offset);
  const auto merged = RecordsWithId(records, ridMergedCells);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].Word(0), 1026);
  EXPECT_EQ(merged[1].Word(0), 4);
  EXPECT_EQ(RecordsWithId(records, ridDateMode).size(), 1u);

  ReadBack(Write(FBook));
  EXPECT_EQ(FBack.GetFirstWorksheet()->MergedCells().Count(), 1030);
}

TEST_F(Biff8Test, CellRecordsOfTheWriter) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  s->WriteBoolValue(0, 0, true);
  s->WriteErrorValue(0, 1, errDivideByZero);
  s->WriteNumber(0, 2, 3);
  s->WriteText(70000, 0, "beyond the rows");
  const auto records = Records(FBook);
  const auto boolErr = RecordsWithId(records, ridBoolErr);
  ASSERT_EQ(boolErr.size(), 2u);
  EXPECT_EQ(boolErr[0].Body, RowColXF(0, 0) + std::string("\x01\x00", 2));
  EXPECT_EQ(boolErr[1].Body, RowColXF(0, 1) + std::string("\x07\x01", 2));
  EXPECT_EQ(RecordsWithId(records, ridNumber)[0].Body, RowColXF(0, 2) + Dbl(3));
  EXPECT_TRUE(RecordsWithId(records, ridLabel).empty());
}

TEST_F(Biff8Test, HostileCellRecords) {
  // A MULRK of three cells, a LABELSST whose index is out of range, and a
  // MERGEDCELLS whose count claims more ranges than its body holds.
  const std::string rk1 = W(15) + DW(0x3FF00000);
  const std::string sheet =
      Rec(ridMulRK, W(0) + W(0) + rk1 + rk1 + rk1 + W(2)) + Rec(ridLabelSST, RowColXF(1, 0) + DW(7)) +
      Rec(ridMergedCells, W(500) + W(3) + W(4) + W(0) + W(300)) + Rec(ridScl, W(3) + W(0));
  const std::string sst = Rec(ridSST, DW(1) + DW(1) + W(2) + std::string("\x00ok", 3));
  ReadBack(CompoundFile(Biff8Stream({sheet}, sst), "Workbook"));
  TsWorksheet* b = FBack.GetFirstWorksheet();
  for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(b->FindCell(0, c)->NumberValue, 1.0);
  EXPECT_EQ(b->FindCell(0, 3), nullptr);
  EXPECT_NE(FBack.GetErrorMsg().find("Index 7 in SST out of range (0-0)."), std::string::npos);
  ASSERT_EQ(b->MergedCells().Count(), 1);
  EXPECT_EQ(b->MergedCells().GetFirst()->Col2, 255u);  // the column is clamped to the sheet
  EXPECT_DOUBLE_EQ(b->ZoomFactor(), 1.0);
}

// LABEL records in the forms files hold them: 8-bit and 16-bit characters,
// runs, characters that go on in a CONTINUE record. Equal long labels share
// one text; a label met once holds a text of its own.
TEST_F(Biff8Test, LabelRecords) {
  const std::string repeated(40, 'r');
  const std::u16string unique = u"a label of more than thirty-two characters: \u20AC";
  const struct {
    std::string Body;  // behind row, column and XF
    std::string Continue;
    std::string Text;
  } cases[] = {
      {W(5) + std::string(1, '\0') + "hello", "", "hello"},
      {W(4) + std::string(1, '\0') + "caf\xE9", "", "caf\xC3\xA9"},
      {W(2) + U16Body(u"ok"), "", "ok"},
      {W(2) + U16Body(u"\u20ACx"), "",
       "\xE2\x82\xAC"
       "x"},
      {W(5) + "\x08" + W(1) + "abcde" + W(2) + W(0), "", "abcde"},
      {W(6) + std::string(1, '\0') + "abc", Rec(ridContinue, std::string(1, '\0') + "def"), "abcdef"},
      {W(40) + std::string(1, '\0') + repeated, "", repeated},
      {W(static_cast<uint16_t>(unique.size())) + U16Body(unique), "", ""},
      {W(40) + std::string(1, '\0') + repeated, "", repeated},
      {W(40) + std::string(1, '\0') + repeated, "", repeated},
  };
  std::string sheet;
  for (size_t i = 0; i < std::size(cases); ++i)
    sheet += Rec(ridLabel, RowColXF(static_cast<uint16_t>(i), 0) + cases[i].Body) + cases[i].Continue;
  ReadBack(CompoundFile(Biff8Stream({sheet}), "Workbook"));
  TsWorksheet* b = FBack.GetFirstWorksheet();
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].Text.empty()) continue;
    EXPECT_EQ(b->ReadAsTextAt(static_cast<uint32_t>(i), 0), cases[i].Text) << i;
  }
  EXPECT_EQ(b->ReadAsTextAt(7, 0), "a label of more than thirty-two characters: \xE2\x82\xAC");
  EXPECT_EQ(b->Cells().RichTextParams(4, 0).size(), 1u);
  const auto text = [&](uint32_t ARow) -> const TsCellText& { return b->FindCell(ARow, 0)->Text(); };
  EXPECT_TRUE(text(6).IsShared());
  EXPECT_EQ(text(6).data(), text(8).data());
  EXPECT_EQ(text(6).data(), text(9).data());
  EXPECT_FALSE(text(7).IsShared());
}

// Each comment is a note with its shape, its object and its text; the
// drawing group numbers the shapes of both sheets.
TEST_F(Biff8Test, CommentsAreWrittenAsNotesWithTheirDrawing) {
  TsWorksheet* sheet = FBook.AddWorksheet("Notes");
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteCommentAt(0, 0, "typed\nlines", "Ann");
  const std::string longText = std::string(5000, 'x') + "\xE2\x82\xAC";
  sheet->WriteCommentAt(4, 2, longText);
  FBook.AddWorksheet("Plain")->WriteNumber(0, 0, 2);
  FBook.AddWorksheet("More")->WriteCommentAt(2, 1, "third");
  const std::string file = Write(FBook);
  EXPECT_EQ(FBook.GetErrorMsg(), "");
  const auto records = SplitRecords(StreamOf(file, "Workbook"));
  ASSERT_EQ(RecordsWithId(records, 0x00EB).size(), 1u);
  // Drawings 1 and 2, each a cluster of shape ids: 1024.. and 2048.., the group shape first.
  const std::string group = RecordsWithId(records, 0x00EB)[0].Body;
  EXPECT_EQ(group.substr(16, 16), DW(2050) + DW(3) + DW(5) + DW(2));
  EXPECT_EQ(group.substr(32), DW(1) + DW(3) + DW(2) + DW(2));
  EXPECT_EQ(RecordsWithId(records, ridNote).size(), 3u);
  EXPECT_EQ(RecordsWithId(records, 0x01B6).size(), 3u);
  EXPECT_EQ(RecordsWithId(records, 0x00EC).size(), 6u);
  const std::string note = RecordsWithId(records, ridNote)[0].Body;
  EXPECT_EQ(note, W(0) + W(0) + W(0) + W(1) + W(3) + U16Body(u"Ann") + std::string(1, '\0'));

  ReadBack(file);
  EXPECT_EQ(FBack.GetErrorMsg(), "");
  TsWorksheet* notes = FBack.GetWorksheetByIndex(0);
  EXPECT_EQ(notes->ReadComment(notes->FindCell(0, 0)), "typed\nlines");
  EXPECT_EQ(notes->Comments().Find(0, 0)->Author, "Ann");
  EXPECT_EQ(notes->ReadComment(notes->FindCell(4, 2)), longText);
  TsWorksheet* more = FBack.GetWorksheetByIndex(2);
  EXPECT_EQ(more->ReadComment(more->FindCell(2, 1)), "third");
}

// A COLINFO up to column 256, as Excel writes one, ends at the last column;
// page breaks past the last column or row make no record.
TEST_F(Biff8Test, ColumnRecordsStopAtTheLastColumn) {
  const std::string sheet =
      Rec(ridColInfo, W(250) + W(256) + W(20 * 256) + W(15) + W(0) + W(0)) +
      Rec(ridVerticalPageBreaks, W(2) + W(3) + W(0) + W(65535) + W(65535) + W(0) + W(65535)) +
      Rec(ridNumber, RowColXF(0, 0) + Dbl(1));
  ReadBack(CompoundFile(Biff8Stream({sheet}), "Workbook"));
  const TsWorksheet* back = FBack.GetFirstWorksheet();
  ASSERT_NE(back->Cols().Last(), nullptr);
  EXPECT_EQ(back->Cols().Last()->Col, 255u);
  EXPECT_NE(back->FindCol(250), nullptr);
  EXPECT_TRUE(back->IsPageBreakCol(3));
}

// Shared strings in the forms files hold them, each shown by a LABELSST cell.
TEST_F(Biff8Test, SharedStringForms) {
  const struct {
    std::string Entry;
    std::string Text;
  } cases[] = {
      {W(5) + std::string(1, '\0') + "plain", "plain"},
      {W(4) + std::string(1, '\0') + "caf\xE9", "caf\xC3\xA9"},
      {W(2) + U16Body(u"\u20ACx"),
       "\xE2\x82\xAC"
       "x"},
      {W(3) + "\x08" + W(1) + "abc" + W(1) + W(0), "abc"},
      {W(2) + "\x04" + DW(3) + "ok" + "ext", "ok"},
  };
  std::string entries, sheet;
  for (size_t i = 0; i < std::size(cases); ++i) {
    entries += cases[i].Entry;
    sheet += Rec(ridLabelSST, RowColXF(static_cast<uint16_t>(i), 0) + DW(static_cast<uint32_t>(i)));
  }
  const auto count = static_cast<uint32_t>(std::size(cases));
  ReadBack(CompoundFile(Biff8Stream({sheet}, Rec(ridSST, DW(count) + DW(count) + entries)), "Workbook"));
  TsWorksheet* b = FBack.GetFirstWorksheet();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(b->ReadAsTextAt(static_cast<uint32_t>(i), 0), cases[i].Text) << i;
  EXPECT_EQ(b->Cells().RichTextParams(3, 0).size(), 1u);
}

TEST_F(Biff8Test, BrokenFilesGiveClearMessages) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  for (uint32_t r = 0; r < 200; ++r) s->WriteText(r, 0, "row " + std::to_string(r));
  const std::string file = Write(FBook);
  const std::string stream = StreamOf(file, "Workbook");

  // Cut inside a record.
  const auto labels = RecordsWithId(SplitRecords(stream), ridLabel);
  ASSERT_FALSE(labels.empty());
  const size_t cut = labels[labels.size() / 2].Offset + 7;
  EXPECT_NE(ReadError(CompoundFile(stream.substr(0, cut), "Workbook")).find("ends inside record"),
            std::string::npos);
  // A compound file without a workbook stream.
  EXPECT_NE(ReadError(CompoundFile(stream, "Other")).find("\"Workbook\""), std::string::npos);
  // An encrypted workbook.
  const std::string encrypted =
      Biff8Stream({""}, Rec(ridFilePass, W(1) + W(1) + W(1) + std::string(48, '\x11')));
  EXPECT_NE(ReadError(CompoundFile(encrypted, "Workbook")).find("password"), std::string::npos);
  // Random bytes behind a valid header: an error or a workbook, never a crash.
  std::mt19937 random(7);
  std::string damaged = stream;
  for (size_t i = 40; i < damaged.size(); ++i) damaged[i] = static_cast<char>(random());
  ReadError(CompoundFile(damaged, "Workbook"));
  // A globals substream without BOUNDSHEET reads as a workbook without sheets.
  TsWorkbook empty;
  ReadFromString(empty, CompoundFile(Rec(ridBOF8, std::string(16, '\0')) + Rec(ridEOF, ""), "Workbook"),
                 sfidExcel8());
  EXPECT_EQ(empty.GetWorksheetCount(), 0);
}

TEST_F(Biff8Test, ContentCheck) {
  FBook.AddWorksheet("S");
  TMemoryStream good(Write(FBook));
  EXPECT_TRUE(TsSpreadBIFF8Reader::CheckFileFormat(good));
  TMemoryStream other(CompoundFile("x", "Book"));
  EXPECT_FALSE(TsSpreadBIFF8Reader::CheckFileFormat(other));
  TMemoryStream text("not a compound file at all");
  EXPECT_FALSE(TsSpreadBIFF8Reader::CheckFileFormat(text));
}

}  // namespace
}  // namespace celvane
