/*
 * Exercises the process-wide lists of fill and line patterns and the text parser for 8 by 8
 * bitmaps. The lists are counted by reference: Init calls or a TsRawPatternsRef build the presets,
 * Done calls or its destructor release them, and without a list the lookups answer null or -1.
 * Presets sit at the ordinal of their style, 51 fills and 9 lines, and added patterns follow
 * behind them. Adding also creates a missing list, so two tests hold no reference and leave the
 * freeing to the fixture.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "model/chart/dozPatterns.h"
#include "model/dozTypes.h"

namespace celvane {
namespace {

int PixelCount(const TsPatternBitmap& ABitmap) {
  int n = 0;
  for (uint8_t b : ABitmap) n += std::popcount(b);
  return n;
}

// Every test starts and ends without the process-wide lists.
class RawPatterns : public ::testing::Test {
 protected:
  void SetUp() override { FreeRawPatternLists(); }
  void TearDown() override { FreeRawPatternLists(); }
};

TEST(PatternText, CharactersBecomeBitsRowByRow) {
  TsPatternBitmap bitmap;
  // A nonzero start value shows that rows the short text does not reach are cleared, not left as
  // they were.
  bitmap.fill(0xAA);
  PatternTextToBitmap(bitmap, "xxxxxxxx");
  EXPECT_EQ(bitmap, (TsPatternBitmap{0xFF, 0, 0, 0, 0, 0, 0, 0}));

  // The first character of a row is the lowest bit: an X in column 1 gives 0x02, an x in column 7
  // gives 0x80, and columns 0 and 2 give 0x01 + 0x04 = 0x05. Either case of x sets a bit; blanks,
  // dashes and dots do not.
  PatternTextToBitmap(bitmap,
                      " X      "
                      "       x"
                      "x-x.....");
  EXPECT_EQ(bitmap, (TsPatternBitmap{0x02, 0x80, 0x05, 0, 0, 0, 0, 0}));

  // Only the first 64 characters count.
  PatternTextToBitmap(bitmap, std::string(64, ' ') + "xxxxxx");
  EXPECT_EQ(PixelCount(bitmap), 0);
  PatternTextToBitmap(bitmap, std::string(70, 'x'));
  EXPECT_EQ(PixelCount(bitmap), 64);
}

TEST_F(RawPatterns, ListsExistWhileReferencesAreHeld) {
  EXPECT_EQ(RawFillPatternCount(), 0);
  EXPECT_EQ(RawLinePatternCount(), 0);
  EXPECT_EQ(GetRawFillPattern(0), nullptr);
  EXPECT_EQ(GetRawLinePattern(0), nullptr);
  EXPECT_EQ(IndexOfLineFillPattern(3, 0, 0.3f, lfpmSingle), -1);
  EXPECT_EQ(IndexOfRawLinePattern("DOT"), -1);

  InitRawFillPatterns();
  // A second holder raises the count, so the first release below must leave all 51 presets in
  // place and the second empties the list.
  InitRawFillPatterns();
  EXPECT_EQ(RawFillPatternCount(), 51);
  DoneRawFillPatterns();
  EXPECT_EQ(RawFillPatternCount(), 51);
  DoneRawFillPatterns();
  EXPECT_EQ(RawFillPatternCount(), 0);
  DoneRawFillPatterns();  // one release too many does no harm
  EXPECT_EQ(RawFillPatternCount(), 0);

  {
    const TsRawPatternsRef ref;
    EXPECT_EQ(RawFillPatternCount(), 51);
    EXPECT_EQ(RawLinePatternCount(), 9);
  }
  EXPECT_EQ(RawFillPatternCount(), 0);
  EXPECT_EQ(RawLinePatternCount(), 0);
}

TEST_F(RawPatterns, FillPresetsFollowTheStyleEnumeration) {
  const TsRawPatternsRef ref;
  const struct {
    TsChartFillPatternStyle Style;
    const char* Name;
    const char* Preset;
  } cases[] = {{dozGray05, "GRAY05", "pct5"},
               {dozGray20, "GRAY20", "pct20"},
               {dozHorThick, "HOR_THICK", "dkHorz"},
               {dozHatchThin, "HATCH_THIN", "openDmnd"},
               {dozCrossNarrow, "CROSS_NARROW", "smGrid"},
               {dozBrickHor, "BRICK_HOR", "horzBrick"},
               {dozZigZag, "ZIGZAG", "zigZag"}};
  for (const auto& c : cases) {
    const TsRawFillPattern* p = GetRawFillPattern(c.Style);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name, c.Name);
    EXPECT_EQ(p->PresetName, c.Preset);
  }
  // With a list present, an index past its end throws; null, as seen above, is the answer when
  // there is no list at all.
  EXPECT_THROW(GetRawFillPattern(51), EListError);
  // Ordinals end up in files: a missing or moved member shifts the last one.
  EXPECT_EQ(dozZigZag, 50);

  EXPECT_EQ(GetRawFillPattern(dozHorThick)->Pattern, (TsPatternBitmap{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
  const TsLineFillPattern* hatch = GetRawFillPattern(dozDiagDownThick)->LineFillPattern.get();
  ASSERT_NE(hatch, nullptr);
  EXPECT_FLOAT_EQ(hatch->Distance, 3);
  EXPECT_FLOAT_EQ(hatch->Angle, -45);
  EXPECT_FLOAT_EQ(hatch->LineWidth, 0.3f);
  EXPECT_EQ(hatch->Multiplier, lfpmSingle);
  EXPECT_EQ(GetRawFillPattern(dozHorDash)->LineFillPattern, nullptr);

  // The grey presets get darker step by step, GRAY20 between GRAY10 and GRAY25.
  for (int i = dozGray05; i < dozGray90; ++i)
    EXPECT_LT(PixelCount(GetRawFillPattern(i)->Pattern), PixelCount(GetRawFillPattern(i + 1)->Pattern)) << i;
}

TEST_F(RawPatterns, HatchLinesAreFoundWithinATolerance) {
  const TsRawPatternsRef ref;
  // Distance and angle may be slightly off: 3.05 still finds the preset at 3, but 3.2 does not.
  // The multiplier has to match exactly and tells apart presets with equal lines, horizontal for
  // single and cross for double; triple matches no preset here.
  const struct {
    float Distance, Angle, Width;
    TsLineFillPatternMultiplier Multiplier;
    int32_t Expected;
  } cases[] = {{3.05f, 0, 0.3f, lfpmSingle, dozHorThick},
               {3.05f, 0, 0.3f, lfpmDouble, dozCrossThick},
               {3, 90, 0.3f, lfpmSingle, dozVertThick},
               {1.5f, -45, 0.1f, lfpmSingle, dozDiagDownNarrow},
               {2.95f, 45.05f, 0.15f, lfpmDouble, dozHatchThin},
               {3, 0, 0.3f, lfpmTriple, -1},
               {3.2f, 0, 0.3f, lfpmSingle, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(IndexOfLineFillPattern(c.Distance, c.Angle, c.Width, c.Multiplier), c.Expected)
        << c.Distance << " " << c.Angle;
}

TEST_F(RawPatterns, AddedHatchesBorrowTheNearestPresetBitmap) {
  // The bitmap depends on all three values. Angles 0 and 180 count as horizontal, 90 and -90 as
  // vertical, the others as rising or falling by their sign. Double and triple turn these into a
  // cross or a hatch. The distances below 3 take the narrow version, those from 3 on the thin one.
  // So 4, -60, triple gives a thin hatch.
  const struct {
    float Distance, Angle;
    TsLineFillPatternMultiplier Multiplier;
    TsChartFillPatternStyle Bitmap;
  } cases[] = {{2, 30, lfpmDouble, dozHatchNarrow},  {3, 0, lfpmSingle, dozHorThin},
               {3, 180, lfpmTriple, dozCrossThin},   {1, 90, lfpmSingle, dozVertNarrow},
               {1, -90, lfpmDouble, dozCrossNarrow}, {4, 60, lfpmSingle, dozDiagUpThin},
               {4, -60, lfpmTriple, dozHatchThin},   {2.9f, -30, lfpmSingle, dozDiagDownNarrow}};
  int32_t expectedIndex = 51;
  for (const auto& c : cases) {
    const std::string name = "hatch" + std::to_string(expectedIndex);
    // The first add creates the list itself.
    const int32_t index = AddLineFillPattern(name, c.Distance, c.Angle, 0.2f, c.Multiplier);
    ASSERT_EQ(index, expectedIndex++);
    const TsRawFillPattern* p = GetRawFillPattern(index);
    EXPECT_EQ(p->Name, name);
    EXPECT_EQ(p->PresetName, "");
    EXPECT_EQ(p->Pattern, GetRawFillPattern(c.Bitmap)->Pattern) << name;
    ASSERT_NE(p->LineFillPattern, nullptr);
    EXPECT_FLOAT_EQ(p->LineFillPattern->Distance, c.Distance);
    EXPECT_EQ(p->LineFillPattern->Multiplier, c.Multiplier);
  }
  // The same name again overwrites in place.
  const int32_t count = RawFillPatternCount();
  EXPECT_EQ(AddLineFillPattern("hatch51", 5, 0, 1, lfpmSingle), 51);
  EXPECT_EQ(RawFillPatternCount(), count);
  EXPECT_FLOAT_EQ(GetRawFillPattern(51)->LineFillPattern->Distance, 5);
  // The bitmap is chosen anew as well: entry 51 had the narrow hatch and now, at distance 5 and
  // angle 0, has the thin horizontal lines.
  EXPECT_EQ(GetRawFillPattern(51)->Pattern, GetRawFillPattern(dozHorThin)->Pattern);
}

TEST_F(RawPatterns, AssignCopiesOrDropsTheLineDescription) {
  const TsRawPatternsRef ref;
  TsRawFillPattern target;
  target.Assign(GetRawFillPattern(dozHatchThick));
  EXPECT_EQ(target.Name, "HATCH_THICK");
  EXPECT_EQ(target.PresetName, "openDmnd");
  EXPECT_EQ(target.Pattern, GetRawFillPattern(dozHatchThick)->Pattern);
  ASSERT_NE(target.LineFillPattern, nullptr);
  // The pointers must differ: the target has its own line description, so a change or release of
  // the list cannot reach it.
  EXPECT_NE(target.LineFillPattern.get(), GetRawFillPattern(dozHatchThick)->LineFillPattern.get());
  EXPECT_EQ(target.LineFillPattern->Multiplier, lfpmDouble);
  target.Assign(GetRawFillPattern(dozWave));
  EXPECT_EQ(target.Name, "WAVE");
  EXPECT_EQ(target.LineFillPattern, nullptr);
}

TEST_F(RawPatterns, LinePatterns) {
  const TsRawPatternsRef ref;
  ASSERT_EQ(RawLinePatternCount(), 9);
  const TsRawLinePattern* dashDot = GetRawLinePattern(clsDashDot);
  EXPECT_EQ(dashDot->Name, "DASH_DOT");
  EXPECT_FLOAT_EQ(dashDot->Dash1Length, 400);
  EXPECT_EQ(dashDot->Dash1Count, 1);
  EXPECT_FLOAT_EQ(dashDot->Dash2Length, 90);
  EXPECT_EQ(dashDot->Dash2Count, 1);
  EXPECT_FLOAT_EQ(dashDot->Distance, 340);
  EXPECT_TRUE(dashDot->RelativeToLineWidth);
  EXPECT_FALSE(GetRawLinePattern(clsSolid)->RelativeToLineWidth);
  EXPECT_FALSE(GetRawLinePattern(clsNoLine)->RelativeToLineWidth);
  EXPECT_EQ(GetRawLinePattern(clsLongDashDotDot)->Dash2Count, 2);
  EXPECT_THROW(GetRawLinePattern(9), EListError);

  EXPECT_EQ(IndexOfRawLinePattern("LONG_DASH"), clsLongDash);
  EXPECT_EQ(IndexOfRawLinePattern("long_dash"), -1);

  EXPECT_EQ(AddRawLinePattern("custom", 1, 2, 3, 4, 5, false), 9);
  // A known name replaces the entry at its place and returns that index, so the two adds raise the
  // count just from 9 to 10.
  EXPECT_EQ(AddRawLinePattern("DOT", 50, 3, 0, 0, 100, false), clsDot);
  EXPECT_EQ(RawLinePatternCount(), 10);
  EXPECT_FLOAT_EQ(GetRawLinePattern(clsDot)->Dash1Length, 50);
  EXPECT_EQ(GetRawLinePattern(clsDot)->Dash1Count, 3);
  EXPECT_FALSE(GetRawLinePattern(clsDot)->RelativeToLineWidth);
}

TEST_F(RawPatterns, AddingALinePatternCreatesTheList) {
  // The index is 9, not 0, because the missing list is filled with its presets before the new
  // pattern is appended.
  EXPECT_EQ(AddRawLinePattern("mine", 1, 1, 0, 0, 1, true), 9);
  EXPECT_EQ(RawLinePatternCount(), 10);
  EXPECT_EQ(GetRawLinePattern(0)->Name, "SOLID");
}

}  // namespace
}  // namespace celvane
