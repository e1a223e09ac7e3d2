/*
 * Produces a sheet's worksheet part, its relationships part and the cells inside. WriteWorksheet
 * opens a compressed stream with FOut on top and calls the element writers in schema order; the
 * sheet data in between is passed on cell by cell. The cell methods write to FOut and ignore the
 * stream they are handed, apart from passing it on, so they work only while WriteWorksheet holds
 * that writer. Texts of labels go to the shared strings in step with a running index. Both parts
 * take their relationship ids from GetSheetRelIDs, which must give the same answer each time.
 */
#include <charconv>
#include <cmath>
#include <cstring>

#include "formats/ooxml/xlsxooxml_writer.h"
#include "formats/ooxml/xlsxooxml_writer_features.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "model/strings/dozstrings_writers.h"
#include "model/worksheet_hyperlinktext.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Excel's limit for the text of one cell, counted in characters and not in bytes.
constexpr int64_t kMaxCharsInTextCell = 32767;

// Error values as the format writes them; those it does not know go out as #N/A.
std::string_view ExcelErrorText(TsErrorValue AValue) {
  switch (AValue) {
    case errEmptyIntersection:
      return "#NULL!";
    case errDivideByZero:
      return "#DIV/0!";
    case errWrongType:
      return "#VALUE!";
    case errIllegalRef:
      return "#REF!";
    case errWrongName:
      return "#NAME?";
    case errOverflow:
      return "#NUM!";
    default:
      return "#N/A";
  }
}

// Room for a whole c element without a formula or text: the start (with the
// longest address and style), a type and a number.
constexpr size_t kCellRoom = 128;

// Copies without a terminator or a length check: the caller must have reserved enough room.
// Returns the new end, so calls can be chained.
char* Put(char* AOut, std::string_view AText) {
  std::memcpy(AOut, AText.data(), AText.size());
  return AOut + AText.size();
}

}  // namespace

// Hands out ids in a fixed order, with the hyperlinks last because they need an open-ended run of
// numbers. A sheet with comments, a drawing and links gets 1 and 2 for the comments, 3 for the
// drawing and 4 onwards for the links. Ids that are not needed keep their initial value, which the
// callers tell apart by its sign.
TsSheetRelIDs TsSpreadOOXMLWriter::GetSheetRelIDs(TsWorksheet* AWorksheet) const {
  TsSheetRelIDs ids;
  int32_t next = 1;
  if (FFeatures->WritesComments(AWorksheet)) {
    // Comments take two ids: 1 for the VML drawing, which the worksheet names, and 2 for the
    // comments part, which only the relationships mention.
    ids.LegacyDrawing = 1;
    next = 3;
  }
  if (FFeatures->WritesDrawing(AWorksheet)) ids.Drawing = next++;
  if (FFeatures->WritesHeaderFooterImages(AWorksheet)) ids.HFDrawing = next++;
  if (AWorksheet->Hyperlinks().Count() > 0) ids.FirstHyperlink = next;
  return ids;
}

// ------------------------------------------------------------ worksheet part

void TsSpreadOOXMLWriter::WriteWorksheet(TsWorksheet* AWorksheet) {
  // One stream per sheet, added in the order the sheets are written; the cell calls below rely on
  // the current one being the last.
  FSSheets.push_back(std::make_unique<TsDeflatingStream>());
  FOut = std::make_unique<TXMLTextWriter>(*FSSheets.back());
  TXMLTextWriter& out = *FOut;
  const TsSheetRelIDs ids = GetSheetRelIDs(AWorksheet);
  out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?><worksheet xmlns=\"" << kNsSpreadsheetML
      << "\" xmlns:r=\"" << kNsOfficeRelationships << "\">";
  // The order of the calls down to legacyDrawingHF is the sequence of the schema. Excel reports a
  // file with elements out of order as damaged, so a new element must go into its proper place.
  WriteSheetPr(out, AWorksheet);
  WriteDimension(out, AWorksheet);
  WriteSheetViews(out, AWorksheet);
  WriteSheetFormatPr(out, AWorksheet);
  WriteCols(out, AWorksheet);
  WriteSheetData(out, AWorksheet);
  WriteSheetProtection(out, AWorksheet);
  WriteMergedCells(out, AWorksheet);
  FFeatures->WriteConditionalFormatting(out, AWorksheet);
  WriteHyperlinks(out, AWorksheet, ids.FirstHyperlink);
  WritePrintOptions(out, AWorksheet);
  WritePageMargins(out, AWorksheet);
  WritePageSetup(out, AWorksheet);
  WriteHeaderFooter(out, AWorksheet);
  WriteRowBreaks(out, AWorksheet);
  WriteColBreaks(out, AWorksheet);
  if (ids.Drawing > 0) out << "<drawing r:id=\"rId" << std::to_string(ids.Drawing) << "\" />";
  if (ids.LegacyDrawing > 0)
    out << "<legacyDrawing r:id=\"rId" << std::to_string(ids.LegacyDrawing) << "\" />";
  if (ids.HFDrawing > 0) out << "<legacyDrawingHF r:id=\"rId" << std::to_string(ids.HFDrawing) << "\" />";
  out << "</worksheet>";
  // The buffered text has to reach the stream before the writer goes away.
  out.Flush();
  FOut.reset();
}

void TsSpreadOOXMLWriter::WriteWorksheetRels(TsWorksheet* AWorksheet) {
  // Sized by sheet number, so the index stays right when sheets have no relationships; those keep
  // an empty entry.
  FSSheetRels.resize(static_cast<size_t>(FCurSheetNum) + 1);
  const TsSheetRelIDs ids = GetSheetRelIDs(AWorksheet);
  if (ids.LegacyDrawing < 0 && ids.Drawing < 0 && ids.HFDrawing < 0 && ids.FirstHyperlink < 0) return;
  TTempStream& stream = FSSheetRels.back();
  stream = CreateTempStream(*FWorkbook, Format("dozWSR%d", static_cast<int64_t>(FCurSheetNum)));
  TXMLTextWriter out(*stream);
  out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<Relationships xmlns=\"" << kNsPackageRelationships
      << "\">\r\n";
  const auto relationship = [&](int32_t AId, const std::string& ATarget, const char* AType, bool AExternal) {
    out << "  ";
    out.StartElement("Relationship");
    out.AttributeRaw("Id", TsWriterText("rId" + std::to_string(AId)));
    out.AttributeURI("Target", ATarget);
    if (AExternal) out.AttributeRaw("TargetMode", "External");
    out.AttributeRaw("Type", AType);
    out.EndElement();
    out << "\r\n";
  };
  // The comments part uses the second of the two reserved ids. Part names count sheets from 1, so
  // sheet 0 refers to comments1.xml.
  if (ids.LegacyDrawing > 0) {
    relationship(ids.LegacyDrawing + 1, Format("../comments%d.xml", static_cast<int64_t>(FCurSheetNum + 1)),
                 kRelTypeComments, false);
    relationship(ids.LegacyDrawing,
                 Format("../drawings/vmlDrawing%d.vml", static_cast<int64_t>(FNextVmlDrawingNumber)),
                 kRelTypeVMLDrawing, false);
    // The number runs on over all sheets, shared by comment drawings and header or footer images.
    // A first sheet with both refers to vmlDrawing1 and vmlDrawing2, in this order, and the
    // drawings have to be stored in the same order.
    ++FNextVmlDrawingNumber;
  }
  if (ids.FirstHyperlink > 0) {
    int32_t n = ids.FirstHyperlink;
    for (const TsHyperlink* link : AWorksheet->Hyperlinks().GetEnumerator()) {
      std::string target, location;
      SplitHyperlink(link->Target, target, location);
      // A link within the workbook has no relationship and must not advance n, exactly as in
      // WriteHyperlinks.
      if (target.empty()) continue;
      relationship(n++, HyperlinkTargetURI(target), kRelTypeHyperlink, true);
    }
  }
  if (ids.Drawing > 0)
    relationship(ids.Drawing, Format("../drawings/drawing%d.xml", static_cast<int64_t>(FCurSheetNum + 1)),
                 kRelTypeDrawing, false);
  if (ids.HFDrawing > 0) {
    relationship(ids.HFDrawing,
                 Format("../drawings/vmlDrawing%d.vml", static_cast<int64_t>(FNextVmlDrawingNumber)),
                 kRelTypeVMLDrawing, false);
    ++FNextVmlDrawingNumber;
  }
  out << "</Relationships>";
  out.Flush();
}

// ------------------------------------------------------------ rows

void TsSpreadOOXMLWriter::WriteRowAttributes(TXMLTextWriter& AOut, TsWorksheet* AWorksheet, uint32_t ARow) {
  // A row without a record has nothing to add; its cells are still written by the caller.
  const TRow* row = AWorksheet->FindRow(ARow);
  if (!row) return;
  // A row of the default height has no height of its own: its record's 0 is none.
  if (row->RowHeightType != rhtDefault)
    AOut << " ht=\""
         << FloatToStrF(AWorksheet->GetRowHeight(ARow, suPoints), ffFixed, 15, 2, FPointSeparatorSettings)
         << "\"";
  // An automatic height is written as ht alone. This flag marks only heights that were set on
  // purpose and should not be refitted.
  if (row->RowHeightType == rhtCustom) AOut << " customHeight=\"1\"";
  // Excel applies the row style in s only together with customFormat.
  if (row->FormatIndex > 0) {
    AOut << " s=\"";
    AOut.AppendInt(row->FormatIndex);
    AOut << "\" customFormat=\"1\"";
  }
  if (row->Options.Contains(croHidden)) AOut << " hidden=\"1\"";
}

// Merges two ascending sequences, the row records and the cells, into one run of row elements.
// Both must be sorted by row, since rows in the file have to ascend and no row may appear twice.
void TsSpreadOOXMLWriter::WriteSheetData(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  uint32_t firstRow, lastRow, firstCol, lastCol;
  GetSheetDimensions(AWorksheet, firstRow, lastRow, firstCol, lastCol);
  AOut << "<sheetData>";
  // In virtual mode the stored cells are not looked at. Without a handler, or with no rows or
  // columns, the element stays empty but is still written, as the schema requires it.
  if (FWorkbook->Options().Contains(boVirtualMode)) {
    if (AWorksheet->OnWriteCellData && AWorksheet->VirtualRowCount() > 0 && AWorksheet->VirtualColCount() > 0)
      WriteVirtualCells(AWorksheet, lastRow, lastCol);
    AOut << "</sheetData>";
    return;
  }
  // The same for all rows and counted from 1: columns 0 to 4 give "1:5".
  const std::string spans =
      std::to_string(uint64_t{firstCol} + 1) + ":" + std::to_string(uint64_t{lastCol} + 1);
  // Rows with cells or a record of their own, in order: an empty row between
  // them says nothing, so the part grows with the cells, not with the sheet's extent.
  const TsRowRecords& records = AWorksheet->Rows();
  auto record = records.begin();
  const auto openRow = [&](uint32_t ARow) {
    AOut << "<row r=\"";
    AOut.AppendInt(int64_t{ARow} + 1);
    AOut << "\" spans=\"" << spans << '"';
    WriteRowAttributes(AOut, AWorksheet, ARow);
    AOut << ">";
  };
  // Writes the records in front of ARow as empty rows, then steps over the record of ARow itself,
  // which openRow finds on its own. With records 0, 3 and 5 and cells only in row 3, r="1" is
  // written here, r="4" by the cell loop and r="6" by the final call.
  const auto recordsBefore = [&](uint32_t ARow) {
    for (; record != records.end() && (*record)->Row < ARow; ++record) {
      if ((*record)->Row > lastRow) continue;
      openRow((*record)->Row);
      AOut << "</row>";
    }
    if (record != records.end() && (*record)->Row == ARow) ++record;
  };
  bool open = false;
  uint32_t current = 0;
  for (PCell cell : AWorksheet->Cells().GetEnumerator()) {
    // Cells come in row order, so nothing after this one can be in range. A column out of range
    // only skips the cell, because later rows may still have some.
    if (cell->Row > lastRow) break;
    if (cell->Col > lastCol) continue;
    // The flag is needed because current starts at 0, which is a real row. The old row is closed
    // before the records in between are written, or the rows would nest.
    if (!open || cell->Row != current) {
      if (open) AOut << "</row>";
      recordsBefore(cell->Row);
      current = cell->Row;
      openRow(current);
      open = true;
    }
    WriteCellToStream(*FSSheets.back(), cell);
  }
  if (open) AOut << "</row>";
  // Writes the records below the last cell, up to and including lastRow.
  recordsBefore(lastRow + 1);
  AOut << "</sheetData>";
}

// Asks for each cell of the area in turn and stores none: the one TCell is filled anew for each
// position. Each row up to ALastRow gets an element, even if it has no cells.
void TsSpreadOOXMLWriter::WriteVirtualCells(TsWorksheet* AWorksheet, uint32_t ALastRow, uint32_t ALastCol) {
  TXMLTextWriter& out = *FOut;
  TCell cell;
  for (uint32_t r = 0; r <= ALastRow; ++r) {
    out << "<row r=\"";
    out.AppendInt(int64_t{r} + 1);
    out << "\" spans=\"1:";
    out.AppendInt(AWorksheet->VirtualColCount());
    out << "\"";
    WriteRowAttributes(out, AWorksheet, r);
    out << ">";
    for (uint32_t c = 0; c <= ALastCol; ++c) {
      bool hasStyle = false;
      const TVariant value = FetchVirtualCell(AWorksheet, r, c, cell, hasStyle);
      // An empty value is skipped only if it has no style either; a styled one goes out as a blank
      // cell.
      if ((value.IsNull() || value.VarType() == varEmpty) && !hasStyle) continue;
      WriteCellToStream(*FSSheets.back(), &cell);
    }
    out << "</row>";
  }
}

// ------------------------------------------------------------ cells

char* TsSpreadOOXMLWriter::BeginCell(char* AOut, uint32_t ARow, uint32_t ACol, const TCell* ACell) {
  // The row's digits are the same for all cells of the row.
  if (ARow != FRowDigitsRow) {
    FRowDigitsRow = ARow;
    FRowDigitsLength = static_cast<uint8_t>(
        std::to_chars(FRowDigits, FRowDigits + sizeof(FRowDigits), uint64_t{ARow} + 1).ptr - FRowDigits);
  }
  char* p = Put(AOut, "<c r=\"");
  char letters[8];
  char* first = letters + sizeof(letters);
  // Column letters have no zero digit, hence the minus 1 at each step; they are built from right
  // to left. For ACol 27, c is 28 and gives 'B', then 1 gives 'A', so the name is "AB". Eight
  // places are enough for any 32-bit column.
  for (uint32_t c = ACol + 1; c > 0; c = (c - 1) / 26) *--first = static_cast<char>('A' + (c - 1) % 26);
  p = Put(p, std::string_view(first, static_cast<size_t>(letters + sizeof(letters) - first)));
  p = Put(p, std::string_view(FRowDigits, FRowDigitsLength));
  p = Put(p, "\" s=\"");
  p = std::to_chars(p, p + 12, GetStyleIndex(ACell)).ptr;
  *p++ = '"';
  // The start tag is still open here. The caller adds a type attribute, closes the tag or ends the
  // element.
  return p;
}

// Reserve gives raw room in the writer and Commit takes the end of what was filled. Nothing else
// may go to the writer between the two. A blank cell exists only to carry its style.
void TsSpreadOOXMLWriter::WriteBlank(TStream&, uint32_t ARow, uint32_t ACol, PCell ACell) {
  char* p = BeginCell(FOut->Reserve(kCellRoom), ARow, ACol, ACell);
  FOut->Commit(Put(p, " />"));
}

void TsSpreadOOXMLWriter::WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue,
                                      PCell ACell) {
  // A number cell cannot hold infinity or NaN: such a value goes out as the error it stands for.
  if (!std::isfinite(AValue)) {
    // Goes out as "#NUM!", with the cell's style kept.
    WriteError(AStream, ARow, ACol, errOverflow, ACell);
    return;
  }
  char* p = BeginCell(FOut->Reserve(kCellRoom), ARow, ACol, ACell);
  p = FloatToShortestChars(Put(p, " t=\"n\"><v>"), AValue);
  FOut->Commit(Put(p, "</v></c>"));
}

// A time interval is a plain number of days without a starting date, so 1.5 stays 1.5 and shows as
// 36 hours. Other values are converted to the workbook's date system first.
void TsSpreadOOXMLWriter::WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue,
                                        PCell ACell) {
  WriteNumber(
      AStream, ARow, ACol,
      IsTimeIntervalStyle(ACell->FormatIndex) ? AValue : ConvertDateTimeToExcelDateTime(AValue, FDateMode),
      ACell);
}

bool TsSpreadOOXMLWriter::IsTimeIntervalStyle(int32_t AFormatIndex) {
  // An index outside the list stands for the default format, as it does in the workbook.
  if (AFormatIndex < 0 || AFormatIndex >= FWorkbook->GetNumCellFormats()) AFormatIndex = 0;
  const auto index = static_cast<size_t>(AFormatIndex);
  // Remembers the answer per format, with -1 for not looked up yet, so the number format is
  // examined once and not for each cell. The list is resized before the reference below is taken,
  // as resizing could invalidate it.
  if (index >= FTimeIntervalStyles.size()) FTimeIntervalStyles.resize(index + 1, -1);
  int8_t& known = FTimeIntervalStyles[index];
  if (known < 0) {
    const TsCellFormat* fmt = FWorkbook->GetPointerToCellFormat(AFormatIndex);
    known = IsTimeIntervalParams(FWorkbook->GetNumberFormat(fmt->NumberFormatIndex)) ? 1 : 0;
  }
  return known == 1;
}

void TsSpreadOOXMLWriter::WriteBool(TStream&, uint32_t ARow, uint32_t ACol, bool AValue, PCell ACell) {
  char* p = BeginCell(FOut->Reserve(kCellRoom), ARow, ACol, ACell);
  FOut->Commit(Put(p, AValue ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>"));
}

void TsSpreadOOXMLWriter::WriteError(TStream&, uint32_t ARow, uint32_t ACol, TsErrorValue AValue,
                                     PCell ACell) {
  char* p = BeginCell(FOut->Reserve(kCellRoom), ARow, ACol, ACell);
  p = Put(Put(p, " t=\"e\"><v>"), ExcelErrorText(AValue));
  FOut->Commit(Put(p, "</v></c>"));
}

void TsSpreadOOXMLWriter::WriteLabel(TStream&, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                                     PCell ACell) {
  std::string_view value = AValue;
  // A text never has more characters than bytes, so the slower character count is needed only for
  // texts longer than the limit in bytes.
  if (value.size() > static_cast<size_t>(kMaxCharsInTextCell) && UTF8Length(value) > kMaxCharsInTextCell) {
    // The position is that of the first character beyond the limit, so the cut never splits a
    // multi-byte character.
    value = value.substr(0, UTF8CharToByteIndex(value, kMaxCharsInTextCell + 1));
    FWorkbook->AddErrorMsgFmt(rsTruncatedInCell, kMaxCharsInTextCell, GetCellString(ARow, ACol));
  }
  // Each label adds its own si entry, even for a text that occurred before. The cell refers to it
  // by position.
  TXMLTextWriter& sst = *FSharedOut;
  if (FWorksheet->Cells().RichTextParams(ACell).empty()) {
    sst << "<si><t xml:space=\"preserve\">";
    // A text that only looks like an escape must not read back as one, and a
    // carriage return must not read back as a line feed.
    const std::string escaped = NeedsUnderscoreHexEscape(value) ? EscapeUnderscoreHex(value) : std::string();
    if (!sst.AppendValidXMLText(escaped.empty() ? value : escaped))
      FWorkbook->AddErrorMsgFmt(rsInvalidCharactersInCell, GetCellString(ARow, ACol));
    sst << "</t></si>";
  } else {
    const TsRichTextParams& runs = FWorksheet->Cells().RichTextParams(ACell);
    const std::string_view text = value;
    // The runs count characters of the text before escaping, so each piece is escaped on its own.
    std::string check(text);
    // The whole text is checked once on a copy, so a cell with several bad pieces gives one
    // message and not one per run.
    if (!ValidXMLText(check, false))
      FWorkbook->AddErrorMsgFmt(rsInvalidCharactersInCell, GetCellString(ARow, ACol));
    const int64_t length = UTF8Length(text);
    // First and last are character positions from 1, both included.
    const auto piece = [&](int64_t AFirst, int64_t ALast) {
      std::string part = EscapeUnderscoreHex(UTF8Copy(text, AFirst, ALast - AFirst + 1));
      ValidXMLText(part, true);
      return part;
    };
    sst << "<si>";
    // Characters before the first run have no font of their own. If that run starts at 5,
    // characters 1 to 4 go out without font properties.
    if (runs.front().FirstIndex > 1)
      sst << "<r><t xml:space=\"preserve\">" << piece(1, runs.front().FirstIndex - 1) << "</t></r>";
    for (size_t i = 0; i < runs.size(); ++i) {
      const int64_t first = std::max<int64_t>(runs[i].FirstIndex, 1);
      // A run ends just before the next one starts: runs at 3 and 7 in a text of 10 cover 3 to 6
      // and 7 to 10.
      const int64_t last = i + 1 < runs.size() ? runs[i + 1].FirstIndex - 1 : length;
      // Happens when two runs start at the same character, or when a run starts beyond the text,
      // for example after it was cut to the limit.
      if (first > last) continue;
      sst << "<r>";
      WriteFont(sst, FWorkbook->GetFont(runs[i].FontIndex), false);
      sst << "<t xml:space=\"preserve\">" << piece(first, last) << "</t></r>";
    }
    sst << "</si>";
  }
  char* p = BeginCell(FOut->Reserve(kCellRoom), ARow, ACol, ACell);
  p = Put(p, " t=\"s\"><v>");
  // The index of the entry just added. The count must go up exactly once per si, or all later
  // cells show the wrong text.
  p = std::to_chars(p, p + 12, FSharedStringsCount).ptr;
  FOut->Commit(Put(p, "</v></c>"));
  ++FSharedStringsCount;
}

// Writes the formula and, where there is one, its last result, so that a reader can show the cell
// without calculating.
void TsSpreadOOXMLWriter::WriteFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) {
  std::string formula;
  // If the kept formula goes out as its value, the cell is already complete. Otherwise the call
  // may leave a text in formula, and only an empty one is rebuilt from the cell.
  if (WriteKeptFormulaAsValue(AStream, ACell, {fdExcelA1}, fdExcelA1, &formula)) return;
  if (formula.empty()) formula = FWorksheet->ReadFormula(ACell);
  // The f element holds the formula without its leading equals sign.
  if (!formula.empty() && formula.front() == '=') formula.erase(0, 1);
  TXMLTextWriter& out = *FOut;
  // Only the start of the cell uses the reserved room. A formula can be longer than that, so the
  // rest goes through the writer's normal calls.
  out.Commit(BeginCell(out.Reserve(kCellRoom), ARow, ACol, ACell));
  // A kept formula whose file stored no value is written without one; a formula cell that
  // shows nothing holds the empty text as its result.
  const bool stored = !HasNoStoredValue(ACell);
  if (stored) {
    // The type has to match the value written further down. Numbers and dates need none, as a
    // number is the format's default.
    switch (ACell->ContentType) {
      case cctEmpty:
      case cctUTF8String:
        out << " t=\"str\"";
        break;
      case cctBool:
        out << " t=\"b\"";
        break;
      case cctError:
        out << " t=\"e\"";
        break;
      default:
        break;
    }
  }
  out << "><f>";
  out.AppendXMLText(formula);
  out << "</f>";
  if (stored) {
    switch (ACell->ContentType) {
      case cctNumber:
      case cctDateTime:
        // Infinity and NaN have no number text, so the formula is then written without a value.
        if (std::isfinite(ACell->NumberValue)) {
          char* p = FloatToShortestChars(Put(out.Reserve(kCellRoom), "<v>"), ACell->NumberValue);
          out.Commit(Put(p, "</v>"));
        }
        break;
      case cctUTF8String:
        out << "<v>";
        // A formula's text result stands in the cell itself and takes no shared string, so the
        // index for labels stays untouched.
        out.AppendValidXMLText(EscapeUnderscoreHex(ACell->Text().View()));
        out << "</v>";
        break;
      case cctBool:
        out << (ACell->BoolValue ? "<v>1</v>" : "<v>0</v>");
        break;
      case cctError:
        out << "<v>" << ExcelErrorText(ACell->ErrorValue) << "</v>";
        break;
      case cctEmpty:
        // Belongs to the type "str" chosen above for an empty cell, and records an empty text as
        // the result.
        out << "<v></v>";
        break;
      default:
        break;
    }
  }
  out << "</c>";
}

}  // namespace celvane
