#include <algorithm>
#include <cmath>

#include "model/dozChartListIndex.h"
#include "model/dozImages.h"
#include "model/dozUtils.h"

namespace celvane {

namespace {

// The highest row or column index; UINT32_MAX itself means "none".
constexpr uint32_t kLastIndex = UINT32_MAX - 1;

// Walks the lines from index 0 as long as the running sum plus the current
// line's size stays below APos. Runs of default-sized lines are crossed by
// arithmetic, so a huge position or a zero default size cannot make the walk
// long; it stops at the last index at the latest.
class TAxisWalk {
 public:
  TAxisWalk(double APos, double ADefault) : FPos(APos), FDefault(ADefault) {}

  // Crosses default-sized lines up to (not including) ALimit; False once the
  // position lies in the current line.
  bool CrossDefaults(uint32_t ALimit) {
    if (FIndex >= ALimit) return true;
    const uint64_t room = ALimit - FIndex;
    uint64_t n;
    if (!(FSum + FDefault < FPos)) {
      n = 0;
    } else if (FDefault <= 0) {
      n = room;
    } else {
      // n lines are crossed while FSum + n * d < FPos; the guess from the
      // division is corrected against that very test.
      const double guess = std::ceil((FPos - FSum) / FDefault) - 1;
      n = guess >= static_cast<double>(room) ? room : static_cast<uint64_t>(std::max(guess, 1.0));
      while (n > 1 && !(FSum + static_cast<double>(n) * FDefault < FPos)) --n;
      while (n < room && FSum + static_cast<double>(n + 1) * FDefault < FPos) ++n;
    }
    FSum += static_cast<double>(n) * FDefault;
    FIndex += static_cast<uint32_t>(n);
    return FIndex >= ALimit;
  }

  // The line at the current index has ASize; False when the position lies in it.
  bool CrossOne(double ASize) {
    if (!(FSum + ASize < FPos) || FIndex >= kLastIndex) return false;
    FSum += ASize;
    ++FIndex;
    return true;
  }

  uint32_t Index() const { return FIndex; }
  double Offset() const { return FPos - FSum; }

 private:
  double FPos;
  double FDefault;
  double FSum = 0;
  uint32_t FIndex = 0;
};

void Locate(const TsGridAxisSizes& AAxis, double APos, uint32_t& AIndex, double& AOffset) {
  std::vector<TsGridLineSize> lines = AAxis.Lines;
  std::stable_sort(lines.begin(), lines.end(),
                   [](const TsGridLineSize& A, const TsGridLineSize& B) { return A.Index < B.Index; });
  TAxisWalk walk(APos, AAxis.DefaultSize);
  bool inside = false;
  for (size_t i = 0; i < lines.size() && !inside; ++i) {
    const TsGridLineSize& line = lines[i];
    if (line.Index >= kLastIndex || (i > 0 && line.Index == lines[i - 1].Index)) continue;
    inside = !walk.CrossDefaults(line.Index) || !walk.CrossOne(line.Size);
  }
  if (!inside) walk.CrossDefaults(kLastIndex);
  AIndex = walk.Index();
  AOffset = walk.Offset();
}

}  // namespace

void CalcImageCell(const TsGridSizes& AGrid, double AX, double AY, double /*AWidth*/, double /*AHeight*/,
                   uint32_t& ARow, uint32_t& ACol, double& ARowOffs, double& AColOffs) {
  Locate(AGrid.Cols, AX, ACol, AColOffs);
  Locate(AGrid.Rows, AY, ARow, ARowOffs);
}

void CalcImageCellAndScale(const TsGridSizes& AGrid, const TsEmbeddedObjList& AObjects, int32_t AIndex,
                           double AX, double AY, double AWidth, double AHeight, uint32_t& ARow,
                           uint32_t& ACol, double& ARowOffs, double& AColOffs, double& AScaleX,
                           double& AScaleY) {
  CalcImageCell(AGrid, AX, AY, AWidth, AHeight, ARow, ACol, ARowOffs, AColOffs);
  const TsEmbeddedObj* obj = AObjects.GetEmbeddedObj(AIndex);
  AScaleX = obj->ImageWidth() == 0 ? 1.0 : AWidth / obj->ImageWidth();
  AScaleY = obj->ImageHeight() == 0 ? 1.0 : AHeight / obj->ImageHeight();
}

// ---------------------------------------------------------------- image records

int32_t TsWorksheetImages::WriteImage(uint32_t ARow, uint32_t ACol, int32_t AIndex, double AOffsetX,
                                      double AOffsetY, double AScaleX, double AScaleY, double ARotation) {
  auto image = std::make_unique<TsImage>();
  InitImageRecord(*image, ARow, ACol, AOffsetX, AOffsetY, AScaleX, AScaleY, ARotation);
  image->Index = AIndex;
  FItems.push_back(std::move(image));
  return GetImageCount() - 1;
}

TsImage TsWorksheetImages::GetImage(int32_t AIndex) const {
  return *CheckedListItem(FItems, AIndex);
}

TsImage* TsWorksheetImages::GetPointerToImage(int32_t AIndex) const {
  return CheckedListItem(FItems, AIndex);
}

void TsWorksheetImages::RemoveImage(int32_t AIndex) {
  TsImage* image = CheckedListItem(FItems, AIndex);
  image->Picture.reset();
  image->HyperlinkTarget.clear();
  image->HyperlinkToolTip.clear();
  FItems.erase(FItems.begin() + AIndex);
}

void TsWorksheetImages::RemoveAllImages() {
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
  ADrawingExtent(AWidth, AHeight, ARow1, ACol1, ARow2, ACol2, ARowOffs1, AColOffs1, ARowOffs2, AColOffs2, AX,
                 AY);
}

}  // namespace celvane
