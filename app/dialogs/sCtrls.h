#pragma once
// Two small controls of the settings dialogs: an edit box that shows seven day
// names or twelve month names on one line and edits them in a grid, and a
// combo box of the separator characters suitable for one kind of separator.
#include <QComboBox>
#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

class QLineEdit;
class QTableWidget;
class QToolButton;

namespace celvane {

// Shows a dialog modally; true on OK. QDialog::exec unless replaced (tests).
using TModalRunner = std::function<bool(QDialog& ADialog)>;
bool RunModal(QDialog& ADialog);

class TMonthDayNamesEdit : public QWidget {
 public:
  explicit TMonthDayNamesEdit(QWidget* AParent = nullptr);

  // ACount must be 7 or 12, else it raises and nothing changes.
  void SetNames(std::span<const std::string> ANames, int32_t ACount, bool AShortNames,
                const std::string& AEmptyText);
  // The first Count() entries of ANames (at most its size) from the text.
  void GetNames(std::span<std::string> ANames) const;
  // Opens the grid editor of the names.
  void ButtonClick();

  int32_t Count() const { return FCount; }
  bool ShortNames() const { return FShortNames; }
  const std::string& EmptyText() const { return FEmptyText; }
  std::string Text() const;
  void SetText(const std::string& AText);
  QLineEdit* Edit() const { return FEdit; }
  QToolButton* Button() const { return FButton; }

  TModalRunner RunDialog = RunModal;
  // The user changed the text (typed or through the names editor); the edit box took the focus.
  std::function<void()> OnChange;
  std::function<void()> OnEnter;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  QLineEdit* FEdit = nullptr;
  QToolButton* FButton = nullptr;
  int32_t FCount = 12;
  bool FShortNames = false;
  std::string FEmptyText;
};

// The names joined by the list separator and a blank; AEmptyText when all are empty.
std::string DayNamesToText(std::span<const std::string> ANames, const std::string& AEmptyText);
std::string MonthNamesToText(std::span<const std::string> ANames, const std::string& AEmptyText);

// The names editor of AEdit: a grid of count rows with the current names in its column; AGrid is set
// to that grid. The caller owns the window.
QDialog* CreateMonthDayNamesDialog(const TMonthDayNamesEdit& AEdit, QTableWidget*& AGrid);

enum TFormatSeparatorKind : uint8_t { fskDecimal, fskThousand, fskDate, fskTime, fskList };

class TFormatSeparatorCombo : public QComboBox {
 public:
  explicit TFormatSeparatorCombo(QWidget* AParent = nullptr);

  TFormatSeparatorKind SeparatorKind() const { return FKind; }
  void SetSeparatorKind(TFormatSeparatorKind AKind);
  // The selected item's character; else the typed text's first character, or 0 for no text.
  char GetSeparator() const;
  void SetSeparator(char AValue);

  std::function<void()> OnEnter;

 protected:
  void focusInEvent(QFocusEvent* AEvent) override;

 private:
  TFormatSeparatorKind FKind = fskDecimal;
};

}  // namespace celvane
