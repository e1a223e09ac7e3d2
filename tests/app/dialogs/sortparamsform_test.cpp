/*
 * Tests the dialog that collects sort keys for a selected range, without a sheet behind it. The
 * selection decides which columns or rows can be picked, the key rows hold the choices, and
 * GetSortParams turns them into the sort record. Each key needs both a column or row and a
 * direction. ValidParams names the first gap, OK reports it through ShowError and stays open, and
 * GetSortParams throws for the same state. Changing the direction of the sort empties the keys, so
 * it has to be set before them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/dialogs/sSortParamsForm.h"
#include "runtime/Exceptions.h"

namespace celvane {
namespace {

using C = TSortParamsForm;

// A dialog on B2:D10 (rows 1..9, columns 1..3) whose errors are collected.
class SortDialog : public ::testing::Test {
 public:
  SortDialog() {
    form.ShowError = [this](const std::string& AMessage) { errors.push_back(AMessage); };
    // The order is top row, left column, bottom row, right column, counted from zero.
    form.SetSelection({1, 1, 9, 3});
  }
  TSortParamsForm form;
  std::vector<std::string> errors;
};

TEST_F(SortDialog, OffersTheSelectedColumnsAndAsManyKeysAsColumns) {
  EXPECT_EQ((std::vector<std::string>{"Column B", "Column C", "Column D"}), form.PickList());
  EXPECT_EQ("Columns", form.KeyColumnTitle());
  // Key rows count from 1. The first is there from the start with the first column picked, and it
  // cannot be deleted while it is the only one.
  ASSERT_EQ(1, form.KeyRowCount());
  EXPECT_EQ("Sort by", form.CellText(1, C::gcLabel));
  EXPECT_EQ("Column B", form.CellText(1, C::gcKey));
  // A box reads "0" when unticked and "1" when ticked; an empty text, as seen further below, means
  // not decided yet.
  EXPECT_EQ("0", form.CellText(1, C::gcDescending));
  EXPECT_FALSE(form.BtnDelete()->isEnabled());

  form.BtnAddClick();
  form.BtnAddClick();
  EXPECT_EQ(3, form.KeyRowCount());
  EXPECT_EQ("Then by", form.CellText(3, C::gcLabel));
  EXPECT_EQ("", form.CellText(3, C::gcKey));
  EXPECT_FALSE(form.BtnAdd()->isEnabled());
  EXPECT_TRUE(form.BtnDelete()->isEnabled());
  // Calls the handler past the disabled button, so the handler itself has to keep the limit of
  // three.
  form.BtnAddClick();
  EXPECT_EQ(3, form.KeyRowCount());

  // Deleting the first row hands its label to the row that moves up.
  form.SetKey(2, "Column C");
  form.SetCurrentKeyRow(1);
  form.BtnDeleteClick();
  EXPECT_EQ(2, form.KeyRowCount());
  EXPECT_EQ("Sort by", form.CellText(1, C::gcLabel));
  EXPECT_EQ("Column C", form.CellText(1, C::gcKey));
  EXPECT_TRUE(form.BtnAdd()->isEnabled());
}

TEST_F(SortDialog, TheKeyRowsBecomeTheSortRecord) {
  struct TCase {
    bool ByCols;
    int32_t Priority;
    std::string Key;
    bool Descending;
    bool IgnoreCase;
    // Counted from zero on the sheet, not within the selection: "Column C" gives 2 and "Row 5"
    // gives 4.
    int32_t Index;
    TsSortOptions Options;
  };
  for (const TCase& c : std::vector<TCase>{
           {true, 0, "Column C", true, false, 2, {skoDescending}},
           {true, 0, "Column D", false, true, 3, {skoCaseInsensitive}},
           {false, 0, "Row 5", false, false, 4, {}},
           {true, 1, "Column B", false, false, 1, {skoTextFirst}},
           {false, 1, "Row 10", true, true, 9, {skoDescending, skoCaseInsensitive, skoTextFirst}},
       }) {
    // Comes before the key, because a change of direction clears the keys.
    form.SetSortByCols(c.ByCols);
    form.SetPriority(c.Priority);
    form.SetKey(1, c.Key);
    form.SetChecked(1, C::gcDescending, c.Descending);
    form.SetChecked(1, C::gcIgnoreCase, c.IgnoreCase);
    TsSortParams params;
    form.GetSortParams(params);
    EXPECT_EQ(c.ByCols, params.SortByCols) << c.Key;
    EXPECT_EQ(c.Priority, params.Priority) << c.Key;
    // An assertion, since Keys[0] below must exist.
    ASSERT_EQ(1u, params.Keys.size()) << c.Key;
    EXPECT_EQ(c.Index, params.Keys[0].ColRowIndex) << c.Key;
    EXPECT_EQ(c.Options, params.Keys[0].Options) << c.Key;
  }
}

TEST_F(SortDialog, ChangingTheDirectionAsksForEveryKeyAgain) {
  form.BtnAddClick();
  form.SetKey(2, "Column D");
  form.SetChecked(1, C::gcIgnoreCase, true);
  form.SetSortByCols(false);
  std::vector<std::string> rows;
  // The rows offered are those of the selection: indexes 1 to 9 appear as "Row 2" to "Row 10".
  for (int32_t r = 2; r <= 10; ++r) rows.push_back("Row " + std::to_string(r));
  EXPECT_EQ(rows, form.PickList());
  EXPECT_EQ("Rows", form.KeyColumnTitle());
  for (int32_t row = 1; row <= 2; ++row) {
    EXPECT_EQ("", form.CellText(row, C::gcKey));
    // The direction becomes undecided, which is not the same as "0" for ascending. Only the tick
    // for ignoring case is kept.
    EXPECT_EQ("", form.CellText(row, C::gcDescending));
  }
  EXPECT_EQ("1", form.CellText(1, C::gcIgnoreCase));

  // OK reports the first gap and keeps the dialog open; GetSortParams refuses the same rows.
  form.show();
  form.OKButtonClick();
  // Both rows are empty, but only the first is reported.
  EXPECT_EQ((std::vector<std::string>{"No sorting criteria selected in row 1."}), errors);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(QDialog::Rejected, form.result());
  TsSortParams params;
  EXPECT_THROW(form.GetSortParams(params), Exception);

  form.SetKey(1, "Row 3");
  form.SetKey(2, "Row 4");
  form.SetChecked(1, C::gcDescending, true);
  // Row 1 is complete by now; row 2 has a key but an undecided direction.
  EXPECT_EQ("No sort order specified in row 2.", form.ValidParams());
  try {
    form.GetSortParams(params);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ("[TSortParamsForm.GetSortParams] No sort direction selected.", e.Message());
  }
  // Setting the box to false is a decision too: it turns the empty state into "0", and the row
  // becomes valid.
  form.SetChecked(2, C::gcDescending, false);
  form.OKButtonClick();
  EXPECT_EQ(1u, errors.size());
  EXPECT_EQ(QDialog::Accepted, form.result());
  EXPECT_FALSE(form.isVisible());
}

TEST_F(SortDialog, TabWalksTheKeyRowsAndTheFocusedRowIsTheOneDeleted) {
  form.BtnAddClick();
  form.BtnAddClick();
  form.SetKey(2, "Column C");
  form.SetKey(3, "Column D");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // From the first key on, Tab visits every key row's controls in order, then the buttons.
  form.CellControl(1, C::gcKey)->setFocus();
  std::vector<QWidget*> visited;
  // Three rows with three controls each. The widget is noted before Tab is pressed, so the ninth
  // Tab ends on the first button.
  for (int i = 0; i < 9; ++i) {
    visited.push_back(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // The index works because the three column constants run from 1 to 3: the first control of row 2
  // is at 3 * 1 + 1 - 1 = 3.
  for (int32_t row = 1; row <= 3; ++row)
    for (const int32_t col : {C::gcKey, C::gcDescending, C::gcIgnoreCase})
      EXPECT_EQ(form.CellControl(row, col), visited[size_t(3 * (row - 1) + col - 1)]) << row << "," << col;
  auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
  ASSERT_NE(nullptr, button);
  // Qt marks the shortcut letter with an ampersand in the text, so it is removed before comparing.
  EXPECT_EQ("OK", button->text().remove('&').toStdString());

  // A key row the user has gone into is the one "Delete" removes.
  form.CellControl(2, C::gcDescending)->setFocus();
  // SetCurrentKeyRow is not called here: the focus alone has to make row 2 the current one.
  form.BtnDeleteClick();
  ASSERT_EQ(2, form.KeyRowCount());
  EXPECT_EQ("Column B", form.CellText(1, C::gcKey));
  EXPECT_EQ("Column D", form.CellText(2, C::gcKey));
}

}  // namespace
}  // namespace celvane
