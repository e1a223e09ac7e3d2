/*
 * Turns HTML text into worksheets, one for each table it takes. ReadFromStream and ReadFromStrings
 * pass the text through PrepareDocument to ReadDocument, whose tokenizer calls HTMLTagFound and
 * HTMLTextFound in document order. StartCell resets the state of a cell, later tags and text add
 * to it, and EndCell hands it to StoreCell, which writes format, merge, link, note and value.
 * FAttrList holds the attributes of the tag parsed last, so the Read methods must follow its Parse
 * call. Open fonts are kept on a stack of indexes into the reader's own font list, and StoreCell
 * translates those indexes into workbook fonts.
 */
#include <algorithm>
#include <cmath>

#include "formats/text/dozHTML.h"
#include "formats/text/textstrings.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"
#include "runtime/TextEncoding.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// A tag of that name, with or without attributes: "<TD>", "<TD ...>", "<TD/>".
bool IsTag(std::string_view AUpperTag, std::string_view AName) {
  // The size check leaves room for the bracket before the name and for one character after it, so
  // the read of the next character below stays inside the tag.
  if (AUpperTag.size() < AName.size() + 2 || AUpperTag[0] != '<' ||
      AUpperTag.substr(1, AName.size()) != AName)
    return false;
  // The character after the name has to end it. Without this test a search for B would also accept
  // BODY and BR, and P would accept PRE.
  const char next = AUpperTag[AName.size() + 1];
  return next == '>' || next == ' ' || next == '/' || next == '\t' || next == '\r' || next == '\n';
}

// One row of the label table: the lower-case names a document may use, and the name under which
// the converter is asked for that encoding.
struct TsEncodingLabel {
  std::string_view Labels;  // blank-separated
  std::string_view Encoding;
};

// Several labels lead to a wider encoding than they name: latin1, us-ascii and iso-8859-1 are all
// read as WINDOWS-1252, which adds printable characters in the range 0x80 to 0x9F. Labels are
// compared whole and in lower case, so a new entry must be written in lower case.
constexpr TsEncodingLabel kEncodingLabels[] = {
    {"utf-8 unicode-1-1-utf-8 utf8", "UTF-8"},
    {"cp1250 windows-1250 x-cp1250", "WINDOWS-1250"},
    {"cp1251 windows-1251 x-cp1251", "WINDOWS-1251"},
    {"ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 "
     "iso_8859-1 "
     "iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252",
     "WINDOWS-1252"},
    {"cp1253 windows-1253 x-cp1253", "WINDOWS-1253"},
    {"cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254",
     "WINDOWS-1254"},
    {"cp1255 windows-1255 x-cp1255", "WINDOWS-1255"},
    {"cp1256 windows-1256 x-cp1256", "WINDOWS-1256"},
    {"cp1257 windows-1257 x-cp1257", "WINDOWS-1257"},
    {"cp1258 windows-1258 x-cp1258", "WINDOWS-1258"},
    {"866 cp866 csibm866 ibm866", "CP866"},
    {"dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874", "WINDOWS-874"},
    {"csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2",
     "ISO-8859-2"},
    {"csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9", "ISO-8859-15"},
    {"csmacintosh mac macintosh x-mac-roman", "MACINTOSH"},
    {"cskoi8r koi koi8 koi8-r koi8_r", "KOI8-R"},
    {"utf-16be", "UTF-16BE"},
    {"utf-16 utf-16le", "UTF-16LE"},
};

// The encoding a charset label names; empty for a label we do not know.
std::string_view EncodingOfLabel(std::string_view ALabel) {
  // The table is short and this runs just for META tags, so splitting the labels anew at each call
  // costs little. An empty label, which ReadEncoding passes when there is no charset, matches no
  // entry.
  for (const TsEncodingLabel& e : kEncodingLabels)
    for (const std::string& label : SplitStr(e.Labels, ' '))
      if (label == ALabel) return e.Encoding;
  return {};
}

// A document that starts with a byte-order mark of UTF-16 is converted as a
// whole; the tags of the tokenizer are single bytes.
std::string PrepareDocument(std::string AText, std::string& AEncoding) {
  while (!AText.empty() && AText.back() == '\0') AText.pop_back();
  // The three bytes of a UTF-8 mark are cut off so that they do not reach the tokenizer as text.
  // AEncoding stays as it was, and the validity check further down is not made for such a text.
  if (AText.starts_with("\xEF\xBB\xBF")) return AText.substr(3);
  // The first two bytes tell the byte order: FF FE is little-endian, FE FF is big-endian. Without
  // either mark the pointer stays null and the text is kept as bytes.
  const char* from = AText.starts_with("\xFF\xFE")   ? "ucs2le"
                     : AText.starts_with("\xFE\xFF") ? "ucs2be"
                                                     : nullptr;
  if (from) {
    std::string converted;
    // The mark itself is left out of the conversion. The result is UTF-8, which is why
    // ReadEncoding must later ignore a META tag that still says UTF-16.
    TsTextConverter(from, "utf8").Convert(std::string_view(AText).substr(2), converted);
    return converted;
  }
  // Without a META tag that names another, text that is no UTF-8 is taken as Windows-1252.
  if (!IsValidUTF8(AText)) AEncoding = "WINDOWS-1252";
  return AText;
}

}  // namespace

// The format settings given in the HTML parameters come first, and those left unset there are
// filled from the workbook, if there is one. StoreCell uses the result to recognise numbers and
// dates in cell text.
TsHTMLReader::TsHTMLReader(TsWorkbook* AWorkbook) : TsCustomSpreadReader(AWorkbook) {
  FFormatSettings = HTMLParams().FormatSettings;
  if (AWorkbook) ReplaceUnsetFormatSettings(FFormatSettings, AWorkbook->FormatSettings());
  FPointSettings = DefaultFormatSettings();
  FPointSettings.DecimalSeparator = '.';
}

TsHTMLReader::~TsHTMLReader() = default;

// Looks at no more than the first 4096 bytes, in lower case so that the tag names match in any
// spelling. The text qualifies when, after the lead-in, it starts with one of five known openings.
bool TsHTMLReader::CheckFileFormat(TStream& AStream) {
  const std::string head = LowerCase(ReadStreamHead(AStream, 4096));
  std::string_view text = SkipTextLead(head);
  // An XML declaration and comments may come first.
  for (;;) {
    // An empty closing mark means that neither an XML declaration nor a comment comes next, which
    // ends the loop.
    const std::string_view close = text.starts_with("<?") ? "?>" : text.starts_with("<!--") ? "-->" : "";
    if (close.empty()) break;
    const size_t end = text.find(close);
    // A lead-in that does not close within the bytes read leaves nothing to judge, so the answer
    // is no.
    if (end == std::string_view::npos) return false;
    text = SkipTextLead(text.substr(end + close.size()));
  }
  // The opening must be followed by a blank, a line end, a bracket or a slash, or be the last
  // thing in the text, so that a longer name which merely begins with "head", such as "header", is
  // refused.
  for (const std::string_view start : {"<!doctype html", "<html", "<head", "<body", "<table"})
    if (text.starts_with(start) &&
        (text.size() == start.size() ||
         std::string_view(" \t\r\n>/").find(text[start.size()]) != std::string_view::npos))
      return true;
  return false;
}

void TsHTMLReader::ReadFromStream(TStream& AStream, const std::string&, TsStreamParams) {
  AStream.SetPosition(0);
  // FEncoding is handed over by reference: PrepareDocument may set it before the first tag is
  // read, and a META tag may change it afterwards.
  ReadDocument(PrepareDocument(ReadStreamRest(AStream), FEncoding));
  // A document without a usable table still yields a workbook with one sheet, and the error
  // message tells the user why it is empty.
  if (FWorkbook->GetWorksheetCount() == 0) {
    FWorkbook->AddErrorMsg(rsHTMLTableNotFound);
    FWorkbook->AddWorksheet("Dummy");
  }
}

void TsHTMLReader::ReadFromStrings(TStringList& AStrings, TsStreamParams) {
  ReadDocument(PrepareDocument(AStrings.Text(), FEncoding));
}

// Connects the tokenizer to this reader and runs it over the whole text. Both callbacks capture
// this, and the tokenizer is local, so they do not outlive the call.
void TsHTMLReader::ReadDocument(std::string_view AText) {
  THTMLTokenizer tokenizer{std::string(AText)};
  tokenizer.OnFoundTag = [this](std::string_view ANoCaseTag, std::string_view AActualTag) {
    HTMLTagFound(ANoCaseTag, AActualTag);
  };
  tokenizer.OnFoundText = [this](std::string_view AText) { HTMLTextFound(AText); };
  // The fonts must be set before the tokenizer runs, since the first tags already push or change
  // FCurrFont.
  FCurrFont = *FWorkbook->GetDefaultFont();
  FCellFont = FCurrFont;
  tokenizer.Exec();
  // A cell or table that the document leaves open still counts.
  if (FInCell) EndCell();
}

// ------------------------------------------------------------------ tags

void TsHTMLReader::HTMLTagFound(std::string_view ANoCaseTag, std::string_view AActualTag) {
  // End tags are dealt with first, so the tests below see opening tags alone. The tag comes in
  // twice: the first form is for comparing names, and the actual one is parsed for attributes so
  // that values keep their letter case.
  if (ANoCaseTag.starts_with("</")) {
    ProcessEndTags(ANoCaseTag);
  } else if (IsTag(ANoCaseTag, "META")) {
    FAttrList.Parse(AActualTag);
    ReadEncoding();
  } else if (IsTag(ANoCaseTag, "BODY")) {
    FCurrFont = *FWorkbook->GetDefaultFont();
    FAttrList.Parse(AActualTag);
    ReadFont(FCurrFont);
  } else if (IsTag(ANoCaseTag, "TABLE")) {
    // A table met inside a table that is being read gets no worksheet. It is counted instead, and
    // while the count is above zero its rows and cells add to the text of the surrounding cell.
    if (!FInTable) {
      StartTable(AActualTag);
    } else {
      ++FNestedTables;
      if (FInCell && !FCellText.empty()) FCellText += '\n';
    }
  } else if (FInTable && FNestedTables == 0 && IsTag(ANoCaseTag, "TR")) {
    // A new row also closes a cell whose end tag was left out. EndCell has to run before FCurrRow
    // moves on, as it stores the cell at the current row.
    if (FInCell) EndCell();
    ++FCurrRow;
    // StartCell adds one to the column before use, so -1 makes the first cell of the row land in
    // column 0.
    FCurrCol = -1;
  } else if (FInTable && FNestedTables == 0 && (IsTag(ANoCaseTag, "TD") || IsTag(ANoCaseTag, "TH"))) {
    // A cell ends where the next one starts, whether or not its end tag was written.
    if (FInCell) EndCell();
    StartCell(ANoCaseTag, AActualTag);
  } else if (FInCell) {
    // The rows and cells of a table inside a cell are part of that cell's text.
    if (FNestedTables > 0 &&
        (IsTag(ANoCaseTag, "TR") || IsTag(ANoCaseTag, "TD") || IsTag(ANoCaseTag, "TH"))) {
      // One separator is enough: after a line break or a blank nothing is added, so a TR followed
      // at once by a TD gives a single line break and not a break and a blank.
      if (!FCellText.empty() && FCellText.back() != '\n' && FCellText.back() != ' ')
        FCellText += IsTag(ANoCaseTag, "TR") ? '\n' : ' ';
      return;
    }
    ProcessCellTags(ANoCaseTag, AActualTag);
  }
}

// Opens the worksheet for a table, or passes the table over when another one is wanted. In that
// case FInTable stays false, and the row and cell tags of the table have no effect.
void TsHTMLReader::StartTable(std::string_view AActualTag) {
  ++FTableCounter;
  const int32_t wanted = HTMLParams().TableIndex;
  // The counter is raised before it is compared, and a negative index takes every table that gets
  // here. With a wanted index of 2, a counter of 2 is read and its sheet is named "Table #3".
  if (wanted >= 0 && wanted != FTableCounter) return;
  FWorksheet = FWorkbook->AddWorksheet(Format("Table #%d", FTableCounter + 1));
  FInTable = true;
  FCurrRow = -1;
  FCurrCol = -1;
  // Row spans belong to one table, so what the previous table left behind must not push the cells
  // of this one aside.
  FFreeFromRow.clear();
  // The font is saved before the attributes of the table change it; ProcessEndTags restores it at
  // the end of the table.
  PushFont();
  FAttrList.Parse(AActualTag);
  ReadFont(FCurrFont);
  // The font of the table becomes font 0 of the workbook, the default font. StoreCell can then
  // leave the font flag off for cells that use it.
  FWorkbook->ReplaceFont(0, FCurrFont.FontName, FCurrFont.Size, FCurrFont.Style, FCurrFont.Color,
                         FCurrFont.Position);
  FCellFont = FCurrFont;
}

// Prepares the state for a new cell in a fixed order: the outer font is saved, the format is
// reset, the attributes are applied, and last the column is found. EndCell relies on all of it.
void TsHTMLReader::StartCell(std::string_view ANoCaseTag, std::string_view AActualTag) {
  FInCell = true;
  // A cell that comes before any TR tag goes into the first row.
  if (FCurrRow < 0) FCurrRow = 0;
  FCellText.clear();
  PushFont();
  // This must come before the Read methods, since it would wipe out what they set.
  InitCellFormat();
  FAttrList.Parse(AActualTag);
  ReadSpans();
  ReadBackgroundColor();
  ReadBorders();
  ReadHorAlignment();
  ReadVertAlignment();
  ReadWordWrap();
  ReadFont(FCurrFont);
  // Both values are copied, since the pointers lead into FAttrList, which the next parsed tag
  // fills anew. An absent attribute becomes an empty string.
  const std::string* sdval = Attr("sdval");
  const std::string* sdnum = Attr("sdnum");
  FSdVal = sdval ? *sdval : std::string();
  FSdNum = sdnum ? *sdnum : std::string();
  // Heading cells are made bold and centred after the attributes were read, so this wins over an
  // alignment given in the tag.
  if (IsTag(ANoCaseTag, "TH")) {
    FCurrFont.Style.Include(fssBold);
    FCurrCellFormat.HorAlignment = haCenter;
    FCurrCellFormat.UsedFormattingFields.Include(uffHorAlign);
  }
  FCellFont = FCurrFont;
  // The next column that no row span of an earlier row covers.
  int64_t col = FCurrCol + 1;
  const uint32_t row = static_cast<uint32_t>(std::min<int64_t>(FCurrRow, kHTMLMaxRowCount));
  // FFreeFromRow holds, for each column, the first row that is free again. A cell in row 0, column
  // 0 with rowspan 2 enters 2 there: in row 1 the test 2 > 1 moves the next cell to column 1,
  // while in row 2 column 0 is free again.
  while (col < static_cast<int64_t>(FFreeFromRow.size()) && FFreeFromRow[static_cast<size_t>(col)] > row)
    ++col;
  FCurrCol = std::min<int64_t>(col, kHTMLMaxColCount);
}

// Stores the open cell and clears what belongs to it. The tokenizer callbacks and ReadDocument
// call this just when FInCell is set; it may be reached by an end tag, by the next cell or row, or
// by the end of the text.
void TsHTMLReader::EndCell() {
  FInCell = false;
  // Cells beyond the limits are dropped, not moved. The first of them leaves a message, and
  // FCutOffNoted keeps the others silent.
  const bool inside = FCurrRow < kHTMLMaxRowCount && FCurrCol < kHTMLMaxColCount;
  if (inside) {
    StoreCell(static_cast<uint32_t>(FCurrRow), static_cast<uint32_t>(FCurrCol), std::move(FCellText));
    // The spanned positions are taken, also by an empty cell, so the row keeps its layout.
    const size_t last = static_cast<size_t>(FCurrCol) + FColSpan;
    // Spans over columns alone need no entry here, because FCurrCol moves past them below. The
    // values count extra rows and columns, so FRowSpan 1 in row 4 makes the columns free from row
    // 6.
    if (FRowSpan > 0) {
      if (FFreeFromRow.size() <= last) FFreeFromRow.resize(last + 1, 0);
      for (size_t c = static_cast<size_t>(FCurrCol); c <= last; ++c)
        FFreeFromRow[c] = static_cast<uint32_t>(FCurrRow + FRowSpan + 1);
    }
  } else if (!FCutOffNoted) {
    FCutOffNoted = true;
    FWorkbook->AddErrorMsgFmt(rsCellsBeyondRowOrColumn, kHTMLMaxRowCount, kHTMLMaxColCount);
  }
  // With colspan 3 in column 0, FColSpan is 2 and FCurrCol becomes 2, so that StartCell goes on at
  // column 3.
  FCurrCol += FColSpan;
  FColSpan = 0;
  FRowSpan = 0;
  FHRef.clear();
  // The text was moved into StoreCell, and a string that was moved from has no defined content
  // until it is cleared.
  FCellText.clear();
  FComment.clear();
  FInComment = false;
  // No run is started here, since the text has already been stored and the runs of the next cell
  // start from an empty list.
  PopFont(false);
}

// Handles an opening tag inside a cell. A tag that changes the font saves the old one on the
// stack, changes FCurrFont and starts a run at the present end of the text.
void TsHTMLReader::ProcessCellTags(std::string_view ANoCaseTag, std::string_view AActualTag) {
  static constexpr struct {
    std::string_view Tag;
    int32_t Style;     // a TsFontStyle, or -1
    int32_t Position;  // a TsFontPosition, or -1
  } kFormats[] = {{"<B>", fssBold, -1},        {"<STRONG>", fssBold, -1},   {"<I>", fssItalic, -1},
                  {"<EM>", fssItalic, -1},     {"<U>", fssUnderline, -1},   {"<INS>", fssUnderline, -1},
                  {"<S>", fssStrikeOut, -1},   {"<DEL>", fssStrikeOut, -1}, {"<SUB>", -1, fpSubscript},
                  {"<SUP>", -1, fpSuperscript}};
  if (IsTag(ANoCaseTag, "BR")) {
    (FInComment ? FComment : FCellText) += '\n';
    return;
  }
  // LibreOffice writes a cell's note as a COMMENT element inside the cell.
  if (IsTag(ANoCaseTag, "COMMENT")) {
    // Until the end tag, text and line breaks go into FComment and do not show up in the cell's
    // value.
    FInComment = true;
    return;
  }
  const bool isA = IsTag(ANoCaseTag, "A");
  const bool isP = IsTag(ANoCaseTag, "P");
  const bool isBlock = isP || IsTag(ANoCaseTag, "DIV") || IsTag(ANoCaseTag, "SPAN");
  const bool isFont = IsTag(ANoCaseTag, "FONT");
  const bool isHeading = ANoCaseTag.size() >= 4 && ANoCaseTag[1] == 'H' && ANoCaseTag[2] >= '1' &&
                         ANoCaseTag[2] <= '6' && (ANoCaseTag[3] == '>' || ANoCaseTag[3] == ' ');
  const auto* format = std::find_if(std::begin(kFormats), std::end(kFormats),
                                    [&](const auto& AFormat) { return AFormat.Tag == ANoCaseTag; });
  if (!isA && !isBlock && !isFont && !isHeading && format == std::end(kFormats)) return;
  // The line break is added before the new run starts, so it still belongs to the text in front of
  // the paragraph. The first paragraph of a cell gets none.
  if (isP && !FCellText.empty()) FCellText += '\n';
  // Formatting nested beyond reason is passed over, with its end tags.
  if (FFontStack.Count() >= kHTMLMaxFontDepth) {
    // Nothing was pushed for this tag, so its end tag must not pop anything. ProcessEndTags uses
    // up this count before it goes back to popping fonts.
    ++FIgnoredTags;
    return;
  }
  PushFont();
  if (isA) {
    // A link keeps just the size of the surrounding font; name, style, colour and position are
    // replaced.
    FCurrFont = TsFont("Arial", FCurrFont.Size, {fssUnderline}, 0xFF0000, fpNormal);
    FAttrList.Parse(AActualTag);
    if (const std::string* href = Attr("href")) FHRef = DecodeHTMLEntities(*href);
  } else if (isBlock || isFont) {
    FAttrList.Parse(AActualTag);
    // Block tags also carry cell properties. These go into the one format of the cell, so a colour
    // or border on a DIV applies to the whole cell, and the last tag that names a property wins.
    if (isBlock) {
      ReadBackgroundColor();
      ReadBorders();
      ReadHorAlignment();
      ReadVertAlignment();
      ReadWordWrap();
    }
    ReadFont(FCurrFont);
  } else if (isHeading) {
    static constexpr struct {
      float Size;
      TsFontStyle Style;
    } kHeadings[] = {{16, fssBold},   {14, fssBold}, {12, fssBold},
                     {12, fssItalic}, {10, fssBold}, {10, fssItalic}};
    // The digit of the tag picks the entry: H3 gives index 2, which is 12 points and bold. The
    // range check on the digit above keeps the index within the six entries.
    const auto& h = kHeadings[ANoCaseTag[2] - '1'];
    FCurrFont.Size = h.Size;
    FCurrFont.Style = {h.Style};
  } else if (format->Style >= 0) {
    FCurrFont.Style.Include(static_cast<TsFontStyle>(format->Style));
  } else {
    FCurrFont.Position = static_cast<TsFontPosition>(format->Position);
  }
  // The run must be added after FCurrFont has its new values, because it stores the index of that
  // font.
  AddRichTextParam();
}

// Closes what the opening tags began. Tags outside a table that is being read are ignored, so
// their fonts are left alone.
void TsHTMLReader::ProcessEndTags(std::string_view ANoCaseTag) {
  if (!FInTable) return;
  if (ANoCaseTag == "</BODY>") {
    PopFont(true);
    return;
  }
  if (ANoCaseTag == "</TABLE>") {
    if (FNestedTables > 0) {
      // The end of an inner table leaves the outer cell open and sets its text off with a line
      // break.
      --FNestedTables;
      if (FInCell) FCellText += '\n';
      return;
    }
    // The cell goes first: it is stored in the worksheet of this table and pops its own font,
    // before the font saved by StartTable is popped below.
    if (FInCell) EndCell();
    FInTable = false;
    PopFont(true);
    return;
  }
  if (FNestedTables == 0 && ANoCaseTag == "</TR>") {
    if (FInCell) EndCell();
    return;
  }
  if (!FInCell) return;
  if (FNestedTables == 0 && (ANoCaseTag == "</TD>" || ANoCaseTag == "</TH>")) {
    EndCell();
    return;
  }
  if (ANoCaseTag == "</COMMENT>") {
    FInComment = false;
    return;
  }
  // These tags each answer an opening tag that pushed a font in ProcessCellTags; any tag that is
  // not listed and is no heading must leave the stack alone.
  static constexpr std::string_view kPopTags[] = {"</B>",   "</DEL>", "</DIV>", "</EM>",   "</FONT>",
                                                  "</I>",   "</INS>", "</S>",   "</SPAN>", "</STRONG>",
                                                  "</SUB>", "</SUP>", "</U>",   "</A>",    "</P>"};
  const bool heading =
      ANoCaseTag.size() == 5 && ANoCaseTag[2] == 'H' && ANoCaseTag[3] >= '1' && ANoCaseTag[3] <= '9';
  if (!heading && std::find(std::begin(kPopTags), std::end(kPopTags), ANoCaseTag) == std::end(kPopTags))
    return;
  if (FIgnoredTags > 0) {
    --FIgnoredTags;
    return;
  }
  // The pop starts the run of the restored font first, so the blank or line break added below is
  // outside the link or paragraph font.
  PopFont(true);
  if (ANoCaseTag == "</A>") FCellText += ' ';
  if (ANoCaseTag == "</P>" && !FCellText.empty()) FCellText += '\n';
}

// ------------------------------------------------------------------ text

void TsHTMLReader::HTMLTextFound(std::string_view AText) {
  if (!FInCell) return;
  std::string& dest = FInComment ? FComment : FCellText;
  std::string text;
  if (IsUTF8EncodingName(FEncoding)) {
    text = AText;
    // A META tag can declare UTF-8 for bytes that are none, so invalid sequences are replaced
    // before they reach the model.
    ReplaceInvalidUTF8(text);
  } else {
    // The converter is kept between calls, as text arrives in many small pieces, and is built anew
    // just when the encoding has changed.
    if (!FConverter || FConverterEncoding != FEncoding) {
      FConverter = std::make_unique<TsTextConverter>(FEncoding, "utf8");
      FConverterEncoding = FEncoding;
    }
    FConverter->Convert(AText, text);
  }
  dest += CleanHTMLString(text);
}

// Takes the charset attribute of a META tag and, if that gives no known encoding, the charset
// inside the content attribute. An unknown label leaves FEncoding unchanged.
void TsHTMLReader::ReadEncoding() {
  std::string label;
  if (const std::string* charset = Attr("charset")) label = LowerCase(*charset);
  if (EncodingOfLabel(label).empty() && Attr("http-equiv")) {
    if (const std::string* content = Attr("content")) {
      const std::string lower = LowerCase(*content);
      const size_t at = lower.find("charset");
      if (at != std::string::npos) {
        // The 8 skips "charset" and the equals sign. In "text/html; charset=latin1" the word is
        // found at 11, so the label starts at 19. It ends at the next semicolon or at the end of
        // the value, and the minimum keeps substr from throwing when nothing follows.
        const size_t start = at + 8;
        label = Trim(lower.substr(std::min(start, lower.size()),
                                  lower.find(';', start) - std::min(start, lower.size())));
      }
    }
  }
  const std::string_view encoding = EncodingOfLabel(label);
  // A UTF-16 label in a document that reads as single bytes says nothing true.
  if (!encoding.empty() && !encoding.starts_with("UTF-16")) FEncoding = encoding;
}

// ------------------------------------------------------------------ attributes

const std::string* TsHTMLReader::Attr(std::string_view AName) const {
  const int32_t i = FAttrList.IndexOfName(AName);
  return i < 0 ? nullptr : &FAttrList.GetItem(i).Value;
}

// Sets what a table cell has before its attributes are read: wrapped text, centred vertically, and
// no runs.
void TsHTMLReader::InitCellFormat() {
  InitFormatRecord(FCurrCellFormat);
  FCurrCellFormat.UsedFormattingFields.Include(uffWordWrap);
  FCurrCellFormat.VertAlignment = vaCenter;
  FCurrCellFormat.UsedFormattingFields.Include(uffVertAlign);
  FCellFont = *FWorkbook->GetDefaultFont();
  FCurrRichTextParams.clear();
}

void TsHTMLReader::ReadSpans() {
  FColSpan = 0;
  FRowSpan = 0;
  const auto span = [&](std::string_view AName, uint32_t AMax) -> uint32_t {
    const std::string* v = Attr(AName);
    if (!v) return 0;
    int64_t n;
    if (!TryStrToInt64(*v, n)) {
      FWorkbook->AddErrorMsgFmt(rsHTMLSpanNotWhole, std::string(AName), *v);
      return 0;
    }
    // The spans are kept as extra rows or columns, so "3" gives 2, while "1", "0" and negative
    // numbers give 0. The upper bound keeps the later sums small.
    return static_cast<uint32_t>(std::clamp<int64_t>(n - 1, 0, AMax));
  };
  FColSpan = span("colspan", kHTMLMaxColCount - 1);
  FRowSpan = span("rowspan", kHTMLMaxRowCount - 1);
}

void TsHTMLReader::ReadBackgroundColor() {
  const std::string* v = Attr("bgcolor");
  if (!v) v = Attr("background-color");
  if (!v) return;
  const TsColor color = HTMLColorStrToColor(*v);
  FCurrCellFormat.SetBackground(fsSolidFill, color, color);
}

// Reads a value such as "thin dotted red", that is width, style and colour. A pair that is not
// listed leaves the line style as the caller set it, and a missing colour leaves the colour.
void TsHTMLReader::ReadBorderStyle(std::string_view AValue, TsCellBorderStyle& AStyle) {
  const std::vector<std::string> words = SplitStr(AValue, ' ');
  const std::string width = words.size() > 0 ? LowerCase(words[0]) : std::string();
  const std::string style = words.size() > 1 ? LowerCase(words[1]) : std::string();
  size_t colorWord = 2;
  const bool thin = width == "thin" || width == "1px";
  if (thin && style == "solid")
    AStyle.LineStyle = lsThin;
  else if (thin && style == "dashed")
    AStyle.LineStyle = lsDashed;
  else if (thin && style == "dotted")
    AStyle.LineStyle = lsDotted;
  else if (width == "medium" && style == "solid")
    AStyle.LineStyle = lsMedium;
  else if (width == "medium" && style == "dashed")
    AStyle.LineStyle = lsMediumDash;
  else if (width == "thick" && style == "solid")
    AStyle.LineStyle = lsThick;
  else if (width == "double") {
    AStyle.LineStyle = lsDouble;
    // "double" stands for both width and style, so the colour is the second word here and not the
    // third.
    colorWord = 1;
  }
  if (words.size() > colorWord) AStyle.Color = HTMLColorStrToColor(words[colorWord]);
}

void TsHTMLReader::ReadBorders() {
  // The common attribute is applied before the four sides, so that a single side can override it.
  if (const std::string* v = Attr("border")) {
    TsCellBorderStyle style = FCurrCellFormat.BorderStyles[cbNorth];
    ReadBorderStyle(*v, style);
    for (const TsCellBorder side : {cbNorth, cbWest, cbEast, cbSouth})
      FCurrCellFormat.BorderStyles[side] = style;
    FCurrCellFormat.Border += TsCellBorders{cbNorth, cbWest, cbEast, cbSouth};
    FCurrCellFormat.UsedFormattingFields.Include(uffBorder);
  }
  static constexpr struct {
    std::string_view Name;
    TsCellBorder Side;
  } kSides[] = {
      {"border-left", cbWest}, {"border-right", cbEast}, {"border-top", cbNorth}, {"border-bottom", cbSouth}};
  for (const auto& s : kSides) {
    const std::string* v = Attr(s.Name);
    if (!v) continue;
    ReadBorderStyle(*v, FCurrCellFormat.BorderStyles[s.Side]);
    FCurrCellFormat.Border.Include(s.Side);
    FCurrCellFormat.UsedFormattingFields.Include(uffBorder);
  }
}

namespace {

template <typename T>
struct TsNamedValue {
  std::string_view Name;
  T Value;
};

// The value whose name the attribute (or, without it, the CSS property) has,
// without regard to letter case; false when neither names one.
template <typename T, size_t N>
bool NamedAttrValue(const TsHTMLAttrList& AAttrs, std::string_view AAttr, std::string_view AProperty,
                    const TsNamedValue<T> (&ANames)[N], T& AValue) {
  // The attribute is preferred to the property. If it is present with an unknown value, the
  // property is not looked at, and AValue keeps what the caller had.
  int32_t i = AAttrs.IndexOfName(AAttr);
  if (i < 0) i = AAttrs.IndexOfName(AProperty);
  if (i < 0) return false;
  const std::string value = LowerCase(AAttrs.GetItem(i).Value);
  for (const TsNamedValue<T>& n : ANames) {
    if (n.Name != value) continue;
    AValue = n.Value;
    return true;
  }
  return false;
}

}  // namespace

void TsHTMLReader::ReadHorAlignment() {
  static constexpr TsNamedValue<TsHorAlignment> kNames[] = {
      {"left", haLeft}, {"center", haCenter}, {"right", haRight}, {"justify", haJustified}};
  if (NamedAttrValue(FAttrList, "align", "text-align", kNames, FCurrCellFormat.HorAlignment))
    FCurrCellFormat.UsedFormattingFields.Include(uffHorAlign);
}

void TsHTMLReader::ReadVertAlignment() {
  static constexpr TsNamedValue<TsVertAlignment> kNames[] = {
      {"top", vaTop}, {"middle", vaCenter}, {"bottom", vaBottom}};
  if (NamedAttrValue(FAttrList, "valign", "vertical-align", kNames, FCurrCellFormat.VertAlignment))
    FCurrCellFormat.UsedFormattingFields.Include(uffVertAlign);
}

void TsHTMLReader::ReadWordWrap() {
  const std::string* wrap = Attr("word-wrap");
  const std::string* space = Attr("white-space");
  if (wrap && LowerCase(*wrap) == "break-word")
    FCurrCellFormat.UsedFormattingFields.Include(uffWordWrap);
  else if (space && LowerCase(*space) == "nowrap")
    FCurrCellFormat.UsedFormattingFields.Exclude(uffWordWrap);
}

// Changes just what the attributes parsed last name; the size of the default font is handed over
// as the base size.
void TsHTMLReader::ReadFont(TsFont& AFont) {
  ApplyHTMLFontAttributes(FAttrList, "", FWorkbook->GetDefaultFont()->Size, AFont);
}

// ------------------------------------------------------------------ fonts and runs

int32_t TsHTMLReader::FindOrAddReaderFont(const TsFont& AFont) {
  for (size_t i = 0; i < FFonts.size(); ++i) {
    const TsFont& f = *FFonts[i];
    if (f.FontName == AFont.FontName && std::fabs(f.Size - AFont.Size) < 0.001f && f.Style == AFont.Style &&
        f.Color == AFont.Color && f.Position == AFont.Position)
      return static_cast<int32_t>(i);
  }
  FFonts.push_back(std::make_unique<TsFont>(AFont));
  return static_cast<int32_t>(FFonts.size()) - 1;
}

void TsHTMLReader::PushFont() {
  FFontStack.Push(FindOrAddReaderFont(FCurrFont));
}

void TsHTMLReader::PopFont(bool AStartRun) {
  const int32_t index = FFontStack.Pop();
  // An end tag without an opening one finds the stack empty and leaves the current font as it is.
  if (index < 0) return;
  FCurrFont = *FFonts[static_cast<size_t>(index)];
  if (AStartRun) AddRichTextParam();
}

void TsHTMLReader::AddRichTextParam() {
  // Runs count characters from 1, not bytes, and start behind the text collected so far: after
  // "ab" the new run begins at 3.
  const int32_t first = static_cast<int32_t>(std::min<int64_t>(UTF8Length(FCellText) + 1, INT32_MAX));
  const int32_t font = FindOrAddReaderFont(FCurrFont);
  // Two tags without text between them, such as B and then I, share one start. The later font
  // already includes the earlier change, so it replaces that entry.
  if (!FCurrRichTextParams.empty() && FCurrRichTextParams.back().FirstIndex == first) {
    FCurrRichTextParams.back().FontIndex = font;
    return;
  }
  FCurrRichTextParams.push_back({first, font, 0});
}

// Changes the indexes in the runs from the reader's list to the workbook's. It may run just once
// for each cell, since a second pass would look up workbook indexes in FFonts.
void TsHTMLReader::FixRichTextParams() {
  for (TsRichTextParam& p : FCurrRichTextParams) {
    const TsFont& f = *FFonts[static_cast<size_t>(p.FontIndex)];
    const int32_t found = FWorkbook->FindFont(f.FontName, f.Size, f.Style, f.Color, f.Position);
    p.FontIndex = found >= 0 ? found : FWorkbook->AddFont(f.FontName, f.Size, f.Style, f.Color, f.Position);
  }
}

// ------------------------------------------------------------------ cells

bool TsHTMLReader::WriteLibreOfficeValue(PCell ACell) {
  // LibreOffice puts the exact value and its number format beside the text
  // it shows: sdval="1234.5678" sdnum="1033;0;#,##0.00".
  double value;
  // The value is written with a point whatever the format settings say. On false nothing has been
  // written, and StoreCell goes on to judge the text itself.
  if (FSdVal.empty() || !TryStrToFloat(FSdVal, value, '.')) return false;
  const std::vector<std::string> parts = SplitStr(FSdNum, ';');
  const std::string format = parts.size() > 2 ? parts[2] : std::string();
  // For a truth value the shown text decides, through the comparison with the true and false texts
  // in StoreCell.
  if (format == "BOOLEAN") return false;
  try {
    if (format.empty() || SameText(format, "General"))
      FWorksheet->WriteNumber(ACell, value);
    else if (IsDateTimeFormatString(format))
      FWorksheet->WriteDateTimeWithFormat(ACell, value, nfCustom, format);
    else
      FWorksheet->WriteNumberWithFormatString(ACell, value, nfCustom, format);
  } catch (const ERoDadovedirad&) {
    // A format string that raises the exception costs the format, not the value.
    FWorksheet->WriteNumber(ACell, value);
  }
  return true;
}

void TsHTMLReader::StoreCell(uint32_t ARow, uint32_t ACol, std::string AText) {
  // White space at either end is not shown by HTML either (LibreOffice writes
  // "<br>" into an empty cell); the runs move with the text.
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t lead = AText.find_first_not_of(kSpace);
  // A cell of nothing but white space creates no cell record, and its format and link are dropped.
  // EndCell still keeps its spanned positions taken.
  if (lead == std::string::npos) return;
  AText.erase(0, lead);
  AText.erase(AText.find_last_not_of(kSpace) + 1);
  const int32_t chars = static_cast<int32_t>(std::min<int64_t>(UTF8Length(AText), INT32_MAX));
  TsRichTextParams runs;
  for (TsRichTextParam p : FCurrRichTextParams) {
    // The characters removed are one byte each, so the byte count in lead is also a character
    // count. With two blanks removed, a run at 5 moves to 3; runs that began within the blanks
    // move to 1, where the last one wins.
    p.FirstIndex = std::max<int32_t>(1, p.FirstIndex - static_cast<int32_t>(lead));
    // A run behind the last character covers nothing. The end tag of a font around the whole text
    // leaves such a run.
    if (p.FirstIndex > chars) continue;
    if (!runs.empty() && runs.back().FirstIndex == p.FirstIndex)
      runs.back() = p;
    else
      runs.push_back(p);
  }
  FCurrRichTextParams = std::move(runs);
  PCell cell = FWorksheet->AddCell(ARow, ACol);
  // The runs need workbook indexes before they are compared with fontIndex below, which is one
  // too.
  FixRichTextParams();
  int32_t fontIndex = FWorkbook->FindFont(FCellFont.FontName, FCellFont.Size, FCellFont.Style,
                                          FCellFont.Color, FCellFont.Position);
  if (fontIndex < 0)
    fontIndex = FWorkbook->AddFont(FCellFont.FontName, FCellFont.Size, FCellFont.Style, FCellFont.Color,
                                   FCellFont.Position);
  // A run in the font already in effect changes nothing.
  runs.clear();
  for (const TsRichTextParam& p : FCurrRichTextParams)
    if (p.FontIndex != (runs.empty() ? fontIndex : runs.back().FontIndex)) runs.push_back(p);
  FCurrRichTextParams = std::move(runs);
  // One run from the first character covers the whole text, so its font becomes the font of the
  // cell. A cell with "Total" all in bold ends up with a bold format and no runs.
  if (FCurrRichTextParams.size() == 1 && FCurrRichTextParams[0].FirstIndex == 1) {
    fontIndex = FCurrRichTextParams[0].FontIndex;
    FCurrRichTextParams.clear();
  }
  FCurrCellFormat.FontIndex = fontIndex;
  // Font 0 is the default font and needs no flag in the format.
  if (fontIndex > 0)
    FCurrCellFormat.UsedFormattingFields.Include(uffFont);
  else
    FCurrCellFormat.UsedFormattingFields.Exclude(uffFont);
  cell->FormatIndex = FWorkbook->AddCellFormat(FCurrCellFormat);
  if (FColSpan > 0 || FRowSpan > 0)
    FWorksheet->MergeCells(
        ARow, ACol,
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t(ARow) + FRowSpan, kHTMLMaxRowCount - 1)),
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t(ACol) + FColSpan, kHTMLMaxColCount - 1)));
  // Link and note are written before the value, since the branches below return as soon as one
  // kind of value fits.
  if (!FHRef.empty()) FWorksheet->WriteHyperlink(cell, FHRef, "");
  if (const std::string note = Trim(FComment); !note.empty()) FWorksheet->WriteComment(cell, note);

  const TsHTMLParams& params = HTMLParams();
  // The order matters: the exact value from the attributes comes first, then the text is tried as
  // number, date and truth value. What fits none of them, or any cell when detection is off, is
  // stored as text.
  if (params.DetectContentType && WriteLibreOfficeValue(cell)) return;
  if (params.DetectContentType) {
    double number;
    TsNumberFormat format;
    int32_t decimals;
    std::string symbol, warning;
    if (IsNumberValue(AText, params.AutoDetectNumberFormat, FFormatSettings, number, format, decimals, symbol,
                      warning)) {
      // A currency format without a symbol gets "?" in its place.
      if (!symbol.empty() || IsCurrencyFormat(format))
        FWorksheet->WriteCurrencyWithSymbol(cell, number, nfCurrency, decimals,
                                            symbol.empty() ? "?" : symbol);
      else if (IsDateTimeFormat(format))
        FWorksheet->WriteNumber(cell, number);
      else
        FWorksheet->WriteNumberWithFormat(cell, number, format,
                                          static_cast<uint8_t>(std::clamp(decimals, 0, 255)));
      if (!warning.empty()) FWorkbook->AddErrorMsgFmt(rsHTMLCellProblem, GetCellString(ARow, ACol), warning);
      return;
    }
    TDateTime date;
    if (IsDateTimeValue(AText, FFormatSettings, date, format)) {
      FWorksheet->WriteDateTimeWithFormat(cell, date, format);
      return;
    }
    bool value;
    if (IsBoolValue(AText, params.TrueText, params.FalseText, value)) {
      FWorksheet->WriteBoolValue(cell, value);
      return;
    }
  }
  // The runs are passed on just here; values of the other kinds have no text for them to refer to.
  FWorksheet->WriteText(cell, AText, FCurrRichTextParams);
}

}  // namespace celvane
