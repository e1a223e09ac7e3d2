/*
 * Writes a workbook as an Excel 2003 XML spreadsheet. WriteToStream hands a local text writer to
 * the section methods through FOut, and they emit the document from top to bottom, so the order of
 * the calls is the order of the elements. For each worksheet, WriteWorksheet sets FWorksheet and
 * the used block, which the table and cell methods then read. Rows and columns are numbered by
 * position: FPrevRow and FPrevCol remember the last one written, and an index is emitted only
 * after a gap. Each stored cell passes through WriteCellToStream to a writer for its content,
 * which opens the element with StartCell and ends it through FinishCell or EndCell.
 */
#include <charconv>
#include <cmath>

#include "formats/text/textstrings.h"
#include "formats/text/xlsxml.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozLeftOut.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "model/strings/dozstrings_writers.h"
#include "runtime/CounterScope.h"
#include "runtime/DateTimeISO.h"
#include "runtime/FloatText.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Must stay equal to the address bound to the html prefix in the root element, so that unprefixed
// Font tags and their html: attributes belong to one namespace.
constexpr std::string_view kHTMLNamespace = "http://www.w3.org/TR/REC-html40";
// Counts characters, not bytes. A UTF-8 text never has more characters than bytes, so WriteLabel
// can use the byte size as a cheap first test.
constexpr int64_t kMaxTextChars = 32767;

// The characters of an XML 1.0 name; AFirst for its first one.
bool IsNameChar(uint32_t C, bool AFirst) {
  // The colon is legal in an XML name but is not accepted here, so EncodeXMLName escapes it and it
  // cannot be read as the end of a namespace prefix.
  if (C < 0x80) {
    if (C == '_' || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z')) return true;
    return !AFirst && ((C >= '0' && C <= '9') || C == '.' || C == '-');
  }
  // The gaps are deliberate parts of the standard's ranges: 0xD7 and 0xF7, the multiplication and
  // division signs, are no name characters.
  if ((C >= 0xC0 && C <= 0xD6) || (C >= 0xD8 && C <= 0xF6) || (C >= 0xF8 && C <= 0x2FF) ||
      (C >= 0x370 && C <= 0x37D) || (C >= 0x37F && C <= 0x1FFF) || C == 0x200C || C == 0x200D ||
      (C >= 0x2070 && C <= 0x218F) || (C >= 0x2C00 && C <= 0x2FEF) || (C >= 0x3001 && C <= 0xD7FF) ||
      (C >= 0xF900 && C <= 0xFDCF) || (C >= 0xFDF0 && C <= 0xFFFD) || (C >= 0x10000 && C <= 0xEFFFF))
    return true;
  // The middle dot, the combining marks and the two tie characters may continue a name but not
  // begin one.
  return !AFirst && (C == 0xB7 || (C >= 0x300 && C <= 0x36F) || C == 0x203F || C == 0x2040);
}

// A custom property name as an element name: characters an XML name cannot
// hold are written "_xHHHH_", as the Office programs do; a byte that is no
// UTF-8, and a character beyond the four digits, byte by byte.
std::string EncodeXMLName(std::string_view AName) {
  // "1st item" becomes "_x0031_st_x0020_item": the digit is escaped because it comes first, and
  // the space because no name may hold it. Later digits are copied as they are.
  std::string result;
  for (size_t i = 0; i < AName.size();) {
    uint32_t code = static_cast<unsigned char>(AName[i]);
    int32_t size = 1;
    if (code >= 0x80) {
      code = UTF8CodepointAt(AName.substr(i), size);
      // The code point 0xFFFD stands for bytes that could not be decoded, but it is also a real
      // character. Only when the source holds its own three bytes is it taken as that character;
      // otherwise a single byte is consumed and decoding resumes at the next one.
      if (code == 0xFFFD && AName.substr(i, 3) != "\xEF\xBF\xBD") {
        code = static_cast<unsigned char>(AName[i]);
        size = 1;
      }
    }
    // A size of 1 with a code of 0x80 or more marks a broken byte. Without this test a stray 0xE9
    // would pass IsNameChar as an accented letter and be copied raw, leaving invalid UTF-8 in the
    // output.
    const bool character = size > 1 || code < 0x80;
    if (character && IsNameChar(code, result.empty())) {
      result.append(AName.substr(i, static_cast<size_t>(size)));
    } else if (character && code <= 0xFFFF) {
      result += "_x" + IntToHex(code, 4) + "_";
    } else {
      // Reached by broken bytes and by characters above 0xFFFF that are no name characters.
      // U+F0000, for example, is written as "_x00F3__x00B0__x0080__x0080_".
      for (int32_t k = 0; k < size; ++k)
        result += "_x" + IntToHex(static_cast<unsigned char>(AName[i + static_cast<size_t>(k)]), 4) + "_";
    }
    i += static_cast<size_t>(size);
  }
  // An empty property name still needs an element name, since an element without one would make
  // the document malformed.
  return result.empty() ? std::string("_") : result;
}

// The end of a Cell start tag and the start tag of its Data element, by type.
constexpr std::string_view kNumberOpening = ">\r\n          <Data ss:Type=\"Number\">";
constexpr std::string_view kStringOpening = ">\r\n          <Data ss:Type=\"String\">";
constexpr std::string_view kDateTimeOpening = ">\r\n          <Data ss:Type=\"DateTime\">";
constexpr std::string_view kErrorOpening = ">\r\n          <Data ss:Type=\"Error\">";

}  // namespace

// ValidXMLText changes the copy in place. Its result is dropped, so text passing through here is
// repaired without a message; WriteLabel calls ValidXMLText itself because it reports invalid
// characters by cell.
std::string TsSpreadExcelXMLWriter::XMLText(std::string_view AText, bool AProcessLineEndings) {
  std::string text(AText);
  ValidXMLText(text, true, AProcessLineEndings);
  return text;
}

TsSpreadExcelXMLWriter::TsSpreadExcelXMLWriter(TsWorkbook* AWorkbook) : TsCustomSpreadWriter(AWorkbook) {
  // Widths and heights are formatted with these settings, so the file gets a decimal point
  // whatever separator the user's locale has.
  FPointSeparatorSettings = DefaultFormatSettings();
  FPointSeparatorSettings.DecimalSeparator = '.';
  FLimitations.MaxRowCount = 65536;
  FLimitations.MaxColCount = 256;
}

void TsSpreadExcelXMLWriter::WriteToStream(TStream& AStream, TsStreamParams) {
  TXMLTextWriter out(AStream);
  // The writer is a local, so FOut may be used only while this call runs; every section method
  // depends on that.
  const TValueScope<TXMLTextWriter*> writing(FOut, &out);
  LogLeftOut(*FWorkbook, {lokPictures, lokCharts});
  // The prefixes bound here are used without further declaration below: ss and x on sheet, row and
  // cell attributes, dt on custom properties and html on rich text. Renaming one means changing
  // its uses as well.
  out << "<?xml version=\"1.0\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>\r\n"
         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
         "          xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
         "          xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\r\n"
         "          xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
         "          xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\"\r\n"
         "          xmlns:html=\"http://www.w3.org/TR/REC-html40\">\r\n";
  WriteDocumentProperties(AStream);
  WriteCustomDocumentProperties(AStream);
  WriteOfficeDocumentSettings(AStream);
  WriteExcelWorkbook(AStream);
  WriteStyles(AStream);
  WriteWorkbookNames(AStream);
  WriteWorksheets(AStream);
  out << "</Workbook>";
  // The writer buffers its text, so the remainder has to reach the stream before the local goes
  // out of scope.
  out.Flush();
}

void TsSpreadExcelXMLWriter::WriteDocumentProperties(TStream&) {
  const TsMetaData& meta = FWorkbook->MetaData();
  // Without metadata the element is written empty, and the Version item is left out as well.
  if (meta.IsEmpty()) {
    *FOut << "  <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\" />\r\n";
    return;
  }
  *FOut << "  ";
  FOut->StartElement("DocumentProperties");
  FOut->Attribute("xmlns", "urn:schemas-microsoft-com:office:office");
  FOut->CloseStartTag();
  // The text goes out exactly as given. Callers must escape it first with XMLText, which the dates
  // and the version number do not need.
  const auto item = [&](std::string_view AName, std::string_view AText) {
    *FOut << "\r\n    ";
    FOut->StartElement(AName);
    FOut->CloseStartTag();
    *FOut << AText;
    FOut->EndElement();
  };
  if (!meta.Title().empty()) item("Title", XMLText(meta.Title()));
  if (!meta.Subject().empty()) item("Subject", XMLText(meta.Subject()));
  if (!meta.Authors().Empty()) item("Author", XMLText(meta.GetAuthorsText()));
  if (!meta.LastModifiedBy().empty()) item("LastAuthor", XMLText(meta.LastModifiedBy()));
  // A date of zero or less counts as not set and gets no element.
  if (meta.DateCreated() > 0)
    item("Created", DateTimeToISO8601(meta.DateCreated(), idfDateTimeSeconds, true));
  if (meta.DateLastModified() > 0)
    item("LastSaved", DateTimeToISO8601(meta.DateLastModified(), idfDateTimeSeconds, true));
  item("Version", "16.00");
  *FOut << "\r\n  ";
  FOut->EndElement();
  *FOut << "\r\n";
}

void TsSpreadExcelXMLWriter::WriteCustomDocumentProperties(TStream&) {
  const TStringList& custom = FWorkbook->MetaData().Custom();
  if (custom.Empty()) return;
  *FOut << "  <CustomDocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\r\n";
  // The name part of each entry becomes the element name, hence EncodeXMLName, and the value part
  // becomes its text. Every value is typed as a string.
  for (int32_t i = 0; i < custom.Count(); ++i) {
    *FOut << "    ";
    FOut->StartElement(EncodeXMLName(custom.Names(i)));
    FOut->AttributeRaw("dt:dt", "string");
    FOut->CloseStartTag();
    *FOut << XMLText(custom.ValueFromIndex(i));
    FOut->EndElement();
    *FOut << "\r\n";
  }
  *FOut << "  </CustomDocumentProperties>\r\n";
}

void TsSpreadExcelXMLWriter::WriteOfficeDocumentSettings(TStream&) {
  *FOut
      << "  <OfficeDocumentSettings xmlns=\"urn:schemas-microsoft-com:office:office\">\r\n    <AllowPNG/>\r\n"
         "  </OfficeDocumentSettings>\r\n";
}

void TsSpreadExcelXMLWriter::WriteExcelWorkbook(TStream&) {
  const TsWorkbookProtections p = FWorkbook->Protection();
  *FOut << "  <ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">\r\n    <ProtectStructure>";
  *FOut << (p.Contains(bpLockStructure) ? "True" : "False");
  *FOut << "</ProtectStructure>\r\n    <ProtectWindows>";
  *FOut << (p.Contains(bpLockWindows) ? "True" : "False");
  *FOut << "</ProtectWindows>\r\n  </ExcelWorkbook>\r\n";
}

void TsSpreadExcelXMLWriter::WriteWorksheets(TStream& AStream) {
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i)
    WriteWorksheet(AStream, FWorkbook->GetWorksheetByIndex(i));
}

void TsSpreadExcelXMLWriter::WriteWorksheet(TStream& AStream, TsWorksheet* AWorksheet) {
  // The cell methods read FWorksheet rather than take the sheet as a parameter, and WriteTable and
  // WriteRows rely on the bounds filled in next. Both must be set before any part of the sheet is
  // written.
  FWorksheet = AWorksheet;
  GetSheetDimensions(AWorksheet, FFirstRow, FLastRow, FFirstCol, FLastCol);
  *FOut << "  ";
  FOut->StartElement("Worksheet");
  FOut->Attribute("ss:Name", AWorksheet->Name());
  if (AWorksheet->IsProtected()) FOut->AttributeRaw("ss:Protected", "1");
  FOut->CloseStartTag();
  *FOut << "\r\n";
  WriteNames(AStream, AWorksheet);
  WriteTable(AStream, AWorksheet);
  WriteWorksheetOptions(AStream, AWorksheet);
  WriteConditionalFormatting(AStream, AWorksheet);
  WritePageBreaks(AStream, AWorksheet);
  *FOut << "  ";
  FOut->EndElement();
  *FOut << "\r\n";
}

void TsSpreadExcelXMLWriter::WriteNames(TStream&, TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  const std::string sheet = FormulaSheetName(AWorksheet->Name(), fdExcelA1);
  std::string area;
  // Several print ranges are joined by commas into one reference, because they share the single
  // name Print_Area.
  for (int32_t i = 0; i < layout.NumPrintRanges(); ++i) {
    const TsCellRange& r = layout.GetPrintRange(i);
    if (!area.empty()) area += ',';
    area += GetCellRangeString3d_R1C1(sheet, sheet, r.Row1, r.Col1, r.Row2, r.Col2, {}, 0, 0);
  }
  std::string titles;
  if (layout.HasRepeatedCols()) {
    const TsRowColRange& c = layout.RepeatedCols();
    // References in R1C1 style count from 1. Repeated columns 0 to 1 of Sheet1 give
    // "Sheet1!C1:C2", a single column 0 gives "Sheet1!C1", and repeated rows 0 to 2 then add
    // ",Sheet1!R1:R3". The addition is done in 64 bits so that it cannot wrap.
    titles = sheet + "!C" + std::to_string(uint64_t(c.FirstIndex) + 1);
    if (c.LastIndex != c.FirstIndex) titles += ":C" + std::to_string(uint64_t(c.LastIndex) + 1);
  }
  if (layout.HasRepeatedRows()) {
    const TsRowColRange& r = layout.RepeatedRows();
    if (!titles.empty()) titles += ',';
    titles += sheet + "!R" + std::to_string(uint64_t(r.FirstIndex) + 1);
    if (r.LastIndex != r.FirstIndex) titles += ":R" + std::to_string(uint64_t(r.LastIndex) + 1);
  }
  const bool own = HasUserNames(AWorksheet->DefinedNames(), AWorksheet);
  // The Names element is written only when there is something to put in it.
  if (area.empty() && titles.empty() && !own) return;
  const auto namedRange = [&](std::string_view AName, std::string_view ARefersTo) {
    *FOut << "      ";
    FOut->StartElement("NamedRange");
    // The names passed in are fixed words and go in raw. The reference contains the sheet name,
    // which may hold characters that need escaping, so it goes through Attribute.
    FOut->AttributeRaw("ss:Name", TsWriterText(AName));
    FOut->Attribute("ss:RefersTo", ARefersTo);
    FOut->EndTightElement();
    *FOut << "\r\n";
  };
  *FOut << "    <Names>\r\n";
  if (!titles.empty()) namedRange("Print_Titles", titles);
  if (!area.empty()) namedRange("Print_Area", area);
  if (own) WriteUserNames(AWorksheet->DefinedNames(), AWorksheet, "      ");
  *FOut << "    </Names>\r\n";
}

void TsSpreadExcelXMLWriter::WriteTable(TStream& AStream, TsWorksheet* AWorksheet) {
  *FOut << "    ";
  FOut->StartElement("Table");
  // The bounds are zero-based indexes and the attributes are counts from the first column and row,
  // so a last column of 3 gives 4. Empty leading rows and columns are included.
  FOut->AttributeInt("ss:ExpandedColumnCount", int64_t(FLastCol) + 1);
  FOut->AttributeInt("ss:ExpandedRowCount", int64_t(FLastRow) + 1);
  FOut->AttributeRaw("x:FullColumns", "1");
  FOut->AttributeRaw("x:FullRows", "1");
  FOut->AttributeRaw(
      "ss:DefaultColumnWidth",
      TsWriterText(FormatWith(FPointSeparatorSettings, "%.2f", AWorksheet->ReadDefaultColWidth(suPoints))));
  FOut->AttributeRaw(
      "ss:DefaultRowHeight",
      TsWriterText(FormatWith(FPointSeparatorSettings, "%.2f", AWorksheet->ReadDefaultRowHeight(suPoints))));
  FOut->CloseStartTag();
  *FOut << "\r\n";
  WriteColumns(AStream, AWorksheet);
  WriteRows(AStream, AWorksheet);
  *FOut << "    ";
  FOut->EndElement();
  *FOut << "\r\n";
}

void TsSpreadExcelXMLWriter::WriteColumns(TStream&, TsWorksheet* AWorksheet) {
  // -1 means that no column has been written yet, so column 0 needs no index.
  FPrevCol = -1;
  const uint32_t last = AWorksheet->GetLastColIndex();
  if (last == NoRowCol) return;
  // Only columns with a record or a hidden flag can have attributes.
  const TsColRecords& cols = AWorksheet->Cols();
  for (int32_t i = 0; i < cols.Count(); ++i) {
    const TCol* col = cols.Items(i);
    // Leaving the loop here relies on the records being in ascending column order, as does the
    // index logic in AppendIndexStr.
    if (col->Col > last || col->Col >= static_cast<uint32_t>(FLimitations.MaxColCount)) break;
    const bool custom = col->ColWidthType == cwtCustom;
    const bool hidden = AWorksheet->ColHidden(col->Col);
    // A skipped column leaves FPrevCol alone, so the next one written gets an explicit index:
    // after column 0, column 3 is written with ss:Index="4".
    if (!custom && col->FormatIndex <= 0 && !hidden) continue;
    *FOut << "      ";
    FOut->StartElement("Column");
    AppendIndexStr(col->Col, FPrevCol);
    if (custom) {
      const double width = FWorkbook->ConvertUnits(col->Width, FWorkbook->Units(), suPoints);
      FOut->AttributeRaw("ss:Width", TsWriterText(FormatWith(FPointSeparatorSettings, "%0.2f", width)));
      FOut->AttributeRaw("ss:AutoFitWidth", "0");
    }
    AppendStyleStr(col->FormatIndex);
    if (hidden) FOut->AttributeRaw("ss:Hidden", "1");
    FOut->EndElement();
    *FOut << "\r\n";
    FPrevCol = col->Col;
  }
}

// Opens a Row element, or writes a complete empty one when AHasCells is false. After true the
// caller must write the end tag. FPrevRow is updated in both cases, and WriteRows also uses it to
// tell which row is open.
void TsSpreadExcelXMLWriter::StartRow(TsWorksheet* AWorksheet, uint32_t ARow, bool AHasCells) {
  *FOut << "      <Row";
  AppendIndexStr(ARow, FPrevRow);
  if (const TRow* record = AWorksheet->FindRow(ARow)) {
    // A row of the default height has no height of its own: its record's 0 is none.
    if (record->RowHeightType != rhtDefault)
      FOut->AttributeRaw("ss:Height", TsWriterText(FormatWith(FPointSeparatorSettings, "%.2f",
                                                              AWorksheet->GetRowHeight(ARow, suPoints))));
    // Only a custom height is marked as fixed; any other row stays open to automatic fitting.
    FOut->AttributeRaw("ss:AutoFitHeight", record->RowHeightType == rhtCustom ? "0" : "1");
    AppendStyleStr(record->FormatIndex);
    if (record->Options.Contains(croHidden)) FOut->AttributeRaw("ss:Hidden", "1");
  } else {
    FOut->AttributeRaw("ss:AutoFitHeight", "1");
  }
  *FOut << (AHasCells ? ">\r\n" : "/>\r\n");
  FPrevRow = ARow;
}

void TsSpreadExcelXMLWriter::WriteRows(TStream& AStream, TsWorksheet* AWorksheet) {
  FPrevRow = -1;
  // Both tests are needed: a sheet without cells may still have row records whose heights, formats
  // or hidden flags must be written.
  if (AWorksheet->GetLastRowIndex() == NoRowCol && AWorksheet->GetCellCount() == 0) return;
  // In virtual mode the cells come from an event handler instead of the sheet's storage, so there
  // is no stored block to walk and every row is opened and asked for its cells.
  if (FWorkbook->Options().Contains(boVirtualMode)) {
    // The 64-bit counter lets the loop end even if the last row is the highest 32-bit value.
    for (uint64_t row = 0; row <= FLastRow; ++row) {
      StartRow(AWorksheet, static_cast<uint32_t>(row), true);
      WriteCellsOfRow(AStream, AWorksheet, static_cast<uint32_t>(row));
      *FOut << "      </Row>\r\n";
    }
    return;
  }
  // One walk over the cells of the written block, row by row: a row is opened
  // by its first cell, and the rows between hold none.
  uint64_t next = 0;  // the first row not yet started
  bool open = false;
  AWorksheet->Cells().VisitRect(0, 0, FLastRow, FLastCol, [&](const TCell* ACell) {
    // With cells in rows 2 and 5 and a last row of 6, rows 0 and 1 are written empty and row 2 is
    // opened. The first cell of row 5 closes row 2, writes 3 and 4 empty and opens 5. After the
    // walk row 5 is closed and row 6 written empty.
    if (!open || int64_t(ACell->Row) != FPrevRow) {
      if (open) {
        *FOut << "      </Row>\r\n";
      }
      for (; next < ACell->Row; ++next) StartRow(AWorksheet, static_cast<uint32_t>(next), false);
      StartRow(AWorksheet, ACell->Row, true);
      open = true;
      next = uint64_t(ACell->Row) + 1;
      // Column positions start over in each row.
      FPrevCol = -1;
    }
    PCell cell = const_cast<PCell>(ACell);
    // Covered cells of a merged range are left out, and only its base is written. FPrevCol then
    // stays at the base, so after A1:C1 the cell D1 gets ss:Index="4".
    if (!TsWorksheet::IsMerged(cell) || AWorksheet->IsMergeBase(cell)) {
      WriteCellToStream(AStream, cell);
      FPrevCol = cell->Col;
    }
    return true;
  });
  if (open) *FOut << "      </Row>\r\n";
  for (; next <= FLastRow; ++next) {
    StartRow(AWorksheet, static_cast<uint32_t>(next), false);
  }
}

void TsSpreadExcelXMLWriter::WriteCellsOfRow(TStream& AStream, TsWorksheet* AWorksheet, uint32_t ARow) {
  FPrevCol = -1;
  if (FWorkbook->Options().Contains(boVirtualMode)) {
    // Without a handler there is nothing to fetch, and the row that WriteRows has opened stays
    // empty.
    if (!AWorksheet->OnWriteCellData) return;
    for (uint64_t c = 0; c <= FLastCol; ++c) {
      const uint32_t col = static_cast<uint32_t>(c);
      TCell cell;
      bool hasStyle = false;
      const TVariant value = FetchVirtualCell(AWorksheet, ARow, col, cell, hasStyle);
      // A cell without a value is still written if it has a style. A skipped cell leaves FPrevCol
      // unchanged, so the next one carries an index.
      if (value.IsNull() && !hasStyle) continue;
      WriteCellToStream(AStream, &cell);
      FPrevCol = col;
    }
    return;
  }
  AWorksheet->Cells().VisitRect(ARow, 0, ARow, FLastCol, [&](const TCell* ACell) {
    PCell cell = const_cast<PCell>(ACell);
    if (!TsWorksheet::IsMerged(cell) || AWorksheet->IsMergeBase(cell)) {
      WriteCellToStream(AStream, cell);
      FPrevCol = cell->Col;
    }
    return true;
  });
}

void TsSpreadExcelXMLWriter::WriteCellToStream(TStream& AStream, PCell ACell) {
  // Comments are written inside the Cell element by the writers themselves.
  FKeptText.clear();
  // When this returns true the cell is finished. Otherwise FKeptText may hold formula text that
  // AppendFormulaStr picks up later; it is cleared above so that one cell's text cannot end up in
  // the next.
  if (WriteKeptFormulaAsValue(AStream, ACell, {fdExcelR1C1, fdOpenDocument}, fdExcelR1C1, &FKeptText)) return;
  if (HasNoStoredValue(ACell)) {
    WriteFormulaWithoutValue(ACell);
    return;
  }
  WriteCellByContentType(AStream, ACell);
}

// ------------------------------------------------------------ cell attributes

// The start tag is written by the caller, so its attributes go in through the
// writer's buffer; the element calls would ask for the element's end as well.
void TsSpreadExcelXMLWriter::AppendIndexStr(uint32_t AIndex, int64_t APrevIndex) {
  // An element directly after its predecessor needs no index. With a previous index of 2, index 3
  // writes nothing, while index 5 writes ss:Index="6", as the file counts from 1.
  if ((APrevIndex < 0 && AIndex == 0) || int64_t(AIndex) == APrevIndex + 1) return;
  FOut->AttributeInt("ss:Index", int64_t(AIndex) + 1);
}

void TsSpreadExcelXMLWriter::AppendStyleStr(int32_t AFormatIndex) {
  // Format index 0 and below mean the default format, which needs no reference.
  if (AFormatIndex >= 1) WriteStyleID("ss:StyleID", AFormatIndex);
}

// Style ids count from "s62", the first one after those Excel keeps for itself.
void TsSpreadExcelXMLWriter::WriteStyleID(std::string_view AName, int32_t AFormatIndex) {
  char id[24] = {'s'};
  // Format index 1 gives "s62" and index 2 gives "s63". The ids of the style definitions must
  // follow the same numbering, or cells would refer to missing styles.
  const char* end = std::to_chars(id + 1, std::end(id), int64_t(AFormatIndex) + 61).ptr;
  FOut->AttributeRaw(AName, TsWriterText(std::string_view(id, static_cast<size_t>(end - id))));
}

void TsSpreadExcelXMLWriter::AppendFormulaStr(PCell ACell) {
  if (!HasFormula(ACell)) return;
  // An OpenDocument text kept from the file goes back as LibreOffice writes it.
  const TsFormula* kept = FWorksheet->KeptFormula(ACell);
  const bool odf = kept && kept->KeptDialect() == fdOpenDocument;
  // The text is chosen in order: the one left by WriteCellToStream, the kept OpenDocument text,
  // and last the formula converted to R1C1. If all are empty, no attribute is written and the cell
  // keeps only its value.
  std::string text = kept ? FKeptText : std::string();
  if (text.empty()) text = odf ? kept->Text() : FWorksheet->ReadFormulaInDialect(ACell, fdExcelR1C1);
  // The "of:=" prefix marks OpenDocument syntax; every other formula is R1C1 text after a plain
  // equals sign.
  if (!text.empty()) FOut->Attribute("ss:Formula", std::string(odf ? "of:=" : "=") + text);
}

void TsSpreadExcelXMLWriter::AppendHyperlinkStr(PCell ACell) {
  if (!TsWorksheet::HasHyperlink(ACell)) return;
  const PsHyperlink link = FWorksheet->FindHyperlink(ACell);
  // The cell's flag alone is not enough; without a link record there is no target to write.
  if (!link) return;
  FOut->Attribute("ss:HRef", link->Target);
  if (!link->Tooltip.empty()) FOut->Attribute("x:HRefScreenTip", link->Tooltip);
}

void TsSpreadExcelXMLWriter::AppendMergeStr(PCell ACell) {
  uint32_t r1, c1, r2, c2;
  if (!TsWorksheet::IsMerged(ACell) || !FWorksheet->FindMergedRange(ACell, r1, c1, r2, c2)) return;
  // These attributes count the cells added to the base, not the size of the range. B2:D2 gives
  // ss:MergeAcross="2" and no ss:MergeDown.
  if (c2 > c1) FOut->AttributeInt("ss:MergeAcross", int64_t(c2) - c1);
  if (r2 > r1) FOut->AttributeInt("ss:MergeDown", int64_t(r2) - r1);
}

std::string TsSpreadExcelXMLWriter::GetCommentStr(PCell ACell) {
  if (!FWorksheet->HasComment(ACell)) return {};
  const std::string text = FWorksheet->ReadComment(ACell);
  if (text.empty()) return {};
  // The caller has already indented by eight spaces. The two in front bring the comment to ten,
  // and the eight at the end place the closing Cell tag.
  return "  <Comment><Data>" + XMLText(text) + "</Data></Comment>\r\n        ";
}

std::string GetCellTypeName(const TCell* ACell) {
  switch (ACell->ContentType) {
    case cctNumber:
      return "Number";
    case cctUTF8String:
      return "String";
    case cctDateTime:
      return "DateTime";
    case cctBool:
      return "Boolean";
    case cctError:
      return "Error";
    default:
      // Content types that have no Data type, an uncalculated formula among them, are refused with
      // the cell's address in the message.
      throw ERoDadovedirad(Format(rsXMLContentTypeError, GetCellString(ACell->Row, ACell->Col)));
  }
}

// Leaves the start tag open, so the caller must write the closing bracket next; the opening
// constants begin with it. FPrevCol must still hold the previously written cell here, and the row
// walks update it only afterwards.
void TsSpreadExcelXMLWriter::StartCell(PCell ACell, bool AWithFormula) {
  *FOut << "        <Cell";
  AppendIndexStr(ACell->Col, FPrevCol);
  AppendStyleStr(ACell->FormatIndex);
  if (AWithFormula) AppendFormulaStr(ACell);
  AppendHyperlinkStr(ACell);
  AppendMergeStr(ACell);
}

// AValue goes out as it is, so callers must pass text that is already escaped or cannot need it.
void TsSpreadExcelXMLWriter::FinishCell(PCell ACell, std::string_view AOpening, std::string_view AValue) {
  *FOut << AOpening;
  *FOut << AValue;
  // Without a comment the two end tags go in at once.
  if (ACell->Flags.Contains(cfHasComment)) {
    *FOut << "</Data>\r\n        ";
    EndCell(ACell);
  } else {
    *FOut << "</Data>\r\n        </Cell>\r\n";
  }
}

void TsSpreadExcelXMLWriter::EndCell(PCell ACell) {
  if (ACell->Flags.Contains(cfHasComment)) *FOut << GetCommentStr(ACell);
  *FOut << "</Cell>\r\n";
}

// ------------------------------------------------------------ cell writers

void TsSpreadExcelXMLWriter::WriteBlank(TStream&, uint32_t, uint32_t, PCell ACell) {
  // A blank cell has no Data element but can still carry a style, link, merge or comment.
  StartCell(ACell, false);
  *FOut << '>';
  EndCell(ACell);
}

void TsSpreadExcelXMLWriter::WriteBool(TStream&, uint32_t, uint32_t, bool AValue, PCell ACell) {
  StartCell(ACell, true);
  *FOut << "><Data ss:Type=\"Boolean\">";
  *FOut << (AValue ? '1' : '0');
  *FOut << "</Data>";
  EndCell(ACell);
}

void TsSpreadExcelXMLWriter::WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue,
                                           PCell ACell) {
  // A day the format has no text for is its serial, which the cell's date format shows.
  if (!ExcelDateTimeHasISO8601Text(AValue)) {
    WriteNumber(AStream, ARow, ACol, AValue, ACell);
    return;
  }
  StartCell(ACell, true);
  char text[kISODateTimeChars];
  const char* end = ExcelDateTimeToISO8601Chars(text, AValue);
  FinishCell(ACell, kDateTimeOpening, std::string_view(text, static_cast<size_t>(end - text)));
}

void TsSpreadExcelXMLWriter::WriteError(TStream&, uint32_t, uint32_t, TsErrorValue AValue, PCell ACell) {
  StartCell(ACell, true);
  FinishCell(ACell, kErrorOpening, XMLText(GetErrorValueStr(AValue)));
}

void TsSpreadExcelXMLWriter::WriteFormula(TStream&, uint32_t, uint32_t, PCell ACell) {
  // Only a formula without a result belongs here. One with a result has the content type of that
  // result and goes to the matching writer, which adds the formula through StartCell.
  if (ACell->ContentType != cctFormula) throw Exception(rsXMLWriteFormulaCalculated);
  WriteFormulaWithoutValue(ACell);
}

void TsSpreadExcelXMLWriter::WriteFormulaWithoutValue(PCell ACell) {
  // There is no result whose type could be named, so the Data element is empty and has no ss:Type.
  StartCell(ACell, true);
  *FOut << ">\r\n          <Data xmlns=\"";
  *FOut << kHTMLNamespace;
  *FOut << "\"></Data>\r\n        ";
  EndCell(ACell);
}

void TsSpreadExcelXMLWriter::WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue,
                                         PCell ACell) {
  // The format holds no infinite number and no NaN.
  if (!std::isfinite(AValue)) {
    // The formula survives this detour, since WriteError also starts the cell with its formula.
    // NaN is reported as an overflow too.
    WriteError(AStream, ARow, ACol, errOverflow, ACell);
    return;
  }
  StartCell(ACell, true);
  char buf[kShortestFloatChars];
  FinishCell(ACell, kNumberOpening,
             std::string_view(buf, static_cast<size_t>(FloatToShortestChars(buf, AValue) - buf)));
}

void TsSpreadExcelXMLWriter::WriteLabel(TStream&, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                                        PCell ACell) {
  const TsRichTextParams& runs = FWorksheet->Cells().RichTextParams(ACell);
  if (runs.empty() && static_cast<int64_t>(AValue.size()) <= kMaxTextChars && IsPlainXMLText(AValue)) {
    // Most texts: nothing to cut, repair or escape.
    StartCell(ACell, true);
    FinishCell(ACell, kStringOpening, AValue);
    return;
  }
  std::string text(AValue);
  // The byte size is tested first to avoid counting most texts. 20000 two-byte characters take
  // 40000 bytes and pass that test, but the character count then shows that nothing has to be cut.
  if (static_cast<int64_t>(text.size()) > kMaxTextChars && UTF8Length(text) > kMaxTextChars) {
    // Cuts at the first byte of character 32768, so no UTF-8 sequence is split. This must come
    // before escaping, which lengthens the text and would let a cut fall inside an escape.
    text.resize(UTF8CharToByteIndex(text, kMaxTextChars + 1));
    FWorkbook->AddErrorMsgFmt(rsTruncatedInCell, kMaxTextChars, GetCellString(ARow, ACol));
  }
  StartCell(ACell, true);
  if (runs.empty()) {
    if (!ValidXMLText(text, true, true))
      FWorkbook->AddErrorMsgFmt(rsInvalidCharactersInCell, GetCellString(ARow, ACol));
    FinishCell(ACell, kStringOpening, text);
    return;
  }
  if (!ValidXMLText(text, false, false))
    FWorkbook->AddErrorMsgFmt(rsInvalidCharactersInCell, GetCellString(ARow, ACol));
  // The composer escapes the text itself, so the run tags are never escaped.
  std::string html;
  // The Font tags have no prefix, so the Data element below makes HTML its default namespace and
  // must itself be written with the ss prefix.
  RichTextToHTML(FWorkbook, FWorksheet->ReadCellFont(ACell), text, runs, html, "html:", 2);
  static constexpr std::string_view kSize = "<Font html:Size=\"";
  // Reduces each font size to a bare number by moving the digits and dots forward and erasing the
  // rest, so "10.5pt" becomes "10.5". Cell text cannot match the search string, because its angle
  // brackets are already escaped at this point.
  for (size_t at = html.find(kSize); at != std::string::npos; at = html.find(kSize, at + kSize.size())) {
    const size_t start = at + kSize.size();
    size_t end = html.find('"', start);
    if (end == std::string::npos) break;
    size_t keep = start;
    for (size_t i = start; i < end; ++i)
      if ((html[i] >= '0' && html[i] <= '9') || html[i] == '.') html[keep++] = html[i];
    html.erase(keep, end - keep);
  }
  *FOut << ">\r\n          <ss:Data ss:Type=\"String\" xmlns=\"";
  *FOut << kHTMLNamespace;
  *FOut << "\">";
  *FOut << html;
  *FOut << "</ss:Data>\r\n        ";
  EndCell(ACell);
}

}  // namespace celvane
