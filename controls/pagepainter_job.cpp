// The print job: the sheets it prints with their headers, footers and comment
// pages, the paper of each page, and a page painted whole.
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <cmath>

#include "controls/dozCanvas.h"
#include "controls/dozPictures.h"
#include "controls/pagepainter_parts.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// A size of zero or below falls back to 10 points. Sub- and superscript shrink to 60 percent here,
// so 10 points become 6, while their shift off the baseline is added later in PaintHeaderFooter.
// Single and double underline both come out as a single one.
QFont HeaderFooterQFont(const TsHeaderFooterFont& AFont) {
  QFont font(QString::fromStdString(AFont.FontName));
  double size = AFont.FontSize > 0 ? AFont.FontSize : 10;
  if (AFont.Style.Contains(hffsSubscript) || AFont.Style.Contains(hffsSuperscript)) size *= 0.6;
  font.setPointSizeF(size);
  font.setBold(AFont.Style.Contains(hffsBold));
  font.setItalic(AFont.Style.Contains(hffsItalic));
  font.setUnderline(AFont.Style.Contains(hffsUnderline) || AFont.Style.Contains(hffsDblUnderline));
  font.setStrikeOut(AFont.Style.Contains(hffsStrikeout));
  return font;
}

// A missing workbook or an index outside its embedded objects gives a null image.
// PaintHeaderFooter relies on that: a non-null picture tells it that the index can be looked up
// again for the object's size.
QImage SectionPicture(const TsWorkbook* ABook, const TsHeaderFooterImage& AImage) {
  if (!ABook || AImage.ImageIndex < 0 || AImage.ImageIndex >= ABook->GetEmbeddedObjCount()) return {};
  return EmbeddedPicture(*ABook->GetEmbeddedObj(AImage.ImageIndex));
}

// One line of a section measured for the device: its runs' fonts and widths.
struct TMeasuredLine {
  // Fonts and Widths run parallel to the runs of the line, one entry for each run in the same
  // order; drawing walks them by one shared index.
  std::vector<QFont> Fonts;
  std::vector<double> Widths;
  double Width = 0;
  // The largest ascent and descent among the runs, kept apart so that runs of different sizes can
  // share one baseline.
  double Ascent = 0;
  double Descent = 0;
};

// AFonts must hold at least one font, since entry 0 stands in for a run whose index is out of
// range and for a line without runs. Measuring against ADevice gives widths in that device's
// pixels.
TMeasuredLine MeasureLine(const TsHeaderFooterLine& ALine, const TsHeaderFooterFontList& AFonts,
                          QPaintDevice* ADevice) {
  TMeasuredLine line;
  for (const TsHeaderFooterRun& run : ALine) {
    const size_t index =
        run.FontIndex >= 0 && size_t(run.FontIndex) < AFonts.size() ? size_t(run.FontIndex) : 0;
    QFont font = HeaderFooterQFont(*AFonts[index]);
    const QFontMetricsF metrics(font, ADevice);
    const double width = metrics.horizontalAdvance(QString::fromStdString(run.Text));
    line.Fonts.push_back(font);
    line.Widths.push_back(width);
    line.Width += width;
    line.Ascent = std::max(line.Ascent, metrics.ascent());
    line.Descent = std::max(line.Descent, metrics.descent());
  }
  // A blank line has no runs to measure, yet it must still push the following lines down, so it
  // takes the height of font 0.
  if (ALine.empty()) {
    const QFontMetricsF metrics(HeaderFooterQFont(*AFonts[0]), ADevice);
    line.Ascent = metrics.ascent();
    line.Descent = metrics.descent();
  }
  return line;
}

}  // namespace

TsPrintSelection WholeWorkbook(const TsWorkbook& ABook) {
  TsPrintSelection selection;
  for (int32_t i = 0; i < ABook.GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = ABook.GetWorksheetByIndex(i);
    // Hidden sheets are left out of the selection, and so take no page numbers in the job.
    if (sheet && !sheet->Options().Contains(soHidden)) selection.Sheets.push_back(sheet);
  }
  return selection;
}

QFont TsPagePainter::TSheetPrint::HeadingFont(double AScale) const {
  QFont font = DefaultFont;
  // Held at 1 point or more, because Qt refuses a point size of zero or less: 10 points at a scale
  // of 0.05 would be 0.5 and become 1.
  font.setPointSizeF(std::max(1.0, DefaultFont.pointSizeF() * AScale));
  return font;
}

// Splits each selected sheet into pages and prepares what stays the same on all of them: fonts,
// fields, pictures and comment pages. FJob and FSheets are filled in step, so a sheet number from
// FJob.Locate is also an index into FSheets.
TsPagePainter::TsPagePainter(const TsPrintSelection& ASelection, TDateTime ANow) : FNow(ANow) {
  for (const TsWorksheet* sheet : ASelection.Sheets) {
    const TsWorkbook* book = sheet->Workbook();
    TsPageSplitOptions options;
    TsSheetPages::DefaultHeadingSizes(*sheet, options.HeadingWidth, options.HeadingHeight);
    // The ranges carry no sheet of their own, so they apply just when a single sheet is selected;
    // with several sheets they are ignored.
    if (ASelection.Sheets.size() == 1) options.Areas = ASelection.Ranges;
    TsSheetPages pages(*sheet, options);
    // A sheet without pages is skipped before either list grows, which keeps the indexes of FJob
    // and FSheets equal.
    if (pages.PageCount() == 0) continue;
    auto print = std::make_unique<TSheetPrint>();
    print->Sheet = sheet;
    const TsFont* font = book ? book->GetDefaultFont() : nullptr;
    TsFont defaultFont = font ? *font : TsFont();
    FontToGuiFont(&defaultFont, print->DefaultFont);
    // The point size is set once more after the conversion, so that DefaultFont holds the plain,
    // unzoomed size that HeadingFont multiplies by a page's scale.
    if (defaultFont.Size > 0) print->DefaultFont.setPointSizeF(defaultFont.Size);
    const TsPageLayout& layout = sheet->PageLayout();
    print->Headers = std::make_unique<TsPageHeaders>(layout, defaultFont);
    print->Fields = TsPageHeaders::SheetFields(*sheet, ANow);
    // The section values serve directly as indexes into the three-element picture arrays. Decoding
    // here, once for the sheet, spares it on every page.
    for (int s = hfsLeft; s <= hfsRight; ++s) {
      const auto section = static_cast<TsHeaderFooterSectionIndex>(s);
      print->HeaderPictures[s] = SectionPicture(book, layout.GetHeaderImage(section));
      print->FooterPictures[s] = SectionPicture(book, layout.GetFooterImage(section));
    }
    // Comment pages need both options. They must be laid out before the next step moves pages into
    // the job, as LayOutComments reads them.
    const TsPrintOptions printOptions = layout.Options();
    if (printOptions.Contains(poPrintCellComments) && printOptions.Contains(poCommentsAtEnd))
      print->CommentPages = LayOutComments(*sheet, pages, print->DefaultFont);
    FJob.AddSheet(*sheet, std::move(pages), static_cast<uint32_t>(print->CommentPages.size()));
    // Taken after AddSheet, when the sheet just added is the last one.
    print->JobIndex = FJob.SheetCount() - 1;
    FSheets.push_back(std::move(print));
  }
}

// Defined where TSheetPrint is a complete type, which the unique pointers in FSheets need to
// delete their sheets.
TsPagePainter::~TsPagePainter() = default;

QPageLayout TsPagePainter::PageLayoutOf(uint32_t AIndex) const {
  const TsPageLayout& layout = FJob.Sheet(FJob.Locate(AIndex).Sheet).PageLayout();
  // The fuzzy match lets a size that is within a small tolerance of a standard paper count as that
  // paper.
  const QPageSize size(QSizeF(layout.PageWidth(), layout.PageHeight()), QPageSize::Millimeter, QString(),
                       QPageSize::FuzzyMatch);
  QPageLayout page(size,
                   layout.Orientation() == spoLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                   QMarginsF(), QPageLayout::Millimeter);
  // The painter places everything from the paper's corner, margins included.
  page.setMode(QPageLayout::FullPageMode);
  return page;
}

// AIndex counts through the whole job; Locate turns it into a sheet and a page within that sheet.
// Saving and restoring the painter keeps the fonts, pens and hints set here from leaking into the
// next page.
void TsPagePainter::PaintPage(QPainter& APainter, uint32_t AIndex, double ADpi) const {
  const TsPrintJobPages::TLocated at = FJob.Locate(AIndex);
  const TSheetPrint& sheet = *FSheets[at.Sheet];
  const TFrame frame{ADpi};
  APainter.save();
  APainter.setRenderHint(QPainter::Antialiasing, false);
  APainter.setRenderHint(QPainter::TextAntialiasing, true);
  // Added pages follow the sheet's cell pages, so the cell page count is taken off: with 3 cell
  // pages, page 4 of the sheet (counted from 0) is comment page 1.
  if (at.Added)
    PaintCommentPage(APainter, sheet, at.Page - FJob.SheetPages(at.Sheet).PageCount(), frame);
  else
    PaintSheetPart(APainter, sheet, at.Page, frame);
  // A copy, because the page number differs from page to page while the sheet's stored fields stay
  // constant.
  TsHeaderFooterFields fields = sheet.Fields;
  fields.Page = at.Number;
  // The total is that of the whole job, not of this sheet.
  fields.PageCount = static_cast<int32_t>(std::min<uint32_t>(FJob.PageCount(), INT32_MAX));
  // The first-page variant goes by the page within the sheet, so each sheet in the job starts with
  // its own first-page header and footer.
  PaintHeaderFooter(APainter, sheet, sheet.Headers->Header(at.Page == 0, fields), true, frame);
  PaintHeaderFooter(APainter, sheet, sheet.Headers->Footer(at.Page == 0, fields), false, frame);
  APainter.restore();
}

void TsPagePainter::PaintHeaderFooter(QPainter& APainter, const TSheetPrint& ASheet,
                                      const TsHeaderFooterBlocks& ABlocks, bool AHeader,
                                      const TFrame& AFrame) const {
  const TsPageLayout& layout = ASheet.Sheet->PageLayout();
  const TsSheetPages& pages = FJob.SheetPages(ASheet.JobIndex);
  const double px = AFrame.PxPerMm();
  const double left = layout.LeftMargin() * px;
  const double right = (pages.PaperWidth() - layout.RightMargin()) * px;
  // The centre is that of the paper, not of the space between the margins: paper 210 mm wide at
  // 254 dpi (10 pixels per mm) has it at 1050, even with unequal margins.
  const double centre = pages.PaperWidth() / 2 * px;
  const TsWorkbook* book = ASheet.Sheet->Workbook();
  const auto& pictures = AHeader ? ASheet.HeaderPictures : ASheet.FooterPictures;
  for (int s = hfsLeft; s <= hfsRight; ++s) {
    const TsHeaderFooterBlock& block = ABlocks[s];
    if (block.Empty()) continue;
    // All lines are measured before any is drawn, since a footer grows upwards and needs its full
    // height to find its top.
    std::vector<TMeasuredLine> lines;
    double height = 0;
    for (const TsHeaderFooterLine& line : block.Lines) {
      lines.push_back(MeasureLine(line, ASheet.Headers->Fonts(), APainter.device()));
      height += lines.back().Ascent + lines.back().Descent;
    }
    QSizeF pictureSize;
    const QImage& picture = pictures[s];
    if (block.Image && !picture.isNull() && book) {
      const TsHeaderFooterImage& image =
          AHeader ? layout.GetHeaderImage(static_cast<TsHeaderFooterSectionIndex>(s))
                  : layout.GetFooterImage(static_cast<TsHeaderFooterSectionIndex>(s));
      const TsEmbeddedObj* object = book->GetEmbeddedObj(image.ImageIndex);
      // A scale of zero or below counts as 1.
      const double sx = image.ScaleX > 0 ? image.ScaleX : 1, sy = image.ScaleY > 0 ? image.ScaleY : 1;
      pictureSize = QSizeF(book->ConvertUnits(object->ImageWidth() * sx, book->Units(), suMillimeters) * px,
                           book->ConvertUnits(object->ImageHeight() * sy, book->Units(), suMillimeters) * px);
      height += pictureSize.height();
    }
    // Gives the left edge for something AWidth wide, so that the picture and each line are aligned
    // separately within the section.
    const auto xFor = [&](double AWidth) {
      return s == hfsLeft ? left : s == hfsRight ? right - AWidth : centre - AWidth / 2;
    };
    // A header starts at its margin and runs down; a footer ends at its margin. At 10 pixels per
    // mm, paper of 297 mm, a footer margin of 7 mm and a height of 100 pixels give 2900 - 100 =
    // 2800.
    double y =
        AHeader ? layout.HeaderMargin() * px : (pages.PaperHeight() - layout.FooterMargin()) * px - height;
    if (!pictureSize.isEmpty()) {
      APainter.drawImage(QRectF(QPointF(xFor(pictureSize.width()), y), pictureSize), picture);
      y += pictureSize.height();
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const TMeasuredLine& line = lines[i];
      double x = xFor(line.Width);
      // drawText takes the baseline, so y moves down by the ascent before the runs and by the
      // descent after them.
      y += line.Ascent;
      for (size_t r = 0; r < line.Fonts.size(); ++r) {
        const TsHeaderFooterRun& run = block.Lines[i][r];
        const TsHeaderFooterFont& font = *ASheet.Headers->Fonts()[size_t(std::max(run.FontIndex, 0))];
        // Negative is up. With a line ascent of 20, superscript rises by 8 pixels.
        const double shift = font.Style.Contains(hffsSuperscript) ? -line.Ascent * 0.4
                             : font.Style.Contains(hffsSubscript) ? line.Descent * 0.6
                                                                  : 0;
        APainter.setFont(line.Fonts[r]);
        APainter.setPen(ToQColor(font.Color));
        APainter.drawText(QPointF(x, y + shift), QString::fromStdString(run.Text));
        x += line.Widths[r];
      }
      y += line.Descent;
    }
  }
}

// The text is already broken into lines and pages by LayOutComments; here the lines are just set
// one below the other from the top left of the printed area.
void TsPagePainter::PaintCommentPage(QPainter& APainter, const TSheetPrint& ASheet, uint32_t APage,
                                     const TFrame& AFrame) const {
  if (APage >= ASheet.CommentPages.size()) return;
  const TsSheetPages& pages = FJob.SheetPages(ASheet.JobIndex);
  const double px = AFrame.PxPerMm();
  QFont plain = ASheet.DefaultFont;
  QFont bold = plain;
  bold.setBold(true);
  double y = pages.PrintTop() * px;
  APainter.setPen(Qt::black);
  for (const TsCommentLine& line : ASheet.CommentPages[APage]) {
    APainter.setFont(line.Heading ? bold : plain);
    const QFontMetricsF metrics(APainter.font(), APainter.device());
    y += metrics.ascent();
    APainter.drawText(QPointF(pages.PrintLeft() * px, y), line.Text);
    y += metrics.descent() + metrics.leading();
  }
}

std::vector<uint32_t> AllPages(const TsPagePainter& APages) {
  std::vector<uint32_t> pages(APages.PageCount());
  for (uint32_t i = 0; i < APages.PageCount(); ++i) pages[i] = i;
  return pages;
}

// Paints the given job pages in the order of the list, which may be any subset. An empty list
// counts as done and leaves the device untouched.
TsPrintResult PaintPagesTo(QPagedPaintDevice& ADevice, const TsPagePainter& APages,
                           const std::vector<uint32_t>& AJobPages, const TsPrintProgress& AProgress,
                           const std::function<void()>& AOnCancel) {
  if (AJobPages.empty()) return prDone;
  // The first page's paper has to be set before the painter begins, because beginning opens that
  // page.
  ADevice.setPageLayout(APages.PageLayoutOf(AJobPages.front()));
  QPainter painter;
  if (!painter.begin(&ADevice)) return prFailed;
  const double dpi = ADevice.logicalDpiY();
  const uint32_t total = static_cast<uint32_t>(std::min<size_t>(AJobPages.size(), UINT32_MAX));
  for (uint32_t i = 0; i < total; ++i) {
    if (i > 0) {
      // A new layout takes effect with the next newPage, so it is set first. Sheets may differ in
      // paper and orientation.
      ADevice.setPageLayout(APages.PageLayoutOf(AJobPages[i]));
      ADevice.newPage();
    }
    APages.PaintPage(painter, AJobPages[i], dpi);
    // Called after the page is painted, with a count from 1. Returning false cancels, even after
    // the last page.
    if (AProgress && !AProgress(i + 1, total)) {
      // The callback runs while the painter is still active on the device, before end() completes
      // the output.
      if (AOnCancel) AOnCancel();
      painter.end();
      return prCancelled;
    }
  }
  painter.end();
  return prDone;
}

}  // namespace celvane
