/*
 * Reads an Office Open XML workbook out of a ZIP stream, unzipping a part when its turn comes.
 * ReadFromStream checks the password, finds the workbook part and hands over to ReadWorkbook,
 * which takes the sheet list, relationships and defined names first, then theme, styles and shared
 * strings, then the sheets in file order. The TSheetData entries carry part paths and
 * relationships from the early steps to the later ones. A missing workbook part ends the read,
 * while a missing worksheet part costs only that sheet's content. Shared strings lie in one text
 * buffer and become cell texts on request.
 */
#include "formats/ooxml/xlsxooxml_reader.h"

#include <algorithm>
#include <string>

#include "formats/ooxml/xlsxooxml_dom.h"
#include "formats/ooxml/xlsxooxml_reader_features.h"
#include "formats/ooxml/xlsxooxml_sharedstrings.h"
#include "formats/ooxml/xlsxooxml_sheetdata.h"
#include "formats/ooxml/xlsxstrings.h"
#include "formula/dozExprParser.h"
#include "formula/dozKeptFormulas.h"
#include "model/dozAddress.h"
#include "model/dozStreams.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "model/strings/dozstrings_io.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/ReadBudget.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Compares only the last path segment of a relationship type, so types with different namespace
// prefixes match alike. The slash before the word is required: a type ending in "/worksheet"
// matches "worksheet" but not "sheet", because the character before "sheet" is a "k". A bare word
// without a slash does not match.
bool RelTypeIs(std::string_view AType, std::string_view AWord) {
  return AType.size() > AWord.size() && AType.ends_with(AWord) &&
         AType[AType.size() - AWord.size() - 1] == '/';
}

// The cause of a failed part, with the part named.
[[noreturn]] void RaisePartError(const std::string& APartName, const std::exception& AError) {
  // The new exception is a plain ERoDadovediradReader whatever type was caught, so callers that
  // must keep a password error recognisable rethrow it before they come here.
  throw ERoDadovediradReader(Format("%s: %s", APartName, AError.what()));
}

}  // namespace

// ------------------------------------------------------------ shared strings

void TsSharedStringTable::Add(std::string_view AText, TsRichTextParams ARuns) {
  // Capacity is measured, not size: most calls fit into the room already reserved and charge
  // nothing, and a call that makes a buffer grow charges the whole growth at once. The runs are
  // not part of this measure.
  const size_t before = FText.capacity() + FEnds.capacity() * sizeof(uint64_t);
  FText.append(AText);
  // Each entry is the offset just past its string, so no start offsets or terminators are stored.
  // Adding "ab", "" and "cde" gives the ends 2, 2 and 5.
  FEnds.push_back(FText.size());
  // The end was pushed just above, so Count() - 1 is the index of the string being added. Moving
  // this line before the push would file the runs under the string before it.
  if (!ARuns.empty()) FRuns.emplace(Count() - 1, std::move(ARuns));
  // The table counts against the read as it grows: a part of more text than
  // the read may hold stops it.
  const size_t after = FText.capacity() + FEnds.capacity() * sizeof(uint64_t);
  if (after > before) ChargeAndCheckReadMemory(after - before);
}

// The caller must keep AIndex within 0 to Count() - 1, as nothing is checked here. With the ends
// 2, 2 and 5, index 2 starts at 2 and has length 3, and index 1 has length 0. The view points into
// FText and holds only until the next Add or Clear.
std::string_view TsSharedStringTable::Text(int32_t AIndex) const {
  const size_t i = static_cast<size_t>(AIndex);
  const uint64_t start = i == 0 ? 0 : FEnds[i - 1];
  return std::string_view(FText).substr(start, FEnds[i] - start);
}

// The pointer leads into the map and belongs to the table; Clear makes it invalid. The test for an
// empty map spares the lookup in files without rich text.
const TsRichTextParams* TsSharedStringTable::Runs(int32_t AIndex) const {
  if (FRuns.empty()) return nullptr;
  const auto it = FRuns.find(AIndex);
  return it == FRuns.end() ? nullptr : &it->second;
}

// AIndex must be a valid index, as for Text. The reference stays good until Clear, or until a call
// after further Adds enlarges FShared and may move its entries.
const TsCellText& TsSharedStringTable::SharedText(int32_t AIndex) {
  const size_t i = static_cast<size_t>(AIndex);
  if (FShared.size() < FEnds.size()) {
    FShared.resize(FEnds.size());
    FHasShared.resize(FEnds.size());
  }
  // A flag of its own tells whether the entry was made, so an empty string, which looks like an
  // untouched entry, is also made just once.
  if (!FHasShared[i]) {
    FShared[i] = TsCellText::Shared(Text(AIndex));
    FHasShared[i] = true;
  }
  return FShared[i];
}

void TsSharedStringTable::Clear() {
  FText.clear();
  FEnds.clear();
  FRuns.clear();
  FShared.clear();
  FHasShared.clear();
}

// ------------------------------------------------------------ reader

TsSpreadOOXMLReader::TsSpreadOOXMLReader(TsWorkbook* AWorkbook) : TsSpreadXMLReader(AWorkbook) {
  // Numbers in the XML are written with a decimal point whatever the user's locale, so only the
  // separator is replaced and the other settings stay at their defaults.
  FPointSeparatorSettings = DefaultFormatSettings();
  FPointSeparatorSettings.DecimalSeparator = '.';
  FCellFormatList = std::make_unique<TsCellFormatList>(true);
  InitOOXMLLimitations(FLimitations);
  FFeatures = std::make_unique<TsOOXMLFeatureReader>(*this);
}

// Defined here and not in the header because FFeatures points to a class that the header only
// declares; deleting it needs the full type.
TsSpreadOOXMLReader::~TsSpreadOOXMLReader() = default;

bool TsSpreadOOXMLReader::CheckFileFormat(TStream& AStream) {
  return HasZipSignature(AStream);
}

// An encrypted package is not a ZIP file but is wrapped in an OLE compound file, which starts with
// the bytes D0 CF 11 E0; read as a little-endian number they give 0xE011CFD0. The stream position
// is put back, and a stream shorter than four bytes counts as not encrypted.
bool TsSpreadOOXMLReader::IsEncrypted(TStream& AStream) {
  const int64_t pos = AStream.Position();
  uint32_t signature = 0;
  AStream.SetPosition(0);
  const int64_t read = AStream.Read(&signature, 4);
  AStream.SetPosition(pos);
  return read == 4 && DWordLEToN(signature) == 0xE011CFD0u;
}

void TsSpreadOOXMLReader::AddBuiltinNumFormats() {
  // Built-in formats fill the list up to the index just before this one, so the two lines must use
  // the same constant or the ranges would overlap or leave a gap.
  FFirstNumFormatIndexInFile = FirstCustomBiffFormatIndex;
  AddBuiltinBiffFormats(FNumFormatList, FWorkbook->FormatSettings(), FirstCustomBiffFormatIndex - 1);
}

TTempStream TsSpreadOOXMLReader::CreateXMLStream() {
  if (FPartsInMemory) return TTempStream(new TMemoryStream());
  return CreateTempStream(*FWorkbook, "dozxml");
}

std::unique_ptr<TXMLDocument> TsSpreadOOXMLReader::ReadPart(const std::string& APartName) {
  const TTempStream stream = CreateXMLStream();
  std::unique_ptr<TXMLDocument> doc;
  // Unzipping stands outside the try block, so its errors keep their own type, password errors
  // among them; only parse errors get the part name put in front.
  if (!UnzipPart(*FPackage, APartName, *stream)) return doc;
  try {
    ReadXMLStream(doc, *stream);
    // Later code looks up names such as "a:themeElements" and "r:id" with fixed prefixes, so this
    // must run before a caller sees the document.
    NormalizeNamespacePrefixes(*doc);
  } catch (const ERoDadovediradReader& e) {
    RaisePartError(APartName, e);
  }
  return doc;
}

void TsSpreadOOXMLReader::ReadRels(const std::string& ARelsPath, TXlsxRelationshipList& ARelsList) {
  // A list that already has entries is left alone, so a repeated call costs nothing and adds no
  // duplicates. To load another file's relationships into the same list, clear it first.
  if (ARelsList.Count() > 0) return;
  const std::unique_ptr<TXMLDocument> doc = ReadPart(ARelsPath);
  if (!doc) return;
  for (TDOMNode node = doc->document_element().child("Relationship"); node;
       node = node.next_sibling("Relationship")) {
    const std::string id = GetAttrValue(node, "Id");
    const std::string target = GetAttrValue(node, "Target");
    // An entry without an id cannot be looked up and one without a target leads nowhere, so both
    // are dropped; a missing type is accepted and stored as it is.
    if (!id.empty() && !target.empty()) ARelsList.Add(id, GetAttrValue(node, "Type"), target);
  }
}

void TsSpreadOOXMLReader::ReadFromFile(const std::string& AFileName, const std::string& APassword,
                                       TsStreamParams AParams) {
  TFileStream stream(AFileName, fmOpenRead | fmShareDenyNone);
  ReadFromStream(stream, APassword, AParams);
}

void TsSpreadOOXMLReader::ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams) {
  std::string password = APassword;
  CheckPassword(AStream, password);
  // The stream is borrowed from the caller and must outlive the read, since every part is unzipped
  // from it on demand. After a read that ends normally the pointer is null again.
  FPackage = &AStream;
  try {
    FindWorkbookPart();
    ReadWorkbook();
  } catch (const EConvertError& e) {
    // Conversion and list errors leave as the reader's own exception with the message unchanged,
    // so callers need to handle just one family of errors.
    throw ERoDadovediradReader(e.what());
  } catch (const EListError& e) {
    throw ERoDadovediradReader(e.what());
  }
  FPackage = nullptr;
}

void TsSpreadOOXMLReader::FindWorkbookPart() {
  // The usual path stands unless the first officeDocument relationship resolves to something. A
  // missing relationships part, no such relationship or an empty result all keep it.
  FWorkbookPart = kPartWorkbook;
  TXlsxRelationshipList packageRels;
  ReadRels(kPartPackageRels, packageRels);
  for (int32_t i = 0; i < packageRels.Count(); ++i) {
    const TXlsxRelationship* rel = packageRels.GetItem(i);
    if (RelTypeIs(rel->RelType, "officeDocument")) {
      const std::string part = ResolvePartTarget("", rel->Target);
      if (!part.empty()) FWorkbookPart = part;
      break;
    }
  }
}

std::string TsSpreadOOXMLReader::WorkbookPartOfType(std::string_view AType,
                                                    std::string_view AFallback) const {
  for (int32_t i = 0; i < FWorkbookRels.Count(); ++i) {
    const TXlsxRelationship* rel = FWorkbookRels.GetItem(i);
    // The first match decides, even when its target resolves to an empty path; the fallback serves
    // only workbooks without a relationship of this type. FWorkbookRels must have been filled
    // before the call.
    if (RelTypeIs(rel->RelType, AType)) return ResolvePartTarget(FWorkbookPart, rel->Target);
  }
  return std::string(AFallback);
}

void TsSpreadOOXMLReader::ReadWorkbook() {
  // The index is only noted while the workbook part is open, and the sheet is selected once its
  // content is read. A value of -1, or one beyond the list, matches no sheet in the loop below, so
  // nothing is selected there.
  int32_t activeSheet = -1;
  {
    std::unique_ptr<TXMLDocument> doc = ReadPart(FWorkbookPart);
    // A package whose relationship names a part it lacks may still hold the usual one.
    if (!doc && FWorkbookPart != kPartWorkbook) doc = ReadPart(FWorkbookPart = kPartWorkbook);
    // Without a workbook part there is no sheet list to go by, so here the whole read fails.
    if (!doc) throw ERoDadovediradReader(Format(rsDefectiveStructure, "xlsx"));
    const TDOMNode root = doc->document_element();
    ReadDateMode(ChildNode(root, "workbookPr"));
    ReadWorkbookProtection(ChildNode(root, "workbookProtection"));
    ReadSheetList(ChildNode(root, "sheets"));
    // ReadRels fills only an empty list, so entries from an earlier read would otherwise stay and
    // hide the ones of this workbook part.
    FWorkbookRels.Clear();
    ReadRels(MakeRelsPath(FWorkbookPart), FWorkbookRels);
    for (int32_t i = 0; i < FWorkbookRels.Count(); ++i)
      if (RelTypeIs(FWorkbookRels.GetItem(i)->RelType, "vbaProject")) FUnread.Count(ukVBAProject);
    // Needs both the sheet list and the workbook relationships, which is why it follows them. The
    // defined names come after the sheet list too, as they find their sheets by index or by name.
    ReadSheetRels();
    ReadDefinedNames(PlainChildNode(root, "definedNames"));
    ReadActiveSheet(ChildNode(root, "bookViews"), activeSheet);
  }
  if (const auto theme = ReadPart(WorkbookPartOfType("theme", kPartTheme)))
    ReadThemeElements(PlainChildNode(theme->document_element(), "a:themeElements"));
  // Styles come before the shared strings, and both before the sheets: rich text runs bring fonts
  // of their own, and cells refer to styles and strings by index.
  ReadStyles();
  ReadSharedStrings();

  for (size_t i = 0; i < FSheetList.size(); ++i) {
    TSheetData& sheet = *FSheetList[i];
    ReadWorksheet(sheet, static_cast<int32_t>(i));
    if (static_cast<int32_t>(i) == activeSheet) FWorkbook->SelectSheet(sheet.Worksheet);
  }
  // Gathers the quoted names so that one message covers all chart sheets: Chart1 and Chart2 become
  // "Chart1", "Chart2". The opening quote comes with the separator, the closing one with the name.
  std::string chartSheets;
  for (const auto& sheet : FSheetList)
    if (!sheet->ChartSheetPart.empty())
      chartSheets += (chartSheets.empty() ? "\"" : ", \"") + sheet->Worksheet->Name() + "\"";
  if (!chartSheets.empty()) FWorkbook->AddErrorMsgFmt(rsChartSheetsReadAsWorksheets, chartSheets);
  // Waits until the sheet loop is done, because the drawing paths and their relationships are
  // noted in the TSheetData entries while the sheets are read.
  FFeatures->ReadEmbeddedObjects();
  for (const std::string part : {kPartCoreProperties, kPartCustomProperties}) {
    // Properties that cannot be read cost only themselves.
    try {
      if (const auto doc = ReadPart(part)) FFeatures->ReadMetaData(doc->document_element());
    } catch (const ERoDadovediradReader& e) {
      FWorkbook->AddErrorMsgFmt(rsDocPropertiesLeftOut, e.what());
    }
  }
  FUnread.Log(*FWorkbook);
}

void TsSpreadOOXMLReader::ReadDateMode(TDOMNode ANode) {
  // 1 stands for the 1904 date system and 0, the value left otherwise, for the 1900 one. Lowering
  // the case first lets "TRUE" count like "true".
  if (ANode && StrIsTrue(LowerCase(GetAttrValue(ANode, "date1904")))) FDateMode = 1;
}

void TsSpreadOOXMLReader::ReadSheetList(TDOMNode ANode) {
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (!NodeNameIs(node, "sheet")) continue;
    auto sheet = std::make_unique<TSheetData>();
    sheet->Name = GetAttrValue(node, "name");
    sheet->SheetID = GetAttrValue(node, "sheetId");
    sheet->RelID = GetAttrValue(node, "r:id");
    sheet->Hidden = GetAttrValue(node, "state") == "hidden";
    // Every sheet element gets a worksheet, even a chart sheet, because activeTab and localSheetId
    // count the sheet elements; leaving one out would shift all later indexes.
    sheet->Worksheet = AddWorksheetOfFile(sheet->Name);
    FSheetList.push_back(std::move(sheet));
  }
}

void TsSpreadOOXMLReader::ReadSheetRels() {
  for (size_t i = 0; i < FSheetList.size(); ++i) {
    TSheetData& sheet = *FSheetList[i];
    // Three outcomes are possible: a worksheet sets PartName, a chart sheet sets ChartSheetPart,
    // and any other type sets neither. ReadWorksheet later decides by these two paths what to
    // read.
    const TXlsxRelationship* rel = nullptr;
    for (int32_t k = 0; k < FWorkbookRels.Count() && !rel; ++k)
      if (FWorkbookRels.GetItem(k)->RelID == sheet.RelID) rel = FWorkbookRels.GetItem(k);
    if (rel) {
      sheet.Target = rel->Target;
      // Chart sheets and the like are listed as sheets but hold no cells.
      if (rel->RelType.empty() || RelTypeIs(rel->RelType, "worksheet"))
        sheet.PartName = ResolvePartTarget(FWorkbookPart, rel->Target);
      else if (RelTypeIs(rel->RelType, "chartsheet"))
        sheet.ChartSheetPart = ResolvePartTarget(FWorkbookPart, rel->Target);
    } else {
      // Without a matching relationship the usual file name is tried, numbered from 1: the second
      // sheet (i = 1) gets worksheets/sheet2.xml, taken relative to the workbook part.
      sheet.PartName =
          ResolvePartTarget(FWorkbookPart, Format("worksheets/sheet%d.xml", static_cast<int64_t>(i + 1)));
    }
    const std::string& part = sheet.PartName.empty() ? sheet.ChartSheetPart : sheet.PartName;
    // A sheet of another type has no path to work from, so it gets no relationships and its
    // worksheet stays empty.
    if (part.empty()) continue;
    sheet.SheetRelsFile = MakeRelsPath(part);
    ReadRels(sheet.SheetRelsFile, sheet.SheetRels);
    CountUnreadSheetParts(sheet.SheetRels);
  }
}

void TsSpreadOOXMLReader::CountUnreadSheetParts(const TXlsxRelationshipList& ARels) {
  for (int32_t i = 0; i < ARels.Count(); ++i) {
    const std::string& type = ARels.GetItem(i)->RelType;
    if (RelTypeIs(type, "table"))
      FUnread.Count(ukTable);
    else if (RelTypeIs(type, "pivotTable"))
      FUnread.Count(ukPivotTable);
    else if (RelTypeIs(type, "oleObject") || RelTypeIs(type, "package"))
      FUnread.Count(ukEmbeddedObject);
  }
}

namespace {

// The parts of a name's text joined by commas, each with the quotes of its sheet name removed.
std::vector<std::string> PrintNameItems(std::string_view AText) {
  std::vector<std::string> items = SplitStr(AText, ',');
  for (std::string& item : items) item.erase(std::remove(item.begin(), item.end(), '\''), item.end());
  return items;
}

// A print area's text ('My Sheet'!$A$1:$C$5,'My Sheet'!$E$1:$F$2) into ALayout;
// false, and the layout as it was, for a text of another form (Sheet1!#REF!).
bool ReadPrintAreaText(std::string_view AText, TsPageLayout& ALayout) {
  // Ranges are gathered first and handed over only when every item has parsed; a bad second item
  // would otherwise leave the first one in the layout.
  std::vector<TsCellRange> ranges;
  for (const std::string& item : PrintNameItems(AText)) {
    const size_t colon = item.find(':');
    // The parser wants a place for the sheet name, but the name is not used: the area goes to the
    // sheet that localSheetId chose. In My Sheet!$A$1:$C$5 only the half before the colon carries
    // a name.
    std::string sheetName;
    TsCellRange r;
    if (colon == std::string::npos ||
        !ParseSheetCellString(item.substr(0, colon), sheetName, r.Row1, r.Col1) ||
        !ParseSheetCellString(item.substr(colon + 1), sheetName, r.Row2, r.Col2))
      return false;
    ranges.push_back(r);
  }
  for (const TsCellRange& r : ranges) ALayout.AddPrintRange(r.Row1, r.Col1, r.Row2, r.Col2);
  return !ranges.empty();
}

// Print titles (Other!$A:$B,Other!$1:$2) into ALayout; false, and the layout
// as it was, for a text of another form.
bool ReadPrintTitlesText(std::string_view AText, TsPageLayout& ALayout) {
  struct TLines {
    bool Rows;
    uint32_t First, Last;
  };
  std::vector<TLines> lines;
  for (std::string item : PrintNameItems(AText)) {
    const size_t bang = item.find('!');
    // Cutting off the sheet name leaves the bare lines: Other!$A:$B becomes $A:$B, with first $A
    // and last $B. An item without a colon, such as $A, serves as both first and last.
    if (bang != std::string::npos) item.erase(0, bang + 1);
    const size_t colon = item.find(':');
    const std::string first = item.substr(0, colon);
    const std::string last = colon == std::string::npos ? first : item.substr(colon + 1);
    TLines l{};
    // Both ends must be of one kind. $A:$B parses as columns, $1:$2 fails there and parses as
    // rows, and a mixture such as $A:$2 fails both tests and rejects the whole text.
    if (ParseCellColString(first, l.First) && ParseCellColString(last, l.Last))
      l.Rows = false;
    else if (ParseCellRowString(first, l.First) && ParseCellRowString(last, l.Last))
      l.Rows = true;
    else
      return false;
    lines.push_back(l);
  }
  for (const TLines& l : lines) {
    if (l.Rows)
      ALayout.SetRepeatedRows(l.First, l.Last);
    else
      ALayout.SetRepeatedCols(l.First, l.Last);
  }
  return !lines.empty();
}

}  // namespace

// Each name takes the first form that fits: page layout of its sheet, a lost reference, a cell or
// whole-line range, and last a formula kept as text. A name that cannot be used is skipped and the
// loop goes on, so one bad entry does not cost the others.
void TsSpreadOOXMLReader::ReadDefinedNames(TDOMNode ANode) {
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (!NodeNameIs(node, "definedName")) continue;
    TsWorksheet* sheet = nullptr;
    const bool local = HasAttr(node, "localSheetId");
    if (local) {
      int32_t index = 0;
      if (!TryStrToInt(GetAttrValue(node, "localSheetId"), index)) {
        FWorkbook->AddErrorMsg(rsInvalidLocalSheetID);
        continue;
      }
      // An index without a sheet may give null here. The flag local is kept apart from the pointer
      // so that such a name can still be told from a workbook-wide one.
      sheet = FWorkbook->GetWorksheetByIndex(index);
    }
    const std::string name = GetAttrValue(node, "name");
    // Blanks and line breaks around the text are no part of it, as around a formula's.
    const std::string text = Trim(GetNodeValue(node));
    // The print area and titles go into the page layout; a text that it cannot
    // take (Sheet1!#REF!) stays the sheet's name.
    if (IsPrintLayoutName(name) && !sheet) {
      FWorkbook->AddErrorMsgFmt(rsPrintLayoutNameWithoutSheet, name);
      continue;
    }
    // The sheet is used unchecked here and in the next line. That relies on IsPrintLayoutName
    // accepting both names, so that a null sheet has already left the loop above.
    if (SameText(name, "_xlnm.Print_Area") && ReadPrintAreaText(text, sheet->PageLayout())) continue;
    if (SameText(name, "_xlnm.Print_Titles") && ReadPrintTitlesText(text, sheet->PageLayout())) continue;
    // A local name whose sheet was not found is dropped; going on would add it to the workbook's
    // names and make it visible everywhere.
    if (local && !sheet) continue;

    std::string prefix;
    TsErrorValue error = errOK;
    int32_t sheet1 = -1, sheet2 = -1;
    // UINT32_MAX marks a coordinate as not given. It stays in names that have lost their cells.
    uint32_t r1 = UINT32_MAX, c1 = UINT32_MAX, r2 = UINT32_MAX, c2 = UINT32_MAX;
    // A name that uses tables or other workbooks would refer to nothing once saved.
    if (KeptTextNeedsWhatIsNotKept(text, fdExcelA1)) {
      // A name that ValidName refuses is dropped without a line in the log.
      if (TsDefinedName::ValidName(name)) FWorkbook->AddErrorMsgFmt(rsNameOverWhatIsNotKept, name);
      continue;
    }
    TsDefinedNames& names = sheet ? sheet->DefinedNames() : FWorkbook->DefinedNames();
    // Stays -1 when no name was added, which keeps the Hidden flag below from being set on an
    // entry that does not exist.
    int32_t added = -1;
    if (TryStrToErrorValue(text, error) && error == errIllegalRef) {
      // #REF! of no sheet: a name whose sheet is gone.
      added = names.Add(name, -1, -1, UINT32_MAX, UINT32_MAX);
    } else if (TryPrefixedStrToErrorValue(text, '!', prefix, error) && error != errOK) {
      // For 'It''s'!#REF! the prefix loses its outer quotes and the doubled quote becomes one,
      // giving It's for the lookup. The sheet is kept although the cells are lost, so the
      // coordinates stay at UINT32_MAX.
      sheet1 = FWorkbook->GetWorksheetIndexByName(StringReplaceAll(UnquoteStr(prefix), "''", "'"));
      added = names.Add(name, sheet1, sheet1, r1, c1, r2, c2);
    } else {
      std::string name1, name2;
      TsRelFlags flags;
      if (!ParseCellRangeString3d(text, name1, name2, r1, c1, r2, c2, flags) &&
          !ParseWholeRangeString3d(text, name1, name2, r1, c1, r2, c2, flags)) {
        // A constant or a formula, kept as the file writes it.
        added = names.AddFormula(name, text);
      } else {
        // An end that the parser left open takes the value of the start, so a reference to one
        // cell becomes a range of that cell, and a missing second sheet name means the same sheet.
        if (r2 == UINT32_MAX) r2 = r1;
        if (c2 == UINT32_MAX) c2 = c1;
        if (name2.empty()) name2 = name1;
        // A quote inside a quoted sheet name stands doubled.
        if (text.front() == '\'') {
          name1 = StringReplaceAll(name1, "''", "'");
          name2 = StringReplaceAll(name2, "''", "'");
        }
        // Looked up only after the quotes are undone, because the workbook knows the sheet by its
        // plain name.
        sheet1 = FWorkbook->GetWorksheetIndexByName(name1);
        sheet2 = FWorkbook->GetWorksheetIndexByName(name2);
        added = names.Add(name, sheet1, sheet2, r1, c1, r2, c2);
      }
    }
    if (added >= 0) names.GetItem(added)->Hidden = StrIsTrue(GetAttrValue(node, "hidden"));
  }
}

void TsSpreadOOXMLReader::ReadActiveSheet(TDOMNode ANode, int32_t& AActiveSheetIndex) {
  AActiveSheetIndex = -1;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (!NodeNameIs(node, "workbookView")) continue;
    int32_t index = 0;
    // Only the first workbookView counts. If its activeTab is missing or no number, the result
    // stays -1.
    if (TryStrToInt(GetAttrValue(node, "activeTab"), index)) AActiveSheetIndex = index;
    return;
  }
}

void TsSpreadOOXMLReader::ReadSharedStrings() {
  const std::string part = WorkbookPartOfType("sharedStrings", kPartSharedStrings);
  TsOOXMLSharedStringsReader strings(FSharedStrings, [this](TDOMNode ARunProperties) {
    // ReadFont returns an index into the reader's own font list, while runs need one of the
    // workbook's. The font is therefore looked up there by its values and added only if absent, so
    // equal runs share one font.
    const TsFont* font = FFontList[static_cast<size_t>(ReadFont(ARunProperties))].get();
    const int32_t index =
        FWorkbook->FindFont(font->FontName, font->Size, font->Style, font->Color, font->Position);
    return index >= 0
               ? index
               : FWorkbook->AddFont(font->FontName, font->Size, font->Style, font->Color, font->Position);
  });
  try {
    // A package without this part is no error: the table just stays empty.
    if (UnzipPart(*FPackage, part, strings)) strings.Finish();
  } catch (const ERoDadovediradPasswordError&) {
    // Must come before the general handler, which would turn it into a plain reader error and hide
    // from the caller that the password was the cause.
    throw;
  } catch (const ERoDadovediradReader& e) {
    RaisePartError(part, e);
  }
}

// ------------------------------------------------------------ worksheet parts

void TsSpreadOOXMLReader::ReadWorksheet(TSheetData& ASheet, int32_t) {
  TsWorksheet* sheet = ASheet.Worksheet;
  FWorksheet = sheet;
  // The option is added to those the sheet already has instead of replacing them.
  if (ASheet.Hidden) sheet->SetOptions(sheet->Options() + TsSheetOptions{soHidden});
  if (!ASheet.ChartSheetPart.empty()) ReadChartSheet(ASheet);
  // Chart sheets and sheets of other types end here with no cells; what follows is for worksheets.
  if (ASheet.PartName.empty()) return;
  // Shared formulas belong to one sheet, so bases left from the sheet before must not be found by
  // this one. The flag below is reset likewise, so each sheet can report a bad style once.
  FSharedFormulaBaseList.clear();
  FReportedBadStyle = false;
  TsOOXMLSheetDataReader cells(*this, ASheet, sheet);
  bool found = false;
  try {
    found = UnzipPart(*FPackage, ASheet.PartName, cells);
    if (found) cells.Finish();
  } catch (const ERoDadovediradPasswordError&) {
    throw;
  } catch (const ERoDadovediradReader& e) {
    RaisePartError(ASheet.PartName, e);
  }
  if (!found) {
    // A missing worksheet part leaves an empty sheet and a line in the log, while a part that does
    // not parse stops the read above.
    FWorkbook->AddErrorMsgFmt(rsNoSheetPart, ASheet.PartName, sheet->Name());
    return;
  }
  // Comes after the cells because the path of the comments part is learnt from the worksheet part
  // itself, in ReadSheetLinks.
  FFeatures->ReadComments(ASheet, sheet);
}

void TsSpreadOOXMLReader::ReadChartSheet(TSheetData& ASheet) {
  std::unique_ptr<TXMLDocument> doc;
  try {
    doc = ReadPart(ASheet.ChartSheetPart);
  } catch (const ERoDadovediradPasswordError&) {
    throw;
  } catch (const ERoDadovediradReader& e) {
    // A chart sheet that does not parse costs its chart, never the cells of the others.
    FWorkbook->AddErrorMsgFmt(rsChartSheetLeftEmpty, e.what(), ASheet.Worksheet->Name());
    return;
  }
  if (!doc) {
    FWorkbook->AddErrorMsgFmt(rsNoChartSheetPart, ASheet.ChartSheetPart, ASheet.Worksheet->Name());
    return;
  }
  const TDOMNode drawing = ChildNode(doc->document_element(), "drawing");
  if (!drawing) return;
  // The drawing's target is relative to the chart sheet's own part, not to the workbook. The
  // relationships searched here were loaded earlier by ReadSheetRels.
  ASheet.DrawingFile =
      ResolvePartTarget(ASheet.ChartSheetPart, ASheet.SheetRels.FindTarget(GetAttrValue(drawing, "r:id")));
  if (!ASheet.DrawingFile.empty()) ReadRels(MakeRelsPath(ASheet.DrawingFile), ASheet.DrawingRels);
}

void TsSpreadOOXMLReader::ReadSheetHead(TDOMNode ARoot, TsWorksheet* AWorksheet) {
  ReadSheetPr(ChildNode(ARoot, "sheetPr"), AWorksheet);
  ReadDimension(ChildNode(ARoot, "dimension"), AWorksheet);
  ReadSheetViews(ChildNode(ARoot, "sheetViews"), AWorksheet);
  ReadSheetFormatPr(ChildNode(ARoot, "sheetFormatPr"), AWorksheet);
  ReadCols(ChildNode(ARoot, "cols"), AWorksheet);
}

void TsSpreadOOXMLReader::ReadSheetTail(TDOMNode ATail, TDOMNode AHead, TSheetData& ASheet,
                                        TsWorksheet* AWorksheet) {
  // Elements after the cells are the normal case, so the tail is asked first and the head only if
  // the tail lacks the element. If neither has it, the reader is called with an empty node.
  const auto child = [&](std::string_view AName) {
    const TDOMNode node = ChildNode(ATail, AName);
    return node ? node : ChildNode(AHead, AName);
  };
  // The links come first so that HyperlinkRels is filled before ReadHyperlinks gets the sheet. The
  // tail follows the head, so a drawing path found in the tail replaces one from the head.
  ReadSheetLinks(AHead, ASheet);
  ReadSheetLinks(ATail, ASheet);
  // A sheet may hold many conditionalFormatting elements, so both parts are walked in full; the
  // child helper would return only one.
  for (const TDOMNode root : {AHead, ATail})
    for (TDOMNode node = root.first_child(); node; node = node.next_sibling())
      if (NodeNameIs(node, "conditionalFormatting")) FFeatures->ReadConditionalFormatting(node, AWorksheet);
  if (const TDOMNode extensions = child("extLst")) FFeatures->ReadSheetExtensions(extensions, AWorksheet);
  ReadSheetProtection(child("sheetProtection"), AWorksheet);
  ReadMergedCells(child("mergeCells"), AWorksheet);
  ReadHyperlinks(child("hyperlinks"), ASheet, AWorksheet);
  ReadPrintOptions(child("printOptions"), AWorksheet);
  ReadPageMargins(child("pageMargins"), AWorksheet);
  ReadPageSetup(child("pageSetup"), AWorksheet);
  ReadPageBreaks(child("rowBreaks"), AWorksheet);
  ReadPageBreaks(child("colBreaks"), AWorksheet);
  ReadHeaderFooter(child("headerFooter"), AWorksheet);
}

void TsSpreadOOXMLReader::ReadSheetLinks(TDOMNode ARoot, TSheetData& ASheet) {
  for (TDOMNode node = ARoot.first_child(); node; node = node.next_sibling()) {
    const std::string_view name = node.name();
    if (name != "drawing" && name != "legacyDrawingHF" && name != "legacyDrawing" &&
        !NodeNameIs(node, "hyperlinks"))
      continue;
    const TXlsxRelationshipList& rels = ASheet.SheetRels;
    if (name == "drawing") {
      // Targets are relative to the worksheet's part. The relationships of the drawing are loaded
      // at once into its own list, as ids are unique only within one part.
      ASheet.DrawingFile = ResolvePartTarget(ASheet.PartName, rels.FindTarget(GetAttrValue(node, "r:id")));
      ReadRels(MakeRelsPath(ASheet.DrawingFile), ASheet.DrawingRels);
    } else if (name == "legacyDrawingHF") {
      ASheet.HFDrawingFile = ResolvePartTarget(ASheet.PartName, rels.FindTarget(GetAttrValue(node, "r:id")));
      ReadRels(MakeRelsPath(ASheet.HFDrawingFile), ASheet.HFDrawingRels);
    } else if (name == "legacyDrawing") {
      // The element serves only as a sign that the sheet may have comments. Their part is then
      // found by relationship type and not by the element's own id, and the first match wins.
      for (int32_t i = 0; i < rels.Count(); ++i)
        if (rels.GetItem(i)->RelType == kRelTypeComments) {
          ASheet.CommentsFile = ResolvePartTarget(ASheet.PartName, rels.GetItem(i)->Target);
          break;
        }
    } else if (ASheet.HyperlinkRels.Count() == 0) {
      // The count test above makes this copy happen once, though the method runs for both head and
      // tail; without it a second hyperlinks element would enter each link twice.
      for (int32_t i = 0; i < rels.Count(); ++i) {
        const TXlsxRelationship* rel = rels.GetItem(i);
        if (rel->RelType == kRelTypeHyperlink)
          ASheet.HyperlinkRels.Add(rel->RelID, rel->RelType, rel->Target);
      }
    }
  }
}

}  // namespace celvane
