/*
 * Keeps the search widgets, the parameter records read from them and the engine of the current run
 * in step. ExecuteClick is the centre: without an engine it builds one and takes a first step,
 * with one it goes on from the active cell, and both store the match in the same found-position
 * fields before handing it to OnSearch. FormClose drops the engine, so closing the dialog or a
 * change of workbook makes the next click a first step again. The current tab index decides which
 * boxes count, so a tab switch reads them before changing it and writes them back afterwards.
 */
#include "app/dialogs/sSearchForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/busycursor.h"
#include "controls/roDadovediradCtrls.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// The order is a contract: entry i labels FOptions[i], the first five pair with SearchOptionOfBox
// and the last three with ReplaceOptionOfBox, shifted by 5. A new option also moves the 5 and 8
// written out in OptionCount, FillOptions and the replace parameter methods.
constexpr std::array<const char*, 8> OptionTexts = {
    "Compare entire cell",   "Match case",          "Regular expression", "Search along rows",
    "Continue at start/end", "Replace entire cell", "Replace all",        "Confirm replacement"};
constexpr std::array<TsSearchOption, 5> SearchOptionOfBox = {
    soCompareEntireCell, soMatchCase, soRegularExpression, soSearchAlongRows, soContinueAtStartEnd};
constexpr std::array<TsReplaceOption, 3> ReplaceOptionOfBox = {roReplaceEntireCell, roReplaceAll,
                                                               roConfirmReplacement};

// Where the "Replace?" question was left; not placed yet at first.
QPoint& ReplaceQuestionPosition() {
  // Static, so that the place outlives a single dialog; (-1, -1) fails the test in AskReplace,
  // which then centres the box instead.
  static QPoint position(-1, -1);
  return position;
}

// The text at the top of ABox's list unless it is listed; the list then keeps its newest entries.
void AddToHistory(QComboBox* ABox, const QString& AText) {
  // Upper and lower case make different entries, and a text already listed stays where it is. With
  // 10 entries a new text makes 11, and the loop below drops the one at index 10.
  if (ABox->findText(AText, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) ABox->insertItem(0, AText);
  while (ABox->count() > TSearchForm::HistoryCount) ABox->removeItem(ABox->count() - 1);
  // Comes last because removing the current entry can change the edit text.
  ABox->setEditText(AText);
}

}  // namespace

// Handed out by reference so that callers can change it. The constructor takes a copy, so a change
// reaches dialogs created afterwards, not one that is already open.
TsSearchParams& DefaultSearchParams() {
  static TsSearchParams params{"", {}, swWorksheet};
  return params;
}

// Confirmation starts switched on, so replacing asks at each match until the user unticks it.
TsReplaceParams& DefaultReplaceParams() {
  static TsReplaceParams params{"", {roConfirmReplacement}};
  return params;
}

TSearchForm::TSearchForm(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle("Search");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setSizeGripEnabled(false);
  resize(487, 341);

  FTabControl = new QTabBar(this);
  FTabControl->addTab("Search");
  FTabControl->addTab("Replace");
  FTabControl->setExpanding(false);

  // These three calls create the widgets that the layout, the connections and SetSearchParams
  // below use, so they have to run first.
  QWidget* searchPanel = CreateTextPanels();
  QLayout* middle = CreateOptionGroups();
  QLayout* bottom = CreateButtons();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FTabControl);
  layout->addWidget(searchPanel);
  layout->addWidget(FReplaceTextPanel);
  layout->addLayout(middle, 1);
  layout->addLayout(bottom);

  connect(FBtnSearch, &QPushButton::clicked, this, [this] { ExecuteClick(false); });
  connect(FBtnSearchBack, &QPushButton::clicked, this, [this] { ExecuteClick(true); });
  connect(FBtnClose, &QPushButton::clicked, this, &QDialog::reject);
  // Connected only after the tabs exist: adding the first tab to an empty bar already emits
  // currentChanged, and TabControlChange would then read boxes not yet created.
  connect(FTabControl, &QTabBar::currentChanged, this, [this](int AIndex) { TabControlChange(AIndex); });

  ConfirmReplace = [this](TsWorksheet*, uint32_t, uint32_t) { return AskReplace(); };
  // The search record goes straight into the widgets. The replace record waits in its field,
  // because the dialog opens on the search tab and SetReplaceParams fills the boxes only on the
  // replace tab.
  FSearchParams = DefaultSearchParams();
  FReplaceParams = DefaultReplaceParams();
  FillOptions();
  SetSearchParams(FSearchParams);
  FReplaceTextPanel->hide();
}

// The boxes of the searched and the replacing text, each under its label; the search panel.
QWidget* TSearchForm::CreateTextPanels() {
  auto* searchPanel = new QWidget(this);
  auto* searchLayout = new QHBoxLayout(searchPanel);
  searchLayout->setContentsMargins(0, 0, 0, 0);
  auto* searchLabel = new QLabel("Search for", searchPanel);
  FCbSearchText = new QComboBox(searchPanel);
  FCbSearchText->setEditable(true);
  // Pressing Enter must not add entries by itself; AddToHistory does that and keeps the limit.
  FCbSearchText->setInsertPolicy(QComboBox::NoInsert);
  searchLabel->setBuddy(FCbSearchText);
  searchLayout->addWidget(searchLabel);
  searchLayout->addWidget(FCbSearchText, 1);

  // Kept in a field, unlike the search panel, because TabControlChange shows and hides it.
  FReplaceTextPanel = new QWidget(this);
  auto* replaceLayout = new QHBoxLayout(FReplaceTextPanel);
  replaceLayout->setContentsMargins(0, 0, 0, 0);
  auto* replaceLabel = new QLabel("Replace with", FReplaceTextPanel);
  FCbReplaceText = new QComboBox(FReplaceTextPanel);
  FCbReplaceText->setEditable(true);
  FCbReplaceText->setInsertPolicy(QComboBox::NoInsert);
  replaceLabel->setBuddy(FCbReplaceText);
  replaceLayout->addWidget(replaceLabel);
  replaceLayout->addWidget(FCbReplaceText, 1);
  // Both labels as wide as the wider one, so that the boxes line up.
  const int labelWidth = std::max(searchLabel->sizeHint().width(), replaceLabel->sizeHint().width());
  searchLabel->setFixedWidth(labelWidth);
  replaceLabel->setFixedWidth(labelWidth);
  return searchPanel;
}

// The options at the left, where to search and where to start at the right.
QLayout* TSearchForm::CreateOptionGroups() {
  FCgOptions = new QGroupBox("Options", this);
  auto* optionLayout = new QVBoxLayout(FCgOptions);
  for (size_t i = 0; i < FOptions.size(); ++i) {
    FOptions[i] = new QCheckBox(OptionTexts[i], FCgOptions);
    optionLayout->addWidget(FOptions[i]);
  }
  optionLayout->addStretch();

  auto* withinBox = new QGroupBox("Search within", this);
  auto* withinLayout = new QGridLayout(withinBox);
  FRgSearchWithin = new QButtonGroup(this);
  const std::array<const char*, 4> withinTexts = {"workbook", "worksheet", "column", "row"};
  // The button id is the numeric TsSearchWithin value, cast both ways in SetSearchParams and
  // GetSearchParams, so the texts must follow the order of that enum. Id 2, "column", lands in
  // grid row 1, column 0.
  for (int32_t i = 0; i < 4; ++i) {
    auto* radio = new QRadioButton(withinTexts[size_t(i)], withinBox);
    FRgSearchWithin->addButton(radio, i);
    withinLayout->addWidget(radio, i / 2, i % 2);
  }
  auto* startBox = new QGroupBox("Start search at", this);
  auto* startLayout = new QGridLayout(startBox);
  FRgSearchStart = new QButtonGroup(this);
  const std::array<const char*, 2> startTexts = {"active cell", "beginning/end"};
  // Id 1 stands for soStartAtBeginningEnd, id 0 for its absence.
  for (int32_t i = 0; i < 2; ++i) {
    auto* radio = new QRadioButton(startTexts[size_t(i)], startBox);
    FRgSearchStart->addButton(radio, i);
    startLayout->addWidget(radio, 0, i);
  }
  FRgSearchWithin->button(swWorksheet)->setChecked(true);
  FRgSearchStart->button(0)->setChecked(true);

  auto* right = new QVBoxLayout;
  right->addWidget(withinBox);
  right->addWidget(startBox);
  right->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(FCgOptions, 1);
  middle->addLayout(right, 1);
  return middle;
}

QLayout* TSearchForm::CreateButtons() {
  FBtnSearchBack = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), "Previous", this);
  FBtnSearch = new QPushButton(style()->standardIcon(QStyle::SP_ArrowForward), "Search", this);
  FBtnSearch->setDefault(true);
  FBtnClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "Close", this);
  // There is nothing to go back from until a step has run; ExecuteClick shows the button.
  FBtnSearchBack->hide();
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(FBtnSearchBack);
  bottom->addWidget(FBtnSearch);
  bottom->addWidget(FBtnClose);
  return bottom;
}

TSearchForm::~TSearchForm() {
  // Without this the source would keep a pointer to a destroyed dialog. After RemoveWorkbookSource
  // the field is null and the call is left out.
  if (FSource) FSource->RemoveListener(this);
}

void TSearchForm::Execute(TsWorkbook* AWorkbook) {
  FWorkbook = AWorkbook;
  // Noting the number now keeps the source's next report about this same workbook from looking
  // like a new one and ending the run.
  if (FSource && FSource->Workbook() == AWorkbook) FWorkbookNumber = FSource->WorkbookNumber();
  show();
  raise();
  activateWindow();
}

void TSearchForm::SetWorkbookSource(TsWorkbookSource* ASource) {
  // Setting the same source again must not register the dialog twice.
  if (FSource == ASource) return;
  if (FSource) FSource->RemoveListener(this);
  FSource = ASource;
  if (FSource) FSource->AddListener(this);
}

// Not every new workbook is announced as one (New reports its first sheet): any report is checked.
void TSearchForm::ListenerNotification(TsNotificationItems, void*) {
  // The pointer alone is not enough: a different number under the same pointer also counts as a
  // new workbook.
  if (!FSource || (FSource->Workbook() == FWorkbook && FSource->WorkbookNumber() == FWorkbookNumber)) return;
  // The engine was built on the previous workbook and must not be continued on the next one.
  FormClose();
  FWorkbook = FSource->Workbook();
  FWorkbookNumber = FSource->WorkbookNumber();
}

// Clearing FSource first keeps the destructor from calling a source that has withdrawn. With
// FWorkbook null, ExecuteClick returns at once until a workbook is set again.
void TSearchForm::RemoveWorkbookSource() {
  FSource = nullptr;
  FormClose();
  FWorkbook = nullptr;
}

int32_t TSearchForm::OptionCount() const {
  return FTabIndex == tabReplace ? 8 : 5;
}

// Hiding a box leaves its check mark alone; the first five boxes are shown on both tabs.
void TSearchForm::FillOptions() {
  for (size_t i = 5; i < FOptions.size(); ++i) FOptions[i]->setVisible(FTabIndex == tabReplace);
}

// Writes the widgets but not FSearchParams. A backward flag in AParams has no box and is lost
// here; ExecuteClick sets the direction from the button pressed.
void TSearchForm::SetSearchParams(const TsSearchParams& AParams) {
  FCbSearchText->setEditText(QString::fromStdString(AParams.SearchText));
  for (size_t i = 0; i < SearchOptionOfBox.size(); ++i)
    FOptions[i]->setChecked(AParams.Options.Contains(SearchOptionOfBox[i]));
  // A value without a button leaves the present choice as it is.
  if (QAbstractButton* within = FRgSearchWithin->button(int(AParams.Within))) within->setChecked(true);
  FRgSearchStart->button(AParams.Options.Contains(soStartAtBeginningEnd) ? 1 : 0)->setChecked(true);
}

// The record is kept on either tab, but the boxes are written only while the replace tab is
// current. Box 5 + i shows ReplaceOptionOfBox[i], so roConfirmReplacement at i = 2 is box 7.
void TSearchForm::SetReplaceParams(const TsReplaceParams& AParams) {
  FReplaceParams = AParams;
  if (FTabIndex != tabReplace) return;
  FCbReplaceText->setEditText(QString::fromStdString(AParams.ReplaceText));
  for (size_t i = 0; i < ReplaceOptionOfBox.size(); ++i)
    FOptions[5 + i]->setChecked(AParams.Options.Contains(ReplaceOptionOfBox[i]));
}

TsSearchParams TSearchForm::GetSearchParams() const {
  TsSearchParams params;
  params.SearchText = FCbSearchText->currentText().toStdString();
  for (size_t i = 0; i < SearchOptionOfBox.size(); ++i)
    if (FOptions[i]->isChecked()) params.Options.Include(SearchOptionOfBox[i]);
  if (FRgSearchStart->checkedId() == 1) params.Options.Include(soStartAtBeginningEnd);
  // checkedId is -1 when nothing is checked; the lower bound turns that into 0, the "workbook"
  // button.
  params.Within = TsSearchWithin(std::max(0, FRgSearchWithin->checkedId()));
  return params;
}

// On the search tab the answer is the record last kept, not the hidden boxes. On the replace tab
// reading also refreshes that record, which is why the method is not const.
TsReplaceParams TSearchForm::GetReplaceParams() {
  if (FTabIndex != tabReplace) return FReplaceParams;
  TsReplaceParams params;
  params.ReplaceText = FCbReplaceText->currentText().toStdString();
  for (size_t i = 0; i < ReplaceOptionOfBox.size(); ++i)
    if (FOptions[5 + i]->isChecked()) params.Options.Include(ReplaceOptionOfBox[i]);
  FReplaceParams = params;
  return params;
}

// Goes through the tab bar, whose signal runs TabControlChange. Choosing the current tab again
// emits nothing and so changes nothing.
void TSearchForm::SetTabIndex(int32_t AIndex) {
  FTabControl->setCurrentIndex(AIndex);
}

void TSearchForm::TabControlChange(int32_t AIndex) {
  // Kept from the tab being left, read as that tab shows them.
  FSearchParams = GetSearchParams();
  FReplaceParams = GetReplaceParams();
  // Must stay between the reads and the writes. Going from replace to search, the old index lets
  // GetReplaceParams save the boxes; going the other way, the new index lets SetReplaceParams fill
  // them.
  FTabIndex = AIndex;
  FReplaceTextPanel->setVisible(FTabIndex == tabReplace);
  FillOptions();
  SetSearchParams(FSearchParams);
  SetReplaceParams(FReplaceParams);
  adjustSize();
}

void TSearchForm::ResetFoundPosition() {
  FFoundSheet = nullptr;
  FFoundRow = UINT32_MAX;
  FFoundCol = UINT32_MAX;
}

void TSearchForm::showEvent(QShowEvent* AEvent) {
  FBtnSearch->setText("Search");
  FBtnSearchBack->hide();
  ResetFoundPosition();
  QDialog::showEvent(AEvent);
  // What the user types first is the text to search for, in place of the last one.
  FCbSearchText->setFocus();
  FCbSearchText->lineEdit()->selectAll();
}

// Leaves the last found position and the dialog's visibility alone; the captions go back because
// they must match the missing engine.
void TSearchForm::FormClose() {
  FEngine.reset();
  FBtnSearch->setText("Search");
  FBtnSearchBack->hide();
}

// The Close button, Escape and the window's own close all arrive here through reject. OnClose runs
// last, so its receiver finds the dialog hidden and without an engine.
void TSearchForm::done(int AResult) {
  FormClose();
  QDialog::done(AResult);
  if (OnClose) OnClose(this);
}

TsReplaceConfirmation TSearchForm::AskReplace() {
  QMessageBox box(QMessageBox::Question, windowTitle(), "Replace?",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  // Over the dialog, which itself stays on top of the window.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  // Placed by its content, not its frame: the frame's size is known only once the box shows, and a
  // box moved by its frame's corner would stand a title bar higher with every question.
  QPoint& place = ReplaceQuestionPosition();
  // A remembered place wins; the first question is centred over the parent window, and without a
  // parent the placing is left to Qt.
  if (place.x() >= 0 && place.y() >= 0) {
    box.adjustSize();
    box.setGeometry(QRect(place, box.size()));
  } else if (QWidget* owner = parentWidget()) {
    box.adjustSize();
    box.move(owner->geometry().center() - box.rect().center());
  }
  // The question comes up in the middle of the replacing, under its hourglass.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = box.exec();
  QApplication::restoreOverrideCursor();
  place = box.geometry().topLeft();
  // Escape or closing the box counts as Cancel, so it stops the replacing rather than skipping one
  // match.
  return answer == QMessageBox::Yes ? rcReplace : answer == QMessageBox::No ? rcSkip : rcStop;
}

void TSearchForm::ExecuteClick(bool ABackward) {
  TsSearchParams search = GetSearchParams();
  // Nothing to look for or nowhere to look: no history entry, no engine and no OnSearch call.
  if (search.SearchText.empty() || !FWorkbook) return;
  const bool replacing = FTabIndex == tabReplace;
  const TsReplaceParams replace = GetReplaceParams();

  AddToHistory(FCbSearchText, QString::fromStdString(search.SearchText));
  if (replacing) AddToHistory(FCbReplaceText, QString::fromStdString(replace.ReplaceText));

  bool found = false;
  FQuestionsAsked = 0;
  TBusyCursor busy;
  // The first step keeps the start option chosen in the dialog and ignores ABackward.
  if (!FEngine) {
    FEngine = std::make_unique<TsSearchEngine>(FWorkbook);
    // Capturing this is fine because the dialog owns the engine. ConfirmReplace is looked up at
    // each question, so it may be exchanged during a run; when it is empty every match is
    // replaced.
    FEngine->OnConfirmReplacement = [this](TsSearchEngine*, TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol,
                                           const std::string&, const std::string&,
                                           TsReplaceConfirmation& AResult) {
      ++FQuestionsAsked;
      AResult = ConfirmReplace ? ConfirmReplace(ASheet, ARow, ACol) : rcReplace;
    };
    found = replacing ? FEngine->Replace(search, replace, FFoundSheet, FFoundRow, FFoundCol)
                      : FEngine->FindFirst(search, FFoundSheet, FFoundRow, FFoundCol);
  } else {
    if (ABackward)
      search.Options.Include(soSearchBackward);
    else
      search.Options.Exclude(soSearchBackward);
    // The start option belongs to the first step only; left in, each "Next" would ask for a start
    // at the beginning or end again instead of moving on from the active cell.
    search.Options.Exclude(soStartAtBeginningEnd);
    // The user may have moved between the steps: go on from where the workbook stands now.
    FFoundSheet = FWorkbook->ActiveWorksheet();
    if (FFoundSheet) {
      FFoundRow = FFoundSheet->ActiveCellRow();
      FFoundCol = FFoundSheet->ActiveCellCol();
    }
    found = replacing ? FEngine->Replace(search, replace, FFoundSheet, FFoundRow, FFoundCol)
                      : FEngine->FindNext(search, FFoundSheet, FFoundRow, FFoundCol);
  }
  // The hourglass goes without a pass of the event loop: the grid repaints once, after OnSearch has told
  // it of the replaced cells, not also before with the cells as they were.
  busy.Release();
  // Called for a failed step too, with found false.
  if (OnSearch) OnSearch(this, found, FFoundSheet, FFoundRow, FFoundCol);
  // Shown even when nothing was found, since the engine now exists and the next click continues
  // its run.
  FBtnSearchBack->show();
  FBtnSearch->setText("Next");
}

}  // namespace celvane
