/*
 * Checks the dialogs for row height and column width, zoom and sheet protection, and the two
 * controls for day or month names and separators. Each dialog is first tested alone, with values
 * set and read through its controls, then through the main window, where Run triggers the action
 * and Drive acts as the user. Drive returns whether the dialog was accepted, and the sheet is
 * compared after that. Zoom differs from the others: it changes the sheet while the dialog is
 * open, so cancelling has to restore the old factor.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/dialogs/sCtrls.h"
#include "app/dialogs/sprotectionform.h"
#include "app/dialogs/srowcolsize.h"
#include "app/dialogs/szoomform.h"
#include "app/smain.h"
#include "app/smain_dialogs.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "formula/dozFuncRegistry.h"
#include "model/roDadovedirad.h"
#include "runtime/FormatSettings.h"
#include "tests/app/dialogs/viewdialogs_fixture.h"

namespace celvane {
namespace {

// ---------------------------------------------------------------- row height and column width

TEST(SizeDialogs, UnitsConvertTheShownValueAndOnlyCustomEnablesIt) {
  TsWorkbook book;
  book.SetUnits(suPoints);
  TRowHeightForm rows;
  rows.SetData(&book, 15, rhtCustom);
  EXPECT_EQ("Points", rows.CbUnits()->currentText().toStdString());
  EXPECT_EQ(suPoints, rows.GetUnits());
  EXPECT_TRUE(rows.RbCustom()->isChecked());
  EXPECT_TRUE(rows.SizeEdit()->isEnabled());
  SelectEntry(rows.CbUnits(), "mm");
  // 15 points are 15 / 72 * 25.4 = 5.29 mm.
  EXPECT_NEAR(5.29, rows.GetRowHeight(), 0.006);
  EXPECT_EQ(suMillimeters, rows.GetUnits());
  SelectEntry(rows.CbUnits(), "Points");
  // Converting the rounded 5.29 mm back gives 14.995 points, hence the tolerance.
  EXPECT_NEAR(15, rows.GetRowHeight(), 0.006);

  for (const auto& [type, button] :
       {std::pair{rhtDefault, rows.RbDefault()}, std::pair{rhtAuto, rows.RbAuto()}}) {
    // The 20 is only displayed: for these two types the size, its unit and the label are all
    // disabled.
    rows.SetData(&book, 20, type);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(type, rows.GetRowHeightType());
    EXPECT_FALSE(rows.SizeEdit()->isEnabled());
    EXPECT_FALSE(rows.CbUnits()->isEnabled());
    EXPECT_FALSE(rows.SizeLabel()->isEnabled());
  }
  rows.RbCustom()->setChecked(true);
  EXPECT_EQ(rhtCustom, rows.GetRowHeightType());
  EXPECT_TRUE(rows.SizeEdit()->isEnabled());

  // A wide column in points exceeds what the box holds and is shown as its maximum.
  book.SetUnits(suChars);
  TColWidthForm cols;
  // A height can be given in lines, a width cannot, so the unit is missing from this box.
  EXPECT_EQ(-1, cols.CbUnits()->findText("Lines"));
  cols.SetData(&book, 30, cwtCustom);
  EXPECT_EQ("Characters", cols.CbUnits()->currentText().toStdString());
  SelectEntry(cols.CbUnits(), "Points");
  // What is read back is the limit of the box as well, not the converted width of 30 characters.
  EXPECT_DOUBLE_EQ(100, cols.GetColWidth());
  cols.SetData(&book, 8, cwtDefault);
  EXPECT_EQ(cwtDefault, cols.GetColWidthType());
  EXPECT_FALSE(cols.SizeEdit()->isEnabled());
}

TEST_F(ViewDialogs, RowHeightAndColumnWidthReachTheSheetOnOKOnly) {
  struct TCase {
    const char* Name;
    bool OK;
    std::function<void(TColRowSizeForm&)> Edit;
    float Height;  // points, of row 2
    TsRowHeightType Type;
  };
  // The default height of an empty sheet, used as the starting point of each case and as the
  // expected result after cancelling.
  const float before = Sheet()->GetRowHeight(1, suPoints);
  const std::vector<TCase> cases{
      {"custom 30 pt", true, [](TColRowSizeForm& F) { F.SizeEdit()->setValue(30); }, 30, rhtCustom},
      {"1 cm", true,
       [](TColRowSizeForm& F) {
         // The unit has to come first: switching it converts the number already shown, so a 1
         // entered before would be read as points. The expected height is 72 / 2.54 = 28.35
         // points.
         SelectEntry(F.CbUnits(), "cm");
         F.SizeEdit()->setValue(1);
       },
       float(72 / 2.54), rhtCustom},
      {"cancelled", false, [](TColRowSizeForm& F) { F.SizeEdit()->setValue(99); }, before, rhtDefault},
  };
  for (const TCase& c : cases) {
    // Undoes the previous case, so that the dialog again opens with the height compared below.
    Sheet()->WriteRowHeight(1, before, suPoints, rhtDefault);
    std::string caption;
    Drive = [&](QDialog& ADialog) {
      auto& f = dynamic_cast<TRowHeightForm&>(ADialog);
      caption = f.windowTitle().toStdString();
      EXPECT_NEAR(before, f.GetRowHeight(), 0.01) << c.Name;
      // Without this the dialog would report the default type, whatever number is in the box.
      f.RbCustom()->setChecked(true);
      c.Edit(f);
      if (!c.OK) return false;
      PressOK(f.ButtonPanel());
      return f.result() == QDialog::Accepted;
    };
    // The grid takes column, then row, and counts its headers, so row 2 here is row 1 of the
    // sheet.
    form->WorksheetGrid()->MoveTo(1, 2);
    Run("AcRowHeight");
    EXPECT_EQ("Height of row 2", caption);
    EXPECT_NEAR(c.Height, Sheet()->GetRowHeight(1, suPoints), 0.01) << c.Name;
    EXPECT_EQ(c.Type, Sheet()->GetRowHeightType(1)) << c.Name;
  }

  Drive = [](QDialog& ADialog) {
    auto& f = dynamic_cast<TColWidthForm&>(ADialog);
    EXPECT_EQ("Width of column C", f.windowTitle().toStdString());
    EXPECT_TRUE(f.RbDefault()->isChecked());
    f.RbCustom()->setChecked(true);
    f.SizeEdit()->setValue(40);
    PressOK(f.ButtonPanel());
    return f.result() == QDialog::Accepted;
  };
  // Grid column 3 is column C, index 2 on the sheet.
  form->WorksheetGrid()->MoveTo(3, 2);
  Run("AcColWidth");
  EXPECT_EQ(std::vector<std::string>{}, messages);
  EXPECT_NEAR(40, Sheet()->GetColWidth(2, suPoints), 0.01);
  EXPECT_EQ(cwtCustom, Sheet()->GetColWidthType(2));
}

// ---------------------------------------------------------------- zoom

TEST(ZoomDialog, TypedValuesMoveTheSliderOnlyToASteps) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  TZoomForm zoom;
  zoom.SetWorksheet(sheet);
  EXPECT_EQ(100, zoom.GetZoom());
  // The slider holds the index of a zoom step, not a percentage: 100 % is step 13, 85 % is step 10
  // and 400 % is step 26.
  EXPECT_EQ(13, zoom.TrackBar()->value());
  zoom.EdZoom()->setValue(85);
  EXPECT_EQ(10, zoom.TrackBar()->value());
  EXPECT_DOUBLE_EQ(0.85, sheet->ZoomFactor());
  zoom.EdZoom()->setValue(87);
  // 87 is not one of the steps, so the slider stays where it was, but the sheet takes the typed
  // value all the same.
  EXPECT_EQ(10, zoom.TrackBar()->value());
  EXPECT_DOUBLE_EQ(0.87, sheet->ZoomFactor());
  zoom.TrackBar()->setValue(26);
  EXPECT_EQ(400, zoom.GetZoom());
  EXPECT_DOUBLE_EQ(4, sheet->ZoomFactor());
  EXPECT_EQ(-1, TZoomForm::FindZoomIndex(87));

  // Cancel and closing both take the preview back.
  zoom.reject();
  EXPECT_DOUBLE_EQ(1, sheet->ZoomFactor());

  // The percentage shown is rounded, with halves going to the even number: 12.5 gives 12 and 13.5
  // gives 14.
  for (const auto& [factor, shown] : {std::pair{0.857, 86}, std::pair{0.125, 12}, std::pair{0.135, 14}}) {
    TsWorksheet* other = book.AddWorksheet("Z" + std::to_string(shown));
    other->SetZoomFactor(factor);
    TZoomForm form;
    form.SetWorksheet(other);
    EXPECT_EQ(shown, form.GetZoom()) << factor;
    form.show();
    form.close();
    // Opening and closing must not write the rounded value back: 0.857 stays 0.857 and does not
    // become 0.86.
    EXPECT_DOUBLE_EQ(factor, other->ZoomFactor());
  }
}

TEST_F(ViewDialogs, ZoomOutOfRangeIsRefusedWithAMessageAndCancelRestores) {
  struct TCase {
    const char* Typed;
    bool Accepted;
    double Zoom;
  };
  for (const TCase& c : {TCase{"200", true, 2.0}, TCase{"20000", false, 1.0}, TCase{"0", false, 1.0}}) {
    Sheet()->SetZoomFactor(1);
    messages.clear();
    bool accepted = false;
    Drive = [&](QDialog& ADialog) {
      auto& f = dynamic_cast<TZoomForm&>(ADialog);
      // Selects the old value so that the typed digits replace it instead of being added to it.
      f.EdZoom()->selectAll();
      QTest::keyClicks(f.EdZoom(), c.Typed);
      PressOK(f.ButtonPanel());
      accepted = f.result() == QDialog::Accepted;
      // A refused value leaves the dialog open, so the test has to cancel it, which also brings
      // the factor back to 1.
      if (!accepted) f.reject();
      return accepted;
    };
    Run("AcZoomMore");
    EXPECT_EQ(c.Accepted, accepted) << c.Typed;
    EXPECT_DOUBLE_EQ(c.Zoom, Sheet()->ZoomFactor()) << c.Typed;
    EXPECT_EQ(c.Accepted ? 0u : 1u, messages.size()) << c.Typed;
  }
  // A preview of 200 % cancelled leaves the sheet as it was.
  Drive = [this](QDialog& ADialog) {
    auto& f = dynamic_cast<TZoomForm&>(ADialog);
    f.SetZoom(200);
    EXPECT_EQ(23, f.TrackBar()->value());
    // Already applied before any button is pressed.
    EXPECT_DOUBLE_EQ(2, Sheet()->ZoomFactor());
    f.reject();
    return false;
  };
  Run("AcZoomMore");
  EXPECT_DOUBLE_EQ(1, Sheet()->ZoomFactor());
}

// ---------------------------------------------------------------- protection

TEST(ProtectionDialog, SelectionBoxesFollowTheSetAndTheRestIsAlwaysProtected) {
  TWorksheetProtectionForm form;
  // The set names what is forbidden, so a member in it means an unticked box: selecting unlocked
  // cells is off, selecting locked ones is on.
  form.SetProtections({spSelectUnlockedCells, spSort});
  EXPECT_TRUE(form.CbSelectLockedCells()->isChecked());
  EXPECT_FALSE(form.CbSelectUnlockedCells()->isChecked());
  form.CbSelectLockedCells()->setChecked(false);
  const TsWorksheetProtections p = form.GetProtections();
  // Relies on the order of the enumeration. Everything in this range is reported as protected,
  // although only two members were passed in, because the dialog has boxes for just the two
  // selection rights.
  for (int i = spFormatCells; i <= spSelectUnlockedCells; ++i)
    EXPECT_TRUE(p.Contains(TsWorksheetProtection(i))) << i;
  form.CbSelectLockedCells()->setChecked(true);
  form.CbSelectUnlockedCells()->setChecked(true);
  EXPECT_FALSE(form.GetProtections().Contains(spSelectLockedCells));
  EXPECT_FALSE(form.GetProtections().Contains(spSelectUnlockedCells));
}

TEST_F(ViewDialogs, ProtectionTogglesOnOKAndCancelChangesNothing) {
  struct TCase {
    bool OK;
    int SelectLocked;  // -1: left as shown
    bool Protected;
    bool LockedSelectable;
  };
  // OK without changes toggles, as the box starts opposite to the sheet.
  for (const TCase& c : {TCase{true, 0, true, false}, TCase{false, 1, true, false},
                         TCase{true, -1, false, false}, TCase{true, 1, true, true}}) {
    bool started = false;
    Drive = [&](QDialog& ADialog) {
      auto& f = dynamic_cast<TWorksheetProtectionForm&>(ADialog);
      started = f.GetProtected();
      if (c.SelectLocked >= 0) f.CbSelectLockedCells()->setChecked(c.SelectLocked == 1);
      if (!c.OK) {
        // Changes both boxes before cancelling, so that neither may reach the sheet.
        f.CbProtect()->setChecked(!f.GetProtected());
        return false;
      }
      PressOK(f.ButtonPanel());
      return f.result() == QDialog::Accepted;
    };
    const bool wasProtected = Sheet()->IsProtected();
    Run("AcWorksheetProtection");
    EXPECT_EQ(!wasProtected, started);
    EXPECT_EQ(c.Protected, Sheet()->IsProtected());
    // Negated, because the sheet stores the prohibition and the case names the permission.
    EXPECT_EQ(c.LockedSelectable, !Sheet()->Protection().Contains(spSelectLockedCells));
  }
}

// ---------------------------------------------------------------- names editor and separator combo

TEST(MonthDayNamesEdit, JoinsSplitsAndRefusesOtherCounts) {
  TFormatSettings fs = DefaultFormatSettings();
  fs.ListSeparator = ';';
  // The names are joined with the list separator of the default settings, so the semicolons
  // expected below depend on this scope.
  const TDefaultFormatSettingsScope scope(fs);
  TMonthDayNamesEdit edit;
  const std::array<std::string, 12> empty;
  edit.SetNames(empty, 12, false, "Error");
  EXPECT_EQ("Error", edit.Text());
  std::array<std::string, 12> names;
  // Filled beforehand, so that the empty strings found afterwards must have been written by
  // GetNames. The word "Error" is only shown and not returned as a name.
  names.fill("x");
  edit.GetNames(names);
  for (const std::string& n : names) EXPECT_EQ("", n);

  const std::array<std::string, 7> days{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  edit.SetNames(days, 7, true, "");
  EXPECT_EQ("Su; Mo; Tu; We; Th; Fr; Sa", edit.Text());
  // A box too narrow for all the names shows the first ones.
  EXPECT_EQ(0, edit.Edit()->cursorPosition());
  std::array<std::string, 7> back;
  edit.GetNames(back);
  EXPECT_EQ(days, back);

  // The inner handler checks the message and throws again, so that the outer macro still sees the
  // exception.
  EXPECT_THROW(
      {
        try {
          edit.SetNames(days, 8, false, "");
        } catch (const std::exception& e) {
          EXPECT_STREQ("[TMonthDayNameEdit] Array length can only be 7 or 12.", e.what());
          throw;
        }
      },
      std::exception);
  // The refused call has changed neither the names nor the count.
  EXPECT_EQ("Su; Mo; Tu; We; Th; Fr; Sa", edit.Text());
  EXPECT_EQ(7, edit.Count());
  EXPECT_EQ(DayNamesToText(days, "-"), "Su; Mo; Tu; We; Th; Fr; Sa");
  EXPECT_EQ(MonthNamesToText(empty, "none"), "none");
}

TEST(MonthDayNamesEdit, TheGridEditorChangesTheNamesOnOKOnly) {
  TMonthDayNamesEdit edit;
  const std::array<std::string, 7> days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  edit.SetNames(days, 7, false, "");
  // The cancelled pass comes first: the second one expects "Wed" in the grid again, which shows
  // that the edited cell was dropped.
  for (const bool ok : {false, true}) {
    // Takes the place of showing the dialog; the value returned counts as OK or Cancel.
    edit.RunDialog = [ok](QDialog& ADialog) {
      auto* grid = ADialog.findChild<QTableWidget*>("Grid");
      EXPECT_EQ(7, grid->rowCount());
      EXPECT_EQ("Wesdnesday", grid->verticalHeaderItem(3)->text().toStdString());
      // The heading follows from the arguments of SetNames: seven names mean days, and false means
      // the long form.
      EXPECT_EQ("Long day names", grid->horizontalHeaderItem(0)->text().toStdString());
      EXPECT_EQ("Wed", grid->item(3, 0)->text().toStdString());
      grid->item(3, 0)->setText("Mi");
      return ok;
    };
    edit.ButtonClick();
    std::array<std::string, 7> names;
    edit.GetNames(names);
    EXPECT_EQ(ok ? "Mi" : "Wed", names[3]);
  }
}

TEST(FormatSeparatorCombo, ListsPerKindAndTypedCharacters) {
  TFormatSeparatorCombo combo;
  struct TCase {
    TFormatSeparatorKind Kind;
    int Count;
    char Set;
    const char* Shown;
  };
  // One combo is used for all the cases, so the counts also prove that a new kind replaces the
  // entries instead of adding to them. The apostrophe is shown without a name, and '\0' is shown
  // as an empty text.
  for (const TCase& c : {TCase{fskDecimal, 2, ',', "Comma ( , )"}, TCase{fskThousand, 3, ' ', "Space ( )"},
                         TCase{fskThousand, 3, '\'', "'"}, TCase{fskDate, 3, '-', "Dash ( - )"},
                         TCase{fskTime, 4, ':', "Colon ( : )"}, TCase{fskList, 7, '\\', "Backslash ( \\ )"},
                         TCase{fskTime, 4, '\0', ""}}) {
    combo.SetSeparatorKind(c.Kind);
    EXPECT_EQ(c.Count, combo.count());
    combo.SetSeparator(c.Set);
    EXPECT_EQ(c.Shown, combo.currentText().toStdString());
    // The character must come back whether it is shown with a name, bare or not at all.
    EXPECT_EQ(c.Set, combo.GetSeparator()) << c.Shown;
  }
}

}  // namespace
}  // namespace celvane
