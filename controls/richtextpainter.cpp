/*
 * Lays out text with several fonts inside a rectangle and draws it on a canvas, horizontally,
 * turned by 90 degrees or stacked letter by letter. The TsTextPainter constructor does all the
 * measuring and breaks the text into lines; Draw then places those lines by alignment and walks
 * their runs a second time. Both passes share FState, the position in the text with its current
 * run, and that run must match the font selected on the canvas. The measuring functions at the end
 * need just the constructor and read the size from it.
 */
#include <algorithm>
#include <climits>

#include "controls/dozRichTextPainter.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Testing single bytes is enough, as UTF-8 never uses these values inside a longer character.
bool IsLineBreak(char AChar) {
  return AChar == '\r' || AChar == '\n';
}

// Letters of the scripts written from right to left (Hebrew, Arabic, Syriac,
// Thaana, N'Ko and their presentation forms and historic relatives).
bool IsRightToLeftLetter(uint32_t ACode) {
  return (ACode >= 0x0590 && ACode <= 0x08FF) || (ACode >= 0xFB1D && ACode <= 0xFDFF) ||
         (ACode >= 0xFE70 && ACode <= 0xFEFF) || (ACode >= 0x10800 && ACode <= 0x10FFF) ||
         (ACode >= 0x1E800 && ACode <= 0x1EFFF);
}

bool HasRightToLeftLetters(std::string_view AText) {
  for (size_t i = 0; i < AText.size();) {
    int32_t size = 1;
    const uint32_t code = UTF8CodepointAt(AText.substr(i), size);
    if (IsRightToLeftLetter(code)) return true;
    // Moves on by at least one byte, so that the loop ends even if a malformed byte yields no
    // size.
    i += size_t(std::max(size, 1));
  }
  return false;
}

}  // namespace

TsTextPainter::TsTextPainter(TsTextCanvas& ACanvas, const TsWorkbook* AWorkbook, const TsRect& ARect,
                             std::string_view AText, const TsRichTextParams& ARichTextParams,
                             int32_t AFontIndex, TsTextRotation ATextRotation, TsHorAlignment AHorAlignment,
                             TsVertAlignment AVertAlignment, bool AWordWrap, bool ARightToLeft,
                             double AZoomFactor, TsColor AOverrideTextColor)
    : FCanvas(ACanvas),
      FWorkbook(AWorkbook),
      FRect(ARect),
      FText(AText),
      FRichTextParams(ARichTextParams),
      FFontIndex(AFontIndex),
      FTextRotation(ATextRotation),
      FHorAlignment(AHorAlignment),
      FVertAlignment(AVertAlignment),
      FWordWrap(AWordWrap),
      FRightToLeft(ARightToLeft),
      FZoomFactor(AZoomFactor),
      FOverrideTextColor(AOverrideTextColor) {
  // Without text there are no lines, and Draw returns at once.
  if (FText.empty()) return;
  // The direction is set before the first measurement, so that widths are taken in the direction
  // of the cell.
  FCanvas.SetRightToLeft(FRightToLeft);
  InitRuns();
  while (FState.Pos < FText.size()) {
    TsLineInfo line;
    line.LineStart = FState.Pos;
    line.LineStartChar = FState.CharIndex;
    line.FirstRunIndex = FState.RunIndex;
    const size_t before = FState.Pos;
    ScanLine(line);
    // A scan that consumed nothing would repeat forever, so the layout stops there.
    if (FState.Pos == before) break;
    // A stacked line is a column of letters, given twice its letter width: a Height of 10 takes 20
    // pixels across.
    FLinesHeight += FTextRotation == rtStacked ? 2 * line.Height : line.Height;
    FLongestLine = std::max(FLongestLine, line.Width);
    FLines.push_back(std::move(line));
  }
}

// Lines run down the page in turned and stacked text, so there the width is the sum of the line
// heights and GetHeight gives the longest line.
int32_t TsTextPainter::GetWidth() const {
  return FTextRotation == trHorizontal ? FLongestLine : FLinesHeight;
}

int32_t TsTextPainter::GetHeight() const {
  return FTextRotation == trHorizontal ? FLinesHeight : FLongestLine;
}

// ---------------------------------------------------------------- fonts and runs

void TsTextPainter::SelectFont(int32_t AFontIndex) {
  // The font falls back from the run's index to the workbook's default and then to a fixed one, so
  // a font is selected even without a workbook.
  const TsFont* font = FWorkbook ? FWorkbook->GetFont(AFontIndex) : nullptr;
  if (!font && FWorkbook) font = FWorkbook->GetDefaultFont();
  static const TsFont fallback("Arial", 10, {}, 0);
  if (!font) font = &fallback;
  FCanvas.SetFont(*font, static_cast<int32_t>(RoundToInt(font->Size * FZoomFactor)));
  if (FOverrideTextColor != NoTextColorOverride) FCanvas.SetFontColor(FOverrideTextColor);
  // Height and ascent are taken at full size, before super- or subscript shrinks the font. The
  // line thus keeps its height, and DrawLine can work out the shift from the full-size ascent.
  FFontHeight = FCanvas.TextHeight("Tg");
  FFontAscent = FCanvas.TextAscent();
  // At a zoom of 1.5, a 10 point font is set to 15, and its superscript to 9.9, rounded to 10.
  if (font->Position != fpNormal)
    FCanvas.SetFontSize(static_cast<int32_t>(RoundToInt(font->Size * 0.66 * FZoomFactor)));
  FFontPos = font->Position;
}

void TsTextPainter::InitRuns() {
  FState = TRunState{};
  if (FRichTextParams.empty()) {
    SelectFont(FFontIndex);
    return;
  }
  // A first run that starts at character 1 or before covers the beginning of the text; otherwise
  // the cell's own font applies until that run starts.
  if (FRichTextParams[0].FirstIndex <= 1) {
    FState.RunIndex = 0;
    // INT32_MAX stands for no further run.
    FState.NextRunStart = FRichTextParams.size() > 1 ? FRichTextParams[1].FirstIndex : INT32_MAX;
    SelectFont(FRichTextParams[0].FontIndex);
  } else {
    FState.NextRunStart = FRichTextParams[0].FirstIndex;
    SelectFont(FFontIndex);
  }
}

// Brings the run and its font up to the current character. It has to be called before a character
// is measured or drawn, and does nothing while the character still lies in the current run.
void TsTextPainter::AdvanceRun() {
  const int32_t count = static_cast<int32_t>(FRichTextParams.size());
  bool changed = false;
  // Loops because several runs may start at or before this character; the last of them wins, and
  // its font is selected once, after the loop.
  while (FState.CharIndex >= FState.NextRunStart && FState.RunIndex + 1 < count) {
    ++FState.RunIndex;
    FState.NextRunStart =
        FState.RunIndex + 1 < count ? FRichTextParams[FState.RunIndex + 1].FirstIndex : INT32_MAX;
    changed = true;
  }
  // With no run left to enter, the limit is moved out of reach; otherwise ScanWord and
  // ForEachPiece would see a run boundary at every character.
  if (FState.CharIndex >= FState.NextRunStart) FState.NextRunStart = INT32_MAX;
  if (changed) SelectFont(FRichTextParams[FState.RunIndex].FontIndex);
}

// Goes back to an earlier position. The font is selected again just when the run differs; a
// negative run index means the cell's own font.
void TsTextPainter::SetRunState(const TRunState& AState) {
  const int32_t oldRun = FState.RunIndex;
  FState = AState;
  if (oldRun != FState.RunIndex)
    SelectFont(FState.RunIndex < 0 ? FFontIndex : FRichTextParams[FState.RunIndex].FontIndex);
}

void TsTextPainter::StartLine(const TsLineInfo& ALine) {
  TRunState start;
  start.Pos = ALine.LineStart;
  start.CharIndex = ALine.LineStartChar;
  start.RunIndex = ALine.FirstRunIndex;
  const int32_t count = static_cast<int32_t>(FRichTextParams.size());
  // Before the first run the index is -1, so this reads the start of run 0.
  start.NextRunStart =
      ALine.FirstRunIndex + 1 < count ? FRichTextParams[ALine.FirstRunIndex + 1].FirstIndex : INT32_MAX;
  FState.RunIndex = INT32_MIN;  // forces the font of the line's run
  SetRunState(start);
}

int32_t TsTextPainter::CharSize(std::string_view AText, size_t APos) const {
  // At least 1, so that a malformed byte still moves the scan forward.
  return std::max(UTF8CodepointSize(AText.substr(APos)), 1);
}

int32_t TsTextPainter::PieceLength(std::string_view APiece) {
  if (APiece.empty()) return 0;
  if (FTextRotation != rtStacked) return FCanvas.TextWidth(APiece);
  // Stacked letters stand one below the other: 5 characters at a font height of 16 measure 80,
  // whatever their widths.
  return static_cast<int32_t>(UTF8Length(APiece)) * FFontHeight;
}

// ---------------------------------------------------------------- line breaking

int32_t TsTextPainter::MinLineHeight() {
  // The height of a stacked line is measured across the column, so it comes from the width of a
  // letter.
  return FTextRotation == rtStacked ? FCanvas.TextWidth("M") : FFontHeight;
}

// Pos counts bytes and CharIndex characters, and the two must move together because runs start at
// character indexes: a two-byte letter adds 2 and 1.
void TsTextPainter::ConsumeChar() {
  FState.Pos += CharSize(FText, FState.Pos);
  ++FState.CharIndex;
}

void TsTextPainter::ScanLine(TsLineInfo& ALine) {
  TLineScan scan;
  // Turned and stacked lines run along the rectangle's height, so that is their limit. INT64_MAX
  // stands for no wrapping, and ScanWord tests for it.
  scan.Available = FWordWrap ? (FTextRotation == trHorizontal ? FRect.Width() : FRect.Height()) : INT64_MAX;
  ALine.Height = MinLineHeight();
  ALine.Ascent = FFontAscent;
  while (FState.Pos < FText.size()) {
    const char c = FText[FState.Pos];
    if (c == '\n') {
      ConsumeChar();
      break;
    }
    if (c == '\r') {
      ConsumeChar();
      // A carriage return with a line feed is one break, though it counts as two characters.
      if (FState.Pos < FText.size() && FText[FState.Pos] == '\n') ConsumeChar();
      break;
    }
    // Both scanners return false when the line is full, leaving FState where the next line starts.
    if (!(c == ' ' ? ScanSpaces(ALine, scan) : ScanWord(ALine, scan))) break;
  }
  if (!scan.LastWord.empty()) ALine.LastWords.emplace_back(scan.LastWord);
  ALine.Width = static_cast<int32_t>(std::min<int64_t>(scan.Width, INT32_MAX));
}

bool TsTextPainter::ScanSpaces(TsLineInfo& ALine, TLineScan& AScan) {
  // Kept so that the measures of these spaces can be taken back if they overflow the line. The
  // position is not taken back: the spaces stay consumed.
  const int64_t savedWidth = AScan.Width;
  const int64_t savedTrailing = AScan.TrailingSpaces;
  const int32_t savedHeight = ALine.Height;
  const int32_t savedAscent = ALine.Ascent;
  const int32_t savedSpaces = ALine.SpaceCount;
  while (FState.Pos < FText.size() && FText[FState.Pos] == ' ') {
    AdvanceRun();
    const int32_t w = FTextRotation == rtStacked ? FFontHeight : FCanvas.TextWidth(" ");
    ALine.Height = std::max(ALine.Height, MinLineHeight());
    ALine.Ascent = std::max(ALine.Ascent, FFontAscent);
    AScan.Width += w;
    AScan.TrailingSpaces += w;
    ++ALine.SpaceCount;
    ConsumeChar();
  }
  // Tells ScanWord that the line has a break before the next word, which may then move down whole.
  AScan.SawSpace = true;
  if (AScan.Width <= AScan.Available) return true;
  // The line ends with these spaces, which count neither here nor at the next line's start.
  AScan.Width = savedWidth - savedTrailing;
  // With 100 available, a width of 95 and two spaces of 4, the sum of 103 ends the line at 95. A
  // larger font used just for these spaces must not raise the line either.
  ALine.Height = savedHeight;
  ALine.Ascent = savedAscent;
  ALine.SpaceCount = savedSpaces;
  return false;
}

// Adds one word to the line, measuring it again after each character when wrapping is on. The
// piece is measured as a whole rather than by adding up letters, since a text's width need not
// equal the sum of its letters' widths.
bool TsTextPainter::ScanWord(TsLineInfo& ALine, TLineScan& AScan) {
  const TRunState wordStart = FState;
  const int32_t heightBefore = ALine.Height;
  const int32_t ascentBefore = ALine.Ascent;
  const bool wraps = AScan.Available != INT64_MAX;
  int64_t done = 0;
  size_t pieceStart = FState.Pos;
  int64_t pending = 0;
  while (FState.Pos < FText.size() && FText[FState.Pos] != ' ' && !IsLineBreak(FText[FState.Pos])) {
    // At a run boundary inside the word, the part so far is measured first, while its own font is
    // still selected; then the font changes and a new piece begins.
    if (FState.CharIndex >= FState.NextRunStart) {
      done += PieceLength(FText.substr(pieceStart, FState.Pos - pieceStart));
      AdvanceRun();
      pieceStart = FState.Pos;
    }
    ALine.Height = std::max(ALine.Height, MinLineHeight());
    ALine.Ascent = std::max(ALine.Ascent, FFontAscent);
    // Taken after the run was advanced, so that going back to it also restores the font of the
    // character that did not fit.
    const TRunState beforeChar = FState;
    const int64_t pendingBefore = pending;
    ConsumeChar();
    // Without wrapping no limit is checked, so the last piece is measured once, after the loop.
    if (!wraps) continue;
    pending = done + PieceLength(FText.substr(pieceStart, FState.Pos - pieceStart));
    if (AScan.Width + pending <= AScan.Available) continue;
    if (AScan.SawSpace) {
      // The word moves to the next line whole: position, run and font return to its start, its
      // height is taken back, and the spaces before it stop counting.
      SetRunState(wordStart);
      ALine.Height = heightBefore;
      ALine.Ascent = ascentBefore;
      AScan.Width -= AScan.TrailingSpaces;
    } else if (beforeChar.Pos == wordStart.Pos) {
      AScan.Width += pending;  // a single character wider than the line keeps it to itself
      AScan.LastWord = FText.substr(wordStart.Pos, FState.Pos - wordStart.Pos);
    } else {
      // No space to break at, so the word is cut before the character that overflowed. With 50
      // available and letters 10 wide, "ABCDEFG" overflows at F; the line keeps "ABCDE" at width
      // 50 and the next begins with F.
      SetRunState(beforeChar);
      AScan.Width += pendingBefore;
      AScan.LastWord = FText.substr(wordStart.Pos, FState.Pos - wordStart.Pos);
    }
    return false;
  }
  if (!wraps) pending = done + PieceLength(FText.substr(pieceStart, FState.Pos - pieceStart));
  AScan.Width += pending;
  // Spaces followed by a word are no longer trailing and must not be taken off later.
  AScan.TrailingSpaces = 0;
  AScan.LastWord = FText.substr(wordStart.Pos, FState.Pos - wordStart.Pos);
  return true;
}

// ---------------------------------------------------------------- drawing

void TsTextPainter::Draw() {
  if (FLines.empty()) return;
  // The canvas takes angles in tenths of a degree, counter-clockwise positive. Stacked text keeps
  // its letters upright.
  switch (FTextRotation) {
    case trHorizontal:
      FCanvas.SetFontOrientation(0);
      break;
    case rt90DegreeClockwiseRotation:
      FCanvas.SetFontOrientation(-900);
      break;
    case rt90DegreeCounterClockwiseRotation:
      FCanvas.SetFontOrientation(900);
      break;
    case rtStacked:
      FCanvas.SetFontOrientation(0);
      break;
  }
  DrawLines();
}

void TsTextPainter::DrawLines() {
  const TsRect& r = FRect;
  // A line reaches to the start of the next, so its range includes spaces and line breaks that its
  // Width leaves out.
  const auto lineEnd = [&](size_t i) {
    return i + 1 < FLines.size() ? FLines[i + 1].LineStart : FText.size();
  };
  // Alignments other than centre and right are placed as left, and below, vertical ones other than
  // top and centre as bottom.
  const bool leftLike = FHorAlignment != haCenter && FHorAlignment != haRight;

  if (FTextRotation == trHorizontal) {
    int32_t y = FVertAlignment == vaTop      ? r.Top
                : FVertAlignment == vaCenter ? (r.Top + r.Bottom - FLinesHeight) / 2
                                             : r.Bottom - FLinesHeight;
    for (size_t i = 0; i < FLines.size(); ++i) {
      const int32_t w = FLines[i].Width;
      // For right-to-left text x is the line's right end, from which DrawLine works leftwards.
      // Centring a width of 30 between 0 and 100 gives 35 left to right and 65 right to left.
      int32_t x = 0;
      if (!FRightToLeft)
        x = leftLike ? r.Left : FHorAlignment == haCenter ? (r.Left + r.Right - w) / 2 : r.Right - w;
      else
        x = leftLike ? r.Left + w : FHorAlignment == haCenter ? (r.Left + r.Right + w) / 2 : r.Right;
      DrawLine(FLines[i], lineEnd(i), x, y);
      y += FLines[i].Height;
    }
    return;
  }

  if (FTextRotation == rtStacked) {
    // Here x is the middle of a column, half the column's width from its edge. Three lines of
    // height 10 centred between 0 and 100 start at 20 + 10 = 30 and follow at 50 and 70; right to
    // left they run 70, 50, 30.
    const int32_t h0 = FLines[0].Height;
    int32_t x = 0;
    if (!FRightToLeft)
      x = leftLike                    ? r.Left + h0
          : FHorAlignment == haCenter ? (r.Left + r.Right - FLinesHeight) / 2 + h0
                                      : h0 + r.Right - FLinesHeight;
    else
      x = leftLike                    ? r.Left + FLinesHeight - h0
          : FHorAlignment == haCenter ? (r.Left + r.Right + FLinesHeight) / 2 - h0
                                      : r.Right - h0;
    for (size_t i = 0; i < FLines.size(); ++i) {
      const int32_t w = FLines[i].Width;
      const int32_t y = FVertAlignment == vaTop      ? r.Top
                        : FVertAlignment == vaCenter ? (r.Top + r.Bottom - w) / 2
                                                     : r.Bottom - w;
      DrawStackedLine(FLines[i], lineEnd(i), x, y);
      x += (FRightToLeft ? -2 : 2) * FLines[i].Height;
    }
    return;
  }

  const bool clockwise = FTextRotation == rt90DegreeClockwiseRotation;
  // The sign of q carries the turn: clockwise lines read down and follow each other to the left,
  // counter-clockwise ones read up and follow to the right. Lines of total height 40 centred
  // between 0 and 100 start at x 70 clockwise and at 30 counter-clockwise.
  const int32_t q = clockwise ? 1 : -1;
  int32_t x = leftLike                    ? (clockwise ? r.Left + FLinesHeight : r.Left)
              : FHorAlignment == haCenter ? (FLinesHeight * q + r.Left + r.Right) / 2
                                          : (clockwise ? r.Right : r.Right - FLinesHeight);
  for (size_t i = 0; i < FLines.size(); ++i) {
    const int32_t w = FLines[i].Width;
    // The end of the line where its writing starts: for left-to-right text the top when clockwise
    // and the bottom when counter-clockwise, and the opposite end for right-to-left text.
    int32_t y = 0;
    if (!FRightToLeft)
      y = FVertAlignment == vaTop      ? (clockwise ? r.Top : r.Top + w)
          : FVertAlignment == vaCenter ? (r.Top + r.Bottom - w * q) / 2
                                       : (clockwise ? r.Bottom - w : r.Bottom);
    else
      y = FVertAlignment == vaTop      ? (clockwise ? r.Top + w : r.Top)
          : FVertAlignment == vaCenter ? (w * q + r.Top + r.Bottom) / 2
                                       : (clockwise ? r.Bottom : r.Bottom - w);
    DrawLine(FLines[i], lineEnd(i), x, y);
    x -= q * FLines[i].Height;
  }
}

// Calls AVisit with each piece of the line (the text up to the next run start
// or line break), with the piece's font selected on the canvas.
template <typename TVisit>
void TsTextPainter::ForEachPiece(const TsLineInfo& ALine, size_t AEnd, TVisit AVisit) {
  StartLine(ALine);
  // A word moved down by wrapping may begin exactly at a run start while the line still records
  // the run before it, so the run is advanced before the first piece.
  AdvanceRun();
  while (FState.Pos < AEnd) {
    if (IsLineBreak(FText[FState.Pos])) {
      // Line breaks are not passed on, but they are counted, as the run starts count them too.
      FState.Pos += 1;
      ++FState.CharIndex;
      continue;
    }
    const size_t from = FState.Pos;
    // The first character is taken whatever the run limit says, so a piece is never empty and the
    // walk always moves on.
    while (FState.Pos < AEnd && !IsLineBreak(FText[FState.Pos]) &&
           (FState.Pos == from || FState.CharIndex < FState.NextRunStart)) {
      FState.Pos += CharSize(FText, FState.Pos);
      ++FState.CharIndex;
    }
    AVisit(FText.substr(from, FState.Pos - from));
    if (FState.Pos < AEnd) AdvanceRun();
  }
}

// Pieces run in the text's own direction (right, or down for clockwise and up
// for counter-clockwise text); right to left the cursor moves the other way and
// each piece, stripped of its outer spaces, is placed so that it ends there.
// A right-to-left line without a letter of a right-to-left script (numbers,
// dates, Latin words) keeps its reading order: it ends where a mirrored line
// starts, but its pieces run from its start as in a left-to-right line, so that
// "-42", "H2O" or "#DIV/0!" do not come out backwards.
void TsTextPainter::DrawLine(const TsLineInfo& ALine, size_t AEnd, int32_t AX, int32_t AY) {
  const bool horizontal = FTextRotation == trHorizontal;
  const int32_t q = FTextRotation == rt90DegreeCounterClockwiseRotation ? -1 : 1;
  const bool mirrored =
      FRightToLeft && HasRightToLeftLetters(FText.substr(ALine.LineStart, AEnd - ALine.LineStart));
  // The cursor's direction along the axis: q for the normal reading order, reversed for a mirrored
  // line.
  const int32_t dir = mirrored ? -q : q;
  int32_t cursor = horizontal ? AX : AY;
  FCanvas.SetRightToLeft(mirrored);
  if (FRightToLeft && !mirrored) {
    // Measured as written, without the spaces at its end: the pieces' widths may
    // add up to less than the layout's words and spaces.
    int32_t width = 0;
    // Spaces are held back until more text follows, so those that end the line drop out of the
    // width even when they span several pieces.
    int32_t spaces = 0;
    ForEachPiece(ALine, AEnd, [&](std::string_view APiece) {
      const size_t last = APiece.find_last_not_of(' ');
      const int32_t full = FCanvas.TextWidth(APiece);
      if (last == std::string_view::npos) {
        spaces += full;
        return;
      }
      const int32_t text = FCanvas.TextWidth(APiece.substr(0, last + 1));
      width += spaces + text;
      spaces = full - text;
    });
    // The caller gave the right-to-left start, so the cursor steps back by the width: from 100
    // with a width of 30, the text starts at 70 and ends at 100.
    cursor -= q * width;
  }
  const int32_t h = ALine.Height;
  ForEachPiece(ALine, AEnd, [&](std::string_view APiece) {
    std::string_view piece = APiece;
    int32_t lead = 0;
    int32_t trail = 0;
    if (mirrored) {
      const size_t first = piece.find_first_not_of(' ');
      const size_t last = piece.find_last_not_of(' ');
      const int32_t space = FCanvas.TextWidth(" ");
      if (first == std::string_view::npos) {
        // A piece of spaces alone moves the cursor and draws nothing.
        lead = static_cast<int32_t>(piece.size()) * space;
        piece = {};
      } else {
        lead = static_cast<int32_t>(first) * space;
        trail = static_cast<int32_t>(piece.size() - 1 - last) * space;
        piece = piece.substr(first, last - first + 1);
      }
    }
    // A mirrored piece starts its own width before the cursor: from 100, with leading spaces of 5
    // and a width of 20, it is drawn at 75 and ends at 95.
    const int32_t w = FCanvas.TextWidth(piece);
    // Where the piece starts in its own writing direction.
    const int32_t startAt = dir == q ? cursor + dir * lead : cursor + dir * (lead + w);
    // On the line's baseline; super- and subscript from where their full-size font would stand.
    const int32_t shift = ALine.Ascent - (FFontPos == fpNormal ? FCanvas.TextAscent() : FFontAscent) +
                          (FFontPos == fpSuperscript ? -(h / 6)
                           : FFontPos == fpSubscript ? h / 2
                                                     : 0);
    if (!piece.empty()) {
      // The cursor runs along the line and the shift across it. In turned text the shift therefore
      // acts on x, with its sign following the turn.
      if (horizontal)
        FCanvas.TextOut(startAt, AY + shift, piece);
      else
        FCanvas.TextOut(AX - q * shift, startAt, piece);
    }
    cursor += dir * (lead + w + trail);
  });
}

// AX is the middle of the column, and each letter is centred on it: a letter 8 wide at 50 is drawn
// at 46.
void TsTextPainter::DrawStackedLine(const TsLineInfo& ALine, size_t AEnd, int32_t AX, int32_t AY) {
  StartLine(ALine);
  int32_t y = AY;
  while (FState.Pos < AEnd) {
    // Advanced for each letter, since the font may change between any two.
    AdvanceRun();
    const size_t size = CharSize(FText, FState.Pos);
    const std::string_view ch = FText.substr(FState.Pos, size);
    FState.Pos += size;
    ++FState.CharIndex;
    if (IsLineBreak(ch[0])) continue;
    // A space is not drawn but still takes its row, as PieceLength and ScanSpaces counted it.
    if (ch != " ") FCanvas.TextOut(AX - FCanvas.TextWidth(ch) / 2, y, ch);
    y += FFontHeight;
  }
}

// ---------------------------------------------------------------- entry points

void PaintRichText(TsTextCanvas& ACanvas, const TsWorkbook* AWorkbook, const TsRect& ARect,
                   std::string_view AText, const TsRichTextParams& ARichTextParams, int32_t AFontIndex,
                   bool AWordWrap, TsHorAlignment AHorAlignment, TsVertAlignment AVertAlignment,
                   TsTextRotation ARotation, TsColor AOverrideTextColor, bool ARightToLeft,
                   double AZoomFactor) {
  // A rectangle without width or height shows nothing, so the layout is skipped.
  if (ARect.Width() == 0 || ARect.Height() == 0) return;
  TsTextPainter painter(ACanvas, AWorkbook, ARect, AText, ARichTextParams, AFontIndex, ARotation,
                        AHorAlignment, AVertAlignment, AWordWrap, ARightToLeft, AZoomFactor,
                        AOverrideTextColor);
  painter.Draw();
}

int32_t MeasureRichTextWidth(TsTextCanvas& ACanvas, const TsWorkbook* AWorkbook, const TsRect& ARect,
                             std::string_view AText, const TsRichTextParams& ARichTextParams,
                             int32_t AFontIndex, TsTextRotation ARotation, bool AWordWrap, bool ARightToLeft,
                             double AZoomFactor) {
  if (ARect.Width() == 0 || ARect.Height() == 0) return 0;
  // Left and top are passed because alignment affects drawing alone, not the measured size.
  TsTextPainter painter(ACanvas, AWorkbook, ARect, AText, ARichTextParams, AFontIndex, ARotation, haLeft,
                        vaTop, AWordWrap, ARightToLeft, AZoomFactor);
  return painter.GetWidth();
}

// Unlike the width, the height is also measured for an empty rectangle. With wrapped horizontal
// text, the rectangle's width sets the line breaks and its height plays no part.
int32_t MeasureRichTextHeight(TsTextCanvas& ACanvas, const TsWorkbook* AWorkbook, const TsRect& ARect,
                              std::string_view AText, const TsRichTextParams& ARichTextParams,
                              int32_t AFontIndex, TsTextRotation ARotation, bool AWordWrap, bool ARightToLeft,
                              double AZoomFactor) {
  TsTextPainter painter(ACanvas, AWorkbook, ARect, AText, ARichTextParams, AFontIndex, ARotation, haLeft,
                        vaTop, AWordWrap, ARightToLeft, AZoomFactor);
  return painter.GetHeight();
}

}  // namespace celvane
