#pragma once
// A tab bar that wraps its tabs onto as many rows as its width needs, so that
// every caption stays whole in a narrow side panel.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace celvane {

class TMultiRowTabBar : public QWidget {
 public:
  explicit TMultiRowTabBar(QWidget* AParent = nullptr);

  void AddTab(const QString& ACaption);
  int32_t Count() const { return int32_t(FCaptions.size()); }
  QString TabText(int32_t AIndex) const;
  int32_t CurrentIndex() const { return FCurrent; }
  // Out-of-range indexes are ignored; OnChange follows a change only.
  void SetCurrentIndex(int32_t AIndex);
  // The tab's place in the bar at its present width.
  QRect TabRect(int32_t AIndex) const;

  std::function<void(int32_t AIndex)> OnChange;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int AWidth) const override;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  // Every tab's rectangle for AWidth: rows filled in order, each row stretched to the whole width.
  std::vector<QRect> Layout(int AWidth) const;
  QSize NaturalSize(int32_t AIndex) const;

  std::vector<QString> FCaptions;
  int32_t FCurrent = -1;
};

}  // namespace celvane
