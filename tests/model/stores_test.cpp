#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/dozClasses.h"
#include "tests/support/HeapBytes.h"

namespace celvane {
namespace {

using Positions = std::vector<std::pair<uint32_t, uint32_t>>;

template <typename E>
Positions Collect(E AEnum) {
  Positions out;
  for (auto* rec : AEnum)
    out.emplace_back(TsRowColKey<std::remove_pointer_t<decltype(rec)>>::Row(*rec),
                     TsRowColKey<std::remove_pointer_t<decltype(rec)>>::Col(*rec));
  return out;
}

Positions AllComments(const TsComments& AStore) {
  return Collect(AStore.GetEnumerator());
}

// The index is checked against std::map under a random mix of inserts and
// erases large enough to split, merge and collapse nodes on several levels.
TEST(OrderedIndex, RandomOperationsMatchAnOrderedMap) {
  TsOrderedIndex<int*> index;
  std::map<uint64_t, int*> expected;
  std::vector<int> payload(1);
  std::mt19937_64 rng(42);
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 20000; ++i) {
      const uint64_t key = rng() % 30000;
      const bool erase = (rng() % 100) < (round % 2 ? 70 : 30);
      if (erase) {
        EXPECT_EQ(index.EraseKey(key), expected.erase(key) == 1);
      } else {
        EXPECT_EQ(index.Insert(key, payload.data()), expected.emplace(key, payload.data()).second);
      }
    }
    ASSERT_TRUE(index.Verify());
    ASSERT_EQ(index.Size(), expected.size());
    size_t rank = 0;
    auto it = expected.begin();
    for (auto p = index.First(); p; decltype(index)::Next(p), ++it, ++rank) {
      ASSERT_EQ(p.key(), it->first);
      ASSERT_EQ(index.Nth(rank).key(), it->first);
    }
    for (int probe = 0; probe < 200; ++probe) {
      const uint64_t key = rng() % 31000;
      const auto lb = expected.lower_bound(key);
      const auto p = index.LowerBound(key);
      ASSERT_EQ(static_cast<bool>(p), lb != expected.end());
      if (p) {
        ASSERT_EQ(p.key(), lb->first);
      }
      const auto le = index.FindLE(key);
      const auto ub = expected.upper_bound(key);
      ASSERT_EQ(static_cast<bool>(le), ub != expected.begin());
      if (le) {
        ASSERT_EQ(le.key(), std::prev(ub)->first);
      }
    }
  }
  // Draining the index entirely leaves a valid empty tree.
  for (const auto& [key, value] : expected) ASSERT_TRUE(index.EraseKey(key));
  EXPECT_TRUE(index.Verify());
  EXPECT_TRUE(index.Empty());
}

// Enough scattered keys that inner nodes fill, split and later merge again
// (clang's sanitizers check the pointers formed at a node's full key array).
TEST(OrderedIndex, FullInnerNodesSplitAndMerge) {
  TsOrderedIndex<int*> index;
  std::vector<int> payload(1);
  constexpr uint64_t kKeys = 300000;
  const auto key = [](uint64_t AIndex) { return AIndex * 7919 % 300007; };
  for (uint64_t i = 0; i < kKeys; ++i) ASSERT_TRUE(index.Insert(key(i), payload.data()));
  ASSERT_TRUE(index.Verify());
  for (uint64_t i = 0; i < kKeys; i += 2) ASSERT_TRUE(index.EraseKey(key(i)));
  ASSERT_TRUE(index.Verify());
  ASSERT_EQ(index.Size(), kKeys / 2);
  std::set<uint64_t> expected;
  for (uint64_t i = 1; i < kKeys; i += 2) expected.insert(key(i));
  auto it = expected.begin();
  for (auto p = index.First(); p; decltype(index)::Next(p), ++it) ASSERT_EQ(p.key(), *it);
  for (uint64_t i = 1; i < kKeys; i += 2) ASSERT_TRUE(index.EraseKey(key(i)));
  EXPECT_TRUE(index.Verify());
  EXPECT_TRUE(index.Empty());
}

TEST(OrderedIndex, RewriteDropsAndRekeysInOnePass) {
  TsOrderedIndex<int*> index;
  int v = 0;
  for (uint64_t k = 0; k < 5000; ++k) index.Insert(k * 2, &v);
  // Drop every key divisible by 3, halve the others: still strictly ascending.
  index.Rewrite([](uint64_t& AKey, int*) {
    if (AKey % 3 == 0) return false;
    AKey /= 2;
    return true;
  });
  ASSERT_TRUE(index.Verify());
  std::vector<uint64_t> keys;
  for (auto p = index.First(); p; decltype(index)::Next(p)) keys.push_back(p.key());
  std::vector<uint64_t> want;
  for (uint64_t k = 0; k < 5000; ++k)
    if ((k * 2) % 3 != 0) want.push_back(k);
  EXPECT_EQ(keys, want);
  EXPECT_EQ(index.Find(want.back()).key(), want.back());
  index.Rewrite([](uint64_t&, int*) { return false; });
  EXPECT_TRUE(index.Empty());
  EXPECT_TRUE(index.Verify());
}

TEST(OrderedIndex, RowOrderWritesPackLeavesFully) {
  // Appending in key order must not leave half-empty leaves behind: a
  // sheet written row by row would otherwise pay twice the index memory.
  TsOrderedIndex<int*> index;
  int v = 0;
  const size_t n = TsOrderedIndex<int*>::kLeafCap * 100;
  for (uint64_t k = 0; k < n; ++k) index.Insert(k, &v);
  size_t leaves = 0;
  for (auto p = index.First(); p; p.index = p.leaf->Count - 1, decltype(index)::Next(p)) ++leaves;
  EXPECT_EQ(leaves, 100u);
  EXPECT_TRUE(index.Verify());
}

// Appends keep the path to the last leaf between calls; every other change in
// between (an erase, an insert further up, a rewrite) must make them find it anew.
TEST(OrderedIndex, AppendsMixedWithOtherChangesKeepTheSizes) {
  TsOrderedIndex<int*> index;
  std::map<uint64_t, int*> expected;
  int v = 0;
  std::mt19937_64 rng(7);
  uint64_t next = 1000;
  for (int i = 0; i < 60000; ++i) {
    next += 1 + rng() % 3;
    ASSERT_TRUE(index.Insert(next, &v));
    expected.emplace(next, &v);
    if (i % 101 == 0) {
      const uint64_t key = rng() % next;
      EXPECT_EQ(index.EraseKey(key), expected.erase(key) == 1);
    } else if (i % 103 == 0) {
      const uint64_t key = rng() % 1000;
      EXPECT_EQ(index.Insert(key, &v), expected.emplace(key, &v).second);
    } else if (i % 9973 == 0) {
      index.Rewrite([](uint64_t&, int*) { return true; });
    }
  }
  ASSERT_TRUE(index.Verify());
  ASSERT_EQ(index.Size(), expected.size());
  size_t rank = 0;
  for (const auto& [key, value] : expected) {
    if (rank % 97 == 0) {
      ASSERT_EQ(index.Nth(rank).key(), key);
      ASSERT_EQ(index.Rank(key), rank);
    }
    ++rank;
  }
}

class RowColStore : public ::testing::Test {
 protected:
  void Fill(const Positions& APositions) {
    for (const auto& [r, c] : APositions) cells.AddCell(r, c);
  }
  TsCells cells{nullptr};
};

// A store filled in key order leaves the keys with its records. Every later
// change must keep the same records under the same keys as an ordered map,
// and the records' own positions must agree with them.
TEST_F(RowColStore, RecordsFilledInOrderKeepTheirKeysThroughEveryChange) {
  std::map<uint64_t, PCell> expected;
  std::mt19937 rng(11);
  const auto add = [&](uint32_t ARow, uint32_t ACol) {
    PCell cell = cells.AddCell(ARow, ACol);
    EXPECT_EQ(expected.emplace(RowColKey(ARow, ACol), cell).first->second, cell);
  };
  const auto remove = [&](uint64_t AKey) {
    cells.DeleteCell(KeyRow(AKey), KeyCol(AKey));
    expected.erase(AKey);
  };
  // AMove(row, col) gives the new position, or false where the cell goes.
  const auto remap = [&](auto AMove) {
    std::map<uint64_t, PCell> moved;
    for (auto [key, cell] : expected) {
      uint32_t r = KeyRow(key), c = KeyCol(key);
      if (AMove(r, c)) moved.emplace(RowColKey(r, c), cell);
    }
    expected.swap(moved);
  };
  const auto check = [&](const char* AStep) {
    SCOPED_TRACE(AStep);
    ASSERT_TRUE(cells.VerifyIndex());
    ASSERT_EQ(static_cast<size_t>(cells.Count()), expected.size());
    auto it = expected.begin();
    uint32_t lo = UINT32_MAX, hi = 0;
    for (PCell cell : cells.GetEnumerator()) {
      ASSERT_EQ(RowColKey(cell->Row, cell->Col), it->first);
      ASSERT_EQ(cell, it->second);
      ASSERT_EQ(cells.FindCell(cell->Row, cell->Col), cell);
      lo = std::min(lo, cell->Col);
      hi = std::max(hi, cell->Col);
      ++it;
    }
    uint32_t first, last;
    cells.OccupiedColSpan(first, last);
    EXPECT_EQ(first, lo);
    EXPECT_EQ(last, hi);
  };
  const auto anyKey = [&] { return std::next(expected.begin(), rng() % expected.size())->first; };

  for (uint32_t i = 0; i < 2000; ++i) add(i / 5, i % 5);
  check("filled in order");
  for (int i = 0; i < 150; ++i) remove(anyKey());
  remove(expected.begin()->first);
  remove(std::prev(expected.end())->first);
  check("cells deleted");
  // Freed records come back for these, out of their order in memory.
  for (uint32_t i = 0; i < 1000; ++i) add(400 + i / 5, i % 5);
  for (int i = 0; i < 100; ++i) add(rng() % 600, 5 + rng() % 3);
  check("appended and inserted");

  // Rows and columns inserted and deleted, with the keys moved in place or the index rewritten.
  struct TShift {
    const char* Name;
    uint32_t Index;
    bool IsRow, IsInsert, InPlace;
  };
  for (const TShift& shift :
       {TShift{"row inserted in place", 100, true, true, true},
        TShift{"row deleted in place", 50, true, false, true},
        TShift{"column inserted in place", 2, false, true, true},
        TShift{"column deleted in place", 0, false, false, true},
        TShift{"row deleted", 10, true, false, false}, TShift{"column inserted", 1, false, true, false}}) {
    if (shift.InPlace && shift.IsInsert)
      cells.InsertRowOrColInPlace(shift.Index, shift.IsRow);
    else if (shift.InPlace)
      cells.DeleteRowOrColInPlace(shift.Index, shift.IsRow);
    else if (shift.IsInsert)
      cells.InsertRowOrCol(shift.Index, shift.IsRow);
    else
      cells.DeleteRowOrCol(shift.Index, shift.IsRow);
    remap([&](uint32_t& r, uint32_t& c) {
      uint32_t& line = shift.IsRow ? r : c;
      if (!shift.IsInsert && line == shift.Index) return false;
      if (line >= shift.Index) shift.IsInsert ? ++line : --line;
      return true;
    });
    check(shift.Name);
  }

  for (int i = 0; i < 50; ++i) {
    const uint64_t a = anyKey();
    const uint64_t b = RowColKey(rng() % 700, rng() % 9);
    cells.Exchange(KeyRow(a), KeyCol(a), KeyRow(b), KeyCol(b));
    PCell pa = expected[a];
    const auto hitB = expected.find(b);
    PCell pb = hitB != expected.end() ? hitB->second : nullptr;
    expected.erase(a);
    expected.erase(b);
    expected[b] = pa;
    if (pb) expected[a] = pb;
  }
  check("exchanged");

  // Whole rows of five cells move at once: two fresh rows trade places (the
  // keys stay where they are), then one moves on.
  const auto moveRows = [&](const std::vector<std::pair<uint32_t, uint32_t>>& AMoves) {
    std::vector<std::pair<TCell*, uint64_t>> rekey;
    for (auto [from, to] : AMoves)
      for (uint32_t c = 0; c < 5; ++c) rekey.emplace_back(expected[RowColKey(from, c)], RowColKey(to, c));
    cells.Rekey(rekey);
    remap([&](uint32_t& r, uint32_t&) {
      for (auto [from, to] : AMoves)
        if (r == from) {
          r = to;
          break;
        }
      return true;
    });
  };
  for (uint32_t i = 0; i < 10; ++i) add(1000 + i / 5, i % 5);
  moveRows({{1000, 1001}, {1001, 1000}});
  check("rows swapped");
  moveRows({{1000, 3000}});
  check("row moved");
}

// A search that starts from where the last one ended finds what a fresh one
// does: walking down, skipping over leaves, stepping back, past either end,
// at keys between two leaves, and after changes that move the entries.
TEST_F(RowColStore, SearchesFromAFingerFindWhatAFreshSearchFinds) {
  // Three cells a row on every other row: the rows between hold no key.
  for (uint32_t r = 0; r < 2000; r += 2)
    for (uint32_t c : {0u, 1u, 4u}) cells.AddCell(r, c);
  TsIndexFinger finger;
  const auto walk = [&](const char* AWhat, const Positions& ALookups) {
    for (const auto& [r, c] : ALookups)
      EXPECT_EQ(cells.FindNear(r, c, finger), cells.FindCell(r, c)) << AWhat << " at " << r << "," << c;
  };
  Positions down, back, far;
  for (uint32_t r = 0; r < 2010; ++r)
    for (uint32_t c : {0u, 2u, 4u, 5u}) down.emplace_back(r, c);
  for (uint32_t r = 2010; r-- > 0;) back.emplace_back(r, 1);
  for (uint32_t r : {0u, 1999u, 3u, 1000u, 1001u, 5000u, 0u}) far.emplace_back(r, 4);
  walk("down the rows", down);
  walk("back up", back);
  walk("far jumps", far);
  cells.AddCell(41, 3);  // a record inserted: every leaf may have changed
  walk("after an insertion", down);
  cells.DeleteCell(100, 0);  // a dense leaf keeps its keys of its own from now on
  walk("after a deletion", down);
  cells.ShiftLinesInPlace({10, 5, true, false});
  walk("after rows were inserted", down);
}

// Written row by row, cells cost their records and little more: an index
// holding a key and a pointer for each would add 16 bytes a cell.
TEST(RowColStoreMemory, CellsWrittenInOrderNeedLittleIndex) {
  const size_t before = testing::HeapBytesInUse();
  TsCells cells(nullptr);
  constexpr size_t kCells = 1000000;
  for (uint32_t i = 0; i < kCells; ++i) cells.AddCell(i / 5, i % 5);
  EXPECT_LT(testing::HeapBytesInUse() - before, kCells * sizeof(TCell) + (size_t{6} << 20));
  EXPECT_TRUE(cells.VerifyIndex());
}

TEST_F(RowColStore, RangeAndReverseEnumerators) {
  Fill({{2, 0}, {2, 1}, {3, 5}, {4, 2}, {5, 1}});
  EXPECT_EQ(Collect(cells.GetRangeEnumerator(2, 1, 4, 2)), (Positions{{2, 1}, {4, 2}}));
  // Corners given the other way round describe the same rectangle.
  EXPECT_EQ(Collect(cells.GetRangeEnumerator(4, 2, 2, 1)), (Positions{{2, 1}, {4, 2}}));
  EXPECT_EQ(Collect(cells.GetReverseRowEnumerator(2, 0, 9)), (Positions{{2, 1}, {2, 0}}));
  EXPECT_EQ(Collect(cells.GetColEnumerator(1)), (Positions{{2, 1}, {5, 1}}));
  EXPECT_EQ(cells.GetFirstCellOfRow(2)->Col, 0u);
  EXPECT_EQ(cells.GetLastCellOfRow(2)->Col, 1u);
}

TEST_F(RowColStore, RowEnumeratorOfAnEmptyRowYieldsNothing) {
  Fill({{1, 0}, {1, 3}, {3, 0}, {3, 3}});
  EXPECT_TRUE(Collect(cells.GetRowEnumerator(2)).empty());
  EXPECT_TRUE(Collect(cells.GetRowEnumerator(2, 0, 3)).empty());
  EXPECT_EQ(cells.GetFirstCellOfRow(2), nullptr);
  EXPECT_EQ(cells.GetLastCellOfRow(2), nullptr);
}

TEST_F(RowColStore, EverythingEnumeratorStopsAtTheLastRow) {
  Fill({{0, 0}, {7, 4}});
  auto e = cells.GetEnumerator();
  EXPECT_EQ(e.EndRow, 7u);
  EXPECT_EQ(Collect(cells.GetEnumerator()), (Positions{{0, 0}, {7, 4}}));
  TsCells empty(nullptr);
  EXPECT_EQ(empty.GetEnumerator().EndRow, RowColEnumAll);
  EXPECT_FALSE(empty.GetEnumerator().MoveNext());
}

TEST_F(RowColStore, EnumeratorMatchesAFilterOverEveryEntry) {
  std::mt19937 rng(7);
  Positions all;
  for (int i = 0; i < 3000; ++i) {
    const uint32_t r = rng() % 60, c = rng() % 60;
    if (!cells.FindCell(r, c)) {
      cells.AddCell(r, c);
      all.emplace_back(r, c);
    }
  }
  std::sort(all.begin(), all.end());
  for (int q = 0; q < 50; ++q) {
    const uint32_t r1 = rng() % 60, r2 = rng() % 60, c1 = rng() % 60, c2 = rng() % 60;
    Positions want;
    for (const auto& p : all)
      if (p.first >= std::min(r1, r2) && p.first <= std::max(r1, r2) && p.second >= std::min(c1, c2) &&
          p.second <= std::max(c1, c2))
        want.push_back(p);
    ASSERT_EQ(Collect(cells.GetRangeEnumerator(r1, c1, r2, c2)), want);
    Positions back(want.rbegin(), want.rend());
    ASSERT_EQ(Collect(TsCellEnumerator(&cells, r1, c1, r2, c2, true)), back);
    Positions visited;
    cells.VisitRect(std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2),
                    [&](const TCell* ACell) {
                      visited.emplace_back(ACell->Row, ACell->Col);
                      return true;
                    });
    ASSERT_EQ(visited, want);
  }
}

TEST_F(RowColStore, RectangleWalkStopsOnRequestAndReachesTheSheetEdge) {
  constexpr uint32_t kMax = UINT32_MAX;
  Fill({{0, 0}, {0, kMax}, {kMax - 1, 3}, {kMax, 0}, {kMax, kMax}});
  Positions visited;
  const auto collect = [&](const TCell* ACell) {
    visited.emplace_back(ACell->Row, ACell->Col);
    return true;
  };
  cells.VisitRect(0, 0, kMax, kMax, collect);
  EXPECT_EQ(visited, (Positions{{0, 0}, {0, kMax}, {kMax - 1, 3}, {kMax, 0}, {kMax, kMax}}));
  visited.clear();
  cells.VisitRect(0, 1, kMax, kMax, collect);
  EXPECT_EQ(visited, (Positions{{0, kMax}, {kMax - 1, 3}, {kMax, kMax}}));
  int seen = 0;
  cells.VisitRect(0, 0, kMax, kMax, [&](const TCell*) { return ++seen < 2; });
  EXPECT_EQ(seen, 2);
}

TEST_F(RowColStore, CellPointersSurviveGrowthAndOtherDeletions) {
  PCell keep = cells.AddCell(500, 7);
  keep->SetNumber(3.5);
  for (uint32_t r = 0; r < 2000; ++r)
    for (uint32_t c = 0; c < 10; ++c)
      if (r != 500 || c != 7) cells.AddCell(r, c);
  for (uint32_t r = 0; r < 2000; r += 2) cells.DeleteCell(r, 3);
  EXPECT_EQ(cells.FindCell(500, 7), keep);
  EXPECT_EQ(keep->NumberValue, 3.5);
  EXPECT_EQ(keep->Row, 500u);
  EXPECT_TRUE(cells.VerifyIndex());
}

TEST_F(RowColStore, AddingAnExistingKeyGivesBackItsRecord) {
  PCell a = cells.AddCell(1, 1);
  EXPECT_EQ(cells.AddCell(1, 1), a);
  EXPECT_EQ(cells.Count(), 1);
}

TEST(RowColStoreShift, DeleteRowRemovesItsEntriesAndMovesLaterOnesUp) {
  TsComments comments;
  for (uint32_t r : {4u, 5u, 6u, 9u}) comments.AddComment(r, 2, std::to_string(r));
  PsComment six = comments.Find(6, 2);
  comments.DeleteRowOrCol(5, true);
  EXPECT_EQ(AllComments(comments), (Positions{{4, 2}, {5, 2}, {8, 2}}));
  // The moved record is the same object with a new key.
  EXPECT_EQ(comments.Find(5, 2), six);
  EXPECT_EQ(six->Text, "6");
  EXPECT_TRUE(comments.VerifyIndex());
}

TEST(RowColStoreShift, ColumnShiftsStayWithinTheirRow) {
  TsComments comments;
  for (auto [r, c] : Positions{{0, 1}, {0, 2}, {0, 5}, {1, 0}, {1, 2}}) comments.AddComment(r, c, "");
  comments.DeleteRowOrCol(2, false);
  EXPECT_EQ(AllComments(comments), (Positions{{0, 1}, {0, 4}, {1, 0}}));
  comments.InsertRowOrCol(1, false);
  EXPECT_EQ(AllComments(comments), (Positions{{0, 2}, {0, 5}, {1, 0}}));
  comments.InsertRowOrCol(0, true);
  EXPECT_EQ(AllComments(comments), (Positions{{1, 2}, {1, 5}, {2, 0}}));
  EXPECT_TRUE(comments.VerifyIndex());
}

// A record found for a key may be cached until the count changes, so moving
// keys in place must change it even when no entry goes away.
TEST(RowColStoreShift, InPlaceShiftsChangeTheCount) {
  struct Case {
    const char* Name;
    void (*Shift)(TsComments&);
  } cases[] = {
      {"insert row", [](TsComments& c) { c.InsertRowOrColInPlace(0, true); }},
      {"insert column", [](TsComments& c) { c.InsertRowOrColInPlace(0, false); }},
      {"delete row", [](TsComments& c) { c.DeleteRowOrColInPlace(0, true); }},
      {"delete column", [](TsComments& c) { c.DeleteRowOrColInPlace(0, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TsComments comments;
    comments.AddComment(2, 2, "");
    const uint64_t before = comments.ChangeCount();
    c.Shift(comments);
    EXPECT_NE(comments.ChangeCount(), before);
  }
}

TEST(RowColStoreShift, InsertingAtTheLastIndexDropsWhatWouldOverflow) {
  TsComments comments;
  comments.AddComment(UINT32_MAX, 0, "edge");
  comments.AddComment(3, 0, "kept");
  comments.InsertRowOrCol(0, true);
  EXPECT_EQ(AllComments(comments), (Positions{{4, 0}}));
}

TEST(RowColStoreExchange, RecordsKeepContentAndChangeKeys) {
  TsComments comments;
  PsComment p = comments.AddComment(1, 1, "P");
  PsComment q = comments.AddComment(2, 2, "Q");
  comments.Exchange(1, 1, 2, 2);
  EXPECT_EQ(comments.Find(2, 2), p);
  EXPECT_EQ(comments.Find(1, 1), q);
  // With one side empty the entry just moves.
  comments.Exchange(1, 1, 3, 3);
  EXPECT_EQ(comments.Find(3, 3), q);
  EXPECT_EQ(comments.Find(1, 1), nullptr);
  EXPECT_EQ(q->Row, 3u);
  comments.Exchange(7, 7, 8, 8);
  EXPECT_EQ(comments.Count(), 2);
}

TEST(RowColStoreExchange, MoveAlongRowRotatesTheSpan) {
  TsComments comments;
  for (uint32_t c = 1; c <= 4; ++c) comments.AddComment(2, c, std::to_string(c));
  comments.AddComment(3, 1, "other row");
  comments.MoveAlongRow(2, 1, 4);
  EXPECT_EQ(comments.Find(2, 4)->Text, "1");
  EXPECT_EQ(comments.Find(2, 1)->Text, "2");
  EXPECT_EQ(comments.Find(2, 2)->Text, "3");
  EXPECT_EQ(comments.Find(2, 3)->Text, "4");
  comments.MoveAlongRow(2, 4, 1);
  EXPECT_EQ(comments.Find(2, 1)->Text, "1");
  EXPECT_EQ(comments.Find(2, 4)->Text, "4");
  EXPECT_EQ(comments.Find(3, 1)->Text, "other row");
}

TEST(MergedCellStore, DeletingARowShrinksMovesOrRemovesRanges) {
  TsMergedCells merged;
  merged.AddRange(3, 0, 3, 2);
  merged.AddRange(2, 4, 5, 5);
  merged.AddRange(4, 7, 6, 8);
  merged.AddRange(0, 9, 1, 9);
  merged.DeleteRowOrCol(3, true);
  std::vector<std::vector<uint32_t>> got;
  for (const TsCellRange* r : merged.GetEnumerator()) got.push_back({r->Row1, r->Col1, r->Row2, r->Col2});
  EXPECT_EQ(got, (std::vector<std::vector<uint32_t>>{{0, 9, 1, 9}, {2, 4, 4, 5}, {3, 7, 5, 8}}));
}

TEST(MergedCellStore, DeletingAColumnWorksOnColumns) {
  TsMergedCells merged;
  merged.AddRange(0, 2, 1, 3);
  merged.AddRange(5, 1, 5, 1);
  merged.DeleteRowOrCol(1, false);
  ASSERT_EQ(merged.Count(), 1);
  const TsCellRange* r = merged.GetFirst();
  EXPECT_EQ(std::vector<uint32_t>({r->Row1, r->Col1, r->Row2, r->Col2}), std::vector<uint32_t>({0, 1, 1, 2}));
}

TEST(MergedCellStore, FindRangeWithCell) {
  TsMergedCells merged;
  EXPECT_EQ(merged.FindRangeWithCell(0, 0), nullptr);
  PsCellRange a = merged.AddRange(0, 0, 2, 2);
  PsCellRange b = merged.AddRange(5, 1, 6, 3);
  EXPECT_EQ(merged.FindRangeWithCell(1, 1), a);
  EXPECT_EQ(merged.FindRangeWithCell(6, 3), b);
  EXPECT_EQ(merged.FindRangeWithCell(3, 0), nullptr);
  EXPECT_EQ(merged.FindRangeWithCell(5, 0), nullptr);
}

TEST(MergedCellStore, ExchangeMovesTheWholeRange) {
  TsMergedCells merged;
  merged.AddRange(0, 0, 1, 2);
  merged.Exchange(0, 0, 4, 3);
  const TsCellRange* r = merged.Find(4, 3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Row2, 5u);
  EXPECT_EQ(r->Col2, 5u);
}

TEST(FormulaStore, AddFormulaReplacesTextAndResetsState) {
  TsFormulas formulas;
  PsFormula f = formulas.AddFormula(1, 2, "A1+1");
  f->CalcState = csCalculated;
  EXPECT_EQ(formulas.AddFormula(1, 2, "A2"), f);
  EXPECT_EQ(f->Text(), "A2");
  EXPECT_EQ(f->CalcState, csNotCalculated);
  TCell cell;
  cell.Row = 1;
  cell.Col = 2;
  EXPECT_EQ(formulas.FindFormulaOfCell(&cell), f);
  EXPECT_EQ(formulas.FindFormulaOfCell(nullptr), nullptr);
  formulas.DeleteFormulaOfCell(&cell);
  EXPECT_EQ(formulas.Count(), 0);

  // The interface takes any column; the record must keep every bit of it.
  const uint32_t farCol = (uint32_t{1} << 30) + 3;
  PsFormula far = formulas.AddFormula(0, farCol, "A1");
  EXPECT_EQ(far->Col, farCol);
  EXPECT_EQ(formulas.FindFormula(0, farCol), far);
  EXPECT_EQ(formulas.FindFormula(0, 3), nullptr);
}

// Texts filled down a column share their storage; every text must still read
// back as written, at its own row and after every move of its key.
TEST(FormulaStore, TextsReadBackAsWrittenThroughKeyMoves) {
  const char* const texts[] = {
      "A2+1",        "$B$2*2", "A22+A2",       "LOG10(A2)",    "2+2", "Sheet2!A2:B2",
      "\"\x01\"&A2", "A12*A1", "SUM(A2:A200)", "\"row 2\"&A2", "",
  };
  TsFormulas formulas;
  uint32_t col = 0;
  for (const char* text : texts) formulas.AddFormula(1, col++, text);
  // A column filled down: the same shape on every row.
  for (uint32_t r = 0; r < 20; ++r) formulas.AddFormula(r, 20, "A" + std::to_string(r + 1) + "*2");
  const auto expectTexts = [&](uint32_t ARow, const char* AStep) {
    SCOPED_TRACE(AStep);
    for (uint32_t c = 0; c < std::size(texts); ++c) {
      const PsFormula f = formulas.FindFormula(ARow, c);
      ASSERT_NE(f, nullptr) << c;
      EXPECT_EQ(f->Text(), texts[c]);
      EXPECT_EQ(f->HasText(), texts[c][0] != 0);
    }
  };
  expectTexts(1, "written");
  formulas.InsertRowOrCol(0, true);
  expectTexts(2, "row inserted above");
  formulas.Exchange(2, 0, 7, 0);
  EXPECT_EQ(formulas.FindFormula(7, 0)->Text(), "A2+1");
  formulas.Exchange(7, 0, 2, 0);
  formulas.DeleteRowOrCol(0, true);
  expectTexts(1, "row deleted above");

  // Inserting a row inside the filled column moves only the lower half.
  formulas.InsertRowOrCol(10, true);
  for (uint32_t r = 0; r < 21; ++r) {
    if (r == 10) continue;
    const uint32_t written = r < 10 ? r : r - 1;
    EXPECT_EQ(formulas.FindFormula(r, 20)->Text(), "A" + std::to_string(written + 1) + "*2") << r;
  }
  // A new text for one formula of the column leaves its neighbours alone.
  formulas.SetFormulaText(*formulas.FindFormula(3, 20), "B9");
  EXPECT_EQ(formulas.FindFormula(3, 20)->Text(), "B9");
  EXPECT_EQ(formulas.FindFormula(2, 20)->Text(), "A3*2");
  EXPECT_EQ(formulas.FindFormula(4, 20)->Text(), "A5*2");
}

// Formulas whose texts differ in reference rows alone may share their tokens;
// a row number anywhere else keeps them apart.
TEST(FormulaStore, SharedTextsTellWhetherTheirMarksAreReferenceRows) {
  struct Case {
    const char* Text;  // written at row 4 (0-based), so "5" is the own row
    bool OnlyReferenceRows;
  };
  const Case cases[] = {
      {"A5*2", true},
      {"SUM($A$5:B5)", true},
      {"XFD5+Sheet2!A5", true},
      {"A4+1", true},
      {"LOG10(A5)+LOG5(2)", false},
      {"\"row5\"&A5", false},
      {"'Sheet5'!A5", false},
      {"A1*1E5", false},
      {"XFE5", false},
      {"Sheet5!A1", false},
      {"X_A5", false},
      {"T[A5]", false},
      {"SUM(Q5:Q8!B5)", false},
      {"SUM(Q1:Q5!B5)", false},
      {"SUM(A5:B5)+C5:D$5", true},
  };
  TsFormulas formulas;
  uint32_t col = 0;
  for (const Case& c : cases) {
    const PsFormula f = formulas.AddFormula(4, col++, c.Text);
    EXPECT_EQ(f->Text(), c.Text);
    EXPECT_EQ(f->SharedText().MarksOnlyReferenceRows(), c.OnlyReferenceRows) << c.Text;
  }
  // The formulas of a filled column share one text; another text has its own.
  for (uint32_t r = 0; r < 3; ++r) formulas.AddFormula(r, 40, "B" + std::to_string(r + 1) + "*2");
  formulas.AddFormula(3, 40, "C4*2");
  formulas.AddFormula(4, 40, "D1");
  formulas.AddFormula(5, 40, "D2");
  EXPECT_EQ(formulas.FindFormula(0, 40)->SharedText().Id(), formulas.FindFormula(2, 40)->SharedText().Id());
  EXPECT_NE(formulas.FindFormula(2, 40)->SharedText().Id(), formulas.FindFormula(3, 40)->SharedText().Id());
  EXPECT_TRUE(formulas.FindFormula(0, 40)->SharedText().HeldByOthers());
  EXPECT_FALSE(formulas.FindFormula(3, 40)->SharedText().HeldByOthers());
  // Two texts that take turns down a column share theirs too.
  for (uint32_t r = 10; r < 16; ++r) formulas.AddFormula(r, 40, r % 2 ? "TRUE()" : "FALSE()");
  EXPECT_EQ(formulas.FindFormula(10, 40)->SharedText().Id(), formulas.FindFormula(14, 40)->SharedText().Id());
  EXPECT_EQ(formulas.FindFormula(11, 40)->SharedText().Id(), formulas.FindFormula(15, 40)->SharedText().Id());
}

TEST(ColRowRecordStore, IndexAccessAndShifts) {
  TsRowRecords rows;
  for (uint32_t r : {9u, 2u, 5u}) rows.Add(r)->Height = static_cast<float>(r);
  EXPECT_EQ(rows.Count(), 3);
  EXPECT_EQ(rows.Items(0)->Row, 2u);
  EXPECT_EQ(rows.Items(2)->Row, 9u);
  EXPECT_EQ(rows.Items(3), nullptr);
  EXPECT_EQ(rows.Items(-1), nullptr);
  PRow five = rows.Find(5);
  rows.DeleteIndex(2);
  EXPECT_EQ(rows.Find(4), five);
  EXPECT_EQ(five->Row, 4u);
  EXPECT_EQ(rows.Find(2), nullptr);
  rows.InsertIndex(4);
  EXPECT_EQ(rows.Find(5), five);
  EXPECT_EQ(rows.Find(9)->Height, 9.0f);
}

}  // namespace
}  // namespace celvane
