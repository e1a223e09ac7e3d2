/*
 * Converts between positions on a sheet and cells with offsets, and keeps a worksheet's image
 * records. An axis index is built once from the line sizes of one direction; it stores the listed
 * lines with their edges and computes the default-sized runs between them. Start turns a line into
 * a position, and FirstReaching does the reverse for both Locate and EdgeLine. A drawing grid uses
 * one such index for columns and one for rows. The image records hold an anchor cell, offsets and
 * scales; their extent combines these with the embedded object's own size and leaves the far
 * corner to a function the caller passes in.
 */
#include <algorithm>
#include <cmath>

#include "model/chart/dozChartListIndex.h"
#include "model/dozUtils.h"
#include "model/images/dozImages.h"

namespace celvane {

namespace {

// The highest row or column index; UINT32_MAX itself means "none".
constexpr uint32_t kLastIndex = UINT32_MAX - 1;

double UsableSize(double ASize) {
  // Negative, infinite and NaN sizes count as 0, so the running sum never falls; the binary
  // searches over the line ends depend on that.
  return ASize > 0 && std::isfinite(ASize) ? ASize : 0;
}

}  // namespace

// The positions are summed line by line from line 0, a run of default-sized
// lines in one step, so that a position found again from a line's start lands
// in that very line, on its edges too.
TsGridAxisIndex::TsGridAxisIndex(const TsGridAxisSizes& AAxis) : FDefault(UsableSize(AAxis.DefaultSize)) {
  const auto byIndex = [](const TsGridLineSize& A, const TsGridLineSize& B) { return A.Index < B.Index; };
  // A sheet lists its lines in order; a copy is sorted only for other callers.
  std::vector<TsGridLineSize> sorted;
  const std::vector<TsGridLineSize>* lines = &AAxis.Lines;
  if (!std::is_sorted(lines->begin(), lines->end(), byIndex)) {
    sorted = AAxis.Lines;
    // The stable sort keeps entries with the same index in their given order, which decides the
    // one that is kept below.
    std::stable_sort(sorted.begin(), sorted.end(), byIndex);
    lines = &sorted;
  }
  FLines.reserve(lines->size());
  double sum = 0;
  uint32_t next = 0;
  for (const TsGridLineSize& line : *lines) {
    // Of several entries for one line the first wins. Indexes from kLastIndex on are dropped,
    // which also keeps Index + 1 from wrapping.
    if (line.Index >= kLastIndex || (!FLines.empty() && FLines.back().Index == line.Index)) continue;
    if (line.Index > next) sum += static_cast<double>(line.Index - next) * FDefault;
    const double start = sum;
    sum += UsableSize(line.Size);
    FLines.push_back({line.Index, start, sum});
    next = line.Index + 1;
  }
}

// Gives the position and index at which the default-sized run before listed entry ALine begins.
// ALine may equal the size of the list, meaning the run after the last entry; in the example
// above, 1 gives position 55 and index 4.
void TsGridAxisIndex::RunStart(size_t ALine, double& APos, uint32_t& AIndex) const {
  APos = ALine == 0 ? 0 : FLines[ALine - 1].End;
  AIndex = ALine == 0 ? 0 : FLines[ALine - 1].Index + 1;
}

double TsGridAxisIndex::Start(uint32_t AIndex) const {
  const auto after =
      std::upper_bound(FLines.begin(), FLines.end(), AIndex,
                       [](uint32_t AValue, const TLine& ALine) { return AValue < ALine.Index; });
  if (after != FLines.begin() && std::prev(after)->Index == AIndex) return std::prev(after)->Start;
  double base = 0;
  uint32_t first = 0;
  RunStart(static_cast<size_t>(after - FLines.begin()), base, first);
  return base + static_cast<double>(AIndex - first) * FDefault;
}

uint32_t TsGridAxisIndex::FirstReaching(uint32_t AFirst, uint32_t ALimit, double APos, double& AStart) const {
  if (AFirst >= ALimit) {
    AStart = Start(ALimit);
    return ALimit;
  }
  // The ends of the lines grow with their index, so the listed lines that end
  // before APos are a leading part of those from AFirst on.
  const auto from =
      std::lower_bound(FLines.begin(), FLines.end(), AFirst,
                       [](const TLine& ALine, uint32_t AValue) { return ALine.Index < AValue; });
  const auto reaching =
      std::partition_point(from, FLines.end(), [APos](const TLine& ALine) { return ALine.End < APos; });
  double base = 0;
  uint32_t runFirst = 0;
  RunStart(static_cast<size_t>(reaching - FLines.begin()), base, runFirst);
  // Then the default-sized lines before that one: line runFirst + n ends at base + (n + 1) * default.
  const uint32_t runStop = reaching == FLines.end() ? ALimit : std::min(reaching->Index, ALimit);
  // From here lines are counted relative to runFirst. Locate and EdgeLine pass limits of at least
  // kLastIndex and listed indexes lie below it, so runFirst cannot exceed runStop and the
  // differences do not wrap.
  const uint64_t lo = std::max(AFirst, runFirst) - runFirst;
  const uint64_t hi = runStop - runFirst;
  const auto endOf = [&](uint64_t AN) { return base + static_cast<double>(AN + 1) * FDefault; };
  uint64_t n = hi;
  if (lo < hi) {
    // The negated comparison also holds for a NaN position, which so ends at the first candidate
    // line.
    if (!(endOf(lo) < APos)) {
      n = lo;
    } else if (FDefault > 0) {
      // A guess from the division, corrected against the very test.
      const double guess = std::ceil((APos - base) / FDefault) - 1;
      n = !(guess > static_cast<double>(lo)) ? lo + 1
          : guess >= static_cast<double>(hi) ? hi
                                             : static_cast<uint64_t>(guess);
      while (n > lo + 1 && !(endOf(n - 1) < APos)) --n;
      while (n < hi && endOf(n) < APos) ++n;
    }
  }
  // n equal to hi means that no line of the run reaches APos.
  if (n < hi) {
    AStart = base + static_cast<double>(n) * FDefault;
    return runFirst + static_cast<uint32_t>(n);
  }
  // The listed line after the run is known to reach APos, so only the limit can still rule it out.
  if (reaching != FLines.end() && reaching->Index < ALimit) {
    AStart = reaching->Start;
    return reaching->Index;
  }
  AStart = base + static_cast<double>(ALimit - runFirst) * FDefault;
  return ALimit;
}

void TsGridAxisIndex::Locate(double APos, uint32_t& AIndex, double& AOffset) const {
  double start = 0;
  AIndex = FirstReaching(0, kLastIndex, APos, start);
  AOffset = APos - start;
}

uint32_t TsGridAxisIndex::EdgeLine(uint32_t AFirst, double AEdge, double& AStart) const {
  uint32_t index = FirstReaching(AFirst, UINT32_MAX, AEdge, AStart);
  const uint32_t lastListed = FLines.empty() ? 0 : FLines.back().Index;
  // With a default size of 0 nothing after the last listed line takes up room, so the search may
  // run on to UINT32_MAX. The edge is then tied to the last listed line, or to AFirst if that is
  // later, and its offset may exceed the line's size.
  if (FDefault == 0 && index > lastListed) {
    index = std::max(AFirst, lastListed);
    AStart = Start(index);
  }
  return index;
}

void TsDrawingGrid::CalcImageCell(double AX, double AY, uint32_t& ARow, uint32_t& ACol, double& ARowOffs,
                                  double& AColOffs) const {
  FCols.Locate(AX, ACol, AColOffs);
  FRows.Locate(AY, ARow, ARowOffs);
}

void TsDrawingGrid::CalcDrawingExtent(double AWidth, double AHeight, uint32_t& ARow, uint32_t& ACol,
                                      uint32_t& ARow2, uint32_t& ACol2, double AOffsetY, double AOffsetX,
                                      double& ARowOffset2, double& AColOffset2, double& AX,
                                      double& AY) const {
  double start = 0;
  AX = FCols.Start(ACol) + AOffsetX;
  // The search starts at the anchor column, so the far edge cannot fall before it. With columns of
  // 10, an anchor in column 1, offset 2 and width 18, the edge at 30 stays in column 2 with offset
  // 10 instead of opening column 3.
  ACol2 = FCols.EdgeLine(ACol, AX + AWidth, start);
  AColOffset2 = AX + AWidth - start;
  AY = FRows.Start(ARow) + AOffsetY;
  ARow2 = FRows.EdgeLine(ARow, AY + AHeight, start);
  ARowOffset2 = AY + AHeight - start;
}

void CalcImageCell(const TsGridSizes& AGrid, double AX, double AY, double /*AWidth*/, double /*AHeight*/,
                   uint32_t& ARow, uint32_t& ACol, double& ARowOffs, double& AColOffs) {
  // The grid is temporary, so each call prepares both axes anew; for many positions, one kept
  // TsDrawingGrid saves that work.
  TsDrawingGrid(AGrid).CalcImageCell(AX, AY, ARow, ACol, ARowOffs, AColOffs);
}

void CalcImageScale(const TsEmbeddedObjList& AObjects, int32_t AIndex, double AWidth, double AHeight,
                    double& AScaleX, double& AScaleY) {
  const TsEmbeddedObj* obj = AObjects.GetEmbeddedObj(AIndex);
  // An object without a width keeps scale 1 instead of dividing by zero. Otherwise a wanted width
  // of 50 for an object 100 wide gives 0.5, which CalcImageExtent multiplies back.
  AScaleX = obj->ImageWidth() == 0 ? 1.0 : AWidth / obj->ImageWidth();
  AScaleY = obj->ImageHeight() == 0 ? 1.0 : AHeight / obj->ImageHeight();
}

void CalcImageCellAndScale(const TsGridSizes& AGrid, const TsEmbeddedObjList& AObjects, int32_t AIndex,
                           double AX, double AY, double AWidth, double AHeight, uint32_t& ARow,
                           uint32_t& ACol, double& ARowOffs, double& AColOffs, double& AScaleX,
                           double& AScaleY) {
  CalcImageCell(AGrid, AX, AY, AWidth, AHeight, ARow, ACol, ARowOffs, AColOffs);
  CalcImageScale(AObjects, AIndex, AWidth, AHeight, AScaleX, AScaleY);
}

// ---------------------------------------------------------------- image records

int32_t TsWorksheetImages::WriteImage(uint32_t ARow, uint32_t ACol, int32_t AIndex, double AOffsetX,
                                      double AOffsetY, double AScaleX, double AScaleY, double ARotation) {
  auto image = std::make_unique<TsImage>();
  InitImageRecord(*image, ARow, ACol, AOffsetX, AOffsetY, AScaleX, AScaleY, ARotation);
  // This is the number of the embedded object, whereas the returned value is the place of the
  // record in the list; several records can show the same object.
  image->Index = AIndex;
  FItems.push_back(std::move(image));
  return GetImageCount() - 1;
}

TsImage TsWorksheetImages::GetImage(int32_t AIndex) const {
  return *CheckedListItem(FItems, AIndex);
}

TsImage* TsWorksheetImages::GetPointerToImage(int32_t AIndex) const {
  // Points at the list's own record, so changes through it take effect, unlike those to the copy
  // from GetImage. It must not be used after the record is removed.
  return CheckedListItem(FItems, AIndex);
}

void TsWorksheetImages::RemoveImage(int32_t AIndex) {
  TsImage* image = CheckedListItem(FItems, AIndex);
  image->Picture.reset();
  image->HyperlinkTarget.clear();
  image->HyperlinkToolTip.clear();
  // Later records move down by one, so indexes kept for them must be adjusted.
  FItems.erase(FItems.begin() + AIndex);
}

void TsWorksheetImages::RemoveAllImages() {
  // Going from the back keeps the remaining indexes valid and moves no records.
  for (int32_t i = GetImageCount() - 1; i >= 0; --i) RemoveImage(i);
}

void TsWorksheetImages::CalcImageExtent(int32_t AIndex, const TsEmbeddedObjList& AObjects,
                                        const TsDrawingExtentFunc& ADrawingExtent, uint32_t& ARow1,
                                        uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2, double& ARowOffs1,
                                        double& AColOffs1, double& ARowOffs2, double& AColOffs2, double& AX,
                                        double& AY, double& AWidth, double& AHeight) const {
  const TsImage& image = *CheckedListItem(FItems, AIndex);
  const TsEmbeddedObj* obj = AObjects.GetEmbeddedObj(image.Index);
  ARow1 = image.Row;
  ACol1 = image.Col;
  ARowOffs1 = image.OffsetY;
  AColOffs1 = image.OffsetX;
  AWidth = obj->ImageWidth() * image.ScaleX;
  AHeight = obj->ImageHeight() * image.ScaleY;
  // The function receives the anchor and scaled size and fills in the far cell, its offsets and
  // the absolute position. Row values come before column values, so the vertical offset precedes
  // the horizontal one.
  ADrawingExtent(AWidth, AHeight, ARow1, ACol1, ARow2, ACol2, ARowOffs1, AColOffs1, ARowOffs2, AColOffs2, AX,
                 AY);
}

}  // namespace celvane
