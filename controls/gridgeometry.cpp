/*
 * Maps between the indices of lines on one axis and their pixel offsets, and converts between
 * sheet units, points and pixels. TsAxisSizes holds a default size and a list, sorted by index, of
 * the lines that differ from it, so lookups are binary searches over the exceptions. Changes to
 * the list or the default mark the table of running deltas dirty, and Offset and IndexAt rebuild
 * it when next asked. The free functions share no state with it.
 */
#include <algorithm>
#include <cmath>

#include "controls/dozGridGeometry.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"

namespace celvane {

// ---------------------------------------------------------------- TsAxisSizes

void TsAxisSizes::SetCount(int32_t ACount) {
  FCount = std::max(ACount, 0);
  // Only a cut that drops exceptions dirties the deltas: they don't depend on the count.
  const size_t keep = LowerBound(FCount);
  if (keep < FCustom.size()) {
    FCustom.resize(keep);
    FDirty = true;
  }
}

void TsAxisSizes::SetDefaultSize(int32_t ASize) {
  if (ASize == FDefault) return;
  FDefault = std::max(ASize, 0);
  // Keeps the rule SetSize follows too: no entry in the list equals the default.
  std::erase_if(FCustom, [&](const TEntry& e) { return e.Size == FDefault; });
  FDirty = true;
}

size_t TsAxisSizes::LowerBound(int32_t AIndex) const {
  return static_cast<size_t>(std::lower_bound(FCustom.begin(), FCustom.end(), AIndex,
                                              [](const TEntry& e, int32_t i) { return e.Index < i; }) -
                             FCustom.begin());
}

int32_t TsAxisSizes::Size(int32_t AIndex) const {
  const size_t k = LowerBound(AIndex);
  return k < FCustom.size() && FCustom[k].Index == AIndex ? FCustom[k].Size : FDefault;
}

void TsAxisSizes::SetSize(int32_t AIndex, int32_t ASize) {
  if (AIndex < 0 || AIndex >= FCount) return;
  ASize = std::max(ASize, 0);
  const size_t k = LowerBound(AIndex);
  const bool present = k < FCustom.size() && FCustom[k].Index == AIndex;
  if (ASize == FDefault) {
    if (!present) return;
    FCustom.erase(FCustom.begin() + static_cast<std::ptrdiff_t>(k));
  } else if (present) {
    if (FCustom[k].Size == ASize) return;
    FCustom[k].Size = ASize;
  } else {
    // Inserting at the lower bound keeps the list sorted, which the binary searches rely on.
    FCustom.insert(FCustom.begin() + static_cast<std::ptrdiff_t>(k), TEntry{AIndex, ASize});
  }
  FDirty = true;
}

void TsAxisSizes::ResetSizes(int32_t AFirst) {
  const size_t k = LowerBound(AFirst);
  if (k == FCustom.size()) return;
  FCustom.resize(k);
  FDirty = true;
}

void TsAxisSizes::Rebuild() const {
  FDeltaBefore.resize(FCustom.size() + 1);
  int64_t sum = 0;
  for (size_t k = 0; k < FCustom.size(); ++k) {
    FDeltaBefore[k] = sum;
    sum += int64_t(FCustom[k].Size) - FDefault;
  }
  FDeltaBefore[FCustom.size()] = sum;
  FDirty = false;
}

int64_t TsAxisSizes::Offset(int32_t AIndex) const {
  if (FDirty || FDeltaBefore.size() != FCustom.size() + 1) Rebuild();
  AIndex = std::clamp(AIndex, 0, FCount);
  return int64_t(AIndex) * FDefault + FDeltaBefore[LowerBound(AIndex)];
}

int32_t TsAxisSizes::IndexAt(int64_t AOffset) const {
  if (AOffset < 0) return 0;
  if (FDirty || FDeltaBefore.size() != FCustom.size() + 1) Rebuild();
  // The last custom entry that starts at or before the offset.
  size_t lo = 0;
  size_t hi = FCustom.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int64_t start = int64_t(FCustom[mid].Index) * FDefault + FDeltaBefore[mid];
    if (start <= AOffset)
      lo = mid + 1;
    else
      hi = mid;
  }
  int64_t index = 0;
  if (lo == 0) {
    index = FDefault > 0 ? AOffset / FDefault : FCount;
  } else {
    const TEntry& e = FCustom[lo - 1];
    const int64_t start = int64_t(e.Index) * FDefault + FDeltaBefore[lo - 1];
    if (AOffset < start + e.Size) {
      index = e.Index;
    } else {
      const int64_t rest = AOffset - start - e.Size;
      index = FDefault > 0 ? e.Index + 1 + rest / FDefault : FCount;
      // Entries of size 0 right after e (hidden rows) are passed over by the division.
    }
  }
  // An offset past the end gives FCount, one more than the last index. The limit comes before the
  // narrowing to 32 bits.
  return static_cast<int32_t>(std::min<int64_t>(index, FCount));
}

// ---------------------------------------------------------------- conversions

int32_t PointsToPixels(double APoints, double APPI) {
  return static_cast<int32_t>(RoundToInt(APoints / 72.0 * APPI));
}

double PixelsToPoints(double APixels, double APPI) {
  return APixels / APPI * 72.0;
}

int32_t ZoomedPixels(int32_t APixels, double AZoom) {
  return static_cast<int32_t>(RoundToInt(APixels * AZoom));
}

int32_t SheetSizeToPixels(const TsWorkbook* AWorkbook, double ASize, double AZoom, double APPI) {
  const double points = AWorkbook->ConvertUnits(std::fabs(ASize), AWorkbook->Units(), suPoints);
  // Rounds twice, so a zoomed size derives from the whole pixels at zoom 1: 15.4 points at 96 PPI
  // are 21 pixels, and 42 at zoom 2, not 41.
  return ZoomedPixels(PointsToPixels(points, APPI), AZoom);
}

double PixelsToSheetSize(const TsWorkbook* AWorkbook, int32_t APixels, double AZoom, double APPI) {
  // A zoom of zero or less counts as 1, which also avoids a division by zero.
  if (AZoom <= 0) AZoom = 1.0;
  return AWorkbook->ConvertUnits(PixelsToPoints(APixels / AZoom, APPI), suPoints, AWorkbook->Units());
}

int32_t SheetLengthToPixels(const TsWorkbook* AWorkbook, double ALength, double APPI) {
  return static_cast<int32_t>(
      RoundToInt(AWorkbook->ConvertUnits(ALength, AWorkbook->Units(), suInches) * APPI));
}

}  // namespace celvane
