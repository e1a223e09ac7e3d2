// The main window's one table of actions: its own commands and the
// spreadsheet actions it configures, their QActions, and the coalesced update
// of their enabled and checked states.
#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "app/mainactions.h"
#include "controls/dozCanvas.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"

namespace celvane {

// ---------------------------------------------------------------- the actions' host

void TMainActionHost::CutCells() {
  if (FForm.CellsEditable()) TsSourceActionHost::CutCells();
}

void TMainActionHost::PasteCells(TsCopyOperation AOperation) {
  if (FForm.CellsEditable()) TsSourceActionHost::PasteCells(AOperation);
}

// ---------------------------------------------------------------- the table

namespace {

// Asks for an update of the actions after every change the source reports.
class TActionListener : public QObject, public IsSpreadsheetListener {
 public:
  TActionListener(QObject* AParent, std::function<void()> AChanged)
      : QObject(AParent), FChanged(std::move(AChanged)) {}
  void ListenerNotification(TsNotificationItems, void*) override { FChanged(); }
  void RemoveWorkbookSource() override {}

 private:
  std::function<void()> FChanged;
};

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

QAction* TMainForm::AddAction(const std::string& AName, std::unique_ptr<TsSpreadsheetAction> AAction) {
  TsSpreadsheetAction* core = AAction.get();
  auto* action = new QAction(QString::fromStdString(core->Caption()), this);
  action->setObjectName(QString::fromStdString(AName));
  action->setToolTip(QString::fromStdString(core->Hint().empty() ? core->Caption() : core->Hint()));
  action->setStatusTip(action->toolTip());
  if (!core->ShortCut().empty()) action->setShortcut(QKeySequence(QString::fromStdString(core->ShortCut())));
  const bool checkable =
      core->AutoCheck() || core->GroupIndex() != 0 || dynamic_cast<TsWorksheetZoomAction*>(core) ||
      (dynamic_cast<TsCopyAction*>(core) && static_cast<TsCopyAction*>(core)->CopyMode() == cmBrush);
  action->setCheckable(checkable);
  connect(action, &QAction::triggered, this, [this, action, core] {
    RunAction(*action, [&] { ExecuteSpreadsheetAction(core); });
    UpdateActions();
  });
  FActions.push_back({AName, action, std::move(AAction), nullptr, nullptr});
  return action;
}

void TMainForm::SetActionState(const std::string& AName, std::function<bool()> AEnabled,
                               std::function<bool()> AChecked) {
  for (TActionEntry& entry : FActions)
    if (entry.Name == AName) {
      entry.Enabled = std::move(AEnabled);
      entry.Checked = std::move(AChecked);
      if (entry.Checked) entry.Action->setCheckable(true);
      return;
    }
}

TsSpreadsheetAction* TMainForm::SpreadsheetAction(const std::string& AName) const {
  for (const TActionEntry& entry : FActions)
    if (entry.Name == AName) return entry.Core.get();
  return nullptr;
}

void TMainForm::UpdateActions() {
  if (FActionTimer) FActionTimer->stop();
  setWindowModified(FWorkbookSource->Modified());
  for (TActionEntry& entry : FActions) {
    try {
      if (entry.Core) {
        entry.Core->Update();
        entry.Action->setEnabled(entry.Core->Enabled() && (!entry.Enabled || entry.Enabled()));
        if (entry.Action->isCheckable()) entry.Action->setChecked(entry.Core->Checked());
      } else {
        if (entry.Enabled) entry.Action->setEnabled(entry.Enabled());
        if (entry.Checked) entry.Action->setChecked(entry.Checked());
      }
    } catch (const std::exception&) {
      // A state that cannot be worked out leaves the action as it was; running it reports the error.
    }
  }
}

void TMainForm::ScheduleActionUpdate() {
  if (FActionTimer && !FActionTimer->isActive()) FActionTimer->start();
}

// The spreadsheet actions of the window's design: caption, hint and the property that sets each apart.
void TMainForm::CreateSpreadsheetActions() {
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

  TsActionHost* host = FActionHost.get();
  const auto add = [&](const char* AName, std::unique_ptr<TsSpreadsheetAction> AAction, const char* ACaption,
                       const char* AHint, const char* AShortCut = nullptr) {
    if (ACaption) AAction->SetCaption(ACaption);
    if (AHint) AAction->SetHint(AHint);
    if (AShortCut) AAction->SetShortCut(AShortCut);
    return AddAction(AName, std::move(AAction));
  };
  add("AcAddWorksheet", std::make_unique<TsWorksheetAddAction>(host), "Add...", "Add worksheet");
  add("AcDeleteWorksheet", std::make_unique<TsWorksheetDeleteAction>(host), "Delete", "Delete worksheet");
  add("acRenameWorksheet", std::make_unique<TsWorksheetRenameAction>(host), "Rename...", "Rename worksheet");

  struct TFontStyle {
    const char* Name;
    TsFontStyle Style;
    const char* Caption;
    const char* ShortCut;
  };
  for (const TFontStyle& f : {TFontStyle{"AcFontBold", fssBold, "Bold", "Ctrl+B"},
                              TFontStyle{"AcFontItalic", fssItalic, "Italic", "Ctrl+I"},
                              TFontStyle{"AcFontUnderline", fssUnderline, "Underlined", "Ctrl+U"},
                              TFontStyle{"AcFontStrikeout", fssStrikeOut, "Strike-through", nullptr}}) {
    auto action = std::make_unique<TsFontStyleAction>(host);
    action->SetFontStyle(f.Style);
    add(f.Name, std::move(action), f.Caption, f.Caption, f.ShortCut);
  }
  struct THorAlign {
    const char* Name;
    TsHorAlignment Value;
    const char* Caption;
  };
  for (const THorAlign& a : {THorAlign{"AcHorAlignLeft", haLeft, "Left-justified text"},
                             THorAlign{"AcHorAlignCenter", haCenter, "Horizontally centered text"},
                             THorAlign{"AcHorAlignRight", haRight, "Right-justified text"}}) {
    auto action = std::make_unique<TsHorAlignmentAction>(host);
    action->SetHorAlignment(a.Value);
    add(a.Name, std::move(action), a.Caption, a.Caption);
  }
  struct TVertAlign {
    const char* Name;
    TsVertAlignment Value;
    const char* Caption;
  };
  for (const TVertAlign& a : {TVertAlign{"AcVertAlignTop", vaTop, "Top-aligned text"},
                              TVertAlign{"AcVertAlignCenter", vaCenter, "Vertically centered text"},
                              TVertAlign{"AcVertAlignBottom", vaBottom, "Bottom-aligned text"}}) {
    auto action = std::make_unique<TsVertAlignmentAction>(host);
    action->SetVertAlignment(a.Value);
    add(a.Name, std::move(action), a.Caption, a.Caption);
  }
  add("AcWordWrap", std::make_unique<TsWordwrapAction>(host), "Word-wrap", "Word-wrapped text");
  struct TRotation {
    const char* Name;
    TsTextRotation Value;
    const char* Caption;
    const char* Hint;
  };
  for (const TRotation& r :
       {TRotation{"AcTextRotHor", trHorizontal, "Horizontal text", "Horizontal"},
        TRotation{"AcTextRot90CW", rt90DegreeClockwiseRotation, "90° clockwise", "90° clockwise"},
        TRotation{"AcTextRot90CCW", rt90DegreeCounterClockwiseRotation, "90° counter-clockwise",
                  "90° counter-clockwise"},
        TRotation{"AcTextRotStacked", rtStacked, "Stacked", "Vertically stacked horizontal letters"}}) {
    auto action = std::make_unique<TsTextRotationAction>(host);
    action->SetTextRotation(r.Value);
    add(r.Name, std::move(action), r.Caption, r.Hint);
  }
  for (const int32_t delta : {1, -1}) {
    auto action = std::make_unique<TsDecimalsAction>(host);
    action->SetDelta(delta);
    add(delta > 0 ? "AcIncDecimals" : "AcDecDecimals", std::move(action), nullptr, nullptr);
  }
  auto font = std::make_unique<TsFontDialogAction>(host);
  font->Dialog().Run = [this](TsFont& AFont) { return ChooseFont && ChooseFont(AFont); };
  add("AcCellFontDialog", std::move(font), "Cell font...", "Cell font");
  auto colour = std::make_unique<TsBackgroundColorDialogAction>(host);
  colour->Dialog().Run = [this](TsColor& AColor) { return ChooseColor && ChooseColor(AColor); };
  add("AcBackgroundColorDialog", std::move(colour), "Background color...", "Background color");
  add("AcMergeCells", std::make_unique<TsMergeAction>(host), "Merge/unmerge", "Merge/unmerge cells");

  struct TComment {
    const char* Name;
    TsCellCommentMode Mode;
    const char* Caption;
  };
  for (const TComment& c : {TComment{"AcCommentNew", ccmNew, "New comment"},
                            TComment{"AcCommentEdit", ccmEdit, "Edit comment..."},
                            TComment{"AcCommentDelete", ccmDelete, "Delete comment"}}) {
    auto action = std::make_unique<TsCellCommentAction>(host);
    action->SetMode(c.Mode);
    add(c.Name, std::move(action), c.Caption, nullptr);
  }
  struct TLink {
    const char* Name;
    TsCellHyperlinkMode Mode;
    const char* Caption;
    const char* Hint;
  };
  for (const TLink& l :
       {TLink{"AcHyperlinkNew", chmNew, "New hyperlink...", "Add hyperlink to active cell"},
        TLink{"AcHyperlinkEdit", chmEdit, "Edit hyperlink...", "Edit hyperlink of selected cell"},
        TLink{"AcHyperlinkDelete", chmDelete, "Delete hyperlink", "Delete hyperlink from selected cell"}}) {
    auto action = std::make_unique<TsCellHyperlinkAction>(host);
    action->SetMode(l.Mode);
    if (l.Mode != chmDelete) {
      action->OnHyperlink = [this](TsSpreadsheetAction*, const std::string& ACaption, TsHyperlink& ALink) {
        HyperlinkHandler(ACaption, ALink);
      };
      add(l.Name, std::move(action), l.Caption, l.Hint);
      SetActionState(l.Name, [this] { return static_cast<bool>(Dialogs.Hyperlink); });
    } else {
      add(l.Name, std::move(action), l.Caption, l.Hint);
    }
  }
  for (const int32_t zoom : {30, 50, 75, 90, 100, 150, 200, 300, 500}) {
    auto action = std::make_unique<TsWorksheetZoomAction>(host);
    action->SetZoom(zoom);
    const std::string caption = std::to_string(zoom) + "%";
    add(("AcZoom" + std::to_string(zoom)).c_str(), std::move(action), caption.c_str(),
        ("Zoom factor " + caption).c_str());
  }
  auto lock = std::make_unique<TsCellProtectionAction>(host);
  add("AcCellProtection_Cell", std::move(lock), "Protect cell", "Protect cell");
  auto hide = std::make_unique<TsCellProtectionAction>(host);
  hide->SetProtection(cpHideFormulas);
  add("AcCellProtection_HideFormulas", std::move(hide), "Hide formulas", "Hide formulas");
  add("AcClearFormat", std::make_unique<TsClearFormatAction>(host), "Clear format", "Clear format");

  struct TNumFormat {
    const char* Name;
    TsNumberFormat Format;
    const char* Caption;
    const char* Hint;
    const char* FormatString;
  };
  for (const TNumFormat& n : {
           TNumFormat{"AcNumFormatCustom", nfCustom, "Custom...", "Custom...", ""},
           TNumFormat{"AcNumFormatGeneral", nfGeneral, "General", "General format", ""},
           TNumFormat{"AcNumFormatFixed", nfFixed, "Fixed", "Fixed", ""},
           TNumFormat{"AcNumFormatFixedTh", nfFixedTh, "Fixed w/thousand separator",
                      "Fixed w/thousand separator", ""},
           TNumFormat{"AcNumFormatPercentage", nfPercentage, "Percent", "Percent", ""},
           TNumFormat{"AcNumFormatCurrency", nfCurrency, "Currency", "Currency", ""},
           TNumFormat{"AcNumFormatCurrencyRed", nfCurrencyRed, "Currency (red)", "Currency (red)", ""},
           TNumFormat{"AcNumFormatExp", nfExp, "Exponential", "Exponential", ""},
           TNumFormat{"AcNumFormatFraction1", nfFraction, "Fraction (1 digit)", "Fraction (1 digit)",
                      "# ?/?"},
           TNumFormat{"AcNumFormatFraction2", nfFraction, "Fraction (2 digits)", "Fraction (2 digits)",
                      "# ?\?/?\?"},
           TNumFormat{"AcNumFormatFraction3", nfFraction, "Fraction (3 digits)", "Fraction (3 digits)",
                      "# ?\?\?/?\?\?"},
           TNumFormat{"AcNumFormatDateTime", nfShortDateTime, "Date and time", "Date and time", ""},
           TNumFormat{"AcNumFormatLongDate", nfLongDate, "Long date", "Long date", ""},
           TNumFormat{"AcNumFormatShortDate", nfShortDate, "Short date", "Short date", ""},
           TNumFormat{"AcNumFormatDayMonth", nfDayMonth, "Day and month", "Day and month", ""},
           TNumFormat{"AcNumFormatMonthYear", nfMonthYear, "Month and year", "Month and year", ""},
           TNumFormat{"AcNumFormatLongTime", nfLongTime, "Long time", "Long time", ""},
           TNumFormat{"AcNumFormatShortTime", nfShortTime, "Short time", "Short time", ""},
           TNumFormat{"AcNumFormatLongTimeAM", nfLongTimeAM, "Long time AM/PM", "Long time AM/PM", ""},
           TNumFormat{"AcNumFormatShortTimeAM", nfShortTimeAM, "Short time AM/PM", "Short time AM/PM", ""},
           TNumFormat{"AcNumFormatTimeInterval", nfTimeInterval, "Time interval", "Time interval", ""},
           TNumFormat{"AcNumFormatText", nfText, "Text", "Text", ""},
       }) {
    auto action = std::make_unique<TsNumberFormatAction>(host);
    action->SetNumberFormat(n.Format);
    action->SetNumberFormatString(n.FormatString);
    if (n.Format == nfCustom)
      action->OnGetNumberFormatString = [this](TsSpreadsheetAction*, TsWorkbook*, std::string& AText) {
        AcNumFormatCustomGetNumberFormatString(AText);
      };
    add(n.Name, std::move(action), n.Caption, n.Hint);
    if (n.Format == nfCustom)
      SetActionState(n.Name, [this] { return static_cast<bool>(Dialogs.NumberFormat); });
  }

  // Border actions: all lines black; the sides not named stay off.
  struct TBorder {
    const char* Name;
    const char* Caption;
    const char* Hint;
    std::vector<std::pair<TsActionBorderIndex, TsLineStyle>> Lines;
  };
  add("AcBorderNone", std::make_unique<TsNoCellBordersAction>(host), "(none)", "No borders");
  const TBorder borders[] = {
      {"AcBorderTop", "Top", nullptr, {{abNorth, lsThin}}},
      {"AcBorderHCenter", "Inner horizontal", nullptr, {{abInnerHor, lsThin}}},
      {"AcBorderBottom", "Bottom", nullptr, {{abSouth, lsThin}}},
      {"AcBorderBottomThick", "Bottom thick", nullptr, {{abSouth, lsMedium}}},
      {"AcBorderBottomDbl", "Bottom double", nullptr, {{abSouth, lsDouble}}},
      {"AcBorderTopBottomThick", "Top & bottom thick", nullptr, {{abNorth, lsThin}, {abSouth, lsMedium}}},
      {"AcBorderTopBottomDbl", "Top and double bottom", nullptr, {{abNorth, lsThin}, {abSouth, lsDouble}}},
      {"AcBorderAllHor",
       "All horizontal",
       nullptr,
       {{abNorth, lsThin}, {abSouth, lsThin}, {abInnerHor, lsThin}}},
      {"AcBorderLeft", "Left", nullptr, {{abWest, lsThin}}},
      {"AcBorderRight", "Right", nullptr, {{abEast, lsThin}}},
      {"AcBorderVCenter", "Inner vertical", nullptr, {{abInnerVert, lsThin}}},
      {"AcBorderAllVert",
       "All vertical",
       nullptr,
       {{abWest, lsThin}, {abEast, lsThin}, {abInnerVert, lsThin}}},
      {"AcBorderDiagUp", "Diagonal up", "Diagonal border, bottom-left to top-right", {{abDiagUp, lsThin}}},
      {"AcBorderDiagDown",
       "Diagonal down",
       "Diagonal border, top-left to bottom-right",
       {{abDiagDown, lsThin}}},
      {"AcBorderOuter",
       "All outer (thin)",
       nullptr,
       {{abNorth, lsThin}, {abWest, lsThin}, {abEast, lsThin}, {abSouth, lsThin}}},
      {"AcBorderOuterMedium",
       "All outer (thick)",
       nullptr,
       {{abNorth, lsMedium}, {abWest, lsMedium}, {abEast, lsMedium}, {abSouth, lsMedium}}},
      {"AcBorderAll",
       "All",
       "All borders (thin)",
       {{abNorth, lsThin},
        {abWest, lsThin},
        {abEast, lsThin},
        {abSouth, lsThin},
        {abInnerHor, lsThin},
        {abInnerVert, lsThin}}},
  };
  for (const TBorder& b : borders) {
    auto action = std::make_unique<TsCellBorderAction>(host);
    for (const auto& [index, style] : b.Lines) {
      action->Borders().Get(index).SetLineStyle(style);
      action->Borders().Get(index).SetVisible(true);
    }
    // The caption the lines give stays as the hint where the design names none.
    const std::string hint = b.Hint ? b.Hint : action->Hint();
    add(b.Name, std::move(action), b.Caption, hint.c_str());
  }

  FActionTimer = new QTimer(this);
  FActionTimer->setSingleShot(true);
  FActionTimer->setInterval(0);
  connect(FActionTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
  FActionListener = new TActionListener(this, [this] { ScheduleActionUpdate(); });
  FWorkbookSource->AddListener(FActionListener);
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ScheduleActionUpdate(); });
}

}  // namespace celvane
