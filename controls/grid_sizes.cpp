// Column widths, row heights and zoom of the worksheet grid: the sheet's
// sizes in pixels, the counts and fixed cells that follow the sheet, heights
// fitted to the content, sizes written back, default sizes and zoom changes.
#include <algorithm>
#include <climits>
#include <cmath>

#include "controls/dozRichTextPainter.h"
#include "controls/roDadovediradGrid.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_edit.h"
#include "model/worksheet_edit.h"
#include "runtime/CounterScope.h"

namespace celvane {

namespace {

// Sizes are equal when they differ by less than this (in workbook units).
constexpr double kSameSize = 0.1;

}  // namespace

// The current zoom goes into the conversion together with the pixels, so callers pass pixels as
// they appear on screen. Without a worksheet or a workbook the result is 0.
double TsCustomWorksheetGrid::PixelsToSheetWidth(int32_t APixels) const {
  const TsWorkbook* book = Workbook();
  return Worksheet() && book ? PixelsToSheetSize(book, APixels, ZoomFactor(), FPPI) : 0;
}

// Both axes convert with the same zoom and pixel density, so the 0 for a missing sheet or workbook
// holds here too.
double TsCustomWorksheetGrid::PixelsToSheetHeight(int32_t APixels) const {
  return PixelsToSheetWidth(APixels);
}

// ---------------------------------------------------------------- layout

void TsCustomWorksheetGrid::ApplySheetLayout() {
  // While FSettingsLock is held nothing is laid out, and nothing is queued here for later.
  if (FSettingsLock > 0) return;
  TsWorksheet* sheet = Worksheet();
  // Pairs with the EndGridUpdate at the end; a return added between the two would leave the update
  // open.
  BeginGridUpdate();
  // A sheet without cells keeps the present column and row counts; the fixed cells, defaults and
  // sizes below are still brought up to date.
  if (sheet && sheet->GetCellCount() > 0) {
    const int64_t lastCol = sheet->GetLastColIndex(true);
    const int64_t lastRow = sheet->GetLastRowIndex(true);
    // With aeDefault a small sheet still gets the default number of columns and rows, otherwise at
    // least one of each besides the headers.
    const int32_t minCols = FAutoExpand.Contains(aeDefault) ? DefaultGridColCount : 1;
    const int32_t minRows = FAutoExpand.Contains(aeDefault) ? DefaultGridRowCount : 1;
    // The last index counts from zero, hence the + 1: a last column of 4 with one header line
    // gives 4 + 1 + 1 = 6 grid columns, the header and five sheet columns. The sum is taken in 64
    // bits and narrowed afterwards.
    SetColCount(int32_t(std::max<int64_t>(lastCol + FHeaderLines + 1, minCols + FHeaderLines)));
    SetRowCount(int32_t(std::max<int64_t>(lastRow + FHeaderLines + 1, minRows + FHeaderLines)));
  }
  SetTitleLines(FHeaderLines, FHeaderLines);
  // Frozen columns follow the header lines and count as fixed: one header line and two frozen
  // columns make three fixed columns.
  SetFixedCols(FHeaderLines + FFrozenCols);
  SetFixedRows(FHeaderLines + FFrozenRows);
  // The defaults follow the sheet's own, so rows and columns without records show them.
  if (sheet && Workbook()) {
    // HeaderSized and the setters of the default sizes write to the sheet only while FSizeLock is
    // 0, so sizes just read from the sheet do not travel back to it.
    const TCounterScope lock(FSizeLock);
    // The base sizes are kept for zoom 1.0 and zoomed in DefaultColWidth and DefaultRowHeight, so
    // a zoom change needs no new reading of the sheet.
    FBaseColWidth = SheetSizeToPixels(Workbook(), sheet->ReadDefaultColWidth(Workbook()->Units()), 1.0, FPPI);
    FBaseRowHeight =
        SheetSizeToPixels(Workbook(), sheet->ReadDefaultRowHeight(Workbook()->Units()), 1.0, FPPI);
    SetGridDefaultColWidth(DefaultColWidth());
    SetGridDefaultRowHeight(DefaultRowHeight());
  }
  // Has to come after the defaults, because the header row takes its height from DefaultRowHeight.
  UpdateHeaderSizes();
  FPaneSplit = QPoint(FixedWidth(), FixedHeight());
  UpdateColWidths(0);
  // The -1 starts at the first row below the headers. With false, stored heights are used where
  // there are any, instead of measuring the content of every row with cells.
  UpdateRowHeights(-1, false);
  EndGridUpdate();
}

// Sizes the header column and row. A non-zero FFixedColWidth is taken as the width in pixels as it
// is; 0 means that the width is measured from a sample text.
void TsCustomWorksheetGrid::UpdateHeaderSizes() {
  if (!ShowHeaders()) return;
  {
    const TCounterScope lock(FSizeLock);
    int32_t width = FFixedColWidth;
    if (width == 0) {
      TsCanvas measure;
      const TsWorkbook* book = Workbook();
      if (Worksheet() && book && book->GetDefaultFont()) {
        const TsFont* font = book->GetDefaultFont();
        // The font grows with the zoom, so that the row numbers still fit: size 10 at zoom 1.5 is
        // measured as 15.
        measure.SetFont(*font, int32_t(RoundToInt(font->Size * ZoomFactor())));
      } else {
        measure.SetQFont(font());
      }
      // Seven digits are enough for Excel's last row, 1048576; the spaces leave a margin on both
      // sides.
      width = measure.TextWidth(" 9999999 ");
    }
    SetColWidths(0, width);
    SetRowHeights(0, DefaultRowHeight());
  }
  FPaneSplit = QPoint(FixedWidth(), FixedHeight());
}

// Header columns and columns beyond the count are ignored. Without a sheet or workbook the column
// gets the default width.
void TsCustomWorksheetGrid::UpdateColWidth(int32_t AGridCol) {
  if (AGridCol < FHeaderLines || AGridCol >= ColCount()) return;
  int32_t width = DefaultColWidth();
  const TsWorksheet* sheet = Worksheet();
  const TsWorkbook* book = Workbook();
  if (sheet && book) width = SheetColPixels(*sheet, SheetColOf(AGridCol), ZoomFactor(), FPPI);
  const TCounterScope lock(FSizeLock);
  SetColWidths(AGridCol, width);
}

// Only the columns with records differ from the default, so only they are visited.
void TsCustomWorksheetGrid::UpdateColWidths(int32_t AFirstGridCol) {
  // Starting no earlier than the first column after the headers keeps the header width set by
  // UpdateHeaderSizes.
  const int32_t first = std::max(AFirstGridCol, FHeaderLines);
  BeginGridUpdate();
  {
    const TCounterScope lock(FSizeLock);
    const TsWorksheet* sheet = Worksheet();
    // The reset must run before the loop; afterwards it would discard the widths taken from the
    // records.
    ResetAxisSizes(true, first);
    if (sheet) {
      for (const TCol* rec : sheet->Cols()) {
        // Records may lie beyond the columns the grid shows, so the index is computed in 64 bits
        // and checked against the count before it is narrowed.
        const int64_t gridCol = int64_t(rec->Col) + FHeaderLines;
        if (gridCol >= first && gridCol < ColCount()) UpdateColWidth(int32_t(gridCol));
      }
    }
  }
  EndGridUpdate();
}

// Picks the height in a fixed order: hidden, custom, automatic, default. This may also write to
// the sheet: a measured height is stored in the row's record, and a row without a record can gain
// one.
void TsCustomWorksheetGrid::UpdateRowHeight(int32_t AGridRow, bool AEnforceCalcRowHeight) {
  if (AGridRow < FHeaderLines || AGridRow >= RowCount()) return;
  int32_t height = DefaultRowHeight();
  TsWorksheet* sheet = Worksheet();
  const TsWorkbook* book = Workbook();
  if (sheet && book) {
    const uint32_t row = SheetRowOf(AGridRow);
    const double zoom = ZoomFactor();
    TRow* rec = sheet->FindRow(row);
    // The content height, stored (at zoom 1, in workbook units) with its type.
    const auto fitted = [&](TRow* ARecord) {
      int32_t h = ContentRowHeight(AGridRow);
      ARecord->RowHeightType = h > SingleLineHeight() ? rhtAuto : rhtDefault;
      if (h <= SingleLineHeight()) h = DefaultRowHeight();
      // The measured height includes the zoom, so it is divided out before storing: 80 pixels at
      // zoom 2 are stored as 40 pixels converted at zoom 1. The stored height therefore does not
      // depend on the zoom at which it was measured.
      ARecord->Height = float(PixelsToSheetSize(book, int32_t(RoundToInt(h / zoom)), 1.0, FPPI));
      return h;
    };
    if (rec) {
      if (rec->Options.Contains(croHidden)) {
        // Only the grid's height becomes 0; the record keeps its height and type for when the row
        // is shown again.
        height = 0;
      } else if (rec->RowHeightType == rhtCustom) {
        // Enforcing replaces a custom height for good, because fitted overwrites both the height
        // and the type in the record.
        height = AEnforceCalcRowHeight ? fitted(rec) : SheetSizeToPixels(book, rec->Height, zoom, FPPI);
      } else if (AEnforceCalcRowHeight || rec->Height == 0) {
        // A stored height of 0 means that the row has not been measured yet, so it is fitted even
        // without enforcing.
        height = fitted(rec);
      } else {
        // For a record of default type the stored height is not used, so such rows follow a
        // changed default.
        height = rec->RowHeightType == rhtAuto ? SheetSizeToPixels(book, rec->Height, zoom, FPPI)
                                               : DefaultRowHeight();
      }
      // A tiny stored height can round to 0 pixels; a row that is not hidden must stay visible.
      if (height == 0 && !rec->Options.Contains(croHidden)) height = DefaultRowHeight();
    } else if (AEnforceCalcRowHeight && !sheet->IsEmptyRow(row)) {
      // A record only for a row that needs more than the default.
      const int32_t h = ContentRowHeight(AGridRow);
      // A row that fits one line leaves the sheet unchanged and keeps the default height set at
      // the top.
      if (h > SingleLineHeight()) {
        TRow* added = sheet->AddRow(row);
        added->RowHeightType = rhtAuto;
        added->Height = float(PixelsToSheetSize(book, int32_t(RoundToInt(h / zoom)), 1.0, FPPI));
        height = h;
      }
    }
  }
  const TCounterScope lock(FSizeLock);
  SetRowHeights(AGridRow, height);
}

void TsCustomWorksheetGrid::UpdateRowHeights(int32_t AFirstGridRow, bool AEnforceCalcRowHeight) {
  // While FRowHeightLock is held the row heights stay as they are, even when enforcing is asked
  // for.
  if (FRowHeightLock > 0) return;
  const int32_t first = AFirstGridRow < 0 ? FHeaderLines : std::max(AFirstGridRow, FHeaderLines);
  TsWorksheet* sheet = Worksheet();
  BeginGridUpdate();
  {
    const TCounterScope lock(FSizeLock);
    ResetAxisSizes(false, first);
    if (sheet) {
      // Rows with records, and when asked rows with cells: the others keep the default height. A row
      // without a record has an automatic height: one that holds a text of several lines (a file
      // without row heights, as CSV is) is fitted to it, as it would be after typing.
      std::vector<uint32_t> rows;
      // Row numbers are collected before any height is set, because UpdateRowHeight can add
      // records to the very rows that are being walked here.
      std::vector<uint32_t> multiLine;
      for (const TRow* rec : sheet->Rows())
        if (int64_t(rec->Row) + FHeaderLines >= first) rows.push_back(rec->Row);
      // Holds the row taken last, so its further cells are skipped. A row whose cells had no line
      // break so far is not remembered, since a later cell may still have one.
      uint32_t last = NoRowCol;
      for (const TCell* cell : sheet->Cells().GetEnumerator()) {
        if (cell->Row == last || int64_t(cell->Row) + FHeaderLines < first) continue;
        if (AEnforceCalcRowHeight)
          rows.push_back(last = cell->Row);
        else if (cell->ContentType == cctUTF8String &&
                 cell->Text().View().find('\n') != std::string_view::npos && !sheet->FindRow(cell->Row))
          multiLine.push_back(last = cell->Row);
      }
      // A row can come in twice, through its record and through its cells; without duplicates it
      // is measured once.
      std::sort(rows.begin(), rows.end());
      rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
      for (uint32_t row : rows) {
        const int64_t gridRow = int64_t(row) + FHeaderLines;
        if (gridRow < RowCount()) UpdateRowHeight(int32_t(gridRow), AEnforceCalcRowHeight);
      }
      for (uint32_t row : multiLine) {
        const int64_t gridRow = int64_t(row) + FHeaderLines;
        // Enforcing is needed here, as UpdateRowHeight leaves a row without a record at the
        // default height otherwise.
        if (gridRow < RowCount()) UpdateRowHeight(int32_t(gridRow), true);
      }
    }
  }
  EndGridUpdate();
}

// ---------------------------------------------------------------- content sizes

// One line of the default font fits the default row, even where its padded
// height is a pixel or two more: such rows keep the default height.
int32_t TsCustomWorksheetGrid::SingleLineHeight() {
  const TsWorkbook* book = Workbook();
  int32_t line = 0;
  if (book && book->GetDefaultFont()) {
    TsCanvas measure;
    const TsFont* font = book->GetDefaultFont();
    measure.SetFont(*font, int32_t(RoundToInt(font->Size * ZoomFactor())));
    line = measure.TextHeight("Tg") + 2 * CellPadding;
  }
  // Taking the larger of the two gives the limit for one line: if the padded text needs 21 pixels
  // and the default row has 20, a content height of 21 still counts as a single line.
  return std::max(line, DefaultRowHeight());
}

// A quick test on content and format that measures nothing. True means that the cell may need more
// than a default row, not that it does: a wrapped text can still fit on one line.
bool TsCustomWorksheetGrid::CellMayNeedLines(const TCell* ACell) {
  const TsWorksheet* sheet = Worksheet();
  const TsWorkbook* book = Workbook();
  if (!sheet || !book || ACell->ContentType == cctEmpty) return false;
  if (ACell->ContentType == cctUTF8String && ACell->Text().View().find('\n') != std::string_view::npos)
    return true;
  // Rich text runs may set larger fonts.
  if (!sheet->Cells().RichTextParams(ACell).empty()) return true;
  const TsCellFormat* fmt = sheet->GetPointerToEffectiveCellFormat(ACell->Row, ACell->Col);
  if (fmt) {
    const TsUsedFormattingFields used = fmt->UsedFormattingFields;
    if (used.Contains(uffWordWrap)) return true;
    if (used.Contains(uffTextRotation) && fmt->TextRotation != trHorizontal) return true;
  }
  const TsFont* font = CellTextFont(ACell, fmt);
  const TsFont* normal = book->GetDefaultFont();
  // Only a font larger than the workbook's default counts; a smaller one fits the default row
  // anyway.
  return font && normal && font->Size > normal->Size;
}

int32_t TsCustomWorksheetGrid::ContentRowHeight(int32_t AGridRow) {
  const TsWorksheet* sheet = Worksheet();
  int32_t height = 0;
  // Counts each call, including those for header rows or for rows where nothing is found.
  ++FRowsMeasured;
  if (sheet && AGridRow >= FHeaderLines)
    for (const TCell* cell : sheet->Cells().GetRowEnumerator(SheetRowOf(AGridRow)))
      height = std::max(height, CellContentHeight(cell));
  // Callers get the default height, not 0, for a row without measurable content, so such a row
  // does not collapse.
  return height > 0 ? height : DefaultRowHeight();
}

// Height in pixels at the current zoom, padding included. A result of 0 means that the cell has no
// say in the height of its row, as with an empty text or a cell outside the grid.
int32_t TsCustomWorksheetGrid::CellContentHeight(const TCell* ACell) {
  const TsWorksheet* sheet = Worksheet();
  const TsWorkbook* book = Workbook();
  if (!sheet || !book || !ACell) return 0;
  const int32_t gridCol = int32_t(GridColOf(ACell->Col));
  const int32_t gridRow = int32_t(GridRowOf(ACell->Row));
  if (gridCol >= ColCount() || gridRow >= RowCount()) return 0;
  TsRect rect = GridRect(gridCol, gridRow);
  if (TsWorksheet::IsMerged(ACell)) {
    uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (sheet->FindMergedRange(ACell, r1, c1, r2, c2)) {
      // A range over several rows does not tell how high a single one of them should be, so it is
      // left out. A range within one row is measured over its whole width: merged over three
      // columns, the text wraps at the edge of the third.
      if (r1 != r2) return 0;
      rect = SpanRect(int32_t(GridColOf(c1)), gridRow, int32_t(GridColOf(c2)), gridRow);
    }
  }
  const std::string text = ShownText(ACell);
  if (text.empty()) return 0;
  const TsCellFormat* fmt = sheet->GetPointerToEffectiveCellFormat(ACell->Row, ACell->Col);
  const TsUsedFormattingFields used = fmt ? fmt->UsedFormattingFields : TsUsedFormattingFields{};
  const TsTextRotation rotation = used.Contains(uffTextRotation) ? fmt->TextRotation : trHorizontal;
  const bool wrap = used.Contains(uffWordWrap) || rotation == rtStacked;
  const bool rtl = CellRightToLeft(fmt);
  const int32_t fontIndex = CellFontIndex(book, ACell, fmt);
  rect = {rect.Left + CellPadding, rect.Top + CellPadding, rect.Right - CellPadding,
          rect.Bottom - CellPadding};
  // Rotated text must not be limited by the present cell size. Half of INT_MAX is practically
  // unbounded and leaves room for sums on the coordinates.
  if (rotation != trHorizontal) rect = {0, 0, INT_MAX / 2, INT_MAX / 2};
  TsCanvas measure;
  return MeasureRichTextHeight(measure, book, rect, text, sheet->Cells().RichTextParams(ACell), fontIndex,
                               rotation, wrap, rtl, ZoomFactor()) +
         2 * CellPadding;
}

// Width of the text on unbroken lines: wrapping is off and the rectangle unbounded, so the present
// column width has no influence. Merged cells count as 0, since their text may have several
// columns to itself.
int32_t TsCustomWorksheetGrid::CellContentWidth(const TCell* ACell) {
  const TsWorksheet* sheet = Worksheet();
  const TsWorkbook* book = Workbook();
  if (!sheet || !book || !ACell || TsWorksheet::IsMerged(ACell)) return 0;
  const std::string text = ShownText(ACell);
  if (text.empty()) return 0;
  const TsCellFormat* fmt = sheet->GetPointerToEffectiveCellFormat(ACell->Row, ACell->Col);
  const TsUsedFormattingFields used = fmt ? fmt->UsedFormattingFields : TsUsedFormattingFields{};
  const TsTextRotation rotation = used.Contains(uffTextRotation) ? fmt->TextRotation : trHorizontal;
  const bool rtl = CellRightToLeft(fmt);
  const int32_t fontIndex = CellFontIndex(book, ACell, fmt);
  TsCanvas measure;
  return MeasureRichTextWidth(measure, book, {0, 0, INT_MAX / 2, INT_MAX / 2}, text,
                              sheet->Cells().RichTextParams(ACell), fontIndex, rotation, false, rtl,
                              ZoomFactor()) +
         2 * CellPadding;
}

void TsCustomWorksheetGrid::FitRowToContent(int32_t AGridRow) {
  if (AGridRow < FHeaderLines || AGridRow >= RowCount()) return;
  const TCounterScope lock(FSizeLock);
  SetRowHeights(AGridRow, Worksheet() ? ContentRowHeight(AGridRow) : DefaultRowHeight());
  HeaderSized(false, AGridRow);
}

void TsCustomWorksheetGrid::AutoAdjustColumn(int32_t ACol) {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet || ACol < FHeaderLines) return;
  int32_t width = 0;
  for (const TCell* cell : sheet->Cells().GetColEnumerator(SheetColOf(ACol)))
    width = std::max(width, CellContentWidth(cell));
  // A column without measurable content goes back to the default width. HeaderSized then writes
  // the new width to the sheet, unless FSizeLock is held.
  SetColWidths(ACol, width > 0 ? width : DefaultColWidth());
  HeaderSized(true, ACol);
}

void TsCustomWorksheetGrid::FitColsToContent(int32_t AFirstGridCol, int32_t ALastGridCol) {
  TsWorksheet* sheet = Worksheet();
  if (!sheet || AFirstGridCol < FHeaderLines || ALastGridCol < AFirstGridCol) return;
  const int32_t last = std::min(ALastGridCol, ColCount() - 1);
  TsSheetEdit edit(*sheet, {}, ekStructure, rsStepColWidth);
  // A refused edit is reported and ends here, before a width has changed.
  if (!edit.Allowed()) return EffectiveSource()->ShowInfo(edit.Refusal());
  // The columns are handed to the edit before the loop changes their widths.
  edit.AddCols(SheetColOf(AFirstGridCol), SheetColOf(last));
  for (int32_t col = AFirstGridCol; col <= last; ++col) AutoAdjustColumn(col);
}

// ---------------------------------------------------------------- write-back

void TsCustomWorksheetGrid::HeaderSizing(bool, int32_t, int32_t) {
  // Only repaints; the sheet's sizes are written in HeaderSized.
  InvalidateGrid();
}

void TsCustomWorksheetGrid::HeaderSized(bool AIsColumn, int32_t AIndex) {
  TsWorksheet* sheet = Worksheet();
  const TsWorkbook* book = Workbook();
  // FSizeLock marks sizes set by the grid itself, and header lines have no counterpart in the
  // sheet, so neither is written.
  if (!sheet || !book || FSizeLock > 0 || AIndex < FHeaderLines) return;
  const TsSizeUnits units = book->Units();
  if (AIsColumn) {
    const uint32_t col = SheetColOf(AIndex);
    const double width = PixelsToSheetWidth(ColWidths(AIndex));
    // Pixels do not convert back exactly, so near equality counts as the default: with a default
    // of 64, a width of 64.05 is the default and 64.2 is a custom width.
    if (std::fabs(width - sheet->ReadDefaultColWidth(units)) < kSameSize) {
      // Back to the default: a custom record must not keep its old width.
      if (sheet->GetColWidthType(col) == cwtCustom)
        sheet->WriteColWidth(col, sheet->ReadDefaultColWidth(units), units, cwtDefault);
      return;
    }
    sheet->WriteColWidth(col, float(width), units, cwtCustom);
  } else {
    const uint32_t row = SheetRowOf(AIndex);
    const double height = PixelsToSheetHeight(RowHeights(AIndex));
    if (std::fabs(height - sheet->ReadDefaultRowHeight(units)) < kSameSize) {
      if (sheet->GetRowHeightType(row) == rhtCustom)
        sheet->WriteRowHeight(row, sheet->ReadDefaultRowHeight(units), units, rhtDefault);
      return;
    }
    sheet->WriteRowHeight(row, float(height), units, rhtCustom);
  }
}

// ---------------------------------------------------------------- defaults and zoom

int32_t TsCustomWorksheetGrid::DefaultColWidth() const {
  return ZoomedPixels(FBaseColWidth, ZoomFactor());
}

int32_t TsCustomWorksheetGrid::DefaultRowHeight() const {
  return ZoomedPixels(FBaseRowHeight, ZoomFactor());
}

void TsCustomWorksheetGrid::SetDefaultColWidth(int32_t AValue) {
  if (AValue < 0 || AValue == DefaultColWidth()) return;
  // AValue includes the zoom and the base does not: 96 pixels at zoom 1.5 are kept as 64.
  FBaseColWidth = int32_t(RoundToInt(AValue / ZoomFactor()));
  SetGridDefaultColWidth(AValue);
  if (ShowHeaders()) UpdateHeaderSizes();
  TsWorksheet* sheet = Worksheet();
  // With FSizeLock held the grid takes the new default but the sheet keeps its own.
  if (FSizeLock == 0 && sheet && Workbook())
    sheet->WriteDefaultColWidth(float(PixelsToSheetWidth(AValue)), Workbook()->Units());
}

void TsCustomWorksheetGrid::SetDefaultRowHeight(int32_t AValue) {
  if (AValue < 0 || AValue == DefaultRowHeight()) return;
  FBaseRowHeight = int32_t(RoundToInt(AValue / ZoomFactor()));
  SetGridDefaultRowHeight(AValue);
  // The header row has the default height, so it must follow the change.
  if (ShowHeaders()) UpdateHeaderSizes();
  TsWorksheet* sheet = Worksheet();
  if (FSizeLock == 0 && sheet && Workbook())
    sheet->WriteDefaultRowHeight(float(PixelsToSheetHeight(AValue)), Workbook()->Units());
}

void TsCustomWorksheetGrid::SetZoomFactor(double AValue) {
  TsWorksheet* sheet = Worksheet();
  if (!sheet || AValue == ZoomFactor()) return;
  const TsGridUpdateScope update(this);
  // The zoom is kept in the sheet, without a sign: -1.5 becomes 1.5. No size is changed here;
  // ZoomChanged does that.
  sheet->SetZoomFactor(std::fabs(AValue));
}

void TsCustomWorksheetGrid::ZoomChanged() {
  {
    const TCounterScope lock(FSizeLock);
    BeginGridUpdate();
    // The defaults come first, because the header row and the columns and rows without a size of
    // their own depend on them.
    SetGridDefaultRowHeight(DefaultRowHeight());
    SetGridDefaultColWidth(DefaultColWidth());
    UpdateHeaderSizes();
    UpdateColWidths(FHeaderLines);
    // Stored heights are only scaled to the new zoom. Rows without a usable height, and rows of
    // several lines without a record, are measured again.
    UpdateRowHeights(FHeaderLines, false);
    EndGridUpdate();
  }
  // Scrolling waits until the update has ended, so that it works with the new sizes.
  ScrollToCell(Col(), Row());
}

}  // namespace celvane
