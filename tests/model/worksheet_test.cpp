/*
 * Exercises one worksheet: its defaults, the extent of its cells, the texts and numbers read from
 * cells, effective formats, deletion, and change events. SheetFixture supplies a workbook with
 * fixed format settings and one sheet, and SheetEvents adds a handler that logs changed cells, so
 * tests can check both the effect and the number of reports. Positions are zero-based with the row
 * first. Several tests fill cell records and their flags directly instead of using the write
 * calls, so a cell's content, its flags and the sheet's lists of links, comments and formulas must
 * be set consistently by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/roDadovedirad.h"
#include "tests/support/CellValues.h"

namespace celvane {
namespace {

class SheetFixture : public ::testing::Test {
 protected:
  SheetFixture() {
    TFormatSettings& fs = book.FormatSettings();
    // Fixes the texts the tests expect. A date with a time uses the two short formats (45000.5
    // gives 2023-03-15 12:00), while a time alone uses the long one (0.5 gives 12:00:00). In these
    // patterns nn means minutes and mm months.
    fs.ShortDateFormat = "yyyy-mm-dd";
    fs.ShortTimeFormat = "hh:nn";
    fs.LongTimeFormat = "hh:nn:ss";
    fs.DecimalSeparator = '.';
    sheet = book.AddWorksheet("Sheet1");
  }

  PCell Number(uint32_t ARow, uint32_t ACol, double AValue) {
    return testing::PutNumber(sheet, ARow, ACol, AValue);
  }
  PCell Text(uint32_t ARow, uint32_t ACol, const std::string& AText) {
    return testing::PutText(sheet, ARow, ACol, AText);
  }

  TsWorkbook book;
  // Belongs to book and is valid only as long as book lives, so the fixture does not free it.
  TsWorksheet* sheet;
};

TEST(WorksheetDefaults, NewSheet) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Data");
  EXPECT_EQ(sheet->Options().ToOrdinal(), 67u);
  EXPECT_EQ(sheet->Protection().ToOrdinal(), 2047u);
  EXPECT_EQ(sheet->ZoomFactor(), 1.0);
  EXPECT_EQ(sheet->TabColor(), scNotDefined);
  // The default column is one inch wide, which is 25.4 mm or 72 points. The default row is 15
  // points high, about 5.29 mm.
  EXPECT_NEAR(sheet->ReadDefaultColWidth(suMillimeters), 25.4, 1e-5);
  EXPECT_NEAR(sheet->ReadDefaultRowHeight(suMillimeters), 15 * 25.4 / 72, 1e-5);
  EXPECT_NEAR(sheet->ReadDefaultColWidth(suPoints), 72, 1e-4);
  EXPECT_EQ(sheet->GetCellCount(), 0u);
  // An empty sheet reports last row 0, the same as a sheet with cells in row 0 alone, so only the
  // cell count tells them apart. The first column, by contrast, has a marker for none.
  EXPECT_EQ(sheet->GetLastOccupiedRowIndex(), 0u);
  EXPECT_EQ(sheet->GetFirstColIndex(), NoRowCol);
  // The workbook puts a sheet's active cell at A1; a bare sheet has none.
  EXPECT_EQ(sheet->ActiveCellRow(), 0u);
  EXPECT_EQ(sheet->ActiveCellCol(), 0u);
  TsWorksheet bare;
  EXPECT_EQ(bare.ActiveCellRow(), NoRowCol);
  EXPECT_EQ(bare.ActiveCellCol(), NoRowCol);
  EXPECT_EQ(sheet->PageLayout().Worksheet(), sheet);
}

TEST_F(SheetFixture, AddCellTakesTheRowFormatElseTheColumnFormat) {
  sheet->WriteRowFormatIndex(1, 3);
  sheet->WriteColFormatIndex(2, 5);
  // Row format 3 and column format 5 both apply here, and the row wins. At (4, 2) just the column
  // has a format, and at (4, 3) neither does, which gives 0.
  EXPECT_EQ(sheet->AddCell(1, 2)->FormatIndex, 3);
  EXPECT_EQ(sheet->AddCell(4, 2)->FormatIndex, 5);
  EXPECT_EQ(sheet->AddCell(4, 3)->FormatIndex, 0);
  PCell cell = sheet->FindCell(4, 2);
  // GetCell returns the existing record and does not add a second one for the position.
  EXPECT_EQ(sheet->GetCell(4, 2), cell);
  // A cell added with its format takes that one, and joins the extent and a
  // merged range too large to hold a cell per position, as any other.
  sheet->MergeCells(10, 0, 100000, 9);
  cell = sheet->AddCellWithFormat(100000, 2, 4);
  EXPECT_EQ(cell->FormatIndex, 4);
  EXPECT_EQ(sheet->FindCell(100000, 2), cell);
  EXPECT_TRUE(TsWorksheet::IsMerged(cell));
  EXPECT_EQ(sheet->GetLastRowIndex(), 100000u);
}

TEST_F(SheetFixture, ExtentCachesFollowCellsAndRecords) {
  // The smallest row and the smallest column come from different cells, so the two have to be
  // tracked independently.
  sheet->AddCell(5, 3);
  sheet->AddCell(2, 7);
  EXPECT_EQ(sheet->GetFirstRowIndex(), 2u);
  EXPECT_EQ(sheet->GetFirstColIndex(), 3u);
  EXPECT_EQ(sheet->GetLastRowIndex(), 5u);
  EXPECT_EQ(sheet->GetLastColIndex(), 7u);
  // Row and column records widen the general extent, but the occupied getters below count cells
  // alone.
  sheet->AddRow(10);
  sheet->AddCol(1);
  EXPECT_EQ(sheet->GetLastRowIndex(), 10u);
  EXPECT_EQ(sheet->GetFirstColIndex(), 1u);
  EXPECT_EQ(sheet->GetLastOccupiedRowIndex(), 5u);
  EXPECT_EQ(sheet->GetLastOccupiedColIndex(), 7u);
  // Deleting keeps the caches until they are recomputed.
  sheet->RemoveAndFreeCell(2, 7);
  sheet->RemoveRow(10);
  EXPECT_EQ(sheet->GetLastColIndex(), 7u);
  EXPECT_EQ(sheet->GetLastRowIndex(), 10u);
  sheet->UpdateCaches();
  // The record of column 1 is still there, but it lies left of the remaining cell at column 3 and
  // so does not affect the last column.
  EXPECT_EQ(sheet->GetLastColIndex(), 3u);
  EXPECT_EQ(sheet->GetLastRowIndex(), 5u);
  // True makes the getter look again instead of using the cached value. The cell at row 5 is the
  // only one left.
  EXPECT_EQ(sheet->GetFirstRowIndex(true), 5u);
}

// Layouts that put the outermost columns where the store's runs of keys start,
// end or cross a row: wide rows fill runs of their own, narrow ones share runs.
TEST(WorksheetExtent, ColumnEndsAreFoundWhereverTheyLieInTheStore) {
  struct TLayout {
    const char* Name;
    std::vector<std::pair<uint32_t, uint32_t>> Cells;
  };
  std::vector<TLayout> layouts;
  TLayout wide{"wide rows", {}};
  // Three rows of 291 cells each. The outermost columns, 5 and 400, are then put into the middle
  // row, so looking at the first and last row alone would miss them.
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t c = 10; c <= 300; ++c) wide.Cells.push_back({r, c});
  wide.Cells.push_back({1, 5});
  wide.Cells.push_back({1, 400});
  layouts.push_back(wide);
  TLayout narrow{"narrow rows", {}};
  // Columns alternate between 3 and 4. The smallest column, 1, is in row 77 and the largest, 12,
  // in row 150, so the two ends lie far apart in the store.
  for (uint32_t r = 0; r < 200; ++r) narrow.Cells.push_back({r, 3 + r % 2});
  narrow.Cells.push_back({77, 1});
  narrow.Cells.push_back({77, 9});
  narrow.Cells.push_back({150, 12});
  layouts.push_back(narrow);
  // Written backwards, so the runs are split halves rather than packed ones.
  TLayout backwards{"backwards", {}};
  // The decrement inside the condition lets the unsigned counter run from 299 down to 0 without
  // wrapping. Rows with r % 7 == 3 use column 2, such as row 297; the others use columns 6 to 10.
  for (uint32_t r = 300; r-- > 0;) backwards.Cells.push_back({r, r % 7 == 3 ? 2u : 6u + r % 5});
  layouts.push_back(backwards);
  layouts.push_back({"one cell", {{4, 8}}});
  // NoRowCol is also the marker for none. A search that takes it for nothing found would miss this
  // cell.
  layouts.push_back({"last possible column", {{2, 5}, {2, NoRowCol}}});

  for (const TLayout& layout : layouts) {
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("S");
    // The expected ends are computed directly from the list of cells, independently of the store.
    // The start values are those any real column replaces or equals.
    uint32_t first = NoRowCol, last = 0;
    for (const auto& [row, col] : layout.Cells) {
      sheet->GetCell(row, col);
      first = std::min(first, col);
      last = std::max(last, col);
    }
    EXPECT_EQ(sheet->GetFirstColIndex(true), first) << layout.Name;
    EXPECT_EQ(sheet->GetLastOccupiedColIndex(), last) << layout.Name;
    EXPECT_EQ(sheet->GetLastColIndex(true), last) << layout.Name;
    // A column record outside the cells widens the ends; UpdateCaches agrees with the forced getters.
    sheet->AddCol(0);
    sheet->UpdateCaches();
    EXPECT_EQ(sheet->GetFirstColIndex(), 0u) << layout.Name;
    EXPECT_EQ(sheet->GetLastColIndex(), last) << layout.Name;
  }
}

TEST_F(SheetFixture, UsedRangeWithForceGivesTheCornerCellsOfTheStoreOrder) {
  sheet->AddCell(0, 5);
  sheet->AddCell(3, 1);
  uint32_t r1, c1, r2, c2;
  // With force the corners are the first and last cell in row order, here (0, 5) and (3, 1). The
  // first column can then exceed the last, so a loop from c1 to c2 would visit nothing. The call
  // without force gives the enclosing rectangle.
  sheet->GetUsedRange(r1, c1, r2, c2, true);
  EXPECT_EQ(std::vector<uint32_t>({r1, c1, r2, c2}), std::vector<uint32_t>({0, 5, 3, 1}));
  sheet->GetUsedRange(r1, c1, r2, c2);
  EXPECT_EQ(std::vector<uint32_t>({r1, c1, r2, c2}), std::vector<uint32_t>({0, 1, 3, 5}));
}

TEST_F(SheetFixture, DisplayTextByContent) {
  struct Case {
    TCellContentType type;
    double value;
    std::string text;
    std::string expected;
  };
  // A whole date shows no time, a value below 1 shows no date, and a date that is not a number
  // shows nothing.
  const Case cases[] = {
      {cctNumber, 1.5, "", "1.5"},
      {cctDateTime, 45000, "", "2023-03-15"},
      {cctDateTime, 45000.5, "", "2023-03-15 12:00"},
      {cctDateTime, 0.5, "", "12:00:00"},
      {cctDateTime, NAN, "", ""},
      {cctBool, 1, "", "TRUE"},
      {cctBool, 0, "", "FALSE"},
      {cctUTF8String, 0, "abc", "abc"},
      {cctEmpty, 0, "", ""},
  };
  uint32_t row = 0;
  for (const Case& c : cases) {
    PCell cell = sheet->GetCell(row++, 0);
    // Writing the record directly attaches no format, so the text follows from the content type
    // alone. Numbers and dates both go through SetNumber, and only the type makes 45000 a date.
    cell->ContentType = c.type;
    if (c.type == cctUTF8String)
      cell->SetText(c.text);
    else if (c.type == cctBool)
      cell->SetBool(c.value != 0);
    else
      cell->SetNumber(c.value);
    EXPECT_EQ(sheet->ReadAsText(cell), c.expected) << "row " << row - 1;
  }
  PCell err = sheet->GetCell(row, 0);
  err->ContentType = cctError;
  err->SetError(errDivideByZero);
  EXPECT_EQ(sheet->ReadAsTextAt(row, 0), "#DIV/0!");
  // Neither a null cell nor a position without a cell is an error; both read as empty text.
  EXPECT_EQ(sheet->ReadAsText(nullptr), "");
  EXPECT_EQ(sheet->ReadAsTextAt(99, 99), "");
}

TEST_F(SheetFixture, DisplayTextOfAnEmptyLinkedCellIsTheTarget) {
  PCell cell = sheet->GetCell(0, 0);
  sheet->Hyperlinks().AddHyperlink(0, 0, "https://example.org", "tip");
  // The link list and the flag on the cell are separate, so a link entered through the list needs
  // its flag set here.
  cell->Flags.Include(cfHyperlink);
  EXPECT_EQ(sheet->ReadAsText(cell), "https://example.org");
  // Text of its own takes precedence over the link target.
  Text(0, 0, "Click");
  EXPECT_EQ(sheet->ReadAsText(cell), "Click");
}

TEST_F(SheetFixture, DisplayTextUsesTheNumberFormat) {
  TsCellFormat fmt;
  fmt.NumberFormatIndex = book.AddNumberFormat("0.00");
  // The index counts only when this flag marks the number format as used.
  fmt.UsedFormattingFields.Include(uffNumberFormat);
  PCell cell = Number(0, 0, 3.14159);
  cell->FormatIndex = book.AddCellFormat(fmt);
  EXPECT_EQ(sheet->ReadAsText(cell), "3.14");
  // The count comes from the format, not from the five decimals of the value. Text gives 0 even
  // when it looks like a number.
  EXPECT_EQ(sheet->GetDisplayedDecimals(cell), 2);
  EXPECT_EQ(sheet->GetDisplayedDecimals(Number(1, 0, 42)), 0);
  EXPECT_EQ(sheet->GetDisplayedDecimals(Text(2, 0, "1.234")), 0);
}

// General alone shows the number text; a second section for negatives shows
// their absolute value; a number that is not one falls back to the link.
TEST_F(SheetFixture, DisplayTextOfNumbersUnderGeneralFormats) {
  struct Case {
    const char* format;
    double value;
    const char* expected;
  };
  // In binary 0.1 + 0.2 is slightly above 0.3, so the number text has to round to fewer digits.
  // Negative zero must lose its sign.
  const Case cases[] = {
      {nullptr, 1e21, "1E21"}, {nullptr, 0.1 + 0.2, "0.3"},  {"General", -12345.6789, "-12345.6789"},
      {"General", -0.0, "0"},  {"General;General", -3, "3"}, {"General;General", 2.5, "2.5"},
  };
  uint32_t row = 0;
  for (const Case& c : cases) {
    PCell cell = Number(row++, 0, c.value);
    if (c.format) {
      TsCellFormat fmt;
      fmt.NumberFormatIndex = book.AddNumberFormat(c.format);
      fmt.UsedFormattingFields.Include(uffNumberFormat);
      cell->FormatIndex = book.AddCellFormat(fmt);
    }
    EXPECT_EQ(sheet->ReadAsText(cell), c.expected) << c.value;
  }
  PCell nan = Number(row, 0, NAN);
  sheet->Hyperlinks().AddHyperlink(row, 0, "https://example.org", "tip");
  nan->Flags.Include(cfHyperlink);
  EXPECT_EQ(sheet->ReadAsText(nan), "https://example.org");
}

TEST_F(SheetFixture, NumbersReadFromEveryContent) {
  // Text is parsed with surrounding blanks ignored. Text that is no number gives NaN, and so does
  // a missing cell.
  EXPECT_TRUE(std::isnan(sheet->ReadAsNumber(Text(0, 0, "abc"))));
  EXPECT_EQ(sheet->ReadAsNumber(Text(1, 0, " 12.5 ")), 12.5);
  PCell b = sheet->GetCell(2, 0);
  b->ContentType = cctBool;
  b->SetBool(true);
  EXPECT_EQ(sheet->ReadAsNumber(b), 1.0);
  EXPECT_TRUE(std::isnan(sheet->ReadAsNumberAt(3, 0)));
  double v = 0;
  EXPECT_TRUE(sheet->ReadNumericValue(b, v));
  EXPECT_EQ(v, 1.0);
  // On failure the output is overwritten with NaN, so the 1.0 from the previous call does not
  // linger in v.
  EXPECT_FALSE(sheet->ReadNumericValue(sheet->GetCell(4, 0), v));
  EXPECT_TRUE(std::isnan(v));
  EXPECT_FALSE(sheet->ReadNumericValue(nullptr, v));
}

TEST_F(SheetFixture, EffectiveFormatFallsBackToRowThenColumn) {
  TsCellFormat bold;
  bold.FontIndex = 2;
  bold.UsedFormattingFields.Include(uffFont);
  const int32_t fmt = book.AddCellFormat(bold);
  sheet->WriteColFormatIndex(4, fmt);
  EXPECT_EQ(sheet->GetEffectiveCellFormatIndex(sheet->GetCell(0, 3)), 0);
  // A cell of the formatted column whose own format was reset shows the column's...
  PCell cell = sheet->GetCell(0, 4);
  // On creation the cell took the format of column 4, so it has to be reset by hand to reach the
  // case of an own format 0.
  cell->FormatIndex = 0;
  EXPECT_EQ(sheet->GetEffectiveCellFormatIndex(cell), fmt);
  // ...but its format pointer is its own, and a missing cell takes the column's.
  EXPECT_EQ(sheet->GetPointerToEffectiveCellFormat(0, 4), book.GetPointerToCellFormat(0));
  EXPECT_EQ(sheet->GetPointerToEffectiveCellFormat(7, 4), book.GetPointerToCellFormat(fmt));
  EXPECT_EQ(sheet->GetEffectiveCellFormatIndex(nullptr), 0);
  // This cell is new and took the column's format when it was added, which leads to the bold font.
  EXPECT_EQ(sheet->ReadCellFont(sheet->GetCell(1, 4)), book.GetFont(2));
}

TEST_F(SheetFixture, FindNextCellInRowAndColumn) {
  sheet->AddCell(1, 1);
  sheet->AddCell(1, 6);
  sheet->AddCell(4, 1);
  // In row order this cell lies between those of column 1 in rows 1 and 4, so the search down a
  // column must skip it. It also follows (1, 6), where the search along row 1 must stop instead of
  // running on.
  sheet->AddCell(2, 3);
  EXPECT_EQ(sheet->FindNextCellInRow(1, 1)->Col, 6u);
  EXPECT_EQ(sheet->FindNextCellInRow(1, 6), nullptr);
  EXPECT_EQ(sheet->FindNextCellInCol(1, 1)->Row, 4u);
  EXPECT_EQ(sheet->FindNextCellInCol(4, 1), nullptr);
  EXPECT_EQ(sheet->FindNextCellInRow(3, 0), nullptr);
}

// Logs the reported cell changes of the sheet, so a test can check how often and in which order
// cells were reported.
class SheetEvents : public SheetFixture {
 protected:
  SheetEvents() {
    sheet->OnChangeCell = [this](TsWorksheet*, uint32_t r, uint32_t c) { changes.push_back({r, c}); };
  }
  // Holds (row, column) pairs in the order of the reports; a cell reported twice appears twice.
  std::vector<std::pair<uint32_t, uint32_t>> changes;
};

TEST_F(SheetEvents, DeleteCellRemovesTheRecordAndWhatBelongsToIt) {
  // The Number helper reports no change, so the single entry expected below comes from DeleteCell.
  PCell cell = Number(2, 3, 1);
  sheet->Comments().AddComment(2, 3, "note");
  sheet->Hyperlinks().AddHyperlink(2, 3, "x", "");
  sheet->Formulas().AddFormula(2, 3, "A1");
  cell->Flags = TsCellFlags{cfHasComment, cfHyperlink, cfHasFormula};
  // This removes the record, so cell must not be used afterwards; the test looks the position up
  // again instead.
  sheet->DeleteCell(cell);
  EXPECT_EQ(sheet->FindCell(2, 3), nullptr);
  EXPECT_EQ(sheet->Comments().Count(), 0);
  EXPECT_EQ(sheet->Hyperlinks().Count(), 0);
  EXPECT_EQ(sheet->Formulas().Count(), 0);
  EXPECT_EQ(changes, (decltype(changes){{2, 3}}));
  sheet->DeleteCell(nullptr);
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SheetEvents, FormulaLockKeepsTheFormulaEntry) {
  PCell cell = Number(0, 0, 1);
  sheet->Formulas().AddFormula(0, 0, "B1");
  cell->Flags.Include(cfHasFormula);
  try {
    // Needs a name: an unnamed lock would be released at the end of this statement and
    // DeleteFormula would run unlocked.
    const TsFormulaLockScope lock(&book);
    sheet->DeleteFormula(cell);
    EXPECT_TRUE(cell->Flags.Contains(cfHasFormula));
    // Leaves the block by an exception to check that the lock is released during unwinding as
    // well.
    throw std::runtime_error("leaving the scope");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(book.FormulaLock(), 0);
  { const TsFormulaLockScope none(nullptr); }
  // With the lock gone, the same call removes both the flag and the entry. The last calculated
  // value stays in the cell as a plain number.
  sheet->DeleteFormula(cell);
  EXPECT_FALSE(cell->Flags.Contains(cfHasFormula));
  EXPECT_EQ(sheet->Formulas().Count(), 0);
  EXPECT_EQ(cell->NumberValue, 1.0);
}

TEST_F(SheetEvents, EraseCellKeepsTheRecord) {
  PCell cell = Number(1, 1, 5);
  cell->FormatIndex = 7;
  // True keeps the format and false resets it to 0. In both cases the record and its position
  // remain, so the pointer stays usable, and both calls are reported.
  sheet->EraseCell(cell, true);
  EXPECT_EQ(cell->ContentType, cctEmpty);
  EXPECT_EQ(cell->FormatIndex, 7);
  sheet->EraseCell(cell, false);
  EXPECT_EQ(sheet->FindCell(1, 1), cell);
  EXPECT_EQ(cell->FormatIndex, 0);
  EXPECT_EQ(cell->Row, 1u);
  EXPECT_EQ(cell->Col, 1u);
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(SheetEvents, ChangedCellIsSilentWhileReadingOrLocked) {
  int recalcs = 0;
  book.OnCalcWorkbook = [&](TsWorkbook*) { ++recalcs; };
  book.SetOptions(book.Options() + boAutoCalc);
  sheet->ChangedCell(0, 0);
  EXPECT_EQ(recalcs, 1);
  EXPECT_EQ(changes.size(), 1u);

  // Reading suppresses both the recalculation and the report.
  book.SetIOState(iosReading);
  sheet->ChangedCell(0, 1);
  book.SetIOState(iosIdle);
  EXPECT_EQ(recalcs, 1);
  EXPECT_EQ(changes.size(), 1u);

  // The lock suppresses the report alone; the recalculation still runs and brings the count to 2.
  book.DisableNotifications();
  sheet->ChangedCell(0, 2);
  book.EnableNotifications();
  EXPECT_EQ(recalcs, 2);
  EXPECT_EQ(changes.size(), 1u);

  // A write made while the workbook recalculates starts no nested sweep.
  book.OnCalcWorkbook = [&](TsWorkbook*) {
    ++recalcs;
    sheet->ChangedCell(5, 5);
  };
  sheet->ChangedCell(0, 3);
  EXPECT_EQ(recalcs, 3);
  // The nested call did not raise the count beyond 3. The outer cell is the last one reported, so
  // its report follows the calculation.
  EXPECT_EQ(changes.back(), std::make_pair(0u, 3u));
}

TEST_F(SheetEvents, SheetPropertiesReportTheirChanges) {
  std::vector<TsWorksheet*> changed;
  book.OnChangeWorksheet = [&](TsWorkbook*, TsWorksheet* s) { changed.push_back(s); };
  int zooms = 0;
  sheet->OnZoom = [&](TsWorksheet*) { ++zooms; };
  // Setting a property to its present value reports nothing. This holds for the zoom of 1.0, the
  // undefined tab color and the second bdRTL below.
  sheet->SetZoomFactor(1.0);
  sheet->SetZoomFactor(1.5);
  EXPECT_EQ(zooms, 1);
  sheet->SetTabColor(scNotDefined);
  sheet->SetTabColor(0x00FF00);
  sheet->SetBiDiMode(bdRTL);
  sheet->SetBiDiMode(bdRTL);
  sheet->Protect(true);
  EXPECT_TRUE(sheet->IsProtected());
  // Tab color, direction and protection give one report each. The zoom has its own event and does
  // not count here.
  EXPECT_EQ(changed.size(), 3u);
  // While reading, the property still changes, but the report is dropped.
  book.SetIOState(iosReading);
  sheet->Protect(false);
  book.SetIOState(iosIdle);
  EXPECT_EQ(changed.size(), 3u);
  EXPECT_FALSE(sheet->IsProtected());
  EXPECT_EQ(sheet->GetIndex(), 0);
  // Columns 0 to 25 are A to Z, so 26 is AA and 27 is AB. Row 2 is shown as 3.
  EXPECT_EQ(sheet->CellAddress(2, 27), "AB3");
}

TEST_F(SheetEvents, FontRowAndColumnEventsFollowTheSameRules) {
  int fonts = 0, rows = 0, cols = 0;
  sheet->OnChangeFont = [&](TsWorksheet*, uint32_t, uint32_t) { ++fonts; };
  sheet->OnChangeRow = [&](TsWorksheet*, uint32_t) { ++rows; };
  sheet->OnChangeCol = [&](TsWorksheet*, uint32_t) { ++cols; };
  sheet->ChangedFont(0, 0);
  sheet->ChangedRow(0);
  sheet->ChangedCol(0);
  book.DisableNotifications();
  // The lock silences all three events, and reading silences the font event below, so each counter
  // keeps just its first call.
  sheet->ChangedFont(0, 0);
  sheet->ChangedRow(0);
  sheet->ChangedCol(0);
  book.EnableNotifications();
  book.SetIOState(iosReading);
  sheet->ChangedFont(0, 0);
  book.SetIOState(iosIdle);
  EXPECT_EQ(fonts, 1);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(cols, 1);
}

}  // namespace
}  // namespace celvane
