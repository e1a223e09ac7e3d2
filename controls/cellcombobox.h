#pragma once
// The format combo boxes of the formatting tool bar: font name, font size,
// font colour, background colour (and border colour, which shows and applies
// nothing). Each shows its item for the active cell, row, column or the
// workbook default, and applies what the user picks or types to the selection.
#include <QComboBox>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

#include "controls/roDadovediradCtrls.h"

class QLineEdit;

namespace celvane {

enum TsCellFormatItem : uint8_t {
  cfiFontName,
  cfiFontSize,
  cfiFontColor,
  cfiBackgroundColor,
  cfiBorderColor
};
enum TsFormatTarget : uint8_t { ftCell, ftRow, ftCol, ftDefault };

// The sizes a typed font size must lie within, in points.
inline constexpr double MinFontSize = 1;
inline constexpr double MaxFontSize = 409;

class TsCellCombobox : public QComboBox, public IsSpreadsheetListener {
 public:
  explicit TsCellCombobox(QWidget* AParent = nullptr);
  ~TsCellCombobox() override;

  TsCellFormatItem CellFormatItem() const { return FFormatItem; }
  void SetCellFormatItem(TsCellFormatItem AValue);
  int32_t ColorRectOffset() const { return FColorRectOffset; }
  void SetColorRectOffset(int32_t AValue);
  // -1: the swatch fills the item and no text is drawn.
  int32_t ColorRectWidth() const { return FColorRectWidth; }
  void SetColorRectWidth(int32_t AValue);
  TsFormatTarget FormatTarget() const { return FFormatTarget; }
  void SetFormatTarget(TsFormatTarget AValue);
  TsWorkbookSource* WorkbookSource() const { return FLink.Source(); }
  void SetWorkbookSource(TsWorkbookSource* ASource);

  // Colour boxes only: an item named AColorName ('' while ColorRectWidth is -1) with the value AColor.
  void AddColor(TsColor AColor, const std::string& AColorName);
  // The colour of item AIndex; scNotDefined outside the list or in a font box.
  TsColor ItemColor(int32_t AIndex) const;
  bool IsColorBox() const { return FFormatItem >= cfiFontColor; }

  void ListenerNotification(TsNotificationItems AChangedItems, void* AData = nullptr) override;
  void RemoveWorkbookSource() override;

  virtual void ApplyFormatToCell(uint32_t ARow, uint32_t ACol);
  virtual void ApplyFormatToCol(uint32_t ACol);
  virtual void ApplyFormatToDefault();
  virtual void ApplyFormatToRow(uint32_t ARow);
  virtual void ExtractFromCell(uint32_t ARow, uint32_t ACol);
  virtual void ExtractFromCol(uint32_t ACol);
  virtual void ExtractFromDefault();
  virtual void ExtractFromRow(uint32_t ARow);
  virtual void Populate();

  // What the user picked or typed, applied to every cell (row, column) of the selection. A font size
  // that is no number or lies outside MinFontSize..MaxFontSize is refused with a message through the
  // source and nothing changes.
  void ApplyFormatToSelection();
  void UpdateCombo();

  // Fills a colour box's list instead of the eight built-in colours.
  std::function<void(TsCellCombobox* ASender)> OnAddColors;
  // The user is done with the box: a pick, a typed value confirmed, or Esc (which shows the value
  // again). The program gives the keyboard back to the grid here.
  std::function<void(TsCellCombobox* ASender)> OnEditingDone;

  void hidePopup() override;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  friend class TsColorItemDelegate;
  // The swatch and text of item AIndex in ARect (the list's rows and the closed box alike).
  void DrawColorItem(QPainter& APainter, const QRect& ARect, int32_t AIndex, bool ARightToLeft) const;
  void DrawColor(QPainter& APainter, const QRect& ARect, TsColor AColor, const QString& AText,
                 bool ARightToLeft) const;
  // A colour that a swatch shows: neither transparent nor undefined.
  static bool HasSwatch(TsColor AColor);
  // Selects the first item whose text is AText; -1 when none.
  bool SelectText(const std::string& AText);
  void SelectColor(TsColor AColor, bool AFirstWhenNone);
  // Shows a font and a fill (the cell's, a row's or column's record's, or the defaults). A font name
  // or size outside the list stands in the edit text; a colour outside it shows its own swatch, and no
  // fill at all shows item 0 when AFirstWhenNone, else no item.
  void ShowFormat(const TsFont* AFont, TsColor AFill, bool AFirstWhenNone);
  // Puts the box's value into AFont; false when the box holds none to apply.
  bool ChangeFont(TsFont& AFont);
  // A row's or column's format with the box's value in it: a new or equal existing format's index, -1
  // when the box holds none to apply. Other users of the old format keep it.
  int32_t ChangedRecordFormat(int32_t AFormatIndex);
  bool FontSizeFromText(float& ASize);
  void ApplyFormat(uint32_t ARow, uint32_t ACol);
  // Every selected cell through the cell actions' walk: the sheet's protection, one change, and a
  // range too large to visit position by position done by its records.
  void ApplyToCells(TsWorksheet* ASheet);
  void WriteToCell(TsWorksheet* ASheet, PCell ACell);
  void UserPicked();
  void UserTyped();
  void EditingDone();

  TsSourceLink FLink;
  TsCellFormatItem FFormatItem = cfiFontName;
  TsFormatTarget FFormatTarget = ftCell;
  int32_t FColorRectOffset = 2;
  int32_t FColorRectWidth = 10;
  bool FPopulated = false;
  // Raised while the control shows a value itself, so that only the user's changes are applied.
  int32_t FUpdating = 0;
  bool FEdited = false;
  QPointer<QLineEdit> FConnectedEdit;
  // The colour the box shows, in its list or not.
  TsColor FShownColor = scNotDefined;
};

}  // namespace celvane
