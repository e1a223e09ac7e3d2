#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/dozTypes.h"
#include "model/roDadovedirad.h"
#include "tests/support/HeapBytes.h"

namespace celvane {
namespace {

// Lengths around the seven bytes that fit in the record, and texts with zero
// bytes, which must not be taken for the end or for an empty text.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = {"",
                                                 "a",
                                                 "abcdef",
                                                 "abcdefg",
                                                 "abcdefgh",
                                                 std::string(7, '\0'),
                                                 "ab\0cd",
                                                 "€uro",
                                                 "Customer 1234, region 12",
                                                 std::string(300, 'x'),
                                                 std::string("\0\0\0\0\0\0\0\0", 8)};
  return texts;
}

TEST(CellText, EveryLengthSurvivesAssignmentCopyAndMoveBetweenForms) {
  for (const std::string& a : Texts()) {
    for (const std::string& b : Texts()) {
      SCOPED_TRACE(::testing::Message() << a.size() << " then " << b.size());
      TsCellText t;
      t = a;
      EXPECT_EQ(t.View(), a);
      EXPECT_EQ(t.size(), a.size());
      EXPECT_EQ(t.empty(), a.empty());
      t = b;
      EXPECT_EQ(t.View(), b);
      EXPECT_EQ(t.c_str()[b.size()], '\0');
      EXPECT_EQ(t.Str(), b);

      TsCellText copy = t;
      t = a;
      EXPECT_EQ(copy.View(), b);
      TsCellText moved = std::move(copy);
      EXPECT_EQ(moved.View(), b);
      EXPECT_TRUE(copy.empty());
      moved = std::move(t);
      EXPECT_EQ(moved.View(), a);
      moved.clear();
      EXPECT_TRUE(moved.empty());
    }
  }
}

TEST(CellText, AssigningAPartOfItselfKeepsThatPart) {
  for (const std::string& a : Texts()) {
    for (size_t from : {size_t{0}, size_t{1}, a.size() / 2}) {
      if (from > a.size()) continue;
      TsCellText t;
      t = a;
      t = t.View().substr(from);
      EXPECT_EQ(t.View(), std::string_view(a).substr(from)) << a.size() << " from " << from;
    }
  }
}

// What the text allocator and the heap hold before a test makes its texts.
// This thread keeps the chunk it cuts from; it is given one before counting.
struct TTextMemoryBefore {
  TTextMemoryBefore() {
    {
      TsCellText first;
      first = "a first text, long enough for a block";
    }
    Chunks = CellTextChunkCount();
    Heap = testing::HeapBytesInUse();
  }
  size_t Chunks = 0;
  size_t Heap = 0;
};

// Copies of a shared text share its block (texts that fit in the word stay
// there); any other assignment gives a text its own again, and the block
// lives as long as its last holder, on whatever thread that one goes.
TEST(CellText, CopiesOfASharedTextShareItsBlockUntilTheLastGoes) {
  for (const std::string& a : Texts()) {
    SCOPED_TRACE(a.size());
    auto shared = std::make_unique<TsCellText>(TsCellText::Shared(a));
    EXPECT_EQ(shared->View(), a);
    EXPECT_EQ(shared->IsShared(), a.size() > 7);
    TsCellText copy(*shared);
    TsCellText assigned;
    assigned = "an earlier text of its own";
    assigned = *shared;
    TsCellText other = TsCellText::Shared("another shared text");
    other = assigned;
    const TsCellText& self = other;
    other = self;
    EXPECT_EQ(copy.data() == shared->data(), a.size() > 7);
    EXPECT_EQ(assigned.data() == shared->data(), a.size() > 7);
    EXPECT_EQ(other.data() == shared->data(), a.size() > 7);
    copy = "edited";
    EXPECT_FALSE(copy.IsShared());
    EXPECT_EQ(assigned.View(), a);
    shared.reset();
    EXPECT_EQ(assigned.View(), a);
    EXPECT_EQ(assigned.c_str()[a.size()], '\0');
    TsCellText moved = std::move(assigned);
    EXPECT_EQ(moved.View(), a);
    EXPECT_TRUE(assigned.empty());
    other.clear();
    std::thread([kept = std::move(moved), &a] { EXPECT_EQ(kept.View(), a); }).join();
  }
}

// Cells written from one shared text hold it once, and give it back when the workbook goes.
TEST(CellText, CellsOfASharedTextHoldItOnce) {
  const TTextMemoryBefore before;
  auto book = std::make_unique<TsWorkbook>();
  TsWorksheet* sheet = book->AddWorksheet("Sheet1");
  {
    const TsCellText pooled = TsCellText::Shared(std::string(100, 'p'));
    const TsCellText large = TsCellText::Shared(std::string(3000, 'l') + "\nsecond line");
    for (uint32_t r = 0; r < 20000; ++r) sheet->WriteText(sheet->GetCell(r, 0), r % 2 ? large : pooled);
  }
  EXPECT_EQ(sheet->FindCell(0, 0)->Text().data(), sheet->FindCell(2, 0)->Text().data());
  EXPECT_EQ(sheet->FindCell(1, 0)->Text().data(), sheet->FindCell(19999, 0)->Text().data());
  EXPECT_EQ(sheet->ReadAsTextAt(1, 0).size(), 3012u);
  EXPECT_TRUE(sheet->ReadWordwrap(sheet->FindCell(1, 0)));
  // 10000 copies of 3000 bytes alone would take 30 MB.
  EXPECT_LT(testing::HeapBytesInUse(), before.Heap + (size_t{8} << 20));
  book.reset();
  EXPECT_EQ(CellTextChunkCount(), before.Chunks);
  EXPECT_LT(testing::HeapBytesInUse(), before.Heap + (size_t{1} << 20));
}

// The blocks of a workbook's texts go back with it: the text allocator holds
// no more chunks than before, and the heap is back where it was.
TEST(CellText, ClosingAWorkbookOfAMillionTextsReturnsTheirMemory) {
  const TTextMemoryBefore before;
  auto book = std::make_unique<TsWorkbook>();
  TsWorksheet* sheet = book->AddWorksheet("Sheet1");
  for (uint32_t r = 0; r < 1000000; ++r) sheet->WriteText(r / 4, r % 4, "Customer " + std::to_string(r));
  EXPECT_GE(CellTextChunkCount(), before.Chunks + 10);  // 1 M blocks of 24-32 bytes
  book.reset();
  EXPECT_EQ(CellTextChunkCount(), before.Chunks);
  EXPECT_LT(testing::HeapBytesInUse(), before.Heap + (size_t{1} << 20));
}

// A thread that made texts leaves no chunk behind, whether its texts died on
// it or outlived it on another thread.
TEST(CellText, AThreadThatEndsLeavesNoChunkBehind) {
  const size_t before = CellTextChunkCount();
  std::thread([] {
    TsCellText t;
    t = "a text too long for the word";
  }).join();
  EXPECT_EQ(CellTextChunkCount(), before);

  TsCellText kept;
  std::thread([&kept] { kept = "a text that outlives its thread"; }).join();
  EXPECT_EQ(kept.View(), "a text that outlives its thread");
  kept.clear();
  EXPECT_EQ(CellTextChunkCount(), before);
}

}  // namespace
}  // namespace celvane
