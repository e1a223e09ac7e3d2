// The sheet's charts over the cells: each frame at its anchor cell, moving
// with scrolling and the sizes of the rows and columns before it and growing
// with the zoom, in the pane of its anchor; a chart sheet's chart over the
// whole area of the cells. A sheet without charts costs one count.
#include <algorithm>

#include "controls/dozChartPainter.h"
#include "controls/roDadovediradGrid.h"
#include "model/dozUtils.h"

namespace celvane {

QRect TsCustomWorksheetGrid::ChartFrameRect(const TsChart& AChart, const TsChartFrame& AFrame) const {
  const TsWorkbook* book = Workbook();
  if (AChart.ChartSheet) return PaneArea(0);
  const int64_t gridCol = GridColOf(AFrame.Col);
  const int64_t gridRow = GridRowOf(AFrame.Row);
  if (!book || gridCol >= ColCount() || gridRow >= RowCount()) return {};
  const double zoom = ZoomFactor();
  const int32_t x = ColLeft(int32_t(gridCol)) + SheetLengthToPixels(book, AFrame.OffsetX * zoom, FPPI);
  const int32_t y = RowTop(int32_t(gridRow)) + SheetLengthToPixels(book, AFrame.OffsetY * zoom, FPPI);
  const int32_t w = SheetLengthToPixels(book, AFrame.Width * zoom, FPPI);
  const int32_t h = SheetLengthToPixels(book, AFrame.Height * zoom, FPPI);
  return QRect(x, y, std::clamp(w, 0, 1 << 20), std::clamp(h, 0, 1 << 20));
}

void TsCustomWorksheetGrid::PaintCharts(int32_t APane, const QRect& AClip) {
  const TsWorksheet* sheet = Worksheet();
  const TsWorkbook* book = Workbook();
  QPainter* p = Canvas().Painter();
  if (!sheet || !book || !p || book->GetChartCount() == 0) return;
  const QRect pane = PaneArea(APane).intersected(AClip);
  if (pane.isEmpty()) return;
  // A millimetre of the sheet on the screen, at the zoom.
  const double pixelsPerMillimetre = FPPI / 25.4 * ZoomFactor();
  for (int32_t i = 0; i < book->GetChartCount(); ++i) {
    const TsChart& chart = *book->GetChartByIndex(i);
    if (chart.Worksheet != sheet) continue;
    for (int32_t f = 0; f < chart.FrameCount(); ++f) {
      const TsChartFrame frame = chart.Frame(f);
      const bool inFrozenRows = !chart.ChartSheet && int64_t(frame.Row) < FFrozenRows;
      const bool inFrozenCols = !chart.ChartSheet && int64_t(frame.Col) < FFrozenCols;
      if ((APane == 1 && !inFrozenRows) || (APane == 2 && !inFrozenCols) ||
          (APane == 3 && !(inFrozenRows && inFrozenCols)))
        continue;
      const QRect target = ChartFrameRect(chart, frame);
      if (target.isEmpty() || !target.intersects(pane)) continue;
      p->save();
      p->setClipRect(ToViewport(pane));
      PaintChart(*p, chart, ToViewport(target), pixelsPerMillimetre);
      p->restore();
      if (chart.ChartSheet) break;
    }
  }
}

void TsCustomWorksheetGrid::InvalidateCharts() {
  const TsWorksheet* sheet = Worksheet();
  const TsWorkbook* book = Workbook();
  if (!sheet || !book || book->GetChartCount() == 0 || Updating()) return;
  for (int32_t i = 0; i < book->GetChartCount(); ++i) {
    const TsChart& chart = *book->GetChartByIndex(i);
    if (chart.Worksheet != sheet) continue;
    for (int32_t f = 0; f < chart.FrameCount(); ++f) {
      const QRect target = ChartFrameRect(chart, chart.Frame(f));
      if (!target.isEmpty()) viewport()->update(ToViewport(target).adjusted(-1, -1, 1, 1));
    }
  }
}

}  // namespace celvane
