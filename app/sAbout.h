#pragma once
// The About window: product name and tag line, the program's version, the
// maker's links, what the AI functions do with example formulas, and credits.
#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class QLabel;

namespace celvane {

using TProgramVersion = std::array<uint16_t, 4>;

// The version the program was built as; nullopt when it carries none.
std::optional<TProgramVersion> ProgramVersion();
// "Version: 1.2" and "Version Details: 1.2.3.4", or both "Unknown".
std::pair<std::string, std::string> VersionTexts(const std::optional<TProgramVersion>& AVersion);

class TAboutForm : public QDialog {
 public:
  explicit TAboutForm(QWidget* AParent = nullptr);

  QLabel* LabelVersion() const { return FLabelVersion; }
  QLabel* LabelDetailedVersion() const { return FLabelDetailedVersion; }

 private:
  QLabel* FLabelVersion = nullptr;
  QLabel* FLabelDetailedVersion = nullptr;
};

}  // namespace celvane
