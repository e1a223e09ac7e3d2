#include <gtest/gtest.h>

#include "controls/dozRichTextPainter.h"
#include "model/roDadovedirad.h"
#include "tests/controls/FakeCanvas.h"

namespace celvane {
namespace {

using testing::TFakeCanvas;

// Default font: 10 pt, so 5 pixels a character and 12 a line on the fake canvas.
struct PainterTest : ::testing::Test {
  TsWorkbook book;
  TFakeCanvas canvas;
  TsRect rect{0, 0, 100, 60};

  TsTextPainter Painter(std::string_view AText, bool AWrap, const TsRichTextParams& ARuns = {},
                        TsTextRotation ARotation = trHorizontal, TsHorAlignment AHor = haLeft,
                        TsVertAlignment AVert = vaTop, bool ARtl = false) {
    return TsTextPainter(canvas, &book, rect, AText, ARuns, 0, ARotation, AHor, AVert, AWrap, ARtl, 1.0);
  }
  std::vector<std::string> LineTexts(const TsTextPainter& APainter, std::string_view AText) {
    std::vector<std::string> out;
    const auto& lines = APainter.Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      const size_t end = i + 1 < lines.size() ? lines[i + 1].LineStart : AText.size();
      out.emplace_back(AText.substr(lines[i].LineStart, end - lines[i].LineStart));
    }
    return out;
  }
};

TEST_F(PainterTest, EmptyTextAndEmptyRectangle) {
  TsTextPainter p = Painter("", true);
  EXPECT_EQ(p.GetWidth(), 0);
  EXPECT_EQ(p.GetHeight(), 0);
  EXPECT_EQ(MeasureRichTextWidth(canvas, &book, {5, 5, 5, 40}, "abc", {}, 0, trHorizontal, false, false, 1.0),
            0);
  PaintRichText(canvas, &book, {5, 5, 40, 5}, "abc", {}, 0, false, haLeft, vaTop, trHorizontal,
                NoTextColorOverride, false, 1.0);
  EXPECT_TRUE(canvas.Outs.empty());
}

TEST_F(PainterTest, LineBreaks) {
  struct Case {
    const char* Text;
    int32_t Width;
    bool Wrap;
    std::vector<std::string> Lines;
  } cases[] = {
      {"ab\r\ncd", 100, false, {"ab\r\n", "cd"}},
      {"ab\rcd\nef", 100, false, {"ab\r", "cd\n", "ef"}},
      {"one two three", 100, false, {"one two three"}},
      // 5 px a character: "one two" is 35 px, " three" does not fit into 40.
      {"one two three", 40, true, {"one two ", "three"}},
      // Spaces that do not fit end the line and do not start the next one.
      {"abcd efgh", 22, true, {"abcd ", "efgh"}},
      // A word longer than the line is broken between characters.
      {"abcdefghij", 22, true, {"abcd", "efgh", "ij"}},
      // A single character wider than the line still takes one.
      {"abc", 3, true, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    rect = {0, 0, c.Width, 60};
    TsTextPainter p = Painter(c.Text, c.Wrap);
    EXPECT_EQ(LineTexts(p, c.Text), c.Lines) << c.Text << " in " << c.Width;
  }
}

TEST_F(PainterTest, WrappedLinesDoNotCountTrailingSpaces) {
  rect = {0, 0, 40, 60};
  TsTextPainter p = Painter("one two three", true);
  ASSERT_EQ(p.Lines().size(), 2u);
  EXPECT_EQ(p.Lines()[0].Width, 35);
  EXPECT_EQ(p.Lines()[1].Width, 25);
  EXPECT_EQ(p.GetWidth(), 35);
  EXPECT_EQ(p.GetHeight(), 24);
}

TEST_F(PainterTest, RunsSwitchFontsAtTheirCodePoint) {
  const int32_t big = book.AddFont("Big", 20, {}, 0x0000FF);
  // "äöü" take two bytes each: the run at character 4 must start at "x", not inside them.
  const std::string text = "\xC3\xA4\xC3\xB6\xC3\xBCxyz";
  PaintRichText(canvas, &book, rect, text, {{4, big, -1}}, 0, false, haLeft, vaTop, trHorizontal,
                NoTextColorOverride, false, 1.0);
  ASSERT_EQ(canvas.Outs.size(), 2u);
  EXPECT_EQ(canvas.Outs[0].Text, "\xC3\xA4\xC3\xB6\xC3\xBC");
  EXPECT_EQ(canvas.Outs[0].Size, 10);
  EXPECT_EQ(canvas.Outs[1].Text, "xyz");
  EXPECT_EQ(canvas.Outs[1].Size, 20);
  EXPECT_EQ(canvas.Outs[1].X, 15);

  canvas.Outs.clear();
  PaintRichText(canvas, &book, rect, "abc", {{1, big, -1}}, 0, false, haLeft, vaTop, trHorizontal,
                NoTextColorOverride, false, 1.0);
  ASSERT_EQ(canvas.Outs.size(), 1u);
  EXPECT_EQ(canvas.Outs[0].FontName, "Big");
}

TEST_F(PainterTest, PiecesInDifferentSizesShareTheBaseline) {
  const int32_t big = book.AddFont("Big", 20, {}, 0);
  for (const TsTextRotation rotation : {trHorizontal, rt90DegreeClockwiseRotation}) {
    canvas.Outs.clear();
    PaintRichText(canvas, &book, rect, "Big small", {{1, big, -1}, {5, 0, -1}}, 0, false, haLeft, vaTop,
                  rotation, NoTextColorOverride, false, 1.0);
    ASSERT_EQ(canvas.Outs.size(), 2u);
    ASSERT_EQ(canvas.Outs[1].Size, 10);
    // The fake fonts' ascent is their size.
    if (rotation == trHorizontal)
      EXPECT_EQ(canvas.Outs[1].Y + 10, canvas.Outs[0].Y + 20);
    else
      EXPECT_EQ(canvas.Outs[1].X - 10, canvas.Outs[0].X - 20);
  }
}

TEST_F(PainterTest, SubscriptIsSmallerAndLower) {
  const int32_t sub = book.AddFont("Arial", 10, {}, 0, fpSubscript);
  PaintRichText(canvas, &book, rect, "H2O", {{2, sub, -1}, {3, 0, -1}}, 0, false, haLeft, vaTop, trHorizontal,
                NoTextColorOverride, false, 2.0);
  ASSERT_EQ(canvas.Outs.size(), 3u);
  EXPECT_EQ(canvas.Outs[0].Size, 20);
  EXPECT_EQ(canvas.Outs[1].Size, 13);  // RoundToInt(10 * 0.66 * 2)
  EXPECT_EQ(canvas.Outs[1].Y, canvas.Outs[0].Y + 22 / 2);
}

TEST_F(PainterTest, OverrideColourWinsOverTheFont) {
  PaintRichText(canvas, &book, rect, "abc", {}, 0, false, haLeft, vaTop, trHorizontal, 0x00FF00, false, 1.0);
  ASSERT_EQ(canvas.Outs.size(), 1u);
  EXPECT_EQ(canvas.Outs[0].Color, 0x00FF00u);
}

TEST_F(PainterTest, HorizontalAlignments) {
  rect = {10, 20, 110, 80};  // "abcd" is 20 x 12
  struct Case {
    TsHorAlignment Hor;
    TsVertAlignment Vert;
    bool Rtl;
    int32_t X, Y;
  } cases[] = {
      {haLeft, vaTop, false, 10, 20},     {haCenter, vaCenter, false, 50, 44},
      {haRight, vaBottom, false, 90, 68}, {haDefault, vaDefault, false, 10, 68},
      {haLeft, vaTop, true, 10, 20},      {haRight, vaTop, true, 90, 20},
  };
  for (const Case& c : cases) {
    canvas.Outs.clear();
    PaintRichText(canvas, &book, rect, "abcd", {}, 0, false, c.Hor, c.Vert, trHorizontal, NoTextColorOverride,
                  c.Rtl, 1.0);
    ASSERT_EQ(canvas.Outs.size(), 1u);
    EXPECT_EQ(canvas.Outs[0].X, c.X) << int(c.Hor) << " " << c.Rtl;
    EXPECT_EQ(canvas.Outs[0].Y, c.Y) << int(c.Vert);
  }
}

TEST_F(PainterTest, RightToLeftPiecesEndAtTheCursor) {
  const int32_t bold = book.AddFont("Arial", 10, {fssBold}, 0);
  rect = {0, 0, 100, 20};
  // Hebrew: "\u05D0\u05D1 " is written first from the right edge without its space, "\u05D2\u05D3" left of
  // it.
  PaintRichText(canvas, &book, rect, "\u05D0\u05D1 \u05D2\u05D3", {{4, bold, -1}}, 0, false, haRight, vaTop,
                trHorizontal, NoTextColorOverride, true, 1.0);
  ASSERT_EQ(canvas.Outs.size(), 2u);
  EXPECT_EQ(canvas.Outs[0].Text, "\u05D0\u05D1");
  EXPECT_EQ(canvas.Outs[0].X, 90);
  EXPECT_EQ(canvas.Outs[1].Text, "\u05D2\u05D3");
  EXPECT_EQ(canvas.Outs[1].X, 75);
  // Without a right-to-left letter the line keeps its reading order in the same place,
  // so that runs of "H2O" or a minus sign do not come out backwards.
  const struct {
    TsHorAlignment Hor;
    int32_t FirstX;
  } cases[] = {{haRight, 75}, {haLeft, 0}, {haCenter, 37}};
  for (const auto& c : cases) {
    canvas.Outs.clear();
    PaintRichText(canvas, &book, rect, "ab cd", {{4, bold, -1}}, 0, false, c.Hor, vaTop, trHorizontal,
                  NoTextColorOverride, true, 1.0);
    ASSERT_EQ(canvas.Outs.size(), 2u);
    EXPECT_EQ(canvas.Outs[0].Text, "ab ");
    EXPECT_EQ(canvas.Outs[0].X, c.FirstX) << c.Hor;
    EXPECT_EQ(canvas.Outs[1].Text, "cd");
    EXPECT_EQ(canvas.Outs[1].X, c.FirstX + 15) << c.Hor;
  }
}

TEST_F(PainterTest, RotatedTextRunsAlongTheHeight) {
  rect = {0, 0, 40, 100};
  TsTextPainter cw = Painter("abcd", false, {}, rt90DegreeClockwiseRotation);
  EXPECT_EQ(cw.GetWidth(), 12);
  EXPECT_EQ(cw.GetHeight(), 20);
  cw.Draw();
  ASSERT_EQ(canvas.Outs.size(), 1u);
  EXPECT_EQ(canvas.Outs[0].Orientation, -900);
  EXPECT_EQ(canvas.Outs[0].X, 12);  // the text's top faces right, so it hangs left of x
  EXPECT_EQ(canvas.Outs[0].Y, 0);

  canvas.Outs.clear();
  TsTextPainter ccw = Painter("abcd", false, {}, rt90DegreeCounterClockwiseRotation, haLeft, vaBottom);
  ccw.Draw();
  ASSERT_EQ(canvas.Outs.size(), 1u);
  EXPECT_EQ(canvas.Outs[0].Orientation, 900);
  EXPECT_EQ(canvas.Outs[0].X, 0);
  EXPECT_EQ(canvas.Outs[0].Y, 100);  // written upwards from the bottom
}

TEST_F(PainterTest, StackedLettersStandAboveEachOther) {
  TsTextPainter p = Painter("abc", false, {}, rtStacked);
  EXPECT_EQ(p.GetHeight(), 36);  // three letter heights
  EXPECT_EQ(p.GetWidth(), 20);   // one line slot: twice the width of "M"
  p.Draw();
  ASSERT_EQ(canvas.Outs.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(canvas.Outs[i].Y, 12 * i);
    EXPECT_EQ(canvas.Outs[i].X, 10 - 5 / 2);
  }
}

}  // namespace
}  // namespace celvane
