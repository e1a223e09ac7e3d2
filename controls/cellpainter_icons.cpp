// The icons of the conditional formats' icon sets: small vector pictures of our own, drawn in a
// unit box scaled to the cell's icon box, the lowest icon first.
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "controls/dozCellPainter.h"

namespace celvane {

namespace {

// Draws the icons of conditional formats from simple shapes and keeps small ones as ready images.
// PaintCFIconKept either draws directly through PaintCFIcon or copies an image that PaintCFIcon
// filled earlier. PaintCFIcon checks the icon number, maps the unit box onto the target and lets
// DrawIcon choose the shape. The shape functions rely on this: their coordinates and pen widths
// are fractions of the box, y grows downwards, they don't check the icon number, and they may
// leave pen and brush changed because PaintCFIcon restores the painter.
const QColor kIconRed(220, 50, 40);
const QColor kIconYellow(240, 180, 20);
const QColor kIconGreen(40, 160, 70);
const QColor kIconGray(128, 128, 128);
const QColor kIconBlack(40, 40, 40);
const QColor kIconPink(240, 140, 140);
const QColor kIconBlue(50, 100, 200);
const QColor kIconLight(215, 215, 215);

// In the unit box; ADegrees turns an upward arrow clockwise.
void Arrow(QPainter& APainter, double ADegrees, const QColor& AColor) {
  const QPolygonF up(
      {{0.5, 0.06}, {0.92, 0.5}, {0.66, 0.5}, {0.66, 0.94}, {0.34, 0.94}, {0.34, 0.5}, {0.08, 0.5}});
  QTransform turn;
  // QTransform applies the last call first: the centre moves to the origin, the arrow turns, and
  // the centre moves back. At 90 degrees the tip at 0.5,0.06 lands on 0.94,0.5 and points right.
  turn.translate(0.5, 0.5).rotate(ADegrees).translate(-0.5, -0.5);
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(AColor);
  // The points are turned instead of the painter, so the painter's own transform needs no
  // restoring.
  APainter.drawPolygon(turn.map(up));
}

// Half of the 0.06 outline lies outside the ellipse, so the default inset of 0.1 leaves 0.07 free
// at each side.
void Disc(QPainter& APainter, const QColor& AColor, double AInset = 0.1) {
  APainter.setPen(QPen(AColor.darker(140), 0.06));
  APainter.setBrush(AColor);
  APainter.drawEllipse(QRectF(AInset, AInset, 1 - 2 * AInset, 1 - 2 * AInset));
}

void HousedLight(QPainter& APainter, const QColor& AColor) {
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(kIconBlack);
  APainter.drawRoundedRect(QRectF(0.05, 0.05, 0.9, 0.9), 0.2, 0.2);
  // The larger inset keeps a dark rim of the housing visible around the light.
  Disc(APainter, AColor, 0.2);
}

void Flag(QPainter& APainter, const QColor& AColor) {
  APainter.setPen(QPen(kIconBlack, 0.08));
  // The pole is 0.08 wide around x 0.2 and so ends at 0.24, exactly where the cloth begins.
  APainter.drawLine(QPointF(0.2, 0.08), QPointF(0.2, 0.94));
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(AColor);
  APainter.drawPolygon(QPolygonF({{0.24, 0.1}, {0.9, 0.3}, {0.24, 0.52}}));
}

// A cross, an exclamation mark or a tick in the pen given.
void Mark(QPainter& APainter, int32_t AKind, const QPen& APen) {
  APainter.setPen(APen);
  APainter.setBrush(Qt::NoBrush);
  // The kinds follow the icon numbers of the symbol sets, lowest first, so Symbol passes its icon
  // straight in.
  switch (AKind) {
    case 0:
      APainter.drawLine(QPointF(0.3, 0.3), QPointF(0.7, 0.7));
      APainter.drawLine(QPointF(0.7, 0.3), QPointF(0.3, 0.7));
      break;
    case 1:
      APainter.drawLine(QPointF(0.5, 0.22), QPointF(0.5, 0.58));
      // A point takes its shape from the pen's cap; with the round caps Symbol uses it becomes a
      // dot as wide as the stroke.
      APainter.drawPoint(QPointF(0.5, 0.78));
      break;
    default:
      APainter.drawPolyline(QPolygonF({{0.27, 0.52}, {0.44, 0.7}, {0.74, 0.3}}));
      break;
  }
}

void Symbol(QPainter& APainter, int32_t AIcon, bool ACircled) {
  const QColor color = AIcon == 0 ? kIconRed : AIcon == 1 ? kIconYellow : kIconGreen;
  // On a disc the mark is white and thin; without one the mark itself carries the colour and gets
  // a thicker stroke to stay readable.
  if (ACircled) {
    Disc(APainter, color, 0.06);
    Mark(APainter, AIcon, QPen(Qt::white, 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  } else {
    Mark(APainter, AIcon, QPen(color, 0.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
}

void Sign(QPainter& APainter, int32_t AIcon) {
  APainter.setPen(Qt::NoPen);
  if (AIcon == 0) {
    APainter.setBrush(kIconRed);
    APainter.drawPolygon(QPolygonF({{0.5, 0.06}, {0.94, 0.5}, {0.5, 0.94}, {0.06, 0.5}}));
  } else if (AIcon == 1) {
    APainter.setBrush(kIconYellow);
    APainter.drawPolygon(QPolygonF({{0.5, 0.1}, {0.94, 0.88}, {0.06, 0.88}}));
  } else {
    // Disc sets its own outline, so the missing pen chosen above affects just the diamond and the
    // triangle.
    Disc(APainter, kIconGreen);
  }
}

// AMood: 0 a frown, 1 a straight mouth, 2 a smile.
void Face(QPainter& APainter, int32_t AMood, const QColor& AColor) {
  Disc(APainter, AColor, 0.06);
  APainter.setPen(QPen(kIconBlack, 0.08, Qt::SolidLine, Qt::RoundCap));
  APainter.setBrush(kIconBlack);
  APainter.drawEllipse(QPointF(0.35, 0.38), 0.05, 0.07);
  APainter.drawEllipse(QPointF(0.65, 0.38), 0.05, 0.07);
  // Without this the black brush of the eyes would fill the area between the mouth's curve and its
  // chord.
  APainter.setBrush(Qt::NoBrush);
  QPainterPath mouth(QPointF(0.3, 0.66));
  // As y grows downwards, a positive bend pulls the middle down into a smile. The curve reaches
  // half way to its control point: 0.66 + 0.14 gives a lowest point of 0.73.
  const double bend = AMood == 0 ? -0.14 : AMood == 1 ? 0 : 0.14;
  mouth.quadTo(QPointF(0.5, 0.66 + bend), QPointF(0.7, 0.66));
  APainter.drawPath(mouth);
}

// AFilled: 0 empty, 1 its left half, 2 whole.
void Star(QPainter& APainter, int32_t AFilled) {
  QPolygonF star;
  for (int i = 0; i < 10; ++i) {
    // Ten corners, 36 degrees apart, alternate between the outer and the inner radius. Subtracting
    // a quarter turn puts the first one at the top, at 0.5,0.08.
    const double angle = M_PI / 5 * i - M_PI / 2;
    const double radius = i % 2 == 0 ? 0.46 : 0.19;
    // The centre sits below the middle because a five-pointed star reaches less far down than up;
    // this one spans about 0.08 to 0.91.
    star << QPointF(0.5 + radius * std::cos(angle), 0.54 + radius * std::sin(angle));
  }
  const QColor gold(245, 175, 20);
  APainter.setPen(Qt::NoPen);
  // A half star starts out wholly light, and its left half is painted over in gold below.
  APainter.setBrush(AFilled == 2 ? gold : kIconLight);
  APainter.drawPolygon(star);
  if (AFilled == 1) {
    // The saved state ends the clip again, so that the outline drawn last goes round the whole
    // star.
    APainter.save();
    APainter.setClipRect(QRectF(0, 0, 0.5, 1));
    APainter.setBrush(gold);
    APainter.drawPolygon(star);
    APainter.restore();
  }
  APainter.setPen(QPen(gold.darker(130), 0.05));
  APainter.setBrush(Qt::NoBrush);
  APainter.drawPolygon(star);
}

void Triangle(QPainter& APainter, int32_t AIcon) {
  APainter.setPen(Qt::NoPen);
  if (AIcon == 0) {
    APainter.setBrush(kIconRed);
    APainter.drawPolygon(QPolygonF({{0.1, 0.25}, {0.9, 0.25}, {0.5, 0.85}}));
  } else if (AIcon == 1) {
    APainter.setBrush(kIconYellow);
    APainter.drawRect(QRectF(0.15, 0.4, 0.7, 0.2));
  } else {
    APainter.setBrush(kIconGreen);
    APainter.drawPolygon(QPolygonF({{0.5, 0.15}, {0.9, 0.75}, {0.1, 0.75}}));
  }
}

// Four bars rising to the right, AFilled of them in colour.
void Rating(QPainter& APainter, int32_t AFilled) {
  APainter.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    // The heights are 0.25, 0.47, 0.69 and 0.91, measured up from a common base at 0.92, so the
    // tallest bar ends at 0.01.
    const double height = 0.25 + 0.22 * i;
    APainter.setBrush(i < AFilled ? kIconBlue : kIconLight);
    APainter.drawRect(QRectF(0.06 + 0.23 * i, 0.92 - height, 0.18, height));
  }
}

// A circle filled by AQuarters quarters, clockwise from the top.
void Quarters(QPainter& APainter, int32_t AQuarters) {
  const QRectF disc(0.08, 0.08, 0.84, 0.84);
  APainter.setPen(QPen(kIconBlack, 0.07));
  APainter.setBrush(Qt::white);
  APainter.drawEllipse(disc);
  APainter.setBrush(kIconBlack);
  // A full circle is drawn as an ellipse since a pie would also show its radius lines. Pie angles
  // are sixteenths of a degree, counter-clockwise from the right, so the start of 90 * 16 is the
  // top and the negative span runs clockwise.
  if (AQuarters >= 4)
    APainter.drawEllipse(disc);
  else if (AQuarters > 0)
    APainter.drawPie(disc, 90 * 16, -AQuarters * 90 * 16);
}

// Four small boxes, AFilled of them in colour.
void Boxes(QPainter& APainter, int32_t AFilled) {
  APainter.setPen(QPen(kIconGray, 0.04));
  // The bottom row comes first, so the boxes fill from bottom left to top right. Each ends at 0.46
  // or 0.92, which leaves a gap of 0.08 in between.
  const std::array<QPointF, 4> corners{QPointF(0.08, 0.54), QPointF(0.54, 0.54), QPointF(0.08, 0.08),
                                       QPointF(0.54, 0.08)};
  for (int i = 0; i < 4; ++i) {
    APainter.setBrush(i < AFilled ? kIconBlue : kIconLight);
    APainter.drawRect(QRectF(corners[size_t(i)], QSizeF(0.38, 0.38)));
  }
}

// The turn of each arrow of a set, lowest first: down, half down, sideways, half up, up.
void ArrowIcon(QPainter& APainter, int32_t ACount, int32_t AIcon, bool AGray) {
  static const double kTurns3[] = {180, 90, 0};
  static const double kTurns4[] = {180, 135, 45, 0};
  static const double kTurns5[] = {180, 135, 90, 45, 0};
  // Any count other than 3 or 4 uses the table of five, and AIcon has to be below ACount to stay
  // inside its table.
  const double* turns = ACount == 3 ? kTurns3 : ACount == 4 ? kTurns4 : kTurns5;
  // Just the lowest and the highest arrow get red and green, so a coloured set of five has three
  // yellow ones between them.
  const QColor color = AGray                 ? kIconGray
                       : AIcon == 0          ? kIconRed
                       : AIcon == ACount - 1 ? kIconGreen
                                             : kIconYellow;
  Arrow(APainter, turns[AIcon], color);
}

// The colour tables are indexed with AIcon as it comes, which holds because PaintCFIcon has
// compared it with the set's icon count. A set without a case draws nothing.
void DrawIcon(QPainter& APainter, TsCFIconSet ASet, int32_t AIcon) {
  static const QColor kLights3[] = {kIconRed, kIconYellow, kIconGreen};
  static const QColor kLights4[] = {kIconBlack, kIconRed, kIconYellow, kIconGreen};
  static const QColor kRedToBlack[] = {kIconBlack, kIconGray, kIconPink, kIconRed};
  switch (ASet) {
    case is3Arrows:
    case is3ArrowsGray:
      return ArrowIcon(APainter, 3, AIcon, ASet == is3ArrowsGray);
    case is4Arrows:
    case is4ArrowsGray:
      return ArrowIcon(APainter, 4, AIcon, ASet == is4ArrowsGray);
    case is5Arrows:
    case is5ArrowsGray:
      return ArrowIcon(APainter, 5, AIcon, ASet == is5ArrowsGray);
    case is3Flags:
      return Flag(APainter, kLights3[AIcon]);
    case is3TrafficLights1:
      return Disc(APainter, kLights3[AIcon]);
    case is3TrafficLights2:
      return HousedLight(APainter, kLights3[AIcon]);
    case is3Signs:
      return Sign(APainter, AIcon);
    case is3Symbols:
    case is3Symbols2:
      return Symbol(APainter, AIcon, ASet == is3Symbols);
    case is3Smilies:
      return Face(APainter, AIcon, QColor(250, 220, 60));
    case is3ColorSmilies:
      return Face(APainter, AIcon, kLights3[AIcon]);
    case is3Stars:
      return Star(APainter, AIcon);
    case is3Triangles:
      return Triangle(APainter, AIcon);
    case is4RedToBlack:
      return Disc(APainter, kRedToBlack[AIcon]);
    case is4Rating:
      // The set of four starts with one bar filled, while the set of five below starts with none;
      // both end with four.
      return Rating(APainter, AIcon + 1);
    case is4TrafficLights:
      return Disc(APainter, kLights4[AIcon]);
    case is5Rating:
      return Rating(APainter, AIcon);
    case is5Quarters:
      return Quarters(APainter, AIcon);
    case is5Boxes:
      return Boxes(APainter, AIcon);
  }
}

}  // namespace

// An empty box or an icon number outside the set draws nothing and leaves the painter untouched.
void PaintCFIcon(QPainter& APainter, const QRectF& ABox, TsCFIconSet ASet, int32_t AIcon) {
  if (ABox.isEmpty() || AIcon < 0 || AIcon >= GetCFIconCount(ASet)) return;
  APainter.save();
  APainter.setRenderHint(QPainter::Antialiasing);
  // Moving comes before scaling so that the corner stays in the caller's units; the scale then
  // makes 1 the full width and height, and a box that isn't square stretches the picture.
  APainter.translate(ABox.topLeft());
  APainter.scale(ABox.width(), ABox.height());
  DrawIcon(APainter, ASet, AIcon);
  APainter.restore();
}

void PaintCFIconKept(QPainter& APainter, const QRect& ABox, TsCFIconSet ASet, int32_t AIcon) {
  // A scaled or turned painter (a printed page) gets the vector picture at its own resolution.
  if (APainter.transform().type() > QTransform::TxTranslate || ABox.width() > 256 || ABox.height() > 256) {
    PaintCFIcon(APainter, ABox, ASet, AIcon);
    return;
  }
  // Repeats the test of PaintCFIcon because a bad request would otherwise store a blank image
  // under its key.
  if (ABox.isEmpty() || AIcon < 0 || AIcon >= GetCFIconCount(ASet)) return;
  // Pictures by set, icon and size: a few dozen for a sheet's zoom levels; the cache starts
  // afresh past that.
  // Drawn at the device's own pixels on a high-density screen.
  const int32_t ratio =
      APainter.device() ? std::clamp(int32_t(std::ceil(APainter.device()->devicePixelRatioF())), 1, 4) : 1;
  // Each thread has a cache of its own, so no lock is needed.
  thread_local std::unordered_map<uint64_t, QImage> kept;
  // From the lowest bit the key holds the height and the width in 16 bits each, the icon and the
  // pixel ratio in 8 each, then the set. Whatever changes the picture must have its place here, or
  // a wrong image would be reused.
  const uint64_t key = uint64_t(ASet) << 48 | uint64_t(ratio) << 40 | uint64_t(uint32_t(AIcon)) << 32 |
                       uint64_t(ABox.width()) << 16 | uint64_t(ABox.height());
  auto it = kept.find(key);
  if (it == kept.end()) {
    // Clearing happens before the insertion, and the iterator is set afresh by emplace, so the one
    // used below is valid.
    if (kept.size() >= 512) kept.clear();
    QImage image(ABox.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    // With a ratio of 2 a 16 by 16 box has 32 by 32 pixels but is still painted, and later drawn,
    // in units of 16.
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, and the icons don't cover their whole box.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PaintCFIcon(painter, QRectF(QPointF(0, 0), ABox.size()), ASet, AIcon);
    // The painter has to let go of the image before it is moved into the cache.
    painter.end();
    it = kept.emplace(key, std::move(image)).first;
  }
  APainter.drawImage(ABox.topLeft(), it->second);
}

}  // namespace celvane
