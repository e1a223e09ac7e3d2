/*
 * Reads the columns and rows of an OpenDocument table into a worksheet, expanding repeat counts on
 * the way. BeginColumns and BeginRows reset the state, then the elements are read in document
 * order, with FColumnCounter and FRowCounter holding the next free position. ReadRow stores a
 * row's cells, repeats them across, then repeats the finished row down; both kinds of repetition
 * draw on one budget, FRepeatedCellBudget. Widths and heights are collected first and written by
 * ApplyColWidths and EndRows, because the sheet's default depends on which size is most frequent.
 * Both also look at the last occupied column or row, so they need the cells in place.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "formats/ods/ods_reader_cellattrs.h"

namespace celvane {

namespace {

// Bounds the descent into nested groups, so that the nesting in a document does not decide how
// deep the walk goes.
constexpr size_t kMaxGroupDepth = 64;

// Takes the row limit and the sheet name; ReadRow reports it once, guarded by FDroppedCellsLogged.
constexpr std::string_view rsRowsDropped =
    "Rows beyond row %d of sheet \"%s\" exceed the OpenDocument limits and have been dropped.";
// Takes the sheet name and a row number counted from 1, which is why the callers add 1 to their
// zero-based row.
constexpr std::string_view rsRepeatedDropped =
    "Sheet \"%s\" repeats more cells than can be kept; the repetitions from row %d on have been dropped.";

// The children of a table with its row or column groups flattened: groups
// and plain wrappers are descended into (to a bounded depth), the elements
// named AItem and AHeader are visited in document order.
template <typename F>
void VisitGrouped(TDOMNode ANode, const char* AItem, const char* AHeader, const char* AGroup,
                  const char* AWrapper, F AVisit) {
  WalkDescendants(
      ANode, kMaxGroupDepth,
      [&](TDOMNode AChild) { return IsNamed(AChild, AGroup) || IsNamed(AChild, AWrapper); },
      [&](TDOMNode AChild) {
        if (IsNamed(AChild, AItem) || IsNamed(AChild, AHeader)) AVisit(AChild);
      });
}

}  // namespace

// ------------------------------------------------------------ columns

int32_t TsSpreadOpenDocReader::FindColumnByCol(int32_t ACol) const {
  // Gives the index into FColumnList, or -1 for a column without a record. The size check also
  // covers a call made while the table is still empty.
  if (ACol < 0 || static_cast<size_t>(ACol) >= FColumnRecordOf.size()) return -1;
  return FColumnRecordOf[static_cast<size_t>(ACol)];
}

// Has to run before the first ReadColumnElement of a table: ReadColumn writes to FColumnRecordOf
// by index and relies on it having kODSMaxColCount entries.
void TsSpreadOpenDocReader::BeginColumns() {
  FColumnList.clear();
  FColumnRecordOf.assign(kODSMaxColCount, -1);
  FColumnCounter = 0;
}

// Reads one child of the table that describes columns; elements of other names are ignored. Single
// columns and header blocks go straight to the visitor, since VisitGrouped looks at what lies
// below the node it is given and not at the node itself.
void TsSpreadOpenDocReader::ReadColumnElement(TDOMNode AElement) {
  const auto visit = [&](TDOMNode ANode) {
    if (IsNamed(ANode, "table:table-column")) {
      ReadColumn(ANode, FColumnCounter);
      return;
    }
    // The start is set by the first header block, the end is moved by each later one. Header
    // blocks on columns 0 to 1 and on column 4 therefore give the single span 0 to 4.
    if (FRepeatedCols[0] == -1) FRepeatedCols[0] = FColumnCounter;
    for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling())
      if (IsNamed(child, "table:table-column")) ReadColumn(child, FColumnCounter);
    FRepeatedCols[1] = FColumnCounter - 1;
  };
  if (IsNamed(AElement, "table:table-column") || IsNamed(AElement, "table:table-header-columns"))
    visit(AElement);
  else if (IsNamed(AElement, "table:table-column-group") || IsNamed(AElement, "table:table-columns"))
    VisitGrouped(AElement, "table:table-column", "table:table-header-columns", "table:table-column-group",
                 "table:table-columns", visit);
}

// Makes one record per column that the element stands for. ACol is advanced before the early
// return, so columns of an unknown style still take up their place and the ones after them keep
// the right position.
void TsSpreadOpenDocReader::ReadColumn(TDOMNode AColumnNode, int64_t& ACol) {
  const int64_t repeat = ReadRepeatCount(AColumnNode.attribute("table:number-columns-repeated"));
  const int64_t first = ACol;
  // Stopping one past the limit keeps the counter small whatever the repeat count, while still
  // marking the position as outside the sheet.
  ACol = std::min<int64_t>(ACol + repeat, kODSMaxColCount + int64_t{1});
  const int32_t styleIndex = FindColStyleByName(GetAttrValue(AColumnNode, "table:style-name"));
  if (styleIndex < 0 || first >= kODSMaxColCount) return;
  TColumnData data;
  data.ColStyleIndex = styleIndex;
  data.Hidden = GetAttrValue(AColumnNode, "table:visibility") == "collapse";
  data.PageBreak = FColumnStyles[static_cast<size_t>(styleIndex)].PageBreak;
  if (const pugi::xml_attribute cellStyle = AColumnNode.attribute("table:default-cell-style-name"))
    data.DefaultCellStyleIndex = CellStyleIndexOfName(cellStyle.value());
  // Every styled column gets a record, so that its width is kept.
  const int64_t last = std::min<int64_t>(first + repeat, kODSMaxColCount);
  // A repeat of 3 from column 2 adds records for columns 2, 3 and 4. The list size before the push
  // is the index of the new record. Columns arrive in ascending order, so FColumnList stays sorted
  // by Col without duplicates, which ApplyColWidths depends on.
  for (int64_t c = first; c < last; ++c) {
    data.Col = static_cast<int32_t>(c);
    FColumnRecordOf[static_cast<size_t>(c)] = static_cast<int32_t>(FColumnList.size());
    FColumnList.push_back(data);
  }
}

// Works in three steps: count the columns of each width, choose the default width, then write the
// columns that differ from it together with their hidden state, page breaks and formats.
void TsSpreadOpenDocReader::ApplyColWidths() {
  const TsSizeUnits units = FWorkbook->Units();
  // The width that most columns take is the sheet's default (the columns after
  // the used ones are written in it), unless columns the table does not
  // describe (after its last one, or of a style it lacks) hold cells or lie
  // between: they keep the default they have.
  std::map<double, int64_t> colsOfWidth;
  // Hidden columns and widths of zero or less have no vote on the default.
  for (const TColumnData& col : FColumnList) {
    const double width = FColumnStyles[static_cast<size_t>(col.ColStyleIndex)].ColWidth;
    if (width > 0 && !col.Hidden) ++colsOfWidth[width];
  }
  double common = 0;
  int64_t commonCols = 0;
  // The map runs from narrow to wide and the comparison is strict, so on a tie the narrower width
  // wins: three columns of 20 and three of 25 give 20.
  for (const auto& [width, cols] : colsOfWidth)
    if (cols > commonCols) {
      common = width;
      commonCols = cols;
    }
  // In a sorted list without duplicates, the size equals the last column plus one exactly when
  // there is no gap. Records for columns 0, 1 and 3 have size 3 against 4, so column 2 is
  // undescribed.
  const bool undescribed = FColumnList.empty() ||
                           FColumnList.size() != static_cast<size_t>(FColumnList.back().Col) + 1 ||
                           int64_t{FWorksheet->GetLastOccupiedColIndex()} > int64_t{FColumnList.back().Col};
  // One column alone does not set the default. With undescribed columns present the write happens
  // only if the width matches the present default to within 0.001, so those columns do not change
  // size.
  if (commonCols >= 2 &&
      (!undescribed || std::fabs(common - FWorksheet->ReadDefaultColWidth(units)) <= 0.001))
    FWorksheet->WriteDefaultColWidth(static_cast<float>(common), units);
  // Read again because the default may just have been replaced; the columns have to be compared
  // with the one now in force.
  const double defaultWidth = FWorksheet->ReadDefaultColWidth(units);
  for (const TColumnData& col : FColumnList) {
    const double width = FColumnStyles[static_cast<size_t>(col.ColStyleIndex)].ColWidth;
    const auto c = static_cast<uint32_t>(col.Col);
    // A width of zero had no vote above but is still written here; a negative one is skipped.
    // Hidden columns get their width too.
    if (width >= 0 && std::fabs(width - defaultWidth) >= 0.001)
      FWorksheet->WriteColWidth(c, static_cast<float>(width), units, cwtCustom);
    if (col.Hidden) FWorksheet->HideCol(c);
    if (col.PageBreak) FWorksheet->AddPageBreakToCol(c);
    // The default style of a column other than the document's own is its format.
    if (col.DefaultCellStyleIndex >= 0 &&
        FCellFormatList->GetItem(col.DefaultCellStyleIndex)->Name != "Default") {
      // Format 0 is not written to the column.
      const int32_t format = FormatIndexOfStyle(col.DefaultCellStyleIndex);
      if (format > 0) FWorksheet->WriteColFormatIndex(c, format);
    }
  }
}

// ------------------------------------------------------------ rows

PCell TsSpreadOpenDocReader::CopyRepeatedCell(const TCell& AFrom, uint32_t ARow, uint32_t ACol) {
  // A formula is copied when it has been parsed, after the whole part.
  if (PendingFormulaAt(AFrom.Row, AFrom.Col)) {
    // Stores positions and not pointers, so the entry does not depend on where the cells are kept.
    // The target joins the pending cells as well, because it can become a source itself: a formula
    // in A1 repeated to B1 is queued first, and repeating the row down then queues B1 to B2 after
    // it.
    FPendingCopies.push_back({FWorksheet, AFrom.Row, AFrom.Col, ARow, ACol});
    FPendingFormulaCells.insert(RowColKey(ARow, ACol));
  }
  // Cells with parts in the sheet's other stores are copied with those parts.
  if (AFrom.Flags.Contains(cfHasComment) || AFrom.Flags.Contains(cfHyperlink) ||
      AFrom.Flags.Contains(cfMerged))
    return FWorksheet->CopyCellAt(AFrom.Row, AFrom.Col, ARow, ACol);
  // The remaining cells are built field by field from content type, format and the one value that
  // belongs to the type.
  const PCell to = FWorksheet->GetCell(ARow, ACol);
  to->ContentType = AFrom.ContentType;
  to->FormatIndex = AFrom.FormatIndex;
  switch (AFrom.ContentType) {
    case cctNumber:
      to->SetNumber(AFrom.NumberValue);
      break;
    case cctDateTime:
      to->SetDateTime(AFrom.DateTimeValue);
      break;
    case cctBool:
      to->SetBool(AFrom.BoolValue);
      break;
    case cctError:
      to->SetError(AFrom.ErrorValue);
      break;
    // Text shorter than a TsCellText object is not turned into a shared one. AFrom is const, so
    // FindCell supplies the writable pointer, and the comparison makes sure that it is the same
    // cell.
    case cctUTF8String:
      // The copies share one text: the first copy makes the source's text a shared one.
      if (!AFrom.Text().IsShared() && AFrom.Text().size() >= sizeof(TsCellText))
        if (const PCell from = FWorksheet->FindCell(AFrom.Row, AFrom.Col); from == &AFrom)
          from->SetText(TsCellText::Shared(AFrom.Text().View()));
      to->SetText(AFrom.Text());
      // The rich text runs are kept by the cell store and not in the cell, so setting the text
      // does not bring them along.
      FWorksheet->Cells().SetRichTextParams(*to, FWorksheet->Cells().RichTextParams(&AFrom));
      break;
    // An empty cell ends up with its format alone.
    default:
      break;
  }
  return to;
}

// Tells rows with content from rows that merely carry styles. ReadRow uses it so that empty styled
// rows past the end of the sheet cause no message. Covered cells do not count.
bool TsSpreadOpenDocReader::CellsHaveValue(const std::vector<TCellAttrs>& ACells) {
  return std::any_of(ACells.begin(), ACells.end(), [](const TCellAttrs& ACell) {
    return !ACell.Covered && (ACell.Value || ACell.ValueType || ACell.HasFormula);
  });
}

// Prepares for the rows of one table. FFirstRow lets the first body row set up FColumnFormats in
// NoteBodyRowFormats.
void TsSpreadOpenDocReader::BeginRows() {
  FRowHeights.clear();
  FRowCounter = 0;
  FFirstRow = true;
  FHeaderRowsSeen = false;
  FColumnFormats.clear();
}

// Extends the last run when the new rows follow it directly with the same height and type: rows 0
// to 4 and then row 5 become one run 0 to 5. ReadRow delivers rows in ascending order, so the runs
// stay sorted and do not overlap, as the binary searches in ApplyRowHeights require.
void TsSpreadOpenDocReader::AddRowHeights(int64_t AFirst, int64_t ALast, double AHeight,
                                          TsRowHeightType AType) {
  if (!FRowHeights.empty()) {
    TRowHeightRun& last = FRowHeights.back();
    if (last.Last + 1 == AFirst && last.Height == AHeight && last.Type == AType) {
      last.Last = ALast;
      return;
    }
  }
  FRowHeights.push_back({AFirst, ALast, AHeight, AType});
}

// Chooses the sheet's default height from the collected runs and gives records to rows that differ
// from it. The runs are cleared on the way out.
void TsSpreadOpenDocReader::ApplyRowHeights() {
  if (FRowHeights.empty()) return;
  const TsSizeUnits units = FWorkbook->Units();
  const auto setRecord = [&](TRow* ARow, const TRowHeightRun& ARun) {
    ARow->Height = static_cast<float>(ARun.Height);
    ARow->RowHeightType = ARun.Type;
  };
  const TRowHeightRun& first = FRowHeights.front();
  const bool uniform = std::all_of(FRowHeights.begin(), FRowHeights.end(), [&](const TRowHeightRun& ARun) {
    return ARun.Height == first.Height && ARun.Type == first.Type;
  });
  int64_t covered = 0;
  for (const TRowHeightRun& run : FRowHeights) covered += run.Last - run.First + 1;
  // Rows with cells below the last run and the last record have nothing that states their height,
  // so a changed default would resize them. In that case a new default is accepted only if it
  // equals the present one to within 0.001.
  const TRow* lastRecord = FWorksheet->Rows().Last();
  const int64_t lastRecordRow = std::max<int64_t>(FRowHeights.back().Last, lastRecord ? lastRecord->Row : 0);
  const bool lastRowsHaveCells = int64_t{FWorksheet->GetLastOccupiedRowIndex()} > lastRecordRow;
  // One height for every row that has one: the sheet's default height, as
  // unifying the rows would make it, without a record per row first.
  if (uniform && covered >= 2 &&
      (!lastRowsHaveCells || std::fabs(first.Height - FWorksheet->ReadDefaultRowHeight(units)) <= 0.001)) {
    FWorksheet->WriteDefaultRowHeight(static_cast<float>(first.Height), units);
    for (TRow* row : FWorksheet->Rows()) {
      // Finds the first run that starts after the row; the run before it is the only one that can
      // contain the row. With runs 0 to 4 and 10 to 12, row 11 falls in the second, while for row
      // 7 the candidate ends at 4 and the record is left alone.
      const auto run =
          std::upper_bound(FRowHeights.begin(), FRowHeights.end(), int64_t{row->Row},
                           [](int64_t ARow, const TRowHeightRun& ARun) { return ARow < ARun.First; });
      if (run != FRowHeights.begin() && row->Row <= std::prev(run)->Last) setRecord(row, *std::prev(run));
    }
    FRowHeights.clear();
    return;
  }
  // Otherwise the height that most rows take by themselves is the default,
  // and only the other rows get records of their own.
  std::map<double, int64_t> rowsOfHeight;
  // Rows of a custom height do not vote, and a run counts with its number of rows.
  for (const TRowHeightRun& run : FRowHeights)
    if (run.Type != rhtCustom) rowsOfHeight[run.Height] += run.Last - run.First + 1;
  double common = 0;
  int64_t commonRows = 0;
  // As with the widths, the smaller height wins a tie.
  for (const auto& [height, rows] : rowsOfHeight)
    if (rows > commonRows) {
      common = height;
      commonRows = rows;
    }
  const bool hasDefault =
      commonRows >= 2 &&
      (!lastRowsHaveCells || std::fabs(common - FWorksheet->ReadDefaultRowHeight(units)) <= 0.001);
  if (hasDefault) FWorksheet->WriteDefaultRowHeight(static_cast<float>(common), units);
  // Exact comparison is enough here, since the common height is itself taken from one of the runs.
  const auto isDefault = [&](const TRowHeightRun& ARun) {
    return hasDefault && ARun.Type != rhtCustom && ARun.Height == common;
  };
  // Rows of the default height that have records for other reasons take it too.
  for (TRow* row : FWorksheet->Rows()) {
    const auto run =
        std::upper_bound(FRowHeights.begin(), FRowHeights.end(), int64_t{row->Row},
                         [](int64_t ARow, const TRowHeightRun& ARun) { return ARow < ARun.First; });
    if (run != FRowHeights.begin() && row->Row <= std::prev(run)->Last && isDefault(*std::prev(run)))
      setRecord(row, *std::prev(run));
  }
  // Without a default this covers all the runs, with a record for each of their rows.
  for (const TRowHeightRun& run : FRowHeights)
    if (!isDefault(run))
      for (int64_t r = run.First; r <= run.Last; ++r)
        setRecord(FWorksheet->GetRow(static_cast<uint32_t>(r)), run);
  FRowHeights.clear();
}

// A column's format is written only if the rows came within the last ten of the sheet and there
// were no header rows; a shorter table says nothing about the rest of the column. Entries of 0 and
// -1 are passed over.
void TsSpreadOpenDocReader::EndRows() {
  ApplyRowHeights();
  if (!FHeaderRowsSeen && FRowCounter > kODSMaxRowCount - 10)
    for (size_t c = 0; c < FColumnFormats.size(); ++c)
      if (FColumnFormats[c] > 0) FWorksheet->WriteColFormatIndex(static_cast<uint32_t>(c), FColumnFormats[c]);
}

// Handles one row element, which may stand for many rows. The first of them is filled completely,
// then RepeatRowDown copies it. FRowCounter moves on by the whole repeat count on both ways out,
// so the next element starts at the right row.
void TsSpreadOpenDocReader::ReadRow(const TRowAttrs& ARow, const std::vector<TCellAttrs>& ACells,
                                    bool AIsBodyRow) {
  const TsSizeUnits units = FWorkbook->Units();
  const int32_t rowStyle = FindRowStyleByName(ARow.StyleName);
  double height = FWorksheet->ReadDefaultRowHeight(units);
  TsRowHeightType heightType = rhtDefault;
  bool pageBreak = false;
  if (rowStyle >= 0) {
    const TRowStyleData& s = FRowStyles[static_cast<size_t>(rowStyle)];
    height = s.RowHeight;
    heightType = s.RowHeightType;
    pageBreak = s.PageBreak;
  }
  const int64_t rows = ARow.RowsRepeated;
  const int64_t firstRow = FRowCounter;
  const bool inSheet = firstRow < kODSMaxRowCount;
  // Past the last row nothing is stored, but the counter still moves, held at one past the limit.
  if (!inSheet) {
    if (!FDroppedCellsLogged && CellsHaveValue(ACells)) {
      FWorkbook->AddErrorMsgFmt(rsRowsDropped, kODSMaxRowCount, FWorksheet->Name());
      FDroppedCellsLogged = true;
    }
    FRowCounter = std::min<int64_t>(FRowCounter + rows, kODSMaxRowCount + int64_t{1});
    FFirstRow = false;
    return;
  }
  const auto row = static_cast<uint32_t>(firstRow);
  // A repeated row gets the page break at its first row, not at the repetitions.
  if (pageBreak) FWorksheet->AddPageBreakToRow(row);

  int64_t col = 0;
  // Holds the style of the row's first uncovered cell. A later cell of another style ends
  // sameStyle, unless its style is named Default. The last style seen is handed to
  // NoteBodyRowFormats for columns without a cell.
  int32_t commonStyle = -1;
  bool sameStyle = true;
  int32_t lastStyle = 0;
  for (const TCellAttrs& attrs : ACells) {
    int64_t repeat = attrs.ColsRepeated;
    // Covered cells store nothing here and merely move the column on.
    if (!attrs.Covered) {
      const int32_t styleIndex = FindCellStyleIndex(attrs.StyleName, col);
      lastStyle = styleIndex;
      if (!FStyleMaps.empty()) {
        // Without a style of its own each cell of a run takes that of its column.
        if (*attrs.StyleName || repeat <= 1)
          NoteStyleMapCells(styleIndex, firstRow, rows, col, repeat);
        else
          for (int64_t c = col; c < std::min<int64_t>(col + repeat, kODSMaxColCount); ++c)
            NoteStyleMapCells(FindCellStyleIndex(attrs.StyleName, c), firstRow, rows, c, 1);
      }
      // A column past the end is passed as kODSMaxColCount, one above the last valid index.
      // Narrowing the raw position to 32 bits could wrap it onto a valid column.
      ReadCell(attrs, row, static_cast<uint32_t>(std::min<int64_t>(col, kODSMaxColCount)), styleIndex);
      if (commonStyle == -1 && sameStyle)
        commonStyle = styleIndex;
      else if (styleIndex != commonStyle && std::strcmp(attrs.StyleName, "Default") != 0)
        sameStyle = false;
      // A run of one style to the end of the row is the row's format.
      if (AIsBodyRow && sameStyle && repeat + col >= kODSMaxColCount - 10 &&
          firstRow < kODSMaxRowCount - 10) {
        // Prefers the format of a cell found in the row over the one derived from the style. A run
        // from column 3 repeated kODSMaxColCount - 3 times ends exactly at the limit and so counts
        // as reaching the end.
        const PCell next = FWorksheet->FindNextCellInRow(row, 0);
        const int32_t format = next ? next->FormatIndex : FormatIndexOfStyle(styleIndex);
        if (format > 0) FWorksheet->GetRow(row)->FormatIndex = format;
      }
      RepeatCellAcross(attrs, row, col, repeat, firstRow);
    }
    // The cap lies far beyond any sheet and keeps the sum from growing without bound over many
    // large repeats.
    col = std::min<int64_t>(col + repeat, int64_t{1} << 40);
  }

  const bool hidden = ARow.Hidden;
  // Exclusive end: three rows from row 4 give 7, so rows 4 to 6 are meant.
  const int64_t lastRow = std::min<int64_t>(firstRow + rows, kODSMaxRowCount);
  if (hidden)
    for (int64_t r = firstRow; r < lastRow; ++r) FWorksheet->HideRow(static_cast<uint32_t>(r));
  // A run that reaches the last ten rows is left out, since its many rows could outvote the used
  // ones when ApplyRowHeights picks the default.
  if (rowStyle >= 0 && firstRow + rows < kODSMaxRowCount - 10)
    AddRowHeights(firstRow, lastRow - 1, height, heightType);

  // Needs the row complete, because it copies the cells stored in the sheet and not the
  // attributes.
  RepeatRowDown(row, firstRow, rows, lastRow);

  if (AIsBodyRow) NoteBodyRowFormats(row, col, lastStyle);
  FRowCounter = std::min<int64_t>(firstRow + rows, kODSMaxRowCount + int64_t{1});
  FFirstRow = false;
}

// Copies the cell that ReadCell stored at ACol to the columns after it. If no cell was stored, or
// in virtual mode, there is nothing to copy.
void TsSpreadOpenDocReader::RepeatCellAcross(const TCellAttrs& AAttrs, uint32_t ARow, int64_t ACol,
                                             int64_t ARepeat, int64_t AFirstRow) {
  if (ARepeat < 2 || ACol >= kODSMaxColCount || FIsVirtualMode) return;
  const PCell cell = FWorksheet->FindCell(ARow, static_cast<uint32_t>(ACol));
  if (!cell) return;
  // Values repeat to the end of the sheet; a styled empty run only
  // while it does not reach the last columns, where it is the row's format.
  const bool holdsValue = cell->ContentType != cctEmpty || cell->Flags.Contains(cfHasFormula);
  if (!holdsValue && ARepeat + ACol >= kODSMaxColCount - 10) return;
  const int64_t last = std::min<int64_t>(ACol + ARepeat, kODSMaxColCount);
  for (int64_t c = ACol + 1; c < last; ++c) {
    // Charged before the copy: a budget of 2 allows two copies and the third attempt stops the
    // loop.
    if (--FRepeatedCellBudget < 0) {
      if (!FRepeatBudgetLogged)
        FWorkbook->AddErrorMsgFmt(rsRepeatedDropped, FWorksheet->Name(), AFirstRow + 1);
      FRepeatBudgetLogged = true;
      break;
    }
    const PCell copy = CopyRepeatedCell(*cell, ARow, static_cast<uint32_t>(c));
    // Looked up per column, because without a style name of its own a repeated cell takes the
    // style of the column it lands in.
    ApplyStyleToCell(copy, FindCellStyleIndex(AAttrs.StyleName, c));
  }
}

// A repeated row repeats its cells and its format, within the sheet and the
// budget. A format alone, which counts as a cell, repeats while it does not
// reach the last rows.
void TsSpreadOpenDocReader::RepeatRowDown(uint32_t ARow, int64_t AFirstRow, int64_t ARows, int64_t ALastRow) {
  const TRow* record = FWorksheet->FindRow(ARow);
  const int32_t rowFormat = record ? record->FormatIndex : 0;
  const bool hasCells = !FWorksheet->IsEmptyRow(ARow);
  if (ARows > 1 && !FIsVirtualMode &&
      (hasCells || (rowFormat > 0 && AFirstRow + ARows < kODSMaxRowCount - 10))) {
    // The columns are listed before copying starts, since the copies add cells to the store being
    // enumerated. For the same reason the source is looked up again for each copy.
    std::vector<uint32_t> cols;
    for (PCell cell : FWorksheet->Cells().GetRowEnumerator(ARow)) cols.push_back(cell->Col);
    for (int64_t r = AFirstRow + 1; r < ALastRow; ++r) {
      // A repetition costs as many units as it has cells, but at least 1. Three cells in a row
      // that stands for 100 rows cost 99 times 3, or 297. A row that the budget does not cover in
      // full is not begun.
      FRepeatedCellBudget -= std::max<int64_t>(static_cast<int64_t>(cols.size()), 1);
      if (FRepeatedCellBudget < 0) {
        if (!FRepeatBudgetLogged) FWorkbook->AddErrorMsgFmt(rsRepeatedDropped, FWorksheet->Name(), r + 1);
        FRepeatBudgetLogged = true;
        break;
      }
      for (const uint32_t c : cols)
        if (const PCell source = FWorksheet->FindCell(ARow, c))
          CopyRepeatedCell(*source, static_cast<uint32_t>(r), c);
      if (rowFormat > 0) FWorksheet->GetRow(static_cast<uint32_t>(r))->FormatIndex = rowFormat;
    }
  }
}

// Tracks which format a column keeps through the body rows, for EndRows to write. The first row
// fills the entries; a later cell of another format sets its entry to -1, which is final. Formats
// 3, 3 and 5 thus end as -1. If the first row was no body row, the list stays empty.
void TsSpreadOpenDocReader::NoteBodyRowFormats(uint32_t ARow, int64_t ACols, int32_t ALastStyle) {
  if (FFirstRow) {
    // The column count can be far above the limit, so it is clamped before it sizes the vector.
    FColumnFormats.assign(static_cast<size_t>(std::clamp<int64_t>(ACols, 0, kODSMaxColCount)), -1);
    const int32_t fallback = FormatIndexOfStyle(ALastStyle);
    for (size_t c = 0; c < FColumnFormats.size(); ++c) {
      const PCell cell = FWorksheet->FindCell(ARow, static_cast<uint32_t>(c));
      FColumnFormats[c] = cell ? cell->FormatIndex : fallback;
    }
  } else {
    for (PCell cell : FWorksheet->Cells().GetRowEnumerator(ARow)) {
      // Stopping at the first column outside the list relies on the cells of a row coming in
      // column order.
      if (cell->Col >= FColumnFormats.size()) break;
      int32_t& entry = FColumnFormats[cell->Col];
      if (entry >= 0 && entry != cell->FormatIndex) entry = -1;
    }
  }
}

}  // namespace celvane
