/*
 * Checks how merged ranges on a worksheet behave when cells are merged, unmerged, deleted, erased
 * and selected. The fixture tests drive a fresh one-sheet workbook and read the result from two
 * sides, the merged flag on the cells and the ranges in the sheet's store, which have to agree.
 * Some also install event handlers to see which positions are reported. The last test works on a
 * bare TsMergedCells, fed with repeatable pseudo-random ranges, and probes it cell by cell against
 * a plain list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/roDadovedirad.h"

namespace celvane {
namespace {

class MergeFixture : public ::testing::Test {
 protected:
  MergeFixture() { sheet = book.AddWorksheet("Sheet1"); }

  // The positions flagged cfMerged, in store order.
  std::vector<std::string> Flagged() const {
    std::vector<std::string> out;
    for (const TCell* c : sheet->Cells().GetEnumerator())
      if (TsWorksheet::IsMerged(c)) out.push_back(sheet->CellAddress(c->Row, c->Col));
    return out;
  }
  std::vector<std::string> Ranges() const {
    std::vector<std::string> out;
    for (const TsCellRange* r : sheet->MergedCells().GetEnumerator())
      out.push_back(sheet->CellAddress(r->Row1, r->Col1) + ":" + sheet->CellAddress(r->Row2, r->Col2));
    return out;
  }

  TsWorkbook book;
  TsWorksheet* sheet;
};

TEST_F(MergeFixture, MergingFlagsEveryCellAndReMergingShrinks) {
  sheet->MergeCellsFromString("A1:C2");
  EXPECT_EQ(Flagged(), (std::vector<std::string>{"A1", "B1", "C1", "A2", "B2", "C2"}));
  EXPECT_EQ(Ranges(), (std::vector<std::string>{"A1:C2"}));
  EXPECT_NE(sheet->MergedCells().Find(0, 0), nullptr);
  // A1:B1 meets A1:C2, so the old range is dropped as a whole before the new one counts. Four of
  // the six cells lose their flag: C1, A2, B2 and C2.
  sheet->MergeCells(0, 0, 0, 1);
  EXPECT_EQ(Flagged(), (std::vector<std::string>{"A1", "B1"}));
  EXPECT_EQ(Ranges(), (std::vector<std::string>{"A1:B1"}));
  // The cells that left the range stay, unflagged.
  EXPECT_EQ(sheet->GetCellCount(), 6u);
}

TEST_F(MergeFixture, SingleCellsAndBadTextsMergeNothing) {
  int changes = 0;
  sheet->OnChangeCell = [&](TsWorksheet*, uint32_t, uint32_t) { ++changes; };
  // A range of one cell is no merge, and C3 must not even be created. Like the two unreadable
  // texts after it, the call has to end without a notification.
  sheet->MergeCells(2, 2, 2, 2);
  sheet->MergeCellsFromString("A1:");
  sheet->MergeCellsFromString("nonsense");
  EXPECT_EQ(sheet->MergedCells().Count(), 0);
  EXPECT_EQ(sheet->GetCellCount(), 0u);
  EXPECT_EQ(changes, 0);
}

TEST_F(MergeFixture, OverlappingRangesAreUnmergedFirst) {
  sheet->MergeCellsFromString("A1:B2");
  sheet->MergeCellsFromString("D1:E2");
  sheet->MergeCellsFromString("F5:G5");
  // B2:D3 shares B2 with A1:B2 and D2 with D1:E2, so both go; F5:G5 meets neither and stays. It is
  // listed second although it was merged earlier, because ranges come out by position and not in
  // order of merging.
  sheet->MergeCellsFromString("B2:D3");
  EXPECT_EQ(Ranges(), (std::vector<std::string>{"B2:D3", "F5:G5"}));
  EXPECT_EQ(Flagged(), (std::vector<std::string>{"B2", "C2", "D2", "B3", "C3", "D3", "F5", "G5"}));
  // Corners given the other way round merge the same rectangle.
  sheet->MergeCells(6, 3, 5, 2);
  EXPECT_EQ(Ranges(), (std::vector<std::string>{"B2:D3", "F5:G5", "C6:D7"}));
}

TEST_F(MergeFixture, BaseAndRangeQueries) {
  sheet->MergeCellsFromString("A1:C3");
  const PCell a1 = sheet->FindCell(0, 0);
  const PCell b2 = sheet->FindCell(1, 1);
  const PCell outside = sheet->GetCell(5, 5);
  EXPECT_EQ(sheet->FindMergeBase(b2), a1);
  EXPECT_TRUE(sheet->IsMergeBase(a1));
  EXPECT_FALSE(sheet->IsMergeBase(b2));
  EXPECT_FALSE(sheet->IsMergeBase(outside));
  EXPECT_EQ(sheet->FindMergeBase(outside), nullptr);
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(sheet->FindMergedRange(b2, r1, c1, r2, c2));
  EXPECT_EQ(std::vector<uint32_t>({r1, c1, r2, c2}), std::vector<uint32_t>({0, 0, 2, 2}));
  EXPECT_FALSE(sheet->FindMergedRange(outside, r1, c1, r2, c2));
  EXPECT_FALSE(sheet->FindMergedRange(nullptr, r1, c1, r2, c2));
  EXPECT_TRUE(sheet->InSameMergedRange(a1, b2));
  EXPECT_FALSE(sheet->InSameMergedRange(a1, outside));
}

TEST_F(MergeFixture, UnmergeClearsFlagsAndAlwaysNotifies) {
  sheet->MergeCellsFromString("B2:C3");
  std::vector<std::pair<uint32_t, uint32_t>> changes;
  // Installed after the merge, so the list holds the notifications of the unmerge calls alone. The
  // first finds no range at J10 and still reports it; the second removes B2:C3 and reports the C3
  // it was given, not the base.
  sheet->OnChangeCell = [&](TsWorksheet*, uint32_t r, uint32_t c) { changes.push_back({r, c}); };
  sheet->UnmergeCells(9, 9);
  EXPECT_EQ(sheet->MergedCells().Count(), 1);
  sheet->UnmergeCells(2, 2);
  EXPECT_EQ(sheet->MergedCells().Count(), 0);
  EXPECT_TRUE(Flagged().empty());
  EXPECT_EQ(changes, (decltype(changes){{9, 9}, {2, 2}}));
}

TEST_F(MergeFixture, DeletingMergedCells) {
  sheet->MergeCellsFromString("A1:B2");
  // A cell of the range that is not the base is erased, keeps its record and the range.
  PCell b2 = sheet->FindCell(1, 1);
  b2->ContentType = cctNumber;
  sheet->DeleteCell(b2);
  EXPECT_EQ(sheet->FindCell(1, 1), b2);
  EXPECT_EQ(b2->ContentType, cctEmpty);
  EXPECT_TRUE(TsWorksheet::IsMerged(b2));
  EXPECT_EQ(sheet->MergedCells().Count(), 1);
  // The base loses the range and keeps its record.
  PCell a1 = sheet->FindCell(0, 0);
  sheet->DeleteCell(a1);
  EXPECT_EQ(sheet->FindCell(0, 0), a1);
  EXPECT_EQ(sheet->MergedCells().Count(), 0);
  EXPECT_TRUE(Flagged().empty());
}

TEST_F(MergeFixture, DeleteSelectionReachesTheBaseFirst) {
  sheet->MergeCellsFromString("B2:C3");
  sheet->GetCell(0, 0);
  sheet->SetSelection({{0, 0, 3, 3}});
  // Five cells exist in A1:D4: A1 and the four of B2:C3. Deleting a cell of a live merge that is
  // not its base only erases it, so B3, C2 and C3 vanish only if the base was deleted before them.
  // With the base last, four records would be left instead of one.
  sheet->DeleteSelection();
  EXPECT_EQ(sheet->GetSelectionCount(), 0);
  EXPECT_EQ(sheet->MergedCells().Count(), 0);
  // Only the former base is left, erased.
  ASSERT_EQ(sheet->GetCellCount(), 1u);
  EXPECT_NE(sheet->FindCell(1, 1), nullptr);
}

TEST_F(MergeFixture, EraseSelectionKeepsRecordsAndOptionallyFormats) {
  PCell a = sheet->GetCell(0, 0);
  a->ContentType = cctNumber;
  a->FormatIndex = 3;
  PCell b = sheet->GetCell(0, 1);
  b->ContentType = cctNumber;
  b->FormatIndex = 3;
  sheet->SetSelection({{0, 0, 0, 0}});
  sheet->EraseSelection(true);
  EXPECT_EQ(a->ContentType, cctEmpty);
  EXPECT_EQ(a->FormatIndex, 3);
  sheet->SetSelection({{0, 1, 0, 1}});
  sheet->EraseSelection(false);
  EXPECT_EQ(b->FormatIndex, 0);
  EXPECT_EQ(sheet->GetCellCount(), 2u);
}

TEST_F(MergeFixture, SelectingAMergedCellActivatesItsBase) {
  sheet->MergeCellsFromString("A1:C3");
  std::vector<std::pair<uint32_t, uint32_t>> selected;
  sheet->OnSelectCell = [&](TsWorksheet*, uint32_t r, uint32_t c) { selected.push_back({r, c}); };
  sheet->SelectCell(1, 1);
  EXPECT_EQ(sheet->ActiveCellRow(), 0u);
  EXPECT_EQ(sheet->ActiveCellCol(), 0u);
  sheet->SelectCell(4, 2);
  EXPECT_EQ(sheet->ActiveCellRow(), 4u);
  // With notifications off the active cell still moves to F6, but the handler is not called, so
  // the list ends with the two earlier selections.
  book.DisableNotifications();
  sheet->SelectCell(5, 5);
  book.EnableNotifications();
  EXPECT_EQ(selected, (decltype(selected){{0, 0}, {4, 2}}));
  EXPECT_EQ(sheet->ActiveCellRow(), 5u);
}

TEST_F(MergeFixture, SelectionAsTextAndIndexOfTheActiveCell) {
  TFormatSettings fs = DefaultFormatSettings();
  fs.ListSeparator = ';';
  TDefaultFormatSettingsScope scope(fs);
  sheet->SetSelection({{0, 0, 1, 1}, {3, 3, 3, 3}});
  EXPECT_EQ(sheet->GetSelectionAsString(), "A1:B2;D4");
  EXPECT_EQ(sheet->GetSelectionCount(), 2);
  sheet->SelectCell(3, 3);
  EXPECT_EQ(sheet->GetSelectionRangeIndexOfActiveCell(), 1);
  sheet->SelectCell(9, 9);
  EXPECT_EQ(sheet->GetSelectionRangeIndexOfActiveCell(), -1);
  TsCellRangeArray copy = sheet->GetSelection();
  copy.clear();
  EXPECT_EQ(sheet->GetSelectionCount(), 2);
  sheet->ClearSelection();
  EXPECT_EQ(sheet->GetSelectionAsString(), "");
  EXPECT_EQ(sheet->ActiveCellRow(), 9u);
}

TEST_F(MergeFixture, WholeRowMergeCreatesOnlyItsBase) {
  sheet->WriteNumber(0, 5, 1);
  sheet->WriteNumber(1, 5, 2);
  // Merging a small range creates all its cells, but this one of 16384 columns creates just A1 and
  // flags F1, which was already there. With F2 that makes three records.
  sheet->MergeCells(0, 0, 0, 16383);
  EXPECT_EQ(Flagged(), (std::vector<std::string>{"A1", "F1"}));
  EXPECT_EQ(sheet->GetCellCount(), 3u);
  EXPECT_EQ(sheet->FindMergeBase(sheet->FindCell(0, 5)), sheet->FindCell(0, 0));

  // A cell created later inside the range belongs to it; one outside does not.
  PCell later = sheet->GetCell(0, 9000);
  EXPECT_TRUE(TsWorksheet::IsMerged(later));
  EXPECT_EQ(sheet->FindMergeBase(later), sheet->FindCell(0, 0));
  EXPECT_FALSE(TsWorksheet::IsMerged(sheet->GetCell(1, 9000)));
  sheet->SelectCell(0, 9000);
  EXPECT_EQ(sheet->ActiveCellCol(), 0u);
  // No cell exists at this position, so the base must be found from the range itself and not from
  // a cell's flag, and selecting must not create the cell either.
  sheet->SelectCell(0, 16000);
  EXPECT_EQ(sheet->ActiveCellCol(), 0u);
  EXPECT_EQ(sheet->FindCell(0, 16000), nullptr);

  // Shrinking to a small range creates its cells and unflags the rest.
  sheet->MergeCells(0, 0, 0, 2);
  EXPECT_EQ(Flagged(), (std::vector<std::string>{"A1", "B1", "C1"}));
  sheet->UnmergeCells(0, 1);
  EXPECT_TRUE(Flagged().empty());
  EXPECT_FALSE(TsWorksheet::IsMerged(sheet->GetCell(0, 12000)));
}

// Merges of every shape (short, taller than a search window of rows, wide,
// whole columns), overlapping ones among them, checked against a plain list
// that applies the same rule: a new range replaces every range it meets.
TEST(MergedCellsIndex, AgreesWithAPlainListOfRanges) {
  TsMergedCells store;
  std::vector<TsCellRange> plain;
  auto meets = [](const TsCellRange& a, const TsCellRange& b) {
    return a.Row1 <= b.Row2 && b.Row1 <= a.Row2 && a.Col1 <= b.Col2 && b.Col1 <= a.Col2;
  };
  // Ranges that meet the new one are removed before it is added, on both sides. The ranges in
  // plain thus never overlap, and a cell has at most one range there.
  auto merge = [&](TsCellRange r) {
    for (const TsCellRange* o : store.FindOverlapping(r)) store.DeleteRange(o->Row1, o->Col1);
    std::erase_if(plain, [&](const TsCellRange& o) { return meets(o, r); });
    store.AddRange(r.Row1, r.Col1, r.Row2, r.Col2);
    plain.push_back(r);
  };
  auto check = [&](const char* AStep) {
    SCOPED_TRACE(AStep);
    ASSERT_EQ(store.Count(), static_cast<int32_t>(plain.size()));
    // Random ranges start at row 279 and column 37 at most, so each has its first cell in this
    // window even when it reaches beyond row 299.
    for (uint32_t row = 0; row < 300; ++row)
      for (uint32_t col = 0; col < 40; ++col) {
        const TsCellRange* want = nullptr;
        for (const TsCellRange& r : plain)
          if (meets(r, TsCellRange{row, col, row, col})) want = &r;
        const TsCellRange* got = store.FindRangeWithCell(row, col);
        ASSERT_EQ(got != nullptr, want != nullptr) << row << "," << col;
        if (got) {
          // First columns stay below 100, so this number is unique to a top-left corner: row 12,
          // column 7 gives 1207.
          EXPECT_EQ(got->Row1 * 100 + got->Col1, want->Row1 * 100 + want->Col1) << row << "," << col;
        }
      }
  };
  uint32_t seed = 12345;
  auto next = [&](uint32_t AMod) {
    // The fixed seed repeats the same ranges on each run, and unsigned arithmetic wraps by
    // definition.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % AMod;
  };
  for (int i = 0; i < 400; ++i) {
    const uint32_t row = next(280), col = next(38);
    const uint32_t kind = next(10);
    // height and width count the rows and columns added to the first, so 0 and 0 is a single cell
    // and is skipped. Kind 0 gives 65 to 214 rows, kind 1 gives 2 to 41, kind 2 gives 6 to 25
    // columns; otherwise an extent is 1 to 3.
    const uint32_t height = kind == 0 ? 64 + next(150) : kind == 1 ? 1 + next(40) : next(3);
    const uint32_t width = kind == 2 ? 5 + next(20) : next(3);
    if (height == 0 && width == 0) continue;
    merge({row, col, row + height, col + width});
  }
  check("random");
  merge({0, 7, 1048575, 7});
  // The row meets the column added just before at row 150, column 7, and so replaces it. The check
  // then expects column 7 to be free in all other rows.
  merge({150, 0, 150, 16383});
  check("whole column and whole row");
  // Deletions through the store's own interface, which the column index
  // does not follow one by one (its entries must not outlive their ranges).
  std::vector<TsCellRange> kept;
  for (size_t i = 0; i < plain.size(); ++i)
    if (i % 3 == 0)
      store.Delete(plain[i].Row1, plain[i].Col1);
    else
      kept.push_back(plain[i]);
  plain = kept;
  check("after deletions");
}

}  // namespace
}  // namespace celvane
