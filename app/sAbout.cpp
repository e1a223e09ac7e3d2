/*
 * Builds the About window from top to bottom in the form's constructor. The version comes from a
 * macro set at build time: ProgramVersion parses it into four numbers, VersionTexts words them,
 * and the form shows the result in two labels, the only widgets it keeps pointers to. Small
 * helpers make the styled labels, the links and the rows, and every widget gets the form as its
 * parent, which deletes it.
 */
#include "app/sAbout.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

constexpr const char* ProductPage = "https://www.brenlow.example/quorvel-celvane";
constexpr const char* SalesMail = "sales@brenlow.example";
constexpr const char* SupportMail = "support@brenlow.example";

// Goes into a plain text box, so line breaks and the two leading spaces are all the layout there
// is; the long paragraphs are wrapped by the box.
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

// Makes a label whose whole text is one link. Target and caption are both escaped because the
// label reads them as HTML: an & in an address would otherwise start an entity. The tool tip shows
// the target before it is clicked.
QLabel* Link(const QString& ACaption, const QString& ATarget, QWidget* AParent) {
  auto* label = new QLabel(
      QStringLiteral("<a href=\"%1\">%2</a>").arg(ATarget.toHtmlEscaped(), ACaption.toHtmlEscaped()),
      AParent);
  label->setToolTip(ATarget);
  label->setTextFormat(Qt::RichText);
  label->setCursor(Qt::PointingHandCursor);
  // A QLabel does not open links by itself unless told to; it emits linkActivated, and the desktop
  // then picks the program, a browser for a web page or a mail program for mailto.
  QObject::connect(label, &QLabel::linkActivated, label,
                   [](const QString& AUrl) { QDesktopServices::openUrl(QUrl(AUrl)); });
  return label;
}

// AColor may be null and then leaves the label in the colour of the current palette. Plain text
// keeps Qt from guessing that a text is markup.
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

// The row has no parent yet; the caller must add it to a layout, which then owns it. The stretch
// of 1 gives all spare width to the right widget.
QHBoxLayout* Row(QWidget* ALeft, QWidget* ARight) {
  auto* row = new QHBoxLayout;
  row->addWidget(ALeft);
  row->addWidget(ARight, 1);
  return row;
}

}  // namespace

// Reads up to four numbers separated by dots. "1.2" gives 1, 2, 0, 0, as the array starts at zero;
// a fifth number is not looked at. A part that is no number or does not fit 16 bits, as in "1.x"
// or "1.70000", makes the whole version unknown.
std::optional<TProgramVersion> ProgramVersion() {
#ifdef CELVANE_VERSION
  TProgramVersion version{};
  std::string_view text = CELVANE_VERSION;
  for (size_t i = 0; i < version.size() && !text.empty(); ++i) {
    // For the last part there is no dot: find gives npos, and substr(0, npos) takes all that is
    // left.
    const size_t dot = text.find('.');
    int32_t number = 0;
    if (!TryStrToInt(text.substr(0, dot), number) || number < 0 || number > 65535) return std::nullopt;
    version[i] = static_cast<uint16_t>(number);
    // "1.2.3" becomes "2.3" after the first round; after the last part the empty text ends the
    // loop.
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

TAboutForm::TAboutForm(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle("About Quorvel Celvane");
  setWindowFlag(Qt::Tool);
  setMinimumSize(330, 275);
  auto* layout = new QVBoxLayout(this);

  layout->addWidget(Styled("Quorvel Celvane ", 32, true, false, nullptr, this));
  layout->addWidget(Styled("AI enhanced spreadsheet software", 21, true, true, nullptr, this));
  layout->addLayout(
      Row(new QLabel("Web Site:", this), Link("Brenlow - Introducing Quorvel Celvane", ProductPage, this)));
  auto* mails = new QVBoxLayout;
  for (const char* mail : {SalesMail, SupportMail})
    mails->addWidget(Link(mail, QString("mailto:") + mail, this));
  auto* mailRow = new QHBoxLayout;
  mailRow->addWidget(new QLabel("Contact email:", this), 0, Qt::AlignTop);
  mailRow->addLayout(mails, 1);
  layout->addLayout(mailRow);

  const auto [version, details] = VersionTexts(ProgramVersion());
  FLabelVersion = Styled(QString::fromStdString(version), 19, false, false, "navy", this);
  FLabelDetailedVersion = Styled(QString::fromStdString(details), 16, false, false, "navy", this);
  layout->addWidget(FLabelVersion);
  layout->addWidget(FLabelDetailedVersion);

  layout->addWidget(Styled("Compiler and libraries", 24, true, false, "navy", this));
  const std::pair<const char*, const char*> credits[] = {
      {"GNU Compiler Collection", "https://gcc.gnu.org"},
      {"Qt 6 Widgets", "https://www.qt.io"},
      {"libcurl, nlohmann-json, PCRE2, pugixml, libzip", "https://curl.se"},
  };
  // The bullet is outside ASCII, so its bytes are decoded explicitly as UTF-8.
  for (const auto& [caption, url] : credits)
    layout->addLayout(Row(new QLabel(QString::fromUtf8("\u26AB"), this), Link(caption, url, this)));
  // The tool bars show the standard icons of the Qt style in use.
  layout->addWidget(Styled("Icons", 24, true, false, "navy", this));
  layout->addLayout(Row(new QLabel(QString::fromUtf8("\u26AB"), this),
                        Link("Qt style icons", "https://doc.qt.io/qt-6/qstyle.html", this)));

  auto* memo = new QPlainTextEdit(Description, this);
  memo->setReadOnly(true);
  // The only entry of the main layout with a stretch, so the text box takes the height gained when
  // the window grows.
  layout->addWidget(memo, 1);
  layout->addWidget(Link("Ollama", "https://ollama.com", this));
  resize(560, 620);
}

}  // namespace celvane
