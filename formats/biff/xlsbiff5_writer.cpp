// The BIFF5 writer: record order of the "Book" stream, fonts, formats and XF
// records, 8-bit text cells, external sheets and the built-in defined names.
#include <algorithm>

#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsstrings.h"
#include "formula/dozExprNodes.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozClasses.h"
#include "model/dozLeftOut.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_writers.h"
#include "runtime/Format.h"

namespace celvane {

// Defined in the reader's source, so both signatures must stay the same.
void AddBiff5DefaultColors(TsPalette& APalette);

namespace {

// BIFF5 knows seven line styles: the others take the nearest one.
uint32_t LineCode(TsLineStyle AStyle) {
  // The result goes into a 3-bit field where 0 means no line, hence the + 1. A style beyond the
  // seven must be listed in a case here, or its code would spill into the neighbouring field.
  switch (AStyle) {
    case lsMediumDash:
    case lsMediumDashDot:
    case lsMediumDashDotDot:
    case lsSlantDashDot:
      return lsDashed + 1;
    case lsDashDot:
    case lsDashDotDot:
      return lsDotted + 1;
    default:
      return static_cast<uint32_t>(AStyle) + 1;
  }
}

// The orientation field of a BIFF5 XF: 0 horizontal, 1 stacked, 2 and 3 turned.
uint8_t OrientationCode(TsTextRotation ARotation) {
  switch (ARotation) {
    case rtStacked:
      return 1;
    case rt90DegreeCounterClockwiseRotation:
      return 2;
    case rt90DegreeClockwiseRotation:
      return 3;
    default:
      return 0;
  }
}

// Carries the context through the untyped pointer of IterateNodes. It owns neither object; both
// have to outlive the walk.
struct TSheetNameCollector {
  TsWorkbook* Workbook;
  TsBIFFExternSheetList* Sheets;
};

// Node visitor that gathers the sheets a formula refers to, so that WriteRPNSheetIndex later finds
// them in the list. References without a sheet, or with an error, add nothing.
void CollectSheetName(TsExprNode* ANode, void* AData1, void*, bool&) {
  auto* collector = static_cast<TSheetNameCollector*>(AData1);
  auto add = [&](int32_t AIndex) {
    if (const TsWorksheet* sheet = collector->Workbook->GetWorksheetByIndex(AIndex))
      collector->Sheets->AddSheet(sheet->Name(), 1);
  };
  if (auto* cell = dynamic_cast<TsCellExprNode*>(ANode)) {
    if (cell->Has3DLink() && cell->Error() == errOK) add(cell->GetSheetIndex());
    return;
  }
  if (auto* range = dynamic_cast<TsCellRangeExprNode*>(ANode)) {
    if (!range->Has3DLink() || range->Error() != errOK) return;
    // A range across sheets needs every sheet in between: indices 1 to 3 add three names.
    for (int32_t i = range->GetSheetIndex(1); i <= range->GetSheetIndex(2); ++i) add(i);
    return;
  }
  // A name is written as the range it stands for (NamesAsRanges).
  if (auto* name = dynamic_cast<TsVariableExprNode*>(ANode))
    if (const TsCellRange3d* r = name->CurrentRange(); r && r->Row1 != UINT32_MAX)
      for (int32_t i = r->Sheet1; i <= r->Sheet2; ++i) add(i);
}

}  // namespace

TsSpreadBIFF5Writer::TsSpreadBIFF5Writer(TsWorkbook* AWorkbook) : TsSpreadBIFFWriter(AWorkbook) {
  // Settings are copied, so changing them later does not affect this writer.
  FDateMode = Excel5Settings().DateMode;
  FCodePage = Excel5Settings().CodePage;
  PopulatePalette(AWorkbook);
}

bool TsSpreadBIFF5Writer::FunctionSupported(int32_t AExcelCode, const std::string& AFuncName) {
  // Narrows the shared check: code 359 is refused here whatever the base class answers.
  return TsSpreadBIFFWriter::FunctionSupported(AExcelCode, AFuncName) && AExcelCode != 359;
}

void TsSpreadBIFF5Writer::PopulatePalette(TsWorkbook* AWorkbook) {
  FPalette.Clear();
  // Built-in colours take the first slots, then come the workbook's own colours, and defaults only
  // fill what is left of the 64. The defaults start at 16 because their first 16 entries are the
  // built-in colours already added. If 26 slots are taken and each default adds an entry, defaults
  // 16 to 53 fill the rest.
  FPalette.AddBuiltinColors(true);
  FPalette.CollectFromWorkbook(AWorkbook);
  TsPalette defaults;
  AddBiff5DefaultColors(defaults);
  for (int32_t i = 16; FPalette.Count() < 64 && i < defaults.Count(); ++i)
    FPalette.AddColor(defaults.GetColor(i));
}

// ---------------------------------------------------------------- streams

void TsSpreadBIFF5Writer::WriteToFile(const std::string& AFileName, bool AOverwriteExisting, TsStreamParams) {
  WriteCompoundFile(AFileName, AOverwriteExisting, "Book");
}

void TsSpreadBIFF5Writer::WriteToStream(TStream& AStream, TsStreamParams) {
  WriteCompoundStream(AStream, "Book");
}

void TsSpreadBIFF5Writer::WriteWorkbookStream(TStream& AStream) {
  LogLeftOut(*FWorkbook, {lokPictures, lokCharts, lokConditionalFormats, lokNames, lokMergedCells});
  LogLoneCarriageReturns(*FWorkbook);
  // Has to come before the external sheet and BOUNDSHEET records, which take their names from
  // FFileSheetNames.
  ListFileSheetNames();
  WriteBOF(AStream, true);
  WriteCODEPAGE(AStream, FCodePage);
  WriteWINDOWPROTECT(AStream, FWorkbook->Protection().Contains(bpLockWindows));
  WritePROTECT(AStream, FWorkbook->Protection().Contains(bpLockStructure));
  WritePASSWORD(AStream, FWorkbook->CryptoInfo());
  // Builds the global sheet list that WriteDefinedNames5 searches, so the two calls cannot be
  // swapped.
  WriteExternSheets(AStream, nullptr);
  WriteDefinedNames5(AStream);
  WriteWINDOW1(AStream);
  WriteFonts(AStream);
  WriteNumFormats(AStream);
  WritePALETTE(AStream);
  WriteXFRecords(AStream);
  TsBIFFRecordBuffer(ridStyle).Word(0x8000).Byte(0).Byte(0xFF).WriteTo(AStream);
  // A BOUNDSHEET record holds the stream position of its sheet, which is unknown until the sheet
  // is written. The places of these fields are kept here, in sheet order, and filled in by the
  // second loop.
  std::vector<int64_t> offsetFields;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i)
    offsetFields.push_back(WriteBOUNDSHEET(AStream, FWorkbook->GetWorksheetByIndex(i)));
  WriteBIFFHeader(AStream, ridEOF, 0);

  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    // WriteLabel and WriteRPNSheetIndex work on the current sheet through this field, so it is set
    // before any record of the sheet is written.
    FWorksheet = sheet;
    // Must stay directly before the BOF, since the position stored is the one where the sheet's
    // records start.
    PatchStreamPosition(AStream, offsetFields[static_cast<size_t>(i)]);

    WriteBOF(AStream, false);
    TsBIFFRecordBuffer(ridIndex).DWord(0).Word(0).Word(33).DWord(0).WriteTo(AStream);
    WritePageSettings(AStream, sheet);
    // Comes before the cells, because their formulas refer to sheets by position in this list.
    WriteExternSheets(AStream, sheet);
    WriteSheetProtection(AStream, sheet);
    WriteDefaultColWidth(AStream, sheet);
    WriteStandardWidth(AStream, sheet);
    WriteColInfos(AStream, sheet);
    WriteDimensions(AStream, sheet);
    WriteWINDOW2(AStream, sheet);
    WriteSCL(AStream, sheet);
    // The argument is evaluated before the call, so the PANE record precedes SELECTION, which
    // needs its result.
    WriteSELECTION(AStream, sheet, WritePANE(AStream, sheet, true));
    WriteCells(AStream, sheet);
    WriteBIFFHeader(AStream, ridEOF, 0);
  }
  FWorksheet = nullptr;
}

// ---------------------------------------------------------------- globals

void TsSpreadBIFF5Writer::WriteBOF(TStream& AStream, bool AGlobals) {
  // The record id is the one BIFF8 uses too; the version word 0x0500 tells the two apart. The
  // second word separates the globals from a sheet.
  TsBIFFRecordBuffer(ridBOF8)
      .Word(0x0500)
      .Word(AGlobals ? 0x0005 : 0x0010)
      .Word(8146)
      .Word(1997)
      .WriteTo(AStream);
}

int64_t TsSpreadBIFF5Writer::WriteBOUNDSHEET(TStream& AStream, const TsWorksheet* ASheet) {
  std::string name = FFileSheetNames[static_cast<size_t>(FWorkbook->GetWorksheetIndex(ASheet))];
  // The length is stored in one byte, so a longer name is cut.
  if (name.size() > 255) name.resize(255);
  // Skips the 4-byte record header to the position field, the first of the body: a record starting
  // at 1000 has it at 1004. Taken before writing, because the stream position moves on afterwards.
  const int64_t offsetField = AStream.Position() + 4;
  TsBIFFRecordBuffer rec(ridBoundSheet);
  rec.DWord(0).Byte(ASheet->Options().Contains(soHidden) ? 1 : 0).Byte(0);
  rec.Byte(static_cast<uint8_t>(name.size())).Bytes(name).WriteTo(AStream);
  return offsetField;
}

void TsSpreadBIFF5Writer::WriteFonts(TStream& AStream) {
  for (int32_t i = 0; i < FWorkbook->GetFontCount(); ++i) {
    // An empty font slot gets no record.
    if (!FWorkbook->GetFont(i)) continue;
    // Works on an adjusted copy, so the workbook's font stays as it is.
    const TsFont writable = WritableFont(*FWorkbook->GetFont(i));
    const TsFont* font = &writable;
    TsBIFFRecordBuffer rec(ridFont);
    AppendFontFields(rec, *font);
    std::string name = ConvertToCodePage(font->FontName);
    if (name.size() > 255) name.resize(255);
    rec.Byte(static_cast<uint8_t>(name.size())).Bytes(name).WriteTo(AStream);
  }
}

void TsSpreadBIFF5Writer::WriteFORMAT(TStream& AStream, const std::string& AFormatText,
                                      int32_t AFormatIndex) {
  // Converted before it is cut, because the limit of 255 applies to code page bytes, not to UTF-8
  // bytes.
  std::string text = ConvertToCodePage(AFormatText);
  if (text.size() > 255) text.resize(255);
  TsBIFFRecordBuffer rec(ridFormat);
  rec.Word(static_cast<uint16_t>(AFormatIndex))
      .Byte(static_cast<uint8_t>(text.size()))
      .Bytes(text)
      .WriteTo(AStream);
}

void TsSpreadBIFF5Writer::WriteXF(TStream& AStream, const TsCellFormat* AFormat, uint16_t AXFTypeProt) {
  uint16_t fontIndex = 0;
  uint16_t formatIndex = 0;
  const uint16_t typeProt = XFTypeProtection(AFormat, AXFTypeProt);
  // Without a format the record keeps these values: font 0, number format 0, and vertical code 2
  // with horizontal code 0 from 0x20.
  uint8_t align = 0x20;
  uint8_t orientation = 0;
  uint32_t word1 = 0;
  uint32_t word2 = 0;
  if (AFormat) {
    const TsUsedFormattingFields used = AFormat->UsedFormattingFields;
    fontIndex = XFFontIndex(*AFormat);
    formatIndex = XFNumFormatIndex(*AFormat);
    // Replaces the default 0x20 instead of adding to it; otherwise its bit would mix with the
    // vertical code set on the next line.
    align = used.Contains(uffHorAlign) ? HorAlignmentCode(AFormat->HorAlignment, 5) : 0;
    align |= VertAlignmentCode(AFormat->VertAlignment) << 4;
    if (used.Contains(uffWordWrap)) align |= 0x08;
    if (used.Contains(uffTextRotation)) orientation = OrientationCode(AFormat->TextRotation);
    // The style is checked against the table size before it is used as an index. Transparent
    // colours become the system indices 64 and 65, together 0x20C0, which ReadXF turns back into
    // black and transparent. The masks keep each index inside its 7 bits.
    if (used.Contains(uffBackground) && AFormat->Background.Style < FillPatternCodes.size()) {
      const TsColor fg = AFormat->Background.FgColor;
      const TsColor bg = AFormat->Background.BgColor;
      word1 |= (fg == scTransparent ? 64u : PaletteIndexOfColor(fg) & 0x7Fu);
      word1 |= (bg == scTransparent ? 65u : PaletteIndexOfColor(bg) & 0x7Fu) << 7;
      word1 |= uint32_t{FillPatternCodes[AFormat->Background.Style]} << 16;
    }
    if (used.Contains(uffBorder)) {
      const TsCellBorderStyles& s = AFormat->BorderStyles;
      const TsCellBorders b = AFormat->Border;
      // Colours are written for all four sides, line codes only for sides that have a border. A
      // top line with code 1 and colour 8 puts 0x1001 into word2.
      word1 |= (PaletteIndexOfColor(s[cbSouth].Color) & 0x7Fu) << 25;
      if (b.Contains(cbSouth)) word1 |= LineCode(s[cbSouth].LineStyle) << 22;
      word2 |= (PaletteIndexOfColor(s[cbNorth].Color) & 0x7Fu) << 9;
      word2 |= (PaletteIndexOfColor(s[cbWest].Color) & 0x7Fu) << 16;
      word2 |= (PaletteIndexOfColor(s[cbEast].Color) & 0x7Fu) << 23;
      if (b.Contains(cbNorth)) word2 |= LineCode(s[cbNorth].LineStyle);
      if (b.Contains(cbWest)) word2 |= LineCode(s[cbWest].LineStyle) << 3;
      if (b.Contains(cbEast)) word2 |= LineCode(s[cbEast].LineStyle) << 6;
    }
  }
  TsBIFFRecordBuffer rec(ridXF);
  rec.Word(fontIndex)
      .Word(formatIndex)
      .Word(typeProt)
      .Byte(align)
      .Byte(orientation)
      .DWord(word1)
      .DWord(word2);
  rec.WriteTo(AStream);
}

// ---------------------------------------------------------------- sheet records

void TsSpreadBIFF5Writer::WriteDimensions(TStream& AStream, TsWorksheet* ASheet) {
  uint32_t firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
  // In virtual mode the sheet may store no cells and still have a size, so it does not count as
  // empty.
  const bool empty = ASheet->GetCellCount() == 0 && !FWorkbook->Options().Contains(boVirtualMode);
  if (!empty) GetSheetDimensions(ASheet, firstRow, lastRow, firstCol, lastCol);
  TsBIFFRecordBuffer rec(ridDimensions);
  // The end row and column are one past the last: rows 0 to 9 and columns 0 to 3 give 0, 10, 0, 4.
  // The end row is capped, because 65536 would wrap to 0 in a word. An empty sheet writes zeros.
  rec.Word(static_cast<uint16_t>(firstRow))
      .Word(empty ? 0 : static_cast<uint16_t>(std::min<uint32_t>(lastRow + 1, 0xFFFF)));
  rec.Word(static_cast<uint16_t>(firstCol)).Word(static_cast<uint16_t>(empty ? 0 : lastCol + 1)).Word(0);
  rec.WriteTo(AStream);
}

void TsSpreadBIFF5Writer::WriteWINDOW2(TStream& AStream, TsWorksheet* ASheet) {
  TsBIFFRecordBuffer(ridWindow2).Word(Window2Options(ASheet)).Word(0).Word(0).DWord(0).WriteTo(AStream);
}

void TsSpreadBIFF5Writer::WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                                     PCell ACell) {
  // A cell outside the format's limits gets no record.
  if (!InsideLimits(ARow, ACol)) return;
  const TsRichTextParams& runs = ACell ? FWorksheet->Cells().RichTextParams(ACell) : TsRichTextParams();
  // For ASCII text the byte count is already the final length, so the limit can be tested before
  // any conversion. An empty text writes nothing.
  if (runs.empty() && AValue.size() <= 255 && IsPlainASCII(AValue) && CodePageKeepsASCII()) {
    // Nothing to fix or convert: the bytes are the text.
    if (AValue.empty()) return;
    TsBIFFRecordBuffer rec(ridLabel);
    rec.Word(static_cast<uint16_t>(ARow)).Word(static_cast<uint16_t>(ACol)).Word(XFOfCell(ACell));
    rec.Word(static_cast<uint16_t>(AValue.size())).Bytes(AValue).WriteTo(AStream);
    return;
  }
  std::string fixed;
  // Line ends are settled and broken UTF-8 is replaced before the conversion. A replacement is
  // only reported, and the cell is still written.
  FixLineEnding(fixed, AValue);
  if (!ReplaceInvalidUTF8(fixed))
    FWorkbook->AddErrorMsgFmt(rsInvalidCharactersInCell, GetCellString(ARow, ACol, rfAllRel));
  std::string text = ConvertToCodePage(fixed);
  // Nothing left of a text that was not empty counts as a failed conversion and stops the writing;
  // a text that was empty is passed over.
  if (text.empty()) {
    if (!AValue.empty())
      throw ERoDadovediradWriter(Format(rsTextNotUTF8, GetCellString(ARow, ACol, rfAllRel)));
    return;
  }
  // The cut comes before the runs are collected, so runs starting in the removed part are dropped
  // as well.
  if (text.size() > 255) {
    text.resize(255);
    FWorkbook->AddErrorMsgFmt(rsTruncatedInCell, 255, GetCellString(ARow, ACol, rfAllRel));
  }
  TsBIFFRecordBuffer rec(runs.empty() ? ridLabel : ridRString);
  rec.Word(static_cast<uint16_t>(ARow)).Word(static_cast<uint16_t>(ACol)).Word(XFOfCell(ACell));
  rec.Word(static_cast<uint16_t>(text.size())).Bytes(text);
  if (!runs.empty()) {
    // Collected first because the count byte stands before the pairs. The loop stops at the first
    // run past the end, which relies on runs sorted by position; in a text of 10 bytes a run
    // starting at 11 is left out.
    std::vector<std::pair<uint8_t, uint8_t>> written;
    for (const TsRichTextParam& run : runs) {
      // Run positions count characters, which in an 8-bit code page are bytes.
      if (run.FirstIndex - 1 >= static_cast<int32_t>(text.size()) || written.size() == 255) break;
      const int32_t font = std::max(run.FontIndex, 0);
      // Positions go back from 1-based to 0-based. The file format leaves out font index 4, so
      // workbook font 3 stays 3 and font 4 becomes 5; the result is capped to fit a byte.
      written.emplace_back(static_cast<uint8_t>(std::max(run.FirstIndex - 1, 0)),
                           static_cast<uint8_t>(std::min(font >= 4 ? font + 1 : font, 255)));
    }
    rec.Byte(static_cast<uint8_t>(written.size()));
    for (const auto& [first, font] : written) rec.Byte(first).Byte(font);
  }
  rec.WriteTo(AStream);
}

void TsSpreadBIFF5Writer::WriteSTRINGRecord(TStream& AStream, std::string_view AText) {
  std::string text = ConvertToCodePage(AText);
  // Cut to 255 bytes like a label, but without a message to the workbook.
  if (text.size() > 255) text.resize(255);
  TsBIFFRecordBuffer(ridString).Word(static_cast<uint16_t>(text.size())).Bytes(text).WriteTo(AStream);
}

// ---------------------------------------------------------------- external sheets and names

int32_t TsSpreadBIFF5Writer::CollectExternSheets(TsWorksheet* ASheet) {
  // For a sheet the list comes from its formulas; for the globals, with a null ASheet, from the
  // sheets that have print ranges or repeated rows or columns. It is built locally, so an empty
  // list is never stored and the result is then -1.
  TsBIFFLinkListItem item;
  item.Worksheet = ASheet;
  if (ASheet) {
    TSheetNameCollector collector{FWorkbook, &item.Sheets};
    VisitFormulaTrees(ASheet, [&](TsExpressionParser& AParser) {
      AParser.IterateNodes(CollectSheetName, &collector, nullptr);
    });
  } else {
    for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
      const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
      const TsPageLayout& layout = sheet->PageLayout();
      if (layout.NumPrintRanges() > 0 || layout.HasRepeatedRows() || layout.HasRepeatedCols())
        item.Sheets.AddSheet(sheet->Name(), 1);
    }
  }
  if (item.Sheets.Count() == 0) return -1;
  TsBIFFLinkListItem& added = FLinkLists.Add(ASheet);
  added.Sheets = std::move(item.Sheets);
  return 0;
}

void TsSpreadBIFF5Writer::WriteExternSheets(TStream& AStream, TsWorksheet* ASheet) {
  // With no list stored there is nothing to count or write.
  if (CollectExternSheets(ASheet) < 0) return;
  const TsBIFFExternSheetList* list = FLinkLists.GetLocalLinks(ASheet);
  // The count covers the whole list while the loop writes entries of kind 1 only. They agree
  // because sheets are always added with kind 1 here.
  WriteEXTERNCOUNT(AStream, static_cast<uint16_t>(list->Count()));
  for (int32_t i = 0; i < list->Count(); ++i)
    if (list->Item(i)->Kind == 1) {
      // Prefers the name listed for the file, so that it matches the BOUNDSHEET record.
      const int32_t sheet = FWorkbook->GetWorksheetIndexByName(list->Item(i)->SheetName);
      WriteEXTERNSHEET(AStream, sheet < 0 ? ConvertToCodePage(list->Item(i)->SheetName)
                                          : FFileSheetNames[static_cast<size_t>(sheet)]);
    }
}

void TsSpreadBIFF5Writer::WriteDefinedNames5(TStream& AStream) {
  const TsBIFFExternSheetList* global = FLinkLists.GetGlobalLinks();
  if (!global) return;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    // This is the position in the external sheet list, not the sheet index. If only the third
    // sheet has a print range, i is 2 and x is 0; both numbers are needed in the record.
    const int32_t x = global->IndexOfName(sheet->Name());
    if (x < 0) continue;
    const TsPageLayout& layout = sheet->PageLayout();
    if (layout.NumPrintRanges() > 0)
      WriteDefinedName5(AStream, i, 6, static_cast<uint16_t>(x), PrintAreas(layout));
    if (layout.HasRepeatedRows() || layout.HasRepeatedCols())
      WriteDefinedName5(AStream, i, 7, static_cast<uint16_t>(x), PrintTitleAreas(layout));
  }
}

void TsSpreadBIFF5Writer::WriteDefinedName5(TStream& AStream, int32_t ASheetIndex, uint8_t ACode,
                                            uint16_t AExternIndex, const std::vector<TsCellRange>& AAreas) {
  // The formula size stands in the record ahead of the formula, so the tokens are gathered in a
  // buffer of their own, of which only the body is used.
  TsBIFFRecordBuffer tokens(0);
  for (size_t i = 0; i < AAreas.size(); ++i) {
    const TsCellRange& a = AAreas[i];
    // The negative index marks a sheet of this workbook: position 0 is stored as -1, position 2 as
    // -3. ReadRPNSheetIndex tests the same sign.
    tokens.Byte(0x3B).Word(static_cast<uint16_t>(-(AExternIndex + 1))).Zeros(8);
    tokens.Word(static_cast<uint16_t>(ASheetIndex)).Word(static_cast<uint16_t>(ASheetIndex));
    tokens.Word(static_cast<uint16_t>(std::min<uint32_t>(a.Row1, 0xFFFF)));
    tokens.Word(static_cast<uint16_t>(std::min<uint32_t>(a.Row2, 0xFFFF)));
    tokens.Byte(static_cast<uint8_t>(std::min<uint32_t>(a.Col1, 0xFF)));
    tokens.Byte(static_cast<uint8_t>(std::min<uint32_t>(a.Col2, 0xFF)));
    // The joining operator follows its two operands, so it is added after the second area and each
    // later one. One area takes 21 bytes, two take 43.
    if (i > 0) tokens.Byte(0x10);
  }
  TsBIFFRecordBuffer rec(ridName);
  // The name is a single byte, the built-in code, hence the length of 1. Both indices in the next
  // line are 1-based, unlike the sheet numbers inside the tokens.
  rec.Word(0x0020).Byte(0).Byte(1).Word(static_cast<uint16_t>(tokens.BodySize()));
  rec.Word(static_cast<uint16_t>(AExternIndex + 1)).Word(static_cast<uint16_t>(ASheetIndex + 1)).Zeros(4);
  rec.Byte(ACode);
  tokens.AppendBodyTo(rec);
  rec.WriteTo(AStream);
}

int32_t TsSpreadBIFF5Writer::WriteRPNSheetIndex(TsBIFFRecordBuffer& ABuffer, const std::string& ADocument,
                                                int32_t AFirstSheet, int32_t ALastSheet) {
  // References to another document are not written: 0 tells the caller that nothing was added.
  if (!ADocument.empty()) return 0;
  const TsWorksheet* first = FWorkbook->GetWorksheetByIndex(AFirstSheet);
  const TsBIFFExternSheetList* list = FLinkLists.GetLocalLinks(FWorksheet);
  const int32_t x = first && list ? list->IndexOfName(first->Name()) : -1;
  // For a listed sheet ~x equals -(x + 1), the encoding WriteDefinedName5 uses. The list is the
  // one WriteExternSheets stored for the current sheet.
  ABuffer.Word(static_cast<uint16_t>(~x)).Zeros(8);
  // A negative last sheet means a single sheet, so the first is repeated. The 14 bytes returned
  // are 2 + 8 + 2 + 2.
  ABuffer.Word(static_cast<uint16_t>(AFirstSheet))
      .Word(static_cast<uint16_t>(ALastSheet < 0 ? AFirstSheet : ALastSheet));
  return 14;
}

}  // namespace celvane
