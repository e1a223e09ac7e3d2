#pragma once
// The keyed stores of a worksheet (cells, comments, hyperlinks, merged ranges,
// formulas), ordered by row and then column, with rectangle enumerators and the
// structural operations that row and column changes need; the row and column
// record stores; and the cell-format list.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/dozClasses_tree.h"
#include "model/dozLineEdit.h"
#include "model/dozTypes.h"

namespace celvane {

class TsSpreadsheetParser;
enum TsFormulaDialect : uint8_t;

enum TsCalcState : uint8_t { csNotCalculated, csCalculating, csCalculated };

// The parser type belongs to the formula engine; its deleter is defined there.
struct TsFormulaParserDeleter {
  void operator()(TsSpreadsheetParser* AParser) const;
};
using TsFormulaParserPtr = std::unique_ptr<TsSpreadsheetParser, TsFormulaParserDeleter>;
// The tree the formulas of one text block share (formula/dozSharedTree.h).
class TsSharedTree;
struct TsSharedTreeDeleter {
  void operator()(TsSharedTree* ATree) const;
};
using TsSharedTreePtr = std::unique_ptr<TsSharedTree, TsSharedTreeDeleter>;

// A formula's text as one counted, immutable block that formulas filled down a
// column share: a row number in a reference that equals the formula's own row
// is kept as a mark and read back as the row of the formula it is read for.
// A text that holds a mark byte itself is kept as it is. Counting is not
// atomic: a workbook is used by one thread at a time.
class TsFormulaText {
 public:
  TsFormulaText() = default;
  TsFormulaText(const TsFormulaText& A) : FBlock(A.FBlock) {
    if (FBlock) ++FBlock->Refs;
  }
  TsFormulaText(TsFormulaText&& A) noexcept : FBlock(A.FBlock) { A.FBlock = nullptr; }
  ~TsFormulaText() { Release(); }
  TsFormulaText& operator=(TsFormulaText A) noexcept {
    std::swap(FBlock, A.FBlock);
    return *this;
  }

  // AText as read at row ARow (0-based).
  static TsFormulaText Make(std::string_view AText, uint32_t ARow);
  // The kept form of AText at row ARow; true when it holds marks.
  static bool Encode(std::string_view AText, uint32_t ARow, std::string& AEncoded);
  static TsFormulaText FromEncoded(std::string_view AEncoded, bool AMarked);

  // An empty text has no block.
  bool empty() const { return !FBlock; }
  std::string Str(uint32_t ARow) const;
  // Whether the block holds exactly AEncoded, with marks as Encode reported.
  bool Holds(std::string_view AEncoded, bool AMarked) const {
    return FBlock && FBlock->Marked == AMarked && std::string_view(FBlock->Data, FBlock->Size) == AEncoded;
  }
  // The same text, read at ATo instead of AFrom.
  TsFormulaText Rebased(uint32_t AFrom, uint32_t ATo) const;
  // The same text in a block of its own, without the block's tree.
  TsFormulaText Detached() const;
  bool Marked() const { return FBlock && FBlock->Marked; }
  // The same for every copy of one block: texts with equal ids are equal.
  const void* Id() const { return FBlock; }
  // Whether others hold the block too: formulas further down, or the store,
  // which keeps the two texts it stored last in a column.
  bool HeldByOthers() const { return FBlock && FBlock->Refs > 1; }
  // Whether every mark stands for the row number of a cell reference, so that
  // the formulas sharing the block differ in those rows alone: not inside a
  // quoted text or sheet name, not in a number, a function or a longer name.
  bool MarksOnlyReferenceRows() const;
  // How many row marks the block holds.
  size_t MarkCount() const;
  // The parse tree that the formulas holding this block share, made by the
  // first of them to need one and freed with the block; nullptr before that.
  // It belongs to the text, not to one of its holders, hence const.
  TsSharedTree* SharedTree() const { return FBlock ? FBlock->Tree : nullptr; }
  void SetSharedTree(TsSharedTreePtr ATree) const;

 private:
  struct TBlock {
    uint32_t Refs;
    uint32_t Size;
    TsSharedTree* Tree;
    bool Marked;
    char Data[1];
  };
  void Release();

  TBlock* FBlock = nullptr;
};

struct TsFormula {
  uint32_t Row = 0;
  uint32_t Col = 0;
  TsCalcState CalcState = csNotCalculated;

 private:
  bool FKept = false;
  TsFormulaDialect FKeptDialect{};
  bool FWithoutStoredValue = false;
  uint32_t FId = 0;

 public:
  TsFormulaParserPtr Parser;

  // A formula of a file that the engine cannot take (an unknown function, a
  // reference into another file) keeps the file's text in the file's dialect,
  // and its cell the file's value: it has no tree, is not calculated, and only
  // writers of that dialect write it as a formula.
  bool Kept() const { return FKept; }
  TsFormulaDialect KeptDialect() const { return FKeptDialect; }
  // A kept formula whose file stored no value: its cell shows #NAME? for
  // want of one, and saves write the formula without a value.
  bool WithoutStoredValue() const { return FWithoutStoredValue; }
  void SetWithoutStoredValue() { FWithoutStoredValue = true; }
  // Who the formula is, whatever row and column it moves to: a formula written
  // (or written again) gets a number no other formula of the process has, and
  // a move (rows or columns inserted, deleted or moved, a sort, a cell dragged)
  // keeps it. Callers that answer a formula later find it again by it.
  uint32_t Id() const { return FId; }

  // Excel A1 dialect, without the leading "="; set through TsFormulas::SetFormulaText.
  std::string Text() const { return FText.Str(Row); }
  bool HasText() const { return !FText.empty(); }
  // The text as stored, possibly shared with formulas further down the column.
  const TsFormulaText& SharedText() const { return FText; }
  // A new key; the text stays the same.
  void MoveTo(uint32_t ARow, uint32_t ACol) {
    if (ARow != Row && FText.Marked()) FText = FText.Rebased(Row, ARow);
    Row = ARow;
    Col = ACol;
  }

 private:
  friend class TsFormulas;
  TsFormulaText FText;
};
static_assert(sizeof(TsFormula) <= 32, "a stored formula is four words");
using PsFormula = TsFormula*;

// Where a record keeps its key. Merged ranges are keyed by their top-left corner.
template <typename T>
struct TsRowColKey {
  static uint32_t Row(const T& AData) { return AData.Row; }
  static uint32_t Col(const T& AData) { return AData.Col; }
  static void Set(T& AData, uint32_t ARow, uint32_t ACol) {
    AData.Row = ARow;
    AData.Col = ACol;
  }
};
template <>
struct TsRowColKey<TsFormula> {
  static uint32_t Row(const TsFormula& AData) { return AData.Row; }
  static uint32_t Col(const TsFormula& AData) { return AData.Col; }
  static void Set(TsFormula& AData, uint32_t ARow, uint32_t ACol) { AData.MoveTo(ARow, ACol); }
};
template <>
struct TsRowColKey<TsCellRange> {
  static uint32_t Row(const TsCellRange& AData) { return AData.Row1; }
  static uint32_t Col(const TsCellRange& AData) { return AData.Col1; }
  static void Set(TsCellRange& AData, uint32_t ARow, uint32_t ACol) {
    AData.Row1 = ARow;
    AData.Col1 = ACol;
  }
};

inline constexpr uint64_t RowColKey(uint32_t ARow, uint32_t ACol) {
  return (uint64_t{ARow} << 32) | ACol;
}
inline constexpr uint32_t KeyRow(uint64_t AKey) {
  return static_cast<uint32_t>(AKey >> 32);
}
inline constexpr uint32_t KeyCol(uint64_t AKey) {
  return static_cast<uint32_t>(AKey);
}

// A record's key, read from and stored into the record: the index of a store
// leaves the keys of records appended in order with the records.
template <typename T>
struct TsRowColKeyOf {
  static uint64_t Of(const T* AData) {
    return RowColKey(TsRowColKey<T>::Row(*AData), TsRowColKey<T>::Col(*AData));
  }
  static void Set(T* AData, uint64_t AKey) { TsRowColKey<T>::Set(*AData, KeyRow(AKey), KeyCol(AKey)); }
};

// The row limit of the "everything" enumerators; lowered to the last record's row.
inline constexpr uint32_t RowColEnumAll = 0x7FFFFFFF;

template <typename T>
class TsRowColEnumerator;

// A store of records keyed by (row, column). Lookups, inserts and deletes are
// logarithmic; shifting rows or columns rewrites the keys in one pass.
template <typename T>
class TsRowColAVLTree {
 public:
  using TIndex = TsOrderedIndex<T*, TsRowColKeyOf<T>>;
  using TNode = typename TIndex::Position;

  explicit TsRowColAVLTree(bool AOwnsData = true) : FOwnsData(AOwnsData) {}
  // Derived parts are gone by now, so the records are disposed through the pool directly.
  virtual ~TsRowColAVLTree() { ClearRecords(); }
  TsRowColAVLTree(const TsRowColAVLTree&) = delete;
  TsRowColAVLTree& operator=(const TsRowColAVLTree&) = delete;

  bool OwnsData() const { return FOwnsData; }
  int32_t Count() const { return static_cast<int32_t>(FIndex.Size()); }

  // A new record with the key set. A key that is already present gives back its record.
  T* Add(uint32_t ARow, uint32_t ACol) {
    TNode existing;
    T* data = NewData();
    TsRowColKey<T>::Set(*data, ARow, ACol);
    if (FIndex.Insert(RowColKey(ARow, ACol), data, &existing)) return data;
    Dispose(data);
    return existing.value();
  }

  void Clear() { ClearRecords(); }

  void DeleteNode(TNode ANode) {
    if (!ANode) return;
    T* data = ANode.value();
    FIndex.Erase(ANode);
    if (FOwnsData) DisposeData(data);
  }

  void Delete(uint32_t ARow, uint32_t ACol) { DeleteNode(FIndex.Find(RowColKey(ARow, ACol))); }

  T* Find(uint32_t ARow, uint32_t ACol) const { return FIndex.FindValue(RowColKey(ARow, ACol)); }
  // Find for a caller that looks up nearby keys in turn (TsOrderedIndex::FindValueNear).
  T* FindNear(uint32_t ARow, uint32_t ACol, TsIndexFinger& AFinger) const {
    return FIndex.FindValueNear(RowColKey(ARow, ACol), AFinger);
  }
  static T* GetData(TNode ANode) { return ANode ? ANode.value() : nullptr; }
  T* GetFirst() const { return GetData(FIndex.First()); }
  T* GetLast() const { return GetData(FIndex.Last()); }

  virtual void DeleteRowOrCol(uint32_t AIndex, bool AIsRow) {
    FIndex.Rewrite([&](uint64_t& AKey, T* AData) {
      uint32_t row = KeyRow(AKey), col = KeyCol(AKey);
      uint32_t& idx = AIsRow ? row : col;
      if (idx == AIndex) {
        if (FOwnsData) DisposeData(AData);
        return false;
      }
      if (idx > AIndex) {
        --idx;
        AKey = RowColKey(row, col);
        TsRowColKey<T>::Set(*AData, row, col);
      }
      return true;
    });
  }

  // An entry already at the last possible index has nowhere to go and is deleted.
  void InsertRowOrCol(uint32_t AIndex, bool AIsRow) {
    FIndex.Rewrite([&](uint64_t& AKey, T* AData) {
      uint32_t row = KeyRow(AKey), col = KeyCol(AKey);
      uint32_t& idx = AIsRow ? row : col;
      if (idx < AIndex) return true;
      if (idx == UINT32_MAX) {
        if (FOwnsData) DisposeData(AData);
        return false;
      }
      ++idx;
      AKey = RowColKey(row, col);
      TsRowColKey<T>::Set(*AData, row, col);
      return true;
    });
  }

  // The records keep their content and their addresses; only the keys change.
  virtual void Exchange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
    if (ARow1 == ARow2 && ACol1 == ACol2) return;
    T* p = Find(ARow1, ACol1);
    T* q = Find(ARow2, ACol2);
    if (p) FIndex.EraseKey(RowColKey(ARow1, ACol1));
    if (q) FIndex.EraseKey(RowColKey(ARow2, ACol2));
    if (p) Attach(p, ARow2, ACol2);
    if (q) Attach(q, ARow1, ACol1);
  }

  void MoveAlongRow(uint32_t ARow, uint32_t AFromCol, uint32_t AToCol) {
    if (AFromCol == AToCol) return;
    const TNode n = FIndex.LowerBound(RowColKey(ARow, 0));
    if (!n || KeyRow(n.key()) != ARow) return;
    if (AFromCol < AToCol) {
      for (uint32_t c = AFromCol; c < AToCol; ++c) Exchange(ARow, c, ARow, c + 1);
    } else {
      for (uint32_t c = AFromCol; c > AToCol; --c) Exchange(ARow, c, ARow, c - 1);
    }
  }

  // Navigation, for the enumerators and the sheet's own walks.
  TNode FirstNode() const { return FIndex.First(); }
  TNode LastNode() const { return FIndex.Last(); }
  TNode FindNode(uint32_t ARow, uint32_t ACol) const { return FIndex.Find(RowColKey(ARow, ACol)); }
  // The first entry at or after (ARow, ACol).
  TNode FindNearest(uint32_t ARow, uint32_t ACol) const { return FIndex.LowerBound(RowColKey(ARow, ACol)); }
  // The last entry at or before (ARow, ACol).
  TNode FindNearestBefore(uint32_t ARow, uint32_t ACol) const { return FIndex.FindLE(RowColKey(ARow, ACol)); }
  static TNode Successor(TNode ANode) {
    TIndex::Next(ANode);
    return ANode;
  }
  static TNode Predecessor(TNode ANode) {
    TIndex::Prev(ANode);
    return ANode;
  }
  static uint32_t NodeRow(TNode ANode) { return KeyRow(ANode.key()); }
  static uint32_t NodeCol(TNode ANode) { return KeyCol(ANode.key()); }

  // Every key rewritten in one pass, for bulk moves; see TsOrderedIndex::Rewrite.
  // AVisit(uint32_t& ARow, uint32_t& ACol, T* AData) returns false to delete the entry.
  template <typename F>
  void RewriteKeys(F AVisit) {
    FIndex.Rewrite([&](uint64_t& AKey, T* AData) {
      uint32_t row = KeyRow(AKey), col = KeyCol(AKey);
      if (!AVisit(row, col, AData)) {
        if (FOwnsData) DisposeData(AData);
        return false;
      }
      AKey = RowColKey(row, col);
      TsRowColKey<T>::Set(*AData, row, col);
      return true;
    });
  }

  bool VerifyIndex() const { return FIndex.Verify(); }
  // Unchanged while no entry is added, removed or re-keyed (lookup caches).
  uint64_t ChangeCount() const { return FIndex.ChangeCount(); }
  // Unchanged while entries are only added.
  uint64_t ReshapeCount() const { return FIndex.ReshapeCount(); }
  // The entry of rank AIndex in key order; none past the last.
  TNode NodeAtRank(size_t AIndex) const { return FIndex.Nth(AIndex); }
  // The number of entries before (ARow, ACol) in key order.
  size_t RankOf(uint32_t ARow, uint32_t ACol) const { return FIndex.Rank(RowColKey(ARow, ACol)); }
  // The records inside the rectangle, row by row and left to right, for
  // scans over many cells; AVisit(const T* AData) returns false to stop.
  // Outside entries of a row are skipped with a search from the first one on.
  template <typename F>
  void VisitRect(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2, F AVisit) const {
    if (ARow1 > ARow2 || ACol1 > ACol2) return;
    const uint64_t last = RowColKey(ARow2, ACol2);
    const uint32_t span = ACol2 - ACol1;
    // The records lie apart from the keys; asking for them early hides the memory latency.
    constexpr int kAhead = 8;
    FIndex.VisitRuns(RowColKey(ARow1, ACol1), [&](const auto& ARun, uint64_t& AWant) {
      for (int i = 0; i < ARun.Count; ++i) {
        const uint64_t key = ARun.KeyAt(i);
        if (key > last) return -1;
        const uint32_t col = KeyCol(key);
        if (col - ACol1 > span) {
          // Not past the last row here: the key would be above last.
          AWant = col > ACol2 ? RowColKey(KeyRow(key) + 1, ACol1) : RowColKey(KeyRow(key), ACol1);
          return i + 1;
        }
        if (i + kAhead < ARun.Count) __builtin_prefetch(ARun.ValueAt(i + kAhead));
        if (!AVisit(static_cast<const T*>(ARun.ValueAt(i)))) return -1;
      }
      return ARun.Count;
    });
  }

  // Every key in order, a leaf's run at a time: AVisit(const auto& ARun) reads
  // the ARun.Count keys with ARun.KeyAt(i). A leaf that keeps its keys hands
  // them over without touching the records; a dense one reads each from its record.
  template <typename F>
  void VisitKeys(F AVisit) const {
    FIndex.VisitRuns(0, [&](const auto& ARun, uint64_t&) {
      AVisit(ARun);
      return ARun.Count;
    });
  }

  // The keys moved by a block of lines inserted or deleted, in place instead
  // of a rewrite of the index: one pass over the keys behind the edit,
  // whatever its size. The entries on deleted lines go, and so do those an
  // insert would push past the last line. ASetKey(uint64_t AKey, T* AData)
  // stores a record's new key into it.
  void ShiftLinesInPlace(const TsLineEdit& AEdit) { ShiftLinesInPlace(AEdit, SetKeyOf); }
  template <typename G>
  void ShiftLinesInPlace(const TsLineEdit& AEdit, G ASetKey) {
    if (AEdit.Count == 0) return;
    const uint32_t first = AEdit.First, count = AEdit.Count, end = AEdit.End();
    if (AEdit.IsDelete)
      EraseLines(first, end, AEdit.IsRow);
    else
      EraseLines(UINT32_MAX - (count - 1), uint64_t{UINT32_MAX} + 1, AEdit.IsRow);
    if (AEdit.IsRow) {
      const uint64_t shift = uint64_t{count} << 32;
      // Separators left on deleted (or dropped) rows must stay between the keys around them.
      if (AEdit.IsDelete)
        FIndex.MapKeysFrom(
            RowColKey(first, 0),
            [=](uint64_t AKey) { return KeyRow(AKey) < end ? RowColKey(first, 0) : AKey - shift; }, ASetKey);
      else
        FIndex.MapKeysFrom(
            RowColKey(first, 0),
            [=](uint64_t AKey) { return KeyRow(AKey) > UINT32_MAX - count ? ~uint64_t{0} : AKey + shift; },
            ASetKey);
      return;
    }
    if (AEdit.IsDelete)
      FIndex.MapKeysFrom(
          0,
          [=](uint64_t AKey) {
            const uint32_t col = KeyCol(AKey);
            return col < first ? AKey : col < end ? RowColKey(KeyRow(AKey), first) : AKey - count;
          },
          ASetKey);
    else
      FIndex.MapKeysFrom(
          0,
          [=](uint64_t AKey) {
            const uint32_t col = KeyCol(AKey);
            if (col < first) return AKey;
            return col > UINT32_MAX - count ? RowColKey(KeyRow(AKey), UINT32_MAX) : AKey + count;
          },
          ASetKey);
  }
  void InsertRowOrColInPlace(uint32_t AIndex, bool AIsRow) { ShiftLinesInPlace({AIndex, 1, AIsRow, false}); }
  void DeleteRowOrColInPlace(uint32_t AIndex, bool AIsRow) { ShiftLinesInPlace({AIndex, 1, AIsRow, true}); }

  // Gives every listed record its new key at once, so records may trade places;
  // the others keep theirs. A listed record must be in the store.
  void Rekey(std::vector<std::pair<T*, uint64_t>> AMoves) {
    std::vector<uint64_t> oldKeys;
    oldKeys.reserve(AMoves.size());
    for (const auto& m : AMoves)
      oldKeys.push_back(RowColKey(TsRowColKey<T>::Row(*m.first), TsRowColKey<T>::Col(*m.first)));
    auto byNewKey = [](const auto& A, const auto& B) { return A.second < B.second; };
    if (!std::is_sorted(oldKeys.begin(), oldKeys.end())) std::sort(oldKeys.begin(), oldKeys.end());
    if (!std::is_sorted(AMoves.begin(), AMoves.end(), byNewKey))
      std::sort(AMoves.begin(), AMoves.end(), byNewKey);
    bool samePlaces = oldKeys.size() == AMoves.size();
    for (size_t i = 0; samePlaces && i < oldKeys.size(); ++i) samePlaces = oldKeys[i] == AMoves[i].second;
    if (!samePlaces) {
      for (uint64_t key : oldKeys) FIndex.EraseKey(key);
      for (const auto& m : AMoves) Attach(m.first, KeyRow(m.second), KeyCol(m.second));
      return;
    }
    // The records only trade places the store already has (a sort of full
    // rows): the values are swapped in the leaves, and no node changes. The
    // places are all found, and made to keep their keys, before any record
    // takes its new key.
    std::vector<TNode> places;
    places.reserve(AMoves.size());
    TNode n;
    for (const auto& m : AMoves) {
      for (int step = 0; n && n.key() < m.second && step < 8; ++step) TIndex::Next(n);
      if (!n || n.key() != m.second) n = FIndex.Find(m.second);
      FIndex.KeepKeys(n);
      places.push_back(n);
    }
    for (size_t i = 0; i < AMoves.size(); ++i) {
      FIndex.SetValue(places[i], AMoves[i].first);
      TsRowColKey<T>::Set(*AMoves[i].first, KeyRow(AMoves[i].second), KeyCol(AMoves[i].second));
    }
  }

 protected:
  virtual void DisposeData(T*& AData) {
    Dispose(AData);
    AData = nullptr;
  }
  virtual T* NewData() { return FOwnsData ? FPool.New() : new T(); }

  // Takes a record out of the index without freeing it, and puts one back under a new key.
  void Detach(uint32_t ARow, uint32_t ACol) { FIndex.EraseKey(RowColKey(ARow, ACol)); }
  void Attach(T* AData, uint32_t ARow, uint32_t ACol) {
    TsRowColKey<T>::Set(*AData, ARow, ACol);
    TNode existing;
    // A key clash can only come from records written over each other; the newcomer wins.
    if (!FIndex.Insert(RowColKey(ARow, ACol), AData, &existing)) {
      T* old = existing.value();
      FIndex.Erase(existing);
      if (FOwnsData) DisposeData(old);
      FIndex.Insert(RowColKey(ARow, ACol), AData);
    }
  }

 private:
  static void SetKeyOf(uint64_t AKey, T* AData) { TsRowColKey<T>::Set(*AData, KeyRow(AKey), KeyCol(AKey)); }

  // Deletes the entries on the rows (columns) AFrom up to, not including, ATo.
  void EraseLines(uint32_t AFrom, uint64_t ATo, bool AIsRow) {
    if (AIsRow) {
      for (TNode n = FIndex.LowerBound(RowColKey(AFrom, 0)); n && KeyRow(n.key()) < ATo;
           n = FIndex.LowerBound(RowColKey(AFrom, 0)))
        DeleteNode(n);
      return;
    }
    for (TNode n = FIndex.First(); n;) {
      const uint32_t row = KeyRow(n.key());
      for (TNode hit = FIndex.LowerBound(RowColKey(row, AFrom));
           hit && KeyRow(hit.key()) == row && KeyCol(hit.key()) < ATo;
           hit = FIndex.LowerBound(RowColKey(row, AFrom)))
        DeleteNode(hit);
      if (row == UINT32_MAX) break;
      n = FIndex.LowerBound(RowColKey(row + 1, 0));
    }
  }

  void Dispose(T* AData) {
    if (FOwnsData)
      FPool.Delete(AData);
    else
      delete AData;
  }
  void ClearRecords() {
    if (FOwnsData) {
      for (TNode n = FIndex.First(); n; TIndex::Next(n)) FPool.Delete(n.value());
    }
    FIndex.Clear();
  }

  TIndex FIndex;
  TsRecordPool<T> FPool;
  bool FOwnsData;
};

// Walks the records inside a rectangle, forward or backward, skipping the
// entries outside the column span with nearest-key searches. The store must not
// change while an enumerator walks it. Also serves a range-based for loop.
template <typename T>
class TsRowColEnumerator {
 public:
  using TTree = TsRowColAVLTree<T>;
  using TNode = typename TTree::TNode;

  TsRowColEnumerator(const TTree* ATree, uint32_t AStartRow, uint32_t AStartCol, uint32_t AEndRow,
                     uint32_t AEndCol, bool AReverse)
      : StartRow(std::min(AStartRow, AEndRow)),
        EndRow(std::max(AStartRow, AEndRow)),
        StartCol(std::min(AStartCol, AEndCol)),
        EndCol(std::max(AStartCol, AEndCol)),
        Reverse(AReverse),
        FTree(ATree) {
    if (EndRow == RowColEnumAll) {
      if (const TNode last = FTree->LastNode()) EndRow = TTree::NodeRow(last);
    }
  }

  bool MoveNext() {
    if (FDone) return false;
    TNode n;
    if (!FStarted) {
      FStarted = true;
      ++FSearches;
      n = Reverse ? FTree->FindNearestBefore(EndRow, EndCol) : FTree->FindNearest(StartRow, StartCol);
    } else {
      n = Reverse ? TTree::Predecessor(FCurrentNode) : TTree::Successor(FCurrentNode);
    }
    n = Reverse ? SeekBackward(n) : SeekForward(n);
    FCurrentNode = n;
    if (!n) FDone = true;
    return static_cast<bool>(n);
  }

  T* GetCurrent() const { return FCurrentNode ? FCurrentNode.value() : nullptr; }
  TsRowColEnumerator& GetEnumerator() { return *this; }
  // The searches of the index so far: one to start and one per stretch skipped.
  uint64_t Searches() const { return FSearches; }

  struct Sentinel {};
  class Iterator {
   public:
    explicit Iterator(TsRowColEnumerator* AOwner) : FOwner(AOwner) {}
    T* operator*() const { return FOwner->GetCurrent(); }
    Iterator& operator++() {
      FOwner->MoveNext();
      return *this;
    }
    bool operator!=(Sentinel) const { return FOwner->GetCurrent() != nullptr; }

   private:
    TsRowColEnumerator* FOwner;
  };
  Iterator begin() {
    if (!FStarted) MoveNext();
    return Iterator(this);
  }
  Sentinel end() const { return {}; }

  uint32_t StartRow;
  uint32_t EndRow;
  uint32_t StartCol;
  uint32_t EndCol;
  bool Reverse;

 private:
  TNode SeekForward(TNode n) {
    while (n) {
      const uint32_t r = TTree::NodeRow(n), c = TTree::NodeCol(n);
      if (r > EndRow) return {};
      if (c > EndCol || c < StartCol || r < StartRow) ++FSearches;
      if (c > EndCol) {
        if (r == UINT32_MAX) return {};
        n = FTree->FindNearest(r + 1, StartCol);
      } else if (c < StartCol) {
        n = FTree->FindNearest(r, StartCol);
      } else if (r < StartRow) {
        n = FTree->FindNearest(StartRow, StartCol);
      } else {
        return n;
      }
    }
    return {};
  }
  TNode SeekBackward(TNode n) {
    while (n) {
      const uint32_t r = TTree::NodeRow(n), c = TTree::NodeCol(n);
      if (r < StartRow) return {};
      if (c < StartCol || c > EndCol || r > EndRow) ++FSearches;
      if (c < StartCol) {
        if (r == 0) return {};
        n = FTree->FindNearestBefore(r - 1, EndCol);
      } else if (c > EndCol) {
        n = FTree->FindNearestBefore(r, EndCol);
      } else if (r > EndRow) {
        n = FTree->FindNearestBefore(EndRow, EndCol);
      } else {
        return n;
      }
    }
    return {};
  }

  const TTree* FTree;
  TNode FCurrentNode;
  uint64_t FSearches = 0;
  bool FStarted = false;
  bool FDone = false;
};

using TsCellEnumerator = TsRowColEnumerator<TCell>;
using TsCommentEnumerator = TsRowColEnumerator<TsComment>;
using TsHyperlinkEnumerator = TsRowColEnumerator<TsHyperlink>;
using TsCellRangeEnumerator = TsRowColEnumerator<TsCellRange>;
using TsFormulaEnumerator = TsRowColEnumerator<TsFormula>;

// The rich-text runs of one cell, kept beside the cells under its position.
struct TsCellRichText {
  uint32_t Row = 0;
  uint32_t Col = 0;
  TsRichTextParams Params;
};

// The cells of a sheet, and their rich-text runs under the same keys: every
// move of the cells' keys below moves the runs' keys too, and a cell that goes
// takes its runs along.
class TsCells : public TsRowColAVLTree<TCell> {
 public:
  explicit TsCells(TsWorksheet* AWorksheet, bool AOwnsData = true)
      : TsRowColAVLTree<TCell>(AOwnsData), FWorksheet(AWorksheet) {}

  // The runs of the cell at the position; empty when it has none.
  const TsRichTextParams& RichTextParams(uint32_t ARow, uint32_t ACol) const;
  // The runs at the position of ACell, which may be a copy of a record; empty for none.
  const TsRichTextParams& RichTextParams(const TCell* ACell) const;
  // Empty AParams drop the entry.
  void SetRichTextParams(uint32_t ARow, uint32_t ACol, TsRichTextParams AParams);
  // Only for a record this store holds: a copy leaves the position as it is.
  void SetRichTextParams(const TCell& ACell, TsRichTextParams AParams);
  int32_t RichTextCount() const { return FRichTexts.Count(); }

  void Clear();
  void DeleteRowOrCol(uint32_t AIndex, bool AIsRow) override;
  void InsertRowOrCol(uint32_t AIndex, bool AIsRow);
  void Exchange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) override;
  void ShiftLinesInPlace(const TsLineEdit& AEdit);
  void InsertRowOrColInPlace(uint32_t AIndex, bool AIsRow) { ShiftLinesInPlace({AIndex, 1, AIsRow, false}); }
  void DeleteRowOrColInPlace(uint32_t AIndex, bool AIsRow) { ShiftLinesInPlace({AIndex, 1, AIsRow, true}); }
  void Rekey(std::vector<std::pair<TCell*, uint64_t>> AMoves);

  TsWorksheet* Worksheet() const { return FWorksheet; }

  PCell AddCell(uint32_t ARow, uint32_t ACol) {
    PCell cell = Add(ARow, ACol);
    if (FColSpan.Stamp == ReshapeCount()) {
      FColSpan.First = std::min(FColSpan.First, ACol);
      FColSpan.Last = std::max(FColSpan.Last, ACol);
    }
    return cell;
  }
  // The least and greatest column of the cells, (UINT32_MAX, 0) without any.
  // Kept up to date while cells are only added; any other change has it
  // looked up again from the keys on the next call.
  void OccupiedColSpan(uint32_t& AFirst, uint32_t& ALast) const;
  void DeleteCell(uint32_t ARow, uint32_t ACol) { Delete(ARow, ACol); }
  PCell FindCell(uint32_t ARow, uint32_t ACol) const { return Find(ARow, ACol); }
  PCell GetFirstCell() const { return GetFirst(); }
  PCell GetLastCell() const { return GetLast(); }
  PCell GetFirstCellOfRow(uint32_t ARow) const;
  PCell GetLastCellOfRow(uint32_t ARow) const;

  TsCellEnumerator GetEnumerator() const { return {this, 0, 0, RowColEnumAll, RowColEnumAll, false}; }
  TsCellEnumerator GetRowEnumerator(uint32_t ARow, uint32_t AStartCol = 0,
                                    uint32_t AEndCol = RowColEnumAll) const {
    return {this, ARow, AStartCol, ARow, AEndCol, false};
  }
  TsCellEnumerator GetReverseRowEnumerator(uint32_t ARow, uint32_t AStartCol = 0,
                                           uint32_t AEndCol = RowColEnumAll) const {
    return {this, ARow, AStartCol, ARow, AEndCol, true};
  }
  TsCellEnumerator GetColEnumerator(uint32_t ACol, uint32_t AStartRow = 0,
                                    uint32_t AEndRow = RowColEnumAll) const {
    return {this, AStartRow, ACol, AEndRow, ACol, false};
  }
  TsCellEnumerator GetRangeEnumerator(uint32_t AStartRow, uint32_t AStartCol, uint32_t AEndRow,
                                      uint32_t AEndCol) const {
    return {this, AStartRow, AStartCol, AEndRow, AEndCol, false};
  }

 protected:
  void DisposeData(TCell*& AData) override;

 private:
  TsWorksheet* FWorksheet;
  TsRowColAVLTree<TsCellRichText> FRichTexts;
  struct TColSpan {
    uint64_t Stamp = 0;
    uint32_t First = UINT32_MAX;
    uint32_t Last = 0;
  };
  mutable TColSpan FColSpan;
};

class TsComments : public TsRowColAVLTree<TsComment> {
 public:
  explicit TsComments(bool AOwnsData = true) : TsRowColAVLTree<TsComment>(AOwnsData) {}
  PsComment AddComment(uint32_t ARow, uint32_t ACol, const std::string& AText,
                       const std::string& AAuthor = {});
  void DeleteComment(uint32_t ARow, uint32_t ACol) { Delete(ARow, ACol); }
  TsCommentEnumerator GetEnumerator() const { return {this, 0, 0, RowColEnumAll, RowColEnumAll, false}; }
};

class TsHyperlinks : public TsRowColAVLTree<TsHyperlink> {
 public:
  explicit TsHyperlinks(bool AOwnsData = true) : TsRowColAVLTree<TsHyperlink>(AOwnsData) {}
  PsHyperlink AddHyperlink(uint32_t ARow, uint32_t ACol, const std::string& ATarget,
                           const std::string& ATooltip = "");
  void DeleteHyperlink(uint32_t ARow, uint32_t ACol) { Delete(ARow, ACol); }
  TsHyperlinkEnumerator GetEnumerator() const { return {this, 0, 0, RowColEnumAll, RowColEnumAll, false}; }
  TsHyperlinkEnumerator GetRangeEnumerator(uint32_t AStartRow, uint32_t AStartCol, uint32_t AEndRow,
                                           uint32_t AEndCol) const {
    return {this, AStartRow, AStartCol, AEndRow, AEndCol, false};
  }
};

using PsCellRange = TsCellRange*;

// The merged ranges of a sheet, which never overlap. Besides the store's own
// index by top-left corner, the ranges taller than kShortRows are kept by
// column and then row, so the ranges that meet a rectangle are found with a few
// searches per row (or column) that holds one, not with a walk over them all.
class TsMergedCells : public TsRowColAVLTree<TsCellRange> {
 public:
  static constexpr uint32_t kShortRows = 64;

  explicit TsMergedCells(bool AOwnsData = true) : TsRowColAVLTree<TsCellRange>(AOwnsData) {}
  PsCellRange AddRange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2);
  void DeleteRange(uint32_t ARow, uint32_t ACol);
  PsCellRange FindRangeWithCell(uint32_t ARow, uint32_t ACol) const;
  // Every range that shares a position with the rectangle, in no particular order.
  std::vector<PsCellRange> FindOverlapping(const TsCellRange& ARect) const;
  void DeleteRowOrCol(uint32_t AIndex, bool AIsRow) override { ShiftLines({AIndex, 1, AIsRow, true}); }
  // The ranges after a block of lines was inserted or deleted: they move, grow
  // by the lines inserted inside them (listed in AGrown when given), shrink by
  // the lines deleted from them, and go with their last line.
  void ShiftLines(const TsLineEdit& AEdit, std::vector<TsCellRange>* AGrown = nullptr);
  // Moves a range's top-left corner to the other position and its bottom-right corner with it.
  void Exchange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) override;
  TsCellRangeEnumerator GetEnumerator() const { return {this, 0, 0, RowColEnumAll, RowColEnumAll, false}; }

 private:
  static bool IsTall(const TsCellRange& ARange) {
    return ARange.Row2 > ARange.Row1 && ARange.Row2 - ARange.Row1 >= kShortRows;
  }
  // AVisit(PsCellRange) for each range that meets ARect; returns false to stop.
  template <typename F>
  void VisitOverlapping(const TsCellRange& ARect, F AVisit) const;
  // The column index follows the ranges added and deleted here; any other
  // change of the store (a clear, a move, a row or column shift) leaves the
  // store's change count behind FSyncedChange, and the next use rebuilds it.
  void Sync() const;
  void Synced() const { FSyncedChange = ChangeCount(); }
  void AddToColumns(PsCellRange ARange) const;

  // Tall ranges by RowColKey(Col1, Row1).
  mutable std::map<uint64_t, PsCellRange> FTall;
  // Upper bounds of the heights of the short ranges and the widths of the tall
  // ones: how far before a rectangle a range that meets it may start.
  mutable uint32_t FShortHeight = 0;
  mutable uint32_t FTallWidth = 0;
  mutable uint64_t FSyncedChange = UINT64_MAX;
};

class TsFormulas : public TsRowColAVLTree<TsFormula> {
 public:
  explicit TsFormulas(bool AOwnsData = true) : TsRowColAVLTree<TsFormula>(AOwnsData) {}
  // Finds or adds the entry; a previous parser is freed and AParser (may be null) stored.
  PsFormula AddFormula(uint32_t ARow, uint32_t ACol, std::string_view AText,
                       TsFormulaParserPtr AParser = nullptr);
  // The same with a kept text (a block read at ARow gives the formula's text).
  PsFormula AddFormula(uint32_t ARow, uint32_t ACol, const TsFormulaText& AText);
  // A formula kept as a file's text in ADialect (see TsFormula::Kept).
  PsFormula AddKeptFormula(uint32_t ARow, uint32_t ACol, std::string_view AText, TsFormulaDialect ADialect);
  // Shares the text with the formula last stored in the column when they read the same there.
  void SetFormulaText(TsFormula& AFormula, std::string_view AText);
  // The text last stored in column ACol (or the one before it) when AText, read at ARow, is that text; else
  // nullptr.
  const TsFormulaText* LastTextOfColumn(uint32_t ARow, uint32_t ACol, std::string_view AText);
  // AFormula takes over the identity of the formula it replaces when a cell moves.
  static void KeepId(TsFormula& AFormula, uint32_t AId) { AFormula.FId = AId; }
  void DeleteFormula(uint32_t ARow, uint32_t ACol);
  void DeleteFormulaOfCell(const TCell* ACell) {
    if (ACell) DeleteFormula(ACell->Row, ACell->Col);
  }
  PsFormula FindFormula(uint32_t ARow, uint32_t ACol) const { return Find(ARow, ACol); }
  PsFormula FindFormulaOfCell(const TCell* ACell) const {
    return ACell ? Find(ACell->Row, ACell->Col) : nullptr;
  }
  // The references to ASheet inside AFormula's own tree after a block of its
  // rows or columns was inserted or deleted; true when any changed.
  static bool FixLineReferences(TsFormula& AFormula, const TsLineEdit& AEdit, const TsWorksheet* ASheet);
  // AFormula was moved from row AFromRow without its text: the text as it read there.
  static void RebaseText(TsFormula& AFormula, uint32_t AFromRow);
  static void ReplaceText(TsFormula& AFormula, const TsFormulaText& AText) { AFormula.FText = AText; }
  // Re-points references to ACell (at its old position) to (ANewRow, ANewCol).
  // References to (ARow, ACol) of ASheet now point at (ANewRow, ANewCol).
  void FixReferenceToMovedCell(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, uint32_t ANewRow,
                               uint32_t ANewCol);
  TsFormulaEnumerator GetEnumerator() const { return {this, 0, 0, RowColEnumAll, RowColEnumAll, false}; }

  // Whether a formula stands in any of the columns ACol1 to ACol2, in any row.
  bool HasFormulasInColumns(uint32_t ACol1, uint32_t ACol2) const;
  // Calls AVisit(TsFormula*) for the formulas inside ARange in key order,
  // after the key AAfter when one is given, until it returns false. A range
  // over columns without formulas (a whole column of numbers beside a column
  // of formulas) is known empty without a walk.
  template <typename F>
  void VisitFormulasIn(const TsCellRange& ARange, std::optional<uint64_t> AAfter, F AVisit) const {
    if (Count() == 0 || !HasFormulasInColumns(ARange.Col1, ARange.Col2)) return;
    const uint32_t from = AAfter ? std::max(ARange.Row1, KeyRow(*AAfter)) : ARange.Row1;
    TsFormulaEnumerator walk(this, from, ARange.Col1, ARange.Row2, ARange.Col2, false);
    while (walk.MoveNext()) {
      TsFormula* f = walk.GetCurrent();
      ++FRectWalkSteps;
      if (AAfter && RowColKey(f->Row, f->Col) <= *AAfter) continue;
      if (!AVisit(f)) break;
    }
    FRectWalkSteps += walk.Searches();
  }
  // The entries and index searches of those walks so far (tests).
  uint64_t RectWalkSteps() const { return FRectWalkSteps; }

 private:
  // The formulas per column, valid while the store's ChangeCount is FColumnsStamp: kept up by
  // adding and deleting formulas, counted afresh after anything else that changed the keys.
  void ColumnAdded(uint32_t ACol, int32_t ACountBefore, uint64_t AStampBefore);
  mutable std::unordered_map<uint32_t, uint32_t> FColumnCounts;
  mutable uint64_t FColumnsStamp = UINT64_MAX;
  mutable uint64_t FRectWalkSteps = 0;

  // The texts last stored in a few columns (by column modulo the count), for
  // sharing: the last one, and the one before it for texts that take turns
  // down a column (TRUE and FALSE).
  static constexpr size_t kSharedColumns = 16;
  struct TLastText {
    uint32_t Col = UINT32_MAX;
    TsFormulaText Text;
    TsFormulaText Before;
  };
  TLastText FLastTexts[kSharedColumns];
  std::string FEncoded;
};

// Row and column records by index, with access by rank (the n-th record in
// index order). The records' addresses are stable.
template <typename T>
struct TsColRowIndex;
template <>
struct TsColRowIndex<TRow> {
  static uint32_t& Of(TRow& ARow) { return ARow.Row; }
};
template <>
struct TsColRowIndex<TCol> {
  static uint32_t& Of(TCol& ACol) { return ACol.Col; }
};

template <typename T>
class TsColRowRecords {
 public:
  TsColRowRecords() = default;
  ~TsColRowRecords() { Clear(); }
  TsColRowRecords(const TsColRowRecords&) = delete;
  TsColRowRecords& operator=(const TsColRowRecords&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FIndex.Size()); }
  T* Find(uint32_t AIndex) const { return FIndex.FindValue(AIndex); }
  // The n-th record in index order, nullptr outside 0..Count-1.
  T* Items(int32_t AIndex) const {
    if (AIndex < 0) return nullptr;
    const auto p = FIndex.Nth(static_cast<size_t>(AIndex));
    return p ? p.value() : nullptr;
  }
  T* First() const {
    const auto p = FIndex.First();
    return p ? p.value() : nullptr;
  }
  T* Last() const {
    const auto p = FIndex.Last();
    return p ? p.value() : nullptr;
  }
  // A new zeroed record; an existing index gives back its record.
  T* Add(uint32_t AIndex) {
    T* rec = FPool.New();
    TsColRowIndex<T>::Of(*rec) = AIndex;
    typename TsOrderedIndex<T*>::Position existing;
    if (FIndex.Insert(AIndex, rec, &existing)) return rec;
    FPool.Delete(rec);
    return existing.value();
  }
  void Remove(uint32_t AIndex) {
    const auto p = FIndex.Find(AIndex);
    if (!p) return;
    T* rec = p.value();
    FIndex.Erase(p);
    FPool.Delete(rec);
  }
  void Clear() {
    for (auto p = FIndex.First(); p; TsOrderedIndex<T*>::Next(p)) FPool.Delete(p.value());
    FIndex.Clear();
  }
  // After a row (column) was inserted at AIndex: every record at or behind it moves by one.
  void InsertIndex(uint32_t AIndex) {
    FIndex.Rewrite([&](uint64_t& AKey, T* ARec) {
      if (AKey < AIndex) return true;
      if (AKey >= UINT32_MAX) {
        FPool.Delete(ARec);
        return false;
      }
      ++AKey;
      TsColRowIndex<T>::Of(*ARec) = static_cast<uint32_t>(AKey);
      return true;
    });
  }
  // After row (column) AIndex was deleted: its record goes, the ones behind move up.
  void DeleteIndex(uint32_t AIndex) {
    FIndex.Rewrite([&](uint64_t& AKey, T* ARec) {
      if (AKey < AIndex) return true;
      if (AKey == AIndex) {
        FPool.Delete(ARec);
        return false;
      }
      --AKey;
      TsColRowIndex<T>::Of(*ARec) = static_cast<uint32_t>(AKey);
      return true;
    });
  }
  // The records moved by a block of lines inserted or deleted, the keys shifted
  // in place without rebuilding the index: those of deleted lines go, and so
  // do those an insert would push past the last index.
  void ShiftLinesInPlace(const TsLineEdit& AEdit) {
    if (AEdit.Count == 0) return;
    const uint64_t first = AEdit.First, count = AEdit.Count, end = AEdit.End();
    const uint64_t from = AEdit.IsDelete ? first : uint64_t{UINT32_MAX} - (count - 1);
    const uint64_t to = AEdit.IsDelete ? end : uint64_t{UINT32_MAX} + 1;
    for (auto p = FIndex.LowerBound(from); p && p.key() < to; p = FIndex.LowerBound(from)) {
      T* rec = p.value();
      FIndex.Erase(p);
      FPool.Delete(rec);
    }
    if (AEdit.IsDelete)
      FIndex.MapKeysFrom(
          first, [=](uint64_t AKey) { return AKey < end ? first : AKey - count; }, SetIndexOf);
    else
      FIndex.MapKeysFrom(
          first, [=](uint64_t AKey) { return AKey + count; }, SetIndexOf);
  }
  void InsertIndexInPlace(uint32_t AIndex) { ShiftLinesInPlace({AIndex, 1, true, false}); }
  void DeleteIndexInPlace(uint32_t AIndex) { ShiftLinesInPlace({AIndex, 1, true, true}); }

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T**;
    using reference = T*;

    Iterator() = default;
    explicit Iterator(typename TsOrderedIndex<T*>::Position APos) : FPos(APos) {}
    T* operator*() const { return FPos.value(); }
    Iterator& operator++() {
      TsOrderedIndex<T*>::Next(FPos);
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const Iterator& AOther) const { return FPos == AOther.FPos; }

   private:
    typename TsOrderedIndex<T*>::Position FPos;
  };
  Iterator begin() const { return Iterator(FIndex.First()); }
  Iterator end() const { return Iterator(typename TsOrderedIndex<T*>::Position{}); }
  // The first record at AIndex or behind it.
  Iterator From(uint32_t AIndex) const { return Iterator(FIndex.LowerBound(AIndex)); }

 private:
  static void SetIndexOf(uint64_t AKey, T* ARec) {
    TsColRowIndex<T>::Of(*ARec) = static_cast<uint32_t>(AKey);
  }

  TsOrderedIndex<T*> FIndex;
  TsRecordPool<T> FPool;
};

using TsRowRecords = TsColRowRecords<TRow>;
using TsColRecords = TsColRowRecords<TCol>;

// The shared cell formats of a workbook; equal formats are stored once unless
// the list allows duplicates. Item pointers stay valid until the item is deleted.
// A list without duplicates finds equal formats through a hash of the fields
// that SameCellFormat compares, taken when an item is added: its items must not
// be edited in place (change a copy and Add it).
class TsCellFormatList {
 public:
  explicit TsCellFormatList(bool AAllowDuplicates);
  TsCellFormatList(const TsCellFormatList&) = delete;
  TsCellFormatList& operator=(const TsCellFormatList&) = delete;

  bool AllowDuplicates() const { return FAllowDuplicates; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t Add(const TsCellFormat& AFormat);
  void Delete(int32_t AIndex);
  void Clear();
  // Raises EListError outside the list.
  PsCellFormat GetItem(int32_t AIndex) const;
  int32_t FindIndexOfID(int32_t AID) const;
  int32_t FindIndexOfName(const std::string& AName) const;
  int32_t FindIndexOfFormat(const TsCellFormat& AFormat) const;

 private:
  void IndexItem(int32_t AIndex, size_t AHash);
  void Reindex();
  int32_t FindIndexOfFormat(const TsCellFormat& AFormat, size_t AHash) const;

  std::vector<std::unique_ptr<TsCellFormat>> FItems;
  bool FAllowDuplicates;
  // Only without duplicates: hash of each item when added, and hash -> item
  // indexes in ascending order.
  std::vector<size_t> FHashes;
  std::unordered_map<size_t, std::vector<int32_t>> FIndex;
};

// A hash over exactly what SameCellFormat compares.
size_t CellFormatHash(const TsCellFormat& AFormat);

// Hash index over a font list for SameFontAttr lookups: the owner reports every
// font it appends, and removes and re-adds a font it changes in place.
class TsFontLookup {
 public:
  void Add(const TsFont& AFont, int32_t AIndex);
  void Remove(const TsFont& AFont, int32_t AIndex);
  void Clear() { FIndex.clear(); }
  // The smallest index of AList that is indexed and equal by SameFontAttr, -1 when none.
  int32_t Find(const std::vector<std::unique_ptr<TsFont>>& AList, std::string_view AFontName, float ASize,
               TsFontStyles AStyle, TsColor AColor, TsFontPosition APosition) const;

 private:
  std::unordered_map<size_t, std::vector<int32_t>> FIndex;
};

// The rule by which FindIndexOfFormat calls two formats equal: the used fields,
// the fields they flag, the border styles and the protection; never name or ID.
bool SameCellFormat(const TsCellFormat& ACandidate, const TsCellFormat& AWanted);

}  // namespace celvane
