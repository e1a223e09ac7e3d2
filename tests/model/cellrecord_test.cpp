#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/roDadovedirad.h"

namespace celvane {
namespace {

TEST(CellFlags, ByteMaskKeepsTheHighestBitAndClearsOnlyItsMember) {
  enum Eight : uint8_t { e0, e1, e2, e3, e4, e5, e6, e7 };
  using Small = TsSet<Eight, uint8_t>;
  static_assert(sizeof(Small) == 1);
  Small s{e0, e7};
  EXPECT_EQ(s.ToOrdinal(), 0x81);
  EXPECT_TRUE(s.Contains(e7));
  s.Exclude(e0);
  EXPECT_EQ(s.ToOrdinal(), 0x80);
  EXPECT_EQ((Small{e1, e7} - e7).ToOrdinal(), 0x02);
  EXPECT_EQ((Small{e1, e7} * Small{e7}).ToOrdinal(), 0x80);
  EXPECT_TRUE((Small{e7} <= Small{e1, e7}));
  EXPECT_FALSE((Small{e1, e7} <= Small{e7}));
  EXPECT_EQ(Small::Range(e0, e7).Count(), 8);
  static_assert(sizeof(TsCellFlags) == 1);
}

TEST(CellText, EmptyHoldsNothingAndCopiesAreIndependent) {
  TsCellText t;
  const std::string& none = t;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(t.size(), 0u);
  EXPECT_STREQ(t.c_str(), "");

  t = std::string("abc");
  TsCellText copy = t;
  copy = "xyz";
  EXPECT_EQ(t, "abc");
  EXPECT_EQ(copy, "xyz");
  EXPECT_NE(t, copy);

  TsCellText moved = std::move(copy);
  EXPECT_EQ(moved, "xyz");
  EXPECT_TRUE(copy.empty());  // a move leaves the source empty

  const TsCellText& self = t;
  t = self;  // self-assignment keeps the text
  EXPECT_EQ(t, "abc");
  t = std::string_view(t.data() + 1, 2);  // from a view into itself
  EXPECT_EQ(t, "bc");
  t = "";
  EXPECT_TRUE(t.empty());
  t = static_cast<const char*>(nullptr);
  EXPECT_TRUE(t.empty());
}

// The value and the text share one slot: each write lets what the slot held
// go (a leak or a stale text shows under the sanitizers and in the reads).
TEST(CellRecord, TheSlotHoldsEitherAValueOrATextAndEachWriteLetsTheOtherGo) {
  const std::string longText(300, 'x');
  struct TCase {
    const char* Name;
    std::function<void(TCell&)> Write;
    TCellContentType Type;
    std::string Text;
  };
  const std::vector<TCase> cases = {
      {"short text", [](TCell& C) { C.SetText("abc"); }, cctUTF8String, "abc"},
      {"long text", [&](TCell& C) { C.SetText(longText); }, cctUTF8String, longText},
      {"shared text", [&](TCell& C) { C.SetText(TsCellText::Shared(longText)); }, cctUTF8String, longText},
      {"number", [](TCell& C) { C.SetNumber(-2.5); }, cctNumber, ""},
      {"date", [](TCell& C) { C.SetDateTime(45000.25); }, cctDateTime, ""},
      {"boolean", [](TCell& C) { C.SetBool(true); }, cctBool, ""},
      {"error", [](TCell& C) { C.SetError(errDivideByZero); }, cctError, ""},
  };
  for (const TCase& before : cases) {
    for (const TCase& after : cases) {
      SCOPED_TRACE(std::string(before.Name) + " then " + after.Name);
      TCell cell;
      before.Write(cell);
      const TCell kept = cell;  // a copy owns what it holds
      after.Write(cell);
      cell.ContentType = after.Type;
      EXPECT_EQ(cell.HoldsText(), after.Type == cctUTF8String);
      EXPECT_EQ(cell.Text().View(), after.Text);
      EXPECT_EQ(kept.Text().View(), before.Text);
      if (after.Type == cctNumber) EXPECT_EQ(cell.NumberValue, -2.5);
      if (after.Type == cctDateTime) EXPECT_EQ(cell.DateTimeValue, 45000.25);
      if (after.Type == cctBool) EXPECT_TRUE(cell.BoolValue);
      if (after.Type == cctError) EXPECT_EQ(cell.ErrorValue, errDivideByZero);
      TCell assigned;
      assigned.SetText(longText);
      assigned = cell;
      EXPECT_EQ(assigned.Text().View(), after.Text);
    }
  }
}

// A sheet's writers turn a text cell into a number cell and back without a trace of the other.
TEST(CellRecord, TheSheetsWritersLeaveNoStaleTextBehindAValue) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  PCell cell = sheet->WriteText(0, 0, std::string(40, 'a'));
  sheet->WriteNumber(cell, 7);
  EXPECT_FALSE(cell->HoldsText());
  EXPECT_EQ(cell->NumberValue, 7);
  EXPECT_EQ(sheet->ReadAsText(cell), "7");
  sheet->WriteText(cell, "back");
  EXPECT_EQ(cell->ContentType, cctUTF8String);
  EXPECT_EQ(sheet->ReadAsText(cell), "back");
  sheet->WriteBoolValue(cell, false);
  EXPECT_TRUE(cell->Text().empty());
  EXPECT_EQ(sheet->ReadAsText(cell), "FALSE");
}

// Rich-text runs live with the sheet under the cell's position: they follow
// every move of the cells' keys and go with the cell.
TEST(CellRecord, RunsFollowTheCellsKeysAndGoWithTheCell) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  const TsRichTextParams runs{{2, 1, 0}};
  PCell cell = sheet->WriteText(1, 1, "rich", runs);
  sheet->WriteText(0, 1, "plain");
  TsCells& cells = sheet->Cells();
  ASSERT_EQ(cells.RichTextParams(cell).size(), 1u);

  // A copy of the record reads what its position holds and changes nothing there.
  TCell copy = *cell;
  EXPECT_EQ(cells.RichTextParams(&copy).size(), 1u);
  cells.SetRichTextParams(copy, {});
  EXPECT_EQ(cells.RichTextParams(cell).size(), 1u);

  const auto runsAt = [&](uint32_t ARow, uint32_t ACol) {
    const TCell* c = sheet->FindCell(ARow, ACol);
    return c ? cells.RichTextParams(c).size() : size_t{99};
  };
  sheet->InsertRow(0);
  sheet->InsertCol(0);
  EXPECT_EQ(runsAt(2, 2), 1u);
  EXPECT_EQ(runsAt(1, 2), 0u);
  TsSortParams byText;
  byText.SortByCols = true;
  byText.Keys.push_back({2, {skoDescending}});
  sheet->Sort(byText, 1, 2, 2, 2);  // "rich" before "plain"
  EXPECT_EQ(runsAt(1, 2), 1u);
  EXPECT_EQ(runsAt(2, 2), 0u);
  sheet->DeleteRow(0);
  sheet->MoveCell(sheet->FindCell(0, 2), 5, 5);
  EXPECT_EQ(runsAt(5, 5), 1u);
  EXPECT_EQ(sheet->Cells().RichTextCount(), 1);

  // A cell made where a rich one went starts without runs.
  sheet->DeleteCell(sheet->FindCell(5, 5));
  EXPECT_EQ(sheet->Cells().RichTextCount(), 0);
  EXPECT_TRUE(cells.RichTextParams(sheet->WriteNumber(5, 5, 1)).empty());
  sheet->WriteText(7, 0, "again", runs);
  sheet->DeleteCol(0);
  EXPECT_EQ(sheet->Cells().RichTextCount(), 0);
}

}  // namespace
}  // namespace celvane
