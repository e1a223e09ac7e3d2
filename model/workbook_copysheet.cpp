// A copy of a worksheet, from this workbook or another, added under its name.
#include "model/worksheet_bulk.h"

namespace celvane {

// Returns null for a null source. Otherwise it returns the new sheet, with cells, columns and rows
// at the same positions as in the source.
TsWorksheet* TsWorkbook::CopyWorksheetFrom(TsWorksheet* ASheet, bool AReplaceDupName) {
  if (!ASheet) return nullptr;
  TsWorksheet* sheet = AddWorksheet(ASheet->Name(), AReplaceDupName);
  uint32_t lastRow = 0, lastCol = 0;
  {
    TsBulkChange bulk(this);
    const TsWorkbook* source = ASheet->Workbook();
    if (source && source != this) {
      // This replaces the default font of the whole receiving workbook, not just of the new sheet,
      // and comes before sizes and cells are copied.
      if (const TsFont* font = source->GetDefaultFont()) SetDefaultFont(font->FontName, font->Size);
    }
    sheet->WriteDefaultColWidth(ASheet->ReadDefaultColWidth(Units()), Units());
    sheet->WriteDefaultRowHeight(ASheet->ReadDefaultRowHeight(Units()), Units());
    for (PCell cell : ASheet->Cells().GetEnumerator()) {
      sheet->CopyCellAt(cell->Row, cell->Col, cell->Row, cell->Col, ASheet);
      lastRow = cell->Row;
      lastCol = cell->Col;
    }
    for (const TCol* col : ASheet->Cols()) {
      sheet->CopyCol(col->Col, col->Col, ASheet);
      lastCol = col->Col;
    }
    for (const TRow* row : ASheet->Rows()) {
      sheet->CopyRow(row->Row, row->Row, ASheet);
      lastRow = row->Row;
    }
  }
  // One report after the bulk change has ended. It names the row and column visited last, or 0, 0
  // for an empty sheet.
  sheet->ChangedCell(lastRow, lastCol);
  return sheet;
}

}  // namespace celvane
