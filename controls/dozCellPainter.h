#pragma once
// Paints a block of a worksheet's cells onto any QPainter: fills and fill patterns, grid lines,
// texts in their fonts and number formats, merged cells, texts that run into empty neighbours or
// are clipped at the cell's edge, the model's borders and the comment markers. Where the cells lie
// comes from a geometry (column widths and row heights in pixels at a zoom, from an origin), so no
// widget is needed: the worksheet grid paints its rows through it, and so do printed pages.
#include <QBrush>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "controls/dozCanvas.h"
#include "controls/dozGridCells.h"
#include "controls/dozGridGeometry.h"
#include "model/roDadovedirad.h"

namespace celvane {

// Where the columns and rows of a sheet lie, in layout coordinates: from the painted area's leading
// side as if it ran left to right (TsCellPaintOptions::Mirror turns them for right to left).
// Indexes are the sheet's; a hidden column or row is 0 wide.
class TsCellGeometry {
 public:
  virtual ~TsCellGeometry() = default;
  virtual int32_t ColLeft(uint32_t ACol) const = 0;
  virtual int32_t ColWidth(uint32_t ACol) const = 0;
  virtual int32_t RowTop(uint32_t ARow) const = 0;
  virtual int32_t RowHeight(uint32_t ARow) const = 0;
};

// The geometry of a block over the sizes of a sheet's columns and rows (indexed by sheet column
// and row): column AFirstCol and row AFirstRow begin at AOrigin. The sizes must outlive it.
class TsBlockGeometry : public TsCellGeometry {
 public:
  TsBlockGeometry(const TsAxisSizes& ACols, const TsAxisSizes& ARows, uint32_t AFirstCol, uint32_t AFirstRow,
                  QPoint AOrigin);
  int32_t ColLeft(uint32_t ACol) const override;
  int32_t ColWidth(uint32_t ACol) const override;
  int32_t RowTop(uint32_t ARow) const override;
  int32_t RowHeight(uint32_t ARow) const override;

 private:
  const TsAxisSizes& FCols;
  const TsAxisSizes& FRows;
  int64_t FColBase;
  int64_t FRowBase;
};

// The pixel width of a sheet column at the zoom as the grid shows it (0 when hidden), and the
// height of a row from its record (the grid fits rows without a record to their content).
int32_t SheetColPixels(const TsWorksheet& ASheet, uint32_t ACol, double AZoom, double APPI);
int32_t SheetRowPixels(const TsWorksheet& ASheet, uint32_t ARow, double AZoom, double APPI);
// Those sizes for the first ACount columns (rows) of the sheet; only records are visited.
TsAxisSizes SheetColSizes(const TsWorksheet& ASheet, int32_t ACount, double AZoom, double APPI);
TsAxisSizes SheetRowSizes(const TsWorksheet& ASheet, int32_t ACount, double AZoom, double APPI);

struct TsCellPaintOptions {
  // Fonts are drawn at their size times the zoom; the geometry is already at it.
  double Zoom = 1.0;
  // The comment marker's size follows it.
  double PixelsPerInch = 96;
  bool TextOverflow = true;
  // A formula's text instead of its value, while the workbook does not calculate by itself.
  bool ShowFormulas = false;
  // Cells without a fill show the background; a double border has it between its lines.
  QColor Background = Qt::white;
  bool GridLines = false;
  QColor GridLineColor = QColor(192, 192, 192);
  bool CommentMarkers = true;
  // Right to left: the layout is mirrored at the width of the painted area.
  TsMirror Mirror{false, 0};
};

// One cell as the painter hands it out. Row and Col are the position painted (a merged range's
// first column in the row painted); Cell is the cell whose format and text are shown there (a
// merged range's base; none for an empty position). Rect is the cell's extent (a merged range's,
// or an overflowing text's whole width), Clip the part of it to paint, both in layout coordinates.
struct TsCellPaint {
  uint32_t Row = 0;
  uint32_t Col = 0;
  const TCell* Cell = nullptr;
  QRect Rect;
  QRect Clip;
  // The text runs over empty neighbours: it is drawn whole, not fitted to its column.
  bool Overflowing = false;
  // Only the text, over cells already painted with their own fills and selection look (a text
  // centred across the selection).
  bool TextOnly = false;
};

// Who paints each cell: the painter's own PaintCell unless a host takes over (the grid adds its
// selection look and its drawing events around the same pieces).
class TsCellPaintHost {
 public:
  virtual ~TsCellPaintHost() = default;
  virtual void PaintCell(const TsCellPaint& ACell) = 0;
};

// Brushes of the fill patterns, made once per pattern and colours.
class TsPatternBrushes {
 public:
  // ABackground stands for a transparent colour.
  const QBrush& Brush(TsFillStyle AStyle, TsColor AFg, TsColor ABg, const QColor& ABackground);

 private:
  std::map<std::tuple<int, TsColor, TsColor, QRgb>, QBrush> FBrushes;
};

// The columns a text may spread over from its cell, both included.
struct TsOverflowBounds {
  uint32_t First = 0;
  uint32_t Last = 0;
};

class TsCellPainter {
 public:
  // The canvas's painter receives the drawing; without one the painter only measures (the texts a
  // cell shows). ABrushes may be null (the painter keeps its own then).
  TsCellPainter(TsCanvas& ACanvas, TsWorksheet& ASheet, const TsCellGeometry& AGeometry,
                const TsCellPaintOptions& AOptions, TsPatternBrushes* ABrushes = nullptr);
  TsCellPainter(const TsCellPainter&) = delete;
  TsCellPainter& operator=(const TsCellPainter&) = delete;

  void SetHost(TsCellPaintHost* AHost) { FHost = AHost; }
  // Only what meets the region (in the painter's coordinates, after mirroring) is painted;
  // without one, everything.
  void SetRegion(const QRegion& ARegion);
  bool InRegion(const QRect& ADeviceRect) const;

  // The block's rows, then its borders and comment markers: what a printed page shows.
  void PaintBlock(const TsCellRange& ABlock);
  // The cells of one row from AFirstCol to ALastCol inside ASegment (layout coordinates), and
  // the texts that run into it from within the overflow bounds.
  void PaintRowSegment(uint32_t ARow, uint32_t AFirstCol, uint32_t ALastCol, const QRect& ASegment,
                       const TsOverflowBounds& AOverflow);
  // The model's borders of the cells in the range. No line is drawn on the west side of AEdgeCol
  // nor on the east side of the column before it (the grid's line between its panes lies there).
  void PaintBorders(const TsCellRange& ARange, uint32_t AEdgeCol = NoRowCol);

  // The pieces of one cell. PaintCell clips to the cell and draws its fill, grid lines and text.
  void PaintCell(const TsCellPaint& ACell);
  // The canvas's brush and font for the cell.
  void PrepareCell(const TsCellPaint& ACell);
  void PaintGridLines(const QRect& ADeviceRect);
  // The cell's text in its extent (the painter's coordinates).
  void PaintCellText(const TsCellPaint& ACell, const QRect& ADeviceRect);
  void PaintCommentMarker(const QRect& ALayoutRect);

  // The text a cell shows: its value as its format writes it (a formula's text with
  // ShowFormulas), cut to what a screen shows of it (ShownPartOfText), and with ATrim a number
  // fitted to its column (FitCellText).
  std::string DisplayText(const TCell* ACell, bool ATrim);
  std::string ShownText(const TCell* ACell) const;
  // The cell's extent in layout coordinates: a merged range's whole area.
  QRect CellRect(const TCell* ACell, uint32_t ARow, uint32_t ACol) const;
  QRect SpanRect(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) const;
  QRect ToDevice(const QRect& ALayoutRect) const;
  // The part of the cell to paint in the painter's coordinates, within the region.
  QRect DeviceClip(const TsCellPaint& ACell) const;

  const TsCellPaintOptions& Options() const { return FOptions; }
  TsCanvas& Canvas() { return FCanvas; }

 private:
  // A text of the row that runs into the segment from outside it: where painting starts (ends).
  uint32_t OverflowStart(uint32_t ARow, uint32_t AFirstCol, uint32_t ALowest) const;
  uint32_t OverflowEnd(uint32_t ARow, uint32_t ALastCol, uint32_t AHighest) const;
  // Paints the cell at ACol of the row with what runs over its neighbours; the last column taken.
  uint32_t PaintSegmentCell(uint32_t ARow, uint32_t ACol, const QRect& ASegment,
                            const TsOverflowBounds& AOverflow);
  bool PaintOverflow(const TCell* ACell, uint32_t ACol, int32_t ATop, int32_t ABottom, const QRect& ASegment,
                     const TsOverflowBounds& AOverflow, const QRect& AMarker, uint32_t& ALast);
  // A cell centred across the selection: each cell of its run as itself, then its text centred
  // over them all (controls/cellpainter_across.cpp). False when the cell has no such run.
  bool PaintCentredAcross(const TCell* ACell, uint32_t ACol, const QRect& ASegment,
                          const TsOverflowBounds& AOverflow, const QRect& AMarker, uint32_t& ALast);
  void HandCell(const TsCellPaint& ACell);
  // What the conditional formats make of the position, asked of the sheet once per cell painted.
  const TsCFLook& CellLook(uint32_t ARow, uint32_t ACol);
  void SelectCellFont(const TCell* ACell, const TsCellFormat* AFormat, const TsCFLook& ALook);
  QBrush FillBrush(const TsCellFormat* AFormat);
  QBrush PatternBrush(const TsFillPattern& AFill);
  // AReserved pixels of the cell's width hold something else (an icon).
  std::string TrimmedText(const TCell* ACell, const std::string& AText, int32_t AReserved = 0);
  void PaintDataBar(const QRect& ADeviceRect, const TsCFLook& ALook, bool ARightToLeft);
  // The icon's box at the cell's leading side; empty without an icon.
  QRect IconBox(const QRect& ADeviceRect, bool ARightToLeft) const;
  void PaintCellBorders(const TCell* ACell, uint32_t AEdgeCol);
  void PaintConditionalBorders(const TsCellRange& ARange, uint32_t AEdgeCol);
  void DrawBorderLine(int32_t ACoord, const TsRect& ARect, int ADirection, const TsCellBorderStyle& AStyle);

  TsCanvas& FCanvas;
  TsWorksheet& FSheet;
  const TsWorkbook* FBook;
  const TsCellGeometry& FGeometry;
  TsCellPaintOptions FOptions;
  TsPatternBrushes FOwnBrushes;
  TsPatternBrushes* FBrushes;
  TsCellPaintHost* FHost = nullptr;
  bool FLimited = false;
  QRegion FRegion;
  QRect FLayoutBounds;
  uint32_t FLookRow = NoRowCol;
  uint32_t FLookCol = NoRowCol;
  TsCFLook FLook;
};

// The one rule for the font of a cell's text, for painting, measuring and the editor: its
// format's font, else the hyperlink font for a link, else the default font.
int32_t CellFontIndex(const TsWorkbook* ABook, const TCell* ACell, const TsCellFormat* AFormat);
// The writing direction of a cell: ADefault, unless the cell's format names one.
bool CellIsRightToLeft(const TsCellFormat* AFormat, bool ADefault);
// What painting a cell and fitting its row or column measure of its display text (ShownPartOfText).
std::string ShownCellText(const TsWorksheet& ASheet, const TCell* ACell, bool AShowFormulas);
// An icon of a conditional format's icon set (0 the lowest), drawn into the box.
void PaintCFIcon(QPainter& APainter, const QRectF& ABox, TsCFIconSet ASet, int32_t AIcon);
// The same from a picture drawn once per set, icon and size and kept: what a screen of icons
// costs is then a copy of each.
void PaintCFIconKept(QPainter& APainter, const QRect& ABox, TsCFIconSet ASet, int32_t AIcon);
// A line in layout coordinates in the painter's pen, mirrored so that it stays the exact mirror image.
void DrawMirroredLine(QPainter& APainter, const TsMirror& AMirror, int32_t AX1, int32_t AY1, int32_t AX2,
                      int32_t AY2);

}  // namespace celvane
