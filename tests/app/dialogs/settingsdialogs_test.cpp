/*
 * Checks the dialogs for CSV parameters, currency symbols and format settings, together with the
 * storage of the CSV parameters and the detection of a delimiter. The plain tests build a form,
 * fill it from a record, change controls and read the record back. The tests on ViewDialogs go
 * through the main window: Run or a file opening brings up the dialog, Drive plays the user, and
 * its result says whether the dialog was accepted. Accepted values land in process-wide settings,
 * which the fixture restores, so Drive has to be set before the action that needs it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <fstream>

#include "app/dialogs/scsvparamsform.h"
#include "app/dialogs/scurrencyform.h"
#include "app/settings/csvsettings.h"
#include "app/smain_dialogs.h"
#include "formats/text/dozcsv.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/IniDocument.h"
#include "tests/app/dialogs/viewdialogs_fixture.h"

namespace celvane {
namespace {

// For an editable box Qt returns the text of its edit line, so a typed format and a chosen entry
// are read the same way.
std::string Shown(const QComboBox* ABox) {
  return ABox->currentText().toStdString();
}

// ---------------------------------------------------------------- CSV parameters

TEST(CSVParamsDialog, ShowsTheParametersAndStoresTheChoices) {
  TsCSVParams params;
  // Marks the format settings as not set. The dialog shows such a field as rsLikeSpreadsheet and
  // returns it as '\0' or an empty string; the fields assigned below are the exceptions.
  InitUnsetFormatSettings(params.FormatSettings);
  params.Delimiter = ';';
  params.QuoteChar = '"';
  params.Encoding = "utf8";
  params.FormatSettings.DecimalSeparator = ';';
  params.FormatSettings.TimeSeparator = '.';
  params.FormatSettings.ShortDateFormat = "yyyy-mm-dd";
  params.TrueText = "ja";
  TCSVParamsForm form;
  form.SetParams(params);
  EXPECT_EQ("Semicolon ( ; )", Shown(form.CbDelimiter()));
  EXPECT_EQ("double ( \" )", Shown(form.CbQuoteChar()));
  EXPECT_EQ("UTF8", Shown(form.CbEncoding()));
  // Other separators appear with a name, as "Dot ( . )" does; this one is shown as the bare
  // character and still has to come back unchanged.
  EXPECT_EQ(";", Shown(form.CbDecimalSeparator()));
  EXPECT_EQ("Dot ( . )", Shown(form.CbTimeSeparator()));
  EXPECT_EQ(rsLikeSpreadsheet, Shown(form.CbThousandSeparator()));
  EXPECT_EQ(rsLikeSpreadsheet, Shown(form.CbLongDateFormat()));
  EXPECT_EQ("yyyy-mm-dd", Shown(form.CbShortDateFormat()));
  EXPECT_EQ(rsLikeSpreadsheet, form.EdCurrencySymbol()->text().toStdString());
  EXPECT_EQ(rsLikeSpreadsheet, form.NamesEdit(0)->Text());
  EXPECT_TRUE(form.RgDetectContentType(1)->isChecked());
  EXPECT_EQ("ja", form.EdTRUE()->text().toStdString());

  // Untouched, everything goes back as it came.
  TsCSVParams back = params;
  // A value GetParams must leave alone: it fills in the dialog's own fields and does not reset the
  // rest of the record.
  back.SheetIndex = 3;
  form.GetParams(back);
  EXPECT_EQ(';', back.Delimiter);
  EXPECT_EQ(';', back.FormatSettings.DecimalSeparator);
  EXPECT_EQ('\0', back.FormatSettings.ThousandSeparator);
  EXPECT_EQ('.', back.FormatSettings.TimeSeparator);
  EXPECT_EQ("", back.FormatSettings.LongDateFormat);
  EXPECT_EQ("yyyy-mm-dd", back.FormatSettings.ShortDateFormat);
  EXPECT_EQ("", back.FormatSettings.CurrencyString);
  EXPECT_EQ("", back.FormatSettings.LongMonthNames[0]);
  // Came in as "utf8": the encoding is recognised regardless of case and returned in the spelling
  // of the list.
  EXPECT_EQ("UTF8", back.Encoding);
  EXPECT_EQ(3, back.SheetIndex);

  // Pairs a caption with the name stored for it. Explanations in brackets are not stored, and the
  // automatic choice is stored as an empty string.
  struct TCase {
    const char* Encoding;
    const char* Stored;
  };
  for (const TCase& c :
       {TCase{"UTF8 with BOM", "utf8bom"}, TCase{"CP1252 (Latin 1)", "CP1252"}, TCase{"automatic / UTF8", ""},
        TCase{"UCS2LE (UCS2-LE 2byte little endian)", "UCS2LE"}}) {
    // SelectEntry fails on a caption that is not in the box, but its assertion leaves only the
    // helper, so the checks below still run.
    SelectEntry(form.CbEncoding(), c.Encoding);
    form.GetParams(back);
    EXPECT_EQ(c.Stored, back.Encoding) << c.Encoding;
    // Feeding the stored name back must select the same caption, which proves the mapping in both
    // directions.
    form.SetParams(back);
    EXPECT_EQ(c.Encoding, Shown(form.CbEncoding()));
  }
  SelectEntry(form.CbDelimiter(), "TAB");
  // No quote character is stored as '\0', the same value that marks an unset separator.
  SelectEntry(form.CbQuoteChar(), "none");
  SelectEntry(form.CbLineEnding(), "CR (Mac)");
  SelectEntry(form.CbThousandSeparator(), "Space (   )");
  // Button 0 switches the detection off; button 1 was checked for the default parameters above.
  form.RgDetectContentType(0)->setChecked(true);
  form.CbLongTimeFormat()->setEditText("hh:nn:ss.zzz");
  form.EdCurrencySymbol()->setText("EUR");
  form.GetParams(back);
  EXPECT_EQ('\t', back.Delimiter);
  EXPECT_EQ('\0', back.QuoteChar);
  EXPECT_EQ(2, back.LineEnding);
  EXPECT_EQ(' ', back.FormatSettings.ThousandSeparator);
  EXPECT_FALSE(back.DetectContentType);
  EXPECT_EQ("hh:nn:ss.zzz", back.FormatSettings.LongTimeFormat);
  EXPECT_EQ("EUR", back.FormatSettings.CurrencyString);
}

TEST(CSVParamsDialog, TheSampleFollowsTheChosenFormat) {
  TCSVParamsForm form;
  TsCSVParams params;
  InitUnsetFormatSettings(params.FormatSettings);
  form.SetParams(params);
  SelectEntry(form.CbShortDateFormat(), "yy/mm/d");
  // The handler is called directly and told which box has changed. After the second call the
  // sample has to reflect both choices.
  form.DateTimeFormatChange(form.CbShortDateFormat());
  SelectEntry(form.CbDateSeparator(), "Dash ( - )");
  form.DateTimeFormatChange(form.CbDateSeparator());
  const std::string sample = form.LblDateTimeSample()->text().toStdString();
  // Two digits each for year, month and day plus two separators make 8. As "d" does not pad, this
  // also needs a sample date whose day has two digits. The slashes of the format stand for the
  // date separator and come out as dashes.
  ASSERT_EQ(8u, sample.size()) << sample;
  EXPECT_EQ('-', sample[2]);
  EXPECT_EQ('-', sample[5]);
}

TEST(CSVSettings, KeptInTheSettingsFileAndDelimitersDetected) {
  TsCSVParams params;
  InitUnsetFormatSettings(params.FormatSettings);
  params.Delimiter = '\t';
  params.QuoteChar = '\'';
  params.Encoding = "CP1252";
  params.FormatSettings.ThousandSeparator = ' ';
  params.FormatSettings.LongDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  params.FalseText = "nein";
  TIniDocument ini;
  WriteCSVSettings(ini, params);
  TsCSVParams back;
  // Parses the written text anew instead of reading the same object, so the tab, the quote and the
  // lone space have to survive being stored as text.
  ReadCSVSettings(TIniDocument(ini.Text()), back);
  EXPECT_EQ('\t', back.Delimiter);
  EXPECT_EQ('\'', back.QuoteChar);
  EXPECT_EQ("CP1252", back.Encoding);
  EXPECT_EQ(' ', back.FormatSettings.ThousandSeparator);
  // Was never set, and the mark for that survives the round trip too.
  EXPECT_EQ('\0', back.FormatSettings.DecimalSeparator);
  EXPECT_EQ(params.FormatSettings.LongDayNames, back.FormatSettings.LongDayNames);
  EXPECT_EQ("nein", back.FalseText);
  // Nothing stored: the parameters stay.
  TsCSVParams untouched;
  ReadCSVSettings(TIniDocument(), untouched);
  // The default of the record itself: a missing entry must not overwrite a value with an empty
  // one.
  EXPECT_EQ(';', untouched.Delimiter);

  // '\0' stands for no delimiter found, as with a single column or an empty text. In the second
  // text the commas are decimal ones and occur in one line only, while the semicolon is in each
  // line. In the third the commas are inside quotes. In the fourth the colons belong to the times
  // and are missing from the heading.
  struct TCase {
    const char* Text;
    char Delimiter;
  };
  for (const TCase& c :
       {TCase{"a,b,c\n1,2,3\n", ','}, TCase{"a;b\n1,5;2,5\n3;4\n", ';'}, TCase{"x\ty\n\"1,2,3\"\t4\n", '\t'},
        TCase{"time|value\n10:30|4\n11:00|5", '|'}, TCase{"one column\nonly\n", '\0'}, TCase{"", '\0'}})
    EXPECT_EQ(c.Delimiter, DetectCSVDelimiter(c.Text)) << c.Text;
}

TEST_F(ViewDialogs, ACommaFileOpensInColumnsWithTheDelimiterChosenInTheDialog) {
  // Differs from the delimiter of the file written below; this disagreement is what brings up the
  // dialog.
  CSVParams().Delimiter = ';';
  const std::string name = dir.File("data.csv");
  std::ofstream(name) << "a,b,c\n1,2,3\n";
  // Last closed on another page: offered for the delimiter, the dialog shows the one that holds it.
  TCSVParamsForm(nullptr).PageControl()->setCurrentIndex(4);
  // Cancel comes first, as OK changes the stored delimiter and the second pass would then not
  // start from the semicolon.
  for (const bool ok : {false, true}) {
    int shown = 0;
    Drive = [&](QDialog& ADialog) {
      auto& f = dynamic_cast<TCSVParamsForm&>(ADialog);
      ++shown;
      // The box offers the delimiter found in the file, not the stored semicolon.
      EXPECT_EQ("Comma ( , )", Shown(f.CbDelimiter()));
      EXPECT_EQ(0, f.PageControl()->currentIndex());
      if (!ok) return false;
      PressOK(f.ButtonPanel());
      return f.result() == QDialog::Accepted;
    };
    form->AcFileOpenAccept(name, 0);
    EXPECT_EQ(1, shown);
    // Cancelling still opens the file, but split at the old semicolon: the whole line "a,b,c" is
    // left in A1. After OK the third column holds "c", and 3 in the line below.
    EXPECT_EQ(ok ? "c" : "a,b,c", Sheet()->ReadAsTextAt(0, ok ? 2 : 0)) << ok;
    EXPECT_EQ(ok ? 3.0 : 0.0, ok ? Sheet()->ReadAsNumberAt(1, 2) : 0.0);
    EXPECT_EQ(ok ? ',' : ';', CSVParams().Delimiter);
  }
  // Kept for the next run; a file in the chosen delimiter opens without asking.
  TIniDocument ini;
  ini.LoadFromFile(dir.File("celvane.ini"));
  // The delimiter is kept as its character code, hence the comparison with an int.
  EXPECT_EQ(int(','), ini.ReadInteger("CSVParams", "Delimiter", 0));
  // Spoils the value in memory, so that the comma expected below can only come from the settings
  // file read by the new window.
  CSVParams().Delimiter = ';';
  form = std::make_unique<TMainForm>(ai, options);
  form->ShowError = [this](const std::string& AMessage) { messages.push_back(AMessage); };
  EXPECT_EQ(',', CSVParams().Delimiter);
  // A new window needs its own connections. Here the delimiter already fits the file, so any
  // dialog counts as a failure.
  ConnectViewDialogs(*form, [](QDialog&) {
    ADD_FAILURE() << "no dialog expected";
    return false;
  });
  form->AcFileOpenAccept(name, 0);
  EXPECT_EQ("b", Sheet()->ReadAsTextAt(0, 1));

  // Named on the command line, with the dialogs there before the file is read.
  CSVParams().Delimiter = ';';
  options.Arguments = {name};
  // Runs for the new window while it is being built. The handlers cannot be attached afterwards,
  // since the file named in Arguments is read before the constructor returns.
  options.ConnectDialogs = [this](TMainForm& AForm) {
    AForm.ShowError = [this](const std::string& AMessage) { messages.push_back(AMessage); };
    AForm.ShowMessage = AForm.ShowError;
    AForm.ShowWarning = AForm.ShowError;
    AForm.AskSaveChanges = [](const std::string&) { return TMainForm::scaDiscard; };
    ConnectViewDialogs(AForm, [](QDialog& ADialog) {
      // Accepts the dialog as it stands, which takes over the comma found in the file.
      PressOK(dynamic_cast<TCSVParamsForm&>(ADialog).ButtonPanel());
      return ADialog.result() == QDialog::Accepted;
    });
  };
  form = std::make_unique<TMainForm>(ai, options);
  EXPECT_EQ("c", Sheet()->ReadAsTextAt(0, 2));

  // Through the Settings menu.
  Drive = [](QDialog& ADialog) {
    auto& f = dynamic_cast<TCSVParamsForm&>(ADialog);
    SelectEntry(f.CbDelimiter(), "Bar ( | )");
    PressOK(f.ButtonPanel());
    return true;
  };
  // The window was connected to a handler that just presses OK, so Drive has to be attached before
  // the menu action.
  ConnectViewDialogs(*form, [this](QDialog& ADialog) { return Drive(ADialog); });
  Run("AcSettingsCSVParams");
  EXPECT_EQ('|', CSVParams().Delimiter);
  ini.LoadFromFile(dir.File("celvane.ini"));
  EXPECT_EQ(int('|'), ini.ReadInteger("CSVParams", "Delimiter", 0));
  // Covers the whole test: each window in turn was told to put its errors into the same list.
  EXPECT_TRUE(messages.empty());
}

// ---------------------------------------------------------------- currency symbols

TEST_F(ViewDialogs, CurrencySymbolsAreRegisteredOnOKOnly) {
  // Called once, before the loop, so the cases build on each other: EUR from the first one is
  // still expected in the later ones.
  InitCurrencyList();
  struct TCase {
    std::vector<std::string> Inputs;
    bool DeleteFirst;
    bool OK;
    std::vector<std::string> Registered;  // besides the start-up ones, which the deletion may take
  };
  // In turn: a new symbol is added; one is added but the dialog cancelled; a symbol already listed
  // is entered again; and USD is deleted while an empty input adds nothing.
  const std::vector<TCase> cases{
      {{"EUR"}, false, true, {"USD", "$", "EUR"}},
      {{"CHF"}, false, false, {"USD", "$", "EUR"}},
      {{"$"}, false, true, {"USD", "$", "EUR"}},
      {{""}, true, true, {"$", "EUR"}},
  };
  for (const TCase& c : cases) {
    // The Add button asks for its text through the window's InputText, which takes the next entry
    // from this list.
    inputs = c.Inputs;
    std::string selected;
    Drive = [&](QDialog& ADialog) {
      auto& f = dynamic_cast<TCurrencyForm&>(ADialog);
      // The dialog opens with the last symbol selected.
      EXPECT_EQ(f.CurrencyListbox()->count() - 1, f.CurrencyListbox()->currentRow());
      if (c.DeleteFirst) {
        f.SetCurrencySymbol("USD");
        f.BtnDeleteClick();
      }
      const int before = f.CurrencyListbox()->count();
      f.BtnAdd()->click();
      // Read before the dialog closes. For "$" this shows that entering a known symbol selects the
      // existing entry, while the count stays the same.
      selected = f.GetCurrencySymbol();
      if (c.Inputs[0] == "$") {
        EXPECT_EQ(before, f.CurrencyListbox()->count());
      }
      if (!c.OK) {
        f.BtnCancel()->click();
        return false;
      }
      f.BtnOK()->click();
      return f.result() == QDialog::Accepted;
    };
    Run("AcSettingsCurrency");
    if (!c.Inputs[0].empty()) {
      EXPECT_EQ(c.Inputs[0], selected);
    }
    TStringList registered;
    GetRegisteredCurrencies(registered);
    std::vector<std::string> names;
    for (int32_t i = 0; i < registered.Count(); ++i) names.push_back(registered[i]);
    EXPECT_EQ(c.Registered, names) << c.Inputs[0];
  }
  TCurrencyForm form;
  form.SetCurrencySymbol("none of them");
  // An unknown symbol leaves nothing selected instead of being added.
  EXPECT_EQ("", form.GetCurrencySymbol());
}

// ---------------------------------------------------------------- format settings

TEST(FormatSettingsDialog, ListsSelectOrAppendTheFormatsAndTheListSeparatorFollows) {
  TFormatSettings fs = DefaultFormatSettings();
  fs.ShortDateFormat = "yy-mm-dd";
  fs.ShortTimeFormat = "hh:nn";
  fs.CurrencyString = "EUR";
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  // Twelve empty names cannot be shown as a list. The edit shows "Error" instead, and that word
  // must not come back as a name when the settings are read.
  fs.LongMonthNames.fill("");
  TFormatSettingsForm form;
  form.SetFormatSettings(fs);
  EXPECT_EQ("yy-mm-dd", Shown(form.CbShortDateFormat()));
  EXPECT_EQ(form.CbShortDateFormat()->count() - 1, form.CbShortDateFormat()->currentIndex());
  // Nine formats are built in; "yy-mm-dd" is not among them and is appended as the tenth and
  // selected.
  EXPECT_EQ(9 + 1, form.CbShortDateFormat()->count());
  // "hh:nn" is already listed, so its entry is selected and the count stays at three.
  EXPECT_EQ(2, form.CbShortTimeFormat()->currentIndex());
  EXPECT_EQ(3, form.CbShortTimeFormat()->count());
  EXPECT_EQ("Error", form.LongMonthNames()->Text());
  EXPECT_NE(std::string::npos, Shown(form.CbPosCurrencyFormat()).find("EUR"));
  form.EdCurrencySymbol()->setText("CHF");
  // The captions contain the currency symbol and follow it as it is edited, and the chosen entry,
  // 8, must survive that.
  EXPECT_NE(std::string::npos, Shown(form.CbNegCurrencyFormat()).find("CHF"));
  EXPECT_EQ(8, form.CbNegCurrencyFormat()->currentIndex());

  struct TCase {
    char Decimal;
    char Thousand;
    char List;
  };
  // The list separator is derived, not chosen: a decimal comma gives a semicolon, a decimal point
  // gives a comma, and the apostrophe leaves the default.
  for (const TCase& c : {TCase{',', '.', ';'}, TCase{'.', ',', ','},
                         TCase{'\'', ' ', DefaultFormatSettings().ListSeparator}}) {
    form.DecimalSeparatorCombo()->SetSeparator(c.Decimal);
    form.ThousandSeparatorCombo()->SetSeparator(c.Thousand);
    TFormatSettings back;
    form.GetFormatSettings(back);
    EXPECT_EQ(c.Decimal, back.DecimalSeparator);
    EXPECT_EQ(c.Thousand, back.ThousandSeparator);
    EXPECT_EQ(c.List, back.ListSeparator) << c.Decimal;
    EXPECT_EQ("CHF", back.CurrencyString);
    EXPECT_EQ(3, back.CurrencyFormat);
    EXPECT_EQ("yy-mm-dd", back.ShortDateFormat);
    EXPECT_EQ("", back.LongMonthNames[5]);
  }
}

TEST_F(ViewDialogs, FormatSettingsRefuseEqualSeparatorsAndReachTheWorkbookOnOK) {
  struct TCase {
    char Decimal;
    char Thousand;
    bool Accepted;
  };
  TsWorkbook* book = form->WorkbookSource()->Workbook();
  // The refused case runs first, while the workbook still has its original separator to compare
  // with.
  for (const TCase& c : {TCase{',', ',', false}, TCase{',', '.', true}}) {
    messages.clear();
    const char before = book->FormatSettings().DecimalSeparator;
    bool accepted = false;
    int page = -1;
    Drive = [&](QDialog& ADialog) {
      auto& f = dynamic_cast<TFormatSettingsForm&>(ADialog);
      // Starts on another page, so that the jump to page 0 after the refusal can be seen.
      f.PageControl()->setCurrentIndex(2);
      f.DecimalSeparatorCombo()->SetSeparator(c.Decimal);
      f.ThousandSeparatorCombo()->SetSeparator(c.Thousand);
      PressOK(f.ButtonPanel());
      page = f.PageControl()->currentIndex();
      accepted = f.result() == QDialog::Accepted;
      // After a refusal the dialog has not been accepted, so this returns false and the window
      // treats it as cancelled.
      return accepted;
    };
    Run("AcSettingsFormatSettings");
    EXPECT_EQ(c.Accepted, accepted);
    if (c.Accepted) {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(',', book->FormatSettings().DecimalSeparator);
      // Follows from the decimal comma, although the test did not set it.
      EXPECT_EQ(';', book->FormatSettings().ListSeparator);
      EXPECT_EQ(',', SavedFormatSettings().DecimalSeparator);
    } else {
      EXPECT_EQ(std::vector<std::string>{"Decimal and thousand separators cannot be the same."}, messages);
      EXPECT_EQ(0, page);
      EXPECT_EQ(before, book->FormatSettings().DecimalSeparator);
    }
  }
}

TEST(FormatSettingsDialog, TheSampleShowsOnTheDateTimePageOnceAFormatIsChosen) {
  TFormatSettingsForm form;
  form.SetFormatSettings(DefaultFormatSettings());
  // Needed for the checks below: isVisible is false for any widget whose window is not shown.
  form.show();
  form.PageControl()->setCurrentIndex(2);
  // The right page alone is not enough; no format has been chosen yet.
  EXPECT_FALSE(form.LblDateTimeSample()->isVisible());
  SelectEntry(form.CbLongTimeFormat(), "h:n:s");
  form.DateTimeFormatChange(form.CbLongTimeFormat());
  EXPECT_TRUE(form.LblDateTimeSample()->isVisible());
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with this heading.
  EXPECT_EQ(0u, form.LblDateTimeSample()->text().toStdString().rfind("Sample time:\n", 0));
  form.PageControl()->setCurrentIndex(0);
  EXPECT_FALSE(form.LblDateTimeSample()->isVisible());
}

}  // namespace
}  // namespace celvane
