#include <gtest/gtest.h>

#include <QFontMetrics>
#include <climits>

#include "tests/controls/GridFixture.h"

namespace celvane {
namespace {

using testing::DarkPixels;
using testing::TGridFixture;

QColor PixelAt(const QImage& AImage, int AX, int AY) {
  return QColor(AImage.pixel(AX, AY));
}

TEST(GridPaint, NumbersNarrowStepByStep) {
  TGridFixture f;
  f.Sheet()->WriteNumber(0, 0, 1234.5678);
  std::vector<std::string> shown;
  for (int32_t width = 120; width >= 4; --width) {
    f.grid.SetColWidths(1, width);
    const std::string text = f.grid.CellDisplayText(1, 1);
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  }
  ASSERT_GE(shown.size(), 7u);
  const std::vector<std::string> first(shown.begin(), shown.begin() + 5);
  EXPECT_EQ(first, (std::vector<std::string>{"1234.5678", "1234.568", "1234.57", "1234.6", "1235"}));
  // Here no exponent form is narrower than "1235": "#" runs follow, then nothing.
  for (size_t i = 5; i < shown.size(); ++i)
    EXPECT_EQ(shown[i].find_first_not_of('#'), std::string::npos) << shown[i];
  EXPECT_EQ(shown.back(), "");
  // A larger number goes through exponent forms before the "#" runs.
  f.Sheet()->WriteNumber(0, 0, 123456789.25);
  shown.clear();
  for (int32_t width = 120; width >= 4; --width) {
    f.grid.SetColWidths(1, width);
    const std::string text = f.grid.CellDisplayText(1, 1);
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  }
  const auto exponent =
      std::find_if(shown.begin(), shown.end(), [](const std::string& s) { return s.find('E') != s.npos; });
  const auto hashes = std::find_if(shown.begin(), shown.end(),
                                   [](const std::string& s) { return !s.empty() && s[0] == '#'; });
  ASSERT_NE(exponent, shown.end());
  EXPECT_LT(exponent, hashes);
  EXPECT_EQ(shown[1], "123456789.3");
  f.Sheet()->WriteTextAt(1, 0, "a text is never shortened");
  EXPECT_EQ(f.grid.CellDisplayText(1, 2), "a text is never shortened");
}

TEST(GridPaint, HeadersShowTheirLettersAndNumbers) {
  TGridFixture f;
  f.source.SelectCell(5, 5);
  const QImage image = f.Render();
  for (const QRect& header : {f.grid.CellRect(2, 0), f.grid.CellRect(0, 2)}) {
    EXPECT_GT(DarkPixels(image, header.adjusted(2, 2, -2, -2)), 5);
    EXPECT_EQ(PixelAt(image, header.left() + 3, header.top() + 3), f.grid.FixedColor());
  }
}

TEST(GridPaint, ConditionalFillsAreTintedWhenSelected) {
  TGridFixture f;
  f.Sheet()->WriteNumber(1, 1, 7);
  TsCellFormat rule;
  rule.SetBackgroundColor(0x000000);
  f.Sheet()->WriteConditionalCellFormatOperand({1, 1, 1, 1}, cfcEqual, 7,
                                               f.source.Workbook()->AddCellFormat(rule));
  f.source.SelectCell(5, 5);
  EXPECT_EQ(PixelAt(f.Render(), f.Inner(2, 2).left() + 1, f.Inner(2, 2).top() + 1), QColor(0, 0, 0));
  f.grid.MoveTo(1, 1);
  f.grid.MoveTo(3, 3, true);
  EXPECT_EQ(PixelAt(f.Render(), f.Inner(2, 2).center().x(), f.Inner(2, 2).center().y()), QColor(16, 16, 16));
}

TEST(GridPaint, SelectedCellsAreTinted) {
  TGridFixture f;
  f.grid.MoveTo(2, 2);
  f.grid.MoveTo(3, 3, true);
  const QImage image = f.Render();
  EXPECT_EQ(PixelAt(image, f.Inner(3, 3).center().x(), f.Inner(3, 3).center().y()), QColor(239, 239, 239));
  EXPECT_EQ(PixelAt(image, f.Inner(5, 5).center().x(), f.Inner(5, 5).center().y()), QColor(Qt::white));
  const PCell black = f.Sheet()->GetCell(1, 1);
  f.Sheet()->WriteBackgroundColor(black, 0x000000);
  const QImage dark = f.Render();
  EXPECT_EQ(PixelAt(dark, f.Inner(2, 2).center().x(), f.Inner(2, 2).center().y()), QColor(16, 16, 16));
}

TEST(GridPaint, AnXorSelectionFrameInvertsWhatLiesUnderIt) {
  TGridFixture f;
  f.Sheet()->WriteBackgroundColor(f.Sheet()->GetCell(1, 1), 0x000000);
  // Across the frame's left line, at the middle of the active cell.
  const auto frame = [&](int32_t ACol, int32_t ARow) {
    f.source.SelectCell(uint32_t(ARow - 1), uint32_t(ACol - 1));
    const QImage image = f.Render();
    const QRect cell = f.grid.CellRect(ACol, ARow);
    int darkest = 255, lightest = 0;
    for (int x = cell.left() - 2; x <= cell.left() + 1; ++x) {
      darkest = std::min(darkest, qGray(image.pixel(x, cell.center().y())));
      lightest = std::max(lightest, qGray(image.pixel(x, cell.center().y())));
    }
    return std::pair{darkest, lightest};
  };
  EXPECT_LT(frame(2, 2).second, 60);  // a black pen on a black cell
  f.grid.SetUseXORFeatures(true);
  EXPECT_GT(frame(2, 2).second, 200);  // inverted: light on the black cell
  EXPECT_LT(frame(4, 4).first, 60);    // and dark on a white one
}

TEST(GridPaint, FillPatternsAreDrawnPixelByPixel) {
  TGridFixture f;
  f.Sheet()->WriteBackground(f.Sheet()->GetCell(4, 4), fsGray50, 0x0000FF, 0xFFFFFF);
  f.source.SelectCell(0, 0);
  const QImage image = f.Render();
  const QRect inner = f.Inner(5, 5);
  int red = 0, white = 0;
  for (int y = inner.top(); y < inner.top() + 4; ++y)
    for (int x = inner.left(); x < inner.left() + 4; ++x) {
      const QColor c = PixelAt(image, x, y);
      red += c == QColor(255, 0, 0);
      white += c == QColor(255, 255, 255);
      EXPECT_NE(PixelAt(image, x, y), PixelAt(image, x + 1, y)) << x << "," << y;
    }
  EXPECT_EQ(red, 8);
  EXPECT_EQ(white, 8);
}

TEST(GridPaint, LongTextRunsIntoEmptyNeighbours) {
  TGridFixture f;
  TsWorksheet* sheet = f.Sheet();
  sheet->WriteTextAt(0, 0, "This is a rather long text that needs space");
  sheet->WriteNumber(0, 3, 7);
  f.source.SelectCell(5, 5);
  const QImage clipped = f.Render();
  EXPECT_EQ(DarkPixels(clipped, f.Inner(2, 1)), 0);
  f.grid.SetTextOverflow(true);
  const QImage image = f.Render();
  EXPECT_GT(DarkPixels(image, f.Inner(2, 1)), 10);
  EXPECT_GT(DarkPixels(image, f.Inner(3, 1)), 10);
  // Stops before D1, which holds the number at its right edge.
  const QRect d1 = f.Inner(4, 1);
  EXPECT_EQ(DarkPixels(image, QRect(d1.left(), d1.top(), d1.width() / 2, d1.height())), 0);

  // Right-aligned text spreads to the left.
  const PCell right = sheet->WriteTextAt(3, 4, "right aligned and long, spreading left");
  sheet->WriteHorAlignment(right, haRight);
  const QImage left = f.Render();
  EXPECT_GT(DarkPixels(left, f.Inner(4, 4)), 10);
  EXPECT_EQ(DarkPixels(left, f.Inner(6, 4)), 0);
}

// Centred across the selection: a short text stands in the middle of its
// cell and the empty cells to its right that are centred across too.
TEST(GridPaint, CentredAcrossTextStandsInTheMiddleOfItsRun) {
  TGridFixture f;
  TsWorksheet* sheet = f.Sheet();
  sheet->WriteHorAlignment(sheet->WriteTextAt(0, 0, "Title"), haCenterAcross);
  for (uint32_t c = 1; c <= 2; ++c) sheet->WriteHorAlignment(sheet->GetCell(0, c), haCenterAcross);
  f.source.SelectCell(5, 5);
  const QImage image = f.Render();
  EXPECT_EQ(DarkPixels(image, f.Inner(1, 1)), 0);
  EXPECT_GT(DarkPixels(image, f.Inner(2, 1)), 10);
  EXPECT_EQ(DarkPixels(image, f.Inner(3, 1)), 0);

  // A filled cell ends the run: the text is centred over A1:B1.
  sheet->WriteNumber(0, 2, 5);
  const QImage shorter = f.Render();
  const QRect a1 = f.Inner(1, 1);
  const QRect b1 = f.Inner(2, 1);
  EXPECT_GT(DarkPixels(shorter, QRect(a1.center().x(), a1.top(), a1.right() - a1.center().x(), a1.height())),
            0);
  EXPECT_GT(DarkPixels(shorter, QRect(b1.left(), b1.top(), b1.width() / 2, b1.height())), 0);

  // A selected first cell tints itself alone; the cells of the run keep their own look.
  sheet->WriteBackgroundColor(sheet->GetCell(0, 1), 0x00FFFF);
  f.grid.MoveTo(1, 2);
  f.grid.MoveTo(1, 1, true);
  const QImage selected = f.Render();
  EXPECT_EQ(PixelAt(selected, a1.left() + 1, a1.top() + 1), QColor(239, 239, 239));
  EXPECT_EQ(PixelAt(selected, b1.left() + 1, b1.top() + 1), QColor(255, 255, 0));
  EXPECT_GT(DarkPixels(selected, QRect(b1.left(), b1.top(), b1.width() / 2, b1.height())), 0);
}

// A text that cannot run into its neighbours, right-aligned, centred or merged, is cut at its
// cell's edges instead of being written over the texts beside it.
TEST(GridPaint, TextsThatCannotRunIntoNeighboursStopAtTheirEdges) {
  TGridFixture f;
  f.grid.SetTextOverflow(true);
  TsWorksheet* sheet = f.Sheet();
  sheet->WriteTextAt(0, 0, "x");
  sheet->WriteHorAlignment(sheet->WriteTextAt(0, 1, "a right-aligned text that is far too long"), haRight);
  sheet->WriteTextAt(2, 0, "y");
  sheet->WriteHorAlignment(sheet->WriteTextAt(2, 1, "a centred text in merged cells, far too long for them"),
                           haCenter);
  sheet->MergeCells(2, 1, 2, 2);
  sheet->WriteTextAt(2, 3, "z");
  f.source.SelectCell(5, 5);
  const QImage image = f.Render();
  const auto rightPart = [](const QRect& ACell) {
    return QRect(ACell.left() + ACell.width() / 3, ACell.top(), ACell.width() - ACell.width() / 3,
                 ACell.height());
  };
  EXPECT_EQ(DarkPixels(image, rightPart(f.Inner(1, 1))), 0);  // A1 beside the right-aligned B1
  EXPECT_EQ(DarkPixels(image, rightPart(f.Inner(1, 3))), 0);  // A3 beside the merged B3:C3
  EXPECT_EQ(DarkPixels(image, rightPart(f.Inner(4, 3))), 0);  // D3 on the merge's other side
  EXPECT_GT(DarkPixels(image, f.Inner(2, 3)), 10);
}

// 11 or 12 pt text in a row of 15 pt: the padding does not fit; the text shares the room that is
// left above and below instead of starting above the cell and being cut off at the row's top line.
TEST(GridPaint, TextTallerThanThePaddedRowKeepsOffTheTopLine) {
  TGridFixture f;
  f.source.Workbook()->SetDefaultFont("DejaVu Sans", 12);
  f.Sheet()->WriteTextAt(0, 0, "\xC3\x89\xC3\x89gy");  // "ÉÉgy": from the accent to the descender
  const QImage image = f.Render();
  const QRect cell = f.grid.CellRect(1, 1);
  ASSERT_LT(cell.height(), QFontMetrics(f.grid.CellFont(1, 1)).height() + 6);
  int top = INT_MAX, bottom = -1;
  for (int y = cell.top() - 2; y < cell.bottom(); ++y)
    for (int x = cell.left() + 2; x < cell.right() - 2; ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(bottom, 0);
  // The letters are whole: nothing of the accents is cut off at the top, nothing lies below the cell.
  const QRect glyphs = QFontMetrics(f.grid.CellFont(1, 1)).tightBoundingRect("\xC3\x89\xC3\x89gy");
  EXPECT_GE(bottom - top + 1, glyphs.height() - 1);
  EXPECT_GE(top, cell.top());
  EXPECT_LT(bottom, cell.bottom());
}

TEST(GridPaint, CommentMarkerSitsInTheTopRightCorner) {
  TGridFixture f;
  f.Sheet()->WriteCommentAt(2, 2, "a note");
  const QImage image = f.Render();
  const QRect cell = f.grid.CellRect(3, 3);
  EXPECT_EQ(PixelAt(image, cell.right() - 1, cell.top() + 1), QColor(255, 0, 0));
  EXPECT_NE(PixelAt(image, cell.left() + 2, cell.top() + 1), QColor(255, 0, 0));
}

TEST(GridPaint, NegativeNumbersTakeTheirSectionColour) {
  TGridFixture f;
  f.Sheet()->WriteNumberWithFormatString(0, 0, -12345.0, nfCustom, "0;[Red]-0");
  const QImage image = f.Render();
  int reddish = 0;
  const QRect inner = f.Inner(1, 1);
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x) {
      const QColor c = PixelAt(image, x, y);
      reddish += c.red() > 150 && c.green() < 100 && c.blue() < 100;
    }
  EXPECT_GT(reddish, 10);
}

TEST(GridPaint, BordersPageBreaksAndFrozenLines) {
  TGridFixture f;
  TsWorksheet* sheet = f.Sheet();
  TsCellFormat fmt;
  fmt.UsedFormattingFields = {uffBorder};
  fmt.SetBorders({cbSouth}, 0x0000FF, lsDouble);
  sheet->WriteCellFormat(sheet->GetCell(1, 1), f.source.Workbook()->AddCellFormat(fmt));
  sheet->AddPageBreakToRow(5);
  f.grid.SetFrozenRows(1);
  f.source.SelectCell(3, 3);
  const QImage image = f.Render();
  // Double border: red lines two pixels apart with the cell colour between them.
  const QRect cell = f.grid.CellRect(2, 2);
  const int x = cell.center().x();
  const int y = cell.bottom();
  EXPECT_EQ(PixelAt(image, x, y - 1), QColor(255, 0, 0));
  EXPECT_EQ(PixelAt(image, x, y), QColor(Qt::white));
  EXPECT_EQ(PixelAt(image, x, y + 1), QColor(255, 0, 0));
  // The page break before sheet row 6: dashed blue along the top of grid row 6.
  const int breakY = f.grid.RowTop(6) - 1;
  int blue = 0;
  for (int px = 100; px < 400; ++px) blue += PixelAt(image, px, breakY) == QColor(0, 0, 255);
  EXPECT_GT(blue, 50);
  EXPECT_LT(blue, 300);
  // The frozen line under the first sheet row.
  const int frozenY = f.grid.FixedHeight() - 1;
  EXPECT_EQ(PixelAt(image, 300, frozenY), QColor(Qt::black));
}

TEST(GridPaint, PicturesAppearAtTheirAnchor) {
  TGridFixture f;
  const int32_t index = testing::EmbedSolidPng(f.source.Workbook(), 30, 20, QColor(0, 200, 0));
  ASSERT_GE(index, 0);
  f.Sheet()->WriteImage(2, 1, index, 0, 0, 1, 1, 0);
  const QImage image = f.Render();
  const QRect anchor = f.grid.CellRect(2, 3);
  EXPECT_EQ(PixelAt(image, anchor.left() + 10, anchor.top() + 10), QColor(0, 200, 0));
  EXPECT_NE(PixelAt(image, anchor.left() + 60, anchor.top() + 10), QColor(0, 200, 0));
}

}  // namespace
}  // namespace celvane
