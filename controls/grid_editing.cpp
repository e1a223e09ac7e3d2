// In-place editing in the worksheet grid: what the editor shows, where it
// sits, how the typed text goes into the sheet, the formula check at every exit
// from the editor, and the keys the grid handles itself.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <cmath>

#include "controls/ctrlstrings.h"
#include "controls/editedtext.h"
#include "controls/formulafix.h"
#include "controls/refcycle.h"
#include "controls/roDadovediradGrid.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/worksheet_edit.h"
#include "runtime/CounterScope.h"
#include "runtime/DateTime.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

class TsMultilineStringCellEditor : public QPlainTextEdit {
 public:
  explicit TsMultilineStringCellEditor(QWidget* AParent) : QPlainTextEdit(AParent) {
    setObjectName("MultilineStringEditor");
    setFrameStyle(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The editor grows with its text instead (FitEditorHeight); a scroll bar has no room in a cell.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(kDocumentMargin);
    hide();
  }
  static constexpr int kDocumentMargin = 1;
  // The height its lines need at its width.
  int NeededHeight() const {
    const QFontMetrics metrics(font());
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
      lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    return std::max(lines, 1) * metrics.lineSpacing() + 2 * kDocumentMargin + 1;
  }

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override {
    // A line break goes into the text; a plain Return is the grid's (it reaches the grid's filter first).
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) &&
        (AEvent->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
      insertPlainText("\n");
      return;
    }
    QPlainTextEdit::keyPressEvent(AEvent);
  }
};

// ---------------------------------------------------------------- formula check

bool TsCustomWorksheetGrid::CheckFormulaText(const std::string& AText, std::string& AErrMsg) {
  AErrMsg.clear();
  FCheckedText.reset();
  TsWorksheet* sheet = Worksheet();
  if (!sheet || AText.empty() || AText[0] != '=') return true;
  try {
    FCheckedText.emplace(*sheet, SheetRowOf(Row()), SheetColOf(Col()), AText);
  } catch (const std::exception& e) {
    AErrMsg = e.what();
    return false;
  }
  return true;
}

// True (after telling the user) when the text being typed is a formula that does not parse.
bool TsCustomWorksheetGrid::FormulaRefused() {
  if (!EditorMode()) return false;
  std::string message;
  if (CheckFormulaText(FEditorText, message)) return false;
  const std::string corrected =
      OnOfferCorrection ? CorrectedFormula(*Worksheet(), SheetRowOf(Row()), SheetColOf(Col()), FEditorText)
                        : "";
  if (corrected.empty()) {
    ShowEditorError(message);
    return true;
  }
  bool taken = false;
  {
    const TValueScope pending(FRefocusPending, true);
    taken = OnOfferCorrection(Format(rsOfferCorrectedFormula, message, corrected));
  }
  Editor()->setFocus(Qt::OtherFocusReason);
  if (!taken) return true;
  SetEditorText(Editor(), QString::fromStdString(corrected));
  FEditorText = corrected;
  return false;
}

// A message box takes the focus from the editor while it is open; that focus
// change must not check the text once more and show the same error again.
void TsCustomWorksheetGrid::ShowEditorError(const std::string& AMessage) {
  const TValueScope pending(FRefocusPending, true);
  EffectiveSource()->ShowError(AMessage);
}

// ---------------------------------------------------------------- editor protocol

bool TsCustomWorksheetGrid::CanEditShow() {
  return TCustomDrawGrid::CanEditShow() && Worksheet() && !FActiveCellLocked;
}

std::string TsCustomWorksheetGrid::RawEditText(const TCell* ACell) {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet || !ACell) return {};
  if (TsWorksheet::IsMerged(ACell))
    if (const TCell* base = sheet->FindMergeBase(ACell)) ACell = base;
  std::string formula = HasFormula(ACell) ? sheet->ReadFormulaAsString(ACell, true) : std::string();
  if (!formula.empty()) return formula[0] == '=' ? formula : std::string("=").append(formula);
  switch (ACell->ContentType) {
    case cctNumber:
      return FloatToStr(ACell->NumberValue, Workbook()->FormatSettings());
    case cctDateTime:
      return FormatDateTime(ACell->DateTimeValue < 1 ? "tt" : "c", ACell->DateTimeValue,
                            Workbook()->FormatSettings());
    default:
      return sheet->ReadAsText(ACell);
  }
}

QString TsCustomWorksheetGrid::GetEditText(int32_t ACol, int32_t ARow) {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet) return {};
  if (FRawEditMode)
    return QString::fromStdString(RawEditText(sheet->FindCell(SheetRowOf(ARow), SheetColOf(ACol))));
  return QString::fromStdString(CellDisplayText(ACol, ARow, true));
}

void TsCustomWorksheetGrid::SetEditText(int32_t, int32_t, const QString& AText) {
  FEditorText = AText.toStdString();
}

QWidget* TsCustomWorksheetGrid::EditorWidget() {
  if (FEditorLineMode != elmMultiLine) return TCustomDrawGrid::EditorWidget();
  if (!FMemoEditor) {
    FMemoEditor = new TsMultilineStringCellEditor(viewport());
    QObject::connect(FMemoEditor, &QPlainTextEdit::textChanged, this, [this] {
      if (!FMemoEditor->isVisible()) return;
      EditTextChanged(Col(), Row(), FMemoEditor->toPlainText());
      FitEditorHeight();
    });
  }
  return FMemoEditor;
}

void TsCustomWorksheetGrid::PlaceEditor(QWidget* AEditor) {
  const TsWorksheet* sheet = Worksheet();
  // The start text is what the editor was given, so that an unchanged text writes nothing.
  FEditStartText = FRawEditMode && sheet ? RawEditText(sheet->FindCell(SheetRowOf(Row()), SheetColOf(Col())))
                                         : CellDisplayText(Col(), Row(), true);
  FEditorText = EditorText().toStdString();
  FCheckedText.reset();
  if (!sheet) {
    TCustomDrawGrid::PlaceEditor(AEditor);
    return;
  }
  TsRect rect = GridRect(Col(), Row());
  const TCell* cell = sheet->FindCell(SheetRowOf(Row()), SheetColOf(Col()));
  uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (TsWorksheet::IsMerged(cell) && sheet->FindMergedRange(cell, r1, c1, r2, c2))
    rect = SpanRect(int32_t(GridColOf(c1)), int32_t(GridRowOf(r1)), int32_t(GridColOf(c2)),
                    int32_t(GridRowOf(r2)));
  const int32_t inset = FSelectionPen.width() / 2;
  rect = {rect.Left + inset, rect.Top + inset + 1, rect.Right - inset, rect.Bottom - inset};
  if (FSelectionPen.width() % 2 == 0) rect.Left -= 1;
  QFont font = CellFont(Col(), Row());
  font.setPointSizeF(std::max(1.0, font.pointSizeF() * ZoomFactor()));
  AEditor->setFont(font);
  const TsColor background = CellBackground(Col(), Row());
  QPalette palette = AEditor->palette();
  palette.setColor(QPalette::Base, background == scTransparent || background == scNotDefined
                                       ? Color()
                                       : ToQColor(background));
  AEditor->setPalette(palette);
  AEditor->setGeometry(
      ToViewport(QRect(rect.Left, rect.Top, std::max(rect.Width() - 1, 1), std::max(rect.Height() - 1, 1))));
  FEditorCellHeight = AEditor->height();
  FitEditorHeight();
}

// The multi-line editor is at least as tall as its lines, so that a font larger than the row
// leaves nothing cut off; it grows downwards over the cells below.
void TsCustomWorksheetGrid::FitEditorHeight() {
  if (!FMemoEditor || Editor() != FMemoEditor) return;
  const int height = std::max(FEditorCellHeight, FMemoEditor->NeededHeight());
  if (height != FMemoEditor->height()) FMemoEditor->resize(FMemoEditor->width(), height);
}

void TsCustomWorksheetGrid::EditorRefused() {
  if (!FActiveCellLocked || FLockNoted) return;
  FLockNoted = true;
  EffectiveSource()->ShowNote(rsCellProtected);
}

void TsCustomWorksheetGrid::EditingDone() {
  TsWorksheet* sheet = Worksheet();
  const std::string text = FEditorText;
  const bool changed = text != FEditStartText;
  FEditorText.clear();
  FEditStartText.clear();
  std::optional<TsEditedText> checked = std::move(FCheckedText);
  FCheckedText.reset();
  if (!sheet || !changed) return;
  const uint32_t row = SheetRowOf(Row());
  const uint32_t col = SheetColOf(Col());
  try {
    if (checked && checked->Holds(*sheet, row, col, text))
      checked->Write();
    else
      WriteEditedText(*sheet, row, col, text);
  } catch (const std::exception& e) {
    ShowEditorError(e.what());
  }
}

bool TsCustomWorksheetGrid::EditorKey(QKeyEvent* AEvent) {
  FKeySwallowed = false;
  const bool lineBreak = (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) &&
                         (AEvent->modifiers() & (Qt::ShiftModifier | Qt::AltModifier));
  if (lineBreak && FMemoEditor && Editor() == FMemoEditor) return false;
  switch (AEvent->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (FormulaRefused()) {
        FKeySwallowed = true;
        return true;
      }
      break;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (ArrowLeavesEditor(AEvent) && FormulaRefused()) {
        FKeySwallowed = true;
        return true;
      }
      break;
    case Qt::Key_F4:
      if (CycleReferenceInEditor(Editor())) return true;
      break;
    case Qt::Key_Escape:
      if (FMemoEditor && Editor() == FMemoEditor)
        FMemoEditor->setPlainText(QString::fromStdString(FEditStartText));
      break;
    default:
      break;
  }
  return TCustomDrawGrid::EditorKey(AEvent);
}

void TsCustomWorksheetGrid::EditorFocusLost() {
  if (FRefocusPending) return;
  FSavedSelStart = EditorCaret();
  // The check waits until the focus change is complete, then takes the focus back when needed.
  QTimer::singleShot(0, this, [this] {
    if (!EditorMode()) return;
    std::string message;
    if (CheckFormulaText(FEditorText, message)) {
      EditorHide(true);
      return;
    }
    const TValueScope pending(FRefocusPending, true);
    EffectiveSource()->ShowError(message);
    // The user goes on typing where the caret was.
    Editor()->setFocus(Qt::OtherFocusReason);
    SetEditorCaret(FSavedSelStart);
  });
}

// ---------------------------------------------------------------- keys of the grid

namespace {

// Where Ctrl with an arrow goes from AFrom along one row or column of ACells
// (AFixed is that row or column): the last cell with content of the block
// AFrom lies in, or the next cell with content behind a gap, or ALimit (the
// sheet's edge that way) when there is none.
uint32_t DataEdge(const TsCells& ACells, bool AVertical, uint32_t AFixed, uint32_t AFrom, bool AForward,
                  uint32_t ALimit) {
  if (AFrom == ALimit) return AFrom;
  const uint32_t next = AForward ? AFrom + 1 : AFrom - 1;
  const auto at = [&](uint32_t AIndex) {
    return AVertical ? ACells.FindCell(AIndex, AFixed) : ACells.FindCell(AFixed, AIndex);
  };
  const auto indexOf = [&](const TCell* ACell) { return AVertical ? ACell->Row : ACell->Col; };
  TsCellEnumerator line = AVertical ? TsCellEnumerator(&ACells, next, AFixed, ALimit, AFixed, !AForward)
                                    : TsCellEnumerator(&ACells, AFixed, next, AFixed, ALimit, !AForward);
  if (HasContent(at(AFrom)) && HasContent(at(next))) {
    uint32_t last = AFrom;
    for (const TCell* cell : line) {
      const uint32_t index = indexOf(cell);
      if (index != (AForward ? last + 1 : last - 1) || !HasContent(cell)) break;
      last = index;
      if (last == ALimit) break;
    }
    return last;
  }
  for (const TCell* cell : line)
    if (HasContent(cell)) return indexOf(cell);
  return ALimit;
}

}  // namespace

// Ctrl with an arrow, Ctrl+End: the edge of the data block, the last used cell.
bool TsCustomWorksheetGrid::DataKey(QKeyEvent* AEvent) {
  TsWorksheet* sheet = Worksheet();
  const Qt::KeyboardModifiers mods =
      AEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (!sheet || (mods & ~Qt::ShiftModifier) != Qt::ControlModifier) return false;
  const bool extend = (mods & Qt::ShiftModifier) && GridOptions().Contains(goRangeSelect);
  uint32_t row = SheetRowOf(Row());
  uint32_t col = SheetColOf(Col());
  const uint32_t firstRow = 0, firstCol = 0;
  // Where the grid grows on the way, the keys go on to the sheet's edge.
  const bool grows = FAutoExpand.Contains(aeNavigation);
  const uint32_t lastRow = grows ? MaxSheetRow : SheetRowOf(RowCount() - 1);
  const uint32_t lastCol = grows ? MaxSheetCol : SheetColOf(ColCount() - 1);
  if (row > lastRow || col > lastCol) return false;
  const TsCells& cells = sheet->Cells();
  const bool rightToLeft = IsRightToLeft();
  switch (AEvent->key()) {
    case Qt::Key_End:
      if (cells.GetFirstCell()) {
        row = sheet->GetLastOccupiedRowIndex();
        col = sheet->GetLastOccupiedColIndex();
      } else {
        row = firstRow;
        col = firstCol;
      }
      break;
    case Qt::Key_Up:
      row = DataEdge(cells, true, col, row, false, firstRow);
      break;
    case Qt::Key_Down:
      row = DataEdge(cells, true, col, row, true, lastRow);
      break;
    case Qt::Key_Left:
      col = rightToLeft ? DataEdge(cells, false, row, col, true, lastCol)
                        : DataEdge(cells, false, row, col, false, firstCol);
      break;
    case Qt::Key_Right:
      col = rightToLeft ? DataEdge(cells, false, row, col, false, firstCol)
                        : DataEdge(cells, false, row, col, true, lastCol);
      break;
    default:
      return false;
  }
  if (int64_t(GridRowOf(row)) >= RowCount()) SetRowCount(int32_t(GridRowOf(row)) + 1);
  if (int64_t(GridColOf(col)) >= ColCount()) SetColCount(int32_t(GridColOf(col)) + 1);
  MoveTo(int32_t(GridColOf(col)), int32_t(GridRowOf(row)), extend);
  AEvent->accept();
  return true;
}

void TsCustomWorksheetGrid::ChangeSelectionContent(bool ADelete) {
  TsWorksheet* sheet = Worksheet();
  if (!sheet) return;
  const TsCellRangeArray selection = sheet->GetSelection();
  {
    // Every position the command changes must be open to changes.
    const TsSheetEdit edit(*sheet, selection, ekCells, rsStepDelete);
    if (!edit.Allowed()) {
      EffectiveSource()->ShowInfo(edit.Refusal());
      return;
    }
    if (ADelete)
      sheet->DeleteSelection();
    else
      sheet->EraseSelection(true);
  }
  // The selection stays where it was for the user.
  sheet->SetSelection(selection);
  InvalidateGrid();
}

void TsCustomWorksheetGrid::keyPressEvent(QKeyEvent* AEvent) {
  FKeySwallowed = false;
  const Qt::KeyboardModifiers mods =
      AEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool ctrlOnly = mods == Qt::ControlModifier;
  TsWorksheet* sheet = Worksheet();
  if (DataKey(AEvent)) return;
  switch (AEvent->key()) {
    case Qt::Key_PageDown:
      if (FAutoExpand.Contains(aeNavigation) && Row() == RowCount() - 1)
        SetRowCount(Row() + std::max(VisibleRowCount(), 1));
      break;
    case Qt::Key_End:
      if (FAutoExpand.Contains(aeNavigation) && Col() == ColCount() - 1)
        SetColCount(ColCount() + std::max(VisibleColCount(), 1));
      break;
    case Qt::Key_Delete:
      if (FActiveCellLocked)
        EditorRefused();
      else if (GridOptions().Contains(goEditing))
        ChangeSelectionContent(ctrlOnly);
      AEvent->accept();
      return;
    case Qt::Key_V:
    case Qt::Key_X:
      if (ctrlOnly && (!GridOptions().Contains(goEditing) || (sheet && sheet->IsProtected()))) {
        AEvent->accept();
        return;
      }
      break;
    case Qt::Key_F2:
      FRawEditMode = true;
      break;
    case Qt::Key_Space:
      // Selection keys, never a space typed over the cell.
      if ((mods == Qt::ShiftModifier || ctrlOnly) && GridOptions().Contains(goRangeSelect)) {
        SelectLinesOfSelection(ctrlOnly);
        AEvent->accept();
        return;
      }
      break;
    default:
      break;
  }
  TCustomDrawGrid::keyPressEvent(AEvent);
}

void TsCustomWorksheetGrid::keyReleaseEvent(QKeyEvent* AEvent) {
  if (FKeySwallowed && (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)) {
    FKeySwallowed = false;
    AEvent->accept();
    return;
  }
  TCustomDrawGrid::keyReleaseEvent(AEvent);
}

}  // namespace celvane
