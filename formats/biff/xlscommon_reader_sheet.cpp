// The records whose layout the BIFF versions share beyond the cells: rows and
// columns, page setup and breaks, window, panes and selection, protection,
// date mode, code page, palette, external sheets and the BIFF5 notes.
#include <algorithm>
#include <cmath>

#include "formats/biff/xlscommon_reader.h"
#include "formats/biff/xlsstrings.h"
#include "model/dozUtils.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Heights and widths reach the comparison after unit conversions and a cast to float, so an exact
// test against the sheet's default would see differences that are only rounding. The tolerance is
// in the workbook's units, whatever these are.
constexpr double kSizeTolerance = 0.01;

// CR, LF and CR LF all end a line; the comment keeps a line feed between
// lines, the line break the comment editor makes.
std::string NormalizeCommentLines(std::string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == '\r' || c == '\n') {
      // Skipping the line feed of a CR LF pair makes the pair count as one break instead of two.
      if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
      // A break is written only when text follows it, so one closing break is dropped: "a", CR,
      // LF, "b", CR becomes "a", LF, "b".
      if (i + 1 < AText.size()) result += '\n';
      continue;
    }
    result += c;
  }
  return result;
}

}  // namespace

// ---------------------------------------------------------------- dispatch

bool TsSpreadBIFFReader::ReadSharedGlobalsRecord(TsBIFFRecordReader& R) {
  // False tells the caller that the record is not one of the shared ones and has not been read.
  // PROTECT and PASSWORD also occur inside sheets; their methods look at FWorksheet to tell the
  // two places apart.
  switch (R.RecordId()) {
    case ridProtect:
      ReadPROTECT(R);
      return true;
    case ridPassword:
      ReadPASSWORD(R);
      return true;
    case ridWindowProtect:
      ReadWINDOWPROTECT(R);
      return true;
    case ridDateMode:
      ReadDATEMODE(R);
      return true;
    case ridFilePass:
      // An encrypted workbook ends the read here by exception, before any later record is taken
      // for plain data.
      throw ERoDadovediradReader(rsXLSEncrypted);
    case ridCodePage:
      ReadCODEPAGE(R);
      return true;
    case ridPalette:
      ReadPALETTE(R);
      return true;
    default:
      return false;
  }
}

// A record belongs to at most one of the two groups. The layout switch runs only when the cell
// switch has declined the record, so its data is still unread at that point.
bool TsSpreadBIFFReader::ReadSharedSheetRecord(TsBIFFRecordReader& R) {
  return ReadSharedCellRecord(R) || ReadSharedLayoutRecord(R);
}

bool TsSpreadBIFFReader::ReadSharedCellRecord(TsBIFFRecordReader& R) {
  switch (R.RecordId()) {
    case ridFormula:
      ReadFormula(R);
      return true;
    case ridMulRK:
      ReadMULRK(R);
      return true;
    case ridMulBlank:
      ReadMULBLANK(R);
      return true;
    case ridBlank:
      ReadBlank(R);
      return true;
    case ridNumber:
      ReadNumber(R);
      return true;
    case ridLabel:
      ReadLabel(R);
      return true;
    case ridBoolErr:
      ReadBool(R);
      return true;
    case ridString:
      ReadSTRING(R);
      return true;
    case ridRow:
      ReadROW(R);
      return true;
    case ridRK:
      ReadRK(R);
      return true;
    case ridSharedFormula:
      ReadSHRFMLA(R);
      return true;
    default:
      return false;
  }
}

// PROTECT and PASSWORD go to the same methods as in the globals switch, but here a current sheet
// makes them act on that sheet rather than on the workbook.
bool TsSpreadBIFFReader::ReadSharedLayoutRecord(TsBIFFRecordReader& R) {
  switch (R.RecordId()) {
    case ridProtect:
      ReadPROTECT(R);
      return true;
    case ridPassword:
      ReadPASSWORD(R);
      return true;
    case ridHeader:
      ReadHeaderFooter(R, true);
      return true;
    case ridFooter:
      ReadHeaderFooter(R, false);
      return true;
    case ridVerticalPageBreaks:
      ReadVERTICALPAGEBREAKS(R);
      return true;
    case ridHorizontalPageBreaks:
      ReadHORIZONTALPAGEBREAKS(R);
      return true;
    case ridSelection:
      ReadSELECTION(R);
      return true;
    case ridLeftMargin:
    case ridRightMargin:
    case ridTopMargin:
    case ridBottomMargin:
      // The difference of the ids serves as the margin's number, 0 to 3 for left, right, top and
      // bottom. This relies on the four ids being consecutive in that order, which is also the
      // order of the switch in ReadMargin.
      ReadMargin(R, R.RecordId() - ridLeftMargin);
      return true;
    case ridPrintHeaders:
      ReadPRINTHEADERS(R);
      return true;
    case ridPrintGridLines:
      ReadPRINTGRIDLINES(R);
      return true;
    case ridPane:
      ReadPANE(R);
      return true;
    case ridDefColWidth:
      ReadDEFCOLWIDTH(R);
      return true;
    case ridStandardWidth:
      ReadSTANDARDWIDTH(R);
      return true;
    case ridObjectProtect:
      ReadOBJECTPROTECT(R);
      return true;
    case ridColInfo:
      ReadCOLINFO(R);
      return true;
    case ridWSBool:
      ReadWSBOOL(R);
      return true;
    case ridHCenter:
      ReadHCENTER(R);
      return true;
    case ridVCenter:
      ReadVCENTER(R);
      return true;
    case ridScl:
      ReadSCL(R);
      return true;
    case ridPageSetup:
      ReadPAGESETUP(R);
      return true;
    case ridWindow2:
      ReadWINDOW2(R);
      return true;
    default:
      return false;
  }
}

// ALength counts bytes in the file's encoding, not characters, and the conversion sees exactly
// these bytes.
std::string TsSpreadBIFFReader::ReadCodePageText(TsBIFFRecordReader& R, size_t ALength) {
  const uint8_t* bytes = R.Bytes(ALength);
  return ConvertCodePageText(std::string_view(reinterpret_cast<const char*>(bytes), ALength));
}

// ---------------------------------------------------------------- rows and columns

void TsSpreadBIFFReader::ReadROW(TsBIFFRecordReader& R) {
  const uint32_t rowIndex = R.Word();
  R.Skip(4);  // first and last column
  const uint16_t heightWord = R.Word();
  R.Skip(4);
  const uint32_t options = R.DWord();

  const TsSizeUnits units = FWorkbook->Units();
  TRow row;
  row.Row = rowIndex;
  // The low 15 bits hold the height in twentieths of a point and the top bit is a flag that must
  // be masked off: 0x80FF gives 255 / 20 = 12.75 points.
  row.Height = static_cast<float>(FWorkbook->ConvertUnits((heightWord & 0x7FFF) / 20.0, suPoints, units));
  row.RowHeightType = (options & 0x40) ? rhtCustom : rhtAuto;
  row.FormatIndex = 0;
  // Only with bit 0x80 set does the upper half of the options name a format, in bits 16 to 27:
  // 0x00150080 gives XF 21. XF 15 stands for the default cell format and leaves index 0.
  if (options & 0x80) {
    const uint32_t xf = (options >> 16) & 0x0FFF;
    if (xf != 15) row.FormatIndex = FindFormatIndexOfXF(xf);
  }
  // A page break may already have marked this row. The record built here starts without options,
  // so the mark is carried over before the row is written.
  if (const TRow* existing = FWorksheet->FindRow(rowIndex))
    if (existing->Options.Contains(croPageBreak)) row.Options.Include(croPageBreak);
  if (options & 0x20) row.Options.Include(croHidden);
  // Rows that add nothing to the sheet's defaults are not stored. A format, a hidden flag or a
  // page break is enough to store a row of default height.
  const bool differs = std::fabs(row.Height - FWorksheet->ReadDefaultRowHeight(units)) > kSizeTolerance;
  if (differs || row.FormatIndex > 0 || !row.Options.Empty()) FWorksheet->WriteRowInfo(rowIndex, row);
}

void TsSpreadBIFFReader::ReadCOLINFO(TsBIFFRecordReader& R) {
  const uint32_t first = R.Word();
  // The last column is capped at the highest one the format knows. A range that starts beyond the
  // cap then has first > last and is ignored.
  const uint32_t last = std::min<uint32_t>(R.Word(), BIFFMaxCol);
  const uint16_t widthWord = R.Word();
  const uint32_t xf = R.Word();
  const uint16_t options = R.Word();
  if (first > last) return;

  const TsSizeUnits units = FWorkbook->Units();
  TCol col;
  // The width is counted in 1/256 of a character: 2560 means 10 characters, which are turned into
  // millimetres and then into the workbook's units.
  col.Width = static_cast<float>(FWorkbook->ConvertUnits(
      ExcelColWidthToMillimetres(*FWorkbook, widthWord / 256.0), suMillimeters, units));
  col.ColWidthType = std::fabs(col.Width - FWorksheet->ReadDefaultColWidth(units)) <= kSizeTolerance
                         ? cwtDefault
                         : cwtCustom;
  col.FormatIndex = FindFormatIndexOfXF(xf);
  const bool hidden = options & 0x0001;
  // A range with default width, no format of its own and no hidden flag would only repeat the
  // defaults, so no column records are made for it.
  if (col.FormatIndex <= 0 && col.ColWidthType != cwtCustom && !hidden) return;
  // The range includes its last column. Each column gets its own copy, because the page break flag
  // can differ from one column to the next.
  for (uint32_t c = first; c <= last; ++c) {
    TCol data = col;
    data.Col = c;
    data.Options = {};
    if (hidden) data.Options.Include(croHidden);
    if (const TCol* existing = FWorksheet->FindCol(c))
      if (existing->Options.Contains(croPageBreak)) data.Options.Include(croPageBreak);
    FWorksheet->WriteColInfo(c, data);
  }
}

// DEFCOLWIDTH counts digits without their padding and gives way to the finer
// STANDARDWIDTH, which counts like a column's own width.
void TsSpreadBIFFReader::ReadDEFCOLWIDTH(TsBIFFRecordReader& R) {
  const uint16_t chars = R.Word();
  // Once STANDARDWIDTH has been read for this sheet, the coarser value is ignored. If DEFCOLWIDTH
  // comes first, STANDARDWIDTH overwrites it, so the order of the two records does not matter.
  if (FStandardWidthSheet == FWorksheet) return;
  FWorksheet->WriteDefaultColWidth(
      static_cast<float>(ExcelColWidthToMillimetres(*FWorkbook, ExcelCharsToColWidth(*FWorkbook, chars))),
      suMillimeters);
}

void TsSpreadBIFFReader::ReadSTANDARDWIDTH(TsBIFFRecordReader& R) {
  // Remembering the sheet instead of a plain flag confines the precedence to this sheet; the next
  // one compares unequal without a reset.
  FStandardWidthSheet = FWorksheet;
  FWorksheet->WriteDefaultColWidth(
      static_cast<float>(ExcelColWidthToMillimetres(*FWorkbook, R.Word() / 256.0)), suMillimeters);
}

void TsSpreadBIFFReader::ReadHORIZONTALPAGEBREAKS(TsBIFFRecordReader& R) {
  // An entry takes six bytes, a row and the four bytes skipped below. The announced count is
  // limited to what the data can hold: a count of 100 with 12 bytes of entries gives two breaks.
  const uint32_t count = std::min<uint32_t>(R.Word(), static_cast<uint32_t>(R.BytesLeft() / 6));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t row = R.Word();
    R.Skip(4);
    // The mark set here is the one ReadROW looks for, so a ROW record read later keeps the break.
    FWorksheet->AddPageBreakToRow(row);
  }
}

void TsSpreadBIFFReader::ReadVERTICALPAGEBREAKS(TsBIFFRecordReader& R) {
  // The entries have the same six bytes as those for rows, with the column in the first word.
  // ReadCOLINFO keeps the marks on columns it writes later.
  const uint32_t count = std::min<uint32_t>(R.Word(), static_cast<uint32_t>(R.BytesLeft() / 6));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t col = R.Word();
    R.Skip(4);
    FWorksheet->AddPageBreakToCol(col);
  }
}

// ---------------------------------------------------------------- window, panes, selection

void TsSpreadBIFFReader::ReadWINDOW2(TsBIFFRecordReader& R) {
  const uint16_t options = R.Word();
  TsSheetOptions sheetOptions = FWorksheet->Options();
  IncludeIf(sheetOptions, soShowGridLines, options & 0x0002);
  IncludeIf(sheetOptions, soShowHeaders, options & 0x0004);
  // ReadPANE tests this option to tell frozen counts from split positions, so WINDOW2 has to be
  // read before the sheet's PANE record.
  IncludeIf(sheetOptions, soHasFrozenPanes, options & 0x0008);
  FWorksheet->SetOptions(sheetOptions);
  if (options & 0x0400) FWorkbook->SelectSheet(FWorksheet);
  // A clear bit leaves the sheet's direction as it is rather than forcing left to right.
  if (options & 0x0040) FWorksheet->SetBiDiMode(bdRTL);
}

void TsSpreadBIFFReader::ReadPANE(TsBIFFRecordReader& R) {
  const uint16_t x = R.Word();
  const uint16_t y = R.Word();
  R.Skip(4);  // top row, left column
  // The active pane is stored before the return below because ReadSELECTION needs it for split
  // windows as well as frozen ones.
  FActivePane = R.Byte();
  // Without frozen panes the two values are split positions in twips, not counts.
  if (!FWorksheet->Options().Contains(soHasFrozenPanes)) return;
  FWorksheet->SetFrozenCols(x);
  FWorksheet->SetFrozenRows(y);
  // Zero columns and zero rows freeze nothing, so the option that WINDOW2 set is taken back.
  if (x == 0 && y == 0) {
    TsSheetOptions options = FWorksheet->Options();
    options.Exclude(soHasFrozenPanes);
    FWorksheet->SetOptions(options);
  }
}

void TsSpreadBIFFReader::ReadSELECTION(TsBIFFRecordReader& R) {
  const uint8_t pane = R.Byte();
  const uint32_t activeRow = R.Word();
  const uint32_t activeCol = R.Word();
  R.Word();  // index of the range with the active cell
  const uint32_t count = std::min<uint32_t>(R.Word(), static_cast<uint32_t>(R.BytesLeft() / 6));
  // Each pane can have its own SELECTION record, but the sheet takes one selection. Only the
  // record of the pane that PANE named as active counts, so PANE must be read first.
  if (pane != FActivePane) return;
  if (count > 0) {
    TsCellRangeArray ranges;
    ranges.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      TsCellRange r;
      // Rows are words and columns single bytes, 2 + 2 + 1 + 1 = 6 bytes a range, which is the
      // divisor used for the count above.
      r.Row1 = R.Word();
      r.Row2 = R.Word();
      r.Col1 = R.Byte();
      r.Col2 = R.Byte();
      ranges.push_back(r);
    }
    FWorksheet->SetSelection(ranges);
  }
  // The active cell is set after the ranges, and also when the record lists no range.
  FWorksheet->SelectCell(activeRow, activeCol);
}

void TsSpreadBIFFReader::ReadSCL(TsBIFFRecordReader& R) {
  const uint16_t numerator = R.Word();
  const uint16_t denominator = R.Word();
  // The zoom is a fraction, 3 over 4 giving 0.75; the cast keeps the division from being done in
  // integers. A zero denominator leaves the zoom unchanged.
  if (denominator != 0) FWorksheet->SetZoomFactor(double(numerator) / denominator);
}

// ---------------------------------------------------------------- page setup

void TsSpreadBIFFReader::ReadMargin(TsBIFFRecordReader& R, int32_t AMargin) {
  // Margins are stored in inches and the layout takes millimetres: 0.75 becomes 19.05. A value
  // that is infinite or not a number is dropped and the earlier margin stays.
  const double value = R.Double() * 25.4;
  if (!std::isfinite(value)) return;
  TsPageLayout& layout = FWorksheet->PageLayout();
  switch (AMargin) {
    case 0:
      layout.SetLeftMargin(value);
      break;
    case 1:
      layout.SetRightMargin(value);
      break;
    case 2:
      layout.SetTopMargin(value);
      break;
    default:
      layout.SetBottomMargin(value);
      break;
  }
}

void TsSpreadBIFFReader::ReadPAGESETUP(TsBIFFRecordReader& R) {
  TsPageLayout& layout = FWorksheet->PageLayout();
  const uint16_t paper = R.Word();
  const uint16_t scale = R.Word();
  const uint16_t startPage = R.Word();
  const uint16_t fitWidth = R.Word();
  const uint16_t fitHeight = R.Word();
  const uint16_t options = R.Word();
  R.Skip(4);  // resolutions
  const double headerMargin = R.Double() * 25.4;
  const double footerMargin = R.Double() * 25.4;
  const uint16_t copies = R.Word();

  // A code without a size (0 among them) leaves the page as it is.
  if (paper < PaperSizes.size() && PaperSizes[paper].Width > 0) {
    layout.SetPageWidth(PaperSizes[paper].Width);
    layout.SetPageHeight(PaperSizes[paper].Height);
  }
  // This copy is taken before the setters and written back after them, so the set built here is
  // the one the layout ends with. Bits are only added: options from other records, such as
  // centring, survive a clear bit.
  TsPrintOptions printOptions = layout.Options();
  layout.SetScalingFactor(scale);
  layout.SetStartPageNumber(startPage);
  // The page counts are stored whether or not fitting is in use; the option that turns fitting on
  // comes from ReadWSBOOL.
  layout.SetFitWidthToPages(fitWidth);
  layout.SetFitHeightToPages(fitHeight);
  if (options & 0x0001) printOptions.Include(poPrintPagesByRows);
  // Orientation is set from this bit in any case. Bit 0x0040 only adds poDefaultOrientation beside
  // it.
  layout.SetOrientation((options & 0x0002) ? spoPortrait : spoLandscape);
  if (options & 0x0008) printOptions.Include(poMonochrome);
  if (options & 0x0010) printOptions.Include(poDraftQuality);
  if (options & 0x0020) printOptions.Include(poPrintCellComments);
  if (options & 0x0040) printOptions.Include(poDefaultOrientation);
  if (options & 0x0080) printOptions.Include(poUseStartPageNumber);
  if (options & 0x0200) printOptions.Include(poCommentsAtEnd);
  layout.SetOptions(printOptions);
  if (std::isfinite(headerMargin)) layout.SetHeaderMargin(headerMargin);
  if (std::isfinite(footerMargin)) layout.SetFooterMargin(footerMargin);
  layout.SetCopies(copies);
}

void TsSpreadBIFFReader::ReadHeaderFooter(TsBIFFRecordReader& R, bool AIsHeader) {
  // An empty record, or a length of zero, leaves the header or footer as it was.
  if (R.RecordSize() == 0) return;
  const uint8_t len = R.Byte();
  if (len == 0) return;
  const std::string text = ReadCodePageText(R, len);
  TsPageLayout& layout = FWorksheet->PageLayout();
  if (AIsHeader) {
    // The text goes to index 1 and index 2 is emptied. With poDifferentOddEven removed below, the
    // one text serves odd and even pages alike.
    layout.SetHeaders(1, text);
    layout.SetHeaders(2, "");
  } else {
    layout.SetFooters(1, text);
    layout.SetFooters(2, "");
  }
  TsPrintOptions options = layout.Options();
  options.Exclude(poDifferentOddEven);
  layout.SetOptions(options);
}

namespace {

void IncludeIfOne(TsPageLayout& ALayout, uint16_t AValue, TsPrintOption AOption) {
  // Any value but 1 returns without clearing the option, so a record with 0 does not undo one set
  // earlier.
  if (AValue != 1) return;
  TsPrintOptions options = ALayout.Options();
  options.Include(AOption);
  ALayout.SetOptions(options);
}

}  // namespace

void TsSpreadBIFFReader::ReadHCENTER(TsBIFFRecordReader& R) {
  IncludeIfOne(FWorksheet->PageLayout(), R.Word(), poHorCentered);
}

void TsSpreadBIFFReader::ReadVCENTER(TsBIFFRecordReader& R) {
  IncludeIfOne(FWorksheet->PageLayout(), R.Word(), poVertCentered);
}

void TsSpreadBIFFReader::ReadPRINTHEADERS(TsBIFFRecordReader& R) {
  IncludeIfOne(FWorksheet->PageLayout(), R.Word(), poPrintHeaders);
}

void TsSpreadBIFFReader::ReadPRINTGRIDLINES(TsBIFFRecordReader& R) {
  IncludeIfOne(FWorksheet->PageLayout(), R.Word(), poPrintGridLines);
}

void TsSpreadBIFFReader::ReadWSBOOL(TsBIFFRecordReader& R) {
  TsPageLayout& layout = FWorksheet->PageLayout();
  TsPrintOptions options = layout.Options();
  // Bit 0x0100 decides whether the page counts read by ReadPAGESETUP are used for scaling.
  IncludeIf(options, poFitPages, R.Word() & 0x0100);
  layout.SetOptions(options);
}

// ---------------------------------------------------------------- protection

void TsSpreadBIFFReader::ReadPROTECT(TsBIFFRecordReader& R) {
  const bool on = R.Word() == 1;
  // Without a current sheet the record belongs to the workbook's globals and locks the structure;
  // with one it protects that sheet's cells.
  if (FWorksheet) {
    TsWorksheetProtections protection = FWorksheet->Protection();
    if (on) protection.Include(spCells);
    FWorksheet->SetProtection(protection);
    FWorksheet->Protect(on);
    return;
  }
  TsWorkbookProtections protection = FWorkbook->Protection();
  IncludeIf(protection, bpLockStructure, on);
  FWorkbook->SetProtection(protection);
}

void TsSpreadBIFFReader::ReadOBJECTPROTECT(TsBIFFRecordReader& R) {
  TsWorksheetProtections protection = FWorksheet->Protection();
  // Any nonzero word counts as on here, whereas ReadPROTECT accepts only 1. FWorksheet must be
  // set, which holds because only the sheet layout switch calls this method.
  IncludeIf(protection, spObjects, R.Word() != 0);
  FWorksheet->SetProtection(protection);
}

void TsSpreadBIFFReader::ReadWINDOWPROTECT(TsBIFFRecordReader& R) {
  TsWorkbookProtections protection = FWorkbook->Protection();
  IncludeIf(protection, bpLockWindows, R.Word() != 0);
  FWorkbook->SetProtection(protection);
}

void TsSpreadBIFFReader::ReadPASSWORD(TsBIFFRecordReader& R) {
  const uint16_t verifier = R.Word();
  // A verifier of zero means that no password was set, so the crypto data stays untouched.
  if (verifier == 0) return;
  TsCryptoInfo& info = FWorksheet ? FWorksheet->CryptoInfo() : FWorkbook->CryptoInfo();
  InitCryptoInfo(info);
  // The file keeps only a 16-bit verifier, not the password. It is stored as hexadecimal text
  // padded to four digits, so 0x0123 becomes "0123".
  info.PasswordHash = Format("%.4x", verifier);
  info.Algorithm = caExcel;
}

// ---------------------------------------------------------------- workbook settings

void TsSpreadBIFFReader::ReadDATEMODE(TsBIFFRecordReader& R) {
  const uint16_t mode = R.Word();
  // Modes 0 and 1 select the 1900 and 1904 date systems. With any other value the serial numbers
  // of dates would have no known base, so reading stops.
  if (mode > 1) throw ERoDadovediradReader(Format(rsUnknownDateMode, mode));
  FDateMode = mode;
}

void TsSpreadBIFFReader::ReadCODEPAGE(TsBIFFRecordReader& R) {
  FCodePageRecord = CodePageNameOfValue(R.Word(), FCodePage);
  // What was remembered under the former code page need not hold under the new one, so the ASCII
  // finding goes back to unknown and the recent labels are emptied.
  FASCIIKept = akUnknown;
  for (TRecentLabel& label : FRecentLabels) label = {};
}

void TsSpreadBIFFReader::ReadPALETTE(TsBIFFRecordReader& R) {
  const uint32_t count = std::min<uint32_t>(R.Word(), static_cast<uint32_t>(R.BytesLeft() / 4));
  // The palette is rebuilt from the start, so the file's colours follow directly after the
  // built-in ones and a second PALETTE record replaces the first instead of adding to it.
  FPalette.Clear();
  FPalette.AddBuiltinColors(false);
  // Only the low 24 bits hold the colour; the mask drops the fourth byte.
  for (uint32_t i = 0; i < count; ++i) FPalette.AddColor(R.DWord() & 0xFFFFFF);
  // This runs once the palette is complete, since it has to see the file's colours and not just
  // the built-in ones.
  FixPaletteColors();
}

void TsSpreadBIFFReader::ReadEXTERNCOUNT(TsBIFFRecordReader& R) {
  // The announced count is read but not used: the list made here grows with each name that
  // ReadEXTERNSHEET adds.
  R.Word();
  FLinkLists.Add(FWorksheet);
}

void TsSpreadBIFFReader::ReadEXTERNSHEET(TsBIFFRecordReader& R) {
  const uint8_t len = R.Byte();
  const uint8_t type = R.Byte();
  // For type 3 the length byte counts the name alone; for the others it includes the type byte
  // already read. A length of 5 means 5 bytes in the first case and 4 in the second.
  const size_t count = type == 3 ? len : (len > 0 ? len - 1u : 0u);
  const uint8_t* bytes = R.Bytes(std::min<size_t>(count, static_cast<size_t>(R.BytesLeft())));
  if (type != 3) return;
  const std::string name = ConvertCodePageText(std::string_view(reinterpret_cast<const char*>(bytes), count));
  TsBIFFExternSheetList* list = FLinkLists.GetLocalLinks(FWorksheet);
  // A table that no EXTERNCOUNT announced is made on the spot.
  if (!list) list = &FLinkLists.Add(FWorksheet).Sheets;
  list->AddSheet(name, 1);
}

// ---------------------------------------------------------------- BIFF5 notes

void TsSpreadBIFFReader::ReadNOTE(TsBIFFRecordReader& R) {
  const uint32_t row = R.Word();
  const uint32_t col = R.Word();
  const uint32_t len = R.Word();
  auto finish = [&](uint32_t ARow, uint32_t ACol, const std::string& AText) {
    // Line ends and code page are handled on the joined text. A CR LF pair or a multi-byte
    // character split between two records would otherwise be treated as two separate pieces.
    FWorksheet->WriteCommentAt(ARow, ACol, ConvertCodePageText(NormalizeCommentLines(AText)));
  };
  const uint32_t inRecord = std::min<uint32_t>(len, static_cast<uint32_t>(R.BytesLeft()));
  const uint8_t* bytes = R.Bytes(inRecord);
  const std::string_view part(reinterpret_cast<const char*>(bytes), inRecord);
  // Row 0xFFFF marks a continuation of the note begun before, so it carries no cell position and
  // its length covers only its own part.
  if (row == 0xFFFF) {
    // A continuation without a note waiting for it has no cell to go to and is dropped.
    if (!FPendingCell || FCommentLen == 0) return;
    FCommentText.append(part);
    // The note is written once the announced length is reached: 5000 bytes might come as 2048,
    // 2048 and 904, and only the third part completes it. Clearing the three fields makes a
    // further continuation fall under the test above.
    if (FCommentText.size() >= FCommentLen) {
      finish(FPendingCell->Row, FPendingCell->Col, FCommentText);
      FCommentText.clear();
      FCommentLen = 0;
      FPendingCell = nullptr;
    }
    return;
  }
  // The first record announces the length of the whole note. If it holds less, the text so far,
  // the total and the cell are kept until the continuations have supplied the rest.
  if (len > inRecord) {
    FCommentText.assign(part);
    FCommentLen = len;
    FPendingCell = FWorksheet->GetCell(row, col);
    return;
  }
  finish(row, col, std::string(part));
}

}  // namespace celvane
