#pragma once
// The canvas of the controls over QPainter: the current font, brush, pen and
// text style a cell is prepared with, text output for the rich-text painter,
// and the conversions between the model's fonts and colours and Qt's.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "controls/dozRichTextPainter.h"
#include "model/dozTypes.h"

namespace celvane {

// A TsColor without its flag bits as a Qt colour ($00BBGGRR keeps red in the low byte).
QColor ToQColor(TsColor AColor);
TsColor FromQColor(const QColor& AColor);

// Name, size (rounded to whole points), style and colour; the position is not a font property.
void FontToGuiFont(const TsFont* ASource, QFont& ADest, QColor* AColor = nullptr);
void GuiFontToFont(const QFont& ASource, const QColor& AColor, TsFont* ADest);

// How text in a plain (not rich) cell is placed; header cells use it.
struct TsTextStyle {
  Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
  bool WordBreak = false;
};

class TsCanvas : public TsTextCanvas {
 public:
  TsCanvas();
  ~TsCanvas() override;

  // The painter of the paint in progress; without one the canvas only measures.
  void SetPainter(QPainter* APainter);
  QPainter* Painter() const { return FPainter; }
  // Fonts measured for ADevice (a printer's resolution), their point sizes times AFontScale: a
  // painter scaled by 1 / AFontScale then draws them at their size in the painter's units.
  void SetFontDevice(const QPaintDevice* ADevice, double AFontScale);

  QFont& Font() { return FFont; }
  void SetQFont(const QFont& AFont);
  QColor FontColor() const { return FFontColor; }
  QBrush& Brush() { return FBrush; }
  QPen& Pen() { return FPen; }
  TsTextStyle& TextStyle() { return FTextStyle; }
  const QFontMetrics& Metrics();

  // TsTextCanvas. Fonts are made once per name, size and style for the canvas's
  // life, and remember the widths of the texts measured in them.
  void SetFont(const TsFont& AFont, int32_t ASize) override;
  void SetFontSize(int32_t ASize) override;
  void SetFontColor(TsColor AColor) override;
  void SetFontOrientation(int32_t ATenthsOfDegree) override { FOrientation = ATenthsOfDegree; }
  void SetRightToLeft(bool ARightToLeft) override { FRightToLeft = ARightToLeft; }
  int32_t TextWidth(std::string_view AText) override;
  int32_t TextHeight(std::string_view AText) override;
  int32_t TextAscent() override;
  void TextOut(int32_t AX, int32_t AY, std::string_view AText) override;

  void FillRect(const QRect& ARect);
  // The text in the rectangle in the current font, colour and text style.
  void TextRect(const QRect& ARect, const QString& AText);

 private:
  struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view AText) const noexcept { return std::hash<std::string_view>()(AText); }
  };
  struct TCachedFont {
    QFont Font;
    QFontMetrics Metrics;
    // A cell's text is measured to fit it, to break it into lines and to align
    // it, and again in every paint that shows it; shaping it is the costly part.
    std::unordered_map<std::string, int32_t, TTextHash, std::equal_to<>> Widths;
  };
  void UseFont(const std::string& AName, TsFontStyles AStyle, int32_t ASize);

  QPainter* FPainter = nullptr;
  const QPaintDevice* FFontDevice = nullptr;
  double FFontScale = 1.0;
  QFont FFont;
  QColor FFontColor = Qt::black;
  QBrush FBrush;
  QPen FPen;
  TsTextStyle FTextStyle;
  int32_t FOrientation = 0;
  bool FRightToLeft = false;
  std::unordered_map<std::string, std::unique_ptr<TCachedFont>> FFonts;
  TCachedFont* FCurrent = nullptr;
  std::string FName;
  TsFontStyles FStyle;
  std::optional<QFontMetrics> FMetrics;  // for a font set through SetQFont
};

}  // namespace celvane
