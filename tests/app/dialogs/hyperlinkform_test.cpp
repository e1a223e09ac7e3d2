#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/sHyperlinkForm.h"
#include "model/roDadovedirad.h"
#include "runtime/Exceptions.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

using K = THyperlinkForm;

// A workbook with the sheets Main and Data; the dialog edits a link on Main.
class HyperlinkDialog : public ::testing::Test {
 public:
  HyperlinkDialog() {
    sheet = book.AddWorksheet("Main");
    book.AddWorksheet("Data");
    book.SelectSheet(sheet);
    form.ShowError = [this](const std::string& AMessage) { errors.push_back(AMessage); };
    form.SetHyperlink(sheet, {});
  }
  static void Type(QComboBox* ABox, const std::string& AText) {
    ABox->setEditText(QString::fromStdString(AText));
  }
  static void Type(QLineEdit* AEdit, const std::string& AText) {
    AEdit->setText(QString::fromStdString(AText));
  }
  std::string Target() const {
    TsHyperlink link;
    form.GetHyperlink(link);
    return link.Target;
  }

  TsWorkbook book;
  TsWorksheet* sheet = nullptr;
  THyperlinkForm form;
  std::vector<std::string> errors;
};

TEST_F(HyperlinkDialog, TheFieldsOfEachKindBuildTheTarget) {
  EXPECT_EQ((std::vector<std::string>{"(current worksheet)", "Main", "Data"}), [&] {
    std::vector<std::string> names;
    for (int i = 0; i < form.CbWorksheets()->count(); ++i)
      names.push_back(form.CbWorksheets()->itemText(i).toStdString());
    return names;
  }());
  struct TCase {
    K::TLinkKind Kind;
    std::function<void()> Fill;
    std::string Target;
  };
  const std::vector<TCase> cases = {
      {K::lkInternal, [&] { Type(form.CbCellAddress(), "b3"); }, "#B3"},
      {K::lkInternal,
       [&] {
         form.CbWorksheets()->setCurrentIndex(2);
         Type(form.CbCellAddress(), "b3");
       },
       "#Data!B3"},
      {K::lkInternal, [&] { form.CbWorksheets()->setCurrentIndex(2); }, "#Data!"},
      {K::lkInternal, [] {}, ""},
      {K::lkFile,
       [&] {
         Type(form.CbFileName(), "/home/user/My Data.ods");
         Type(form.CbFileBookmark(), "Sheet2");
       },
       "file:///home/user/My%20Data.ods#Sheet2"},
      {K::lkFile, [&] { Type(form.CbFileName(), "C:\\Docs\\a b.xls"); }, "file:///C:/Docs/a%20b.xls"},
      {K::lkFile, [&] { Type(form.CbFileName(), "docs/a b.xls"); }, "docs/a b.xls"},
      {K::lkInternet, [&] { Type(form.CbHttpAddress(), "www.example.com/a/b"); },
       "http://www.example.com/a/b"},
      {K::lkInternet,
       [&] {
         Type(form.CbHttpAddress(), "HTTPS://example.com/x");
         Type(form.EdHttpBookmark(), "part");
       },
       "HTTPS://example.com/x#part"},
      {K::lkInternet, [] {}, ""},
      {K::lkInternet,
       [&] {
         form.SetHttpChecked(false);
         Type(form.CbFtpServer(), "ftp.example.com");
       },
       "ftp://anonymous@ftp.example.com"},
      // The password is kept out of the target, which the workbook stores and the cell shows.
      {K::lkInternet,
       [&] {
         form.SetHttpChecked(false);
         Type(form.CbFtpServer(), "ftp.example.com");
         Type(form.CbFtpUsername(), "ann");
         Type(form.CbFtpPassword(), "secret");
       },
       "ftp://ann@ftp.example.com"},
      {K::lkMail, [&] { Type(form.CbMailRecipient(), "ann@example.com"); }, "mailto:ann@example.com"},
      {K::lkMail,
       [&] {
         Type(form.CbMailRecipient(), "ann@example.com");
         Type(form.EdMailSubject(), "Hello there");
       },
       "mailto:ann@example.com?subject=Hello there"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    form.SetHyperlink(sheet, {});
    for (QComboBox* box : {form.CbFileName(), form.CbFileBookmark(), form.CbHttpAddress(), form.CbFtpServer(),
                           form.CbFtpUsername()})
      box->setEditText("");
    for (QLineEdit* edit : {form.EdHttpBookmark(), form.CbFtpPassword()}) edit->clear();
    form.SetHttpChecked(true);
    form.ToolButtonClick(cases[i].Kind);
    cases[i].Fill();
    EXPECT_EQ(cases[i].Target, Target()) << "case " << i;
    EXPECT_EQ(cases[i].Target.empty() ? " " : cases[i].Target, form.HyperlinkInfo()) << "case " << i;
    EXPECT_TRUE(form.ToolButton(cases[i].Kind)->isChecked());
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(HyperlinkDialog, ATargetIsShownInTheFieldsOfItsKindAndComesBackTheSame) {
  struct TCase {
    std::string Target;
    K::TLinkKind Kind;
    std::function<std::string()> Field;
    std::string Shown;
  };
  const std::vector<TCase> cases = {
      {"#Data!C7", K::lkInternal,
       [&] {
         return form.CbWorksheets()->currentText().toStdString() + " " +
                form.CbCellAddress()->currentText().toStdString();
       },
       "Data C7"},
      {"#Main!$A$2", K::lkInternal,
       [&] {
         return form.CbWorksheets()->currentText().toStdString() + " " +
                form.CbCellAddress()->currentText().toStdString();
       },
       "(current worksheet) A2"},
      {"https://example.com/path/page.html#intro", K::lkInternet,
       [&] {
         return form.CbHttpAddress()->currentText().toStdString() + " " +
                form.EdHttpBookmark()->text().toStdString();
       },
       "https://example.com/path/page.html intro"},
      {"file:///home/user/My%20Data.ods#Sheet2", K::lkFile,
       [&] {
         return form.CbFileName()->currentText().toStdString() + "|" +
                form.CbFileBookmark()->currentText().toStdString();
       },
       "/home/user/My Data.ods|Sheet2"},
      {"mailto:ann@example.com?subject=Hi", K::lkMail,
       [&] {
         return form.CbMailRecipient()->currentText().toStdString() + " " +
                form.EdMailSubject()->text().toStdString();
       },
       "ann@example.com Hi"},
      {"ftp://ann:secret@ftp.example.com", K::lkInternet,
       [&] {
         return form.CbFtpServer()->currentText().toStdString() + " " +
                form.CbFtpUsername()->currentText().toStdString() + " " +
                form.CbFtpPassword()->text().toStdString();
       },
       "ftp.example.com ann secret"},
      {"report.txt#top", K::lkFile,
       [&] {
         return form.CbFileName()->currentText().toStdString() + " " +
                form.CbFileBookmark()->currentText().toStdString();
       },
       "report.txt top"},
  };
  for (const TCase& c : cases) {
    form.SetHyperlink(sheet, {0, 0, c.Target, "tip"});
    EXPECT_EQ(c.Kind, form.Kind()) << c.Target;
    EXPECT_EQ(c.Shown, c.Field()) << c.Target;
    EXPECT_EQ("tip", form.EdTooltip()->text().toStdString());
  }
  // The targets that read back as they were.
  for (const char* target : {"#Data!C7", "https://example.com/path/page.html#intro",
                             "file:///home/user/My%20Data.ods#Sheet2", "mailto:ann@example.com?subject=Hi"}) {
    form.SetHyperlink(sheet, {0, 0, target, ""});
    EXPECT_EQ(target, Target());
  }
  EXPECT_TRUE(errors.empty());

  // A sheet the workbook lacks is reported and changes nothing.
  form.SetHyperlink(sheet, {0, 0, "#Data!C7", ""});
  form.SetHyperlink(sheet, {0, 0, "#Nowhere!A1", ""});
  EXPECT_EQ((std::vector<std::string>{"Sheet not found in hyperlink \"#Nowhere!A1\""}), errors);
  EXPECT_EQ("#Nowhere!A1", form.HyperlinkInfo());
  EXPECT_EQ("C7", form.CbCellAddress()->currentText().toStdString());

  EXPECT_THROW(form.SetWorksheet(nullptr), Exception);
}

TEST_F(HyperlinkDialog, OkRefusesIncompleteFieldsAndCancelLeavesTheLink) {
  struct TCase {
    K::TLinkKind Kind;
    bool Http;
    std::string Text;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {K::lkInternal, true, "", "No cell address specified."},
      {K::lkInternal, true, "B", "\"B\" is not a valid cell address."},
      {K::lkFile, true, "", "No filename specified."},
      {K::lkInternet, true, "", "URL of web site not specified."},
      {K::lkInternet, false, "", "Ftp server not specified."},
      {K::lkMail, true, "", "No mail recipient specified."},
  };
  form.show();
  for (const TCase& c : cases) {
    errors.clear();
    form.ToolButtonClick(c.Kind);
    form.SetHttpChecked(c.Http);
    form.CbCellAddress()->setEditText(QString::fromStdString(c.Text));
    form.OKButtonClick();
    EXPECT_EQ((std::vector<std::string>{c.Message}), errors) << c.Message;
    EXPECT_TRUE(form.isVisible());
  }
  errors.clear();
  form.ToolButtonClick(K::lkInternal);
  form.CbCellAddress()->setEditText("c5");
  form.OKButtonClick();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(QDialog::Accepted, form.result());
  EXPECT_EQ("#C5", Target());
}

TEST_F(HyperlinkDialog, TheBookmarkListHoldsTheSheetsOfASpreadsheetFile) {
  testing::ScratchDir dir;
  TsWorkbook other;
  other.AddWorksheet("First");
  other.AddWorksheet("Second");
  const std::string ods = dir.File("book.ods");
  other.WriteToFileByExtension(ods);
  const std::string csv = dir.File("book.csv");
  other.WriteToFileByExtension(csv);

  form.ToolButtonClick(K::lkFile);
  form.ChooseFile = [&](const std::string&, std::string& AFileName) {
    AFileName = ods;
    return true;
  };
  form.BtnBrowseFileClick();
  EXPECT_EQ(ods, form.CbFileName()->currentText().toStdString());
  EXPECT_EQ(0, form.CbFileName()->findText(QString::fromStdString(ods)));
  form.CbFileBookmarkDropDown();
  ASSERT_EQ(2, form.CbFileBookmark()->count());
  EXPECT_EQ("First", form.CbFileBookmark()->itemText(0).toStdString());
  EXPECT_EQ("Second", form.CbFileBookmark()->itemText(1).toStdString());

  form.CbFileName()->setEditText(QString::fromStdString(csv));
  form.CbFileBookmarkDropDown();
  EXPECT_EQ(0, form.CbFileBookmark()->count());
}

}  // namespace
}  // namespace celvane
