/*
 * Manages a worksheet's row and column records, which hold a size with its type, a format index
 * and options such as hidden and page break. Records are sparse: lookups go through FindRow and
 * FindCol and fall back to defaults when there is none, while setters go through GetRow and
 * GetCol, which create what is missing. Sizes pass through FromUnits on the way in and ToUnits on
 * the way out. Setters on a record report through ChangedRow or ChangedCol, hiding and showing
 * through ChangedCell; copying a record or setting a default size reports nothing here.
 */
#include <algorithm>
#include <vector>

#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// The format of a record in another workbook: its font and number format are
// found or added there by their attributes and text.
template <typename TRec>
void CopyRecordFormat(const TRec* AFromRecord, TRec* AToRecord, const TsWorksheet* AFromSheet,
                      const TsWorksheet* AToSheet) {
  // A missing record on either side makes this a no-op, so callers can pass lookup results
  // directly.
  if (!AFromRecord || !AToRecord) return;
  // A format index has a meaning only inside its own workbook: index 5 here may be quite another
  // format there. So between two workbooks the format is mapped and added, and the index it gets
  // there is stored. Within one workbook, or when a sheet or workbook is missing, the number is
  // copied as it is.
  if (AFromSheet && AToSheet && AFromSheet->Workbook() && AToSheet->Workbook() &&
      AFromSheet->Workbook() != AToSheet->Workbook())
    AToRecord->FormatIndex = AToSheet->Workbook()->AddCellFormat(
        MapCellFormat(*AFromSheet->Workbook()->GetPointerToCellFormat(AFromRecord->FormatIndex),
                      AFromSheet->Workbook(), AToSheet->Workbook()));
  else
    AToRecord->FormatIndex = AFromRecord->FormatIndex;
}

}  // namespace

// Touches the format index only; size and options of the target stay as they are.
void CopyRowFormat(const TRow* AFromRecord, TRow* AToRecord, const TsWorksheet* AFromSheet,
                   const TsWorksheet* AToSheet) {
  CopyRecordFormat(AFromRecord, AToRecord, AFromSheet, AToSheet);
}

void CopyColFormat(const TCol* AFromRecord, TCol* AToRecord, const TsWorksheet* AFromSheet,
                   const TsWorksheet* AToSheet) {
  CopyRecordFormat(AFromRecord, AToRecord, AFromSheet, AToSheet);
}

// ---------------------------------------------------------------- records

PRow TsWorksheet::GetRow(uint32_t ARow) {
  // Creates the record when there is none, so a mere question should use FindRow, which leaves the
  // sheet unchanged.
  PRow row = FindRow(ARow);
  return row ? row : AddRow(ARow);
}

PCol TsWorksheet::GetCol(uint32_t ACol) {
  PCol col = FindCol(ACol);
  return col ? col : AddCol(ACol);
}

PRow TsWorksheet::AddRow(uint32_t ARow) {
  // The record is added before the caches are updated for its index; adding to FRows directly
  // would skip that update.
  PRow row = FRows->Add(ARow);
  UpdateRowCaches(ARow);
  return row;
}

PCol TsWorksheet::AddCol(uint32_t ACol) {
  PCol col = FCols->Add(ACol);
  UpdateColCaches(ACol);
  return col;
}

// Replaces all four fields, options included. Unlike WriteRowHeight it also changes the height of
// a hidden row, and it may hide or show the row through the options.
void TsWorksheet::WriteRowInfo(uint32_t ARow, const TRow& AData) {
  PRow row = GetRow(ARow);
  row->Height = AData.Height;
  row->RowHeightType = AData.RowHeightType;
  row->FormatIndex = AData.FormatIndex;
  row->Options = AData.Options;
  ChangedRow(ARow);
}

// The place is given by ACol alone; the column index inside AData is not read.
void TsWorksheet::WriteColInfo(uint32_t ACol, const TCol& AData) {
  PCol col = GetCol(ACol);
  col->Width = AData.Width;
  col->ColWidthType = AData.ColWidthType;
  col->FormatIndex = AData.FormatIndex;
  col->Options = AData.Options;
  ChangedCol(ACol);
}

void TsWorksheet::WriteRowFormatIndex(uint32_t ARow, int32_t AFormatIndex) {
  // Checked before GetRow, which would otherwise create a record for the marker that stands for no
  // row.
  if (ARow == NoRowCol) return;
  GetRow(ARow)->FormatIndex = AFormatIndex;
  ChangedRow(ARow);
}

void TsWorksheet::WriteColFormatIndex(uint32_t ACol, int32_t AFormatIndex) {
  if (ACol == NoRowCol) return;
  GetCol(ACol)->FormatIndex = AFormatIndex;
  ChangedCol(ACol);
}

int32_t TsWorksheet::GetRowFormatIndex(uint32_t ARow) const {
  if (ARow == NoRowCol) return 0;
  const TRow* row = FindRow(ARow);
  // Index 0 is the default format, so a row without a record and one with an unchanged format
  // answer alike.
  return row ? row->FormatIndex : 0;
}

int32_t TsWorksheet::GetColFormatIndex(uint32_t ACol) const {
  if (ACol == NoRowCol) return 0;
  const TCol* col = FindCol(ACol);
  return col ? col->FormatIndex : 0;
}

bool TsWorksheet::HasRowFormats() const {
  // Records that exist only for a size, a page break or hiding have index 0 and do not count.
  return std::any_of(FRows->begin(), FRows->end(), [](const TRow* r) { return r->FormatIndex > 0; });
}

bool TsWorksheet::HasColFormats() const {
  return std::any_of(FCols->begin(), FCols->end(), [](const TCol* c) { return c->FormatIndex > 0; });
}

// Tells whether a record holds nothing worth keeping; a missing one counts as default. The height
// itself is not compared, because GetRowHeight ignores it while the type is rhtDefault.
bool TsWorksheet::IsDefaultRow(const TRow* ARowRecord) {
  return !ARowRecord || (ARowRecord->RowHeightType == rhtDefault && ARowRecord->FormatIndex == 0 &&
                         ARowRecord->Options.Empty());
}

bool TsWorksheet::IsDefaultCol(const TCol* AColRecord) {
  return !AColRecord || (AColRecord->ColWidthType == cwtDefault && AColRecord->FormatIndex == 0 &&
                         AColRecord->Options.Empty());
}

TsFont* TsWorksheet::ReadRowFont(const TRow* ARowRecord) const {
  // A missing record is passed on as -1, which keeps it apart from a record with the default
  // format 0.
  return FontOfFormat(ARowRecord ? ARowRecord->FormatIndex : -1);
}

TsFont* TsWorksheet::ReadColFont(const TCol* AColRecord) const {
  return FontOfFormat(AColRecord ? AColRecord->FormatIndex : -1);
}

// Counts the distinct columns that have a cell in this row or a column record, up to the sheet's
// last column. Cells in columns 1 and 3 with column records 3 and 5, and 5 as the last column,
// collect 1, 3, 3, 5 and give 3.
uint32_t TsWorksheet::GetCellCountInRow(uint32_t ARow) {
  const uint32_t last = GetLastColIndex();
  std::vector<uint32_t> cols;
  for (const TCell* cell : FCells->GetRowEnumerator(ARow, 0, last)) cols.push_back(cell->Col);
  for (const TCol* col : *FCols) {
    // Leaving the loop here relies on FCols handing out its records by rising column.
    if (col->Col > last) break;
    cols.push_back(col->Col);
  }
  // std::unique drops only neighbouring duplicates, so the list must be sorted first.
  std::sort(cols.begin(), cols.end());
  return static_cast<uint32_t>(std::unique(cols.begin(), cols.end()) - cols.begin());
}

// ---------------------------------------------------------------- sizes

float TsWorksheet::GetRowHeight(uint32_t ARow, TsSizeUnits AUnits) const {
  double h = FDefaultRowHeight;
  if (ARow != NoRowCol) {
    const TRow* row = FindRow(ARow);
    // A stored height counts only with a type other than rhtDefault. Hiding is not considered: a
    // hidden row still reports its height, and callers that need zero must ask RowHidden.
    if (row && row->RowHeightType != rhtDefault) h = row->Height;
  }
  return static_cast<float>(ToUnits(h, AUnits));
}

float TsWorksheet::GetColWidth(uint32_t ACol, TsSizeUnits AUnits) const {
  double w = FDefaultColWidth;
  if (ACol != NoRowCol) {
    const TCol* col = FindCol(ACol);
    if (col && col->ColWidthType != cwtDefault) w = col->Width;
  }
  return static_cast<float>(ToUnits(w, AUnits));
}

TsRowHeightType TsWorksheet::GetRowHeightType(uint32_t ARow) const {
  const TRow* row = FindRow(ARow);
  return row ? row->RowHeightType : rhtDefault;
}

TsColWidthtype TsWorksheet::GetColWidthType(uint32_t ACol) const {
  const TCol* col = FindCol(ACol);
  return col ? col->ColWidthType : cwtDefault;
}

void TsWorksheet::WriteRowHeight(uint32_t ARow, float AHeight, TsSizeUnits AUnits,
                                 TsRowHeightType AHeightType) {
  if (ARow == NoRowCol) return;
  PRow row = GetRow(ARow);
  // A hidden row keeps its old height and type, which are then back unchanged when ShowRow clears
  // the flag; the new height is dropped, not remembered.
  if (row->Options.Contains(croHidden)) return;
  row->Height = static_cast<float>(FromUnits(AHeight, AUnits));
  row->RowHeightType = AHeightType;
  ChangedRow(ARow);
}

void TsWorksheet::WriteColWidth(uint32_t ACol, float AWidth, TsSizeUnits AUnits, TsColWidthtype AWidthType) {
  if (ACol == NoRowCol) return;
  PCol col = GetCol(ACol);
  // As for rows, the width of a hidden column cannot be changed here.
  if (col->Options.Contains(croHidden)) return;
  col->Width = static_cast<float>(FromUnits(AWidth, AUnits));
  col->ColWidthType = AWidthType;
  ChangedCol(ACol);
}

float TsWorksheet::ReadDefaultRowHeight(TsSizeUnits AUnits) const {
  return static_cast<float>(ToUnits(FDefaultRowHeight, AUnits));
}

float TsWorksheet::ReadDefaultColWidth(TsSizeUnits AUnits) const {
  return static_cast<float>(ToUnits(FDefaultColWidth, AUnits));
}

void TsWorksheet::WriteDefaultRowHeight(float AValue, TsSizeUnits AUnits) {
  // Takes effect through GetRowHeight for rows without a record or with type rhtDefault; no record
  // is touched.
  FDefaultRowHeight = static_cast<float>(FromUnits(AValue, AUnits));
}

void TsWorksheet::WriteDefaultColWidth(float AValue, TsSizeUnits AUnits) {
  FDefaultColWidth = static_cast<float>(FromUnits(AValue, AUnits));
}

float TsWorksheet::CalcAutoRowHeight(uint32_t ARow) const {
  // Stays 0 for a row without cells or fonts, and FontPointsToRowHeight passes that 0 through.
  float points = 0;
  for (const TCell* cell : FCells->GetRowEnumerator(ARow))
    if (const TsFont* font = ReadCellFont(cell)) points = std::max(points, font->Size);
  return FontPointsToRowHeight(points);
}

float TsWorksheet::CalcRowHeight(uint32_t ARow) const {
  const TRow* row = FindRow(ARow);
  // The fonts of a custom row are not scanned, as RowHeightWithAuto ignores the automatic height
  // for such a row.
  return RowHeightWithAuto(ARow, row && row->RowHeightType == rhtCustom ? 0.0f : CalcAutoRowHeight(ARow));
}

float TsWorksheet::FontPointsToRowHeight(float APoints) const {
  // Without a workbook there is no unit to convert to, and the points are returned as they are.
  if (APoints == 0 || !FWorkbook) return APoints;
  return static_cast<float>(FWorkbook->ConvertUnits(APoints, suPoints, FWorkbook->Units()));
}

// AAutoHeight is expected in the workbook's units, the ones the row's own height is read in. With
// an own height of 15, an automatic 10 gives 15 and 22 gives 22; a custom height of 8 stays 8 even
// if the text is taller.
float TsWorksheet::RowHeightWithAuto(uint32_t ARow, float AAutoHeight) const {
  const TRow* row = FindRow(ARow);
  const float height = GetRowHeight(ARow, FWorkbook ? FWorkbook->Units() : suMillimeters);
  if (row && row->RowHeightType == rhtCustom) return height;
  // A row is never drawn lower than its own or the default height: a row of
  // 10 pt text stays 15 pt high in the grid and in every file we write, so
  // drawings placed over it must count it so too.
  return std::max(AAutoHeight, height);
}

// ---------------------------------------------------------------- hidden

bool TsWorksheet::RowHidden(uint32_t ARow) const {
  const TRow* row = FindRow(ARow);
  return row && row->Options.Contains(croHidden);
}

bool TsWorksheet::ColHidden(uint32_t ACol) const {
  const TCol* col = FindCol(ACol);
  return col && col->Options.Contains(croHidden);
}

// Needs a record to hold the flag, so one is created if missing. Height and type stay in it for
// the time the row is shown again. Hiding twice reports only once.
void TsWorksheet::HideRow(uint32_t ARow) {
  PRow row = GetRow(ARow);
  if (row->Options.Contains(croHidden)) return;
  row->Options.Include(croHidden);
  ChangedCell(ARow, 0);
}

void TsWorksheet::HideCol(uint32_t ACol) {
  PCol col = GetCol(ACol);
  if (col->Options.Contains(croHidden)) return;
  col->Options.Include(croHidden);
  ChangedCell(0, ACol);
}

void TsWorksheet::ShowRow(uint32_t ARow) {
  PRow row = FindRow(ARow);
  // No record means the row is visible already, so none is created and nothing is reported.
  if (!row || !row->Options.Contains(croHidden)) return;
  row->Options.Exclude(croHidden);
  ChangedCell(ARow, 0);
}

void TsWorksheet::ShowCol(uint32_t ACol) {
  PCol col = FindCol(ACol);
  // After the flag is cleared the record stays, even if it holds only defaults by then.
  if (!col || !col->Options.Contains(croHidden)) return;
  col->Options.Exclude(croHidden);
  ChangedCell(0, ACol);
}

// ---------------------------------------------------------------- page breaks

void TsWorksheet::AddPageBreakToRow(uint32_t ARow) {
  // The break is stored as an option of the record, which is created for it if necessary; the
  // change is reported even if the break was there before.
  GetRow(ARow)->Options.Include(croPageBreak);
  ChangedRow(ARow);
}

void TsWorksheet::AddPageBreakToCol(uint32_t ACol) {
  GetCol(ACol)->Options.Include(croPageBreak);
  ChangedCol(ACol);
}

bool TsWorksheet::IsPageBreakRow(uint32_t ARow) const {
  const TRow* row = FindRow(ARow);
  return row && row->Options.Contains(croPageBreak);
}

bool TsWorksheet::IsPageBreakCol(uint32_t ACol) const {
  const TCol* col = FindCol(ACol);
  return col && col->Options.Contains(croPageBreak);
}

void TsWorksheet::RemovePageBreakFromRow(uint32_t ARow) {
  PRow row = FindRow(ARow);
  if (!row) return;
  row->Options.Exclude(croPageBreak);
  // A record that existed only for its break is dropped, while one with a format, an own height or
  // another option stays. The record must not be used after RemoveRow, so the report below goes by
  // the index.
  if (row->Options.Empty() && row->FormatIndex == 0 && row->RowHeightType == rhtDefault) RemoveRow(ARow);
  ChangedRow(ARow);
}

void TsWorksheet::RemovePageBreakFromCol(uint32_t ACol) {
  PCol col = FindCol(ACol);
  if (!col) return;
  col->Options.Exclude(croPageBreak);
  // The same test as IsDefaultCol makes, on a record known to exist.
  if (col->Options.Empty() && col->FormatIndex == 0 && col->ColWidthType == cwtDefault) RemoveCol(ACol);
  ChangedCol(ACol);
}

// ---------------------------------------------------------------- copying records

void TsWorksheet::CopyRow(uint32_t AFromRow, uint32_t AToRow, TsWorksheet* AFromSheet) {
  TsWorksheet* source = AFromSheet ? AFromSheet : this;
  const TRow* from = source->FindRow(AFromRow);
  // A source row without a record leaves the target as it is; it does not reset it to the
  // defaults.
  if (!from) return;
  // Copied by value because GetRow may add a record to the very store that holds the source when
  // both rows are in one sheet.
  const TRow copy = *from;
  PRow to = GetRow(AToRow);
  to->Height = copy.Height;
  to->RowHeightType = copy.RowHeightType;
  to->FormatIndex = copy.FormatIndex;
  to->Options = copy.Options;
  // Must come after the plain copy of FormatIndex above: for a sheet of another workbook it
  // replaces that number with the index of the mapped format.
  CopyRowFormat(&copy, to, source, this);
}

void TsWorksheet::CopyCol(uint32_t AFromCol, uint32_t AToCol, TsWorksheet* AFromSheet) {
  TsWorksheet* source = AFromSheet ? AFromSheet : this;
  const TCol* from = source->FindCol(AFromCol);
  if (!from) return;
  // A value copy for the same reason as in CopyRow, since GetCol may add to the source's own
  // store.
  const TCol copy = *from;
  PCol to = GetCol(AToCol);
  to->Width = copy.Width;
  to->ColWidthType = copy.ColWidthType;
  to->FormatIndex = copy.FormatIndex;
  to->Options = copy.Options;
  CopyColFormat(&copy, to, source, this);
}

// ---------------------------------------------------------------- drawn objects

void TsWorksheet::CalcDrawingExtent(double AWidth, double AHeight, uint32_t& ARow, uint32_t& ACol,
                                    uint32_t& ARow2, uint32_t& ACol2, double AOffsetY, double AOffsetX,
                                    double& ARowOffset2, double& AColOffset2, double& AX, double& AY) {
  // The grid does the whole calculation. ARow and ACol are passed by reference like the results,
  // so the caller's start cell may change too. The vertical offset comes before the horizontal
  // one, in the order of row and column.
  GetDrawingGrid().CalcDrawingExtent(AWidth, AHeight, ARow, ACol, ARow2, ACol2, AOffsetY, AOffsetX,
                                     ARowOffset2, AColOffset2, AX, AY);
}

}  // namespace celvane
