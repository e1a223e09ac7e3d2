// Cell painting of the worksheet grid: canvas preparation (fills, patterns,
// fonts, header look, selection tint), rows with merged cells and text that
// overflows into empty neighbours, the text of header and data cells, and the
// comment marker.
#include <QImage>
#include <algorithm>

#include "controls/roDadovediradGrid.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// An empty position for the overflow scans: no cell, no content or an empty text.
bool IsBlankForScan(const TCell* ACell) {
  return !ACell || ACell->ContentType == cctEmpty ||
         (ACell->ContentType == cctUTF8String && ACell->UTF8StringValue.empty());
}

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

bool IsRotated(const TsCellFormat* AFormat) {
  return AFormat && AFormat->UsedFormattingFields.Contains(uffTextRotation) &&
         AFormat->TextRotation != trHorizontal;
}

}  // namespace

// ---------------------------------------------------------------- canvas preparation

int32_t TsCustomWorksheetGrid::CellFontIndex(const TCell* ACell, const TsCellFormat* AFormat) const {
  const TsWorkbook* book = Workbook();
  if (AFormat && AFormat->UsedFormattingFields.Contains(uffFont) && book && book->GetFont(AFormat->FontIndex))
    return AFormat->FontIndex;
  // Hyperlinks look like links unless their format names a font.
  constexpr int32_t kHyperlinkFont = 1;
  return TsWorksheet::HasHyperlink(ACell) && book && book->GetFont(kHyperlinkFont) ? kHyperlinkFont : 0;
}

const TsFont* TsCustomWorksheetGrid::CellTextFont(const TCell* ACell, const TsCellFormat* AFormat) const {
  const TsWorkbook* book = Workbook();
  return book ? book->GetFont(CellFontIndex(ACell, AFormat)) : nullptr;
}

void TsCustomWorksheetGrid::SelectCellFont(const TCell* ACell, const TsCellFormat* AFormat) {
  if (const TsFont* font = CellTextFont(ACell, AFormat))
    Canvas().SetFont(*font, int32_t(RoundToInt(font->Size * ZoomFactor())));
}

QBrush TsCustomWorksheetGrid::PatternBrush(TsFillStyle AStyle, TsColor AFg, TsColor ABg) {
  const auto key = std::make_tuple(int(AStyle), AFg, ABg);
  auto it = FPatternBrushes.find(key);
  if (it != FPatternBrushes.end()) return it->second;
  const TsFillBits bits = FillPatternBits(AStyle);
  QImage image(bits.Width, 4, QImage::Format_RGB32);
  const QRgb fg = AFg == scTransparent ? Color().rgb() : ToQColor(AFg).rgb();
  const QRgb bg = ABg == scTransparent ? Color().rgb() : ToQColor(ABg).rgb();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < bits.Width; ++x) image.setPixel(x, y, bits.Fg[y][x] ? fg : bg);
  if (FPatternBrushes.size() > 64) FPatternBrushes.clear();
  return FPatternBrushes.emplace(key, QBrush(image)).first->second;
}

void TsCustomWorksheetGrid::PrepareCanvas(int32_t ACol, int32_t ARow, TGridDrawState AState) {
  TsCanvas& canvas = Canvas();
  const bool selected = AState.Contains(gdSelected);
  QFont gridFont = font();
  if (ZoomFactor() != 1.0) gridFont.setPointSizeF(gridFont.pointSizeF() * ZoomFactor());
  canvas.SetQFont(gridFont);
  canvas.SetFontColor(0);
  canvas.Brush() = QBrush(Color());
  canvas.TextStyle() = TsTextStyle{};
  if (ShowHeaders()) {
    if (ARow == 0)
      canvas.TextStyle().Alignment = Qt::AlignCenter;
    else if (ACol == 0)
      canvas.TextStyle().Alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (ARow == 0 || ACol == 0) canvas.Brush() = QBrush(FixedColor());
  }
  const TsWorksheet* sheet = Worksheet();
  const TsWorkbook* book = Workbook();
  if (sheet && book && ACol >= FHeaderLines && ARow >= FHeaderLines) {
    // A merged range is drawn in every row it covers with its base's format.
    const TCell* cell = FPaintCell ? FPaintCell : sheet->FindCell(SheetRowOf(ARow), SheetColOf(ACol));
    const uint32_t row = cell ? cell->Row : SheetRowOf(ARow);
    const uint32_t col = cell ? cell->Col : SheetColOf(ACol);
    const TsCellFormat* fmt = sheet->GetPointerToEffectiveCellFormat(row, col);
    if (!fmt || !fmt->UsedFormattingFields.Contains(uffBackground)) {
      canvas.Brush() = QBrush(Color());
    } else if (book->FileFormatID() == sfExcel2) {
      canvas.Brush() = PatternBrush(fsGray12, 0, scTransparent);
    } else {
      switch (fmt->Background.Style) {
        case fsNoFill:
          canvas.Brush() = QBrush(Qt::NoBrush);
          break;
        case fsSolidFill:
          canvas.Brush() =
              QBrush(fmt->Background.FgColor == scTransparent ? Color() : ToQColor(fmt->Background.FgColor));
          break;
        default:
          canvas.Brush() =
              PatternBrush(fmt->Background.Style, fmt->Background.FgColor, fmt->Background.BgColor);
          break;
      }
    }
    SelectCellFont(cell, fmt);
  }
  if (selected && canvas.Brush().style() == Qt::SolidPattern)
    canvas.Brush().setColor(ToQColor(TintSelected(FromQColor(canvas.Brush().color()))));
}

// ---------------------------------------------------------------- rows

void TsCustomWorksheetGrid::DrawAllRows() {
  UpdatePendingRowHeights();
  TCustomDrawGrid::DrawAllRows();
  PaintDecorations();
}

void TsCustomWorksheetGrid::DrawRow(int32_t ARow) {
  const int32_t top = RowTop(ARow);
  const int32_t height = RowHeights(ARow);
  const QRect viewportRect = viewport()->rect();
  if (height <= 0 || !InClipRegion(QRect(0, top, viewportRect.width(), height))) return;
  const int32_t frozenX = FixedWidth();
  // Scrolling cells first, so that the frozen ones cover what overflows from them.
  PaintRowSegment(ARow, LeftCol(), LastVisibleCol(),
                  QRect(frozenX, top, std::max(viewportRect.right() + 1 - frozenX, 0), height));
  if (ShowHeaders()) {
    FPaintCell = nullptr;
    const QRect header = LayoutCellRect(0, ARow);
    PaintCellClipped(0, ARow, header, header);
  }
  if (FFrozenCols > 0) {
    const int32_t left = ColLeft(FHeaderLines);
    PaintRowSegment(ARow, FHeaderLines, FHeaderLines + FFrozenCols - 1,
                    QRect(left, top, std::max(frozenX - left, 0), height));
  }
  FPaintCell = nullptr;
}

void TsCustomWorksheetGrid::PaintCellClipped(int32_t ACol, int32_t ARow, const QRect& ARect,
                                             const QRect& AClip) {
  QPainter* p = Canvas().Painter();
  if (!p) return;
  const QRect clip = ToViewport(AClip).intersected(ClipRect());
  if (clip.isEmpty() || !InClipRegion(clip)) return;
  p->save();
  p->setClipRect(clip);
  DrawCell(ACol, ARow, ToViewport(ARect), CellDrawState(ACol, ARow));
  p->restore();
}

void TsCustomWorksheetGrid::PaintRowSegment(int32_t ARow, int32_t AFirst, int32_t ALast,
                                            const QRect& ASegment) {
  if (ALast < AFirst || ASegment.isEmpty()) return;
  TsWorksheet* sheet = Worksheet();
  const uint32_t row = SheetRowOf(ARow);
  const bool dataRow = sheet && row != NoRowCol;
  int32_t start = AFirst;
  int32_t end = ALast;

  if (FTextOverflow && dataRow) {
    const TsCells& cells = sheet->Cells();
    // A text left of the segment may run into it; only the nearest non-empty cell matters.
    const int32_t lowest = AFirst >= FHeaderLines + FFrozenCols ? FHeaderLines + FFrozenCols : FHeaderLines;
    if (AFirst > lowest) {
      for (auto n = cells.FindNearestBefore(row, SheetColOf(AFirst - 1)); n && TsCells::NodeRow(n) == row;
           n = TsCells::Predecessor(n)) {
        if (int32_t(GridColOf(TsCells::NodeCol(n))) < lowest) break;
        const TCell* cell = n.value();
        if (IsBlankForScan(cell)) continue;
        const TsCellFormat* fmt = sheet->GetPointerToEffectiveCellFormat(cell->Row, cell->Col);
        if (cell->ContentType == cctUTF8String && !TsWorksheet::IsMerged(cell) && !IsRotated(fmt) &&
            ResolvedAlignment(cell, fmt, false) != haRight)
          start = int32_t(GridColOf(cell->Col));
        break;
      }
    }
    const int32_t highest =
        std::min<int64_t>(ColCount() - 1, int64_t(FHeaderLines) + sheet->GetLastColIndex());
    if (ALast < highest) {
      for (auto n = cells.FindNearest(row, SheetColOf(ALast + 1)); n && TsCells::NodeRow(n) == row;
           n = TsCells::Successor(n)) {
        if (int64_t(GridColOf(TsCells::NodeCol(n))) > highest) break;
        const TCell* cell = n.value();
        if (IsBlankForScan(cell)) continue;
        const TsCellFormat* fmt = sheet->GetPointerToEffectiveCellFormat(cell->Row, cell->Col);
        if (cell->ContentType == cctUTF8String && !TsWorksheet::IsMerged(cell) && !IsRotated(fmt) &&
            fmt->UsedFormattingFields.Contains(uffHorAlign) && fmt->HorAlignment != haLeft &&
            fmt->HorAlignment != haDefault)
          end = int32_t(GridColOf(cell->Col));
        break;
      }
    }
  }

  for (int32_t c = start; c <= end; ++c) {
    int32_t next = c + 1;
    int32_t top = ASegment.top();
    int32_t bottom = ASegment.bottom() + 1;
    const TCell* cell = dataRow && c >= FHeaderLines ? sheet->FindCell(row, SheetColOf(c)) : nullptr;
    QRect marker;
    uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (cell && TsWorksheet::IsMerged(cell) && sheet->FindMergedRange(cell, r1, c1, r2, c2)) {
      const TCell* base = sheet->FindMergeBase(cell);
      FPaintCell = base ? base : cell;
      c = int32_t(GridColOf(c1));
      next = int32_t(GridColOf(c2)) + 1;
      top = RowTop(int32_t(GridRowOf(r1)));
      const int32_t lastRow = std::min<int32_t>(int32_t(GridRowOf(r2)), RowCount() - 1);
      bottom = RowTop(lastRow) + RowHeights(lastRow);
      if (sheet->HasComment(FPaintCell))
        marker = LayoutCellRect(int32_t(GridColOf(c2)), int32_t(GridRowOf(r1)));
    } else {
      FPaintCell = cell;
      if (sheet && sheet->HasComment(cell)) marker = LayoutCellRect(c, ARow);
      if (PaintCentredAcross(c, ARow, top, bottom, ASegment, marker)) continue;
      if (FTextOverflow && sheet && CanOverflow(sheet, cell)) {
        const TsCellFormat* fmt = sheet->GetPointerToEffectiveCellFormat(cell->Row, cell->Col);
        SelectCellFont(cell, fmt);
        const int32_t width = Canvas().TextWidth(ShownText(cell)) + 2 * CellPadding;
        TsOverflowColumns cols{FHeaderLines + FFrozenCols, ColCount() - 1,
                               [&](int32_t AGridCol) {
                                 const TCell* other = sheet->FindCell(row, SheetColOf(AGridCol));
                                 return other && other->ContentType != cctEmpty;
                               },
                               [&](int32_t AGridCol) { return ColWidths(AGridCol); }};
        int32_t first = c, last = c;
        int32_t left = ColLeft(c);
        int32_t right = left + ColWidths(c);
        if (OverflowSpan(c, width, ResolvedAlignment(cell, fmt, false), cols, first, last, left, right) &&
            (first != c || last != c)) {
          FPaintCell = nullptr;
          for (int32_t k = last; k >= first; --k) {
            if (k == c) continue;
            const QRect own(ColLeft(k), top, ColWidths(k), bottom - top);
            PaintCellClipped(k, ARow, own, own.intersected(ASegment));
          }
          FPaintCell = cell;
          FPaintingOverflow = true;
          const QRect wide(left, top, right - left, bottom - top);
          PaintCellClipped(c, ARow, wide, wide.intersected(ASegment));
          FPaintingOverflow = false;
          if (!marker.isNull()) DrawCommentMarker(marker);
          c = last;
          continue;
        }
      }
    }
    const int32_t left = ColLeft(c);
    const int32_t right = ColLeft(next - 1) + ColWidths(next - 1);
    const QRect rect(left, top, right - left, bottom - top);
    if (!rect.isEmpty() && rect.intersects(LayoutClipRect())) {
      const QRect band(ASegment.left(), ASegment.top(), ASegment.width(), ASegment.height());
      PaintCellClipped(c, ARow, rect, band);
      if (!marker.isNull()) DrawCommentMarker(marker.intersected(band).isEmpty() ? QRect() : marker);
    }
    c = next - 1;
  }
}

void TsCustomWorksheetGrid::DrawCell(int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState AState) {
  // Frozen cells are fixed for scrolling only; they look like any other cell.
  if (ACol >= FHeaderLines && ARow >= FHeaderLines) AState.Exclude(gdFixed);
  DefaultDrawCell(ACol, ARow, ARect, AState);
}

// The marker sits in the cell's top corner on the trailing side: top-right, or
// top-left in right-to-left mode. Drawn row by row, so that it is the exact
// mirror image there.
void TsCustomWorksheetGrid::DrawCommentMarker(const QRect& ARect) {
  QPainter* p = Canvas().Painter();
  if (!p || ARect.isEmpty()) return;
  const int32_t n = CommentMarkerSize(logicalDpiY());
  const TsMirror mirror = Mirror();
  const int32_t right = ARect.left() + ARect.width();
  const QColor red = ToQColor(0x0000FF);
  for (int32_t i = 0; i < n; ++i) {
    const TsRect row = mirror.Rect({right - n + i, ARect.top() + i, right, ARect.top() + i + 1});
    p->fillRect(QRect(row.Left, row.Top, row.Width(), 1), red);
  }
}

// ---------------------------------------------------------------- text

std::string TsCustomWorksheetGrid::DataDisplayText(const TCell* ACell) {
  const TsWorksheet* sheet = Worksheet();
  const TsWorkbook* book = Workbook();
  if (!sheet || !ACell) return {};
  if (FShowFormulas && book && !book->Options().Contains(boAutoCalc) && HasFormula(ACell))
    return std::string("=").append(sheet->ReadFormula(ACell));
  return sheet->ReadAsText(ACell);
}

std::string TsCustomWorksheetGrid::ShownText(const TCell* ACell) {
  const bool keepPositions = ACell && !ACell->RichTextParams().empty();
  // A text cell's text is cut where it stands, without copying all of it first.
  if (ACell && ACell->ContentType == cctUTF8String && !(FShowFormulas && HasFormula(ACell)))
    return ShownPartOfText(ACell->UTF8StringValue.View(), keepPositions);
  return ShownPartOfText(DataDisplayText(ACell), keepPositions);
}

std::string TsCustomWorksheetGrid::TrimmedText(const TCell* ACell, const std::string& AText) {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet || !ACell || ACell->ContentType == cctUTF8String || AText.empty()) return AText;
  const TsCellFormat* fmt = sheet->GetPointerToEffectiveCellFormat(ACell->Row, ACell->Col);
  const bool rotated = IsRotated(fmt);
  const bool stacked = rotated && fmt->TextRotation == rtStacked;
  uint32_t r1 = ACell->Row, c1 = ACell->Col, r2 = ACell->Row, c2 = ACell->Col;
  if (TsWorksheet::IsMerged(ACell)) sheet->FindMergedRange(ACell, r1, c1, r2, c2);
  const TsRect span = SpanRect(int32_t(GridColOf(c1)), int32_t(GridRowOf(r1)), int32_t(GridColOf(c2)),
                               int32_t(GridRowOf(r2)));
  const int32_t available = (rotated ? span.Height() : span.Width()) - 2 * CellPadding;
  SelectCellFont(ACell, fmt);
  TsCanvas& canvas = Canvas();
  const TsMeasureText measure = [&](std::string_view AText) {
    return stacked ? int32_t(UTF8Length(AText)) * canvas.TextHeight("A") : canvas.TextWidth(AText);
  };
  return FitCellText(sheet, ACell, AText, available, measure);
}

std::string TsCustomWorksheetGrid::CellDisplayText(int32_t ACol, int32_t ARow, bool ATrim) {
  if (ShowHeaders() && (ACol == 0 || ARow == 0)) {
    std::string text;
    if (ARow == 0 && ACol > 0) {
      text = GetColString(uint32_t(ACol - FHeaderLines));
      if (OnGetColHeaderText) OnGetColHeaderText(this, ACol, text);
    } else if (ACol == 0 && ARow > 0) {
      text = std::to_string(ARow);
      if (OnGetRowHeaderText) OnGetRowHeaderText(this, ARow, text);
    }
    return text;
  }
  const TsWorksheet* sheet = Worksheet();
  if (!sheet) return {};
  const TCell* cell = sheet->FindCell(SheetRowOf(ARow), SheetColOf(ACol));
  const std::string text = DataDisplayText(cell);
  return ATrim ? TrimmedText(cell, text) : text;
}

void TsCustomWorksheetGrid::DrawTextInCell(int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState) {
  if (ShowHeaders() && (ACol == 0 || ARow == 0)) {
    Canvas().TextStyle().Alignment = Qt::AlignCenter;
    Canvas().TextRect(ARect, QString::fromStdString(CellDisplayText(ACol, ARow, true)));
    return;
  }
  const TsWorksheet* sheet = Worksheet();
  const TsWorkbook* book = Workbook();
  const TCell* cell = FPaintCell;
  if (!sheet || !book || !cell) return;
  const std::string raw = ShownText(cell);
  const std::string text = FPaintingOverflow ? raw : TrimmedText(cell, raw);
  if (text.empty()) return;
  const TsCellFormat* fmt = sheet->GetPointerToEffectiveCellFormat(cell->Row, cell->Col);
  const TsUsedFormattingFields used = fmt ? fmt->UsedFormattingFields : TsUsedFormattingFields{};
  const TsTextRotation rotation = used.Contains(uffTextRotation) ? fmt->TextRotation : trHorizontal;
  const bool wrap = used.Contains(uffWordWrap) || rotation == rtStacked;
  const bool rtl = CellRightToLeft(fmt);
  TsVertAlignment vert = used.Contains(uffVertAlign) ? fmt->VertAlignment : vaBottom;
  if (vert == vaDefault) vert = vaBottom;
  TsHorAlignment hor = ResolvedAlignment(cell, fmt, rtl);
  if (hor == haCenterAcross) hor = haCenter;  // over the run PaintCentredAcross gives
  const int32_t fontIndex = CellFontIndex(cell, fmt);
  TsColor color = NoTextColorOverride;
  NumberFormatColor(sheet, cell, color);
  const TsRect rect{ARect.left() + CellPadding, ARect.top() + CellPadding,
                    ARect.left() + ARect.width() - CellPadding, ARect.top() + ARect.height() - CellPadding};
  if (rect.Width() == 0 || rect.Height() == 0) return;
  TsTextPainter painter(Canvas(), book, rect, text, cell->RichTextParams(), fontIndex, rotation, hor, vert,
                        wrap, rtl, ZoomFactor(), color);
  // A line taller than the row less its padding (11 or 12 pt in a row of 15 pt) shares what room
  // there is above and below, instead of starting above the cell and touching its top line.
  const int32_t room = ARect.height() - painter.GetHeight();
  if (rotation == trHorizontal && room < 2 * CellPadding) {
    const int32_t pad = std::max(room / 2, 0);
    painter.SetVerticalRange(ARect.top() + pad, ARect.top() + ARect.height() - pad);
  }
  painter.Draw();
}

// ---------------------------------------------------------------- rectangles and cells

bool TsCustomWorksheetGrid::CellRightToLeft(const TsCellFormat* AFormat) const {
  if (AFormat && AFormat->UsedFormattingFields.Contains(uffBiDi) && AFormat->BiDiMode != bdDefault)
    return AFormat->BiDiMode == bdRTL;
  return IsRightToLeft();
}

TsRect TsCustomWorksheetGrid::GridRect(int32_t ACol, int32_t ARow) const {
  const QRect r = LayoutCellRect(ACol, ARow);
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TsRect TsCustomWorksheetGrid::SpanRect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
  ACol2 = std::min(ACol2, ColCount() - 1);
  ARow2 = std::min(ARow2, RowCount() - 1);
  return {ColLeft(ACol1), RowTop(ARow1), ColLeft(ACol2) + ColWidths(ACol2),
          RowTop(ARow2) + RowHeights(ARow2)};
}

QFont TsCustomWorksheetGrid::CellFont(int32_t ACol, int32_t ARow) {
  const TsWorksheet* sheet = Worksheet();
  QFont result = font();
  if (!sheet || ACol < FHeaderLines || ARow < FHeaderLines) {
    if (const TsWorkbook* book = Workbook()) FontToGuiFont(book->GetDefaultFont(), result);
    return result;
  }
  const uint32_t row = SheetRowOf(ARow), col = SheetColOf(ACol);
  FontToGuiFont(CellTextFont(sheet->FindCell(row, col), sheet->GetPointerToEffectiveCellFormat(row, col)),
                result);
  return result;
}

TsColor TsCustomWorksheetGrid::CellBackground(int32_t ACol, int32_t ARow) const {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet || ACol < FHeaderLines || ARow < FHeaderLines) return scNotDefined;
  return sheet->ReadBackgroundColor(sheet->FindCell(SheetRowOf(ARow), SheetColOf(ACol)));
}

bool TsCustomWorksheetGrid::GetBorderStyle(int32_t ACol, int32_t ARow, int32_t ADeltaCol, int32_t ADeltaRow,
                                           TsCellBorderStyle& AStyle) const {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet || ACol < FHeaderLines || ARow < FHeaderLines) return false;
  return GetCellBorderStyle(sheet, SheetRowOf(ARow), SheetColOf(ACol), ADeltaCol, ADeltaRow, AStyle);
}

}  // namespace celvane
