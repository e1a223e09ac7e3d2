#pragma once
// What the worksheet grid decides about cells, without a screen: the text a
// value shows in its column, how far a text overflows into empty neighbours,
// which border is drawn between two cells, the pens of the border styles, the
// pixels of the fill patterns and the tint of selected cells.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "controls/dozGridGeometry.h"
#include "model/roDadovedirad.h"

namespace celvane {

// The 3 pixels between a cell's edge and its text, on every side.
inline constexpr int32_t CellPadding = 3;
// The default size of a grid without data (columns and rows, without headers).
inline constexpr int32_t DefaultGridColCount = 26;
inline constexpr int32_t DefaultGridRowCount = 100;

using TsMeasureText = std::function<int32_t(std::string_view)>;

// The display text of a cell that is not a text cell as it fits into AAvailable
// pixels: a General number drops decimals, then goes to exponent forms; whatever
// still does not fit becomes the longest run of "#" narrower than the space.
// Text cells come back unchanged.
std::string FitCellText(const TsWorksheet* ASheet, const TCell* ACell, const std::string& AText,
                        int32_t AAvailable, const TsMeasureText& AMeasure);

// What painting a cell and fitting its row and column measure of its text: the first ShownTextLines
// lines, each cut after ShownLineChars characters, more than a screen shows at any size it is read at.
// A text of several megabytes then costs what a screenful costs. With AKeepPositions (a text with
// rich-text runs, which count characters from its start) the text is cut once, at the first place
// where a line or the count of lines would be cut.
inline constexpr size_t ShownTextLines = 200;
inline constexpr size_t ShownLineChars = 1000;
std::string ShownPartOfText(std::string_view AText, bool AKeepPositions);

// Whether the text of a cell may run into its neighbours: a text cell without
// word wrap, written horizontally.
bool CanOverflow(const TsWorksheet* ASheet, const TCell* ACell);

// How far a text AWidth pixels wide (padding included) spreads from column
// ACol over empty neighbours. Columns are grid indexes; ALeft/ARight hold the
// cell's horizontal extent and grow with the columns taken. The columns taken
// run from AFirst to ALast. True as soon as a step was tried.
struct TsOverflowColumns {
  int32_t FirstAllowed;  // the first column text may spread into from the right (after headers and frozen)
  int32_t LastAllowed;   // the last grid column
  std::function<bool(int32_t)> IsOccupied;
  std::function<int32_t(int32_t)> ColWidth;
};
bool OverflowSpan(int32_t ACol, int32_t AWidth, TsHorAlignment AAlignment, const TsOverflowColumns& AColumns,
                  int32_t& AFirst, int32_t& ALast, int32_t& ALeft, int32_t& ARight);

// The border drawn on one side of the cell at (ARow, ACol): ADeltaCol/ADeltaRow
// name the side (-1,0 west; +1,0 east; 0,-1 north; 0,+1 south). Between cells of
// one merged range nothing is drawn; where both cells have a border, the cell to
// the left or above wins. False when no border is drawn there.
bool GetCellBorderStyle(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, int32_t ADeltaCol,
                        int32_t ADeltaRow, TsCellBorderStyle& AStyle);

// Pen of a border line style.
enum class TsPenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
struct TsBorderPen {
  TsPenStyle Style;
  int32_t Width;
  bool Double;
};
TsBorderPen BorderPenOf(TsLineStyle AStyle);

// The offsets of the two lines of a double diagonal border in a box.
void DoubleDiagonalOffsets(int32_t AWidth, int32_t AHeight, int32_t& ADx, int32_t& ADy);

// The pattern of a fill style as pixels: Width x 4, true where the pattern colour goes.
struct TsFillBits {
  int32_t Width = 4;
  std::array<std::array<bool, 8>, 4> Fg{};  // [y][x]
};
TsFillBits FillPatternBits(TsFillStyle AStyle);

// A selected cell's colour: each byte below $80 raised by 16, the others lowered by 16.
TsColor TintSelected(TsColor AColor);

// Leg length of the comment marker at the font's pixels per inch.
int32_t CommentMarkerSize(int32_t APixelsPerInch);

// The sheet's number-format colour for the value, when its section has one.
bool NumberFormatColor(const TsWorksheet* ASheet, const TCell* ACell, TsColor& AColor);

}  // namespace celvane
