/*
 * Shows a worksheet's page layout in a four-tab dialog and writes the edited values back, with
 * helpers that turn print ranges and repeated rows or columns into text and parse them again. The
 * constructor builds the tabs, SetPageLayout fills them, and GetPageLayout parses the range boxes
 * before it writes to a layout. Three header and footer variants share one set of edit boxes;
 * FShownVariant says which one they hold, so KeepShownTexts has to run before ShowTexts brings in
 * another. OK tries GetPageLayout on a scratch layout that is then dropped, so the values reach a
 * real layout only through a separate call.
 */
#include "app/dialogs/sPageSetupForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/printstrings.h"
#include "model/dozAddress.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// The papers offered, as the page layout keeps them: upright, in millimetres.
constexpr QPageSize::PageSizeId kPapers[] = {QPageSize::A3,    QPageSize::A4,        QPageSize::A5,
                                             QPageSize::B4,    QPageSize::B5,        QPageSize::Letter,
                                             QPageSize::Legal, QPageSize::Executive, QPageSize::Tabloid};
// A paper this close to a listed one in both sizes is that one.
constexpr double kPaperToleranceMm = 0.5;

// The size is upright, so A4 gives 210 x 297 whatever orientation the layout has; orientation is
// kept apart from the size.
QSizeF PaperSizeMm(QPageSize::PageSizeId AId) {
  return QPageSize(AId).size(QPageSize::Millimeter);
}

// Cuts at ";" and ",", trims each part and drops blank ones: "A1:B2; ,C3" gives "A1:B2" and "C3".
// Blank text gives an empty list.
std::vector<std::string> SplitRanges(const std::string& AText) {
  std::vector<std::string> parts;
  std::string part;
  // The ";" added at the end closes the last part, which would otherwise never be pushed.
  for (const char c : AText + ";") {
    if (c == ';' || c == ',') {
      const std::string trimmed = Trim(part);
      if (!trimmed.empty()) parts.push_back(trimmed);
      part.clear();
    } else {
      part += c;
    }
  }
  return parts;
}

// QSpinBox clamps to its range, so a layout value outside AMin to AMax is shown, and later read
// back, as the nearest limit.
QSpinBox* MakeSpin(QWidget* AParent, const char* AName, int AMin, int AMax, const QString& ASuffix = {}) {
  auto* box = new QSpinBox(AParent);
  box->setObjectName(AName);
  box->setRange(AMin, AMax);
  box->setSuffix(ASuffix);
  return box;
}

QLineEdit* MakeEdit(QWidget* AParent, const char* AName) {
  auto* edit = new QLineEdit(AParent);
  edit->setObjectName(AName);
  return edit;
}

}  // namespace

// ---------------------------------------------------------------- ranges as text

std::string PrintRangesText(const TsPageLayout& ALayout) {
  // Joined with ";", one of the two separators SplitRanges cuts at, so ParsePrintRanges can take
  // the text apart again. A layout without print ranges gives an empty text.
  std::string text;
  for (int32_t i = 0; i < ALayout.NumPrintRanges(); ++i) {
    const TsCellRange& r = ALayout.GetPrintRange(i);
    if (!text.empty()) text += ";";
    text += GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2, rfAllRel, true);
  }
  return text;
}

// Blank text succeeds with no ranges, which the dialog presents as the whole sheet. On failure
// ARanges still holds the parts read before the bad one, so a caller must use it only after true.
bool ParsePrintRanges(const std::string& AText, TsCellRangeArray& ARanges) {
  ARanges.clear();
  for (const std::string& part : SplitRanges(AText)) {
    TsCellRange range;
    if (ParseCellRangeString(part, range.Row1, range.Col1, range.Row2, range.Col2)) {
      // Corners may be typed in either order; after the swaps Row1 <= Row2 and Col1 <= Col2, so
      // "D20:A1" means the same as "A1:D20".
      if (range.Row2 < range.Row1) std::swap(range.Row1, range.Row2);
      if (range.Col2 < range.Col1) std::swap(range.Col1, range.Col2);
    } else if (ParseCellString(part, range.Row1, range.Col1)) {
      // A single cell becomes a range of one cell: "F1" is stored as F1:F1.
      range.Row2 = range.Row1;
      range.Col2 = range.Col1;
    } else {
      return false;
    }
    ARanges.push_back(range);
  }
  return true;
}

// A single repeated row is written with both ends, as "3:3", which ParseRepeatedLines accepts just
// as it does "3".
std::string RepeatedRowsText(const TsPageLayout& ALayout) {
  if (!ALayout.HasRepeatedRows()) return {};
  const TsRowColRange& rows = ALayout.RepeatedRows();
  return GetRowString(rows.FirstIndex) + ":" + GetRowString(rows.LastIndex);
}

std::string RepeatedColsText(const TsPageLayout& ALayout) {
  if (!ALayout.HasRepeatedCols()) return {};
  const TsRowColRange& cols = ALayout.RepeatedCols();
  return GetColString(cols.FirstIndex) + ":" + GetColString(cols.LastIndex);
}

// ALines is reset before anything is parsed, so both blank text and a failure leave the default
// range in it. Only the result tells them apart: blank text is valid and means no repeated lines.
bool ParseRepeatedLines(const std::string& AText, bool ARows, TsRowColRange& ALines) {
  const std::string text = Trim(AText);
  ALines = TsRowColRange();
  if (text.empty()) return true;
  std::string sheet1, sheet2;
  uint32_t r1, c1, r2, c2;
  TsRelFlags flags;
  // One line alone ("3" or "C") stands for itself.
  const std::string range = text.find(':') == std::string::npos ? text + ":" + text : text;
  // A range that names a sheet is refused, because the repeated lines belong to the sheet whose
  // layout is being edited.
  if (!ParseWholeRangeString3d(range, sheet1, sheet2, r1, c1, r2, c2, flags) || !sheet1.empty()) return false;
  // The kind of range must fit the box: "A:B" fails for rows because its columns do not span the
  // whole sheet, and "1:2" fails for columns in the same way.
  if (ARows ? !IsWholeRowRange(c1, c2) : !IsWholeColumnRange(r1, r2)) return false;
  // ARows picks which pair of indexes counts. Taking the smaller and the larger lets "4:2" stand
  // for rows 2 to 4.
  ALines.FirstIndex = std::min(ARows ? r1 : c1, ARows ? r2 : c2);
  ALines.LastIndex = std::max(ARows ? r1 : c1, ARows ? r2 : c2);
  return true;
}

// ---------------------------------------------------------------- the dialog

TPageSetupForm::TPageSetupForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName("TPAGESETUPFORM");
  setWindowTitle("Page setup");
  auto* layout = new QVBoxLayout(this);
  FPages = new QTabWidget(this);
  FPages->setObjectName("PageControl");
  FPages->addTab(MakePagePage(), "Page");
  FPages->addTab(MakeMarginsPage(), "Margins");
  FPages->addTab(MakeHeaderFooterPage(), "Header/Footer");
  FPages->addTab(MakeSheetPage(), "Sheet");
  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FButtons->setObjectName("ButtonPanel");
  // OK goes through TryAccept instead of straight to accept, so a range box that cannot be parsed
  // keeps the dialog open. Cancel needs no check.
  connect(FButtons, &QDialogButtonBox::accepted, this, [this] { TryAccept(); });
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(FPages);
  layout->addWidget(FButtons);
}

QWidget* TPageSetupForm::MakePagePage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* paperBox = new QGroupBox("Paper", page);
  auto* paperLayout = new QFormLayout(paperBox);
  FPaper = new QComboBox(paperBox);
  FPaper->setObjectName("CbPaper");
  // Each item carries its size in millimetres as data. SetPageLayout matches against that data and
  // GetPageLayout reads it back, so an item added without it would yield an invalid size.
  for (const QPageSize::PageSizeId id : kPapers) FPaper->addItem(QPageSize(id).name(), PaperSizeMm(id));
  // Radio buttons exclude one another when they share a parent. Orientation, scaling and page
  // order stay independent because each pair has its own group box; moving a button to another
  // parent would break its pair.
  FPortrait = new QRadioButton("Portrait", paperBox);
  FPortrait->setObjectName("RbPortrait");
  FLandscape = new QRadioButton("Landscape", paperBox);
  FLandscape->setObjectName("RbLandscape");
  auto* orientation = new QHBoxLayout;
  orientation->addWidget(FPortrait);
  orientation->addWidget(FLandscape);
  paperLayout->addRow("Paper size:", FPaper);
  paperLayout->addRow("Orientation:", orientation);

  auto* scaleBox = new QGroupBox("Scaling", page);
  auto* scaleLayout = new QGridLayout(scaleBox);
  FAdjust = new QRadioButton("Adjust to", scaleBox);
  FAdjust->setObjectName("RbAdjust");
  FScale = MakeSpin(scaleBox, "EdScale", 10, 400, " %");
  FFit = new QRadioButton("Fit to", scaleBox);
  FFit->setObjectName("RbFitToPages");
  FFitWide = MakeSpin(scaleBox, "EdFitWide", 0, 32767);
  FFitTall = MakeSpin(scaleBox, "EdFitTall", 0, 32767);
  scaleLayout->addWidget(FAdjust, 0, 0);
  scaleLayout->addWidget(FScale, 0, 1);
  scaleLayout->addWidget(new QLabel("of the normal size", scaleBox), 0, 2, 1, 3);
  scaleLayout->addWidget(FFit, 1, 0);
  scaleLayout->addWidget(FFitWide, 1, 1);
  scaleLayout->addWidget(new QLabel("page(s) wide by", scaleBox), 1, 2);
  scaleLayout->addWidget(FFitTall, 1, 3);
  scaleLayout->addWidget(new QLabel("tall (0: as many as needed)", scaleBox), 1, 4);

  auto* orderBox = new QGroupBox("Pages", page);
  auto* orderLayout = new QGridLayout(orderBox);
  FUseFirstNumber = new QCheckBox("First page number:", orderBox);
  FUseFirstNumber->setObjectName("CbFirstPageNumber");
  FFirstNumber = MakeSpin(orderBox, "EdFirstPageNumber", 1, 32767);
  // The toggled signal comes only when the state changes, so this does not cover the first
  // display; SetPageLayout sets the enabled state itself.
  connect(FUseFirstNumber, &QCheckBox::toggled, FFirstNumber, &QWidget::setEnabled);
  FDownThenOver = new QRadioButton("Down, then over", orderBox);
  FDownThenOver->setObjectName("RbDownThenOver");
  FOverThenDown = new QRadioButton("Over, then down", orderBox);
  FOverThenDown->setObjectName("RbOverThenDown");
  orderLayout->addWidget(FUseFirstNumber, 0, 0);
  orderLayout->addWidget(FFirstNumber, 0, 1);
  orderLayout->addWidget(new QLabel("Page order:", orderBox), 1, 0);
  orderLayout->addWidget(FDownThenOver, 1, 1);
  orderLayout->addWidget(FOverThenDown, 1, 2);

  layout->addWidget(paperBox);
  layout->addWidget(scaleBox);
  layout->addWidget(orderBox);
  layout->addStretch();
  return page;
}

QWidget* TPageSetupForm::MakeMarginsPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  // Names and labels follow the order of TMargin, since GetPageLayout reads FMargins by those
  // values and SetPageLayout fills it from a list in the same order. A new margin has to be added
  // in all of these places.
  static constexpr const char* kNames[] = {"EdTopMargin",   "EdBottomMargin", "EdLeftMargin",
                                           "EdRightMargin", "EdHeaderMargin", "EdFooterMargin"};
  static constexpr const char* kLabels[] = {"Top:", "Bottom:", "Left:", "Right:", "Header:", "Footer:"};
  for (size_t i = 0; i < FMargins.size(); ++i) {
    FMargins[i] = new QDoubleSpinBox(page);
    FMargins[i]->setObjectName(kNames[i]);
    FMargins[i]->setRange(0, 500);
    // The box rounds to one decimal, so a margin of 12.34 mm is shown and read back as 12.3.
    FMargins[i]->setDecimals(1);
    FMargins[i]->setSingleStep(1);
    FMargins[i]->setSuffix(" mm");
    form->addRow(kLabels[i], FMargins[i]);
  }
  auto* centreBox = new QGroupBox("Center on page", page);
  auto* centreLayout = new QHBoxLayout(centreBox);
  FCenterHor = new QCheckBox("Horizontally", centreBox);
  FCenterHor->setObjectName("CbCenterHorizontally");
  FCenterVert = new QCheckBox("Vertically", centreBox);
  FCenterVert->setObjectName("CbCenterVertically");
  centreLayout->addWidget(FCenterHor);
  centreLayout->addWidget(FCenterVert);
  layout->addLayout(form);
  layout->addWidget(centreBox);
  layout->addStretch();
  return page;
}

QWidget* TPageSetupForm::MakeHeaderFooterPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  FDifferentFirst = new QCheckBox("Different first page", page);
  FDifferentFirst->setObjectName("CbDifferentFirst");
  FDifferentOddEven = new QCheckBox("Different odd and even pages", page);
  FDifferentOddEven->setObjectName("CbDifferentOddEven");
  FHeaderPages = new QComboBox(page);
  FHeaderPages->setObjectName("CbHeaderPages");
  // The item index is also the variant index in FHeaders and FFooters and in the layout's
  // GetHeaders and GetFooters: 0 first, 1 odd, 2 even. Filling the box makes item 0 current, so
  // the handler is connected only afterwards; at this point the edits it would read do not exist
  // yet.
  FHeaderPages->addItems({"First page", "All pages (odd pages)", "Even pages"});
  // The order matters: FShownVariant still names the variant being left when KeepShownTexts stores
  // the boxes. With ShowTexts first, the typed texts would be overwritten before they were saved.
  connect(FHeaderPages, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
    KeepShownTexts();
    ShowTexts(AIndex);
  });
  auto* pages = new QHBoxLayout;
  pages->addWidget(new QLabel("Texts of:", page));
  pages->addWidget(FHeaderPages, 1);
  auto* grid = new QGridLayout;
  static constexpr const char* kSections[] = {"Left", "Center", "Right"};
  // The index s has to agree with hfsLeft, hfsCenter and hfsRight, by which the other methods pick
  // the edits. Grid column 0 is left for the row labels, hence s + 1.
  for (int s = 0; s < 3; ++s) {
    grid->addWidget(new QLabel(kSections[s], page), 0, s + 1);
    // The joined name is a temporary that lives until the call ends; that is enough, as the object
    // name is copied into a QString.
    FHeaderEdits[size_t(s)] = MakeEdit(page, (std::string("EdHeader") + kSections[s]).c_str());
    FFooterEdits[size_t(s)] = MakeEdit(page, (std::string("EdFooter") + kSections[s]).c_str());
    grid->addWidget(FHeaderEdits[size_t(s)], 1, s + 1);
    grid->addWidget(FFooterEdits[size_t(s)], 2, s + 1);
    // Pressing a field button can take the focus from the edit, so the box whose selection or
    // caret changed last is remembered for InsertField.
    for (QLineEdit* edit : {FHeaderEdits[size_t(s)], FFooterEdits[size_t(s)]})
      connect(edit, &QLineEdit::selectionChanged, this, [this, edit] { FLastTextBox = edit; });
    for (QLineEdit* edit : {FHeaderEdits[size_t(s)], FFooterEdits[size_t(s)]})
      connect(edit, &QLineEdit::cursorPositionChanged, this, [this, edit] { FLastTextBox = edit; });
  }
  grid->addWidget(new QLabel("Header:", page), 1, 0);
  grid->addWidget(new QLabel("Footer:", page), 2, 0);
  // Buttons that put a field's code where the caret was.
  auto* fields = new QHBoxLayout;
  static constexpr std::pair<const char*, const char*> kFields[] = {
      {"Page", "&P"},  {"Pages", "&N"}, {"Date", "&D"}, {"Time", "&T"},
      {"Sheet", "&A"}, {"File", "&F"},  {"Path", "&Z"}};
  fields->addWidget(new QLabel("Insert:", page));
  for (const auto& [caption, code] : kFields) {
    auto* button = new QPushButton(caption, page);
    button->setObjectName(QString("BtnField") + caption);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in an edit could
    // then press one of these and insert a code instead of reaching OK.
    button->setAutoDefault(false);
    // The binding is copied into a capture of its own, as C++17 does not let a lambda capture a
    // structured binding by name. The pointer stays valid because it points to a string literal.
    connect(button, &QPushButton::clicked, this, [this, field = code] { InsertField(field); });
    fields->addWidget(button);
  }
  fields->addStretch();
  layout->addWidget(FDifferentFirst);
  layout->addWidget(FDifferentOddEven);
  layout->addLayout(pages);
  layout->addLayout(grid);
  layout->addLayout(fields);
  layout->addStretch();
  return page;
}

QWidget* TPageSetupForm::MakeSheetPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  FPrintArea = MakeEdit(page, "EdPrintArea");
  FPrintArea->setPlaceholderText("the whole sheet");
  FRepeatRows = MakeEdit(page, "EdRepeatRows");
  FRepeatRows->setPlaceholderText("for example 1:2");
  FRepeatCols = MakeEdit(page, "EdRepeatCols");
  FRepeatCols->setPlaceholderText("for example A:B");
  form->addRow("Print area:", FPrintArea);
  form->addRow("Rows to repeat at top:", FRepeatRows);
  form->addRow("Columns to repeat at left:", FRepeatCols);
  auto* printBox = new QGroupBox("Print", page);
  auto* printLayout = new QFormLayout(printBox);
  FGridLines = new QCheckBox("Gridlines", printBox);
  FGridLines->setObjectName("CbGridLines");
  FHeadings = new QCheckBox("Row and column headings", printBox);
  FHeadings->setObjectName("CbHeadings");
  FComments = new QComboBox(printBox);
  FComments->setObjectName("CbComments");
  // The order is relied on elsewhere: SetPageLayout chooses the index from two options, and
  // GetPageLayout turns any index above 0 into poPrintCellComments and index 1 also into
  // poCommentsAtEnd.
  FComments->addItems({"(None)", "At end of sheet", "As displayed on sheet"});
  printLayout->addRow(FGridLines);
  printLayout->addRow(FHeadings);
  printLayout->addRow("Comments:", FComments);
  layout->addLayout(form);
  layout->addWidget(printBox);
  layout->addStretch();
  return page;
}

// QLineEdit::insert replaces a selection, or else inserts at the caret. Until a text box has been
// used, the code goes into the centre header. The focus returns to the edit so that typing can go
// on there.
void TPageSetupForm::InsertField(const char* ACode) {
  QLineEdit* edit = FLastTextBox ? FLastTextBox : FHeaderEdits[hfsCenter];
  edit->insert(ACode);
  edit->setFocus();
}

// Const because GetPageLayout, itself const, has to call it; that is why FHeaders and FFooters are
// mutable. It writes only the variant in FShownVariant and leaves the other two as they are.
void TPageSetupForm::KeepShownTexts() const {
  std::string left, centre, right;
  // One loop serves both headers and footers: the address of the array tells which row of edits
  // belongs to it.
  for (auto* texts : {&FHeaders, &FFooters}) {
    const auto& edits = texts == &FHeaders ? FHeaderEdits : FFooterEdits;
    (*texts)[size_t(FShownVariant)] = TsPageLayout::JoinHeaderFooterText(
        edits[hfsLeft]->text().toStdString(), edits[hfsCenter]->text().toStdString(),
        edits[hfsRight]->text().toStdString());
  }
}

// Overwrites the boxes without saving them, so a caller that wants to keep what was typed must
// call KeepShownTexts first.
void TPageSetupForm::ShowTexts(int AVariant) {
  // An index outside 0 to 2, such as the -1 of a combo box with no current item, falls back to 1,
  // the texts for all or odd pages.
  FShownVariant = AVariant < 0 || AVariant > 2 ? 1 : AVariant;
  for (auto* texts : {&FHeaders, &FFooters}) {
    const auto& edits = texts == &FHeaders ? FHeaderEdits : FFooterEdits;
    std::array<std::string, 3> parts;
    TsPageLayout::SplitHeaderFooterText((*texts)[size_t(FShownVariant)], parts[hfsLeft], parts[hfsCenter],
                                        parts[hfsRight]);
    for (int s = 0; s < 3; ++s) edits[size_t(s)]->setText(QString::fromStdString(parts[size_t(s)]));
  }
}

// Fills every tab from ALayout and replaces whatever was typed before. The layout is only read,
// and no reference to it is kept.
void TPageSetupForm::SetPageLayout(const TsPageLayout& ALayout) {
  const TsPrintOptions options = ALayout.Options();
  int paper = -1;
  for (int i = 0; i < FPaper->count(); ++i) {
    const QSizeF size = FPaper->itemData(i).toSizeF();
    // Both sides must be within the tolerance: a layout of 216 x 279 mm is taken as Letter, 215.9
    // x 279.4, being 0.1 and 0.4 off.
    if (std::fabs(size.width() - ALayout.PageWidth()) <= kPaperToleranceMm &&
        std::fabs(size.height() - ALayout.PageHeight()) <= kPaperToleranceMm)
      paper = i;
  }
  if (paper < 0) {
    // An unlisted size gets an item of its own. The caption rounds to one decimal while the data
    // keeps the exact size, so reading it back loses nothing. The item stays in the list, and a
    // later call with the same size finds it instead of adding another.
    FPaper->addItem(QString::fromStdString(rsCustomPaper)
                        .arg(ALayout.PageWidth(), 0, 'f', 1)
                        .arg(ALayout.PageHeight(), 0, 'f', 1),
                    QSizeF(ALayout.PageWidth(), ALayout.PageHeight()));
    paper = FPaper->count() - 1;
  }
  FPaper->setCurrentIndex(paper);
  (ALayout.Orientation() == spoLandscape ? FLandscape : FPortrait)->setChecked(true);
  (options.Contains(poFitPages) ? FFit : FAdjust)->setChecked(true);
  // The scale and the page counts are filled in whichever mode is active, so switching the radio
  // button shows the layout's own numbers.
  FScale->setValue(ALayout.ScalingFactor());
  FFitWide->setValue(ALayout.FitWidthToPages());
  FFitTall->setValue(ALayout.FitHeightToPages());
  FUseFirstNumber->setChecked(options.Contains(poUseStartPageNumber));
  FFirstNumber->setValue(ALayout.StartPageNumber());
  // If the check box already had this state, no toggled signal was sent, and the number box could
  // stay enabled beside an unchecked box.
  FFirstNumber->setEnabled(FUseFirstNumber->isChecked());
  (options.Contains(poPrintPagesByRows) ? FOverThenDown : FDownThenOver)->setChecked(true);
  // Same order as TMargin; a swap here would show one margin in another's box.
  const double margins[] = {ALayout.TopMargin(),   ALayout.BottomMargin(), ALayout.LeftMargin(),
                            ALayout.RightMargin(), ALayout.HeaderMargin(), ALayout.FooterMargin()};
  for (size_t i = 0; i < FMargins.size(); ++i) FMargins[i]->setValue(margins[i]);
  FCenterHor->setChecked(options.Contains(poHorCentered));
  FCenterVert->setChecked(options.Contains(poVertCentered));
  for (int i = 0; i < 3; ++i) {
    FHeaders[size_t(i)] = ALayout.GetHeaders(i);
    FFooters[size_t(i)] = ALayout.GetFooters(i);
  }
  FDifferentFirst->setChecked(options.Contains(poDifferentFirst));
  FDifferentOddEven->setChecked(options.Contains(poDifferentOddEven));
  // Without the blocker, a change of index would run the handler, and its KeepShownTexts would
  // write the boxes' old contents over the texts just loaded. That is also why ShowTexts is called
  // by hand below.
  const QSignalBlocker quiet(FHeaderPages);
  FHeaderPages->setCurrentIndex(1);
  ShowTexts(1);
  FPrintArea->setText(QString::fromStdString(PrintRangesText(ALayout)));
  FRepeatRows->setText(QString::fromStdString(RepeatedRowsText(ALayout)));
  FRepeatCols->setText(QString::fromStdString(RepeatedColsText(ALayout)));
  FGridLines->setChecked(options.Contains(poPrintGridLines));
  FHeadings->setChecked(options.Contains(poPrintHeaders));
  // poPrintCellComments decides first: without it the box shows "(None)" even if poCommentsAtEnd
  // is set.
  FComments->setCurrentIndex(!options.Contains(poPrintCellComments) ? 0
                             : options.Contains(poCommentsAtEnd)    ? 1
                                                                    : 2);
}

// The three range boxes are the only input that can fail, so they are parsed into locals first.
// Every write to ALayout comes after the last return of false; a new check belongs above that
// point too.
bool TPageSetupForm::GetPageLayout(TsPageLayout& ALayout, std::string& AError) const {
  TsCellRangeArray ranges;
  TsRowColRange rows, cols;
  if (!ParsePrintRanges(FPrintArea->text().toStdString(), ranges)) {
    AError = Format(rsNoPrintArea, FPrintArea->text().toStdString());
    return false;
  }
  if (!ParseRepeatedLines(FRepeatRows->text().toStdString(), true, rows)) {
    AError = Format(rsNoRepeatedRows, FRepeatRows->text().toStdString());
    return false;
  }
  if (!ParseRepeatedLines(FRepeatCols->text().toStdString(), false, cols)) {
    AError = Format(rsNoRepeatedCols, FRepeatCols->text().toStdString());
    return false;
  }
  // Texts typed since the last change of variant exist only in the edits; without this call they
  // would be missing from what is written below.
  KeepShownTexts();
  const QSizeF paper = FPaper->currentData().toSizeF();
  ALayout.SetPageWidth(paper.width());
  ALayout.SetPageHeight(paper.height());
  ALayout.SetOrientation(FLandscape->isChecked() ? spoLandscape : spoPortrait);
  ALayout.SetTopMargin(FMargins[mgTop]->value());
  ALayout.SetBottomMargin(FMargins[mgBottom]->value());
  ALayout.SetLeftMargin(FMargins[mgLeft]->value());
  ALayout.SetRightMargin(FMargins[mgRight]->value());
  ALayout.SetHeaderMargin(FMargins[mgHeader]->value());
  ALayout.SetFooterMargin(FMargins[mgFooter]->value());
  // Takes out just the options this function decides, so that the others in ALayout survive. An
  // option added to the calls of set below must also be listed here, or unchecking its box would
  // not clear it. poFitPages is not listed, and no line here sets it directly.
  TsPrintOptions options =
      ALayout.Options() - TsPrintOptions{poPrintGridLines,    poPrintHeaders,       poPrintPagesByRows,
                                         poPrintCellComments, poUseStartPageNumber, poCommentsAtEnd,
                                         poHorCentered,       poVertCentered,       poDifferentOddEven,
                                         poDifferentFirst};
  // Only ever adds an option; switching one off relies on the subtraction above.
  const auto set = [&options](bool AOn, TsPrintOption AOption) {
    if (AOn) options.Include(AOption);
  };
  set(FGridLines->isChecked(), poPrintGridLines);
  set(FHeadings->isChecked(), poPrintHeaders);
  set(FOverThenDown->isChecked(), poPrintPagesByRows);
  set(FComments->currentIndex() > 0, poPrintCellComments);
  set(FComments->currentIndex() == 1, poCommentsAtEnd);
  set(FCenterHor->isChecked(), poHorCentered);
  set(FCenterVert->isChecked(), poVertCentered);
  set(FDifferentOddEven->isChecked(), poDifferentOddEven);
  set(FDifferentFirst->isChecked(), poDifferentFirst);
  // Stands before the scaling and page number setters, so that it cannot overwrite anything they
  // may do to the options.
  ALayout.SetOptions(options);
  // Only the numbers of the chosen mode are written; those of the other mode are not passed on.
  if (FFit->isChecked()) {
    ALayout.SetFitWidthToPages(FFitWide->value());
    ALayout.SetFitHeightToPages(FFitTall->value());
  } else {
    ALayout.SetScalingFactor(FScale->value());
  }
  // With the box unchecked the number shown is ignored, and the layout is not given a new one.
  if (FUseFirstNumber->isChecked()) ALayout.SetStartPageNumber(FFirstNumber->value());
  // The three variants are written even when the "different" boxes are unchecked, so texts for
  // first or even pages are not lost by switching the option off.
  for (int i = 0; i < 3; ++i) {
    ALayout.SetHeaders(i, FHeaders[size_t(i)]);
    ALayout.SetFooters(i, FFooters[size_t(i)]);
  }
  // The boxes hold the complete list, so the old ranges go first; otherwise the new ones would be
  // added to them.
  ALayout.ClearPrintRanges();
  for (const TsCellRange& r : ranges) ALayout.AddPrintRange(r.Row1, r.Col1, r.Row2, r.Col2);
  // An empty box passes the indexes of a default TsRowColRange, so clearing the text replaces the
  // repeated rows set earlier.
  ALayout.SetRepeatedRows(rows.FirstIndex, rows.LastIndex);
  ALayout.SetRepeatedCols(cols.FirstIndex, cols.LastIndex);
  return true;
}

// Runs the same parsing that a later GetPageLayout will do, on a layout made only for this check,
// so the dialog cannot be accepted with a range text that would then be refused.
void TPageSetupForm::TryAccept() {
  TsPageLayout check(nullptr);
  std::string error;
  if (!GetPageLayout(check, error)) {
    // ShowError may be empty; the dialog then stays open without a message.
    if (ShowError) ShowError(error);
    return;
  }
  accept();
}

}  // namespace celvane
