#pragma once
// The geometry of the worksheet grid without a screen: the sizes of rows or
// columns along one axis, kept sparse (a default and the few that differ), and
// the conversions between the model's size units, points and pixels at a zoom.
#include <cstdint>
#include <utility>
#include <vector>

#include "model/dozTypes.h"

namespace celvane {

// A rectangle in pixels; Right and Bottom lie just outside it.
struct TsRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TsRect&, const TsRect&) = default;
};

// Sizes along one axis of a grid: Count entries of DefaultSize pixels except the
// ones set otherwise. Only those are stored, so a million rows with three custom
// heights keep three entries; offsets and hit tests are binary searches over them.
class TsAxisSizes {
 public:
  int32_t Count() const { return FCount; }
  // Entries at or beyond the new count are dropped.
  void SetCount(int32_t ACount);
  int32_t DefaultSize() const { return FDefault; }
  void SetDefaultSize(int32_t ASize);

  int32_t Size(int32_t AIndex) const;
  // A size equal to the default drops the entry.
  void SetSize(int32_t AIndex, int32_t ASize);
  // Every entry from AFirst on returns to the default.
  void ResetSizes(int32_t AFirst = 0);
  int32_t CustomCount() const { return static_cast<int32_t>(FCustom.size()); }

  // Pixels before AIndex (0 <= AIndex <= Count).
  int64_t Offset(int32_t AIndex) const;
  int64_t Total() const { return Offset(FCount); }
  // The index whose extent holds AOffset; Count when the offset lies beyond the last.
  int32_t IndexAt(int64_t AOffset) const;

 private:
  struct TEntry {
    int32_t Index;
    int32_t Size;
  };
  // The position in FCustom of the first entry at or after AIndex.
  size_t LowerBound(int32_t AIndex) const;
  void Rebuild() const;

  int32_t FCount = 0;
  int32_t FDefault = 0;
  std::vector<TEntry> FCustom;  // sorted by index
  // FDeltaBefore[k]: sum of (size - default) over the entries before k; rebuilt after a change.
  mutable std::vector<int64_t> FDeltaBefore;
  mutable bool FDirty = false;
};

// Right-to-left mode shows the grid mirrored at the width of its client area:
// everything is laid out from the leading side as if it ran left to right and
// mirrored on its way to the screen. Pixel column x of a rectangle lands on
// AClientWidth - 1 - x. An aliased line of an even pen width covers one pixel
// more before its coordinate than after it, so such a line lands on
// AClientWidth - x; odd widths on AClientWidth - 1 - x. Corners of filled
// shapes (continuous coordinates) land on AClientWidth - x.
class TsMirror {
 public:
  TsMirror(bool ARightToLeft, int32_t AClientWidth) : FActive(ARightToLeft), FWidth(AClientWidth) {}
  bool Active() const { return FActive; }
  TsRect Rect(const TsRect& ARect) const {
    return FActive ? TsRect{FWidth - ARect.Right, ARect.Top, FWidth - ARect.Left, ARect.Bottom} : ARect;
  }
  int32_t Pixel(int32_t AX) const { return FActive ? FWidth - 1 - AX : AX; }
  int32_t LineX(int32_t AX, int32_t APenWidth) const {
    return FActive ? FWidth - AX - (APenWidth % 2 == 0 && APenWidth > 0 ? 0 : 1) : AX;
  }
  int32_t CornerX(int32_t AX) const { return FActive ? FWidth - AX : AX; }

 private:
  bool FActive;
  int32_t FWidth;
};

// Length conversions of the grid. PPI is the screen's pixels per inch.
int32_t PointsToPixels(double APoints, double APPI);
double PixelsToPoints(double APixels, double APPI);
// A size stored by the sheet (workbook units) as pixels at the zoom: first at
// zoom 1, then scaled and rounded again, so that zooming back gives the same pixels.
int32_t SheetSizeToPixels(const TsWorkbook* AWorkbook, double ASize, double AZoom, double APPI);
// Pixels at the zoom as workbook units.
double PixelsToSheetSize(const TsWorkbook* AWorkbook, int32_t APixels, double AZoom, double APPI);
// A length of a picture (workbook units) in pixels.
int32_t SheetLengthToPixels(const TsWorkbook* AWorkbook, double ALength, double APPI);
// RoundToInt(AValue * AZoom): a zoom-1 pixel size at the zoom.
int32_t ZoomedPixels(int32_t APixels, double AZoom);

}  // namespace celvane
