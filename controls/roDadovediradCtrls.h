#pragma once
// The hub between one workbook and the visual controls: the workbook source,
// which owns the workbook, follows its current sheet and fans every model
// change out to the listening controls, and the listener protocol itself; and
// the listening controls around the grid: sheet tabs, cell editor, address box.
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/longmessage.h"
#include "model/roDadovedirad.h"

namespace celvane {

enum TsNotificationItem : uint8_t {
  niWorkbook,
  niWorksheet,
  niWorksheetAdd,
  niWorksheetRemoving,
  niWorksheetRemove,
  niWorksheetRename,
  niWorksheetZoom,
  niCell,
  niSelection,
  niAbortSelection,
  niRow,
  niCol,
  // A command changed the cells of some ranges at once; AData is the const TsCellRangeArray.
  niCellRanges
};
using TsNotificationItems = TsSet<TsNotificationItem>;

// Every control that shows the source's workbook implements this. AData is the
// cell, sheet or index the change is about (see TsWorkbookSource), or nil.
class IsSpreadsheetListener {
 public:
  virtual ~IsSpreadsheetListener() = default;
  virtual void ListenerNotification(TsNotificationItems AChangedItems, void* AData = nullptr) = 0;
  // The source goes away or drops the control: the control forgets it.
  virtual void RemoveWorkbookSource() = 0;
};

// Row and column indexes travel in the data pointer of niRow and niCol.
inline void* IndexToData(uint32_t AIndex) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(AIndex));
}
inline uint32_t DataToIndex(void* AData) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(AData));
}

class TsWorkbookSource;
class TCustomDrawGrid;
using TsWorkbookSourceErrorEvent = std::function<void(TsWorkbookSource* ASender, const std::string& AMsg)>;

class TsWorkbookSource : public QObject {
 public:
  explicit TsWorkbookSource(QObject* AOwner = nullptr);
  ~TsWorkbookSource() override;

  // Called by the owner once its own set-up is done: loads FileName, or starts afresh.
  void Loaded();

  TsWorkbook* Workbook() const { return FWorkbook.get(); }
  // Counts the workbooks the source has held: a new workbook may take the
  // freed one's address, never its number.
  uint64_t WorkbookNumber() const { return FWorkbookNumber; }
  TsWorksheet* Worksheet() const { return FWorksheet; }

  bool AutoDetectFormat() const { return FAutoDetectFormat; }
  void SetAutoDetectFormat(bool AValue) { FAutoDetectFormat = AValue; }
  TsSpreadsheetFormat FileFormat() const;
  void SetFileFormat(TsSpreadsheetFormat AValue);
  TsSpreadFormatID FileFormatID() const { return FFileFormatID; }
  void SetFileFormatID(TsSpreadFormatID AFormatID);
  const std::string& FileName() const { return FFileName; }
  // Loads the file (a new workbook for ''); the name is kept only when the load succeeds.
  void SetFileName(const std::string& AFileName);
  TsWorkbookOptions Options() const { return FOptions; }
  void SetOptions(TsWorkbookOptions AValue);
  // Off: a loaded workbook shows the values its file stores; its read calculates only the formulas
  // without a stored value and those LoadCalculates picks, and later changes recalculate what they
  // reach (TsWorkbook::KeepStoredResults).
  bool CalcOnLoad() const { return FCalcOnLoad; }
  void SetCalcOnLoad(bool AValue) { FCalcOnLoad = AValue; }
  std::function<bool(const TsFormula&)> LoadCalculates;

  void CreateNewWorkbook();
  // AFormatID -1 detects the format; AWorksheetIndex -1 takes the file's active sheet.
  void LoadFromSpreadsheetFile(const std::string& AFileName, TsSpreadFormatID AFormatID = -1,
                               int32_t AWorksheetIndex = -1);
  void SaveToSpreadsheetFile(const std::string& AFileName, TsSpreadFormatID AFormatID,
                             bool AOverwriteExisting);
  // True while the workbook differs from what was made, loaded or saved: its undo stack stands
  // elsewhere than at the last save, or something outside the edits (an AI answer) changed it.
  bool Modified() const;
  // The last edit undone (redone): its sheet and selection come back; false when there was none.
  bool Undo();
  bool Redo();
  // The bytes the undo steps of each workbook the source holds may keep.
  size_t UndoByteLimit() const { return FUndoByteLimit; }
  void SetUndoByteLimit(size_t AValue);
  // Makes AWorkbook (read elsewhere) the source's workbook, or, for the current
  // workbook itself, reports it afresh; an index beyond the list takes the last sheet.
  void AdoptWorkbook(std::unique_ptr<TsWorkbook> AWorkbook, int32_t AWorksheetIndex = -1);

  void SelectWorksheet(TsWorksheet* AWorksheet);
  void SelectCell(uint32_t ARow, uint32_t ACol);
  // ARange becomes the selection with its first cell active.
  void SelectRange(const TsCellRange& ARange);

  // Listeners are QObjects that implement IsSpreadsheetListener.
  void AddListener(QObject* AListener);
  void RemoveListener(QObject* AListener);
  void NotifyListeners(TsNotificationItems AChangedItems, void* AData = nullptr);
  int32_t ListenerCount() const { return static_cast<int32_t>(FListeners.size()); }

  // The copy actions arm an operation that the next move of the active cell runs.
  void SetPendingOperation(TsCopyOperation AOperation, const TsCellRangeArray& ASelection);
  TsCopyOperation PendingOperation() const { return FPendingOperation; }

  // The selection of the current sheet to and from the system clipboard.
  void CopyCellsToClipboard();
  void CutCellsToClipboard();
  void PasteCellsFromClipboard(TsCopyOperation AOperation);

  // Every message the controls show goes through here: to OnMessage when assigned, else to OnError,
  // else into a message box. ShowInfo for notices, ShowWarning for what a read passed over or a save
  // left out (the workbook's error log), ShowError for failures.
  void ShowError(const std::string& AMsg) { ShowMessage(AMsg, mkError); }
  void ShowWarning(const std::string& AMsg) { ShowMessage(AMsg, mkWarning); }
  void ShowInfo(const std::string& AMsg) { ShowMessage(AMsg, mkInformation); }
  // A passing note that needs no answer (why a key did nothing): OnNote when assigned, else nothing,
  // so that no box interrupts the user.
  void ShowNote(const std::string& AMsg) {
    if (OnNote) OnNote(AMsg);
  }
  // A command changed the cells of ARanges while their notifications were held: the controls repaint
  // once; the rows of a small change are fitted to their new contents.
  void CellsChanged(const TsCellRangeArray& ARanges);

  TsWorkbookSourceErrorEvent OnError;
  std::function<void(const std::string& AMsg, TMessageKind AKind)> OnMessage;
  std::function<void(const std::string& AMsg)> OnNote;
  TsOnQueryPassword OnQueryPassword;

 private:
  void ShowMessage(const std::string& AMsg, TMessageKind AKind);
  void InternalCreateNewWorkbook(std::unique_ptr<TsWorkbook> AWorkbook);
  void InternalLoadWorkbook(const std::string& AFileName, bool AAutoDetect, TsSpreadFormatID AFormatID,
                            int32_t AWorksheetIndex, const std::string& APassword);
  std::string QueryPassword();
  void ExecutePendingOperation();
  void AbortSelection() { NotifyListeners({niAbortSelection}); }

  void WorkbookOpenedHandler(TsWorkbook* ASender);
  void WorksheetAddedHandler(TsWorkbook* ASender, TsWorksheet* ASheet);
  void WorksheetChangedHandler(TsWorkbook* ASender, TsWorksheet* ASheet);
  void WorksheetRemovingHandler(TsWorkbook* ASender, TsWorksheet* ASheet);
  void WorksheetRemovedHandler(TsWorkbook* ASender, int32_t ASheetIndex);
  void WorksheetRenamedHandler(TsWorkbook* ASender, TsWorksheet* ASheet);
  void WorksheetSelectedHandler(TsWorkbook* ASender, TsWorksheet* ASheet);
  void CellChangedHandler(TsWorksheet* ASender, uint32_t ARow, uint32_t ACol);
  void CellFontChangedHandler(TsWorksheet* ASender, uint32_t ARow, uint32_t ACol);
  void RowChangedHandler(TsWorksheet* ASender, uint32_t ARow);
  void ColChangedHandler(TsWorksheet* ASender, uint32_t ACol);
  void CellSelectedHandler(TsWorksheet* ASender, uint32_t ARow, uint32_t ACol);
  void WorksheetZoomHandler(TsWorksheet* ASender);
  void EditedHandler(TsWorksheet* ASheet, const TsCellRangeArray& ARanges, TsEditKind AKind);
  // A change reached the source: it counts unless an edit or an undo is running, whose
  // changes the undo stack counts.
  void MarkModified();

  std::unique_ptr<TsWorkbook> FWorkbook;
  uint64_t FWorkbookNumber = 0;
  TsWorksheet* FWorksheet = nullptr;
  // Entries become empty while a pass runs and are purged after it.
  std::vector<QPointer<QObject>> FListeners;
  int32_t FNotifyDepth = 0;
  bool FAutoDetectFormat = true;
  bool FCalcOnLoad = true;
  std::string FFileName;
  TsSpreadFormatID FFileFormatID = sfOOXML;
  TsSpreadFormatID FUserFileFormatID = 0;
  // The current workbook was read from a password-protected file and has not
  // been saved since; the password itself is never kept.
  bool FFromEncryptedFile = false;
  bool FPasswordAsked = false;
  TsCellRangeArray FPendingSelection;
  TsCopyOperation FPendingOperation = coNone;
  TsWorkbookOptions FOptions;
  bool FModified = false;
  size_t FUndoByteLimit = TsUndoStack::kDefaultByteLimit;
};

// The link of a listening control to its source. Attach stores the new source
// before it leaves the old one, so the old source's RemoveWorkbookSource call
// back into the control cannot undo or repeat the change.
class TsSourceLink {
 public:
  TsWorkbookSource* Source() const { return FSource; }
  // False when ASource is already the source.
  bool Attach(QObject* AListener, TsWorkbookSource* ASource);
  // True while Attach leaves the old source: RemoveWorkbookSource then has nothing to do.
  bool Detaching() const { return FDetaching; }

 private:
  TsWorkbookSource* FSource = nullptr;
  bool FDetaching = false;
};

// ---------------------------------------------------------------- sheet tabs

// One tab per worksheet in sheet order; picking a tab makes its sheet current.
class TsWorkbookTabControl : public QTabBar, public IsSpreadsheetListener {
 public:
  explicit TsWorkbookTabControl(QWidget* AParent = nullptr);
  ~TsWorkbookTabControl() override;

  TsWorkbookSource* WorkbookSource() const { return FLink.Source(); }
  void SetWorkbookSource(TsWorkbookSource* ASource);
  // Hidden sheets get a tab too while this is on (the default).
  bool ShowAllSheets() const { return FShowAllSheets; }
  void SetShowAllSheets(bool AValue) { FShowAllSheets = AValue; }
  // The names of the sheets that get a tab, in sheet order.
  std::vector<std::string> GetSheetList() const;

  // The source's current sheet becomes the next (or previous) sheet that has a tab; nothing at the end.
  void SelectNeighbourSheet(bool AForward);
  // The tab shown as selected: -1 while the current sheet has none.
  int32_t SelectedTab() const;

  void ListenerNotification(TsNotificationItems AChangedItems, void* AData = nullptr) override;
  void RemoveWorkbookSource() override;

 protected:
  void initStyleOption(QStyleOptionTab* AOption, int ATabIndex) const override;
  // A sheet's tab colour is a stripe along its tab's lower edge.
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  int32_t TabOfSheet(const std::string& AName) const;
  void TabChanged(int AIndex);
  void SetNoTabSelected(bool AValue);

  TsSourceLink FLink;
  bool FShowAllSheets = true;
  bool FNoTabSelected = false;
  int32_t FRebuildLock = 0;
};

// ---------------------------------------------------------------- cell editor

// The formula bar: shows the active cell's formula or value and writes what the
// user types back into that cell once it parses.
class TsCellEdit : public QPlainTextEdit, public IsSpreadsheetListener {
 public:
  // A longer text (more than a cell of the Excel formats holds) is shown up to here and cannot be edited
  // in the bar: laying out megabytes would hold the window, and writing the part back would cut the cell.
  static constexpr int64_t MaxShownChars = 32767;

  explicit TsCellEdit(QWidget* AParent = nullptr);
  ~TsCellEdit() override;

  TsWorkbookSource* WorkbookSource() const { return FLink.Source(); }
  void SetWorkbookSource(TsWorkbookSource* ASource);
  bool ShowHTMLText() const { return FShowHTMLText; }
  void SetShowHTMLText(bool AValue) { FShowHTMLText = AValue; }
  QString Text() const { return toPlainText(); }

  void ListenerNotification(TsNotificationItems AChangedItems, void* AData = nullptr) override;
  void RemoveWorkbookSource() override;

  // Writes the text that was in the editor when it lost the focus; false when
  // it is a formula that does not parse (the editor then takes the focus back).
  virtual bool CommitExitedText(const std::string& AText);
  virtual void ShowCell(const TCell* ACell);
  // Shows what is being typed into the grid's editor (unless this editor has the focus);
  // nothing is written here.
  void ShowEditorText(const QString& AText);
  // Shows the grid editor's text while the user types into a cell, and the cell
  // again once that editor closes. Handlers already on the grid's OnSetEditText
  // and OnEditorHidden keep running first.
  void FollowGridEditor(TCustomDrawGrid* AGrid);
  // Writes the editor's text into the active cell unless it is the cell's own; raises the
  // parser's message for a formula that does not parse, writing nothing.
  void WriteToCell();
  // The protection rule for the sheet's active cell.
  bool CanEditActiveCell() const;
  PCell SelectedCell() const;

  // Runs after a confirmed text was written (Return).
  std::function<void(TsCellEdit* ASender)> OnEditingDone;
  // Runs after Esc gave the cell's text back.
  std::function<void(TsCellEdit* ASender)> OnEditingCancelled;

 protected:
  // Esc that abandons an edit is the edit's, not a window shortcut's.
  bool event(QEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void focusInEvent(QFocusEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;

 private:
  void WriteTextToCell(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText);
  void SetCaret(int32_t APosition);
  void ShowErrorKeepingFocus(const std::string& AMessage);

  TsSourceLink FLink;
  bool FShowHTMLText = true;
  std::string FSavedText;
  bool FRefocusPending = false;
  std::string FExitText;
  TsWorksheet* FExitSheet = nullptr;
  uint32_t FExitRow = NoRowCol;
  uint32_t FExitCol = NoRowCol;
  int32_t FExitCaret = 0;
};

// ---------------------------------------------------------------- address box

// Shows the active cell's address, with the size of a larger selection, and
// selects the cell whose address the user types.
class TsCellIndicator : public QLineEdit, public IsSpreadsheetListener {
 public:
  explicit TsCellIndicator(QWidget* AParent = nullptr);
  ~TsCellIndicator() override;

  TsWorkbookSource* WorkbookSource() const { return FLink.Source(); }
  void SetWorkbookSource(TsWorkbookSource* ASource);
  void ListenerNotification(TsNotificationItems AChangedItems, void* AData = nullptr) override;
  void RemoveWorkbookSource() override;

  // The user is done with the box: an address confirmed, or Esc (which shows the current one again).
  // The program gives the keyboard back to the grid here.
  std::function<void(TsCellIndicator* ASender)> OnEditingDone;

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  void UpdateText();
  void FitToText();
  void EditingDone();

  TsSourceLink FLink;
};

// True when the clipboard holds cells in any format a paste can read.
bool SpreadsheetFormatInClipboard();
// The list separator of the desktop's locale: ';' where the decimal separator is ',', else ','.
char DesktopListSeparator();
// The shown values of ARanges as plain text: cells separated by tabs, rows by line breaks, one range
// after another; a value with a tab, a line break or a quote is quoted. AFormatSettings, when given,
// instead of the workbook's; the cells of AMerged but their first are shown empty.
std::string ShownValuesAsText(TsWorksheet& ASheet, const TsCellRangeArray& ARanges,
                              const TFormatSettings* AFormatSettings = nullptr,
                              const TsCellRangeArray& AMerged = {});
// The merged ranges that meet ARanges.
TsCellRangeArray MergedRangesMeeting(const TsWorksheet& ASheet, const TsCellRangeArray& ARanges);

}  // namespace celvane
