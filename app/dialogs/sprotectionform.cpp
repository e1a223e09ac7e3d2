/*
 * Translates between a set of forbidden actions and two boxes that say what is allowed, so each
 * box is the negation of its member in the set. The setters load the controls before the dialog is
 * shown and the getters compute their results from the controls afterwards; no copy of the set is
 * kept in between.
 */
#include "app/dialogs/sprotectionform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace celvane {

TWorksheetProtectionForm::TWorksheetProtectionForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName("TWORKSHEETPROTECTIONFORM");
  setWindowTitle("Worksheet protection");
  auto* layout = new QVBoxLayout(this);
  FCbProtect = new QCheckBox("Protect worksheet and locked cells", this);
  FCbProtect->setObjectName("CbProtect");
  auto* bevel = new QFrame(this);
  bevel->setObjectName("TopBevel");
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  auto* items = new QWidget(this);
  items->setObjectName("ItemsPanel");
  auto* itemsLayout = new QVBoxLayout(items);
  auto* label = new QLabel("All users of this worksheet are allowed to", items);
  label->setObjectName("LblProtectionItems");
  FCbSelectLockedCells = new QCheckBox("select locked cells", items);
  FCbSelectLockedCells->setObjectName("CbSelectLockedCells");
  // Both boxes start ticked, the state that SetProtections gives for a set with neither selection
  // in it.
  FCbSelectLockedCells->setChecked(true);
  FCbSelectUnlockedCells = new QCheckBox("select unlocked cells", items);
  FCbSelectUnlockedCells->setObjectName("CbSelectUnlockedCells");
  FCbSelectUnlockedCells->setChecked(true);
  itemsLayout->addWidget(label);
  itemsLayout->addWidget(FCbSelectLockedCells);
  itemsLayout->addWidget(FCbSelectUnlockedCells);
  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FButtons->setObjectName("ButtonPanel");
  connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(FCbProtect);
  layout->addWidget(bevel);
  layout->addWidget(items);
  layout->addWidget(FButtons);
  // The items stay readable however small the window is made.
  setMinimumHeight(layout->sizeHint().height());
}

bool TWorksheetProtectionForm::GetProtected() const {
  // Independent of the two selection boxes: they stay usable, and GetProtections reports them,
  // even while this one is clear.
  return FCbProtect->isChecked();
}

void TWorksheetProtectionForm::SetProtected(bool AValue) {
  FCbProtect->setChecked(AValue);
}

TsWorksheetProtections TWorksheetProtectionForm::GetProtections() const {
  TsWorksheetProtections result;
  // Goes through the enumerators by number, so the result depends on their order in the
  // enumeration: a new protection outside spFormatCells to spObjects would not be included.
  for (int i = spFormatCells; i <= spObjects; ++i) result.Include(TsWorksheetProtection(i));
  if (!FCbSelectLockedCells->isChecked()) result.Include(spSelectLockedCells);
  if (!FCbSelectUnlockedCells->isChecked()) result.Include(spSelectUnlockedCells);
  return result;
}

void TWorksheetProtectionForm::SetProtections(TsWorksheetProtections AValue) {
  // The other members of AValue are not kept. An empty set ticks both boxes, yet GetProtections
  // then returns the whole spFormatCells to spObjects range.
  FCbSelectLockedCells->setChecked(!AValue.Contains(spSelectLockedCells));
  FCbSelectUnlockedCells->setChecked(!AValue.Contains(spSelectUnlockedCells));
}

}  // namespace celvane
