/*
 * Reads what a worksheet holds besides its cells: view and protection options, page layout, print
 * settings, names and page breaks. ReadWorksheetOptions hands PageSetup and Print to their own
 * methods, which write straight into the sheet's layout, while it collects options and protection
 * in local copies and stores them at the end. Fitting to pages is settled last, once both methods
 * have had their turn. Values that do not read or are out of range mostly leave the present
 * setting alone, so a damaged entry costs itself and not the sheet.
 */
#include "formats/text/textstrings.h"
#include "formats/text/xlsxml.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

bool IsElement(TDOMNode ANode) {
  return ANode.type() == pugi::node_element;
}

// The element's text content as an integer in [AMin, AMax].
bool IntText(TDOMNode ANode, int32_t& AValue, int64_t AMin, int64_t AMax) {
  int64_t v;
  if (!TryStrToInt64(GetNodeTextContent(ANode), v) || v < AMin || v > AMax) return false;
  AValue = static_cast<int32_t>(v);
  return true;
}

// A RefersTo text without the "=" Excel puts before it.
std::string_view RefersTo(std::string_view AText) {
  if (AText.starts_with('=')) AText.remove_prefix(1);
  return AText;
}

}  // namespace

void TsSpreadExcelXMLReader::ReadWorksheetOptions(TDOMNode ANode, TsWorksheet* AWorksheet) {
  TsPageLayout& layout = AWorksheet->PageLayout();
  bool fitToPage = false;
  // Both sets start from the sheet's present state, so what no element mentions is kept.
  TsWorksheetProtections protection = AWorksheet->Protection();
  TsSheetOptions options = AWorksheet->Options();
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (!IsElement(child)) continue;
    const std::string_view name = child.name();
    int32_t n;
    if (IsExcelXMLElement(name, "PageSetup")) {
      ReadPageSetup(child, AWorksheet);
    } else if (IsExcelXMLElement(name, "FitToPage")) {
      fitToPage = true;
      layout.SetOptions(layout.Options() + poFitPages);
    } else if (IsExcelXMLElement(name, "Print")) {
      ReadPrint(child, AWorksheet);
    } else if (IsExcelXMLElement(name, "Selected")) {
      FWorkbook->SelectSheet(AWorksheet);
    } else if (IsExcelXMLElement(name, "Panes")) {
      // Starts from the present active cell. With several panes the last readable row and column
      // win, and they may come from different panes.
      uint32_t row = AWorksheet->ActiveCellRow();
      uint32_t col = AWorksheet->ActiveCellCol();
      for (TDOMNode pane = child.first_child(); pane; pane = pane.next_sibling()) {
        if (!IsElement(pane) || !IsExcelXMLElement(pane.name(), "Pane")) continue;
        if (IntText(ExcelXMLChild(pane, "ActiveRow"), n, 0, kExcelXMLMaxRowCount - 1))
          row = static_cast<uint32_t>(n);
        if (IntText(ExcelXMLChild(pane, "ActiveCol"), n, 0, kExcelXMLMaxColCount - 1))
          col = static_cast<uint32_t>(n);
      }
      // If just one of the two is known the other becomes 0, so a row of 4 alone selects row 4,
      // column 0. If neither is known, nothing is selected.
      if (row != NoRowCol || col != NoRowCol)
        AWorksheet->SelectCell(row == NoRowCol ? 0 : row, col == NoRowCol ? 0 : col);
    } else if (IsExcelXMLElement(name, "FreezePanes")) {
      // The flag and the numbers of frozen rows and columns come from separate elements, in any
      // order.
      options.Include(soHasFrozenPanes);
    } else if (IsExcelXMLElement(name, "TopRowBottomPane")) {
      // A count and not an index, which is why the full row count is allowed here while ActiveRow
      // stops one below it.
      if (IntText(child, n, 0, kExcelXMLMaxRowCount)) AWorksheet->SetFrozenRows(n);
    } else if (IsExcelXMLElement(name, "LeftColumnRightPane")) {
      if (IntText(child, n, 0, kExcelXMLMaxColCount)) AWorksheet->SetFrozenCols(n);
    } else if (IsExcelXMLElement(name, "DoNotDisplayGridlines")) {
      options.Exclude(soShowGridLines);
    } else if (IsExcelXMLElement(name, "DoNotDisplayHeadings")) {
      options.Exclude(soShowHeaders);
    } else if (IsExcelXMLElement(name, "Zoom")) {
      double zoom;
      // The file has a percentage and the sheet a factor: 150 becomes 1.5. Zero, negative values
      // and those above 10000 are dropped.
      if (TryStrToFloat(GetNodeTextContent(child), zoom) && zoom > 0 && zoom <= 10000)
        AWorksheet->SetZoomFactor(zoom * 0.01);
    } else if (IsExcelXMLElement(name, "Visible")) {
      if (GetNodeTextContent(child) == "SheetHidden") options.Include(soHidden);
    } else if (IsExcelXMLElement(name, "ProtectObjects")) {
      const std::string text = GetNodeTextContent(child);
      // Text other than these two words leaves the item as it was.
      if (text == "True") protection.Include(spObjects);
      if (text == "False") protection.Exclude(spObjects);
    } else if (IsExcelXMLElement(name, "EnableSelection")) {
      const std::string text = GetNodeTextContent(child);
      // An item in the set forbids the action. NoSelection therefore adds both items, while the
      // choice of unlocked cells alone forbids just the locked ones.
      if (text == "NoSelection")
        protection += TsWorksheetProtections{spSelectLockedCells, spSelectUnlockedCells};
      if (text == "Unlocked" || text == "UnlockedCells") protection.Include(spSelectLockedCells);
    } else {
      static constexpr struct {
        std::string_view Name;
        TsWorksheetProtection Item;
      } kAllow[] = {{"AllowFormatCells", spFormatCells},
                    {"AllowSizeCols", spFormatColumns},
                    {"AllowSizeRows", spFormatRows},
                    {"AllowInsertCols", spInsertColumns},
                    {"AllowInsertRows", spInsertRows},
                    {"AllowInsertHyperlinks", spInsertHyperlinks},
                    {"AllowDeleteCols", spDeleteColumns},
                    {"AllowDeleteRows", spDeleteRows},
                    {"AllowSort", spSort}};
      // The mere presence of such an element allows the action and takes its item out of the set;
      // the text inside is not looked at.
      for (const auto& a : kAllow)
        if (IsExcelXMLElement(name, a.Name)) protection.Exclude(a.Item);
    }
  }
  AWorksheet->SetOptions(options);
  AWorksheet->SetProtection(protection);
  if (!fitToPage) return;
  // Fitting wins over a scale that came before or after it.
  if (layout.ScalingFactor() != 100) {
    layout.SetScalingFactor(100);
    layout.SetOptions(layout.Options() + poFitPages);
  }
  // A page count of 0 becomes 1 in either direction.
  if (layout.FitWidthToPages() == 0) layout.SetFitWidthToPages(1);
  if (layout.FitHeightToPages() == 0) layout.SetFitHeightToPages(1);
}

void TsSpreadExcelXMLReader::ReadPageSetup(TDOMNode ANode, TsWorksheet* AWorksheet) {
  TsPageLayout& layout = AWorksheet->PageLayout();
  // Margins are in inches in the file and in millimetres in the layout: 0.75 becomes 19.05. The
  // fixed decimal point keeps this independent of local settings, and an attribute that is not a
  // number leaves the margin alone.
  const auto inches = [&](TDOMNode AElement, const char* AName, void (TsPageLayout::*ASetter)(double)) {
    double v;
    if (TryStrToFloat(GetAttrValue(AElement, AName), v, FPointSeparatorSettings)) (layout.*ASetter)(v * 25.4);
  };
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (!IsElement(child)) continue;
    const std::string_view name = child.name();
    if (IsExcelXMLElement(name, "Layout")) {
      // Any other value leaves the orientation the layout already has.
      if (GetAttrValue(child, "x:Orientation") == "Landscape") layout.SetOrientation(spoLandscape);
      TsPrintOptions options = layout.Options();
      if (GetAttrValue(child, "x:CenterHorizontal") == "1") options.Include(poHorCentered);
      if (GetAttrValue(child, "x:CenterVertical") == "1") options.Include(poVertCentered);
      layout.SetOptions(options);
      int32_t start;
      if (TryStrToInt(GetAttrValue(child, "x:StartPageNumber"), start)) layout.SetStartPageNumber(start);
    } else if (IsExcelXMLElement(name, "Header") || IsExcelXMLElement(name, "Footer")) {
      const bool header = IsExcelXMLElement(name, "Header");
      inches(child, "x:Margin", header ? &TsPageLayout::SetHeaderMargin : &TsPageLayout::SetFooterMargin);
      // Tests for the attribute and not for its text, so an empty x:Data clears the header or
      // footer, while a missing one keeps it.
      if (HasAttr(child, "x:Data")) {
        const std::string data = GetAttrValue(child, "x:Data");
        // The file has one text, which goes into all three slots of the layout.
        for (int32_t i = 0; i < 3; ++i) {
          if (header)
            layout.SetHeaders(i, data);
          else
            layout.SetFooters(i, data);
        }
      }
    } else if (IsExcelXMLElement(name, "PageMargins")) {
      inches(child, "x:Bottom", &TsPageLayout::SetBottomMargin);
      inches(child, "x:Top", &TsPageLayout::SetTopMargin);
      inches(child, "x:Left", &TsPageLayout::SetLeftMargin);
      inches(child, "x:Right", &TsPageLayout::SetRightMargin);
    }
  }
}

void TsSpreadExcelXMLReader::ReadPrint(TDOMNode ANode, TsWorksheet* AWorksheet) {
  TsPageLayout& layout = AWorksheet->PageLayout();
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (!IsElement(child)) continue;
    const std::string_view name = child.name();
    int32_t n;
    if (IsExcelXMLElement(name, "PaperSizeIndex")) {
      // The paper size is an index into ExcelPaperSizes. An index past the table is refused, which
      // also keeps the two lookups below within it.
      if (IntText(child, n, 0, static_cast<int64_t>(ExcelPaperSizes.size()) - 1)) {
        layout.SetPageWidth(ExcelPaperSizes[static_cast<size_t>(n)].Width);
        layout.SetPageHeight(ExcelPaperSizes[static_cast<size_t>(n)].Height);
      }
    } else if (IsExcelXMLElement(name, "FitHeight")) {
      if (IntText(child, n, 0, INT32_MAX)) layout.SetFitHeightToPages(n);
    } else if (IsExcelXMLElement(name, "FitWidth")) {
      if (IntText(child, n, 0, INT32_MAX)) layout.SetFitWidthToPages(n);
    } else if (IsExcelXMLElement(name, "Scale")) {
      if (IntText(child, n, 0, INT32_MAX)) layout.SetScalingFactor(n);
    } else {
      // Taken afresh for each element, so that option changes made by the setters above are not
      // overwritten by an older copy.
      TsPrintOptions options = layout.Options();
      // These flags count by being present; an element that matches none of them writes the
      // options back unchanged.
      for (const TsExcelXMLPrintFlag& f : ExcelXMLPrintFlags)
        if (IsExcelXMLElement(name, f.Name)) options.Include(f.Option);
      if (IsExcelXMLElement(name, "CommentsLayout")) {
        const std::string text = GetNodeTextContent(child);
        if (text == "SheetEnd") options.Include(poCommentsAtEnd);
        if (text == "InPlace") options.Include(poPrintCellComments);
      }
      layout.SetOptions(options);
    }
  }
}

void TsSpreadExcelXMLReader::ReadNames(TDOMNode ANode, TsWorksheet* AWorksheet) {
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (!IsElement(child) || !IsExcelXMLElement(child.name(), "NamedRange")) continue;
    const std::string name = GetAttrValue(child, "ss:Name");
    const std::string refersTo = Trim(GetAttrValue(child, "ss:RefersTo"));
    const std::string_view text = RefersTo(refersTo);
    // Covers a missing reference as well as one that is just "=".
    if (text.empty()) continue;
    std::string prefix;
    TsErrorValue error = errOK;
    // Deleted cells (='S'!#REF!) are no print range; the sheet keeps the name as it reads.
    const bool deleted = TryPrefixedStrToErrorValue(text, '!', prefix, error) && error != errOK;
    if (IsExcelXMLElement(name, "Print_Area") && !deleted) {
      // "S!R1C1:R10C3,S!R12C1" adds two print ranges, the second a single cell. An unreadable part
      // ends the loop with a message, and the ranges added before it stay.
      for (const std::string& part : SplitStr(text, ',')) {
        std::string sheet1, sheet2;
        uint32_t r1, c1, r2, c2;
        TsRelFlags flags;
        if (!ParseCellRangeString3d_R1C1(part, 0, 0, sheet1, sheet2, r1, c1, r2, c2, flags)) {
          FWorkbook->AddErrorMsg(rsInvalidPrintRange);
          break;
        }
        if (r2 == NoRowCol || c2 == NoRowCol) {
          r2 = r1;
          c2 = c1;
        }
        AWorksheet->PageLayout().AddPrintRange(r1, c1, r2, c2);
      }
    } else if (!IsExcelXMLElement(name, "Print_Titles") || !ReadPrintTitles(text, AWorksheet)) {
      NoteUserName(child, AWorksheet);
    }
  }
}

bool TsSpreadExcelXMLReader::ReadPrintTitles(std::string_view AText, TsWorksheet* AWorksheet) {
  // Columns, rows, or both joined by a comma (=S!C3:C4,S!R1:R3); the layout
  // changes only when every part reads.
  struct TLines {
    bool Rows;
    uint32_t First, Last;
  };
  std::vector<TLines> parts;
  // At most two parts are taken. For "S!C3:C4,S!R1:R3" the first gives columns 2 to 3 and the
  // second rows 0 to 2, counted from 0.
  for (std::string_view rest = AText; !rest.empty() && parts.size() < 2;) {
    const size_t comma = rest.find(',');
    const std::string_view part = rest.substr(0, comma);
    // A "=" repeated after the comma is removed as well.
    rest = comma == std::string_view::npos ? std::string_view() : RefersTo(rest.substr(comma + 1));
    const size_t colon = part.find(':');
    TLines lines{};
    bool lastIsRow = false;
    // A part without a colon is read twice, as first and as last line, so "S!R1" repeats row 0
    // alone. A mix such as "R1:C2" is refused, since both ends have to be of the same kind.
    if (!ReadPrintTitleRef(part.substr(0, colon), lines.First, lines.Rows) ||
        !ReadPrintTitleRef(colon == std::string_view::npos ? part : part.substr(colon + 1), lines.Last,
                           lastIsRow) ||
        lastIsRow != lines.Rows)
      return false;
    parts.push_back(lines);
  }
  // Nothing has been written to the layout up to here, so a false result leaves it unchanged and
  // the caller can still keep the name.
  if (parts.empty()) return false;
  for (const TLines& lines : parts) {
    if (lines.Rows)
      AWorksheet->PageLayout().SetRepeatedRows(lines.First, lines.Last);
    else
      AWorksheet->PageLayout().SetRepeatedCols(lines.First, lines.Last);
  }
  return true;
}

// Accepts a whole row or column, with or without a sheet before it, and counts from 0: "S!R3"
// gives index 2. "R1C1" fails because "1C1" is not a number, and so does the relative form "R[1]".
// AIndex is written only on success, AIsRow in any case.
bool TsSpreadExcelXMLReader::ReadPrintTitleRef(std::string_view AText, uint32_t& AIndex, bool& AIsRow) {
  const size_t bang = AText.find('!');
  if (bang != std::string_view::npos) AText.remove_prefix(bang + 1);
  AIsRow = !AText.empty() && (AText[0] == 'R' || AText[0] == 'r');
  const bool isCol = !AText.empty() && (AText[0] == 'C' || AText[0] == 'c');
  int32_t n = 0;
  // Rows and columns have different limits, so the kind has to be known before the number is
  // checked.
  const uint32_t limit = AIsRow ? kExcelXMLMaxRowCount : kExcelXMLMaxColCount;
  if ((!AIsRow && !isCol) || !TryStrToInt(AText.substr(1), n) || n < 1 || static_cast<uint32_t>(n) > limit)
    return false;
  AIndex = static_cast<uint32_t>(n - 1);
  return true;
}

void TsSpreadExcelXMLReader::ReadPageBreaks(TDOMNode ANode, TsWorksheet* AWorksheet) {
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (!IsElement(child)) continue;
    const std::string_view name = child.name();
    // The container decides which item counts, so a ColBreak inside RowBreaks is ignored.
    const char* item = IsExcelXMLElement(name, "RowBreaks")   ? "RowBreak"
                       : IsExcelXMLElement(name, "ColBreaks") ? "ColBreak"
                                                              : nullptr;
    if (!item) continue;
    for (TDOMNode brk = child.first_child(); brk; brk = brk.next_sibling())
      if (IsElement(brk) && IsExcelXMLElement(brk.name(), item)) ReadPageBreak(brk, AWorksheet);
  }
}

void TsSpreadExcelXMLReader::ReadPageBreak(TDOMNode ANode, TsWorksheet* AWorksheet) {
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (!IsElement(child)) continue;
    const std::string_view name = child.name();
    int32_t n;
    // The numbers already count from 0 and are passed on as they are, unlike the references in
    // print titles. One outside the sheet is dropped without a message.
    if (IsExcelXMLElement(name, "Row") && IntText(child, n, 0, kExcelXMLMaxRowCount - 1))
      AWorksheet->AddPageBreakToRow(static_cast<uint32_t>(n));
    else if (IsExcelXMLElement(name, "Column") && IntText(child, n, 0, kExcelXMLMaxColCount - 1))
      AWorksheet->AddPageBreakToCol(static_cast<uint32_t>(n));
  }
}

}  // namespace celvane
