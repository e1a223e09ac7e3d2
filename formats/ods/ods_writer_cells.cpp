/*
 * Turns worksheet cells into OpenDocument table-cell elements. Each value writer picks the value
 * attributes, adds the style, repeat and span attributes, then puts the comment before the
 * paragraph with the shown text. Style lookups go through a per-format cache, and a pending column
 * repeat is passed in a member that the next style lookup uses up. Labels with links, formatted
 * runs, line breaks or odd blanks take a slower path that builds paragraphs piece by piece. The
 * text styles must be collected before such labels are written, since their runs look up style
 * names in that list.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "formats/ods/ods_writer.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_writers.h"
#include "runtime/DateTimeISO.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

constexpr std::string_view rsInvalidCommentCharacters = "Invalid character(s) in cell comment \"%s\".";
constexpr std::string_view rsHyperlinkOnNonText =
    "Cell %s: OpenDocument supports hyperlinks for text cells only.";

// The length of the line break at AText[APos], 0 where none starts: a line
// feed, with a carriage return before or after it. A carriage return alone is
// a character of a cell's paragraph and a line break of a comment's, where
// other programs take it for a blank otherwise.
size_t LineBreakAt(std::string_view AText, size_t APos, bool ALoneReturnBreaks = false) {
  // APos must lie inside AText, as it is read unchecked. "\r\n" and "\n\r" give 2, while "\n\n"
  // gives 1 at both places, so a blank line survives.
  const char c = AText[APos];
  const char next = APos + 1 < AText.size() ? AText[APos + 1] : 0;
  if (c == '\n') return next == '\r' ? 2 : 1;
  if (c != '\r') return 0;
  return next == '\n' ? 2 : ALoneReturnBreaks ? 1 : 0;
}

// True when AText can go into a paragraph as it stands: valid UTF-8 of XML
// characters, no control character, nothing to escape, no line break and no
// blank that a reader would fold (two in a row, or one at an end).
bool IsPlainParagraphText(std::string_view AText) {
  // front and back below may not be called on an empty view.
  if (AText.empty()) return true;
  if (AText.front() == ' ' || AText.back() == ' ') return false;
  char prev = 0;
  bool ascii = true;
  for (const char c : AText) {
    const auto b = static_cast<unsigned char>(c);
    // The limit of 32 also catches tabs and line breaks, which need elements of their own in a
    // paragraph.
    if (b < 32 || IsXMLEscapedChar(c)) return false;
    if (c == ' ' && prev == ' ') return false;
    // Collected along the way so that pure ASCII text skips the two UTF-8 scans at the end.
    ascii &= b < 0x80;
    prev = c;
  }
  return ascii || (IsValidUTF8(AText) && FindNonXMLCharacter(AText) == std::string_view::npos);
}

// The text a call put into ABuffer. The bound restates what the call promises, so
// that GCC's checks of the copies made from the buffer know its size.
template <size_t N>
std::string_view InBuffer(const char (&ABuffer)[N], size_t ALength) {
  return std::string_view(ABuffer, std::min(ALength, N));
}

// The shortest text that reads back to AValue, as std::to_chars writes it: the
// sign of a negative zero is kept.
std::string_view ShortestText(double AValue, char (&AText)[kFloatTextBufferSize]) {
  static_assert(kFloatTextBufferSize >= kShortestFloatChars);
  // This view points to a literal and leaves AText unwritten. A caller that edits the buffer in
  // place must rule out "-0" first, as WriteNumber does through ShortestIsFloatToStr.
  if (AValue == 0 && std::signbit(AValue)) return "-0";
  return InBuffer(AText, static_cast<size_t>(FloatToShortestChars(AText, AValue) - AText));
}

// True when FloatToStr gives AShortest (decimal separator aside) for the same
// value: a fixed-point text of at most 15 significant digits, which is the
// value rounded at 15 digits, and not beyond the 15 integer digits after which
// FloatToStr turns to an exponent. Negative zero is written "0" there.
bool ShortestIsFloatToStr(std::string_view AShortest) {
  // For example "0.00012" passes with two significant digits, "1234567890123456" fails on its 16
  // integer digits, and "0.30000000000000004" fails on its 17 significant digits.
  if (AShortest.find('e') != std::string_view::npos || AShortest == "-0") return false;
  if (!AShortest.empty() && AShortest.front() == '-') AShortest.remove_prefix(1);
  const size_t point = AShortest.find('.');
  // Counts the characters before the point once the sign is gone, so the sign does not use up one
  // of the 15 places.
  if ((point == std::string_view::npos ? AShortest.size() : point) > 15) return false;
  size_t digits = 0;
  bool leading = true;
  for (const char c : AShortest) {
    if (c == '.') continue;
    // Zeros before the first other digit are not significant, on either side of the point. Zeros
    // after it count.
    if (leading && c == '0') continue;
    leading = false;
    ++digits;
  }
  return digits <= 15;
}

// The text of one cell written in one piece into room reserved at the end of
// the part's text: a cell is a dozen short pieces, each of which would
// otherwise be an append of its own. Done commits what was written; nothing
// else may go into the part before it.
class TCellText {
 public:
  static constexpr size_t kRoom = TsSpreadOpenDocWriter::kCellTextRoom;
  // FEnd is computed from FPos, so FPos has to stay declared before FEnd: members are initialised
  // in the order of their declaration.
  explicit TCellText(TXMLTextWriter& AOut) : FOut(AOut), FPos(AOut.Reserve(kRoom)), FEnd(FPos + kRoom) {}
  TCellText(const TCellText&) = delete;
  TCellText& operator=(const TCellText&) = delete;
  TCellText& operator<<(std::string_view AText) {
    // A null FPos means that no room is held, as after Done. The next piece then gets new room
    // through Spill, so writing may go on after a commit.
    if (!FPos || AText.size() > static_cast<size_t>(FEnd - FPos)) return Spill(AText);
    std::memcpy(FPos, AText.data(), AText.size());
    FPos += AText.size();
    return *this;
  }
  // AText escaped as TXMLTextWriter::AppendXMLText escapes it.
  void AddXMLText(std::string_view AText) {
    if (!NeedsXMLEscape(AText)) {
      *this << AText;
      return;
    }
    // What was gathered so far must reach the part before the escaped text is appended behind it,
    // or the pieces would change order. FPos is null afterwards, so the next piece reserves again.
    Done();
    FOut.AppendXMLText(AText);
  }
  void Done() {
    // Clearing FPos makes a second call harmless. There is no destructor that commits, so a writer
    // has to call this on each path that ends the cell.
    if (FPos) FOut.Commit(FPos);
    FPos = nullptr;
  }

 private:
  // The rare way, out of line so that the common one stays small: new room,
  // or a text longer than any room straight into the part.
  [[gnu::noinline]] TCellText& Spill(std::string_view AText) {
    Done();
    // Such a text can't fit even into fresh room. No room is held after it, so the next piece
    // comes through here again.
    if (AText.size() > kRoom) {
      FOut.Append(AText);
      return *this;
    }
    FPos = FOut.Reserve(kRoom);
    FEnd = FPos + kRoom;
    std::memcpy(FPos, AText.data(), AText.size());
    FPos += AText.size();
    return *this;
  }

  TXMLTextWriter& FOut;
  char* FPos;
  char* FEnd;
};

}  // namespace

// ------------------------------------------------------------ shared pieces

std::string TsSpreadOpenDocWriter::LinkTarget(const std::string& ATarget) {
  // A relative path counts from the package, one folder below the document's own.
  std::string target, bookmark;
  SplitHyperlink(ATarget, target, bookmark);
  // A target with a colon, such as "mailto:x" or a drive letter, is not relative and stays as it
  // is. An empty target is a place in this document and gets no "../" either.
  if (!target.empty() && target.rfind("file:", 0) != 0 && target.find("://") == std::string::npos &&
      target.find(':') == std::string::npos)
    target = "../" + target;
  FixHyperlinkPathDelims(target);
  // A bookmark without a target is converted to the ODS notation of a cell address; one that
  // belongs to another document is kept as given. If nothing follows the '#' in the source, the
  // bare '#' is put back.
  if (!bookmark.empty())
    target += "#" + (target.empty() ? ExcelBookmarkToODS(bookmark) : bookmark);
  else if (ATarget.find('#') != std::string::npos)
    target += '#';
  return target;
}

std::string TsSpreadOpenDocWriter::GetCellStyleName(const TCell* ACell) const {
  return CellStyleName(ACell, FWorksheet->ConditionalFormatIndexAt(ACell->Row, ACell->Col));
}

// The last entry of cf decides, combined with the cell's own format, because one cell can name
// just one style. An empty result stands for the default look, for which no "ce" style is named.
std::string TsSpreadOpenDocWriter::CellStyleName(const TCell* ACell, const std::vector<int32_t>& cf) const {
  if (!cf.empty() && WritesConditionalCellStyles())
    return "ce" + IntToStr(ConditionalCellStyleNumber(cf.back(), ACell->FormatIndex));
  const TsCellFormat* format = FWorkbook->GetPointerToCellFormat(ACell->FormatIndex);
  if (format->UsedFormattingFields.Empty()) return {};
  return "ce" + IntToStr(ACell->FormatIndex);
}

// Starts from a fresh entry, so nothing remains from the format that used FOtherFormatInfo before.
// NumberType is indexed 0 for positive, 1 for negative and 2 for zero, and WriteNumber picks its
// index in the same order.
void TsSpreadOpenDocWriter::FillFormatInfo(int32_t AFormatIndex, TFormatInfo& AInfo) const {
  AInfo = TFormatInfo();
  AInfo.Known = true;
  const TsCellFormat* format = FWorkbook->GetPointerToCellFormat(AFormatIndex);
  const TsNumFormatParams* params = FWorkbook->GetNumberFormat(format->NumberFormatIndex);
  for (std::string_view& type : AInfo.NumberType) type = "float";
  if (!format->UsedFormattingFields.Empty()) {
    AInfo.StyleAttribute = " table:style-name=\"ce" + IntToStr(AFormatIndex) + "\"";
    if (params) {
      // Negative numbers show in the second section and zeros in the third, where there are.
      const size_t n = params->Sections.size();
      // With two sections this gives {0, 1, 0}: zeros fall back to the first section. With no
      // sections even index 0 is out of range, and the check in the loop leaves all three at
      // "float".
      const size_t sections[3] = {0, n >= 2 ? size_t{1} : 0, n >= 3 ? size_t{2} : 0};
      for (int i = 0; i < 3; ++i) {
        if (sections[i] >= n) continue;
        const TsNumSectionFlags kind = params->Sections[sections[i]].Kind;
        if (kind.Contains(nsfPercent))
          AInfo.NumberType[i] = "percentage";
        else if (kind.Contains(nsfCurrency))
          AInfo.NumberType[i] = "currency";
      }
    }
  }
  AInfo.PlainNumbers = FWorksheet->ShowsNumbersAsFloatToStr(AFormatIndex);
  AInfo.TimeInterval = IsTimeIntervalParams(params);
  if (params && !params->Sections.empty()) {
    const TsNumFormatSection& first = params->Sections[0];
    // Judged by the first section alone. Decimals outside 1 to 3 leave TimeDecimals at its
    // default.
    AInfo.TimeOnly = first.Kind.Contains(nsfTime) && !first.Kind.Contains(nsfDate);
    if (AInfo.TimeOnly && first.Decimals >= 1 && first.Decimals <= 3) AInfo.TimeDecimals = first.Decimals;
  }
}

// The entry is filled on first use and then reused. WriteNumber and WriteDateTime hold the
// reference while StyleAttribute asks again for the same index. That is in order because the
// second request finds the entry present and does not resize the list.
const TsSpreadOpenDocWriter::TFormatInfo& TsSpreadOpenDocWriter::FormatInfo(int32_t AFormatIndex) {
  // Indexes outside the workbook's list share one scratch entry that is refilled on each such
  // call, so its content holds just until the next one.
  if (AFormatIndex < 0 || AFormatIndex >= FWorkbook->GetNumCellFormats()) {
    FillFormatInfo(AFormatIndex, FOtherFormatInfo);
    return FOtherFormatInfo;
  }
  const auto index = static_cast<size_t>(AFormatIndex);
  if (index >= FFormatInfo.size()) FFormatInfo.resize(index + 1);
  if (!FFormatInfo[index].Known) FillFormatInfo(AFormatIndex, FFormatInfo[index]);
  return FFormatInfo[index];
}

// Needs FFormattedCols sorted by column. INT32_MIN is the smallest second value, so the search
// lands on the first pair of ACol if there is one, and otherwise on a later column or the end.
bool TsSpreadOpenDocWriter::InFormattedCol(uint32_t ACol) const {
  if (!FHasColFormats) return false;
  const auto it =
      std::lower_bound(FFormattedCols.begin(), FFormattedCols.end(), std::make_pair(ACol, INT32_MIN));
  return it != FFormattedCols.end() && it->first == ACol;
}

// The view may point into a member buffer that the next call overwrites, so use or copy it at
// once. Call it once for a cell being written: it also uses up the pending FRepeatColumns.
std::string_view TsSpreadOpenDocWriter::StyleAttribute(const TCell* ACell) {
  std::string_view attribute;
  // The lookup for a cell is skipped when no column has conditional formats, and the cached
  // attribute is then used without building a string.
  const std::vector<int32_t> formats =
      FCondFormatCols.empty() ? std::vector<int32_t>() : CellConditionalFormats(ACell);
  if (formats.empty()) {
    attribute = FormatInfo(ACell->FormatIndex).StyleAttribute;
  } else {
    const std::string name = CellStyleName(ACell, formats);
    FCondStyleAttribute.clear();
    if (!name.empty()) FCondStyleAttribute.append(" table:style-name=\"").append(name).append("\"");
    attribute = FCondStyleAttribute;
  }
  // A cell of the default look names it, or it would take its column's format.
  if (attribute.empty() && InFormattedCol(ACell->Col)) attribute = " table:style-name=\"Default\"";
  // With FRepeatColumns at 3 the attribute gains table:number-columns-repeated="3". The count goes
  // back to 1 at once, or the following cell would be repeated too.
  if (FRepeatColumns > 1) {
    FRepeatAttribute.assign(attribute).append(" table:number-columns-repeated=\"");
    FRepeatAttribute.append(IntToStr(FRepeatColumns)).append("\"");
    FRepeatColumns = 1;
    return FRepeatAttribute;
  }
  return attribute;
}

// A flagged cell, for example one with cfHasFormula, has content of its own that a repeat would
// multiply. A NaN is left out as well, since WriteNumber turns it into an error cell.
bool TsSpreadOpenDocWriter::RepeatableCell(const TCell& ACell) const {
  if (!ACell.Flags.Empty() || ACell.ContentType == cctEmpty ||
      !FWorksheet->Cells().RichTextParams(&ACell).empty())
    return false;
  return ACell.ContentType != cctNumber || !std::isnan(ACell.NumberValue);
}

bool TsSpreadOpenDocWriter::SameCells(const TCell& A, const TCell& B) {
  if (!RepeatableCell(A) || !RepeatableCell(B) || A.ContentType != B.ContentType ||
      A.FormatIndex != B.FormatIndex)
    return false;
  switch (A.ContentType) {
    case cctNumber:
      // Compared by bits because 0 and -0 are equal as numbers but are written as "0" and "-0".
      if (std::memcmp(&A.NumberValue, &B.NumberValue, sizeof(double)) != 0) return false;
      break;
    case cctDateTime:
      if (std::memcmp(&A.DateTimeValue, &B.DateTimeValue, sizeof(double)) != 0) return false;
      break;
    case cctBool:
      if (A.BoolValue != B.BoolValue) return false;
      break;
    case cctError:
      if (A.ErrorValue != B.ErrorValue) return false;
      break;
    case cctUTF8String:
      if (A.Text().View() != B.Text().View()) return false;
      break;
    // Content types without a comparison above count as different, which costs a longer file but
    // never a wrong value.
    default:
      return false;
  }
  // The look may follow the place (conditional formats, formatted columns).
  const std::string look(StyleAttribute(&A));
  // The first look was copied to a string because this call may reuse the same buffer.
  // FRepeatColumns must be 1 during the comparison; otherwise the first call would take the repeat
  // into its text and the two looks would differ.
  return look == StyleAttribute(&B);
}

// Counts ACell itself, so the result is at least 1. Equal cells in columns 4, 5 and 6 with no cell
// in column 7 give 3.
uint32_t TsSpreadOpenDocWriter::EqualCellsFrom(const TCell& ACell) {
  if (!RepeatableCell(ACell)) return 1;
  uint32_t count = 1;
  while (ACell.Col + count < static_cast<uint32_t>(kODSMaxColCount)) {
    const TCell* next = FWorksheet->FindCell(ACell.Row, ACell.Col + count);
    // A missing cell ends the run as a different one does, because the repeat covers adjoining
    // columns.
    if (!next || !SameCells(ACell, *next)) break;
    ++count;
  }
  return count;
}

void TsSpreadOpenDocWriter::AppendStyle(const TCell* ACell) {
  *FOut << StyleAttribute(ACell);
}

// Just the base cell of a merged range carries the spans; other cells get an empty text.
// ALeadingBlanks asks for the blank that parts the attributes from what was written before, for
// callers that haven't put one there.
std::string TsSpreadOpenDocWriter::SpanAttributes(const TCell* ACell, bool ALeadingBlanks) const {
  uint32_t r1, c1, r2, c2;
  if (!TsWorksheet::IsMerged(ACell) || !FWorksheet->IsMergeBase(ACell) ||
      !FWorksheet->FindMergedRange(ACell, r1, c1, r2, c2))
    return {};
  std::string text = ALeadingBlanks ? " " : "";
  // Both ends belong to the range, hence the + 1: columns 1 to 3 span 3. Widening to 64 bits first
  // keeps the sum from wrapping around.
  text.append("table:number-columns-spanned=\"").append(IntToStr(int64_t{c2} - c1 + 1));
  text.append("\" table:number-rows-spanned=\"").append(IntToStr(int64_t{r2} - r1 + 1)).append("\"");
  return text;
}

// An empty result means that there is no comment to write. WriteBlank and WriteFormula rely on
// this to choose between a closing tag and the short "/>" form.
std::string TsSpreadOpenDocWriter::GetCommentXML(const TCell* ACell) const {
  const TsComment* note = FWorksheet->HasComment(ACell) ? FWorksheet->FindComment(ACell) : nullptr;
  if (!note || note->Text.empty()) return {};
  const std::string& comment = note->Text;
  std::string xml = "<office:annotation office:display=\"false\">";
  bool invalid = false;
  if (!note->Author.empty()) {
    std::string author = note->Author;
    if (!ValidXMLText(author)) invalid = true;
    xml += "<dc:creator>" + author + "</dc:creator>";
  }
  size_t start = 0;
  const std::string_view text = comment;
  // Runs one step past the last character so that the last line is closed as well. "a\r\nb" gives
  // two paragraphs, and "a\n" gives "a" and an empty one.
  for (size_t i = 0; i <= text.size();) {
    // The end position is kept away from LineBreakAt, which reads the character there.
    const size_t lineBreak = i < text.size() ? LineBreakAt(text, i, true) : 0;
    if (i == text.size() || lineBreak > 0) {
      std::string line(text.substr(start, i - start));
      if (!ValidXMLText(line, false)) invalid = true;
      xml += "<text:p>";
      AppendSpacedText(xml, line, true);
      xml += "</text:p>";
      if (i == text.size()) break;
      i += lineBreak;
      start = i;
      continue;
    }
    ++i;
  }
  // Reported once per comment, however many lines or names were affected, and with the comment's
  // original text.
  if (invalid) FWorkbook->AddErrorMsgFmt(rsInvalidCommentCharacters, comment);
  return xml + "</office:annotation>";
}

// Logs and nothing more: the cell is still written, without its link. WriteLabel does not call it,
// as text cells can carry one.
void TsSpreadOpenDocWriter::LogHyperlinkOnNonText(const TCell* ACell) {
  if (TsBasicWorksheet::HasHyperlink(ACell))
    FWorkbook->AddErrorMsgFmt(rsHyperlinkOnNonText, GetCellString(ACell->Row, ACell->Col));
}

// ------------------------------------------------------------ value writers

void TsSpreadOpenDocWriter::WriteBlank(TStream&, uint32_t, uint32_t, PCell ACell) {
  LogHyperlinkOnNonText(ACell);
  TXMLTextWriter& out = *FOut;
  // A cell without formatting still needs a style attribute in a formatted column, where
  // StyleAttribute gives it the name "Default".
  const bool formatted =
      !FWorkbook->GetPointerToCellFormat(ACell->FormatIndex)->UsedFormattingFields.Empty() ||
      InFormattedCol(ACell->Col);
  const std::string note = GetCommentXML(ACell);
  out << "<table:table-cell";
  if (formatted) AppendStyle(ACell);
  out << SpanAttributes(ACell, true);
  // Decided after the note is built, because an unformatted cell with a comment needs an open
  // element to hold it.
  if (formatted || !note.empty())
    out << ">" << note << "</table:table-cell>";
  else
    out << "/>";
}

void TsSpreadOpenDocWriter::WriteBool(TStream&, uint32_t, uint32_t, bool AValue, PCell ACell) {
  LogHyperlinkOnNonText(ACell);
  TXMLTextWriter& out = *FOut;
  // The attribute takes the lower-case XML form, while the paragraph has the upper-case text that
  // a spreadsheet shows.
  out << "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\""
      << (AValue ? "true" : "false") << "\" ";
  AppendStyle(ACell);
  out << " " << SpanAttributes(ACell, false) << " >" << GetCommentXML(ACell) << "<text:p>"
      << (AValue ? "TRUE" : "FALSE") << "</text:p></table:table-cell>";
}

void TsSpreadOpenDocWriter::WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue,
                                        PCell ACell) {
  // A NaN has no number text to write, so the cell becomes an error cell. This comes before any
  // output, since WriteError writes the whole element itself.
  if (std::isnan(AValue)) {
    WriteError(AStream, ARow, ACol, errOverflow, ACell);
    return;
  }
  LogHyperlinkOnNonText(ACell);
  const TFormatInfo& info = FormatInfo(ACell->FormatIndex);
  TCellText cell(*FOut);
  // A negative zero is not below 0 but equal to it, so it takes the type of the zero section.
  cell << "<table:table-cell office:value-type=\""
       << info.NumberType[AValue < 0    ? 1
                          : AValue == 0 ? 2
                                        : 0]
       << "\" office:value=\"";
  char value[kFloatTextBufferSize];
  const bool infinite = std::isinf(AValue);
  const std::string_view valueText =
      infinite ? (AValue > 0 ? "1.#INF" : "-1.#INF") : ShortestText(AValue, value);
  cell << valueText << "\"" << StyleAttribute(ACell);
  if (TsWorksheet::IsMerged(ACell)) cell << SpanAttributes(ACell, true);
  cell << " >";
  if (FWorksheet->HasComment(ACell)) cell << GetCommentXML(ACell);
  cell << "<text:p>";
  if (infinite) {
    cell << valueText;
  } else if (info.PlainNumbers) {
    const char separator = FWorkbook->FormatSettings().DecimalSeparator;
    if (ShortestIsFloatToStr(valueText)) {
      // valueText is a view of this buffer, so the change shows in it. The office:value attribute
      // was copied out before and keeps its '.', which means that this must stay after that copy.
      std::replace(value, value + valueText.size(), '.', separator);
      cell.AddXMLText(valueText);
    } else {
      char text[kFloatTextBufferSize];
      cell.AddXMLText(InBuffer(text, FloatToStrBuffer(AValue, text, FWorkbook->FormatSettings())));
    }
  } else {
    cell.AddXMLText(FWorksheet->ReadAsText(ACell));
  }
  cell << "</text:p></table:table-cell>";
  cell.Done();
}

void TsSpreadOpenDocWriter::WriteDateTime(TStream&, uint32_t, uint32_t, double AValue, PCell ACell) {
  LogHyperlinkOnNonText(ACell);
  const TFormatInfo& info = FormatInfo(ACell->FormatIndex);
  TCellText cell(*FOut);
  // An infinite or NaN value has no date to show, so its paragraph stays empty.
  const std::string display = std::isfinite(AValue) ? FWorksheet->ReadAsText(ACell) : std::string();
  // Shared by both endings below. The annotation has to come before the paragraph inside the cell.
  const auto noteAndDisplay = [&] {
    if (FWorksheet->HasComment(ACell)) cell << GetCommentXML(ACell);
    cell << "<text:p>";
    cell.AddXMLText(display);
  };
  // Intervals are tested first and are written with 3 decimals. Other pure times use the decimals
  // of their format, and the rest go out as a date with time.
  if (info.TimeInterval) {
    cell << "<table:table-cell office:value-type=\"time\" office:time-value=\""
         << DurationToISO8601(AValue, 3) << "\"" << StyleAttribute(ACell);
    if (TsWorksheet::IsMerged(ACell)) cell << SpanAttributes(ACell, true);
    cell << ">";
    noteAndDisplay();
    cell << "</text:p></table:table-cell>";
    cell.Done();
    return;
  }
  if (info.TimeOnly) {
    cell << "<table:table-cell office:value-type=\"time\" office:time-value=\""
         << DurationToISO8601(AValue, info.TimeDecimals);
  } else {
    char text[kISODateTimeChars];
    // The length comes from the returned end, not from a terminating zero.
    const char* end = DateTimeToISO8601Chars(text, AValue, idfDateTime);
    cell << "<table:table-cell office:value-type=\"date\" office:date-value=\""
         << std::string_view(text, static_cast<size_t>(end - text));
  }
  // Closes the value that either branch above left open.
  cell << "\" " << StyleAttribute(ACell) << " ";
  if (TsWorksheet::IsMerged(ACell)) cell << SpanAttributes(ACell, true);
  cell << ">";
  noteAndDisplay();
  cell << "</text:p> </table:table-cell>";
  cell.Done();
}

void TsSpreadOpenDocWriter::WriteError(TStream&, uint32_t, uint32_t, TsErrorValue AValue, PCell ACell) {
  LogHyperlinkOnNonText(ACell);
  TXMLTextWriter& out = *FOut;
  // Not as a formula: an error constant has no formula that would give it.
  const std::string text = GetErrorValueStr(AValue);
  out << "<table:table-cell office:value-type=\"string\"";
  AppendStyle(ACell);
  // Without a string value, so that readers that know no error constants show the error's name.
  out << SpanAttributes(ACell, true) << " calcext:value-type=\"error\">" << GetCommentXML(ACell)
      << "<text:p>";
  out.AppendXMLText(text);
  out << "</text:p></table:table-cell>";
}

bool TsSpreadOpenDocWriter::OpenDocumentFormulaText(TsFormula& AFormula, std::string& AText) {
  try {
    // One parser serves the formulas of a sheet that bring none of their own. It is bound to its
    // worksheet and is rebuilt with the defined names when the writer moves to another.
    if (!AFormula.Parser && (!FFormulaParser || FFormulaParser->Worksheet() != FWorksheet)) {
      FFormulaParser.reset(new TsSpreadsheetParser(FWorksheet));
      FFormulaParser->AddDefinedNames();
    }
    // A formula that has its own parser is already parsed and is just rendered in the OpenDocument
    // dialect; otherwise its text is read as Excel A1 notation first.
    TsSpreadsheetParser* parser = AFormula.Parser.get();
    if (!parser) {
      parser = FFormulaParser.get();
      parser->SetExpression(fdExcelA1, AFormula.Text());
    }
    AText = parser->GetExpression(fdOpenDocument);
    return true;
  } catch (const std::exception& e) {
    // The problem is logged with sheet and cell, and false tells WriteFormula to write the stored
    // value instead.
    FWorkbook->AddCellProblem(Format(rsFormulaSavedAsValue, e.what()),
                              FWorksheet->Name() + "!" + GetCellString(AFormula.Row, AFormula.Col));
    return false;
  }
}

void TsSpreadOpenDocWriter::WriteFormula(TStream& AStream, uint32_t, uint32_t, PCell ACell) {
  std::string kept;
  // Must come first: it may write the whole cell itself. When it doesn't, kept can hold the
  // formula text that is used further down.
  if (WriteKeptFormulaAsValue(AStream, ACell, {fdOpenDocument}, fdOpenDocument, &kept)) return;
  LogHyperlinkOnNonText(ACell);
  TXMLTextWriter& out = *FOut;
  TsFormula* formula = FWorksheet->Formulas().FindFormulaOfCell(ACell);
  const std::string note = GetCommentXML(ACell);
  // Here the text is written without being parsed, and no result goes with it. "SUM(A1)" becomes
  // "of:=SUM(A1)", while a text that starts with "=" or "of:=" stays as it is.
  if (FWorkbook->Options().Contains(boIgnoreFormulas) || !formula) {
    std::string text = formula ? formula->Text() : std::string();
    if (text.rfind("of:=", 0) != 0 && text.rfind('=', 0) != 0) text = "of:=" + text;
    out << "<table:table-cell table:formula=\"";
    out.AppendXMLText(text);
    out << "\"";
    AppendStyle(ACell);
    out << SpanAttributes(ACell, true);
    if (!note.empty())
      out << ">" << note << "</table:table-cell>";
    else
      out << "/>";
    return;
  }
  std::string text;
  if (formula->Kept()) {
    text = kept;
  } else if (!OpenDocumentFormulaText(*formula, text)) {
    // One formula that cannot be written never costs the file: its value stands, and the log says so.
    TCell value = *ACell;
    // Cleared on a copy, so the copy passes as a plain value and the worksheet's cell keeps its
    // formula.
    value.Flags.Exclude(cfHasFormula);
    WriteCellByContentType(AStream, &value);
    return;
  }
  // With position 0, rfind looks at the start of the text alone, so an '=' further on doesn't
  // count.
  if (text.rfind('=', 0) != 0) text = "=" + text;

  std::string valueType;
  std::string value;
  std::string paragraph;
  // A cell without a stored result goes to the default case and is written with its formula only,
  // without value type or paragraph.
  switch (HasNoStoredValue(ACell) ? cctEmpty : ACell->ContentType) {
    case cctNumber:
      if (std::isnan(ACell->NumberValue)) {
        valueType = "string";
        value = " office:string-value=\"\" calcext:value-type=\"error\"";
        paragraph = "<text:p>" + GetErrorValueStr(errOverflow) + "</text:p>";
      } else {
        valueType = "float";
        value.assign(" office:value=\"")
            .append(std::isinf(ACell->NumberValue)
                        ? std::string(ACell->NumberValue > 0 ? "1.#INF" : "-1.#INF")
                        : FloatToShortestStr(ACell->NumberValue, '.'))
            .append("\"");
      }
      break;
    case cctUTF8String: {
      std::string s(ACell->Text().View());
      // Works on the copy in place, and the result serves both the attribute and the paragraph.
      ValidXMLText(s);
      valueType = "string";
      value.assign(" office:string-value=\"").append(s).append("\"");
      paragraph = "<text:p>" + s + "</text:p>";
      break;
    }
    case cctDateTime:
      // A value of a day or more has a date part: 1.5 is written as a date and 0.25, which is 6
      // hours, as a time. Values between -1 and 0 are times too.
      if (ACell->DateTimeValue >= 1 || ACell->DateTimeValue <= -1) {
        valueType = "date";
        value.assign(" office:date-value=\"")
            .append(DateTimeToISO8601(ACell->DateTimeValue, idfDateOrDateTime))
            .append("\"");
      } else {
        valueType = "time";
        value.assign(" office:time-value=\"").append(DurationToISO8601(ACell->DateTimeValue, 0)).append("\"");
      }
      break;
    case cctBool:
      valueType = "boolean";
      value = std::string(" office:boolean-value=\"") + (ACell->BoolValue ? "true" : "false") + "\"";
      break;
    case cctError:
      // As the office suites write error results, so that the error shows before a recalculation.
      valueType = "string";
      value = " office:string-value=\"\" calcext:value-type=\"error\"";
      paragraph = "<text:p>" + UTF8TextToXMLText(GetErrorValueStr(ACell->ErrorValue)) + "</text:p>";
      break;
    default:
      break;
  }
  // The result as shown, as the office suites write it, for the readers that
  // do not calculate.
  if (paragraph.empty() && !valueType.empty())
    paragraph = "<text:p>" + UTF8TextToXMLText(FWorksheet->ReadAsText(ACell)) + "</text:p>";
  out << "<table:table-cell table:formula=\"";
  out.AppendXMLText(text);
  out << "\"";
  if (!valueType.empty()) out << " office:value-type=\"" << valueType << "\"" << value;
  AppendStyle(ACell);
  out << SpanAttributes(ACell, true) << ">" << note << paragraph << "</table:table-cell>";
}

void TsSpreadOpenDocWriter::WriteLabel(TStream&, uint32_t, uint32_t, std::string_view AValue, PCell ACell) {
  TCellText cell(*FOut);
  cell << "<table:table-cell office:value-type=\"string\"" << StyleAttribute(ACell);
  if (TsWorksheet::IsMerged(ACell)) cell << SpanAttributes(ACell, true);
  cell << ">";
  if (FWorksheet->HasComment(ACell)) cell << GetCommentXML(ACell);
  // The common case: text that needs no link, no spans and no escaping goes out unchanged in the
  // same piece as its cell tag.
  if (!TsBasicWorksheet::HasHyperlink(ACell) && FWorksheet->Cells().RichTextParams(ACell).empty() &&
      IsPlainParagraphText(AValue)) {
    cell << "<text:p>" << AValue << "</text:p></table:table-cell>";
    cell.Done();
    return;
  }
  // AppendParagraphs writes to FOut directly, so the opening tag has to be committed first.
  cell.Done();
  AppendParagraphs(AValue, ACell);
  *FOut << "</table:table-cell>";
}

void TsSpreadOpenDocWriter::AppendParagraphs(std::string_view AValue, const TCell* ACell) {
  TXMLTextWriter& out = *FOut;
  std::string text(AValue);
  bool invalid = !ValidXMLText(text, false);

  // A linked cell becomes one paragraph with its whole text inside one link, and the run handling
  // below is not reached.
  if (const TsHyperlink* link =
          TsBasicWorksheet::HasHyperlink(ACell) ? FWorksheet->FindHyperlink(ACell) : nullptr) {
    out << "<text:p><text:a xlink:href=\"";
    out.AppendXMLText(LinkTarget(link->Target));
    out << "\" xlink:type=\"simple\">";
    std::string piece;
    AppendSpacedText(piece, text, true);
    out << piece << "</text:a></text:p>";
    if (invalid) FWorkbook->AddErrorMsgFmt(rsInvalidCharactersInCell, GetCellString(ACell->Row, ACell->Col));
    return;
  }

  // Runs count code points of the text before escaping.
  const TsRichTextParams& runs = FWorksheet->Cells().RichTextParams(ACell);
  std::string xml = "<text:p>";
  std::string part;
  // Passed to AppendSpacedText, because a blank that opens a paragraph would be dropped by a
  // reader while one between two parts may stand.
  bool atParagraphStart = true;
  const auto flushPart = [&](const std::string& AStyle) {
    // Nothing gathered means no empty span, as when a run starts at the first character or right
    // after a line break.
    if (part.empty()) return;
    std::string piece;
    AppendSpacedText(piece, part, atParagraphStart);
    if (AStyle.empty())
      xml += piece;
    else
      xml.append("<text:span text:style-name=\"")
          .append(AStyle)
          .append("\">")
          .append(piece)
          .append("</text:span>");
    part.clear();
    atParagraphStart = false;
  };
  // Matches by font pointer, so it depends on WriteTextStyles having filled the list. Several
  // names can stand for one font, and the first is taken. A font that isn't listed gives an
  // unstyled part.
  const auto styleOfRun = [&](size_t ARun) -> std::string {
    const TsFont* font = FWorkbook->GetFont(runs[ARun].FontIndex);
    for (const auto& entry : FRichTextFontList)
      if (entry.second == font) return entry.first;
    return {};
  };
  size_t run = 0;
  // FirstIndex counts from 1. For "abcd" with one run at 3, "ab" is flushed without a style and
  // "cd" gets the style of the run.
  int64_t charIndex = 1;
  std::string style;
  const std::string_view view = text;
  for (size_t i = 0; i < view.size();) {
    // A loop, since several runs may start at or before this character; the last of them sets the
    // style. The text gathered so far is flushed first, under the style that was valid for it.
    while (run < runs.size() && runs[run].FirstIndex <= charIndex) {
      flushPart(style);
      style = styleOfRun(run);
      ++run;
    }
    if (const size_t breakLength = LineBreakAt(view, i); breakLength > 0) {
      // A span can't reach across paragraphs, so it is closed here. The style variable stays, and
      // the next paragraph goes on with it.
      flushPart(style);
      xml += "</text:p><text:p>";
      atParagraphStart = true;
      i += breakLength;
      // Advances by the characters of the break, 2 for "\r\n", so that later runs still start at
      // the right place.
      charIndex += static_cast<int64_t>(breakLength);
      continue;
    }
    // At least 1, so that the loop moves on whatever size is reported.
    const int32_t size = std::max(UTF8CodepointSize(view.substr(i)), 1);
    part.append(view.substr(i, static_cast<size_t>(size)));
    i += static_cast<size_t>(size);
    ++charIndex;
  }
  flushPart(style);
  xml += "</text:p>";
  out << xml;
  if (invalid) FWorkbook->AddErrorMsgFmt(rsInvalidCharactersInCell, GetCellString(ACell->Row, ACell->Col));
}

// Writes one style per run, numbered through all sheets so that names stay unique in the document:
// T1, T2 and so on. A font used by several runs gets several styles.
void TsSpreadOpenDocWriter::WriteTextStyles() {
  TXMLTextWriter& out = *FOut;
  FRichTextFontList.clear();
  int64_t counter = 0;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    // Runs are kept apart from the cells: a sheet without any needs no walk over its cells.
    if (sheet->Cells().RichTextCount() == 0) continue;
    for (PCell cell : sheet->Cells().GetEnumerator()) {
      for (const TsRichTextParam& run : sheet->Cells().RichTextParams(cell)) {
        const std::string name = std::string("T").append(IntToStr(++counter));
        const TsFont* font = FWorkbook->GetFont(run.FontIndex);
        // Keeps the pointer that GetFont gave, which is what AppendParagraphs compares later, so
        // the fonts must stay in place until the cells are written.
        FRichTextFontList.emplace_back(name, font);
        out << "<style:style style:name=\"" << name << "\" style:family=\"text\"><style:text-properties "
            << GetFontProperties(font) << "/></style:style>";
      }
    }
  }
}

}  // namespace celvane
