// The questions and small editors of the commands, and the dialogs of the
// font and colour actions: Qt's boxes over the window's box parent.
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/smain.h"
#include "controls/dozCanvas.h"

namespace celvane {

namespace {

// An input box whose OK does not close it on a text the check finds fault with.
class TCheckedInputDialog : public QInputDialog {
 public:
  TCheckedInputDialog(QWidget* AParent, const TsTextCheck& ACheck,
                      std::function<void(const std::string&)> AShowFault)
      : QInputDialog(AParent), FCheck(ACheck), FShowFault(std::move(AShowFault)) {}
  void done(int AResult) override {
    if (AResult == QDialog::Accepted && FCheck) {
      const std::string fault = FCheck(textValue().toStdString());
      if (!fault.empty()) {
        FShowFault(fault);
        if (auto* edit = findChild<QLineEdit*>()) {
          edit->setFocus();
          edit->selectAll();
        }
        return;
      }
    }
    QInputDialog::done(AResult);
  }

 private:
  const TsTextCheck& FCheck;
  std::function<void(const std::string&)> FShowFault;
};

// The comment window: a text box with OK and Cancel below it.
bool RunCommentEditor(QWidget* AParent, const std::string& ACaption, std::string& AText) {
  QDialog dialog(AParent);
  dialog.setWindowTitle(QString::fromStdString(ACaption));
  dialog.resize(400, 300);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* memo = new QPlainTextEdit(QString::fromStdString(AText), &dialog);
  memo->setObjectName("CommentMemo");
  // Tab leaves the text for the buttons, so the window is run from the keyboard alone.
  memo->setTabChangesFocus(true);
  layout->addWidget(memo);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  memo->setFocus();
  if (dialog.exec() != QDialog::Accepted) return false;
  AText = memo->toPlainText().toStdString();
  return true;
}

// The font dialog starts from the cell's size as it is (10.5 stays 10.5).
QFont DialogFont(const TsFont& AFont) {
  QFont font;
  FontToGuiFont(&AFont, font);
  if (AFont.Size > 0) font.setPointSizeF(AFont.Size);
  return font;
}

}  // namespace

void TMainForm::CreateDialogHooks() {
  AskQuestion = [this](const std::string& AQuestion) {
    return QMessageBox::question(BoxParent(), QString::fromStdString(BoxTitle()),
                                 QString::fromStdString(AQuestion)) == QMessageBox::Yes;
  };
  InputText = [this](const std::string& ACaption, const std::string& APrompt, std::string& AText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(BoxParent(), QString::fromStdString(ACaption), QString::fromStdString(APrompt),
                              QLineEdit::Normal, QString::fromStdString(AText), &ok);
    if (ok) AText = text.toStdString();
    return ok;
  };
  InputCheckedText = [this](const std::string& ACaption, const std::string& APrompt, std::string& AText,
                            const TsTextCheck& ACheck) {
    // The fault's box stands over the input box, which is the modal dialog then.
    TCheckedInputDialog dialog(BoxParent(), ACheck, [this](const std::string& AFault) { ShowError(AFault); });
    dialog.setWindowTitle(QString::fromStdString(ACaption));
    dialog.setLabelText(QString::fromStdString(APrompt));
    dialog.setTextValue(QString::fromStdString(AText));
    if (dialog.exec() != QDialog::Accepted) return false;
    AText = dialog.textValue().toStdString();
    return true;
  };
  EditComment = [this](const std::string& ACaption, std::string& AText) {
    return RunCommentEditor(BoxParent(), ACaption, AText);
  };
  ChooseFont = [this](TsFont& AFont) {
    QFontDialog dialog(DialogFont(AFont), BoxParent());
    // The dialog shows the family the font system found for the name (Arial may show as another
    // family): a name the user left as shown stays the cell's own.
    const QString shownFamily = dialog.currentFont().family();
    if (dialog.exec() != QDialog::Accepted) return false;
    const std::string name = AFont.FontName;
    // The dialog has no colour: the font keeps its own.
    const TsColor color = AFont.Color;
    GuiFontToFont(dialog.selectedFont(), QColor(), &AFont);
    AFont.Color = color;
    if (dialog.selectedFont().family() == shownFamily) AFont.FontName = name;
    return true;
  };
  ChooseColor = [this](TsColor& AColor) {
    const QColor color = QColorDialog::getColor(ToQColor(AColor), BoxParent());
    if (!color.isValid()) return false;
    AColor = FromQColor(color);
    return true;
  };
}

}  // namespace celvane
