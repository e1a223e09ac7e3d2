/*
 * Translates colours and fonts between the model and Qt, and measures and draws text for a
 * painter. UseFont picks a font from a cache that also holds its metrics and the widths already
 * measured; SetQFont steps outside that cache, and FMetrics then serves instead. The setters
 * change only the canvas's own fields, and the text calls hand font and colour to the painter at
 * each draw. Measuring needs no painter.
 */
#include "controls/dozCanvas.h"
#include "model/dozUtils.h"

namespace celvane {

namespace {

// Widths one font remembers; past that it starts afresh, so that scrolling through many texts stays bounded.
constexpr size_t kRememberedWidths = 4096;

QFontMetrics MetricsOf(const QFont& AFont, const QPaintDevice* ADevice) {
  return ADevice ? QFontMetrics(AFont, ADevice) : QFontMetrics(AFont);
}

}  // namespace

// The lowest byte is red: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF.
QColor ToQColor(TsColor AColor) {
  return QColor(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF);
}

// Colours held as HSV or CMYK are brought to RGB first; alpha is dropped.
TsColor FromQColor(const QColor& AColor) {
  const QColor rgb = AColor.toRgb();
  return TsColor(rgb.red()) | TsColor(rgb.green()) << 8 | TsColor(rgb.blue()) << 16;
}

void FontToGuiFont(const TsFont* ASource, QFont& ADest, QColor* AColor) {
  if (!ASource) return;
  ADest.setFamily(QString::fromStdString(ASource->FontName));
  // Whole points, and at least 1, because Qt refuses a point size of 0 or less.
  ADest.setPointSize(std::max<int>(1, static_cast<int>(RoundToInt(ASource->Size))));
  ADest.setBold(ASource->Style.Contains(fssBold));
  ADest.setItalic(ASource->Style.Contains(fssItalic));
  ADest.setUnderline(ASource->Style.Contains(fssUnderline));
  ADest.setStrikeOut(ASource->Style.Contains(fssStrikeOut));
  if (AColor) *AColor = ToQColor(ASource->Color);
}

void GuiFontToFont(const QFont& ASource, const QColor& AColor, TsFont* ADest) {
  if (!ADest) return;
  ADest->FontName = ASource.family().toStdString();
  ADest->Size = static_cast<float>(ASource.pointSizeF());
  TsFontStyles style;
  if (ASource.bold()) style.Include(fssBold);
  if (ASource.italic()) style.Include(fssItalic);
  if (ASource.underline()) style.Include(fssUnderline);
  if (ASource.strikeOut()) style.Include(fssStrikeOut);
  ADest->Style = style;
  ADest->Color = FromQColor(AColor);
}

TsCanvas::TsCanvas() = default;
TsCanvas::~TsCanvas() = default;

void TsCanvas::SetPainter(QPainter* APainter) {
  FPainter = APainter;
}

void TsCanvas::SetFontDevice(const QPaintDevice* ADevice, double AFontScale) {
  FFontDevice = ADevice;
  FFontScale = AFontScale;
  // Cached metrics belong to the old device and scale. FCurrent points into the cache and has to
  // go with it; FFont keeps its size until a font is chosen again.
  FFonts.clear();
  FCurrent = nullptr;
  FMetrics.reset();
}

void TsCanvas::SetQFont(const QFont& AFont) {
  FFont = AFont;
  FCurrent = nullptr;
  FMetrics.reset();
}

const QFontMetrics& TsCanvas::Metrics() {
  if (FCurrent) return FCurrent->Metrics;
  if (!FMetrics) FMetrics.emplace(MetricsOf(FFont, FFontDevice));
  return *FMetrics;
}

void TsCanvas::UseFont(const std::string& AName, TsFontStyles AStyle, int32_t ASize) {
  FName = AName;
  FStyle = AStyle;
  std::string key = AName;
  // The separator keeps name and size apart; without it "Arial1" at 2 and "Arial" at 12 would
  // share the start of a key.
  key += '\x1f';
  key += std::to_string(ASize);
  key += '\x1f';
  key += std::to_string(AStyle.ToOrdinal());
  auto it = FFonts.find(key);
  if (it == FFonts.end()) {
    QFont font;
    TsFont model(AName, static_cast<float>(ASize), AStyle, 0);
    FontToGuiFont(&model, font);
    // The size is raised to 1 before scaling, and a scale may give fractions: 11 at 1.5 becomes
    // 16.5 points.
    if (FFontScale == 1.0)
      font.setPointSize(std::max(ASize, 1));
    else
      font.setPointSizeF(std::max(ASize, 1) * FFontScale);
    it = FFonts
             .emplace(key, std::make_unique<TCachedFont>(TCachedFont{font, MetricsOf(font, FFontDevice), {}}))
             .first;
  }
  FCurrent = it->second.get();
  FFont = FCurrent->Font;
  FMetrics.reset();
}

void TsCanvas::SetFont(const TsFont& AFont, int32_t ASize) {
  FFontColor = ToQColor(AFont.Color);
  UseFont(AFont.FontName, AFont.Style, ASize);
}

void TsCanvas::SetFontSize(int32_t ASize) {
  UseFont(FName, FStyle, ASize);
}

void TsCanvas::SetFontColor(TsColor AColor) {
  FFontColor = ToQColor(AColor);
}

int32_t TsCanvas::TextWidth(std::string_view AText) {
  const auto measure = [&] {
    return Metrics().horizontalAdvance(QString::fromUtf8(AText.data(), static_cast<qsizetype>(AText.size())));
  };
  // Only a font from the cache has somewhere to remember widths; one set by SetQFont is measured
  // each time.
  if (!FCurrent) return measure();
  auto& widths = FCurrent->Widths;
  if (const auto it = widths.find(AText); it != widths.end()) return it->second;
  const int32_t width = measure();
  if (widths.size() >= kRememberedWidths) widths.clear();
  widths.emplace(AText, width);
  return width;
}

int32_t TsCanvas::TextHeight(std::string_view) {
  return Metrics().height();
}

int32_t TsCanvas::TextAscent() {
  return Metrics().ascent();
}

void TsCanvas::TextOut(int32_t AX, int32_t AY, std::string_view AText) {
  if (!FPainter) return;
  const QString text = QString::fromUtf8(AText.data(), static_cast<qsizetype>(AText.size()));
  FPainter->setFont(FFont);
  FPainter->setPen(FFontColor);
  FPainter->setLayoutDirection(FRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  // AY is the top of the text while drawText wants the baseline, so the ascent is added.
  const int ascent = Metrics().ascent();
  if (FOrientation == 0) {
    FPainter->drawText(AX, AY + ascent, text);
    return;
  }
  FPainter->save();
  FPainter->translate(AX, AY);
  // FOrientation counts tenths of a degree anticlockwise and Qt turns clockwise, hence the sign:
  // 900 becomes -90 and the text runs upwards from (AX, AY).
  FPainter->rotate(-FOrientation / 10.0);
  FPainter->drawText(0, ascent, text);
  FPainter->restore();
}

void TsCanvas::FillRect(const QRect& ARect) {
  if (FPainter && FBrush.style() != Qt::NoBrush) FPainter->fillRect(ARect, FBrush);
}

void TsCanvas::TextRect(const QRect& ARect, const QString& AText) {
  if (!FPainter || AText.isEmpty()) return;
  FPainter->setFont(FFont);
  FPainter->setPen(FFontColor);
  int flags = static_cast<int>(FTextStyle.Alignment);
  if (FTextStyle.WordBreak) flags |= Qt::TextWordWrap;
  FPainter->drawText(ARect, flags, AText);
}

}  // namespace celvane
