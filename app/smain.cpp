/*
 * Builds the main window around one workbook source and runs its start-up, closing, file drops and
 * settings. The constructor sets the message hooks and creates the source, then the actions, menus
 * and controls that share it, and opens a workbook named on the command line last. Menu commands
 * pass through RunAction and RunCommand, which turn exceptions into error boxes titled after the
 * command. Settings are read by BeforeRun after construction and written by closeEvent, with
 * CurrentSettings gathering the window's state for both.
 */
#include "app/smain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "ai/AIFunctions.h"
#include "app/busycursor.h"
#include "app/dialogs/sAbout.h"
#include "app/mainactions.h"
#include "app/printprogress.h"
#include "app/settings/mrumanager.h"
#include "app/settings/settingsfile.h"
#include "app/windowhabits.h"
#include "controls/longmessage.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "runtime/CounterScope.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/ReadBudget.h"

namespace celvane {

namespace {

// How long a note from FWorkbookSource stays in the status bar: 6000 ms, six seconds.
constexpr int kNoteMilliseconds = 6000;

}  // namespace

// Members are initialised in the order the class declares them, and this list depends on it:
// FOptions must be filled before FOwnKeyStore reads it, and FOwnKeyStore before FKeyStore takes
// its pointer. An own key store is made just when the options bring none; FKeyStore never owns
// what it points to. SettingsFileName needs its namespace here because the member of the same name
// hides it.
TMainForm::TMainForm(TAIFunctions& AAI, TMainFormOptions AOptions)
    : FAI(AAI),
      FOptions(std::move(AOptions)),
      FOwnKeyStore(FOptions.KeyStore ? nullptr : std::make_unique<TSecretServiceKeyStore>()),
      FKeyStore(FOptions.KeyStore ? FOptions.KeyStore : FOwnKeyStore.get()),
      FSettingsFileName(FOptions.SettingsFileName.empty() ? celvane::SettingsFileName()
                                                          : FOptions.SettingsFileName) {
  // A read's error log may hold thousands of lines: long texts get a box that fits the screen.
  ShowMessage = [this](const std::string& AMessage) {
    ShowMessageBox(BoxParent(), BoxTitle(), AMessage, mkInformation);
  };
  ShowWarning = [this](const std::string& AMessage) {
    ShowMessageBox(BoxParent(), BoxTitle(), AMessage, mkWarning);
  };
  ShowError = [this](const std::string& AMessage) {
    ShowMessageBox(BoxParent(), BoxTitle(), AMessage, mkError);
  };
  // Esc or the box's close button gives Qt's Cancel answer. Whatever is neither Save nor Discard
  // ends as scaCancel, so an unclear answer never loses changes.
  AskSaveChanges = [this](const std::string& AQuestion) {
    const QMessageBox::StandardButton answer = QMessageBox::question(
        BoxParent(), QString::fromStdString(BoxTitle()), QString::fromStdString(AQuestion),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    return answer == QMessageBox::Save ? scaSave : answer == QMessageBox::Discard ? scaDiscard : scaCancel;
  };
  ChooseFileName = [this](TFileDialogKind AKind, const TFileDialogFilter& AFilter,
                          const TSaveAsPreset& APreset, TFileChoice& AChoice) {
    return RunFileDialog(this, AKind, AFilter, APreset, AChoice);
  };
  // Qt shows its modified mark where [*] stands and hides the placeholder otherwise.
  setWindowTitle("Quorvel Celvane[*]");
  setGeometry(401, 242, 1120, 709);
  setAcceptDrops(true);

  // Must exist before CreateControls, which hands it to the grid, the tabs and both cell boxes.
  // The window is its parent and deletes it.
  FWorkbookSource = new TsWorkbookSource(this);
  FWorkbookSource->SetAutoDetectFormat(false);
  FWorkbookSource->SetFileFormat(sfUser);
  // Values are current after every change: a recalculation before saving would only send every AI request
  // again.
  FWorkbookSource->SetOptions({boAutoCalc, boReadFormulas});
  // A load that keeps the file's values (deferred calculation) takes the AI formulas' values as their
  // answers.
  FWorkbookSource->LoadCalculates = &TAIFunctions::MayCallAIFunction;
  // The hook is looked up when a message arrives, not when this is set, so a ShowError replaced
  // later is the one called. Kinds other than error and warning go to ShowMessage.
  FWorkbookSource->OnMessage = [this](const std::string& AMessage, TMessageKind AKind) {
    (AKind == mkError ? ShowError : AKind == mkWarning ? ShowWarning : ShowMessage)(AMessage);
  };
  // Passing notes (why a key did nothing) stand in the status bar for a while.
  FWorkbookSource->OnNote = [this](const std::string& AMessage) {
    statusBar()->showMessage(QString::fromStdString(AMessage), kNoteMilliseconds);
  };

  // The order matters: menus and tool bars look their entries up among the actions, the event
  // filter below needs the grid from CreateControls, and FitToolBars measures bars that must
  // already be filled.
  CreateActions();
  CreateMenus();
  CreateControls();
  CreateInspector();
  CreateToolBars();
  CreateFormatBoxes();
  ConnectAIRequests();
  FWorksheetGrid->viewport()->installEventFilter(this);
  // A menu closed with Esc leaves the hint of the entry last under the mouse in the status bar.
  for (QMenu* menu : findChildren<QMenu*>())
    connect(menu, &QMenu::aboutToHide, statusBar(), &QStatusBar::clearMessage);
  FitToolBars();
  InstallWindowHabits(*this);

  FMRUMenuManager = new TMRUMenuManager(this);
  FMRUMenuManager->setObjectName("MRUMenuManager");
  FMRUMenuManager->SetIniFileName(FSettingsFileName);
  FMRUMenuManager->SetIniSection("RecentFiles");
  FMRUMenuManager->SetMaxRecent(16);
  FMRUMenuManager->SetMenuCaptionMask("&%x - %s");
  FMRUMenuManager->SetMenuItem(FMnuFileReopen);
  FMRUMenuManager->SetPopupMenu(FPuRecentFiles);
  FMRUMenuManager->OnRecentFile = [this](TMRUMenuManager*, const std::string& AFileName) {
    RunCommand([&] { RecentFileSelected(AFileName); });
  };

  FOpenFilter = BuildOpenFilter();
  FSaveFilter = BuildSaveFilter();
  // The dialog hooks and the CSV parameters have to be in place before ProcessCommandLine, because
  // loading a file there may need both.
  if (FOptions.ConnectDialogs) FOptions.ConnectDialogs(*this);
  RunCommand([this] { ReadCSVParams(); });
  UpdateCaption();
  ProcessCommandLine();
  // What is typed first goes into the cells, not into the address box.
  FWorksheetGrid->setFocus(Qt::OtherFocusReason);
  // A zero timer fires once the event loop runs, so the modal box does not hold up the
  // constructor. With the window as its context, it is dropped if the window goes first.
  if (FOptions.ShowAboutOnStart) QTimer::singleShot(0, this, [this] { ShowAboutOnStart(); });
}

// AI answers come from worker threads and FAI belongs to the caller, so the link is cut before the
// members those answers would reach are destroyed.
TMainForm::~TMainForm() {
  DisconnectAIRequests();
}

// ---------------------------------------------------------------- layout

// The first window is as wide as its tool bars, so that none hides buttons behind its overflow
// menu, within the screen's width.
void TMainForm::FitToolBars() {
  // Takes the widest bar plus 8 pixels, and never shrinks a window that is wide enough. On a
  // screen 1920 wide starting at 0, a bar of 1600 needs 1608; from x = 401 that would pass the
  // right edge, so the window moves to 1919 - 1608 + 1 = 312. The + 1 is there because
  // QRect::right() is the last pixel inside.
  int32_t needed = width();
  for (const auto& [name, bar] : FToolBars) needed = std::max(needed, bar->sizeHint().width() + 8);
  if (needed <= width()) return;
  QRect bounds = geometry();
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    needed = std::min(needed, area.width());
    bounds.setWidth(needed);
    if (bounds.right() > area.right()) bounds.moveLeft(std::max(area.left(), area.right() - needed + 1));
  } else {
    bounds.setWidth(needed);
  }
  setGeometry(bounds);
}

// ---------------------------------------------------------------- boxes

QWidget* TMainForm::BoxParent() const {
  // FBoxOwner is a QPointer: once its dialog is destroyed it reads as null and the choice falls
  // through to the next candidate.
  if (FBoxOwner) return FBoxOwner;
  // A box raised by a modal dialog stands over that dialog, not behind it over the window.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return const_cast<TMainForm*>(this);
}

// Scopes may nest: each remembers the owner it replaced and its destructor puts that one back. The
// remembered owner is a QPointer too, so a dialog deleted meanwhile comes back as null, not as a
// dangling pointer.
TMainForm::TBoxOwnerScope::TBoxOwnerScope(TMainForm& AForm, QWidget* AOwner)
    : FForm(AForm), FPrevious(AForm.FBoxOwner) {
  FForm.FBoxOwner = AOwner;
}

TMainForm::TBoxOwnerScope::~TBoxOwnerScope() {
  FForm.FBoxOwner = FPrevious;
}

// ---------------------------------------------------------------- actions and menus

QAction* TMainForm::AddAction(const std::string& AName, const QString& ACaption, const QString& AHint,
                              std::function<void()> AHandler) {
  auto* action = new QAction(ACaption, this);
  action->setObjectName(QString::fromStdString(AName));
  action->setToolTip(AHint.isEmpty() ? QString(ACaption).remove('&') : AHint);
  action->setStatusTip(action->toolTip());
  // RunAction lets no std::exception out, so the enabled and checked states are refreshed after a
  // failed command as well.
  connect(action, &QAction::triggered, this, [this, action, handler = std::move(AHandler)] {
    RunAction(*action, handler);
    UpdateActions();
  });
  FActions.push_back({AName, action, nullptr, nullptr, nullptr});
  return action;
}

// A linear search by exact name, null when nothing matches. The settings code uses the result
// without a check, so the names it passes must stay registered.
QAction* TMainForm::Action(const std::string& AName) const {
  for (const TActionEntry& entry : FActions)
    if (entry.Name == AName) return entry.Action;
  return nullptr;
}

void TMainForm::CreateControls() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  // Splitter3 between the address box and cell editor above and the sheet below.
  auto* splitter3 = new QSplitter(Qt::Vertical, central);
  splitter3->setObjectName("Splitter3");
  auto* panel3 = new QSplitter(Qt::Horizontal, splitter3);
  panel3->setObjectName("Panel3");
  FCellIndicator = new TsCellIndicator(panel3);
  FCellIndicator->setObjectName("CellIndicator");
  FCellEdit = new TsCellEdit(panel3);
  FCellEdit->setObjectName("CellEdit");
  // 150 + 970 is the window's starting width of 1120. The stretch factor then gives extra width to
  // the cell editor, while the address box keeps its own.
  panel3->setSizes({150, 970});
  panel3->setStretchFactor(1, 1);
  const int editorHeight = FCellIndicator->sizeHint().height() + 2;
  panel3->setMinimumHeight(editorHeight);

  auto* tabArea = new QWidget(splitter3);
  auto* tabLayout = new QVBoxLayout(tabArea);
  tabLayout->setContentsMargins(0, 0, 0, 0);
  tabLayout->setSpacing(0);
  FWorksheetGrid = new TsWorksheetGrid(tabArea);
  FWorksheetGrid->setObjectName("WorksheetGrid");
  FWorkbookTabControl = new TsWorkbookTabControl(tabArea);
  FWorkbookTabControl->setObjectName("WorkbookTabControl");
  // The grid asks for more room than a window may have; the tabs must stay in sight.
  FWorksheetGrid->setMinimumSize(100, 100);
  tabLayout->addWidget(FWorksheetGrid, 1);
  tabLayout->addWidget(FWorkbookTabControl);
  splitter3->setStretchFactor(0, 0);
  splitter3->setStretchFactor(1, 1);
  splitter3->setSizes({editorHeight, 600});
  layout->addWidget(splitter3);
  setCentralWidget(central);

  FWorksheetGrid->SetEditorLineMode(elmMultiLine);
  FWorksheetGrid->SetFrozenCols(0);
  FWorksheetGrid->SetFrozenRows(0);
  FWorksheetGrid->SetPageBreakPen(QPen(Qt::blue, 1, Qt::DashLine));
  FWorksheetGrid->SetTextOverflow(true);
  FWorksheetGrid->SetDefaultColWidth(64);
  FWorksheetGrid->SetDefaultRowHeight(22);
  QFont font("Arial");
  font.setPointSize(10);
  FWorksheetGrid->setFont(font);
  FWorksheetGrid->SetWorkbookSource(FWorkbookSource);
  FWorkbookTabControl->SetWorkbookSource(FWorkbookSource);
  FCellEdit->SetWorkbookSource(FWorkbookSource);
  FCellEdit->FollowGridEditor(FWorksheetGrid);
  FCellIndicator->SetWorkbookSource(FWorkbookSource);
  // After an address is entered, typing goes to the cells again.
  FCellIndicator->OnEditingDone = [this](TsCellIndicator*) {
    FWorksheetGrid->setFocus(Qt::OtherFocusReason);
  };
  // The bar got its tabs before it was shown; its layout still holds the height of an empty one.
  FWorkbookTabControl->setMinimumHeight(FWorkbookTabControl->sizeHint().height());
}

// ---------------------------------------------------------------- start-up and shutdown

void TMainForm::ProcessCommandLine() {
  if (FOptions.Arguments.empty()) return;
  const std::string& name = FOptions.Arguments[0];
  std::error_code ec;
  // Asked before the file is created below, since the sheet index counts just for a file that was
  // there already. The error_code form does not throw, which matters outside RunCommand.
  const bool existed = std::filesystem::exists(name, ec);
  RunCommand([&] {
    // A name that does not exist yet becomes a workbook with one sheet on disk, in the format of
    // its extension, and is then loaded like any other.
    if (!existed) {
      TsWorkbook book;
      book.AddWorksheet("Sheet1");
      book.WriteToFileByExtension(name, false);
    }
    FWorkbookSource->SetAutoDetectFormat(true);
    LoadFile(name);
    // A second argument that is no sheet index is ignored.
    int32_t index = 0;
    if (existed && FOptions.Arguments.size() > 1 && TryStrToInt(FOptions.Arguments[1], index))
      if (TsWorksheet* sheet = FWorkbookSource->Workbook()->GetWorksheetByIndex(index))
        FWorkbookSource->SelectWorksheet(sheet);
  });
}

// Works on a copy of the source's options, so the others, such as boAutoCalc, stay as they are.
// ReadSettings calls it too, after setting the check mark.
void TMainForm::AcSettingsReadFormulasExecute() {
  TsWorkbookOptions options = FWorkbookSource->Options();
  if (Action("AcSettingsReadFormulas")->isChecked())
    options.Include(boReadFormulas);
  else
    options.Exclude(boReadFormulas);
  FWorkbookSource->SetOptions(options);
}

// Switching on measures the rows at once; switching off leaves the present heights alone.
void TMainForm::AcSettingsAutoUpdateRowheightsExecute() {
  if (Action("AcSettingsAutoUpdateRowheights")->isChecked()) UpdateRowHeights();
}

void TMainForm::UpdateRowHeights() {
  const TBusyCursor busy;
  FWorksheetGrid->UpdateRowHeights(-1, true);
}

void TMainForm::BeforeRun() {
  RunCommand([this] { ReadSettings(); });
}

void TMainForm::ShowAboutOnStart() {
  TAboutForm about(this);
  about.exec();
}

void TMainForm::AcAboutExecute() {
  ShowAboutOnStart();
}

// True means the caller may go on. For a file budget.xlsx and AWhat "closing" the question reads:
// Save the changes to "budget.xlsx" before closing?
bool TMainForm::SaveChangesBefore(const char* AWhat) {
  if (!FWorkbookSource->Modified()) return true;
  const std::string& name = FWorkbookSource->FileName();
  const std::string question = name.empty() ? Format("Save the new workbook before %s?", AWhat)
                                            : Format("Save the changes to \"%s\" before %s?",
                                                     std::filesystem::path(name).filename().string(), AWhat);
  switch (AskSaveChanges(question)) {
    case scaSave:
      // RunCommand shows a failed save as a box and returns nothing, so Modified() is the one sign
      // of whether the save took place.
      RunCommand([this] { acFileSaveExecute(); });
      // A cancelled dialog or a failed save keeps the workbook with its changes.
      return !FWorkbookSource->Modified();
    case scaDiscard:
      return true;
    case scaCancel:
      break;
  }
  return false;
}

void TMainForm::closeEvent(QCloseEvent* AEvent) {
  // Long printing work stops first; the window closes when asked again.
  if (FPrintProgress) {
    FPrintProgress->Cancel();
    AEvent->ignore();
    return;
  }
  if (!SaveChangesBefore("closing")) {
    AEvent->ignore();
    return;
  }
  // The settings are worth keeping even when writing them fails.
  try {
    // Called without RunCommand, so a failure raises no box and does not keep the window open.
    WriteSettings();
  } catch (const std::exception&) {
  }
  AEvent->accept();
}

// Qt sends the drop just when the drag was accepted here. Links that are not local files are
// sorted out in dropEvent.
void TMainForm::dragEnterEvent(QDragEnterEvent* AEvent) {
  if (AEvent->mimeData()->hasUrls()) AEvent->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* AEvent) {
  std::vector<std::string> names;
  for (const QUrl& url : AEvent->mimeData()->urls())
    if (url.isLocalFile()) names.push_back(url.toLocalFile().toStdString());
  if (names.empty()) return;
  AEvent->acceptProposedAction();
  FormDropFiles(names);
}

void TMainForm::FormDropFiles(const std::vector<std::string>& AFileNames) {
  if (AFileNames.empty()) return;
  RunCommand([&] {
    FWorkbookSource->SetAutoDetectFormat(true);
    LoadFile(AFileNames.front());
  });
}

// Callers get no result: a refused command and a failed one both return normally, so whoever needs
// the outcome must check the state afterwards.
void TMainForm::RunCommand(const std::function<void()>& ACommand) {
  // Nothing changes the workbook while its pages are painted.
  if (FPrintProgress) return;
  try {
    ACommand();
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void TMainForm::RunAction(const QAction& AAction, const std::function<void()>& ACommand) {
  // The hint when it is a short name ("Rename worksheet"), else the caption without its accelerator
  // and dots ("Save as").
  QString title = AAction.toolTip().size() <= 32 ? AAction.toolTip() : AAction.text();
  title.remove('&');
  while (title.endsWith('.') || title.endsWith(' ')) title.chop(1);
  // The title lasts for this run, and BoxTitle prefers it to all others. With a long hint, the
  // caption "Save &as..." gives "Save as".
  const TValueScope<std::string> command(FCommandTitle, title.toStdString());
  RunCommand(ACommand);
}

std::string TMainForm::BoxTitle() const {
  if (!FCommandTitle.empty()) return FCommandTitle;
  // A dialog that reports through the window's boxes (the search dialog) names them.
  if (FBoxOwner && !FBoxOwner->windowTitle().isEmpty()) return FBoxOwner->windowTitle().toStdString();
  return "Quorvel Celvane";
}

// ---------------------------------------------------------------- settings

TMainFormSettings TMainForm::CurrentSettings() const {
  // Starts from the settings last read, so values not taken from the window here, such as
  // ReadMemoryLimitMB and UndoMemoryMB, are carried over when the settings are written.
  TMainFormSettings s = FViewSettings;
  // A maximized or minimized window reports its normal geometry, the size it returns to, instead
  // of the one it has now.
  const QRect bounds = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  s.Bounds = {bounds.x(), bounds.y(), bounds.width(), bounds.height()};
  s.Maximized = isMaximized();
  s.ReadFormulas = Action("AcSettingsReadFormulas")->isChecked();
  s.AutoUpdateRowHeights = Action("AcSettingsAutoUpdateRowheights")->isChecked();
  s.AutoComplete = ColumnAutoCompleteOn(*this);
  s.PerplexitySettings = FAI.PerplexitySettings;
  s.AskLocalSettings = FAI.AskLocalSettings;
  s.AskRemoteSettings = FAI.AskRemoteSettings;
  s.DeferFormulaCalculation = FAI.DeferFormulaCalculation;
  StoreInspectorSettings(s);
  return s;
}

void TMainForm::ReadSettings() {
  const auto file = OpenSettingsFile(FSettingsFileName);
  const TMainFormSettings s = ReadMainFormSettings(file->Ini(), CurrentSettings(), *FKeyStore);
  TWindowBounds bounds = s.Bounds;
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    bounds = FitIntoWorkArea(bounds, {area.x(), area.y(), area.width(), area.height()});
  }
  setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
  // Set after the bounds, so a window opened maximized has them to return to. The other state
  // flags are kept.
  setWindowState(s.Maximized ? (windowState() | Qt::WindowMaximized)
                             : (windowState() & ~Qt::WindowMaximized));
  FViewSettings = s;
  ApplyInspectorSettings(s);
  Action("AcSettingsReadFormulas")->setChecked(s.ReadFormulas);
  // setChecked does not emit triggered, so the action's handler does not run by itself; without
  // this call the source would keep its old option.
  AcSettingsReadFormulasExecute();
  Action("AcSettingsAutoUpdateRowheights")->setChecked(s.AutoUpdateRowHeights);
  SetColumnAutoComplete(*this, s.AutoComplete);
  FAI.PerplexitySettings = s.PerplexitySettings;
  FAI.AskLocalSettings = s.AskLocalSettings;
  FAI.AskRemoteSettings = s.AskRemoteSettings;
  FAI.DeferFormulaCalculation = s.DeferFormulaCalculation;
  Action("AcSettingsDeferCalculation")->setChecked(s.DeferFormulaCalculation);
  // Megabytes to bytes. The cast comes before the shift, so 4096 becomes 4294967296, which no
  // longer fits 32 bits.
  SetReadMemoryLimit(static_cast<uint64_t>(s.ReadMemoryLimitMB) << 20);
  FWorkbookSource->SetUndoByteLimit(static_cast<size_t>(s.UndoMemoryMB) << 20);
}

void TMainForm::WriteSettings() {
  const auto file = OpenSettingsFile(FSettingsFileName);
  // The flag is true just for a window in its normal state, neither maximized nor minimized.
  WriteMainFormSettings(file->Ini(), CurrentSettings(), !isMaximized() && !isMinimized(), *FKeyStore);
  // Called here because the destructor would write too but keep a failure to itself; this way the
  // exception reaches the caller.
  file->Update();
}

void TMainForm::SavePerplexitySettings() {
  const auto file = OpenSettingsFile(FSettingsFileName);
  // The namespace is needed because the member function of the same name would hide the free one.
  // The record comes straight from FAI, so changes must be stored there first.
  celvane::SavePerplexitySettings(file->Ini(), FAI.PerplexitySettings, *FKeyStore);
  file->Update();
}

void TMainForm::SaveAskLocalSettings() {
  const auto file = OpenSettingsFile(FSettingsFileName);
  celvane::SaveAskLocalSettings(file->Ini(), FAI.AskLocalSettings, *FKeyStore);
  file->Update();
}

}  // namespace celvane
