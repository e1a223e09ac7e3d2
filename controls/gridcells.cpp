/*
 * Works out what a grid cell shows, without drawing it: the text that fits, the columns a long
 * text runs over, the border on an edge, fill patterns and colours. The functions share no state;
 * they read cells and effective formats from the sheet, and callers supply pixel widths through
 * AMeasure and TsOverflowColumns. CanOverflow tells whether a text may leave its cell, and
 * OverflowSpan how far it reaches. GetCellBorderStyle settles which of two neighbours provides the
 * style of their common edge, and BorderPenOf turns a line style into a pen.
 */
#include <algorithm>
#include <cmath>

#include "controls/ctrlstrings.h"
#include "controls/dozGridCells.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/FloatText.h"
#include "runtime/Utf8.h"

namespace celvane {

// ---------------------------------------------------------------- fitting

namespace {

const TsCellFormat* EffectiveFormat(const TsWorksheet* ASheet, const TCell* ACell) {
  return ASheet->GetPointerToEffectiveCellFormat(ACell->Row, ACell->Col);
}

// Null when the cell's format sets no number format. The sheet must have a workbook, which both
// callers check first.
const TsNumFormatParams* NumberFormatParams(const TsWorksheet* ASheet, const TCell* ACell) {
  const TsCellFormat* fmt = EffectiveFormat(ASheet, ACell);
  if (!fmt || !fmt->UsedFormattingFields.Contains(uffNumberFormat)) return nullptr;
  return ASheet->Workbook()->GetNumberFormat(fmt->NumberFormatIndex);
}

}  // namespace

// Tries ever shorter forms of a value until one fits: the text itself, fewer decimals, scientific
// notation, and finally a row of hashes. Text cells come back whole, however wide they are.
std::string FitCellText(const TsWorksheet* ASheet, const TCell* ACell, const std::string& AText,
                        int32_t AAvailable, const TsMeasureText& AMeasure) {
  if (!ACell || ACell->ContentType == cctUTF8String) return AText;
  if (AMeasure(AText) <= AAvailable) return AText;
  if (ACell->ContentType == cctNumber && ASheet->Workbook()) {
    const TsNumFormatParams* params = NumberFormatParams(ASheet, ACell);
    // Only numbers in General format may lose digits; a number with another format, or a date,
    // goes straight to the hashes when it is too wide.
    if (!params || params->GetNumFormat() == nfGeneral) {
      const TFormatSettings& fs = ASheet->Workbook()->FormatSettings();
      const double value = ACell->NumberValue;
      const size_t sep = AText.find(fs.DecimalSeparator);
      if (sep != std::string::npos) {
        // For "3.14159" this is 5, so the loop tries 3.1416, 3.142, 3.14, 3.1 and 3. Each try
        // formats the value anew, so the digits are rounded and not cut off.
        const int decimals = static_cast<int>(AText.size() - sep - 1);
        for (int d = decimals - 1; d >= 0; --d) {
          std::string s = FloatToStrF(value, ffFixed, 15, d, fs);
          if (AMeasure(s) <= AAvailable) return s;
        }
      }
      // The scientific form of General, with the exponent's sign always: "1.2E+08", "1.2E-08".
      for (int n = 12; n >= 0; --n) {
        // Two decimals give the pattern "0.00E+00"; without decimals the point has to go too,
        // hence the separate "0E+00".
        const std::string pattern = n > 0 ? "0." + std::string(n, '0') + "E+00" : "0E+00";
        std::string s = FormatFloat(pattern, value, fs);
        if (AMeasure(s) <= AAvailable) return s;
      }
    }
  }
  // With 10 pixels for a hash and 35 available, three are returned. A cell too narrow for one gets
  // an empty string. The loop ends because the measured width grows with the number of hashes.
  std::string hashes;
  while (AMeasure(hashes + '#') < AAvailable) hashes += '#';
  return hashes;
}

// Limits a long text to ShownTextLines lines of at most ShownLineChars characters. With
// AKeepPositions the result ends at the first cut, so it stays a prefix of AText and byte
// positions in it remain valid; otherwise the lines after a shortened one follow as usual.
std::string ShownPartOfText(std::string_view AText, bool AKeepPositions) {
  std::string shown;
  size_t start = 0;
  for (size_t line = 0; line < ShownTextLines; ++line) {
    const size_t end = std::min(AText.find('\n', start), AText.size());
    std::string_view part = AText.substr(start, end - start);
    // Compares bytes first, which is cheap: a line with no more bytes than the limit cannot have
    // more characters. Only longer lines need their UTF-8 characters counted.
    if (part.size() > ShownLineChars) {
      // Characters count from 1 here, so this is the byte where the first surplus character
      // starts. With a limit of 3, "äöüx" is cut at byte 6, after three characters of two bytes.
      const size_t cut = UTF8CharToByteIndex(part, int64_t(ShownLineChars) + 1);
      if (cut < part.size()) {
        shown.append(part.substr(0, cut));
        if (AKeepPositions) return shown;
        part = {};
      }
    }
    shown.append(part);
    if (end >= AText.size()) return shown;
    // No break after the last permitted line, as it would show up as one more empty line.
    if (line + 1 < ShownTextLines) shown += '\n';
    start = end + 1;
  }
  return shown;
}

bool CanOverflow(const TsWorksheet* ASheet, const TCell* ACell) {
  if (!ACell || ACell->ContentType != cctUTF8String) return false;
  const TsCellFormat* fmt = EffectiveFormat(ASheet, ACell);
  // A text without a format is neither wrapped nor rotated, so it may run over.
  if (!fmt) return true;
  if (fmt->UsedFormattingFields.Contains(uffWordWrap)) return false;
  return !fmt->UsedFormattingFields.Contains(uffTextRotation) || fmt->TextRotation == trHorizontal;
}

// Widens the span from ACol over free neighbours until AWidth fits, an occupied column is met or
// the permitted range ends. ALeft and ARight must hold the cell's edges on entry and are moved
// along with AFirst and ALast. The result turns true as soon as a neighbour is tried, even if that
// one proves to be occupied and the span stays as it was.
bool OverflowSpan(int32_t ACol, int32_t AWidth, TsHorAlignment AAlignment, const TsOverflowColumns& AColumns,
                  int32_t& AFirst, int32_t& ALast, int32_t& ALeft, int32_t& ARight) {
  AFirst = ALast = ACol;
  bool result = false;
  // Taken before the edges move, so that in the centred case growLeft does not start from the
  // width growRight has added.
  const int32_t initial = ARight - ALeft;
  // Takes columns to the right while the measure stays below the target.
  const auto growRight = [&](int32_t AMeasure, int32_t ATarget) {
    while (AMeasure < ATarget && ALast < AColumns.LastAllowed) {
      result = true;
      ++ALast;
      if (AColumns.IsOccupied(ALast)) {
        --ALast;
        return;
      }
      const int32_t w = AColumns.ColWidth(ALast);
      ARight += w;
      AMeasure += w;
    }
  };
  const auto growLeft = [&](int32_t AMeasure, int32_t ATarget) {
    while (AMeasure < ATarget && AFirst > AColumns.FirstAllowed) {
      result = true;
      --AFirst;
      if (AColumns.IsOccupied(AFirst)) {
        ++AFirst;
        return;
      }
      const int32_t w = AColumns.ColWidth(AFirst);
      ALeft -= w;
      AMeasure += w;
    }
  };
  switch (AAlignment) {
    case haCenter:
      // Each side has to hold half of the text. A text of 140 in a cell of 60 starts at 30 and
      // needs 70, so one free column of 60 on each side is enough. A blocked side is not made up
      // for on the other.
      growRight(initial / 2, AWidth / 2);
      growLeft(initial / 2, AWidth / 2);
      break;
    case haRight:
      growLeft(initial, AWidth);
      break;
    default:
      growRight(initial, AWidth);
      break;
  }
  return result;
}

// ---------------------------------------------------------------- borders

namespace {

// Whether ACell (its merge base's borders for a merged cell) carries ABorder on
// that side; inner sides of a merged range carry none.
bool HasBorderSide(const TsWorksheet* ASheet, const TCell* ACell, TsCellBorder ABorder) {
  if (!ACell) return false;
  const TCell* base = ACell;
  // For a cell that is not merged the range is the cell itself, so each of the position tests
  // below passes.
  uint32_t r1 = ACell->Row, c1 = ACell->Col, r2 = ACell->Row, c2 = ACell->Col;
  if (TsWorksheet::IsMerged(ACell)) {
    if (const TCell* b = ASheet->FindMergeBase(ACell)) base = b;
    ASheet->FindMergedRange(ACell, r1, c1, r2, c2);
  }
  if (!ASheet->ReadCellBorders(base).Contains(ABorder)) return false;
  switch (ABorder) {
    case cbNorth:
      // In a range over rows 2 to 3, the top border belongs to the cells of row 2 and the bottom
      // border to those of row 3.
      return ACell->Row == r1;
    case cbWest:
      return ACell->Col == c1;
    case cbEast:
      return ACell->Col == c2;
    case cbSouth:
      return ACell->Row == r2;
    default:
      // Diagonal borders do not lie on an edge, so the position in the range does not matter.
      return true;
  }
}

// ACell must not be null. GetCellBorderStyle keeps to this by asking only for a cell whose side
// HasBorderSide has confirmed.
TsCellBorderStyle StyleOf(const TsWorksheet* ASheet, const TCell* ACell, TsCellBorder ABorder) {
  const TCell* cell = ACell;
  if (TsWorksheet::IsMerged(ACell))
    if (const TCell* base = ASheet->FindMergeBase(ACell)) cell = base;
  return ASheet->ReadCellBorderStyle(cell, ABorder);
}

}  // namespace

// The deltas name one of the four direct neighbours; other combinations throw. AStyle is written
// only when the result is true.
bool GetCellBorderStyle(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, int32_t ADeltaCol,
                        int32_t ADeltaRow, TsCellBorderStyle& AStyle) {
  TsCellBorder own;
  TsCellBorder opposite;
  if (ADeltaCol == -1 && ADeltaRow == 0) {
    own = cbWest;
    opposite = cbEast;
  } else if (ADeltaCol == 1 && ADeltaRow == 0) {
    own = cbEast;
    opposite = cbWest;
  } else if (ADeltaCol == 0 && ADeltaRow == -1) {
    own = cbNorth;
    opposite = cbSouth;
  } else if (ADeltaCol == 0 && ADeltaRow == 1) {
    own = cbSouth;
    opposite = cbNorth;
  } else {
    throw Exception(rsIncorrectParamsForGetBorderStyle);
  }
  const TCell* cell = ASheet->FindCell(ARow, ACol);
  // Signed 64-bit sums let row 0 with a delta of -1 become -1, which is then rejected, where an
  // unsigned index would wrap around.
  const int64_t nRow = int64_t(ARow) + ADeltaRow;
  const int64_t nCol = int64_t(ACol) + ADeltaCol;
  const TCell* neighbour = nRow < 0 || nCol < 0 || nRow >= NoRowCol || nCol >= NoRowCol
                               ? nullptr
                               : ASheet->FindCell(uint32_t(nRow), uint32_t(nCol));
  const bool ownHas = HasBorderSide(ASheet, cell, own);
  const bool neighbourHas = HasBorderSide(ASheet, neighbour, opposite);
  if (!ownHas && !neighbourHas) return false;
  if (cell && neighbour && ASheet->InSameMergedRange(cell, neighbour)) return false;
  // When both cells have a border on the edge, the left or upper one provides the style. Asked
  // from the right cell the neighbour wins, asked from the left cell its own border does, so both
  // give the same answer.
  const bool neighbourWins = neighbourHas && (!ownHas || own == cbWest || own == cbNorth);
  AStyle = neighbourWins ? StyleOf(ASheet, neighbour, opposite) : StyleOf(ASheet, cell, own);
  return true;
}

TsBorderPen BorderPenOf(TsLineStyle AStyle) {
  switch (AStyle) {
    case lsThin:
      return {TsPenStyle::Solid, 1, false};
    case lsMedium:
      return {TsPenStyle::Solid, 2, false};
    case lsDashed:
      return {TsPenStyle::Dash, 1, false};
    case lsDotted:
      return {TsPenStyle::Dot, 1, false};
    case lsThick:
      return {TsPenStyle::Solid, 3, false};
    case lsDouble:
      // The one style with the last value set: two thin lines instead of one.
      return {TsPenStyle::Solid, 1, true};
    case lsHair:
      return {TsPenStyle::Dot, 1, false};
    case lsMediumDash:
      return {TsPenStyle::Dash, 2, false};
    case lsDashDot:
      return {TsPenStyle::DashDot, 1, false};
    case lsMediumDashDot:
      return {TsPenStyle::DashDot, 2, false};
    case lsDashDotDot:
      return {TsPenStyle::DashDotDot, 1, false};
    case lsMediumDashDotDot:
      return {TsPenStyle::DashDotDot, 2, false};
    case lsSlantDashDot:
      return {TsPenStyle::DashDot, 2, false};
  }
  return {TsPenStyle::Solid, 1, false};
}

void DoubleDiagonalOffsets(int32_t AWidth, int32_t AHeight, int32_t& ADx, int32_t& ADy) {
  const double angle = AWidth == 0 ? M_PI / 2 : std::atan(double(AHeight) / AWidth);
  const auto offset = [](double AValue) {
    const int64_t v = std::isfinite(AValue) ? RoundToInt(AValue) : 1;
    return static_cast<int32_t>(v < 2 ? 1 : v);
  };
  // Moves the second diagonal so that the lines lie about one pixel apart, measured across them.
  // For 40 by 30 the sine is 0.6 and the cosine 0.8, so 1.67 and 1.25 are rounded to 2 and 1. A
  // height of 0 makes 1 / sin infinite, which becomes 1.
  ADx = offset(1.0 / std::sin(angle));
  ADy = offset(1.0 / std::cos(angle));
}

// ---------------------------------------------------------------- fills and colours

TsFillBits FillPatternBits(TsFillStyle AStyle) {
  // The pattern is a small tile of dots, true for the foreground colour, and the number of dots
  // set gives the density: 4 of 16 for fsGray25, 2 of 16 for fsGray12.
  TsFillBits b;
  const auto fill = [&](bool AValue) {
    for (auto& row : b.Fg) row.fill(AValue);
  };
  // Takes the column first, while Fg is indexed by row first.
  const auto set = [&](int32_t AX, int32_t AY, bool AValue) { b.Fg[AY][AX] = AValue; };
  switch (AStyle) {
    case fsNoFill:
      break;
    case fsSolidFill:
      fill(true);
      break;
    case fsGray75:
      fill(true);
      set(0, 0, false), set(2, 1, false), set(0, 2, false), set(2, 3, false);
      break;
    case fsGray50:
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) set(x, y, (x + y) % 2 == 0);
      break;
    case fsGray25:
      set(0, 0, true), set(2, 1, true), set(0, 2, true), set(2, 3, true);
      break;
    case fsGray12:
      set(0, 0, true), set(2, 2, true);
      break;
    case fsGray6:
      // The wider tile makes two dots one in sixteen, which four columns could not hold at this
      // spacing.
      b.Width = 8;
      set(0, 0, true), set(4, 2, true);
      break;
    case fsStripeHor:
      for (int x = 0; x < 4; ++x) set(x, 0, true), set(x, 1, true);
      break;
    case fsStripeVert:
      for (int y = 0; y < 4; ++y) set(0, y, true), set(1, y, true);
      break;
    case fsStripeDiagUp:
      // The remainder wraps the stripe around the tile's edge, so that it continues in the next
      // tile: the bottom row has columns 0 and 1, the top row 3 and 0.
      for (int j = 0; j < 4; ++j)
        for (int s = 0; s < 2; ++s) set((s + j) % 4, 3 - j, true);
      break;
    case fsStripeDiagDown:
      for (int j = 0; j < 4; ++j)
        for (int s = 0; s < 2; ++s) set((s + j) % 4, j, true);
      break;
    case fsThinStripeHor:
      for (int x = 0; x < 4; ++x) set(x, 0, true);
      break;
    case fsThinStripeVert:
      for (int y = 0; y < 4; ++y) set(0, y, true);
      break;
    case fsThinStripeDiagUp:
      for (int s = 0; s < 4; ++s) set(3 - s, s, true);
      break;
    case fsThinStripeDiagDown:
      for (int s = 0; s < 4; ++s) set(s, s, true);
      break;
    case fsHatchDiag:
      for (int s = 0; s < 2; ++s)
        for (int j = 0; j < 2; ++j) set(s, j, true), set(s + 2, j + 2, true);
      break;
    case fsThinHatchDiag:
      // The rising line shares the dots at (1, 1) and (3, 3) with the falling one, so just two
      // more are needed.
      for (int s = 0; s < 4; ++s) set(s, s, true);
      set(0, 2, true), set(2, 0, true);
      break;
    case fsThickHatchDiag:
      fill(true);
      set(2, 0, false), set(3, 0, false), set(0, 2, false), set(1, 2, false);
      break;
    case fsThinHatchHor:
      for (int s = 0; s < 4; ++s) set(s, 0, true), set(0, s, true);
      break;
  }
  return b;
}

TsColor TintSelected(TsColor AColor) {
  TsColor result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t v = (AColor >> shift) & 0xFF;
    // Dark channels get lighter and light ones darker, so a channel cannot leave its byte: 0x7F
    // becomes 0x8F, 0x80 becomes 0x70. Bits above the three channels are dropped.
    result |= (v < 0x80 ? v + 16 : v - 16) << shift;
  }
  return result;
}

int32_t CommentMarkerSize(int32_t APixelsPerInch) {
  // Seven pixels at 96 per inch, rounded down: 144 per inch give 1008 / 96 = 10.
  return 7 * APixelsPerInch / 96;
}

bool NumberFormatColor(const TsWorksheet* ASheet, const TCell* ACell, TsColor& AColor) {
  if (!ACell || !ASheet->Workbook()) return false;
  if (ACell->ContentType != cctNumber && ACell->ContentType != cctDateTime) return false;
  const double value = ACell->NumberValue;
  if (std::isnan(value)) return false;
  const TsNumFormatParams* params = NumberFormatParams(ASheet, ACell);
  if (!params || params->Sections.empty()) return false;
  const size_t count = params->Sections.size();
  // The first section serves whatever has no section of its own. With "0;[Red]-0", -5 takes the
  // second section and is red, while 0 stays with the first, as zero needs a third.
  size_t section = 0;
  if (value < 0 && count >= 2)
    section = 1;
  else if (value == 0 && count >= 3)
    section = 2;
  const TsNumFormatSection& s = params->Sections[section];
  if (!s.Kind.Contains(nsfColor)) return false;
  AColor = s.Color;
  return true;
}

}  // namespace celvane
