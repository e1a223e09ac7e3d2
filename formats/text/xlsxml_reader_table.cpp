/*
 * Streams the content of a Worksheet element into a sheet, writing columns, rows and cells while
 * the scanner moves on. The table is read token by token; smaller parts, and cells holding more
 * than a plain value, are cut out of FText and parsed as small DOM trees. The readers share the
 * scanner, and each one that takes over an element must leave the scanner at that element's end.
 * Styles have to be read beforehand, because cells refer to them by id. Conditional formats, and
 * outside virtual mode formulas, are only queued; WritePendingFormulas later writes the formulas.
 */
#include <algorithm>
#include <cmath>

#include "formats/text/textstrings.h"
#include "formats/text/xlsxml.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/html/dozHTMLUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// A raw attribute value as text: the view itself when nothing needs decoding.
std::string_view Decoded(std::string_view ARaw, std::string& ABuffer) {
  // The result points either into ARaw or into ABuffer, so it is valid only as long as both stay
  // unchanged. Values needed at the same time must have separate buffers.
  if (!NeedsXMLDecoding(ARaw, true)) return ARaw;
  ABuffer.clear();
  AppendXMLDecoded(ARaw, true, ABuffer);
  return ABuffer;
}

// The 1-based position an ss:Index gives, as a 0-based index.
uint32_t IndexValue(std::string_view AText, std::string_view AWhat) {
  const int64_t n = StrToInt64(AText);
  // An index below 1 ends the reading with an exception, as the position of all that follows would
  // be unknown.
  if (n < 1) throw ERoDadovediradReader(Format(rsXMLInvalidIndex, std::string(AWhat), std::string(AText)));
  // Limited before the cast so that a huge number can't wrap round to a small position: 4294967297
  // would otherwise become 0 and land in the first row. The callers compare the result with the
  // sheet's limits.
  return static_cast<uint32_t>(std::min<int64_t>(n - 1, UINT32_MAX - 1));
}

bool ReadNumberText(std::string_view AText, double& AValue, const TFormatSettings& ASettings) {
  // Plain decimals take the short way; text that it refuses gets a second try with the general
  // conversion. AValue counts only if the result is true.
  return TryPlainDecimalToFloat(AText, AValue, '.') || TryStrToFloat(AText, AValue, ASettings);
}

// The formatting tags the rich-text analysis understands; other elements give
// their text alone, so that the runs count the characters of the cell's text.
bool IsRichTextTag(std::string_view AName) {
  static constexpr std::string_view kTags[] = {"b", "strong", "i",   "em",  "u",   "ins",
                                               "s", "del",    "sub", "sup", "font"};
  // Compared in lower case, so that B and b are the same tag.
  const std::string name = LowerCase(AName);
  return std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags);
}

// Texts go into the markup escaped, so that the analysis decodes them back to
// the characters the runs count.
void AppendEscapedText(std::string& ADest, std::string_view AText) {
  // Going byte by byte does no harm to UTF-8, since these three characters are ASCII and don't
  // occur inside a longer sequence.
  for (const char c : AText) {
    if (c == '&')
      ADest += "&amp;";
    else if (c == '<')
      ADest += "&lt;";
    else if (c == '>')
      ADest += "&gt;";
    else
      ADest += c;
  }
}

// The markup of the rich text inside an ss:Data element: its formatting
// elements with their attributes, the texts between them escaped, so that the
// analysis gives back the element's text content. An element appears with its
// end tag only when it holds text. A walk without recursion.
std::string SerializeNodesAsHTML(TDOMNode AData) {
  // An element that has been entered but not closed. Open is its finished start tag, empty for an
  // element that gives only its text; Inner collects the markup of its content until the element
  // ends.
  struct TFrame {
    TDOMNode Node;
    std::string Open;
    std::string Inner;
  };
  std::string result;
  std::vector<TFrame> stack;
  // Points to where text goes at the moment: the Inner of the topmost frame, or the result when no
  // element is open.
  std::string* out = &result;
  TDOMNode node = AData.first_child();
  while (true) {
    if (node) {
      const pugi::xml_node_type type = node.type();
      if (type == pugi::node_pcdata || type == pugi::node_cdata) {
        AppendEscapedText(*out, node.value());
        node = node.next_sibling();
      } else if (type == pugi::node_element) {
        TFrame frame{node, {}, {}};
        if (IsRichTextTag(node.name())) {
          frame.Open = std::string("<") + node.name();
          // The analysis takes FONT only with a blank after the name.
          if (SameText(node.name(), "font") && !node.first_attribute()) frame.Open += ' ';
          // The analysis reads attribute values as written, up to the next double quote.
          for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            if (std::string_view(a.value()).find('"') != std::string_view::npos) continue;
            frame.Open += Format(" %s=\"%s\"", a.name(), a.value());
          }
          frame.Open += '>';
        }
        // The push can move all frames to new memory, so out and node are taken from the stack
        // again afterwards, not from the local frame.
        stack.push_back(std::move(frame));
        out = &stack.back().Inner;
        node = stack.back().Node.first_child();
      } else {
        // Comments and other node kinds add nothing to the cell's text.
        node = node.next_sibling();
      }
      continue;
    }
    if (stack.empty()) break;
    TFrame frame = std::move(stack.back());
    stack.pop_back();
    out = stack.empty() ? &result : &stack.back().Inner;
    if (frame.Open.empty()) {
      *out += frame.Inner;
    } else if (!frame.Inner.empty()) {
      *out += frame.Open;
      *out += frame.Inner;
      *out += "</";
      *out += frame.Node.name();
      *out += '>';
    }
    // The walk goes on behind the closed element; its children have been dealt with.
    node = frame.Node.next_sibling();
  }
  return result;
}

}  // namespace

// Leads from a style id to the index of the format in the workbook, in two steps: the id gives the
// position in FCellFormatList, and FStyleFormats gives the workbook index for that position.
// Returns -1 for an unknown id, which callers take as "set no format".
int32_t TsSpreadExcelXMLReader::StyleFormatIndex(std::string_view AStyleID) {
  // Cells of a row or column mostly share one style.
  if (FLastStyleFormat >= 0 && AStyleID == FLastStyleID) return FLastStyleFormat;
  const auto it = FStyleIndex.find(std::string(AStyleID));
  if (it == FStyleIndex.end()) return -1;
  int32_t& index = FStyleFormats[static_cast<size_t>(it->second)];
  // The format is added when the first cell, row or column asks for it, so styles that nothing
  // here refers to don't reach the workbook through this method.
  if (index < 0) index = FWorkbook->AddCellFormat(*FCellFormatList->GetItem(it->second));
  FLastStyleID = AStyleID;
  FLastStyleFormat = index;
  return index;
}

// Reports content outside the sheet's limits once and stays silent while FCutOffNoted is set, so a
// large overhang doesn't flood the error list. The arguments are 0-based and the message is
// 1-based; widening before the addition keeps the sum from wrapping.
void TsSpreadExcelXMLReader::NoteCutOff(uint32_t ARow, uint32_t ACol) {
  if (FCutOffNoted) return;
  FCutOffNoted = true;
  FWorkbook->AddErrorMsgFmt(rsXMLCellsBeyondSheet, FWorksheet ? FWorksheet->Name() : std::string(),
                            kExcelXMLMaxRowCount, kExcelXMLMaxColCount, static_cast<uint64_t>(ARow) + 1,
                            static_cast<uint64_t>(ACol) + 1);
}

void TsSpreadExcelXMLReader::ReadWorksheet(TsXMLScanner& AScanner, TsWorksheet* AWorksheet) {
  if (AScanner.GetAttr("ss:Protected") == "1") AWorksheet->SetOptions(AWorksheet->Options() + soProtected);
  if (AScanner.IsEmptyElement()) return;
  // The element's own end tag comes back at this same depth, which tells it from the end tags of
  // nested elements. The other loops in the sheet, table, row and cell readers end in the same
  // way.
  const size_t depth = AScanner.Depth();
  std::unique_ptr<TXMLDocument> doc;
  // Skips the element to learn where it ends, parses just that stretch of FText and hands its root
  // to the given method. The start must be noted before the skip, because the scanner's token
  // changes. The tree is freed before the next part is read.
  const auto readPart = [&](void (TsSpreadExcelXMLReader::*AReader)(TDOMNode, TsWorksheet*)) {
    const size_t start = AScanner.TokenStart();
    AScanner.SkipElement();
    ReadXMLFragment(doc, FText.substr(start, AScanner.TokenEnd() - start));
    (this->*AReader)(doc->first_child(), AWorksheet);
    doc.reset();
  };
  while (AScanner.Next() != xtEndTag || AScanner.Depth() != depth) {
    if (AScanner.Token() != xtStartTag) continue;
    const std::string_view name = AScanner.Name();
    if (IsExcelXMLElement(name, "Table")) {
      ReadTable(AScanner, AWorksheet);
    } else if (IsExcelXMLElement(name, "WorksheetOptions")) {
      readPart(&TsSpreadExcelXMLReader::ReadWorksheetOptions);
    } else if (IsExcelXMLElement(name, "Names")) {
      readPart(&TsSpreadExcelXMLReader::ReadNames);
    } else if (IsExcelXMLElement(name, "PageBreaks")) {
      readPart(&TsSpreadExcelXMLReader::ReadPageBreaks);
    } else if (IsExcelXMLElement(name, "ConditionalFormatting")) {
      const size_t start = AScanner.TokenStart();
      AScanner.SkipElement();
      // Only the place of the element is stored, as offsets into FText, so that text must stay
      // unchanged until the queue has been worked off.
      FPendingCF.push_back({AWorksheet, start, AScanner.TokenEnd()});
    } else {
      AScanner.SkipElement();
    }
  }
}

void TsSpreadExcelXMLReader::ReadTable(TsXMLScanner& AScanner, TsWorksheet* AWorksheet) {
  // The default width belongs to the table, where Excel and our writer put it;
  // a column may carry one as well.
  double width;
  if (AScanner.FindAttr("ss:DefaultColumnWidth", FValue) &&
      TryStrToFloat(FValue, width, FPointSeparatorSettings))
    AWorksheet->WriteDefaultColWidth(static_cast<float>(width), suPoints);
  if (AScanner.IsEmptyElement()) return;
  // Stays in force until the method returns, so that a single scope spans all cells of the table.
  const TsFormulaLockScope lock(FWorkbook);
  const size_t depth = AScanner.Depth();
  // Both counters go by reference to the readers, which set them from ss:Index and move them on.
  // An element without an index therefore follows the one before it.
  uint32_t col = 0;
  uint32_t row = 0;
  while (AScanner.NextSkippingBlanks() != xtEndTag || AScanner.Depth() != depth) {
    if (AScanner.Token() != xtStartTag) continue;
    // The direct comparison catches the usual spelling without the costlier prefix test. ReadRow
    // consumes the whole element itself, so nothing is skipped after it.
    if (AScanner.Name() == "Row" || IsExcelXMLElement(AScanner.Name(), "Row")) {
      ReadRow(AScanner, AWorksheet, row);
    } else {
      // ReadColumn looks only at attributes and doesn't move the scanner, hence the skip that
      // follows for columns and unknown elements alike.
      if (IsExcelXMLElement(AScanner.Name(), "Column")) ReadColumn(AScanner, AWorksheet, col);
      AScanner.SkipElement();
    }
  }
}

void TsSpreadExcelXMLReader::ReadColumn(TsXMLScanner& AScanner, TsWorksheet* AWorksheet, uint32_t& ACol) {
  double x;
  if (AScanner.FindAttr("ss:DefaultColumnWidth", FValue) && TryStrToFloat(FValue, x, FPointSeparatorSettings))
    AWorksheet->WriteDefaultColWidth(static_cast<float>(x), suPoints);
  int64_t index;
  // An unusable index is ignored here and the column follows the previous one, whereas rows and
  // cells raise an error. The upper limit keeps the cast from wrapping and still lets the next
  // test see that the column is outside.
  if (AScanner.FindAttr("ss:Index", FValue) && TryStrToInt64(FValue, index) && index >= 1)
    ACol = static_cast<uint32_t>(std::min<int64_t>(index - 1, kExcelXMLMaxColCount));
  if (ACol >= kExcelXMLMaxColCount) {
    NoteCutOff(0, ACol);
    return;
  }
  // ss:Span gives the same settings to as many columns more.
  int64_t span = 0;
  if (AScanner.FindAttr("ss:Span", FValue) && (!TryStrToInt64(FValue, span) || span < 0)) span = 0;
  // With ss:Index 3 and ss:Span 2, ACol is 2 and last is 4, so three columns get the settings and
  // the next one starts at 5. A span across the edge is cut at the last column.
  const uint32_t last = static_cast<uint32_t>(std::min<int64_t>(ACol + span, kExcelXMLMaxColCount - 1));
  // x is valid only if this is true; the loop below must not use it otherwise.
  const bool hasWidth =
      AScanner.FindAttr("ss:Width", FValue) && TryStrToFloat(FValue, x, FPointSeparatorSettings);
  const int32_t format = AScanner.FindAttr("ss:StyleID", FValue) ? StyleFormatIndex(FValue) : -1;
  const bool hidden = AScanner.GetAttr("ss:Hidden") == "1";
  for (uint32_t col = ACol; col <= last; ++col) {
    if (hasWidth) AWorksheet->WriteColWidth(col, static_cast<float>(x), suPoints, cwtCustom);
    if (format >= 0) AWorksheet->WriteColFormatIndex(col, format);
    if (hidden) AWorksheet->HideCol(col);
  }
  ACol = last + 1;
}

void TsSpreadExcelXMLReader::ReadRow(TsXMLScanner& AScanner, TsWorksheet* AWorksheet, uint32_t& ARow) {
  double x;
  if (AScanner.FindAttr("ss:DefaultRowHeight", FValue) && TryStrToFloat(FValue, x, FPointSeparatorSettings))
    AWorksheet->WriteDefaultRowHeight(static_cast<float>(x), suPoints);
  if (AScanner.FindAttr("ss:Index", FValue)) ARow = IndexValue(FValue, "row");
  if (ARow >= kExcelXMLMaxRowCount) {
    NoteCutOff(ARow, 0);
    // The cells of such a row have to be passed over as well, since the caller expects the element
    // to be consumed.
    AScanner.SkipElement();
    return;
  }
  // Matters only if the row also gives a height; the height type alone writes nothing.
  const TsRowHeightType heightType = AScanner.GetAttr("ss:AutoFitHeight") == "1" ? rhtAuto : rhtCustom;
  if (AScanner.FindAttr("ss:Height", FValue) && TryStrToFloat(FValue, x, FPointSeparatorSettings))
    AWorksheet->WriteRowHeight(ARow, static_cast<float>(x), suPoints, heightType);
  if (AScanner.GetAttr("ss:Hidden") == "1") AWorksheet->HideRow(ARow);
  if (AScanner.FindAttr("ss:StyleID", FValue)) {
    const int32_t format = StyleFormatIndex(FValue);
    if (format >= 0) AWorksheet->WriteRowFormatIndex(ARow, format);
  }
  ReadCells(AScanner, AWorksheet, ARow);
  // Counted on after the cells, which still need the current row.
  ++ARow;
}

// Each row starts again at column 0. ReadCell moves col past the cell and its merged columns.
void TsSpreadExcelXMLReader::ReadCells(TsXMLScanner& AScanner, TsWorksheet* AWorksheet, uint32_t ARow) {
  if (AScanner.IsEmptyElement()) return;
  const size_t depth = AScanner.Depth();
  uint32_t col = 0;
  while (AScanner.NextSkippingBlanks() != xtEndTag || AScanner.Depth() != depth) {
    if (AScanner.Token() != xtStartTag) continue;
    if (AScanner.Name() == "Cell" || IsExcelXMLElement(AScanner.Name(), "Cell"))
      ReadCell(AScanner, AWorksheet, ARow, col);
    else
      AScanner.SkipElement();
  }
}

// Reads one cell in the order format, merge, link, value, formula. Plain Data elements are written
// straight from the scanner; any other child element makes the cell be read once more from a DOM.
// In virtual mode the cell is then passed to the workbook's event instead of being stored.
void TsSpreadExcelXMLReader::ReadCell(TsXMLScanner& AScanner, TsWorksheet* AWorksheet, uint32_t ARow,
                                      uint32_t& ACol) {
  const size_t cellStart = AScanner.TokenStart();
  std::string_view styleID, formula, href, tooltip, mergeAcross, mergeDown;
  bool hasStyle = false;
  // Each text that is needed after the loop has a buffer of its own. FValue serves only for the
  // index, which is converted at once, because ElementText uses FValue again further down.
  std::string formulaBuf, hrefBuf, tooltipBuf, styleBuf;
  const size_t count = AScanner.AttrCount();
  // One pass over the attributes in place of a lookup for each name. The raw values are decoded
  // only for the names in use.
  for (size_t i = 0; i < count; ++i) {
    const std::string_view name = AScanner.AttrName(i);
    const std::string_view raw = AScanner.RawAttrValue(i);
    if (!name.starts_with("ss:")) {
      if (name == "x:HRefScreenTip") tooltip = Decoded(raw, tooltipBuf);
      continue;
    }
    const std::string_view n = name.substr(3);
    if (n == "Index") {
      ACol = IndexValue(Decoded(raw, FValue), "column");
    } else if (n == "StyleID") {
      styleID = Decoded(raw, styleBuf);
      hasStyle = true;
    } else if (n == "MergeAcross") {
      mergeAcross = raw;
    } else if (n == "MergeDown") {
      mergeDown = raw;
    } else if (n == "Formula") {
      formula = Decoded(raw, formulaBuf);
    } else if (n == "HRef") {
      href = Decoded(raw, hrefBuf);
    }
  }
  if (ACol >= kExcelXMLMaxColCount) {
    NoteCutOff(ARow, ACol);
    AScanner.SkipElement();
    return;
  }
  // Merge counts that are no whole number count as 0; a range stops at the sheet's edge.
  int64_t across = 0;
  int64_t down = 0;
  if (!mergeAcross.empty() && (!TryStrToInt64(mergeAcross, across) || across < 0)) across = 0;
  if (!mergeDown.empty() && (!TryStrToInt64(mergeDown, down) || down < 0)) down = 0;
  // ACol is below the limit at this point, so the remaining room can't be negative.
  across = std::min<int64_t>(across, kExcelXMLMaxColCount - 1 - ACol);
  down = std::min<int64_t>(down, kExcelXMLMaxRowCount - 1 - ARow);
  const uint32_t col = ACol;
  // The next cell without an index starts behind the merged columns: ss:MergeAcross 2 in column 1
  // covers 1 to 3, and the counter goes to 4. Rows below a downward merge are not shifted.
  ACol = static_cast<uint32_t>(col + across + 1);

  // A cell without a style has the default format; a style id that names no
  // style leaves it the format of its row or column.
  const int32_t format = hasStyle ? StyleFormatIndex(styleID) : 0;
  PCell cell;
  // The same cell object serves all cells in this mode, so it is set up afresh each time and its
  // content holds only until the next cell.
  if (FIsVirtualMode) {
    cell = &FVirtualCell;
    InitCellAt(ARow, col, *cell);
    if (format >= 0) cell->FormatIndex = format;
  } else {
    cell = format >= 0 ? AWorksheet->AddCellWithFormat(ARow, col, format) : AWorksheet->AddCell(ARow, col);
  }
  if (across > 0 || down > 0)
    AWorksheet->MergeCells(ARow, col, static_cast<uint32_t>(ARow + down),
                           static_cast<uint32_t>(col + across));
  if (!href.empty()) AWorksheet->WriteFileHyperlinkAt(ARow, col, std::string(href), std::string(tooltip));

  bool hasChildren = false;
  if (!AScanner.IsEmptyElement()) {
    const size_t depth = AScanner.Depth();
    bool complex = false;
    while (true) {
      // Blanks count as content: such a cell is not made blank.
      const TsXMLToken token = AScanner.NextSkippingBlanks();
      if (AScanner.SkippedBlanks()) hasChildren = true;
      if (token == xtEndTag && AScanner.Depth() == depth) break;
      hasChildren = true;
      // Once the cell is known to need the DOM, the remaining tokens are merely passed by until
      // the end tag. A Data element that was written before is written again from the DOM.
      if (AScanner.Token() != xtStartTag || complex) continue;
      if (AScanner.Name() != "Data") {
        // Rich text, a comment or anything else: the cell is read again from its DOM.
        complex = true;
        AScanner.SkipElement();
        continue;
      }
      std::string_view type;
      AScanner.FindRawAttr("ss:Type", type);
      WriteDataValue(AWorksheet, cell, type, AScanner.ElementText(FValue), !formula.empty());
    }
    if (complex) {
      std::unique_ptr<TXMLDocument> doc;
      // The scanner stands on the cell's end tag, so this stretch covers the whole element from
      // its start tag on.
      ReadXMLFragment(doc, FText.substr(cellStart, AScanner.TokenEnd() - cellStart));
      ReadCellChildren(doc->first_child(), AWorksheet, cell, !formula.empty());
    }
  }
  if (!hasChildren) {
    // An empty cell keeps its style and link (and stays empty: a blank written
    // over a link shows its target); a formula of it is dropped.
    if (!TsWorksheet::HasHyperlink(cell)) AWorksheet->WriteBlank(cell, false);
    return;
  }
  // Comes after the value, so that the stored result is already in the cell. A cell without any
  // content has returned above and does not reach the event either.
  if (!formula.empty()) WriteFormula(AWorksheet, cell, std::string(formula));
  if (FIsVirtualMode) FWorkbook->OnReadCellData(FWorkbook, ARow, col, cell);
}

// Converts the text by its declared type. A number that can't be read stops the import with sheet,
// cell and text in the message, while an unreadable boolean or error value, or an unknown type,
// leaves the cell as it is.
void TsSpreadExcelXMLReader::WriteDataValue(TsWorksheet* AWorksheet, PCell ACell, std::string_view AType,
                                            std::string_view AValue, bool AOfFormula) {
  if (AType == "String") {
    // An empty text is a real result if a formula produced it, so it is written as such and not as
    // ordinary text.
    if (AValue.empty() && AOfFormula)
      AWorksheet->WriteEmptyTextResult(ACell);
    else
      AWorksheet->WriteText(ACell, AValue);
  } else if (AType == "Number") {
    double number;
    if (!ReadNumberText(AValue, number, FPointSeparatorSettings))
      throw ERoDadovediradReader(Format(rsXMLCellNoNumber, AWorksheet->Name(),
                                        GetCellString(ACell->Row, ACell->Col), std::string(AValue)));
    AWorksheet->WriteNumber(ACell, number);
  } else if (AType == "DateTime") {
    AWorksheet->WriteDateTime(ACell, ExtractDateTime(AValue));
    // Needs the value already in the cell, since the kind of format depends on its date and time
    // parts.
    GiveDateFormat(ACell);
  } else if (AType == "Boolean") {
    if (AValue == "1" || AValue == "0") AWorksheet->WriteBoolValue(ACell, AValue == "1");
  } else if (AType == "Error") {
    TsErrorValue err;
    if (TryStrToErrorValue(AValue, err)) AWorksheet->WriteErrorValue(ACell, err);
  }
}

// Gives a date a visible date format if its style names no number format. The cell moves to a copy
// of its format with the number format added, and all other cells with that format stay as they
// are.
void TsSpreadExcelXMLReader::GiveDateFormat(PCell ACell) {
  const TsCellFormat* format = FWorkbook->GetPointerToCellFormat(ACell->FormatIndex);
  if (format->UsedFormattingFields.Contains(uffNumberFormat)) return;
  double whole = 0;
  const double time = std::modf(ACell->DateTimeValue, &whole);
  // The whole part counts days and the fraction is the time: 45000 gets a short date, 45000.5 a
  // date with time, and 0.25 a time alone. The value 0 has no fraction and counts as a date.
  const TsNumberFormat kind = time == 0 ? nfShortDate : whole != 0 ? nfShortDateTime : nfLongTime;
  // The kind takes the low 8 bits and the format index the bits above, so each pair has its own
  // key as long as the kind stays below 256.
  const uint64_t key = (uint64_t{static_cast<uint32_t>(ACell->FormatIndex)} << 8) | kind;
  auto [it, added] = FDateFormats.try_emplace(key, 0);
  // The copy is built once for each pair of format and kind, and later dates take it from
  // FDateFormats. It is made before AddCellFormat is called, and the pointer to the old format is
  // not used after that.
  if (added) {
    TsCellFormat dated = *format;
    dated.NumberFormat = kind;
    dated.NumberFormatStr = BuildDateTimeFormatString(kind, FWorkbook->FormatSettings());
    dated.NumberFormatIndex = FWorkbook->AddNumberFormat(dated.NumberFormatStr);
    dated.UsedFormattingFields.Include(uffNumberFormat);
    it->second = FWorkbook->AddCellFormat(dated);
  }
  ACell->FormatIndex = it->second;
}

// Reads a cell whose comment or rich text the scanner pass left aside. The link, merge and formula
// are handled by ReadCell, so only the child elements count here.
void TsSpreadExcelXMLReader::ReadCellChildren(TDOMNode ACellNode, TsWorksheet* AWorksheet, PCell ACell,
                                              bool AHasFormula) {
  for (TDOMNode child = ACellNode.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    if (IsExcelXMLElement(name, "Comment")) {
      ReadComment(child, AWorksheet, ACell);
      continue;
    }
    if (name != "Data" && name != "ss:Data") continue;
    // The text is written first, because the runs set below refer to character positions in it.
    WriteDataValue(AWorksheet, ACell, GetAttrValue(child, "ss:Type"), GetNodeTextContent(child), AHasFormula);
    if (name == "ss:Data") {
      // The cell's own font is the base against which the markup is read, so the format must be
      // final by now; the default font stands in if the index leads to none.
      const TsFont* font =
          FWorkbook->GetFont(FWorkbook->GetPointerToCellFormat(ACell->FormatIndex)->FontIndex);
      if (!font) font = FWorkbook->GetDefaultFont();
      std::string plain;
      TsRichTextParams runs;
      // If the markup can't be analysed, the cell keeps its plain text and the user gets a
      // message.
      if (TryHTMLToRichText(FWorkbook, font, SerializeNodesAsHTML(child), plain, runs, "html:"))
        FWorksheet->Cells().SetRichTextParams(*ACell, std::move(runs));
      else
        FWorkbook->AddErrorMsgFmt(rsXMLRichTextUnreadable, AWorksheet->Name(),
                                  GetCellString(ACell->Row, ACell->Col));
    }
  }
}

void TsSpreadExcelXMLReader::ReadComment(TDOMNode ANode, TsWorksheet* AWorksheet, PCell ACell) {
  AWorksheet->WriteComment(ACell, GetNodeTextContent(ANode));
}

// In virtual mode the formula is written at once, because the shared cell is soon overwritten.
// Otherwise row and column are queued rather than the pointer, so that the entry doesn't depend on
// the cell staying at its address.
void TsSpreadExcelXMLReader::WriteFormula(TsWorksheet* AWorksheet, PCell ACell, const std::string& AFormula) {
  if (FIsVirtualMode)
    WriteFormulaNow(AWorksheet, ACell, AFormula);
  else
    FPendingFormulas.push_back({AWorksheet, ACell->Row, ACell->Col, AFormula});
}

// Writes one formula and keeps a faulty one from ending the import, unless the workbook has
// boAbortReadOnFormulaError set; the message is recorded in both cases.
void TsSpreadExcelXMLReader::WriteFormulaNow(TsWorksheet* AWorksheet, PCell ACell,
                                             const std::string& AFormula) {
  try {
    // Formulas of the OpenDocument dialect, as LibreOffice writes them.
    if (AFormula.starts_with("of:")) {
      // Parsed for its check and its A1 text; as for a formula written in the A1
      // dialect, only the text is kept until the formula is first used.
      if (!FOfParser || FOfParser->Worksheet() != AWorksheet) {
        FOfParser.reset(new TsSpreadsheetParser(AWorksheet));
        FOfParser->AddDefinedNames();
      }
      std::string text;
      try {
        // The three characters "of:" are cut off and the rest is parsed: "of:=[.A1]+1" passes on
        // "=[.A1]+1", which is then given out again in A1 form.
        FOfParser->SetExpression(fdOpenDocument, std::string_view(AFormula).substr(3));
        text = FOfParser->GetExpression(fdExcelA1);
      } catch (const std::exception& e) {
        // A formula that the parser refuses is reported as a problem of the cell and kept in its
        // own dialect. This way out does not consult the abort option, as the exception ends here.
        FWorkbook->AddCellProblem(Format(rsXMLFormulaKeptAsValue, e.what()),
                                  AWorksheet->Name() + "!" + GetCellString(ACell->Row, ACell->Col));
        AWorksheet->KeepFormula(ACell, std::string_view(AFormula).substr(3), fdOpenDocument);
        return;
      }
      AWorksheet->AttachFormula(ACell, AWorksheet->Formulas().AddFormula(ACell->Row, ACell->Col, text));
      // The answer comes from the expression parsed last, so it must be asked for before the
      // parser gets the next formula.
      if (FOfParser->Has3DLinks()) ACell->Flags.Include(cf3dFormula);
    } else {
      AWorksheet->WriteFormula(ACell, AFormula, false, true);
    }
  } catch (const std::exception& e) {
    FWorkbook->AddErrorMsg(e.what());
    if (FWorkbook->Options().Contains(boAbortReadOnFormulaError)) throw;
  }
}

void TsSpreadExcelXMLReader::WritePendingFormulas() {
  const TsFormulaLockScope lock(FWorkbook);
  // Calls WriteFormulaNow directly, since WriteFormula would append to the list that is being
  // walked. The sheets in the list must still exist.
  for (const TPendingFormula& f : FPendingFormulas)
    WriteFormulaNow(f.Worksheet, f.Worksheet->GetCell(f.Row, f.Col), f.Text);
  FPendingFormulas.clear();
}

}  // namespace celvane
