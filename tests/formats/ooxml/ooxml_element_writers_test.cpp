/*
 * Checks the XML of single worksheet elements against exact text, without building a package. Each
 * table row pairs a function that sets up a sheet with the writer method to call and the element
 * expected from it. The test takes the rows one by one, gives each a new workbook, and runs the
 * setup before the writer. Since whole strings are compared, the order of attributes and the
 * spacing count as well as the values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formats/ooxml/xlsxooxml_writer.h"
#include "model/dozPageLayout.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// The writers of a worksheet part's elements, one call each.
class TElementWriter : public TsSpreadOOXMLWriter {
 public:
  using TsSpreadOOXMLWriter::TsSpreadOOXMLWriter;
  using TsSpreadOOXMLWriter::WriteColBreaks;
  using TsSpreadOOXMLWriter::WriteMergedCells;
  using TsSpreadOOXMLWriter::WritePageMargins;
  using TsSpreadOOXMLWriter::WritePageSetup;
  using TsSpreadOOXMLWriter::WritePrintOptions;
  using TsSpreadOOXMLWriter::WriteRowBreaks;
  using TsSpreadOOXMLWriter::WriteSheetViews;
};

using TSheetElementWriter = void (TsSpreadOOXMLWriter::*)(TXMLTextWriter&, TsWorksheet*);

// Write points to a member of the base writer. A method made public by a using declaration keeps
// the type of its base class, so the address of TElementWriter::WriteSheetViews fits here without
// a cast. Name appears only in the failure message.
struct TElementCase {
  const char* Name;
  std::function<void(TsWorksheet&)> Make;
  TSheetElementWriter Write;
  const char* Expected;
};

// What a reader takes from each element: the names and values of the
// attributes and the order of the children the schema fixes.
const TElementCase kSheetElementCases[] = {
    // The selections come in the order of the panes, the active pane's last
    // with the sheet's active cell, and name the pane they belong to.
    {"panes frozen at B3",
     [](TsWorksheet& ASheet) {
       // Adding to the current options keeps the defaults; assigning the set alone would switch
       // the grid and the headers off and change the expected text.
       ASheet.SetOptions(ASheet.Options() + TsSheetOptions{soHasFrozenPanes});
       ASheet.SetFrozenCols(1);
       // One frozen column and two frozen rows make row 2, column 1 the first scrolling cell,
       // counted from zero: B3. The upper right pane therefore starts at B1 and the lower left one
       // at A3.
       ASheet.SetFrozenRows(2);
     },
     &TElementWriter::WriteSheetViews,
     "<sheetViews><sheetView workbookViewId=\"0\" tabSelected=\"1\"><pane xSplit=\"1\" ySplit=\"2\" "
     "topLeftCell=\"B3\" activePane=\"bottomRight\" state=\"frozen\" /><selection pane=\"topRight\" "
     "activeCell=\"B1\" sqref=\"B1\" /><selection pane=\"bottomLeft\" activeCell=\"A3\" sqref=\"A3\" "
     "/><selection pane=\"bottomRight\" activeCell=\"A1\" sqref=\"A1\" /></sheetView></sheetViews>"},
    {"no grid, no headers, right to left, the active cell",
     [](TsWorksheet& ASheet) {
       ASheet.SetOptions(ASheet.Options() - TsSheetOptions{soShowGridLines, soShowHeaders});
       ASheet.SetBiDiMode(bdRTL);
       // Row and column count from zero, so (4, 2) is C5.
       ASheet.SelectCell(4, 2);
     },
     &TElementWriter::WriteSheetViews,
     "<sheetViews><sheetView workbookViewId=\"0\" showGridLines=\"0\" showRowColHeaders=\"0\" "
     "tabSelected=\"1\" rightToLeft=\"1\"><selection activeCell=\"C5\" sqref=\"C5\" "
     "/></sheetView></sheetViews>"},
    // Margins are inches in the file, millimetres in the model.
    {"page margins in inches",
     [](TsWorksheet& ASheet) {
       // The reference is to the sheet's own layout, so the setters below change what the writer
       // reads.
       TsPageLayout& layout = ASheet.PageLayout();
       layout.SetLeftMargin(25.4);
       layout.SetRightMargin(12.7);
       layout.SetTopMargin(50.8);
       layout.SetBottomMargin(2.54);
       layout.SetHeaderMargin(0);
       // An inch is 25.4 mm: 6.35 / 25.4 is 0.25, as 12.7 gives 0.5 and 2.54 gives 0.1. The header
       // margin of 0 is still written out.
       layout.SetFooterMargin(6.35);
     },
     &TElementWriter::WritePageMargins,
     "<pageMargins left=\"1\" right=\"0.5\" top=\"2\" bottom=\"0.1\" header=\"0\" footer=\"0.25\" />"},
    // Fitting to pages leaves the scale out: a reader takes a scale as the choice of scaling.
    {"fit to pages, landscape, own first page number",
     [](TsWorksheet& ASheet) {
       TsPageLayout& layout = ASheet.PageLayout();
       layout.SetFitWidthToPages(1);
       layout.SetFitHeightToPages(3);
       layout.SetOrientation(spoLandscape);
       // A start page set here brings useFirstPageNumber along. The next row sets none and gets
       // firstPageNumber 1 without that attribute.
       layout.SetStartPageNumber(7);
       layout.SetOptions(layout.Options() + TsPrintOptions{poPrintPagesByRows, poMonochrome});
     },
     &TElementWriter::WritePageSetup,
     "<pageSetup paperSize=\"9\" fitToWidth=\"1\" fitToHeight=\"3\" orientation=\"landscape\" "
     "useFirstPageNumber=\"1\" firstPageNumber=\"7\" pageOrder=\"overThenDown\" blackAndWhite=\"1\" />"},
    {"scaled portrait letter",
     [](TsWorksheet& ASheet) {
       TsPageLayout& layout = ASheet.PageLayout();
       layout.SetPageWidth(215.9);
       // 215.9 by 279.4 mm is 8.5 by 11 inches, the letter format, and the writer has to find
       // paper size 1 from these measures. The row above leaves the size alone and gets 9, which
       // is A4.
       layout.SetPageHeight(279.4);
       layout.SetScalingFactor(85);
     },
     &TElementWriter::WritePageSetup,
     "<pageSetup paperSize=\"1\" scale=\"85\" orientation=\"portrait\" firstPageNumber=\"1\" />"},
    {"print options",
     [](TsWorksheet& ASheet) {
       TsPageLayout& layout = ASheet.PageLayout();
       // Only the two options added here show up as attributes; the defaults kept by the addition
       // write nothing.
       layout.SetOptions(layout.Options() + TsPrintOptions{poPrintGridLines, poHorCentered});
     },
     &TElementWriter::WritePrintOptions, "<printOptions gridLines=\"1\" horizontalCentered=\"1\" />"},
    // A row break spans the columns (16384 of them), a column break the rows.
    {"row breaks",
     [](TsWorksheet& ASheet) {
       ASheet.AddPageBreakToRow(9);
       // Break indexes go into the file unchanged, 19 as id 19. The max beside them is the last
       // column counted from zero, 16384 - 1.
       ASheet.AddPageBreakToRow(19);
     },
     &TElementWriter::WriteRowBreaks,
     "<rowBreaks count=\"2\" manualBreakCount=\"2\"><brk id=\"9\" max=\"16383\" man=\"1\" /><brk id=\"19\" "
     "max=\"16383\" man=\"1\" /></rowBreaks>"},
    {"column breaks", [](TsWorksheet& ASheet) { ASheet.AddPageBreakToCol(3); },
     &TElementWriter::WriteColBreaks,
     "<colBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"3\" max=\"1048575\" man=\"1\" /></colBreaks>"},
    {"merged cells",
     [](TsWorksheet& ASheet) {
       ASheet.MergeCells(0, 0, 1, 2);
       // The arguments are first row, first column, last row and last column, all from zero and
       // inclusive: 4, 1, 9, 1 becomes B5:B10.
       ASheet.MergeCells(4, 1, 9, 1);
     },
     &TElementWriter::WriteMergedCells,
     "<mergeCells count=\"2\"><mergeCell ref=\"A1:C2\" /><mergeCell ref=\"B5:B10\" /></mergeCells>"},
};

TEST(OoxmlElementWriters, WriteEachSheetElementFromItsModel) {
  for (const TElementCase& C : kSheetElementCases) {
    // A new workbook for each row keeps the options, breaks and merges of one case out of the
    // next.
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("S");
    C.Make(*sheet);
    TElementWriter writer(&book);
    TMemoryStream stream;
    TXMLTextWriter out(stream);
    (writer.*C.Write)(out, sheet);
    // The text writer may still hold output back, so it is flushed before the stream is compared.
    out.Flush();
    EXPECT_EQ(stream.DataString(), C.Expected) << C.Name;
  }
}

}  // namespace
}  // namespace celvane
