#pragma once
// The main window: start-up and shutdown, the settings it keeps, the File
// commands, the recalculation commands and the deferral switch.
#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/mainlogic.h"
#include "app/settings/apikeys.h"
#include "app/settings/mainsettings.h"
#include "controls/dozActions.h"
#include "model/worksheet_fill.h"

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QShortcut;
class QToolBar;
class QTimer;

namespace celvane {

class TAIFunctions;
class TMRUMenuManager;
class TMultiRowTabBar;
class TsCellCombobox;
class TsCellEdit;
class TsCellIndicator;
class TsSpreadsheetInspector;
class TsWorkbookSource;
class TsWorkbookTabControl;
class TsWorksheetGrid;
class TsWorksheet;
struct TsCellRange;
class TMainActionHost;
class TMainForm;
class TStatusProgress;
class TsPageLayout;
struct TPrintChoice;

// The dialogs of the main window's commands that another part of the program
// supplies. Each hook is empty until its dialog is connected, and its command
// is shown disabled while it is empty. A hook shows its dialog modally (the
// search dialog is the exception: it stays open and selects what it finds) and
// returns true on OK with the values it was given changed; the command then
// applies them to the model.
struct TMainDialogs {
  // Sort: the grid the dialog reads its columns from; the parameters to sort the selection with.
  std::function<bool(TsWorksheetGrid* AGrid, TsSortParams& AParams)> Sort;
  // Search and replace: non-modal, works on the source's workbook itself.
  std::function<void(TsWorkbookSource* ASource)> Search;
  // New and edit hyperlink: the dialog's caption, the sheet, the link to change (target and tooltip).
  std::function<bool(const std::string& ACaption, TsWorksheet* ASheet, TsHyperlink& AHyperlink)> Hyperlink;
  // "Custom..." number format: the format string to change, and the active cell's value as a sample.
  std::function<bool(TsWorkbook* ABook, double ASample, std::string& AFormatString)> NumberFormat;
  // Row height and column width: caption, the height (width) in AUnits and its kind.
  std::function<bool(const std::string& ACaption, TsWorkbook* ABook, float& AHeight, TsSizeUnits& AUnits,
                     TsRowHeightType& AType)>
      RowHeight;
  std::function<bool(const std::string& ACaption, TsWorkbook* ABook, float& AWidth, TsSizeUnits& AUnits,
                     TsColWidthtype& AType)>
      ColWidth;
  // Fill series: the kind, unit, step and stop of the series, and the direction it runs in.
  std::function<bool(TsSeriesParams& AParams, TsFillDirection& ADirection)> FillSeries;
  // Move or copy sheet: the sheets' names, the index of the one to go before (their count: the end)
  // and whether to copy.
  std::function<bool(const std::vector<std::string>& ANames, int32_t& ABefore, bool& ACopy)> MoveSheet;
  // "More..." zoom: the sheet to preview on, the percentage.
  std::function<bool(TsWorksheet* ASheet, int32_t& APercent)> Zoom;
  // Worksheet protection: whether to protect (starts as the opposite of the sheet's state) and the items.
  std::function<bool(bool& AProtect, TsWorksheetProtections& AItems)> Protection;
  // AForDelimiter: offered for a file whose delimiter differs, the dialog opens on the page that holds it.
  std::function<bool(TsCSVParams& AParams, bool AForDelimiter)> CSVParams;
  std::function<void()> CurrencySymbols;
  std::function<bool(TFormatSettings& ASettings)> FormatSettings;
  // The AI back-ends' settings dialogs: the record to change.
  std::function<bool(TPerplexitySettings& ASettings)> PerplexitySettings;
  std::function<bool(TAskLocalSettings& ASettings)> AskLocalSettings;
  // Page setup: the sheet, and a copy of its page layout to change.
  std::function<bool(TsWorksheet* ASheet, TsPageLayout& ALayout)> PageSetup;
  // The system's print dialog: the printer to set up, what to print.
  std::function<bool(QPrinter& APrinter, TPrintChoice& AChoice)> Print;
  // The print preview of APrinter's pages, which APaint paints whenever the preview asks.
  std::function<void(QPrinter& APrinter, const std::function<void(QPrinter* APrinter)>& APaint)> PrintPreview;
};

struct TMainFormOptions {
  // Empty: the user's settings file.
  std::string SettingsFileName;
  // Null: the desktop's Secret Service.
  TApiKeyStore* KeyStore = nullptr;
  bool ShowAboutOnStart = true;
  // The command line after the program's name: a workbook, then a sheet index.
  std::vector<std::string> Arguments;
  // Sets the dialog hooks before the workbook of the command line is opened.
  std::function<void(TMainForm& AForm)> ConnectDialogs;
};

class TMainForm : public QMainWindow {
 public:
  // AAI: the AI functions, registered before the window exists, so that a
  // workbook named on the command line keeps its AI formulas.
  explicit TMainForm(TAIFunctions& AAI, TMainFormOptions AOptions = {});
  ~TMainForm() override;

  // Reads the settings file; the program calls it once the window exists.
  void BeforeRun();
  void ReadSettings();
  void WriteSettings();
  void SavePerplexitySettings();
  void SaveAskLocalSettings();
  // The Settings menu's two AI commands: the dialog, then the back-end's section of the settings file.
  void AcPerplexitySettingsExecute();
  void AcAskLocalSettingsExecute();

  void LoadFile(const std::string& AFileName);
  void RecentFileSelected(const std::string& AFileName);
  // Files dropped on the window: the first is opened, its format detected.
  void FormDropFiles(const std::vector<std::string>& AFileNames);
  void UpdateCaption();
  // Every row height worked out again from the cells' contents.
  void UpdateRowHeights();
  void ShowAboutOnStart();

  // ---- File commands; the dialogs' results go to the Accept functions.
  void AcFileNewExecute();
  void AcFileOpenExecute();
  void AcFileOpenAccept(const std::string& AFileName, int32_t AFilterIndex);
  void acFileSaveExecute();
  void AcFileSaveAsExecute();
  void AcFileSaveAsAccept(const std::string& AFileName, int32_t AFilterIndex);
  void AcFileExportExecute();
  void AcFileExportAccept(const std::string& AFileName, int32_t AFilterIndex);
  // Printing (app/smain_print.cpp): page setup, the print dialog, the preview and the PDF file.
  void AcFilePageSetupExecute();
  void AcFilePrintExecute();
  void AcFilePrintPreviewExecute();
  void AcFileExportPdfExecute();
  void AcFileExportPdfAccept(const std::string& AFileName);
  // Paints what AChoice names onto APrinter, with the progress in the status bar.
  void PrintPages(QPrinter& APrinter, const TPrintChoice& AChoice);
  // The long work in progress while it runs, else nil.
  TStatusProgress* PrintProgress() const { return FPrintProgress; }
  void AcAboutExecute();
  // The folder, name and entry the save dialog starts with (entry -1: leave it).
  struct TSaveAsPreset {
    std::string Folder;
    std::string Name;
    int32_t FilterIndex = -1;
  };
  TSaveAsPreset SaveAsPreset() const;

  // ---- Recalculation and deferral
  void AcRecalculateFormulasExecute();
  void AcRecalculateSelectedCellExecute();
  void AcRecalculateSelectedRangeExecute();
  void AcSettingsDeferCalculationExecute();
  // The two switches of the Settings menu: formulas read with the files, row heights after every load.
  void AcSettingsReadFormulasExecute();
  void AcSettingsAutoUpdateRowheightsExecute();
  bool DeferFormulaCalculation() const;
  // The formula cells of ARange (sheet rows and columns), without recalculating the workbook.
  void RecalculateSelectedRange(TsWorksheet* ASheet, const TsCellRange& ARange);
  // What the status bar says about the AI requests: their count while some are outstanding, then
  // how the last command that sent them ended, or how many Esc cancelled.
  std::string AIStatusText() const;

  TsWorkbookSource* WorkbookSource() const { return FWorkbookSource; }
  TsWorksheetGrid* WorksheetGrid() const { return FWorksheetGrid; }
  TsWorkbookTabControl* WorkbookTabControl() const { return FWorkbookTabControl; }
  TsCellEdit* CellEdit() const { return FCellEdit; }
  TsCellIndicator* CellIndicator() const { return FCellIndicator; }
  TsSpreadsheetInspector* Inspector() const { return FInspector; }
  // The panel beside the grid that holds the inspector and its tabs (hidden at start).
  QWidget* InspectorPanel() const { return FInspectorPanel; }
  TMultiRowTabBar* InspectorTabs() const { return FInspectorTabs; }
  TsCellCombobox* FontnameCombo() const { return FFontnameCombo; }
  TsCellCombobox* FontsizeCombo() const { return FFontsizeCombo; }
  TsCellCombobox* FontColorCombobox() const { return FFontColorCombobox; }
  TsCellCombobox* BackgroundColorCombobox() const { return FBackgroundColorCombobox; }
  TMRUMenuManager* MRUMenuManager() const { return FMRUMenuManager; }
  TAIFunctions& AIFunctions() const { return FAI; }
  const TFileDialogFilter& OpenFilter() const { return FOpenFilter; }
  const TFileDialogFilter& SaveFilter() const { return FSaveFilter; }
  const std::string& SettingsFileName() const { return FSettingsFileName; }
  QAction* Action(const std::string& AName) const;
  // The spreadsheet action behind a command; nil for the window's own commands.
  TsSpreadsheetAction* SpreadsheetAction(const std::string& AName) const;
  // Enabled and checked states from the selection, the sheet and the clipboard; runs
  // at once, while changes of the model ask for one coalesced run (ScheduleActionUpdate).
  void UpdateActions();
  void ScheduleActionUpdate();
  // The captions of Undo and Redo, naming the steps they take.
  void UpdateUndoTexts();
  // The menu bar's menus, the tool bars and the pop-up menus by their names.
  QMenu* Menu(const std::string& AName) const;
  QToolBar* ToolBar(const std::string& AName) const;
  // The names in the lists of the menus, tool bars and pop-ups that no command has: left out of
  // them, so none in a sound build.
  const std::vector<std::string>& UnknownMenuEntries() const { return FUnknownMenuEntries; }

  // ---- Row, column, view and settings commands
  // Rows (columns) as many as the selected ones, before them or, with AAfter, after them.
  void AcRowAddExecute(bool AAfter = false);
  void AcRowDeleteExecute();
  void AcColAddExecute(bool AAfter = false);
  void AcColDeleteExecute();
  void HideOrShowSelection(bool ARows, bool AHide);
  // Undo (redo) in the focused text box, else of the workbook's last step.
  void AcUndoRedoExecute(bool AUndo);
  bool UndoRedoEnabled(bool AUndo) const;
  // Frozen rows (columns) up to AGridIndex, 0 for none, as an undoable edit of the sheet's view.
  void SetFrozenPanes(bool ARows, int32_t AGridIndex);
  void SetPageBreak(bool ARow, uint32_t AIndex, bool AOn);
  void AcRowHeightExecute();
  void AcColWidthExecute();
  void AcSortExecute();
  void AcSortColAscExecute();
  void AcWorksheetProtectionExecute();
  void AcZoomMoreExecute();
  void AcSettingsCSVParamsExecute();
  // The CSV parameters of the settings file; a confirmed dialog's are written back there.
  void ReadCSVParams();
  void SaveCSVParams();
  // A .csv or .txt file that seems delimited otherwise than the parameters say offers their dialog first.
  void OfferCSVParams(const std::string& AFileName);
  void AcSettingsFormatSettingsExecute();
  // Shows or hides the inspector as the View menu's entry is checked.
  void AcViewInspectorExecute();
  // The 46 named colours of the two colour boxes.
  void ColorComboboxAddColors(TsCellCombobox* ABox);
  void HyperlinkHandler(const std::string& ACaption, TsHyperlink& AHyperlink);
  void AcNumFormatCustomGetNumberFormatString(std::string& ANumFormatStr);
  // Copy (Custom) and Paste (Custom): the selection as text, and text pasted with its references moved.
  void AcCopyCustomExecute();
  void AcPasteCustomExecute();

  TMainDialogs Dialogs;

  // The file dialogs: AFilter's entries, the folder, name and entry to start
  // with (entry -1: the dialog's last); the chosen file and entry, or false
  // when the user cancelled. A Qt file dialog unless replaced (tests).
  enum TFileDialogKind : uint8_t { fdkOpen, fdkSaveAs, fdkExport, fdkExportPdf };
  struct TFileChoice {
    std::string FileName;
    int32_t FilterIndex = 0;
  };
  std::function<bool(TFileDialogKind AKind, const TFileDialogFilter& AFilter, const TSaveAsPreset& APreset,
                     TFileChoice& AChoice)>
      ChooseFileName;
  // Closing, opening another workbook or starting a new one with unsaved changes asks this first:
  // Save (as the Save command does), Discard, or Cancel (the command does not go on). A message box
  // unless replaced (tests).
  enum TSaveChangesAnswer : uint8_t { scaSave, scaDiscard, scaCancel };
  std::function<TSaveChangesAnswer(const std::string& AQuestion)> AskSaveChanges;
  // Every message of a command goes to one of these: a notice, what is lost (what a read passed over,
  // what a save leaves out), a failure. Message boxes with the icon of each unless replaced (tests).
  std::function<void(const std::string& AMessage)> ShowMessage;
  std::function<void(const std::string& AMessage)> ShowWarning;
  std::function<void(const std::string& AMessage)> ShowError;
  // The title of the window's boxes: the command that raised them ("Rename worksheet", "Save as"), else
  // the dialog they belong to (TBoxOwnerScope), else the program's name. A box's title names the box,
  // not the workbook the window shows.
  std::string BoxTitle() const;
  // The questions and small editors of the commands; Qt dialogs unless replaced (tests).
  std::function<bool(const std::string& AQuestion)> AskQuestion;
  std::function<bool(const std::string& ACaption, const std::string& APrompt, std::string& AText)> InputText;
  // The input box stays open while ACheck finds fault with the text: the fault is shown over it and
  // the text selected for another try.
  std::function<bool(const std::string& ACaption, const std::string& APrompt, std::string& AText,
                     const TsTextCheck& ACheck)>
      InputCheckedText;
  std::function<bool(const std::string& ACaption, std::string& AText)> EditComment;
  std::function<bool(TsFont& AFont)> ChooseFont;
  std::function<bool(TsColor& AColor)> ChooseColor;

  // The window the boxes of ShowMessage, ShowError and the questions stand over: the box owner while
  // one is set (TBoxOwnerScope), else the modal dialog that is open, else the main window.
  QWidget* BoxParent() const;
  // While it lives, the boxes of the main window's hooks belong to AOwner (a non-modal dialog that
  // reports through them, as the search dialog does).
  class TBoxOwnerScope {
   public:
    TBoxOwnerScope(TMainForm& AForm, QWidget* AOwner);
    ~TBoxOwnerScope();
    TBoxOwnerScope(const TBoxOwnerScope&) = delete;
    TBoxOwnerScope& operator=(const TBoxOwnerScope&) = delete;

   private:
    TMainForm& FForm;
    QPointer<QWidget> FPrevious;
  };

 protected:
  // Ctrl+Shift with the wheel over the grid zooms by 5 % a notch.
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

 private:
  friend class TMainActionHost;
  // The actions of the table of commands (smain_actiontable.cpp) and their updates.
  void CreateActions();
  // The Qt boxes behind AskQuestion, InputText, InputCheckedText, EditComment, ChooseFont and ChooseColor.
  void CreateDialogHooks();
  bool CellsEditable() const;
  void CreateMenus();
  void CreateToolBars();
  // The command of a menu or tool-bar list's entry; nil, and noted, for a name no command has.
  QAction* ListedAction(const std::string& AName);
  void CreateControls();
  void CreateInspector();
  void CreateFormatBoxes();
  void FitToolBars();
  void StoreInspectorSettings(TMainFormSettings& ASettings) const;
  void ApplyInspectorSettings(const TMainFormSettings& ASettings);
  void ProcessCommandLine();
  // Runs a command: the hourglass while it works, its messages and errors shown afterwards.
  void RunCommand(const std::function<void()>& ACommand);
  // The command behind AAction, run with its name as the title of the boxes it shows.
  void RunAction(const QAction& AAction, const std::function<void()>& ACommand);
  QAction* AddAction(const std::string& AName, const QString& ACaption, const QString& AHint,
                     std::function<void()> AHandler);
  // A spreadsheet action joins the same table: its QAction runs the action's execute cycle.
  QAction* AddAction(const std::string& AName, std::unique_ptr<TsSpreadsheetAction> AAction);
  // When a window command applies (and is checked); asked by UpdateActions.
  void SetActionState(const std::string& AName, std::function<bool()> AEnabled,
                      std::function<bool()> AChecked = nullptr);
  void ExecuteSpreadsheetAction(TsSpreadsheetAction* AAction);
  TMainFormSettings CurrentSettings() const;
  void SaveToFile(const std::string& AFileName, TsSpreadFormatID AFormatID);
  // Before the workbook goes (AWhat: "closing", ...): false when the command is not to go on.
  bool SaveChangesBefore(const char* AWhat);
  // The AI answers arrive on worker threads and are written into the cells here.
  void ConnectAIRequests();
  void DisconnectAIRequests();
  void DeliverAIAnswers();
  void UpdateAIStatus();
  // Esc: the outstanding requests are cancelled, and the status bar says how many.
  void CancelAIRequests();
  // What the status bar says once no request is outstanding (a command's end), until the next run.
  void ShowAIRunEnd(const std::string& AText);

  TAIFunctions& FAI;
  TMainFormOptions FOptions;
  std::unique_ptr<TApiKeyStore> FOwnKeyStore;
  TApiKeyStore* FKeyStore;
  std::string FSettingsFileName;
  TsWorkbookSource* FWorkbookSource = nullptr;
  TsWorksheetGrid* FWorksheetGrid = nullptr;
  TsWorkbookTabControl* FWorkbookTabControl = nullptr;
  TsCellEdit* FCellEdit = nullptr;
  TsCellIndicator* FCellIndicator = nullptr;
  TsSpreadsheetInspector* FInspector = nullptr;
  QWidget* FInspectorPanel = nullptr;
  TMultiRowTabBar* FInspectorTabs = nullptr;
  TsCellCombobox* FFontnameCombo = nullptr;
  TsCellCombobox* FFontsizeCombo = nullptr;
  TsCellCombobox* FFontColorCombobox = nullptr;
  TsCellCombobox* FBackgroundColorCombobox = nullptr;
  TMRUMenuManager* FMRUMenuManager = nullptr;
  // The number in the title of the window's latest new workbook.
  int32_t FUntitledNumber = 1;
  TFileDialogFilter FOpenFilter;
  TFileDialogFilter FSaveFilter;
  // The save dialog's entry when Save as last closed (the first until then).
  int32_t FSaveFilterIndex = 0;
  struct TActionEntry {
    std::string Name;
    QAction* Action = nullptr;
    std::unique_ptr<TsSpreadsheetAction> Core;
    std::function<bool()> Enabled;
    std::function<bool()> Checked;
  };
  std::vector<TActionEntry> FActions;
  std::unique_ptr<TMainActionHost> FActionHost;
  QTimer* FActionTimer = nullptr;
  QObject* FActionListener = nullptr;
  std::vector<std::pair<std::string, QMenu*>> FMenus;
  std::vector<std::pair<std::string, QToolBar*>> FToolBars;
  std::vector<std::string> FUnknownMenuEntries;
  QMenu* FMnuFileReopen = nullptr;
  QMenu* FPuRecentFiles = nullptr;
  // The rectangle of the last Copy (Custom), worksheet indexes; none until then.
  bool FCustomCopyValid = false;
  TsCellRange FCustomCopyRange;
  // What the settings file said, kept for the keys the window does not show itself.
  TMainFormSettings FViewSettings;
  std::vector<std::string> FPendingMessages;
  QLabel* FAIStatus = nullptr;
  std::string FAIRunEnd;
  QShortcut* FAICancel = nullptr;
  // Esc was pressed once in this run: nothing more is sent, and the next Esc ends what is on its way.
  bool FAIStopped = false;
  std::atomic<bool> FAIDeliveryPosted{false};
  bool FClosing = false;
  QPointer<QWidget> FBoxOwner;
  // The command that runs (BoxTitle); empty between commands.
  std::string FCommandTitle;
  // The printing or PDF export in progress; nil between them.
  TStatusProgress* FPrintProgress = nullptr;
};

// "3 of 20 AI answers received. Press Esc to send no more, twice to end the requests on their way
// too.", or after the first Esc (AStopped) "3 of 8 AI answers received, nothing more is sent. Press
// Esc again to end the 5 requests on their way."
std::string AIProgressText(int32_t AAnswered, int32_t ATotal, bool AStopped = false);

// The Qt file dialog behind TMainForm::ChooseFileName.
bool RunFileDialog(QWidget* AParent, TMainForm::TFileDialogKind AKind, const TFileDialogFilter& AFilter,
                   const TMainForm::TSaveAsPreset& APreset, TMainForm::TFileChoice& AChoice);

}  // namespace celvane
