#pragma once
// The two process-wide pattern catalogues of the charts: raw fill patterns
// (8 x 8 bitmaps, some also described as hatch lines) and raw line patterns
// (dash definitions). Chart fills refer to a fill pattern by its list index,
// chart lines store a line pattern's index as their style. Both lists are
// created on first use and reference-counted; every chart holds one reference
// on each for its lifetime.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace celvane {

// The built-in line styles: style n is position n of the raw line pattern list.
enum TsChartLinePatternStyle : uint8_t {
  clsSolid,
  clsNoLine,
  clsFineDot,
  clsDot,
  clsDash,
  clsDashDot,
  clsLongDash,
  clsLongDashDot,
  clsLongDashDotDot,
  clsCustom
};

// The preset fill patterns: pattern n is position n of the raw fill pattern list.
enum TsChartFillPatternStyle : uint8_t {
  dozGray05,
  dozGray10,
  dozGray20,
  dozGray25,
  dozGray30,
  dozGray40,
  dozGray50,
  dozGray60,
  dozGray70,
  dozGray75,
  dozGray80,
  dozGray90,
  dozHorThick,
  dozVertThick,
  dozDiagUpThick,
  dozDiagDownThick,
  dozHatchThick,
  dozCrossThick,
  dozHorThin,
  dozVertThin,
  dozDiagUpThin,
  dozDiagDownThin,
  dozHatchThin,
  dozCrossThin,
  dozHorNarrow,
  dozVertNarrow,
  dozDiagUpNarrow,
  dozDiagDownNarrow,
  dozHatchNarrow,
  dozCrossNarrow,
  dozHorDash,
  dozVertDash,
  dozDiagUpDash,
  dozDiagDownDash,
  dozHatchDot,
  dozCrossDot,
  dozBrickDiag,
  dozBrickHor,
  dozCheckerBoardLarge,
  dozCheckerBoardSmall,
  dozConfettiLarge,
  dozConfettiSmall,
  dozDiamond,
  dozDivot,
  dozPlaid,
  dozShingle,
  dozSphere,
  dozTrellis,
  dozWave,
  dozWeave,
  dozZigZag
};

enum TsLineFillPatternMultiplier : uint8_t { lfpmSingle, lfpmDouble, lfpmTriple };

// One byte per row from top to bottom; bit 0 is the leftmost pixel.
using TsPatternBitmap = std::array<uint8_t, 8>;

// A fill pattern described as parallel lines.
class TsLineFillPattern {
 public:
  float Distance = 0;   // mm between lines
  float Angle = 0;      // degrees: 0 horizontal, 90 vertical, 45 rising, -45 falling
  float LineWidth = 0;  // mm
  TsLineFillPatternMultiplier Multiplier = lfpmSingle;
};

class TsRawFillPattern {
 public:
  TsRawFillPattern() = default;
  virtual ~TsRawFillPattern() = default;
  TsRawFillPattern(const TsRawFillPattern&) = delete;
  TsRawFillPattern& operator=(const TsRawFillPattern&) = delete;

  // Name, preset name, bitmap and line description; nothing for a nil source.
  virtual void Assign(const TsRawFillPattern* ASource);

  std::string Name;
  std::string PresetName;  // empty for patterns added from hatch parameters
  TsPatternBitmap Pattern{};
  std::unique_ptr<TsLineFillPattern> LineFillPattern;
};

class TsRawLinePattern {
 public:
  std::string Name;
  float Dash1Length = 0;
  int32_t Dash1Count = 0;
  float Dash2Length = 0;
  int32_t Dash2Count = 0;
  float Distance = 0;
  // The three lengths are percentages of the line width; otherwise absolute.
  bool RelativeToLineWidth = false;
};

// An owning list whose entries are found by exact name: adding a name that is
// there overwrites that entry in place.
template <typename T>
class TsRawPatternList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises EListError outside the list.
  T* Items(int32_t AIndex) const;
  int32_t IndexOfName(std::string_view AName) const;
  int32_t AddByName(std::unique_ptr<T> AItem);

 private:
  std::vector<std::unique_ptr<T>> FItems;
};

class TsRawFillPatternList : public TsRawPatternList<TsRawFillPattern> {};
class TsRawLinePatternList : public TsRawPatternList<TsRawLinePattern> {};

// Clears the bitmap, then sets bit (j mod 8) of byte (j div 8) for every "x"
// or "X" among the first 64 characters.
void PatternTextToBitmap(TsPatternBitmap& ABitmap, std::string_view APatternText);

// Take and release one reference; the first creates the list with its
// built-ins, the last frees it.
void InitRawFillPatterns();
void DoneRawFillPatterns();
void InitRawLinePatterns();
void DoneRawLinePatterns();
// One reference on each list for the holder's lifetime.
class TsRawPatternsRef {
 public:
  TsRawPatternsRef();
  ~TsRawPatternsRef();
  TsRawPatternsRef(const TsRawPatternsRef&) = delete;
  TsRawPatternsRef& operator=(const TsRawPatternsRef&) = delete;
};
// Frees both lists whatever their counters (shutdown, and tests that need a
// known start).
void FreeRawPatternLists();

// The lists themselves; nil while they do not exist.
TsRawFillPatternList* RawFillPatterns();
TsRawLinePatternList* RawLinePatterns();

// Nil without a list; raises EListError for an index outside it.
TsRawFillPattern* GetRawFillPattern(int32_t AIndex);
int32_t RawFillPatternCount();
// The first pattern whose hatch lines match within 0.1 (distance, angle,
// width) and whose multiplier is equal; -1 when none.
int32_t IndexOfLineFillPattern(float ADistance, float AAngle, float ALineWidth,
                               TsLineFillPatternMultiplier AMultiplier);
// Creates the list when needed; the bitmap is the nearest preset hatch.
int32_t AddLineFillPattern(const std::string& AName, float ADistance, float AAngle, float ALineWidth,
                           TsLineFillPatternMultiplier AMultiplier);

TsRawLinePattern* GetRawLinePattern(int32_t AIndex);
int32_t RawLinePatternCount();
int32_t IndexOfRawLinePattern(std::string_view AName);
int32_t AddRawLinePattern(const std::string& AName, float ADash1Length, int32_t ADash1Count,
                          float ADash2Length, int32_t ADash2Count, float ADistance, bool ARelative);

}  // namespace celvane
