#include <gtest/gtest.h>

#include <QFontMetrics>

#include "controls/dozCanvas.h"

namespace celvane {
namespace {

// The canvas remembers the widths it measured: each font keeps its own, and
// past the number it keeps it measures afresh.
TEST(Canvas, RemembersWidthsForEachFontApart) {
  TsCanvas canvas;
  const TsFont font("DejaVu Sans", 10, {}, 0);
  const auto expected = [](int32_t ASize, TsFontStyles AStyle, const QString& AText) {
    QFont qfont;
    const TsFont model("DejaVu Sans", float(ASize), AStyle, 0);
    FontToGuiFont(&model, qfont);
    return QFontMetrics(qfont).horizontalAdvance(AText);
  };
  const std::string text = "Remembered widths";
  for (int pass = 0; pass < 2; ++pass) {
    canvas.SetFont(font, 10);
    EXPECT_EQ(canvas.TextWidth(text), expected(10, {}, "Remembered widths"));
    canvas.SetFontSize(24);
    EXPECT_EQ(canvas.TextWidth(text), expected(24, {}, "Remembered widths"));
    canvas.SetFont(TsFont("DejaVu Sans", 10, {fssBold}, 0), 10);
    EXPECT_EQ(canvas.TextWidth(text), expected(10, {fssBold}, "Remembered widths"));
  }
  canvas.SetFont(font, 10);
  for (int i = 0; i < 5000; ++i) canvas.TextWidth(std::to_string(i));
  EXPECT_EQ(canvas.TextWidth("12"), expected(10, {}, "12"));
  EXPECT_EQ(canvas.TextWidth(text), expected(10, {}, "Remembered widths"));
}

}  // namespace
}  // namespace celvane
