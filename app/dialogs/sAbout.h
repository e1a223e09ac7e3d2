#pragma once
// The About window: product name and tag line, the program's version, the
// maker's links, what the AI functions do with example formulas, and credits.
#include <QDialog>
#include <QLabel>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class QPushButton;

namespace celvane {

using TProgramVersion = std::array<uint16_t, 4>;

// The version the program was built as; nullopt when it carries none.
std::optional<TProgramVersion> ProgramVersion();
// "Version: 1.2" and "Version Details: 1.2.3.4", or both "Unknown".
std::pair<std::string, std::string> VersionTexts(const std::optional<TProgramVersion>& AVersion);

// A label that reports clicks and the mouse coming and going: the dialog's pictures and links.
class TAboutLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;
  std::function<void(bool AInside)> OnHover;

 protected:
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void enterEvent(QEnterEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
};

class TAboutForm : public QDialog {
 public:
  explicit TAboutForm(QWidget* AParent = nullptr);

  QLabel* LabelVersion() const { return FLabelVersion; }
  QLabel* LabelDetailedVersion() const { return FLabelDetailedVersion; }
  QPushButton* BtnClose() const { return FBtnClose; }

  // The pictures open their pages.
  void Image1Click();
  void Image_BrenlowClick();
  void Image_OllamaClick();
  // The web page and credit links open the address their hint holds; a mail link a new mail to the
  // address it shows.
  void Label_WebPageClick(QLabel* ALabel);
  void LabelClick(QLabel* ALabel);
  void Label_ContactEmailClick(QLabel* ALabel);
  // A credit link is underlined while the mouse is over it.
  void LabelMouseEnter(QLabel* ALabel);
  void LabelMouseLeave(QLabel* ALabel);

  // The shell's open-URL service unless replaced (tests).
  std::function<void(const std::string& AUrl)> OpenUrl;

 private:
  QLabel* FLabelVersion = nullptr;
  QLabel* FLabelDetailedVersion = nullptr;
  QPushButton* FBtnClose = nullptr;
};

}  // namespace celvane
