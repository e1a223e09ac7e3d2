// A chart's frame, titles and legend, and the pens, brushes, texts and
// symbols of the model that every part of the drawing uses.
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "controls/chartpainter_drawing.h"
#include "controls/dozCanvas.h"
#include "model/chart/dozChartUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "model/roDadovedirad.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// Draws a chart by handing one shrinking rectangle from step to step. PaintChart creates a
// TsChartDrawing, whose Paint reads the series' values, fills the frame, lets PaintTitles and
// PaintLegend cut off the space they use, and gives the rest to the pie, radar or cartesian
// drawing. The values in FValues and the report in FReport are shared by these steps. Color, Pen,
// Brush and Font turn the model's settings into Qt's, with lengths scaled by the pixels per
// millimetre, and fall back to something drawable when a setting is out of range.
constexpr double kPointsPerMillimetre = 72 / 25.4;
// The pixels of a pattern's bitmap are screen pixels of 96 per inch.
constexpr double kPatternPixelsPerMillimetre = 96 / 25.4;

// Qt measures dashes in pen widths, so lengths are converted to that unit. The result holds pairs
// of dash and gap, which gives the even number of entries Qt expects, and is empty when both dash
// counts are zero.
QVector<qreal> DashPattern(const TsRawLinePattern& APattern, double AWidth) {
  const auto length = [&](double AValue) {
    // A relative length is a percentage of the width, so 300 becomes 3 pens. An absolute length of
    // 2 with a width of 0.5 becomes 4 pens; the lower bound on the width avoids a division by
    // zero.
    const double pens = APattern.RelativeToLineWidth ? AValue / 100 : AValue / std::max(AWidth, 0.01);
    return std::clamp(pens, 0.5, 100.0);
  };
  QVector<qreal> dashes;
  // At most ten dashes of each kind are taken, so a huge count in the model can't blow up the
  // pattern.
  for (int32_t i = 0; i < std::min(APattern.Dash1Count, 10); ++i)
    dashes << length(APattern.Dash1Length) << length(APattern.Distance);
  for (int32_t i = 0; i < std::min(APattern.Dash2Count, 10); ++i)
    dashes << length(APattern.Dash2Length) << length(APattern.Distance);
  return dashes;
}

}  // namespace

// Goes by the class of the series, so classes derived from the scatter series count as well.
bool ChartSeriesIsXY(const TsChartSeries& ASeries) {
  return dynamic_cast<const TsCustomScatterSeries*>(&ASeries) != nullptr;
}

TsChartPaintReport PaintChart(QPainter& APainter, const TsChart& AChart, const QRectF& ARect,
                              double APixelsPerMillimetre) {
  // Written as a negated comparison so that a NaN scale is refused too. The caller then gets an
  // empty report and nothing is drawn.
  if (ARect.width() < 4 || ARect.height() < 4 || !(APixelsPerMillimetre > 0)) return {};
  return TsChartDrawing(APainter, AChart, APixelsPerMillimetre).Paint(ARect);
}

TsChartDrawing::TsChartDrawing(QPainter& APainter, const TsChart& AChart, double APixelsPerMillimetre)
    : FPainter(APainter), FChart(AChart), FPx(APixelsPerMillimetre) {}

// FValues is appended to and FCategories only grows, so a second call on the same object would
// count the series twice. The painter's state is saved first and restored at the end.
TsChartPaintReport TsChartDrawing::Paint(const QRectF& ARect) {
  FBounds = ARect;
  FPainter.save();
  // Intersecting keeps a clip the caller has set; replacing it could paint outside the caller's
  // area.
  FPainter.setClipRect(ARect, Qt::IntersectClip);
  FPainter.setRenderHint(QPainter::Antialiasing);
  FPainter.setRenderHint(QPainter::TextAntialiasing);
  for (int32_t i = 0; i < FChart.Series.Count(); ++i) {
    // The values are stored in series order, which lets later code find them by a series' index.
    FValues.push_back(ReadChartSeriesValues(*FChart.Series.GetItem(i)));
    // The largest number of values or labels in any series wins: series of 3 and 5 values with 6
    // labels give 6 categories.
    FCategories = std::max({FCategories, FValues.back().Count(), int32_t(FValues.back().Labels.size())});
  }
  // One counter per series, so this has to follow the loop that fills FValues.
  FReport.PlottedPoints.assign(FValues.size(), 0);
  ReadErrorCells();
  FillRect(FChart, ARect);
  QRectF rest = ARect.adjusted(Px(2), Px(2), -Px(2), -Px(2));
  // The order matters: the title and the legend each shrink the rectangle, and the legend is
  // placed in what the titles leave.
  PaintTitles(rest);
  PaintLegend(rest);
  // An empty chart type stops at the frame, titles and legend, and any type without a case of its
  // own is drawn on axes.
  switch (FChart.GetChartType()) {
    case ctEmpty:
      break;
    case ctPie:
    case ctRing:
      PaintPie(rest);
      break;
    case ctRadar:
    case ctFilledRadar:
      PaintRadar(rest);
      break;
    default:
      PaintCartesian(rest);
      break;
  }
  FPainter.restore();
  return FReport;
}

// ---------------------------------------------------------------- model to Qt

QColor TsChartDrawing::Color(const TsChartColor& AColor) const {
  QColor color = ToQColor(AColor.Color);
  // A transparency that isn't a finite number counts as opaque. Otherwise 0.25 gives an alpha of
  // 0.75.
  const double transparency = std::isfinite(AColor.Transparency) ? AColor.Transparency : 0;
  color.setAlphaF(static_cast<float>(1 - std::clamp(transparency, 0.0, 1.0)));
  return color;
}

QPen TsChartDrawing::Pen(const TsChartLine& ALine) const {
  if (ALine.IsNoLine()) return QPen(Qt::NoPen);
  // However small the scale, a visible line stays at least one pixel wide.
  QPen pen(Color(ALine.Color), std::max(Px(ALine.Width), 1.0));
  // Flat caps keep dashes at their given length; other caps would extend each dash into the gaps.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::RoundJoin);
  // A style number outside the table of patterns leaves the line solid instead of reading past its
  // end.
  if (ALine.Style != clsSolid && ALine.Style >= 0 && ALine.Style < RawLinePatternCount()) {
    const QVector<qreal> dashes = DashPattern(*GetRawLinePattern(ALine.Style), ALine.Width);
    if (!dashes.isEmpty()) pen.setDashPattern(dashes);
  }
  return pen;
}

// ABounds matters for gradients, which are laid out over the shape being filled. Where a gradient
// can't be found or has no steps, the fill's plain colour is used.
QBrush TsChartDrawing::Brush(const TsChartFill& AFill, const QRectF& ABounds) const {
  switch (AFill.Style) {
    case cfsNoFill:
      return Qt::NoBrush;
    case cfsPattern:
      return PatternBrush(AFill);
    case cfsImage:
      return ImageBrush(AFill);
    case cfsGradient:
      break;
    default:
      return QBrush(Color(AFill.Color));
  }
  if (AFill.Gradient < 0 || AFill.Gradient >= FChart.Gradients.Count()) return QBrush(Color(AFill.Color));
  const TsChartGradient& gradient = *FChart.Gradients.GetItem(AFill.Gradient);
  QGradientStops stops;
  for (const TsChartGradientStep& step : gradient.Steps)
    stops << QGradientStop(std::clamp<double>(step.Value, 0, 1), Color(step.Color));
  if (stops.isEmpty()) return QBrush(Color(AFill.Color));
  if (gradient.Style == cgsLinear || gradient.Style == cgsAxial) {
    // The angle turns the gradient counter-clockwise from running top to bottom.
    const double radians = gradient.Angle * std::numbers::pi / 180;
    // Half the way from the gradient's start to its end. Angle 0 gives 0 and half the height, so
    // it runs from top to bottom; angle 90 gives half the width and 0, so it runs from left to
    // right.
    const QPointF half(std::sin(radians) * ABounds.width() / 2, std::cos(radians) * ABounds.height() / 2);
    const QPointF centre = ABounds.center();
    // An axial gradient starts in the middle and is reflected, so both halves show the same run of
    // colours outwards.
    QLinearGradient linear(gradient.Style == cgsAxial ? centre : centre - half, centre + half);
    if (gradient.Style == cgsAxial) linear.setSpread(QGradient::ReflectSpread);
    linear.setStops(stops);
    return QBrush(linear);
  }
  const QPointF centre(ABounds.left() + ABounds.width() * std::clamp<double>(gradient.CenterX, 0, 1),
                       ABounds.top() + ABounds.height() * std::clamp<double>(gradient.CenterY, 0, 1));
  // Half the diagonal, so a centred gradient just reaches the corners: a 60 by 80 shape gives 50.
  // The minimum of 1 keeps an empty shape from giving a zero radius.
  const double radius = std::max(std::hypot(ABounds.width(), ABounds.height()) / 2, 1.0);
  // A radial gradient starts at its rim and ends in its centre.
  QGradientStops inward;
  // Qt counts from the centre outwards, so positions are flipped, and prepending keeps them
  // ascending: 0, 0.3 and 1 become 0, 0.7 and 1 with the colours in reverse order.
  for (const QGradientStop& stop : stops) inward.prepend(QGradientStop(1 - stop.first, stop.second));
  QRadialGradient radial(centre, radius);
  radial.setStops(inward);
  return QBrush(radial);
}

QBrush TsChartDrawing::PatternBrush(const TsChartFill& AFill) const {
  if (AFill.Hatch < 0 || AFill.Hatch >= FChart.FillPatterns.Count()) return QBrush(Color(AFill.Color));
  const TsChartFillPattern& pattern = *FChart.FillPatterns.GetItem(AFill.Hatch);
  // Here the pattern exists but its bitmap doesn't, so the pattern's own colour stands in, not
  // that of the fill.
  if (pattern.PatternIndex < 0 || pattern.PatternIndex >= RawFillPatternCount())
    return QBrush(Color(pattern.Color));
  const TsPatternBitmap& bits = GetRawFillPattern(pattern.PatternIndex)->Pattern;
  QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  const QRgb on = Color(pattern.Color).rgba();
  const QRgb off = Color(pattern.BgColor).rgba();
  // Each byte is one row and its lowest bit the leftmost pixel: a row of 5 sets x 0 and x 2.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tile.setPixel(x, y, (bits[size_t(y)] >> x) & 1 ? on : off);
  QBrush brush(tile);
  // Keeps the pattern's physical size: at twice the 96 per inch scale each pattern pixel covers
  // two device pixels. Below a quarter it shrinks no further.
  const double scale = std::max(FPx / kPatternPixelsPerMillimetre, 0.25);
  brush.setTransform(QTransform::fromScale(scale, scale));
  return brush;
}

QBrush TsChartDrawing::ImageBrush(const TsChartFill& AFill) const {
  const TsWorkbook* book = FChart.Workbook;
  // Two lookups follow each other, from the fill to the chart's image and from there to the
  // workbook's embedded object. Each index is checked, and a miss gives the fill's colour.
  if (!book || AFill.Image < 0 || AFill.Image >= FChart.Images.Count()) return QBrush(Color(AFill.Color));
  const TsChartImage& entry = *FChart.Images.GetItem(AFill.Image);
  if (entry.ImageIndex < 0 || entry.ImageIndex >= book->GetEmbeddedObjCount())
    return QBrush(Color(AFill.Color));
  const TMemoryStream* stream = book->GetEmbeddedObj(entry.ImageIndex)->Stream();
  QImage picture;
  if (stream)
    picture.loadFromData(stream->Memory(), static_cast<int>(const_cast<TMemoryStream*>(stream)->GetSize()));
  // Catches both an object without a stream and data Qt can't decode, as the picture is null in
  // either case.
  if (picture.isNull()) return QBrush(Color(AFill.Color));
  // Without a size in the model the picture keeps its own pixels. The limit of 4096 bounds the
  // memory at large scales.
  if (entry.Width > 0 && entry.Height > 0)
    picture =
        picture.scaled(std::clamp(int(Px(entry.Width)), 1, 4096), std::clamp(int(Px(entry.Height)), 1, 4096),
                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return QBrush(picture);
}

QFont TsChartDrawing::Font(const TsFont& AFont) const {
  QFont font;
  FontToGuiFont(&AFont, font);
  if (AFont.FontName.empty()) font.setFamily(QFont().family());
  // Sizes of zero, below zero or from 400 points up are replaced by 10 points.
  const double points = AFont.Size > 0 && AFont.Size < 400 ? AFont.Size : 10;
  // The size is set in pixels so that text scales with the chart, not with the screen's
  // resolution. 10 points are about 3.53 mm, which at 3.78 pixels per millimetre gives 13 pixels;
  // Qt refuses sizes below 1.
  font.setPixelSize(std::max(1, int(std::lround(points / kPointsPerMillimetre * FPx))));
  return font;
}

// Measures one unturned line. The height is that of the font, so it is the same whatever the text.
QSizeF TsChartDrawing::TextSize(const std::string& AText, const TsFont& AFont) const {
  const QFontMetricsF metrics(Font(AFont));
  return {metrics.horizontalAdvance(QString::fromStdString(AText)), metrics.height()};
}

// AAlign names the side of the text that lies on APoint; along an axis without a flag the text is
// centred on it. AlignLeft alone therefore starts at the point and is centred vertically.
void TsChartDrawing::DrawText(const std::string& AText, const TsFont& AFont, const QPointF& APoint,
                              Qt::Alignment AAlign, double ADegrees) {
  if (AText.empty()) return;
  const QSizeF size = TextSize(AText, AFont);
  double x = -size.width() / 2, y = -size.height() / 2;
  if (AAlign & Qt::AlignLeft) x = 0;
  if (AAlign & Qt::AlignRight) x = -size.width();
  if (AAlign & Qt::AlignTop) y = 0;
  if (AAlign & Qt::AlignBottom) y = -size.height();
  FPainter.save();
  // Moving the origin to the anchor first makes the rotation below turn the text about that point.
  FPainter.translate(APoint);
  // The model turns texts counter-clockwise.
  if (ADegrees != 0) FPainter.rotate(-ADegrees);
  FPainter.setFont(Font(AFont));
  FPainter.setPen(ToQColor(AFont.Color));
  FPainter.drawText(QRectF(x, y, size.width() + 1, size.height()), Qt::AlignCenter | Qt::TextSingleLine,
                    QString::fromStdString(AText));
  FPainter.restore();
}

void TsChartDrawing::FillRect(const TsChartFillElement& AElement, const QRectF& ARect) {
  // A missing border or background is switched off explicitly, because the painter still holds the
  // pen and brush of whatever was drawn before.
  FPainter.setPen(AElement.Border ? Pen(*AElement.Border) : QPen(Qt::NoPen));
  FPainter.setBrush(AElement.Background ? Brush(*AElement.Background, ARect) : QBrush(Qt::NoBrush));
  FPainter.drawRect(ARect);
}

// ---------------------------------------------------------------- titles and legend

void TsChartDrawing::PaintTitles(QRectF& ARest) {
  // The subtitle lands below the title because each one drawn lowers the top of the rectangle. A
  // hidden or empty one takes no space.
  for (const TsChartText* title : {&FChart.Title, &FChart.SubTitle}) {
    if (!title->GetVisible() || title->Caption.empty()) continue;
    const QSizeF size = TextSize(title->Caption, title->Font);
    const QRectF box(ARest.center().x() - size.width() / 2 - Px(1), ARest.top(), size.width() + Px(2),
                     size.height());
    FillRect(*title, box);
    DrawText(title->Caption, title->Font, box.center(), Qt::AlignCenter, title->RotationAngle);
    ARest.setTop(ARest.top() + size.height() + Px(1.5));
  }
}

// Pies and rings name their slices, the others their series.
void TsChartDrawing::PaintLegend(QRectF& ARest) {
  const TsChartLegend& legend = FChart.Legend;
  if (!legend.GetVisible() || FValues.empty()) return;
  const TsChartType kind = FChart.GetChartType();
  const bool slices = kind == ctPie || kind == ctRing;
  // A reference into the report, so the names collected and cut here are also what the caller gets
  // back.
  std::vector<std::string>& entries = FReport.LegendEntries;
  if (slices) {
    const TsChartSeriesValues& first = FValues.front();
    // The longer of values and labels decides, and a slice without a label is named by its number
    // counted from 1, so the second one shows 2.
    for (int32_t i = 0; i < std::max(first.Count(), int32_t(first.Labels.size())); ++i)
      entries.push_back(size_t(i) < first.Labels.size() && !first.Labels[size_t(i)].empty()
                            ? first.Labels[size_t(i)]
                            : std::to_string(i + 1));
  } else {
    for (const TsChartSeriesValues& values : FValues) entries.push_back(values.Title);
  }
  // The minimum makes this a cut and never an extension; no more than 200 entries are measured and
  // drawn.
  entries.resize(std::min<size_t>(entries.size(), 200));
  // The height of a text line is the unit of the whole layout: keys, row heights and gaps are
  // multiples of it.
  const double key = TextSize("M", legend.Font).height();
  const double pad = Px(1.5);
  std::vector<double> widths;
  double widest = 0, total = 0;
  for (const std::string& entry : entries) {
    // Room for the key with its gap, the text and the padding. With a key of 10, a text of 40 and
    // padding of 5 that makes 59.
    widths.push_back(key * 1.4 + TextSize(entry, legend.Font).width() + pad);
    widest = std::max(widest, widths.back());
    total += widths.back();
  }
  const bool vertical = legend.Position == legRight || legend.Position == legLeft;
  const QSizeF size = vertical ? QSizeF(widest + pad, key * 1.3 * double(entries.size()) + pad)
                               : QSizeF(std::min(total + pad, ARest.width()), key * 1.3 + pad);
  QPointF corner;
  // Each case places the legend by the rectangle as it is and then shrinks it on that side,
  // leaving a gap of Px(2) to the plot. Any position other than right, left and top goes to the
  // bottom.
  switch (legend.Position) {
    case legRight:
      corner = {ARest.right() - size.width(), ARest.center().y() - size.height() / 2};
      ARest.setRight(corner.x() - Px(2));
      break;
    case legLeft:
      corner = {ARest.left(), ARest.center().y() - size.height() / 2};
      ARest.setLeft(ARest.left() + size.width() + Px(2));
      break;
    case legTop:
      corner = {ARest.center().x() - size.width() / 2, ARest.top()};
      ARest.setTop(ARest.top() + size.height() + Px(2));
      break;
    default:
      corner = {ARest.center().x() - size.width() / 2, ARest.bottom() - size.height()};
      ARest.setBottom(corner.y() - Px(2));
      break;
  }
  FReport.Legend = QRectF(corner, size);
  FillRect(legend, FReport.Legend);
  QPointF at = corner + QPointF(pad, pad / 2);
  // The position in the list doubles as the series or slice number for DrawLegendKey, so entries
  // must stay in the order they were collected.
  for (size_t i = 0; i < entries.size(); ++i) {
    DrawLegendKey(int32_t(i), QRectF(at.x(), at.y() + key * 0.2, key * 0.9, key * 0.9));
    // The text is centred at 0.65 of the key size, half the row height of 1.3, level with the
    // middle of the key.
    DrawText(entries[i], legend.Font, QPointF(at.x() + key * 1.3, at.y() + key * 0.65), Qt::AlignLeft);
    if (vertical)
      at.ry() += key * 1.3;
    else
      at.rx() += widths[i];
  }
}

void TsChartDrawing::DrawLegendKey(int32_t AEntry, const QRectF& AKey) {
  const TsChartType kind = FChart.GetChartType();
  // In a pie or ring the entries are slices of the first series, so AEntry is the point there.
  // Elsewhere AEntry is the series, and point -1 asks for its general look.
  const TsChartSeries& series = *FChart.Series.GetItem(kind == ctPie || kind == ctRing ? 0 : AEntry);
  const int32_t point = kind == ctPie || kind == ctRing ? AEntry : -1;
  const auto* line = dynamic_cast<const TsCustomLineSeries*>(&series);
  if (line && line->DrawnAsLine()) {
    FPainter.setPen(Pen(series.Line));
    // A series that shows neither lines nor symbols still gets a line here, so its key isn't
    // blank.
    if (line->ShowLines || !line->ShowSymbols)
      FPainter.drawLine(QPointF(AKey.left(), AKey.center().y()), QPointF(AKey.right(), AKey.center().y()));
    if (line->ShowSymbols) DrawSymbol(*line, AKey.center());
    return;
  }
  // A stock series is shown by an upright stroke in the pen of its range line.
  if (const auto* stock = dynamic_cast<const TsStockSeries*>(&series)) {
    FPainter.setPen(Pen(stock->RangeLine));
    FPainter.drawLine(QPointF(AKey.center().x(), AKey.top()), QPointF(AKey.center().x(), AKey.bottom()));
    return;
  }
  FPainter.setPen(PointPen(series, point));
  FPainter.setBrush(PointBrush(series, point, AKey));
  FPainter.drawRect(AKey);
}

// ---------------------------------------------------------------- points and labels

std::string TsChartDrawing::NumberText(double AValue, const std::string& AFormat) const {
  const TFormatSettings settings =
      FChart.Workbook ? FChart.Workbook->FormatSettings() : DefaultFormatSettings();
  // Without a particular format the number is written plainly, in the workbook's settings if there
  // is a workbook.
  if (AFormat.empty() || AFormat == "General") return FloatToStr(AValue, settings);
  const auto params = CreateNumFormatParams(AFormat, settings);
  // A format that yields no parameters falls back to the plain number.
  return params ? ConvertFloatToStr(AValue, params.get(), settings) : FloatToStr(AValue, settings);
}

const TsChartDataPointStyle* TsChartDrawing::PointStyle(const TsChartSeries& ASeries, int32_t APoint) const {
  // A negative point stands for the whole series and has no style of its own; callers must expect
  // the null pointer.
  if (APoint < 0 || ASeries.DataPointStyles.Count() == 0) return nullptr;
  return ASeries.DataPointStyles.GetItem(ASeries.DataPointStyles.IndexOfDataPoint(APoint));
}

QBrush TsChartDrawing::PointBrush(const TsChartSeries& ASeries, int32_t APoint, const QRectF& ABounds) const {
  const TsChartDataPointStyle* style = PointStyle(ASeries, APoint);
  // A point's own background wins over everything below.
  if (style && style->Background) return Brush(*style->Background, ABounds);
  // The slices of a pie or ring whose series keeps its default fill take a colour each, as in
  // the peers' charts.
  const TsChartType kind = ASeries.GetChartType();
  // A pie whose series has been given another colour or kind of fill keeps it for every slice. So
  // does a call with point -1.
  if ((kind == ctPie || kind == ctRing) && APoint >= 0 && ASeries.Fill.Style == cfsSolid &&
      ASeries.Fill.Color == ASeries.GetDefaultColor())
    return QBrush(Color(DefaultSeriesChartColor(APoint)));
  return Brush(ASeries.Fill, ABounds);
}

QPen TsChartDrawing::PointPen(const TsChartSeries& ASeries, int32_t APoint) const {
  const TsChartDataPointStyle* style = PointStyle(ASeries, APoint);
  // Style and border can each be missing, and then the series' line is used.
  return Pen(style && style->Border ? *style->Border : ASeries.Line);
}

std::string TsChartDrawing::DataLabelText(const TsChartSeries& ASeries, int32_t APoint, double AValue,
                                          double AShare) const {
  const TsChartDataLabels labels = ASeries.DataLabels;
  // Relies on Paint having filled FValues in series order.
  const TsChartSeriesValues& values = FValues[size_t(ASeries.Index)];
  std::vector<std::string> parts;
  if (labels.Contains(cdlSeriesName)) parts.push_back(values.Title);
  // The unsigned conversion turns a negative point into a huge number, so this one comparison
  // rejects both ends.
  if (labels.Contains(cdlCategory) && size_t(APoint) < values.Labels.size())
    parts.push_back(values.Labels[size_t(APoint)]);
  if (labels.Contains(cdlValue)) parts.push_back(NumberText(AValue, ASeries.LabelFormat));
  // A share that isn't finite, such as NaN, is left out of the label instead of being printed.
  if (labels.Contains(cdlPercentage) && std::isfinite(AShare))
    parts.push_back(NumberText(AShare, ASeries.PercentLabelFormat));
  std::string text;
  // The separator goes in front of a part only once there is text, so none leads. With a comma and
  // a space, Sales, Q1 and 12 become "Sales, Q1, 12".
  for (const std::string& part : parts) text += (text.empty() ? "" : ASeries.LabelSeparator) + part;
  return text;
}

void TsChartDrawing::DrawDataLabel(const TsChartSeries& ASeries, const std::string& AText,
                                   const QPointF& APoint, Qt::Alignment AAlign) {
  if (AText.empty()) return;
  const QSizeF size = TextSize(AText, ASeries.LabelFont) + QSizeF(Px(1), 0);
  // Centred on the point at first; each alignment flag then moves the named edge onto it.
  // AlignBottom thus puts the label above the point and AlignRight to its left.
  QRectF box(APoint - QPointF(size.width() / 2, size.height() / 2), size);
  if (AAlign & Qt::AlignBottom) box.moveBottom(APoint.y());
  if (AAlign & Qt::AlignTop) box.moveTop(APoint.y());
  if (AAlign & Qt::AlignLeft) box.moveLeft(APoint.x());
  if (AAlign & Qt::AlignRight) box.moveRight(APoint.x());
  FPainter.setPen(Pen(ASeries.LabelBorder));
  FPainter.setBrush(Brush(ASeries.LabelBackground, box));
  FPainter.drawRect(box);
  DrawText(AText, ASeries.LabelFont, box.center());
}

void TsChartDrawing::DrawSymbol(const TsCustomLineSeries& ASeries, const QPointF& ACentre) {
  // w and h are half sizes, so the limits of 2 and 200 pixels on the full symbol become 1 and 100
  // here.
  const double w = std::clamp(Px(ASeries.SymbolWidth), 2.0, 200.0) / 2;
  const double h = std::clamp(Px(ASeries.SymbolHeight), 2.0, 200.0) / 2;
  // A symbol without a fill of its own takes the series' colour, as in the peers' charts.
  const TsChartFill fill =
      ASeries.SymbolFill.Style == cfsNoFill ? TsChartFill(ASeries.Line.Color) : ASeries.SymbolFill;
  FPainter.setBrush(Brush(fill, QRectF(ACentre.x() - w, ACentre.y() - h, 2 * w, 2 * h)));
  QPen pen = ASeries.SymbolBorder.IsNoLine() ? QPen(Qt::NoPen) : Pen(ASeries.SymbolBorder);
  // The border of a symbol is drawn solid even if its line style is dashed; no border stays no
  // border.
  pen.setStyle(pen.style() == Qt::NoPen ? Qt::NoPen : Qt::SolidLine);
  FPainter.setPen(pen);
  const double x = ACentre.x(), y = ACentre.y();
  QPolygonF shape;
  switch (ASeries.Symbol) {
    case cssCircle:
    case cssDot:
      FPainter.drawEllipse(ACentre, ASeries.Symbol == cssDot ? w / 2 : w,
                           ASeries.Symbol == cssDot ? h / 2 : h);
      return;
    case cssDiamond:
      shape << QPointF(x, y - h) << QPointF(x + w, y) << QPointF(x, y + h) << QPointF(x - w, y);
      break;
    case cssTriangle:
      shape << QPointF(x, y - h) << QPointF(x + w, y + h) << QPointF(x - w, y + h);
      break;
    case cssTriangleDown:
      shape << QPointF(x - w, y - h) << QPointF(x + w, y - h) << QPointF(x, y + h);
      break;
    case cssTriangleLeft:
      shape << QPointF(x - w, y) << QPointF(x + w, y - h) << QPointF(x + w, y + h);
      break;
    case cssTriangleRight:
      shape << QPointF(x + w, y) << QPointF(x - w, y - h) << QPointF(x - w, y + h);
      break;
    case cssStar:
      for (int i = 0; i < 10; ++i) {
        // Starts at the top and alternates between the full radius and 0.45 of it. Subtracting the
        // sine below turns the upward angle into Qt's downward y.
        const double r = i % 2 ? 0.45 : 1, a = std::numbers::pi / 2 + i * std::numbers::pi / 5;
        shape << QPointF(x + r * w * std::cos(a), y - r * h * std::sin(a));
      }
      break;
    case cssX:
    case cssPlus:
    case cssAsterisk:
    case cssDash: {
      // These shapes are bare strokes without an area to fill, so the fill's colour moves into the
      // pen. The stroke is a sixth of the symbol's width, but at least one pixel.
      FPainter.setPen(QPen(FPainter.brush().color(), std::max(w / 3, 1.0)));
      // Three of the four symbols share this stroke: the dash is nothing else, the plus adds the
      // upright and the asterisk adds the upright and both diagonals.
      if (ASeries.Symbol != cssX) FPainter.drawLine(QPointF(x - w, y), QPointF(x + w, y));
      if (ASeries.Symbol == cssPlus || ASeries.Symbol == cssAsterisk)
        FPainter.drawLine(QPointF(x, y - h), QPointF(x, y + h));
      if (ASeries.Symbol == cssX || ASeries.Symbol == cssAsterisk) {
        FPainter.drawLine(QPointF(x - w, y - h), QPointF(x + w, y + h));
        FPainter.drawLine(QPointF(x - w, y + h), QPointF(x + w, y - h));
      }
      return;
    }
    default:
      FPainter.drawRect(QRectF(x - w, y - h, 2 * w, 2 * h));
      return;
  }
  // Reached by the symbols that collected corners in shape; the others have drawn themselves and
  // returned.
  FPainter.drawPolygon(shape);
}

}  // namespace celvane
