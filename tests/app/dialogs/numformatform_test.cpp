#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <string>
#include <vector>

#include "app/dialogs/sNumFormatForm.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// Each test starts from the built-in list alone: user entries last for the program's run.
class NumFormatDialog : public ::testing::Test {
 public:
  NumFormatDialog() { NumFormats().clear(); }
  ~NumFormatDialog() override { NumFormats().clear(); }
  TsWorkbook book;
};

TEST_F(NumFormatDialog, AFormatStringShowsItsCategoryEntryAndOptions) {
  struct TCase {
    std::string Format;
    TVariant Sample;
    int32_t Category;
    int32_t Item;
    std::string Sample_;
    bool OptionsShown;
    std::string Shown;  // the edit's normalised text
  };
  const std::vector<TCase> cases = {
      {"0.00%", TVariant(-0.5), nfcPercent, 2, "-50.00%", true, "0.00%"},
      {"@", TVariant::Null(), nfcText, 0, "test", true, "@"},
      {"", TVariant::Null(), nfcNumber, 0, "1.25", true, "General"},
      {"#,##0.00", TVariant(1234.5), nfcNumber, 7, "1,234.50", true, "#,##0.00"},
      {"0.00E+00", TVariant(12345.0), nfcScientific, 7, "1.23E+04", true, "0.00E+00"},
      {"nn:ss", TVariant(0.5), nfcTime, 4, "00:00", false, "mm:ss"},
      // Written otherwise than the list writes it, found by what it means.
      {"dddd\",\" mmmm dd\",\" yyyy", TVariant(45292.0), nfcDate, 10, "Monday, January 01, 2024", false,
       "dddd\",\" mmmm dd\",\" yyyy"},
  };
  for (const TCase& c : cases) {
    TNumFormatForm form;
    form.SetData(c.Format, &book, c.Sample);
    EXPECT_EQ(c.Category, form.Category()) << c.Format;
    EXPECT_EQ(c.Item, form.FormatIndex()) << c.Format;
    EXPECT_EQ(c.Sample_, form.SampleText()) << c.Format;
    EXPECT_EQ(c.OptionsShown, !form.GbOptions()->isHidden()) << c.Format;
    EXPECT_EQ(c.Category == nfcCurrency, !form.CurrSymbolPanel()->isHidden()) << c.Format;
    EXPECT_EQ(c.Shown, form.GetNumFormatStr()) << c.Format;
  }
  TNumFormatForm percent;
  percent.SetData("0.00%", &book, TVariant(-0.5));
  EXPECT_EQ(2, percent.EdDecimals()->value());

  // A string the list does not hold stands in the edit as it is, with its category and sample.
  TNumFormatForm unknown;
  unknown.SetData("0.0\" kg\"", &book, TVariant(2.0));
  EXPECT_EQ(nfcNumber, unknown.Category());
  EXPECT_EQ(-1, unknown.FormatIndex());
  EXPECT_EQ("0.0\" kg\"", unknown.GetNumFormatStr());
  EXPECT_EQ("2.0 kg", unknown.SampleText());
}

TEST_F(NumFormatDialog, TheListShowsEachFormatWithItsCategorysSample) {
  TNumFormatForm form;
  form.SetData("0", &book, TVariant(3.0));
  const std::vector<std::string> numbers = form.FormatItems();
  ASSERT_EQ(9u, numbers.size());
  EXPECT_EQ("-1234.123456", numbers[0]);
  EXPECT_EQ("-1234", numbers[1]);
  EXPECT_EQ("-1,234.123", numbers[8]);
  form.LbCategoryClick(nfcFraction);
  // 1/97 for two denominator digits; the mixed formats show -(1234 + 1/97), the numerator padded.
  EXPECT_EQ("-1234  1/97", form.FormatItems()[1]);
  EXPECT_EQ("1/97", form.FormatItems()[9]);
  form.LbCategoryClick(nfcCurrency);
  EXPECT_FALSE(form.CurrSymbolPanel()->isHidden());
  EXPECT_EQ(14u, form.FormatItems().size());
  EXPECT_FALSE(form.ItemIsRed(0));
  EXPECT_TRUE(form.ItemIsRed(4));
  form.LbCategoryClick(nfcText);
  EXPECT_EQ((std::vector<std::string>{"abc"}), form.FormatItems());
  form.LbCategoryClick(nfcDate);
  EXPECT_TRUE(form.GbOptions()->isHidden());

  // Picking an entry makes it the format string and shows its options.
  form.LbCategoryClick(nfcNumber);
  form.LbFormatClick(7);
  EXPECT_EQ("#,##0.00", form.GetNumFormatStr());
  EXPECT_TRUE(form.CbThousandSep()->isChecked());
  EXPECT_EQ(2, form.EdDecimals()->value());
  EXPECT_FALSE(form.BtnAddFormat()->isEnabled());
}

TEST_F(NumFormatDialog, TheOptionsRewriteTheFormatString) {
  TNumFormatForm form;
  form.SetData("0.00", &book, TVariant(-5.0));
  EXPECT_FALSE(form.SampleIsRed());
  form.SetNegativeRed(true);
  EXPECT_EQ("0.00;[red]-0.00", form.GetNumFormatStr());
  EXPECT_TRUE(form.SampleIsRed());
  EXPECT_EQ("-5.00", form.SampleText());
  form.SetDecimals(3);
  EXPECT_EQ("0.000;[red]-0.000", form.GetNumFormatStr());
  form.SetThousandSep(true);
  EXPECT_EQ("#,##0.000;[red]-#,##0.000", form.GetNumFormatStr());
  EXPECT_TRUE(form.BtnAddFormat()->isEnabled());

  // A typed text: the controls and the sample follow it.
  form.SetFormatString("0.0%");
  EXPECT_EQ(1, form.EdDecimals()->value());
  EXPECT_FALSE(form.CbNegRed()->isChecked());
  EXPECT_EQ("-500.0%", form.SampleText());
}

TEST_F(NumFormatDialog, AddedFormatsStayForTheRunAndDeletingSelectsTheNewLast) {
  {
    TNumFormatForm form;
    form.SetData("0.00", &book, TVariant(2.0));
    form.SetFormatString("0.0000");
    form.BtnAddFormatClick();
    ASSERT_EQ(10u, form.FormatItems().size());
    EXPECT_EQ(9, form.FormatIndex());
    EXPECT_EQ("-1234.1235", form.FormatItems()[9]);
    form.BtnAddFormatClick();  // an equal entry is not added twice
    EXPECT_EQ(10u, form.FormatItems().size());
  }
  TNumFormatForm again;
  again.SetData("0.0000", &book, TVariant(2.0));
  EXPECT_EQ(nfcNumber, again.Category());
  EXPECT_EQ(9, again.FormatIndex());
  EXPECT_EQ(1000, NumFormats()[size_t(again.EntryOfItem(9))].Tag);

  // Deleting the last entry of its category selects the one now last.
  again.BtnDeleteFormatClick();
  EXPECT_EQ(9u, again.FormatItems().size());
  EXPECT_EQ(8, again.FormatIndex());
  EXPECT_EQ("#,##0.000", again.GetNumFormatStr());
  // A deleted built-in entry comes back the next time the dialog opens.
  again.BtnDeleteFormatClick();
  EXPECT_EQ(8u, again.FormatItems().size());
  TNumFormatForm third;
  third.SetData("#,##0.000", &book, TVariant(2.0));
  EXPECT_EQ(8, third.FormatIndex());
}

TEST_F(NumFormatDialog, ACurrencySymbolGoesIntoEveryCurrencyEntry) {
  TNumFormatForm form;
  form.SetData("#,##0.00 [$$];-#,##0.00 [$$]", &book, TVariant(-3.5));
  EXPECT_EQ(nfcCurrency, form.Category());
  EXPECT_EQ(1, form.FormatIndex());
  EXPECT_EQ("$", form.CurrencySymbol());
  form.CbCurrSymbolSelect("USD");
  for (const TNumFormatEntry& entry : NumFormats())
    if (entry.Category() == nfcCurrency) {
      EXPECT_NE(std::string::npos, entry.FormatString.find("USD")) << entry.FormatString;
    }
  EXPECT_NE(std::string::npos, form.FormatItems()[0].find("USD"));
}

}  // namespace
}  // namespace celvane
