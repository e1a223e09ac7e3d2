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

TsSpreadFormatID GHTMLFormatID = -1;

constexpr std::string_view kGridLines = "border:1px solid lightgrey;";

// A text from the model as HTML text, line ends as "<br />".
std::string HTMLText(std::string_view AText) {
  std::string text(AText);
  ValidXMLText(text, true, false);
  return LineEndingToBR(text);
}

// A font name inside a quoted CSS string of a style attribute: the
// characters that would end the string, the attribute or the element go.
std::string CSSFontName(std::string_view AName) {
  std::string result;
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
  if (colon == std::string_view::npos || colon < 2) return {};
  for (size_t i = 0; i < colon; ++i) {
    const char c = ATarget[i];
    const bool ok =
        std::isalpha(static_cast<unsigned char>(c)) ||
        (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
  }
  return LowerCase(ATarget.substr(0, colon));
}

std::string Attr(std::string_view AName, std::string_view AValue) {
  return Format(" %s=\"%s\"", AName, AValue);
}

}  // namespace

TsHTMLWriter::TsHTMLWriter(TsWorkbook* AWorkbook) : TsCustomSpreadWriter(AWorkbook) {
  FPointSettings = DefaultFormatSettings();
  FPointSettings.DecimalSeparator = '.';
  FLimitations.MaxRowCount = 2147483647;
  FLimitations.MaxColCount = 2147483647;
}

TsHTMLWriter::~TsHTMLWriter() = default;

void TsHTMLWriter::WriteToStream(TStream& AStream, TsStreamParams AParams) {
  LogLeftOut(*FWorkbook, {lokPictures, lokCharts});
  FWindowsClipboardMode = AParams.Contains(spWindowsClipboardHTML);
  if (!FWindowsClipboardMode) {
    WriteDocument(AStream);
    return;
  }
  const auto header = [&] {
    return Format(
        "Version:0.9\r\nStartHTML:%.10d\r\nEndHTML:%.10d\r\nStartFragment:%.10d\r\nEndFragment:%.10d\r\n",
        FStartHTML, FEndHTML, FStartFragment, FEndFragment);
  };
  FStartHTML = FEndHTML = FStartFragment = FEndFragment = 0;
  Put(AStream, header());
  WriteDocument(AStream);
  const int64_t end = AStream.Position();
  AStream.SetPosition(0);
  Put(AStream, header());
  AStream.SetPosition(end);
}

void TsHTMLWriter::WriteToStrings(TStringList& AStrings, TsStreamParams AParams) {
  TMemoryStream stream;
  WriteToStream(stream, AParams);
  stream.SetPosition(0);
  AStrings.LoadFromStream(stream);
}

void TsHTMLWriter::WriteDocument(TStream& AStream) {
  FWorkbook->UpdateCaches();
  Put(AStream, "<!DOCTYPE html>");
  FStartHTML = AStream.Position();
  Put(AStream, "<html><head><meta charset=\"utf-8\">");
  WriteStyles(AStream);
  Put(AStream, "</head>");
  WriteBody(AStream);
  Put(AStream, "</html>");
  FEndHTML = AStream.Position();
}

void TsHTMLWriter::WriteStyles(TStream& AStream) {
  std::string out = "<style>\r\n";
  for (int32_t i = 0; i < FWorkbook->GetNumCellFormats(); ++i) {
    const std::string style = CellFormatAsStyle(*FWorkbook->GetPointerToCellFormat(i));
    if (!style.empty()) out += Format("  td.style%d {%s}\r\n", i + 1, style);
  }
  out += "th {background-color:#EFEFEF;text-align:center;}</style>\r\n";
  Put(AStream, out);
}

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
  if (!font) return {};
  std::string result = FormatWith(FPointSettings, "font-family:'%s';font-size:%.1fpt;color:%s;",
                                  CSSFontName(font->FontName), font->Size, ColorToHTMLColorStr(font->Color));
  if (font->Style.Contains(fssBold)) result += "font-weight:700;";
  if (font->Style.Contains(fssItalic)) result += "font-style:italic;";
  const bool underline = font->Style.Contains(fssUnderline);
  const bool strike = font->Style.Contains(fssStrikeOut);
  if (underline && strike)
    result += "text-decoration:underline,line-through;";
  else if (underline)
    result += "text-decoration:underline;";
  else if (strike)
    result += "text-decoration:line-through;";
  return result;
}

std::string TsHTMLWriter::BorderAsStyle(TsCellBorders ABorders, const TsCellBorderStyles& AStyles) const {
  static constexpr std::string_view kLines[] = {
      "thin solid",  "medium solid",  "thin dashed",   "thin dotted", "thick solid",
      "double",      "1px solid",     "medium dashed", "thin dashed", "medium dashed",
      "thin dotted", "medium dashed", "medium dashed"};
  const auto side = [&](const TsCellBorderStyle& AStyle) {
    const size_t line = AStyle.LineStyle < std::size(kLines) ? AStyle.LineStyle : 0;
    return std::string(kLines[line]) + " " + ColorToHTMLColorStr(AStyle.Color);
  };
  std::string result = "border-collape:collapse;";
  const TsCellBorders outer{cbNorth, cbWest, cbEast, cbSouth};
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
  if (!FWorkbook->ActiveWorksheet() && FWorkbook->GetWorksheetCount() > 0)
    FWorkbook->SelectSheet(FWorkbook->GetWorksheetByIndex(0));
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
  if (const TRow* row = AWorksheet->FindRow(ARow); row && row->RowHeightType == rhtCustom)
    height = std::fabs(FWorkbook->ConvertUnits(row->Height, FWorkbook->Units(), suPoints));
  return Attr("height", FormatWith(FPointSettings, "%.1fpt", height));
}

std::string TsHTMLWriter::MergedRangeAsAttrs(TsWorksheet* AWorksheet, PCell ACell) const {
  uint32_t r1, c1, r2, c2;
  if (!TsWorksheet::IsMerged(ACell) || !AWorksheet->FindMergedRange(ACell, r1, c1, r2, c2)) return {};
  std::string result;
  if (c2 > c1) result += Attr("colspan", std::to_string(uint64_t(c2) - c1 + 1));
  if (r2 > r1) result += Attr("rowspan", std::to_string(uint64_t(r2) - r1 + 1));
  return result;
}

void TsHTMLWriter::WriteWorksheet(TStream& AStream, TsWorksheet* AWorksheet) {
  FWorksheet = AWorksheet;
  const uint32_t firstRow = AWorksheet->GetFirstRowIndex();
  const uint32_t firstCol = AWorksheet->GetFirstColIndex();
  const uint32_t lastRow = AWorksheet->GetLastOccupiedRowIndex();
  const uint32_t lastCol = AWorksheet->GetLastOccupiedColIndex();
  const bool empty = firstRow == NoRowCol || firstCol == NoRowCol || AWorksheet->GetCellCount() == 0;
  bool fixed = false;
  for (uint64_t c = firstCol; !empty && c <= lastCol && !fixed; ++c)
    fixed = AWorksheet->FindCol(static_cast<uint32_t>(c)) != nullptr;
  const bool grid = AWorksheet->Options().Contains(soShowGridLines);
  const std::string gridStyle = grid ? std::string(kGridLines) : std::string();
  const bool headers = HTMLParams().ShowRowColHeaders;

  // The cells that the links of the workbook point at get an anchor.
  FAnchors.clear();
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    for (const TsHyperlink* link : sheet->Hyperlinks().GetEnumerator()) {
      std::string target, bookmark;
      SplitHyperlink(link->Target, target, bookmark);
      if (!target.empty() || bookmark.empty()) continue;
      std::string sheetName;
      uint32_t row, col;
      if (ParseSheetCellString(bookmark, sheetName, row, col) && !sheetName.empty()) {
        if (UTF8SameText(sheetName, AWorksheet->Name())) FAnchors.emplace(std::make_pair(row, col), bookmark);
      } else if (sheet == AWorksheet && ParseCellString(bookmark, row, col)) {
        FAnchors.emplace(std::make_pair(row, col), bookmark);
      }
    }
  }

  std::string out = "<div>\r\n<table";
  out += Attr("style", FontAsStyle(0) + "border-collapse:collapse; " + gridStyle +
                           (fixed ? "table-layout:fixed; " : "table-layout:auto; width:100%; "));
  out += ">\r\n";
  Put(AStream, out);
  if (FWindowsClipboardMode) {
    Put(AStream, "<!--StartFragment-->");
    FStartFragment = AStream.Position();
  }
  if (headers && !empty) {
    out = "<tr>\r\n  <th" + (grid ? Attr("style", gridStyle) : std::string()) +
          ColWidthAsAttr(AWorksheet, -1) + "/>\r\n";
    for (uint64_t c = firstCol; c <= lastCol; ++c) {
      const uint32_t col = static_cast<uint32_t>(c);
      out += "  <th" + (grid ? Attr("style", gridStyle) : std::string());
      if (fixed) out += ColWidthAsAttr(AWorksheet, col);
      if (const TCol* record = AWorksheet->FindCol(col); record && record->FormatIndex > 0)
        out += Attr("class", "style" + std::to_string(record->FormatIndex + 1));
      out += ">" + GetColString(col) + "</th>\r\n";
    }
    Put(AStream, out + "</tr>\r\n");
  }
  for (uint64_t r = firstRow; !empty && r <= lastRow; ++r) {
    const uint32_t row = static_cast<uint32_t>(r);
    out = "<tr>\r\n";
    if (headers)
      out += "  <th" + (grid ? Attr("style", gridStyle) : std::string()) + RowHeightAsAttr(AWorksheet, row) +
             ">" + std::to_string(r + 1) + "</th>\r\n";
    Put(AStream, out);
    for (uint64_t c = firstCol; c <= lastCol; ++c) {
      const uint32_t col = static_cast<uint32_t>(c);
      const PCell cell = AWorksheet->FindCell(row, col);
      // Positions a merged range covers, other than its first cell, have no td at all.
      if (const TsCellRange* merged = AWorksheet->MergedCells().FindRangeWithCell(row, col);
          merged && (merged->Row1 != row || merged->Col1 != col))
        continue;
      const TsCellFormat* fmt = nullptr;
      int32_t formatIndex = -1;
      if (cell) {
        formatIndex = cell->FormatIndex;
      } else if (const TRow* rec = AWorksheet->FindRow(row); rec && rec->FormatIndex > 0) {
        formatIndex = rec->FormatIndex;
      } else if (const TCol* rec = AWorksheet->FindCol(col); rec && rec->FormatIndex > 0) {
        formatIndex = rec->FormatIndex;
      }
      std::string attrs;
      if (!headers) {
        attrs += RowHeightAsAttr(AWorksheet, row);
        if (fixed) attrs += ColWidthAsAttr(AWorksheet, col);
      }
      std::string style;
      if (formatIndex >= 0) {
        attrs += Attr("class", "style" + std::to_string(formatIndex + 1));
        fmt = FWorkbook->GetPointerToCellFormat(formatIndex);
        const TsUsedFormattingFields used = fmt->UsedFormattingFields;
        if (!used.Contains(uffBorder) || fmt->Border.Empty()) style += gridStyle;
        if (!used.Contains(uffHorAlign) || fmt->HorAlignment == haDefault) {
          const TCellContentType type = cell ? cell->ContentType : cctEmpty;
          if (type == cctNumber || type == cctDateTime)
            style += "text-align:right;";
          else if (type == cctBool)
            style += "text-align:center;";
        }
        if (!used.Contains(uffVertAlign) || fmt->VertAlignment == vaDefault)
          style += "vertical-align:bottom;";
      } else {
        style += gridStyle;
      }
      if (!style.empty()) attrs += Attr("style", style);
      if (cell) attrs += MergedRangeAsAttrs(AWorksheet, cell);
      const bool hasContent = cell && cell->ContentType != cctEmpty &&
                              !(cell->ContentType == cctUTF8String && cell->UTF8StringValue.empty());
      if (hasContent) {
        Put(AStream, "  <td" + attrs + ">");
        WriteCellToStream(AStream, cell);
        Put(AStream, "</td>\r\n");
      } else {
        Put(AStream, "  <td" + attrs + " />\r\n");
      }
    }
    Put(AStream, "</tr>\r\n");
  }
  if (FWindowsClipboardMode) {
    Put(AStream, "<!--EndFragment-->");
    FEndFragment = AStream.Position();
  }
  Put(AStream, "</table>\r\n</div>");
}

bool TsHTMLWriter::IsHyperlinkTarget(PCell ACell, std::string& ABookmark) const {
  const auto it = FAnchors.find(std::make_pair(ACell->Row, ACell->Col));
  if (it == FAnchors.end()) return false;
  ABookmark = it->second;
  return true;
}

// ------------------------------------------------------------------ cell contents

void TsHTMLWriter::WriteBlank(TStream&, uint32_t, uint32_t, PCell) {}

void TsHTMLWriter::WriteBool(TStream& AStream, uint32_t, uint32_t, bool AValue, PCell) {
  Put(AStream, "<div>" + HTMLText(AValue ? HTMLParams().TrueText : HTMLParams().FalseText) + "</div>");
}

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

void TsHTMLWriter::WriteLabel(TStream& AStream, uint32_t, uint32_t, std::string_view AValue, PCell ACell) {
  if (AValue.empty()) return;
  std::string href;
  if (const PsHyperlink link =
          TsWorksheet::HasHyperlink(ACell) ? FWorksheet->FindHyperlink(ACell) : nullptr) {
    std::string target, bookmark;
    SplitHyperlink(link->Target, target, bookmark);
    const std::string scheme = UriScheme(target);
    // A link that would run a script is no link here.
    if (scheme != "javascript" && scheme != "vbscript" && scheme != "data") {
      // An absolute file name (a drive letter, too) is no path relative to the page.
      if (std::string uri = HyperlinkTargetURI(target); uri != target)
        target = std::move(uri);
      else if (!target.empty() && target.find("file:") == std::string::npos && scheme.empty())
        target.insert(0, "../");
      FixHyperlinkPathDelims(target);
      if (!bookmark.empty()) target += "#" + bookmark;
      href = UTF8TextToXMLText(target);
    }
  }
  std::string id;
  std::string bookmark;
  if (IsHyperlinkTarget(ACell, bookmark)) id = Attr("id", UTF8TextToXMLText(bookmark));
  const TsFont* cellFont = FWorksheet->ReadCellFont(ACell);
  const auto position = [](const TsFont* AFont, std::string AText) {
    if (!AFont || AFont->Position == fpNormal) return AText;
    const char* tag = AFont->Position == fpSuperscript ? "sup" : "sub";
    return Format("<%0:s>%1:s</%0:s>", tag, AText);
  };
  const TsRichTextParams& runs = ACell->RichTextParams();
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
  const auto chars = [&](int64_t AFirst, int64_t ANext) {
    const size_t b = UTF8CharToByteIndex(AValue, std::max<int64_t>(AFirst, 1));
    const size_t e = UTF8CharToByteIndex(AValue, std::max<int64_t>(ANext, 1));
    return e > b ? AValue.substr(b, e - b) : std::string_view();
  };
  if (runs[0].FirstIndex > 1) out += position(cellFont, escaped(chars(1, runs[0].FirstIndex)));
  for (size_t i = 0; i < runs.size(); ++i) {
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
  static TsHTMLParams params;
  return params;
}

TsSpreadFormatID RegisterHTMLFormat() {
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
