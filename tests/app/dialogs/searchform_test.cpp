/*
 * Drives the search and replace dialog against a small sheet and compares what it reports with the
 * expected cells. The fixture opens the dialog on the workbook and turns its two callbacks into
 * lists: one of reported steps, one of cells it asked about before replacing. A test sets the
 * parameters, then ExecuteClick runs one step, forward for false and backward for true. A run
 * lasts until done() is called; Execute then opens the dialog for the next run, with texts and
 * options still in the controls.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/dialogs/sSearchForm.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// Serves both lists of the fixture: for a reported step Found may be false, while the list of
// questions stores true throughout.
struct TFound {
  bool Found;
  uint32_t Row;
  uint32_t Col;
};

// A sheet with "apple" in A1, B3 and C2, "pear" in B1; the dialog reports every step.
class SearchDialog : public ::testing::Test {
 public:
  SearchDialog() {
    sheet = book.AddWorksheet("Data");
    // Pairs are row, then column, both from zero, so {2, 1} is B3. They stand in the order in
    // which a column-by-column search meets them.
    for (const auto& [r, c] : std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {2, 1}, {1, 2}})
      sheet->WriteText(r, c, "apple");
    sheet->WriteText(0, 1, "pear");
    sheet->SelectCell(0, 0);
    form.OnSearch = [this](TSearchForm*, bool AFound, TsWorksheet*, uint32_t ARow, uint32_t ACol) {
      steps.push_back({AFound, ARow, ACol});
    };
    form.ConfirmReplace = [this](TsWorksheet*, uint32_t ARow, uint32_t ACol) {
      asked.push_back({true, ARow, ACol});
      // Answers are used up from the front. With none left the reply is rcReplace, so a test that
      // queues nothing agrees to each question.
      const TsReplaceConfirmation answer = answers.empty() ? rcReplace : answers.front();
      if (!answers.empty()) answers.erase(answers.begin());
      return answer;
    };
    // The callbacks are set before the dialog opens, so no report from it can be missed.
    form.Execute(&book);
  }
  void Search(const std::string& AText, TsSearchOptions AOptions, TsSearchWithin AWithin = swWorksheet) {
    form.SetSearchParams({AText, AOptions, AWithin});
  }
  // Drops the misses, so three hits followed by a failed step give three cells. A test that cares
  // about the miss looks at steps itself.
  std::vector<std::pair<uint32_t, uint32_t>> FoundCells() const {
    std::vector<std::pair<uint32_t, uint32_t>> cells;
    for (const TFound& f : steps)
      if (f.Found) cells.emplace_back(f.Row, f.Col);
    return cells;
  }

  // Declared before form, so it is destroyed after it: the dialog was given a pointer to this
  // workbook.
  TsWorkbook book;
  TsWorksheet* sheet = nullptr;
  TSearchForm form;
  std::vector<TFound> steps;
  std::vector<TFound> asked;
  std::vector<TsReplaceConfirmation> answers;
};

// Writes each record to the controls and reads it back. The third case has no options, so it also
// proves that boxes ticked by the second are cleared again.
TEST_F(SearchDialog, TheControlsMapOntoTheParameterRecords) {
  const std::vector<TsSearchParams> cases = {
      {"a", {soCompareEntireCell, soContinueAtStartEnd}, swWorkbook},
      {"b", {soMatchCase, soRegularExpression, soSearchAlongRows, soStartAtBeginningEnd}, swRow},
      {"c", {}, swColumn},
  };
  for (const TsSearchParams& p : cases) {
    form.SetSearchParams(p);
    const TsSearchParams back = form.GetSearchParams();
    EXPECT_EQ(p.SearchText, back.SearchText);
    EXPECT_EQ(p.Options, back.Options) << p.SearchText;
    EXPECT_EQ(p.Within, back.Within) << p.SearchText;
  }
  // The backward and comment bits never come from the controls.
  form.SetSearchParams({"d", {soSearchBackward, soSearchComments}, swWorksheet});
  EXPECT_EQ(TsSearchOptions{}, form.GetSearchParams().Options);

  // The replace options live on the replace tab; switching away and back keeps them.
  form.SetTabIndex(TSearchForm::tabReplace);
  EXPECT_FALSE(form.ReplaceTextPanel()->isHidden());
  // Three more than the five of the search tab, which gives the replace options the indexes 5 to 7
  // used below.
  EXPECT_EQ(8, form.OptionCount());
  form.SetReplaceParams({"new", {roReplaceEntireCell, roReplaceAll}});
  form.SetTabIndex(TSearchForm::tabSearch);
  EXPECT_TRUE(form.ReplaceTextPanel()->isHidden());
  EXPECT_EQ(5, form.OptionCount());
  // Read while the search tab is in front, so hiding the panel must not lose its text.
  EXPECT_EQ("new", form.GetReplaceParams().ReplaceText);
  form.SetTabIndex(TSearchForm::tabReplace);
  EXPECT_EQ("new", form.CbReplaceText()->currentText().toStdString());
  EXPECT_TRUE(form.Option(5)->isChecked());
  EXPECT_TRUE(form.Option(6)->isChecked());
  EXPECT_FALSE(form.Option(7)->isChecked());
  EXPECT_EQ((TsReplaceOptions{roReplaceEntireCell, roReplaceAll}), form.GetReplaceParams().Options);
}

TEST_F(SearchDialog, SearchNextAndPreviousWalkTheMatches) {
  form.ExecuteClick(false);  // no text: nothing happens
  EXPECT_TRUE(steps.empty());
  // The engine exists only once a search with a text has run, so callers have to expect null
  // before that.
  EXPECT_EQ(nullptr, form.SearchEngine());

  // Column by column from the beginning: A1, B3, C2, then nothing more without wrapping.
  Search("APPLE", {soStartAtBeginningEnd});
  // Without soMatchCase the capitals still find "apple". The first step also renames the button
  // and brings up the one for searching back.
  form.ExecuteClick(false);
  EXPECT_EQ("Next", form.BtnSearch()->text().toStdString());
  EXPECT_FALSE(form.BtnSearchBack()->isHidden());
  form.ExecuteClick(false);
  form.ExecuteClick(false);
  // The fourth click on three matches. As soContinueAtStartEnd is not set, it reports a miss, and
  // the active cell stays on the last hit, C2.
  form.ExecuteClick(false);
  EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {2, 1}, {1, 2}}), FoundCells());
  EXPECT_FALSE(steps.back().Found);
  EXPECT_EQ(1u, sheet->ActiveCellRow());
  EXPECT_EQ(2u, sheet->ActiveCellCol());

  steps.clear();
  // Going back starts from C2 without reporting it again, so two clicks give B3 and A1.
  form.ExecuteClick(true);
  form.ExecuteClick(true);
  EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{2, 1}, {0, 0}}), FoundCells());

  // Between the steps the user moves: the next step goes on from there.
  sheet->SelectCell(1, 1);
  steps.clear();
  form.ExecuteClick(false);
  // The selection was B2, that is (1, 1); the next match down column B is B3.
  EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{2, 1}}), FoundCells());

  // Closing ends the run: the next search starts again at the beginning.
  form.done(QDialog::Rejected);
  EXPECT_EQ(nullptr, form.SearchEngine());
  form.Execute(&book);
  EXPECT_EQ("Search", form.BtnSearch()->text().toStdString());
  EXPECT_TRUE(form.BtnSearchBack()->isHidden());
  steps.clear();
  // The parameters are not set again: the text and soStartAtBeginningEnd have outlived the
  // closing.
  form.ExecuteClick(false);
  EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}), FoundCells());
}

TEST_F(SearchDialog, ShownAgainTheSearchTextHasTheFocusAndWhatIsTypedReplacesIt) {
  Search("apple", {});
  form.hide();
  form.show();
  // An assertion, because without an active window there is no focus widget and the key clicks
  // below would get a null pointer.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_EQ(form.CbSearchText(), QApplication::focusWidget());
  QTest::keyClicks(QApplication::focusWidget(), "pear");
  // Had the old text not been selected when the dialog came up, the typed letters would have been
  // added to "apple".
  EXPECT_EQ("pear", form.GetSearchParams().SearchText);
}

// Eleven searches, text0 to text10, exceed the limit by one, so text0 drops out. Searching text5
// once more neither adds a second entry nor moves it to the top: it stays at index 10 - 5 = 5.
TEST_F(SearchDialog, TheHistoryKeepsTheTenNewestTexts) {
  for (int32_t i = 0; i < 11; ++i) {
    Search("text" + std::to_string(i), {});
    form.ExecuteClick(false);
  }
  Search("text5", {});
  form.ExecuteClick(false);
  QComboBox* box = form.CbSearchText();
  ASSERT_EQ(TSearchForm::HistoryCount, box->count());
  EXPECT_EQ("text10", box->itemText(0).toStdString());
  EXPECT_EQ("text1", box->itemText(9).toStdString());
  EXPECT_EQ("text5", box->itemText(5).toStdString());
}

TEST_F(SearchDialog, ReplacingAsksWhenToldToAndStopsOnCancel) {
  form.SetTabIndex(TSearchForm::tabReplace);
  Search("apple", {soStartAtBeginningEnd});
  form.SetReplaceParams({"plum", {roReplaceAll, roConfirmReplacement}});
  // Matched to the cells in search order: A1 is replaced, B3 skipped, C2 replaced. That is why
  // three questions lead to a count of two.
  answers = {rcReplace, rcSkip, rcReplace};
  form.ExecuteClick(false);
  EXPECT_EQ(3u, asked.size());
  EXPECT_EQ("plum", sheet->ReadAsText(sheet->FindCell(0, 0)));
  EXPECT_EQ("apple", sheet->ReadAsText(sheet->FindCell(2, 1)));
  EXPECT_EQ("plum", sheet->ReadAsText(sheet->FindCell(1, 2)));
  EXPECT_EQ(2, form.SearchEngine()->ReplacedCount());

  // Cancel stops at once: nothing after it is asked or replaced.
  form.done(QDialog::Rejected);
  form.Execute(&book);
  sheet->WriteText(3, 3, "apple pie");
  asked.clear();
  // After the first run only B3 and the new D4 still contain "apple". The stop comes at B3, so D4
  // is not even asked about.
  answers = {rcStop};
  form.ExecuteClick(false);
  EXPECT_EQ(1u, asked.size());
  EXPECT_EQ("apple", sheet->ReadAsText(sheet->FindCell(2, 1)));
  EXPECT_EQ("apple pie", sheet->ReadAsText(sheet->FindCell(3, 3)));

  // Without confirmation every match is replaced in one go, part of a text too.
  form.done(QDialog::Rejected);
  form.Execute(&book);
  // Leaves out roConfirmReplacement, which the dialog still had from the first run. With
  // roReplaceEntireCell absent as well, "apple pie" becomes "plum pie".
  form.SetReplaceParams({"plum", {roReplaceAll}});
  asked.clear();
  form.ExecuteClick(false);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ("plum", sheet->ReadAsText(sheet->FindCell(2, 1)));
  EXPECT_EQ("plum pie", sheet->ReadAsText(sheet->FindCell(3, 3)));
  // Counts B3 and D4 only; the two replacements of the first run are not carried over.
  EXPECT_EQ(2, form.SearchEngine()->ReplacedCount());
}

}  // namespace
}  // namespace celvane
