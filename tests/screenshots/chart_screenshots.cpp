// Every chart case drawn by the painter the grid uses, one PNG each at the
// screen's 96 pixels per inch, beside the same workbook saved as .xlsx and
// .ods for a peer to draw (soffice --convert-to png), to be looked at side by side:
//   xvfb-run -s "-screen 0 1600x1000x24" build/ci-clang/tests/chart_screenshots /tmp/charts
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "controls/dozChartPainter.h"
#include "formats/all/SpreadFormats.h"
#include "tests/support/ChartCases.h"

using namespace celvane;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  RegisterSpreadsheetFormats();
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/charts");
  QDir().mkpath(folder);
  constexpr double kPixelsPerMillimetre = 96 / 25.4;
  for (const testing::TChartCase& c : testing::ChartCases()) {
    TsWorkbook book;
    c.Fill(book);
    const TsChart& chart = *book.GetChartByIndex(0);
    const double width = book.ConvertUnits(chart.Width, book.Units(), suMillimeters) * kPixelsPerMillimetre;
    const double height = book.ConvertUnits(chart.Height, book.Units(), suMillimeters) * kPixelsPerMillimetre;
    QImage image(int(width), int(height), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      PaintChart(painter, chart, QRectF(0, 0, width, height), kPixelsPerMillimetre);
    }
    const std::string base = (folder + "/" + c.Name).toStdString();
    image.save(QString::fromStdString(base + ".png"));
    book.WriteToFileByExtension(base + ".xlsx", true);
    book.WriteToFileByExtension(base + ".ods", true);
    std::printf("%s\n", c.Name);
  }
  return 0;
}
