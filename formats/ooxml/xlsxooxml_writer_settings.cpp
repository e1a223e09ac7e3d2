#include "formats/biff/xlscommon.h"
#include "formats/ooxml/xlsxooxml_writer.h"
#include "model/dozAddress.h"
#include "model/dozCrypto.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// The attributes of a protection hash: the plain Excel hash, else the hash
// with its algorithm, salt and spin count.
std::string CryptoAttributes(const TsCryptoInfo& AInfo, const char* APassword, const char* AHash,
                             const char* AAlgorithm, const char* ASalt, const char* ASpinCount) {
  std::string text;
  if (AInfo.PasswordHash.empty()) return text;
  const auto attr = [&](const char* AName, const std::string& AValue) {
    text += std::string(" ") + AName + "=\"" + UTF8TextToXMLText(AValue) + "\"";
  };
  if (AInfo.Algorithm == caExcel) {
    attr(APassword, AInfo.PasswordHash);
    return text;
  }
  attr(AHash, AInfo.PasswordHash);
  if (AInfo.Algorithm != caNone) attr(AAlgorithm, HashAlgorithmToStr(AInfo.Algorithm, 0));
  if (!AInfo.SaltValue.empty()) attr(ASalt, AInfo.SaltValue);
  if (AInfo.SpinCount != 0) attr(ASpinCount, std::to_string(AInfo.SpinCount));
  return text;
}

}  // namespace

void TsSpreadOOXMLWriter::WriteSheetPr(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  std::string children;
  if (AWorksheet->TabColor() != scNotDefined)
    children += "<tabColor rgb=\"" + ColorToExcelStr(AWorksheet->TabColor()) + "\" />";
  const TsPageLayout& layout = AWorksheet->PageLayout();
  if (layout.FitWidthToPages() > 0 || layout.FitHeightToPages() > 0)
    children += "<pageSetUpPr fitToPage=\"1\" />";
  if (!children.empty()) AOut << "<sheetPr>" << children << "</sheetPr>";
}

void TsSpreadOOXMLWriter::WriteDimension(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  uint32_t r1, r2, c1, c2;
  GetSheetDimensions(AWorksheet, r1, r2, c1, c2);
  AOut << "<dimension ref=\"";
  if (r1 == r2 && c1 == c2)
    AOut << GetCellString(r1, c1);
  else
    AOut << GetCellRangeString(r1, c1, r2, c2);
  AOut << "\" />";
}

void TsSpreadOOXMLWriter::WriteSheetViews(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsSheetOptions options = AWorksheet->Options();
  std::string attrs;
  if (options.Contains(soPanesProtection) && FWorkbook->IsProtected()) attrs += " windowProtection=\"1\"";
  if (!options.Contains(soShowGridLines)) attrs += " showGridLines=\"0\"";
  if (!options.Contains(soShowHeaders)) attrs += " showRowColHeaders=\"0\"";
  if (FWorkbook->ActiveWorksheet() == AWorksheet) attrs += " tabSelected=\"1\"";
  if (FWorkbook->Options().Contains(boWriteZoomFactor) && std::abs(AWorksheet->ZoomFactor() - 1) > 0.001)
    attrs += " zoomScale=\"" +
             FloatToStrF(AWorksheet->ZoomFactor() * 100, ffFixed, 15, 0, FPointSeparatorSettings) + "\"";
  if (AWorksheet->BiDiMode() == bdLTR) attrs += " rightToLeft=\"0\"";
  if (AWorksheet->BiDiMode() == bdRTL) attrs += " rightToLeft=\"1\"";

  std::string active;
  if (AWorksheet->ActiveCellRow() != NoRowCol && AWorksheet->ActiveCellCol() != NoRowCol)
    active = GetCellString(AWorksheet->ActiveCellRow(), AWorksheet->ActiveCellCol());
  const auto selection = [](const std::string& APane, const std::string& ACell) {
    return "<selection" + (APane.empty() ? std::string() : " pane=\"" + APane + "\"") + " activeCell=\"" +
           ACell + "\" sqref=\"" + ACell + "\" />";
  };
  const uint32_t left = static_cast<uint32_t>(std::max(0, AWorksheet->FrozenCols()));
  const uint32_t top = static_cast<uint32_t>(std::max(0, AWorksheet->FrozenRows()));
  AOut << "<sheetViews><sheetView workbookViewId=\"0\"" << attrs << ">";
  if (options.Contains(soHasFrozenPanes) && (left > 0 || top > 0)) {
    std::string pane = "<pane";
    if (left > 0) pane += " xSplit=\"" + std::to_string(left) + "\"";
    if (top > 0) pane += " ySplit=\"" + std::to_string(top) + "\"";
    if (left > 0 && top > 0) {
      if (active.empty()) active = GetCellString(top, left);
      AOut << pane << " topLeftCell=\"" << GetCellString(top, left)
           << "\" activePane=\"bottomRight\" state=\"frozen\" />"
           << selection("topRight", GetCellString(0, left)) << selection("bottomLeft", GetCellString(top, 0))
           << selection("bottomRight", active);
    } else if (left > 0) {
      if (active.empty()) active = GetCellString(0, left);
      AOut << pane << " topLeftCell=\"" << GetCellString(0, left)
           << "\" activePane=\"topRight\" state=\"frozen\" />" << selection("topRight", active);
    } else {
      if (active.empty()) active = GetCellString(top, 0);
      AOut << pane << " topLeftCell=\"" << GetCellString(top, 0)
           << "\" activePane=\"bottomLeft\" state=\"frozen\" />" << selection("bottomLeft", active);
    }
  } else {
    if (active.empty()) active = "A1";
    AOut << selection("", active);
  }
  AOut << "</sheetView></sheetViews>";
}

void TsSpreadOOXMLWriter::WriteSheetFormatPr(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  AOut << "<sheetFormatPr baseColWidth=\"10\" defaultColWidth=\""
       << FloatToStrF(AWorksheet->ReadDefaultColWidth(suChars), ffFixed, 15, 2, FPointSeparatorSettings)
       << "\" defaultRowHeight=\""
       << FloatToStrF(AWorksheet->ReadDefaultRowHeight(suPoints), ffFixed, 15, 2, FPointSeparatorSettings)
       << "\" customHeight=\"true\" />";
}

void TsSpreadOOXMLWriter::WriteCols(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  // An empty cols element is refused by other programs: a sheet without columns has none.
  if (AWorksheet->GetCellCount() == 0 && AWorksheet->Cols().Count() == 0) return;
  const uint32_t last = AWorksheet->GetLastColIndex();
  if (last == NoRowCol) return;
  // Up to 16384 columns without a record of their own share one width text.
  const std::string defaultWidth =
      FloatToStrF(AWorksheet->ReadDefaultColWidth(suChars), ffFixed, 15, 2, FPointSeparatorSettings);
  AOut << "<cols>";
  for (uint32_t c = 0; c <= last; ++c) {
    AOut << "<col min=\"";
    AOut.AppendInt(int64_t{c} + 1);
    AOut << "\" max=\"";
    AOut.AppendInt(int64_t{c} + 1);
    AOut << "\" width=\"";
    const TCol* col = AWorksheet->FindCol(c);
    if (!col) {
      AOut << defaultWidth << "\"  />";
      continue;
    }
    std::string custom, style, hidden;
    if (col->ColWidthType == cwtCustom) {
      AOut << FloatToStrF(FWorkbook->ConvertUnits(col->Width, FWorkbook->Units(), suChars), ffFixed, 15, 2,
                          FPointSeparatorSettings);
      custom = "customWidth=\"1\" ";
    } else {
      AOut << defaultWidth;
    }
    if (col->FormatIndex > 0) style = "style=\"" + std::to_string(col->FormatIndex) + "\" ";
    if (col->Options.Contains(croHidden)) hidden = " hidden=\"1\"";
    AOut << "\" " << custom << style << hidden << " />";
  }
  AOut << "</cols>";
}

void TsSpreadOOXMLWriter::WriteSheetProtection(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  if (!AWorksheet->Options().Contains(soProtected)) return;
  const TsWorksheetProtections protection = AWorksheet->Protection();
  std::string text = " sheet=\"1\" scenarios=\"1\"";
  text += CryptoAttributes(AWorksheet->CryptoInfo(), "password", "hashValue", "algorithmName", "saltValue",
                           "spinCount");
  if (protection.Contains(spObjects)) text += " objects=\"1\"";
  if (protection.Contains(spSelectLockedCells)) text += " selectLockedCells=\"1\"";
  if (protection.Contains(spSelectUnlockedCells)) text += " selectUnlockedCells=\"1\"";
  const std::pair<const char*, TsWorksheetProtection> allows[] = {{"deleteColumns", spDeleteColumns},
                                                                  {"deleteRows", spDeleteRows},
                                                                  {"formatCells", spFormatCells},
                                                                  {"formatColumns", spFormatColumns},
                                                                  {"formatRows", spFormatRows},
                                                                  {"insertColumns", spInsertColumns},
                                                                  {"insertHyperlinks", spInsertHyperlinks},
                                                                  {"insertRows", spInsertRows},
                                                                  {"sort", spSort}};
  for (const auto& [name, member] : allows)
    if (!protection.Contains(member)) text += std::string(" ") + name + "=\"0\"";
  AOut << "<sheetProtection" << text << " />";
}

void TsSpreadOOXMLWriter::WriteWorkbookProtection(TXMLTextWriter& AOut) {
  std::string text = CryptoAttributes(FWorkbook->CryptoInfo(), "workbookPassword", "workbookHashVal",
                                      "workbookAlgorithmName", "workbookSaltValue", "workbookSpinCount");
  const TsWorkbookProtections protection = FWorkbook->Protection();
  if (protection.Contains(bpLockStructure)) text += " lockStructure=\"1\"";
  if (protection.Contains(bpLockWindows)) text += " lockWindows=\"1\"";
  if (protection.Contains(bpLockRevision)) text += " lockRevision=\"1\"";
  if (!text.empty()) AOut << "<workbookProtection" << text << " />";
}

void TsSpreadOOXMLWriter::WriteMergedCells(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsMergedCells& merged = AWorksheet->MergedCells();
  if (merged.Count() == 0) return;
  AOut << "<mergeCells count=\"";
  AOut.AppendInt(merged.Count());
  AOut << "\">";
  for (const TsCellRange* range : merged.GetEnumerator())
    AOut << "<mergeCell ref=\"" << GetCellRangeString(range->Row1, range->Col1, range->Row2, range->Col2)
         << "\" />";
  AOut << "</mergeCells>";
}

void TsSpreadOOXMLWriter::WriteHyperlinks(TXMLTextWriter& AOut, TsWorksheet* AWorksheet,
                                          int32_t AFirstRelID) {
  const TsHyperlinks& links = AWorksheet->Hyperlinks();
  if (links.Count() == 0) return;
  int32_t n = AFirstRelID;
  AOut << "<hyperlinks>";
  for (const TsHyperlink* link : links.GetEnumerator()) {
    std::string target, location;
    SplitHyperlink(link->Target, target, location);
    std::string text = "ref=\"" + GetCellString(link->Row, link->Col) + "\"";
    if (!target.empty()) text += " r:id=\"rId" + std::to_string(n++) + "\"";
    if (!location.empty()) text += " location=\"" + UTF8TextToXMLText(location) + "\"";
    const std::string display = AWorksheet->ReadAsTextAt(link->Row, link->Col);
    if (!display.empty() && display != link->Target)
      text += " display=\"" + UTF8TextToXMLText(display) + "\"";
    if (!link->Tooltip.empty()) {
      std::string tooltip = link->Tooltip;
      ValidXMLText(tooltip, true);
      text += " tooltip=\"" + tooltip + "\"";
    }
    AOut << "<hyperlink " << text << " />";
  }
  AOut << "</hyperlinks>";
}

void TsSpreadOOXMLWriter::WritePrintOptions(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsPrintOptions options = AWorksheet->PageLayout().Options();
  std::string attrs;
  if (options.Contains(poPrintGridLines)) attrs += " gridLines=\"1\"";
  if (options.Contains(poPrintHeaders)) attrs += " headings=\"1\"";
  if (options.Contains(poHorCentered)) attrs += " horizontalCentered=\"1\"";
  if (options.Contains(poVertCentered)) attrs += " verticalCentered=\"1\"";
  if (!attrs.empty()) AOut << "<printOptions" << attrs << " />";
}

void TsSpreadOOXMLWriter::WritePageMargins(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  const auto inches = [&](double AMillimetres) {
    return FloatToStr(AMillimetres / 25.4, FPointSeparatorSettings);
  };
  AOut << "<pageMargins left=\"" << inches(layout.LeftMargin()) << "\" right=\""
       << inches(layout.RightMargin()) << "\" top=\"" << inches(layout.TopMargin()) << "\" bottom=\""
       << inches(layout.BottomMargin()) << "\" header=\"" << inches(layout.HeaderMargin()) << "\" footer=\""
       << inches(layout.FooterMargin()) << "\" />";
}

void TsSpreadOOXMLWriter::WritePageSetup(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  const TsPrintOptions options = layout.Options();
  std::string attrs;
  if (const int32_t code = FindPaperSizeCode(layout.PageWidth(), layout.PageHeight()); code > 0)
    attrs += " paperSize=\"" + std::to_string(code) + "\"";
  if (options.Contains(poFitPages))
    attrs += " fitToWidth=\"" + std::to_string(layout.FitWidthToPages()) + "\" fitToHeight=\"" +
             std::to_string(layout.FitHeightToPages()) + "\"";
  else
    attrs += " scale=\"" + std::to_string(layout.ScalingFactor()) + "\"";
  attrs += layout.Orientation() == spoPortrait ? " orientation=\"portrait\"" : " orientation=\"landscape\"";
  if (options.Contains(poUseStartPageNumber)) attrs += " useFirstPageNumber=\"1\"";
  attrs += " firstPageNumber=\"" + std::to_string(layout.StartPageNumber()) + "\"";
  if (options.Contains(poPrintPagesByRows)) attrs += " pageOrder=\"overThenDown\"";
  if (options.Contains(poMonochrome)) attrs += " blackAndWhite=\"1\"";
  if (options.Contains(poDraftQuality)) attrs += " draft=\"1\"";
  AOut << "<pageSetup" << attrs << " />";
}

void TsSpreadOOXMLWriter::WriteHeaderFooter(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  if (!layout.HasHeader() && !layout.HasFooter()) return;
  const TsPrintOptions options = layout.Options();
  AOut << "<headerFooter" << (options.Contains(poDifferentFirst) ? " differentFirst=\"1\"" : "")
       << (options.Contains(poDifferentOddEven) ? " differentOddEven=\"1\"" : "") << ">";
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
  AOut << "</headerFooter>";
}

void TsSpreadOOXMLWriter::WriteRowBreaks(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  std::vector<uint32_t> rows;
  for (const TRow* row : AWorksheet->Rows())
    if (row->Options.Contains(croPageBreak)) rows.push_back(row->Row);
  if (rows.empty()) return;
  AOut << "<rowBreaks count=\"" << std::to_string(rows.size()) << "\" manualBreakCount=\""
       << std::to_string(rows.size()) << "\">";
  for (const uint32_t row : rows)
    AOut << "<brk id=\"" << std::to_string(row) << "\" max=\"16383\" man=\"1\" />";
  AOut << "</rowBreaks>";
}

void TsSpreadOOXMLWriter::WriteColBreaks(TXMLTextWriter& AOut, TsWorksheet* AWorksheet) {
  std::vector<uint32_t> cols;
  for (const TCol* col : AWorksheet->Cols())
    if (col->Options.Contains(croPageBreak)) cols.push_back(col->Col);
  if (cols.empty()) return;
  AOut << "<colBreaks count=\"" << std::to_string(cols.size()) << "\" manualBreakCount=\""
       << std::to_string(cols.size()) << "\">";
  for (const uint32_t col : cols)
    AOut << "<brk id=\"" << std::to_string(col) << "\" max=\"1048575\" man=\"1\" />";
  AOut << "</colBreaks>";
}

}  // namespace celvane
