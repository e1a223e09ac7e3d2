#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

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

// The rows under the baseline where the underline of a text of spaces (nothing but the line) lies,
// for each kind of line: how many runs of dark rows there are, and where the lowest ends.
TEST(Canvas, DrawsSingleDoubleAndAccountingUnderlines) {
  struct Result {
    int Runs = 0;
    int Last = -1;
  };
  const auto lines = [](TsUnderlineKind AKind) {
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TsCanvas canvas;
    canvas.SetPainter(&painter);
    TsFont font("DejaVu Sans", 20, {fssUnderline}, 0);
    font.Underline = AKind;
    canvas.SetFont(font, 20);
    canvas.TextOut(10, 5, "      ");
    painter.end();
    Result result;
    bool inRun = false;
    for (int y = 0; y < image.height(); ++y) {
      const bool dark = qGray(image.pixel(40, y)) < 128;
      if (dark && !inRun) ++result.Runs;
      if (dark) result.Last = y;
      inRun = dark;
    }
    return result;
  };
  const Result single = lines(ukSingle), twice = lines(ukDouble);
  const Result low = lines(ukSingleAccounting), lowTwice = lines(ukDoubleAccounting);
  EXPECT_EQ(single.Runs, 1);
  EXPECT_EQ(twice.Runs, 2);
  EXPECT_EQ(low.Runs, 1);
  EXPECT_EQ(lowTwice.Runs, 2);
  EXPECT_GT(low.Last, single.Last);
  EXPECT_GT(lowTwice.Last, twice.Last - 1);
}

}  // namespace
}  // namespace celvane
