/*
 * Reads tables in pipe notation into a new worksheet and writes the first worksheet of a workbook
 * as a MediaWiki table. When reading, each line is cut into tokens by TokenizeString, and the
 * tokens of a line fill one row from the left. When writing, TableStart opens the table and each
 * cell gets a line of its own, with attributes made from sizes, merges and CellStyle. Both entry
 * points do nothing when SubFormat is not the one they handle.
 */
#include "formats/text/wikitable.h"

#include <cmath>

#include "formats/package/dozXMLCommon.h"
#include "formats/text/textstrings.h"
#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_writers.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Both ids stay -1 until RegisterWikiTableFormats has run.
TsSpreadFormatID GPipesFormatID = -1;
TsSpreadFormatID GWikiMediaFormatID = -1;

// One attribute of a table line, as a MediaWiki table writes it: the caller escapes the value.
std::string WikiAttr(std::string_view AName, const std::string& AValue) {
  return Format(" %s=\"%s\"", AName, AValue);
}

}  // namespace

// ------------------------------------------------------------------ tokenizer

TWikiTableToken& TWikiTableTokenizer::AddToken(std::string AValue) {
  FTokens.emplace_back();
  FTokens.back().Value = std::move(AValue);
  return FTokens.back();
}

// Walks the line once with a small state machine. "||Name|5|" gives two tokens, a bold "Name" and
// a plain "5": each pipe that ends a cell also opens the next, and the cell opened by the last
// pipe stays empty and is dropped.
void TWikiTableTokenizer::TokenizeString(std::string_view ALine) {
  enum TState : uint8_t { wsOutside, wsCell, wsLinkTarget, wsLinkLabel, wsStyle };
  Clear();
  TState state = wsOutside;
  std::string text;
  std::string style;
  bool bold = false;
  bool hasBackground = false;
  // Not reset when a new cell opens, unlike hasBackground; a token's color counts only if its
  // HasBackground is set.
  TsColor color = scNotDefined;
  const auto addToken = [&] {
    TWikiTableToken& token = AddToken(text);
    token.Bold = bold;
    token.HasBackground = hasBackground;
    token.BackgroundColor = color;
  };
  for (size_t i = 0; i < ALine.size();) {
    const char c = ALine[i];
    switch (state) {
      case wsOutside:
        if (c == '|') {
          state = wsCell;
          // A doubled pipe marks a bold cell, so in "|a||b|" the b is bold and there is no empty
          // cell between the two.
          bold = i + 1 < ALine.size() && ALine[i + 1] == '|';
          if (bold) ++i;
          hasBackground = false;
          text.clear();
        } else if (c != ' ') {
          // Reached only before the first pipe of a line, since later cells open at the pipe that
          // closed the one before. Blanks may indent the line, but a tab raises the error.
          throw ERoDadovediradReader(rsWikiTableWrongChar);
        }
        ++i;
        break;
      case wsCell:
        if (c == '|') {
          // The same pipe opens the next cell.
          addToken();
          state = wsOutside;
          continue;
        }
        if (c == '[')
          state = wsLinkTarget;
        else if (c == '{')
          state = wsStyle;
        else
          text += c;
        ++i;
        break;
      // The target of a link is kept as cell text and its label is skipped: "[Page|see here]"
      // leaves "Page".
      case wsLinkTarget:
        if (c == '|')
          state = wsLinkLabel;
        else
          text += c;
        ++i;
        break;
      case wsLinkLabel:
        if (c == ']') state = wsCell;
        ++i;
        break;
      case wsStyle:
        ++i;
        if (c != '}') {
          style += c;
          break;
        }
        state = wsCell;
        // Case and outer blanks do not matter: " Color:#FFAA00" becomes "color:#ffaa00", and the
        // part after the six characters of "color:" is the color.
        style = LowerCase(Trim(style));
        if (style.starts_with("color:")) {
          color = HTMLColorStrToColor(style.substr(6));
          hasBackground = true;
          style.clear();
        }
        break;
    }
  }
  // Stores a last cell that no pipe closes, such as the b in "|a|b".
  if (!text.empty()) addToken();
}

// ------------------------------------------------------------------ reader

void TsWikiTableReader::ReadFromStrings(TStringList& AStrings, TsStreamParams) {
  if (SubFormat == sfWikiTable_Pipes) ReadFromStrings_Pipes(AStrings);
}

void TsWikiTableReader::ReadFromStrings_Pipes(TStringList& AStrings) {
  FWorksheet = FWorkbook->AddWorksheet("Table", true);
  TWikiTableTokenizer tokenizer(FWorkbook);
  bool cutOff = false;
  // The line index is the row index, so an empty line leaves an empty row in the sheet.
  for (int32_t i = 0; i < AStrings.Count(); ++i) {
    tokenizer.TokenizeString(AStrings[i]);
    const uint32_t row = static_cast<uint32_t>(i);
    for (size_t j = 0; j < tokenizer.Tokens().size(); ++j) {
      // Too many columns cut off only the rest of this line, while a row past the limit ends the
      // whole reading below. The flag is set only when there is a token to lose.
      if (row >= kWikiMaxRowCount || j >= kWikiMaxColCount) {
        cutOff = true;
        break;
      }
      const TWikiTableToken& token = tokenizer.Tokens()[j];
      const uint32_t col = static_cast<uint32_t>(j);
      std::string value = token.Value;
      // Works on a copy, as the tokenizer hands out its tokens as constants.
      ReplaceInvalidUTF8(value);
      FWorksheet->WriteTextAt(row, col, value);
      if (token.Bold) FWorksheet->WriteFontStyleAt(row, col, {fssBold});
      if (token.HasBackground) FWorksheet->WriteBackgroundColorAt(row, col, token.BackgroundColor);
    }
    if (row >= kWikiMaxRowCount) break;
  }
  // Reported once for the whole text, however many cells were left out.
  if (cutOff) FWorkbook->AddErrorMsgFmt(rsCellsBeyondRowOrColumn, kWikiMaxRowCount, kWikiMaxColCount);
}

// ------------------------------------------------------------------ writer

void TsWikiTableWriter::WriteToStrings(TStringList& AStrings, TsStreamParams) {
  if (SubFormat == sfWikiTable_WikiMedia) WriteToStrings_WikiMedia(AStrings);
}

// Both tables are indexed by ordinals, so their order has to follow the enumerations. A line style
// past the table falls back to the first entry. Style 2 with color 0 gives "dashed" without a
// color, and CSS then draws the border in the text color.
std::string TsWikiTableWriter::BorderAsStyle(TsCellBorder ASide, const TsCellBorderStyle& AStyle) const {
  static constexpr std::string_view kSides[] = {"top", "left", "right", "bottom"};
  static constexpr std::string_view kLines[] = {
      "1pt solid",  "medium solid",     "dashed",      "dotted",  "thick solid",
      "double",     "dotted",           "mediumDash",  "dashDot", "mediumDashDot",
      "dashDotDot", "mediumDashDotDot", "slantDashDot"};
  std::string result = "border-" + std::string(kSides[ASide]) + ":" +
                       std::string(kLines[AStyle.LineStyle < std::size(kLines) ? AStyle.LineStyle : 0]);
  if (AStyle.Color != 0) result += " " + ColorToHTMLColorStr(AStyle.Color);
  return result + "; ";
}

void TsWikiTableWriter::WriteToStrings_WikiMedia(TStringList& AStrings) {
  TsWorksheet* sheet = FWorkbook->GetFirstWorksheet();
  if (!sheet) return;
  FWorksheet = sheet;
  // A copy, so that the fixed separators do not change the workbook's own settings.
  TFormatSettings settings = FWorkbook->FormatSettings();
  settings.DecimalSeparator = '.';
  settings.ThousandSeparator = ',';

  AStrings.Add("<!-- generated by rodadovedirad -->");
  AStrings.Add(TableStart(*sheet));
  const uint32_t lastRow = sheet->GetLastRowIndex();
  const uint32_t lastCol = sheet->GetLastColIndex();
  const bool frozen = sheet->Options().Contains(soHasFrozenPanes);
  // The 64-bit counter can pass the largest 32-bit index, so the loop ends for any last row. A
  // sheet without cells has NoRowCol here and yields just the start and end of the table.
  for (uint64_t r = 0; lastRow != NoRowCol && r <= lastRow; ++r) {
    const uint32_t row = static_cast<uint32_t>(r);
    AStrings.Add("|-");
    for (uint64_t c = 0; lastCol != NoRowCol && c <= lastCol; ++c) {
      const uint32_t col = static_cast<uint32_t>(c);
      const PCell cell = sheet->FindCell(row, col);
      std::string span;
      if (const TsCellRange* merged = sheet->MergedCells().FindRangeWithCell(row, col)) {
        // The merge's other cells write no line.
        if (merged->Row1 != row || merged->Col1 != col) continue;
        // Both ends belong to the merge: columns 1 to 3 give a colspan of 3. A merge one column
        // wide needs no attribute.
        if (merged->Col2 > merged->Col1)
          span += WikiAttr("colspan", std::to_string(uint64_t(merged->Col2) - merged->Col1 + 1));
        if (merged->Row2 > merged->Row1)
          span += WikiAttr("rowspan", std::to_string(uint64_t(merged->Row2) - merged->Row1 + 1));
      }
      std::string text = cell ? sheet->ReadAsTextWithSettings(cell, settings) : std::string();
      // The problem is only logged; the cell is still written.
      if (!ValidXMLText(text, false, false))
        FWorkbook->AddErrorMsgFmt(rsInvalidCharactersInCell, GetCellString(row, col));
      // A pipe in a text would end the cell.
      text = LineEndingToBR(StringReplaceAll(text, "|", "&#124;"));
      // A cell in any frozen row or column becomes a header: with one frozen row and no frozen
      // column, row 0 starts with "!" and all others with "|".
      const bool header =
          frozen && (int64_t(row) < sheet->FrozenRows() || int64_t(col) < sheet->FrozenCols());

      std::string attrs;
      // The height is given once per row, in its first column, and the width once per column, in
      // the first row; both are rounded to whole points.
      if (col == 0) attrs += WikiAttr("height", Format("%.0fpt", sheet->GetRowHeight(row, suPoints)));
      if (row == 0) attrs += WikiAttr("width", Format("%.0fpt", sheet->GetColWidth(col, suPoints)));
      attrs += span;
      if (const TsCellFormat* fmt = sheet->GetPointerToEffectiveCellFormat(row, col)) {
        // CellStyle also wraps the text in tags, so it has to run before the text is added to the
        // line, and after pipes and line ends were replaced.
        const std::string style = CellStyle(*fmt, cell, text);
        // Escaped because a quote, for example in a style value, would end the attribute.
        if (!style.empty()) attrs += WikiAttr("style", UTF8TextToXMLText(style));
      }

      std::string line = header ? "!" : "|";
      // With attributes a second pipe separates them from the text, as in: | height="15pt" | 12
      if (!attrs.empty()) line += attrs + " |";
      if (!text.empty()) line += " " + text;
      AStrings.Add(line);
    }
  }
  AStrings.Add("|}");
}

std::string TsWikiTableWriter::TableStart(const TsWorksheet& ASheet) const {
  std::string table = "{|";
  table += ASheet.Options().Contains(soShowGridLines)
               ? WikiAttr("class", "wikitable")
               : WikiAttr("border", "0") + WikiAttr("cellpadding", "2");
  const TsFont* defaultFont = FWorkbook->GetDefaultFont();
  std::string fontStyle;
  // Arial at 10 points is the assumed default, and only departures from it are written; an 11
  // point font adds "font-size:11pt;".
  if (defaultFont->FontName != "Arial") fontStyle += "font-family:" + defaultFont->FontName + ";";
  if (defaultFont->Style.Contains(fssBold)) fontStyle += "font-weight:bold;";
  if (defaultFont->Style.Contains(fssItalic)) fontStyle += "font-style:italic;";
  if (defaultFont->Style.Contains(fssUnderline)) fontStyle += "text-decoration:underline;";
  if (std::fabs(defaultFont->Size - 10) > 0.001f) fontStyle += Format("font-size:%.0fpt;", defaultFont->Size);
  if (!fontStyle.empty()) table += WikiAttr("style", UTF8TextToXMLText(fontStyle));
  return table;
}

// Returns the CSS declarations for the format and changes ACellText on the way. Each group is
// written only if its flag in UsedFormattingFields is set.
std::string TsWikiTableWriter::CellStyle(const TsCellFormat& AFormat, PCell ACell,
                                         std::string& ACellText) const {
  const TsUsedFormattingFields used = AFormat.UsedFormattingFields;
  std::string style;
  if (used.Contains(uffFont)) {
    if (const TsFont* font = FWorkbook->GetFont(AFormat.FontIndex)) {
      // The tags nest in this order, with bold innermost: bold italic x becomes <i><b>x</b></i>.
      if (font->Style.Contains(fssBold)) ACellText = "<b>" + ACellText + "</b>";
      if (font->Style.Contains(fssItalic)) ACellText = "<i>" + ACellText + "</i>";
      if (font->Style.Contains(fssUnderline)) ACellText = "<u>" + ACellText + "</u>";
      if (font->Style.Contains(fssStrikeOut)) ACellText = "<s>" + ACellText + "</s>";
    }
  }
  if (used.Contains(uffBackground)) {
    // A solid fill shows its foreground color; any other fill is reduced to its background color,
    // as no pattern is written.
    const TsColor fill =
        AFormat.Background.Style == fsSolidFill ? AFormat.Background.FgColor : AFormat.Background.BgColor;
    // The text color goes out together with the background; a cell without a font of its own takes
    // that of the default font.
    const TsFont* font =
        used.Contains(uffFont) ? FWorkbook->GetFont(AFormat.FontIndex) : FWorkbook->GetDefaultFont();
    style += "background-color:" + ColorToHTMLColorStr(fill) +
             ";color:" + ColorToHTMLColorStr(font ? font->Color : 0) + ";";
  }
  if (used.Contains(uffHorAlign)) {
    TsHorAlignment align = AFormat.HorAlignment;
    // The default alignment is resolved from the content: numbers and dates go right, booleans to
    // the center, and everything else, empty cells included, left.
    if (align == haDefault) {
      const TCellContentType type = ACell ? ACell->ContentType : cctEmpty;
      align = type == cctNumber || type == cctDateTime ? haRight : type == cctBool ? haCenter : haLeft;
    }
    if (align == haLeft) style += "text-align:left;";
    if (align == haCenter) style += "text-align:center;";
    if (align == haRight) style += "text-align:right;";
  }
  if (used.Contains(uffVertAlign)) {
    // Indexed by the alignment's ordinal; entry 0 is empty and so writes nothing.
    static constexpr std::string_view kVert[] = {"", "vertical-align:top;", "vertical-align:middle;",
                                                 "vertical-align:bottom;"};
    if (AFormat.VertAlignment < std::size(kVert)) style += kVert[AFormat.VertAlignment];
  }
  if (used.Contains(uffBorder))
    for (const TsCellBorder side : {cbWest, cbEast, cbNorth, cbSouth})
      if (AFormat.Border.Contains(side)) style += BorderAsStyle(side, AFormat.BorderStyles[side]);
  return style;
}

// ------------------------------------------------------------------ registration

void RegisterWikiTableFormats() {
  // The empty braces stand for the missing direction: this format has no writer, and the WikiMedia
  // one below has no reader.
  GPipesFormatID = RegisterSpreadFormat(sfWikiTable_Pipes, SpreadReaderClass<TsWikiTable_PipesReader>(), {},
                                        "WikiTable (Pipes)", "WIKITABLE_PIPES", {".wikitable_pipes"});
  GWikiMediaFormatID =
      RegisterSpreadFormat(sfWikiTable_WikiMedia, {}, SpreadWriterClass<TsWikiTable_WikiMediaWriter>(),
                           "WikiTable (WikiMedia)", "WIKITABLE_WIKIMEDIA", {".wikitable_wikimedia"});
}

TsSpreadFormatID WikiTablePipesFormatID() {
  return GPipesFormatID;
}

TsSpreadFormatID WikiTableWikiMediaFormatID() {
  return GWikiMediaFormatID;
}

}  // namespace celvane
