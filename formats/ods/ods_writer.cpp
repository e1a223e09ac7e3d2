/*
 * Saves a workbook as an OpenDocument spreadsheet, a zip of XML parts. WriteToStream merges
 * centred-across runs for the length of the save and hands over to WritePackage, which gathers the
 * style lists, creates one stream for each part, has the charts and then the parts written, and
 * zips the streams. The styles and content parts are written through the shared FOut, which their
 * helper methods append to, so FOut must be set before a helper runs and flushed before it is
 * dropped. The smaller XML parts use a local writer. The streams live only for the length of one
 * WritePackage call.
 */
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "formats/ods/ods_writer.h"
#include "model/dozAddress.h"
#include "model/dozLeftOut.h"
#include "model/dozUtils.h"
#include "model/images/dozImages.h"
#include "runtime/DateTimeISO.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

constexpr std::string_view kXMLHeader = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
// Used twice, as the whole content of the mimetype entry and as the media type of the manifest's
// root entry, so the two cannot drift apart.
constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kCRLF = "\r\n";

// Ends with a blank, because WriteContent puts office:version directly after it.
constexpr std::string_view kContentNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
    "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\" "
    "xmlns:dr3d=\"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0\" "
    "xmlns:math=\"http://www.w3.org/1998/Math/MathML\" "
    "xmlns:form=\"urn:oasis:names:tc:opendocument:xmlns:form:1.0\" "
    "xmlns:script=\"urn:oasis:names:tc:opendocument:xmlns:script:1.0\" "
    "xmlns:ooo=\"http://openoffice.org/2004/office\" "
    "xmlns:ooow=\"http://openoffice.org/2004/writer\" "
    "xmlns:oooc=\"http://openoffice.org/2004/calc\" "
    "xmlns:dom=\"http://www.w3.org/2001/xml-events\" "
    "xmlns:xforms=\"http://www.w3.org/2002/xforms\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:rpt=\"http://openoffice.org/2005/report\" "
    "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
    "xmlns:xhtml=\"http://www.w3.org/1999/xhtml\" "
    "xmlns:grddl=\"http://www.w3.org/2003/g/data-view#\" "
    "xmlns:tableooo=\"http://openoffice.org/2009/table\" "
    "xmlns:drawooo=\"http://openoffice.org/2010/draw\" "
    "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
    "xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\" "
    "xmlns:field=\"urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0\" "
    "xmlns:formx=\"urn:openoffice:names:experimental:ooxml-odf-interop:xmlns:form:1.0\" "
    "xmlns:css3t=\"http://www.w3.org/TR/css3-text/\" "
    "xmlns:rdfa=\"http://docs.oasis-open.org/ns/office/1.2/meta/rdfa#\" ";

// Unlike kContentNamespaces this has no blank at its end; WriteStyles supplies the one before
// office:version.
constexpr std::string_view kStylesNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\"";

// <config:config-item config:name=".." config:type="..">value</config:config-item>
void WriteConfigItem(TXMLTextWriter& AOut, std::string_view AName, std::string_view AType,
                     std::string_view AValue) {
  AOut.StartElement("config:config-item");
  AOut.AttributeRaw("config:name", TsWriterText(AName));
  AOut.AttributeRaw("config:type", TsWriterText(AType));
  AOut.CloseStartTag();
  AOut.Text(AValue);
  AOut.EndElement();
}

// Pictures of the package's own folder; a chart object's own pictures are left to the chart
// writer, which stores those its fills show in the object's folder.
bool InPicturesFolder(const TsEmbeddedObj* AObject) {
  // Null gives false, so callers can test the result of GetEmbeddedObj without a check of their
  // own. A chart index of -1 marks an object that belongs to no chart.
  return AObject && AObject->ChartIndex() == -1;
}

}  // namespace

// Members are initialised in the order of their declaration, so the chart writer receives this
// before FPointSettings is built; its constructor must not read the point settings. The decimal
// and list separators are then fixed here, so that numbers in the package do not follow the user's
// locale.
TsSpreadOpenDocWriter::TsSpreadOpenDocWriter(TsWorkbook* AWorkbook)
    : TsCustomSpreadWriter(AWorkbook),
      FChartWriter(std::make_unique<TsSpreadOpenDocChartWriter>(this)),
      FPointSettings(DefaultFormatSettings()) {
  FPointSettings.DecimalSeparator = '.';
  FPointSettings.ListSeparator = ';';
  InitODSLimitations(FLimitations);
}

TsSpreadOpenDocWriter::~TsSpreadOpenDocWriter() = default;

// List entries have the form name, colon, format text. This one has no text after the colon, so
// the lookup built in ListAllNumFormats maps an empty format to N0.
void TsSpreadOpenDocWriter::AddBuiltinNumFormats() {
  FNumFormatList.Clear();
  FNumFormatList.Add("N0:");
}

// Names come from the workbook's index plus 1000, which keeps them apart from the built-in N0:
// index 3 with the format 0.00 becomes "N1003:0.00". A missing format is skipped but still uses up
// its number.
void TsSpreadOpenDocWriter::ListAllNumFormats() {
  for (int32_t i = 0; i < FWorkbook->GetNumberFormatCount(); ++i) {
    const TsNumFormatParams* params = FWorkbook->GetNumberFormat(i);
    if (!params) continue;
    FNumFormatList.Add(
        std::string("N").append(IntToStr(i + 1000)).append(":").append(params->GetNumFormatStr()));
  }
  FDataStyleNames.clear();
  for (int32_t i = 0; i < FNumFormatList.Count(); ++i) {
    const std::string& entry = FNumFormatList[i];
    // The split is at the first colon, so colons in the format itself survive: "N1002:hh:mm" gives
    // the name N1002 and the text hh:mm.
    const size_t colon = entry.find(':');
    // emplace leaves an existing key alone. Formats that differ only in case therefore share the
    // first one's name: with 0.00E+00 as N1000 and 0.00e+00 as N1004, both are found as N1000.
    FDataStyleNames.emplace(LowerCase(entry.substr(colon + 1)), entry.substr(0, colon));
  }
}

namespace {

// For the time of a save, a text centred across the empty cells to its right
// is merged with them, which LibreOffice shows as the same (it reads a title
// centred across cells of another format so); then the sheets have their own
// merges again.
class TCentredAcrossMergesScope {
 public:
  explicit TCentredAcrossMergesScope(TsWorkbook& ABook) : FQuiet(&ABook) {
    for (int32_t i = 0; i < ABook.GetWorksheetCount(); ++i) MergeRuns(*ABook.GetWorksheetByIndex(i));
  }
  // Undoes only the merges recorded in FMerged, each by its first cell; merges the sheets had
  // before are not in that list.
  ~TCentredAcrossMergesScope() {
    for (const auto& [sheet, row, col] : FMerged) sheet->UnmergeCells(row, col);
  }
  // A copy would undo the same merges a second time.
  TCentredAcrossMergesScope(const TCentredAcrossMergesScope&) = delete;
  TCentredAcrossMergesScope& operator=(const TCentredAcrossMergesScope&) = delete;

 private:
  // Cells that are already merged are refused, so an existing merge is neither extended here nor
  // undone at the end.
  static bool Across(const TsWorksheet& ASheet, const TCell* ACell) {
    return ACell && !TsWorksheet::IsMerged(ACell) && ASheet.ReadHorAlignment(ACell) == haCenterAcross;
  }
  void MergeRuns(TsWorksheet& ASheet) {
    // Runs are collected first and merged afterwards, so that the sheet is not changed while its
    // cells are being enumerated.
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> runs;  // row, first and last column
    for (const TCell* cell : ASheet.Cells().GetEnumerator()) {
      // Only a cell with content starts a run; the empty cells to its right are found from there.
      if (cell->ContentType == cctEmpty || !Across(ASheet, cell)) continue;
      uint32_t last = cell->Col;
      // Extends the run while the next cell exists, is empty and is centred across too. With text
      // in column 1, such cells in columns 2 and 3 and a value in column 4, last stops at 3 and
      // the run is columns 1 to 3. The bound keeps last + 1 within the sheet.
      while (last < MaxSheetCol) {
        const TCell* next = ASheet.FindCell(cell->Row, last + 1);
        if (!next || next->ContentType != cctEmpty || !Across(ASheet, next)) break;
        ++last;
      }
      // A text with no such neighbour stays a single cell and needs no merge.
      if (last > cell->Col) runs.emplace_back(cell->Row, cell->Col, last);
    }
    for (const auto& [row, first, last] : runs) {
      ASheet.MergeCells(row, first, row, last);
      FMerged.emplace_back(&ASheet, row, first);
    }
  }

  // Held from before the first merge until after the last unmerge, because the destructor's body
  // runs before the members are destroyed.
  TsNotificationLockScope FQuiet;
  std::vector<std::tuple<TsWorksheet*, uint32_t, uint32_t>> FMerged;
};

}  // namespace

// The scope has to be a named variable: a temporary would undo the merges before WritePackage ran.
// It also restores the sheets when writing throws.
void TsSpreadOpenDocWriter::WriteToStream(TStream& AStream, TsStreamParams) {
  const TCentredAcrossMergesScope across(*FWorkbook);
  WritePackage(AStream);
}

// ------------------------------------------------------------------ package

void TsSpreadOpenDocWriter::CreateStreams() {
  FSMeta = CreateTempStream(*FWorkbook, "dozM");
  FSSettings = CreateTempStream(*FWorkbook, "dozS");
  // These two compress while they are written, which is why WritePackage adds them with
  // AddDeflatedEntry and ResetStreams leaves them out.
  FSStyles = std::make_unique<TsDeflatingStream>();
  FSContent = std::make_unique<TsDeflatingStream>();
  FSMimetype = CreateTempStream(*FWorkbook, "dozMT");
  FSManifest = CreateTempStream(*FWorkbook, "dozMIM");
  FChartWriter->CreateStreams();
}

// Can also follow a CreateStreams that threw partway, since resetting a stream that was never
// created does nothing.
void TsSpreadOpenDocWriter::DestroyStreams() {
  FChartWriter->DestroyStreams();
  FSMeta.reset();
  FSSettings.reset();
  FSStyles.reset();
  FSContent.reset();
  FSMimetype.reset();
  FSManifest.reset();
}

// Writing leaves each stream at its end, so they are rewound before the zipper saves them.
void TsSpreadOpenDocWriter::ResetStreams() {
  for (TTempStream* s : {&FSMeta, &FSSettings, &FSMimetype, &FSManifest})
    if (*s) (*s)->SetPosition(0);
  FChartWriter->ResetStreams();
}

void TsSpreadOpenDocWriter::WritePackage(TStream& AStream) {
  // A paragraph ends at every line feed, which reads back without the carriage
  // return beside it.
  LogCarriageReturnLineFeeds(*FWorkbook);
  LogHiddenNames(*FWorkbook);
  // Entries are kept by cell format index, and those of an earlier save may no longer fit the
  // workbook's formats.
  FFormatInfo.clear();
  FHasCondFormats = FWorkbook->GetNumConditionalFormats() > 0;
  // The lists are completed before any part is written, so that the styles and the content refer
  // to the same finished lists.
  ListAllNumFormats();
  ListAllColumnStyles();
  ListAllRowStyles();
  ListAllHeaderFooterFonts();
  // Cleans up on a normal return and on an exception alike. FOut goes first because it writes to
  // one of the streams that DestroyStreams frees; after a throw inside WriteStyles or WriteContent
  // it is still set.
  struct TStreamsGuard {
    TsSpreadOpenDocWriter* Writer;
    ~TStreamsGuard() {
      Writer->FOut.reset();
      Writer->DestroyStreams();
    }
  } guard{this};
  // Comes after the guard, so that streams already created are freed if a later one fails.
  CreateStreams();
  // The charts first: content.xml frames only the chart objects that could be written.
  FChartWriter->WriteCharts();
  WriteMimetype();
  WriteMetaInfo();
  WriteSettings();
  WriteStyles();
  WriteContent();
  WriteMetaInfManifest();

  // Strict readers find the package's kind at a fixed offset only when the
  // uncompressed "mimetype" comes first.
  TStreamZipper zipper;
  // The zipper is declared after the guard and is therefore destroyed before it, so the streams it
  // was given outlive it.
  zipper.AddEntry("mimetype", *FSMimetype, zemStore);
  zipper.AddEntry("meta.xml", *FSMeta);
  zipper.AddEntry("settings.xml", *FSSettings);
  zipper.AddDeflatedEntry("styles.xml", *FSStyles);
  zipper.AddDeflatedEntry("content.xml", *FSContent);
  zipper.AddEntry("META-INF/manifest.xml", *FSManifest);
  ZipPictures(zipper);
  FChartWriter->AddChartsToZip(zipper);
  // Has to stand between the last writing to the parts and SaveToStream.
  ResetStreams();
  zipper.SaveToStream(AStream);
}

void TsSpreadOpenDocWriter::ZipPictures(TStreamZipper& AZipper) {
  for (int32_t i = 0; i < FWorkbook->GetEmbeddedObjCount(); ++i) {
    TsEmbeddedObj* obj = FWorkbook->GetEmbeddedObj(i);
    if (!InPicturesFolder(obj) || !obj->Stream()) continue;
    // The stream belongs to the workbook's object and may stand anywhere after earlier use, so it
    // is rewound to store the whole picture.
    obj->Stream()->SetPosition(0);
    // The manifest builds its path from the same FileNamePart; a change to one needs the same
    // change in the other.
    AZipper.AddEntry("Pictures/" + FileNamePart(obj->FileName()), *obj->Stream());
  }
}

void TsSpreadOpenDocWriter::WriteMimetype() {
  // The bare bytes, with no XML header and no line end, since the entry must consist of the media
  // type alone.
  FSMimetype->WriteBuffer(kMimeType.data(), static_cast<int64_t>(kMimeType.size()));
}

void WriteManifestEntry(TXMLTextWriter& AOut, std::string_view AMediaType, std::string_view APath) {
  AOut << "  ";
  AOut.StartElement("manifest:file-entry");
  // Both values go through Attribute and not AttributeRaw, because a path can contain a picture's
  // file name with characters that XML reserves.
  AOut.Attribute("manifest:media-type", AMediaType);
  AOut.Attribute("manifest:full-path", APath);
  AOut.EndElement();
  AOut << kCRLF;
}

void TsSpreadOpenDocWriter::WriteMetaInfManifest() {
  TXMLTextWriter out(*FSManifest);
  out << kXMLHeader;
  out.StartElement("manifest:manifest");
  out.AttributeRaw("xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
  out.CloseStartTag();
  out << kCRLF;
  // The path "/" stands for the package as a whole and carries the document's own media type.
  WriteManifestEntry(out, kMimeType, "/");
  for (const char* part : {"content.xml", "styles.xml", "meta.xml", "settings.xml"})
    WriteManifestEntry(out, "text/xml", part);
  for (int32_t i = 0; i < FWorkbook->GetEmbeddedObjCount(); ++i) {
    const TsEmbeddedObj* obj = FWorkbook->GetEmbeddedObj(i);
    // An image type of -1 gives no media type to name, so such an object gets no entry.
    if (!InPicturesFolder(obj) || obj->ImageType() == -1) continue;
    WriteManifestEntry(out, GetImageMimeType(obj->ImageType()), "Pictures/" + FileNamePart(obj->FileName()));
  }
  FChartWriter->WriteManifestEntries(out);
  out.EndElement();
  // Hands over what the writer still holds, so that FSManifest is complete before it is zipped.
  out.Flush();
}

void TsSpreadOpenDocWriter::WriteMetaInfo() {
  const TsMetaData& meta = FWorkbook->MetaData();
  TXMLTextWriter out(*FSMeta);
  out << kXMLHeader << kCRLF << "<office:document-meta " << kCRLF
      << "    xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" " << kCRLF
      << "    xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" " << kCRLF
      << "    xmlns:grddl=\"http://www.w3.org/2003/g/data-view#\" " << kCRLF
      << "    xmlns:ooo=\"http://openoffice.org/2004/office\" " << kCRLF
      << "    xmlns:xlink=\"http://www.w3.org/1999/xlink\" " << kCRLF
      << "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\" " << kCRLF << "    office:version=\"1.2\">"
      << kCRLF;
  out << "  <office:meta>" << kCRLF << "    <meta:generator>RODadovedirad Library</meta:generator>" << kCRLF
      << "    <meta:document-statistic />" << kCRLF;
  // Tags are literals and go out as they are; the text comes from the user and passes through
  // AppendXMLText.
  const auto item = [&](std::string_view ATag, std::string_view AText) {
    out << "    <" << ATag << ">";
    out.AppendXMLText(AText);
    out << "</" << ATag << ">" << kCRLF;
  };
  // Empty fields leave their element out altogether instead of writing an empty one.
  if (!meta.Title().empty()) item("dc:title", meta.Title());
  if (!meta.Subject().empty()) item("dc:subject", meta.Subject());
  if (meta.Authors().Count() > 0) item("meta:initial-creator", meta.GetAuthorsText());
  if (!meta.LastModifiedBy().empty()) item("dc:creator", meta.LastModifiedBy());
  // A date of zero counts as not set.
  if (meta.DateCreated() > 0)
    item("meta:creation-date", DateTimeToISO8601(meta.DateCreated(), idfDateTimeSeconds, true));
  if (meta.DateLastModified() > 0)
    item("dc:date", DateTimeToISO8601(meta.DateLastModified(), idfDateTimeSeconds));
  // Each keyword has an element of its own, while the comment lines below share one.
  for (int32_t i = 0; i < meta.Keywords().Count(); ++i) item("meta:keyword", meta.Keywords()[i]);
  if (meta.Comments().Count() > 0) {
    std::string comments;
    for (int32_t i = 0; i < meta.Comments().Count(); ++i) {
      // The line feed goes between lines only: "a" and "b" become "a\nb", with none at the end.
      if (i > 0) comments += '\n';
      comments += meta.Comments()[i];
    }
    item("dc:description", comments);
  }
  for (int32_t i = 0; i < meta.Custom().Count(); ++i) {
    out << "    ";
    out.StartElement("meta:user-defined");
    out.Attribute("meta:name", meta.Custom().Names(i));
    // The start tag must be closed before the value is added, or the text would land among the
    // attributes.
    out.CloseStartTag();
    out.AppendXMLText(meta.Custom().ValueFromIndex(i));
    out.EndElement();
    out << kCRLF;
  }
  out << "  </office:meta>" << kCRLF << "</office:document-meta>";
  out.Flush();
}

void TsSpreadOpenDocWriter::WriteSettings() {
  // Stands in when the workbook has no active sheet.
  std::string activeTable = "Table1";
  if (const TsWorksheet* active = FWorkbook->ActiveWorksheet()) activeTable = active->Name();
  // Both flags start true and are combined with "and", so a single sheet that hides its grid or
  // headers makes the view's value false. A workbook without sheets keeps true.
  bool showGrid = true;
  bool showHeaders = true;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    showGrid = showGrid && sheet->Options().Contains(soShowGridLines);
    showHeaders = showHeaders && sheet->Options().Contains(soShowHeaders);
  }
  TXMLTextWriter out(*FSSettings);
  const auto configItem = [&](std::string_view AName, std::string_view AType, std::string_view AValue) {
    WriteConfigItem(out, AName, AType, AValue);
  };
  out << kXMLHeader
      << "<office:document-settings xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" "
         "xmlns:ooo=\"http://openoffice.org/2004/office\" office:version=\"1.2\">"
      << "<office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
      << "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>";
  configItem("ActiveTable", "string", activeTable);
  configItem("ZoomValue", "int", "100");
  configItem("PageViewZoomValue", "int", "100");
  configItem("ShowPageBreakPreview", "boolean", "false");
  configItem("ShowGrid", "boolean", showGrid ? "true" : "false");
  configItem("HasColumnRowHeaders", "boolean", showHeaders ? "true" : "false");
  out << "<config:config-item-map-named config:name=\"Tables\">";
  WriteTableSettings(out);
  out << "</config:config-item-map-named></config:config-item-map-entry></config:config-item-map-indexed>"
         "</config:config-item-set></office:settings></office:document-settings>";
  out.Flush();
}

void TsSpreadOpenDocWriter::WriteTableSettings(TXMLTextWriter& AOut) {
  const auto item = [&](std::string_view AName, std::string_view AType, std::string_view AValue) {
    WriteConfigItem(AOut, AName, AType, AValue);
  };
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    const int32_t frozenCols = sheet->FrozenCols();
    const int32_t frozenRows = sheet->FrozenRows();
    // Without an active cell the cursor goes to the first cell beyond the frozen panes: two frozen
    // columns and one frozen row give X 2 and Y 1, counted from 0. If either the row or the column
    // is unset, both fall back.
    int64_t cursorX = frozenCols;
    int64_t cursorY = frozenRows;
    if (sheet->ActiveCellRow() != NoRowCol && sheet->ActiveCellCol() != NoRowCol) {
      cursorX = sheet->ActiveCellCol();
      cursorY = sheet->ActiveCellRow();
    }
    // Frozen columns set hsm to 2 and frozen rows set vsm to 2. The active range is 3 as soon as
    // columns are frozen, with or without rows, and stays 2 for rows alone. Without
    // soHasFrozenPanes the values remain 0, 0 and 2, whatever the frozen counts are.
    int hsm = 0, vsm = 0, asr = 2;
    if (sheet->Options().Contains(soHasFrozenPanes)) {
      if (frozenCols > 0 && frozenRows > 0) {
        hsm = 2;
        vsm = 2;
        asr = 3;
      } else if (frozenCols > 0) {
        hsm = 2;
        asr = 3;
      } else if (frozenRows > 0) {
        vsm = 2;
      }
    }
    int64_t zoom = 100;
    // The factor becomes a whole percentage, 1.25 giving 125. Without boWriteZoomFactor every
    // sheet is written at 100.
    if (FWorkbook->Options().Contains(boWriteZoomFactor)) zoom = RoundToInt(sheet->ZoomFactor() * 100);
    AOut.StartElement("config:config-item-map-entry");
    AOut.Attribute("config:name", sheet->Name());
    AOut.CloseStartTag();
    item("CursorPositionX", "int", IntToStr(cursorX));
    item("CursorPositionY", "int", IntToStr(cursorY));
    item("HorizontalSplitMode", "short", IntToStr(hsm));
    item("VerticalSplitMode", "short", IntToStr(vsm));
    item("HorizontalSplitPosition", "int", IntToStr(frozenCols));
    item("VerticalSplitPosition", "int", IntToStr(frozenRows));
    item("ActiveSplitRange", "short", IntToStr(asr));
    item("PositionLeft", "int", "0");
    // Columns count from 0, so the number of frozen columns is also the index of the first column
    // beyond them; the same holds for the rows in PositionBottom.
    item("PositionRight", "int", IntToStr(frozenCols));
    item("PositionTop", "int", "0");
    item("PositionBottom", "int", IntToStr(frozenRows));
    item("ZoomType", "short", "0");
    item("ZoomValue", "int", IntToStr(zoom));
    // Each sheet shows or hides its grid lines and headers on its own; the view's
    // items above say what all sheets share.
    item("ShowGrid", "boolean", sheet->Options().Contains(soShowGridLines) ? "true" : "false");
    item("HasColumnRowHeaders", "boolean", sheet->Options().Contains(soShowHeaders) ? "true" : "false");
    AOut.EndElement();
  }
}

// The sections follow the order the OpenDocument schema lays down: font faces, styles, automatic
// styles, master styles. The methods called without an argument find their output in FOut.
void TsSpreadOpenDocWriter::WriteStyles() {
  FOut = std::make_unique<TXMLTextWriter>(*FSStyles);
  *FOut << kXMLHeader << "<office:document-styles " << kStylesNamespaces << " office:version=\"1.2\">";
  *FOut << "<office:font-face-decls>";
  WriteFontNames(*FOut);
  *FOut << "</office:font-face-decls>";
  WriteOfficeStyles();
  WriteStylesXMLAutomaticStyles();
  WriteMasterStyles();
  *FOut << "</office:document-styles>";
  // The text must reach FSStyles before the writer is dropped; WriteContent then sets FOut anew
  // for its own stream.
  FOut->Flush();
  FOut.reset();
}

// The automatic styles stand before the body, as the schema requires, so whatever the tables refer
// to by name must already be in the lists gathered by WritePackage.
void TsSpreadOpenDocWriter::WriteContent() {
  FOut = std::make_unique<TXMLTextWriter>(*FSContent);
  TXMLTextWriter& out = *FOut;
  out << kXMLHeader << "<office:document-content " << kContentNamespaces << "office:version=\"1.2\">"
      << "<office:scripts />";
  out << "<office:font-face-decls>";
  // Each part declares its own fonts, so the list written to the styles part is repeated here.
  WriteFontNames(out);
  out << "</office:font-face-decls>";
  out << "<office:automatic-styles>";
  WriteNumFormats();
  WriteColStyles();
  WriteRowStyles();
  WriteTableStyles();
  WriteCellStyles();
  WriteTextStyles();
  WriteGraphicStyles();
  WriteParagraphStyles();
  out << "</office:automatic-styles>";
  out.StartElement("office:body");
  out.StartElement("office:spreadsheet");
  // Adds attributes to the spreadsheet's start tag, so it has to run before CloseStartTag.
  WriteWorkbookProtection();
  out.CloseStartTag();
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) WriteWorksheet(i);
  // No sheet has the index -1; it asks for the names of the workbook itself. The schema places
  // them after the last table.
  WriteNamedExpressions(-1);
  // Closes office:spreadsheet and then office:body. The root element was written as plain text, so
  // its end tag is plain text too.
  out.EndElement();
  out.EndElement();
  out << "</office:document-content>";
  out.Flush();
  FOut.reset();
}

}  // namespace celvane
