/*
 * Writes a workbook as one HTML document with a style class for each cell format and a table for
 * each sheet chosen. WriteToStream adds a clipboard header if asked and calls WriteDocument, which
 * writes the styles and then the body. WriteWorksheet first fills FLayout, FAnchors and
 * FColumnRuns; WriteRow adds the height and merged ranges of its row, and the methods for cells
 * and empty stretches read all of these, so the order of the calls matters. The values are written
 * inside the td elements by methods such as WriteNumber and WriteLabel.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <utility>

#include "formats/package/dozXMLCommon.h"
#include "formats/text/dozHTML.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozLeftOut.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "model/worksheet_hyperlinktext.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Stays at -1 until RegisterHTMLFormat has run.
TsSpreadFormatID GHTMLFormatID = -1;

// Stands in for the sheet's grid lines; PositionAttrs leaves it out for cells that have borders of
// their own.
constexpr std::string_view kGridLines = "border:1px solid lightgrey;";

// A text from the model as HTML text, line ends as "<br />".
std::string HTMLText(std::string_view AText) {
  std::string text(AText);
  // The text is escaped before the line ends become tags; in the other order the brackets of those
  // tags would be escaped too.
  ValidXMLText(text, true, false);
  return LineEndingToBR(text);
}

// A font name inside a quoted CSS string of a style attribute: the
// characters that would end the string, the attribute or the element go.
std::string CSSFontName(std::string_view AName) {
  std::string result;
  // The cast keeps the bytes of non-ASCII characters: as a signed char they would be negative,
  // fall below 32 and be lost from the name.
  for (const char c : AName)
    if (c != '\'' && c != '"' && c != '<' && c != '>' && c != '\\' && c != '&' &&
        static_cast<unsigned char>(c) >= 32)
      result += c;
  return result;
}

// The scheme of a link target ("https", "mailto"); empty when it has none.
// One letter before ":" is a drive, not a scheme.
std::string UriScheme(std::string_view ATarget) {
  const size_t colon = ATarget.find(':');
  // A position of 0 or 1 is either no name at all or a drive letter, so "C:\data" has no scheme
  // while "mailto:a" gives "mailto".
  if (colon == std::string_view::npos || colon < 2) return {};
  for (size_t i = 0; i < colon; ++i) {
    const char c = ATarget[i];
    // A scheme starts with a letter and goes on with letters, digits, plus, minus or point. A
    // slash before the colon therefore means a path and not a scheme.
    const bool ok =
        std::isalpha(static_cast<unsigned char>(c)) ||
        (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
  }
  return LowerCase(ATarget.substr(0, colon));
}

// The value is placed between the quotes as it is, so callers must escape it beforehand where it
// comes from the model.
std::string Attr(std::string_view AName, std::string_view AValue) {
  return Format(" %s=\"%s\"", AName, AValue);
}

}  // namespace

TsHTMLWriter::TsHTMLWriter(TsWorkbook* AWorkbook) : TsCustomSpreadWriter(AWorkbook) {
  // CSS numbers need a point, whatever decimal separator the workbook uses.
  FPointSettings = DefaultFormatSettings();
  FPointSettings.DecimalSeparator = '.';
  FLimitations.MaxRowCount = 2147483647;
  FLimitations.MaxColCount = 2147483647;
}

TsHTMLWriter::~TsHTMLWriter() = default;

// Writes the document, for the clipboard with a header of positions in front. Such positions are
// known just after the document is written, so the header is written twice.
void TsHTMLWriter::WriteToStream(TStream& AStream, TsStreamParams AParams) {
  LogLeftOut(*FWorkbook, {lokPictures, lokCharts});
  FWindowsClipboardMode = AParams.Contains(spWindowsClipboardHTML);
  if (!FWindowsClipboardMode) {
    WriteDocument(AStream);
    FlushOutput(AStream);
    return;
  }
  const auto header = [&] {
    // Ten digits for each number keep the length of the header the same for zeros and for the real
    // values, so the second one covers the first exactly. It is 105 characters long, which puts
    // StartHTML at 120 after the 15 characters of the doctype.
    return Format(
        "Version:0.9\r\nStartHTML:%.10d\r\nEndHTML:%.10d\r\nStartFragment:%.10d\r\nEndFragment:%.10d\r\n",
        FStartHTML, FEndHTML, FStartFragment, FEndFragment);
  };
  FStartHTML = FEndHTML = FStartFragment = FEndFragment = 0;
  Put(AStream, header());
  WriteDocument(AStream);
  const int64_t end = WrittenPosition(AStream);
  // The header goes over the placeholder at position 0, so in this mode the output has to begin at
  // the start of the stream.
  AStream.SetPosition(0);
  Put(AStream, header());
  FlushOutput(AStream);
  // The stream is left behind the document, as after a plain write, and not behind the header.
  AStream.SetPosition(end);
}

void TsHTMLWriter::WriteToStrings(TStringList& AStrings, TsStreamParams AParams) {
  TMemoryStream stream;
  WriteToStream(stream, AParams);
  stream.SetPosition(0);
  AStrings.LoadFromStream(stream);
}

// Writes the parts in order and notes where the html element starts and ends. WriteToStream puts
// these positions into the clipboard header.
void TsHTMLWriter::WriteDocument(TStream& AStream) {
  FWorkbook->UpdateCaches();
  Put(AStream, "<!DOCTYPE html>");
  FStartHTML = WrittenPosition(AStream);
  Put(AStream, "<html><head><meta charset=\"utf-8\">");
  WriteStyles(AStream);
  Put(AStream, "</head>");
  WriteBody(AStream);
  Put(AStream, "</html>");
  FEndHTML = WrittenPosition(AStream);
}

void TsHTMLWriter::WriteStyles(TStream& AStream) {
  std::string out = "<style>\r\n";
  for (int32_t i = 0; i < FWorkbook->GetNumCellFormats(); ++i) {
    const std::string style = CellFormatAsStyle(*FWorkbook->GetPointerToCellFormat(i));
    // The class number is the format index plus one, so format 0 is "style1". PositionAttrs and
    // WriteColumnHeadings build the names in the same way and must change together with this.
    if (!style.empty()) out += Format("  td.style%d {%s}\r\n", i + 1, style);
  }
  out += "th {background-color:#EFEFEF;text-align:center;}</style>\r\n";
  Put(AStream, out);
}

// Translates a format into CSS declarations. A property is written when its flag is set; the
// wrapping is written in either case, as one of two declarations.
std::string TsHTMLWriter::CellFormatAsStyle(const TsCellFormat& AFormat) const {
  const TsUsedFormattingFields used = AFormat.UsedFormattingFields;
  std::string result;
  if (used.Contains(uffBackground) && AFormat.Background.Style == fsSolidFill)
    result += "background-color:" + ColorToHTMLColorStr(AFormat.Background.FgColor) + ";";
  if (used.Contains(uffFont)) result += FontAsStyle(AFormat.FontIndex);
  if (used.Contains(uffHorAlign)) {
    switch (AFormat.HorAlignment) {
      case haLeft:
        result += "text-align:left;";
        break;
      case haCenter:
      // CSS has no counterpart for centring across cells or for distributed text, so the nearest
      // alignment is used.
      case haCenterAcross:
        result += "text-align:center;";
        break;
      case haRight:
        result += "text-align:right;";
        break;
      case haJustified:
      case haDistributed:
        result += "text-align:justify;";
        break;
      default:
        break;
    }
  }
  if (used.Contains(uffVertAlign)) {
    // Indexed by the vertical alignment, so the entries must keep the order of that type: default,
    // top, centre, bottom. The check below covers values outside the table.
    static constexpr std::string_view kVert[] = {"", "vertical-align:top;", "vertical-align:middle;",
                                                 "vertical-align:bottom;"};
    if (AFormat.VertAlignment < std::size(kVert)) result += kVert[AFormat.VertAlignment];
  }
  if (used.Contains(uffBorder)) result += BorderAsStyle(AFormat.Border, AFormat.BorderStyles);
  result += used.Contains(uffWordWrap) ? "word-wrap:break-word;" : "white-space:nowrap;";
  return result;
}

std::string TsHTMLWriter::FontAsStyle(int32_t AFontIndex) const {
  const TsFont* font = FWorkbook->GetFont(AFontIndex);
  // An unknown font index gives no declarations, and the text takes the font of the table.
  if (!font) return {};
  // The fixed settings make a size of 10.5 come out as "10.5pt" even when the workbook uses a
  // comma. The name is stripped of quotes, since it stands in single quotes within a quoted
  // attribute.
  std::string result = FormatWith(FPointSettings, "font-family:'%s';font-size:%.1fpt;color:%s;",
                                  CSSFontName(font->FontName), font->Size, ColorToHTMLColorStr(font->Color));
  if (font->Style.Contains(fssBold)) result += "font-weight:700;";
  if (font->Style.Contains(fssItalic)) result += "font-style:italic;";
  const bool underline = font->Style.Contains(fssUnderline);
  const bool strike = font->Style.Contains(fssStrikeOut);
  // Both lines must go into one declaration, since a second text-decoration would replace the
  // first.
  if (underline && strike)
    result += "text-decoration:underline,line-through;";
  else if (underline)
    result += "text-decoration:underline;";
  else if (strike)
    result += "text-decoration:line-through;";
  return result;
}

std::string TsHTMLWriter::BorderAsStyle(TsCellBorders ABorders, const TsCellBorderStyles& AStyles) const {
  // Indexed by line style. CSS knows fewer kinds of lines, so several dash patterns share one
  // entry.
  static constexpr std::string_view kLines[] = {
      "thin solid",  "medium solid",  "thin dashed",   "thin dotted", "thick solid",
      "double",      "1px solid",     "medium dashed", "thin dashed", "medium dashed",
      "thin dotted", "medium dashed", "medium dashed"};
  const auto side = [&](const TsCellBorderStyle& AStyle) {
    // A line style outside the table is drawn as the first entry, a thin solid line.
    const size_t line = AStyle.LineStyle < std::size(kLines) ? AStyle.LineStyle : 0;
    return std::string(kLines[line]) + " " + ColorToHTMLColorStr(AStyle.Color);
  };
  std::string result = "border-collape:collapse;";
  const TsCellBorders outer{cbNorth, cbWest, cbEast, cbSouth};
  // The short form needs all four outer sides switched on and every entry of AStyles equal to the
  // first in line and colour; otherwise each side that is on gets its own declaration.
  const bool all = (ABorders * outer) == outer &&
                   std::all_of(AStyles.begin(), AStyles.end(), [&](const TsCellBorderStyle& AStyle) {
                     return AStyle.LineStyle == AStyles[0].LineStyle && AStyle.Color == AStyles[0].Color;
                   });
  if (all) return result + "border:" + side(AStyles[0]) + ";";
  static constexpr struct {
    TsCellBorder Side;
    std::string_view Name;
  } kSides[] = {
      {cbNorth, "border-top"}, {cbWest, "border-left"}, {cbEast, "border-right"}, {cbSouth, "border-bottom"}};
  for (const auto& s : kSides)
    if (ABorders.Contains(s.Side)) result += std::string(s.Name) + ":" + side(AStyles[s.Side]) + ";";
  return result;
}

void TsHTMLWriter::WriteBody(TStream& AStream) {
  Put(AStream, "<body>");
  // A workbook without an active sheet gets its first one selected, so the branch for the active
  // sheet below has something to write.
  if (!FWorkbook->ActiveWorksheet() && FWorkbook->GetWorksheetCount() > 0)
    FWorkbook->SelectSheet(FWorkbook->GetWorksheetByIndex(0));
  // A negative index stands for the active sheet, 2147483647 for all sheets, and other values for
  // the sheet of that index. For the clipboard it is the active sheet whatever the index says, as
  // the header has room for one fragment.
  const int32_t index = HTMLParams().SheetIndex;
  if (FWindowsClipboardMode || index < 0) {
    if (TsWorksheet* sheet = FWorkbook->ActiveWorksheet()) WriteWorksheet(AStream, sheet);
  } else if (index == 2147483647) {
    for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i)
      WriteWorksheet(AStream, FWorkbook->GetWorksheetByIndex(i));
  } else if (TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(index)) {
    WriteWorksheet(AStream, sheet);
  }
  Put(AStream, "</body>");
}

std::string TsHTMLWriter::ColWidthAsAttr(TsWorksheet* AWorksheet, int64_t ACol) const {
  double width = AWorksheet->ReadDefaultColWidth(suPoints);
  // A negative column asks for the width of the row headings: the digits of the highest row number
  // plus two characters. If the last row has index 99, its number is 100 and the width is 5
  // characters.
  if (ACol < 0) {
    const uint32_t last = AWorksheet->GetLastOccupiedRowIndex();
    width = FWorkbook->ConvertUnits(static_cast<double>(std::to_string(uint64_t(last) + 1).size() + 2),
                                    suChars, suPoints);
  } else if (const TCol* col = AWorksheet->FindCol(static_cast<uint32_t>(ACol)); col && col->Width > 0) {
    width = FWorkbook->ConvertUnits(col->Width, FWorkbook->Units(), suPoints);
  }
  return Attr("width", FormatWith(FPointSettings, "%.1fpt", width));
}

std::string TsHTMLWriter::RowHeightAsAttr(TsWorksheet* AWorksheet, uint32_t ARow) const {
  double height = AWorksheet->ReadDefaultRowHeight(suPoints);
  // Just a height set by the user counts; rows of any other height type get the sheet's default.
  if (const TRow* row = AWorksheet->FindRow(ARow); row && row->RowHeightType == rhtCustom)
    height = std::fabs(FWorkbook->ConvertUnits(row->Height, FWorkbook->Units(), suPoints));
  return Attr("height", FormatWith(FPointSettings, "%.1fpt", height));
}

std::string TsHTMLWriter::MergedRangeAsAttrs(TsWorksheet* AWorksheet, PCell ACell) const {
  uint32_t r1, c1, r2, c2;
  // An unmerged cell gets no attributes, and a span of one row or column is not written. A range
  // from column 1 to 3 and row 1 to 2 gives colspan 3 and rowspan 2.
  if (!TsWorksheet::IsMerged(ACell) || !AWorksheet->FindMergedRange(ACell, r1, c1, r2, c2)) return {};
  std::string result;
  if (c2 > c1) result += Attr("colspan", std::to_string(uint64_t(c2) - c1 + 1));
  if (r2 > r1) result += Attr("rowspan", std::to_string(uint64_t(r2) - r1 + 1));
  return result;
}

// Finds the cells of this sheet that links inside the workbook point to, so that WriteLabel can
// give them an id. All sheets are searched, since a link on another sheet may lead here.
void TsHTMLWriter::CollectAnchors(TsWorksheet* AWorksheet) {
  FAnchors.clear();
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    for (const TsHyperlink* link : sheet->Hyperlinks().GetEnumerator()) {
      std::string target, bookmark;
      SplitHyperlink(link->Target, target, bookmark);
      // Links to something outside the workbook, and links without a bookmark, need no anchor.
      if (!target.empty() || bookmark.empty()) continue;
      std::string sheetName;
      uint32_t row, col;
      if (ParseSheetCellString(bookmark, sheetName, row, col) && !sheetName.empty()) {
        // emplace keeps the entry that is already there, so when several links lead to one cell
        // the first one found supplies the id.
        if (UTF8SameText(sheetName, AWorksheet->Name())) FAnchors.emplace(std::make_pair(row, col), bookmark);
      } else if (sheet == AWorksheet && ParseCellString(bookmark, row, col)) {
        FAnchors.emplace(std::make_pair(row, col), bookmark);
      }
    }
  }
}

// Adjacent columns that look the same (no record, or records of one format and width) form one
// run, so that an empty stretch of a row is one element whatever its width.
void TsHTMLWriter::CollectColumnRuns(TsWorksheet* AWorksheet) {
  FColumnRuns.clear();
  const double defaultWidth = AWorksheet->ReadDefaultColWidth(suPoints);
  const auto add = [&](uint32_t AFirst, uint32_t ALast, int32_t AFormat, double AWidth) {
    // A stretch that follows on directly with the same format and width extends the last run. A
    // column record with neither a format nor a width of its own thus joins the plain columns
    // beside it.
    if (!FColumnRuns.empty() && FColumnRuns.back().FormatIndex == AFormat &&
        FColumnRuns.back().Width == AWidth && uint64_t(FColumnRuns.back().Last) + 1 == AFirst)
      FColumnRuns.back().Last = ALast;
    else
      FColumnRuns.push_back({AFirst, ALast, AFormat, AWidth});
  };
  // The first column not yet covered. It is kept in 64 bits so that adding one to the highest
  // column number cannot wrap around.
  uint64_t next = FLayout.FirstCol;
  for (auto it = AWorksheet->Cols().From(FLayout.FirstCol); it != AWorksheet->Cols().end(); ++it) {
    const TCol* record = *it;
    if (record->Col > FLayout.LastCol) break;
    // Columns without a record become a run with format -1 and the default width. With columns 0
    // to 9 and a single record of special width at 3, the runs are 0 to 2, 3 to 3 and 4 to 9.
    if (record->Col > next) add(static_cast<uint32_t>(next), record->Col - 1, -1, defaultWidth);
    const double width = record->Width > 0
                             ? FWorkbook->ConvertUnits(record->Width, FWorkbook->Units(), suPoints)
                             : defaultWidth;
    add(record->Col, record->Col, record->FormatIndex > 0 ? record->FormatIndex : -1, width);
    next = uint64_t(record->Col) + 1;
  }
  // Together with this last stretch the runs cover the columns from FirstCol to LastCol without a
  // gap, which the search in WriteEmptyRun depends on.
  if (next <= FLayout.LastCol) add(static_cast<uint32_t>(next), FLayout.LastCol, -1, defaultWidth);
}

void TsHTMLWriter::WriteWorksheet(TStream& AStream, TsWorksheet* AWorksheet) {
  // The methods that write values read their text through FWorksheet, so it must be set before the
  // first row.
  FWorksheet = AWorksheet;
  FLayout.FirstRow = AWorksheet->GetFirstRowIndex();
  FLayout.FirstCol = AWorksheet->GetFirstColIndex();
  FLayout.LastRow = AWorksheet->GetLastOccupiedRowIndex();
  FLayout.LastCol = AWorksheet->GetLastOccupiedColIndex();
  FLayout.Empty =
      FLayout.FirstRow == NoRowCol || FLayout.FirstCol == NoRowCol || AWorksheet->GetCellCount() == 0;
  const auto record = FLayout.Empty ? AWorksheet->Cols().end() : AWorksheet->Cols().From(FLayout.FirstCol);
  // A column record within the used columns switches the table to a fixed layout with widths
  // written out; without one the browser sizes the columns.
  FLayout.Fixed = record != AWorksheet->Cols().end() && (*record)->Col <= FLayout.LastCol;
  const bool grid = AWorksheet->Options().Contains(soShowGridLines);
  FLayout.GridStyle = grid ? std::string(kGridLines) : std::string();
  FLayout.Headers = HTMLParams().ShowRowColHeaders;
  // Anchors and column runs must be ready before the rows, which look them up for each position.
  CollectAnchors(AWorksheet);
  if (!FLayout.Empty) CollectColumnRuns(AWorksheet);

  std::string out = "<div>\r\n<table";
  // The default font is set on the table as a whole, so cells without a font of their own need no
  // declaration.
  out += Attr("style", FontAsStyle(0) + "border-collapse:collapse; " + FLayout.GridStyle +
                           (FLayout.Fixed ? "table-layout:fixed; " : "table-layout:auto; width:100%; "));
  out += ">\r\n";
  Put(AStream, out);
  if (FWindowsClipboardMode) {
    Put(AStream, "<!--StartFragment-->");
    // The position is taken after the marker, so the fragment starts with the first row.
    FStartFragment = WrittenPosition(AStream);
  }
  if (FLayout.Headers && !FLayout.Empty) WriteColumnHeadings(AStream, AWorksheet);
  // The counter has 64 bits, so the loop also ends when LastRow is the highest number its type can
  // hold.
  for (uint64_t r = FLayout.FirstRow; !FLayout.Empty && r <= FLayout.LastRow; ++r)
    WriteRow(AStream, AWorksheet, static_cast<uint32_t>(r));
  if (FWindowsClipboardMode) {
    Put(AStream, "<!--EndFragment-->");
    FEndFragment = WrittenPosition(AStream);
  }
  Put(AStream, "</table>\r\n</div>");
}

void TsHTMLWriter::WriteColumnHeadings(TStream& AStream, TsWorksheet* AWorksheet) {
  const std::string grid = FLayout.GridStyle.empty() ? std::string() : Attr("style", FLayout.GridStyle);
  // The corner above the row headings; the column -1 asks ColWidthAsAttr for the width of the
  // heading column.
  std::string out = "<tr>\r\n  <th" + grid + ColWidthAsAttr(AWorksheet, -1) + "/>\r\n";
  for (uint64_t c = FLayout.FirstCol; c <= FLayout.LastCol; ++c) {
    const uint32_t col = static_cast<uint32_t>(c);
    out += "  <th" + grid;
    if (FLayout.Fixed) out += ColWidthAsAttr(AWorksheet, col);
    if (const TCol* record = AWorksheet->FindCol(col); record && record->FormatIndex > 0)
      out += Attr("class", "style" + std::to_string(record->FormatIndex + 1));
    out += ">" + GetColString(col) + "</th>\r\n";
  }
  Put(AStream, out + "</tr>\r\n");
}

// The cells of the row in order; the stretches between them are written by WriteEmptyRun.
void TsHTMLWriter::WriteRow(TStream& AStream, TsWorksheet* AWorksheet, uint32_t ARow) {
  // PositionAttrs reads this for the positions of the row when there are no headings. With
  // headings the height is written once, on the th element below.
  FRowHeightAttr = RowHeightAsAttr(AWorksheet, ARow);
  std::string out = "<tr>\r\n";
  if (FLayout.Headers)
    out += "  <th" + (FLayout.GridStyle.empty() ? std::string() : Attr("style", FLayout.GridStyle)) +
           FRowHeightAttr + ">" + std::to_string(uint64_t(ARow) + 1) + "</th>\r\n";
  Put(AStream, out);
  // The merged ranges that touch this row, sorted by their first column because WriteEmptyRun
  // passes through them from left to right.
  FRowMerged = AWorksheet->MergedCells().FindOverlapping({ARow, FLayout.FirstCol, ARow, FLayout.LastCol});
  std::sort(FRowMerged.begin(), FRowMerged.end(),
            [](PsCellRange A, PsCellRange B) { return A->Col1 < B->Col1; });
  const TRow* rowRecord = AWorksheet->FindRow(ARow);
  const int32_t rowFormat = rowRecord && rowRecord->FormatIndex > 0 ? rowRecord->FormatIndex : -1;
  uint64_t col = FLayout.FirstCol;
  AWorksheet->Cells().VisitRect(ARow, FLayout.FirstCol, ARow, FLayout.LastCol, [&](const TCell* ACell) {
    // The gap in front of the cell goes first. With FirstCol 0 and cells in columns 1 and 4, the
    // order is gap 0, cell 1, gap 2 to 3, cell 4.
    WriteEmptyRun(AStream, ARow, rowFormat, col, ACell->Col);
    // This is set before the test for merged positions, so that a covered cell is stepped over and
    // does not turn up again as part of a gap.
    col = uint64_t(ACell->Col) + 1;
    // Positions a merged range covers, other than its first cell, have no td at all.
    if (const TsCellRange* merged = AWorksheet->MergedCells().FindRangeWithCell(ARow, ACell->Col);
        merged && (merged->Row1 != ARow || merged->Col1 != ACell->Col))
      return true;
    // The walk hands out the sheet's own cells, which this writer may use as such.
    WriteCellElement(AStream, AWorksheet, const_cast<PCell>(ACell));
    return true;
  });
  // The columns behind the last cell; in a row without cells this is the whole row.
  WriteEmptyRun(AStream, ARow, rowFormat, col, uint64_t(FLayout.LastCol) + 1);
  Put(AStream, "</tr>\r\n");
}

// The positions [AFrom, ATo) of a row hold no cell: one element for each stretch of columns that
// look the same, none for the places a merged range covers.
void TsHTMLWriter::WriteEmptyRun(TStream& AStream, uint32_t ARow, int32_t ARowFormat, uint64_t AFrom,
                                 uint64_t ATo) {
  if (AFrom >= ATo) return;
  // Finds the run that holds AFrom, the first one whose last column is not in front of it. This
  // works because the runs are sorted and leave no gaps.
  auto run = std::lower_bound(FColumnRuns.begin(), FColumnRuns.end(), AFrom,
                              [](const TColumnRun& ARun, uint64_t ACol) { return ARun.Last < ACol; });
  auto merged = FRowMerged.begin();
  for (uint64_t c = AFrom; c < ATo && run != FColumnRuns.end();) {
    while (merged != FRowMerged.end() && (*merged)->Col2 < c) ++merged;
    // An element ends at the latest where the gap or the column run ends; a merged range further
    // on can shorten it again.
    uint64_t stop = std::min<uint64_t>(ATo, uint64_t(run->Last) + 1);
    if (merged != FRowMerged.end() && (*merged)->Col1 <= c) {
      const bool first = (*merged)->Row1 == ARow && (*merged)->Col1 == c;
      if (!first) {
        // A covered position jumps to the column behind the range, and the column run has to
        // follow before the loop goes on.
        c = std::min<uint64_t>(ATo, uint64_t((*merged)->Col2) + 1);
        while (run != FColumnRuns.end() && run->Last < c) ++run;
        continue;
      }
      // The first position of a range gets an element of its own; the next turn finds the rest of
      // the range covered and skips it.
      stop = c + 1;
    } else if (merged != FRowMerged.end()) {
      stop = std::min<uint64_t>(stop, (*merged)->Col1);
    }
    // A format of the row takes precedence over that of the column.
    const int32_t format = ARowFormat >= 0 ? ARowFormat : run->FormatIndex;
    // The element stands for several columns, so its width is their sum: three columns of 50
    // points give "150.0pt".
    const std::string width =
        FLayout.Fixed
            ? Attr("width", FormatWith(FPointSettings, "%.1fpt", run->Width * static_cast<double>(stop - c)))
            : std::string();
    std::string attrs = PositionAttrs(format, nullptr, width);
    if (stop - c > 1) attrs += Attr("colspan", std::to_string(stop - c));
    Put(AStream, "  <td" + attrs + " />\r\n");
    c = stop;
    if (c > run->Last) ++run;
  }
}

// The attributes every position of the row being written has: height (without headings), width,
// format class and style.
std::string TsHTMLWriter::PositionAttrs(int32_t AFormatIndex, PCell ACell, const std::string& AWidth) const {
  std::string attrs;
  if (!FLayout.Headers) attrs += FRowHeightAttr;
  attrs += AWidth;
  // Without a format there is no class to refer to, so grid lines are all that can be added.
  if (AFormatIndex < 0) return FLayout.GridStyle.empty() ? attrs : attrs + Attr("style", FLayout.GridStyle);
  std::string style;
  attrs += Attr("class", "style" + std::to_string(AFormatIndex + 1));
  const TsCellFormat* fmt = FWorkbook->GetPointerToCellFormat(AFormatIndex);
  const TsUsedFormattingFields used = fmt->UsedFormattingFields;
  // A style attribute outranks the class rule in CSS, so it must hold just what the format leaves
  // open. Grid lines added here would hide the format's own borders.
  if (!used.Contains(uffBorder) || fmt->Border.Empty()) style += FLayout.GridStyle;
  // With no alignment in the format, the content decides as in a spreadsheet: numbers and dates to
  // the right, truth values in the centre. Empty stretches pass no cell and count as empty.
  if (!used.Contains(uffHorAlign) || fmt->HorAlignment == haDefault) {
    const TCellContentType type = ACell ? ACell->ContentType : cctEmpty;
    if (type == cctNumber || type == cctDateTime)
      style += "text-align:right;";
    else if (type == cctBool)
      style += "text-align:center;";
  }
  // Spreadsheets put text at the bottom of a cell by default and HTML puts it in the middle, so
  // the bottom is stated here.
  if (!used.Contains(uffVertAlign) || fmt->VertAlignment == vaDefault) style += "vertical-align:bottom;";
  return style.empty() ? attrs : attrs + Attr("style", style);
}

void TsHTMLWriter::WriteCellElement(TStream& AStream, TsWorksheet* AWorksheet, PCell ACell) {
  std::string attrs = PositionAttrs(ACell->FormatIndex, ACell,
                                    FLayout.Fixed ? ColWidthAsAttr(AWorksheet, ACell->Col) : std::string());
  attrs += MergedRangeAsAttrs(AWorksheet, ACell);
  // A cell with an empty text is written like a blank one, as a single element that still carries
  // format and spans.
  const bool hasContent =
      ACell->ContentType != cctEmpty && !(ACell->ContentType == cctUTF8String && ACell->Text().empty());
  if (!hasContent) {
    Put(AStream, "  <td" + attrs + " />\r\n");
    return;
  }
  Put(AStream, "  <td" + attrs + ">");
  WriteCellToStream(AStream, ACell);
  Put(AStream, "</td>\r\n");
}

// FAnchors belongs to the sheet being written, so row and column are enough as a key. ABookmark is
// left alone when the answer is false.
bool TsHTMLWriter::IsHyperlinkTarget(PCell ACell, std::string& ABookmark) const {
  const auto it = FAnchors.find(std::make_pair(ACell->Row, ACell->Col));
  if (it == FAnchors.end()) return false;
  ABookmark = it->second;
  return true;
}

// ------------------------------------------------------------------ cell contents

void TsHTMLWriter::WriteBlank(TStream&, uint32_t, uint32_t, PCell) {}

// The same two texts are compared with the cell text by the HTML reader, so a truth value can be
// read back as long as the parameters stay the same.
void TsHTMLWriter::WriteBool(TStream& AStream, uint32_t, uint32_t, bool AValue, PCell) {
  Put(AStream, "<div>" + HTMLText(AValue ? HTMLParams().TrueText : HTMLParams().FalseText) + "</div>");
}

// The number itself is not used; the page shows the date as the sheet formats it.
void TsHTMLWriter::WriteDateTime(TStream& AStream, uint32_t, uint32_t, double, PCell ACell) {
  Put(AStream, "<div>" + HTMLText(FWorksheet->ReadAsText(ACell)) + "</div>");
}

void TsHTMLWriter::WriteError(TStream& AStream, uint32_t, uint32_t, TsErrorValue, PCell ACell) {
  Put(AStream, "<div>" + HTMLText(FWorksheet->ReadAsText(ACell)) + "</div>");
}

void TsHTMLWriter::WriteFormula(TStream& AStream, uint32_t, uint32_t, PCell ACell) {
  // The calculated result is written; a formula without one writes nothing.
  if (ACell->ContentType != cctFormula) WriteCellByContentType(AStream, ACell);
}

void TsHTMLWriter::WriteNumber(TStream& AStream, uint32_t, uint32_t, double, PCell ACell) {
  Put(AStream,
      "<div>" + HTMLText(FWorksheet->ReadAsTextWithSettings(ACell, FWorkbook->FormatSettings())) + "</div>");
}

// Writes a text cell with its link, its anchor and its font runs. The link is worked out first,
// since both the plain form and the form with runs wrap it around the text.
void TsHTMLWriter::WriteLabel(TStream& AStream, uint32_t, uint32_t, std::string_view AValue, PCell ACell) {
  if (AValue.empty()) return;
  std::string href;
  if (const PsHyperlink link =
          TsWorksheet::HasHyperlink(ACell) ? FWorksheet->FindHyperlink(ACell) : nullptr) {
    std::string target, bookmark;
    SplitHyperlink(link->Target, target, bookmark);
    // The scheme comes back in lower case, so the comparison below holds for any spelling.
    const std::string scheme = UriScheme(target);
    // A link that would run a script is no link here.
    if (scheme != "javascript" && scheme != "vbscript" && scheme != "data") {
      // An absolute file name (a drive letter, too) is no path relative to the page.
      if (std::string uri = HyperlinkTargetURI(target); uri != target)
        target = std::move(uri);
      else if (!target.empty() && target.find("file:") == std::string::npos && scheme.empty())
        target.insert(0, "../");
      FixHyperlinkPathDelims(target);
      // A link within the workbook has an empty target and becomes "#" and the bookmark. This
      // matches the id below, which is made from the same bookmark text.
      if (!bookmark.empty()) target += "#" + bookmark;
      href = UTF8TextToXMLText(target);
    }
  }
  std::string id;
  std::string bookmark;
  if (IsHyperlinkTarget(ACell, bookmark)) id = Attr("id", UTF8TextToXMLText(bookmark));
  const TsFont* cellFont = FWorksheet->ReadCellFont(ACell);
  // Wraps text in a sup or sub element when the font is raised or lowered. The font styles from
  // FontAsStyle do not cover the position, so it has to be done here.
  const auto position = [](const TsFont* AFont, std::string AText) {
    if (!AFont || AFont->Position == fpNormal) return AText;
    const char* tag = AFont->Position == fpSuperscript ? "sup" : "sub";
    return Format("<%0:s>%1:s</%0:s>", tag, AText);
  };
  const TsRichTextParams& runs = FWorksheet->Cells().RichTextParams(ACell);
  std::string out = "<div" + id + ">";
  if (runs.empty()) {
    std::string text = HTMLText(AValue);
    if (!href.empty()) text = "<a" + Attr("href", href) + ">" + text + "</a>";
    out += position(cellFont, text) + "</div>";
    Put(AStream, out);
    return;
  }
  if (!href.empty()) out += "<a" + Attr("href", href) + ">";
  const auto escaped = [](std::string_view AText) {
    std::string text(AText);
    ValidXMLText(text, true, false);
    return text;
  };
  // The part from character AFirst up to, but without, ANext. Runs count characters from 1, while
  // substr needs bytes, hence the conversion; an empty or reversed range gives an empty text.
  const auto chars = [&](int64_t AFirst, int64_t ANext) {
    const size_t b = UTF8CharToByteIndex(AValue, std::max<int64_t>(AFirst, 1));
    const size_t e = UTF8CharToByteIndex(AValue, std::max<int64_t>(ANext, 1));
    return e > b ? AValue.substr(b, e - b) : std::string_view();
  };
  // Characters in front of the first run have the font of the cell. In "Total sum" with one run at
  // 7, "Total " is written here and "sum" goes into a span.
  if (runs[0].FirstIndex > 1) out += position(cellFont, escaped(chars(1, runs[0].FirstIndex)));
  for (size_t i = 0; i < runs.size(); ++i) {
    // A run lasts until the next one starts, and the last one to the end of the text: for 9
    // characters the end is 10.
    const int64_t next = i + 1 < runs.size() ? runs[i + 1].FirstIndex : UTF8Length(AValue) + 1;
    const TsFont* font = FWorkbook->GetFont(runs[i].FontIndex);
    out += "<span" + Attr("style", FontAsStyle(runs[i].FontIndex)) + ">" +
           position(font, escaped(chars(runs[i].FirstIndex, next))) + "</span>";
  }
  out += href.empty() ? "</div>" : "</a></div>";
  Put(AStream, out);
}

// ------------------------------------------------------------------ registration

TsHTMLParams& HTMLParams() {
  // Created at the first call and shared by the reader, the writer and the registration, so a
  // change applies to all of them from then on.
  static TsHTMLParams params;
  return params;
}

TsSpreadFormatID RegisterHTMLFormat() {
  // The settings are marked as unset first, so that the reader's constructor can fill from the
  // workbook whatever the user has not set.
  InitUnsetFormatSettings(HTMLParams().FormatSettings);
  GHTMLFormatID =
      RegisterSpreadFormat(sfHTML, SpreadReaderClass<TsHTMLReader>(), SpreadWriterClass<TsHTMLWriter>(),
                           "HTML", "HTML", {".html", ".htm", ".xhtml"});
  return GHTMLFormatID;
}

TsSpreadFormatID HTMLFormatID() {
  return GHTMLFormatID;
}

}  // namespace celvane
