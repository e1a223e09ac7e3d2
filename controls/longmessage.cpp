/*
 * Shows modal message boxes and picks their form by the length of the text. ShowMessageBox is the
 * general entry: it uses the platform's box for short texts and hands long ones to
 * ShowLongMessage. That one measures the screen, lets ShortenMessageLines cut the text to fit, and
 * sizes a dialog with a scrolling view around the result. Both block until the user closes the
 * box.
 */
#include "controls/longmessage.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "runtime/Format.h"

namespace celvane {

namespace {

// A box over a window that stays on top (the search dialog) stays on top too, or it opens behind it.
void KeepAboveOwner(QWidget& ABox, const QWidget* AParent) {
  if (AParent && AParent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    ABox.setWindowFlag(Qt::WindowStaysOnTopHint);
}

}  // namespace

// Trailing line breaks are dropped first, so they neither count as lines nor show. "a\nb\nc\nd"
// with a limit of 2 gives "a\nb\nand 2 more", which is one line more than the limit.
std::string ShortenMessageLines(std::string_view AText, int32_t AMaxLines) {
  while (!AText.empty() && (AText.back() == '\n' || AText.back() == '\r')) AText.remove_suffix(1);
  // The floor of 1 is applied before the cast, or a negative limit would turn into a huge one.
  const size_t keep = size_t(std::max(AMaxLines, 1));
  size_t end = 0;
  size_t lines = 0;
  while (lines < keep) {
    const size_t next = AText.find('\n', end);
    ++lines;
    if (next == std::string_view::npos) return std::string(AText);
    end = next + 1;
  }
  size_t rest = 0;
  for (size_t p = end; p <= AText.size();) {
    ++rest;
    const size_t next = AText.find('\n', p);
    if (next == std::string_view::npos) break;
    p = next + 1;
  }
  std::string shown(AText.substr(0, end));
  return shown + Format("and %d more", int64_t(rest));
}

void ShowLongMessage(QWidget* AParent, const std::string& ATitle, const std::string& AText,
                     TMessageKind AKind) {
  QDialog box(AParent);
  box.setWindowTitle(QString::fromStdString(ATitle));
  box.setObjectName("LongMessage");
  // Must come before exec, because changing window flags hides a widget that is already shown.
  KeepAboveOwner(box, AParent);
  const QScreen* screen = AParent && AParent->screen() ? AParent->screen() : QApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

  // The widgets and layouts made with new end up owned by the box, which deletes them when it
  // leaves scope.
  auto* view = new QPlainTextEdit(&box);
  view->setObjectName("MessageText");
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  view->setFrameShape(QFrame::NoFrame);
  QPalette palette = view->palette();
  // The view takes the dialog's background colour, so the text doesn't look like an input field.
  palette.setColor(QPalette::Base, box.palette().color(QPalette::Window));
  view->setPalette(palette);
  const QFontMetrics metrics(view->font());
  // A screenful: the lines that fit into most of the screen's height.
  const int32_t screenLines =
      std::max(int32_t(area.height() * 2 / 3 / std::max(metrics.lineSpacing(), 1)), 5);
  // One line is kept back for the "and N more" line. With 768 pixels of height and a line spacing
  // of 16, screenLines is 32, so 31 lines of text are kept.
  const QString text = QString::fromStdString(ShortenMessageLines(AText, screenLines - 1));
  view->setPlainText(text);

  auto* icon = new QLabel(&box);
  const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  icon->setPixmap(box.style()
                      ->standardIcon(AKind == mkError     ? QStyle::SP_MessageBoxCritical
                                     : AKind == mkWarning ? QStyle::SP_MessageBoxWarning
                                                          : QStyle::SP_MessageBoxInformation)
                      .pixmap(iconSize, iconSize));
  icon->setAlignment(Qt::AlignTop);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addWidget(view, 1);
  auto* layout = new QVBoxLayout(&box);
  layout->addLayout(row, 1);
  layout->addWidget(buttons);

  // As wide as the longest line needs and as tall as the text, within the screen.
  int32_t widest = 0;
  int32_t lines = 0;
  for (const QString& line : text.split('\n')) {
    widest = std::max(widest, int32_t(metrics.horizontalAdvance(line)));
    ++lines;
  }
  const int32_t chrome = iconSize + 80;
  const int32_t width = std::clamp(widest + chrome, 360, area.width() * 4 / 5);
  // Counts lines before wrapping. A line too wide for the box wraps, and the view scrolls if the
  // text then needs more height.
  const int32_t height = std::clamp(lines * metrics.lineSpacing() + 110, 150, area.height() * 4 / 5);
  box.resize(width, height);
  box.setMaximumSize(area.size());
  box.exec();
}

void ShowMessageBox(QWidget* AParent, const std::string& ATitle, const std::string& AText,
                    TMessageKind AKind) {
  // What the platform's box shows well: a few lines of moderate length.
  constexpr size_t kShortText = 1000;
  // Counts line breaks, so 13 lines still pass as short. The limit above counts bytes of UTF-8,
  // which text outside ASCII reaches with fewer characters.
  constexpr size_t kShortLines = 12;
  if (AText.size() > kShortText || size_t(std::count(AText.begin(), AText.end(), '\n')) > kShortLines) {
    ShowLongMessage(AParent, ATitle, AText, AKind);
    return;
  }
  const QMessageBox::Icon icon = AKind == mkError     ? QMessageBox::Critical
                                 : AKind == mkWarning ? QMessageBox::Warning
                                                      : QMessageBox::Information;
  QMessageBox box(icon, QString::fromStdString(ATitle), QString::fromStdString(AText), QMessageBox::Ok,
                  AParent);
  KeepAboveOwner(box, AParent);
  box.exec();
}

}  // namespace celvane
