/*
 * Runs copy and paste through a stream and directly from a clip workbook, and checks the cells,
 * selection and active cell of the target. A simple text format stands in for both clipboard
 * formats, so the tests can read what was copied and write their own input. A copy goes from a
 * selected source sheet into FStream, and a paste takes the stream into the active sheet of a
 * workbook. The selection has to be set before either step, since it decides what is copied and
 * where it lands. The final, parameterised test compares tiled pastes with single ones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "model/dozReaderWriter.h"
#include "tests/model/line_format.h"
#include "tests/support/SheetPrint.h"

namespace celvane {
namespace {

using testing::RegisterLineFormat;
using testing::TagA;

using TCellSet = std::set<std::pair<uint32_t, uint32_t>>;

TCellSet CellsOf(TsWorksheet& ASheet) {
  TCellSet cells;
  for (PCell cell : ASheet.Cells().GetEnumerator()) cells.insert({cell->Row, cell->Col});
  return cells;
}

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clipboard formats of the controls; the line format stands in for them.
    RegisterLineFormat<TagA>(sfCSV, "Lines", {".lna"});
    RegisterLineFormat<TagA>(sfExcel8, "Lines8", {".ln8"});
  }
  // Copies ASelection of a sheet filled by AFill and returns the stream.
  template <typename TFill>
  void Copy(TFill AFill, const TsCellRangeArray& ASelection, TsSpreadsheetFormat AFormat = sfExcel8) {
    // The source book dies at the end of this call, so a later paste has nothing but the stream to
    // work from.
    TsWorkbook source;
    TsWorksheet* sheet = source.AddWorksheet("Src");
    AFill(*sheet);
    sheet->SetSelection(ASelection);
    source.CopyToClipboardStream(&FStream, AFormat, {});
  }
  TsWorksheet& Target(const TsCellRangeArray& ASelection, uint32_t AActiveRow, uint32_t AActiveCol) {
    FTargetSheet = FTarget.AddWorksheet("Dst");
    FTargetSheet->SetSelection(ASelection);
    // Comes after SetSelection and moves just the active cell: the tiling test still pastes over
    // the whole of C3:F7.
    FTargetSheet->SelectCell(AActiveRow, AActiveCol);
    return *FTargetSheet;
  }

  // Declared first, so it is built before the stream and the workbook and destroyed after them.
  TsFormatRegistryScope FScope;
  TMemoryStream FStream;
  TsWorkbook FTarget;
  TsWorksheet* FTargetSheet = nullptr;
};

TEST_F(Clipboard, CopyWritesOnlyExistingSelectedCellsAtTheirAddresses) {
  Copy(
      [](TsWorksheet& S) {
        S.WriteNumber(1, 1, 1);
        S.WriteText(2, 2, "in");
        S.WriteNumber(9, 9, 5);  // outside the selection
      },
      {{1, 1, 4, 3}});
  EXPECT_EQ(FStream.Position(), 0);
  // The text carries the selection and the active cell as well as the cells. Blank positions in
  // the range produce no line, and the number at row 9 is left out.
  EXPECT_EQ(FStream.DataString(),
            "LINES-A\nsheet\tSrc\nsel\t1\t1\t4\t3\nactive\t1\t1\nn\t1\t1\t1\ns\t2\t2\tin\n");
}

TEST_F(Clipboard, CopyOfAMergedRangeGivesEachExistingCellTheBaseContent) {
  // The selection covers A1 and B1 of the merged block A1:B2. B1 holds its own 7, which the copy
  // must replace by the text of A1.
  Copy(
      [](TsWorksheet& S) {
        S.WriteText(0, 0, "base");
        S.WriteNumber(0, 1, 7);
        S.MergeCells(0, 0, 1, 1);
      },
      {{0, 0, 0, 1}});
  TsWorkbook back;
  back.ReadFromStream(FStream, sfExcel8);
  TsWorksheet* sheet = back.GetFirstWorksheet();
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "base");
  EXPECT_EQ(sheet->ReadAsTextAt(0, 1), "base");
}

TEST_F(Clipboard, CsvCopyEndsWithAZeroByte) {
  Copy([](TsWorksheet& S) { S.WriteNumber(0, 0, 3); }, {{0, 0, 0, 0}}, sfCSV);
  const std::string data = FStream.DataString();
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(data.back(), '\0');
  // With the zero byte at the end, the three characters before it start at size - 4.
  EXPECT_EQ(data.substr(data.size() - 4, 3), "\t3\n");
  FStream.Clear();
  Copy([](TsWorksheet& S) { S.WriteNumber(0, 0, 3); }, {{0, 0, 0, 0}}, sfExcel8);
  EXPECT_EQ(FStream.DataString().back(), '\n');
}

TEST_F(Clipboard, PasteTilesTheBlockOverEachRangeAndClipsTheLastTiles) {
  Copy(
      [](TsWorksheet& S) {
        for (uint32_t r = 0; r < 2; ++r)
          for (uint32_t c = 0; c < 2; ++c) S.WriteNumber(r, c, r * 10 + c);
      },
      {{0, 0, 1, 1}});
  // The 2 by 2 block goes over five rows and four columns, two and a half copies down and two
  // across. A cell gets (row - 2) % 2 * 10 + (column - 2) % 2, so row 5, column 5 gets 11 and row
  // 6, column 3 gets 1.
  TsWorksheet& target = Target({{2, 2, 6, 5}}, 2, 2);  // C3:F7
  FTarget.PasteFromClipboardStream(&FStream, sfExcel8, coCopyCell, {});
  TCellSet expected;
  for (uint32_t r = 2; r <= 6; ++r)
    for (uint32_t c = 2; c <= 5; ++c) expected.insert({r, c});
  EXPECT_EQ(CellsOf(target), expected);
  EXPECT_EQ(target.ReadAsNumberAt(2, 2), 0);
  EXPECT_EQ(target.ReadAsNumberAt(5, 5), 11);
  EXPECT_EQ(target.ReadAsNumberAt(6, 3), 1);  // row 7 holds the cut third tile row
  EXPECT_EQ(target.GetSelectionAsString(), "C3:F7");
}

TEST_F(Clipboard, PasteIntoOneCellMovesSelectionAndActiveCell) {
  struct Case {
    TsCellRange Source;
    const char* Selection;
    uint32_t ActiveRow;
    uint32_t ActiveCol;
  };
  // B2:C3 keeps its active cell B2 (-> E5); A1:B2 has its active cell in row 0, so the corner moves (-> F6).
  for (const Case c : {Case{{1, 1, 2, 2}, "E5:F6", 4, 4}, Case{{0, 0, 1, 1}, "E5:F6", 5, 5}}) {
    FStream.Clear();
    const TsCellRange src = c.Source;
    Copy(
        [&](TsWorksheet& S) {
          for (uint32_t r = src.Row1; r <= src.Row2; ++r)
            for (uint32_t col = src.Col1; col <= src.Col2; ++col) S.WriteNumber(r, col, r * 10 + col);
        },
        {src});
    TsWorkbook target;
    TsWorksheet* sheet = target.AddWorksheet("Dst");
    // A single selected cell is the top left corner of the paste, not its limit, so the selection
    // grows to the size of the block, from E5 to E5:F6.
    sheet->SetSelection({{4, 4, 4, 4}});
    sheet->SelectCell(4, 4);
    target.PasteFromClipboardStream(&FStream, sfExcel8, coCopyValue, {});
    EXPECT_EQ(CellsOf(*sheet), (TCellSet{{4, 4}, {4, 5}, {5, 4}, {5, 5}}));
    EXPECT_EQ(sheet->ReadAsNumberAt(4, 4), src.Row1 * 10 + src.Col1);
    EXPECT_EQ(sheet->GetSelectionAsString(), c.Selection);
    EXPECT_EQ(sheet->ActiveCellRow(), c.ActiveRow);
    EXPECT_EQ(sheet->ActiveCellCol(), c.ActiveCol);
  }
}

TEST_F(Clipboard, PasteOfDataWithoutSelectionPutsA1AtTheActiveCell) {
  // There is no sel line here, so the data names no source range. Cell A1 goes to D4, the active
  // cell, and its neighbour keeps its offset and lands in E4.
  FStream.WriteString("LINES-A\nsheet\tS\nn\t0\t0\t1\nn\t0\t1\t2\n");
  TsWorksheet& target = Target({{3, 3, 3, 3}}, 3, 3);
  FTarget.PasteFromClipboardStream(&FStream, sfCSV, coCopyCell, {});
  EXPECT_EQ(CellsOf(target), (TCellSet{{3, 3}, {3, 4}}));
  EXPECT_EQ(target.ReadAsNumberAt(3, 4), 2);
  EXPECT_EQ(target.GetSelectionCount(), 0);
}

TEST_F(Clipboard, PasteFormulaMovesRelativeReferences) {
  Copy([](TsWorksheet& S) { S.WriteFormulaAt(0, 1, "A1"); }, {{0, 1, 0, 1}});  // =A1 in B1
  TsWorksheet& target = Target({{4, 3, 4, 3}}, 4, 3);                          // D5
  FTarget.PasteFromClipboardStream(&FStream, sfExcel8, coCopyFormula, {});
  // From B1 to D5 is four rows down and two columns right, and the same shift turns A1 into C5.
  EXPECT_EQ(target.ReadFormula(target.FindCell(4, 3)), "C5");
}

TEST_F(Clipboard, PasteRecalculatesOnceWhenEveryCellIsIn) {
  Copy(
      [](TsWorksheet& S) {
        for (uint32_t r = 0; r < 3; ++r)
          for (uint32_t c = 0; c < 2; ++c) S.WriteNumber(r, c, r + c);
      },
      {{0, 0, 2, 1}});
  TsWorksheet& target = Target({{0, 0, 0, 0}}, 0, 0);
  FTarget.SetOptions(FTarget.Options() + TsWorkbookOptions{boAutoCalc});
  int sweeps = 0;
  // Counts the recalculations. Six cells are written with automatic calculation on, so one sweep
  // per cell would give 6 instead of 1.
  FTarget.OnCalcWorkbook = [&sweeps](TsWorkbook*) { ++sweeps; };
  FTarget.PasteFromClipboardStream(&FStream, sfExcel8, coCopyCell, {});
  EXPECT_EQ(target.GetCellCount(), 6u);
  EXPECT_EQ(sweeps, 1);
}

TEST_F(Clipboard, PasteOperationsCopyTheirPartOnly) {
  TsWorkbook source;
  TsWorksheet* s = source.AddWorksheet("Src");
  s->WriteNumber(0, 0, 8);
  s->SetSelection({{0, 0, 0, 0}});
  struct Case {
    TsCopyOperation Operation;
    bool Pasted;
  };
  for (const Case c :
       {Case{coNone, false}, Case{coCopyFormat, false}, Case{coCopyValue, true}, Case{coCopyCell, true}}) {
    FStream.Clear();
    source.CopyToClipboardStream(&FStream, sfExcel8, {});
    TsWorkbook target;
    TsWorksheet* t = target.AddWorksheet("Dst");
    t->SetSelection({{1, 1, 1, 1}});
    t->SelectCell(1, 1);
    target.PasteFromClipboardStream(&FStream, sfExcel8, c.Operation, {});
    const PCell cell = t->FindCell(1, 1);
    EXPECT_EQ(cell != nullptr && cell->ContentType == cctNumber && cell->NumberValue == 8, c.Pasted)
        << int(c.Operation);
  }
}

TEST_F(Clipboard, TilingAnEmptySourcePastesNothing) {
  FStream.WriteString("LINES-A\nsheet\tS\n");
  // The selection spans 1,000,001 rows and 101 columns, over a hundred million positions, so
  // walking through them all with nothing to paste would take very long.
  TsWorksheet& target = Target({{0, 0, 1000000, 100}}, 0, 0);
  FTarget.PasteFromClipboardStream(&FStream, sfExcel8, coCopyCell, {});
  EXPECT_EQ(target.GetCellCount(), 0u);
}

TEST_F(Clipboard, NothingHappensWithoutStreamOrActiveSheet) {
  TsWorkbook empty;
  empty.CopyToClipboardStream(&FStream, sfExcel8, {});
  EXPECT_EQ(FStream.Size(), 0);
  FStream.WriteString("junk");
  // There is no sheet, so the junk does not reach the reader. The last call of the test has both a
  // stream and an active sheet, gets that far and fails there.
  empty.PasteFromClipboardStream(&FStream, sfExcel8, coCopyCell, {});
  FTarget.AddWorksheet("Dst");
  FTarget.PasteFromClipboardStream(nullptr, sfExcel8, coCopyCell, {});
  EXPECT_THROW(FTarget.PasteFromClipboardStream(&FStream, sfExcel8, coCopyCell, {}), ERoDadovediradReader);
}

// A copy with blanks: A1 = 1, B1 bold without content, A2 = A1*2, C2 = "x"; B2, A3, B3, C1 and C3
// hold no cell.
void FillWithBlanks(TsWorksheet& ASheet) {
  ASheet.WriteNumber(0, 0, 1);
  // GetCell creates B1, so it exists as a cell with a format and no content, unlike the positions
  // that hold no cell.
  ASheet.WriteFontStyle(ASheet.GetCell(0, 1), TsFontStyles{fssBold});
  ASheet.WriteFormulaAt(1, 0, "A1*2");
  ASheet.WriteTextAt(1, 2, "x");
}

struct TTileCase {
  const char* Name;
  TsCellRange Copy;
  TsCellRange Target;  // holds the copy a whole number of times
};

// The targets take 4, 2, 4 and 2 copies in this order. The last source, A3:B3, holds no cells, so
// its paste can do nothing but clear.
const TTileCase kTileCases[] = {
    {"BlanksInside", {0, 0, 1, 1}, {3, 3, 6, 6}},
    {"ATrailingBlankRow", {0, 0, 2, 0}, {0, 4, 5, 4}},
    {"ALeadingBlankColumn", {1, 1, 1, 2}, {9, 4, 10, 7}},
    {"NothingButBlanks", {2, 0, 2, 1}, {9, 0, 9, 3}},
};

class TiledPaste : public ::testing::TestWithParam<TTileCase> {};

// Every copy of a tiled paste is what a paste at its first cell gives: the copy's cells, and its
// blanks cleared, in every copy alike.
TEST_P(TiledPaste, EveryCopyIsWhatASinglePasteGives) {
  const TTileCase& c = GetParam();
  TsWorkbook source;
  TsWorksheet* src = source.AddWorksheet("Src");
  FillWithBlanks(*src);
  src->SetSelection({c.Copy});
  src->SelectCell(c.Copy.Row1, c.Copy.Col1);
  const std::unique_ptr<TsWorkbook> clip = source.CopySelectionToWorkbook();
  const uint32_t rows = c.Copy.Row2 - c.Copy.Row1 + 1, cols = c.Copy.Col2 - c.Copy.Col1 + 1;
  for (const TsCopyOperation operation : {coCopyCell, coCopyValue, coCopyFormula, coCopyFormat}) {
    // What stood in the target before: "old" in italics at every position.
    const auto target = [&](TsWorkbook& ABook) {
      TsWorksheet* sheet = ABook.AddWorksheet("Dst");
      for (uint32_t r = c.Target.Row1; r <= c.Target.Row2; ++r)
        for (uint32_t col = c.Target.Col1; col <= c.Target.Col2; ++col) {
          sheet->WriteTextAt(r, col, "old");
          sheet->WriteFontStyle(sheet->FindCell(r, col), TsFontStyles{fssItalic});
        }
      return sheet;
    };
    TsWorkbook tiledBook, singleBook;
    TsWorksheet* tiled = target(tiledBook);
    // Selecting the whole target makes this a tiled paste; the loops below give the other book one
    // paste per copy, with the top left corner as its only selected cell.
    tiled->SetSelection({c.Target});
    tiledBook.PasteFromClipboardWorkbook(*clip, operation, {});
    TsWorksheet* single = target(singleBook);
    for (uint32_t r = c.Target.Row1; r <= c.Target.Row2; r += rows)
      for (uint32_t col = c.Target.Col1; col <= c.Target.Col2; col += cols) {
        single->SetSelection({{r, col, r, col}});
        single->SelectCell(r, col);
        singleBook.PasteFromClipboardWorkbook(*clip, operation, {});
      }
    EXPECT_EQ(testing::PrintSheet(*tiled), testing::PrintSheet(*single)) << int(operation);
    // Nothing of what stood there is left: the copy's blanks cleared it.
    for (const TCell* cell : tiled->Cells().GetEnumerator()) {
      // The two checks split by operation: the text must be gone after value and cell pastes, the
      // italics after format and cell pastes. coCopyFormula is left to the comparison above.
      if (operation == coCopyCell || operation == coCopyValue)
        EXPECT_NE(tiled->ReadAsText(cell), "old") << int(operation);
      const TsFont* font = tiledBook.GetFont(tiledBook.GetPointerToCellFormat(cell->FormatIndex)->FontIndex);
      if (operation == coCopyFormat || operation == coCopyCell)
        EXPECT_FALSE(font && font->Style.Contains(fssItalic))
            << int(operation) << " " << cell->Row << "," << cell->Col;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TiledPaste, ::testing::ValuesIn(kTileCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace
}  // namespace celvane
