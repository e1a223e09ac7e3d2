/*
 * Builds two settings dialogs on a common base and moves values between their edits and a settings
 * struct. Each derived constructor installs its own vertical layout first, because the base
 * helpers append the picture and the buttons to whatever layout the dialog has. The edits are
 * created next and the buttons last, since the button step also connects the URL and key edits to
 * the warning label. LoadFromSettings fills the edits, OK refuses an empty required field, and
 * SaveToSettings reads the edits back without checking that field again.
 */
#include "app/dialogs/saisettingsforms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ai/AIHttp.h"
#include "controls/longmessage.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// Each constructor hands one of these two messages to the base, matching the edit its CheckedEdit
// returns: the key for Perplexity, the URL for the local model.
constexpr const char* rsAPIKeyEmpty = "API Key cannot be empty.";
constexpr const char* rsAPIURLEmpty = "API URL cannot be empty.";
constexpr const char* rsPlainHttpWarning =
    "A key is sent only over HTTPS or to this machine: with a key, no request goes to this plain "
    "HTTP address.";
constexpr int kPictureHeight = 96;

// Text that TryStrToInt refuses yields ADefault instead of an error. The digit validator accepts
// an empty edit, so a number field can reach this point without any digits in it.
int32_t IntOr(const QLineEdit* AEdit, int32_t ADefault) {
  int32_t value = 0;
  return TryStrToInt(AEdit->text().toStdString(), value) ? value : ADefault;
}

void SetInt(QLineEdit* AEdit, int32_t AValue) {
  AEdit->setText(QString::number(AValue));
}

}  // namespace

// ---------------------------------------------------------------- TAISettingsFormBase

TAISettingsFormBase::TAISettingsFormBase(QWidget* AParent, const char* ACheckedMessage)
    : QDialog(AParent), FCheckedMessage(ACheckedMessage) {
  // The title is read when the message is shown, not here, so the box carries the window title
  // that the derived constructor sets later.
  ShowMessage = [this](const std::string& AMessage) {
    ShowMessageBox(this, windowTitle().toStdString(), AMessage, mkError);
  };
}

// AEdit is a reference to the caller's member, so that member is valid as soon as the call returns
// and the next line may already use it. The returned box holds label and edit together, which lets
// a caller place both as one layout item.
QWidget* TAISettingsFormBase::LabelledEdit(const QString& ALabel, QLineEdit*& AEdit, const char* AName,
                                           bool ADigits) {
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* label = new QLabel(ALabel, box);
  // The label takes its name from the edit: "edtAPIKey" gives "lblAPIKey".
  label->setObjectName(QString(AName).replace("edt", "lbl"));
  AEdit = new QLineEdit(box);
  AEdit->setObjectName(AName);
  label->setBuddy(AEdit);
  // The pattern allows no sign and no spaces, but it does match empty text, which IntOr deals with
  // on saving. The edit is the validator's parent and deletes it.
  if (ADigits) AEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), AEdit));
  layout->addWidget(label);
  layout->addWidget(AEdit);
  return box;
}

// Needs the dialog's layout to be set already and to be a QVBoxLayout, because the cast at the end
// is unchecked. The width of 578 equals the width both dialogs are resized to.
void TAISettingsFormBase::AddPicture(const QString& ATitle) {
  QPixmap picture(578, kPictureHeight);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, picture.width(), 0);
  gradient.setColorAt(0, QColor(32, 64, 112));
  gradient.setColorAt(1, QColor(64, 144, 176));
  // A new QPixmap starts with undefined content, so the gradient has to cover the whole rectangle
  // before the title is drawn over it.
  painter.fillRect(picture.rect(), gradient);
  QFont font = painter.font();
  font.setPixelSize(26);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(picture.rect().adjusted(20, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft, ATitle);
  // Painting has to end before the pixmap is handed to the label, as a pixmap should not be shared
  // or copied while a painter is still active on it.
  painter.end();
  auto* image = new QLabel(this);
  image->setObjectName("Image1");
  image->setPixmap(picture);
  // With the height fixed, scaling lets the picture stretch sideways when the dialog is widened.
  image->setScaledContents(true);
  image->setFixedHeight(kPictureHeight);
  static_cast<QVBoxLayout*>(layout())->addWidget(image);
}

// Call this after the URL and key edits and the warning label exist: connect needs both edits, and
// each later text change runs UpdateURLWarning, which uses all three. The layout must be a
// QVBoxLayout, as for AddPicture.
void TAISettingsFormBase::AddButtons() {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  FBtnOK = new QPushButton("OK", this);
  FBtnOK->setObjectName("btnOK");
  FBtnOK->setDefault(true);
  FBtnCancel = new QPushButton("Cancel", this);
  FBtnCancel->setObjectName("btnCancel");
  row->addWidget(FBtnOK);
  row->addWidget(FBtnCancel);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  connect(FBtnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(FBtnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(FEdtAPIURL, &QLineEdit::textChanged, this, [this] { UpdateURLWarning(); });
  connect(FEdtAPIKey, &QLineEdit::textChanged, this, [this] { UpdateURLWarning(); });
}

void TAISettingsFormBase::UpdateURLWarning() {
  const QString url = FEdtAPIURL->text().trimmed();
  // Only plain http to another machine; a text that is no URL at all fails on its own when used.
  const bool plainElsewhere = url.startsWith("http://", Qt::CaseInsensitive) &&
                              !IsSafeForSecrets(url.toStdString()) && !FEdtAPIKey->text().isEmpty();
  FLblURLWarning->setVisible(plainElsewhere);
}

// CheckedEdit is pure virtual in the base, so this may run only once the derived dialog is
// constructed, as it is when a button is clicked. Text made of spaces alone counts as empty.
void TAISettingsFormBase::btnOKClick() {
  if (CheckedEdit()->text().trimmed().isEmpty()) {
    ShowMessage(FCheckedMessage);
    CheckedEdit()->setFocus();
    // The dialog stays open because accept is not reached; the result is set so that result()
    // cannot read as accepted after a refusal.
    setResult(QDialog::Rejected);
    return;
  }
  accept();
}

void TAISettingsFormBase::btnCancelClick() {
  reject();
}

// ---------------------------------------------------------------- TPerplexitySettingsForm

TPerplexitySettingsForm::TPerplexitySettingsForm(QWidget* AParent)
    : TAISettingsFormBase(AParent, rsAPIKeyEmpty) {
  setObjectName("TPERPLEXITYSETTINGSFORM");
  setWindowTitle("Perplexity API Settings");
  auto* layout = new QVBoxLayout(this);
  // No side margins here, so the picture reaches the window edges; the grid below brings its own
  // margins of 12.
  layout->setContentsMargins(0, 0, 0, 8);
  AddPicture("Perplexity AI");
  auto* grid = new QGridLayout;
  grid->setContentsMargins(12, 8, 12, 0);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(8);
  layout->addLayout(grid);
  grid->addWidget(LabelledEdit("API Key:", FEdtAPIKey, "edtAPIKey"), 0, 0, 1, 2);
  FEdtAPIKey->setEchoMode(QLineEdit::Password);
  grid->addWidget(LabelledEdit("API URL:", FEdtAPIURL, "edtAPIURL"), 1, 0, 1, 2);
  // Length and data are passed together, so the conversion does not depend on a terminating zero.
  FEdtAPIURL->setText(QString::fromUtf8(DefaultPerplexityURL.data(), int(DefaultPerplexityURL.size())));
  FLblURLWarning = new QLabel(rsPlainHttpWarning, this);
  FLblURLWarning->setObjectName("lblURLWarning");
  FLblURLWarning->setWordWrap(true);
  FLblURLWarning->setStyleSheet("color: #a00000;");
  grid->addWidget(FLblURLWarning, 2, 0, 1, 2);
  grid->addWidget(LabelledEdit("API Model:", FEdtAPIModel, "edtAPIModel"), 3, 0);
  FEdtAPIModel->setText("sonar");
  grid->addWidget(LabelledEdit("Max. Input Length:", FEdtMaxInputLen, "edtMaxInputLen", true), 3, 1);
  SetInt(FEdtMaxInputLen, DefaultMaxInputLen);
  grid->addWidget(LabelledEdit("API Delay (milliseconds):", FEdtAPIDelay, "edtAPIDelay", true), 4, 0);
  SetInt(FEdtAPIDelay, DefaultAPIDelayMS);
  FRgAPISearchContextSize = new QGroupBox("Search Context Size", this);
  FRgAPISearchContextSize->setObjectName("rgAPISearchContextSize");
  auto* items = new QVBoxLayout(FRgAPISearchContextSize);
  // The position in this array is the value stored in SearchContextSize: 0 is high, 1 is medium
  // and 2 is low. Reordering the names would change the meaning of saved settings.
  const char* names[] = {"high", "medium", "low"};
  for (int i = 0; i < 3; ++i) {
    FSearchContext[i] = new QRadioButton(names[i], FRgAPISearchContextSize);
    FSearchContext[i]->setObjectName(QString("rbSearchContext_%1").arg(names[i]));
    items->addWidget(FSearchContext[i]);
  }
  FSearchContext[0]->setChecked(true);
  // The group spans rows 4 and 5 of the right column, next to the delay and the retries on the
  // left.
  grid->addWidget(FRgAPISearchContextSize, 4, 1, 2, 1);
  grid->addWidget(LabelledEdit("Max. Retries:", FEdtMaxRetries, "edtMaxRetries", true), 5, 0, Qt::AlignTop);
  SetInt(FEdtMaxRetries, DefaultMaxRetries);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  layout->addStretch(1);
  AddButtons();
  // Each call puts its second widget right after its first, so the pairs have to form one chain
  // from top to bottom. The buttons exist only after AddButtons.
  setTabOrder(FEdtAPIKey, FEdtAPIURL);
  setTabOrder(FEdtAPIURL, FEdtAPIModel);
  setTabOrder(FEdtAPIModel, FEdtMaxInputLen);
  setTabOrder(FEdtMaxInputLen, FEdtAPIDelay);
  setTabOrder(FEdtAPIDelay, FSearchContext[0]);
  setTabOrder(FSearchContext[0], FEdtMaxRetries);
  setTabOrder(FEdtMaxRetries, FBtnOK);
  setTabOrder(FBtnOK, FBtnCancel);
  // The default URL was set before the signals were connected, so the first state of the label has
  // to be worked out here.
  UpdateURLWarning();
  resize(578, 537);
  FEdtAPIKey->setFocus();
}

// Changing the key or URL text fires textChanged, which refreshes the warning without a call here.
void TPerplexitySettingsForm::LoadFromSettings(const TPerplexitySettings& ASettings) {
  FEdtAPIKey->setText(QString::fromStdString(ASettings.APIKey));
  FEdtAPIURL->setText(QString::fromStdString(ASettings.APIURL));
  FEdtAPIModel->setText(QString::fromStdString(ASettings.APIModel));
  SetInt(FEdtMaxInputLen, ASettings.MaxInputLen);
  SetInt(FEdtAPIDelay, ASettings.APIDelayMS);
  SetInt(FEdtMaxRetries, ASettings.MaxRetries);
  // A value outside 0 to 2 would index past the radio buttons; it is ignored and the present
  // choice stays.
  if (ASettings.SearchContextSize >= 0 && ASettings.SearchContextSize < 3)
    FSearchContext[ASettings.SearchContextSize]->setChecked(true);
}

void TPerplexitySettingsForm::SaveToSettings(TPerplexitySettings& ASettings) const {
  ASettings.APIKey = FEdtAPIKey->text().toStdString();
  ASettings.APIURL = FEdtAPIURL->text().toStdString();
  ASettings.APIModel = FEdtAPIModel->text().toStdString();
  ASettings.MaxInputLen = IntOr(FEdtMaxInputLen, DefaultMaxInputLen);
  ASettings.APIDelayMS = IntOr(FEdtAPIDelay, DefaultAPIDelayMS);
  ASettings.MaxRetries = IntOr(FEdtMaxRetries, DefaultMaxRetries);
  // Radio buttons with the same parent exclude each other, so at most one index is written. With
  // none checked, the old value is kept.
  for (int32_t i = 0; i < 3; ++i)
    if (FSearchContext[i]->isChecked()) ASettings.SearchContextSize = i;
}

// ---------------------------------------------------------------- TAskLocalSettingsForm

TAskLocalSettingsForm::TAskLocalSettingsForm(QWidget* AParent) : TAISettingsFormBase(AParent, rsAPIURLEmpty) {
  // Here the URL is the required field and the key may stay empty. Without a key the plain HTTP
  // warning stays hidden, whatever the URL is.
  setObjectName("TASKLOCALSETTINGSFORM");
  setWindowTitle("Ask Local API Settings (settings for a model locally installed by using Ollama platform)");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  AddPicture("Ask Local AI");
  auto* column = new QVBoxLayout;
  column->setContentsMargins(12, 8, 12, 0);
  column->setSpacing(8);
  layout->addLayout(column);
  column->addWidget(LabelledEdit("API Key:", FEdtAPIKey, "edtAPIKey"));
  FEdtAPIKey->setEchoMode(QLineEdit::Password);
  FEdtAPIKey->setToolTip(
      "API key is required for Open WebUI endpoint,\nwhile you can leave it empty for Ollama endpoint.");
  column->addWidget(LabelledEdit("API URL:", FEdtAPIURL, "edtAPIURL"));
  FEdtAPIURL->setText(QString::fromUtf8(DefaultAskLocalURL.data(), int(DefaultAskLocalURL.size())));
  FEdtAPIURL->setToolTip(
      "Example endpoints:\n"
      "Ollama: http://localhost:11434/api/chat\n"
      "Open WebUI: http://localhost:3000/api/chat/completions\n"
      "Jan AI (unofficial): http://localhost:1337/v1/chat/completions\n"
      "AnythingLLM (unofficial): http://localhost:3001/api/v1/workspace/my-workspace/chat");
  FLblURLWarning = new QLabel(rsPlainHttpWarning, this);
  FLblURLWarning->setObjectName("lblURLWarning");
  FLblURLWarning->setWordWrap(true);
  FLblURLWarning->setStyleSheet("color: #a00000;");
  column->addWidget(FLblURLWarning);
  column->addWidget(LabelledEdit("API Model:", FEdtAPIModel, "edtAPIModel"));
  FEdtAPIModel->setText("cogito:3b");
  column->addWidget(LabelledEdit("Max. Input Length:", FEdtMaxInputLen, "edtMaxInputLen", true));
  SetInt(FEdtMaxInputLen, DefaultMaxInputLen);
  column->addWidget(LabelledEdit("Max. Retries:", FEdtMaxRetries, "edtMaxRetries", true));
  SetInt(FEdtMaxRetries, DefaultMaxRetries);
  // The list is loaded and saved as one string; the dialog neither splits it nor checks the names.
  column->addWidget(LabelledEdit("Open WebUI Tools:", FEdtAPITools, "edtAPITools"));
  FEdtAPITools->setToolTip(
      "A comma-separated list of the tools defined in Open WebUI\n"
      "(see http://localhost:3000/workspace/tools), for example:\n"
      "searxng_search,perplexica_search1");
  layout->addStretch(1);
  AddButtons();
  setTabOrder(FEdtAPIKey, FEdtAPIURL);
  setTabOrder(FEdtAPIURL, FEdtAPIModel);
  setTabOrder(FEdtAPIModel, FEdtMaxInputLen);
  setTabOrder(FEdtMaxInputLen, FEdtMaxRetries);
  setTabOrder(FEdtMaxRetries, FEdtAPITools);
  setTabOrder(FEdtAPITools, FBtnOK);
  setTabOrder(FBtnOK, FBtnCancel);
  // As in the other dialog, this sets the first state of the label, which no signal has done yet.
  UpdateURLWarning();
  resize(578, 586);
  FEdtAPIKey->setFocus();
}

void TAskLocalSettingsForm::LoadFromSettings(const TAskLocalSettings& ASettings) {
  FEdtAPIKey->setText(QString::fromStdString(ASettings.APIKey));
  FEdtAPIURL->setText(QString::fromStdString(ASettings.APIURL));
  FEdtAPIModel->setText(QString::fromStdString(ASettings.APIModel));
  SetInt(FEdtMaxInputLen, ASettings.MaxInputLen);
  SetInt(FEdtMaxRetries, ASettings.MaxRetries);
  FEdtAPITools->setText(QString::fromStdString(ASettings.APITools));
}

// Number fields that do not convert fall back to the same defaults the constructor shows; the text
// fields are stored just as they stand in the edits.
void TAskLocalSettingsForm::SaveToSettings(TAskLocalSettings& ASettings) const {
  ASettings.APIKey = FEdtAPIKey->text().toStdString();
  ASettings.APIURL = FEdtAPIURL->text().toStdString();
  ASettings.APIModel = FEdtAPIModel->text().toStdString();
  ASettings.MaxInputLen = IntOr(FEdtMaxInputLen, DefaultMaxInputLen);
  ASettings.MaxRetries = IntOr(FEdtMaxRetries, DefaultMaxRetries);
  ASettings.APITools = FEdtAPITools->text().toStdString();
}

}  // namespace celvane
