/*
 * Edits a hyperlink as fields on four pages and converts between those fields and one target text.
 * SetHyperlink first takes the worksheet, which fills the sheet list, and then splits the target
 * over the page its protocol calls for. Edits flow through signals to UpdateHyperlinkInfo, which
 * shows what GetHyperlinkTarget would build at that moment. FKind is the shared state: it decides
 * which page is shown, built into a link and checked. OK runs ValidData and closes the dialog only
 * when that finds nothing; GetHyperlink then reads the result.
 */
#include "app/dialogs/sHyperlinkForm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "controls/longmessage.h"
#include "model/dozAddress.h"
#include "model/roDadovedirad.h"
#include "model/worksheet_hyperlinktext.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

constexpr const char* rsWorksheetNil = "[THyperlinkForm.SetWorksheet] Worksheet cannot be nil.";
constexpr const char* rsCurrentWorksheet = "(current worksheet)";
constexpr const char* rsSheetNotFound = "Sheet not found in hyperlink \"%s\"";
constexpr const char* rsNoCellAddress = "No cell address specified.";
constexpr const char* rsNoValidCellAddress = "\"%s\" is not a valid cell address.";
constexpr const char* rsWorksheetNotExisting = "Worksheet \"%s\" does not exist.";
constexpr const char* rsNoFileName = "No filename specified.";
constexpr const char* rsNoUrl = "URL of web site not specified.";
constexpr const char* rsNoFtpServer = "Ftp server not specified.";
constexpr const char* rsNoMailRecipient = "No mail recipient specified.";

// A combo box that says when its list is about to drop down.
class TDropDownCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;
  // The callback runs before the list opens, so items it adds already appear in this drop-down.
  void showPopup() override {
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
  }
};

// NoInsert stops the Enter key from adding items by itself; what enters the list is left to
// AddToHistory.
QComboBox* NewEditCombo(QWidget* AParent) {
  auto* box = new QComboBox(AParent);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

std::string Text(const QComboBox* ABox) {
  return ABox->currentText().toStdString();
}
std::string Text(const QLineEdit* AEdit) {
  return AEdit->text().toStdString();
}
void SetText(QComboBox* ABox, const std::string& AText) {
  ABox->setEditText(QString::fromStdString(AText));
}
void SetText(QLineEdit* AEdit, const std::string& AText) {
  AEdit->setText(QString::fromStdString(AText));
}

// A typed text not yet in the box's history goes to its top.
void AddToHistory(QComboBox* ABox) {
  const QString text = ABox->currentText();
  // The comparison heeds case, so "Report.ods" and "report.ods" are two entries. Empty text is
  // never stored.
  if (text.isEmpty() || ABox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return;
  ABox->insertItem(0, text);
  // Inserting an item can move the current one, so the typed text is put back.
  ABox->setEditText(text);
}

// Decodes in one pass over bytes: "a%20b" gives "a b", and "%2520" gives "%20", not a blank. A "%"
// without two hex digits after it is copied as it stands, so "50%" survives. Characters of several
// bytes in UTF-8 come out right because each escape yields one byte.
std::string PercentDecode(std::string_view AText) {
  std::string result;
  for (size_t i = 0; i < AText.size(); ++i) {
    const auto hex = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    // Two more characters must exist after the "%": in "a%20b" it is at 1, and 1 + 2 is below the
    // length 5.
    if (AText[i] == '%' && i + 2 < AText.size() + 0 && hex(AText[i + 1]) >= 0 && hex(AText[i + 2]) >= 0) {
      result += char(hex(AText[i + 1]) * 16 + hex(AText[i + 2]));
      i += 2;
    } else {
      result += AText[i];
    }
  }
  return result;
}

// The protocol of a URI in lower case, "" when the text has none.
std::string Scheme(std::string_view ATarget) {
  const size_t colon = ATarget.find(':');
  if (colon == std::string_view::npos || colon < 2) return {};  // "C:" is a drive, not a protocol
  for (size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(ATarget[i]);
    // A character outside letters, digits, "+", "-" and "." means the colon belongs to something
    // else: "docs/a:b" has no protocol because of the slash.
    if (!(std::isalnum(c) || ((c == '+' || c == '-' || c == '.') && i > 0))) return {};
  }
  return LowerCase(ATarget.substr(0, colon));
}

// The local file name of a "file:" URI's path: "file:///C:/x" gives "C:/x", "file:///home/x" gives
// "/home/x", "file://server/share" gives "//server/share".
std::string FileNameOfURI(std::string_view APath) {
  std::string_view path = APath;
  if (path.starts_with("//")) {
    path.remove_prefix(2);
    // No third slash means a server name follows, and its two leading slashes must be restored.
    if (!path.starts_with('/')) return "//" + PercentDecode(path);
  }
  // After the "//" is gone, "/C:/x" still has a slash that is no part of a drive path. "/home/x"
  // keeps its slash, since its third character is not a colon.
  if (path.size() >= 3 && path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) &&
      path[2] == ':')
    path.remove_prefix(1);
  return PercentDecode(path);
}

}  // namespace

THyperlinkForm::THyperlinkForm(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle("Hyperlink");
  resize(498, 386);
  // The message box and the file chooser are held as functions, so a caller can replace them after
  // construction.
  ShowError = [this](const std::string& AMessage) {
    ShowMessageBox(this, windowTitle().toStdString(), AMessage, mkError);
  };
  // AFileName is both the start value and the result. On cancel it is left alone and false is
  // returned.
  ChooseFile = [this](const std::string& AFolder, std::string& AFileName) {
    const QString name = QFileDialog::getOpenFileName(
        this, QString(), QString::fromStdString(AFileName.empty() ? AFolder : AFileName), "All files (*.*)");
    if (name.isEmpty()) return false;
    AFileName = name.toStdString();
    return true;
  };

  // The widgets are made in the order the Tab key walks them.
  QLayout* kinds = CreateKindButtons();
  FNotebook = new QStackedWidget(this);
  // The order of the pages must match the values of TLinkKind, because SetKind uses the kind as
  // the page index.
  FNotebook->addWidget(CreateInternalPage());
  FNotebook->addWidget(CreateFilePage());
  FNotebook->addWidget(CreateInternetPage());
  FNotebook->addWidget(CreateMailPage());
  QWidget* tooltipGroup = CreateTooltipGroup();

  auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttonBox, &QDialogButtonBox::accepted, this, [this] { OKButtonClick(); });
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* right = new QVBoxLayout;
  right->addWidget(FNotebook, 1);
  right->addWidget(tooltipGroup);
  auto* body = new QHBoxLayout;
  body->addLayout(kinds);
  body->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttonBox);

  // Both calls need the finished widgets: the first connects to boxes on the pages, the second
  // writes to the info label made in CreateTooltipGroup.
  ConnectInfoUpdates();
  HTTP_FTP_Change();
  SetKind(lkInternal);
}

// The kinds' buttons, top to bottom at the left.
QLayout* THyperlinkForm::CreateKindButtons() {
  auto* kinds = new QVBoxLayout;
  const std::array<std::pair<const char*, QStyle::StandardPixmap>, 4> buttons = {
      std::pair{"internal", QStyle::SP_FileDialogDetailedView}, std::pair{"File", QStyle::SP_FileIcon},
      std::pair{"Internet", QStyle::SP_DriveNetIcon}, std::pair{"Mail", QStyle::SP_MessageBoxInformation}};
  // The position in this array is the link kind: button 2, "Internet", passes TLinkKind(2) and
  // opens page 2. Reordering the buttons means reordering the pages too.
  for (size_t i = 0; i < buttons.size(); ++i) {
    auto* button = new QToolButton(this);
    button->setText(buttons[i].first);
    button->setIcon(style()->standardIcon(buttons[i].second));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCheckable(true);
    button->setMinimumWidth(72);
    connect(button, &QToolButton::clicked, this, [this, i] { ToolButtonClick(TLinkKind(i)); });
    FToolButtons[i] = button;
    kinds->addWidget(button);
  }
  kinds->addStretch();
  return kinds;
}

// Page 0: a cell of this workbook.
QWidget* THyperlinkForm::CreateInternalPage() {
  auto* page = new QWidget(FNotebook);
  auto* group = new QGroupBox("Target within current workbook", page);
  auto* form = new QFormLayout(group);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  // Not editable, so the sheet is chosen from the list that SetWorksheet fills, and its index
  // tells the current sheet from the others.
  FCbWorksheets = new QComboBox(group);
  FCbCellAddress = NewEditCombo(group);
  form->addRow("Worksheet:", FCbWorksheets);
  form->addRow("Cell address:", FCbCellAddress);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(group);
  layout->addStretch();
  return page;
}

// Page 1: a file and a bookmark within it.
QWidget* THyperlinkForm::CreateFilePage() {
  auto* page = new QWidget(FNotebook);
  auto* fileGroup = new QGroupBox("File / Document", page);
  auto* fileLayout = new QHBoxLayout(fileGroup);
  FCbFileName = NewEditCombo(fileGroup);
  auto* browse = new QPushButton("Browse...", fileGroup);
  fileLayout->addWidget(FCbFileName, 1);
  fileLayout->addWidget(browse);
  connect(browse, &QPushButton::clicked, this, [this] { BtnBrowseFileClick(); });
  auto* bookmarkGroup = new QGroupBox("Bookmark within document", page);
  auto* bookmarkLayout = new QHBoxLayout(bookmarkGroup);
  // The bookmarks are looked up only when the list is opened, so a workbook is not read on every
  // change of the file name.
  auto* bookmark = new TDropDownCombo(bookmarkGroup);
  bookmark->setEditable(true);
  bookmark->setInsertPolicy(QComboBox::NoInsert);
  bookmark->OnDropDown = [this] { CbFileBookmarkDropDown(); };
  FCbFileBookmark = bookmark;
  bookmarkLayout->addWidget(FCbFileBookmark);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(fileGroup);
  layout->addWidget(bookmarkGroup);
  layout->addStretch();
  return page;
}

// Page 2: a web or an ftp address.
QWidget* THyperlinkForm::CreateInternetPage() {
  auto* page = new QWidget(FNotebook);
  auto* typeGroup = new QGroupBox("Type of link", page);
  auto* typeLayout = new QHBoxLayout(typeGroup);
  FRbHttp = new QRadioButton("http", typeGroup);
  FRbFtp = new QRadioButton("ftp", typeGroup);
  // Set before the toggled signal is connected below. The handler writes to the info label, which
  // does not exist yet while this page is built.
  FRbHttp->setChecked(true);
  typeLayout->addWidget(FRbHttp);
  typeLayout->addWidget(FRbFtp);
  typeLayout->addStretch();
  // Page 0 is http and page 1 is ftp; HTTP_FTP_Change relies on that order.
  FInternetNotebook = new QStackedWidget(page);
  auto* httpGroup = new QGroupBox("Bookmark within document", FInternetNotebook);
  auto* httpForm = new QFormLayout(httpGroup);
  httpForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  // Web addresses are long: each box gets the group's whole width under its label.
  httpForm->setRowWrapPolicy(QFormLayout::WrapAllRows);
  FCbHttpAddress = NewEditCombo(httpGroup);
  FEdHttpBookmark = new QLineEdit(httpGroup);
  httpForm->addRow("URL of web document;", FCbHttpAddress);
  httpForm->addRow("Bookmark within document:", FEdHttpBookmark);
  FInternetNotebook->addWidget(httpGroup);
  auto* ftpGroup = new QGroupBox("ftp server", FInternetNotebook);
  auto* ftpForm = new QFormLayout(ftpGroup);
  ftpForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  FCbFtpServer = NewEditCombo(ftpGroup);
  FCbFtpUsername = NewEditCombo(ftpGroup);
  FCbFtpPassword = new QLineEdit(ftpGroup);
  FCbFtpPassword->setEchoMode(QLineEdit::Password);
  ftpForm->addRow("Server:", FCbFtpServer);
  ftpForm->addRow("User name:", FCbFtpUsername);
  ftpForm->addRow("Password:", FCbFtpPassword);
  FInternetNotebook->addWidget(ftpGroup);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(typeGroup);
  layout->addWidget(FInternetNotebook);
  layout->addStretch();
  // The two radio buttons share a parent and exclude each other, so choosing either one toggles
  // the http button and a single connection is enough.
  connect(FRbHttp, &QRadioButton::toggled, this, [this] { HTTP_FTP_Change(); });
  return page;
}

// Page 3: a mail address and a subject.
QWidget* THyperlinkForm::CreateMailPage() {
  auto* page = new QWidget(FNotebook);
  auto* recipientGroup = new QGroupBox("Mail address of recipient", page);
  auto* recipientLayout = new QHBoxLayout(recipientGroup);
  FCbMailRecipient = NewEditCombo(recipientGroup);
  recipientLayout->addWidget(FCbMailRecipient);
  auto* subjectGroup = new QGroupBox("Subject", page);
  auto* subjectLayout = new QHBoxLayout(subjectGroup);
  FEdMailSubject = new QLineEdit(subjectGroup);
  subjectLayout->addWidget(FEdMailSubject);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(recipientGroup);
  layout->addWidget(subjectGroup);
  layout->addStretch();
  return page;
}

// The tooltip's box and the line that shows the whole link.
QWidget* THyperlinkForm::CreateTooltipGroup() {
  auto* tooltipGroup = new QGroupBox("Cell tooltip", this);
  auto* tooltipLayout = new QVBoxLayout(tooltipGroup);
  FEdTooltip = new QLineEdit(tooltipGroup);
  auto* line = new QFrame(tooltipGroup);
  line->setFrameShape(QFrame::HLine);
  FHyperlinkInfo = new QLabel(" ", tooltipGroup);
  FHyperlinkInfo->setWordWrap(true);
  // Plain text keeps a link that contains markup characters from being rendered as rich text.
  FHyperlinkInfo->setTextFormat(Qt::PlainText);
  tooltipLayout->addWidget(FEdTooltip);
  tooltipLayout->addWidget(line);
  tooltipLayout->addWidget(FHyperlinkInfo);
  return tooltipGroup;
}

// The info line follows every edit.
void THyperlinkForm::ConnectInfoUpdates() {
  // The tooltip box is absent because its text is no part of the target.
  for (QComboBox* box : {FCbWorksheets, FCbCellAddress, FCbFileName, FCbFileBookmark, FCbHttpAddress,
                         FCbFtpServer, FCbFtpUsername, FCbMailRecipient}) {
    connect(box, &QComboBox::currentTextChanged, this, [this] { UpdateHyperlinkInfo(); });
    // The index matters besides the text: GetHyperlinkTarget tells the current sheet from another
    // by the index alone.
    connect(box, &QComboBox::currentIndexChanged, this, [this] { UpdateHyperlinkInfo(); });
  }
  for (QLineEdit* edit : {FEdHttpBookmark, FCbFtpPassword, FEdMailSubject})
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdateHyperlinkInfo(); });
  // Done when editing ends, not while typing, so the cursor is not disturbed; "b5" becomes "B5".
  connect(FCbCellAddress->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { SetText(FCbCellAddress, UpperCase(Text(FCbCellAddress))); });
  // Only finished entries are remembered, since doing this on each keystroke would store every
  // half-typed text.
  for (QComboBox* box : {FCbFileName, FCbHttpAddress, FCbFtpServer, FCbMailRecipient})
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [box] { AddToHistory(box); });
}

void THyperlinkForm::SetWorksheet(TsWorksheet* AWorksheet) {
  // Checked first, so a null worksheet leaves the form as it was.
  if (!AWorksheet) throw Exception(rsWorksheetNil);
  FWorksheet = AWorksheet;
  FWorkbook = AWorksheet->Workbook();
  FCbWorksheets->clear();
  // Entry 0 is the fixed "current worksheet" line, which puts sheet i of the workbook at entry i +
  // 1. Code that reads the index treats values above 0 as a named sheet.
  FCbWorksheets->addItem(rsCurrentWorksheet);
  if (FWorkbook)
    for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i)
      FCbWorksheets->addItem(QString::fromStdString(FWorkbook->GetWorksheetByIndex(i)->Name()));
  FCbWorksheets->setCurrentIndex(0);
}

void THyperlinkForm::SetHyperlink(TsWorksheet* AWorksheet, const TsHyperlink& AHyperlink) {
  SetWorksheet(AWorksheet);
  // Must follow SetWorksheet: an internal target is resolved through FWorkbook and then looked up
  // in the filled sheet list.
  SetHyperlinkTarget(AHyperlink.Target);
  SetText(FEdTooltip, AHyperlink.Tooltip);
}

// Writes just the target and the tooltip. Nothing is validated here, so call it after the dialog
// was accepted.
void THyperlinkForm::GetHyperlink(TsHyperlink& AHyperlink) const {
  AHyperlink.Target = GetHyperlinkTarget();
  AHyperlink.Tooltip = Text(FEdTooltip);
}

void THyperlinkForm::SetKind(TLinkKind AKind) {
  FKind = AKind;
  // Every button is set anew, because a checkable button flips on a click: clicking the active one
  // would otherwise leave no button down.
  for (size_t i = 0; i < FToolButtons.size(); ++i) FToolButtons[i]->setChecked(int32_t(i) == AKind);
  // lkNone has no page, so the last one stays visible with no button checked. The info line is not
  // refreshed here; the callers do that.
  if (AKind != lkNone) FNotebook->setCurrentIndex(AKind);
}

void THyperlinkForm::ToolButtonClick(TLinkKind AKind) {
  SetKind(AKind);
  UpdateHyperlinkInfo();
}

bool THyperlinkForm::HttpChecked() const {
  return FRbHttp->isChecked();
}

void THyperlinkForm::SetHttpChecked(bool AHttp) {
  (AHttp ? FRbHttp : FRbFtp)->setChecked(true);
}

void THyperlinkForm::HTTP_FTP_Change() {
  FInternetNotebook->setCurrentIndex(FRbHttp->isChecked() ? 0 : 1);
  UpdateHyperlinkInfo();
}

// Builds the target from the page of the current kind; what was typed on the other pages stays
// there unused. It also runs on half-finished input for the info line, so it reports nothing and
// returns an empty text where the main field is empty on the file and internet pages.
std::string THyperlinkForm::GetHyperlinkTarget() const {
  switch (FKind) {
    case lkInternal: {
      const std::string address = UpperCase(Trim(Text(FCbCellAddress)));
      const bool otherSheet = FCbWorksheets->currentIndex() > 0;
      const std::string sheet = Text(FCbWorksheets);
      // For sheet "Sheet2" and address " b5 " this gives "#Sheet2!B5". With the current sheet it
      // is just "#B5", so such a link names no sheet.
      if (otherSheet) return "#" + sheet + "!" + address;
      return address.empty() ? std::string() : "#" + address;
    }
    case lkFile: {
      const std::string name = Text(FCbFileName);
      if (name.empty()) return {};
      std::string target = HyperlinkTargetURI(name);
      if (const std::string bookmark = Text(FCbFileBookmark); !bookmark.empty()) target += "#" + bookmark;
      return target;
    }
    case lkInternet: {
      if (FRbHttp->isChecked()) {
        const std::string address = Text(FCbHttpAddress);
        if (address.empty()) return {};
        std::string target = StartsText("http", address) ? address : "http://" + address;
        if (const std::string bookmark = Text(FEdHttpBookmark); !bookmark.empty()) target += "#" + bookmark;
        return target;
      }
      const std::string server = Text(FCbFtpServer);
      if (server.empty()) return {};
      // The password is not written into the link: a target is kept in the workbook and shown in
      // the cell in the clear.
      const std::string user = Text(FCbFtpUsername);
      return "ftp://" + (user.empty() ? std::string("anonymous") : user) + "@" + server;
    }
    case lkMail: {
      const std::string recipient = Text(FCbMailRecipient);
      const std::string subject = Text(FEdMailSubject);
      // With an empty recipient this is a bare "mailto:", which the info line shows and ValidData
      // rejects on OK.
      return subject.empty() ? "mailto:" + recipient : Format("mailto:%s?subject=%s", recipient, subject);
    }
    case lkNone:
      break;
  }
  return {};
}

std::string THyperlinkForm::HyperlinkInfo() const {
  return FHyperlinkInfo->text().toStdString();
}

void THyperlinkForm::UpdateHyperlinkInfo() {
  const std::string target = GetHyperlinkTarget();
  // A blank instead of an empty text keeps the label one line high, so the layout does not jump.
  FHyperlinkInfo->setText(QString::fromStdString(target.empty() ? " " : target));
}

// Takes a target apart in a fixed order: empty, internal with a leading "#", then by protocol, and
// last as a plain file name. The fields are set from code, which fires the change signals, so the
// info line may pass through partial links before the final update.
void THyperlinkForm::SetHyperlinkTarget(const std::string& ATarget) {
  if (ATarget.empty()) {
    FCbWorksheets->setCurrentIndex(0);
    SetText(FCbCellAddress, "");
    SetText(FCbMailRecipient, "");
    SetText(FEdMailSubject, "");
    UpdateHyperlinkInfo();
    return;
  }
  if (ATarget.front() == '#') {
    TsWorksheet* sheet = nullptr;
    uint32_t row = 0;
    uint32_t col = 0;
    // A target that cannot be resolved leaves the kind and the fields alone; the raw text is shown
    // and the error reported.
    if (!FWorkbook || !FWorkbook->TryStrToCell(std::string_view(ATarget).substr(1), sheet, row, col)) {
      FHyperlinkInfo->setText(QString::fromStdString(ATarget));
      if (ShowError) ShowError(Format(rsSheetNotFound, ATarget));
      return;
    }
    SetKind(lkInternal);
    int32_t entry = 0;
    // The form's own sheet is shown as entry 0. From Sheet1, "#Sheet2!B5" selects entry 2: entry 0
    // is the fixed line and entry 1 is Sheet1 itself.
    if (sheet && sheet != FWorksheet) {
      const int32_t found = FCbWorksheets->findText(QString::fromStdString(sheet->Name()), Qt::MatchExactly);
      // findText gives -1 for no match, and 0 is the fixed line, so only values above 0 name a
      // sheet.
      if (found > 0) entry = found;
    }
    FCbWorksheets->setCurrentIndex(entry);
    SetText(FCbCellAddress, GetCellString(row, col, {rfRelRow, rfRelCol}));
    UpdateHyperlinkInfo();
    return;
  }
  const std::string scheme = Scheme(ATarget);
  const size_t hash = ATarget.find('#');
  // Split at the first "#": "report.ods#Sheet2" gives "report.ods" and "Sheet2". Without one,
  // substr takes the whole text and the bookmark is empty.
  const std::string beforeHash = ATarget.substr(0, hash);
  const std::string bookmark = hash == std::string::npos ? std::string() : ATarget.substr(hash + 1);
  if (scheme == "file") {
    SetKind(lkFile);
    // Skips the five characters of "file:" and turns the rest into a local name, decoded for
    // display.
    SetText(FCbFileName, FileNameOfURI(std::string_view(beforeHash).substr(5)));
    SetText(FCbFileBookmark, PercentDecode(bookmark));
  } else if (scheme == "mailto") {
    SetKind(lkMail);
    // Cut from the whole target, not from beforeHash, so a "#" in the subject is kept.
    const std::string rest = ATarget.substr(7);
    const size_t query = rest.find('?');
    const std::string recipient = rest.substr(0, query);
    SetText(FCbMailRecipient, recipient);
    // Text set from code does not raise editingFinished, so the recipient is added to the history
    // by hand.
    AddToHistory(FCbMailRecipient);
    const std::string params = query == std::string::npos ? std::string() : rest.substr(query + 1);
    const size_t subject = params.find("subject=");
    // The 8 is the length of "subject=": from "subject=Hi" this takes "Hi".
    SetText(FEdMailSubject, subject == std::string::npos ? std::string() : params.substr(subject + 8));
  } else if (scheme == "http" || scheme == "https") {
    SetKind(lkInternet);
    SetHttpChecked(true);
    // The protocol stays in the box, so an https link comes back from GetHyperlinkTarget as https.
    SetText(FCbHttpAddress, beforeHash);
    SetText(FEdHttpBookmark, bookmark);
  } else if (scheme == "ftp") {
    SetKind(lkInternet);
    SetHttpChecked(false);
    std::string authority = beforeHash.substr(4);
    if (authority.starts_with("//")) authority.erase(0, 2);
    // The last "@" ends the user part, so one inside a user name or password does not cut it
    // short. For "u:p@h/dir" the parts are user "u", password "p" and server "h".
    const size_t at = authority.rfind('@');
    std::string user = at == std::string::npos ? std::string() : authority.substr(0, at);
    std::string password;
    if (const size_t colon = user.find(':'); colon != std::string::npos) {
      // The password must be copied before erase cuts the user name at the colon.
      password = user.substr(colon + 1);
      user.erase(colon);
    }
    const std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    SetText(FCbFtpServer, host.substr(0, host.find('/')));
    SetText(FCbFtpUsername, PercentDecode(user));
    SetText(FCbFtpPassword, PercentDecode(password));
  } else {
    // Also reached for drive paths such as "C:/x.ods". The name is not percent-decoded here,
    // because in a plain file name a "%" can be a real character.
    SetKind(lkFile);
    SetText(FCbFileName, beforeHash);
    SetText(FCbFileBookmark, bookmark);
  }
  // Needed even though the boxes signal their changes: a field set to the text it already holds
  // sends no signal, and SetKind does not refresh the line.
  UpdateHyperlinkInfo();
}

// Checks just the page of the current kind and reports one problem, with the control that should
// get the focus. On success AControl is null and AMessage empty; the result is read from the
// message, so a new check must set one to count as a failure.
bool THyperlinkForm::ValidData(QWidget*& AControl, std::string& AMessage) const {
  AControl = nullptr;
  AMessage.clear();
  switch (FKind) {
    case lkInternal: {
      const std::string address = Trim(Text(FCbCellAddress));
      uint32_t row = 0;
      uint32_t col = 0;
      if (address.empty()) {
        AControl = FCbCellAddress;
        AMessage = rsNoCellAddress;
      } else if (!ParseCellString(address, row, col)) {
        AControl = FCbCellAddress;
        AMessage = Format(rsNoValidCellAddress, address);
      } else if (FCbWorksheets->currentIndex() < 0 ||
                 (FCbWorksheets->currentIndex() > 0 &&
                  (!FWorkbook || !FWorkbook->GetWorksheetByName(Text(FCbWorksheets))))) {
        AControl = FCbWorksheets;
        AMessage = Format(rsWorksheetNotExisting, Text(FCbWorksheets));
      }
      break;
    }
    case lkFile:
      if (Text(FCbFileName).empty()) {
        AControl = FCbFileName;
        AMessage = rsNoFileName;
      }
      break;
    case lkInternet:
      if (FRbHttp->isChecked() && Text(FCbHttpAddress).empty()) {
        AControl = FCbHttpAddress;
        AMessage = rsNoUrl;
      } else if (!FRbHttp->isChecked() && Text(FCbFtpServer).empty()) {
        AControl = FCbFtpServer;
        AMessage = rsNoFtpServer;
      }
      break;
    case lkMail:
      if (Text(FCbMailRecipient).empty()) {
        AControl = FCbMailRecipient;
        AMessage = rsNoMailRecipient;
      }
      break;
    case lkNone:
      break;
  }
  return AMessage.empty();
}

void THyperlinkForm::OKButtonClick() {
  QWidget* control = nullptr;
  std::string message;
  if (!ValidData(control, message)) {
    // The focus is set before the message, so the user is back in the offending field once the
    // error is closed. The dialog stays open.
    if (control) control->setFocus();
    if (ShowError) ShowError(message);
    return;
  }
  accept();
}

void THyperlinkForm::BtnBrowseFileClick() {
  std::string name = Text(FCbFileName);
  // The typed name goes in as the starting point. On cancel the box, the history and the
  // remembered folder stay as they are.
  if (!ChooseFile || !ChooseFile(FInitialDir, name)) return;
  // This folder is where the chooser starts the next time the name box is empty.
  FInitialDir = std::filesystem::path(name).parent_path().string();
  SetText(FCbFileName, name);
  AddToHistory(FCbFileName);
}

void THyperlinkForm::CbFileBookmarkDropDown() {
  // Emptied before the checks, so names from a file chosen earlier do not linger when the new one
  // is missing or no spreadsheet.
  FCbFileBookmark->clear();
  const std::string name = Text(FCbFileName);
  std::error_code ec;
  // The overload with an error code does not throw, so a missing or unreachable path simply leaves
  // the list empty.
  if (name.empty() || !std::filesystem::is_regular_file(name, ec)) return;
  // Lower case lets "Book.XLSX" pass the test below.
  const std::string ext = LowerCase(std::filesystem::path(name).extension().string());
  if (ext != ".xls" && ext != ".xlsx" && ext != ".ods") return;
  // A temporary workbook, separate from FWorkbook, read anew on each drop-down; the sheet names
  // are copied into the list before it is destroyed.
  TsWorkbook book;
  book.ReadFromFileAutoDetect(name);
  for (int32_t i = 0; i < book.GetWorksheetCount(); ++i)
    FCbFileBookmark->addItem(QString::fromStdString(book.GetWorksheetByIndex(i)->Name()));
}

}  // namespace celvane
