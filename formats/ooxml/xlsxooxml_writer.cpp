/*
 * Builds the package parts that belong to the whole workbook and packs all parts into the archive.
 * WriteToStream drives it: it collects the formats, writes the parts into their streams, rewinds
 * them and zips them. The order matters, since the content types and the workbook relationships
 * depend on which parts the sheets have produced. Part names and relationship ids are derived from
 * positions in several methods, which have to agree on them. The target stream is not touched
 * until all parts are complete.
 */
#include "formats/ooxml/xlsxooxml_writer.h"

#include <algorithm>

#include "formats/ooxml/xlsxooxml_writer_features.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/excel/xlscommon.h"
#include "model/images/dozImages.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
constexpr std::string_view kDeclarationLine = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n";

}  // namespace

TsSpreadOOXMLWriter::TsSpreadOOXMLWriter(TsWorkbook* AWorkbook) : TsCustomSpreadWriter(AWorkbook) {
  FPointSeparatorSettings = DefaultFormatSettings();
  // Numbers in the XML need a point whatever the user's locale uses.
  FPointSeparatorSettings.DecimalSeparator = '.';
  InitOOXMLLimitations(FLimitations);
  FFeatures = std::make_unique<TsOOXMLFeatureWriter>(*this);
}

// Defined here, where TsOOXMLFeatureWriter is a complete type; the header only declares it, and
// the unique_ptr needs the full type to delete it.
TsSpreadOOXMLWriter::~TsSpreadOOXMLWriter() = default;

void TsSpreadOOXMLWriter::AddBuiltinNumFormats() {
  // The built-in formats are added up to the index just below this one, so the file's own formats
  // start here without overlapping them.
  FFirstNumFormatIndexInFile = FirstCustomBiffFormatIndex;
  AddBuiltinBiffFormats(FNumFormatList, FWorkbook->FormatSettings(), FirstCustomBiffFormatIndex - 1);
  ForgetSystemDateBuiltinFormats(FNumFormatList);
}

void TsSpreadOOXMLWriter::WriteToFile(const std::string& AFileName, bool AOverwriteExisting,
                                      TsStreamParams AParams) {
  // The name is lowered first, so "Book.XLSM" counts too. This has to be set before the base class
  // starts writing, because WriteContentTypes picks the workbook's type by it.
  FMacroEnabled = LowerCase(AFileName).ends_with(".xlsm");
  TsCustomSpreadWriter::WriteToFile(AFileName, AOverwriteExisting, AParams);
}

void TsSpreadOOXMLWriter::WriteToStream(TStream& AStream, TsStreamParams) {
  // State of an earlier run is cleared and the format lists are built before any part is written;
  // the styles part is already written in WriteGlobalFiles, ahead of the sheets.
  FNextVmlDrawingNumber = 1;
  FTimeIntervalStyles.clear();
  ListAllNumFormats();
  ListAllFills();
  ListAllBorders();
  ListAllDifferentialFormats();
  try {
    CreateStreams();
    WriteGlobalFiles();
    WriteContent();
    WriteContentTypes();
    ResetStreams();
    ZipStreams(AStream);
  } catch (...) {
    // The streams are released on failure as well, and the error goes on to the caller.
    DestroyStreams();
    throw;
  }
  DestroyStreams();
}

// ------------------------------------------------------------ streams

void TsSpreadOOXMLWriter::CreateStreams() {
  FSContentTypes = CreateTempStream(*FWorkbook, "dozCT");
  FSRelsRels = CreateTempStream(*FWorkbook, "dozRR");
  FSWorkbookRels = CreateTempStream(*FWorkbook, "dozWBR");
  FSWorkbook = CreateTempStream(*FWorkbook, "dozWB");
  FSStyles = CreateTempStream(*FWorkbook, "dozSTY");
  FSSharedStrings = std::make_unique<TsDeflatingStream>();
  FSMetaData = CreateTempStream(*FWorkbook, "dozMETA");
  FSCustomMetaData = CreateTempStream(*FWorkbook, "dozCM");
}

// Writing leaves a stream positioned at its end, so the temporary streams go back to 0 before the
// zipper reads them. List slots may be null where a sheet has no such part. The deflating streams
// are not rewound here; they are added through AddDeflatedEntry.
void TsSpreadOOXMLWriter::ResetStreams() {
  for (TTempStream* stream : {&FSContentTypes, &FSRelsRels, &FSWorkbookRels, &FSWorkbook, &FSStyles,
                              &FSMetaData, &FSCustomMetaData})
    if (*stream) (*stream)->SetPosition(0);
  for (std::vector<TTempStream>* list :
       {&FSSheetRels, &FSComments, &FSDrawings, &FSDrawingsRels, &FSVmlDrawings, &FSVmlDrawingsRels})
    for (TTempStream& stream : *list)
      if (stream) stream->SetPosition(0);
}

void TsSpreadOOXMLWriter::DestroyStreams() {
  // The text writers go before the streams they were made on; after an error they may still be
  // alive at this point.
  FOut.reset();
  FSharedOut.reset();
  for (TTempStream* stream : {&FSContentTypes, &FSRelsRels, &FSWorkbookRels, &FSWorkbook, &FSStyles,
                              &FSMetaData, &FSCustomMetaData})
    stream->reset();
  FSSharedStrings.reset();
  FSSheets.clear();
  for (std::vector<TTempStream>* list :
       {&FSSheetRels, &FSComments, &FSDrawings, &FSDrawingsRels, &FSVmlDrawings, &FSVmlDrawingsRels})
    list->clear();
  FFeatures->DestroyStreams();
}

TStream& TsSpreadOOXMLWriter::SheetPartStream(TsSheetPartKind AKind) {
  std::vector<TTempStream>* list = nullptr;
  const char* stem = nullptr;
  switch (AKind) {
    case TsSheetPartKind::Comments:
      list = &FSComments;
      stem = "dozCMNT%d";
      break;
    case TsSheetPartKind::Drawing:
      list = &FSDrawings;
      stem = "dozD%d";
      break;
    case TsSheetPartKind::DrawingRels:
      list = &FSDrawingsRels;
      stem = "dozDR%d";
      break;
  }
  // The slot is the sheet's zero-based number, and the list grows with null slots up to it. If
  // just sheets 0 and 2 have comments, slot 1 stays null and the parts become comments1.xml and
  // comments3.xml. FCurSheetNum must therefore be set before a sheet's parts are written.
  const size_t index = static_cast<size_t>(FCurSheetNum);
  if (list->size() <= index) list->resize(index + 1);
  if (!(*list)[index])
    (*list)[index] = CreateTempStream(*FWorkbook, Format(stem, static_cast<int64_t>(FCurSheetNum)));
  return *(*list)[index];
}

TStream& TsSpreadOOXMLWriter::AddVmlDrawingStream() {
  // VML drawings are appended, not placed by sheet, so a sheet's number says nothing about its
  // drawing's number. The name is formed before the push: the first stream gets 1.
  FSVmlDrawings.push_back(
      CreateTempStream(*FWorkbook, Format("dozVMLD%d", static_cast<int64_t>(FSVmlDrawings.size() + 1))));
  return *FSVmlDrawings.back();
}

TStream& TsSpreadOOXMLWriter::VmlDrawingRelsStream(int32_t AIndex) {
  // AIndex is the drawing's position in FSVmlDrawings, counted from 0. ZipStreams numbers both
  // lists by slot, so slot 1 here becomes the relationships of vmlDrawing2.vml. A negative index
  // uses slot 0.
  const size_t index = static_cast<size_t>(std::max(AIndex, 0));
  if (FSVmlDrawingsRels.size() <= index) FSVmlDrawingsRels.resize(index + 1);
  if (!FSVmlDrawingsRels[index])
    FSVmlDrawingsRels[index] =
        CreateTempStream(*FWorkbook, Format("dozVMSDR%d", static_cast<int64_t>(AIndex)));
  return *FSVmlDrawingsRels[index];
}

// ------------------------------------------------------------ global parts

void TsSpreadOOXMLWriter::WriteGlobalFiles() {
  {
    TXMLTextWriter out(*FSMetaData);
    FFeatures->WriteMetaData(out);
    // Text still held by the writer has to reach the stream before the part is used, so the part
    // methods here end with a flush.
    out.Flush();
  }
  if (FFeatures->WritesCustomProperties()) {
    TXMLTextWriter out(*FSCustomMetaData);
    FFeatures->WriteCustomMetaData(out);
    out.Flush();
  }
  WritePackageRels();
  WriteStyles();
}

// Only the target goes through URI handling; the id and the type are written raw, so callers must
// pass text that needs no escaping.
void WriteRelationship(TXMLTextWriter& AOut, std::string_view AId, std::string_view ATarget,
                       std::string_view AType) {
  AOut.StartElement("Relationship");
  AOut.AttributeRaw("Id", TsWriterText(AId));
  AOut.AttributeURI("Target", ATarget);
  AOut.AttributeRaw("Type", TsWriterText(AType));
  AOut.EndElement();
}

namespace {

// A Default or Override element: the extension or part it is for, and its type.
void WriteContentType(TXMLTextWriter& AOut, std::string_view AElement, std::string_view AKeyName,
                      std::string_view AKey, std::string_view AContentType) {
  AOut.StartElement(AElement);
  AOut.Attribute(AKeyName, AKey);
  AOut.AttributeRaw("ContentType", TsWriterText(AContentType));
  AOut.EndElement();
}

}  // namespace

void WriteContentTypeDefault(TXMLTextWriter& AOut, std::string_view AExtension,
                             std::string_view AContentType) {
  WriteContentType(AOut, "Default", "Extension", AExtension, AContentType);
}

void WriteContentTypeOverride(TXMLTextWriter& AOut, std::string_view APartName,
                              std::string_view AContentType) {
  WriteContentType(AOut, "Override", "PartName", APartName, AContentType);
}

namespace {

// The start tag of a relationships part, on a line of its own.
void StartRelationships(TXMLTextWriter& AOut) {
  AOut << kDeclarationLine;
  AOut.StartElement("Relationships");
  AOut.AttributeRaw("xmlns", kNsPackageRelationships);
  // Closes the start tag so that the line break lands inside the element. The caller adds the
  // relationships and ends the element.
  AOut.CloseStartTag();
  AOut << "\r\n";
}

}  // namespace

void TsSpreadOOXMLWriter::WritePackageRels() {
  TXMLTextWriter out(*FSRelsRels);
  StartRelationships(out);
  WriteRelationship(out, "rId1", "xl/workbook.xml", kRelTypeOfficeDocument);
  out << "\r\n";
  WriteRelationship(out, "rId2", "docProps/core.xml", kRelTypeCoreProperties);
  out << "\r\n";
  // The same condition guards writing the custom properties, their content type and their archive
  // entry. All four must agree, or the package would refer to a part it does not hold.
  if (FFeatures->WritesCustomProperties()) {
    WriteRelationship(out, "rId3", "docProps/custom.xml", kRelTypeCustomProperties);
    out << "\r\n";
  }
  out.EndElement();
  out.Flush();
}

void TsSpreadOOXMLWriter::WriteContent() {
  // The charts first: the drawings leave out a chart whose part could not be written.
  FFeatures->WriteCharts();
  WriteWorkbook();
  // The count and the entry writer must be ready before the first sheet, because label cells add
  // their strings while the sheets are written.
  FSharedStringsCount = 0;
  FSharedOut = std::make_unique<TXMLTextWriter>(*FSSharedStrings);
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    FCurSheetNum = i;
    FWorksheet = FWorkbook->GetWorksheetByIndex(i);
    WriteWorksheet(FWorksheet);
    FFeatures->WriteSheetParts(FWorksheet);
    // The relationships come after the sheet's other parts have been written.
    WriteWorksheetRels(FWorksheet);
  }
  // These two wait for the last sheet: the string count is final only now, and the workbook
  // relationships include the shared strings only if it is above zero.
  WriteSharedStrings();
  WriteWorkbookRels();
}

void TsSpreadOOXMLWriter::WriteSharedStrings() {
  // The entries are deflated as the cells add them; the start tag with their count goes before them.
  TXMLTextWriter& out = *FSharedOut;
  // Without strings nothing is written, not even the end tag, and the stream stays empty. The
  // content types, the workbook relationships and ZipStreams test the same count and leave the
  // part out.
  if (FSharedStringsCount > 0) out << "</sst>";
  out.Flush();
  FSharedOut.reset();
  if (FSharedStringsCount == 0) return;
  TMemoryStream start;
  TXMLTextWriter head(start);
  head << kDeclaration;
  head.StartElement("sst");
  head.AttributeRaw("xmlns", kNsSpreadsheetML);
  head.AttributeInt("count", FSharedStringsCount);
  head.AttributeInt("uniqueCount", FSharedStringsCount);
  head.CloseStartTag();
  head.Flush();
  // Puts the head in front of entries already deflated. With three strings the part starts with
  // count 3, a number unknown when the first entry was written.
  FSSharedStrings->Prepend(start.DataString());
}

void TsSpreadOOXMLWriter::WriteContentTypes() {
  TXMLTextWriter out(*FSContentTypes);
  out << kDeclarationLine;
  out.StartElement("Types");
  out.AttributeRaw("xmlns", kNsContentTypes);
  out.CloseStartTag();
  out << "\r\n";
  // Takes either the Default or the Override function and ends its element with a line break.
  const auto line = [&](auto AWrite, std::string_view AName, std::string_view AType) {
    AWrite(out, AName, AType);
    out << "\r\n";
  };
  line(WriteContentTypeDefault, "rels", kMimeRelationships);
  line(WriteContentTypeDefault, "xml", kMimeXML);
  line(WriteContentTypeDefault, "vml", kMimeVMLDrawing);
  std::vector<std::string> extensions;
  for (int32_t i = 0; i < FWorkbook->GetEmbeddedObjCount(); ++i) {
    const std::string ext = GetImageTypeExt(FWorkbook->GetEmbeddedObj(i)->ImageType());
    // An extension may have one Default only, so repeats are skipped: two png images and one jpg
    // give two elements. Objects whose image type has no extension get none.
    if (ext.empty() || std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) continue;
    extensions.push_back(ext);
    line(WriteContentTypeDefault, ext, "image/" + ext);
  }
  line(WriteContentTypeOverride, "/xl/workbook.xml", FMacroEnabled ? kMimeMacroWorkbook : kMimeWorkbook);
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const std::string number = std::to_string(i + 1);
    line(WriteContentTypeOverride, "/xl/worksheets/sheet" + number + ".xml", kMimeWorksheet);
    if (FFeatures->WritesDrawing(FWorkbook->GetWorksheetByIndex(i)))
      line(WriteContentTypeOverride, "/xl/drawings/drawing" + number + ".xml", kMimeDrawing);
  }
  // Only parts that the package holds: a sheet without comments leaves a gap in the list.
  for (size_t i = 0; i < FSComments.size(); ++i) {
    // The same test as in ZipStreams, so the list and the archive name the same comments parts.
    if (!FSComments[i] || FSComments[i]->Size() == 0) continue;
    line(WriteContentTypeOverride, "/xl/comments" + std::to_string(i + 1) + ".xml", kMimeComments);
  }
  line(WriteContentTypeOverride, "/xl/styles.xml", kMimeStyles);
  if (FSharedStringsCount > 0) line(WriteContentTypeOverride, "/xl/sharedStrings.xml", kMimeSharedStrings);
  FFeatures->WriteContentTypes(out);
  WriteContentTypeOverride(out, "/docProps/core.xml", kMimeCoreProperties);
  if (FFeatures->WritesCustomProperties())
    WriteContentTypeOverride(out, "/docProps/custom.xml", kMimeCustomProperties);
  out.EndElement();
  out.Flush();
}

int32_t TsSpreadOOXMLWriter::GetActiveTab() const {
  const TsWorksheet* active = FWorkbook->ActiveWorksheet();
  // Gives -1 without an active sheet, and WriteWorkbook then leaves activeTab out.
  return active ? FWorkbook->GetWorksheetIndex(active) : -1;
}

void TsSpreadOOXMLWriter::WriteWorkbook() {
  TXMLTextWriter out(*FSWorkbook);
  out << kDeclaration;
  out.StartElement("workbook");
  out.AttributeRaw("xmlns", kNsSpreadsheetML);
  out.AttributeRaw("xmlns:r", kNsOfficeRelationships);
  out.CloseStartTag();
  // The schema fixes the order of the workbook's children: version, properties, protection, views,
  // sheets, names, calculation. New elements have to go in at their place in that order.
  out << "<fileVersion appName=\"rodadovedirad\" /><workbookPr defaultThemeVersion=\"124226\" />";
  WriteWorkbookProtection(out);
  out.StartElement("bookViews");
  out.StartElement("workbookView");
  out.AttributeRaw("xWindow", "480");
  out.AttributeRaw("yWindow", "90");
  out.AttributeRaw("windowWidth", "15195");
  out.AttributeRaw("windowHeight", "12525");
  if (const int32_t tab = GetActiveTab(); tab >= 0) out.AttributeInt("activeTab", tab);
  out.EndTightElement();
  out.EndElement();
  WriteSheets(out);
  WriteDefinedNames(out);
  out << "<calcPr calcId=\"114210\" />";
  out.EndElement();
  out.Flush();
}

void TsSpreadOOXMLWriter::WriteSheets(TXMLTextWriter& AOut) {
  AOut.StartElement("sheets");
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    AOut.StartElement("sheet");
    AOut.Attribute("name", sheet->Name());
    AOut.AttributeInt("sheetId", i + 1);
    // The id must match the one WriteWorkbookRels gives this sheet; both use the position + 1.
    AOut.AttributeRaw("r:id", TsWriterText("rId" + std::to_string(i + 1)));
    if (sheet->Options().Contains(soHidden)) AOut.AttributeRaw("state", "hidden");
    AOut.EndElement();
  }
  AOut.EndElement();
}

void TsSpreadOOXMLWriter::WriteDefinedNames(TXMLTextWriter& AOut) {
  // Set by the first name, so a workbook without names gets no empty definedNames element; the end
  // tag below depends on it too.
  bool open = false;
  // A definedName element; the definedNames element around them comes with the first.
  const auto definedName = [&](std::string_view AName, int64_t ASheetIndex, std::string_view ARange,
                               bool AHidden = false) {
    if (!open) AOut << "<definedNames>";
    open = true;
    AOut.StartElement("definedName");
    AOut.Attribute("name", AName);
    // Sheet names carry the zero-based sheet position, not the sheetId, which starts at 1. Names
    // of the whole workbook pass -1 and get no attribute.
    if (ASheetIndex >= 0) AOut.AttributeInt("localSheetId", ASheetIndex);
    if (AHidden) AOut.AttributeRaw("hidden", "1");
    AOut.Text(ARange);
    AOut.EndElement();
  };
  std::string range;
  const TsDefinedNames& names = FWorkbook->DefinedNames();
  for (int32_t i = 0; i < names.Count(); ++i) {
    const TsDefinedName* name = names.GetItem(i);
    name->RangeAsString(range, FWorkbook);
    definedName(name->Name, -1, range, name->Hidden);
  }
  for (int32_t s = 0; s < FWorkbook->GetWorksheetCount(); ++s) {
    const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(s);
    const TsPageLayout& layout = sheet->PageLayout();
    const TsDefinedNames& own = sheet->DefinedNames();
    for (int32_t i = 0; i < own.Count(); ++i) {
      const TsDefinedName* name = own.GetItem(i);
      // Names held by the page layout are skipped here because the print ranges and titles are
      // written from the layout below; otherwise the sheet could get the same name twice.
      if (PageLayoutHoldsName(layout, name->Name)) continue;
      name->RangeAsString(range, FWorkbook);
      definedName(name->Name, s, range, name->Hidden);
    }
    const std::string q = FormulaSheetName(sheet->Name(), fdExcelA1);
    std::string area;
    for (int32_t i = 0; i < layout.NumPrintRanges(); ++i) {
      const TsCellRange& r = layout.GetPrintRange(i);
      // Several print ranges share one name, joined by commas, with the sheet name repeated before
      // each range.
      if (!area.empty()) area += ",";
      area += q + "!" + GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2, {}, false);
    }
    if (!area.empty()) definedName("_xlnm.Print_Area", s, area);
    std::string titles;
    if (layout.HasRepeatedCols()) {
      const TsRowColRange cols = layout.RepeatedCols();
      // UINT32_MAX as the last index means that just the first column repeats, so first index 0
      // gives $A:$A. The rows below follow the same rule.
      const uint32_t last = cols.LastIndex == UINT32_MAX ? cols.FirstIndex : cols.LastIndex;
      titles += q + "!$" + GetColString(cols.FirstIndex) + ":$" + GetColString(last);
    }
    if (layout.HasRepeatedRows()) {
      const TsRowColRange rows = layout.RepeatedRows();
      const uint32_t last = rows.LastIndex == UINT32_MAX ? rows.FirstIndex : rows.LastIndex;
      if (!titles.empty()) titles += ",";
      // Rows count from 1 in the file; the sum is made in 64 bits so that it cannot wrap. Columns
      // 0 to 1 with rows 0 to 2 on Sheet1 give Sheet1!$A:$B,Sheet1!$1:$3.
      titles += q + "!$" + std::to_string(uint64_t{rows.FirstIndex} + 1) + ":$" +
                std::to_string(uint64_t{last} + 1);
    }
    if (!titles.empty()) definedName("_xlnm.Print_Titles", s, titles);
  }
  if (open) AOut << "</definedNames>";
}

void TsSpreadOOXMLWriter::WriteWorkbookRels() {
  TXMLTextWriter out(*FSWorkbookRels);
  StartRelationships(out);
  const auto line = [&](int32_t AId, const std::string& ATarget, std::string_view AType) {
    out << "  ";
    WriteRelationship(out, "rId" + std::to_string(AId), ATarget, AType);
    out << "\r\n";
  };
  // The sheets take the ids 1 to count and the rest follow: with three sheets the styles are rId4
  // and the shared strings rId5. The strings come last, so leaving them out makes no gap.
  const int32_t count = FWorkbook->GetWorksheetCount();
  for (int32_t i = 1; i <= count; ++i)
    line(i, "worksheets/sheet" + std::to_string(i) + ".xml", kRelTypeWorksheet);
  line(count + 1, "styles.xml", kRelTypeStyles);
  if (FSharedStringsCount > 0) line(count + 2, "sharedStrings.xml", kRelTypeSharedStrings);
  out.EndElement();
  out.Flush();
}

// ------------------------------------------------------------ the archive

void TsSpreadOOXMLWriter::WriteMedia(TStreamZipper& AZipper) {
  for (int32_t i = 0; i < FWorkbook->GetEmbeddedObjCount(); ++i) {
    TsEmbeddedObj* obj = FWorkbook->GetEmbeddedObj(i);
    // An object without a stream is skipped but keeps its number: if the first has none, the
    // second is still image2.
    if (!obj->Stream()) continue;
    // The stream belongs to the workbook and may stand anywhere after earlier use.
    obj->Stream()->SetPosition(0);
    AZipper.AddEntry(
        Format("%simage%d.%s", kFolderMedia, static_cast<int64_t>(i + 1), GetImageTypeExt(obj->ImageType())),
        *obj->Stream());
  }
}

void TsSpreadOOXMLWriter::ZipStreams(TStream& AStream) {
  TStreamZipper zipper;
  zipper.AddEntry(kPartContentTypes, *FSContentTypes);
  zipper.AddEntry(kPartPackageRels, *FSRelsRels);
  zipper.AddEntry(kPartWorkbookRels, *FSWorkbookRels);
  zipper.AddEntry(kPartWorkbook, *FSWorkbook);
  zipper.AddEntry(kPartStyles, *FSStyles);
  if (FSharedStringsCount > 0) zipper.AddDeflatedEntry(kPartSharedStrings, *FSSharedStrings);
  zipper.AddEntry(kPartCoreProperties, *FSMetaData);
  if (FFeatures->WritesCustomProperties()) zipper.AddEntry(kPartCustomProperties, *FSCustomMetaData);
  WriteMedia(zipper);
  // The file number comes from the slot, not from a running count, so a null or empty slot leaves
  // a gap and later parts keep their numbers.
  const auto numbered = [&](const std::vector<TTempStream>& AList, const char* AFolder, const char* AName) {
    for (size_t i = 0; i < AList.size(); ++i)
      if (AList[i] && AList[i]->Size() > 0)
        zipper.AddEntry(AFolder + Format(AName, static_cast<int64_t>(i + 1)), *AList[i]);
  };
  // The slots are used without a null test, so WriteWorksheet must have filled each of them.
  for (size_t i = 0; i < FSSheets.size(); ++i)
    zipper.AddDeflatedEntry(kFolderWorksheets + Format("sheet%d.xml", static_cast<int64_t>(i + 1)),
                            *FSSheets[i]);
  numbered(FSComments, "xl/", "comments%d.xml");
  numbered(FSSheetRels, kFolderWorksheetRels, "sheet%d.xml.rels");
  FFeatures->AddChartsToZip(zipper);
  numbered(FSDrawings, kFolderDrawings, "drawing%d.xml");
  numbered(FSVmlDrawings, kFolderDrawings, "vmlDrawing%d.vml");
  numbered(FSDrawingsRels, kFolderDrawingRels, "drawing%d.xml.rels");
  numbered(FSVmlDrawingsRels, kFolderDrawingRels, "vmlDrawing%d.vml.rels");
  // The first write to the target; an error before this leaves it as it was.
  zipper.SaveToStream(AStream);
}

}  // namespace celvane
