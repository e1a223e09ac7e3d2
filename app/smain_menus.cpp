// The main window's main menu, its two tool bars and their pop-up menus, as tables of entries.
#include <QAction>
#include <QMenuBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

#include "app/smain.h"
#include "app/smain_actiontable.h"

namespace celvane {

namespace {

// The tool button of AAction runs it when clicked and opens AMenu from its arrow.
void AttachDropDown(QToolBar* AToolBar, QAction* AAction, QMenu* AMenu) {
  // widgetForAction finds the button the bar made when the action was added, so AAction must
  // already be on AToolBar. If it is not, the cast gives null and the menu stays without a button,
  // with no message.
  if (auto* button = qobject_cast<QToolButton*>(AToolBar->widgetForAction(AAction))) {
    button->setMenu(AMenu);
    // In Qt's default mode the menu would open only after the button is held down for a while;
    // this mode gives it an arrow of its own.
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
}

// A menu or tool bar of entries by action name: "-" is a separator, "<Title" opens a sub-menu and ">"
// closes it; a name no action has is left out and noted (UnknownMenuEntries).
using TEntries = std::initializer_list<const char*>;

// The menu bar's menus: their names, titles and entries; "*Name" is the place of an entry the window
// makes itself (CreateMenus).
struct TMenuLayout {
  // Serves both as the menu's object name and as the key under which TMainForm::Menu finds it.
  const char* Name;
  // The "&" marks the access key, which should differ between the menus: "&Cell" takes C, so
  // "C&olumn" takes O.
  const char* Title;
  // An initializer_list only refers to its array and does not own it. The arrays here live as long
  // as kMenuBar because it is static; a list kept from a function's temporary would be left
  // dangling.
  TEntries Entries;
};

// The rows' order is the order on the menu bar. An action may stand in several menus, as
// AcShowPageBreaks does under Worksheet and View: it is one QAction, so its checked and enabled
// states agree in both. The two Zoom sub-menus are separate lists and differ at the end:
// AcZoomMore in one, AcZoom500 in the other.
const TMenuLayout kMenuBar[] = {
    {"MnuFile",
     "&File",
     {"AcFileNew", "AcFileOpen", "*MnuFileReopen", "-", "acFileSave", "AcFileSaveAs", "AcFileExport",
      "AcFileExportPdf", "-", "AcFilePageSetup", "AcFilePrintPreview", "AcFilePrint", "-", "AcFileExit"}},
    {"MnuEdit",
     "&Edit",
     {"AcUndo", "AcRedo", "-", "AcCopyToClipboard", "AcCutToClipboard", "AcPasteAllFromClipboard",
      "AcPasteValueFromClipboard", "AcPasteFormulaFromClipboard", "AcPasteFormatFromClipboard",
      "AcClearContents", "-", "AcSearch", "-", "AcSort", "AcSortColAsc", "-", "AcCopyCustom",
      "AcPasteCustom"}},
    {"MnuWorksheet",
     "&Worksheet",
     {"AcAddWorksheet",
      "AcDeleteWorksheet",
      "-",
      "acRenameWorksheet",
      "AcMoveOrCopySheet",
      "AcTabColor",
      "AcWorksheetProtection",
      "-",
      "<Fill",
      "AcFillDown",
      "AcFillRight",
      "AcFillUp",
      "AcFillLeft",
      "-",
      "AcFillSeries",
      ">",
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
      "AcRecalculateSelectedRange"}},
    {"MnuRow",
     "&Row",
     {"AcRowAdd", "AcRowDelete", "-", "AcHideRows", "AcShowRows", "-", "AcAddPageBreakRow",
      "AcRemovePageBreakRow", "-", "AcFrozenRows", "-", "AcRowHeight", "AcAutoRowHeights"}},
    {"MnuColumn",
     "C&olumn",
     {"AcColAdd", "AcColDelete", "-", "AcHideCols", "*MnuShowCols", "-", "AcAddPageBreakCol",
      "AcRemovePageBreakCol", "-", "AcFrozenCols", "-", "AcColWidth"}},
    {"MnuCell",
     "&Cell",
     {"AcBackgroundColorDialog",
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
      ">"}},
    {"MnuView",
     "&View",
     {"AcShowGridLines", "AcShowHeaders", "AcShowPageBreaks", "-", "<Zoom", "AcZoom30", "AcZoom50",
      "AcZoom75", "AcZoom90", "-", "AcZoom100", "-", "AcZoom150", "AcZoom200", "AcZoom300", "AcZoom500", ">",
      "-", "AcViewInspector"}},
    {"MnuSettings",
     "&Settings",
     {"AcSettingsFormatSettings", "AcSettingsCSVParams", "AcSettingsCurrency", "-", "AcSettingsReadFormulas",
      "AcSettingsAutoUpdateRowheights", "AcSettingsAutoDetectCellType", "-", "AcPerplexitySettings", "-",
      "AcAskLocalSettings", "-", "AcSettingsDeferCalculation"}},
    {"MnuHelp", "&Help", {"AcAbout"}},
};

// The tool bars' entries; "|" is a separator.
constexpr TEntries kToolBar2 = {"AcFileNew",
                                "AcFileOpen",
                                "acFileSave",
                                "AcFileSaveAs",
                                "AcFileExport",
                                "AcFilePrint",
                                "|",
                                "AcUndo",
                                "AcRedo",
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
                                "AcAskLocalSettings"};
// Read by the popup helper in CreateToolBars, which knows "-" but neither sub-menus nor "*"
// entries; such a marker would be looked up as an action name and noted as unknown.
constexpr TEntries kBorderMenu = {"AcBorderNone",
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
                                  "AcBorderAll"};

// A command's picture: the desktop's icon of that freedesktop name, else (or for a command no theme
// names) ours of the same name from the resources.
QIcon CommandIcon(const char* AName) {
  // The choice is made once, at the time of the call, so UseIconTheme has to come first. A name
  // the theme lacks, say "numfmt-custom", becomes ":/icons/numfmt-custom.svg".
  if (QIcon::hasThemeIcon(AName)) return QIcon::fromTheme(AName);
  return QIcon(QStringLiteral(":/icons/%1.svg").arg(AName));
}

// A bare X server names no icon theme, and a desktop's theme may lack a name: the theme the program is
// installed with stands in.
void UseIconTheme() {
  // "document-new" is a standard name that a usable theme can be expected to have, so it serves as
  // the probe. When it is found, the desktop's theme and search paths stay as they are.
  if (!QIcon::hasThemeIcon("document-new")) {
    // Adds the "icons" folder of each shared data location, such as /usr/share/icons, behind the
    // paths Qt already knows and without duplicates, so that the theme named below can be found.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons",
                                                           QStandardPaths::LocateDirectory))
      if (!paths.contains(folder)) paths.append(folder);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName("Adwaita");
  }
  // Done even when the probe succeeded: Qt asks the fallback theme for a single name the current
  // theme lacks. "hicolor" counts as no choice here; another fallback already set is kept.
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == "hicolor")
    QIcon::setFallbackThemeName("Adwaita");
}

// A tool button that runs ADefault and opens AMenu from its arrow.
void AddMenuButton(QToolBar* ABar, const char* AObjectName, QAction* ADefault, QMenu* AMenu) {
  // The default action gives the button its picture, text and tool tip, and also its enabled
  // state: while ADefault is disabled the arrow does not open the menu either. AddNumFormatButton
  // exists for the case where that is not wanted.
  auto* button = new QToolButton(ABar);
  button->setObjectName(AObjectName);
  button->setDefaultAction(ADefault);
  button->setMenu(AMenu);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  // The bar takes the button over and places it behind what was added so far.
  ABar->addWidget(button);
}

// The four drop-down buttons of number formats all show the "Custom..." action (ACustom); their
// lists stay open to the user while that action waits for its dialog.
void AddNumFormatButton(QToolBar* ABar, QAction* ACustom, const char* AObjectName, const char* APicture,
                        QMenu* AMenu) {
  // ACustom is deliberately not made the default action, since its disabled state would then close
  // the menu too. Its text and tool tip are copied once, so later changes to them do not reach the
  // button.
  auto* button = new QToolButton(ABar);
  button->setObjectName(AObjectName);
  button->setIcon(CommandIcon(APicture));
  button->setText(ACustom->text());
  button->setToolTip(ACustom->toolTip());
  button->setMenu(AMenu);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  // The enabled state is asked at each click, not when the button is made: a click runs the action
  // if it can run and opens the list otherwise. The button as context object ends the connection
  // when it is destroyed.
  QObject::connect(button, &QToolButton::clicked, button, [ACustom, button] {
    if (ACustom->isEnabled())
      ACustom->trigger();
    else
      button->showMenu();
  });
  ABar->addWidget(button);
}

}  // namespace

// Callers skip a null result, so a misspelt entry costs one item and not the whole menu. A name is
// noted each time it is met, so one missing from a menu and a tool bar is listed twice. Direct
// calls of Action note nothing.
QAction* TMainForm::ListedAction(const std::string& AName) {
  QAction* action = Action(AName);
  if (!action) FUnknownMenuEntries.push_back(AName);
  return action;
}

// Covers the menu bar's menus and the tool bars' pop-ups, as CreateMenus and CreateToolBars add to
// the same FMenus; the first match wins. Sub-menus opened with "<" and FMnuFileReopen are not in
// it. An unknown name gives null.
QMenu* TMainForm::Menu(const std::string& AName) const {
  for (const auto& [name, menu] : FMenus)
    if (name == AName) return menu;
  return nullptr;
}

// Knows the bars made so far by CreateToolBars and gives null for another name or an earlier call.
QToolBar* TMainForm::ToolBar(const std::string& AName) const {
  for (const auto& [name, bar] : FToolBars)
    if (name == AName) return bar;
  return nullptr;
}

// Names are resolved to actions here, once, so the actions must exist before this runs. AcShowCols
// in particular is connected without a null check.
void TMainForm::CreateMenus() {
  const auto fill = [this](QMenu* AMenu, TEntries AEntries) {
    // The top of the stack is the menu being filled, the bottom the menu of the bar. In the
    // Worksheet list "<Fill" pushes a sub-menu, AcFillDown goes into it, and ">" returns to
    // Worksheet, so "<Zoom" becomes a neighbour of Fill. The marks must balance: one ">" too many
    // would empty the stack, and the next entry would have no menu to go to.
    std::vector<QMenu*> stack{AMenu};
    for (const char* entry : AEntries) {
      const std::string e = entry;
      if (e == "-") {
        stack.back()->addSeparator();
      } else if (e[0] == '<') {
        // The rest of the entry is the title: "<Text rotation" gives "Text rotation".
        QMenu* sub = stack.back()->addMenu(QString::fromStdString(e.substr(1)));
        stack.push_back(sub);
      } else if (e == ">") {
        stack.pop_back();
      } else if (e == "*MnuFileReopen") {
        // Made empty and kept in a field, because its entries are file names and not actions from
        // the tables.
        FMnuFileReopen = stack.back()->addMenu("Recently opened files");
        FMnuFileReopen->setObjectName("MnuFileReopen");
      } else if (e == "*MnuShowCols") {
        // The entry's own caption and hint, over those of the action it shows.
        QAction* showCols = stack.back()->addAction("Show column(s)");
        // A caption belongs to the action and not to the menu, so another text needs another
        // QAction; renaming AcShowCols would change it wherever it is shown.
        showCols->setObjectName("MnuShowCols");
        showCols->setToolTip("Show hidden column(s) within selection");
        showCols->setStatusTip(showCols->toolTip());
        // The entry has no code of its own: choosing it triggers AcShowCols, and the line below
        // passes on changes of that action's enabled state.
        connect(showCols, &QAction::triggered, Action("AcShowCols"), &QAction::trigger);
        connect(Action("AcShowCols"), &QAction::enabledChanged, showCols, &QAction::setEnabled);
      } else if (QAction* action = ListedAction(e)) {
        stack.back()->addAction(action);
      }
    }
  };
  // The reference avoids copying the row. Each menu is registered in FMenus before it is filled.
  for (const TMenuLayout& layout : kMenuBar) {
    QMenu* m = menuBar()->addMenu(layout.Title);
    m->setObjectName(layout.Name);
    FMenus.emplace_back(layout.Name, m);
    fill(m, layout.Entries);
  }
}

// The order of the steps matters: the icon theme before any picture is chosen, a bar's actions
// before a menu is attached to their buttons, and the calls on one bar in the order its buttons
// stand from left to right.
void TMainForm::CreateToolBars() {
  UseIconTheme();
  // Rows without an icon are skipped. Each row with one must name an existing action, as the
  // result of Action is used unchecked.
  for (const TMainActionRow& row : MainActionTable())
    if (row.Icon) Action(row.Name)->setIcon(CommandIcon(row.Icon));
  // Registers the bar under its object name, which is how CreateFormatBoxes gets hold of
  // "ToolBar1" later.
  const auto bar = [this](const char* AName, int ASize) {
    QToolBar* b = addToolBar(AName);
    b->setObjectName(AName);
    b->setIconSize(QSize(ASize, ASize));
    b->setMovable(false);
    FToolBars.emplace_back(AName, b);
    return b;
  };
  // Like fill in CreateMenus but flat: separators and actions only. The window owns the menu, so
  // it does not depend on the button that opens it.
  const auto popup = [this](const char* AName, TEntries AEntries) {
    auto* m = new QMenu(this);
    m->setObjectName(AName);
    for (const char* e : AEntries) {
      if (std::string(e) == "-")
        m->addSeparator();
      else if (QAction* a = ListedAction(e))
        m->addAction(a);
    }
    FMenus.emplace_back(AName, m);
    return m;
  };
  // Here "|" is the separator, while popup uses "-". Mixing them up does not fail loudly: the mark
  // is taken for an action name, left out and added to FUnknownMenuEntries.
  const auto put = [this](QToolBar* ABar, TEntries AEntries) {
    for (const char* e : AEntries) {
      if (std::string(e) == "|")
        ABar->addSeparator();
      else if (QAction* a = ListedAction(e))
        ABar->addAction(a);
    }
  };

  QToolBar* bar2 = bar("ToolBar2", 24);
  put(bar2, kToolBar2);
  // Built by hand and not with popup because it starts without entries; it is registered in FMenus
  // all the same.
  FPuRecentFiles = new QMenu(this);
  FPuRecentFiles->setObjectName("PuRecentFiles");
  FMenus.emplace_back("PuRecentFiles", FPuRecentFiles);
  // Works because put has already given the bar a button for AcFileOpen; the same holds for
  // AcPasteAllFromClipboard below.
  AttachDropDown(bar2, Action("AcFileOpen"), FPuRecentFiles);
  AttachDropDown(bar2, Action("AcPasteAllFromClipboard"),
                 popup("PuPaste", {"AcPasteAllFromClipboard", "-", "AcPasteValueFromClipboard",
                                   "AcPasteFormatFromClipboard", "AcPasteFormulaFromClipboard"}));

  // Starts a second row, so ToolBar1 stands below ToolBar2 and not beside it.
  addToolBarBreak();
  QToolBar* bar1 = bar("ToolBar1", 26);
  put(bar1, {"AcCopyFormat", "|", "AcCellFontDialog"});
  // The font name, size and colour boxes come here.
  QAction* fontBoxes = bar1->addSeparator();
  // CreateFormatBoxes looks for this exact name. If the two differ, the font boxes end up at the
  // far end of the bar.
  fontBoxes->setObjectName("FontBoxesPlace");
  // The last "|" divides word wrap from the number format buttons that follow.
  put(bar1, {"AcFontBold", "AcFontItalic", "AcFontUnderline", "AcFontStrikeout", "|", "AcHorAlignLeft",
             "AcHorAlignCenter", "AcHorAlignRight", "|", "AcVertAlignTop", "AcVertAlignCenter",
             "AcVertAlignBottom", "|", "AcWordWrap", "|"});
  // Captures bar1 by reference, which is fine as it is called only within this function. The
  // action of the button is the same for all four; only name, picture and list vary.
  const auto dropDown = [&](const char* AObjectName, const char* APicture, QMenu* AMenu) {
    AddNumFormatButton(bar1, Action("AcNumFormatCustom"), AObjectName, APicture, AMenu);
  };
  dropDown("TbNumFormat", "numfmt-custom",
           popup("PuNumFormat", {"AcNumFormatGeneral", "-", "AcNumFormatFixed", "AcNumFormatFixedTh", "-",
                                 "AcNumFormatFraction1", "AcNumFormatFraction2", "AcNumFormatFraction3", "-",
                                 "AcNumFormatExp", "-", "AcNumFormatCustom"}));
  // A plain button between two drop-downs, hence a put call of its own at this point.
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
  // The background box is inserted in front of this separator, which stays visible and so also
  // divides the box from the borders button.
  colourBox->setObjectName("BackgroundBoxPlace");

  // The button itself keeps running AcBorderTop: picking another border from the menu runs that
  // one but does not make it the button's action.
  AddMenuButton(bar1, "TbBorders", Action("AcBorderTop"), popup("PuBorders", kBorderMenu));
  put(bar1, {"AcMergeCells", "|"});
  // The default action is repeated as the first entry, so the menu shows both protection settings
  // together.
  AddMenuButton(bar1, "TbCellProtection", Action("AcCellProtection_Cell"),
                popup("PuCellProtection", {"AcCellProtection_Cell", "AcCellProtection_HideFormulas"}));
  put(bar1, {"AcClearFormat"});
}

}  // namespace celvane
