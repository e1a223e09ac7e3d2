/*
 * Writes the column, row and table styles and then the tables themselves. The two ListAll methods
 * have to run first: they fill the style lists that WriteColStyles and WriteRowStyles put out, and
 * the tables later find a style's name by searching those lists for a width or height.
 * WriteWorksheet sets the state of one sheet, such as FWorksheet, FDefaultRowStyle and
 * FRowRecordRows, before it calls the column and row writers, which therefore cannot run on their
 * own. Equal neighbours are folded into repeat counts throughout, and in normal mode a single cell
 * enumerator is handed from row to row.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "formats/ods/ods_writer.h"
#include "formats/ods/odsstrings.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Sizes pass through unit conversions, so equal ones may differ in their last digits. The
// tolerance is in the workbook's units.
constexpr double kSizeTolerance = 0.001;

bool SameSize(double A, double B) {
  return std::fabs(A - B) < kSizeTolerance;
}

// A header range of the page layout as first and last index, -1 for none.
void HeaderRange(const TsRowColRange& ARange, int64_t& AFirst, int64_t& ALast) {
  // Signed 64-bit values hold both -1 and any 32-bit index. A range with a first index alone is a
  // single one: first 2 without a last becomes 2 to 2. Without a first index AFirst stays -1,
  // which no row or column equals.
  AFirst = ARange.FirstIndex == UINT32_MAX ? -1 : ARange.FirstIndex;
  ALast = ARange.LastIndex == UINT32_MAX ? -1 : ARange.LastIndex;
  if (AFirst >= 0 && ALast < 0) ALast = AFirst;
}

// The style of the columns of a width and page break, "co1" when none is listed.
std::string_view ColumnStyleName(const std::vector<TColumnStyleData>& AStyles, double AWidth,
                                 bool APageBreak) {
  for (const TColumnStyleData& s : AStyles)
    if (SameSize(s.ColWidth, AWidth) && s.PageBreak == APageBreak) return s.Name;
  return "co1";
}

// Leaves the element open: the caller adds the properties and ends it.
void StartStyle(TXMLTextWriter& AOut, std::string_view AName, std::string_view AFamily) {
  AOut.StartElement("style:style");
  AOut.AttributeRaw("style:name", TsWriterText(AName));
  AOut.AttributeRaw("style:family", TsWriterText(AFamily));
}

// The name of the style of cell format AFormat ("ce" and its number) as an
// attribute, without a string of its own: the rows and columns name it often.
void CellStyleAttribute(TXMLTextWriter& AOut, std::string_view AName, int32_t AFormat) {
  // "ce" and the longest 32-bit number, 11 characters with its sign, take 13 of the 16, so the
  // conversion cannot run out of room and its error code is ignored.
  char text[16] = {'c', 'e'};
  const auto [end, ec] = std::to_chars(text + 2, text + sizeof(text), AFormat);
  (void)ec;
  AOut.AttributeRaw(AName, TsWriterText(std::string_view(text, static_cast<size_t>(end - text))));
}

void WriteTableColumn(TXMLTextWriter& AOut, std::string_view AStyle, int64_t ACount, int32_t AFormat,
                      bool AHidden) {
  AOut.StartElement("table:table-column");
  AOut.AttributeRaw("table:style-name", TsWriterText(AStyle));
  if (ACount > 1) AOut.AttributeInt("table:number-columns-repeated", ACount);
  // A formatted column's format is the default style of its cells.
  if (AFormat > 0)
    CellStyleAttribute(AOut, "table:default-cell-style-name", AFormat);
  else
    AOut.AttributeRaw("table:default-cell-style-name", "Default");
  if (AHidden) AOut.AttributeRaw("table:visibility", "collapse");
  AOut.EndElement();
}

// The start of a table row, closed: its cells follow as text.
void StartTableRow(TXMLTextWriter& AOut, std::string_view AStyle, int64_t ACount, bool AHidden) {
  AOut.StartElement("table:table-row");
  AOut.AttributeRaw("table:style-name", TsWriterText(AStyle));
  if (ACount > 1) AOut.AttributeInt("table:number-rows-repeated", ACount);
  if (AHidden) AOut.AttributeRaw("table:visibility", "collapse");
  AOut.CloseStartTag();
}

// ACount empty cells, of the style of cell format AFormat when it is above 0.
void WriteEmptyCellRun(TXMLTextWriter& AOut, int32_t AFormat, int64_t ACount) {
  // The count is written even when it is 1, so callers make sure that it is above 0. With format 0
  // the cells name no style.
  AOut.StartElement("table:table-cell");
  if (AFormat > 0) CellStyleAttribute(AOut, "table:style-name", AFormat);
  AOut.AttributeInt("table:number-columns-repeated", ACount);
  AOut.EndElement();
}

}  // namespace

// ------------------------------------------------------------ style lists

void TsSpreadOpenDocWriter::ListAllColumnStyles() {
  // The first entry is "co1" with the first sheet's default width, the name that ColumnStyleName
  // falls back on. A workbook without sheets leaves the list empty, and WriteColStyles then
  // supplies a "co1" of its own.
  FColumnStyleList.clear();
  const TsWorksheet* first = FWorkbook->GetFirstWorksheet();
  if (!first) return;
  const TsSizeUnits units = FWorkbook->Units();
  FColumnStyleList.push_back({"co1", first->ReadDefaultColWidth(units), false});
  // Adds a style only if no listed one has the same width and page break. Names follow the
  // position: with one entry in the list, the next is "co2".
  const auto addStyle = [&](double AWidth, bool APageBreak) {
    for (const TColumnStyleData& s : FColumnStyleList)
      if (SameSize(s.ColWidth, AWidth) && s.PageBreak == APageBreak) return;
    FColumnStyleList.push_back({"co" + IntToStr(FColumnStyleList.size() + 1), AWidth, APageBreak});
  };
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    // A sheet whose default width differs from the first sheet's keeps it for
    // the columns without a record.
    addStyle(sheet->ReadDefaultColWidth(units), false);
    for (const TCol* col : sheet->Cols()) {
      if (TsWorksheet::IsDefaultCol(col)) continue;
      const double width = col->ColWidthType == cwtCustom ? col->Width : first->ReadDefaultColWidth(units);
      addStyle(width, col->Options.Contains(croPageBreak));
    }
  }
}

// Works in two passes: first the default height of each sheet, then the rows that have records of
// their own. FDefaultRowStyles gets one entry per sheet, in sheet order, which WriteWorksheet
// relies on when it looks up its sheet's index.
void TsSpreadOpenDocWriter::ListAllRowStyles() {
  FRowStyleList.clear();
  FDefaultRowStyles.clear();
  const TsSizeUnits units = FWorkbook->Units();
  // Rows of a sheet's default height share one style of that height, which a
  // reader takes for the sheet's default.
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    // In points to a thousandth, as the sheet was given it, not as its float keeps it.
    const double points = FWorkbook->GetWorksheetByIndex(i)->ReadDefaultRowHeight(suPoints);
    // Rounding removes the noise of a float: 12.8 kept as 12.8000002 becomes 12.8 again.
    const double height = FWorkbook->ConvertUnits(std::round(points * 1000) / 1000, suPoints, units);
    const auto known = std::find_if(FRowStyleList.begin(), FRowStyleList.end(),
                                    [&](const TRowStyleData& s) { return SameSize(s.RowHeight, height); });
    // When no style fits, the search ends at the list's size, which is just the index that the
    // next push_back fills. It has to be computed before that call, since adding an entry can
    // invalidate the iterator.
    FDefaultRowStyles.push_back(static_cast<int32_t>(known - FRowStyleList.begin()));
    if (known == FRowStyleList.end())
      FRowStyleList.push_back({"ro" + IntToStr(FRowStyleList.size() + 1), height, rhtAuto, false});
  }
  // Keeps the list from being empty, which RowStyleName depends on.
  if (FRowStyleList.empty())
    FRowStyleList.push_back({"ro1", FWorkbook->ConvertUnits(15, suPoints, units), rhtAuto, false});
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    const uint32_t lastRow = sheet->GetLastRowIndex();
    for (const TRow* row : sheet->Rows()) {
      // The records come in row order, so the first one past the last row ends the search.
      if (row->Row > lastRow) break;
      if (TsWorksheet::IsDefaultRow(row)) continue;
      const double height = sheet->GetRowHeight(row->Row, units);
      const bool pageBreak = row->Options.Contains(croPageBreak);
      // Height, height type and page break must all agree. GetRowStyleIndex compares the same
      // three, so a style added here is found again when the row is written.
      const bool known = std::any_of(FRowStyleList.begin(), FRowStyleList.end(), [&](const TRowStyleData& s) {
        return SameSize(s.RowHeight, height) && s.RowHeightType == row->RowHeightType &&
               s.PageBreak == pageBreak;
      });
      if (!known)
        FRowStyleList.push_back(
            {"ro" + IntToStr(FRowStyleList.size() + 1), height, row->RowHeightType, pageBreak});
    }
  }
}

void TsSpreadOpenDocWriter::WriteColStyles() {
  TXMLTextWriter& out = *FOut;
  // Without a list the tables would still name "co1", so it is written with a fixed width.
  if (FColumnStyleList.empty()) {
    StartStyle(out, "co1", "table-column");
    out.StartElement("style:table-column-properties");
    out.AttributeRaw("fo:break-before", "auto");
    out.AttributeRaw("style:column-width", "2.267cm");
    out.EndTightElement();
    out.EndElement();
    return;
  }
  for (const TColumnStyleData& s : FColumnStyleList) {
    // The lists hold workbook units, while Length expects millimetres.
    const double mm = FWorkbook->ConvertUnits(s.ColWidth, FWorkbook->Units(), suMillimeters);
    StartStyle(out, s.Name, "table-column");
    out.StartElement("style:table-column-properties");
    out.AttributeRaw("style:column-width", TsWriterText(Length(mm)));
    out.AttributeRaw("fo:break-before", s.PageBreak ? "page" : "auto");
    out.EndTightElement();
    out.EndElement();
  }
}

void TsSpreadOpenDocWriter::WriteRowStyles() {
  TXMLTextWriter& out = *FOut;
  for (const TRowStyleData& s : FRowStyleList) {
    const double mm = FWorkbook->ConvertUnits(s.RowHeight, FWorkbook->Units(), suMillimeters);
    StartStyle(out, s.Name, "table-row");
    out.StartElement("style:table-row-properties");
    out.AttributeRaw("style:row-height", TsWriterText(Length(mm)));
    // Anything but a custom height lets the reader fit the row to its content.
    out.AttributeBool("style:use-optimal-row-height", s.RowHeightType != rhtCustom);
    out.AttributeRaw("fo:break-before", s.PageBreak ? "page" : "auto");
    out.EndTightElement();
    out.EndElement();
  }
}

// The name "ta" and the sheet's number from 1 is the one WriteWorksheet gives its table. The
// picture frames' styles are added once after the loop.
void TsSpreadOpenDocWriter::WriteTableStyles() {
  TXMLTextWriter& out = *FOut;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    StartStyle(out, "ta" + IntToStr(i + 1), "table");
    out.Attribute("style:master-page-name", "PageStyle_5f_" + sheet->Name());
    out.StartElement("style:table-properties");
    out.AttributeBool("table:display", !sheet->Options().Contains(soHidden));
    if (sheet->BiDiMode() == bdLTR) out.AttributeRaw("style:writing-mode", "lr-tb");
    if (sheet->BiDiMode() == bdRTL) out.AttributeRaw("style:writing-mode", "rl-tb");
    if (sheet->TabColor() != scNotDefined)
      out.AttributeRaw("tableooo:tab-color", TsWriterText(LowerCase(ColorToHTMLColorStr(sheet->TabColor()))));
    out.EndElement();
    out.EndElement();
  }
  WriteFrameStyles();
}

// ------------------------------------------------------------ one table

void TsSpreadOpenDocWriter::WriteWorksheet(int32_t ASheetIndex) {
  TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(ASheetIndex);
  // From here to CollectConditionalFormatCols the state of this sheet replaces that of the sheet
  // before. The column and row writers read it, so it has to be complete before they are called.
  FWorksheet = sheet;
  // Sheets beyond the list fall back on the first row style.
  FDefaultRowStyle =
      static_cast<size_t>(ASheetIndex) < FDefaultRowStyles.size() ? FDefaultRowStyles[ASheetIndex] : 0;
  FHasColFormats = sheet->HasColFormats();
  FHasRowFormats = sheet->HasRowFormats();
  FFormattedCols.clear();
  for (const TCol* col : sheet->Cols())
    if (col->FormatIndex > 0) FFormattedCols.emplace_back(col->Col, col->FormatIndex);
  // WriteEmptyRows makes a binary search in these indexes, so they must stay in rising order, as
  // the row records come.
  FRowRecordRows.clear();
  for (const TRow* row : sheet->Rows()) FRowRecordRows.push_back(row->Row);
  FHasColRecords = sheet->Cols().Count() > 0;
  FLastColRecord = FHasColRecords ? sheet->Cols().Last()->Col : 0;
  CollectConditionalFormatCols(sheet);

  // The attributes have to be out before CloseStartTag. After it the order of the children is
  // fixed by OpenDocument: shapes, then columns, then rows.
  TXMLTextWriter& out = *FOut;
  out.StartElement("table:table");
  out.Attribute("table:name", sheet->Name());
  out.AttributeRaw("table:style-name", TsWriterText("ta" + IntToStr(ASheetIndex + 1)));
  WriteSheetProtection(sheet);
  const std::string ranges = PrintRanges(sheet);
  if (!ranges.empty()) out.Attribute("table:print-ranges", ranges);
  out.CloseStartTag();
  WriteSheetProtectionExt(sheet);
  WriteShapes(sheet);
  WriteColumns();
  if (FWorkbook->Options().Contains(boVirtualMode))
    WriteVirtualCells();
  else
    WriteRowsAndCells();
  WriteConditionalFormats(sheet);
  WriteNamedExpressions(ASheetIndex);
  out.EndElement();
}

// Writes runs of equal columns, cut at the edges of the header block. With columns 0 to 5 alike
// and headers 1 to 2, the runs are column 0, columns 1 and 2 inside the header element, and
// columns 3 to 5; one more run fills up to the column limit.
void TsSpreadOpenDocWriter::WriteColumns() {
  TsWorksheet* sheet = FWorksheet;
  TXMLTextWriter& out = *FOut;
  const TsSizeUnits units = FWorkbook->Units();
  const int64_t last = sheet->GetLastColIndex();
  int64_t h1, h2;
  HeaderRange(sheet->PageLayout().RepeatedCols(), h1, h2);
  struct TColumn {
    double Width;
    bool Hidden;
    bool PageBreak;
    int32_t Format;
  };
  // The formatted columns are passed in column order.
  auto formatted = FFormattedCols.begin();
  // The position in the formatted columns only moves forward, so this may not be asked for an
  // earlier column than before. Asking twice for the same column works, which happens when the
  // column that ended a run starts the next.
  const auto column = [&](int64_t ACol) {
    const auto c = static_cast<uint32_t>(ACol);
    const double width = sheet->GetColWidth(c, units);
    while (formatted != FFormattedCols.end() && formatted->first < c) ++formatted;
    const int32_t format = formatted != FFormattedCols.end() && formatted->first == c ? formatted->second : 0;
    // A width of zero hides a column as much as its own setting does.
    return TColumn{width, sheet->ColHidden(c) || width == 0, sheet->IsPageBreakCol(c), format};
  };
  bool headerOpen = false;
  for (int64_t c = 0; c <= last;) {
    if (c == h1) {
      out.StartElement("table:table-header-columns");
      headerOpen = true;
    }
    const TColumn col = column(c);
    int64_t d = c + 1;
    for (; d <= last; ++d) {
      // Inside the header block a run may not pass h2, and before the block it stops short of h1.
      // After the block nothing limits it.
      if (headerOpen ? d > h2 : (h1 >= 0 && c < h1 && d >= h1)) break;
      const TColumn next = column(d);
      if (next.Width != col.Width || next.Hidden != col.Hidden || next.PageBreak != col.PageBreak ||
          next.Format != col.Format)
        break;
    }
    const int64_t count = d - c;
    WriteTableColumn(out, ColumnStyleName(FColumnStyleList, col.Width, col.PageBreak), count, col.Format,
                     col.Hidden);
    c += count;
    if (headerOpen && c > h2) {
      out.EndElement();
      headerOpen = false;
    }
  }
  // Closes a header block that reaches beyond the last column.
  if (headerOpen) out.EndElement();
  // The columns after the last one are of the sheet's default width: a reader
  // finds it there, as in the files office suites write, and the cells that
  // a formatted row pads its end with have columns.
  const int64_t rest = kODSMaxColCount - std::max<int64_t>(last + 1, 0);
  if (rest <= 0) return;
  WriteTableColumn(out, ColumnStyleName(FColumnStyleList, sheet->ReadDefaultColWidth(units), false), rest, 0,
                   false);
}

// Each turn of the loop writes one row element and moves r on by the rows it stands for, either
// through WriteEmptyRows or through EqualRowsFrom and WriteCellRow. The enumerator has to stand on
// the first cell at or after row r when a turn begins.
void TsSpreadOpenDocWriter::WriteRowsAndCells() {
  TsWorksheet* sheet = FWorksheet;
  TXMLTextWriter& out = *FOut;
  uint32_t firstRow, lastRow, firstCol, lastCol;
  GetSheetDimensions(sheet, firstRow, lastRow, firstCol, lastCol);
  int64_t r1, r2;
  HeaderRange(sheet->PageLayout().RepeatedRows(), r1, r2);
  bool headerOpen = false;
  int64_t r = 0;
  // One walk over the cells in row order instead of a search per row.
  TsCellEnumerator cells = sheet->Cells().GetEnumerator();
  cells.MoveNext();
  while (r <= lastRow) {
    if (r == r1) {
      out.StartElement("table:table-header-rows");
      headerOpen = true;
    }
    const auto row = static_cast<uint32_t>(r);
    const PCell next = cells.GetCurrent();
    if (!next || next->Row != row) {
      r += WriteEmptyRows(row, firstCol, lastCol, lastRow, next ? int64_t{next->Row} : -1);
    } else {
      // A run of equal rows stays inside the header block or outside it.
      int64_t limit = lastRow;
      // With header rows 0 to 1 and rows 0 to 2 alike, the limit is 1: two rows are written inside
      // the header block and row 2 follows on its own. A single repeated row could not be split
      // between the two.
      if (r1 >= 0 && r < r1) limit = std::min<int64_t>(limit, r1 - 1);
      if (r1 >= 0 && r >= r1 && r <= r2) limit = std::min<int64_t>(limit, r2);
      const int64_t rows = EqualRowsFrom(row, limit);
      // Moves the enumerator past all the repeated rows, not just the first, so that the next turn
      // starts at the right cell.
      WriteCellRow(row, lastCol, cells, rows);
      r += rows;
    }
    // The block is closed as soon as the next row lies behind its end.
    if (headerOpen && r2 < r) {
      out.EndElement();
      headerOpen = false;
    }
  }
  // A header block reaching past the data is closed with the last row written.
  if (headerOpen) out.EndElement();
}

// Returns -1 for a row without a record or without a fitting style; RowStyleName then turns that
// into the sheet's default style.
int32_t TsSpreadOpenDocWriter::GetRowStyleIndex(uint32_t ARow) const {
  const TRow* rec = FWorksheet->FindRow(ARow);
  if (!rec) return -1;
  const double height = FWorksheet->GetRowHeight(ARow, FWorkbook->Units());
  const bool pageBreak = rec->Options.Contains(croPageBreak);
  // The page break must match in both cases, so that no break is lost.
  for (size_t i = 0; i < FRowStyleList.size(); ++i) {
    const TRowStyleData& s = FRowStyleList[i];
    if (s.PageBreak != pageBreak) continue;
    // A style of the default height serves rows of the default height alone.
    if (s.RowHeightType == rec->RowHeightType &&
        (s.RowHeightType == rhtDefault || SameSize(s.RowHeight, height)))
      return static_cast<int32_t>(i);
  }
  return -1;
}

const std::string& TsSpreadOpenDocWriter::RowStyleName(int32_t AIndex) const {
  // The index is held within the list, which needs at least one entry; ListAllRowStyles sees to
  // that.
  if (AIndex < 0) AIndex = FDefaultRowStyle;
  const int32_t last = static_cast<int32_t>(FRowStyleList.size()) - 1;
  return FRowStyleList[static_cast<size_t>(std::clamp(AIndex, 0, last))].Name;
}

// ATo is included. An empty range does nothing, which callers rely on when a row has no gap or no
// cells left to pad. The count is taken in 64 bits, since the full range of column numbers would
// overflow 32.
void TsSpreadOpenDocWriter::WriteEmptyCells(uint32_t AFrom, uint32_t ATo, int32_t ARowFormat) {
  if (AFrom > ATo) return;
  WriteEmptyCellRun(*FOut, ARowFormat, int64_t{ATo} - AFrom + 1);
}

// Counts ARow and the rows right below that can share its element, up to ALimit. Each is compared
// with ARow itself, not with its neighbour, and the result is at least 1.
int64_t TsSpreadOpenDocWriter::EqualRowsFrom(uint32_t ARow, int64_t ALimit) {
  const TRow* rec = FWorksheet->FindRow(ARow);
  const int32_t style = GetRowStyleIndex(ARow);
  int64_t count = 1;
  for (; ARow + count <= ALimit; ++count) {
    const auto next = static_cast<uint32_t>(ARow + count);
    const TRow* nextRec = FWorksheet->FindRow(next);
    // Both rows have a record or neither has, which is what allows nextRec to be read below once
    // rec is set.
    if ((rec != nullptr) != (nextRec != nullptr) || GetRowStyleIndex(next) != style) break;
    if (rec && (rec->FormatIndex != nextRec->FormatIndex || rec->Options != nextRec->Options)) break;
    // Cell for cell at the same columns.
    TsCellEnumerator above = FWorksheet->Cells().GetRowEnumerator(ARow);
    TsCellEnumerator below = FWorksheet->Cells().GetRowEnumerator(next);
    bool same = true;
    bool moreAbove = above.MoveNext(), moreBelow = below.MoveNext();
    // An empty row ends the run, as such rows are written by WriteEmptyRows.
    if (!moreBelow) break;
    for (; same && moreAbove && moreBelow; moreAbove = above.MoveNext(), moreBelow = below.MoveNext()) {
      const TCell* a = above.GetCurrent();
      const TCell* b = below.GetCurrent();
      same = a->Col == b->Col && SameCells(*a, *b);
    }
    // Differing cells end the run, and so does one row having cells left when the other has none.
    if (!same || moreAbove != moreBelow) break;
  }
  return count;
}

// Writes ARow with a repeat count of ARows. ACells must stand on the first cell of ARow and is
// left on the first cell behind the repeated rows, or at the end.
void TsSpreadOpenDocWriter::WriteCellRow(uint32_t ARow, uint32_t ALastCol, TsCellEnumerator& ACells,
                                         int64_t ARows) {
  TsWorksheet* sheet = FWorksheet;
  TXMLTextWriter& out = *FOut;
  const int32_t styleIndex = GetRowStyleIndex(ARow);
  const TRow* rec = sheet->FindRow(ARow);
  bool hidden = rec && rec->Options.Contains(croHidden);
  if (rec && styleIndex >= 0) {
    const TRowStyleData& s = FRowStyleList[static_cast<size_t>(styleIndex)];
    // A custom height that rounds to zero hides the row, even if its own option does not.
    if (s.RowHeightType == rhtCustom && std::round(s.RowHeight) == 0) hidden = true;
  }
  const int32_t rowFormat = rec ? rec->FormatIndex : 0;
  StartTableRow(out, RowStyleName(styleIndex), ARows, hidden);

  // The row starts at its first cell or at the first column record, whichever is further left.
  // Columns before that are written without a format; gaps from there on get the row's format.
  uint32_t first = ACells.GetCurrent()->Col;
  if (FHasColRecords) first = std::min(first, sheet->Cols().First()->Col);
  if (first > 0) WriteEmptyCellRun(out, 0, first);
  uint32_t c = first;
  uint32_t last = first;
  for (PCell cell = ACells.GetCurrent(); cell && cell->Row == ARow;
       ACells.MoveNext(), cell = ACells.GetCurrent()) {
    if (cell->Col > c) WriteEmptyCells(c, cell->Col - 1, rowFormat);
    // Merged cells other than the base are written as covered cells and take no part in runs.
    if (TsWorksheet::IsMerged(cell) && !sheet->IsMergeBase(cell)) {
      out.StartElement("table:covered-table-cell");
      out.EndElement();
    } else {
      const uint32_t run = EqualCellsFrom(*cell);
      // Set just for this call, so that the cell's element carries the number of columns it stands
      // for; set back to 1 so that later cells are not repeated.
      FRepeatColumns = run;
      WriteCellToStream(*FSContent, cell);
      FRepeatColumns = 1;
      // The cells the first one stood for.
      for (uint32_t k = 1; k < run; ++k) {
        ACells.MoveNext();
        cell = ACells.GetCurrent();
      }
    }
    c = cell->Col + 1;
    last = cell->Col;
  }
  // The rows this one stood for.
  for (PCell cell = ACells.GetCurrent(); cell && cell->Row < ARow + ARows; cell = ACells.GetCurrent())
    ACells.MoveNext();
  if (FHasColRecords) last = std::max(last, FLastColRecord);
  // The empty cells after the last one are one run, to the last column in a
  // sheet with formatted rows.
  const uint32_t padTo =
      std::max(last, FHasRowFormats ? static_cast<uint32_t>(kODSMaxColCount - 1) : ALastCol);
  if (last != UINT32_MAX) WriteEmptyCells(c, padTo, rowFormat);
  out.EndElement();
}

// Writes one row element for ARow and the like rows after it, and returns how many rows that
// covers. ANextCellRow is the next row with cells, -1 for none. The result is at least 1, so the
// caller's loop moves on.
uint32_t TsSpreadOpenDocWriter::WriteEmptyRows(uint32_t ARow, uint32_t AFirstCol, uint32_t ALastCol,
                                               int64_t ALastRow, int64_t ANextCellRow) {
  TsWorksheet* sheet = FWorksheet;
  TXMLTextWriter& out = *FOut;
  const TsSizeUnits units = FWorkbook->Units();
  const int32_t styleIndex = GetRowStyleIndex(ARow);
  // A row is hidden by its option or by a custom height that rounds to zero, as in WriteCellRow.
  const auto hiddenOf = [&](const TRow* ARec, int32_t AStyle) {
    if (!ARec) return false;
    if (ARec->Options.Contains(croHidden)) return true;
    if (AStyle < 0) return false;
    const TRowStyleData& s = FRowStyleList[static_cast<size_t>(AStyle)];
    return s.RowHeightType == rhtCustom && std::round(s.RowHeight) == 0;
  };
  const TRow* rec = sheet->FindRow(ARow);
  const bool hidden = hiddenOf(rec, styleIndex);
  const bool pageBreak = rec && rec->Options.Contains(croPageBreak);
  const int32_t rowFormat = rec ? rec->FormatIndex : 0;

  int64_t count = 1;
  // A formatted row is not folded with others and goes out alone.
  if (rowFormat > 0) {
    count = 1;
  } else if (ALastRow < 0) {
    // Without a last row the run reaches to the row limit of the format.
    count = int64_t{kODSMaxRowCount} - ARow;
  } else {
    int64_t r1, r2;
    HeaderRange(sheet->PageLayout().RepeatedRows(), r1, r2);
    const bool inHeader = r1 >= 0 && ARow >= r1 && ARow <= r2;
    int64_t limit = ALastRow;
    // A run may not cross the edges of the header rows, because the caller opens and closes their
    // block between two calls.
    if (inHeader) limit = std::min(limit, r2);
    if (r1 > ARow) limit = std::min(limit, r1 - 1);
    // The next row with cells ends the run.
    if (ANextCellRow >= 0) limit = std::min<int64_t>(limit, ANextCellRow - 1);
    const double height = sheet->GetRowHeight(ARow, units);
    int64_t d = ARow + 1;
    while (d <= limit) {
      const TRow* other = sheet->FindRow(static_cast<uint32_t>(d));
      if (!other && !rec) {
        // Rows without record up to the next record are all alike.
        int64_t stop = limit;
        const auto next = std::lower_bound(FRowRecordRows.begin(), FRowRecordRows.end(), d);
        // Jumps over the rows without records instead of asking for each. From row 3, with the
        // next record at row 10 and a limit of 20, d goes from 4 straight to 10, and that row is
        // then compared.
        if (next != FRowRecordRows.end()) stop = std::min<int64_t>(stop, int64_t{*next} - 1);
        d = stop + 1;
        continue;
      }
      // From here at least one of the two rows has a record. The run goes on if visibility, page
      // break and height agree, so a record that changes none of them does not split it.
      if (other && other->FormatIndex > 0) break;
      if (hiddenOf(other, GetRowStyleIndex(static_cast<uint32_t>(d))) != hidden) break;
      if ((other && other->Options.Contains(croPageBreak)) != pageBreak) break;
      if (!SameSize(sheet->GetRowHeight(static_cast<uint32_t>(d), units), height)) break;
      ++d;
    }
    count = d - ARow;
  }

  StartTableRow(out, RowStyleName(styleIndex), count, hidden);
  if (AFirstCol > 0) WriteEmptyCellRun(out, 0, AFirstCol);
  // A formatted row is one run to the last column, which a reader takes for the row's format.
  WriteEmptyCells(AFirstCol, FHasRowFormats ? std::max<uint32_t>(ALastCol, kODSMaxColCount - 1) : ALastCol,
                  rowFormat);
  out.EndElement();
  return static_cast<uint32_t>(count);
}

// Takes the cells from the sheet's callback instead of its cell list. Rows are written one by one
// without folding; only empty cells are gathered into runs.
void TsSpreadOpenDocWriter::WriteVirtualCells() {
  TsWorksheet* sheet = FWorksheet;
  TXMLTextWriter& out = *FOut;
  // Without rows, columns or a callback there is nothing to ask for, and the table gets no rows.
  if (sheet->VirtualRowCount() == 0 || sheet->VirtualColCount() == 0 || !sheet->OnWriteCellData) return;
  const TsSizeUnits units = FWorkbook->Units();
  for (uint32_t r = 0; r < sheet->VirtualRowCount(); ++r) {
    std::string_view style = RowStyleName(-1);
    if (sheet->FindRow(r)) {
      const double height = sheet->GetRowHeight(r, units);
      const auto it = std::find_if(FRowStyleList.begin(), FRowStyleList.end(),
                                   [&](const TRowStyleData& s) { return SameSize(s.RowHeight, height); });
      // The styles are searched by height alone. A row record whose height is in no style stops
      // the writing with an exception.
      if (it == FRowStyleList.end()) throw ERoDadovediradWriter(rsRowStyleNotFound);
      style = it->Name;
    }
    StartTableRow(out, style, 1, false);
    const auto fetch = [&](uint32_t ACol, TCell& ACell) {
      bool hasStyle = false;
      return FetchVirtualCell(sheet, r, ACol, ACell, hasStyle);
    };
    // Each column is asked once: the value that ends a run of empty ones is kept for the next step.
    TCell cell;
    TVariant value;
    bool fetched = false;
    // For the values null, null, 5 the first step reads column 1 and then column 2, writes a run
    // of two empty cells and keeps the 5. The next step starts at column 2 and uses it without a
    // second call.
    for (uint32_t c = 0; c < sheet->VirtualColCount();) {
      if (!fetched) value = fetch(c, cell);
      fetched = false;
      if (value.IsNull()) {
        uint32_t run = 1;
        for (; c + run < sheet->VirtualColCount(); ++run) {
          value = fetch(c + run, cell);
          if (!value.IsNull()) {
            fetched = true;
            break;
          }
        }
        // A lone empty cell is written without a repeat count.
        if (run > 1) {
          WriteEmptyCellRun(out, 0, run);
        } else {
          out.StartElement("table:table-cell");
          out.EndElement();
        }
        c += run;
        continue;
      }
      // The last fetch was for column c, whether made in this step or kept from the one before, so
      // the cell holds that column's content.
      WriteCellToStream(*FSContent, &cell);
      ++c;
    }
    out.EndElement();
  }
}

}  // namespace celvane
