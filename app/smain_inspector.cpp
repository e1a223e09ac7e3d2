// The property inspector beside the grid: its tab bar chooses the mode, the
// View menu's "Inspector" shows and hides it, and the settings file keeps its
// width, tab and visibility.
#include <QAction>
#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/multirowtabbar.h"
#include "app/smain.h"
#include "controls/roDadovediradGrid.h"
#include "controls/spreadsheetinspector.h"

namespace celvane {

namespace {

constexpr int kInspectorWidth = 323;
const char* const TabCaptions[] = {"Workbook",        "Worksheet", "Cell values",
                                   "Cell properties", "Row",       "Column"};

}  // namespace

void TMainForm::CreateInspector() {
  // The sheet area (grid and tabs) shares a splitter with the inspector at its right.
  QWidget* sheetArea = FWorksheetGrid->parentWidget();
  auto* outer = qobject_cast<QSplitter*>(sheetArea->parentWidget());
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->setObjectName("InspectorSplitter");
  splitter->setChildrenCollapsible(false);
  if (outer) outer->replaceWidget(outer->indexOf(sheetArea), splitter);
  splitter->addWidget(sheetArea);
  sheetArea->show();

  FInspectorPanel = new QWidget(splitter);
  FInspectorPanel->setObjectName("InspectorTabControl");
  auto* layout = new QVBoxLayout(FInspectorPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Six captions do not fit the panel's width in one row: the tabs wrap instead of scrolling.
  FInspectorTabs = new TMultiRowTabBar(FInspectorPanel);
  FInspectorTabs->setObjectName("InspectorTabs");
  for (const char* caption : TabCaptions) FInspectorTabs->AddTab(caption);
  FInspector = new TsSpreadsheetInspector(FInspectorPanel);
  FInspector->setObjectName("Inspector");
  // The values take the rest of the panel, which has no room for a horizontal scroll bar.
  FInspector->setColumnWidth(0, 159);
  layout->addWidget(FInspectorTabs);
  layout->addWidget(FInspector, 1);
  splitter->addWidget(FInspectorPanel);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  splitter->setSizes({width() - kInspectorWidth, kInspectorWidth});
  FInspectorTabs->OnChange = [this](int32_t AIndex) {
    FInspector->SetMode(TsInspectorMode(std::clamp(AIndex, 0, int32_t(imCol))));
  };
  FInspector->SetWorkbookSource(FWorkbookSource);
  FInspectorPanel->hide();
}

void TMainForm::AcViewInspectorExecute() {
  const bool show = Action("AcViewInspector")->isChecked();
  FInspectorPanel->setVisible(show);
  // The lines are worked out afresh for what is current now.
  if (show) FInspector->UpdateInspector();
}

void TMainForm::StoreInspectorSettings(TMainFormSettings& ASettings) const {
  if (!FInspectorPanel) return;
  // A panel never shown has no width of its own yet: the stored one stays.
  if (FInspectorPanel->isVisible())
    ASettings.InspectorWidth = FInspectorPanel->width();
  else if (ASettings.InspectorWidth <= 0)
    ASettings.InspectorWidth = kInspectorWidth;
  ASettings.InspectorPage = FInspectorTabs->TabText(FInspectorTabs->CurrentIndex()).toStdString();
  ASettings.InspectorVisible = !FInspectorPanel->isHidden();
}

void TMainForm::ApplyInspectorSettings(const TMainFormSettings& ASettings) {
  if (!FInspectorPanel) return;
  if (auto* splitter = qobject_cast<QSplitter*>(FInspectorPanel->parentWidget());
      splitter && ASettings.InspectorWidth > 0) {
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    splitter->setSizes({std::max(0, total - ASettings.InspectorWidth), ASettings.InspectorWidth});
  }
  if (!ASettings.InspectorPage.empty())
    for (int32_t i = 0; i < FInspectorTabs->Count(); ++i)
      if (FInspectorTabs->TabText(i).toStdString() == ASettings.InspectorPage)
        FInspectorTabs->SetCurrentIndex(i);
  Action("AcViewInspector")->setChecked(ASettings.InspectorVisible);
  AcViewInspectorExecute();
}

}  // namespace celvane
