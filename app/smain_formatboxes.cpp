// The format combo boxes of the main window's format tool bar and the colour
// list of its two colour boxes.
#include <QAction>
#include <QToolBar>
#include <utility>

#include "app/smain.h"
#include "controls/cellcombobox.h"
#include "controls/roDadovediradGrid.h"

namespace celvane {

namespace {

// The colour boxes' list: value (red in the low byte) and name.
constexpr std::pair<TsColor, const char*> BoxColors[] = {{0x000000, "black"},
                                                         {0x333333, "gray 80%"},
                                                         {0x808080, "gray 50%"},
                                                         {0x969696, "gray 40%"},
                                                         {0xC0C0C0, "silver"},
                                                         {0xFFFFFF, "white"},
                                                         {0x0000FF, "red"},
                                                         {0x00FF00, "green"},
                                                         {0xFF0000, "blue"},
                                                         {0x00FFFF, "yellow"},
                                                         {0xFF00FF, "magenta"},
                                                         {0xFFFF00, "cyan"},
                                                         {0x000080, "dark red"},
                                                         {0x008000, "dark green"},
                                                         {0x800000, "dark blue"},
                                                         {0x008080, "olive"},
                                                         {0x800080, "purple"},
                                                         {0x808000, "teal"},
                                                         {0xFF9999, "periwinkle"},
                                                         {0x663399, "plum"},
                                                         {0xCCFFFF, "ivory"},
                                                         {0xFFFFCC, "light turquoise"},
                                                         {0x660066, "dark purple"},
                                                         {0x8080FF, "coral"},
                                                         {0xCC6600, "ocean blue"},
                                                         {0xFFCCCC, "ice blue"},
                                                         {0xFFCC00, "sky blue"},
                                                         {0xCCFFCC, "light green"},
                                                         {0x99FFFF, "light yellow"},
                                                         {0xFFCC99, "pale blue"},
                                                         {0xCC99FF, "rose"},
                                                         {0xFF99CC, "lavander"},
                                                         {0x99CCFF, "tan"},
                                                         {0xFF6633, "light blue"},
                                                         {0xCCCC33, "aqua"},
                                                         {0x00CC99, "lime"},
                                                         {0x00CCFF, "gold"},
                                                         {0x0099FF, "light orange"},
                                                         {0x0066FF, "orange"},
                                                         {0x996666, "blue gray"},
                                                         {0x663300, "dark teal"},
                                                         {0x669933, "sea green"},
                                                         {0x003300, "very dark green"},
                                                         {0x003333, "olive green"},
                                                         {0x003399, "brown"},
                                                         {0x993333, "indigo"}};

}  // namespace

// Both colour boxes reach this through the OnAddColors handler set in CreateFormatBoxes, so they
// share one list: a colour added to BoxColors shows up in both, and the table's order is the order
// of the AddColor calls.
void TMainForm::ColorComboboxAddColors(TsCellCombobox* ABox) {
  // The value passes through unchanged with blue in the high byte: 0xCC6600, "ocean blue", is blue
  // CC, green 66 and red 00. Typed in as a web colour it would come out with red and blue swapped.
  for (const auto& [color, name] : BoxColors) ABox->AddColor(color, name);
}

// Runs after CreateToolBars, which makes "ToolBar1" and the two named separators looked up here;
// the bar is used without a null check. FWorksheetGrid is needed only when a box finishes editing,
// but FWorkbookSource is handed to each box right away.
void TMainForm::CreateFormatBoxes() {
  QToolBar* bar = ToolBar("ToolBar1");
  // Finds a separator by its object name. A null result is no error for insertWidget: Qt then
  // appends the box at the end of the bar.
  const auto place = [bar](const char* AName) -> QAction* {
    for (QAction* a : bar->actions())
      if (a->objectName() == AName) return a;
    return nullptr;
  };
  // Builds one box completely before it goes into the bar. The handlers and colour settings come
  // before SetCellFormatItem and SetWorkbookSource, so they are in place whatever those two calls
  // set off.
  const auto box = [this, bar](const char* AName, TsCellFormatItem AItem, const char* AHint, int AWidth,
                               QAction* ABefore) {
    auto* combo = new TsCellCombobox(bar);
    combo->setObjectName(AName);
    combo->setToolTip(AHint);
    combo->setStatusTip(AHint);
    // Only a mouse click moves the focus here; the Tab key passes the box by.
    combo->setFocusPolicy(Qt::ClickFocus);
    // After a pick the keys move in the grid again, as they did before the box was clicked.
    combo->OnEditingDone = [this](TsCellCombobox*) { FWorksheetGrid->setFocus(Qt::OtherFocusReason); };
    // This relies on the order of TsCellFormatItem: cfiFontColor and each item declared after it
    // get the colour list, those before it do not. A new item that is no colour has to be declared
    // before cfiFontColor.
    if (AItem >= cfiFontColor) {
      combo->SetColorRectWidth(-1);
      combo->SetColorRectOffset(3);
      combo->OnAddColors = [this](TsCellCombobox* ABox) { ColorComboboxAddColors(ABox); };
    }
    combo->SetCellFormatItem(AItem);
    combo->setFixedWidth(AWidth);
    combo->SetWorkbookSource(FWorkbookSource);
    // Each box goes directly in front of ABefore, behind the ones inserted earlier, so the order
    // of the calls below is the order from left to right: name, size, colour.
    bar->insertWidget(ABefore, combo);
    return combo;
  };
  QAction* fonts = place("FontBoxesPlace");
  FFontnameCombo = box("FontnameCombo", cfiFontName, "Cell font name", 150, fonts);
  // Qt's default is 10 rows, which makes for much scrolling in a long list of fonts.
  FFontnameCombo->setMaxVisibleItems(24);
  FFontsizeCombo = box("FontsizeCombo", cfiFontSize, "Cell font size", 56, fonts);
  FFontColorCombobox = box("FontColorCombobox", cfiFontColor, "Font color", 56, fonts);
  // This box has a separator of its own as its place. That one stays visible and divides the box
  // from the borders button, while the fonts' place is hidden below once the three boxes stand in
  // front of it.
  FBackgroundColorCombobox =
      box("BackgroundColorCombobox", cfiBackgroundColor, "Background color", 56, place("BackgroundBoxPlace"));
  // The boxes stand between the font dialog and the font styles without a separator of their own.
  if (fonts) fonts->setVisible(false);
}

}  // namespace celvane
