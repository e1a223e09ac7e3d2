/*
 * Turns the table cells of an OpenDocument sheet into worksheet cells. ReadCell picks a reader by
 * formula and value type; that reader gets its cell from NewCell, writes value and style, and ends
 * with CellDone. A formula goes two ways: ReadFormula stores the result found in the file at once
 * and queues the text in FPendingFormulas, and ReadPendingFormulas, which needs the cells to
 * exist, parses the queue later. In virtual mode one reused cell goes to OnReadCellData, and
 * formula texts, merges, links and notes are left out.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "formats/ods/ods_reader_cellattrs.h"
#include "formula/dozExprParser.h"
#include "formula/dozKeptFormulas.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_worksheet.h"
#include "runtime/DateTimeISO.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Depth limit handed to WalkDescendants for spans, links and fields nested in each other.
constexpr size_t kMaxTextDepth = 32;
// The most blanks one <text:s> may add. ReadRepeatCount lets counts up to 2^40 through, which as a
// string of blanks would take a terabyte.
constexpr int64_t kMaxSpaces = 65535;

constexpr std::string_view rsNotANumber = "Cell %s of sheet \"%s\": \"%s\" is not a number.";
constexpr std::string_view rsNotADate = "Cell %s of sheet \"%s\": \"%s\" is not a date or time.";
constexpr std::string_view rsOtherFileFormulas =
    "Formulas that refer to the file \"%s\" keep the values stored in this one until they are recalculated";
constexpr std::string_view rsColsDropped =
    "Cells beyond column %s of sheet \"%s\" exceed the OpenDocument limits and have been dropped.";

// Kinds of a workbook format's number format, cached per format index.
constexpr uint8_t kKindKnown = 1;
// Bits to be combined: a date format is 1 | 2 = 3. The known bit keeps a computed entry from being
// 0, which marks an entry not looked up yet.
constexpr uint8_t kKindDateTime = 2;
constexpr uint8_t kKindInterval = 4;
constexpr uint8_t kKindText = 8;

// pugixml gives CDATA sections a node type of their own, so both types have to be tested.
bool IsText(TDOMNode ANode) {
  return ANode.type() == pugi::node_pcdata || ANode.type() == pugi::node_cdata;
}

// Without text:c the element is one blank. A count of 0 or one that is no number also gives 1, and
// 100000 is cut to 65535.
int64_t SpaceCount(TDOMNode ASpace) {
  const pugi::xml_attribute count = ASpace.attribute("text:c");
  if (!count) return 1;
  return std::clamp<int64_t>(ReadRepeatCount(count), 1, kMaxSpaces);
}

// A field of a paragraph (<text:sheet-name>, <text:date>, <text:page-number>,
// ...): an element of the text namespace other than those of the text itself,
// whose text is what it shows.
bool IsTextField(TDOMNode ANode) {
  if (ANode.type() != pugi::node_element || std::strncmp(ANode.name(), "text:", 5) != 0) return false;
  // The callers treat these elements themselves or leave them out, so they must not pass as
  // fields: a <text:s> taken for a field would lose its count of blanks.
  for (const char* name : {"text:s", "text:tab", "text:line-break", "text:span", "text:a", "text:p"})
    if (IsNamed(ANode, name)) return false;
  return true;
}

// The text inside an element: text nodes, blanks, tabs and line breaks at any
// depth of spans, links and fields, walked without recursion.
void AppendTextContent(TDOMNode ANode, std::string& AText, std::string* AHyperlink) {
  // The first callback answers true for the elements whose content belongs to the text; the second
  // appends what a node contributes by itself. Elements of other kinds add nothing.
  WalkDescendants(
      ANode, kMaxTextDepth,
      [&](TDOMNode AChild) {
        if (IsNamed(AChild, "text:a")) {
          // With several links the last one read wins, as a cell has one target. A null AHyperlink
          // means that the caller has its target already or wants none.
          if (AHyperlink) *AHyperlink = GetAttrValue(AChild, "xlink:href");
          return true;
        }
        return IsNamed(AChild, "text:span") || IsTextField(AChild);
      },
      [&](TDOMNode AChild) {
        if (IsText(AChild))
          AText += AChild.value();
        else if (IsNamed(AChild, "text:s"))
          AText.append(static_cast<size_t>(SpaceCount(AChild)), ' ');
        else if (IsNamed(AChild, "text:tab"))
          AText += '\t';
        else if (IsNamed(AChild, "text:line-break"))
          AText += '\n';
      });
}

}  // namespace

// ------------------------------------------------------------ styles of cells

int32_t TsSpreadOpenDocReader::FindCellStyleIndex(std::string_view AStyleName, int64_t ACol) const {
  // The cell's own style comes first, then the default style of its column, then style 0. A name
  // that is not in the list is treated like no name and falls through to the column.
  if (!AStyleName.empty()) {
    const int32_t index = CellStyleIndexOfName(AStyleName);
    if (index >= 0) return index;
  }
  // The limit is tested on the 64-bit column before the cast: repeat counts reach 2^40, which cut
  // to 32 bits would be 0 and find the record of the first column.
  const int32_t record = ACol < kODSMaxColCount ? FindColumnByCol(static_cast<int32_t>(ACol)) : -1;
  if (record >= 0) {
    const int32_t style = FColumnList[static_cast<size_t>(record)].DefaultCellStyleIndex;
    // A negative index means that the column record names no default style.
    if (style >= 0) return style;
  }
  return 0;
}

// Maps an index of the reader's own style list to the workbook's format list. The answer is kept
// in FStyleFormatIndex, so AddCellFormat runs once for a style and not for each cell that uses it.
int32_t TsSpreadOpenDocReader::FormatIndexOfStyle(int32_t AStyleIndex) {
  if (AStyleIndex < 0 || AStyleIndex >= FCellFormatList->Count()) return 0;
  const auto i = static_cast<size_t>(AStyleIndex);
  // The style list may have grown since the last call. The new entries start at -1, not looked up
  // yet, and those already filled stay.
  if (i >= FStyleFormatIndex.size())
    FStyleFormatIndex.resize(static_cast<size_t>(FCellFormatList->Count()), -1);
  if (FStyleFormatIndex[i] < 0)
    FStyleFormatIndex[i] = FWorkbook->AddCellFormat(*FCellFormatList->GetItem(AStyleIndex));
  return FStyleFormatIndex[i];
}

// The cached format index serves cells without a link. A linked cell of style 0 gets font 1, the
// one ReadLabel sets for links, and therefore needs a format of its own.
void TsSpreadOpenDocReader::ApplyStyleToCell(PCell ACell, int32_t AStyleIndex) {
  if (!ACell) return;
  if (!TsBasicWorksheet::HasHyperlink(ACell) || AStyleIndex < 0 || AStyleIndex >= FCellFormatList->Count()) {
    ACell->FormatIndex = FormatIndexOfStyle(AStyleIndex);
    return;
  }
  // A copy, because the font change below must not reach the format in the list, which other cells
  // of the style share.
  TsCellFormat format = *FCellFormatList->GetItem(AStyleIndex);
  if (AStyleIndex == 0) {
    format.FontIndex = 1;
    format.UsedFormattingFields.Include(uffFont);
  }
  ACell->FormatIndex = FWorkbook->AddCellFormat(format);
}

namespace {

// Classifies a number format once and then answers from ACache, as this is asked for every number
// read. The indexes are those of one workbook, so a cache must not be carried over to another.
uint8_t FormatKind(const TsWorkbook* ABook, int32_t AFormatIndex, std::vector<uint8_t>& ACache) {
  const auto i = static_cast<size_t>(std::max(AFormatIndex, 0));
  if (i >= ACache.size()) ACache.resize(i + 1, 0);
  if (ACache[i] == 0) {
    const TsNumFormatParams* params =
        ABook->GetNumberFormat(ABook->GetPointerToCellFormat(AFormatIndex)->NumberFormatIndex);
    uint8_t kind = kKindKnown;
    if (IsDateTimeParams(params)) kind |= kKindDateTime;
    if (IsTimeIntervalParams(params)) kind |= kKindInterval;
    if (IsTextParams(params)) kind |= kKindText;
    ACache[i] = kind;
  }
  return ACache[i];
}

}  // namespace

// The days to add to a serial number of the file: 2 in date mode 1, 1462 in mode 2, otherwise 0.
// An interval format gets 0, since a length of time does not start at a date.
double TsSpreadOpenDocReader::DateOffset(const TsNumFormatParams* ANumFormat) const {
  if (IsTimeIntervalParams(ANumFormat)) return 0;
  return FDateMode == 1 ? 2 : FDateMode == 2 ? 1462 : 0;
}

// ------------------------------------------------------------ one cell

PCell TsSpreadOpenDocReader::NewCell(uint32_t ARow, uint32_t ACol) {
  // In virtual mode each call resets and returns the same cell, so its content lasts only until
  // the next call.
  if (FIsVirtualMode) {
    InitCellAt(ARow, ACol, FVirtualCell);
    return &FVirtualCell;
  }
  return FWorksheet->AddCell(ARow, ACol);
}

// Has to come last in a reader: the callback sees the cell as it is at this moment, so value and
// style must be set by then.
void TsSpreadOpenDocReader::CellDone(PCell ACell) {
  if (FIsVirtualMode && FWorkbook->OnReadCellData)
    FWorkbook->OnReadCellData(FWorkbook, ACell->Row, ACell->Col, ACell);
}

// Chooses the reader for a cell, then adds what may come with any kind of cell: note, pictures and
// merged range. A position outside the sheet limits ends the method before any of it.
void TsSpreadOpenDocReader::ReadCell(const TCellAttrs& AAttrs, uint32_t ARow, uint32_t ACol,
                                     int32_t AStyleIndex) {
  if (ARow >= static_cast<uint32_t>(kODSMaxRowCount) || ACol >= static_cast<uint32_t>(kODSMaxColCount)) {
    // Only a cell with a formula or a value type counts as lost; an empty styled one is passed
    // over silently. The flag keeps a wide sheet from logging the message for each cell.
    if (!FDroppedCellsLogged && (AAttrs.ValueType || *AAttrs.Formula)) {
      FWorkbook->AddErrorMsgFmt(rsColsDropped, GetColString(kODSMaxColCount - 1), FWorksheet->Name());
      FDroppedCellsLogged = true;
    }
    return;
  }
  const std::string_view type = AAttrs.ValueType ? AAttrs.ValueType : "";
  // Tested before the type, because a formula cell also carries the value type of its result and
  // would be read as a constant. An empty formula attribute goes on to the types.
  if (*AAttrs.Formula) {
    ReadFormula(ARow, ACol, AStyleIndex, AAttrs);
  } else if (type == "string") {
    // An error constant has the plain type "string"; only the calcext type tells it from a text.
    if (std::strcmp(AAttrs.CalcExtValueType, "error") == 0)
      ReadErrorConstant(ARow, ACol, AStyleIndex, AAttrs);
    else
      ReadLabel(ARow, ACol, AStyleIndex, AAttrs);
  } else if (type == "float" || type == "percentage" || type == "currency") {
    ReadNumber(ARow, ACol, AStyleIndex, AAttrs);
  } else if (type == "date" || type == "time") {
    ReadDateTime(ARow, ACol, AStyleIndex, AAttrs);
  } else if (type == "boolean") {
    ReadBoolean(ARow, ACol, AStyleIndex, AAttrs);
  } else if (!AAttrs.ValueType && *AAttrs.StyleName && ARow < kODSMaxRowCount - 10 &&
             ACol < kODSMaxColCount - 10) {
    // Only a style of the cell's own: the column's default style is the column's format.
    ReadBlank(ARow, ACol, AStyleIndex);
  }
  // A plain cell holds no note and no picture.
  if (AAttrs.Node) {
    // Done whatever the value type, so a cell without any value can still have a note.
    ReadComment(ARow, ACol, AAttrs.Node);
    ReadCellImages(AAttrs.Node, ARow, ACol);
  }
  if ((AAttrs.ColsSpanned > 1 || AAttrs.RowsSpanned > 1) && !FIsVirtualMode) {
    // The span includes the cell itself: row 5 with 3 rows spanned ends at row 7. The sum is made
    // in 64 bits, as a span may be 2^40, and is cut to the last row of the sheet.
    const int64_t row2 = std::min<int64_t>(int64_t{ARow} + AAttrs.RowsSpanned - 1, kODSMaxRowCount - 1);
    const int64_t col2 = std::min<int64_t>(int64_t{ACol} + AAttrs.ColsSpanned - 1, kODSMaxColCount - 1);
    FWorksheet->MergeCells(ARow, ACol, static_cast<uint32_t>(row2), static_cast<uint32_t>(col2));
  }
}

// Converts the text of office:value. The position serves only the message of the exception thrown
// when no conversion takes the text.
double TsSpreadOpenDocReader::ReadNumberText(const char* AText, uint32_t ARow, uint32_t ACol) const {
  const std::string_view text = AText ? AText : "";
  double value = 0;
  // Most values are plain decimals, read in one pass; the rest take the general conversion.
  if (TryPlainDecimalToFloat(text, value, '.')) return value;
  // Infinities are written as words rather than decimals, so they are matched before the general
  // conversion, whose failure is an error.
  if (SameText(text, "1.#INF")) return std::numeric_limits<double>::infinity();
  if (SameText(text, "-1.#INF")) return -std::numeric_limits<double>::infinity();
  if (!TryStrToFloat(text, value, '.'))
    throw ERoDadovediradReader(Format(rsNotANumber, GetCellString(ARow, ACol), FWorksheet->Name(), text));
  return value;
}

void TsSpreadOpenDocReader::ReadNumber(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex,
                                       const TCellAttrs& AAttrs) {
  // Converted before the cell is made, so that a bad number throws without leaving a new cell
  // behind.
  const double value = ReadNumberText(AAttrs.Value, ARow, ACol);
  PCell cell = NewCell(ARow, ACol);
  FWorksheet->WriteNumber(cell, value);
  ApplyStyleToCell(cell, AStyleIndex);
  // Needs the format index that ApplyStyleToCell has just set. The format decides whether the
  // number stays a number or becomes a date or a text.
  const uint8_t kind = FormatKind(FWorkbook, cell->FormatIndex, FFormatKind);
  if (kind & kKindDateTime) {
    cell->ContentType = cctDateTime;
    // In date mode 1 a value of 43000 becomes 43002. A value below 1 is a time of day and has no
    // date to shift, and 1.5 in an interval format stays 36 hours.
    if (!(kind & kKindInterval) && value >= 1)
      cell->SetDateTime(value + (FDateMode == 1 ? 2 : FDateMode == 2 ? 1462 : 0));
  } else if (kind & kKindText) {
    // Under a text format the paragraph, when there is one, replaces the number written above;
    // without one the number stays.
    if (AAttrs.Paragraph) {
      FWorksheet->WriteText(cell, AAttrs.Paragraph);
    } else if (AAttrs.Node) {
      const TDOMNode first = AAttrs.Node.first_child();
      if (IsNamed(first, "text:p")) FWorksheet->WriteText(cell, GetNodeValue(first));
    }
  }
  CellDone(cell);
}

// A date value goes before a time value, and with neither the result is 0. An unreadable date
// throws EConvertError, which the callers turn into an error naming the cell; an unreadable time
// gives 0.
TDateTime TsSpreadOpenDocReader::ExtractDateTimeFromNode(const TCellAttrs& AAttrs,
                                                         const TsNumFormatParams* ANumFormat) const {
  if (AAttrs.DateValue) {
    TDateTime value = 0;
    TsISODateTime read;
    // A zone says where the clock was; a cell keeps the clock time as written.
    if (!TryISO8601ToDateTime(AAttrs.DateValue, read)) throw EConvertError(AAttrs.DateValue);
    value = read.Value;
    // A value on the null date itself is a time of day; earlier dates stay as they are.
    const double nullDate = FDateMode == 1 ? 2 : FDateMode == 2 ? 1462 : 0;
    // In date mode 1 the null date is 2, so 2.75 becomes 0.75, while 1.5 and 3 stay. In the other
    // modes without a null date nothing is taken off.
    if (nullDate != 0 && value - nullDate >= 0 && value - nullDate < 1) value -= nullDate;
    return value;
  }
  if (AAttrs.TimeValue) {
    double value = 0;
    // The duration is in days. In mode 1 with a date style, 36 hours or 1.5 becomes 3.5 and -1.5
    // becomes -3.5; 6 hours or 0.25 stays, and so does 1.5 in an interval format.
    if (!TryISO8601ToDuration(AAttrs.TimeValue, value)) return 0;
    // A duration of a day or more counts from the null date of a date style.
    if (std::fabs(value) >= 1) value += value < 0 ? -DateOffset(ANumFormat) : DateOffset(ANumFormat);
    return value;
  }
  return 0;
}

// The style is applied before the value is read, the other way round from ReadNumber: the number
// format decides the offset of the value and whether a format must be supplied.
void TsSpreadOpenDocReader::ReadDateTime(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex,
                                         const TCellAttrs& AAttrs) {
  PCell cell = NewCell(ARow, ACol);
  ApplyStyleToCell(cell, AStyleIndex);
  const TsCellFormat* format = FWorkbook->GetPointerToCellFormat(cell->FormatIndex);
  const TsNumFormatParams* params = FWorkbook->GetNumberFormat(format->NumberFormatIndex);
  TDateTime value = 0;
  try {
    value = ExtractDateTimeFromNode(AAttrs, params);
  } catch (const EConvertError&) {
    // The conversion knows only the text; the cell address and the sheet name are added here.
    throw ERoDadovediradReader(Format(rsNotADate, GetCellString(ARow, ACol), FWorksheet->Name(),
                                      AAttrs.DateValue ? AAttrs.DateValue : ""));
  }
  if (IsDateTimeParams(params)) {
    FWorksheet->WriteDateTime(cell, value);
  } else {
    // A date without a date style of its own still shows as a date.
    const bool timeOnly = AAttrs.TimeValue && !AAttrs.DateValue;
    const bool withTime = value != std::floor(value);
    // A time of 0.25 gets the long time format and one of 1.5 the interval format, which can show
    // more than a day. A date of 43000.5 shows its time too, and 43000 only the day.
    FWorksheet->WriteDateTimeWithFormat(
        cell, value,
        timeOnly ? (value >= 1 ? nfTimeInterval : nfLongTime) : (withTime ? nfShortDateTime : nfShortDate));
  }
  CellDone(cell);
}

// The value comes from the attribute and not from the paragraph shown. Anything but "true", also a
// missing attribute, is false.
void TsSpreadOpenDocReader::ReadBoolean(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex,
                                        const TCellAttrs& AAttrs) {
  PCell cell = NewCell(ARow, ACol);
  FWorksheet->WriteBoolValue(cell, SameText(AAttrs.BooleanValue, "true"));
  ApplyStyleToCell(cell, AStyleIndex);
  CellDone(cell);
}

// The test is on the workbook's format index and not on the style index, so a named style that
// maps to format 0 leaves no cell either.
void TsSpreadOpenDocReader::ReadBlank(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex) {
  // A cell of the default look needs no record.
  if (FormatIndexOfStyle(AStyleIndex) == 0) return;
  PCell cell = NewCell(ARow, ACol);
  FWorksheet->WriteBlank(cell, false);
  ApplyStyleToCell(cell, AStyleIndex);
  CellDone(cell);
}

// The error is known only by its text in the first paragraph. A text that names no error, or names
// errOK, is kept as text, so nothing the file shows is lost.
void TsSpreadOpenDocReader::ReadErrorConstant(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex,
                                              const TCellAttrs& AAttrs) {
  PCell cell = NewCell(ARow, ACol);
  ApplyStyleToCell(cell, AStyleIndex);
  const std::string text = AAttrs.FirstParagraphText();
  TsErrorValue err = errOK;
  if (TryStrToErrorValue(text, err) && err != errOK)
    FWorksheet->WriteErrorValue(cell, err);
  else
    FWorksheet->WriteText(cell, text);
  CellDone(cell);
}

// Builds one string from the paragraphs of the cell, with font runs for its styled spans and at
// most one link. The style goes first, because the runs fall back on the font it gives.
void TsSpreadOpenDocReader::ReadLabel(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex,
                                      const TCellAttrs& AAttrs) {
  PCell cell = NewCell(ARow, ACol);
  ApplyStyleToCell(cell, AStyleIndex);

  // The common case: one paragraph of plain text, or none.
  const TDOMNode node = AAttrs.Node;
  // No node means a plain cell, so there are no spans, links or fields to look for. Without a
  // paragraph an empty text is written.
  if (!node) {
    FWorksheet->WriteText(cell, AAttrs.Paragraph ? std::string_view(AAttrs.Paragraph) : std::string_view());
    CellDone(cell);
    return;
  }

  const TsCellFormat* format = FWorkbook->GetPointerToCellFormat(cell->FormatIndex);
  const int32_t cellFontIndex = format->FontIndex;
  const TsFont* cellFont = FWorkbook->GetFont(cellFontIndex);
  std::string text;
  std::string hyperlink;
  TsRichTextParams runs;
  int paragraphs = 0;
  // Run positions count characters and not bytes: after "é", two bytes in UTF-8, the length is 1.
  // The cap leaves room for the 1 that is added at each use.
  const auto length = [&]() {
    return static_cast<int32_t>(std::min<int64_t>(UTF8Length(text), INT32_MAX - 1));
  };
  for (TDOMNode p = node.first_child(); p; p = p.next_sibling()) {
    if (!IsNamed(p, "text:p")) continue;
    // The line feed goes between paragraphs, so "a" and "b" give "a\nb" with none at either end.
    if (paragraphs++ > 0) text += '\n';
    for (TDOMNode child = p.first_child(); child; child = child.next_sibling()) {
      if (IsText(child)) {
        // Text after a styled span needs a run that returns to the cell's font; before the first
        // run there is nothing to undo. "ab", a styled "cd" and "ef" give runs at 3 and 5, counted
        // from 1.
        if (!runs.empty()) runs.push_back({length() + 1, cellFontIndex, -1});
        text += child.value();
      } else if (IsNamed(child, "text:span")) {
        const auto textStyle = FTextStyleFont.find(GetAttrValue(child, "text:style-name"));
        // A span whose style is not in the map still adds its text, but no run.
        if (textStyle != FTextStyleFont.end() && cellFont) {
          const int32_t textFont = textStyle->second;
          {
            TsFont& font = *FTextFonts[static_cast<size_t>(textFont)];
            // Parts the text style leaves open come from the cell's font.
            if (font.FontName.empty()) font.FontName = cellFont->FontName;
            if (font.Size < 0) font.Size = cellFont->Size;
            if (font.Style.Empty()) font.Style = cellFont->Style;
            if (font.Color == 0) font.Color = cellFont->Color;
            if (font.Position == fpNormal) font.Position = cellFont->Position;
            // The run needs an index into the workbook's fonts, not into FTextFonts. Looking for
            // an equal font first keeps the list from growing with each styled span.
            int32_t index =
                FWorkbook->FindFont(font.FontName, font.Size, font.Style, font.Color, font.Position);
            if (index < 0)
              index = FWorkbook->AddFont(font.FontName, font.Size, font.Style, font.Color, font.Position);
            runs.push_back({length() + 1, index, -1});
          }
        }
        // A link may sit inside the span, so the target is passed along.
        AppendTextContent(child, text, &hyperlink);
      } else if (IsNamed(child, "text:a")) {
        hyperlink = GetAttrValue(child, "xlink:href");
        AppendTextContent(child, text, nullptr);
      } else if (IsNamed(child, "text:s")) {
        text.append(static_cast<size_t>(SpaceCount(child)), ' ');
      } else if (IsNamed(child, "text:tab")) {
        text += '\t';
      } else if (IsNamed(child, "text:line-break")) {
        text += '\n';
      } else if (IsTextField(child)) {
        AppendTextContent(child, text, nullptr);
      }
    }
  }
  FWorksheet->WriteText(cell, text, runs);
  if (!hyperlink.empty() && !FIsVirtualMode) {
    // A relative link in an OpenDocument file starts inside the package, one level below the
    // file's folder. One level is therefore taken off: "../b.ods" becomes "b.ods", and
    // "../../c.ods" becomes "../c.ods".
    if (hyperlink.rfind("../", 0) == 0) hyperlink.erase(0, 3);
    // The bookmark is converted without its '#', which is then put back. ReadSheetNameLinks goes
    // over the targets again when the sheets can be looked up by name.
    if (hyperlink.front() == '#') hyperlink = "#" + ODSBookmarkToExcel(std::string_view(hyperlink).substr(1));
    FWorksheet->WriteHyperlink(cell, hyperlink);
    FWorksheet->WriteFontIndex(cell, 1);
  }
  CellDone(cell);
}

// Finds the error a formula cell shows: first the formula itself, when it is just an error
// literal, then the first paragraph. "of:=#N/A" loses "of:" and then "=", leaving "#N/A". An empty
// formula gives errOK and true; false means that neither text names an error.
bool TsSpreadOpenDocReader::ExtractErrorFromNode(const TCellAttrs& AAttrs, TsErrorValue& AValue) const {
  std::string_view formula = AAttrs.Formula;
  if (formula.empty()) {
    AValue = errOK;
    return true;
  }
  if (formula.substr(0, 3) == "of:") formula.remove_prefix(3);
  if (!formula.empty()) formula.remove_prefix(1);
  if (formula.empty()) {
    AValue = errOK;
    return true;
  }
  if (TryStrToErrorValue(formula, AValue)) return true;
  return TryStrToErrorValue(AAttrs.FirstParagraphText(), AValue);
}

// Queues the formula's text for ReadPendingFormulas and writes the result stored in the file, so
// the cell has a value before its formula is parsed, and keeps it when parsing fails.
void TsSpreadOpenDocReader::ReadFormula(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex,
                                        const TCellAttrs& AAttrs) {
  // A cell at the same place already (a broken file) is the one taken, and its style set again.
  PCell cell = NewCell(ARow, ACol);
  ApplyStyleToCell(cell, AStyleIndex);
  if (FWorkbook->Options().Contains(boReadFormulas) && *AAttrs.Formula && !FIsVirtualMode) {
    std::string_view text = AAttrs.Formula;
    // Cuts everything up to the first '=', so "of:=SUM([.A1:.A3])" becomes "SUM([.A1:.A3])". A
    // text without '=' is taken whole.
    const size_t equals = text.find('=');
    if (equals != std::string_view::npos) text.remove_prefix(equals + 1);
    // The encoding is relative to the row, so a formula filled down a column, "[.A5]*2" in one row
    // and "[.A6]*2" in the next, encodes to the same text. The flag tells whether the text depends
    // on its row at all.
    const bool marked = TsFormulaText::Encode(text, ARow, FEncodedFormula);
    const auto [runs, first] = FPendingRuns.try_emplace(ACol, TColumnRuns{0, {}});
    // Null for the first formula of a column. It points into the vector and goes stale at the
    // push_back below, so it must not be used after that.
    TPendingFormula* last = first ? nullptr : &FPendingFormulas[runs->second.Last];
    TsFormulaText& before = runs->second.Before;
    if (last && last->Text.Holds(FEncodedFormula, marked) && last->LastRow + 1 == ARow) {
      // The same text directly below only lengthens the run: a formula filled down a thousand rows
      // is one entry.
      last->LastRow = ARow;
    } else {
      TsFormulaText block;
      if (last && last->Text.Holds(FEncodedFormula, marked)) {
        block = last->Text;
      } else if (before.Holds(FEncodedFormula, marked)) {
        // The text before the last one is remembered too, so formulas that alternate A, B, A, B
        // down a column share two texts instead of storing four. The block must take its text
        // before the next line overwrites it.
        block = before;
        if (last) before = last->Text;
      } else {
        block = TsFormulaText::FromEncoded(FEncodedFormula, marked);
        if (last) before = last->Text;
      }
      // An index and not a pointer, as the vector moves when it grows. Taken before the push_back,
      // the size is the index of the new entry.
      runs->second.Last = FPendingFormulas.size();
      FPendingFormulas.push_back({FWorksheet, ARow, ARow, ACol, std::move(block)});
    }
  }

  // Held to the end of the method, so the result is written and CellDone called under it.
  const TsFormulaLockScope lock(FWorkbook);
  const std::string_view type = AAttrs.ValueType ? AAttrs.ValueType : "";
  const TsCellFormat* format = FWorkbook->GetPointerToCellFormat(cell->FormatIndex);
  const TsNumFormatParams* params = FWorkbook->GetNumberFormat(format->NumberFormatIndex);
  // Tested before the type, since an error result may carry an ordinary value type as well.
  if (std::strcmp(AAttrs.CalcExtValueType, "error") == 0) {
    TsErrorValue err = errOK;
    if (ExtractErrorFromNode(AAttrs, err))
      FWorksheet->WriteErrorValue(cell, err);
    else
      FWorksheet->WriteText(cell, "ERROR");
  } else if (type == "float" || type == "percentage" || type == "currency") {
    // Percentages and currencies are numbers shown by their style.
    const double value = ReadNumberText(AAttrs.Value, ARow, ACol);
    FWorksheet->WriteNumber(cell, value);
    if (params && IsDateTimeFormat(params->GetNumFormat())) {
      cell->ContentType = cctDateTime;
      // The same shift as in ReadNumber; DateOffset gives 0 for interval formats, so these need no
      // test here.
      if (value >= 1) cell->SetDateTime(value + DateOffset(params));
    }
  } else if (type == "date" || type == "time") {
    try {
      FWorksheet->WriteDateTime(cell, ExtractDateTimeFromNode(AAttrs, params));
    } catch (const EConvertError&) {
      throw ERoDadovediradReader(Format(rsNotADate, GetCellString(ARow, ACol), FWorksheet->Name(),
                                        AAttrs.DateValue ? AAttrs.DateValue : ""));
    }
  } else if (type == "string") {
    // Every paragraph of the result, joined as a text cell's are. An empty
    // text stays the formula's value, also for a formula that is not read.
    std::string text;
    int paragraphs = 0;
    // In a plain cell the node is null and pugixml gives a null first child for it, so the loop
    // below does not run and the paragraph is not added twice.
    if (AAttrs.Paragraph) {
      text = AAttrs.Paragraph;
      paragraphs = 1;
    }
    for (TDOMNode p = AAttrs.Node.first_child(); p; p = p.next_sibling()) {
      if (!IsNamed(p, "text:p")) continue;
      if (paragraphs++ > 0) text += '\n';
      AppendTextContent(p, text, nullptr);
    }
    // The attribute counts only when there is no paragraph at all; an empty paragraph is a result
    // of its own. With neither of them nothing is written.
    if (paragraphs == 0 && AAttrs.StringValue) text = AAttrs.StringValue;
    if (!text.empty())
      FWorksheet->WriteText(cell, text);
    else if (paragraphs > 0 || AAttrs.StringValue)
      FWorksheet->WriteEmptyTextResult(cell);
  } else if (type == "boolean") {
    FWorksheet->WriteBoolValue(cell, SameText(AAttrs.BooleanValue, "true"));
  } else if (AAttrs.Value && *AAttrs.Value) {
    // Reached for a type not named above or for none: a value that is there is kept as text.
    FWorksheet->WriteText(cell, AAttrs.Value);
  }
  CellDone(cell);
}

// Looks at the latest run of the column and then at FPendingFormulaCells. The runs are keyed by
// column alone, so the sheet has to be compared as well.
bool TsSpreadOpenDocReader::PendingFormulaAt(uint32_t ARow, uint32_t ACol) const {
  const auto run = FPendingRuns.find(ACol);
  if (run != FPendingRuns.end()) {
    const TPendingFormula& pending = FPendingFormulas[run->second.Last];
    if (pending.Sheet == FWorksheet && ARow >= pending.Row && ARow <= pending.LastRow) return true;
  }
  return FPendingFormulaCells.count(RowColKey(ARow, ACol)) > 0;
}

// Parses one formula and stores its A1 form in a cell that ReadFormula made. When that fails, the
// problem is logged with the cell's place and the OpenDocument text is kept, so one bad formula
// does not stop the load.
void TsSpreadOpenDocReader::StorePendingFormula(TsSpreadsheetParser& AParser, TsWorksheet* ASheet,
                                                uint32_t ARow, uint32_t ACol, const std::string& AText) {
  const PCell cell = ASheet->FindCell(ARow, ACol);
  if (!cell) return;
  const auto where = [&] { return ASheet->Name() + "!" + GetCellString(ARow, ACol); };
  // A reference into another file ("['file:///x.ods'#$Sheet1.A1]") cannot be
  // read here; the formula keeps its text and the value the file stores.
  if (AText.find("'#") != std::string::npos) {
    // The two characters may also stand in a string constant, so the formula is set aside only
    // when a reference to a file is really found.
    const TsOtherFileReferences refs = FindOtherFileReferences(AText);
    if (!refs.Files.empty()) {
      for (const std::string& file : refs.Files)
        FWorkbook->AddCellProblem(Format(rsOtherFileFormulas, file), where());
      ASheet->KeepFormula(cell, AText, fdOpenDocument);
      return;
    }
  }
  try {
    // Parsing one syntax and writing the other does the translation: "[.A1]+[.B2]" comes out as
    // "A1+B2".
    AParser.SetExpression(fdOpenDocument, AText);
    const std::string excel = AParser.GetExpression(fdExcelA1);
    if (AParser.Has3DLinks())
      cell->Flags.Include(cf3dFormula);
    else
      cell->Flags.Exclude(cf3dFormula);
    // As for the other formats, a file's formula keeps its text until it is first used.
    ASheet->Formulas().AddFormula(ARow, ACol, excel);
    // Set only after AddFormula has returned, so a text that throws on the way does not mark the
    // cell here.
    cell->Flags.Include(cfHasFormula);
  } catch (const std::exception& e) {
    FWorkbook->AddCellProblem(Format(rsFormulaNotRead, e.what()), where());
    ASheet->KeepFormula(cell, AText, fdOpenDocument);
  }
}

// Ends as StorePendingFormula does but parses nothing: ConvertPendingText has already checked the
// text for the whole run.
void TsSpreadOpenDocReader::StoreConvertedFormula(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol,
                                                  const TConvertedText& AText) {
  const PCell cell = ASheet->FindCell(ARow, ACol);
  if (!cell) return;
  // As for the other formats, a file's formula keeps its text until it is first used.
  ASheet->Formulas().AddFormula(ARow, ACol, AText.Excel);
  cell->Flags.Include(cfHasFormula);
  if (AText.Is3D)
    cell->Flags.Include(cf3dFormula);
  else
    cell->Flags.Exclude(cf3dFormula);
}

// Translates the text of a run once for all its rows. An empty Excel text in the result means that
// this cannot be done, and the cells are then parsed one by one by StorePendingFormula, which also
// logs their problems.
TsSpreadOpenDocReader::TConvertedText TsSpreadOpenDocReader::ConvertPendingText(TsSpreadsheetParser& AParser,
                                                                                const TPendingFormula& ARun) {
  const TsFormulaText& ods = ARun.Text;
  const std::string text = ods.Str(ARun.Row);
  if (text.find("'#") != std::string::npos) return {};
  TConvertedText converted;
  try {
    AParser.SetExpression(fdOpenDocument, text);
    const std::string excel = AParser.GetExpression(fdExcelA1);
    converted.Is3D = AParser.Has3DLinks();
    if (!ods.Marked()) {
      // The same text at every row.
      converted.Excel = TsFormulaText::FromEncoded(excel, false);
      return converted;
    }
    // When the text read one row lower parses as the A1 text read there, so does the text read at any row.
    converted.Excel = TsFormulaText::Make(excel, ARun.Row);
    // The proof for the other rows: if the first row gives "A5*2", the next must parse to "A6*2",
    // just what the shared text reads there. If they differ, the run is not converted as a whole.
    AParser.SetExpression(fdOpenDocument, ods.Str(ARun.Row + 1));
    if (AParser.GetExpression(fdExcelA1) != converted.Excel.Str(ARun.Row + 1)) return {};
  } catch (const std::exception&) {
    // Not logged here, as parsing the cells singly meets the same problem and reports it with its
    // address.
    return {};
  }
  return converted;
}

// Works through the queue in three steps: the runs of each sheet are merged into cell order and
// stored, then the copies are made, then both queues are emptied. The order matters, since a copy
// needs the formula of its source cell.
void TsSpreadOpenDocReader::ReadPendingFormulas() {
  // One parser per sheet: it only checks the texts and gives their A1 form,
  // which does not depend on the formula's own cell.
  std::unique_ptr<TsSpreadsheetParser> parser;
  const auto parserOf = [&](TsWorksheet* ASheet) -> TsSpreadsheetParser& {
    // Kept as long as the sheet stays the same, so the defined names are not added again for each
    // formula.
    if (!parser || parser->Worksheet() != ASheet) {
      parser = std::make_unique<TsSpreadsheetParser>(ASheet);
      parser->AddDefinedNames();
    }
    return *parser;
  };
  // The runs alone hold their texts now: a text held once is one formula's, parsed as that formula.
  FPendingRuns.clear();
  std::unordered_map<const void*, TConvertedText> converted;
  const auto convertedOf = [&](const TPendingFormula& ARun) -> const TConvertedText* {
    // A text used by one cell alone gains nothing from conversion, which may parse it twice.
    if (ARun.Row == ARun.LastRow && !ARun.Text.HeldByOthers()) return nullptr;
    // A failed conversion is kept too, as an empty entry, so other runs of the text do not try
    // again. The pointers returned stay valid while the map grows, because unordered_map does not
    // move its elements.
    auto [it, added] = converted.try_emplace(ARun.Text.Id());
    if (added) it->second = ConvertPendingText(parserOf(ARun.Sheet), ARun);
    return it->second.Excel.empty() ? nullptr : &it->second;
  };
  // The formulas are stored cell by cell in the order they were read, row by
  // row (the order the store's index grows cheapest in, and the order the
  // problems of those parsed alone are logged in): the runs of each sheet,
  // ordered by their first cell, are merged.
  struct TActive {
    // The next row of the run to be stored; it moves down from the run's first row to its last.
    uint32_t Row;
    uint32_t Col;
    const TPendingFormula* Run;
    // Null when the cells of the run are parsed one by one.
    const TConvertedText* Converted;
  };
  // Reversed on purpose: the standard heap keeps its greatest element in front, and here that has
  // to be the first cell in row order.
  const auto after = [](const TActive& A, const TActive& B) {
    return A.Row != B.Row ? A.Row > B.Row : A.Col > B.Col;
  };
  std::vector<TActive> active;
  for (auto first = FPendingFormulas.begin(); first != FPendingFormulas.end();) {
    TsWorksheet* sheet = first->Sheet;
    const auto end = std::find_if(first, FPendingFormulas.end(),
                                  [&](const TPendingFormula& ARun) { return ARun.Sheet != sheet; });
    const auto byFirstCell = [](const TPendingFormula& A, const TPendingFormula& B) {
      return A.Row != B.Row ? A.Row < B.Row : A.Col < B.Col;
    };
    // Sorting moves the entries, so it has to be done before the merge takes pointers to them.
    if (!std::is_sorted(first, end, byFirstCell)) std::sort(first, end, byFirstCell);
    for (auto next = first; next != end || !active.empty();) {
      // A run joins the heap once its first cell comes before all those waiting. Runs B2:B4 and C3
      // are stored as B2, B3, C3, B4.
      if (next != end &&
          (active.empty() || after(active.front(), TActive{next->Row, next->Col, nullptr, nullptr}))) {
        active.push_back({next->Row, next->Col, &*next, convertedOf(*next)});
        std::push_heap(active.begin(), active.end(), after);
        ++next;
        continue;
      }
      // Moves the first cell to the back, outside the heap, where its row may be changed without
      // breaking the heap's order.
      std::pop_heap(active.begin(), active.end(), after);
      TActive& cell = active.back();
      if (cell.Converted)
        StoreConvertedFormula(sheet, cell.Row, cell.Col, *cell.Converted);
      else
        StorePendingFormula(parserOf(sheet), sheet, cell.Row, cell.Col, cell.Run->Text.Str(cell.Row));
      if (cell.Row < cell.Run->LastRow) {
        // The run goes back into the heap with its next row, so cells of other runs can come in
        // between.
        ++cell.Row;
        std::push_heap(active.begin(), active.end(), after);
      } else {
        active.pop_back();
      }
    }
    first = end;
  }
  const TsFormulaLockScope lock(FWorkbook);
  for (const TPendingCopy& copy : FPendingCopies) {
    const PCell from = copy.Sheet->FindCell(copy.FromRow, copy.FromCol);
    const PCell to = copy.Sheet->FindCell(copy.ToRow, copy.ToCol);
    // A copy is skipped when either cell is missing or its source has no formula.
    if (!from || !to || !HasFormula(from)) continue;
    try {
      copy.Sheet->CopyFormula(from, to, copy.Sheet);
    } catch (const std::exception& e) {
      // A failed copy is logged and the rest go on.
      FWorkbook->AddErrorMsg(e.what());
    }
  }
  FPendingFormulas.clear();
  FPendingCopies.clear();
}

// Turns link targets such as "#Sheet2.A1" into "#Sheet2!A1". It looks the sheet up by name, so it
// has to run when the workbook's sheets are there.
void TsSpreadOpenDocReader::ReadSheetNameLinks() {
  if (FIsVirtualMode) return;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    for (TsHyperlink* link : FWorkbook->GetWorksheetByIndex(i)->Hyperlinks().GetEnumerator()) {
      std::string& target = link->Target;
      // The last dot, because a sheet name may contain dots itself: "#v1.2.B3" means cell B3 of
      // sheet "v1.2".
      const size_t dot = target.rfind('.');
      if (target.rfind('#', 0) != 0 || dot == std::string::npos || dot < 2 ||
          target.find('!') != std::string::npos)
        continue;
      std::string sheet = target.substr(1, dot - 1);
      // Quotes are taken off only for the lookup, and 'It''s' is looked up as It's. The target
      // itself keeps them.
      if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'')
        sheet = StringReplaceAll(sheet.substr(1, sheet.size() - 2), "''", "'");
      // Without a sheet of that name the dot may be part of something else, so the target stays as
      // it is.
      if (FWorkbook->GetWorksheetByName(sheet)) target[dot] = '!';
    }
  }
}

// Joins the paragraphs of the cell's annotations into one comment, a line for each paragraph. With
// several annotations the texts follow each other and the last author wins.
void TsSpreadOpenDocReader::ReadComment(uint32_t ARow, uint32_t ACol, TDOMNode ACellNode) {
  std::string comment, author;
  bool found = false;
  int lines = 0;
  for (TDOMNode note = ACellNode.first_child(); note; note = note.next_sibling()) {
    if (!IsNamed(note, "office:annotation")) continue;
    for (TDOMNode p = note.first_child(); p; p = p.next_sibling()) {
      if (IsNamed(p, "dc:creator")) author = GetNodeTextContent(p);
      if (!IsNamed(p, "text:p")) continue;
      std::string line;
      for (TDOMNode child = p.first_child(); child; child = child.next_sibling()) {
        if (IsText(child)) {
          line += child.value();
          found = true;
        } else if (IsNamed(child, "text:span")) {
          AppendTextContent(child, line, nullptr);
          found = true;
        } else if (IsNamed(child, "text:s")) {
          // Blanks and tabs are added but do not count as found, so a note made of nothing else is
          // not written.
          line.append(static_cast<size_t>(SpaceCount(child)), ' ');
        } else if (IsNamed(child, "text:tab")) {
          line += '\t';
        } else if (IsTextField(child)) {
          AppendTextContent(child, line, nullptr);
          found = true;
        }
      }
      // A line break of a comment is a line feed, as the comment editor makes it.
      if (lines++ > 0) comment += "\n";
      comment += line;
    }
  }
  // Written once after the loops, as the worksheet gets a single comment for the cell.
  if (found && !FIsVirtualMode) FWorksheet->WriteCommentAt(ARow, ACol, comment, author);
}

}  // namespace celvane
