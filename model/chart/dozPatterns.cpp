/*
 * Turns two constant preset tables into live lists of fill and line patterns and hands out indices
 * and pointers into them. A reference count decides how long a list lives: the first Init call
 * fills it in table order and the last Done call frees it. Later additions go through AddByName,
 * which appends or overwrites but does not remove, so an index stays valid as long as its list
 * does. The lookups work on the list that exists at that moment and give nil, 0 or -1 without one,
 * while the two Add functions create a missing list first.
 */
#include "model/chart/dozPatterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/chart/dozChartListIndex.h"

namespace celvane {

namespace {

// Name is the key in the list and must be unique within the table: AddByName would overwrite the
// earlier entry of a repeated name, and the presets after it would land one position too early.
// PresetName may repeat, as openDmnd does for three hatches. In rows without HasHatch the zeros
// and the multiplier never reach a pattern.
struct TPresetFill {
  const char* Name;
  const char* PresetName;
  const char* Bitmap;
  bool HasHatch;
  float Distance;
  float Angle;
  float LineWidth;
  TsLineFillPatternMultiplier Multiplier;
};

// 12 of 64 pixels: between GRAY10 (8) and GRAY25 (16).
constexpr const char* kGray20 = "x   x     x   x x   x             x   x x   x     x   x         ";

// Position n is the preset of TsChartFillPatternStyle n.
constexpr TPresetFill kPresetFills[] = {
    {"GRAY05", "pct5", "x                   x           x                   x           ", false, 0, 0, 0,
     lfpmSingle},
    {"GRAY10", "pct10", "x   x             x   x         x   x             x   x         ", false, 0, 0, 0,
     lfpmSingle},
    {"GRAY20", "pct20", kGray20, false, 0, 0, 0, lfpmSingle},
    {"GRAY25", "pct25", "x   x     x   x x   x     x   x x   x     x   x x   x     x   x ", false, 0, 0, 0,
     lfpmSingle},
    {"GRAY30", "pct30", "x x x x  x   x  x x x x    x   xx x x x  x   x  x x x x    x   x", false, 0, 0, 0,
     lfpmSingle},
    {"GRAY40", "pct40", "x x x x  x x x xx x x x  x x   xx x x x  x x x xx x x x    x x x", false, 0, 0, 0,
     lfpmSingle},
    {"GRAY50", "pct50", "x x x x  x x x xx x x x  x x x xx x x x  x x x xx x x x  x x x x", false, 0, 0, 0,
     lfpmSingle},
    {"GRAY60", "pct60", "xxx xxx  x x x xx xxx xx x x x xxxx xxx  x x x xx xxx xx x x x x", false, 0, 0, 0,
     lfpmSingle},
    {"GRAY70", "pct70", " xxx xxxxx xxx x xxx xxxxx xxx x xxx xxxxx xxx x xxx xxxxx xxx x", false, 0, 0, 0,
     lfpmSingle},
    {"GRAY75", "pct75", " xxx xxxxxxxxxxxxx xxx xxxxxxxxx xxx xxxxxxxxxxxxx xxx xxxxxxxxx", false, 0, 0, 0,
     lfpmSingle},
    {"GRAY80", "pct80", "xxx xxxxxxxxxxxxxxxxxxx xxxxxxxxxxx xxxxxxxxxxxxxxxxxxx xxxxxxxx", false, 0, 0, 0,
     lfpmSingle},
    {"GRAY90", "pct90", " xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx xxxxxxxxxxxxxxxxxxxxxxxxxxx", false, 0, 0, 0,
     lfpmSingle},
    {"HOR_THICK", "dkHorz", "xxxxxxxxxxxxxxxx                                                ", true, 3.0f,
     0.0f, 0.3f, lfpmSingle},
    {"VERT_THICK", "dkVert", "xx      xx      xx      xx      xx      xx      xx      xx      ", true, 3.0f,
     90.0f, 0.3f, lfpmSingle},
    {"DIAG_UP_THICK", "dkUpDiag", "x      x      xx     xx     xx     xx     xx     xx     xx      ", true,
     3.0f, 45.0f, 0.3f, lfpmSingle},
    {"DIAG_DOWN_THICK", "dkDnDiag", "xx       xx       xx       xx       xx       xx       xxx      x", true,
     3.0f, -45.0f, 0.3f, lfpmSingle},
    {"HATCH_THICK", "openDmnd", "x      xxx    xx xx  xx   xxxx     xx     xxxx   xx  xx xx    xx", true,
     3.0f, 45.0f, 0.3f, lfpmDouble},
    {"CROSS_THICK", "smGrid", "   xx      xx      xx   xxxxxxxxxxxxxxxx   xx      xx      xx   ", true, 3.0f,
     0.0f, 0.3f, lfpmDouble},
    {"HOR_THIN", "ltHorz", "xxxxxxxx                                                        ", true, 3.0f,
     0.0f, 0.1f, lfpmSingle},
    {"VERT_THIN", "ltVert", "x       x       x       x       x       x       x       x       ", true, 3.0f,
     90.0f, 0.1f, lfpmSingle},
    {"DIAG_UP_THIN", "wdUpDiag", "       x      x      x      x      x      x      x      x       ", true,
     3.0f, 45.0f, 0.1f, lfpmSingle},
    {"DIAG_DOWN_THIN", "wdDnDiag", "x        x        x        x        x        x        x        x", true,
     3.0f, -45.0f, 0.1f, lfpmSingle},
    {"HATCH_THIN", "openDmnd", "       xx     x  x   x    x x      x      x x    x   x  x     x ", true, 3.0f,
     45.0f, 0.1f, lfpmDouble},
    {"CROSS_THIN", "lgGrid", "   x       x       x    xxxxxxxx   x       x       x       x    ", true, 3.0f,
     0.0f, 0.1f, lfpmDouble},
    {"HOR_NARROW", "narHorz", "xxxxxxxx                        xxxxxxxx                        ", true, 1.5f,
     0.0f, 0.1f, lfpmSingle},
    {"VERT_NARROW", "narVert", "x   x   x   x   x   x   x   x   x   x   x   x   x   x   x   x   ", true, 1.5f,
     90.0f, 0.1f, lfpmSingle},
    {"DIAG_UP_NARROW", "ltUpDiag", "   x   x  x   x  x   x  x   x      x   x  x   x  x   x  x   x   ", true,
     1.5f, 45.0f, 0.1f, lfpmSingle},
    {"DIAG_DOWN_NARROW", "ltDnDiag", "x   x    x   x    x   x    x   xx   x    x   x    x   x    x   x", true,
     1.5f, -45.0f, 0.1f, lfpmSingle},
    {"HATCH_NARROW", "openDmnd", "   x   xx x x x  x   x  x x x x    x   xx x x  x x   x  x x x x ", true,
     1.5f, 45.0f, 0.1f, lfpmDouble},
    {"CROSS_NARROW", "smGrid", "  x   x xxxxxxxx  x   x   x   x   x   x xxxxxxxx  x   x   x   x ", true, 1.5f,
     0.0f, 0.1f, lfpmDouble},
    {"HOR_DASH", "dashHorz", "xxxx                                xxxx                        ", false, 0, 0,
     0, lfpmSingle},
    {"VERT_DASH", "dashVert", "x       x       x       x           x       x       x       x   ", false, 0, 0,
     0, lfpmSingle},
    {"DIAG_UP_DASH", "dashUpDiag", "   x   x  x   x  x   x  x   x                                   ", false,
     0, 0, 0, lfpmSingle},
    {"DIAG_DOWN_DASH", "dashDnDiag", "x   x    x   x    x   x    x   x                                ",
     false, 0, 0, 0, lfpmSingle},
    {"HATCH_DOT", "dotDmnd", "x                 x   x             x             x   x         ", false, 0, 0,
     0, lfpmSingle},
    {"CROSS_DOT", "dotGrid", "x x x x         x               x               x               ", false, 0, 0,
     0, lfpmSingle},
    {"BRICK_DIAG", "diagBrick", "       x      x      x      x      xx     x  x   x    x x      x", false, 0,
     0, 0, lfpmSingle},
    {"BRICK_HOR", "horzBrick", "xxxxxxxxx       x       x       xxxxxxxx    x       x       x   ", false, 0,
     0, 0, lfpmSingle},
    {"CHECKERBOARD_LARGE", "lgCheck", "xxxx    xxxx    xxxx    xxxx        xxxx    xxxx    xxxx    xxxx",
     false, 0, 0, 0, lfpmSingle},
    {"CHECKERBOARD_SMALL", "smCheck", "xx  xx  xx  xx    xx  xx  xx  xxxx  xx  xx  xx    xx  xx  xx  xx",
     false, 0, 0, 0, lfpmSingle},
    {"CONFETTI_LARGE", "lgConfetti", "x xx   x  xx          xx   xx xxxx xx   xx          xx  x   xx x",
     false, 0, 0, 0, lfpmSingle},
    {"CONFETTI_SMALL", "smConfetti", "x           x    x            x    x           x  x          x  ",
     false, 0, 0, 0, lfpmSingle},
    {"DIAMOND", "solidDmnd", "   x      xxx    xxxxx  xxxxxxx  xxxxx    xxx      x            ", false, 0, 0,
     0, lfpmSingle},
    {"DIVOT", "divot", "x        x      x                    x      x        x          ", false, 0, 0, 0,
     lfpmSingle},
    {"PLAID", "plaid", "x x x x  x x x xx x x x  x x x xxxxx    xxxx    xxxx    xxxx    ", false, 0, 0, 0,
     lfpmSingle},
    {"SHINGLE", "shingle", "      xxx    x   x  x     xx        xx        x        x       x", false, 0, 0, 0,
     lfpmSingle},
    {"SPHERE", "sphere", " xxx xxxx  xx   xxxxx   xxxxx    xxx xxxx   x  xx   xxxxx   xxxx", false, 0, 0, 0,
     lfpmSingle},
    {"TRELLIS", "trellis", "xxxxxxxx xx  xx xxxxxxxxx  xx  xxxxxxxxx xx  xx xxxxxxxxx  xx  x", false, 0, 0, 0,
     lfpmSingle},
    {"WAVE", "wave", "           xx     x  x xxx                 xx     x  x xxx      ", false, 0, 0, 0,
     lfpmSingle},
    {"WEAVE", "weave", "x   x    x x x    x   x  x   x xx   x      x x    x   x  x x   x", false, 0, 0, 0,
     lfpmSingle},
    {"ZIGZAG", "zigZag", "x      x x    x   x  x     xx   x      x x    x   x  x     xx   ", false, 0, 0, 0,
     lfpmSingle},
};

struct TPresetLine {
  const char* Name;
  float Dash1Length;
  int32_t Dash1Count;
  float Dash2Length;
  int32_t Dash2Count;
  float Distance;
  bool Relative;
};

// Position n is TsChartLinePatternStyle n.
constexpr TPresetLine kPresetLines[] = {
    {"SOLID", 10, 1, 0, 0, 0, false},
    {"NO_LINE", 0, 0, 0, 0, 0, false},
    {"FINE_DOT", 120, 1, 0, 0, 160, true},
    {"DOT", 120, 1, 0, 0, 340, true},
    {"DASH", 400, 1, 0, 0, 340, true},
    {"DASH_DOT", 400, 1, 90, 1, 340, true},
    {"LONG_DASH", 820, 1, 0, 0, 340, true},
    {"LONG_DASH_DOT", 820, 1, 90, 1, 340, true},
    {"LONG_DASH_DOT_DOT", 820, 1, 90, 2, 340, true},
};

// Between calls List is set exactly while RefCount is above zero. Init and Release change the two
// together; changing one alone would make the next Init replace a list that is in use.
template <typename TList>
struct TCountedList {
  std::unique_ptr<TList> List;
  int32_t RefCount = 0;
};

// A function-local static is constructed at the first call, so the state can be used during static
// initialisation, whatever order the source files start in.
TCountedList<TsRawFillPatternList>& FillState() {
  static TCountedList<TsRawFillPatternList> state;
  return state;
}

TCountedList<TsRawLinePatternList>& LineState() {
  static TCountedList<TsRawLinePatternList> state;
  return state;
}

// A Done without a matching Init changes nothing: the counter is then 0, the reset finds no list,
// and the counter stays 0 instead of turning negative.
template <typename TList>
void Release(TCountedList<TList>& AState) {
  if (AState.RefCount <= 1) {
    AState.List.reset();
    AState.RefCount = 0;
  } else {
    --AState.RefCount;
  }
}

// The overloads let AddByName overwrite either kind of entry: a fill pattern has its copy
// assignment deleted and goes through Assign, a line pattern is plain values. Both must stand
// above that template, because argument-dependent lookup does not search an unnamed namespace.
void TakeOver(TsRawFillPattern& ATarget, const TsRawFillPattern& ASource) {
  ATarget.Assign(&ASource);
}
void TakeOver(TsRawLinePattern& ATarget, const TsRawLinePattern& ASource) {
  ATarget = ASource;
}

std::unique_ptr<TsRawFillPattern> NewFillPattern(const TPresetFill& APreset) {
  auto p = std::make_unique<TsRawFillPattern>();
  p->Name = APreset.Name;
  p->PresetName = APreset.PresetName;
  PatternTextToBitmap(p->Pattern, APreset.Bitmap);
  // A pattern that is only a bitmap keeps a null LineFillPattern, and IndexOfLineFillPattern
  // passes over it for that reason.
  if (APreset.HasHatch)
    p->LineFillPattern = std::make_unique<TsLineFillPattern>(
        TsLineFillPattern{APreset.Distance, APreset.Angle, APreset.LineWidth, APreset.Multiplier});
  return p;
}

std::unique_ptr<TsRawLinePattern> NewLinePattern(const std::string& AName, float ADash1Length,
                                                 int32_t ADash1Count, float ADash2Length, int32_t ADash2Count,
                                                 float ADistance, bool ARelative) {
  return std::make_unique<TsRawLinePattern>(
      TsRawLinePattern{AName, ADash1Length, ADash1Count, ADash2Length, ADash2Count, ADistance, ARelative});
}

// The tolerance lets a slightly rounded value match and still keeps the preset line widths apart,
// since 0.3 and 0.1 differ by 0.2.
bool Near(float A, float B) {
  return std::fabs(A - B) <= 0.1f;
}

// The preset whose bitmap draws hatch lines of this direction and spacing.
int32_t HatchPresetFor(float ADistance, float AAngle, TsLineFillPatternMultiplier AMultiplier) {
  const double rad = AAngle * std::numbers::pi / 180.0;
  const bool wide = ADistance >= 3;
  // Double and triple lines share the crossed bitmaps.
  const bool crossed = AMultiplier != lfpmSingle;
  enum { horizontal, vertical, rising, falling } dir;
  // A sine of at most 0.2 covers about 11.5 degrees on either side of horizontal, and the cosine
  // test does the same around vertical: 10 degrees counts as horizontal, 85 as vertical.
  if (std::fabs(std::sin(rad)) <= 0.2)
    dir = horizontal;
  else if (std::fabs(std::cos(rad)) <= 0.2)
    dir = vertical;
  else
    dir = AAngle > 0 ? rising : falling;
  // By direction: wide single, wide crossed, narrow single, narrow crossed.
  static constexpr int32_t kTable[4][4] = {
      {18, 23, 24, 29}, {19, 23, 25, 29}, {20, 22, 26, 28}, {21, 22, 27, 28}};
  // The row is the direction; the column adds 2 for narrow and 1 for crossed. Distance 2 at 45
  // degrees with double lines gives row 2, column 3, which is position 28, HATCH_NARROW. The
  // numbers are positions in kPresetFills, so moving or inserting a preset there means changing
  // this table as well.
  return kTable[dir][(wide ? 0 : 2) + (crossed ? 1 : 0)];
}

}  // namespace

// ---------------------------------------------------------------- classes

void TsRawFillPattern::Assign(const TsRawFillPattern* ASource) {
  if (!ASource || ASource == this) return;
  Name = ASource->Name;
  PresetName = ASource->PresetName;
  Pattern = ASource->Pattern;
  // The line description is copied, not shared, so both patterns keep an object of their own. An
  // existing object is overwritten in place, which keeps pointers to it valid.
  if (!ASource->LineFillPattern)
    LineFillPattern.reset();
  else if (LineFillPattern)
    *LineFillPattern = *ASource->LineFillPattern;
  else
    LineFillPattern = std::make_unique<TsLineFillPattern>(*ASource->LineFillPattern);
}

template <typename T>
T* TsRawPatternList<T>::Items(int32_t AIndex) const {
  // The list keeps ownership. Entries sit behind unique_ptr, so the pointer survives later
  // additions that make the vector grow, and ends with the list.
  return CheckedListItem(FItems, AIndex);
}

template <typename T>
int32_t TsRawPatternList<T>::IndexOfName(std::string_view AName) const {
  // The comparison is case-sensitive: "Solid" does not find SOLID.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Name == AName) return static_cast<int32_t>(i);
  return -1;
}

// AItem must not be null, as its name is read first. When the name is already there, the old entry
// takes over the contents and the new object is destroyed on return, so the index and pointers
// held by others stay valid but show the new values.
template <typename T>
int32_t TsRawPatternList<T>::AddByName(std::unique_ptr<T> AItem) {
  const int32_t index = IndexOfName(AItem->Name);
  if (index >= 0) {
    TakeOver(*FItems[static_cast<size_t>(index)], *AItem);
    return index;
  }
  FItems.push_back(std::move(AItem));
  return Count() - 1;
}

// The member templates are defined in this source, so other sources can link only against the
// types instantiated here. Another pattern type needs its own line and a TakeOver overload.
template class TsRawPatternList<TsRawFillPattern>;
template class TsRawPatternList<TsRawLinePattern>;

// ---------------------------------------------------------------- bitmaps

void PatternTextToBitmap(TsPatternBitmap& ABitmap, std::string_view APatternText) {
  ABitmap.fill(0);
  const size_t n = std::min<size_t>(APatternText.size(), 64);
  // Text is read row by row: a first row of "x   x   " sets bits 0 and 4 of byte 0, giving 0x11,
  // and character 9 counted from 0 is bit 1 of byte 1. Other characters just take up a position,
  // so blanks inside a text matter; a short text leaves the remaining pixels clear.
  for (size_t j = 0; j < n; ++j)
    if (APatternText[j] == 'x' || APatternText[j] == 'X')
      ABitmap[j / 8] |= static_cast<uint8_t>(1u << (j % 8));
}

// ---------------------------------------------------------------- lifetime

void InitRawFillPatterns() {
  auto& state = FillState();
  // The counter rises only after the list is filled. If building it throws halfway, the counter is
  // still 0 and the next call replaces the partial list.
  if (state.RefCount <= 0 || !state.List) {
    state.List = std::make_unique<TsRawFillPatternList>();
    for (const TPresetFill& preset : kPresetFills) state.List->AddByName(NewFillPattern(preset));
    state.RefCount = 0;
  }
  ++state.RefCount;
}

void DoneRawFillPatterns() {
  Release(FillState());
}

// Counted apart from the fill patterns, so one list can exist without the other.
void InitRawLinePatterns() {
  auto& state = LineState();
  if (state.RefCount <= 0 || !state.List) {
    state.List = std::make_unique<TsRawLinePatternList>();
    for (const TPresetLine& p : kPresetLines)
      state.List->AddByName(NewLinePattern(p.Name, p.Dash1Length, p.Dash1Count, p.Dash2Length, p.Dash2Count,
                                           p.Distance, p.Relative));
    state.RefCount = 0;
  }
  ++state.RefCount;
}

void DoneRawLinePatterns() {
  Release(LineState());
}

// One constructor run pairs with one destructor run. Copying is deleted because a copy would
// release references that it never took.
TsRawPatternsRef::TsRawPatternsRef() {
  InitRawFillPatterns();
  InitRawLinePatterns();
}

TsRawPatternsRef::~TsRawPatternsRef() {
  DoneRawFillPatterns();
  DoneRawLinePatterns();
}

void FreeRawPatternLists() {
  // Assigning an empty state destroys the list and zeroes its counter in one step; pointers taken
  // from the lists earlier are invalid afterwards. A Done that comes later finds 0 and changes
  // nothing, unless a new Init came in between.
  FillState() = {};
  LineState() = {};
}

TsRawFillPatternList* RawFillPatterns() {
  return FillState().List.get();
}
TsRawLinePatternList* RawLinePatterns() {
  return LineState().List.get();
}

// ---------------------------------------------------------------- fill patterns

TsRawFillPattern* GetRawFillPattern(int32_t AIndex) {
  // The result points at the shared entry and is not const: writing through it changes the pattern
  // for all users of that index.
  const TsRawFillPatternList* list = RawFillPatterns();
  return list ? list->Items(AIndex) : nullptr;
}

int32_t RawFillPatternCount() {
  const TsRawFillPatternList* list = RawFillPatterns();
  return list ? list->Count() : 0;
}

int32_t IndexOfLineFillPattern(float ADistance, float AAngle, float ALineWidth,
                               TsLineFillPatternMultiplier AMultiplier) {
  const TsRawFillPatternList* list = RawFillPatterns();
  if (!list) return -1;
  // A query of 3.05 mm, 45 degrees, 0.15 mm and single lines passes over DIAG_UP_THICK, whose
  // width is 0.15 away, and returns 20, DIAG_UP_THIN. Angles are compared as numbers, so 180 does
  // not match a preset with 0.
  for (int32_t i = 0; i < list->Count(); ++i) {
    const TsLineFillPattern* lines = list->Items(i)->LineFillPattern.get();
    if (lines && Near(lines->Distance, ADistance) && Near(lines->Angle, AAngle) &&
        Near(lines->LineWidth, ALineWidth) && lines->Multiplier == AMultiplier)
      return i;
  }
  return -1;
}

int32_t AddLineFillPattern(const std::string& AName, float ADistance, float AAngle, float ALineWidth,
                           TsLineFillPatternMultiplier AMultiplier) {
  // The reference taken here is kept after the return; otherwise the list would vanish together
  // with the new entry.
  if (!RawFillPatterns()) InitRawFillPatterns();
  TsRawFillPatternList& list = *RawFillPatterns();
  auto p = std::make_unique<TsRawFillPattern>();
  p->Name = AName;
  p->LineFillPattern =
      std::make_unique<TsLineFillPattern>(TsLineFillPattern{ADistance, AAngle, ALineWidth, AMultiplier});
  // Reads the live list by table position, which works because the presets are loaded first and
  // nothing is removed. The line width has no influence: the positions that can result are 18 to
  // 29, the thin and narrow hatches, even for a width of 0.3.
  p->Pattern = list.Items(HatchPresetFor(ADistance, AAngle, AMultiplier))->Pattern;
  // A name already in the list replaces that entry completely. PresetName becomes empty then, as
  // it was not set above, and fills that refer to the index change their look.
  return list.AddByName(std::move(p));
}

// ---------------------------------------------------------------- line patterns

TsRawLinePattern* GetRawLinePattern(int32_t AIndex) {
  const TsRawLinePatternList* list = RawLinePatterns();
  return list ? list->Items(AIndex) : nullptr;
}

int32_t RawLinePatternCount() {
  const TsRawLinePatternList* list = RawLinePatterns();
  return list ? list->Count() : 0;
}

int32_t IndexOfRawLinePattern(std::string_view AName) {
  const TsRawLinePatternList* list = RawLinePatterns();
  return list ? list->IndexOfName(AName) : -1;
}

int32_t AddRawLinePattern(const std::string& AName, float ADash1Length, int32_t ADash1Count,
                          float ADash2Length, int32_t ADash2Count, float ADistance, bool ARelative) {
  // As for fill patterns, a list created here keeps its reference. With just the nine presets
  // loaded, a new name gets index 9.
  if (!RawLinePatterns()) InitRawLinePatterns();
  return RawLinePatterns()->AddByName(
      NewLinePattern(AName, ADash1Length, ADash1Count, ADash2Length, ADash2Count, ADistance, ARelative));
}

}  // namespace celvane
