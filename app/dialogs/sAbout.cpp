/*
 * Builds the about box and opens web pages and mail from it. The constructor makes the widgets
 * with Styled, Link and Picture and ties their callbacks to the form's handlers. TAboutLabel turns
 * Qt's mouse events into OnClick and OnHover; a click then reaches a handler that takes its
 * address from a constant, the label's hint or the label's caption and passes it to OpenUrl. The
 * version lines come from ProgramVersion, which parses the text set at build time, by way of
 * VersionTexts.
 */
#include "app/dialogs/sAbout.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

constexpr const char* ProductPage = "https://www.brenlow.example/quorvel-celvane";
constexpr const char* ContactPage = "https://www.brenlow.example/contact";
constexpr const char* OllamaPage = "https://ollama.com";
// The mail constants are bare addresses because they are also the captions of their labels;
// "mailto:" is put in front for the hint and again on the click.
constexpr const char* SalesMail = "sales@brenlow.example";
constexpr const char* SupportMail = "support@brenlow.example";
constexpr const char* LinkColor = "#0000ff";

// The pieces join into one string, in which only \n starts a new line. The memo wraps the long
// lines itself, so each piece has to bring the blank that parts it from the next.
constexpr const char* Description =
    "Quorvel Celvane asks language models from your formulas. Three back-ends answer:\n"
    "\n"
    "PERPLEXITY: the Perplexity chat-completions service (set the API key under "
    "Settings > Perplexity AI API Settings).\n"
    "  =PERPLEXITY1(A1,\"Translate to French\")\n"
    "  =PERPLEXITY2(A1:A10,B1,\"Summarise both inputs\")\n"
    "  =PERPLEXITY3(A1,B1,C1,\"Compare the three\")\n"
    "\n"
    "ASK_LOCAL: a model installed on this computer with Ollama (or Open WebUI, Jan, AnythingLLM; "
    "Settings > Local AI API Settings).\n"
    "  =ASK_LOCAL1(A1,\"Classify as positive or negative\")\n"
    "  =ASK_LOCAL2(A1:B5,C1,\"Which rows match the category?\")\n"
    "  =ASK_LOCAL3(A1,B1,C1,\"Write one sentence from these\")\n"
    "\n"
    "ASK_REMOTE: a small model on the remote Ollama server of your network.\n"
    "  =ASK_REMOTE1(A1,\"Extract the city\")\n"
    "  =ASK_REMOTE2(A1,B1,\"Are these the same company?\")\n"
    "  =ASK_REMOTE3(A1,B1,C1,\"Make a title\")\n"
    "\n"
    "The digit is the number of inputs before the instruction; PERPLEXITY0, ASK_LOCAL0 and ASK_REMOTE0 take "
    "a "
    "prompt alone. While Settings > Defer Formula Calculation is on, nothing is sent: use the Recalculate "
    "commands of the Worksheet menu to send the requests. Local models run on your own computer; larger ones "
    "need more memory and time.";

// A link: blue and bold, underlined for good (AUnderlined) or only while the mouse is over it; its
// address in its hint.
TAboutLabel* Link(const QString& ACaption, const QString& ATarget, bool AUnderlined, QWidget* AParent) {
  // The hint is more than a help text: Label_WebPageClick and LabelClick open whatever it holds,
  // so changing it changes where the link leads. The caller still has to set OnClick.
  auto* label = new TAboutLabel(ACaption, AParent);
  // Plain text keeps Qt from guessing that a caption is rich text and reading characters in it as
  // markup.
  label->setTextFormat(Qt::PlainText);
  label->setToolTip(ATarget);
  label->setCursor(Qt::PointingHandCursor);
  // The font and the palette are copied, changed and set back, so only this label is affected.
  QFont font = label->font();
  font.setBold(true);
  font.setUnderline(AUnderlined);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(LinkColor));
  label->setPalette(palette);
  return label;
}

// Here the hint is only shown. The click handlers of the pictures open the constants themselves,
// so a new address has to be changed in both the call and the handler.
TAboutLabel* Picture(const char* AObjectName, const char* AResource, const char* ATarget, QWidget* AParent) {
  auto* picture = new TAboutLabel(AParent);
  picture->setObjectName(AObjectName);
  // Going through QIcon lets the SVG be drawn for the size asked for.
  picture->setPixmap(QIcon(AResource).pixmap(64, 64));
  picture->setToolTip(ATarget);
  picture->setCursor(Qt::PointingHandCursor);
  return picture;
}

// Sizes are in pixels, not points. A null AColor sets no style sheet and leaves the label in the
// normal text colour.
QLabel* Styled(const QString& AText, int APixels, bool ABold, bool AItalic, const char* AColor,
               QWidget* AParent) {
  auto* label = new QLabel(AText, AParent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(APixels);
  font.setBold(ABold);
  font.setItalic(AItalic);
  label->setFont(font);
  if (AColor) label->setStyleSheet(QStringLiteral("color: %1").arg(AColor));
  return label;
}

// The stretch of 1 gives the spare width to the right widget. The layout has no parent yet, so the
// caller must add it to another one, which then owns it.
QHBoxLayout* Row(QWidget* ALeft, QWidget* ARight) {
  auto* row = new QHBoxLayout;
  row->addWidget(ALeft);
  row->addWidget(ARight, 1);
  return row;
}

}  // namespace

// Reads up to version.size() numbers parted by dots; those not given stay 0, so "2.5.1" becomes 2,
// 5, 1, 0 and further parts are ignored. One part that is no number from 0 to 65535 makes the
// whole version unknown, as does a build without CELVANE_VERSION.
std::optional<TProgramVersion> ProgramVersion() {
#ifdef CELVANE_VERSION
  TProgramVersion version{};
  std::string_view text = CELVANE_VERSION;
  for (size_t i = 0; i < version.size() && !text.empty(); ++i) {
    // Without another dot, dot is npos: the substr below then takes all that is left, and the text
    // is emptied to end the loop.
    const size_t dot = text.find('.');
    int32_t number = 0;
    if (!TryStrToInt(text.substr(0, dot), number) || number < 0 || number > 65535) return std::nullopt;
    version[i] = static_cast<uint16_t>(number);
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  }
  return version;
#else
  return std::nullopt;
#endif
}

std::pair<std::string, std::string> VersionTexts(const std::optional<TProgramVersion>& AVersion) {
  if (!AVersion) return {"Version: Unknown", "Version Details: Unknown"};
  const TProgramVersion& v = *AVersion;
  return {"Version: " + Format("%d.%d", v[0], v[1]),
          "Version Details: " + Format("%d.%d.%d.%d", v[0], v[1], v[2], v[3])};
}

// Counts as a click only when the left button is let go inside the label, so dragging off it first
// cancels the click, as with a button. A label without OnClick does nothing.
void TAboutLabel::mouseReleaseEvent(QMouseEvent* AEvent) {
  QLabel::mouseReleaseEvent(AEvent);
  if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) && OnClick)
    OnClick();
}

// Together with leaveEvent this reports the mouse coming and going as one callback with true or
// false; only the credit links set it.
void TAboutLabel::enterEvent(QEnterEvent* AEvent) {
  QLabel::enterEvent(AEvent);
  if (OnHover) OnHover(true);
}

void TAboutLabel::leaveEvent(QEvent* AEvent) {
  QLabel::leaveEvent(AEvent);
  if (OnHover) OnHover(false);
}

TAboutForm::TAboutForm(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle("About Quorvel Celvane");
  setWindowFlag(Qt::Tool);
  setMinimumSize(330, 275);
  // All the click handlers open their address through this function, so putting another one in its
  // place redirects every link and picture at once.
  OpenUrl = [](const std::string& AUrl) { QDesktopServices::openUrl(QUrl(QString::fromStdString(AUrl))); };
  auto* layout = new QVBoxLayout(this);

  // Top: name, tag line and the maker's links beside the program's mark.
  auto* top = new QHBoxLayout;
  auto* heading = new QVBoxLayout;
  heading->addWidget(Styled("Quorvel Celvane ", 32, true, false, nullptr, this));
  heading->addWidget(Styled("AI enhanced spreadsheet software", 21, true, true, nullptr, this));
  TAboutLabel* webPage = Link("Brenlow - Introducing Quorvel Celvane", ProductPage, true, this);
  webPage->setObjectName("Label_WebPage");
  // The lambda keeps a plain pointer to the label. Both the label and the form's handler live as
  // long as the form, which is the label's parent.
  webPage->OnClick = [this, webPage] { Label_WebPageClick(webPage); };
  heading->addLayout(Row(new QLabel("Web Site:", this), webPage));
  auto* mails = new QVBoxLayout;
  for (const char* mail : {SalesMail, SupportMail}) {
    TAboutLabel* label = Link(mail, QString("mailto:") + mail, true, this);
    // This compares pointers, not text. It works because the loop runs over copies of the same two
    // constants; with strings built elsewhere it would not.
    label->setObjectName(mail == SalesMail ? "Label_ContactEmail" : "Label_ContactEmail1");
    label->OnClick = [this, label] { Label_ContactEmailClick(label); };
    mails->addWidget(label);
  }
  auto* mailRow = new QHBoxLayout;
  mailRow->addWidget(new QLabel("Contact email:", this), 0, Qt::AlignTop);
  mailRow->addLayout(mails, 1);
  heading->addLayout(mailRow);
  top->addLayout(heading, 1);
  TAboutLabel* image1 = Picture("Image1", ":/pictures/celvane-mark.svg", ProductPage, this);
  image1->OnClick = [this] { Image1Click(); };
  top->addWidget(image1, 0, Qt::AlignTop);
  layout->addLayout(top);

  // Version, beside the maker's mark.
  auto* versionRow = new QHBoxLayout;
  TAboutLabel* maker = Picture("Image_Brenlow", ":/pictures/maker-mark.svg", ContactPage, this);
  maker->OnClick = [this] { Image_BrenlowClick(); };
  versionRow->addWidget(maker);
  auto* versions = new QVBoxLayout;
  // An unknown version still gives two texts, so the labels are filled in either case.
  const auto [version, details] = VersionTexts(ProgramVersion());
  FLabelVersion = Styled(QString::fromStdString(version), 19, false, false, "navy", this);
  FLabelVersion->setObjectName("LabelVersion");
  FLabelDetailedVersion = Styled(QString::fromStdString(details), 16, false, false, "navy", this);
  FLabelDetailedVersion->setObjectName("LabelDetailedVersion");
  versions->addWidget(FLabelVersion);
  versions->addWidget(FLabelDetailedVersion);
  versionRow->addLayout(versions, 1);
  layout->addLayout(versionRow);

  // Credits: each link underlined while the mouse is over it.
  const auto credit = [this, layout](const char* ACaption, const char* AUrl) {
    // Made without the underline, which the hover callback below adds and takes away; the links
    // further up have it for good.
    TAboutLabel* label = Link(ACaption, AUrl, false, this);
    label->OnClick = [this, label] { LabelClick(label); };
    label->OnHover = [this, label](bool AInside) {
      if (AInside)
        LabelMouseEnter(label);
      else
        LabelMouseLeave(label);
    };
    // The bullet is converted from UTF-8 explicitly, as it lies outside ASCII.
    layout->addLayout(Row(new QLabel(QString::fromUtf8("\u26AB"), this), label));
  };
  layout->addWidget(Styled("Compiler and libraries", 24, true, false, "navy", this));
  credit("GNU Compiler Collection", "https://gcc.gnu.org");
  credit("Qt 6 Widgets", "https://www.qt.io");
  credit("libcurl, nlohmann-json, PCRE2, pugixml, libzip", "https://curl.se");
  layout->addWidget(Styled("Icons", 24, true, false, "navy", this));
  credit("Adwaita icon theme (GNOME)", "https://gitlab.gnome.org/GNOME/adwaita-icon-theme");

  // The AI back-ends, beside the mark of the local models.
  auto* bottom = new QHBoxLayout;
  auto* memo = new QPlainTextEdit(Description, this);
  memo->setObjectName("Memo1");
  // Read-only still lets the user select and copy the example formulas.
  memo->setReadOnly(true);
  bottom->addWidget(memo, 1);
  TAboutLabel* ollama = Picture("Image_Ollama", ":/pictures/localmodel-mark.svg", OllamaPage, this);
  ollama->OnClick = [this] { Image_OllamaClick(); };
  bottom->addWidget(ollama, 0, Qt::AlignTop);
  // This is the only row with a vertical stretch, so a taller window gives its extra height to the
  // memo.
  layout->addLayout(bottom, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  FBtnClose = buttons->button(QDialogButtonBox::Close);
  // The Close button has the reject role in a QDialogButtonBox, so it is rejected() that fires
  // when it is pressed.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Only the size at the start; the user can shrink the window down to the minimum set above.
  resize(580, 660);
}

void TAboutForm::Image1Click() {
  OpenUrl(ProductPage);
}

void TAboutForm::Image_BrenlowClick() {
  OpenUrl(ContactPage);
}

void TAboutForm::Image_OllamaClick() {
  OpenUrl(OllamaPage);
}

// Opens the hint that Link filled with the address, so the label needs no field of its own for it.
void TAboutForm::Label_WebPageClick(QLabel* ALabel) {
  OpenUrl(ALabel->toolTip().toStdString());
}

void TAboutForm::LabelClick(QLabel* ALabel) {
  OpenUrl(ALabel->toolTip().toStdString());
}

// Takes the caption, not the hint, which already starts with "mailto:". The caption must therefore
// stay the bare address.
void TAboutForm::Label_ContactEmailClick(QLabel* ALabel) {
  OpenUrl("mailto:" + ALabel->text().toStdString());
}

// Starts from the label's present font, so the bold set by Link is kept; LabelMouseLeave undoes
// just the underline.
void TAboutForm::LabelMouseEnter(QLabel* ALabel) {
  QFont font = ALabel->font();
  font.setUnderline(true);
  ALabel->setFont(font);
}

void TAboutForm::LabelMouseLeave(QLabel* ALabel) {
  QFont font = ALabel->font();
  font.setUnderline(false);
  ALabel->setFont(font);
}

}  // namespace celvane
