/*
 * Reads a worksheet part of an xlsx file as a stream: bytes come in by Write, and Finish must
 * follow the last of them. Text before sheetData is gathered and parsed as a small document, the
 * rows are stored token by token without a tree, and the text after sheetData is gathered and
 * parsed at the end. A cell passes from its start tag through collected texts to one storing step,
 * fed either by the tokenizer or by a quicker scan for plain cells. The reader's own methods below
 * turn file style indexes into workbook formats and apply merged ranges and hyperlinks.
 */
#include <algorithm>
#include <cstring>

#include "formats/ooxml/xlsxooxml_dom.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxooxml_sheetdata.h"
#include "formats/ooxml/xlsxstrings.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Deeper nesting inside sheetData has no meaning and is refused.
constexpr size_t kMaxSheetDataDepth = 64;
// A hyperlink over more cells than this links the cells that exist and the first one.
constexpr uint64_t kMaxExpandedHyperlinkCells = 4096;

// The elements of sheetData by a small code; kPrefixed marks the form with
// the part's SpreadsheetML prefix.
constexpr uint8_t kOther = 0, kRow = 1, kC = 2, kV = 3, kF = 4, kIs = 5, kT = 6, kR = 7;
// Masking with kElementMask asks which element it is, whatever its prefix. Comparing whole codes
// also compares the prefix, which the matching of end tags relies on.
constexpr uint8_t kElementMask = 0x7F, kPrefixed = 0x80;

// The low bits name the element and the top bit says whether the prefix was there, so the prefixed
// and the bare form of c differ in kPrefixed alone. Names outside the small set give kOther
// without the prefix bit, and the caller must then compare their text.
uint8_t ElementCode(std::string_view AName, std::string_view APrefix) {
  const uint8_t prefix = StripElementPrefix(AName, APrefix) ? kPrefixed : 0;
  switch (AName.size()) {
    case 1:
      switch (AName[0]) {
        case 'c':
          return kC | prefix;
        case 'v':
          return kV | prefix;
        case 'f':
          return kF | prefix;
        case 't':
          return kT | prefix;
        case 'r':
          return kR | prefix;
      }
      break;
    case 2:
      if (AName[0] == 'i' && AName[1] == 's') return kIs | prefix;
      break;
    case 3:
      if (AName == "row") return kRow | prefix;
      break;
  }
  return kOther;
}

// Tells a number too large to convert, which callers treat as beyond the limits, from text that is
// no number at all. Empty text counts as no number.
bool AllDigits(std::string_view AText) {
  return !AText.empty() &&
         std::all_of(AText.begin(), AText.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A plain decimal count as written in r and s attributes; False for anything else.
bool ParseCount(std::string_view AText, uint32_t& AValue) {
  // Nine digits reach at most 999999999, which fits both uint32_t and int32_t, so the loop needs
  // no overflow test. Longer numbers are refused here even where they would still fit.
  if (AText.empty() || AText.size() > 9) return false;
  uint32_t value = 0;
  for (const char c : AText) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  // Written only on success, so a caller's value stays as it was when the text is refused.
  AValue = value;
  return true;
}

// Whether ARef is the usual text of the cell in column ACol of the row written
// ARowDigits: the column's letters in capitals, then the row's number. Files
// write nearly every reference so, and the next cell's is known beforehand.
bool IsCellRefOf(std::string_view ARef, uint32_t ACol, std::string_view ARowDigits) {
  char letters[3];
  size_t count = 0;
  // Columns count from 0 and are split by the number of letters: 0 to 25 have one, the next 676
  // have two, the rest three.
  if (ACol < 26) {
    letters[count++] = static_cast<char>('A' + ACol);
  } else if (ACol < 26 + 26 * 26) {
    // With the single letters taken off, column 26 becomes 0 and gives AA, and column 701 becomes
    // 675, which is 25 * 26 + 25 and gives ZZ.
    const uint32_t c = ACol - 26;
    letters[count++] = static_cast<char>('A' + c / 26);
    letters[count++] = static_cast<char>('A' + c % 26);
  } else if (ACol <= kOOXMLMaxCol) {
    // With 702 shorter names taken off, column 702 gives AAA. Column 16383 becomes 15681: 15681 /
    // 676 is 23 for X, 603 % 26 is 5 for F and 15681 % 26 is 3 for D, so XFD.
    const uint32_t c = ACol - (26 + 26 * 26);
    letters[count++] = static_cast<char>('A' + c / (26 * 26));
    letters[count++] = static_cast<char>('A' + c / 26 % 26);
    letters[count++] = static_cast<char>('A' + c % 26);
  } else {
    return false;
  }
  // BeginRow leaves the digits empty for a row beyond the limits. Without this test a bare "A"
  // would then match column 0.
  if (ARowDigits.empty() || ARef.size() != count + ARowDigits.size()) return false;
  // A few bytes: compared in line rather than by a call of memcmp.
  for (size_t k = 0; k < count; ++k)
    if (ARef[k] != letters[k]) return false;
  // The lengths were found equal above, so count + k stays inside ARef.
  for (size_t k = 0; k < ARowDigits.size(); ++k)
    if (ARef[count + k] != ARowDigits[k]) return false;
  return true;
}

// Where AStop first comes in AData from AFrom on, npos when it does not; ADecode
// is set when a byte before it is "&" or CR, which XML text decodes. The texts
// of a plain cell are a few bytes long: a loop in line beats a call of memchr
// (and a test of eight bytes at a time).
size_t ScanTo(std::string_view AData, size_t AFrom, char AStop, bool& ADecode) {
  // ADecode is only ever raised, not cleared, so the caller must set it to false first. It may be
  // raised even when AStop is not found.
  for (size_t i = AFrom; i < AData.size(); ++i) {
    const char c = AData[i];
    if (c == AStop) return i;
    ADecode |= c == '&' || c == '\r';
  }
  return std::string_view::npos;
}

}  // namespace

TsOOXMLSheetDataReader::TsOOXMLSheetDataReader(TsSpreadOOXMLReader& AReader, TSheetData& ASheet,
                                               TsWorksheet* AWorksheet)
    : FReader(AReader), FSheet(ASheet), FWorksheet(AWorksheet) {}

TsOOXMLSheetDataReader::~TsOOXMLSheetDataReader() = default;

// There is nothing to move in a stream that is only written forward; every call just answers with
// the number of bytes taken so far.
int64_t TsOOXMLSheetDataReader::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  (void)AOffset;
  (void)AOrigin;
  return FPart.Total;
}

int64_t TsOOXMLSheetDataReader::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  // Bytes that Take only holds back are still reported as written, since they stay in FPart for a
  // later call.
  if (FPart.Take(static_cast<const char*>(ABuffer), ACount, false)) Process(false);
  return ACount;
}

// To be called once, after the last Write. Passing true to Process tells the tokenizer that no
// more text follows, and the phase reached then decides what is left to read.
void TsOOXMLSheetDataReader::Finish() {
  FPart.Finish();
  Process(true);
  switch (FPhase) {
    case TPhase::Head: {
      // No sheetData: the whole part is the head, and the tail reads it as well.
      FHead.append(FPart.Text, FPart.Pos);
      const std::unique_ptr<TXMLDocument> doc = ParseXMLText(FHead);
      // Head, EndRows, tail: the same order as for a part that has rows, so later steps find the
      // sheet in the same state either way.
      FReader.ReadSheetHead(doc->document_element(), FWorksheet);
      EndRows();
      FReader.ReadSheetTail(doc->document_element(), {}, FSheet, FWorksheet);
      break;
    }
    case TPhase::Rows:
      // Still being among the rows here means that the end tag of sheetData never came, so the
      // part is cut short and is refused.
      throw ERoDadovediradReader(rsPartEndsInSheetData);
    case TPhase::Tail: {
      FTail.append(FPart.Text, FPart.Pos);
      const std::unique_ptr<TXMLDocument> doc = ParseXMLText(FTail);
      // The tail document holds only what followed sheetData, so the root of the head document is
      // handed over beside it for whatever stood before the rows.
      FReader.ReadSheetTail(doc->document_element(), FHeadDoc ? FHeadDoc->document_element() : TDOMNode(),
                            FSheet, FWorksheet);
      break;
    }
  }
  // The head document can go only now, as the tail reading above was given a node of it.
  FHeadDoc.reset();
}

// Takes as many whole tokens as the held text gives and leaves the rest, from FPart.Pos on, for
// the next call. The phase may change inside the loop, so one piece can hold the end of the head,
// all rows and the start of the tail.
void TsOOXMLSheetDataReader::Process(bool AFinal) {
  if (FPhase == TPhase::Tail) {
    // The rest is read as a document at the end.
    FTail.append(FPart.Text, FPart.Pos);
    FPart.Pos = FPart.Text.size();
    return;
  }
  if (FPart.Pos == 0 && FPhase == TPhase::Head && FPart.Text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    FPart.Pos = 3;
  // Only FPart.Pos moves while the loop runs. The text itself must not be changed there, since
  // data and the views cut from it point into it.
  const std::string_view data(FPart.Text);
  TsXMLChunkToken token;
  while (FPhase != TPhase::Tail) {
    // The quick scan is tried only directly inside a row written without a prefix: the comparison
    // with kRow is on the whole code, so a prefixed row goes to the tokenizer throughout.
    if (FPhase == TPhase::Rows && FDepth == 1 && FOpenCodes[0] == kRow && FPart.Pos + 2 < data.size() &&
        data[FPart.Pos] == '<' && data[FPart.Pos + 1] == 'c') {
      // A cell left to the tokenizer once is not scanned again: one cut off at the end of a piece
      // would be, with every piece that follows, until the tokenizer can take its start tag.
      const int64_t at = FPart.Total - static_cast<int64_t>(data.size()) + static_cast<int64_t>(FPart.Pos);
      // The mark is an offset in the whole part, because FPart.Pos counts only within the text
      // held now. With 10000 bytes taken, 300 of them held and Pos at 120, the cell starts at
      // 9820, and it keeps that number when more text arrives.
      if (at != FPlainLeftAt) {
        if (ReadPlainCell(data, FPart.Pos)) continue;
        FPlainLeftAt = at;
      }
    }
    // False means that no further whole token can be had from the text at hand, so the loop waits
    // for the next piece.
    if (!FScanner.Next(data, FPart.Pos, token, AFinal)) break;
    if (FPhase == TPhase::Head)
      HeadToken(token);
    else
      RowsToken(token);
  }
  // The phase turned to Tail inside this piece, so what follows sheetData here must go to FTail
  // now. Later pieces take the branch at the top.
  if (FPhase == TPhase::Tail) {
    FTail.append(FPart.Text, FPart.Pos);
    FPart.Pos = FPart.Text.size();
  }
}

// ------------------------------------------------------------ head

void TsOOXMLSheetDataReader::HeadToken(const TsXMLChunkToken& AToken) {
  // Copies tokens unchanged into FHead while counting open elements, until sheetData turns up as a
  // direct child of the root. A sheetData at any other depth is copied like the rest.
  if (AToken.Kind == TsXMLTokenKind::StartTag) {
    if (FHeadDepth == 0 && FRootName.empty()) {
      FRootName = std::string(AToken.Name);
      // The tail is re-opened with the root's own tag, namespace declarations included.
      FRootTag = std::string(AToken.Raw);
      // A root written as <a/> becomes <a>, so that further text can follow it as content.
      if (AToken.SelfClosing) FRootTag.replace(FRootTag.size() - 2, 2, ">");
      FPrefix = SpreadsheetMLPrefix(FRootTag);
    } else if (FHeadDepth == 1 && ElementNameIs(AToken.Name, "sheetData", FPrefix)) {
      // The sheetData tag is left out of FHead and does not raise the depth, since BeginRows
      // closes the root straight after the elements before it.
      BeginRows(AToken.SelfClosing);
      return;
    }
    if (!AToken.SelfClosing) ++FHeadDepth;
  } else if (AToken.Kind == TsXMLTokenKind::EndTag) {
    --FHeadDepth;
  }
  FHead.append(AToken.Raw);
}

// Closes the gathered head with the root's end tag, which makes it a complete document, and reads
// it before the first row is stored.
void TsOOXMLSheetDataReader::BeginRows(bool AEmpty) {
  FHead += "</" + FRootName + ">";
  FHeadDoc = ParseXMLText(FHead);
  // The text is no longer needed once it is parsed, so its memory is given back before the rows
  // come.
  FHead.clear();
  FHead.shrink_to_fit();
  FReader.ReadSheetHead(FHeadDoc->document_element(), FWorksheet);
  // The tail starts with the root's start tag. The text after sheetData brings the root's end tag
  // itself, so together they form a document again.
  FTail = FRootTag;
  FPhase = AEmpty ? TPhase::Tail : TPhase::Rows;
  // A self-closing sheetData has no end tag that would call EndRows later, so it is done here.
  if (AEmpty) EndRows();
}

// Runs once for a part: after the last row and before the tail is read, whether sheetData had
// rows, was empty or was absent.
void TsOOXMLSheetDataReader::EndRows() {
  FReader.UnifyColWidths(FWorksheet);
  FReader.UnifyRowHeights(FWorksheet);
}

// ------------------------------------------------------------ rows and cells

void TsOOXMLSheetDataReader::RowsToken(const TsXMLChunkToken& AToken) {
  // FDepth counts the open elements inside sheetData, so a row starts at depth 0, a c at 1, its v,
  // f or is at 2, and a t within is at 3, or at 4 inside an r. A known name at another depth is
  // followed for nesting but has no effect.
  switch (AToken.Kind) {
    case TsXMLTokenKind::StartTag: {
      const size_t depth = FDepth;
      const uint8_t code = ElementCode(AToken.Name, FPrefix);
      const uint8_t element = code & kElementMask;
      if (depth == 0 && element == kRow) {
        BeginRow();
      } else if (depth == 1 && element == kC && (FOpenCodes[0] & kElementMask) == kRow) {
        BeginCell();
      } else if (depth == 2 && FInCell) {
        if (element == kV) {
          FValue.clear();
          // The texts that follow go to FValue as long as the depth is exactly that of the inside
          // of v, here 3. Text in an element nested within v is not taken.
          FCollect = &FValue;
          FCollectDepth = depth + 1;
        } else if (element == kF) {
          BeginFormula();
          FCollect = &FFormula;
          FCollectDepth = depth + 1;
        } else if (element == kIs) {
          FInInline = true;
        }
      } else if (depth == 3 && FInInline && element == kT) {
        // FValue is not cleared here as it is for v, so the texts of several t elements are
        // joined: "ab" and then "c" give "abc".
        FCollect = &FValue;
        FCollectDepth = depth + 1;
      } else if (depth == 4 && FInInline && FType == TCellType::InlineString && element == kT &&
                 (FOpenCodes[3] & kElementMask) == kR) {
        // Only a t whose parent is r counts at this depth. A t within other children of is, such
        // as the phonetic rPh, does not get into the cell's text.
        FCollect = &FValue;
        FCollectDepth = depth + 1;
      }
      // No end tag will come for this element, so what the end tag branch does for its depth is
      // done here, and neither the depth nor the open elements change.
      if (AToken.SelfClosing) {
        if (FCollectDepth == depth + 1) FCollect = nullptr;
        if (depth == 1 && FInCell) StoreCell();
        if (depth == 2) FInInline = false;
        return;
      }
      // With 64 elements open one more is refused, which bounds the two lists below. A
      // self-closing element has returned already and is not counted.
      if (depth >= kMaxSheetDataDepth) throw ERoDadovediradReader(rsSheetDataTooDeep);
      // Both lists grow together and are not cut when an element closes, so later rows use the
      // same entries again.
      if (FOpenCodes.size() == depth) {
        FOpenCodes.emplace_back();
        FOpen.emplace_back();
      }
      FOpenCodes[depth] = code;
      // Only names the code does not stand for are kept as text.
      if (code == kOther) FOpen[depth].assign(AToken.Name);
      ++FDepth;
      break;
    }
    case TsXMLTokenKind::EndTag: {
      // With no element open inside sheetData, the only end tag that can come is that of sheetData
      // itself.
      if (FDepth == 0) {
        if (!ElementNameIs(AToken.Name, "sheetData", FPrefix))
          throw ERoDadovediradReader(Format(rsSheetDataEndTagUnopened, std::string(AToken.Name)));
        FPhase = TPhase::Tail;
        EndRows();
        return;
      }
      // Since the code carries the prefix bit, an element opened with the prefix must be closed
      // with it. Two unknown names share kOther, so for them the stored name decides.
      const uint8_t open = FOpenCodes[FDepth - 1];
      if (open != ElementCode(AToken.Name, FPrefix) || (open == kOther && FOpen[FDepth - 1] != AToken.Name))
        throw ERoDadovediradReader(Format(rsSheetDataElementClosedBy, std::string(AToken.Name)));
      const size_t depth = --FDepth;
      // Collecting stops when the element that began it closes: v sets FCollectDepth to 3 and its
      // end tag brings the depth to 2. The end of an element nested in v only returns to 3 and
      // lets it go on.
      if (FCollect && depth < FCollectDepth) FCollect = nullptr;
      // The end tag of c brings the depth back to 1; by then its formula and value have been
      // collected in whatever order they came.
      if (depth == 1 && FInCell) StoreCell();
      if (depth == 2) FInInline = false;
      break;
    }
    case TsXMLTokenKind::Text:
      if (FCollect && FDepth == FCollectDepth) AppendXMLText(AToken.Text, *FCollect);
      break;
    case TsXMLTokenKind::CData:
      // CDATA is appended as it stands, because entities are not decoded in it, unlike in the
      // plain text above.
      if (FCollect && FDepth == FCollectDepth) FCollect->append(AToken.Text);
      break;
    case TsXMLTokenKind::Markup:
      break;
  }
}

// Each kind of message has its own flag, so a sheet with thousands of such cells adds one line to
// the workbook's messages and the first cell met is the one reported.
void TsOOXMLSheetDataReader::ReportOnce(bool& AReported, const std::string& AMessage) {
  if (AReported) return;
  AReported = true;
  FReader.Workbook()->AddErrorMsg(AMessage);
}

// Names the current cell for messages, so it is of use only after StartCell has set the position.
std::string TsOOXMLSheetDataReader::CellRef() const {
  return GetCellString(FCellRow, FCellCol);
}

void TsOOXMLSheetDataReader::BeginRow() {
  // The number in r counts from 1: "12" gives index 11, and a following row without r gets 12. "0"
  // or a number of ten digits is sent past the last row, while text that is no number is treated
  // like a missing r.
  uint32_t r = 0;
  const std::string_view rText = FScanner.Attribute("r");
  FRowIndex = (ParseCount(rText, r) && r >= 1) ? r - 1 : AllDigits(rText) ? kOOXMLMaxRow + 1 : FRunningRow;
  FRunningRow = FRowIndex + 1;
  FRunningCol = 0;
  // Cleared before the limit test, so that cells of a refused row do not match the digits of the
  // row before.
  FRowDigitsSize = 0;
  // The cells of such a row are still read. Those without a position of their own take FRowIndex,
  // and StartCell then skips them.
  if (FRowIndex > kOOXMLMaxRow) {
    ReportOnce(FReportedLimits, CellsBeyondSheetMessage(FWorksheet->Name()));
    return;
  }

  // The digits come out last first, for index 11 as "2" and "1", and are then reversed to "12",
  // the form IsCellRefOf compares with.
  for (uint32_t n = FRowIndex + 1; n != 0; n /= 10)
    FRowDigits[FRowDigitsSize++] = static_cast<char>('0' + n % 10);
  std::reverse(FRowDigits, FRowDigits + FRowDigitsSize);

  TRow row;
  row.Row = FRowIndex;
  std::string scratch;
  const TsWorkbook* book = FReader.Workbook();
  // customHeight counts only together with ht: without ht the type is set to rhtDefault below,
  // whatever is chosen here.
  row.RowHeightType = StrIsTrue(FScanner.Attribute("customHeight")) ? rhtCustom : rhtAuto;
  if (FScanner.HasAttribute("ht")) {
    double points = 0;
    const std::string_view ht = DecodedXMLAttribute(FScanner.Attribute("ht"), scratch);
    if (!TryStrToFloat(ht, points, '.'))
      throw ERoDadovediradReader(Format(rsRowHeightNotNumber, std::string(ht)));
    // The file gives heights in points, so the value is converted to the workbook's units.
    row.Height = static_cast<float>(book->ConvertUnits(points, suPoints, book->Units()));
  } else {
    row.Height = FWorksheet->ReadDefaultRowHeight(book->Units());
    row.RowHeightType = rhtDefault;
  }
  if (StrIsTrue(FScanner.Attribute("customFormat")) && FScanner.HasAttribute("s"))
    row.FormatIndex = FReader.FormatIndexOfStyle(DecodedXMLAttribute(FScanner.Attribute("s"), scratch));
  if (StrIsTrue(FScanner.Attribute("hidden"))) row.Options.Include(croHidden);
  // A row with default height, default format and no options gets no record, so that plain rows
  // cost nothing in the sheet.
  if (row.RowHeightType != rhtDefault || row.FormatIndex != 0 || !row.Options.Empty())
    FWorksheet->WriteRowInfo(FRowIndex, row);
}

void TsOOXMLSheetDataReader::BeginCell() {
  std::string_view ref, style, type;
  bool hasStyle = false, hasType = false;
  for (const TsXMLAttribute& attr : FScanner.Attributes()) {
    // The attributes used all have names of one letter, so the length alone sorts out the others,
    // prefixed ones included.
    if (attr.Name.size() != 1) continue;
    switch (attr.Name[0]) {
      case 'r':
        ref = attr.RawValue;
        break;
      case 's':
        style = attr.RawValue;
        hasStyle = true;
        break;
      case 't':
        type = attr.RawValue;
        hasType = true;
        break;
    }
  }
  StartCell(ref, hasStyle, style, hasType, type);
}

// The plain forms a cell takes in nearly every file, read without the tokenizer:
// <c r=".." s=".." t=".."/>, or with <f>..</f> and <v>..</v> inside. Anything
// else (other attributes, entities in them, white space, inline strings, formula
// attributes, prefixes) and a cell cut off at the end of the text are left to
// the tokenizer; APos then stays where it was.
bool TsOOXMLSheetDataReader::ReadPlainCell(std::string_view AData, size_t& APos) {
  // Up to the call of StartCell only local variables are changed. Each return of false therefore
  // leaves the reader's state untouched and the tokenizer can read the same cell from its start.
  const char* data = AData.data();
  const size_t size = AData.size();
  size_t i = APos + 2;
  // The byte after "<c" must end the name; otherwise a longer name beginning with c would be taken
  // for a cell.
  if (i >= size || (data[i] != ' ' && data[i] != '>' && data[i] != '/')) return false;
  std::string_view values[3];
  bool present[3] = {false, false, false};
  bool selfClosing = false;
  for (;;) {
    while (i < size && data[i] == ' ') ++i;
    if (i >= size) return false;
    if (data[i] == '>') {
      ++i;
      break;
    }
    if (data[i] == '/') {
      if (i + 1 >= size || data[i + 1] != '>') return false;
      i += 2;
      selfClosing = true;
      break;
    }
    if (i + 3 >= size || data[i + 1] != '=' || data[i + 2] != '"') return false;
    const int which = data[i] == 'r' ? 0 : data[i] == 's' ? 1 : data[i] == 't' ? 2 : -1;
    // An unknown attribute or one given twice goes to the tokenizer.
    if (which < 0 || present[which]) return false;
    bool decode = false;
    const size_t end = ScanTo(AData, i + 3, '"', decode);
    if (end == std::string_view::npos || decode) return false;
    values[which] = AData.substr(i + 3, end - i - 3);
    present[which] = true;
    i = end + 1;
    // A closing quote must be followed by a space or the end of the tag, so r="A1"s="2" is not
    // accepted here.
    if (i < size && data[i] != ' ' && data[i] != '>' && data[i] != '/') return false;
  }

  std::string_view value, formula;
  bool hasValue = false, hasFormula = false, decodeValue = false, decodeFormula = false;
  if (!selfClosing) {
    for (;;) {
      if (i + 4 > size) return false;
      if (std::memcmp(data + i, "</c>", 4) == 0) {
        i += 4;
        break;
      }
      const bool isValue = std::memcmp(data + i, "<v>", 3) == 0;
      // One v and one f are accepted, in either order; a second one of the same kind is not.
      if ((!isValue && std::memcmp(data + i, "<f>", 3) != 0) || (isValue ? hasValue : hasFormula))
        return false;
      // The scan stops at the first "<", so the text must run straight to its own end tag. A
      // comment, CDATA or element inside it fails the comparison below.
      const size_t end = ScanTo(AData, i + 3, '<', isValue ? decodeValue : decodeFormula);
      if (end == std::string_view::npos || end + 4 > size ||
          std::memcmp(data + end, isValue ? "</v>" : "</f>", 4) != 0)
        return false;
      (isValue ? value : formula) = AData.substr(i + 3, end - i - 3);
      (isValue ? hasValue : hasFormula) = true;
      i = end + 4;
    }
  }

  // From here on the cell is accepted, and the members are set just as the tokenizer's way would
  // leave them.
  StartCell(values[0], present[1], values[1], present[2], values[2]);
  if (hasFormula) {
    FHasFormula = true;
    FFormulaKind = TFormulaKind::Normal;
    FFormula.clear();
    if (decodeFormula)
      AppendXMLText(formula, FFormula);
    else
      FFormula.assign(formula);
  }
  if (decodeValue)
    AppendXMLText(value, FValue);
  else if (hasValue)
    FValue.assign(value);
  // The whole cell has been consumed, start and end tag, so FDepth did not change and stays at the
  // inside of the row.
  APos = i;
  StoreCell();
  return true;
}

// Resets what the last cell left, then settles position, style and type. Both ways of reading a
// cell come through here, and it must run before any text is collected, since it clears FValue.
void TsOOXMLSheetDataReader::StartCell(std::string_view ARef, bool AHasStyle, std::string_view AStyle,
                                       bool AHasType, std::string_view AType) {
  FInCell = true;
  FSkipCell = false;
  FValue.clear();
  FHasFormula = false;
  FFormulaKind = TFormulaKind::None;
  FInInline = false;
  FHasStyle = AHasStyle;
  uint32_t row = 0, col = 0;
  // The expected reference is compared first, which saves parsing: after B3 the running column is
  // 2 and "C3" matches at once. Other text is parsed, and without a usable reference the cell
  // takes the running position.
  if (IsCellRefOf(ARef, FRunningCol, std::string_view(FRowDigits, FRowDigitsSize))) {
    FCellRow = FRowIndex;
    FCellCol = FRunningCol;
  } else if (!ARef.empty() && ParseCellString(ARef, row, col)) {
    FCellRow = row;
    FCellCol = col;
  } else if (HasCellReferenceForm(ARef)) {
    // Text that looks like a reference but could not be parsed is put past the last row and so
    // skipped, rather than landing on the running column.
    FCellRow = kOOXMLMaxRow + 1;
    FCellCol = 0;
  } else {
    FCellRow = FRowIndex;
    FCellCol = FRunningCol;
  }
  // Counting goes on from where the cell was placed, not from how many came before: after E3 a
  // cell without r becomes F3.
  FRunningCol = FCellCol + 1;
  if (FCellRow > kOOXMLMaxRow || FCellCol > kOOXMLMaxCol) {
    // A skipped cell is still read to its end tag, and StoreCell then drops it.
    FSkipCell = true;
    ReportOnce(FReportedLimits, CellsBeyondSheetMessage(FWorksheet->Name()));
  }

  // Without a style FStyle keeps the number of an earlier cell, so every use of it must ask
  // FHasStyle first.
  if (FHasStyle) {
    const std::string_view s = DecodedXMLAttribute(AStyle, FScratch);
    uint32_t index = 0;
    int32_t value = 0;
    if (ParseCount(s, index))
      FStyle = static_cast<int32_t>(index);
    else if (TryStrToInt(s, value))
      FStyle = value;
    else if (AllDigits(s))
      FStyle = INT32_MAX;  // beyond every list: the default format, reported once
    else
      throw ERoDadovediradReader(Format(rsCellStyleNotWholeNumber, std::string(s), CellRef()));
  }

  // A missing type is kept apart as None, though StoreValue treats it like a number, and a type
  // outside the list becomes Other with its text kept for the message.
  const std::string_view t = AType;
  if (!AHasType)
    FType = TCellType::None;
  else if (t == "s")
    FType = TCellType::SharedString;
  else if (t == "n")
    FType = TCellType::Number;
  else if (t == "b")
    FType = TCellType::Bool;
  else if (t == "str")
    FType = TCellType::String;
  else if (t == "inlineStr")
    FType = TCellType::InlineString;
  else if (t == "e")
    FType = TCellType::Error;
  else if (t == "d")
    FType = TCellType::Date;
  else
    FType = TCellType::Other;
  if (FType == TCellType::Other) FTypeText = std::string(t);
}

// Sorts the formula by its attributes: no t, or one not known here, is a formula of its own;
// "shared" with ref defines a shared formula, and "shared" with only si uses one defined before.
void TsOOXMLSheetDataReader::BeginFormula() {
  FFormula.clear();
  FHasFormula = true;
  FFormulaKind = TFormulaKind::Normal;
  if (FScanner.Attribute("t") == "array") {
    FFormulaKind = TFormulaKind::Array;
    return;
  }
  if (FScanner.Attribute("t") != "shared") return;
  if (FScanner.HasAttribute("ref")) {
    FFormulaKind = TFormulaKind::SharedBase;
    return;
  }
  // A shared formula with neither ref nor si cannot be traced to a base, so the cell gets no
  // formula and keeps only its value.
  FFormulaKind = TFormulaKind::None;
  if (!FScanner.HasAttribute("si")) return;
  const std::string_view si = DecodedXMLAttribute(FScanner.Attribute("si"), FScratch);
  int32_t index = 0;
  if (!TryStrToInt(si, index))
    throw ERoDadovediradReader(Format(rsSharedFormulaIndexNotWholeNumber, std::string(si), CellRef()));
  FSharedIndex = index;
  FFormulaKind = TFormulaKind::SharedFollower;
}

// Reached from the end tag of c, from a self-closing c and from ReadPlainCell. Collecting is ended
// first, so that even a skipped cell leaves nothing open.
void TsOOXMLSheetDataReader::StoreCell() {
  FInCell = false;
  FCollect = nullptr;
  if (FSkipCell) return;
  TsWorkbook* book = FReader.Workbook();
  // The cell's own style decides its format, whatever its row or column has.
  const int32_t format = FHasStyle ? FReader.XfUse(FStyle).FormatIndex : 0;
  PCell cell;
  if (FReader.FIsVirtualMode) {
    // In virtual mode one record serves all cells in turn, so its contents last only until the
    // next cell is stored.
    cell = &FReader.FVirtualCell;
    InitCellAt(FCellRow, FCellCol, *cell);
  } else {
    cell = FWorksheet->AddCellWithFormat(FCellRow, FCellCol, format);
  }
  // Needed for the virtual record, which InitCellAt sets up without being given a format.
  cell->FormatIndex = format;

  // The formula goes in before the value: StoreValue asks HasFormula to tell an empty text result
  // from an empty text.
  if (FHasFormula && book->Options().Contains(boReadFormulas)) StoreFormula(cell);
  {
    // The lock covers the writing of the value only; it is released before the event handler below
    // is called.
    const TsFormulaLockScope lock(book);
    StoreValue(cell);
  }
  if (FReader.FIsVirtualMode && book->OnReadCellData) book->OnReadCellData(book, FCellRow, FCellCol, cell);
}

void TsOOXMLSheetDataReader::StoreFormula(TCell* ACell) {
  switch (FFormulaKind) {
    case TFormulaKind::None:
      return;
    case TFormulaKind::Normal:
      // The file's result is written afterwards by StoreValue.
      FWorksheet->WriteFormula(ACell, FFormula);
      return;
    case TFormulaKind::Array:
      // The engine calculates no formula over a range of cells: the cells keep
      // the file's values, the first one the text as Excel shows it.
      if (!FFormula.empty()) FWorksheet->KeepFormula(ACell, "{=" + FFormula + "}", fdExcelA1);
      return;
    case TFormulaKind::SharedBase:
      FWorksheet->WriteFormula(ACell, FFormula);
      // The entry keeps the base's position rather than a pointer to its cell, and followers look
      // the cell up again. They pick the entry by its place in this list, the first being 0.
      FReader.FSharedFormulaBaseList.push_back({FWorksheet, FCellRow, FCellCol, FFormula});
      // In virtual mode the base cell is the reader's own record; the followers copy from the sheet.
      if (FReader.FIsVirtualMode) FWorksheet->WriteFormulaAt(FCellRow, FCellCol, FFormula);
      return;
    case TFormulaKind::SharedFollower: {
      const auto& bases = FReader.FSharedFormulaBaseList;
      // The negative case is tested first, because the cast to size_t would turn it into a huge
      // number.
      if (FSharedIndex < 0 || static_cast<size_t>(FSharedIndex) >= bases.size()) {
        ReportOnce(
            FReportedShared,
            Format(
                "Cell %s of sheet \"%s\" refers to the shared formula %d, which the sheet does not define.",
                CellRef(), FWorksheet->Name(), static_cast<int64_t>(FSharedIndex)));
        return;
      }
      const TSharedFormulaData& base = bases[static_cast<size_t>(FSharedIndex)];
      // The base may be absent or have no formula; the follower then keeps just its value. A cell
      // is also not copied onto itself.
      PCell baseCell = base.Worksheet->FindCell(base.Row, base.Col);
      if (baseCell && HasFormula(baseCell) && baseCell != ACell)
        FWorksheet->CopyFormula(baseCell, ACell, FWorksheet);
      return;
    }
  }
}

void TsOOXMLSheetDataReader::StoreValue(TCell* ACell) {
  TsWorkbook* book = FReader.Workbook();
  // Every type but None and Number is finished inside the switch and returns. Those two leave it
  // with a value that is not empty and are converted below.
  switch (FType) {
    case TCellType::None:
    case TCellType::Number:
      // A number cell without a value is a blank cell of its style, as openpyxl writes them.
      if (FValue.empty()) {
        FWorksheet->WriteBlank(ACell, true);
        return;
      }
      break;
    case TCellType::SharedString: {
      int32_t index = 0;
      // The value of such a cell is not its text but an index into the shared strings. An index
      // that is no number or is outside the list is reported, and the cell is left without a text.
      if (!TryStrToInt(FValue, index)) {
        book->AddErrorMsgFmt(rsNoSSTIndex, CellRef(), FValue);
        return;
      }
      if (index < 0 || index >= FReader.FSharedStrings.Count()) {
        book->AddErrorMsgFmt(rsNoSharedString, CellRef(), static_cast<int64_t>(index));
        return;
      }
      if (const TsRichTextParams* runs = FReader.FSharedStrings.Runs(index))
        FWorksheet->WriteText(ACell, FReader.FSharedStrings.Text(index), *runs);
      else
        FWorksheet->WriteText(ACell, FReader.FSharedStrings.SharedText(index));
      return;
    }
    case TCellType::String:
      // A formula may result in an empty text, which is written as such a result. Without a
      // formula the empty text is written like any other.
      if (FValue.empty() && HasFormula(ACell)) {
        FWorksheet->WriteEmptyTextResult(ACell);
        return;
      }
      [[fallthrough]];
    case TCellType::InlineString:
      // Characters that XML cannot hold are written as _xHHHH_, so "_x0001_" stands for the
      // character with code 1.
      FWorksheet->WriteText(ACell, DecodeUnderscoreHexEscapes(FValue));
      return;
    case TCellType::Bool:
      FWorksheet->WriteBoolValue(ACell, FValue == "1");
      return;
    case TCellType::Error: {
      if (FValue.empty()) {
        FWorksheet->WriteBlank(ACell, false);
        return;
      }
      // errOK is no error to show in a cell, so a text converted to it is handled like an unknown
      // one: it is reported and errArgError is stored in its place.
      TsErrorValue error = errOK;
      if (!TryStrToErrorValue(FValue, error) || error == errOK) {
        book->AddErrorMsgFmt(rsUnknownErrorValue, FValue, CellRef());
        error = errArgError;
      }
      FWorksheet->WriteErrorValue(ACell, error);
      return;
    }
    case TCellType::Date: {
      // Dates as ISO 8601 texts, as the strict form of the format writes them.
      try {
        FWorksheet->WriteDateTime(ACell, ISO8601StrToDateTime(FValue));
      } catch (const EConvertError&) {
        // A text that is no date is reported and costs only this cell its value; reading goes on.
        book->AddErrorMsgFmt(rsCellNoDate, CellRef(), FValue);
      }
      return;
    }
    case TCellType::Other: {
      ReportOnce(
          FReportedType,
          Format("Unknown cell type \"%s\" in cell %s of sheet \"%s\"; its value was read as it stands.",
                 FTypeText, CellRef(), FWorksheet->Name()));
      // With the type unknown the value itself decides: "12.5" becomes a number, nothing a blank
      // cell, and the rest a text.
      double number = 0;
      if (TryStrToFloat(FValue, number, '.'))
        FWorksheet->WriteNumber(ACell, number);
      else if (FValue.empty())
        FWorksheet->WriteBlank(ACell, true);
      else
        FWorksheet->WriteText(ACell, FValue);
      return;
    }
  }

  double number = 0;
  // Most values are plain decimals, read in one pass; the rest take the general conversion.
  if (!TryPlainDecimalToFloat(FValue, number, '.') && !TryStrToFloat(FValue, number, '.')) {
    // The cell stays in the sheet with its format and formula, only without the value.
    book->AddErrorMsgFmt(rsCellNoNumber, CellRef(), FValue);
    return;
  }
  const TsXfUse& use = FHasStyle ? FReader.XfUse(FStyle) : FReader.XfUse(-1);
  // The file stores dates as plain numbers, so the style alone tells them apart. A time interval
  // is written as it stands, 1.5 being 36 hours, because a duration has no starting date; a date
  // is converted by the workbook's date mode.
  if (use.IsDate) {
    if (use.IsTimeInterval)
      FWorksheet->WriteDateTime(ACell, number);
    else
      FWorksheet->WriteDateTime(ACell, ConvertExcelDateTimeToDateTime(number, FReader.FDateMode));
  } else {
    FWorksheet->WriteNumber(ACell, number);
  }
}

// ------------------------------------------------------------ formats of cells, rows and columns

const TsXfUse& TsSpreadOOXMLReader::XfUse(int32_t AXfIndex) {
  // Turns a style index of the file into a workbook format and what it says about dates, worked
  // out on first use and then kept in FXfUses. The reference returned points into that list, or to
  // the fixed default.
  static const TsXfUse kDefault{0, false, false};
  // A negative index gives the default without a message; StoreValue passes -1 for cells without a
  // style.
  if (AXfIndex < 0) return kDefault;
  const int32_t count = FCellFormatList ? FCellFormatList->Count() : 0;
  if (AXfIndex >= count) {
    // Reported for the first bad index only. Without a format list the count is 0, so every index
    // from 0 up ends here.
    if (!FReportedBadStyle) {
      FReportedBadStyle = true;
      FWorkbook->AddErrorMsgFmt(rsUndefinedCellFormat, static_cast<int64_t>(AXfIndex),
                                static_cast<int64_t>(count));
    }
    return kDefault;
  }
  if (FXfUses.size() < static_cast<size_t>(count)) FXfUses.resize(static_cast<size_t>(count));
  TsXfUse& use = FXfUses[static_cast<size_t>(AXfIndex)];
  // A FormatIndex below 0 marks an entry that is not worked out yet, so the format is added to the
  // workbook when a cell or row first uses it.
  if (use.FormatIndex < 0) {
    use.FormatIndex = FWorkbook->AddCellFormat(*FCellFormatList->GetItem(AXfIndex));
    const TsNumFormatParams* params =
        FWorkbook->GetNumberFormat(FWorkbook->GetPointerToCellFormat(use.FormatIndex)->NumberFormatIndex);
    use.IsDate = IsDateTimeParams(params);
    use.IsTimeInterval = IsTimeIntervalParams(params);
  }
  return use;
}

// Used for the styles of rows. A whole number goes on to XfUse even when negative or too large,
// while text that is no number stops the reading.
int32_t TsSpreadOOXMLReader::FormatIndexOfStyle(std::string_view AStyle) {
  int32_t index = 0;
  if (!TryStrToInt(AStyle, index) && AllDigits(AStyle))
    index = INT32_MAX;  // beyond every list: the default format, reported once
  else if (!TryStrToInt(AStyle, index))
    throw ERoDadovediradReader(Format(rsStyleNotWholeNumber, std::string(AStyle)));
  return XfUse(index).FormatIndex;
}

// ------------------------------------------------------------ merged cells and hyperlinks

void TsSpreadOOXMLReader::ReadMergedCells(TDOMNode ANode, TsWorksheet* AWorksheet) {
  if (!ANode) return;
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (!NodeNameIs(child, "mergeCell")) continue;
    const std::string ref = GetAttrValue(child, "ref");
    if (ref.empty()) continue;
    uint32_t r1, c1, r2, c2;
    if (!ParseCellRangeString(ref, r1, c1, r2, c2)) {
      FWorkbook->AddErrorMsgFmt(rsMergedRangeInvalid, ref, AWorksheet->Name());
      continue;
    }
    // Corners past the sheet's edge are drawn back to it, so a range reaching too far is cut
    // rather than dropped.
    AWorksheet->MergeCells(std::min(r1, kOOXMLMaxRow), std::min(c1, kOOXMLMaxCol), std::min(r2, kOOXMLMaxRow),
                           std::min(c2, kOOXMLMaxCol));
  }
}

void TsSpreadOOXMLReader::ReadHyperlinks(TDOMNode ANode, TSheetData& ASheet, TsWorksheet* AWorksheet) {
  if (ANode && NodeNameIs(ANode, "hyperlinks")) {
    for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
      if (!NodeNameIs(child, "hyperlink")) continue;
      THyperlinkListData link;
      link.CellRef = GetAttrValue(child, "ref");
      link.ID = GetAttrValue(child, "r:id");
      // An outside target is found through the relationship id; a link within the workbook has no
      // id, and its place comes from location alone.
      if (!link.ID.empty()) link.Target = ASheet.HyperlinkRels.FindTarget(link.ID);
      link.TextMark = GetAttrValue(child, "location");
      link.Display = GetAttrValue(child, "display");
      link.Tooltip = GetAttrValue(child, "tooltip");
      link.Worksheet = AWorksheet;
      FHyperlinkList.push_back(std::move(link));
    }
  }
  // Called even when the node is null or of another name, so links for this sheet already in the
  // list are applied in any case.
  ApplyHyperlinks(AWorksheet);
}

void TsSpreadOOXMLReader::ApplyHyperlinks(TsWorksheet* AWorksheet) {
  for (const THyperlinkListData& link : FHyperlinkList) {
    // The list may hold links of other sheets. They are passed over, and nothing is removed from
    // the list here.
    if (link.Worksheet != AWorksheet) continue;
    uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    bool valid;
    if (link.CellRef.find(':') != std::string::npos) {
      valid = ParseCellRangeString(link.CellRef, r1, c1, r2, c2);
    } else {
      valid = ParseCellString(link.CellRef, r1, c1);
      // A single cell is handled as a range of one, so the code below needs no second form.
      r2 = r1;
      c2 = c1;
    }
    if (!valid) continue;
    r1 = std::min(r1, kOOXMLMaxRow);
    r2 = std::min(r2, kOOXMLMaxRow);
    c1 = std::min(c1, kOOXMLMaxCol);
    c2 = std::min(c2, kOOXMLMaxCol);
    // Target and place are joined by "#": a place alone gives "#Sheet2!A1", both give the target,
    // "#" and the place, and without a place the target stays bare.
    std::string target;
    if (link.Target.empty())
      target = "#" + link.TextMark;
    else if (!link.TextMark.empty())
      target = link.Target + "#" + link.TextMark;
    else
      target = link.Target;
    // Counted in 64 bits, as a whole sheet of 1048576 rows by 16384 columns has 17179869184 cells,
    // more than 32 bits hold. The range A1:C10 gives 10 * 3, which is 30, and is linked cell by
    // cell.
    const uint64_t cells = (uint64_t{r2} - r1 + 1) * (uint64_t{c2} - c1 + 1);
    if (cells <= kMaxExpandedHyperlinkCells) {
      for (uint32_t r = r1; r <= r2; ++r)
        for (uint32_t c = c1; c <= c2; ++c) AWorksheet->WriteFileHyperlinkAt(r, c, target, link.Tooltip);
      continue;
    }
    // A link over whole rows or columns goes to the cells that exist, not to every position.
    std::vector<std::pair<uint32_t, uint32_t>> existing;
    // The positions are gathered first, so that the walk over the cells is over before links are
    // written to the same sheet.
    for (const TCell* cell : AWorksheet->Cells().GetRangeEnumerator(r1, c1, r2, c2))
      existing.emplace_back(cell->Row, cell->Col);
    // The first cell gets the link even if it did not exist. If it did, it is also in the list and
    // the same link is written to it again.
    AWorksheet->WriteFileHyperlinkAt(r1, c1, target, link.Tooltip);
    for (const auto& [row, col] : existing) AWorksheet->WriteFileHyperlinkAt(row, col, target, link.Tooltip);
  }
}

}  // namespace celvane
