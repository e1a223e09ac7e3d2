#pragma once
// A worksheet split into printed pages from its page layout: the print ranges
// (or the printed part of the sheet), the paper as it lies, the margins, the
// scale or the fit to pages, the title rows and columns, the manual page
// breaks, the hidden rows and columns, the page order and the centring. Pure
// geometry in millimetres; the controls paint the pages (controls/dozPagePainter.h).
//
// A page is one band of rows times one band of columns of one area; the bands
// are kept, not the pages, so that a sheet of a million rows costs the bands
// and not their product.
#include <cstdint>
#include <vector>

#include "model/dozPageLayout.h"
#include "model/dozTypes.h"
#include "model/images/dozImages.h"

namespace celvane {

class TsWorksheet;

// One direction of a sheet (rows or columns) in millimetres at scale 1, each
// hidden line of no size.
class TsPageAxis {
 public:
  TsPageAxis() : FIndex(TsGridAxisSizes{}) {}
  explicit TsPageAxis(const TsGridAxisSizes& AMillimetres) : FIndex(AMillimetres) {}

  double Start(uint32_t AIndex) const { return FIndex.Start(AIndex); }
  double Size(uint32_t AIndex) const { return AIndex == UINT32_MAX ? 0 : Start(AIndex + 1) - Start(AIndex); }
  // Lines AFirst to ALast, both included.
  double Extent(uint32_t AFirst, uint32_t ALast) const {
    return ALast < AFirst || ALast == UINT32_MAX ? 0 : Start(ALast + 1) - Start(AFirst);
  }
  // The last line from AFirst on whose far edge is not past AEnd, ALast at the
  // most; AFirst - 1 (UINT32_MAX for line 0) when line AFirst is longer.
  uint32_t LastFitting(uint32_t AFirst, uint32_t ALast, double AEnd) const;

 private:
  TsGridAxisIndex FIndex;
};

// Lines First to Last of an area on one page, hidden lines included. Titles:
// the repeated rows (columns) print before the band.
struct TsPageBand {
  uint32_t First = 0;
  uint32_t Last = 0;
  bool Titles = false;
};

struct TsPrintArea {
  TsCellRange Range;
  std::vector<TsPageBand> RowBands;
  std::vector<TsPageBand> ColBands;
};

// Where things lie on one page, in millimetres from the paper's top-left corner
// and, for the sheet's parts, already scaled.
struct TsPrintPage {
  uint32_t Area = 0;
  // The rows and columns of the body.
  TsCellRange Cells;
  bool TitleRows = false;
  bool TitleCols = false;
  // The top-left corner of what the page prints of the sheet: the headings,
  // then the titles, then the body.
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
};

// What the splitting needs besides the sheet and its layout.
struct TsPageSplitOptions {
  // The row and column headings' sizes in millimetres at scale 1; only when the
  // layout prints them. TsSheetPages::DefaultHeadingSizes gives estimates.
  double HeadingWidth = 0;
  double HeadingHeight = 0;
  // When not empty, these ranges are printed instead of the layout's (a
  // selection printed alone).
  TsCellRangeArray Areas;
};

class TsSheetPages {
 public:
  // Splits ASheet by its page layout.
  TsSheetPages(const TsWorksheet& ASheet, const TsPageSplitOptions& AOptions = {});

  // The heading sizes for ASheet's last row and the default font: the width of
  // the row numbers' digits and one more, the height of a default row.
  static void DefaultHeadingSizes(const TsWorksheet& ASheet, double& AWidth, double& AHeight);
  // The rows and columns a sheet prints without print ranges: from A1 to the
  // last cell with content, a fill or a border (or a comment, when the layout
  // prints them), a merged range, a picture or a chart. Row2 is UINT32_MAX on
  // a sheet that prints nothing.
  static TsCellRange PrintedRange(const TsWorksheet& ASheet);

  uint32_t PageCount() const { return FPageCount; }
  // Raises nothing; AIndex must be below PageCount().
  TsPrintPage Page(uint32_t AIndex) const;
  const std::vector<TsPrintArea>& Areas() const { return FAreas; }

  // The paper as it lies (orientation applied), in millimetres.
  double PaperWidth() const { return FPaperWidth; }
  double PaperHeight() const { return FPaperHeight; }
  // The printable rectangle inside the margins.
  double PrintLeft() const { return FPrintLeft; }
  double PrintTop() const { return FPrintTop; }
  double PrintWidth() const { return FPrintWidth; }
  double PrintHeight() const { return FPrintHeight; }
  // The scale in force: the layout's, or what fitting to pages gave.
  double Scale() const { return FScale; }
  bool Headings() const { return FHeadings; }
  double HeadingWidth() const { return FHeadings ? FHeadingWidth : 0; }
  double HeadingHeight() const { return FHeadings ? FHeadingHeight : 0; }
  // The repeated rows and columns, UINT32_MAX in FirstIndex when none repeat.
  const TsRowColRange& TitleRows() const { return FTitleRows; }
  const TsRowColRange& TitleCols() const { return FTitleCols; }
  const TsPageAxis& Rows() const { return FRows; }
  const TsPageAxis& Cols() const { return FCols; }

 private:
  struct TBandCounts {
    size_t Across = 0;
    size_t Down = 0;
  };
  void SetPaper(const TsPageLayout& ALayout);
  double FitScale(const TsCellRangeArray& AAreas, int32_t AWide, int32_t ATall);
  void SplitAreas(const TsCellRangeArray& AAreas, double AScale);
  // The bands of lines AFirst to ALast; breaks are the lines that start a page.
  std::vector<TsPageBand> SplitAxis(const TsPageAxis& AAxis, uint32_t AFirst, uint32_t ALast, double AAvail,
                                    const TsRowColRange& ATitles, const std::vector<uint32_t>& ABreaks) const;
  double BandExtent(const TsPageAxis& AAxis, const TsPageBand& ABand, const TsRowColRange& ATitles) const;

  TsPageAxis FRows;
  TsPageAxis FCols;
  std::vector<uint32_t> FRowBreaks;
  std::vector<uint32_t> FColBreaks;
  std::vector<TsPrintArea> FAreas;
  std::vector<uint32_t> FFirstPageOfArea;
  uint32_t FPageCount = 0;
  bool FByRows = false;
  bool FHorCentered = false;
  bool FVertCentered = false;
  bool FHeadings = false;
  bool FUseBreaks = true;
  double FHeadingWidth = 0;
  double FHeadingHeight = 0;
  double FScale = 1;
  double FPaperWidth = 0;
  double FPaperHeight = 0;
  double FPrintLeft = 0;
  double FPrintTop = 0;
  double FPrintWidth = 0;
  double FPrintHeight = 0;
  TsRowColRange FTitleRows;
  TsRowColRange FTitleCols;
};

// The pages of several sheets printed as one job, numbered on from sheet to
// sheet unless a sheet's layout sets the number of its first page. A sheet may
// add pages of its own after its cells (its comments).
class TsPrintJobPages {
 public:
  struct TLocated {
    size_t Sheet = 0;
    uint32_t Page = 0;  // within the sheet
    int32_t Number = 1;
    // The page is one of the sheet's added pages: Page - the sheet's page count of them.
    bool Added = false;
  };

  void AddSheet(const TsWorksheet& ASheet, const TsPageSplitOptions& AOptions = {}) {
    AddSheet(ASheet, TsSheetPages(ASheet, AOptions));
  }
  // Nothing for a sheet without pages.
  void AddSheet(const TsWorksheet& ASheet, TsSheetPages APages, uint32_t AAddedPages = 0);
  size_t SheetCount() const { return FSheets.size(); }
  const TsWorksheet& Sheet(size_t AIndex) const { return *FSheets[AIndex].Sheet; }
  const TsSheetPages& SheetPages(size_t AIndex) const { return FSheets[AIndex].Pages; }
  uint32_t PageCount() const { return FPageCount; }
  // AJobPage must be below PageCount().
  TLocated Locate(uint32_t AJobPage) const;

 private:
  struct TSheet {
    const TsWorksheet* Sheet;
    TsSheetPages Pages;
    uint32_t FirstJobPage;
    int32_t FirstNumber;
  };
  std::vector<TSheet> FSheets;
  uint32_t FPageCount = 0;
  int32_t FNextNumber = 1;
};

}  // namespace celvane
