#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/ods/ods_content_scanner.h"
#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_plain_row.h"
#include "formats/ods/ods_reader.h"
#include "formats/ods/ods_reader_cellattrs.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

constexpr std::string_view rsBodyNotFound =
    "[TsSpreadOpenDocReader.ReadFromStream] Node \"office:body\" not found.";
constexpr std::string_view rsSpreadsheetNotFound =
    "[TsSpreadOpenDocReader.ReadFromStream] Node \"office:spreadsheet\" not found.";
// Rows of default cells repeated this often after the last values are what
// office suites write to fill a sheet up to its last row; they are dropped.
constexpr int64_t kTrailingRowRepeat = 1001;

// Whether a row's text names a value of any cell, found without parsing it.
bool RowTextHasValue(std::string_view AText) {
  return AText.find("office:value") != std::string_view::npos ||
         AText.find("table:formula") != std::string_view::npos;
}

// Whether a row's text names a value or a cell style other than the default,
// found without parsing it.
bool RowTextHasContent(std::string_view AText) {
  if (RowTextHasValue(AText)) return true;
  constexpr std::string_view kStyle = "table:style-name=\"";
  for (size_t at = AText.find(kStyle, AText.find('>')); at != std::string_view::npos;
       at = AText.find(kStyle, at + 1))
    if (AText.compare(at + kStyle.size(), 8, "Default\"") != 0) return true;
  return false;
}

// The repeat count of a row's text, taken from its start tag.
int64_t RowTextRepeat(std::string_view AText) {
  const std::string_view tag = AText.substr(0, AText.find('>'));
  constexpr std::string_view kAttr = "table:number-rows-repeated=";
  const size_t at = tag.find(kAttr);
  if (at == std::string_view::npos || at + kAttr.size() >= tag.size()) return 1;
  int64_t value = 0;
  for (size_t i = at + kAttr.size() + 1; i < tag.size() && tag[i] >= '0' && tag[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (tag[i] - '0'), int64_t{1} << 40);
  return std::max<int64_t>(value, 1);
}

}  // namespace

// Reads the pieces of content.xml as the scanner finds them: the styles of
// the head, the spreadsheet's settings and each table with its rows.
class TsSpreadOpenDocReader::TContentReader : public IsOdsContentHandler {
 public:
  explicit TContentReader(TsSpreadOpenDocReader& AReader) : R(AReader) {}

  void Head(char* AText, size_t ASize, bool ABodyFollows) override {
    ParseXMLFragment(FHead, AText, ASize);
    const TDOMNode root = FHead.document_element();
    R.ReadFontFaces(ChildNamed(root, "office:font-face-decls"));
    const TDOMNode automaticStyles = ChildNamed(root, "office:automatic-styles");
    R.ReadNumFormats(automaticStyles, R.FNumFormatList);
    R.ReadStyles(automaticStyles);
    if (!ABodyFollows) throw ERoDadovediradReader(std::string(rsBodyNotFound));
  }

  void SpreadsheetStart(std::string& ATag) override {
    FSpreadsheetTag = std::move(ATag);
    ParseXMLFragment(FSpreadsheet, FSpreadsheetTag.data(), FSpreadsheetTag.size());
    FSpreadsheetNode = FSpreadsheet.document_element();
    R.ReadDocumentProtection(FSpreadsheetNode);
  }

  void SpreadsheetChild(char* AText, size_t ASize) override {
    AppendXMLFragment(FSpreadsheetNode, AText, ASize);
    if (IsNamed(FSpreadsheetNode.last_child(), "table:calculation-settings"))
      R.ReadNullDate(FSpreadsheetNode);
  }

  void TableStart(std::string& ATag) override {
    FTable.reset();
    FTableTag = std::move(ATag);
    ParseXMLFragment(FTable, FTableTag.data(), FTableTag.size());
    FTableNode = FTable.document_element();
    const std::string name = GetAttrValue(FTableNode, "table:name");
    // LibreOffice keeps the data that formulas read from other files in tables
    // named after the file and sheet ("'file:///x.ods'#Sheet1"): no sheet of the workbook.
    FSkip = name.empty() || (name.front() == '\'' && name.find("'#") != std::string::npos);
    FLinked = false;
    FDeferredRows.clear();
    FHeaderDepth = 0;
    if (FSkip) return;
    R.FWorksheet = R.AddWorksheetOfFile(name);
    R.FRepeatedRows[0] = R.FRepeatedRows[1] = -1;
    R.FRepeatedCols[0] = R.FRepeatedCols[1] = -1;
    R.FPendingFormulaCells.clear();
    R.FPendingRuns.clear();
    R.BeginColumns();
    R.BeginRows();
  }

  void TableChild(char* AText, size_t ASize) override {
    if (FSkip) return;
    AppendXMLFragment(FTableNode, AText, ASize);
    const TDOMNode child = FTableNode.last_child();
    if (IsNamed(child, "table:table-source")) FLinked = true;
    R.ReadColumnElement(child);
  }

  void RowContainerStart(std::string_view AName) override {
    if (FSkip || FLinked) return;
    ReadDeferredRows(false);
    if (AName != "table:table-header-rows") return;
    ++FHeaderDepth;
    R.FHeaderRowsSeen = true;
    if (R.FRepeatedRows[0] == -1) R.FRepeatedRows[0] = R.FRowCounter;
  }

  void RowContainerEnd(std::string_view AName) override {
    if (FSkip || FLinked || AName != "table:table-header-rows") return;
    --FHeaderDepth;
    R.FRepeatedRows[1] = R.FRowCounter - 1;
  }

  void Row(char* AText, size_t ASize, bool ADirect) override {
    if (FSkip || FLinked) return;
    const std::string_view text(AText, ASize);
    // A row of the table's own that may belong to the filling after the last
    // values waits until a row with values shows it does not.
    if (ADirect && (!RowTextHasValue(text) || RowTextRepeat(text) >= kTrailingRowRepeat)) {
      FDeferredRows.emplace_back(text);
      return;
    }
    ReadDeferredRows(false);
    ReadRowText(AText, ASize);
  }

  void TableEnd() override {
    if (FSkip) return;
    ReadDeferredRows(true);
    if (FLinked) return;
    TsWorksheet* sheet = R.FWorksheet;
    R.EndRows();
    R.ReadSheetProtection(FTableNode, sheet);
    R.ReadDefinedNames(FTableNode, sheet);
    R.ReadConditionalFormats(FTableNode);
    const std::string tableStyle = GetAttrValue(FTableNode, "table:style-name");
    R.ReadTablePageLayout(tableStyle);
    TsPageLayout& layout = sheet->PageLayout();
    if (R.FRepeatedCols[0] >= 0 && R.FRepeatedCols[1] >= R.FRepeatedCols[0])
      layout.SetRepeatedCols(static_cast<uint32_t>(R.FRepeatedCols[0]),
                             static_cast<uint32_t>(R.FRepeatedCols[1]));
    if (R.FRepeatedRows[0] >= 0 && R.FRepeatedRows[1] >= R.FRepeatedRows[0])
      layout.SetRepeatedRows(static_cast<uint32_t>(R.FRepeatedRows[0]),
                             static_cast<uint32_t>(R.FRepeatedRows[1]));
    R.ReadPrintRanges(FTableNode);
    // A print area or titles that the layout took is no name of the sheet besides.
    for (const char* held : {"_xlnm.Print_Area", "_xlnm.Print_Titles"}) {
      const int32_t i = sheet->DefinedNames().IndexOfName(held);
      if (i >= 0 && PageLayoutHoldsName(layout, held)) sheet->DefinedNames().Delete(i);
    }
    R.ApplyTableStyle(sheet, tableStyle);
    R.ApplyColWidths();
    R.UnifyColWidths(sheet);
    R.UnifyRowHeights(sheet);
    // Placed by position once the sheet has its column widths and row heights, so that a
    // picture stays where it was drawn.
    R.ReadShapes(FTableNode);
    R.PlaceCellCharts();
  }

  // After the last piece: the names of the workbook, then the formulas that use them.
  void Finish() {
    if (!FSpreadsheetNode) throw ERoDadovediradReader(std::string(rsSpreadsheetNotFound));
    R.ReadDefinedNames(FSpreadsheetNode, nullptr);
    R.ReadPendingFormulas();
    R.ReadSheetNameLinks();
  }

 private:
  // A row of plain cells is read from its text; any other row is parsed.
  void ReadRowText(char* AText, size_t ASize) {
    TRowAttrs row;
    FCells.clear();
    if (FPlainReader.Read(AText, ASize, FPlainRow))
      GatherPlainRow(row);
    else
      GatherParsedRow(AText, ASize, row);
    R.ReadRow(row, FCells, FHeaderDepth == 0);
  }

  void GatherPlainRow(TRowAttrs& ARow) {
    const auto attr = [&](uint32_t AFirst, uint32_t ACount, std::string_view AName) -> const char* {
      for (uint32_t i = AFirst; i < AFirst + ACount; ++i)
        if (FPlainRow.Attrs[i].Name == AName) return FPlainRow.Attrs[i].Value;
      return nullptr;
    };
    const uint32_t rowAttrs = FPlainRow.RowAttrCount;
    const char* style = attr(0, rowAttrs, "table:style-name");
    ARow.StyleName = style ? style : "";
    ARow.RowsRepeated = ReadRepeatCount(attr(0, rowAttrs, "table:number-rows-repeated"));
    const char* visibility = attr(0, rowAttrs, "table:visibility");
    ARow.Hidden = visibility && std::strcmp(visibility, "collapse") == 0;
    for (const TsOdsPlainCell& plain : FPlainRow.Cells) {
      // A copy of a blank record costs less than building one.
      TCellAttrs& cell = FCells.emplace_back(FBlankCell);
      if (plain.Covered) {
        cell.Covered = true;
        cell.ColsRepeated =
            ReadRepeatCount(attr(plain.FirstAttr, plain.AttrCount, "table:number-columns-repeated"));
        continue;
      }
      for (uint32_t i = plain.FirstAttr; i < plain.FirstAttr + plain.AttrCount; ++i)
        cell.Set(FPlainRow.Attrs[i].Name, FPlainRow.Attrs[i].Value);
      cell.Paragraph = plain.Paragraph;
    }
  }

  void GatherParsedRow(char* AText, size_t ASize, TRowAttrs& ARow) {
    ParseXMLFragment(FRow, AText, ASize);
    const TDOMNode node = FRow.document_element();
    FRowStyle = GetAttrValue(node, "table:style-name");
    ARow.StyleName = FRowStyle;
    ARow.RowsRepeated = ReadRepeatCount(node.attribute("table:number-rows-repeated"));
    ARow.Hidden = GetAttrValue(node, "table:visibility") == "collapse";
    for (TDOMNode child = node.first_child(); child; child = child.next_sibling()) {
      if (IsNamed(child, "table:table-cell")) {
        FCells.emplace_back().Read(child);
      } else if (IsNamed(child, "table:covered-table-cell")) {
        TCellAttrs& cell = FCells.emplace_back();
        cell.Covered = true;
        cell.ColsRepeated = ReadRepeatCount(child.attribute("table:number-columns-repeated"));
      }
    }
  }

  // AAtTableEnd: the rows are the filling after the last values; those of
  // default cells repeated a thousand times and more are dropped.
  void ReadDeferredRows(bool AAtTableEnd) {
    for (std::string& row : FDeferredRows) {
      if (FLinked) break;
      if (AAtTableEnd && RowTextRepeat(row) >= kTrailingRowRepeat && !RowTextHasContent(row)) continue;
      ReadRowText(row.data(), row.size());
    }
    FDeferredRows.clear();
  }

  TsSpreadOpenDocReader& R;
  TXMLDocument FHead;
  TXMLDocument FSpreadsheet;
  std::string FSpreadsheetTag;
  TDOMNode FSpreadsheetNode;
  TXMLDocument FTable;
  std::string FTableTag;
  TDOMNode FTableNode;
  TXMLDocument FRow;
  std::string FRowStyle;
  TsOdsPlainRowReader FPlainReader;
  TsOdsPlainRow FPlainRow;
  std::vector<TCellAttrs> FCells;
  const TCellAttrs FBlankCell;
  bool FSkip = true;
  bool FLinked = false;
  int FHeaderDepth = 0;
  std::vector<std::string> FDeferredRows;
};

void TsSpreadOpenDocReader::ReadContent(TStream& AStream, const std::string& APassword) {
  TContentReader content(*this);
  TsOdsContentScanner scanner(content);
  std::string error;
  if (!ReadPackageEntry(AStream, "content.xml", APassword, scanner, error))
    throw ERoDadovediradReader(error.empty() ? Format(rsPartNotFound, std::string("content.xml")) : error);
  scanner.Finish();
  content.Finish();
}

}  // namespace celvane
