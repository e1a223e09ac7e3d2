#pragma once
// The ordered index behind the keyed stores: a B+ tree from 64-bit keys to
// pointers, with linked leaves for in-order walks and entry counts in the inner
// nodes for access by rank. Records live elsewhere (the stores allocate them
// from a TsRecordPool), so splitting and merging nodes never moves a record and
// a record pointer stays valid until the record itself is freed.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/dozIndexFinger.h"
#include "runtime/PageReserve.h"

namespace celvane {

// Node-stable storage: records are constructed in chunks that never move and
// freed slots are reused. Chunks grow from a few records to 2 MiB; those are
// asked to be backed by huge pages, since a large sheet otherwise spends most
// of its loading time in page faults and its lookups in page-table walks.
template <typename T>
class TsRecordPool {
 public:
  TsRecordPool() = default;
  ~TsRecordPool() {
    for (size_t i = 0; i < FChunks.size(); ++i)
      if (i >= FFirstHuge)
        ReleaseHugeChunk(FChunks[i]);
      else
        std::free(FChunks[i]);
  }
  TsRecordPool(const TsRecordPool&) = delete;
  TsRecordPool& operator=(const TsRecordPool&) = delete;

  // The owner deletes every record before the pool goes.
  T* New() {
    void* mem;
    if (FFree) {
      mem = FFree;
      FFree = FFree->Next;
    } else {
      if (FUsed == FChunkSize) AddChunk();
      mem = &FCurrent[FUsed++];
    }
    return ::new (mem) T();
  }

  void Delete(T* ARecord) {
    ARecord->~T();
    Slot* s = reinterpret_cast<Slot*>(ARecord);
    s->Next = FFree;
    FFree = s;
  }

 private:
  union Slot {
    Slot* Next;
    alignas(T) unsigned char Storage[sizeof(T)];
  };
  static_assert(alignof(Slot) <= alignof(std::max_align_t));
  static constexpr size_t kSmallChunkLimit = size_t{128} << 10;

  // Small pools stay small; past kSmallChunkLimit the pool goes straight to
  // huge pages, since every 4 KB page of a chunk costs a page fault of its own.
  void AddChunk() {
    const size_t maxRecords = std::max<size_t>(1, kHugeChunkSize / sizeof(Slot));
    const size_t doubled = FChunks.empty() ? 8 : FChunkSize * 2;
    FChunkSize = doubled * sizeof(Slot) > kSmallChunkLimit ? maxRecords : std::min(doubled, maxRecords);
    void* chunk;
    if (FChunkSize == maxRecords) {
      chunk = AcquireHugeChunk();
      FFirstHuge = std::min(FFirstHuge, FChunks.size());
    } else {
      chunk = std::malloc(FChunkSize * sizeof(Slot));
      if (!chunk) throw std::bad_alloc();
    }
    FChunks.push_back(chunk);
    FCurrent = static_cast<Slot*>(chunk);
    FUsed = 0;
  }

  // Small chunks come from the allocator, from FFirstHuge on they are huge ones.
  std::vector<void*> FChunks;
  size_t FFirstHuge = SIZE_MAX;
  Slot* FCurrent = nullptr;
  size_t FChunkSize = 0;
  size_t FUsed = 0;
  Slot* FFree = nullptr;
};

// An ordered index from 64-bit keys to values. With a TKeyOf (TKeyOf::Of(const
// record*) gives a record's key, TKeyOf::Set(record*, key) stores one) the
// values are record pointers that carry their own keys, and a leaf filled by
// appends in key order may hold no copy of its entries at all (see Leaf); with
// void the index keeps every key and value itself.
template <typename V, typename TKeyOf = void>
class TsOrderedIndex {
 public:
  using Key = uint64_t;
  static constexpr int kLeafCap = 64;
  static constexpr int kInnerCap = 64;
  static constexpr bool kDenseLeaves = !std::is_void_v<TKeyOf>;

 private:
  struct Node {
    bool IsLeaf;
    int Count = 0;
    explicit Node(bool AIsLeaf) : IsLeaf(AIsLeaf) {}
  };
  struct TSlab {
    Key Keys[kLeafCap];
    V Values[kLeafCap];
  };
  // A leaf keeps its entries in a slab of its own, or, while it is dense, in
  // no memory at all: its entries are the records that follow Base one after
  // the other, as a record pool hands them out to a store filled in key order,
  // and each key is read from its record. A sheet read row by row so costs
  // about one byte of index per cell instead of sixteen. Any change to a dense
  // leaf but an append or the loss of its first or last entry gives it a slab.
  struct Leaf : Node {
    Leaf() : Node(true) {}
    Leaf* Prev = nullptr;
    Leaf* Next = nullptr;
    TSlab* Slab = nullptr;
    V Base{};
  };
  // Keys[i] separates Children[i] (all keys below it) from Children[i + 1]
  // (all keys at or above it); Sizes[i] is the number of entries under Children[i].
  struct Inner : Node {
    Inner() : Node(false) {}
    Key Keys[kInnerCap - 1];
    Node* Children[kInnerCap];
    size_t Sizes[kInnerCap];
  };

  static bool IsDense(const Leaf* ALeaf) {
    if constexpr (kDenseLeaves) return !ALeaf->Slab;
    return false;
  }
  static Key KeyAt(const Leaf* ALeaf, int AIndex) {
    if constexpr (kDenseLeaves) {
      if (!ALeaf->Slab) return TKeyOf::Of(ALeaf->Base + AIndex);
    }
    return ALeaf->Slab->Keys[AIndex];
  }
  static V ValueAt(const Leaf* ALeaf, int AIndex) {
    if constexpr (kDenseLeaves) {
      if (!ALeaf->Slab) return ALeaf->Base + AIndex;
    }
    return ALeaf->Slab->Values[AIndex];
  }

 public:
  // A slot of a leaf; a null leaf means "no entry". Any insertion or removal
  // invalidates every position.
  struct Position {
    Leaf* leaf = nullptr;
    int index = 0;
    explicit operator bool() const { return leaf != nullptr; }
    Key key() const { return KeyAt(leaf, index); }
    V value() const { return ValueAt(leaf, index); }
    bool operator==(const Position& AOther) const = default;
  };

  // The entries of a leaf from one on, as VisitRuns hands them over: Count of
  // them, read with KeyAt(i) and ValueAt(i).
  struct TSlabRun {
    const Key* Keys;
    const V* Values;
    int Count;
    Key KeyAt(int AIndex) const { return Keys[AIndex]; }
    V ValueAt(int AIndex) const { return Values[AIndex]; }
  };
  struct TDenseRun {
    V Base;
    int Count;
    Key KeyAt(int AIndex) const { return TKeyOf::Of(Base + AIndex); }
    V ValueAt(int AIndex) const { return Base + AIndex; }
  };

  TsOrderedIndex() = default;
  ~TsOrderedIndex() { Clear(); }
  TsOrderedIndex(const TsOrderedIndex&) = delete;
  TsOrderedIndex& operator=(const TsOrderedIndex&) = delete;

  size_t Size() const { return FSize; }
  bool Empty() const { return FSize == 0; }
  // Grows with every insertion, removal and re-keying: a record pointer found
  // for a key stays the one for that key while the count is unchanged.
  uint64_t ChangeCount() const { return FChangeCount; }
  // Grows with every change but an insertion: while it stands still, the
  // index has only gained entries.
  uint64_t ReshapeCount() const { return FReshapeCount; }

  void Clear() {
    ++FChangeCount;
    ++FReshapeCount;
    if (FRoot) FreeNode(FRoot);
    FRoot = nullptr;
    FFirst = FLast = nullptr;
    FSize = 0;
  }

  // The value stored under AKey, or nullptr.
  V FindValue(Key AKey) const {
    const Position p = LowerBound(AKey);
    return (p && p.key() == AKey) ? p.value() : V{};
  }

  Position Find(Key AKey) const {
    const Position p = LowerBound(AKey);
    return (p && p.key() == AKey) ? p : Position{};
  }

  // FindValue, starting from AFinger and leaving it where this search ended:
  // in the finger's leaf or the one after it while the index is unchanged.
  V FindValueNear(Key AKey, TsIndexFinger& AFinger) const {
    if (AFinger.Index == this && AFinger.Stamp == FChangeCount) {
      const Leaf* leaf = static_cast<const Leaf*>(AFinger.At);
      if (AKey >= KeyAt(leaf, 0)) {
        if (AKey > KeyAt(leaf, leaf->Count - 1)) {
          // Between this leaf and the next there is no entry.
          if (!leaf->Next || leaf->Next->Count == 0 || AKey < KeyAt(leaf->Next, 0)) return V{};
          leaf = leaf->Next;
        }
        if (AKey <= KeyAt(leaf, leaf->Count - 1)) {
          const int i = LeafSearchFrom(leaf, leaf == AFinger.At ? AFinger.Pos : 0, AKey);
          AFinger.At = leaf;
          AFinger.Pos = i;
          return KeyAt(leaf, i) == AKey ? ValueAt(leaf, i) : V{};
        }
      }
    }
    const Position p = LowerBound(AKey);
    if (!p) return V{};
    AFinger = {this, p.leaf, FChangeCount, p.index};
    return p.key() == AKey ? p.value() : V{};
  }

  // The first entry with a key >= AKey.
  Position LowerBound(Key AKey) const {
    if (!FRoot) return {};
    const Node* n = FRoot;
    while (!n->IsLeaf) {
      const Inner* in = static_cast<const Inner*>(n);
      PrefetchKeys(in->Keys, in->Count - 1);
      n = in->Children[ChildIndex(in, AKey)];
    }
    Leaf* leaf = const_cast<Leaf*>(static_cast<const Leaf*>(n));
    if (!IsDense(leaf)) PrefetchKeys(leaf->Slab->Keys, leaf->Count);
    const int i = LeafLowerBound(leaf, 0, AKey);
    if (i < leaf->Count) return {leaf, i};
    return leaf->Next ? Position{leaf->Next, 0} : Position{};
  }

  // The last entry with a key <= AKey.
  Position FindLE(Key AKey) const {
    if (AKey == ~Key{0}) return Last();
    Position p = LowerBound(AKey + 1);
    if (!p) return Last();
    Prev(p);
    return p;
  }

  Position First() const { return FFirst ? Position{FFirst, 0} : Position{}; }
  Position Last() const { return FLast ? Position{FLast, FLast->Count - 1} : Position{}; }

  static void Next(Position& APos) {
    if (++APos.index < APos.leaf->Count) return;
    APos.leaf = APos.leaf->Next;
    APos.index = 0;
  }
  static void Prev(Position& APos) {
    if (--APos.index >= 0) return;
    APos.leaf = APos.leaf->Prev;
    APos.index = APos.leaf ? APos.leaf->Count - 1 : 0;
  }

  // Replaces the value of an entry; the key and every position stay valid.
  void SetValue(Position APos, V AValue) {
    KeepKeys(APos);
    APos.leaf->Slab->Values[APos.index] = AValue;
    // A pointer found for the key before is no longer the one for it.
    ++FChangeCount;
    ++FReshapeCount;
  }
  // The leaf of APos keeps its keys and values itself from now on, so that
  // records may take other keys before their entries are set anew (SetValue).
  // Every position stays valid.
  void KeepKeys(Position APos) { GiveSlab(APos.leaf); }

  // The entry of rank AIndex (0-based, in key order).
  Position Nth(size_t AIndex) const {
    if (AIndex >= FSize) return {};
    const Node* n = FRoot;
    while (!n->IsLeaf) {
      const Inner* in = static_cast<const Inner*>(n);
      int c = 0;
      while (AIndex >= in->Sizes[c]) AIndex -= in->Sizes[c++];
      n = in->Children[c];
    }
    return {const_cast<Leaf*>(static_cast<const Leaf*>(n)), static_cast<int>(AIndex)};
  }

  // Inserts AValue under AKey; false (and nothing inserted) when the key is
  // already there, with AExisting set to its position.
  bool Insert(Key AKey, V AValue, Position* AExisting = nullptr) {
    if (!FRoot) {
      Leaf* leaf = NewLeafWith(AKey, AValue);
      FRoot = FFirst = FLast = leaf;
      ++FChangeCount;
      FSize = 1;
      return true;
    }
    // A sheet read in row order appends above the last key: its leaf is the
    // end of the rightmost path, so no search is needed on the way down.
    if (FLast->Count > 0 && FLast->Count < kLeafCap && AKey > KeyAt(FLast, FLast->Count - 1)) {
      // The path is kept from the append before, unless the tree has changed
      // since; its sizes then grow without a walk from node to node.
      if (FSpineStamp != FChangeCount) {
        FSpineDepth = 0;
        for (Node* n = FRoot; !n->IsLeaf;
             n = static_cast<Inner*>(n)->Children[static_cast<Inner*>(n)->Count - 1])
          FSpine[FSpineDepth++] = static_cast<Inner*>(n);
      }
      for (int d = 0; d < FSpineDepth; ++d) ++FSpine[d]->Sizes[FSpine[d]->Count - 1];
      if (!Continues(FLast, AKey, AValue)) {
        GiveSlab(FLast);
        FLast->Slab->Keys[FLast->Count] = AKey;
        FLast->Slab->Values[FLast->Count] = AValue;
      }
      ++FLast->Count;
      ++FSize;
      FSpineStamp = ++FChangeCount;
      return true;
    }
    PathEntry path[kMaxDepth];
    int depth = 0;
    Leaf* leaf = Descend(AKey, path, depth);
    const int pos = LeafLowerBound(leaf, 0, AKey);
    if (pos < leaf->Count && KeyAt(leaf, pos) == AKey) {
      if (AExisting) *AExisting = {leaf, pos};
      return false;
    }
    for (int d = 0; d < depth; ++d) ++path[d].node->Sizes[path[d].child];
    ++FSize;
    ++FChangeCount;
    if (leaf->Count < kLeafCap) {
      GiveSlab(leaf);
      InsertIntoLeaf(leaf, pos, AKey, AValue);
      return true;
    }
    // A full leaf splits. Appending at the very end leaves it whole and starts
    // a new leaf, so that a sheet written in row order packs its leaves completely.
    Leaf* right;
    const bool append = pos == kLeafCap && !leaf->Next;
    if (append) {
      right = NewLeafWith(AKey, AValue);
    } else {
      GiveSlab(leaf);
      right = NewSlabLeaf();
      constexpr int keep = kLeafCap / 2;
      std::copy(leaf->Slab->Keys + keep, leaf->Slab->Keys + kLeafCap, right->Slab->Keys);
      std::copy(leaf->Slab->Values + keep, leaf->Slab->Values + kLeafCap, right->Slab->Values);
      right->Count = kLeafCap - keep;
      leaf->Count = keep;
      if (pos <= keep)
        InsertIntoLeaf(leaf, pos, AKey, AValue);
      else
        InsertIntoLeaf(right, pos - keep, AKey, AValue);
    }
    right->Next = leaf->Next;
    right->Prev = leaf;
    if (leaf->Next)
      leaf->Next->Prev = right;
    else
      FLast = right;
    leaf->Next = right;
    InsertSplit(path, depth, KeyAt(right, 0), right, leaf->Count, right->Count);
    return true;
  }

  // Removes the entry at APos (found just before; positions do not survive changes).
  void Erase(Position APos) { EraseKey(APos.key()); }

  bool EraseKey(Key AKey) {
    if (!FRoot) return false;
    PathEntry path[kMaxDepth];
    int depth = 0;
    Leaf* leaf = Descend(AKey, path, depth);
    const int i = LeafLowerBound(leaf, 0, AKey);
    if (i >= leaf->Count || KeyAt(leaf, i) != AKey) return false;
    if (IsDense(leaf) && i == 0) {
      ++leaf->Base;
    } else if (!IsDense(leaf) || i != leaf->Count - 1) {
      GiveSlab(leaf);
      std::copy(leaf->Slab->Keys + i + 1, leaf->Slab->Keys + leaf->Count, leaf->Slab->Keys + i);
      std::copy(leaf->Slab->Values + i + 1, leaf->Slab->Values + leaf->Count, leaf->Slab->Values + i);
    }
    --leaf->Count;
    --FSize;
    ++FChangeCount;
    ++FReshapeCount;
    for (int d = 0; d < depth; ++d) --path[d].node->Sizes[path[d].child];
    Rebalance(path, depth, leaf);
    return true;
  }

  // Visits every entry in key order. AVisit(Key& AKey, V AValue) returns false
  // to drop the entry; it may change the key of an entry it keeps as long as the
  // kept keys stay in ascending order. The leaves are packed and the inner
  // levels built anew afterwards, which costs one pass over the entries.
  template <typename F>
  void Rewrite(F AVisit) {
    ++FChangeCount;
    ++FReshapeCount;
    // The visitor may re-key or free records, so every key is kept by its leaf first.
    for (Leaf* leaf = FFirst; leaf; leaf = leaf->Next) GiveSlab(leaf);
    FreeInner(FRoot);
    FRoot = nullptr;
    std::vector<Leaf*> leaves;
    size_t total = 0;
    Leaf* out = nullptr;
    int outCount = 0;
    for (Leaf* leaf = FFirst; leaf;) {
      Leaf* nextLeaf = leaf->Next;
      // Entries are compacted into the current output leaf, which is either
      // this leaf or an earlier one with room; a leaf left empty is freed.
      for (int i = 0; i < leaf->Count; ++i) {
        Key k = leaf->Slab->Keys[i];
        const V v = leaf->Slab->Values[i];
        if (!AVisit(k, v)) continue;
        if (!out || outCount == kLeafCap) {
          if (out) out->Count = outCount;
          // Writing into the leaf being read is safe: the write index never passes the read index.
          out = leaf;
          outCount = 0;
          leaves.push_back(leaf);
        }
        out->Slab->Keys[outCount] = k;
        out->Slab->Values[outCount] = v;
        ++outCount;
        ++total;
      }
      if (out != leaf) DeleteLeaf(leaf);
      leaf = nextLeaf;
    }
    if (out) out->Count = outCount;
    RebuildFromLeaves(leaves, total);
  }

  // Changes the keys at or above AFrom in place, separators included, without
  // splitting, merging or rebuilding a node: inserting or deleting a row of a
  // large sheet touches each key once. AMap must be non-decreasing, keep the
  // stored keys distinct and map no key below a key under AFrom. AVisit(AKey,
  // AValue) sees each stored entry with its new key and stores it into a
  // record that carries its key.
  template <typename F, typename G>
  void MapKeysFrom(Key AFrom, F AMap, G AVisit) {
    if (!FRoot) return;
    ++FChangeCount;
    ++FReshapeCount;
    MapInnerKeys(FRoot, AFrom, AMap);
    Position p = LowerBound(AFrom);
    for (Leaf* leaf = p.leaf; leaf; leaf = leaf->Next) {
      for (int i = leaf == p.leaf ? p.index : 0; i < leaf->Count; ++i) {
        if constexpr (kDenseLeaves) {
          if (!leaf->Slab) {
            const V v = leaf->Base + i;
            const Key k = AMap(TKeyOf::Of(v));
            AVisit(k, v);
            continue;
          }
        }
        leaf->Slab->Keys[i] = AMap(leaf->Slab->Keys[i]);
        AVisit(leaf->Slab->Keys[i], leaf->Slab->Values[i]);
      }
    }
  }

  // The number of entries with a key below AKey.
  size_t Rank(Key AKey) const {
    if (!FRoot) return 0;
    size_t rank = 0;
    const Node* n = FRoot;
    while (!n->IsLeaf) {
      const Inner* in = static_cast<const Inner*>(n);
      const int c = ChildIndex(in, AKey);
      for (int i = 0; i < c; ++i) rank += in->Sizes[i];
      n = in->Children[c];
    }
    return rank + static_cast<size_t>(LeafLowerBound(static_cast<const Leaf*>(n), 0, AKey));
  }

  // A dense in-order walk from the first key >= AFrom that hands over a leaf's
  // entries as runs, for scans over many entries.
  // AVisit(const auto& ARun, Key& AWant) looks at the ARun.Count entries of
  // the run (a TSlabRun or a TDenseRun) and returns how many it consumed (at
  // least one), or -1 to stop. Raising AWant skips the entries below it:
  // inside a leaf by a search of that leaf, across leaves by a new descent.
  template <typename F>
  void VisitRuns(Key AFrom, F AVisit) const {
    Position p = LowerBound(AFrom);
    Key want = AFrom;
    while (p) {
      const Leaf* leaf = p.leaf;
      int i = p.index;
      while (i < leaf->Count) {
        if (KeyAt(leaf, i) < want) {
          i = LeafLowerBound(leaf, i, want);
          if (i == leaf->Count) break;
        }
        int used;
        if (IsDense(leaf))
          used = VisitDense(AVisit, leaf, i, want);
        else
          used = AVisit(TSlabRun{leaf->Slab->Keys + i, leaf->Slab->Values + i, leaf->Count - i}, want);
        if (used < 0) return;
        i += used;
      }
      const Leaf* next = leaf->Next;
      if (!next) return;
      p = KeyAt(next, next->Count - 1) < want ? LowerBound(want) : Position{const_cast<Leaf*>(next), 0};
    }
  }

  // Checks the tree's invariants (tests).
  bool Verify() const {
    if (!FRoot) return FSize == 0 && !FFirst && !FLast;
    Key lo = 0;
    bool hasLo = false;
    size_t n = 0;
    const Leaf* prev = nullptr;
    for (const Leaf* l = FFirst; l; l = l->Next) {
      if (l->Prev != prev || l->Count <= 0) return false;
      for (int i = 0; i < l->Count; ++i) {
        if (hasLo && KeyAt(l, i) <= lo) return false;
        lo = KeyAt(l, i);
        hasLo = true;
      }
      n += l->Count;
      prev = l;
    }
    if (prev != FLast || n != FSize) return false;
    size_t counted = 0;
    return VerifyNode(FRoot, nullptr, nullptr, counted) && counted == FSize;
  }

  // The leaves without a slab of their own (tests).
  size_t DenseLeafCount() const {
    size_t n = 0;
    for (const Leaf* l = FFirst; l; l = l->Next) n += IsDense(l);
    return n;
  }

 private:
  static constexpr int kMaxDepth = 24;
  struct PathEntry {
    Inner* node;
    int child;
  };

  template <typename F>
  static int VisitDense(F& AVisit, const Leaf* ALeaf, int AFrom, Key& AWant) {
    if constexpr (kDenseLeaves) return AVisit(TDenseRun{ALeaf->Base + AFrom, ALeaf->Count - AFrom}, AWant);
    return -1;
  }

  // A leaf holding one entry; dense when the value is a record that carries AKey.
  Leaf* NewLeafWith(Key AKey, V AValue) {
    if constexpr (kDenseLeaves) {
      if (AValue && TKeyOf::Of(AValue) == AKey) {
        Leaf* leaf = FLeaves.New();
        leaf->Base = AValue;
        leaf->Count = 1;
        return leaf;
      }
    }
    Leaf* leaf = NewSlabLeaf();
    leaf->Slab->Keys[0] = AKey;
    leaf->Slab->Values[0] = AValue;
    leaf->Count = 1;
    return leaf;
  }
  Leaf* NewSlabLeaf() {
    Leaf* leaf = FLeaves.New();
    leaf->Slab = FSlabs.New();
    return leaf;
  }
  void DeleteLeaf(Leaf* ALeaf) {
    if (ALeaf->Slab) FSlabs.Delete(ALeaf->Slab);
    FLeaves.Delete(ALeaf);
  }
  // A dense leaf gets a slab with the keys read from its records.
  void GiveSlab(Leaf* ALeaf) {
    if (ALeaf->Slab) return;
    TSlab* slab = FSlabs.New();
    for (int i = 0; i < ALeaf->Count; ++i) {
      slab->Keys[i] = KeyAt(ALeaf, i);
      slab->Values[i] = ValueAt(ALeaf, i);
    }
    ALeaf->Slab = slab;
  }
  // Whether AValue under AKey is the record right behind the last one of the dense leaf ALeaf.
  static bool Continues(const Leaf* ALeaf, Key AKey, V AValue) {
    if constexpr (kDenseLeaves)
      return !ALeaf->Slab && AValue == ALeaf->Base + ALeaf->Count && TKeyOf::Of(AValue) == AKey;
    return false;
  }
  // Copies ACount entries of AFrom from AFirst on behind the entries of ATo, which has a slab.
  static void AppendEntries(const Leaf* AFrom, int AFirst, int ACount, Leaf* ATo) {
    for (int i = 0; i < ACount; ++i) {
      ATo->Slab->Keys[ATo->Count + i] = KeyAt(AFrom, AFirst + i);
      ATo->Slab->Values[ATo->Count + i] = ValueAt(AFrom, AFirst + i);
    }
    ATo->Count += ACount;
  }

  // A binary search over a node's keys touches its cache lines one after the
  // other; asking for all of them first lets the memory fetch them together.
  static void PrefetchKeys(const Key* AKeys, int ACount) {
    const char* p = reinterpret_cast<const char*>(AKeys);
    const char* end = reinterpret_cast<const char*>(AKeys + ACount);
    for (; p < end; p += 64) __builtin_prefetch(p);
  }

  // Depth is bounded by kMaxDepth, so the recursion is too.
  template <typename F>
  static void MapInnerKeys(Node* ANode, Key AFrom, F& AMap) {
    if (ANode->IsLeaf) return;
    Inner* in = static_cast<Inner*>(ANode);
    for (int i = 0; i + 1 < in->Count; ++i)
      if (in->Keys[i] >= AFrom) in->Keys[i] = AMap(in->Keys[i]);
    for (int i = 0; i < in->Count; ++i) MapInnerKeys(in->Children[i], AFrom, AMap);
  }

  // The leaf whose key range holds AKey, with the inner nodes passed on the way.
  Leaf* Descend(Key AKey, PathEntry* APath, int& ADepth) const {
    Node* n = FRoot;
    while (!n->IsLeaf) {
      Inner* in = static_cast<Inner*>(n);
      const int c = ChildIndex(in, AKey);
      APath[ADepth++] = {in, c};
      n = in->Children[c];
    }
    return static_cast<Leaf*>(n);
  }
  // The first entry of ALeaf from AFrom on with a key >= AKey.
  static int LeafLowerBound(const Leaf* ALeaf, int AFrom, Key AKey) {
    if (!IsDense(ALeaf)) {
      const Key* keys = ALeaf->Slab->Keys;
      return static_cast<int>(std::lower_bound(keys + AFrom, keys + ALeaf->Count, AKey) - keys);
    }
    int lo = AFrom, hi = ALeaf->Count;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (KeyAt(ALeaf, mid) < AKey)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  // LeafLowerBound for a key at or a few entries after AStart, where the last
  // search ended: a short walk forward from there, else a binary search.
  static int LeafSearchFrom(const Leaf* ALeaf, int AStart, Key AKey) {
    if (AStart >= ALeaf->Count || KeyAt(ALeaf, AStart) > AKey) return LeafLowerBound(ALeaf, 0, AKey);
    const int end = std::min(AStart + 8, ALeaf->Count);
    for (int i = AStart; i < end; ++i)
      if (KeyAt(ALeaf, i) >= AKey) return i;
    return LeafLowerBound(ALeaf, end, AKey);
  }
  // The child whose key range holds AKey.
  static int ChildIndex(const Inner* AIn, Key AKey) {
    return static_cast<int>(std::upper_bound(AIn->Keys, AIn->Keys + (AIn->Count - 1), AKey) - AIn->Keys);
  }
  // ALeaf has a slab.
  static void InsertIntoLeaf(Leaf* ALeaf, int APos, Key AKey, V AValue) {
    Key* keys = ALeaf->Slab->Keys;
    V* values = ALeaf->Slab->Values;
    std::copy_backward(keys + APos, keys + ALeaf->Count, keys + ALeaf->Count + 1);
    std::copy_backward(values + APos, values + ALeaf->Count, values + ALeaf->Count + 1);
    keys[APos] = AKey;
    values[APos] = AValue;
    ++ALeaf->Count;
  }

  // Child path[depth-1] was split into itself (ALeftSize entries) and ARight
  // (ARightSize entries) starting at ASep; pushes the split up as far as needed.
  void InsertSplit(PathEntry* APath, int ADepth, Key ASep, Node* ARight, size_t ALeftSize,
                   size_t ARightSize) {
    while (ADepth > 0) {
      Inner* in = APath[ADepth - 1].node;
      const int c = APath[ADepth - 1].child;
      in->Sizes[c] = ALeftSize;
      if (in->Count < kInnerCap) {
        InsertChild(in, c + 1, ASep, ARight, ARightSize);
        return;
      }
      // Full inner node: split it, then insert into the proper half.
      Inner* right = FInners.New();
      // As with leaves: a child appended to the rightmost node keeps the left part full.
      bool atEnd = c + 1 == kInnerCap;
      for (int d = 0; d < ADepth - 1 && atEnd; ++d) atEnd = APath[d].child == APath[d].node->Count - 1;
      const int keep = atEnd ? kInnerCap : kInnerCap / 2;
      const int moved = kInnerCap - keep;
      Key upKey;
      if (moved == 0) {
        // Only the new child goes to the new node.
        right->Children[0] = ARight;
        right->Sizes[0] = ARightSize;
        right->Count = 1;
        upKey = ASep;
      } else {
        upKey = in->Keys[keep - 1];
        std::copy(in->Keys + keep, in->Keys + (kInnerCap - 1), right->Keys);
        std::copy(in->Children + keep, in->Children + kInnerCap, right->Children);
        std::copy(in->Sizes + keep, in->Sizes + kInnerCap, right->Sizes);
        right->Count = moved;
        in->Count = keep;
        if (c + 1 <= keep)
          InsertChild(in, c + 1, ASep, ARight, ARightSize);
        else
          InsertChild(right, c + 1 - keep, ASep, ARight, ARightSize);
      }
      ALeftSize = SumSizes(in);
      ARightSize = SumSizes(right);
      ASep = upKey;
      ARight = right;
      --ADepth;
    }
    Inner* root = FInners.New();
    root->Children[0] = FRoot;
    root->Children[1] = ARight;
    root->Keys[0] = ASep;
    root->Sizes[0] = ALeftSize;
    root->Sizes[1] = ARightSize;
    root->Count = 2;
    FRoot = root;
  }

  static void InsertChild(Inner* AIn, int APos, Key ASep, Node* AChild, size_t ASize) {
    // Offsets are summed first: Keys + Count alone may lie past the end of the array.
    std::copy_backward(AIn->Keys + (APos - 1), AIn->Keys + (AIn->Count - 1), AIn->Keys + AIn->Count);
    std::copy_backward(AIn->Children + APos, AIn->Children + AIn->Count, AIn->Children + AIn->Count + 1);
    std::copy_backward(AIn->Sizes + APos, AIn->Sizes + AIn->Count, AIn->Sizes + AIn->Count + 1);
    AIn->Keys[APos - 1] = ASep;
    AIn->Children[APos] = AChild;
    AIn->Sizes[APos] = ASize;
    ++AIn->Count;
  }

  static void RemoveChild(Inner* AIn, int APos) {
    // Removing child APos drops the separator in front of it (or behind it for child 0).
    const int keyPos = APos > 0 ? APos - 1 : 0;
    if (AIn->Count > 1) std::copy(AIn->Keys + (keyPos + 1), AIn->Keys + (AIn->Count - 1), AIn->Keys + keyPos);
    std::copy(AIn->Children + APos + 1, AIn->Children + AIn->Count, AIn->Children + APos);
    std::copy(AIn->Sizes + APos + 1, AIn->Sizes + AIn->Count, AIn->Sizes + APos);
    --AIn->Count;
  }

  static size_t SumSizes(const Inner* AIn) {
    size_t s = 0;
    for (int i = 0; i < AIn->Count; ++i) s += AIn->Sizes[i];
    return s;
  }

  void UnlinkLeaf(Leaf* ALeaf) {
    if (ALeaf->Prev)
      ALeaf->Prev->Next = ALeaf->Next;
    else
      FFirst = ALeaf->Next;
    if (ALeaf->Next)
      ALeaf->Next->Prev = ALeaf->Prev;
    else
      FLast = ALeaf->Prev;
  }

  // After a removal from ALeaf: frees an empty leaf or merges a small one into
  // a neighbour under the same parent, then repairs the inner nodes upward.
  void Rebalance(PathEntry* APath, int ADepth, Leaf* ALeaf) {
    if (ADepth == 0) {
      if (ALeaf->Count == 0) {
        DeleteLeaf(ALeaf);
        FRoot = nullptr;
        FFirst = FLast = nullptr;
      }
      return;
    }
    Inner* parent = APath[ADepth - 1].node;
    const int c = APath[ADepth - 1].child;
    if (ALeaf->Count == 0) {
      UnlinkLeaf(ALeaf);
      DeleteLeaf(ALeaf);
      RemoveChild(parent, c);
    } else if (ALeaf->Count < kLeafCap / 4) {
      // Merge with the right sibling (or into the left one) when both fit in one leaf.
      if (c + 1 < parent->Count) {
        Leaf* right = static_cast<Leaf*>(parent->Children[c + 1]);
        if (ALeaf->Count + right->Count <= kLeafCap * 3 / 4) {
          GiveSlab(ALeaf);
          AppendEntries(right, 0, right->Count, ALeaf);
          parent->Sizes[c] += parent->Sizes[c + 1];
          UnlinkLeaf(right);
          DeleteLeaf(right);
          RemoveChild(parent, c + 1);
        }
      } else if (c > 0) {
        Leaf* left = static_cast<Leaf*>(parent->Children[c - 1]);
        if (ALeaf->Count + left->Count <= kLeafCap * 3 / 4) {
          GiveSlab(left);
          AppendEntries(ALeaf, 0, ALeaf->Count, left);
          parent->Sizes[c - 1] += parent->Sizes[c];
          UnlinkLeaf(ALeaf);
          DeleteLeaf(ALeaf);
          RemoveChild(parent, c);
        }
      }
    }
    // Inner nodes upward: drop empty ones, merge small ones, collapse the root.
    for (int d = ADepth - 1; d >= 0; --d) {
      Inner* in = APath[d].node;
      if (d == 0) break;
      Inner* up = APath[d - 1].node;
      const int uc = APath[d - 1].child;
      if (in->Count == 0) {
        FInners.Delete(in);
        RemoveChild(up, uc);
      } else if (in->Count < kInnerCap / 4) {
        if (uc + 1 < up->Count) {
          Inner* right = static_cast<Inner*>(up->Children[uc + 1]);
          if (in->Count + right->Count <= kInnerCap * 3 / 4) MergeInner(up, uc, in, right);
        } else if (uc > 0) {
          Inner* left = static_cast<Inner*>(up->Children[uc - 1]);
          if (in->Count + left->Count <= kInnerCap * 3 / 4) MergeInner(up, uc - 1, left, in);
        }
      }
    }
    while (FRoot && !FRoot->IsLeaf) {
      Inner* root = static_cast<Inner*>(FRoot);
      if (root->Count == 0) {
        FInners.Delete(root);
        FRoot = nullptr;
        FFirst = FLast = nullptr;
      } else if (root->Count == 1) {
        FRoot = root->Children[0];
        FInners.Delete(root);
      } else {
        break;
      }
    }
  }

  // Appends ARight (child ALeftPos + 1 of AUp) to ALeft and removes it.
  void MergeInner(Inner* AUp, int ALeftPos, Inner* ALeft, Inner* ARight) {
    const Key sep = AUp->Keys[ALeftPos];
    ALeft->Keys[ALeft->Count - 1] = sep;
    std::copy(ARight->Keys, ARight->Keys + (ARight->Count - 1), ALeft->Keys + ALeft->Count);
    std::copy(ARight->Children, ARight->Children + ARight->Count, ALeft->Children + ALeft->Count);
    std::copy(ARight->Sizes, ARight->Sizes + ARight->Count, ALeft->Sizes + ALeft->Count);
    ALeft->Count += ARight->Count;
    AUp->Sizes[ALeftPos] += AUp->Sizes[ALeftPos + 1];
    FInners.Delete(ARight);
    RemoveChild(AUp, ALeftPos + 1);
  }

  static Key FirstKey(const Node* ANode) {
    while (!ANode->IsLeaf) ANode = static_cast<const Inner*>(ANode)->Children[0];
    return KeyAt(static_cast<const Leaf*>(ANode), 0);
  }

  void RebuildFromLeaves(const std::vector<Leaf*>& ALeaves, size_t ATotal) {
    FFirst = FLast = nullptr;
    FSize = ATotal;
    if (ALeaves.empty()) return;
    for (size_t i = 0; i < ALeaves.size(); ++i) {
      ALeaves[i]->Prev = i ? ALeaves[i - 1] : nullptr;
      ALeaves[i]->Next = i + 1 < ALeaves.size() ? ALeaves[i + 1] : nullptr;
    }
    FFirst = ALeaves.front();
    FLast = ALeaves.back();
    std::vector<Node*> level(ALeaves.begin(), ALeaves.end());
    std::vector<size_t> sizes;
    for (Leaf* l : ALeaves) sizes.push_back(l->Count);
    while (level.size() > 1) {
      std::vector<Node*> up;
      std::vector<size_t> upSizes;
      for (size_t i = 0; i < level.size(); i += kInnerCap) {
        Inner* in = FInners.New();
        const size_t n = std::min<size_t>(kInnerCap, level.size() - i);
        size_t sum = 0;
        for (size_t j = 0; j < n; ++j) {
          in->Children[j] = level[i + j];
          in->Sizes[j] = sizes[i + j];
          sum += sizes[i + j];
          if (j > 0) in->Keys[j - 1] = FirstKey(level[i + j]);
        }
        in->Count = static_cast<int>(n);
        up.push_back(in);
        upSizes.push_back(sum);
      }
      // A last node with a single child would be a useless level; give it a neighbour's child.
      if (up.size() > 1 && static_cast<Inner*>(up.back())->Count == 1) {
        Inner* last = static_cast<Inner*>(up.back());
        Inner* prev = static_cast<Inner*>(up[up.size() - 2]);
        Node* moved = prev->Children[prev->Count - 1];
        const size_t movedSize = prev->Sizes[prev->Count - 1];
        --prev->Count;
        InsertChildFront(last, moved, movedSize);
        upSizes[up.size() - 2] -= movedSize;
        upSizes.back() += movedSize;
      }
      level.swap(up);
      sizes.swap(upSizes);
    }
    FRoot = level.front();
  }

  static void InsertChildFront(Inner* AIn, Node* AChild, size_t ASize) {
    std::copy_backward(AIn->Keys, AIn->Keys + (AIn->Count - 1), AIn->Keys + AIn->Count);
    std::copy_backward(AIn->Children, AIn->Children + AIn->Count, AIn->Children + AIn->Count + 1);
    std::copy_backward(AIn->Sizes, AIn->Sizes + AIn->Count, AIn->Sizes + AIn->Count + 1);
    AIn->Children[0] = AChild;
    AIn->Sizes[0] = ASize;
    AIn->Keys[0] = FirstKey(AIn->Children[1]);
    ++AIn->Count;
  }

  // Frees the inner nodes only; the leaves are kept (Rewrite reuses them).
  void FreeInner(Node* ANode) {
    if (!ANode || ANode->IsLeaf) return;
    Inner* in = static_cast<Inner*>(ANode);
    for (int i = 0; i < in->Count; ++i) FreeInner(in->Children[i]);
    FInners.Delete(in);
  }

  void FreeNode(Node* ANode) {
    if (ANode->IsLeaf) {
      DeleteLeaf(static_cast<Leaf*>(ANode));
      return;
    }
    Inner* in = static_cast<Inner*>(ANode);
    for (int i = 0; i < in->Count; ++i) FreeNode(in->Children[i]);
    FInners.Delete(in);
  }

  static bool VerifyNode(const Node* ANode, const Key* ALow, const Key* AHigh, size_t& ACount) {
    if (ANode->IsLeaf) {
      const Leaf* l = static_cast<const Leaf*>(ANode);
      for (int i = 0; i < l->Count; ++i) {
        if (ALow && KeyAt(l, i) < *ALow) return false;
        if (AHigh && KeyAt(l, i) > *AHigh) return false;
      }
      ACount += l->Count;
      return true;
    }
    const Inner* in = static_cast<const Inner*>(ANode);
    if (in->Count < 1) return false;
    for (int i = 0; i < in->Count; ++i) {
      const Key* lo = i > 0 ? &in->Keys[i - 1] : ALow;
      const Key* hi = i + 1 < in->Count ? &in->Keys[i] : AHigh;
      size_t sub = 0;
      if (!VerifyNode(in->Children[i], lo, hi, sub)) return false;
      if (sub != in->Sizes[i]) return false;
      ACount += sub;
    }
    return true;
  }

  TsRecordPool<Leaf> FLeaves;
  TsRecordPool<TSlab> FSlabs;
  TsRecordPool<Inner> FInners;
  Node* FRoot = nullptr;
  Leaf* FFirst = nullptr;
  Leaf* FLast = nullptr;
  size_t FSize = 0;
  uint64_t FChangeCount = 0;
  uint64_t FReshapeCount = 0;
  // The inner nodes from the root to FLast, valid while FSpineStamp is FChangeCount.
  Inner* FSpine[kMaxDepth] = {};
  int FSpineDepth = 0;
  uint64_t FSpineStamp = ~uint64_t{0};
};

}  // namespace celvane
