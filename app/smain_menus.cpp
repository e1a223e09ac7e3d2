// The main window's main menu, its two tool bars and their pop-up menus.
#include <QAction>
#include <QMenuBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

#include "app/smain.h"

namespace celvane {

namespace {

// The tool button of AAction runs it when clicked and opens AMenu from its arrow.
void AttachDropDown(QToolBar* AToolBar, QAction* AAction, QMenu* AMenu) {
  if (auto* button = qobject_cast<QToolButton*>(AToolBar->widgetForAction(AAction))) {
    button->setMenu(AMenu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
}

// A command's picture: the desktop's icon of that freedesktop name, else (or for a command no theme
// names) ours of the same name from the resources.
QIcon CommandIcon(const char* AName) {
  if (QIcon::hasThemeIcon(AName)) return QIcon::fromTheme(AName);
  return QIcon(QStringLiteral(":/icons/%1.svg").arg(AName));
}

}  // namespace

QMenu* TMainForm::Menu(const std::string& AName) const {
  for (const auto& [name, menu] : FMenus)
    if (name == AName) return menu;
  return nullptr;
}

QToolBar* TMainForm::ToolBar(const std::string& AName) const {
  for (const auto& [name, bar] : FToolBars)
    if (name == AName) return bar;
  return nullptr;
}

void TMainForm::CreateMenus() {
  // A menu of entries by action name; "-" is a separator, "<Title" opens a sub-menu and ">" closes it.
  const auto fill = [this](QMenu* AMenu, std::initializer_list<const char*> AEntries) {
    std::vector<QMenu*> stack{AMenu};
    for (const char* entry : AEntries) {
      const std::string e = entry;
      if (e == "-") {
        stack.back()->addSeparator();
      } else if (e[0] == '<') {
        QMenu* sub = stack.back()->addMenu(QString::fromStdString(e.substr(1)));
        stack.push_back(sub);
      } else if (e == ">") {
        stack.pop_back();
      } else if (QAction* action = Action(e)) {
        stack.back()->addAction(action);
      }
    }
  };
  const auto menu = [this](const char* AName, const char* ATitle) {
    QMenu* m = menuBar()->addMenu(ATitle);
    m->setObjectName(AName);
    FMenus.emplace_back(AName, m);
    return m;
  };

  QMenu* file = menu("MnuFile", "&File");
  fill(file, {"AcFileNew", "AcFileOpen"});
  FMnuFileReopen = file->addMenu("Recently opened files");
  FMnuFileReopen->setObjectName("MnuFileReopen");
  fill(file, {"-", "acFileSave", "AcFileSaveAs", "AcFileExport", "-", "AcFileExit"});

  fill(menu("MnuEdit", "&Edit"),
       {"AcCopyToClipboard", "AcCutToClipboard", "AcPasteAllFromClipboard", "AcPasteValueFromClipboard",
        "AcPasteFormulaFromClipboard", "AcPasteFormatFromClipboard", "-", "AcSearch", "-", "AcSort",
        "AcSortColAsc", "-", "AcCopyCustom", "AcPasteCustom"});

  fill(menu("MnuWorksheet", "&Worksheet"), {"AcAddWorksheet",
                                            "AcDeleteWorksheet",
                                            "-",
                                            "acRenameWorksheet",
                                            "AcWorksheetProtection",
                                            "-",
                                            "<Zoom",
                                            "AcZoom30",
                                            "AcZoom50",
                                            "AcZoom75",
                                            "AcZoom90",
                                            "-",
                                            "AcZoom100",
                                            "-",
                                            "AcZoom150",
                                            "AcZoom200",
                                            "AcZoom300",
                                            "-",
                                            "AcZoomMore",
                                            ">",
                                            "AcWorksheetShowGrid",
                                            "AcWorksheetShowHeaders",
                                            "AcShowPageBreaks",
                                            "AcWorksheetRTL",
                                            "-",
                                            "AcRecalculateFormulas",
                                            "AcRecalculateSelectedCell",
                                            "AcRecalculateSelectedRange"});

  fill(menu("MnuRow", "&Row"),
       {"AcRowAdd", "AcRowDelete", "-", "AcHideRows", "AcShowRows", "-", "AcAddPageBreakRow",
        "AcRemovePageBreakRow", "-", "AcFrozenRows", "-", "AcRowHeight", "AcAutoRowHeights"});

  QMenu* column = menu("MnuColumn", "C&olumn");
  fill(column, {"AcColAdd", "AcColDelete", "-", "AcHideCols"});
  // The entry's own caption and hint, over those of the action it shows.
  QAction* showCols = column->addAction("Show column(s)");
  showCols->setObjectName("MnuShowCols");
  showCols->setToolTip("Show hidden column(s) within selection");
  showCols->setStatusTip(showCols->toolTip());
  connect(showCols, &QAction::triggered, Action("AcShowCols"), &QAction::trigger);
  connect(Action("AcShowCols"), &QAction::enabledChanged, showCols, &QAction::setEnabled);
  fill(column, {"-", "AcAddPageBreakCol", "AcRemovePageBreakCol", "-", "AcFrozenCols", "-", "AcColWidth"});

  fill(menu("MnuCell", "&Cell"), {"AcBackgroundColorDialog",
                                  "<Font",
                                  "AcCellFontDialog",
                                  "-",
                                  "AcFontBold",
                                  "AcFontItalic",
                                  "AcFontUnderline",
                                  "AcFontStrikeout",
                                  ">",
                                  "<Text rotation",
                                  "AcTextRotHor",
                                  "-",
                                  "AcTextRot90CW",
                                  "AcTextRot90CCW",
                                  "AcTextRotStacked",
                                  ">",
                                  "<Horizontal text alignment",
                                  "AcHorAlignLeft",
                                  "AcHorAlignCenter",
                                  "AcHorAlignRight",
                                  ">",
                                  "<Vertical text alignment",
                                  "AcVertAlignTop",
                                  "AcVertAlignCenter",
                                  "AcVertAlignBottom",
                                  ">",
                                  "<Number format",
                                  "AcNumFormatCustom",
                                  "-",
                                  "AcNumFormatGeneral",
                                  "-",
                                  "AcNumFormatFixed",
                                  "AcNumFormatFixedTh",
                                  "-",
                                  "AcNumFormatFraction1",
                                  "AcNumFormatFraction2",
                                  "AcNumFormatFraction3",
                                  "-",
                                  "AcNumFormatExp",
                                  "AcNumFormatPercentage",
                                  "-",
                                  "AcNumFormatCurrency",
                                  "AcNumFormatCurrencyRed",
                                  "-",
                                  "AcNumFormatDateTime",
                                  "-",
                                  "AcNumFormatLongDate",
                                  "AcNumFormatShortDate",
                                  "-",
                                  "AcNumFormatLongTime",
                                  "AcNumFormatShortTime",
                                  "AcNumFormatLongTimeAM",
                                  "AcNumFormatShortTimeAM",
                                  "-",
                                  "AcNumFormatTimeInterval",
                                  "-",
                                  "AcNumFormatText",
                                  ">",
                                  "-",
                                  "<Comments",
                                  "AcCommentNew",
                                  "AcCommentEdit",
                                  "AcCommentDelete",
                                  ">",
                                  "<Hyperlinks",
                                  "AcHyperlinkNew",
                                  "AcHyperlinkEdit",
                                  "AcHyperlinkDelete",
                                  ">"});

  fill(menu("MnuView", "&View"),
       {"AcShowGridLines", "AcShowHeaders", "AcShowPageBreaks", "-", "<Zoom", "AcZoom30", "AcZoom50",
        "AcZoom75", "AcZoom90", "-", "AcZoom100", "-", "AcZoom150", "AcZoom200", "AcZoom300", "AcZoom500",
        ">", "-", "AcViewInspector"});

  fill(menu("MnuSettings", "&Settings"),
       {"AcSettingsFormatSettings", "AcSettingsCSVParams", "AcSettingsCurrency", "-",
        "AcSettingsReadFormulas", "AcSettingsAutoUpdateRowheights", "AcSettingsAutoDetectCellType", "-",
        "AcPerplexitySettings", "-", "AcAskLocalSettings", "-", "AcSettingsDeferCalculation"});

  fill(menu("MnuHelp", "&Help"), {"AcAbout"});
}

void TMainForm::CreateToolBars() {
  // A bare X server names no icon theme, and a desktop's theme may lack a name: the theme the program
  // is installed with stands in.
  if (!QIcon::hasThemeIcon("document-new")) {
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons",
                                                           QStandardPaths::LocateDirectory))
      if (!paths.contains(folder)) paths.append(folder);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName("Adwaita");
  }
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == "hicolor")
    QIcon::setFallbackThemeName("Adwaita");
  const auto bar = [this](const char* AName, int ASize) {
    QToolBar* b = addToolBar(AName);
    b->setObjectName(AName);
    b->setIconSize(QSize(ASize, ASize));
    b->setMovable(false);
    FToolBars.emplace_back(AName, b);
    return b;
  };
  const auto popup = [this](const char* AName, std::initializer_list<const char*> AEntries) {
    auto* m = new QMenu(this);
    m->setObjectName(AName);
    for (const char* e : AEntries) {
      if (std::string(e) == "-")
        m->addSeparator();
      else if (QAction* a = Action(e))
        m->addAction(a);
    }
    FMenus.emplace_back(AName, m);
    return m;
  };
  const auto put = [this](QToolBar* ABar, std::initializer_list<const char*> AEntries) {
    for (const char* e : AEntries) {
      if (std::string(e) == "|")
        ABar->addSeparator();
      else if (QAction* a = Action(e))
        ABar->addAction(a);
    }
  };
  for (const auto& [name, picture] : std::initializer_list<std::pair<const char*, const char*>>{
           {"AcFileNew", "document-new"},
           {"AcFileOpen", "document-open"},
           {"acFileSave", "document-save"},
           {"AcFileSaveAs", "document-save-as"},
           {"AcFileExport", "document-send"},
           {"AcFileExit", "application-exit"},
           {"AcCopyToClipboard", "edit-copy"},
           {"AcCutToClipboard", "edit-cut"},
           {"AcPasteAllFromClipboard", "edit-paste"},
           {"AcSearch", "edit-find"},
           {"AcAddWorksheet", "sheet-add"},
           {"AcDeleteWorksheet", "sheet-delete"},
           {"acRenameWorksheet", "sheet-rename"},
           {"AcColAdd", "column-add"},
           {"AcColDelete", "column-delete"},
           {"AcRowAdd", "row-add"},
           {"AcRowDelete", "row-delete"},
           {"AcCommentNew", "comment-new"},
           {"AcCommentEdit", "comment-edit"},
           {"AcCommentDelete", "comment-delete"},
           {"AcHyperlinkNew", "insert-link"},
           {"AcHyperlinkEdit", "link-edit"},
           {"AcHyperlinkDelete", "link-delete"},
           {"AcRecalculateFormulas", "recalc-all"},
           {"AcRecalculateSelectedCell", "recalc-cell"},
           {"AcRecalculateSelectedRange", "recalc-range"},
           {"AcCalcNotYetCalculated", "recalc-pending"},
           {"AcCopyCustom", "copy-custom"},
           {"AcPasteCustom", "paste-custom"},
           {"AcPerplexitySettings", "ai-remote"},
           {"AcAskLocalSettings", "ai-local"},
           {"AcCopyFormat", "format-brush"},
           {"AcCellFontDialog", "preferences-desktop-font"},
           {"AcFontBold", "format-text-bold"},
           {"AcFontItalic", "format-text-italic"},
           {"AcFontUnderline", "format-text-underline"},
           {"AcFontStrikeout", "format-text-strikethrough"},
           {"AcHorAlignLeft", "format-justify-left"},
           {"AcHorAlignCenter", "format-justify-center"},
           {"AcHorAlignRight", "format-justify-right"},
           {"AcVertAlignTop", "align-top"},
           {"AcVertAlignCenter", "align-middle"},
           {"AcVertAlignBottom", "align-bottom"},
           {"AcWordWrap", "word-wrap"},
           {"AcNumFormatCustom", "numfmt-custom"},
           {"AcNumFormatPercentage", "numfmt-percent"},
           {"AcNumFormatCurrency", "numfmt-currency"},
           {"AcNumFormatLongDate", "numfmt-date"},
           {"AcNumFormatLongTime", "numfmt-time"},
           {"AcIncDecimals", "decimals-more"},
           {"AcDecDecimals", "decimals-less"},
           {"AcBackgroundColorDialog", "fill-color"},
           {"AcMergeCells", "merge-cells"},
           {"AcCellProtection_Cell", "changes-prevent"},
           {"AcClearFormat", "edit-clear"},
           {"AcAbout", "help-about"},
           {"AcBorderNone", "border-none"},
           {"AcBorderTop", "border-top"},
           {"AcBorderHCenter", "border-inner-horizontal"},
           {"AcBorderBottom", "border-bottom"},
           {"AcBorderBottomThick", "border-bottom-thick"},
           {"AcBorderBottomDbl", "border-bottom-double"},
           {"AcBorderTopBottomThick", "border-top-bottom-thick"},
           {"AcBorderTopBottomDbl", "border-top-double-bottom"},
           {"AcBorderAllHor", "border-all-horizontal"},
           {"AcBorderLeft", "border-left"},
           {"AcBorderRight", "border-right"},
           {"AcBorderVCenter", "border-inner-vertical"},
           {"AcBorderAllVert", "border-all-vertical"},
           {"AcBorderDiagUp", "border-diagonal-up"},
           {"AcBorderDiagDown", "border-diagonal-down"},
           {"AcBorderOuter", "border-outer"},
           {"AcBorderOuterMedium", "border-outer-thick"},
           {"AcBorderAll", "border-all"},
       })
    if (QAction* a = Action(name)) a->setIcon(CommandIcon(picture));

  QToolBar* bar2 = bar("ToolBar2", 24);
  put(bar2, {"AcFileNew",
             "AcFileOpen",
             "acFileSave",
             "AcFileSaveAs",
             "AcFileExport",
             "|",
             "AcCopyToClipboard",
             "AcCutToClipboard",
             "AcPasteAllFromClipboard",
             "|",
             "AcAddWorksheet",
             "AcDeleteWorksheet",
             "acRenameWorksheet",
             "|",
             "AcColAdd",
             "AcColDelete",
             "|",
             "AcRowAdd",
             "AcRowDelete",
             "|",
             "AcCommentNew",
             "AcCommentEdit",
             "AcCommentDelete",
             "|",
             "AcHyperlinkNew",
             "AcHyperlinkEdit",
             "AcHyperlinkDelete",
             "|",
             "AcSearch",
             "AcFileExit",
             "|",
             "AcRecalculateFormulas",
             "AcRecalculateSelectedCell",
             "AcRecalculateSelectedRange",
             "AcCalcNotYetCalculated",
             "|",
             "AcCopyCustom",
             "AcPasteCustom",
             "|",
             "AcPerplexitySettings",
             "AcAskLocalSettings"});
  FPuRecentFiles = new QMenu(this);
  FPuRecentFiles->setObjectName("PuRecentFiles");
  FMenus.emplace_back("PuRecentFiles", FPuRecentFiles);
  AttachDropDown(bar2, Action("AcFileOpen"), FPuRecentFiles);
  AttachDropDown(bar2, Action("AcPasteAllFromClipboard"),
                 popup("PuPaste", {"AcPasteAllFromClipboard", "-", "AcPasteValueFromClipboard",
                                   "AcPasteFormatFromClipboard", "AcPasteFormulaFromClipboard"}));

  addToolBarBreak();
  QToolBar* bar1 = bar("ToolBar1", 26);
  put(bar1, {"AcCopyFormat", "|", "AcCellFontDialog"});
  // The font name, size and colour boxes come here.
  QAction* fontBoxes = bar1->addSeparator();
  fontBoxes->setObjectName("FontBoxesPlace");
  put(bar1, {"AcFontBold", "AcFontItalic", "AcFontUnderline", "AcFontStrikeout", "|", "AcHorAlignLeft",
             "AcHorAlignCenter", "AcHorAlignRight", "|", "AcVertAlignTop", "AcVertAlignCenter",
             "AcVertAlignBottom", "|", "AcWordWrap", "|"});
  // The four drop-down buttons of number formats all show the "Custom..." action; their
  // lists stay open to the user while that action waits for its dialog.
  const auto dropDown = [&](const char* AObjectName, const char* APicture, QMenu* AMenu) {
    QAction* custom = Action("AcNumFormatCustom");
    auto* button = new QToolButton(bar1);
    button->setObjectName(AObjectName);
    button->setIcon(CommandIcon(APicture));
    button->setText(custom->text());
    button->setToolTip(custom->toolTip());
    button->setMenu(AMenu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    connect(button, &QToolButton::clicked, button, [custom, button] {
      if (custom->isEnabled())
        custom->trigger();
      else
        button->showMenu();
    });
    bar1->addWidget(button);
  };
  dropDown("TbNumFormat", "numfmt-custom",
           popup("PuNumFormat", {"AcNumFormatGeneral", "-", "AcNumFormatFixed", "AcNumFormatFixedTh", "-",
                                 "AcNumFormatFraction1", "AcNumFormatFraction2", "AcNumFormatFraction3", "-",
                                 "AcNumFormatExp", "-", "AcNumFormatCustom"}));
  put(bar1, {"AcNumFormatPercentage"});
  dropDown(
      "TbCurrencyFormat", "numfmt-currency",
      popup("PuCurrencyFormat", {"AcNumFormatCurrency", "AcNumFormatCurrencyRed", "-", "AcNumFormatCustom"}));
  dropDown(
      "TbDateFormat", "numfmt-date",
      popup("PuDateFormat", {"AcNumFormatDateTime", "-", "AcNumFormatLongDate", "AcNumFormatShortDate", "-",
                             "AcNumFormatDayMonth", "AcNumFormatMonthYear", "-", "AcNumFormatCustom"}));
  dropDown("TbTimeFormat", "numfmt-time",
           popup("PuTimeFormat", {"AcNumFormatLongTime", "AcNumFormatShortTime", "-", "AcNumFormatLongTimeAM",
                                  "AcNumFormatShortTimeAM", "-", "AcNumFormatCustom"}));
  put(bar1, {"AcDecDecimals", "AcIncDecimals", "|", "AcBackgroundColorDialog"});
  // The background colour box comes here.
  QAction* colourBox = bar1->addSeparator();
  colourBox->setObjectName("BackgroundBoxPlace");

  QMenu* borders = popup("PuBorders", {"AcBorderNone",
                                       "-",
                                       "AcBorderTop",
                                       "AcBorderHCenter",
                                       "AcBorderBottom",
                                       "AcBorderBottomThick",
                                       "AcBorderBottomDbl",
                                       "AcBorderAllHor",
                                       "-",
                                       "AcBorderLeft",
                                       "AcBorderVCenter",
                                       "AcBorderRight",
                                       "AcBorderAllVert",
                                       "-",
                                       "AcBorderDiagUp",
                                       "AcBorderDiagDown",
                                       "-",
                                       "AcBorderOuter",
                                       "AcBorderOuterMedium",
                                       "-",
                                       "AcBorderAll"});
  auto* tbBorders = new QToolButton(bar1);
  tbBorders->setObjectName("TbBorders");
  tbBorders->setDefaultAction(Action("AcBorderTop"));
  tbBorders->setMenu(borders);
  tbBorders->setPopupMode(QToolButton::MenuButtonPopup);
  bar1->addWidget(tbBorders);
  put(bar1, {"AcMergeCells", "|"});
  auto* tbProtection = new QToolButton(bar1);
  tbProtection->setObjectName("TbCellProtection");
  tbProtection->setDefaultAction(Action("AcCellProtection_Cell"));
  tbProtection->setMenu(
      popup("PuCellProtection", {"AcCellProtection_Cell", "AcCellProtection_HideFormulas"}));
  tbProtection->setPopupMode(QToolButton::MenuButtonPopup);
  bar1->addWidget(tbProtection);
  put(bar1, {"AcClearFormat"});
}

}  // namespace celvane
