/*
 * Turns one sheet into printed pages and chains several sheets into one print job. The constructor
 * converts the grid to millimetres, chooses the ranges and the scale, then cuts each range into
 * row bands and column bands; Page() works one page out of those bands on request. Each call of
 * SplitAreas replaces the scale, the areas and the page counts, and FitScale calls it for every
 * percent it tries. Paper, headings, titles and the use of breaks must therefore be set before the
 * first split, and a final split must follow the search. TsPrintJobPages keeps the split sheets in
 * the order added and finds a job page by binary search.
 */
#include "model/dozPages.h"

#include <algorithm>
#include <cmath>

#include "model/chart/dozChart.h"
#include "model/dozAddress.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// Lengths closer than this count as equal: sums of row heights are not exact.
constexpr double kPageEps = 1e-6;
// Scales below a tenth or above four times are refused by the suites we share files with.
constexpr int32_t kMinScalePercent = 10;
// Bounds the layout's own scaling factor; fitting to pages never goes above 100.
constexpr int32_t kMaxScalePercent = 400;

// An axis of workbook units in millimetres, hidden lines of no size.
TsGridAxisSizes AxisInMillimetres(const TsWorksheet& ASheet, const TsGridAxisSizes& AUnits, bool ARows) {
  const TsWorkbook* book = ASheet.Workbook();
  const TsSizeUnits units = book ? book->Units() : suMillimeters;
  // Without a workbook the units are taken as millimetres, so the conversion never reaches the
  // null book.
  const auto mm = [&](double AValue) {
    return units == suMillimeters ? AValue : book->ConvertUnits(AValue, units, suMillimeters);
  };
  TsGridAxisSizes result;
  result.DefaultSize = mm(AUnits.DefaultSize);
  result.Lines.reserve(AUnits.Lines.size());
  for (const TsGridLineSize& line : AUnits.Lines) {
    const bool hidden = ARows ? ASheet.RowHidden(line.Index) : ASheet.ColHidden(line.Index);
    // A hidden line keeps its entry with size 0: it adds no length, yet can still lie inside a
    // band.
    result.Lines.push_back({line.Index, hidden ? 0.0 : mm(line.Size)});
  }
  return result;
}

// Moves only the far corner; UINT32_MAX there means nothing found yet and must be tested first,
// since no row is greater. From {0, 0, none, none}, cell (4, 2) gives far corner (4, 2), and cell
// (1, 7) then gives (4, 7).
void Extend(TsCellRange& ARange, uint32_t ARow, uint32_t ACol) {
  if (ARange.Row2 == UINT32_MAX || ARow > ARange.Row2) ARange.Row2 = ARow;
  if (ARange.Col2 == UINT32_MAX || ACol > ARange.Col2) ARange.Col2 = ACol;
}

// An empty cell counts only through its format. The flag and the value are both checked, as a
// format can carry a background whose style is fsNoFill.
bool PrintsSomething(const TCell& ACell, const TsWorkbook* ABook) {
  if (ACell.ContentType != cctEmpty) return true;
  const TsCellFormat* fmt = ABook ? ABook->GetPointerToCellFormat(ACell.FormatIndex) : nullptr;
  if (!fmt) return false;
  const bool filled = fmt->UsedFormattingFields.Contains(uffBackground) && fmt->Background.Style != fsNoFill;
  const bool framed = fmt->UsedFormattingFields.Contains(uffBorder) && !fmt->Border.Empty();
  return filled || framed;
}

void ExtendByDrawings(const TsWorksheet& ASheet, TsCellRange& ARange) {
  const TsWorkbook* book = ASheet.Workbook();
  // This count is for the one sheet, while the loop further down runs over the whole workbook's
  // charts and has to pick out this sheet's.
  const bool charts = book && book->Charts().GetChartCount(&ASheet) > 0;
  if (ASheet.GetImageCount() == 0 && !charts) return;
  const TsDrawingGrid grid = ASheet.GetDrawingGrid();
  for (int32_t i = 0; i < ASheet.GetImageCount(); ++i) {
    uint32_t r1, c1, r2, c2;
    double ro1, co1, ro2, co2, x, y, w, h;
    ASheet.CalcImageExtent(grid, i, r1, c1, r2, c2, ro1, co1, ro2, co2, x, y, w, h);
    // A drawing may reach past the edge of the sheet; the limit keeps the printed range on it.
    Extend(ARange, std::min(r2, MaxSheetRow), std::min(c2, MaxSheetCol));
  }
  if (!charts) return;
  for (int32_t i = 0; i < book->GetChartCount(); ++i) {
    const TsChart* chart = book->GetChartByIndex(i);
    if (!chart || chart->Worksheet != &ASheet) continue;
    for (int32_t f = 0; f < chart->FrameCount(); ++f) {
      const TsChartFrame frame = chart->Frame(f);
      uint32_t row = frame.Row, col = frame.Col, row2 = 0, col2 = 0;
      double ro2 = 0, co2 = 0, x = 0, y = 0;
      grid.CalcDrawingExtent(frame.Width, frame.Height, row, col, row2, col2, frame.OffsetY, frame.OffsetX,
                             ro2, co2, x, y);
      Extend(ARange, std::min(row2, MaxSheetRow), std::min(col2, MaxSheetCol));
    }
  }
}

// The rows (columns) that start a page of their own.
std::vector<uint32_t> BreakRows(const TsWorksheet& ASheet) {
  std::vector<uint32_t> result;
  for (const TRow* row : ASheet.Rows())
    if (row->Options.Contains(croPageBreak)) result.push_back(row->Row);
  // NextBreak searches by halving and needs ascending order.
  std::sort(result.begin(), result.end());
  return result;
}

std::vector<uint32_t> BreakCols(const TsWorksheet& ASheet) {
  std::vector<uint32_t> result;
  for (const TCol* col : ASheet.Cols())
    if (col->Options.Contains(croPageBreak)) result.push_back(col->Col);
  std::sort(result.begin(), result.end());
  return result;
}

// The first line of ABreaks in (AFirst, ALast], UINT32_MAX when none.
uint32_t NextBreak(const std::vector<uint32_t>& ABreaks, uint32_t AFirst, uint32_t ALast) {
  // A break on AFirst itself is passed over, because the band already starts there; returning it
  // would end the band before its first line. With breaks 10 and 20, a band from 10 to 25 gets 20.
  const auto it = std::upper_bound(ABreaks.begin(), ABreaks.end(), AFirst);
  return it != ABreaks.end() && *it <= ALast ? *it : UINT32_MAX;
}

bool TitlesBefore(const TsRowColRange& ATitles, uint32_t AFirst) {
  return ATitles.FirstIndex != UINT32_MAX && AFirst > ATitles.LastIndex;
}

}  // namespace

// ---------------------------------------------------------------- axis

uint32_t TsPageAxis::LastFitting(uint32_t AFirst, uint32_t ALast, double AEnd) const {
  double start = 0;
  uint32_t line = FIndex.EdgeLine(AFirst, AEnd, start);
  // EdgeLine gives the line in which AEnd lies; it fits when it ends there too.
  if (line > ALast) return ALast;
  if (Start(line + 1) > AEnd + kPageEps) return line == 0 ? UINT32_MAX : line - 1;
  return line;
}

// ---------------------------------------------------------------- sheet pages

TsSheetPages::TsSheetPages(const TsWorksheet& ASheet, const TsPageSplitOptions& AOptions) {
  const TsPageLayout& layout = ASheet.PageLayout();
  const TsPrintOptions options = layout.Options();
  const TsGridSizes grid = ASheet.GetImageGrid();
  FRows = TsPageAxis(AxisInMillimetres(ASheet, grid.Rows, true));
  FCols = TsPageAxis(AxisInMillimetres(ASheet, grid.Cols, false));
  FRowBreaks = BreakRows(ASheet);
  FColBreaks = BreakCols(ASheet);
  FByRows = options.Contains(poPrintPagesByRows);
  FHorCentered = options.Contains(poHorCentered);
  FVertCentered = options.Contains(poVertCentered);
  FHeadings = options.Contains(poPrintHeaders);
  FHeadingWidth = AOptions.HeadingWidth;
  FHeadingHeight = AOptions.HeadingHeight;
  SetPaper(layout);

  // The caller's ranges come first, then the layout's print ranges, then the used part of the
  // sheet. If that is empty too, there are no areas and PageCount() is 0.
  TsCellRangeArray areas = AOptions.Areas;
  if (areas.empty())
    for (int32_t i = 0; i < layout.NumPrintRanges(); ++i) areas.push_back(layout.GetPrintRange(i));
  if (areas.empty()) {
    const TsCellRange used = PrintedRange(ASheet);
    if (used.Row2 != UINT32_MAX) areas.push_back(used);
  }
  if (layout.HasRepeatedRows()) FTitleRows = layout.RepeatedRows();
  if (layout.HasRepeatedCols()) FTitleCols = layout.RepeatedCols();

  // With both page counts at 0 there is nothing to fit to, and the fixed scaling factor applies
  // even when poFitPages is set.
  const bool fit =
      options.Contains(poFitPages) && (layout.FitWidthToPages() > 0 || layout.FitHeightToPages() > 0);
  // Fitting to pages decides the breaks itself, as the suites we share files with do.
  FUseBreaks = !fit;
  // The lower bound also keeps a factor of 0 from becoming a division by zero in SplitAreas.
  const int32_t percent = std::clamp(layout.ScalingFactor(), kMinScalePercent, kMaxScalePercent);
  const double scale =
      fit ? FitScale(areas, layout.FitWidthToPages(), layout.FitHeightToPages()) : percent / 100.0;
  // Needed after FitScale as well: its last trial may have been a percent that did not fit, and
  // the bands of that trial are still stored.
  SplitAreas(areas, scale);
}

void TsSheetPages::SetPaper(const TsPageLayout& ALayout) {
  // Only the paper's sides are swapped: 210 by 297 becomes 297 by 210, while the left margin stays
  // on the left of the paper as it lies. Negative margins count as 0.
  const bool landscape = ALayout.Orientation() == spoLandscape;
  FPaperWidth = landscape ? ALayout.PageHeight() : ALayout.PageWidth();
  FPaperHeight = landscape ? ALayout.PageWidth() : ALayout.PageHeight();
  FPrintLeft = std::max(0.0, ALayout.LeftMargin());
  FPrintTop = std::max(0.0, ALayout.TopMargin());
  // Margins that leave no room still leave a millimetre, so that every line finds a page.
  FPrintWidth = std::max(1.0, FPaperWidth - FPrintLeft - std::max(0.0, ALayout.RightMargin()));
  FPrintHeight = std::max(1.0, FPaperHeight - FPrintTop - std::max(0.0, ALayout.BottomMargin()));
}

// The largest whole percent up to 100 at which no area needs more than AWide
// pages across and ATall pages down (0: any number); the pages grow fewer as
// the scale falls, so the percent is searched by halving.
double TsSheetPages::FitScale(const TsCellRangeArray& AAreas, int32_t AWide, int32_t ATall) {
  // Each trial is a real split, so titles, headings and lines cut at the page edge count just as
  // they will in print. The limits hold for each area alone, not for the sum of the areas.
  const auto fits = [&](int32_t APercent) {
    SplitAreas(AAreas, APercent / 100.0);
    for (const TsPrintArea& area : FAreas) {
      if (AWide > 0 && area.ColBands.size() > static_cast<size_t>(AWide)) return false;
      if (ATall > 0 && area.RowBands.size() > static_cast<size_t>(ATall)) return false;
    }
    return true;
  };
  // hi is always a percent that failed; lo is one that fitted, or the minimum, which is never
  // tried. If even 10 percent needs too many pages, 10 percent is still the answer. The first
  // middle is 55, and at most seven trials follow the one at 100.
  int32_t lo = kMinScalePercent, hi = 100;
  if (fits(hi)) return 1.0;
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return lo / 100.0;
}

void TsSheetPages::SplitAreas(const TsCellRangeArray& AAreas, double AScale) {
  FScale = AScale;
  FAreas.clear();
  FFirstPageOfArea.clear();
  FPageCount = 0;
  const double heading = FHeadings ? 1.0 : 0.0;
  // The lines stay at scale 1 and the page is enlarged instead: 200 mm at 50 percent hold 400 mm
  // of sheet, less the heading, which shrinks with the cells.
  const double availHeight = FPrintHeight / AScale - heading * FHeadingHeight;
  const double availWidth = FPrintWidth / AScale - heading * FHeadingWidth;
  static const std::vector<uint32_t> noBreaks;
  for (const TsCellRange& range : AAreas) {
    TsPrintArea area;
    area.Range = range;
    area.RowBands =
        SplitAxis(FRows, range.Row1, range.Row2, availHeight, FTitleRows, FUseBreaks ? FRowBreaks : noBreaks);
    area.ColBands =
        SplitAxis(FCols, range.Col1, range.Col2, availWidth, FTitleCols, FUseBreaks ? FColBreaks : noBreaks);
    // An area whose rows or columns are all hidden has no pages and is left out. An area's index
    // can thus differ from its place in AAreas, but FAreas and FFirstPageOfArea stay in step.
    if (area.RowBands.empty() || area.ColBands.empty()) continue;
    FFirstPageOfArea.push_back(FPageCount);
    // The count stops at UINT32_MAX rather than wrapping round.
    FPageCount += static_cast<uint32_t>(
        std::min<size_t>(area.RowBands.size() * area.ColBands.size(), UINT32_MAX - FPageCount));
    FAreas.push_back(std::move(area));
  }
}

std::vector<TsPageBand> TsSheetPages::SplitAxis(const TsPageAxis& AAxis, uint32_t AFirst, uint32_t ALast,
                                                double AAvail, const TsRowColRange& ATitles,
                                                const std::vector<uint32_t>& ABreaks) const {
  std::vector<TsPageBand> bands;
  // Extent is also 0 for ALast = UINT32_MAX, so such a range ends here and last + 1 below cannot
  // overflow.
  if (ALast < AFirst || AAxis.Extent(AFirst, ALast) <= kPageEps) return bands;
  const double titles =
      ATitles.FirstIndex == UINT32_MAX ? 0 : AAxis.Extent(ATitles.FirstIndex, ATitles.LastIndex);
  // Titles that would take half a page are not repeated: the body would find little room.
  const bool repeat = titles > kPageEps && titles < AAvail / 2;
  uint32_t first = AFirst;
  while (true) {
    TsPageBand band;
    band.First = first;
    band.Titles = repeat && TitlesBefore(ATitles, first);
    const double avail = AAvail - (band.Titles ? titles : 0);
    // When only hidden lines stand before a line too long for the page, the fit ends at the hidden
    // ones; the while loop below then moves last on until the band has some size.
    uint32_t last = AAxis.LastFitting(first, ALast, AAxis.Start(first) + avail);
    // A line longer than the page gets a page of its own, cut at its edge.
    if (last == UINT32_MAX || last < first) last = first;
    while (last < ALast && AAxis.Extent(first, last) <= kPageEps) ++last;
    const uint32_t brk = NextBreak(ABreaks, first, last);
    if (brk != UINT32_MAX) last = brk - 1;
    // Hidden lines at the end of the area stay on the last page.
    if (last < ALast && AAxis.Extent(last + 1, ALast) <= kPageEps) last = ALast;
    band.Last = last;
    bands.push_back(band);
    if (last >= ALast) break;
    first = last + 1;
  }
  return bands;
}

double TsSheetPages::BandExtent(const TsPageAxis& AAxis, const TsPageBand& ABand,
                                const TsRowColRange& ATitles) const {
  const double titles = ABand.Titles && ATitles.FirstIndex != UINT32_MAX
                            ? AAxis.Extent(ATitles.FirstIndex, ATitles.LastIndex)
                            : 0;
  return titles + AAxis.Extent(ABand.First, ABand.Last);
}

TsPrintPage TsSheetPages::Page(uint32_t AIndex) const {
  TsPrintPage page;
  // Finds the first area that starts after the page; the one before it holds the page. With areas
  // starting at pages 0 and 6, page 7 is the second page of area 1.
  const auto next = std::upper_bound(FFirstPageOfArea.begin(), FFirstPageOfArea.end(), AIndex);
  const size_t areaIndex = static_cast<size_t>(next - FFirstPageOfArea.begin()) - 1;
  const TsPrintArea& area = FAreas[areaIndex];
  const size_t n = AIndex - FFirstPageOfArea[areaIndex];
  const size_t down = area.RowBands.size(), across = area.ColBands.size();
  // With 3 row bands and 2 column bands, n = 4 is row band 2, column band 0 when going across
  // first, and row band 1, column band 1 when going down first.
  const size_t rowBand = FByRows ? n / across : n % down;
  const size_t colBand = FByRows ? n % across : n / down;
  const TsPageBand& rows = area.RowBands[rowBand];
  const TsPageBand& cols = area.ColBands[colBand];
  page.Area = static_cast<uint32_t>(areaIndex);
  page.Cells = {rows.First, cols.First, rows.Last, cols.Last};
  page.TitleRows = rows.Titles;
  page.TitleCols = cols.Titles;
  // The accessor gives 0 when headings are not printed, unlike the field. The sum is at scale 1
  // and becomes paper millimetres here.
  page.Width = (HeadingWidth() + BandExtent(FCols, cols, FTitleCols)) * FScale;
  page.Height = (HeadingHeight() + BandExtent(FRows, rows, FTitleRows)) * FScale;
  // A page wider than the printable width, as with a cut column, stays at the margin instead of
  // moving left of it. A 120 mm page in 170 mm moves in by 25.
  page.Left = FPrintLeft + (FHorCentered ? std::max(0.0, (FPrintWidth - page.Width) / 2) : 0);
  page.Top = FPrintTop + (FVertCentered ? std::max(0.0, (FPrintHeight - page.Height) / 2) : 0);
  return page;
}

// ---------------------------------------------------------------- job

void TsPrintJobPages::AddSheet(const TsWorksheet& ASheet, TsSheetPages APages, uint32_t AAddedPages) {
  TsSheetPages& pages = APages;
  // Added pages alone do not bring a sheet into the job.
  if (pages.PageCount() == 0) return;
  const TsPageLayout& layout = ASheet.PageLayout();
  const int32_t first =
      layout.Options().Contains(poUseStartPageNumber) ? layout.StartPageNumber() : FNextNumber;
  const uint32_t count =
      std::min<uint64_t>(uint64_t(pages.PageCount()) + AAddedPages, UINT32_MAX - FPageCount);
  // Only the sheet's address is kept, so the sheet must outlive the job. FPageCount is still the
  // number of pages before this sheet, which makes it the sheet's first job page.
  FSheets.push_back({&ASheet, std::move(pages), FPageCount, first});
  FPageCount += count;
  // Added pages take numbers too. After 3 pages from 1 the next sheet starts at 4; if it sets 10
  // and has 2 pages, the one after starts at 12.
  FNextNumber = static_cast<int32_t>(std::min<int64_t>(int64_t(first) + count, INT32_MAX));
}

TsPrintJobPages::TLocated TsPrintJobPages::Locate(uint32_t AJobPage) const {
  const auto after =
      std::upper_bound(FSheets.begin(), FSheets.end(), AJobPage,
                       [](uint32_t APage, const TSheet& ASheet) { return APage < ASheet.FirstJobPage; });
  const size_t index = static_cast<size_t>(after - FSheets.begin()) - 1;
  const TSheet& sheet = FSheets[index];
  TLocated located;
  located.Sheet = index;
  located.Page = AJobPage - sheet.FirstJobPage;
  // Added pages follow the cell pages: with 5 of those and 2 added, pages 5 and 6 are the added
  // ones.
  located.Added = located.Page >= sheet.Pages.PageCount();
  located.Number =
      static_cast<int32_t>(std::min<int64_t>(int64_t(sheet.FirstNumber) + located.Page, INT32_MAX));
  return located;
}

// ---------------------------------------------------------------- what a sheet prints

TsCellRange TsSheetPages::PrintedRange(const TsWorksheet& ASheet) {
  TsCellRange range{0, 0, UINT32_MAX, UINT32_MAX};
  const TsWorkbook* book = ASheet.Workbook();
  const bool comments = ASheet.PageLayout().Options().Contains(poPrintCellComments);
  for (const TCell* cell : ASheet.Cells().GetEnumerator())
    if (PrintsSomething(*cell, book) || (comments && ASheet.HasComment(cell)))
      Extend(range, cell->Row, cell->Col);
  // A merged range counts to its far corner even if its cells are empty.
  for (const TsCellRange* merged : ASheet.MergedCells().GetEnumerator())
    Extend(range, merged->Row2, merged->Col2);
  ExtendByDrawings(ASheet, range);
  if (range.Row2 == UINT32_MAX || range.Col2 == UINT32_MAX) return {0, 0, UINT32_MAX, UINT32_MAX};
  return range;
}

void TsSheetPages::DefaultHeadingSizes(const TsWorksheet& ASheet, double& AWidth, double& AHeight) {
  const TsWorkbook* book = ASheet.Workbook();
  const TsFont* font = book ? book->GetDefaultFont() : nullptr;
  const double points = font && font->Size > 0 ? font->Size : 10.0;
  const TsCellRange used = PrintedRange(ASheet);
  const uint32_t lastRow = used.Row2 == UINT32_MAX ? 0 : used.Row2;
  int digits = 1;
  // Row numbers are shown from 1, hence the + 1. Last row index 99 shows as 100 and gives 3
  // digits; at 10 points the width is 4 * 0.55 * 10 * 0.353, about 7.8 mm. An empty sheet counts
  // as one row.
  for (uint64_t n = uint64_t(lastRow) + 1; n >= 10; n /= 10) ++digits;
  // A digit is about 0.55 em wide in the fonts sheets use.
  constexpr double kPointToMm = 25.4 / 72.0;
  AWidth = (digits + 1) * 0.55 * points * kPointToMm;
  AHeight = ASheet.ReadDefaultRowHeight(suMillimeters);
}

}  // namespace celvane
