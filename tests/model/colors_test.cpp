/*
 * Checks the colour and length helpers against tables of inputs and expected results. A colour is
 * a 32-bit number with red in the low byte and blue in the third, while HTML text puts red first,
 * so many expected values look reversed. Bit 31 marks a palette index. The tests stand alone
 * except for the screen resolution, a shared setting that pixel lengths depend on and that one
 * test changes and puts back.
 */
#include "model/dozColors.h"

#include <gtest/gtest.h>

namespace celvane {
namespace {

TEST(ColorNames, NamedRGBPaletteAndOthers) {
  const struct {
    TsColor color;
    const char* name;
  } cases[] = {
      {0x0000FF, "red"},
      {0xFF0000, "blue"},
      {0x000080, "dark red"},
      {0x808000, "teal"},
      {0x123456, "R86 G52 B18"},
      {0x80000005, "Palette index 5"},
      {scTransparent, "transparent"},
      {scNotDefined, "not defined"},
      {0x01000000, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetColorName(c.color), c.name) << std::hex << c.color;
}

// The number sign is optional and names ignore case. Of eight digits the first two are dropped.
// Five digits, a bad digit or an unlisted name give scNotDefined.
TEST(ColorHTML, TextToColor) {
  const struct {
    const char* text;
    TsColor color;
  } cases[] = {
      {"#FF0000", 0x0000FF},    {"red", 0x0000FF},      {"#f00", 0x0000FF},    {"#80FF0000", 0x0000FF},
      {"Grey", 0x808080},       {"ff0000", 0x0000FF},   {"#123456", 0x563412}, {"maroon", 0x000080},
      {"#12345", scNotDefined}, {"navy", scNotDefined}, {"", scNotDefined},    {"#gg0000", scNotDefined},
      {"#", scNotDefined},
  };
  for (const auto& c : cases) EXPECT_EQ(HTMLColorStrToColor(c.text), c.color) << c.text;
}

TEST(ColorHTML, HexFailureLeavesNotDefined) {
  // Starts at a value other than scNotDefined, so the check below proves that a failed parse
  // overwrites the output.
  TsColor color = 0x123;
  EXPECT_FALSE(TryHTMLHexColorToColor("12x456", color));
  EXPECT_EQ(color, scNotDefined);
  EXPECT_FALSE(TryHTMLHexColorToColor("00Ab", color));  // no such length
  EXPECT_TRUE(TryHTMLHexColorToColor("aBc", color));
  // Each of the three digits is doubled to AA, BB, CC, and red AA lands in the low byte.
  EXPECT_EQ(color, 0xCCBBAAu);
}

TEST(ColorHTML, ColorToText) {
  EXPECT_EQ(ColorToHTMLColorStr(0x0000FF, false), "#FF0000");
  EXPECT_EQ(ColorToHTMLColorStr(0x0000FF, true), "00FF0000");
  EXPECT_EQ(ColorToHTMLColorStr(0x00563412, false), "#123456");
}

TEST(ColorPalette, FlagAndByteSwap) {
  EXPECT_EQ(SetAsPaletteIndex(5), 0x80000005u);
  EXPECT_TRUE(IsPaletteIndexColor(SetAsPaletteIndex(5)));
  EXPECT_FALSE(IsPaletteIndexColor(0x00FFFFFF));
  EXPECT_EQ(FlipColorBytes(0x0000FF), 0xFF0000u);
  // The swap drops the top byte, so the palette flag does not survive it.
  EXPECT_EQ(FlipColorBytes(0x800000FF), 0xFF0000u);
  EXPECT_EQ(FlipColorBytes(0x00123456), 0x563412u);
}

TEST(ColorHLS, ConvertsBothWays) {
  const struct {
    uint8_t r, g, b, h, l, s;
    uint8_t backR, backG, backB;
  } cases[] = {
      {255, 0, 0, 0, 128, 255, 255, 0, 0},
      {128, 128, 128, 0, 128, 0, 128, 128, 128},
      {255, 128, 0, 21, 128, 255, 255, 124, 0},
  };
  // Hue is kept in one byte, so the way back is not exact: 255, 128, 0 gets hue 21 and returns
  // with green 124.
  for (const auto& c : cases) {
    uint8_t h, l, s, r, g, b;
    ColorToHLS(c.r, c.g, c.b, h, l, s);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(l, c.l);
    EXPECT_EQ(s, c.s);
    HLSToColor(h, l, s, r, g, b);
    EXPECT_EQ(r, c.backR);
    EXPECT_EQ(g, c.backG);
    EXPECT_EQ(b, c.backB);
  }
}

TEST(ColorHLS, NegativeHueWrapsInByte) {
  // Red maximum with blue above green: (0 - 127) * 43 div 255 = -21, kept modulo 256.
  uint8_t h, l, s;
  ColorToHLS(255, 0, 128, h, l, s);
  EXPECT_EQ(h, 235);
}

TEST(ColorTint, LightensDarkensAndKeepsSpecials) {
  // A positive tint moves each channel towards white by that share of the gap, a negative one
  // scales it towards black. 0x80 with 0.25 gives 128 + 127 * 0.25, rounded to 160 or 0xA0.
  EXPECT_EQ(TintedColor(0x0000FF, 0.5), 0x8080FFu);
  EXPECT_EQ(TintedColor(0x0000FF, -0.5), 0x000080u);
  EXPECT_EQ(TintedColor(0x808080, 0.25), 0xA0A0A0u);
  EXPECT_EQ(TintedColor(0x808080, 1.0), 0xFFFFFFu);
  EXPECT_EQ(TintedColor(0x123456, 0), 0x123456u);
  EXPECT_EQ(TintedColor(scNotDefined, 0.5), scNotDefined);
  EXPECT_EQ(TintedColor(SetAsPaletteIndex(3), -0.3), SetAsPaletteIndex(3));
}

TEST(ColorLumModOff, ScalesLightnessAndKeepsTopByte) {
  // Red: H 0, L 128, S 255. lumMod 0.5 gives L 64 (dark red); lumOff 1 clamps to white.
  EXPECT_EQ(LumModOffColor(0x0000FF, 0.5, 0), 0x000080u);
  EXPECT_EQ(LumModOffColor(0x0000FF, 1, 1), 0xFFFFFFu);
  EXPECT_EQ(LumModOffColor(0x0000FF, 0, 0), 0x000000u);
  EXPECT_EQ(LumModOffColor(0x7F0000FF, 1, 0), 0x7F0000FFu);
}

TEST(Lengths, UnitConversions) {
  EXPECT_DOUBLE_EQ(InToMM(1), 25.4);
  EXPECT_DOUBLE_EQ(MMToIn(25.4), 1);
  EXPECT_DOUBLE_EQ(PtsToIn(36), 0.5);
  EXPECT_DOUBLE_EQ(MMToPts(25.4), 72);
  EXPECT_DOUBLE_EQ(PtsToMM(72), 25.4);
}

TEST(Lengths, HTMLLengthText) {
  const struct {
    const char* text;
    double pts;
  } cases[] = {
      {"12pt", 12}, {"1in", 72}, {"2.54cm", 72}, {"25.4mm", 72}, {"96px", 72}, {"12", 12}, {"1.5PT", 1.5},
  };
  // The second argument is the unit for a bare number such as "12". The 96px row holds at 96
  // pixels per inch.
  for (const auto& c : cases) EXPECT_NEAR(HTMLLengthStrToPts(c.text, "pt"), c.pts, 1e-9) << c.text;
  EXPECT_NEAR(HTMLLengthStrToPts("2", "in"), 144, 1e-9);

  // The accessor returns a reference to shared state, so the old value must be put back for later
  // tests. At 144 per inch, 96 pixels are 96 / 144 * 72 = 48 points.
  const int32_t saved = ScreenPixelsPerInch();
  ScreenPixelsPerInch() = 144;
  EXPECT_NEAR(HTMLLengthStrToPts("95.6px"), 48, 1e-9);  // 96 pixels after rounding
  ScreenPixelsPerInch() = saved;
}

TEST(Lengths, HTMLLengthErrors) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"1x2pt", "No valid number or units (1x2pt)"},
      {"pt", "No valid number or units (pt)"},
      {"3em", "Unknown length units"},
  };
  for (const auto& c : cases) {
    try {
      HTMLLengthStrToPts(c.text, "pt");
      // Without this line a call that raises nothing would pass unnoticed.
      ADD_FAILURE() << c.text << " did not raise";
    } catch (const ERoDadovedirad& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace celvane
