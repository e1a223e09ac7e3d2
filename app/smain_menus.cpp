// The main window's main menu, its two tool bars and their pop-up menus.
#include <QAction>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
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

// A tool-bar picture drawn from a few characters, for commands without a standard icon.
QIcon GlyphIcon(const QString& AGlyph, bool ABold = false, bool AItalic = false, bool AUnderline = false,
                bool AStrike = false) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QFont font("Arial");
  font.setPixelSize(AGlyph.size() > 2 ? 9 : (AGlyph.size() > 1 ? 12 : 16));
  font.setBold(ABold);
  font.setItalic(AItalic);
  font.setUnderline(AUnderline);
  font.setStrikeOut(AStrike);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, AGlyph);
  return QIcon(pixmap);
}

// Lines of text as an alignment picture: AX and AY place the three lines in the square.
QIcon AlignmentIcon(Qt::Alignment AAlign) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::black, 2));
  const int widths[] = {16, 10, 14};
  const bool vertical = AAlign & (Qt::AlignTop | Qt::AlignVCenter | Qt::AlignBottom);
  for (int i = 0; i < 3; ++i) {
    if (vertical) {
      const int top = AAlign & Qt::AlignTop ? 3 : (AAlign & Qt::AlignBottom ? 13 : 8);
      painter.drawLine(4, top + 4 * i, 20, top + 4 * i);
    } else {
      const int w = widths[i];
      const int left = AAlign & Qt::AlignLeft ? 3 : (AAlign & Qt::AlignRight ? 21 - w : 12 - w / 2);
      painter.drawLine(left, 6 + 6 * i, left + w, 6 + 6 * i);
    }
  }
  painter.setPen(QPen(Qt::gray, 1));
  if (vertical) painter.drawRect(1, 1, 22, 22);
  return QIcon(pixmap);
}

// A cell with the lines of a border command.
QIcon BorderIcon(bool ATop, bool ABottom, bool ALeft, bool ARight, bool AInner, int AWidth = 1) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::lightGray, 1, Qt::DotLine));
  painter.drawRect(3, 3, 18, 18);
  painter.setPen(QPen(Qt::black, AWidth));
  if (ATop) painter.drawLine(3, 3, 21, 3);
  if (ABottom) painter.drawLine(3, 21, 21, 21);
  if (ALeft) painter.drawLine(3, 3, 3, 21);
  if (ARight) painter.drawLine(21, 3, 21, 21);
  if (AInner) {
    painter.drawLine(3, 12, 21, 12);
    painter.drawLine(12, 3, 12, 21);
  }
  return QIcon(pixmap);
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
  const auto icon = [this](const char* AName, const QIcon& AIcon) {
    if (QAction* a = Action(AName); a && a->icon().isNull()) a->setIcon(AIcon);
  };
  QStyle* st = style();
  icon("AcCopyToClipboard", GlyphIcon("Cp"));
  icon("AcCutToClipboard", GlyphIcon("Ct"));
  icon("AcPasteAllFromClipboard", GlyphIcon("Ps"));
  icon("AcAddWorksheet", GlyphIcon("+S"));
  icon("AcDeleteWorksheet", GlyphIcon("-S"));
  icon("acRenameWorksheet", GlyphIcon("RS"));
  icon("AcColAdd", GlyphIcon("+C"));
  icon("AcColDelete", GlyphIcon("-C"));
  icon("AcRowAdd", GlyphIcon("+R"));
  icon("AcRowDelete", GlyphIcon("-R"));
  icon("AcCommentNew", GlyphIcon("+N"));
  icon("AcCommentEdit", GlyphIcon("N"));
  icon("AcCommentDelete", GlyphIcon("-N"));
  icon("AcHyperlinkNew", GlyphIcon("+L"));
  icon("AcHyperlinkEdit", GlyphIcon("L"));
  icon("AcHyperlinkDelete", GlyphIcon("-L"));
  icon("AcSearch", st->standardIcon(QStyle::SP_FileDialogContentsView));
  icon("AcRecalculateFormulas", GlyphIcon("F9"));
  icon("AcRecalculateSelectedCell", GlyphIcon("=1"));
  icon("AcRecalculateSelectedRange", GlyphIcon("=R"));
  icon("AcCalcNotYetCalculated", GlyphIcon("=?"));
  icon("AcCopyCustom", GlyphIcon("CpC"));
  icon("AcPasteCustom", GlyphIcon("PsC"));
  icon("AcPerplexitySettings", GlyphIcon("AI"));
  icon("AcAskLocalSettings", GlyphIcon("LAI"));
  icon("AcCopyFormat", GlyphIcon("Br"));
  icon("AcCellFontDialog", GlyphIcon("F"));
  icon("AcFontBold", GlyphIcon("B", true));
  icon("AcFontItalic", GlyphIcon("I", false, true));
  icon("AcFontUnderline", GlyphIcon("U", false, false, true));
  icon("AcFontStrikeout", GlyphIcon("S", false, false, false, true));
  icon("AcHorAlignLeft", AlignmentIcon(Qt::AlignLeft));
  icon("AcHorAlignCenter", AlignmentIcon(Qt::AlignHCenter));
  icon("AcHorAlignRight", AlignmentIcon(Qt::AlignRight));
  icon("AcVertAlignTop", AlignmentIcon(Qt::AlignTop));
  icon("AcVertAlignCenter", AlignmentIcon(Qt::AlignVCenter));
  icon("AcVertAlignBottom", AlignmentIcon(Qt::AlignBottom));
  icon("AcWordWrap", GlyphIcon("ab\u21b5"));
  icon("AcNumFormatCustom", GlyphIcon("0.0"));
  icon("AcNumFormatPercentage", GlyphIcon("%"));
  icon("AcIncDecimals", GlyphIcon(".00+"));
  icon("AcDecDecimals", GlyphIcon(".0-"));
  icon("AcBackgroundColorDialog", GlyphIcon("Bg"));
  icon("AcMergeCells", GlyphIcon("\u2194"));
  icon("AcCellProtection_Cell", GlyphIcon("Lk"));
  icon("AcClearFormat", GlyphIcon("Cl"));
  icon("AcBorderNone", BorderIcon(false, false, false, false, false));
  icon("AcBorderTop", BorderIcon(true, false, false, false, false));
  icon("AcBorderBottom", BorderIcon(false, true, false, false, false));
  icon("AcBorderBottomThick", BorderIcon(false, true, false, false, false, 3));
  icon("AcBorderLeft", BorderIcon(false, false, true, false, false));
  icon("AcBorderRight", BorderIcon(false, false, false, true, false));
  icon("AcBorderOuter", BorderIcon(true, true, true, true, false));
  icon("AcBorderOuterMedium", BorderIcon(true, true, true, true, false, 3));
  icon("AcBorderAll", BorderIcon(true, true, true, true, true));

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
  const auto dropDown = [&](const char* AObjectName, QMenu* AMenu) {
    QAction* custom = Action("AcNumFormatCustom");
    auto* button = new QToolButton(bar1);
    button->setObjectName(AObjectName);
    button->setIcon(custom->icon());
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
  dropDown("TbNumFormat",
           popup("PuNumFormat", {"AcNumFormatGeneral", "-", "AcNumFormatFixed", "AcNumFormatFixedTh", "-",
                                 "AcNumFormatFraction1", "AcNumFormatFraction2", "AcNumFormatFraction3", "-",
                                 "AcNumFormatExp", "-", "AcNumFormatCustom"}));
  put(bar1, {"AcNumFormatPercentage"});
  dropDown("TbCurrencyFormat", popup("PuCurrencyFormat", {"AcNumFormatCurrency", "AcNumFormatCurrencyRed",
                                                          "-", "AcNumFormatCustom"}));
  dropDown("TbDateFormat", popup("PuDateFormat", {"AcNumFormatDateTime", "-", "AcNumFormatLongDate",
                                                  "AcNumFormatShortDate", "-", "AcNumFormatDayMonth",
                                                  "AcNumFormatMonthYear", "-", "AcNumFormatCustom"}));
  dropDown("TbTimeFormat",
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
