/*
 * Draws a tab bar that wraps its tabs into as many rows as the width needs, and reports the chosen
 * tab through OnChange. Layout is the one source of geometry: painting, mouse hits and the height
 * all use its rectangles, so they agree. It is computed anew on each call, with nothing stored
 * that could go stale. Mouse and keyboard both select through SetCurrentIndex.
 */
#include "app/multirowtabbar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <algorithm>

namespace celvane {

TMultiRowTabBar::TMultiRowTabBar(QWidget* AParent) : QWidget(AParent) {
  // The bar takes focus by the Tab key, not by a click.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TMultiRowTabBar::AddTab(const QString& ACaption) {
  FCaptions.push_back(ACaption);
  // The first tab becomes current without a call to OnChange.
  if (FCurrent < 0) FCurrent = 0;
  updateGeometry();
  update();
}

QString TMultiRowTabBar::TabText(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FCaptions[size_t(AIndex)] : QString();
}

void TMultiRowTabBar::SetCurrentIndex(int32_t AIndex) {
  // An index out of range or already current is ignored, so OnChange runs only on a real change.
  if (AIndex < 0 || AIndex >= Count() || AIndex == FCurrent) return;
  FCurrent = AIndex;
  update();
  if (OnChange) OnChange(AIndex);
}

// Expects a valid index. The style adds its own padding and frame, so widths follow the current
// style and font.
QSize TMultiRowTabBar::NaturalSize(int32_t AIndex) const {
  QStyleOptionTab option;
  option.initFrom(this);
  option.shape = QTabBar::RoundedNorth;
  option.text = FCaptions[size_t(AIndex)];
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, option.text);
  const int margin = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
  const int space = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
  return style()->sizeFromContents(QStyle::CT_TabBarTab, &option,
                                   QSize(text.width() + margin, text.height() + space), this);
}

std::vector<QRect> TMultiRowTabBar::Layout(int AWidth) const {
  std::vector<QRect> rects(FCaptions.size());
  int top = 0;
  for (int32_t first = 0; first < Count();) {
    // As many tabs as fit, at least one.
    int32_t last = first;
    int used = NaturalSize(first).width();
    int height = NaturalSize(first).height();
    while (last + 1 < Count() && used + NaturalSize(last + 1).width() <= AWidth) {
      ++last;
      used += NaturalSize(last).width();
      height = std::max(height, NaturalSize(last).height());
    }
    // The room left over is shared out, so that each row ends at the bar's edge.
    const int extra = std::max(0, AWidth - used);
    const int n = last - first + 1;
    int left = 0;
    for (int32_t i = first; i <= last; ++i) {
      const int k = i - first;
      // Differences of rounded-down shares lose no pixel: 50 over three tabs gives 16, 17 and 17.
      const int width = NaturalSize(i).width() + extra * (k + 1) / n - extra * k / n;
      rects[size_t(i)] = QRect(left, top, width, height);
      left += width;
    }
    top += height;
    first = last + 1;
  }
  return rects;
}

QRect TMultiRowTabBar::TabRect(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return {};
  return Layout(width())[size_t(AIndex)];
}

int TMultiRowTabBar::heightForWidth(int AWidth) const {
  const std::vector<QRect> rects = Layout(AWidth);
  // The last tab is enough, since all tabs of a row share its height. QRect's bottom is the last
  // pixel inside, hence the 1.
  return rects.empty() ? 0 : rects.back().bottom() + 1;
}

// Asks for the width of all tabs side by side, which makes a single row.
QSize TMultiRowTabBar::sizeHint() const {
  int width = 0;
  for (int32_t i = 0; i < Count(); ++i) width += NaturalSize(i).width();
  return {width, heightForWidth(width)};
}

// The widest tab sets the least width, and the height allows for the rows that width leads to.
QSize TMultiRowTabBar::minimumSizeHint() const {
  int width = 0;
  for (int32_t i = 0; i < Count(); ++i) width = std::max(width, NaturalSize(i).width());
  return {width, heightForWidth(width)};
}

void TMultiRowTabBar::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  const std::vector<QRect> rects = Layout(width());
  for (int32_t i = 0; i < Count(); ++i) {
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.text = FCaptions[size_t(i)];
    option.rect = rects[size_t(i)];
    const bool rowStart = option.rect.left() == 0;
    // QRect's right is also inclusive, so a tab filling the row ends at width() - 1. The style
    // needs the position to draw row ends.
    const bool rowEnd = option.rect.right() >= width() - 1;
    option.position = rowStart && rowEnd ? QStyleOptionTab::OnlyOneTab
                      : rowStart         ? QStyleOptionTab::Beginning
                      : rowEnd           ? QStyleOptionTab::End
                                         : QStyleOptionTab::Middle;
    // initFrom copies the whole widget's focus state into each tab, so it is cleared here and
    // given back to the current tab only.
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (i == FCurrent) {
      option.state |= QStyle::State_Selected;
      if (hasFocus()) option.state |= QStyle::State_HasFocus;
    }
    painter.drawControl(QStyle::CE_TabBarTab, option);
  }
}

void TMultiRowTabBar::mousePressEvent(QMouseEvent* AEvent) {
  // Other buttons go to the base class.
  if (AEvent->button() != Qt::LeftButton) return QWidget::mousePressEvent(AEvent);
  const std::vector<QRect> rects = Layout(width());
  for (int32_t i = 0; i < Count(); ++i)
    if (rects[size_t(i)].contains(AEvent->position().toPoint())) SetCurrentIndex(i);
}

void TMultiRowTabBar::keyPressEvent(QKeyEvent* AEvent) {
  if (AEvent->key() == Qt::Key_Left || AEvent->key() == Qt::Key_Right) {
    SetCurrentIndex(std::clamp(FCurrent + (AEvent->key() == Qt::Key_Left ? -1 : 1), 0, Count() - 1));
    return;
  }
  // Keys other than Left and Right keep QWidget's handling.
  QWidget::keyPressEvent(AEvent);
}

}  // namespace celvane
