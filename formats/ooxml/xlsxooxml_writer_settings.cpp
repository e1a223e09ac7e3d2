/*
 * Writes the worksheet elements that surround the cell data, from sheetPr down to the page breaks,
 * and the protection element of the workbook. Each method reads the model and puts one complete
 * element into the writer it is given; many write nothing when the model holds nothing to say.
 * They do not check their position, so the caller has to keep the order the schema asks for.
 * Hyperlinks take relationship ids that the relationships part must repeat in the same sequence.
 * Numbers with decimals are formatted with FPointSeparatorSettings, so the user's locale never
 * puts a comma into the file.
 */
#include <algorithm>
#include <cmath>

#include "formats/ooxml/xlsxooxml_writer.h"
#include "model/dozAddress.h"
#include "model/dozCrypto.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// The attributes of a protection hash: the plain Excel hash, else the hash
// with its algorithm, salt and spin count.
void WriteCryptoAttributes(TXMLTextWriter& AOut, const TsCryptoInfo& AInfo, const char* APassword,
                           const char* AHash, const char* AAlgorithm, const char* ASalt,
                           const char* ASpinCount) {
  // Protection without a password is valid, so no hash means no attributes at all, not empty ones.
  if (AInfo.PasswordHash.empty()) return;
  // The old Excel hash stands alone in one attribute. Returning here keeps algorithm, salt and
  // spin count from being written beside it.
  if (AInfo.Algorithm == caExcel) {
    AOut.Attribute(APassword, AInfo.PasswordHash);
    return;
  }
  AOut.Attribute(AHash, AInfo.PasswordHash);
  if (AInfo.Algorithm != caNone) AOut.Attribute(AAlgorithm, HashAlgorithmToStr(AInfo.Algorithm, 0));
  if (!AInfo.SaltValue.empty()) AOut.Attribute(ASalt, AInfo.SaltValue);
  if (AInfo.SpinCount != 0) AOut.AttributeInt(ASpinCount, AInfo.SpinCount);
}

}  // namespace

// The element is written only if it will have a child. The schema wants tabColor before
// pageSetUpPr, so the two blocks must not be swapped.
void TsSpreadOOXMLWriter::WriteSheetPr(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const bool tabColor = AWorksheet->TabColor() != scNotDefined;
  const TsPageLayout& layout = AWorksheet->PageLayout();
  const bool fitToPage = layout.Options().Contains(poFitPages);
  if (!tabColor && !fitToPage) return;
  AOut.StartElement("sheetPr");
  if (tabColor) {
    AOut.StartElement("tabColor");
    AOut.AttributeRaw("rgb", TsWriterText(ColorToExcelStr(AWorksheet->TabColor())));
    AOut.EndElement();
  }
  // Excel uses the page counts that WritePageSetup writes only when this flag is set; without it
  // the sheet prints by its scale.
  if (fitToPage) {
    AOut.StartElement("pageSetUpPr");
    AOut.AttributeRaw("fitToPage", "1");
    AOut.EndElement();
  }
  AOut.EndElement();
}

// A single used cell is written as "B2", a larger area as "B2:D9". WriteSheetData asks for the
// same bounds, so the reference and the rows agree.
void TsSpreadOOXMLWriter::WriteDimension(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  uint32_t r1, r2, c1, c2;
  GetSheetDimensions(AWorksheet, r1, r2, c1, c2);
  AOut.StartElement("dimension");
  AOut.AttributeRaw(
      "ref", TsWriterText(r1 == r2 && c1 == c2 ? GetCellString(r1, c1) : GetCellRangeString(r1, c1, r2, c2)));
  AOut.EndElement();
}

namespace {

// An empty APane stands for a view without panes and leaves the attribute out. The selected range
// is just the active cell.
void WriteSelection(TXMLTextWriter& AOut, std::string_view APane, const std::string& ACell) {
  AOut.StartElement("selection");
  if (!APane.empty()) AOut.AttributeRaw("pane", TsWriterText(APane));
  AOut.AttributeRaw("activeCell", TsWriterText(ACell));
  AOut.AttributeRaw("sqref", TsWriterText(ACell));
  AOut.EndElement();
}

}  // namespace

// Writes a single view per sheet. Grid lines, headers and zoom are mentioned only where they
// differ from the format's defaults. All attributes have to come before CloseStartTag, and the
// pane element before the selections.
void TsSpreadOOXMLWriter::WriteSheetViews(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsSheetOptions options = AWorksheet->Options();
  AOut.StartElement("sheetViews");
  AOut.StartElement("sheetView");
  AOut.AttributeRaw("workbookViewId", "0");
  // The sheet option alone is not enough: the workbook must be protected as well.
  if (options.Contains(soPanesProtection) && FWorkbook->IsProtected())
    AOut.AttributeRaw("windowProtection", "1");
  if (!options.Contains(soShowGridLines)) AOut.AttributeRaw("showGridLines", "0");
  if (!options.Contains(soShowHeaders)) AOut.AttributeRaw("showRowColHeaders", "0");
  if (FWorkbook->ActiveWorksheet() == AWorksheet) AOut.AttributeRaw("tabSelected", "1");
  // The factor is a fraction and the file wants whole percent, so 1.25 becomes "125". The
  // tolerance keeps rounding noise around 1 from producing an attribute.
  if (FWorkbook->Options().Contains(boWriteZoomFactor) && std::abs(AWorksheet->ZoomFactor() - 1) > 0.001)
    AOut.AttributeRaw("zoomScale", TsWriterText(FloatToStrF(AWorksheet->ZoomFactor() * 100, ffFixed, 15, 0,
                                                            FPointSeparatorSettings)));
  // Any other mode writes neither value and leaves the direction to the reading program.
  if (AWorksheet->BiDiMode() == bdLTR) AOut.AttributeRaw("rightToLeft", "0");
  if (AWorksheet->BiDiMode() == bdRTL) AOut.AttributeRaw("rightToLeft", "1");
  AOut.CloseStartTag();

  // Left empty when either coordinate is unset; the branches below then choose a cell that fits
  // the view.
  std::string active;
  if (AWorksheet->ActiveCellRow() != NoRowCol && AWorksheet->ActiveCellCol() != NoRowCol)
    active = GetCellString(AWorksheet->ActiveCellRow(), AWorksheet->ActiveCellCol());
  // Negative counts are raised to 0 before the cast, which would otherwise turn them into huge
  // unsigned column and row numbers.
  const uint32_t left = static_cast<uint32_t>(std::max(0, AWorksheet->FrozenCols()));
  const uint32_t top = static_cast<uint32_t>(std::max(0, AWorksheet->FrozenRows()));
  // The option with both counts at 0 freezes nothing, so such a sheet takes the plain branch.
  if (options.Contains(soHasFrozenPanes) && (left > 0 || top > 0)) {
    // The active pane is the one that scrolls. Two frozen rows and one frozen column give
    // "bottomRight"; only columns give "topRight", only rows "bottomLeft".
    const std::string_view activePane = left > 0 && top > 0 ? "bottomRight"
                                        : left > 0          ? "topRight"
                                                            : "bottomLeft";
    // Indexes are zero-based, so the number of frozen rows and columns is also the index of the
    // first cell that scrolls: 2 rows and 1 column give B3.
    const std::string topLeft = GetCellString(top, left);
    if (active.empty()) active = topLeft;
    AOut.StartElement("pane");
    // In a frozen pane the splits count columns and rows. A direction that is not frozen has no
    // attribute.
    if (left > 0) AOut.AttributeInt("xSplit", left);
    if (top > 0) AOut.AttributeInt("ySplit", top);
    AOut.AttributeRaw("topLeftCell", TsWriterText(topLeft));
    AOut.AttributeRaw("activePane", TsWriterText(activePane));
    AOut.AttributeRaw("state", "frozen");
    AOut.EndElement();
    // Only a split in both directions has these two extra panes. With 2 rows and 1 column frozen
    // their selections are B1 and A3, the first cell of each pane.
    if (left > 0 && top > 0) {
      WriteSelection(AOut, "topRight", GetCellString(0, left));
      WriteSelection(AOut, "bottomLeft", GetCellString(top, 0));
    }
    // The user's active cell belongs to the active pane, so that pane's selection is the one that
    // carries it.
    WriteSelection(AOut, activePane, active);
  } else {
    if (active.empty()) active = "A1";
    WriteSelection(AOut, "", active);
  }
  AOut.EndElement();
  AOut.EndElement();
}

// The default width goes out twice: as a whole number of characters, never below 0, and as the
// exact width with four decimals. The heights are in points.
void TsSpreadOOXMLWriter::WriteSheetFormatPr(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const double width = DefaultColWidthInFile(AWorksheet);
  const double base = std::max(0.0, std::round(ExcelColWidthToChars(*FWorkbook, width)));
  AOut.StartElement("sheetFormatPr");
  AOut.AttributeInt("baseColWidth", static_cast<int64_t>(base));
  AOut.AttributeRaw("defaultColWidth",
                    TsWriterText(FloatToStrF(width, ffFixed, 15, 4, FPointSeparatorSettings)));
  AOut.AttributeRaw("defaultRowHeight", TsWriterText(FloatToStrF(AWorksheet->ReadDefaultRowHeight(suPoints),
                                                                 ffFixed, 15, 2, FPointSeparatorSettings)));
  AOut.AttributeRaw("customHeight", "true");
  AOut.EndElement();
}

// Shared by sheetFormatPr and cols, so that a column without a width of its own repeats the
// sheet's default exactly.
double TsSpreadOOXMLWriter::DefaultColWidthInFile(const TsWorksheet* AWorksheet) const {
  return MillimetresToExcelColWidth(*FWorkbook, AWorksheet->ReadDefaultColWidth(suMillimeters));
}

void TsSpreadOOXMLWriter::WriteCols(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  // Only the columns that have a record: the others take the sheet's default.
  // An empty cols element is refused by other programs.
  const TsColRecords& cols = AWorksheet->Cols();
  if (cols.Count() == 0) return;
  // Computed once, since each column without a custom width writes the same text.
  const std::string defaultWidth =
      FloatToStrF(DefaultColWidthInFile(AWorksheet), ffFixed, 15, 4, FPointSeparatorSettings);
  AOut.StartElement("cols");
  for (int32_t i = 0; i < cols.Count(); ++i) {
    const TCol* col = cols.Items(i);
    AOut.StartElement("col");
    // One element per column, never a range: min and max are equal. The model counts from 0 and
    // the file from 1, so column C, index 2, gives 3 and 3. Widening to 64 bits first keeps the
    // addition from wrapping.
    AOut.AttributeInt("min", int64_t{col->Col} + 1);
    AOut.AttributeInt("max", int64_t{col->Col} + 1);
    // A custom width is held in the workbook's units and goes through millimetres to Excel's
    // character-based width. Other records still need an element for their style or hidden flag,
    // and take the default width.
    if (col->ColWidthType == cwtCustom)
      AOut.AttributeRaw(
          "width",
          TsWriterText(FloatToStrF(
              MillimetresToExcelColWidth(
                  *FWorkbook, FWorkbook->ConvertUnits(col->Width, FWorkbook->Units(), suMillimeters)),
              ffFixed, 15, 4, FPointSeparatorSettings)));
    else
      AOut.AttributeRaw("width", TsWriterText(defaultWidth));
    if (col->ColWidthType == cwtCustom) AOut.AttributeRaw("customWidth", "1");
    // Index 0 is the default format and needs no attribute.
    if (col->FormatIndex > 0) AOut.AttributeInt("style", col->FormatIndex);
    if (col->Options.Contains(croHidden)) AOut.AttributeRaw("hidden", "1");
    AOut.EndElement();
  }
  AOut.EndElement();
}

// Protection flags on a sheet without soProtected are not written, so they do not survive in the
// file.
void TsSpreadOOXMLWriter::WriteSheetProtection(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  if (!AWorksheet->Options().Contains(soProtected)) return;
  // The table below is read in two ways. A member marked IsLock writes "1" when the set contains
  // it; any other member writes "0" when the set lacks it. The remaining two cases match what an
  // absent attribute means, so they write nothing.
  const TsWorksheetProtections protection = AWorksheet->Protection();
  AOut.StartElement("sheetProtection");
  AOut.AttributeRaw("sheet", "1");
  AOut.AttributeRaw("scenarios", "1");
  WriteCryptoAttributes(AOut, AWorksheet->CryptoInfo(), "password", "hashValue", "algorithmName", "saltValue",
                        "spinCount");
  // Only what differs from the absent attribute.
  for (const TXlsxProtectionAttribute& attribute : SheetProtectionAttributes)
    if (protection.Contains(attribute.Member) == attribute.IsLock)
      AOut.AttributeRaw(attribute.Name, attribute.IsLock ? "1" : "0");
  AOut.EndElement();
}

// One lock flag or a password hash alone is enough for the element. With neither, nothing is
// written and the workbook counts as unprotected.
void TsSpreadOOXMLWriter::WriteWorkbookProtection(TXMLTextWriter& AOut) {
  const TsCryptoInfo& crypto = FWorkbook->CryptoInfo();
  const TsWorkbookProtections protection = FWorkbook->Protection();
  if (crypto.PasswordHash.empty() && !protection.Contains(bpLockStructure) &&
      !protection.Contains(bpLockWindows) && !protection.Contains(bpLockRevision))
    return;
  AOut.StartElement("workbookProtection");
  WriteCryptoAttributes(AOut, crypto, "workbookPassword", "workbookHashVal", "workbookAlgorithmName",
                        "workbookSaltValue", "workbookSpinCount");
  if (protection.Contains(bpLockStructure)) AOut.AttributeRaw("lockStructure", "1");
  if (protection.Contains(bpLockWindows)) AOut.AttributeRaw("lockWindows", "1");
  if (protection.Contains(bpLockRevision)) AOut.AttributeRaw("lockRevision", "1");
  AOut.EndElement();
}

// Returns early because the schema requires at least one mergeCell inside the element. The count
// and the loop use the same collection, so they agree.
void TsSpreadOOXMLWriter::WriteMergedCells(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsMergedCells& merged = AWorksheet->MergedCells();
  if (merged.Count() == 0) return;
  AOut.StartElement("mergeCells");
  AOut.AttributeInt("count", merged.Count());
  for (const TsCellRange* range : merged.GetEnumerator()) {
    AOut.StartElement("mergeCell");
    AOut.AttributeRaw("ref",
                      TsWriterText(GetCellRangeString(range->Row1, range->Col1, range->Row2, range->Col2)));
    AOut.EndElement();
  }
  AOut.EndElement();
}

// AFirstRelID is the number GetSheetRelIDs reserved for the first link. WriteWorksheetRels walks
// the same list with the same split and must skip the same links, or the ids here point at the
// wrong targets.
void TsSpreadOOXMLWriter::WriteHyperlinks(TXMLTextWriter& AOut, TsWorksheet* AWorksheet,
                                          int32_t AFirstRelID) {
  const TsHyperlinks& links = AWorksheet->Hyperlinks();
  if (links.Count() == 0) return;
  int32_t n = AFirstRelID;
  AOut.StartElement("hyperlinks");
  for (const TsHyperlink* link : links.GetEnumerator()) {
    std::string target, location;
    SplitHyperlink(link->Target, target, location);
    AOut.StartElement("hyperlink");
    AOut.AttributeRaw("ref", TsWriterText(GetCellString(link->Row, link->Col)));
    // Only a link with an outside target uses up an id. Starting at 3, an outside link, a link
    // within the workbook and another outside link get rId3, none and rId4.
    if (!target.empty()) AOut.AttributeRaw("r:id", TsWriterText("rId" + std::to_string(n++)));
    if (!location.empty()) AOut.Attribute("location", location);
    const std::string display = AWorksheet->ReadAsTextAt(link->Row, link->Col);
    // The cell's shown text is written only if it says more than the target itself.
    if (!display.empty() && display != link->Target) AOut.Attribute("display", display);
    if (!link->Tooltip.empty()) AOut.Attribute("tooltip", link->Tooltip);
    AOut.EndElement();
  }
  AOut.EndElement();
}

void TsSpreadOOXMLWriter::WritePrintOptions(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsPrintOptions options = AWorksheet->PageLayout().Options();
  const TsPrintOptions written{poPrintGridLines, poPrintHeaders, poHorCentered, poVertCentered};
  // The page layout keeps options for several elements in one set. The intersection drops those
  // that belong to pageSetup or headerFooter, which would otherwise cause an empty printOptions.
  if ((options * written).ToOrdinal() == 0) return;
  AOut.StartElement("printOptions");
  if (options.Contains(poPrintGridLines)) AOut.AttributeRaw("gridLines", "1");
  if (options.Contains(poPrintHeaders)) AOut.AttributeRaw("headings", "1");
  if (options.Contains(poHorCentered)) AOut.AttributeRaw("horizontalCentered", "1");
  if (options.Contains(poVertCentered)) AOut.AttributeRaw("verticalCentered", "1");
  AOut.EndElement();
}

// The model holds millimetres and the file inches: 25.4 becomes 1 and 19.05 becomes 0.75. All six
// attributes are required by the schema, so zero margins are written too.
void TsSpreadOOXMLWriter::WritePageMargins(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  const auto inches = [&](double AMillimetres) {
    return FloatToStr(AMillimetres / 25.4, FPointSeparatorSettings);
  };
  AOut.StartElement("pageMargins");
  AOut.AttributeRaw("left", TsWriterText(inches(layout.LeftMargin())));
  AOut.AttributeRaw("right", TsWriterText(inches(layout.RightMargin())));
  AOut.AttributeRaw("top", TsWriterText(inches(layout.TopMargin())));
  AOut.AttributeRaw("bottom", TsWriterText(inches(layout.BottomMargin())));
  AOut.AttributeRaw("header", TsWriterText(inches(layout.HeaderMargin())));
  AOut.AttributeRaw("footer", TsWriterText(inches(layout.FooterMargin())));
  AOut.EndElement();
}

void TsSpreadOOXMLWriter::WritePageSetup(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  const TsPrintOptions options = layout.Options();
  AOut.StartElement("pageSetup");
  // Only sizes with an Excel paper code can be named. For others the attribute is left out and the
  // page size is not stored here.
  if (const int32_t code = FindPaperSizeCode(layout.PageWidth(), layout.PageHeight()); code > 0)
    AOut.AttributeInt("paperSize", code);
  // Fitting to pages and scaling exclude each other, so just one of the two is written. The fit
  // also depends on the fitToPage flag from WriteSheetPr.
  if (options.Contains(poFitPages)) {
    AOut.AttributeInt("fitToWidth", layout.FitWidthToPages());
    AOut.AttributeInt("fitToHeight", layout.FitHeightToPages());
  } else {
    AOut.AttributeInt("scale", layout.ScalingFactor());
  }
  AOut.AttributeRaw("orientation", layout.Orientation() == spoPortrait ? "portrait" : "landscape");
  // The start number below is written in either case, but Excel applies it only when this
  // attribute is set.
  if (options.Contains(poUseStartPageNumber)) AOut.AttributeRaw("useFirstPageNumber", "1");
  AOut.AttributeInt("firstPageNumber", layout.StartPageNumber());
  // Without the attribute the pages run down first and then over.
  if (options.Contains(poPrintPagesByRows)) AOut.AttributeRaw("pageOrder", "overThenDown");
  if (options.Contains(poMonochrome)) AOut.AttributeRaw("blackAndWhite", "1");
  if (options.Contains(poDraftQuality)) AOut.AttributeRaw("draft", "1");
  AOut.EndElement();
}

// The text indexes are 0 for the first page, 1 for odd and 2 for even pages. The schema wants odd,
// even, first, which is why index 0 comes last. Without the odd/even option the odd texts serve
// all pages.
void TsSpreadOOXMLWriter::WriteHeaderFooter(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  if (!layout.HasHeader() && !layout.HasFooter()) return;
  const TsPrintOptions options = layout.Options();
  AOut.StartElement("headerFooter");
  if (options.Contains(poDifferentFirst)) AOut.AttributeRaw("differentFirst", "1");
  if (options.Contains(poDifferentOddEven)) AOut.AttributeRaw("differentOddEven", "1");
  // The start tag has to be closed by hand, because the child elements below are written as raw
  // text and not through StartElement.
  AOut.CloseStartTag();
  // AAlways decides about empty texts: with true an empty element is written, with false none.
  const auto element = [&](const char* AName, const std::string& AText, bool AAlways) {
    if (AText.empty() && !AAlways) return;
    AOut << "<" << AName << ">";
    AOut.AppendXMLText(AText);
    AOut << "</" << AName << ">";
  };
  element("oddHeader", layout.GetHeaders(1), false);
  element("oddFooter", layout.GetFooters(1), false);
  if (options.Contains(poDifferentOddEven)) {
    element("evenHeader", layout.GetHeaders(2), true);
    element("evenFooter", layout.GetFooters(2), true);
  }
  if (options.Contains(poDifferentFirst)) {
    element("firstHeader", layout.GetHeaders(0), false);
    element("firstFooter", layout.GetFooters(0), false);
  }
  AOut.EndElement();
}

namespace {

// rowBreaks or colBreaks: every break is manual and spans the other dimension to AMax.
void WriteBreaks(TXMLTextWriter& AOut, std::string_view AName, const std::vector<uint32_t>& AIndexes,
                 std::string_view AMax) {
  if (AIndexes.empty()) return;
  AOut.StartElement(AName);
  AOut.AttributeInt("count", static_cast<int64_t>(AIndexes.size()));
  AOut.AttributeInt("manualBreakCount", static_cast<int64_t>(AIndexes.size()));
  for (const uint32_t index : AIndexes) {
    AOut.StartElement("brk");
    // The id is the zero-based index of the row or column that follows the break. Index 9 puts the
    // break above row 10.
    AOut.AttributeInt("id", index);
    AOut.AttributeRaw("max", TsWriterText(AMax));
    AOut.AttributeRaw("man", "1");
    AOut.EndElement();
  }
  AOut.EndElement();
}

}  // namespace

void TsSpreadOOXMLWriter::WriteRowBreaks(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  std::vector<uint32_t> rows;
  for (const TRow* row : AWorksheet->Rows())
    if (row->Options.Contains(croPageBreak)) rows.push_back(row->Row);
  // The last column index of an xlsx sheet, 16384 columns counted from 0, so the break runs across
  // the whole width.
  WriteBreaks(AOut, "rowBreaks", rows, "16383");
}

void TsSpreadOOXMLWriter::WriteColBreaks(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  std::vector<uint32_t> cols;
  for (const TCol* col : AWorksheet->Cols())
    if (col->Options.Contains(croPageBreak)) cols.push_back(col->Col);
  // The last row index, 1048576 rows counted from 0.
  WriteBreaks(AOut, "colBreaks", cols, "1048575");
}

}  // namespace celvane
