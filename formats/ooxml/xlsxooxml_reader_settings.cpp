/*
 * Turns the worksheet elements around the cell data, and the protection element of the workbook,
 * into settings of the model: views, column widths, protection, print layout, page breaks and
 * header texts. The methods share reader state, so their order matters within a sheet.
 * ReadDimension has to run before ReadCols, which spends the column budget set there, and
 * ReadSheetFormatPr too, since ReadCols reads back the default width it writes. ReadSheetPr has to
 * precede ReadPageSetup, which acts on FFitToPage. Several methods return at once for an absent
 * element, but ReadSheetFormatPr and ReadPageSetup first write defaults.
 */
#include <cmath>

#include "formats/ooxml/xlsxooxml_dom.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxstrings.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozCrypto.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Column records the col elements of one sheet may write before ranges are cut
// at the used columns: four times every column of a sheet.
constexpr int64_t kColRecordBudget = 4 * (int64_t{kOOXMLMaxCol} + 1);

// The hash of a protection element: the plain Excel password hash, else a
// hash with its algorithm, salt and spin count.
TsCryptoInfo ReadCryptoInfo(TDOMNode ANode, const char* APassword, const char* AHash, const char* AAlgorithm,
                            const char* ASalt, const char* ASpinCount, const char* AWhat, TsWorkbook* ABook) {
  TsCryptoInfo info;
  // An element with neither of the two hash attributes returns exactly what is set here.
  InitCryptoInfo(info);
  if (HasAttr(ANode, APassword)) {
    info.PasswordHash = GetAttrValue(ANode, APassword);
    info.Algorithm = caExcel;
  } else if (HasAttr(ANode, AHash)) {
    info.PasswordHash = GetAttrValue(ANode, AHash);
    const std::string algorithm = GetAttrValue(ANode, AAlgorithm);
    info.Algorithm = StrToHashAlgorithm(algorithm);
    // An unknown algorithm name is logged and the read goes on with caNone, the hash and salt
    // being kept; a missing name is not reported.
    if (info.Algorithm == caNone && !algorithm.empty())
      ABook->AddErrorMsgFmt(rsUnknownEncryptionAlgorithm, algorithm, AWhat);
    info.SaltValue = GetAttrValue(ANode, ASalt);
    // A spin count that does not parse, as when the attribute is missing, becomes 0 and does not
    // stop the read.
    if (!TryStrToInt(GetAttrValue(ANode, ASpinCount), info.SpinCount)) info.SpinCount = 0;
  }
  return info;
}

}  // namespace

void TsSpreadOOXMLReader::ReadSheetPr(TDOMNode ANode, TsWorksheet* AWorksheet) {
  // The flag outlives the sheet, so it is cleared first; otherwise a sheet without pageSetUpPr
  // would take over the setting of the sheet read before it.
  FFitToPage = false;
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    const std::string_view name = node.name();
    if (name == "tabColor") AWorksheet->SetTabColor(ReadColor(node));
    if (name == "pageSetUpPr") FFitToPage = StrIsTrue(GetAttrValue(node, "fitToPage"));
  }
}

void TsSpreadOOXMLReader::ReadDimension(TDOMNode ANode, TsWorksheet*) {
  // Both members are reset before the early return, so a sheet without a usable ref starts with a
  // full budget and no right limit. A ref of "A1:D20" makes FLastCol 3, the 0-based index of
  // column D; a single cell such as "B7" makes it 1.
  FLastCol = 0x7FFFFFFF;
  FColRecordBudget = kColRecordBudget;
  const std::string ref = GetAttrValue(ANode, "ref");
  if (ref.empty()) return;
  uint32_t r1, c1, r2, c2;
  if (ParseCellRangeString(ref, r1, c1, r2, c2))
    FLastCol = c2;
  else if (ParseCellString(ref, r1, c1))
    FLastCol = c1;
}

void TsSpreadOOXMLReader::ReadSheetViews(TDOMNode ANode, TsWorksheet* AWorksheet) {
  // Every sheetView is applied to the same worksheet in document order, so where two views set the
  // same thing the later one wins.
  for (TDOMNode view = ANode.first_child(); view; view = view.next_sibling()) {
    if (!NodeNameIs(view, "sheetView")) continue;
    // Starts from the options the sheet has. Grid lines and headers go only on an explicit false,
    // so a missing attribute leaves them as they were.
    TsSheetOptions options = AWorksheet->Options();
    if (StrIsFalse(GetAttrValue(view, "showGridLines"))) options.Exclude(soShowGridLines);
    if (StrIsFalse(GetAttrValue(view, "showRowColHeaders"))) options.Exclude(soShowHeaders);
    if (StrIsTrue(GetAttrValue(view, "windowProtection"))) options.Include(soPanesProtection);
    AWorksheet->SetOptions(options);
    if (StrIsTrue(GetAttrValue(view, "tabSelected"))) FWorkbook->SelectSheet(AWorksheet);
    // The file holds percent, the model a factor: 85 becomes 0.85.
    if (HasAttr(view, "zoomScale")) AWorksheet->SetZoomFactor(AttrToFloat(view, "zoomScale") / 100);
    const std::string rtl = GetAttrValue(view, "rightToLeft");
    // A missing attribute means left to right, while a text that is neither true nor false leaves
    // the mode untouched.
    if (!HasAttr(view, "rightToLeft") || StrIsFalse(rtl))
      AWorksheet->SetBiDiMode(bdLTR);
    else if (StrIsTrue(rtl))
      AWorksheet->SetBiDiMode(bdRTL);
    for (TDOMNode child = view.first_child(); child; child = child.next_sibling()) {
      if (NodeNameIs(child, "pane")) {
        // Only in a frozen pane are xSplit and ySplit taken as numbers of columns and rows; in a
        // plainly split pane they are distances, which would freeze an absurd number of them.
        if (GetAttrValue(child, "state") != "frozen") continue;
        AWorksheet->SetOptions(AWorksheet->Options() + TsSheetOptions{soHasFrozenPanes});
        const auto split = [&](const char* AName) {
          // Clamped while still a double, because converting a value outside the range of int32_t
          // is undefined. The upper bound is the row limit for both directions, so xSplit is cut
          // once more at the column limit below.
          return static_cast<int32_t>(
              std::clamp(std::round(AttrToFloat(child, AName)), 0.0, double{kOOXMLMaxRow}));
        };
        if (HasAttr(child, "xSplit"))
          AWorksheet->SetFrozenCols(std::min<int32_t>(split("xSplit"), kOOXMLMaxCol));
        if (HasAttr(child, "ySplit")) AWorksheet->SetFrozenRows(split("ySplit"));
      } else if (NodeNameIs(child, "selection")) {
        uint32_t row, col;
        // An address beyond the sheet selects the last row or column instead, and one that does
        // not parse selects nothing.
        if (HasAttr(child, "activeCell") && ParseCellString(GetAttrValue(child, "activeCell"), row, col))
          AWorksheet->SelectCell(std::min(row, kOOXMLMaxRow), std::min(col, kOOXMLMaxCol));
      }
    }
  }
}

void TsSpreadOOXMLReader::ReadSheetFormatPr(TDOMNode ANode, TsWorksheet* AWorksheet) {
  // Without a width of its own a column is as wide as baseColWidth digits and
  // their padding; the schema's base is 8.
  double value = 0;
  // Three sources in falling order: defaultColWidth, which is a complete column width and is used
  // as it stands; baseColWidth, a digit count that still has to be converted; and the base of 8. A
  // negative or unreadable value falls through to the next source.
  double width = ExcelCharsToColWidth(*FWorkbook, 8);
  if (TryStrToFloat(GetAttrValue(ANode, "defaultColWidth"), value, '.') && value >= 0)
    width = value;
  else if (TryStrToFloat(GetAttrValue(ANode, "baseColWidth"), value, '.') && value >= 0)
    width = ExcelCharsToColWidth(*FWorkbook, value);
  // Written before the test for an absent element, so that such a sheet also gets the width for 8
  // digits. The row height has no fallback of this kind and stays as the sheet has it.
  AWorksheet->WriteDefaultColWidth(static_cast<float>(ExcelColWidthToMillimetres(*FWorkbook, width)),
                                   suMillimeters);
  if (!ANode) return;
  if (TryStrToFloat(GetAttrValue(ANode, "defaultRowHeight"), value, '.') && value >= 0)
    AWorksheet->WriteDefaultRowHeight(static_cast<float>(value), suPoints);
}

void TsSpreadOOXMLReader::ReadCols(TDOMNode ANode, TsWorksheet* AWorksheet) {
  const TsSizeUnits units = FWorkbook->Units();
  // Taken in workbook units, the same units the widths below are converted to, so that the two can
  // be compared.
  const double defaultWidth = AWorksheet->ReadDefaultColWidth(units);
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (!NodeNameIs(node, "col")) continue;
    // The file counts columns from 1 and the model from 0: min="3" max="5" gives 2 to 4. A missing
    // min starts at column 0, and a missing max, or one below min, gives the single column first.
    // The 64-bit type keeps the subtraction from overflowing at the lowest 32-bit value.
    const int64_t min = HasAttr(node, "min") ? AttrToInt(node, "min") : 0;
    const int64_t first = std::clamp<int64_t>(min - 1, 0, kOOXMLMaxCol);
    const int64_t last = HasAttr(node, "max")
                             ? std::clamp<int64_t>(int64_t{AttrToInt(node, "max")} - 1, first, kOOXMLMaxCol)
                             : first;

    TCol col;
    col.ColWidthType = cwtDefault;
    col.Width = static_cast<float>(defaultWidth);
    double width = 0;
    // The width counts only together with customWidth; without it the column keeps the default
    // width, though its style and hidden state are still read.
    if (StrIsTrue(GetAttrValue(node, "customWidth")) &&
        TryStrToFloat(GetAttrValue(node, "width"), width, '.') && width >= 0) {
      col.Width = static_cast<float>(
          FWorkbook->ConvertUnits(ExcelColWidthToMillimetres(*FWorkbook, width), suMillimeters, units));
      // A width that differs from the default by no more than 0.001 stays a default width, so
      // rounding in the conversion does not create custom columns.
      if (std::fabs(col.Width - defaultWidth) > 0.001) col.ColWidthType = cwtCustom;
    }
    if (HasAttr(node, "style")) col.FormatIndex = FormatIndexOfStyle(GetAttrValue(node, "style"));
    if (StrIsTrue(GetAttrValue(node, "hidden"))) col.Options.Include(croHidden);
    // An entry with default width, no format index above 0 and no hidden flag would add nothing,
    // so it is neither written nor charged to the budget.
    if (col.ColWidthType != cwtCustom && col.FormatIndex < 1 && !col.Options.Contains(croHidden)) continue;

    // Widths right of the used columns are kept; once a file has spent the
    // budget, its ranges stop at the used columns.
    int64_t end = last;
    // Four ranges over all columns use up the budget; with FLastCol at 3, a fifth one writes only
    // columns 0 to 3. A range that starts right of FLastCol then ends before it starts, and the
    // loop writes nothing.
    if (end - first + 1 > FColRecordBudget) end = std::min<int64_t>(last, FLastCol);
    for (int64_t c = first; c <= end; ++c) {
      col.Col = static_cast<uint32_t>(c);
      AWorksheet->WriteColInfo(col.Col, col);
    }
    // The inner maximum keeps such an empty range from raising the budget: first 10 and end 3
    // would count as -6 columns. The outer one stops at 0 when a cut range is still larger than
    // what was left.
    FColRecordBudget = std::max<int64_t>(0, FColRecordBudget - std::max<int64_t>(0, end - first + 1));
  }
}

void TsSpreadOOXMLReader::ReadSheetProtection(TDOMNode ANode, TsWorksheet* AWorksheet) {
  if (!ANode) return;
  AWorksheet->CryptoInfo() = ReadCryptoInfo(ANode, "password", "hashValue", "algorithmName", "saltValue",
                                            "spinCount", "worksheet", FWorkbook);

  TsWorksheetProtections protection;
  // Relies on the members from spFormatCells to spObjects being consecutive in the enumeration.
  // They start as protected, and the attributes read below then change them one by one.
  for (int i = spFormatCells; i <= spObjects; ++i) protection.Include(static_cast<TsWorksheetProtection>(i));
  // AIsLock decides what a missing attribute means: a lock is then off, any other member is
  // protected. A text that is neither true nor false leaves the member as it was before the call.
  const auto read = [&](const char* AName, TsWorksheetProtection AMember, bool AIsLock) {
    const std::string text = GetAttrValue(ANode, AName);
    if (StrIsTrue(text) || (text.empty() && !AIsLock))
      protection.Include(AMember);
    else if (StrIsFalse(text) || text.empty())
      protection.Exclude(AMember);
  };
  read("sheet", spCells, true);
  for (const TXlsxProtectionAttribute& attribute : SheetProtectionAttributes)
    read(attribute.Name, attribute.Member, attribute.IsLock);
  AWorksheet->SetProtection(protection);
  // The element alone protects nothing: some writers give it to every sheet, with sheet="1" only where it
  // counts.
  AWorksheet->Protect(protection.Contains(spCells));
}

void TsSpreadOOXMLReader::ReadWorkbookProtection(TDOMNode ANode) {
  if (!ANode) return;
  FWorkbook->CryptoInfo() =
      ReadCryptoInfo(ANode, "workbookPassword", "workbookHashVal", "workbookAlgorithmName",
                     "workbookSaltValue", "workbookSpinCount", "workbook", FWorkbook);
  // Unlike the sheet's members, these start from an empty set, so a missing attribute means no
  // lock.
  TsWorkbookProtections protection;
  if (StrIsTrue(GetAttrValue(ANode, "lockStructure"))) protection.Include(bpLockStructure);
  if (StrIsTrue(GetAttrValue(ANode, "lockWindows"))) protection.Include(bpLockWindows);
  if (StrIsTrue(GetAttrValue(ANode, "lockRevision"))) protection.Include(bpLockRevision);
  FWorkbook->SetProtection(protection);
}

void TsSpreadOOXMLReader::ReadPrintOptions(TDOMNode ANode, TsWorksheet* AWorksheet) {
  if (!ANode) return;
  TsPageLayout& layout = AWorksheet->PageLayout();
  // Options are only added here; an attribute that is false or missing does not remove one the
  // layout already has.
  TsPrintOptions options = layout.Options();
  if (StrIsTrue(GetAttrValue(ANode, "headings"))) options.Include(poPrintHeaders);
  if (StrIsTrue(GetAttrValue(ANode, "gridLines"))) options.Include(poPrintGridLines);
  if (StrIsTrue(GetAttrValue(ANode, "horizontalCentered"))) options.Include(poHorCentered);
  if (StrIsTrue(GetAttrValue(ANode, "verticalCentered"))) options.Include(poVertCentered);
  layout.SetOptions(options);
}

void TsSpreadOOXMLReader::ReadPageMargins(TDOMNode ANode, TsWorksheet* AWorksheet) {
  if (!ANode) return;
  TsPageLayout& layout = AWorksheet->PageLayout();
  // A number without a unit is read as inches and stored in millimetres: "0.75" is 54 points,
  // which is 19.05 mm. A missing attribute keeps the margin of the layout.
  const auto margin = [&](const char* AName, void (TsPageLayout::*ASetter)(double)) {
    if (!HasAttr(ANode, AName)) return;
    try {
      (layout.*ASetter)(PtsToMM(HTMLLengthStrToPts(GetAttrValue(ANode, AName), "in")));
    } catch (const ERoDadovedirad& e) {
      // Thrown again with the attribute's name and text, which the conversion error alone may not
      // tell. It leaves the method, so the margins after this one are not read.
      throw ERoDadovediradReader(Format(rsPageMarginUnreadable, AName, GetAttrValue(ANode, AName), e.what()));
    }
  };
  margin("left", &TsPageLayout::SetLeftMargin);
  margin("right", &TsPageLayout::SetRightMargin);
  margin("top", &TsPageLayout::SetTopMargin);
  margin("bottom", &TsPageLayout::SetBottomMargin);
  margin("header", &TsPageLayout::SetHeaderMargin);
  margin("footer", &TsPageLayout::SetFooterMargin);
}

void TsSpreadOOXMLReader::ReadPageSetup(TDOMNode ANode, TsWorksheet* AWorksheet) {
  TsPageLayout& layout = AWorksheet->PageLayout();
  // The sheet fits to pages only when its properties say so, one page by one unless
  // the page setup gives the counts; the counts alone (LibreOffice writes them for
  // every sheet) leave the scale in force.
  if (FFitToPage) {
    if (!HasAttr(ANode, "fitToWidth")) layout.SetFitWidthToPages(1);
    if (!HasAttr(ANode, "fitToHeight")) layout.SetFitHeightToPages(1);
  }
  // The page counts of 1 set above apply without a pageSetup element too; everything below needs
  // its attributes.
  if (!ANode) return;
  if (HasAttr(ANode, "paperSize")) {
    const int32_t code = AttrToInt(ANode, "paperSize");
    // Code 0 and the codes without a size say nothing about the paper: the default stays.
    if (code >= 0 && code < static_cast<int32_t>(ExcelPaperSizes.size())) {
      const TsPaperSize& paper = ExcelPaperSizes[static_cast<size_t>(code)];
      if (paper.Width > 0 && paper.Height > 0) {
        layout.SetPageWidth(paper.Width);
        layout.SetPageHeight(paper.Height);
      }
    }
  }
  const std::string orientation = GetAttrValue(ANode, "orientation");
  if (orientation == "portrait") layout.SetOrientation(spoPortrait);
  if (orientation == "landscape") layout.SetOrientation(spoLandscape);
  if (HasAttr(ANode, "scale")) layout.SetScalingFactor(AttrToInt(ANode, "scale"));
  if (HasAttr(ANode, "fitToHeight")) layout.SetFitHeightToPages(AttrToInt(ANode, "fitToHeight"));
  if (HasAttr(ANode, "fitToWidth")) layout.SetFitWidthToPages(AttrToInt(ANode, "fitToWidth"));
  if (HasAttr(ANode, "firstPageNumber")) layout.SetStartPageNumber(AttrToInt(ANode, "firstPageNumber"));
  // Copied only after the setters above have run, so that SetOptions at the end writes back the
  // options as those calls left them.
  TsPrintOptions options = layout.Options();
  const std::string useFirst = LowerCase(GetAttrValue(ANode, "useFirstPageNumber"));
  // This attribute alone decides whether the start page number is in force; a firstPageNumber
  // without it is stored but the option is taken out.
  if (useFirst == "1" || useFirst == "true")
    options.Include(poUseStartPageNumber);
  else
    options.Exclude(poUseStartPageNumber);
  if (GetAttrValue(ANode, "pageOrder") == "overThenDown") options.Include(poPrintPagesByRows);
  if (StrIsTrue(GetAttrValue(ANode, "blackAndWhite"))) options.Include(poMonochrome);
  if (StrIsTrue(GetAttrValue(ANode, "draft"))) options.Include(poDraftQuality);
  if (!FFitToPage) options.Exclude(poFitPages);
  layout.SetOptions(options);
}

void TsSpreadOOXMLReader::ReadPageBreaks(TDOMNode ANode, TsWorksheet* AWorksheet) {
  if (!ANode) return;
  // The method serves both break lists, and the name of the element tells whether the ids are
  // columns or rows.
  const bool columns = NodeNameIs(ANode, "colBreaks");
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    if (std::string_view(node.name()) != "brk" || GetAttrValue(node, "man") != "1") continue;
    int32_t id = 0;
    // The id is passed on unchanged, without the step down by one that min and max take in
    // ReadCols: id="5" in a row list reaches AddPageBreakToRow as 5. Negative ids are dropped
    // before the casts to unsigned, and ids past the sheet's limits are skipped.
    if (!TryStrToInt(GetAttrValue(node, "id"), id) || id < 0) continue;
    if (columns) {
      if (static_cast<uint32_t>(id) <= kOOXMLMaxCol) AWorksheet->AddPageBreakToCol(static_cast<uint32_t>(id));
    } else if (static_cast<uint32_t>(id) <= kOOXMLMaxRow) {
      AWorksheet->AddPageBreakToRow(static_cast<uint32_t>(id));
    }
  }
}

void TsSpreadOOXMLReader::ReadHeaderFooter(TDOMNode ANode, TsWorksheet* AWorksheet) {
  if (!ANode) return;
  TsPageLayout& layout = AWorksheet->PageLayout();
  TsPrintOptions options = layout.Options();
  if (StrIsTrue(GetAttrValue(ANode, "differentOddEven"))) options.Include(poDifferentOddEven);
  if (StrIsTrue(LowerCase(GetAttrValue(ANode, "differentFirst")))) options.Include(poDifferentFirst);
  layout.SetOptions(options);
  for (TDOMNode node = ANode.first_child(); node; node = node.next_sibling()) {
    std::string_view name = node.name();
    if (name.starts_with("x:")) name.remove_prefix(2);
    // An XML parser hands over line ends as a single line feed, while the layout is given carriage
    // return and line feed.
    const std::string text = StringReplaceAll(GetNodeValue(node), "\n", "\r\n");
    // Index 0 holds the text of the first page, 1 that of odd pages and 2 that of even pages, for
    // headers and footers alike. The texts are stored even when the options for a different first
    // or even page are off.
    if (name == "firstHeader") layout.SetHeaders(0, text);
    if (name == "oddHeader") layout.SetHeaders(1, text);
    if (name == "evenHeader") layout.SetHeaders(2, text);
    if (name == "firstFooter") layout.SetFooters(0, text);
    if (name == "oddFooter") layout.SetFooters(1, text);
    if (name == "evenFooter") layout.SetFooters(2, text);
  }
}

}  // namespace celvane
