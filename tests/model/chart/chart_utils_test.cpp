/*
 * Checks the chart helpers that turn text into cell ranges, file units into model units and an
 * index into a default colour. The two text parsers fill an object the caller passes in and report
 * success as a bool, so the first test reuses one range across good and bad texts to see what a
 * failure leaves behind. The other tests compare plain return values and share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/chart/dozChart.h"
#include "model/chart/dozChartUtils.h"

namespace celvane {
namespace {

TEST(ChartUtils, RangeTextsKeepTheRangeWhenTheyAreNoReference) {
  TsChart chart;
  TsChartRange range(&chart);
  ASSERT_TRUE(ChartRangeFromText("'Bob''s'!$A$1", range));
  EXPECT_EQ(range.Sheet1, "Bob's");
  EXPECT_EQ(range.Sheet2, "Bob's");
  ASSERT_TRUE(ChartRangeFromText("Sheet1!$B$2:$B$5", range));
  EXPECT_EQ(range.Sheet2, "Sheet1");
  EXPECT_EQ(range.NumCells(), 4);
  // The range still holds B2:B5 from the last good text, rows 1 to 4 counted from zero. A rejected
  // text must not touch it, not even the last one, whose first half is a valid cell.
  for (const char* text : {"(Sheet1!A1,Sheet1!A3)", "Sheet1!", "", "Sheet1!A1:"}) {
    EXPECT_FALSE(ChartRangeFromText(text, range)) << text;
    EXPECT_EQ(range.Row1, 1) << text;
    EXPECT_EQ(range.Row2, 4) << text;
  }
  TsChartCellAddr addr(&chart);
  EXPECT_FALSE(ChartCellAddrFromText("Sheet1!A1:B2", addr));
  EXPECT_FALSE(addr.IsUsed());
  ASSERT_TRUE(ChartCellAddrFromText("'It''s'!$C$7", addr));
  EXPECT_EQ(addr.SheetName, "It's");
  EXPECT_EQ(addr.Row, 6);
  EXPECT_EQ(addr.Col, 2);
}

TEST(ChartUtils, AlphaAndAngles) {
  // Alpha counts opacity up to 100000, so 25000 gives 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(AlphaToTransparency(25000), 0.75f);
  EXPECT_FLOAT_EQ(AlphaToTransparency(100000), 0);
  EXPECT_EQ(NormalizeAngle(-30), 330);
  EXPECT_EQ(NormalizeAngle(-720), 0);
  // NormalizeAngle lifts negative angles but leaves 400 alone; AngleInCircle also folds 720 to 0.
  EXPECT_EQ(NormalizeAngle(400), 400);
  EXPECT_EQ(AngleInCircle(-90), 270);
  EXPECT_EQ(AngleInCircle(720), 0);
  EXPECT_EQ(AngleInCircle(NAN), 0);
}

TEST(ChartUtils, DrawingMLColoursAndLengths) {
  EXPECT_EQ(ColorToHexStr(0xFF0000), "0000ff");  // blue: red is the low byte
  EXPECT_EQ(ColorToHexStr(0x0A0B0C), "0c0b0a");
  // 25.4 / 72 mm is one point, or 12700 EMU.
  EXPECT_EQ(MillimetresToEMU(25.4 / 72), 12700);
  EXPECT_DOUBLE_EQ(EMUToMillimetres(12700), 25.4 / 72);
  EXPECT_THROW(MillimetresToEMU(NAN), ERoDadovedirad);
}

// The Office theme's series colours, with the shades worked out in HLS by hand
// (the model's HLS counts in 255 steps, which may move a channel by 2).
TEST(ChartUtils, DefaultSeriesColorsRepeatAfterSix) {
  const TsColor expected[] = {0xD59B5B, 0x0E489E, 0xB7B7B7, 0x009ACC, 0xDCAA8F, 0x235738};
  for (int32_t i = 0; i < 6; ++i) {
    const TsChartColor color = DefaultSeriesChartColor(i);
    EXPECT_EQ(color.Transparency, 0);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>((color.Color >> shift) & 0xFF),
                  static_cast<int>((expected[i] >> shift) & 0xFF), 3)
          << i;
    EXPECT_EQ(DefaultSeriesChartColor(i + 6), color);
  }
}

}  // namespace
}  // namespace celvane
