// The sheet records the BIFF writers share: rows and columns, page setup and
// breaks, header and footer (BIFF5 layout), window zoom, panes and selections.
#include <cmath>

#include "formats/biff/xlscommon_writer.h"
#include "model/dozClasses.h"
#include "model/dozUtils.h"

namespace celvane {

// Rounds halves away from zero and clamps to 0..65535 instead of wrapping: 299.5 gives 300, -4
// gives 0 and 70000 gives 65535.
uint16_t RoundWord(double AValue) {
  const double v = std::round(AValue);
  // The negated comparison also catches NaN, for which v > 0 is false; the cast below would be
  // undefined for it.
  if (!(v > 0)) return 0;
  return v >= 65535 ? 65535 : static_cast<uint16_t>(v);
}

// ---------------------------------------------------------------- rows and columns

double TsSpreadBIFFWriter::ColWidthInFile(const TsWorksheet* ASheet, const TCol* ACol) const {
  // A null ACol, or a column whose width type is not custom, takes the sheet's default width, so
  // the default and the single columns go through the same conversion.
  const double millimetres = ACol && ACol->ColWidthType == cwtCustom
                                 ? FWorkbook->ConvertUnits(ACol->Width, FWorkbook->Units(), suMillimeters)
                                 : ASheet->ReadDefaultColWidth(suMillimeters);
  return MillimetresToExcelColWidth(*FWorkbook, millimetres);
}

void TsSpreadBIFFWriter::WriteDefaultColWidth(TStream& AStream, TsWorksheet* ASheet) {
  const double width = ColWidthInFile(ASheet, nullptr);
  // This record counts whole characters, so the file width is turned into characters and rounded;
  // WriteStandardWidth keeps the fraction by storing 256ths.
  WriteWordRecord(AStream, ridDefColWidth, RoundWord(ExcelColWidthToChars(*FWorkbook, width)));
}

void TsSpreadBIFFWriter::WriteStandardWidth(TStream& AStream, TsWorksheet* ASheet) {
  // The unit is 1/256 of a character width: 10.5 becomes 2688. RoundWord holds widths of 256 and
  // more at 65535.
  WriteWordRecord(AStream, ridStandardWidth, RoundWord(ColWidthInFile(ASheet, nullptr) * 256));
}

void TsSpreadBIFFWriter::WriteDefaultRowHeight(TStream& AStream, TsWorksheet* ASheet) {
  // Heights are stored in twentieths of a point, so 15 points are written as 300.
  TsBIFFRecordBuffer(ridDefaultRowHeight)
      .Word(1)
      .Word(RoundWord(ASheet->ReadDefaultRowHeight(suPoints) * 20))
      .WriteTo(AStream);
}

void TsSpreadBIFFWriter::WriteColInfo(TStream& AStream, TsWorksheet* ASheet, const TCol& ACol) {
  // Columns past the limit of the format are left out without a message. The test has to come
  // before the casts to 16 bits, which would turn a large index into that of another column.
  if (ACol.Col >= static_cast<uint32_t>(FLimitations.MaxColCount)) return;
  const double width = ColWidthInFile(ASheet, &ACol);
  TsBIFFRecordBuffer rec(ridColInfo);
  // The record describes a span from a first to a last column. Writing the same index twice gives
  // each column a record of its own, even where neighbours are formatted alike.
  rec.Word(static_cast<uint16_t>(ACol.Col)).Word(static_cast<uint16_t>(ACol.Col));
  rec.Word(RoundWord(width * 256));
  // Cells, rows and columns of the model carry workbook format indexes; the file wants the index
  // of the XF record written for that format.
  rec.Word(static_cast<uint16_t>(FormatIndexToXFIndex(ACol.FormatIndex)));
  rec.Word(ACol.Options.Contains(croHidden) ? 1 : 0).Word(0);
  rec.WriteTo(AStream);
}

void TsSpreadBIFFWriter::WriteColInfos(TStream& AStream, TsWorksheet* ASheet) {
  const TsColRecords& cols = ASheet->Cols();
  for (int32_t i = 0; i < cols.Count(); ++i) WriteColInfo(AStream, ASheet, *cols.Items(i));
}

void TsSpreadBIFFWriter::WriteRows(TStream& AStream, TsWorksheet* ASheet) {
  const TsRowRecords& rows = ASheet->Rows();
  // The loop follows the row records of the sheet, so a row that has cells but no row record gets
  // no ROW record from here.
  for (int32_t i = 0; i < rows.Count(); ++i) {
    const TRow* row = rows.Items(i);
    // Both lookups give null for a row without cells, and column 0 then stands in for either end.
    const PCell first = ASheet->Cells().GetFirstCellOfRow(row->Row);
    const PCell last = ASheet->Cells().GetLastCellOfRow(row->Row);
    WriteROW(AStream, ASheet, row->Row, first ? first->Col : 0, last ? last->Col : 0, row);
  }
}

void TsSpreadBIFFWriter::WriteROW(TStream& AStream, TsWorksheet* ASheet, uint32_t ARowIndex,
                                  uint32_t AFirstColIndex, uint32_t ALastColIndex, const TRow* ARow) {
  // One index outside the limits drops the whole record; nothing is clamped here.
  if (ARowIndex >= static_cast<uint32_t>(FLimitations.MaxRowCount) || !InsideLimits(0, AFirstColIndex) ||
      !InsideLimits(0, ALastColIndex))
    return;
  bool thickTop = false;
  bool thickBottom = false;
  // The flags for thick lines belong to the row, but the borders are kept per cell, so the formats
  // of the row's cells are searched until both a thick top and a thick bottom line are found.
  for (const TCell* cell : ASheet->Cells().GetRowEnumerator(ARowIndex, AFirstColIndex, ALastColIndex)) {
    const TsCellFormat* fmt = FWorkbook->GetPointerToCellFormat(cell->FormatIndex);
    // The border fields of a format count only when uffBorder is among its used fields.
    if (!fmt->UsedFormattingFields.Contains(uffBorder)) continue;
    if (fmt->Border.Contains(cbNorth) && fmt->BorderStyles[cbNorth].LineStyle == lsThick) thickTop = true;
    if (fmt->Border.Contains(cbSouth) && fmt->BorderStyles[cbSouth].LineStyle == lsThick) thickBottom = true;
    if (thickTop && thickBottom) break;
  }
  // Any height type but the default one uses the row's own height, converted from workbook units;
  // a null ARow falls back to the sheet default.
  const double points = ARow && ARow->RowHeightType != rhtDefault
                            ? FWorkbook->ConvertUnits(ARow->Height, FWorkbook->Units(), suPoints)
                            : ASheet->ReadDefaultRowHeight(suPoints);
  // Bit 0x100 is set in each ROW record; the conditions below add the others.
  uint32_t options = 0x00000100;
  if (ARow && ARow->Options.Contains(croHidden)) options |= 0x20;
  if (thickTop) options |= 0x10000000;
  if (thickBottom) options |= 0x20000000;
  // Only a custom height sets this bit. A row with another non-default height type still writes
  // its own height, but without the bit.
  if (ARow && ARow->RowHeightType == rhtCustom) options |= 0x40;
  // Format 0 leaves both the flag 0x80 and the XF field clear. Otherwise the XF index fills the
  // low 12 bits of the upper word: index 21 (0x15) adds 0x00150080.
  if (ARow && ARow->FormatIndex > 0)
    options |= 0x80 | ((FormatIndexToXFIndex(ARow->FormatIndex) & 0x0FFF) << 16);
  TsBIFFRecordBuffer rec(ridRow);
  rec.Word(static_cast<uint16_t>(ARowIndex)).Word(static_cast<uint16_t>(AFirstColIndex));
  // The end column is stored one past the last cell, so cells in columns 1 to 3 give 1 and 4. The
  // height is in twentieths of a point, and the mask keeps bit 15 clear.
  rec.Word(static_cast<uint16_t>(ALastColIndex + 1)).Word(RoundWord(points * 20) & 0x7FFF);
  rec.Word(0).Word(0).DWord(options);
  rec.WriteTo(AStream);
}

// ---------------------------------------------------------------- page breaks

void TsSpreadBIFFWriter::WriteHorizontalPageBreaks(TStream& AStream, TsWorksheet* ASheet) {
  // The breaks are gathered first because their count precedes them in the record.
  std::vector<uint32_t> rows;
  for (int32_t i = 0; i < ASheet->Rows().Count(); ++i) {
    const TRow* row = ASheet->Rows().Items(i);
    if (row->Options.Contains(croPageBreak) && row->Row < static_cast<uint32_t>(FLimitations.MaxRowCount))
      rows.push_back(row->Row);
  }
  if (rows.empty()) return;
  // A record holds what fits into one body.
  if (rows.size() > (MaxBIFFRecordBody - 2) / 6) rows.resize((MaxBIFFRecordBody - 2) / 6);
  TsBIFFRecordBuffer rec(ridHorizontalPageBreaks);
  // The count is taken after the list was cut, so it matches the entries that follow.
  rec.Word(static_cast<uint16_t>(rows.size()));
  // Each break takes six bytes: the row and the span of columns 0 to 255 it crosses. The limit
  // above rests on this size, plus two bytes for the count.
  for (uint32_t row : rows) rec.Word(static_cast<uint16_t>(row)).Word(0).Word(255);
  rec.WriteTo(AStream);
}

void TsSpreadBIFFWriter::WriteVerticalPageBreaks(TStream& AStream, TsWorksheet* ASheet) {
  std::vector<uint32_t> cols;
  for (int32_t i = 0; i < ASheet->Cols().Count(); ++i) {
    const TCol* col = ASheet->Cols().Items(i);
    if (col->Options.Contains(croPageBreak) && col->Col < static_cast<uint32_t>(FLimitations.MaxColCount))
      cols.push_back(col->Col);
  }
  if (cols.empty()) return;
  TsBIFFRecordBuffer rec(ridVerticalPageBreaks);
  rec.Word(static_cast<uint16_t>(cols.size()));
  // A vertical break crosses rows 0 to 65535, the counterpart of the column span of a horizontal
  // one.
  for (uint32_t col : cols) rec.Word(static_cast<uint16_t>(col)).Word(0).Word(65535);
  rec.WriteTo(AStream);
}

// ---------------------------------------------------------------- page setup

void TsSpreadBIFFWriter::WriteMargin(TStream& AStream, int32_t AMargin) {
  const TsPageLayout& layout = FWorksheet->PageLayout();
  double mm;
  // AMargin is 0 for left, 1 for right, 2 for top and anything else for bottom. The same number is
  // added to ridLeftMargin below, so the four record ids must follow each other in this order.
  switch (AMargin) {
    case 0:
      mm = layout.LeftMargin();
      break;
    case 1:
      mm = layout.RightMargin();
      break;
    case 2:
      mm = layout.TopMargin();
      break;
    default:
      mm = layout.BottomMargin();
      break;
  }
  // The layout keeps millimetres and the file wants inches: 19.05 mm is written as 0.75.
  TsBIFFRecordBuffer(static_cast<uint16_t>(ridLeftMargin + AMargin)).Double(mm / 25.4).WriteTo(AStream);
}

uint16_t TsSpreadBIFFWriter::GetPrintOptions() {
  const TsPageLayout& layout = FWorksheet->PageLayout();
  const TsPrintOptions o = layout.Options();
  uint16_t options = 0;
  if (o.Contains(poPrintPagesByRows)) options |= 0x0001;
  // Portrait sets the bit, so any other orientation is told by its absence. The bit for the
  // default orientation further down is set independently of it.
  if (layout.Orientation() == spoPortrait) options |= 0x0002;
  if (o.Contains(poMonochrome)) options |= 0x0008;
  if (o.Contains(poDraftQuality)) options |= 0x0010;
  if (o.Contains(poPrintCellComments)) options |= 0x0020;
  if (o.Contains(poDefaultOrientation)) options |= 0x0040;
  if (o.Contains(poUseStartPageNumber)) options |= 0x0080;
  return options;
}

void TsSpreadBIFFWriter::WritePAGESETUP(TStream& AStream) {
  const TsPageLayout& layout = FWorksheet->PageLayout();
  // Limits a signed value to the range of a word; a plain cast would turn -1 into 65535.
  auto word = [](int32_t AValue) {
    return static_cast<uint16_t>(AValue < 0 ? 0 : AValue > 65535 ? 65535 : AValue);
  };
  TsBIFFRecordBuffer rec(ridPageSetup);
  rec.Word(static_cast<uint16_t>(FindPaperSizeCode(layout.PageWidth(), layout.PageHeight())));
  rec.Word(word(layout.ScalingFactor())).Word(word(layout.StartPageNumber()));
  // Both page counts are written whether or not fitting is switched on; WriteWSBOOL carries the
  // switch.
  rec.Word(word(layout.FitWidthToPages())).Word(word(layout.FitHeightToPages()));
  rec.Word(GetPrintOptions()).Word(600).Word(600);
  rec.Double(layout.HeaderMargin() / 25.4).Double(layout.FooterMargin() / 25.4);
  rec.Word(word(layout.Copies()));
  rec.WriteTo(AStream);
}

void TsSpreadBIFFWriter::WriteHCENTER(TStream& AStream) {
  WriteWordRecord(AStream, ridHCenter, FWorksheet->PageLayout().Options().Contains(poHorCentered) ? 1 : 0);
}

void TsSpreadBIFFWriter::WriteVCENTER(TStream& AStream) {
  WriteWordRecord(AStream, ridVCenter, FWorksheet->PageLayout().Options().Contains(poVertCentered) ? 1 : 0);
}

void TsSpreadBIFFWriter::WritePRINTGRIDLINES(TStream& AStream) {
  WriteWordRecord(AStream, ridPrintGridLines,
                  FWorksheet->PageLayout().Options().Contains(poPrintGridLines) ? 1 : 0);
}

void TsSpreadBIFFWriter::WritePRINTHEADERS(TStream& AStream) {
  WriteWordRecord(AStream, ridPrintHeaders,
                  FWorksheet->PageLayout().Options().Contains(poPrintHeaders) ? 1 : 0);
}

void TsSpreadBIFFWriter::WriteWSBOOL(TStream& AStream) {
  // The two values differ only in bit 0x0100, which tells that the sheet is to be fitted to pages.
  WriteWordRecord(AStream, ridWSBool,
                  FWorksheet->PageLayout().Options().Contains(poFitPages) ? 0x05C1 : 0x04C1);
}

void TsSpreadBIFFWriter::WriteHeaderFooter(TStream& AStream, bool AIsHeader) {
  const TsPageLayout& layout = FWorksheet->PageLayout();
  // The text is converted before it is measured, because the length byte counts bytes of the code
  // page and not characters of the model.
  std::string text = ConvertToCodePage(AIsHeader ? layout.GetHeaders(1) : layout.GetFooters(1));
  if (text.empty()) return;
  // One byte holds the length, so longer texts are cut to 255 bytes.
  if (text.size() > 255) text.resize(255);
  TsBIFFRecordBuffer rec(AIsHeader ? ridHeader : ridFooter);
  rec.Byte(static_cast<uint8_t>(text.size())).Bytes(text).WriteTo(AStream);
}

void TsSpreadBIFFWriter::WritePageSettings(TStream& AStream, TsWorksheet* ASheet) {
  // Several of these methods read FWorksheet while others take ASheet, so FWorksheet must already
  // be the same sheet when this is called. The calls also fix the order of the records in the
  // stream.
  WritePRINTHEADERS(AStream);
  WritePRINTGRIDLINES(AStream);
  WriteDefaultRowHeight(AStream, ASheet);
  WriteWSBOOL(AStream);
  WriteHorizontalPageBreaks(AStream, ASheet);
  WriteVerticalPageBreaks(AStream, ASheet);
  WriteHeaderFooter(AStream, true);
  WriteHeaderFooter(AStream, false);
  WriteHCENTER(AStream);
  WriteVCENTER(AStream);
  for (int32_t m = 0; m < 4; ++m) WriteMargin(AStream, m);
  WritePAGESETUP(AStream);
}

void TsSpreadBIFFWriter::WriteSheetProtection(TStream& AStream, TsWorksheet* ASheet) {
  // An unprotected sheet gets none of the three records.
  if (!ASheet->IsProtected()) return;
  WritePROTECT(AStream, true);
  WriteOBJECTPROTECT(AStream, ASheet);
  WritePASSWORD(AStream, ASheet->CryptoInfo());
}

// Fills in a four-byte field left open earlier, once the stream has reached the place it should
// name. With AField 40 and the stream at 1000, the value 1000 goes to bytes 40 to 43.
void TsSpreadBIFFWriter::PatchStreamPosition(TStream& AStream, int64_t AField) {
  const int64_t position = AStream.Position();
  AStream.SetPosition(AField);
  AStream.WriteDWord(static_cast<uint32_t>(position));
  // Going back lets the next record follow the last one instead of overwriting what comes after
  // the field.
  AStream.SetPosition(position);
}

// ---------------------------------------------------------------- window

void TsSpreadBIFFWriter::WriteSCL(TStream& AStream, TsWorksheet* ASheet) {
  if (!FWorkbook->Options().Contains(boWriteZoomFactor)) return;
  // The zoom is stored as a fraction over 100: a factor of 1.25 becomes 125 / 100.
  TsBIFFRecordBuffer(ridScl).Word(RoundWord(ASheet->ZoomFactor() * 100)).Word(100).WriteTo(AStream);
}

uint8_t TsSpreadBIFFWriter::WritePANE(TStream& AStream, TsWorksheet* ASheet, bool AIsBiff58) {
  const int32_t cols = ASheet->FrozenCols();
  const int32_t rows = ASheet->FrozenRows();
  // Without frozen panes no record is written, and 3 is returned as the pane, the one
  // WriteSELECTIONs also starts with.
  if (!ASheet->Options().Contains(soHasFrozenPanes) || (cols <= 0 && rows <= 0)) return 3;
  const uint16_t x = static_cast<uint16_t>(std::max(cols, 0));
  const uint16_t y = static_cast<uint16_t>(std::max(rows, 0));
  // The active pane is 0 when rows and columns are frozen, 1 for columns alone and 2 for rows
  // alone.
  const uint8_t pane = (x > 0 && y > 0) ? 0 : (x > 0 ? 1 : 2);
  TsBIFFRecordBuffer rec(ridPane);
  // The size of the frozen part comes first as columns, rows; then the first row and column shown
  // beyond it. One frozen column and two frozen rows give 1, 2, 2, 1.
  rec.Word(x).Word(y).Word(y).Word(x).Byte(pane);
  if (AIsBiff58) rec.Byte(0);
  rec.WriteTo(AStream);
  return pane;
}

void TsSpreadBIFFWriter::WriteSELECTION(TStream& AStream, TsWorksheet* ASheet, uint8_t APane) {
  uint32_t activeRow = 0;
  uint32_t activeCol = 0;
  // The sheet's own active cell is used only if both its indexes are set; otherwise the first cell
  // of the given pane takes its place.
  if (FWorkbook->ActiveWorksheet() && ASheet->ActiveCellRow() != NoRowCol &&
      ASheet->ActiveCellCol() != NoRowCol) {
    activeRow = ASheet->ActiveCellRow();
    activeCol = ASheet->ActiveCellCol();
  } else {
    const uint32_t frozenRows = static_cast<uint32_t>(std::max(ASheet->FrozenRows(), 0));
    const uint32_t frozenCols = static_cast<uint32_t>(std::max(ASheet->FrozenCols(), 0));
    // With two frozen rows and one frozen column, pane 0 starts at row 2, column 1; pane 2 at row
    // 2, column 0; pane 3 at row 0, column 0.
    if (APane == 0 || APane == 2) activeRow = frozenRows;
    if (APane == 0 || APane == 1) activeCol = frozenCols;
  }
  // Clamping comes before the narrowing casts, which would otherwise wrap to an unrelated cell.
  activeRow = std::min<uint32_t>(activeRow, BIFFMaxRow);
  activeCol = std::min<uint32_t>(activeCol, BIFFMaxCol);
  TsCellRangeArray ranges = ASheet->GetSelection();
  // One record body holds what fits.
  if (ranges.size() > (MaxBIFFRecordBody - 9) / 6) ranges.resize((MaxBIFFRecordBody - 9) / 6);
  // A negative index, given when no range holds the active cell, becomes the first range.
  const int32_t activeRange = std::max(ASheet->GetSelectionRangeIndexOfActiveCell(), 0);
  TsBIFFRecordBuffer rec(ridSelection);
  // Pane, active cell, range index and count make nine bytes, and each range adds six; the limit
  // on the ranges above is reckoned from these sizes.
  rec.Byte(APane).Word(static_cast<uint16_t>(activeRow)).Word(static_cast<uint16_t>(activeCol));
  if (ranges.empty()) {
    // An empty selection is written as one range that covers just the active cell.
    rec.Word(0).Word(1);
    rec.Word(static_cast<uint16_t>(activeRow)).Word(static_cast<uint16_t>(activeRow));
    rec.Byte(static_cast<uint8_t>(activeCol)).Byte(static_cast<uint8_t>(activeCol));
  } else {
    rec.Word(static_cast<uint16_t>(activeRange)).Word(static_cast<uint16_t>(ranges.size()));
    for (const TsCellRange& r : ranges) {
      // A range stores both rows as words and then both columns as single bytes.
      rec.Word(static_cast<uint16_t>(std::min<uint32_t>(r.Row1, BIFFMaxRow)));
      rec.Word(static_cast<uint16_t>(std::min<uint32_t>(r.Row2, BIFFMaxRow)));
      rec.Byte(static_cast<uint8_t>(std::min<uint32_t>(r.Col1, BIFFMaxCol)));
      rec.Byte(static_cast<uint8_t>(std::min<uint32_t>(r.Col2, BIFFMaxCol)));
    }
  }
  rec.WriteTo(AStream);
}

void TsSpreadBIFFWriter::WriteSELECTIONs(TStream& AStream, TsWorksheet* ASheet) {
  // Pane 3 is written in every case. Frozen columns add pane 1, frozen rows add pane 2, and both
  // together give the order 3, 1, 2, 0.
  WriteSELECTION(AStream, ASheet, 3);
  const bool cols = ASheet->FrozenCols() > 0;
  const bool rows = ASheet->FrozenRows() > 0;
  if (cols) {
    WriteSELECTION(AStream, ASheet, 1);
    if (rows) {
      WriteSELECTION(AStream, ASheet, 2);
      WriteSELECTION(AStream, ASheet, 0);
    }
  } else if (rows) {
    WriteSELECTION(AStream, ASheet, 2);
  }
}

}  // namespace celvane
