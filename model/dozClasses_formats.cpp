/*
 * Finds an already stored cell format or font by its content, through hash buckets instead of a
 * scan. For formats, one function hashes the fields that another compares, and the list keeps its
 * items, their hashes and the buckets in step as entries come and go. The font lookup stores
 * positions only, so the caller passes the font list with each search. Buckets hold positions in
 * ascending order, and therefore a search returns the lowest matching position. A hash only
 * narrows the candidates; a field comparison makes the decision.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "model/dozClasses.h"
#include "model/dozUtils.h"
#include "runtime/Exceptions.h"

namespace celvane {

namespace {

// The running hash enters the mixed value, so the result depends on the order of the calls as well
// as on the values.
void HashMix(size_t& AHash, uint64_t AValue) {
  uint64_t x = AValue + 0x9E3779B97F4A7C15ull + (static_cast<uint64_t>(AHash) << 6) + (AHash >> 2);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  AHash ^= static_cast<size_t>(x);
}

// Keeps the bucket ascending, which both the binary search in EraseFromBucket and the lowest-match
// rule of the searches rely on.
void InsertSorted(std::vector<int32_t>& ABucket, int32_t AIndex) {
  ABucket.insert(std::lower_bound(ABucket.begin(), ABucket.end(), AIndex), AIndex);
}

// An unknown hash or item leaves the index as it is. Erasing an empty bucket ends the life of the
// vector that the local reference names, so that step has to come last.
void EraseFromBucket(std::unordered_map<size_t, std::vector<int32_t>>& AIndex, size_t AHash, int32_t AItem) {
  const auto it = AIndex.find(AHash);
  if (it == AIndex.end()) return;
  std::vector<int32_t>& bucket = it->second;
  const auto pos = std::lower_bound(bucket.begin(), bucket.end(), AItem);
  if (pos != bucket.end() && *pos == AItem) bucket.erase(pos);
  if (bucket.empty()) AIndex.erase(it);
}

}  // namespace

// Both formats must use the same set of fields; the value of an unused field is ignored. Two
// formats with different FontIndex values still match if neither has uffFont set. Border styles
// and protection count regardless of that set, while ID and Name play no part.
bool SameCellFormat(const TsCellFormat& ACandidate, const TsCellFormat& AWanted) {
  const TsUsedFormattingFields used = AWanted.UsedFormattingFields;
  if (!(ACandidate.UsedFormattingFields == used)) return false;
  if (used.Contains(uffFont) && ACandidate.FontIndex != AWanted.FontIndex) return false;
  if (used.Contains(uffTextRotation) && ACandidate.TextRotation != AWanted.TextRotation) return false;
  if (used.Contains(uffHorAlign) && ACandidate.HorAlignment != AWanted.HorAlignment) return false;
  if (used.Contains(uffVertAlign) && ACandidate.VertAlignment != AWanted.VertAlignment) return false;
  if (used.Contains(uffBorder) && !(ACandidate.Border == AWanted.Border)) return false;
  if (used.Contains(uffBackground)) {
    const TsFillPattern& a = ACandidate.Background;
    const TsFillPattern& b = AWanted.Background;
    if (a.Style != b.Style || a.BgColor != b.BgColor || a.FgColor != b.FgColor) return false;
  }
  if (used.Contains(uffNumberFormat)) {
    if (ACandidate.NumberFormatIndex != AWanted.NumberFormatIndex ||
        ACandidate.NumberFormat != AWanted.NumberFormat ||
        ACandidate.NumberFormatStr != AWanted.NumberFormatStr)
      return false;
  }
  if (used.Contains(uffBiDi) && ACandidate.BiDiMode != AWanted.BiDiMode) return false;
  for (size_t i = 0; i < ACandidate.BorderStyles.size(); ++i) {
    if (ACandidate.BorderStyles[i].LineStyle != AWanted.BorderStyles[i].LineStyle ||
        ACandidate.BorderStyles[i].Color != AWanted.BorderStyles[i].Color)
      return false;
  }
  return ACandidate.Protection == AWanted.Protection;
}

// Must not read anything SameCellFormat ignores, or equal formats would land in different buckets
// and Add would store both. Omitting a compared field would only cost more collisions.
size_t CellFormatHash(const TsCellFormat& AFormat) {
  const TsUsedFormattingFields used = AFormat.UsedFormattingFields;
  size_t h = 0;
  HashMix(h, used.ToOrdinal());
  if (used.Contains(uffFont)) HashMix(h, static_cast<uint32_t>(AFormat.FontIndex));
  if (used.Contains(uffTextRotation)) HashMix(h, AFormat.TextRotation);
  if (used.Contains(uffHorAlign)) HashMix(h, AFormat.HorAlignment);
  if (used.Contains(uffVertAlign)) HashMix(h, AFormat.VertAlignment);
  if (used.Contains(uffBorder)) HashMix(h, AFormat.Border.ToOrdinal());
  if (used.Contains(uffBackground)) {
    HashMix(h, AFormat.Background.Style);
    HashMix(h, AFormat.Background.FgColor);
    HashMix(h, AFormat.Background.BgColor);
  }
  if (used.Contains(uffNumberFormat)) {
    HashMix(h, static_cast<uint32_t>(AFormat.NumberFormatIndex));
    HashMix(h, AFormat.NumberFormat);
    HashMix(h, std::hash<std::string>{}(AFormat.NumberFormatStr));
  }
  if (used.Contains(uffBiDi)) HashMix(h, AFormat.BiDiMode);
  for (const TsCellBorderStyle& style : AFormat.BorderStyles) {
    HashMix(h, style.LineStyle);
    HashMix(h, style.Color);
  }
  HashMix(h, AFormat.Protection.ToOrdinal());
  return h;
}

// ---------------------------------------------------------------- TsCellFormatList

TsCellFormatList::TsCellFormatList(bool AAllowDuplicates) : FAllowDuplicates(AAllowDuplicates) {}

// Appends to FHashes, so items must be indexed in ascending order without gaps: FHashes[i] belongs
// to FItems[i].
void TsCellFormatList::IndexItem(int32_t AIndex, size_t AHash) {
  FHashes.push_back(AHash);
  InsertSorted(FIndex[AHash], AIndex);
}

// A list that allows duplicates keeps both the hashes and the buckets empty.
void TsCellFormatList::Reindex() {
  FHashes.clear();
  FIndex.clear();
  if (FAllowDuplicates) return;
  FHashes.reserve(FItems.size());
  for (int32_t i = 0; i < Count(); ++i) IndexItem(i, CellFormatHash(*FItems[i]));
}

// Without duplicates, an equal format already in the list gives its position back and nothing is
// stored; otherwise a copy is appended.
int32_t TsCellFormatList::Add(const TsCellFormat& AFormat) {
  if (FAllowDuplicates) {
    FItems.push_back(std::make_unique<TsCellFormat>(AFormat));
    return Count() - 1;
  }
  const size_t hash = CellFormatHash(AFormat);
  const int32_t found = FindIndexOfFormat(AFormat, hash);
  if (found >= 0) return found;
  FItems.push_back(std::make_unique<TsCellFormat>(AFormat));
  IndexItem(Count() - 1, hash);
  return Count() - 1;
}

void TsCellFormatList::Delete(int32_t AIndex) {
  // Called for its range check alone, before anything is changed.
  GetItem(AIndex);
  FItems.erase(FItems.begin() + AIndex);
  if (FAllowDuplicates) return;
  // Clearing a list runs from the last entry down, which keeps this cheap.
  if (AIndex == Count()) {
    // Count() has already dropped: deleting item 4 of five leaves 4, so equality means the last
    // entry went. The item itself is gone by now, hence the stored hash.
    EraseFromBucket(FIndex, FHashes.back(), AIndex);
    FHashes.pop_back();
  } else {
    // Later items have moved down by one, which makes their positions in the buckets stale.
    Reindex();
  }
}

void TsCellFormatList::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

// The list keeps ownership. Items are allocated singly, so the pointer survives growth of the list
// and lasts until its item is deleted.
PsCellFormat TsCellFormatList::GetItem(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[AIndex].get();
}

int32_t TsCellFormatList::FindIndexOfID(int32_t AID) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[i]->ID == AID) return i;
  return -1;
}

int32_t TsCellFormatList::FindIndexOfName(const std::string& AName) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[i]->Name == AName) return i;
  return -1;
}

int32_t TsCellFormatList::FindIndexOfFormat(const TsCellFormat& AFormat) const {
  // No buckets exist in this mode, so the items are compared in order.
  if (FAllowDuplicates) {
    for (int32_t i = 0; i < Count(); ++i)
      if (SameCellFormat(*FItems[i], AFormat)) return i;
    return -1;
  }
  return FindIndexOfFormat(AFormat, CellFormatHash(AFormat));
}

int32_t TsCellFormatList::FindIndexOfFormat(const TsCellFormat& AFormat, size_t AHash) const {
  const auto it = FIndex.find(AHash);
  if (it == FIndex.end()) return -1;
  for (const int32_t i : it->second)
    if (SameCellFormat(*FItems[i], AFormat)) return i;
  return -1;
}

// ---------------------------------------------------------------- TsFontLookup

namespace {

// Sizes equal within 0.001 lie in the same or a neighbouring bucket of width 0.002.
constexpr double FontSizeBucketsPerPoint = 500.0;
// Below this limit the cast to int64_t is defined and adding or subtracting one cannot overflow.
constexpr double FontSizeBucketLimit = 1e15;

// Size 10.0 gives bucket 5000 and 9.9995 gives 4999, so nearly equal sizes can be split and Find
// has to look at the neighbours too.
int64_t FontSizeBucket(float ASize) {
  const double scaled = std::floor(static_cast<double>(ASize) * FontSizeBucketsPerPoint);
  // NaN and huge sizes share one bucket; SameFontAttr decides among them.
  if (!(std::fabs(scaled) < FontSizeBucketLimit)) return INT64_MIN;
  return static_cast<int64_t>(scaled);
}

// Names that differ only in the case of ASCII letters get the same hash.
size_t FontKeyHash(std::string_view AFontName, int64_t ASizeBucket, TsFontStyles AStyle, TsColor AColor,
                   TsFontPosition APosition) {
  size_t h = 0;
  for (const char c : AFontName)
    HashMix(h, static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c));
  HashMix(h, static_cast<uint64_t>(ASizeBucket));
  HashMix(h, AStyle.ToOrdinal());
  HashMix(h, AColor);
  HashMix(h, APosition);
  return h;
}

size_t FontHash(const TsFont& AFont) {
  return FontKeyHash(AFont.FontName, FontSizeBucket(AFont.Size), AFont.Style, AFont.Color, AFont.Position);
}

}  // namespace

void TsFontLookup::Add(const TsFont& AFont, int32_t AIndex) {
  InsertSorted(FIndex[FontHash(AFont)], AIndex);
}

// The hash is computed from the font as it is now, so call this before changing its attributes;
// afterwards the wrong bucket would be searched and the old entry would remain.
void TsFontLookup::Remove(const TsFont& AFont, int32_t AIndex) {
  EraseFromBucket(FIndex, FontHash(AFont), AIndex);
}

int32_t TsFontLookup::Find(const std::vector<std::unique_ptr<TsFont>>& AList, std::string_view AFontName,
                           float ASize, TsFontStyles AStyle, TsColor AColor, TsFontPosition APosition) const {
  const int64_t bucket = FontSizeBucket(ASize);
  int32_t best = -1;
  for (int64_t delta = -1; delta <= 1; ++delta) {
    // The shared bucket has no neighbours, and INT64_MIN - 1 would overflow.
    if (bucket == INT64_MIN && delta != 0) continue;
    // Neighbours of the extreme finite buckets never overflow: those lie far below INT64_MAX.
    const auto it = FIndex.find(FontKeyHash(AFontName, bucket + delta, AStyle, AColor, APosition));
    if (it == FIndex.end()) continue;
    for (const int32_t i : it->second) {
      // Positions ascend, so the rest of this bucket cannot improve on the best one found.
      if (best >= 0 && i >= best) break;
      // The index is separate from the list passed in, so a position is checked against its size
      // before use.
      if (i >= 0 && static_cast<size_t>(i) < AList.size() &&
          SameFontAttr(AList[i].get(), AFontName, ASize, AStyle, AColor, APosition)) {
        // The first hit is the lowest in this bucket only. If bucket 4999 yields 7 and bucket 5000
        // holds a match at 3, the result becomes 3.
        best = i;
        break;
      }
    }
  }
  return best;
}

}  // namespace celvane
