// The pages of comments a sheet prints after its cells.
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>
#include <cmath>

#include "controls/ctrlstrings.h"
#include "controls/pagepainter_parts.h"
#include "model/dozAddress.h"
#include "model/roDadovedirad.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Comments are laid out on a device of this many dots per inch: fine enough
// that the lines a page holds come out as on the printer.
constexpr double kCommentLayoutDpi = 720;

bool InAreas(const TsSheetPages& APages, uint32_t ARow, uint32_t ACol) {
  for (const TsPrintArea& area : APages.Areas())
    if (ARow >= area.Range.Row1 && ARow <= area.Range.Row2 && ACol >= area.Range.Col1 &&
        ACol <= area.Range.Col2)
      return true;
  return false;
}

// AText broken at its line breaks and, within a line, between words so that no
// line is wider than AWidth (a word wider than that stands alone).
QStringList WrapText(const QString& AText, const QFontMetricsF& AMetrics, double AWidth) {
  QStringList lines;
  for (const QString& paragraph : AText.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
      const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (!line.isEmpty() && AMetrics.horizontalAdvance(longer) > AWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::vector<std::vector<TsCommentLine>> LayOutComments(const TsWorksheet& ASheet, const TsSheetPages& APages,
                                                       const QFont& AFont) {
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(int(std::lround(kCommentLayoutDpi / 0.0254)));
  device.setDotsPerMeterY(device.dotsPerMeterX());
  const QFontMetricsF metrics(AFont, &device);
  const double pxPerMm = kCommentLayoutDpi / 25.4;
  const double width = APages.PrintWidth() * pxPerMm;
  const size_t perPage =
      std::max<size_t>(1, size_t(APages.PrintHeight() * pxPerMm / std::max(1.0, metrics.lineSpacing())));
  std::vector<TsCommentLine> lines;
  for (const TsComment* comment : ASheet.Comments().GetEnumerator()) {
    if (!InAreas(APages, comment->Row, comment->Col)) continue;
    if (!lines.empty()) lines.push_back({});
    lines.push_back(
        {QString::fromStdString(Format(rsPrintedCommentCell, GetCellString(comment->Row, comment->Col))),
         true});
    const std::string text = comment->Author.empty() ? comment->Text : comment->Author + ": " + comment->Text;
    const QString body = QString::fromStdString(Format(rsPrintedCommentText, text)).remove(QLatin1Char('\r'));
    for (const QString& line : WrapText(body, metrics, width)) lines.push_back({line, false});
  }
  std::vector<std::vector<TsCommentLine>> pages;
  for (size_t i = 0; i < lines.size(); i += perPage)
    pages.emplace_back(lines.begin() + long(i), lines.begin() + long(std::min(lines.size(), i + perPage)));
  return pages;
}

}  // namespace celvane
