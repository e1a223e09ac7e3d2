/*
 * Turns a workbook into one string by nesting printers: PrintWorkbook calls PrintSheet for each
 * sheet, and that calls PrintFormat for cells, rows and columns. Names and conditional formats
 * follow after the sheets. Nothing is sorted here, so a changed order of sheets, names or
 * conditional formats counts as a difference.
 */
#pragma once
// A workbook printed as text, for tests that compare a state before and after an edit and its undo:
// every sheet's cells (value, formula, format with its font, rotation, lock and border lines, comment, link,
// rich-text runs), merges, row and column records, frozen panes, page orientation and margins, names and
// conditional-format ranges.
#include <sstream>
#include <string>

#include "model/dozAddress.h"
#include "model/roDadovedirad.h"

namespace celvane::testing {

// Looks the format and its font up in ABook and prints their descriptions, so AIndex must belong
// to that workbook.
inline std::string PrintFormat(const TsWorkbook& ABook, int32_t AIndex) {
  const TsCellFormat& fmt = *ABook.GetPointerToCellFormat(AIndex);
  std::ostringstream out;
  out << ABook.GetCellFormatAsString(AIndex) << " font " << ABook.GetFontAsString(fmt.FontIndex) << " rot "
      << int(fmt.TextRotation) << " lock " << uint64_t(fmt.Protection.ToOrdinal());
  // Border styles are printed only while the format uses its border field; otherwise leftover
  // styles would show as differences.
  if (fmt.UsedFormattingFields.Contains(uffBorder))
    for (const TsCellBorderStyle& line : fmt.BorderStyles)
      out << " line " << int(line.LineStyle) << ":" << line.Color;
  return out.str();
}

// Numbers go through the stream's default of six significant digits, so a floating-point width of
// 12.3456789 prints as 12.3457 and smaller changes are not seen.
inline std::string PrintSheet(const TsWorksheet& ASheet) {
  const TsWorkbook& book = *ASheet.Workbook();
  std::ostringstream out;
  out << "sheet " << ASheet.Name() << " frozen " << ASheet.FrozenRows() << "/" << ASheet.FrozenCols()
      << (ASheet.Options().Contains(soHasFrozenPanes) ? " on" : " off") << " tab " << ASheet.TabColor()
      << "\n";
  const TsPageLayout& page = ASheet.PageLayout();
  out << "page " << int(page.Orientation()) << " margins " << page.LeftMargin() << "/" << page.RightMargin()
      << "/" << page.TopMargin() << "/" << page.BottomMargin() << "\n";
  for (const TCell* cell : ASheet.Cells().GetEnumerator()) {
    // The content type stands beside the text, so two cells that read alike but differ in type
    // still differ here.
    out << GetCellString(cell->Row, cell->Col) << " [" << int(cell->ContentType) << "] '"
        << ASheet.ReadAsText(cell) << "'";
    if (const std::string f = ASheet.ReadFormula(cell); !f.empty()) out << " =" << f;
    out << " {" << PrintFormat(book, cell->FormatIndex) << "}";
    if (ASheet.HasComment(cell)) out << " comment '" << ASheet.ReadComment(cell) << "'";
    if (TsWorksheet::HasHyperlink(cell)) out << " link '" << ASheet.ReadHyperlink(cell).Target << "'";
    // Runs print the font's index, not its description, so a renumbered font shows here.
    for (const TsRichTextParam& run : ASheet.Cells().RichTextParams(cell))
      out << " run " << run.FirstIndex << ":" << run.FontIndex;
    if (TsWorksheet::IsMerged(cell)) out << " merged";
    out << "\n";
  }
  for (const TsCellRange* r : ASheet.MergedCells().GetEnumerator())
    out << "merge " << GetCellRangeString(r->Row1, r->Col1, r->Row2, r->Col2) << "\n";
  for (const TRow* row : ASheet.Rows())
    out << "row " << row->Row << " h " << row->Height << " t " << int(row->RowHeightType) << " {"
        << PrintFormat(book, row->FormatIndex) << "} o " << uint64_t(row->Options.ToOrdinal()) << "\n";
  for (const TCol* col : ASheet.Cols())
    out << "col " << col->Col << " w " << col->Width << " t " << int(col->ColWidthType) << " {"
        << PrintFormat(book, col->FormatIndex) << "} o " << uint64_t(col->Options.ToOrdinal()) << "\n";
  return out.str();
}

inline std::string PrintWorkbook(const TsWorkbook& ABook) {
  std::ostringstream out;
  for (int32_t i = 0; i < ABook.GetWorksheetCount(); ++i) out << PrintSheet(*ABook.GetWorksheetByIndex(i));
  // Used for the workbook's own names and then for each sheet's. The workbook is passed along to
  // print the ranges.
  const auto names = [&](const TsDefinedNames& ANames) {
    for (int32_t i = 0; i < ANames.Count(); ++i) {
      std::string text;
      ANames.GetItem(i)->RangeAsString(text, &ABook);
      out << "name " << ANames.GetItem(i)->Name << " " << text << "\n";
    }
  };
  names(ABook.DefinedNames());
  for (int32_t i = 0; i < ABook.GetWorksheetCount(); ++i) names(ABook.GetWorksheetByIndex(i)->DefinedNames());
  for (int32_t i = 0; i < ABook.GetNumConditionalFormats(); ++i) {
    const TsConditionalFormat* cf = ABook.GetConditionalFormat(i);
    // The format's worksheet is used unchecked, so it must be set.
    out << "conditional " << cf->Worksheet()->Name();
    for (const TsCellRange& r : cf->CellRanges())
      out << " " << GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2);
    out << "\n";
  }
  return out.str();
}

}  // namespace celvane::testing
