#include <gtest/gtest.h>

#include <new>
#include <vector>

#include <string>
#include <utility>

#include "model/dozTypes.h"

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

  t = t;  // self-assignment keeps the text
  EXPECT_EQ(t, "abc");
  t = std::string_view(t.data() + 1, 2);  // from a view into itself
  EXPECT_EQ(t, "bc");
  t = "";
  EXPECT_TRUE(t.empty());
  t = static_cast<const char*>(nullptr);
  EXPECT_TRUE(t.empty());
}

TEST(CellRecord, CopiesCarryTextAndOutOfLineFieldsDeeply) {
  TCell a;
  a.ContentType = cctUTF8String;
  a.UTF8StringValue = "rich";
  a.MutableRichTextParams().push_back({2, 1, 0});
  a.SetConditionalFormatIndex({3, 5});

  TCell b = a;
  b.UTF8StringValue = "other";
  b.MutableRichTextParams().clear();
  b.MutableConditionalFormatIndex().push_back(7);
  EXPECT_EQ(a.UTF8StringValue, "rich");
  ASSERT_EQ(a.RichTextParams().size(), 1u);
  EXPECT_EQ(a.RichTextParams()[0].FirstIndex, 2);
  EXPECT_EQ(a.ConditionalFormatIndex(), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(b.ConditionalFormatIndex(), (std::vector<int32_t>{3, 5, 7}));

  a = TCell();
  EXPECT_TRUE(a.UTF8StringValue.empty());
  EXPECT_TRUE(a.RichTextParams().empty());
  EXPECT_TRUE(a.ConditionalFormatIndex().empty());
  static_assert(sizeof(TCell) <= 40);
}

// The out-of-line fields follow their cell by address: moves hand them over,
// a vector that grows keeps them, and a cell made where an old one died
// starts without them.
TEST(CellRecord, OutOfLineFieldsFollowMovesAndDieWithTheCell) {
  TCell a;
  a.SetConditionalFormatIndex({4});
  TCell b = std::move(a);
  EXPECT_TRUE(a.ConditionalFormatIndex().empty());
  EXPECT_EQ(b.ConditionalFormatIndex(), (std::vector<int32_t>{4}));
  a = std::move(b);
  EXPECT_EQ(a.ConditionalFormatIndex(), (std::vector<int32_t>{4}));
  a = a;
  EXPECT_EQ(a.ConditionalFormatIndex(), (std::vector<int32_t>{4}));

  std::vector<TCell> cells(1);
  for (int32_t i = 0; i < 100; ++i) {
    cells.back().SetConditionalFormatIndex({i});
    cells.emplace_back();  // moves the earlier cells now and then
  }
  for (int32_t i = 0; i < 100; ++i)
    ASSERT_EQ(cells[size_t(i)].ConditionalFormatIndex(), (std::vector<int32_t>{i}));
  EXPECT_TRUE(cells.back().ConditionalFormatIndex().empty());

  alignas(TCell) unsigned char slot[sizeof(TCell)];
  TCell* first = new (slot) TCell;
  first->MutableRichTextParams().push_back({1, 2, 0});
  first->~TCell();
  TCell* second = new (slot) TCell;
  EXPECT_TRUE(second->RichTextParams().empty());
  second->SetRichTextParams({{3, 4, 0}});
  EXPECT_EQ(second->RichTextParams()[0].FontIndex, 4);
  second->SetRichTextParams({});  // nothing left: the extra goes
  EXPECT_TRUE(second->RichTextParams().empty());
  second->~TCell();
}

}  // namespace
}  // namespace celvane
