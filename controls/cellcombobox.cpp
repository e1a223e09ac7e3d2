/*
 * Carries a format value both ways between a workbook and a combo box. Towards the box, a
 * notification or UpdateCombo leads to one of the ExtractFrom methods, which reads a font and a
 * fill and hands them to ShowFormat. From the box, a pick or a confirmed text leads to
 * ApplyFormatToSelection, which writes cells through a spreadsheet action and rows, columns or the
 * default under one TsSheetEdit. FUpdating and FEdited keep the first way from setting off the
 * second. Populate needs a workbook, so the list may stay empty until a source is attached or the
 * box is shown.
 */
#include "controls/cellcombobox.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "controls/ctrlstrings.h"
#include "controls/dozActions.h"
#include "controls/dozCanvas.h"
#include "controls/sourceactionhost.h"
#include "model/dozColors.h"
#include "runtime/CounterScope.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Populate splits this at the commas and uses the entries as they stand. A space would become part
// of an item, and SelectText, which looks for the exact text, would no longer find that size.
constexpr const char* FontSizes = "8,9,10,11,12,13,14,16,18,20,22,24,26,28,32,36,48,72";

// A size as the box shows it: whole sizes as "11", others as they are ("10.5").
QString SizeText(float ASize) {
  return QString::fromStdString(FloatToShortestStr(double(ASize)));
}

// What the cell actions need of the program, for a box: its source's workbook and messages.
// A box only writes formats: it has no clipboard.
class TBoxActionHost : public TsSourceActionHost {
 public:
  using TsSourceActionHost::TsSourceActionHost;
  bool CellsOnClipboard() const override { return false; }
  void CopyCells() override {}
  void CutCells() override {}
  void PasteCells(TsCopyOperation) override {}
  void SetPendingOperation(TsCopyOperation, const TsCellRangeArray&) override {}
  TsCopyOperation PendingOperation() const override { return coNone; }
};

// The box's value written by the cell actions' walk; what a cell gets depends on its format alone.
class TBoxAction : public TsSpreadsheetAction {
 public:
  TBoxAction(TsActionHost* AHost, std::function<void(PCell)> AWrite)
      : TsSpreadsheetAction(AHost), FWrite(std::move(AWrite)) {
    SetCaption(rsStepFormat);
  }
  void ApplyFormatToCell(PCell ACell) override {
    if (ACell) FWrite(ACell);
  }

 protected:
  bool FormatOnly() const override { return true; }

 private:
  std::function<void(PCell)> FWrite;
};

}  // namespace

// The rows of a colour box's list: the swatch, then the name.
class TsColorItemDelegate : public QStyledItemDelegate {
 public:
  explicit TsColorItemDelegate(TsCellCombobox* ABox) : QStyledItemDelegate(ABox), FBox(ABox) {}
  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
             const QModelIndex& AIndex) const override {
    // The view draws other rows with the same painter, so the pen set here must not outlive the
    // row. The base class's paint is not called, which is why the background is filled here as
    // well.
    APainter->save();
    const bool selected = AOption.state & QStyle::State_Selected;
    APainter->fillRect(AOption.rect, AOption.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    APainter->setPen(AOption.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    FBox->DrawColorItem(*APainter, AOption.rect, AIndex.row(), AOption.direction == Qt::RightToLeft);
    APainter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
    size.setHeight(std::max(size.height(), 18));
    return size;
  }

 private:
  TsCellCombobox* FBox;
};

TsCellCombobox::TsCellCombobox(QWidget* AParent) : QComboBox(AParent) {
  // Virtual calls made during construction, such as Populate from here, run this class's own
  // versions and not those of a derived class.
  SetCellFormatItem(cfiFontName);
  // Qt emits activated for a choice made by the user and not for setCurrentIndex, so values shown
  // by the program do not arrive here.
  connect(this, qOverload<int>(&QComboBox::activated), this, [this] { UserPicked(); });
}

TsCellCombobox::~TsCellCombobox() {
  // Goes straight to the link: SetWorkbookSource would also touch the edit text and notify a box
  // that is being destroyed.
  FLink.Attach(this, nullptr);
}

void TsCellCombobox::SetCellFormatItem(TsCellFormatItem AValue) {
  FFormatItem = AValue;
  // A count rather than a flag, because the scopes nest: Populate and ShowFormat, both reached
  // from here, raise it again, and the end of the inner scope must not end the outer one.
  const TCounterScope updating(FUpdating);
  if (IsColorBox()) {
    setEditable(false);
    setItemDelegate(new TsColorItemDelegate(this));
  } else {
    setItemDelegate(new QStyledItemDelegate(this));
    setEditable(true);
    // By default an editable QComboBox adds a typed value to its list on Enter; here the list
    // stays as Populate made it.
    setInsertPolicy(QComboBox::NoInsert);
    // A box made editable again gets a new line edit; each one is connected once.
    if (lineEdit() != FConnectedEdit) {
      FConnectedEdit = lineEdit();
      // textEdited comes from the user's typing and not from setEditText, so FEdited marks exactly
      // the text that still waits to be applied.
      connect(lineEdit(), &QLineEdit::textEdited, this, [this] { FEdited = true; });
      connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { UserTyped(); });
    }
  }
  // The list has to be filled first, since showing a value means finding it among the items.
  Populate();
  UpdateCombo();
}

void TsCellCombobox::SetColorRectOffset(int32_t AValue) {
  if (AValue == FColorRectOffset) return;
  FColorRectOffset = AValue;
  update();
}

void TsCellCombobox::SetColorRectWidth(int32_t AValue) {
  if (AValue == FColorRectWidth) return;
  FColorRectWidth = AValue;
  update();
}

void TsCellCombobox::SetFormatTarget(TsFormatTarget AValue) {
  if (AValue == FFormatTarget) return;
  FFormatTarget = AValue;
  UpdateCombo();
}

void TsCellCombobox::SetWorkbookSource(TsWorkbookSource* ASource) {
  if (!FLink.Attach(this, ASource)) return;
  {
    // Empties the text left by the former source. Without a new source or sheet nothing else would
    // replace it, as the notification below then returns at once.
    const TCounterScope updating(FUpdating);
    if (isEditable()) setEditText(QString());
  }
  // The list depends on the workbook: a box made before its source had none stays empty until now.
  if (!FPopulated) Populate();
  // Acts as if the selection had just changed, which makes the box read the new source whatever
  // its target is.
  ListenerNotification({niSelection});
}

void TsCellCombobox::RemoveWorkbookSource() {
  if (!FLink.Detaching()) SetWorkbookSource(nullptr);
}

void TsCellCombobox::showEvent(QShowEvent* AEvent) {
  if (!FPopulated) Populate();
  QComboBox::showEvent(AEvent);
}

void TsCellCombobox::AddColor(TsColor AColor, const std::string& AColorName) {
  if (!IsColorBox()) return;
  const TCounterScope updating(FUpdating);
  // The text is settled when the item is added. A later change of FColorRectWidth only repaints,
  // and the items keep their texts until the list is filled again.
  addItem(FColorRectWidth == -1 ? QString() : QString::fromStdString(AColorName), QVariant(uint(AColor)));
}

TsColor TsCellCombobox::ItemColor(int32_t AIndex) const {
  if (!IsColorBox() || AIndex < 0 || AIndex >= count()) return scNotDefined;
  return TsColor(itemData(AIndex).toUInt());
}

void TsCellCombobox::Populate() {
  // FPopulated stays false on this way out, so SetWorkbookSource and showEvent will try again.
  if (!WorkbookSource() || !WorkbookSource()->Workbook()) return;
  FPopulated = true;
  const TCounterScope updating(FUpdating);
  // clear() empties the line edit too, so the text is kept here and put back at the end.
  const QString text = isEditable() ? currentText() : QString();
  clear();
  switch (FFormatItem) {
    case cfiFontName:
      addItems(QFontDatabase::families());
      break;
    case cfiFontSize:
      addItems(QString(FontSizes).split(','));
      break;
    case cfiFontColor:
    case cfiBackgroundColor:
    case cfiBorderColor:
      // This item has to come first: SelectColor falls back to item 0, and the methods that write
      // a fill take index 0 as no fill. Colours added by OnAddColors therefore start at index 1.
      if (FFormatItem == cfiBackgroundColor) AddColor(scTransparent, "(none)");
      if (OnAddColors) {
        OnAddColors(this);
      } else {
        for (const TsColor c :
             {0x000000u, 0xFFFFFFu, 0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu, 0xFF00FFu, 0xFFFF00u})
          AddColor(c, GetColorName(c));
      }
      break;
  }
  if (isEditable()) {
    // Filling an empty box can make Qt select its first item. Dropping that selection also clears
    // the edit text, so the text must be put back after it, not before.
    setCurrentIndex(-1);
    setEditText(text);
  }
}

// ---------------------------------------------------------------- showing a value

bool TsCellCombobox::SelectText(const std::string& AText) {
  // findText matches the whole text and its case by default. With no match the index becomes -1,
  // which empties the edit text; ShowFormat then writes the value there itself.
  const int index = findText(QString::fromStdString(AText));
  setCurrentIndex(index);
  return index >= 0;
}

void TsCellCombobox::SelectColor(TsColor AColor, bool AFirstWhenNone) {
  // The first item with the colour wins. In a background box scNotDefined matches no item and
  // falls back to item 0, while a real colour missing from the list keeps -1, and paintEvent then
  // draws it from FShownColor.
  int index = -1;
  for (int i = 0; i < count() && index < 0; ++i)
    if (ItemColor(i) == AColor) index = i;
  // No colour at all is the first item; a colour outside the list shows its own swatch.
  if (index < 0 && AFirstWhenNone && count() > 0 && !HasSwatch(AColor)) index = 0;
  FShownColor = AColor;
  setCurrentIndex(index);
}

bool TsCellCombobox::HasSwatch(TsColor AColor) {
  return AColor != scNotDefined && AColor != scTransparent;
}

void TsCellCombobox::UpdateCombo() {
  TsWorkbookSource* source = WorkbookSource();
  TsWorksheet* sheet = source ? source->Worksheet() : nullptr;
  if (!sheet) return;
  switch (FFormatTarget) {
    case ftCell:
      ExtractFromCell(sheet->ActiveCellRow(), sheet->ActiveCellCol());
      break;
    case ftRow:
      ExtractFromRow(sheet->ActiveCellRow());
      break;
    case ftCol:
      ExtractFromCol(sheet->ActiveCellCol());
      break;
    case ftDefault:
      ExtractFromDefault();
      break;
  }
}

void TsCellCombobox::ListenerNotification(TsNotificationItems AChangedItems, void* AData) {
  TsWorkbookSource* source = WorkbookSource();
  TsWorksheet* sheet = source ? source->Worksheet() : nullptr;
  if (!sheet || !(AChangedItems.Contains(niCell) || AChangedItems.Contains(niSelection))) return;
  const uint32_t row = sheet->ActiveCellRow();
  const uint32_t col = sheet->ActiveCellCol();
  const bool selection = AChangedItems.Contains(niSelection);
  switch (FFormatTarget) {
    case ftCell:
      // AData is compared by address with the active cell's record. It must not be null, because
      // FindCell may find no cell, and two nulls would pass for a change of the active cell.
      if (selection || (AChangedItems.Contains(niCell) && AData && AData == sheet->FindCell(row, col)))
        ExtractFromCell(row, col);
      break;
    case ftRow:
      if (selection || (AChangedItems.Contains(niRow) && DataToIndex(AData) == row)) ExtractFromRow(row);
      break;
    case ftCol:
      if (selection || (AChangedItems.Contains(niCol) && DataToIndex(AData) == col)) ExtractFromCol(col);
      break;
    case ftDefault:
      ExtractFromDefault();
      break;
  }
}

void TsCellCombobox::ShowFormat(const TsFont* AFont, TsColor AFill, bool AFirstWhenNone) {
  const TCounterScope updating(FUpdating);
  switch (FFormatItem) {
    case cfiFontName:
      if (!SelectText(AFont->FontName)) setEditText(QString::fromStdString(AFont->FontName));
      break;
    case cfiFontSize:
      // Sizes are compared as text: 11 becomes "11" and selects that item, while 10.5 becomes
      // "10.5", is not in the list and goes into the edit text.
      if (!SelectText(SizeText(AFont->Size).toStdString())) setEditText(SizeText(AFont->Size));
      break;
    case cfiFontColor:
      SelectColor(AFont->Color, false);
      // A colour outside the list shows its swatch, with its name where the box has room for text.
      setPlaceholderText(currentIndex() < 0 ? QString::fromStdString(GetColorName(AFont->Color)) : QString());
      break;
    case cfiBackgroundColor:
      SelectColor(AFill, AFirstWhenNone);
      break;
    case cfiBorderColor:
      break;
  }
  // The shown value has replaced whatever was typed but not confirmed, so a later editingFinished
  // must not apply it.
  FEdited = false;
}

void TsCellCombobox::ExtractFromCell(uint32_t ARow, uint32_t ACol) {
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  if (!sheet) return;
  const TCell* cell = sheet->FindCell(ARow, ACol);
  // A merged block shows the format of its base cell, the same cell ApplyFormatToCell writes to.
  if (TsWorksheet::IsMerged(cell)) cell = sheet->FindMergeBase(cell);
  ShowFormat(sheet->ReadCellFont(cell), sheet->ReadBackgroundColor(cell), true);
}

void TsCellCombobox::ExtractFromRow(uint32_t ARow) {
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  if (!sheet) return;
  const TRow* record = sheet->FindRow(ARow);
  // A row without a record has no format of its own and is read as format 0, the one
  // ExtractFromDefault takes for the workbook's default.
  ShowFormat(sheet->ReadRowFont(record), sheet->ReadFormatBackgroundColor(record ? record->FormatIndex : 0),
             true);
}

void TsCellCombobox::ExtractFromCol(uint32_t ACol) {
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  if (!sheet) return;
  const TCol* record = sheet->FindCol(ACol);
  ShowFormat(sheet->ReadColFont(record), sheet->ReadFormatBackgroundColor(record ? record->FormatIndex : 0),
             true);
}

void TsCellCombobox::ExtractFromDefault() {
  TsWorkbook* book = WorkbookSource() ? WorkbookSource()->Workbook() : nullptr;
  if (!book) return;
  const TsCellFormat* format = book->GetPointerToCellFormat(0);
  // The stored background colour counts only while uffBackground is set: ApplyFormatToDefault
  // removes a fill by clearing that flag and leaves the colour itself in place.
  ShowFormat(
      book->GetDefaultFont(),
      format->UsedFormattingFields.Contains(uffBackground) ? format->Background.BgColor : scTransparent,
      false);
}

// ---------------------------------------------------------------- applying a value

void TsCellCombobox::UserPicked() {
  if (FUpdating) return;
  // A pick replaces the typed text, so the editingFinished that follows when the focus leaves must
  // not apply the value a second time.
  FEdited = false;
  ApplyFormatToSelection();
  EditingDone();
}

void TsCellCombobox::UserTyped() {
  // editingFinished comes on Enter but also whenever the line edit loses the focus. Without the
  // test of FEdited, merely passing through the box would write its value to the selection.
  if (FUpdating || !FEdited) return;
  // Cleared before applying: a message shown for a refused size can take the focus, and the
  // editingFinished this causes must find nothing left to apply.
  FEdited = false;
  ApplyFormatToSelection();
  EditingDone();
}

void TsCellCombobox::EditingDone() {
  if (OnEditingDone) OnEditingDone(this);
}

// A list closed without a pick (Esc, a click outside) ends the visit too; a pick reports itself after the
// list has closed, so the check waits for the event loop.
void TsCellCombobox::hidePopup() {
  QComboBox::hidePopup();
  QTimer::singleShot(0, this, [this] {
    // When a pick has already led OnEditingDone to move the focus elsewhere, this finds the box
    // without focus and does not report again.
    if (hasFocus() || (lineEdit() && lineEdit()->hasFocus())) EditingDone();
  });
}

void TsCellCombobox::keyPressEvent(QKeyEvent* AEvent) {
  if (AEvent->key() == Qt::Key_Escape) {
    // Has to come before EditingDone, whose handler may move the focus: the resulting
    // editingFinished would otherwise apply the abandoned text. UpdateCombo cannot be relied on
    // for this, since it returns early when there is no sheet.
    FEdited = false;
    UpdateCombo();
    EditingDone();
    AEvent->accept();
    return;
  }
  QComboBox::keyPressEvent(AEvent);
}

bool TsCellCombobox::FontSizeFromText(float& ASize) {
  const std::string text = currentText().trimmed().toStdString();
  double size = 0;
  // A comma is taken as the decimal separator too: "10,5" is what many users type.
  std::string dotted = text;
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  // The limits themselves are allowed: 409 passes and 409.5 is refused. The message below quotes
  // the text as typed, before its commas were changed.
  if (TryStrToFloat(dotted, size, '.') && size >= MinFontSize && size <= MaxFontSize) {
    ASize = float(size);
    return true;
  }
  if (WorkbookSource())
    WorkbookSource()->ShowError(Format(rsFontSizeRefused, text, MinFontSize, MaxFontSize));
  // Puts the value of the active cell, row, column or default back in place of the refused text.
  UpdateCombo();
  return false;
}

void TsCellCombobox::ApplyFormatToSelection() {
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  if (!sheet) return;
  // A refused size changes nothing, whatever the selection.
  if (FFormatItem == cfiFontSize && !currentText().trimmed().isEmpty()) {
    float size = 0;
    if (!FontSizeFromText(size)) return;
  }
  TsCellRangeArray ranges = sheet->GetSelection();
  // Without a selection the active cell stands in as a range of one cell; without an active cell
  // there is nothing to write to.
  if (ranges.empty()) {
    const uint32_t row = sheet->ActiveCellRow();
    const uint32_t col = sheet->ActiveCellCol();
    if (row == NoRowCol || col == NoRowCol) return;
    ranges.push_back(TsCellRange{row, col, row, col});
  }
  if (FFormatTarget == ftCell) {
    ApplyToCells(sheet);
    return;
  }
  // One edit covers all the ranges, and it is asked before the first write, so a refusal leaves
  // every row and column as it was.
  const TsSheetEdit edit(*sheet, ranges, ekFormats, rsStepFormat);
  if (!edit.Allowed()) {
    WorkbookSource()->ShowInfo(edit.Refusal());
    return;
  }
  // The tests against NoRowCol stop a range whose bound is NoRowCol before that value is used as a
  // row or column.
  for (const TsCellRange& r : ranges)
    for (uint32_t row = r.Row1; row <= r.Row2 && row != NoRowCol; ++row)
      for (uint32_t col = r.Col1; col <= r.Col2 && col != NoRowCol; ++col) ApplyFormat(row, col);
}

// The walk takes the sheet's selection, or the active cell where there is none, as the box does.
void TsCellCombobox::ApplyToCells(TsWorksheet* ASheet) {
  if (FFormatItem == cfiBorderColor) return;
  // The action is given the host's address, so the host is declared first and is destroyed after
  // it. Both last just for this one walk.
  TBoxActionHost host(WorkbookSource());
  TBoxAction action(&host, [this, ASheet](PCell ACell) { WriteToCell(ASheet, ACell); });
  action.ApplyFormatToSelection();
}

void TsCellCombobox::ApplyFormat(uint32_t ARow, uint32_t ACol) {
  switch (FFormatTarget) {
    case ftCell:
      ApplyFormatToCell(ARow, ACol);
      break;
    case ftRow:
      ApplyFormatToRow(ARow);
      break;
    case ftCol:
      ApplyFormatToCol(ACol);
      break;
    case ftDefault:
      ApplyFormatToDefault();
      break;
  }
}

// Changes just the one field the box stands for, so the caller's font keeps its other properties.
bool TsCellCombobox::ChangeFont(TsFont& AFont) {
  switch (FFormatItem) {
    case cfiFontName:
      if (currentText().isEmpty()) return false;
      AFont.FontName = currentText().toStdString();
      return true;
    case cfiFontSize:
      return !currentText().trimmed().isEmpty() && FontSizeFromText(AFont.Size);
    case cfiFontColor:
      // A colour the box merely shows from outside its list has no index and is not applied.
      if (currentIndex() < 0) return false;
      AFont.Color = ItemColor(currentIndex());
      return true;
    case cfiBackgroundColor:
    case cfiBorderColor:
      break;
  }
  return false;
}

void TsCellCombobox::ApplyFormatToCell(uint32_t ARow, uint32_t ACol) {
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  if (!sheet || FFormatItem == cfiBorderColor) return;
  PCell cell = sheet->GetCell(ARow, ACol);
  // If no base cell is found, the cell itself is written.
  if (TsWorksheet::IsMerged(cell))
    if (PCell base = sheet->FindMergeBase(cell)) cell = base;
  WriteToCell(sheet, cell);
}

void TsCellCombobox::WriteToCell(TsWorksheet* ASheet, PCell ACell) {
  if (FFormatItem == cfiBackgroundColor) {
    // Index 0 is "(none)": writing no colour removes the fill.
    ASheet->WriteBackgroundColor(ACell, currentIndex() > 0 ? ItemColor(currentIndex()) : scTransparent);
    return;
  }
  // Works on a copy, so the font object that was read stays unchanged. The whole font is written
  // back: a bold 11-point font given a new name stays bold and 11 points.
  TsFont font = *ASheet->ReadCellFont(ACell);
  if (ChangeFont(font)) ASheet->WriteFont(ACell, font.FontName, font.Size, font.Style, font.Color, fpNormal);
}

int32_t TsCellCombobox::ChangedRecordFormat(int32_t AFormatIndex) {
  // The source and its sheet are used without a test here; ApplyFormatToRow and ApplyFormatToCol
  // make sure of both before they call.
  TsWorksheet* sheet = WorkbookSource()->Worksheet();
  if (FFormatItem == cfiBackgroundColor) {
    const TsColor color = ItemColor(currentIndex());
    return currentIndex() > 0 ? sheet->ChangeBackground(AFormatIndex, fsSolidFill, color, color)
                              : sheet->ChangeBackground(AFormatIndex, fsNoFill, scTransparent, scTransparent);
  }
  TsWorkbook* book = WorkbookSource()->Workbook();
  TsCellFormat format = book->GetCellFormat(AFormatIndex);
  std::unique_ptr<TsFont> font = book->CloneFont(format.FontIndex);
  // Leaves before the font is added, so a box with nothing to apply adds neither a font nor a
  // format to the workbook.
  if (!ChangeFont(*font)) return -1;
  format.SetFont(book->AddFontObject(std::move(font)));
  return book->AddCellFormat(format);
}

void TsCellCombobox::ApplyFormatToRow(uint32_t ARow) {
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  if (!sheet) return;
  const TRow* record = sheet->FindRow(ARow);
  // A missing record starts from format 0. When the answer is -1 the row is left alone and keeps
  // the format it had.
  const int32_t index = ChangedRecordFormat(record ? record->FormatIndex : 0);
  if (index >= 0) sheet->WriteRowFormatIndex(ARow, index);
}

void TsCellCombobox::ApplyFormatToCol(uint32_t ACol) {
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  if (!sheet) return;
  const TCol* record = sheet->FindCol(ACol);
  const int32_t index = ChangedRecordFormat(record ? record->FormatIndex : 0);
  if (index >= 0) sheet->WriteColFormatIndex(ACol, index);
}

void TsCellCombobox::ApplyFormatToDefault() {
  TsWorkbook* book = WorkbookSource() ? WorkbookSource()->Workbook() : nullptr;
  if (!book) return;
  if (FFormatItem == cfiBackgroundColor) {
    // Changes format 0 in place through the pointer, where rows and columns are given the index of
    // another format instead.
    TsCellFormat* format = book->GetPointerToCellFormat(0);
    if (currentIndex() > 0)
      format->SetBackgroundColor(ItemColor(currentIndex()));
    else
      format->UsedFormattingFields.Exclude(uffBackground);
    return;
  }
  TsFont font = *book->GetDefaultFont();
  // The default font's colour is not the box's to change.
  if (FFormatItem != cfiFontColor && ChangeFont(font)) book->SetDefaultFont(font.FontName, font.Size);
}

// ---------------------------------------------------------------- drawing

void TsCellCombobox::DrawColorItem(QPainter& APainter, const QRect& ARect, int32_t AIndex,
                                   bool ARightToLeft) const {
  if (AIndex < 0 || AIndex >= count()) return;
  DrawColor(APainter, ARect, ItemColor(AIndex), itemText(AIndex), ARightToLeft);
}

void TsCellCombobox::DrawColor(QPainter& APainter, const QRect& ARect, TsColor AColor, const QString& AText,
                               bool ARightToLeft) const {
  // With the default offset 2 and width 10, an item 100 wide and 18 high, starting at 0, gets a
  // swatch from 2 to 12 across and 2 to 15 down, and its text starts at 2 * 2 + 10 = 14. From
  // right to left the swatch is moved to 87 to 97 and the text ends at 85.
  QRect swatch(ARect.left() + FColorRectOffset, ARect.top() + FColorRectOffset, 0, 0);
  swatch.setBottom(ARect.bottom() - FColorRectOffset);
  swatch.setRight(FColorRectWidth == -1 ? ARect.right() - FColorRectOffset : swatch.left() + FColorRectWidth);
  if (ARightToLeft) swatch.moveRight(ARect.right() - (swatch.left() - ARect.left()));
  const TsColor color = AColor;
  // The swatch is outlined in black, but the text below must be drawn with the caller's pen, which
  // holds the highlight colour in a selected row.
  const QPen pen = APainter.pen();
  const QBrush brush = APainter.brush();
  APainter.setPen(Qt::black);
  // No colour is shown as an empty box with both diagonals, which tells it apart from a white
  // swatch.
  if (color == scTransparent || color == scNotDefined) {
    APainter.setBrush(Qt::NoBrush);
    APainter.drawRect(swatch);
    APainter.drawLine(swatch.topLeft(), swatch.bottomRight());
    APainter.drawLine(swatch.bottomLeft(), swatch.topRight());
  } else {
    APainter.setBrush(ToQColor(color & 0xFFFFFF));
    APainter.drawRect(swatch);
  }
  APainter.setBrush(brush);
  APainter.setPen(pen);
  if (FColorRectWidth < 0) return;
  QRect text = ARect;
  const int32_t indent = 2 * FColorRectOffset + FColorRectWidth;
  if (ARightToLeft)
    text.setRight(text.right() - indent);
  else
    text.setLeft(text.left() + indent);
  APainter.drawText(text, Qt::AlignVCenter | (ARightToLeft ? Qt::AlignRight : Qt::AlignLeft), AText);
}

void TsCellCombobox::paintEvent(QPaintEvent* AEvent) {
  if (!IsColorBox()) {
    QComboBox::paintEvent(AEvent);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The style draws just the frame and the arrow; what stands in the field is drawn below, so text
  // and icon are taken out of the option.
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  painter.setPen(palette().color(QPalette::Text));
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  // A listed colour is drawn as its item is in the open list. One outside the list has index -1
  // and is drawn from FShownColor, with the name ShowFormat put into the placeholder text for a
  // font colour. With neither, the placeholder stands alone.
  if (currentIndex() >= 0)
    DrawColorItem(painter, field, currentIndex(), rightToLeft);
  else if (HasSwatch(FShownColor))
    DrawColor(painter, field, FShownColor, placeholderText(), rightToLeft);
  else
    painter.drawText(field, Qt::AlignVCenter | Qt::AlignLeft, placeholderText());
}

}  // namespace celvane
