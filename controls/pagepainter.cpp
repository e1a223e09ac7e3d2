// The sheet's part of a printed page: the blocks of titles and body cells,
// their grid lines, the headings and the pictures.
#include <QImage>
#include <cmath>

#include "controls/dozCanvas.h"
#include "controls/dozChartPainter.h"
#include "controls/dozPagePainter.h"
#include "controls/dozPictures.h"
#include "controls/pagepainter_parts.h"
#include "model/dozAddress.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// A run of rows (columns) of one block of the page: from line First to Last,
// starting at Start millimetres from the paper's edge.
struct TPageSegment {
  uint32_t First = 0;
  uint32_t Last = 0;
  double Start = 0;
  // Millimetres on paper like Start, with the page's scale already applied.
  double Length = 0;
};

// Gives the title segment, if the page has one, and then the body right behind it. With AStart 15,
// a title extent of 20 and scale 0.5, the title takes 15 to 25 and the body starts at 25.
std::vector<TPageSegment> Segments(const TsPageAxis& AAxis, bool ATitles, const TsRowColRange& ATitleLines,
                                   uint32_t AFirst, uint32_t ALast, double AStart, double AScale) {
  std::vector<TPageSegment> result;
  double pos = AStart;
  if (ATitles) {
    const double length = AAxis.Extent(ATitleLines.FirstIndex, ATitleLines.LastIndex) * AScale;
    result.push_back({ATitleLines.FirstIndex, ATitleLines.LastIndex, pos, length});
    pos += length;
  }
  result.push_back({AFirst, ALast, pos, AAxis.Extent(AFirst, ALast) * AScale});
  return result;
}

// Where line AIndex of a segment starts, in device pixels.
double LineStart(const TsPageAxis& AAxis, const TPageSegment& ASegment, uint32_t AIndex, double AScale,
                 double APixelsPerMm) {
  return (ASegment.Start + (AAxis.Start(AIndex) - AAxis.Start(ASegment.First)) * AScale) * APixelsPerMm;
}

// Points into the segment vectors of PaintSheetPart, so a block must not outlive them.
struct TBlock {
  const TPageSegment* Rows;
  const TPageSegment* Cols;
  QRectF Rect;  // device pixels
};

void PaintHeadingBox(QPainter& APainter, const QRectF& ARect, const QString& AText) {
  APainter.drawRect(ARect);
  APainter.drawText(ARect, Qt::AlignCenter, AText);
}

// The column letters over each column segment and the row numbers beside each row segment.
void PaintHeadings(QPainter& APainter, const TsSheetPages& APages, const TsPrintPage& APage,
                   const std::vector<TPageSegment>& ARows, const std::vector<TPageSegment>& ACols,
                   const QFont& AFont, double APxPerMm) {
  const double s = APages.Scale();
  // The page's left and top are paper positions and stay unscaled, while the heading's width and
  // height follow the page's scale.
  const double left = APage.Left * APxPerMm, top = APage.Top * APxPerMm;
  const double width = APages.HeadingWidth() * s * APxPerMm, height = APages.HeadingHeight() * s * APxPerMm;
  QPen pen(Qt::black);
  // A tenth of a millimetre, but at least one device pixel: at 600 dpi about 2.4 pixels, at 96 dpi
  // 1.
  pen.setWidthF(std::max(1.0, APxPerMm * 0.1));
  APainter.setPen(pen);
  APainter.setBrush(Qt::NoBrush);
  APainter.setFont(AFont);
  PaintHeadingBox(APainter, QRectF(left, top, width, height), {});
  for (const TPageSegment& seg : ACols)
    for (uint32_t c = seg.First; c <= seg.Last; ++c) {
      // Lines without size, such as hidden ones, get no box.
      const double w = APages.Cols().Size(c) * s * APxPerMm;
      if (w > 0)
        PaintHeadingBox(APainter, QRectF(LineStart(APages.Cols(), seg, c, s, APxPerMm), top, w, height),
                        QString::fromStdString(GetColString(c)));
    }
  for (const TPageSegment& seg : ARows)
    for (uint32_t r = seg.First; r <= seg.Last; ++r) {
      const double h = APages.Rows().Size(r) * s * APxPerMm;
      if (h > 0)
        PaintHeadingBox(APainter, QRectF(left, LineStart(APages.Rows(), seg, r, s, APxPerMm), width, h),
                        QString::number(qulonglong(r) + 1));
    }
}

// The pictures anchored in or reaching into the block, clipped to it.
void PaintBlockPictures(QPainter& APainter, const TsWorksheet& ASheet, const TsSheetPages& APages,
                        const TBlock& ABlock, double APxPerMm) {
  const TsWorkbook* book = ASheet.Workbook();
  if (!book || ASheet.GetImageCount() == 0) return;
  const double s = APages.Scale();
  const TsSizeUnits units = book->Units();
  const auto mm = [&](double AValue) { return book->ConvertUnits(AValue, units, suMillimeters); };
  APainter.save();
  // Intersecting keeps a clip the painter already has in force.
  APainter.setClipRect(ABlock.Rect, Qt::IntersectClip);
  for (const auto& item : ASheet.Images().Items()) {
    TsImage& image = *item;
    // An image whose index names no embedded object of the workbook is passed over.
    if (image.Index < 0 || image.Index >= book->GetEmbeddedObjCount()) continue;
    const TsEmbeddedObj* object = book->GetEmbeddedObj(image.Index);
    // The anchor is placed relative to this block's own segments, even if it lies in another one.
    // A picture that reaches over several blocks is therefore drawn once for each, and the clip
    // leaves only that block's part.
    const double x =
        LineStart(APages.Cols(), *ABlock.Cols, image.Col, s, APxPerMm) + mm(image.OffsetX) * s * APxPerMm;
    const double y =
        LineStart(APages.Rows(), *ABlock.Rows, image.Row, s, APxPerMm) + mm(image.OffsetY) * s * APxPerMm;
    // The size comes from the embedded object and the image's own scale factors, not from the
    // cells it covers; the page's scale comes on top.
    const QRectF target(x, y, mm(object->ImageWidth() * image.ScaleX) * s * APxPerMm,
                        mm(object->ImageHeight() * image.ScaleY) * s * APxPerMm);
    if (!target.intersects(ABlock.Rect)) continue;
    const QImage* picture = SheetPicture(image, *object);
    if (picture && !picture->isNull()) APainter.drawImage(target, *picture);
  }
  APainter.restore();
}

// The charts anchored in or reaching into the block, clipped to it, at the page's scale.
void PaintBlockCharts(QPainter& APainter, const TsWorksheet& ASheet, const TsSheetPages& APages,
                      const TBlock& ABlock, double APxPerMm) {
  const TsWorkbook* book = ASheet.Workbook();
  if (!book || book->GetChartCount() == 0) return;
  const double s = APages.Scale();
  const TsSizeUnits units = book->Units();
  const auto px = [&](double AValue) {
    return book->ConvertUnits(AValue, units, suMillimeters) * s * APxPerMm;
  };
  for (int32_t i = 0; i < book->GetChartCount(); ++i) {
    const TsChart& chart = *book->GetChartByIndex(i);
    // Charts of chart sheets are left to PaintChartSheet.
    if (chart.Worksheet != &ASheet || chart.ChartSheet) continue;
    // Each frame of a chart is placed by its own anchor and tested against the block separately.
    for (int32_t f = 0; f < chart.FrameCount(); ++f) {
      const TsChartFrame frame = chart.Frame(f);
      const QRectF target(LineStart(APages.Cols(), *ABlock.Cols, frame.Col, s, APxPerMm) + px(frame.OffsetX),
                          LineStart(APages.Rows(), *ABlock.Rows, frame.Row, s, APxPerMm) + px(frame.OffsetY),
                          px(frame.Width), px(frame.Height));
      if (!target.intersects(ABlock.Rect)) continue;
      APainter.save();
      APainter.setClipRect(ABlock.Rect, Qt::IntersectClip);
      // The scale passed on includes the page's scale, so the chart's contents shrink along with
      // its frame.
      PaintChart(APainter, chart, target, s * APxPerMm);
      APainter.restore();
    }
  }
}

// A chart sheet's chart fills the printed area, as it fills the view.
void PaintChartSheet(QPainter& APainter, const TsWorksheet& ASheet, const TsSheetPages& APages,
                     double APxPerMm) {
  const TsWorkbook* book = ASheet.Workbook();
  if (!book) return;
  for (int32_t i = 0; i < book->GetChartCount(); ++i) {
    const TsChart& chart = *book->GetChartByIndex(i);
    if (chart.Worksheet != &ASheet || !chart.ChartSheet) continue;
    const QRectF area(APages.PrintLeft() * APxPerMm, APages.PrintTop() * APxPerMm,
                      APages.PrintWidth() * APxPerMm, APages.PrintHeight() * APxPerMm);
    // The page's scale is left out here, since the area is already given in paper millimetres. The
    // first matching chart ends the search.
    PaintChart(APainter, chart, area, APxPerMm);
    return;
  }
}

}  // namespace

void TsPagePainter::PaintSheetPart(QPainter& APainter, const TSheetPrint& ASheet, uint32_t APage,
                                   const TFrame& AFrame) const {
  const TsSheetPages& pages = FJob.SheetPages(ASheet.JobIndex);
  const TsWorksheet& sheet = *ASheet.Sheet;
  const TsPrintPage page = pages.Page(APage);
  const double s = pages.Scale();
  const double px = AFrame.PxPerMm();
  // The segments start behind the strip that PaintHeadings fills, whose size is scaled like the
  // cells.
  const std::vector<TPageSegment> rows =
      Segments(pages.Rows(), page.TitleRows, pages.TitleRows(), page.Cells.Row1, page.Cells.Row2,
               page.Top + pages.HeadingHeight() * s, s);
  const std::vector<TPageSegment> cols =
      Segments(pages.Cols(), page.TitleCols, pages.TitleCols(), page.Cells.Col1, page.Cells.Col2,
               page.Left + pages.HeadingWidth() * s, s);
  // Titles and body on both axes give up to four blocks: the corner where the titles meet, title
  // rows over body columns, title columns beside body rows, and the body itself.
  for (const TPageSegment& r : rows)
    for (const TPageSegment& c : cols) {
      const TBlock block{&r, &c, QRectF(c.Start * px, r.Start * px, c.Length * px, r.Length * px)};
      // A block without width or height, for instance when its rows are all hidden, has nothing to
      // paint.
      if (block.Rect.isEmpty()) continue;
      APainter.save();
      APainter.setClipRect(block.Rect);
      PaintPageCells(APainter, sheet, pages, {r.First, c.First, r.Last, c.Last}, block.Rect, AFrame.Dpi);
      // Ends the cells' clip before the pictures and charts set their own. They come after the
      // cells so that they lie over them, charts over pictures.
      APainter.restore();
      PaintBlockPictures(APainter, sheet, pages, block, px);
      PaintBlockCharts(APainter, sheet, pages, block, px);
    }
  PaintChartSheet(APainter, sheet, pages, px);
  // Headings come last and outside the block clips, because their boxes lie beside the blocks;
  // they reuse the same segments, so they line up with the cells.
  if (pages.Headings()) PaintHeadings(APainter, pages, page, rows, cols, ASheet.HeadingFont(s), px);
}

}  // namespace celvane
