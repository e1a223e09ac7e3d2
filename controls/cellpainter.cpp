// The cell painter's rows and cells: where a block lies, the texts that run into neighbours,
// fills, fonts and the texts of the cells.
#include <QImage>
#include <QLinearGradient>
#include <algorithm>
#include <climits>
#include <cmath>

#include "controls/dozCellPainter.h"
#include "model/dozUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// The bars of negative numbers: the red that the spreadsheets give them by default.
constexpr TsColor NegativeBarColor = 0x0000FF;

// An empty position for the overflow scans: no cell, no content or an empty text.
bool IsBlankForOverflowScan(const TCell* ACell) {
  // A merged cell without content counts as blank too, since merging is not looked at here. The
  // scans step over such positions and go on to the next stored cell.
  return !ACell || ACell->ContentType == cctEmpty ||
         (ACell->ContentType == cctUTF8String && ACell->Text().empty());
}

// An alignment set in the format wins over everything else. Without one, numbers and dates stand
// on the trailing side, booleans in the centre and everything else on the leading side, so
// ARightToLeft swaps left and right but leaves booleans alone. A null cell is treated like an
// empty one and gets the leading side.
TsHorAlignment ResolvedAlignment(const TCell* ACell, const TsCellFormat* AFormat, bool ARightToLeft) {
  if (AFormat && AFormat->UsedFormattingFields.Contains(uffHorAlign) && AFormat->HorAlignment != haDefault)
    return AFormat->HorAlignment;
  switch (ACell ? ACell->ContentType : cctEmpty) {
    case cctNumber:
    case cctDateTime:
      return ARightToLeft ? haLeft : haRight;
    case cctBool:
      return haCenter;
    default:
      return ARightToLeft ? haRight : haLeft;
  }
}

bool IsRotatedText(const TsCellFormat* AFormat) {
  return AFormat && AFormat->UsedFormattingFields.Contains(uffTextRotation) &&
         AFormat->TextRotation != trHorizontal;
}

// A text that may run into the segment from a neighbour: not merged, written horizontally.
bool RunsIntoNeighbours(const TCell* ACell, const TsCellFormat* AFormat) {
  // ACell is dereferenced without a test, so callers must drop null cells first; both overflow
  // scans do that through IsBlankForOverflowScan.
  return ACell->ContentType == cctUTF8String && !TsWorksheet::IsMerged(ACell) && !IsRotatedText(AFormat);
}

std::string ValueText(const TsWorksheet& ASheet, const TCell* ACell, bool AShowFormulas) {
  if (!ACell) return {};
  const TsWorkbook* book = ASheet.Workbook();
  // The formula replaces the value only while the workbook does not recalculate automatically;
  // with boAutoCalc set, AShowFormulas has no effect here.
  if (AShowFormulas && book && !book->Options().Contains(boAutoCalc) && HasFormula(ACell))
    return std::string("=").append(ASheet.ReadFormula(ACell));
  return ASheet.ReadAsText(ACell);
}

}  // namespace

// ---------------------------------------------------------------- geometry

TsBlockGeometry::TsBlockGeometry(const TsAxisSizes& ACols, const TsAxisSizes& ARows, uint32_t AFirstCol,
                                 uint32_t AFirstRow, QPoint AOrigin)
    : FCols(ACols),
      FRows(ARows),
      FColBase(AOrigin.x() - ACols.Offset(int32_t(std::min<int64_t>(AFirstCol, ACols.Count())))),
      FRowBase(AOrigin.y() - ARows.Offset(int32_t(std::min<int64_t>(AFirstRow, ARows.Count())))) {}

// FColBase is the origin less the offset of the block's first column, so that column lands on the
// origin. With columns of 64 pixels, first column 2 and origin 10, the base is 10 - 128 = -118,
// and column 3 starts at -118 + 192 = 74. An index past the last column is held at the count and
// gives the end of the axis; the 64-bit comparison keeps large unsigned indexes from turning
// negative.
int32_t TsBlockGeometry::ColLeft(uint32_t ACol) const {
  return int32_t(FColBase + FCols.Offset(int32_t(std::min<int64_t>(ACol, FCols.Count()))));
}

// A column past the end has no width, which fits ColLeft holding it at the end of the axis: it
// becomes an empty strip there.
int32_t TsBlockGeometry::ColWidth(uint32_t ACol) const {
  return int64_t(ACol) < FCols.Count() ? FCols.Size(int32_t(ACol)) : 0;
}

int32_t TsBlockGeometry::RowTop(uint32_t ARow) const {
  return int32_t(FRowBase + FRows.Offset(int32_t(std::min<int64_t>(ARow, FRows.Count()))));
}

// Like ColWidth, gives 0 past the end, so rectangles built from such rows come out empty.
int32_t TsBlockGeometry::RowHeight(uint32_t ARow) const {
  return int64_t(ARow) < FRows.Count() ? FRows.Size(int32_t(ARow)) : 0;
}

// A hidden column gives 0 even if it has a width of its own. After that only a width marked as
// custom counts; any other record falls back to the sheet's default. Without a workbook there are
// no units to convert from, hence 0.
int32_t SheetColPixels(const TsWorksheet& ASheet, uint32_t ACol, double AZoom, double APPI) {
  const TsWorkbook* book = ASheet.Workbook();
  if (!book) return 0;
  const TCol* rec = ASheet.FindCol(ACol);
  if (rec && rec->Options.Contains(croHidden)) return 0;
  if (rec && rec->ColWidthType == cwtCustom) return SheetSizeToPixels(book, rec->Width, AZoom, APPI);
  return SheetSizeToPixels(book, ASheet.ReadDefaultColWidth(book->Units()), AZoom, APPI);
}

int32_t SheetRowPixels(const TsWorksheet& ASheet, uint32_t ARow, double AZoom, double APPI) {
  const TsWorkbook* book = ASheet.Workbook();
  if (!book) return 0;
  const TRow* rec = ASheet.FindRow(ARow);
  if (rec && rec->Options.Contains(croHidden)) return 0;
  // Any type but the default one counts, not just custom heights, yet a recorded height of 0 falls
  // back to the default height. Only croHidden makes a row vanish.
  if (rec && rec->RowHeightType != rhtDefault && rec->Height > 0)
    return SheetSizeToPixels(book, rec->Height, AZoom, APPI);
  return SheetSizeToPixels(book, ASheet.ReadDefaultRowHeight(book->Units()), AZoom, APPI);
}

// Gives every column the default size first and then overrides just those that have a record, so
// the work grows with the records and not with ACount. Each override goes through SheetColPixels,
// which keeps hidden and custom columns the same in both functions.
TsAxisSizes SheetColSizes(const TsWorksheet& ASheet, int32_t ACount, double AZoom, double APPI) {
  TsAxisSizes sizes;
  sizes.SetCount(ACount);
  const TsWorkbook* book = ASheet.Workbook();
  if (!book) return sizes;
  sizes.SetDefaultSize(SheetSizeToPixels(book, ASheet.ReadDefaultColWidth(book->Units()), AZoom, APPI));
  // Records may lie beyond the requested count; they are skipped, as the axis has no place for
  // them.
  for (const TCol* rec : ASheet.Cols())
    if (int64_t(rec->Col) < ACount)
      sizes.SetSize(int32_t(rec->Col), SheetColPixels(ASheet, rec->Col, AZoom, APPI));
  return sizes;
}

// The row counterpart of SheetColSizes, with the same rules for a missing workbook and for records
// beyond ACount.
TsAxisSizes SheetRowSizes(const TsWorksheet& ASheet, int32_t ACount, double AZoom, double APPI) {
  TsAxisSizes sizes;
  sizes.SetCount(ACount);
  const TsWorkbook* book = ASheet.Workbook();
  if (!book) return sizes;
  sizes.SetDefaultSize(SheetSizeToPixels(book, ASheet.ReadDefaultRowHeight(book->Units()), AZoom, APPI));
  for (const TRow* rec : ASheet.Rows())
    if (int64_t(rec->Row) < ACount)
      sizes.SetSize(int32_t(rec->Row), SheetRowPixels(ASheet, rec->Row, AZoom, APPI));
  return sizes;
}

// ---------------------------------------------------------------- shared rules

int32_t CellFontIndex(const TsWorkbook* ABook, const TCell* ACell, const TsCellFormat* AFormat) {
  // The format's font index is used only if the workbook really has that font; otherwise the cell
  // is treated as if its format named none, and ends with the hyperlink font or font 0.
  if (AFormat && AFormat->UsedFormattingFields.Contains(uffFont) && ABook &&
      ABook->GetFont(AFormat->FontIndex))
    return AFormat->FontIndex;
  // Hyperlinks look like links unless their format names a font.
  constexpr int32_t kHyperlinkFont = 1;
  return TsWorksheet::HasHyperlink(ACell) && ABook && ABook->GetFont(kHyperlinkFont) ? kHyperlinkFont : 0;
}

// bdDefault in a format means no choice of its own, so it yields to ADefault just as a format
// without the field does. PaintCellText passes the mirror state as the default.
bool CellIsRightToLeft(const TsCellFormat* AFormat, bool ADefault) {
  if (AFormat && AFormat->UsedFormattingFields.Contains(uffBiDi) && AFormat->BiDiMode != bdDefault)
    return AFormat->BiDiMode == bdRTL;
  return ADefault;
}

std::string ShownCellText(const TsWorksheet& ASheet, const TCell* ACell, bool AShowFormulas) {
  // Noted before any text is cut, because rich-text runs belong to places in the text; the flag
  // goes to ShownPartOfText on both paths below.
  const bool keepPositions = ACell && !ASheet.Cells().RichTextParams(ACell).empty();
  // A text cell's text is cut where it stands, without copying all of it first.
  if (ACell && ACell->ContentType == cctUTF8String && !(AShowFormulas && HasFormula(ACell)))
    return ShownPartOfText(ACell->Text().View(), keepPositions);
  // Numbers, dates, booleans and shown formulas have to be built as a string first and are cut
  // afterwards.
  return ShownPartOfText(ValueText(ASheet, ACell, AShowFormulas), keepPositions);
}

const QBrush& TsPatternBrushes::Brush(TsFillStyle AStyle, TsColor AFg, TsColor ABg,
                                      const QColor& ABackground) {
  // The background is part of the key because transparent colours are replaced by it in the image;
  // without it, a brush made for one background would be reused on another.
  const auto key = std::make_tuple(int(AStyle), AFg, ABg, ABackground.rgb());
  auto it = FBrushes.find(key);
  if (it != FBrushes.end()) return it->second;
  const TsFillBits bits = FillPatternBits(AStyle);
  // One tile of the pattern, four rows high and as wide as the pattern's bits; the textured brush
  // repeats it over the whole fill.
  QImage image(bits.Width, 4, QImage::Format_RGB32);
  const QRgb fg = AFg == scTransparent ? ABackground.rgb() : ToQColor(AFg).rgb();
  const QRgb bg = ABg == scTransparent ? ABackground.rgb() : ToQColor(ABg).rgb();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < bits.Width; ++x) image.setPixel(x, y, bits.Fg[y][x] ? fg : bg);
  // Keeps the cache from growing without end: the insertion that finds 65 brushes empties it and
  // starts again with one. A returned reference can therefore die at a later call, so callers copy
  // the brush, as FillBrush and PatternBrush do by returning it by value.
  if (FBrushes.size() > 64) FBrushes.clear();
  return FBrushes.emplace(key, QBrush(image)).first->second;
}

// ---------------------------------------------------------------- the painter

TsCellPainter::TsCellPainter(TsCanvas& ACanvas, TsWorksheet& ASheet, const TsCellGeometry& AGeometry,
                             const TsCellPaintOptions& AOptions, TsPatternBrushes* ABrushes)
    : FCanvas(ACanvas),
      FSheet(ASheet),
      FBook(ASheet.Workbook()),
      FGeometry(AGeometry),
      FOptions(AOptions),
      FBrushes(ABrushes ? ABrushes : &FOwnBrushes),
      FLayoutBounds(QPoint(INT_MIN / 4, INT_MIN / 4), QPoint(INT_MAX / 4, INT_MAX / 4)) {}

// The region is given in device coordinates. Its bounding box is mirrored into layout coordinates
// as well, because PaintSegmentCell compares unmirrored rectangles with it; mirroring twice gives
// the starting place, so ToDevice serves in both directions.
void TsCellPainter::SetRegion(const QRegion& ARegion) {
  FLimited = true;
  FRegion = ARegion;
  FLayoutBounds = ToDevice(ARegion.boundingRect());
}

// Without SetRegion everything counts as inside. With it, the region's real shape is tested, not
// just its bounding box.
bool TsCellPainter::InRegion(const QRect& ADeviceRect) const {
  return !FLimited || FRegion.intersects(ADeviceRect);
}

QRect TsCellPainter::ToDevice(const QRect& ALayoutRect) const {
  if (!FOptions.Mirror.Active()) return ALayoutRect;
  // The mirror works with edges where right and bottom lie just outside. QRect::right() is one
  // less than left + width, so the edges are computed: left 10 and width 20 pass 30, not 29. Using
  // right() would shift the mirrored cell by a pixel and make it narrower.
  const TsRect r =
      FOptions.Mirror.Rect({ALayoutRect.left(), ALayoutRect.top(), ALayoutRect.left() + ALayoutRect.width(),
                            ALayoutRect.top() + ALayoutRect.height()});
  return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// Cuts the cell's clip to the region's bounding box only. HandCell therefore asks InRegion as
// well, to drop cells that lie in the box but between the region's parts.
QRect TsCellPainter::DeviceClip(const TsCellPaint& ACell) const {
  const QRect clip = ToDevice(ACell.Clip);
  return FLimited ? clip.intersected(FRegion.boundingRect()) : clip;
}

QRect TsCellPainter::SpanRect(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) const {
  const int32_t left = FGeometry.ColLeft(ACol1);
  const int32_t top = FGeometry.RowTop(ARow1);
  // Taken from the last column's own left edge and width, so hidden columns of width 0 inside or
  // at the end of the span need no special care.
  const int32_t right = FGeometry.ColLeft(ACol2) + FGeometry.ColWidth(ACol2);
  const int32_t bottom = FGeometry.RowTop(ARow2) + FGeometry.RowHeight(ARow2);
  return QRect(left, top, right - left, bottom - top);
}

// For a merged cell this covers the whole merged range, which is the room TrimmedText has to fit a
// value into; otherwise it is the single position given.
QRect TsCellPainter::CellRect(const TCell* ACell, uint32_t ARow, uint32_t ACol) const {
  uint32_t r1 = ARow, c1 = ACol, r2 = ARow, c2 = ACol;
  if (TsWorksheet::IsMerged(ACell)) FSheet.FindMergedRange(ACell, r1, c1, r2, c2);
  return SpanRect(r1, c1, r2, c2);
}

void TsCellPainter::PaintBlock(const TsCellRange& ABlock) {
  if (ABlock.Row2 < ABlock.Row1 || ABlock.Col2 < ABlock.Col1) return;
  // Texts may run across the whole block but not out of it.
  const TsOverflowBounds bounds{ABlock.Col1, ABlock.Col2};
  // The second condition ends the loop at the reserved index, even if Row2 holds it. Rows of
  // height 0 produce an empty band and are passed over.
  for (uint32_t row = ABlock.Row1; row <= ABlock.Row2 && row != NoRowCol; ++row) {
    const QRect band = SpanRect(row, ABlock.Col1, row, ABlock.Col2);
    if (band.height() > 0 && InRegion(ToDevice(band)))
      PaintRowSegment(row, ABlock.Col1, ABlock.Col2, band, bounds);
  }
  // Borders come after all rows, since a cell's fill would otherwise cover the lines it shares
  // with a neighbour painted earlier.
  PaintBorders(ABlock);
}

// ---------------------------------------------------------------- rows

void TsCellPainter::PaintRowSegment(uint32_t ARow, uint32_t AFirstCol, uint32_t ALastCol,
                                    const QRect& ASegment, const TsOverflowBounds& AOverflow) {
  if (ALastCol < AFirstCol || ASegment.isEmpty()) return;
  uint32_t start = AFirstCol;
  uint32_t end = ALastCol;
  if (FOptions.TextOverflow) {
    // OverflowStart looks at AFirstCol - 1; the comparison also makes sure that AFirstCol is at
    // least 1, so the unsigned subtraction cannot wrap round.
    if (AFirstCol > AOverflow.First) start = OverflowStart(ARow, AFirstCol, AOverflow.First);
    // Nothing is stored to the right of the sheet's last column, so no text can come in from
    // beyond it.
    const uint32_t highest = std::min(AOverflow.Last, FSheet.GetLastColIndex());
    if (ALastCol < highest) end = OverflowEnd(ARow, ALastCol, highest);
  }
  // PaintSegmentCell returns the last column it has dealt with, and the loop goes on after it. If
  // a text in column 3 runs on to column 5, the call returns 5 and column 6 is next. Columns taken
  // in before AFirstCol or after ALastCol are still clipped to ASegment.
  for (uint32_t c = start; c <= end; ++c) c = PaintSegmentCell(ARow, c, ASegment, AOverflow);
}

// Gives the column from which painting must begin so that a text coming from the left is not
// missed. For a segment from column 5 with a left-aligned text in column 1 and nothing stored
// between, it returns 1. How far the text really reaches is left to PaintOverflow.
uint32_t TsCellPainter::OverflowStart(uint32_t ARow, uint32_t AFirstCol, uint32_t ALowest) const {
  // Only the nearest non-empty cell to the left can run into the segment.
  const TsCells& cells = FSheet.Cells();
  // The nodes are walked in order across rows, so the predecessor of a row's first cell belongs to
  // an earlier row; the row test ends the walk there.
  for (auto n = cells.FindNearestBefore(ARow, AFirstCol - 1); n && TsCells::NodeRow(n) == ARow;
       n = TsCells::Predecessor(n)) {
    if (TsCells::NodeCol(n) < ALowest) break;
    const TCell* cell = n.value();
    if (IsBlankForOverflowScan(cell)) continue;
    const TsCellFormat* fmt = FSheet.GetPointerToEffectiveCellFormat(cell->Row, cell->Col);
    // Alignment is resolved as left-to-right, because the scans work in unmirrored layout
    // coordinates. A right-aligned text grows to the left only and cannot reach the segment; a
    // left-aligned or centred one can.
    if (RunsIntoNeighbours(cell, fmt) && ResolvedAlignment(cell, fmt, false) != haRight) return cell->Col;
    break;
  }
  return AFirstCol;
}

// The counterpart of OverflowStart for texts to the right of the segment: it returns the column of
// the nearest filled cell if its text may run left, and ALastCol otherwise.
uint32_t TsCellPainter::OverflowEnd(uint32_t ARow, uint32_t ALastCol, uint32_t AHighest) const {
  const TsCells& cells = FSheet.Cells();
  for (auto n = cells.FindNearest(ARow, ALastCol + 1); n && TsCells::NodeRow(n) == ARow;
       n = TsCells::Successor(n)) {
    if (TsCells::NodeCol(n) > AHighest) break;
    const TCell* cell = n.value();
    if (IsBlankForOverflowScan(cell)) continue;
    const TsCellFormat* fmt = FSheet.GetPointerToEffectiveCellFormat(cell->Row, cell->Col);
    // A text without an alignment of its own stands on the left and never grows to the left, so an
    // explicit alignment is demanded here, unlike in OverflowStart.
    if (fmt && RunsIntoNeighbours(cell, fmt) && fmt->UsedFormattingFields.Contains(uffHorAlign) &&
        fmt->HorAlignment != haLeft && fmt->HorAlignment != haDefault)
      return cell->Col;
    break;
  }
  return ALastCol;
}

uint32_t TsCellPainter::PaintSegmentCell(uint32_t ARow, uint32_t ACol, const QRect& ASegment,
                                         const TsOverflowBounds& AOverflow) {
  uint32_t first = ACol;
  uint32_t last = ACol;
  // Rows and columns are kept as edges that lie just outside; QRect::bottom() is the last pixel
  // inside, hence the 1 added below.
  int32_t top = ASegment.top();
  int32_t bottom = ASegment.bottom() + 1;
  const TCell* cell = FSheet.FindCell(ARow, ACol);
  const TCell* shown = cell;
  QRect marker;
  uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  // If no range is found for a cell marked as merged, it goes on as an ordinary cell.
  if (TsWorksheet::IsMerged(cell) && FSheet.FindMergedRange(cell, r1, c1, r2, c2)) {
    // A merged range is drawn in every row it covers with its base's format.
    if (const TCell* base = FSheet.FindMergeBase(cell)) shown = base;
    // Widening to the range's columns makes the returned column c2, so the row loop skips the rest
    // of the range. The rectangle may begin left of the segment; the clip cuts it, while the text
    // is still placed by the full range.
    first = c1;
    last = c2;
    top = FGeometry.RowTop(r1);
    bottom = FGeometry.RowTop(r2) + FGeometry.RowHeight(r2);
    // The comment marker belongs to the top right cell of the range, not to the row being painted;
    // the test against the segment below keeps it out of rows it does not touch.
    if (FSheet.HasComment(shown)) marker = SpanRect(r1, c2, r1, c2);
  } else {
    if (FSheet.HasComment(cell)) marker = SpanRect(ARow, ACol, ARow, ACol);
    // Tried before the ordinary overflow, as a centred run has its own rule for where it ends. It
    // returns false for a run of a single cell, which then goes on below like any other.
    if (PaintCentredAcross(cell, ACol, ASegment, AOverflow, marker, last)) return last;
    if (FOptions.TextOverflow && CanOverflow(&FSheet, cell) &&
        PaintOverflow(cell, ACol, top, bottom, ASegment, AOverflow, marker, last))
      return last;
  }
  const int32_t left = FGeometry.ColLeft(first);
  const int32_t right = FGeometry.ColLeft(last) + FGeometry.ColWidth(last);
  const QRect rect(left, top, right - left, bottom - top);
  if (!rect.isEmpty() && rect.intersects(FLayoutBounds)) {
    // A text that does not run into its neighbours stops at the cell's (or merged range's) edges.
    HandCell({ARow, first, shown, rect, rect.intersected(ASegment), false});
    // Drawn after the cell, whose fill would otherwise cover it.
    if (!marker.isNull() && !marker.intersected(ASegment).isEmpty()) PaintCommentMarker(marker);
  }
  return last;
}

bool TsCellPainter::PaintOverflow(const TCell* ACell, uint32_t ACol, int32_t ATop, int32_t ABottom,
                                  const QRect& ASegment, const TsOverflowBounds& AOverflow,
                                  const QRect& AMarker, uint32_t& ALast) {
  const uint32_t row = ACell->Row;
  const TsCellFormat* fmt = FSheet.GetPointerToEffectiveCellFormat(row, ACell->Col);
  // The canvas measures with the font it holds, so the cell's font, conditional styles included,
  // has to be chosen before TextWidth.
  SelectCellFont(ACell, fmt, CellLook(row, ACell->Col));
  const int32_t width = FCanvas.TextWidth(ShownText(ACell)) + 2 * CellPadding;
  const TsOverflowColumns cols{int32_t(AOverflow.First), int32_t(AOverflow.Last),
                               [&](int32_t ACol) {
                                 // Any content stops the run, not only visible text: a cell
                                 // holding an empty string counts as occupied here.
                                 const TCell* other = FSheet.FindCell(row, uint32_t(ACol));
                                 return other && other->ContentType != cctEmpty;
                               },
                               [&](int32_t ACol) { return FGeometry.ColWidth(uint32_t(ACol)); }};
  int32_t first = int32_t(ACol), last = int32_t(ACol);
  int32_t left = FGeometry.ColLeft(ACol);
  int32_t right = left + FGeometry.ColWidth(ACol);
  // Also gives up when the span stays within the cell's own column; PaintSegmentCell then paints
  // the cell in the ordinary way. Nothing has been painted up to this point, so returning false is
  // harmless.
  if (!OverflowSpan(int32_t(ACol), width, ResolvedAlignment(ACell, fmt, false), cols, first, last, left,
                    right) ||
      (first == int32_t(ACol) && last == int32_t(ACol)))
    return false;
  // The neighbours first (their fills), then the text over all of them.
  for (int32_t k = last; k >= first; --k) {
    // The text's own column is left to the wide rectangle that follows. Columns to its left may
    // have been painted by the row loop already and are handed on a second time here.
    if (k == int32_t(ACol)) continue;
    const QRect own(FGeometry.ColLeft(uint32_t(k)), ATop, FGeometry.ColWidth(uint32_t(k)), ABottom - ATop);
    HandCell({row, uint32_t(k), FSheet.FindCell(row, uint32_t(k)), own, own.intersected(ASegment), false});
  }
  const QRect wide(left, ATop, right - left, ABottom - ATop);
  HandCell({row, ACol, ACell, wide, wide.intersected(ASegment), true});
  if (!AMarker.isNull()) PaintCommentMarker(AMarker);
  // The columns up to here are done, and the row loop must not paint them again over the text.
  ALast = uint32_t(last);
  return true;
}

// The one way by which the row functions paint a cell: it drops what lies outside the clip or
// region and then gives the cell to the host, if there is one, or paints it directly. Code that
// paints cells past this point would bypass the host.
void TsCellPainter::HandCell(const TsCellPaint& ACell) {
  const QRect clip = DeviceClip(ACell);
  if (clip.isEmpty() || !InRegion(clip)) return;
  if (FHost)
    FHost->PaintCell(ACell);
  else
    PaintCell(ACell);
}

// ---------------------------------------------------------------- cells

void TsCellPainter::PaintCell(const TsCellPaint& ACell) {
  QPainter* p = FCanvas.Painter();
  if (!p) return;
  p->save();
  p->setClipRect(DeviceClip(ACell));
  const QRect rect = ToDevice(ACell.Rect);
  // Clears what the previous cell left behind. SelectCellFont changes nothing when the workbook
  // has no font for the cell, so an old colour or style could otherwise show through.
  FCanvas.SetFontColor(0);
  FCanvas.TextStyle() = TsTextStyle{};
  // Has to come before FillRect, which fills with the brush chosen here, and before the text,
  // which uses the font chosen here.
  PrepareCell(ACell);
  FCanvas.FillRect(rect);
  if (FOptions.GridLines && !ACell.TextOnly) PaintGridLines(rect);
  PaintCellText(ACell, rect);
  p->restore();
}

// Remembers the look of the last position asked for, since measuring, filling and writing one cell
// ask for it several times. The reference points at that single memory, so a call for another cell
// changes what it shows; keep a copy if it must last.
const TsCFLook& TsCellPainter::CellLook(uint32_t ARow, uint32_t ACol) {
  if (ARow != FLookRow || ACol != FLookCol) {
    FLook = FSheet.ReadConditionalLook(ARow, ACol);
    FLookRow = ARow;
    FLookCol = ACol;
  }
  return FLook;
}

void TsCellPainter::PrepareCell(const TsCellPaint& ACell) {
  // The cell's own position goes first: within a merged range ACell.Cell is the base, while
  // ACell.Row is the row being painted. Without a cell the painted position is used, so formats
  // that apply to an empty position still give it a fill.
  const uint32_t row = ACell.Cell ? ACell.Cell->Row : ACell.Row;
  const uint32_t col = ACell.Cell ? ACell.Cell->Col : ACell.Col;
  const TsCellFormat* fmt = FSheet.GetPointerToEffectiveCellFormat(row, col);
  const TsCFLook& look = CellLook(row, col);
  // A conditional fill replaces the cell's own fill entirely. Text-only painting uses no brush, so
  // the fills already painted beneath it stay.
  FCanvas.Brush() = ACell.TextOnly ? QBrush(Qt::NoBrush)
                    : look.HasFill ? PatternBrush(look.Fill)
                                   : FillBrush(fmt);
  SelectCellFont(ACell.Cell, fmt, look);
}

QBrush TsCellPainter::FillBrush(const TsCellFormat* AFormat) {
  if (!AFormat || !AFormat->UsedFormattingFields.Contains(uffBackground)) return QBrush(FOptions.Background);
  // For this file format any background is shown as one fixed dotted pattern, whatever style and
  // colours the format holds.
  if (FBook && FBook->FileFormatID() == sfExcel2)
    return FBrushes->Brush(fsGray12, 0, scTransparent, FOptions.Background);
  return PatternBrush(AFormat->Background);
}

QBrush TsCellPainter::PatternBrush(const TsFillPattern& AFill) {
  switch (AFill.Style) {
    case fsNoFill:
      return QBrush(Qt::NoBrush);
    case fsSolidFill:
      // A solid fill takes its colour from FgColor; BgColor matters only for the patterns.
      return QBrush(AFill.FgColor == scTransparent ? FOptions.Background : ToQColor(AFill.FgColor));
    default:
      return FBrushes->Brush(AFill.Style, AFill.FgColor, AFill.BgColor, FOptions.Background);
  }
}

void TsCellPainter::SelectCellFont(const TCell* ACell, const TsCellFormat* AFormat, const TsCFLook& ALook) {
  const TsFont* font = FBook ? FBook->GetFont(CellFontIndex(FBook, ACell, AFormat)) : nullptr;
  if (!font) return;
  // The zoom goes into the font size, rounded to whole units: size 11 at zoom 1.2 is 13.2 and
  // becomes 13.
  const int32_t size = int32_t(RoundToInt(font->Size * FOptions.Zoom));
  if (ALook.FontColor == scNotDefined && ALook.FontStyles.Empty()) {
    FCanvas.SetFont(*font, size);
    return;
  }
  // Works on a copy, because the workbook's font is shared by other cells. Conditional styles are
  // added to the font's own and never take one away.
  TsFont shown;
  shown.CopyOf(*font);
  if (ALook.FontColor != scNotDefined) shown.Color = ALook.FontColor;
  shown.Style = shown.Style + ALook.FontStyles;
  FCanvas.SetFont(shown, size);
}

void TsCellPainter::PaintGridLines(const QRect& ADeviceRect) {
  QPainter* p = FCanvas.Painter();
  if (!p) return;
  // Width 0 gives a pen of one pixel whatever the painter's scale. Each cell draws only two of its
  // sides; its neighbours supply the others.
  p->setPen(QPen(FOptions.GridLineColor, 0));
  // The line after the cell: on its left in right-to-left mode.
  const int32_t x = FOptions.Mirror.Active() ? ADeviceRect.left() : ADeviceRect.right();
  p->drawLine(x, ADeviceRect.top(), x, ADeviceRect.bottom());
  p->drawLine(ADeviceRect.left(), ADeviceRect.bottom(), ADeviceRect.right(), ADeviceRect.bottom());
}

// ---------------------------------------------------------------- text

std::string TsCellPainter::ShownText(const TCell* ACell) const {
  return ShownCellText(FSheet, ACell, FOptions.ShowFormulas);
}

std::string TsCellPainter::DisplayText(const TCell* ACell, bool ATrim) {
  // Takes the whole value, unlike ShownText, which cuts it to the part worth painting.
  const std::string text = ValueText(FSheet, ACell, FOptions.ShowFormulas);
  return ATrim ? TrimmedText(ACell, text) : text;
}

std::string TsCellPainter::TrimmedText(const TCell* ACell, const std::string& AText, int32_t AReserved) {
  // Only values that are not text are fitted; a text is cut by the clip instead.
  if (!ACell || ACell->ContentType == cctUTF8String || AText.empty()) return AText;
  const TsCellFormat* fmt = FSheet.GetPointerToEffectiveCellFormat(ACell->Row, ACell->Col);
  const bool rotated = IsRotatedText(fmt);
  const bool stacked = rotated && fmt->TextRotation == rtStacked;
  const QRect span = CellRect(ACell, ACell->Row, ACell->Col);
  // AReserved is the width an icon takes away. It counts only for horizontal text, as rotated text
  // runs along the cell's height.
  const int32_t available = (rotated ? span.height() : span.width() - AReserved) - 2 * CellPadding;
  SelectCellFont(ACell, fmt, CellLook(ACell->Row, ACell->Col));
  const TsMeasureText measure = [&](std::string_view AText) {
    // Stacked characters stand one below the other, so their length is a count of lines: 5
    // characters at a line height of 14 need 70 pixels. The count is in UTF-8 characters, not
    // bytes.
    return stacked ? int32_t(UTF8Length(AText)) * FCanvas.TextHeight("A") : FCanvas.TextWidth(AText);
  };
  return FitCellText(&FSheet, ACell, AText, available, measure);
}

void TsCellPainter::PaintCellText(const TsCellPaint& ACell, const QRect& ADeviceRect) {
  const TCell* cell = ACell.Cell;
  if (!cell || !FBook) return;
  const TsCellFormat* fmt = FSheet.GetPointerToEffectiveCellFormat(cell->Row, cell->Col);
  const bool rtl = CellIsRightToLeft(fmt, FOptions.Mirror.Active());
  // A copy, not the reference, since TrimmedText calls CellLook again.
  const TsCFLook look = CellLook(cell->Row, cell->Col);
  QRect r = ADeviceRect;
  // The bar goes first, so that icon and text lie over it.
  if (look.HasBar) PaintDataBar(r, look, rtl);
  const QRect icon = look.HasIcon ? IconBox(r, rtl) : QRect();
  if (!icon.isEmpty()) {
    if (QPainter* p = FCanvas.Painter()) PaintCFIconKept(*p, icon, look.IconSet, look.Icon);
    // The value stands beside the icon.
    const int32_t taken = icon.width() + CellPadding;
    r = rtl ? r.adjusted(0, 0, -taken, 0) : r.adjusted(taken, 0, 0, 0);
  }
  // Tested only now because a hidden value still shows its bar and icon.
  if (look.HideValue) return;
  const std::string raw = ShownText(cell);
  // An overflowing text already has a rectangle wide enough for it. For the others, the width lost
  // to the icon is passed on, as TrimmedText measures from the full cell.
  const std::string text = ACell.Overflowing ? raw : TrimmedText(cell, raw, ADeviceRect.width() - r.width());
  if (text.empty()) return;
  const TsUsedFormattingFields used = fmt ? fmt->UsedFormattingFields : TsUsedFormattingFields{};
  const TsTextRotation rotation = used.Contains(uffTextRotation) ? fmt->TextRotation : trHorizontal;
  const bool wrap = used.Contains(uffWordWrap) || rotation == rtStacked;
  TsVertAlignment vert = used.Contains(uffVertAlign) ? fmt->VertAlignment : vaBottom;
  if (vert == vaDefault) vert = vaBottom;
  TsHorAlignment hor = ResolvedAlignment(cell, fmt, rtl);
  if (hor == haCenterAcross) hor = haCenter;  // over the run PaintCentredAcross gives it
  TsColor color = NoTextColorOverride;
  // A conditional font colour wins; the number format's colour is asked for only when there is
  // none.
  if (look.FontColor != scNotDefined)
    color = look.FontColor & 0xFFFFFF;
  else
    NumberFormatColor(&FSheet, cell, color);
  const TsRect rect{r.left() + CellPadding, r.top() + CellPadding, r.left() + r.width() - CellPadding,
                    r.top() + r.height() - CellPadding};
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  TsTextPainter painter(FCanvas, FBook, rect, text, FSheet.Cells().RichTextParams(cell),
                        CellFontIndex(FBook, cell, fmt), rotation, hor, vert, wrap, rtl, FOptions.Zoom, color,
                        look.FontStyles);
  // A line taller than the row less its padding (11 or 12 pt in a row of 15 pt) shares what room
  // there is above and below, instead of starting above the cell and touching its top line.
  const int32_t room = r.height() - painter.GetHeight();
  if (rotation == trHorizontal && room < 2 * CellPadding) {
    // In a row of 20 pixels a text 17 high leaves room 3, giving 1 pixel above and below. A text
    // of 22 leaves -2, which is held at 0, so it gets the full row height and no negative padding.
    const int32_t pad = std::max(room / 2, 0);
    painter.SetVerticalRange(r.top() + pad, r.top() + r.height() - pad);
  }
  painter.Draw();
}

// A bar from the cell's leading side, or from the axis where the range holds negative numbers, its
// colour fading towards its far end, as the spreadsheets draw data bars; the axis is a dotted line.
void TsCellPainter::PaintDataBar(const QRect& ADeviceRect, const TsCFLook& ALook, bool ARightToLeft) {
  QPainter* p = FCanvas.Painter();
  // Keeps the bar off the cell's edges and grid lines: a rectangle of 100 by 20 at 0, 0 leaves 97
  // by 15 at 1, 2.
  const QRect inner = ADeviceRect.adjusted(1, 2, -2, -3);
  if (!p || inner.width() <= 0 || inner.height() <= 0) return;
  // A place 0 to 1 from the leading side, in device pixels.
  const auto xAt = [&](double APlace) {
    // In that example, place 0.5 is 48.5, rounded to 49: x is 1 + 49 = 50, or 98 - 49 = 49 when
    // counted from the right.
    const int32_t offset = int32_t(std::lround(APlace * inner.width()));
    return ARightToLeft ? inner.right() + 1 - offset : inner.left() + offset;
  };
  const int32_t from = xAt(ALook.BarFrom), to = xAt(ALook.BarTo);
  // Right-to-left places run downwards in x, so the smaller one becomes the left edge.
  const QRect bar(std::min(from, to), inner.top(), std::abs(to - from), inner.height());
  if (bar.width() > 0) {
    const QColor color = ToQColor(ALook.BarNegative ? NegativeBarColor : ALook.BarColor & 0xFFFFFF);
    // Leaves a sixth of each channel's distance from white: 0 becomes 255 - 42 = 213, and 255
    // stays 255.
    const auto fade = [](int AChannel) { return 255 - (255 - AChannel) / 6; };
    const QColor light(fade(color.red()), fade(color.green()), fade(color.blue()));
    // Full colour at the bar's start: its leading end, or the axis for a negative number.
    const QPointF start(ALook.BarNegative ? to : from, 0), end(ALook.BarNegative ? from : to, 0);
    QLinearGradient gradient(start, end);
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, light);
    p->fillRect(bar, gradient);
    p->setPen(QPen(color, 1));
    p->setBrush(Qt::NoBrush);
    // With a pen of one pixel, drawRect reaches one pixel beyond the rectangle's width and height;
    // the adjustment keeps the outline on the bar.
    p->drawRect(bar.adjusted(0, 0, -1, -1));
  }
  // A negative place means there is no axis to draw.
  if (ALook.BarAxis < 0) return;
  // Place 1 lies one pixel past the inner rectangle, or place 0 in right-to-left mode; clamping
  // pulls the line back inside.
  const int32_t axis = std::clamp(xAt(ALook.BarAxis), inner.left(), inner.right());
  p->setPen(QPen(Qt::black, 1, Qt::DotLine));
  p->drawLine(axis, ADeviceRect.top(), axis, ADeviceRect.bottom() - 1);
}

QRect TsCellPainter::IconBox(const QRect& ADeviceRect, bool ARightToLeft) const {
  // 16 pixels at zoom 1, but at least 4 less than the row: a row of 15 gives 11, placed 2 below
  // its top. At 2 or less the box is empty, and PaintCellText leaves the text its full width.
  const int32_t side = std::min(ADeviceRect.height() - 4, int32_t(std::lround(16 * FOptions.Zoom)));
  if (side <= 2) return {};
  const int32_t top = ADeviceRect.top() + (ADeviceRect.height() - side) / 2;
  const int32_t left =
      ARightToLeft ? ADeviceRect.right() + 1 - CellPadding - side : ADeviceRect.left() + CellPadding;
  return QRect(left, top, side, side);
}

// The marker sits in the cell's top corner on the trailing side: top-right, or top-left in
// right-to-left mode. Drawn row by row, so that it is the exact mirror image there.
void TsCellPainter::PaintCommentMarker(const QRect& ALayoutRect) {
  // Draws straight to the painter without the clip PaintCell sets, so callers call it after the
  // cell's own painting.
  QPainter* p = FCanvas.Painter();
  if (!p || ALayoutRect.isEmpty() || !FOptions.CommentMarkers) return;
  const int32_t n = CommentMarkerSize(int32_t(FOptions.PixelsPerInch));
  const int32_t right = ALayoutRect.left() + ALayoutRect.width();
  const QColor red = ToQColor(0x0000FF);
  for (int32_t i = 0; i < n; ++i) {
    // Row i reaches from right - n + i to the right edge and is n - i wide: with n = 6 the rows
    // shrink from 6 pixels to 1, leaving a triangle in the corner.
    const TsRect row =
        FOptions.Mirror.Rect({right - n + i, ALayoutRect.top() + i, right, ALayoutRect.top() + i + 1});
    p->fillRect(QRect(row.Left, row.Top, row.Width(), 1), red);
  }
}

}  // namespace celvane
