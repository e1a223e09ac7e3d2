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
#include <utility>
#include <vector>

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
    for (void* chunk : FChunks) std::free(chunk);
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
    } else {
      chunk = std::malloc(FChunkSize * sizeof(Slot));
      if (!chunk) throw std::bad_alloc();
    }
    FChunks.push_back(chunk);
    FCurrent = static_cast<Slot*>(chunk);
    FUsed = 0;
  }

  std::vector<void*> FChunks;
  Slot* FCurrent = nullptr;
  size_t FChunkSize = 0;
  size_t FUsed = 0;
  Slot* FFree = nullptr;
};

template <typename V>
class TsOrderedIndex {
 public:
  using Key = uint64_t;
  static constexpr int kLeafCap = 64;
  static constexpr int kInnerCap = 64;

 private:
  struct Node {
    bool IsLeaf;
    int Count = 0;
    explicit Node(bool AIsLeaf) : IsLeaf(AIsLeaf) {}
  };
  struct Leaf : Node {
    Leaf() : Node(true) {}
    Leaf* Prev = nullptr;
    Leaf* Next = nullptr;
    Key Keys[kLeafCap];
    V Values[kLeafCap];
  };
  // Keys[i] separates Children[i] (all keys below it) from Children[i + 1]
  // (all keys at or above it); Sizes[i] is the number of entries under Children[i].
  struct Inner : Node {
    Inner() : Node(false) {}
    Key Keys[kInnerCap - 1];
    Node* Children[kInnerCap];
    size_t Sizes[kInnerCap];
  };

 public:
  // A slot of a leaf; a null leaf means "no entry". Any insertion or removal
  // invalidates every position.
  struct Position {
    Leaf* leaf = nullptr;
    int index = 0;
    explicit operator bool() const { return leaf != nullptr; }
    Key key() const { return leaf->Keys[index]; }
    V value() const { return leaf->Values[index]; }
    bool operator==(const Position& AOther) const = default;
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

  void Clear() {
    ++FChangeCount;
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
    PrefetchKeys(leaf->Keys, leaf->Count);
    const int i = static_cast<int>(std::lower_bound(leaf->Keys, leaf->Keys + leaf->Count, AKey) - leaf->Keys);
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
  // Replaces the value of an entry; the key and every position stay valid.
  static void SetValue(Position APos, V AValue) { APos.leaf->Values[APos.index] = AValue; }
  static void Prev(Position& APos) {
    if (--APos.index >= 0) return;
    APos.leaf = APos.leaf->Prev;
    APos.index = APos.leaf ? APos.leaf->Count - 1 : 0;
  }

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
      Leaf* leaf = FLeaves.New();
      leaf->Keys[0] = AKey;
      leaf->Values[0] = AValue;
      leaf->Count = 1;
      FRoot = FFirst = FLast = leaf;
      ++FChangeCount;
      FSize = 1;
      return true;
    }
    // A sheet read in row order appends above the last key: its leaf is the
    // end of the rightmost path, so no search is needed on the way down.
    if (FLast->Count > 0 && FLast->Count < kLeafCap && AKey > FLast->Keys[FLast->Count - 1]) {
      // The path is kept from the append before, unless the tree has changed
      // since; its sizes then grow without a walk from node to node.
      if (FSpineStamp != FChangeCount) {
        FSpineDepth = 0;
        for (Node* n = FRoot; !n->IsLeaf;
             n = static_cast<Inner*>(n)->Children[static_cast<Inner*>(n)->Count - 1])
          FSpine[FSpineDepth++] = static_cast<Inner*>(n);
      }
      for (int d = 0; d < FSpineDepth; ++d) ++FSpine[d]->Sizes[FSpine[d]->Count - 1];
      FLast->Keys[FLast->Count] = AKey;
      FLast->Values[FLast->Count] = AValue;
      ++FLast->Count;
      ++FSize;
      FSpineStamp = ++FChangeCount;
      return true;
    }
    PathEntry path[kMaxDepth];
    int depth = 0;
    Leaf* leaf = Descend(AKey, path, depth);
    const int pos = LeafLowerBound(leaf, AKey);
    if (pos < leaf->Count && leaf->Keys[pos] == AKey) {
      if (AExisting) *AExisting = {leaf, pos};
      return false;
    }
    for (int d = 0; d < depth; ++d) ++path[d].node->Sizes[path[d].child];
    ++FSize;
    ++FChangeCount;
    if (leaf->Count < kLeafCap) {
      InsertIntoLeaf(leaf, pos, AKey, AValue);
      return true;
    }
    // A full leaf splits. Appending at the very end keeps the left part full,
    // so that a sheet written in row order packs its leaves completely.
    Leaf* right = FLeaves.New();
    const int keep = (pos == kLeafCap && !leaf->Next) ? kLeafCap : kLeafCap / 2;
    std::copy(leaf->Keys + keep, leaf->Keys + kLeafCap, right->Keys);
    std::copy(leaf->Values + keep, leaf->Values + kLeafCap, right->Values);
    right->Count = kLeafCap - keep;
    leaf->Count = keep;
    right->Next = leaf->Next;
    right->Prev = leaf;
    if (leaf->Next)
      leaf->Next->Prev = right;
    else
      FLast = right;
    leaf->Next = right;
    if (pos <= keep && keep < kLeafCap)
      InsertIntoLeaf(leaf, pos, AKey, AValue);
    else
      InsertIntoLeaf(right, pos - keep, AKey, AValue);
    InsertSplit(path, depth, right->Keys[0], right, leaf->Count, right->Count);
    return true;
  }

  // Removes the entry at APos (found just before; positions do not survive changes).
  void Erase(Position APos) { EraseKey(APos.key()); }

  bool EraseKey(Key AKey) {
    if (!FRoot) return false;
    PathEntry path[kMaxDepth];
    int depth = 0;
    Leaf* leaf = Descend(AKey, path, depth);
    const int i = LeafLowerBound(leaf, AKey);
    if (i >= leaf->Count || leaf->Keys[i] != AKey) return false;
    std::copy(leaf->Keys + i + 1, leaf->Keys + leaf->Count, leaf->Keys + i);
    std::copy(leaf->Values + i + 1, leaf->Values + leaf->Count, leaf->Values + i);
    --leaf->Count;
    --FSize;
    ++FChangeCount;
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
        Key k = leaf->Keys[i];
        const V v = leaf->Values[i];
        if (!AVisit(k, v)) continue;
        if (!out || outCount == kLeafCap) {
          if (out) out->Count = outCount;
          // Writing into the leaf being read is safe: the write index never passes the read index.
          out = leaf;
          outCount = 0;
          leaves.push_back(leaf);
        }
        out->Keys[outCount] = k;
        out->Values[outCount] = v;
        ++outCount;
        ++total;
      }
      if (out != leaf) FLeaves.Delete(leaf);
      leaf = nextLeaf;
    }
    if (out) out->Count = outCount;
    RebuildFromLeaves(leaves, total);
  }

  // Changes the keys at or above AFrom in place, separators included, without
  // splitting, merging or rebuilding a node: inserting or deleting a row of a
  // large sheet touches each key once. AMap must be non-decreasing, keep the
  // stored keys distinct and map no key below a key under AFrom. AVisit(AKey,
  // AValue) sees each stored entry with its new key.
  template <typename F, typename G>
  void MapKeysFrom(Key AFrom, F AMap, G AVisit) {
    if (!FRoot) return;
    ++FChangeCount;
    MapInnerKeys(FRoot, AFrom, AMap);
    Position p = LowerBound(AFrom);
    for (Leaf* leaf = p.leaf; leaf; leaf = leaf->Next) {
      for (int i = leaf == p.leaf ? p.index : 0; i < leaf->Count; ++i) {
        leaf->Keys[i] = AMap(leaf->Keys[i]);
        AVisit(leaf->Keys[i], leaf->Values[i]);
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
    return rank + static_cast<size_t>(LeafLowerBound(static_cast<const Leaf*>(n), AKey));
  }

  // A dense in-order walk from the first key >= AFrom that hands over a leaf's
  // entries as arrays, for scans over many entries.
  // AVisit(const Key* AKeys, const V* AValues, int ACount, Key& AWant) looks at
  // the ACount entries from AKeys[0] on and returns how many it consumed (at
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
        if (leaf->Keys[i] < want) {
          i = static_cast<int>(std::lower_bound(leaf->Keys + i, leaf->Keys + leaf->Count, want) - leaf->Keys);
          if (i == leaf->Count) break;
        }
        const int used = AVisit(leaf->Keys + i, leaf->Values + i, leaf->Count - i, want);
        if (used < 0) return;
        i += used;
      }
      const Leaf* next = leaf->Next;
      if (!next) return;
      p = next->Keys[next->Count - 1] < want ? LowerBound(want) : Position{const_cast<Leaf*>(next), 0};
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
        if (hasLo && l->Keys[i] < lo) return false;
        lo = l->Keys[i];
        hasLo = true;
      }
      n += l->Count;
      prev = l;
    }
    if (prev != FLast || n != FSize) return false;
    size_t counted = 0;
    return VerifyNode(FRoot, nullptr, nullptr, counted) && counted == FSize;
  }

 private:
  static constexpr int kMaxDepth = 24;
  struct PathEntry {
    Inner* node;
    int child;
  };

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
  static int LeafLowerBound(const Leaf* ALeaf, Key AKey) {
    return static_cast<int>(std::lower_bound(ALeaf->Keys, ALeaf->Keys + ALeaf->Count, AKey) - ALeaf->Keys);
  }

  // The child whose key range holds AKey.
  static int ChildIndex(const Inner* AIn, Key AKey) {
    return static_cast<int>(std::upper_bound(AIn->Keys, AIn->Keys + (AIn->Count - 1), AKey) - AIn->Keys);
  }
  static void InsertIntoLeaf(Leaf* ALeaf, int APos, Key AKey, V AValue) {
    std::copy_backward(ALeaf->Keys + APos, ALeaf->Keys + ALeaf->Count, ALeaf->Keys + ALeaf->Count + 1);
    std::copy_backward(ALeaf->Values + APos, ALeaf->Values + ALeaf->Count, ALeaf->Values + ALeaf->Count + 1);
    ALeaf->Keys[APos] = AKey;
    ALeaf->Values[APos] = AValue;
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
        std::copy(in->Keys + keep, in->Keys + kInnerCap - 1, right->Keys);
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
    std::copy_backward(AIn->Keys + APos - 1, AIn->Keys + AIn->Count - 1, AIn->Keys + AIn->Count);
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
    if (AIn->Count > 1) std::copy(AIn->Keys + keyPos + 1, AIn->Keys + AIn->Count - 1, AIn->Keys + keyPos);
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
        FLeaves.Delete(ALeaf);
        FRoot = nullptr;
        FFirst = FLast = nullptr;
      }
      return;
    }
    Inner* parent = APath[ADepth - 1].node;
    const int c = APath[ADepth - 1].child;
    if (ALeaf->Count == 0) {
      UnlinkLeaf(ALeaf);
      FLeaves.Delete(ALeaf);
      RemoveChild(parent, c);
    } else if (ALeaf->Count < kLeafCap / 4) {
      // Merge with the right sibling (or into the left one) when both fit in one leaf.
      if (c + 1 < parent->Count) {
        Leaf* right = static_cast<Leaf*>(parent->Children[c + 1]);
        if (ALeaf->Count + right->Count <= kLeafCap * 3 / 4) {
          std::copy(right->Keys, right->Keys + right->Count, ALeaf->Keys + ALeaf->Count);
          std::copy(right->Values, right->Values + right->Count, ALeaf->Values + ALeaf->Count);
          ALeaf->Count += right->Count;
          parent->Sizes[c] += parent->Sizes[c + 1];
          UnlinkLeaf(right);
          FLeaves.Delete(right);
          RemoveChild(parent, c + 1);
        }
      } else if (c > 0) {
        Leaf* left = static_cast<Leaf*>(parent->Children[c - 1]);
        if (ALeaf->Count + left->Count <= kLeafCap * 3 / 4) {
          std::copy(ALeaf->Keys, ALeaf->Keys + ALeaf->Count, left->Keys + left->Count);
          std::copy(ALeaf->Values, ALeaf->Values + ALeaf->Count, left->Values + left->Count);
          left->Count += ALeaf->Count;
          parent->Sizes[c - 1] += parent->Sizes[c];
          UnlinkLeaf(ALeaf);
          FLeaves.Delete(ALeaf);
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
    std::copy(ARight->Keys, ARight->Keys + ARight->Count - 1, ALeft->Keys + ALeft->Count);
    std::copy(ARight->Children, ARight->Children + ARight->Count, ALeft->Children + ALeft->Count);
    std::copy(ARight->Sizes, ARight->Sizes + ARight->Count, ALeft->Sizes + ALeft->Count);
    ALeft->Count += ARight->Count;
    AUp->Sizes[ALeftPos] += AUp->Sizes[ALeftPos + 1];
    FInners.Delete(ARight);
    RemoveChild(AUp, ALeftPos + 1);
  }

  static Key FirstKey(const Node* ANode) {
    while (!ANode->IsLeaf) ANode = static_cast<const Inner*>(ANode)->Children[0];
    return static_cast<const Leaf*>(ANode)->Keys[0];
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
    std::copy_backward(AIn->Keys, AIn->Keys + AIn->Count - 1, AIn->Keys + AIn->Count);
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
      FLeaves.Delete(static_cast<Leaf*>(ANode));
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
        if (ALow && l->Keys[i] < *ALow) return false;
        if (AHigh && l->Keys[i] > *AHigh) return false;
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
  TsRecordPool<Inner> FInners;
  Node* FRoot = nullptr;
  Leaf* FFirst = nullptr;
  Leaf* FLast = nullptr;
  size_t FSize = 0;
  uint64_t FChangeCount = 0;
  // The inner nodes from the root to FLast, valid while FSpineStamp is FChangeCount.
  Inner* FSpine[kMaxDepth] = {};
  int FSpineDepth = 0;
  uint64_t FSpineStamp = ~uint64_t{0};
};

}  // namespace celvane
