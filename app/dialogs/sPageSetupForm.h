#pragma once
// The page setup of a worksheet: paper, orientation, scaling or fitting to
// pages, the first page number and the page order; the margins and centring;
// the header and footer texts of the first, odd and even pages; the print
// area, the rows and columns repeated on every page, grid lines, headings and
// comments. The dialog edits a page layout given to it and reads it back.
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "model/dozPageLayout.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace celvane {

// The print ranges as the dialog shows them ("A1:D20;F1:F9") and back; false
// when a part is no range.
std::string PrintRangesText(const TsPageLayout& ALayout);
bool ParsePrintRanges(const std::string& AText, TsCellRangeArray& ARanges);
// Repeated rows ("1:2") or columns ("A:B"), empty for none; false when the
// text is no such range.
std::string RepeatedRowsText(const TsPageLayout& ALayout);
std::string RepeatedColsText(const TsPageLayout& ALayout);
bool ParseRepeatedLines(const std::string& AText, bool ARows, TsRowColRange& ALines);

class TPageSetupForm : public QDialog {
 public:
  explicit TPageSetupForm(QWidget* AParent = nullptr);

  void SetPageLayout(const TsPageLayout& ALayout);
  // Everything the dialog shows goes into ALayout, the rest of it stays; false
  // with AError when a range box holds no range, and ALayout is not changed.
  bool GetPageLayout(TsPageLayout& ALayout, std::string& AError) const;

  // OK keeps the dialog open while a box is wrong, showing why.
  std::function<void(const std::string& AMessage)> ShowError;

  QTabWidget* Pages() const { return FPages; }
  QComboBox* CbPaper() const { return FPaper; }
  QRadioButton* RbLandscape() const { return FLandscape; }
  QRadioButton* RbFitToPages() const { return FFit; }
  QSpinBox* EdScale() const { return FScale; }
  QSpinBox* EdFitWide() const { return FFitWide; }
  QSpinBox* EdFitTall() const { return FFitTall; }
  QDoubleSpinBox* EdMargin(int AIndex) const { return FMargins[size_t(AIndex)]; }
  QComboBox* CbHeaderPages() const { return FHeaderPages; }
  QLineEdit* EdHeader(int ASection) const { return FHeaderEdits[size_t(ASection)]; }
  QLineEdit* EdFooter(int ASection) const { return FFooterEdits[size_t(ASection)]; }
  QCheckBox* CbDifferentFirst() const { return FDifferentFirst; }
  QCheckBox* CbDifferentOddEven() const { return FDifferentOddEven; }
  QLineEdit* EdPrintArea() const { return FPrintArea; }
  QLineEdit* EdRepeatRows() const { return FRepeatRows; }
  QLineEdit* EdRepeatCols() const { return FRepeatCols; }
  QCheckBox* CbGridLines() const { return FGridLines; }
  QCheckBox* CbHeadings() const { return FHeadings; }
  QComboBox* CbComments() const { return FComments; }
  QDialogButtonBox* ButtonPanel() const { return FButtons; }

  // The margins' order in EdMargin.
  enum TMargin : uint8_t { mgTop, mgBottom, mgLeft, mgRight, mgHeader, mgFooter };

 private:
  QWidget* MakePagePage();
  QWidget* MakeMarginsPage();
  QWidget* MakeHeaderFooterPage();
  QWidget* MakeSheetPage();
  // The texts of the header and footer variant the boxes show go back into FHeaders and FFooters.
  void KeepShownTexts() const;
  void ShowTexts(int AVariant);
  void InsertField(const char* ACode);
  void TryAccept();

  QTabWidget* FPages = nullptr;
  QComboBox* FPaper = nullptr;
  QRadioButton* FPortrait = nullptr;
  QRadioButton* FLandscape = nullptr;
  QRadioButton* FAdjust = nullptr;
  QRadioButton* FFit = nullptr;
  QSpinBox* FScale = nullptr;
  QSpinBox* FFitWide = nullptr;
  QSpinBox* FFitTall = nullptr;
  QCheckBox* FUseFirstNumber = nullptr;
  QSpinBox* FFirstNumber = nullptr;
  QRadioButton* FDownThenOver = nullptr;
  QRadioButton* FOverThenDown = nullptr;
  std::array<QDoubleSpinBox*, 6> FMargins{};
  QCheckBox* FCenterHor = nullptr;
  QCheckBox* FCenterVert = nullptr;
  QComboBox* FHeaderPages = nullptr;
  std::array<QLineEdit*, 3> FHeaderEdits{};
  std::array<QLineEdit*, 3> FFooterEdits{};
  QLineEdit* FLastTextBox = nullptr;
  QCheckBox* FDifferentFirst = nullptr;
  QCheckBox* FDifferentOddEven = nullptr;
  QLineEdit* FPrintArea = nullptr;
  QLineEdit* FRepeatRows = nullptr;
  QLineEdit* FRepeatCols = nullptr;
  QCheckBox* FGridLines = nullptr;
  QCheckBox* FHeadings = nullptr;
  QComboBox* FComments = nullptr;
  QDialogButtonBox* FButtons = nullptr;
  // The three headers and footers (first, odd, even pages) while the dialog is open.
  mutable std::array<std::string, 3> FHeaders;
  mutable std::array<std::string, 3> FFooters;
  int FShownVariant = 1;
};

}  // namespace celvane
