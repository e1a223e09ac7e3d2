// Printing as the user meets it: the page setup dialog and what saving keeps of it, the PDF file of
// File > Export as PDF read back with poppler's tools, its progress and cancel button in the status
// bar, the job's pages in printer order, and the conversion of files without a window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/convertfiles.h"
#include "app/dialogs/sPageSetupForm.h"
#include "app/printjob.h"
#include "app/printprogress.h"
#include "app/smain_dialogs.h"
#include "tests/app/WindowFixture.h"
#include "tests/app/dialogs/viewdialogs_fixture.h"
#include "tests/support/TestData.h"

namespace celvane::testing {
namespace {

// What a command prints on its standard output.
std::string Output(const std::string& ACommand) {
  std::string result;
  FILE* pipe = popen(ACommand.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.append(buffer, n);
  pclose(pipe);
  return result;
}

// The value of a line of pdfinfo ("Pages", "Title", "Page size").
std::string PdfInfo(const std::string& AFile, const std::string& AKey) {
  std::istringstream lines(Output("pdfinfo '" + AFile + "' 2>/dev/null"));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(AKey + ":", 0) == 0) {
      const size_t start = line.find_first_not_of(' ', AKey.size() + 1);
      return start == std::string::npos ? std::string() : line.substr(start);
    }
  return {};
}

std::string PdfText(const std::string& AFile, int APage) {
  const std::string page = std::to_string(APage);
  return Output("pdftotext -layout -f " + page + " -l " + page + " '" + AFile + "' - 2>/dev/null");
}

// Page APage rendered at ADpi.
QImage PdfPicture(const std::string& AFile, int APage, int ADpi, const std::string& APrefix) {
  const std::string page = std::to_string(APage);
  Output("pdftoppm -png -singlefile -r " + std::to_string(ADpi) + " -f " + page + " -l " + page + " '" +
         AFile + "' '" + APrefix + "'");
  return QImage(QString::fromStdString(APrefix + ".png"));
}

// ---------------------------------------------------------------- the job's pages

TEST(PrintJob, PagesGoToThePrinterInTheOrderOfRangeCopiesAndCollation) {
  struct TCase {
    uint32_t From, To;
    int32_t Copies;
    bool Collate;
    std::vector<uint32_t> Pages;
  };
  const TCase cases[] = {
      {0, 0, 1, false, {0, 1, 2, 3}}, {2, 3, 1, false, {1, 2}},
      {3, 9, 1, false, {2, 3}},        // the range ends at the last page
      {2, 3, 2, true, {1, 2, 1, 2}},   // the run again for each copy
      {2, 3, 2, false, {1, 1, 2, 2}},  // each page's copies together
      {5, 6, 1, false, {}},            // past the last page
      {0, 0, 0, false, {0, 1, 2, 3}},  // no copies asked: one
  };
  for (const TCase& c : cases) {
    TPrintChoice choice;
    choice.FromPage = c.From;
    choice.ToPage = c.To;
    EXPECT_EQ(c.Pages, JobPagesFor(choice, 4, c.Copies, c.Collate))
        << c.From << "-" << c.To << " x" << c.Copies;
  }
  EXPECT_TRUE(JobPagesFor({}, 0, 1, false).empty());
}

// ---------------------------------------------------------------- the window

class PrintWindow : public TWindowFixture {
 protected:
  void SetUp() override {
    Open();
    ConnectPrintDialogs(*form,
                        [this](QDialog& ADialog) { return Drive(dynamic_cast<TPageSetupForm&>(ADialog)); });
  }
  std::function<bool(TPageSetupForm&)> Drive;
};

TEST_F(PrintWindow, PageSetupChangesTheSheetAndSavingKeepsIt) {
  for (uint32_t r = 0; r < 8; ++r) Sheet()->WriteText(r, 0, "row " + std::to_string(r + 1));
  Drive = [](TPageSetupForm& AForm) {
    AForm.RbLandscape()->setChecked(true);
    AForm.RbFitToPages()->setChecked(true);
    AForm.EdFitWide()->setValue(1);
    AForm.EdFitTall()->setValue(2);
    AForm.EdMargin(TPageSetupForm::mgLeft)->setValue(25);
    AForm.EdHeader(1)->setText("&P of &N");
    AForm.EdPrintArea()->setText("A1:C6");
    AForm.EdRepeatRows()->setText("1:2");
    AForm.CbGridLines()->setChecked(true);
    PressOK(AForm.ButtonPanel());
    return AForm.result() == QDialog::Accepted;
  };
  Run("AcFilePageSetup");
  ASSERT_TRUE(messages.empty()) << messages.front();
  EXPECT_TRUE(form->WorkbookSource()->Modified());
  const auto check = [](const TsPageLayout& ALayout, const std::string& AWhere) {
    EXPECT_EQ(spoLandscape, ALayout.Orientation()) << AWhere;
    EXPECT_TRUE(ALayout.Options().Contains(poFitPages)) << AWhere;
    EXPECT_EQ(1, ALayout.FitWidthToPages()) << AWhere;
    EXPECT_EQ(2, ALayout.FitHeightToPages()) << AWhere;
    EXPECT_NEAR(25, ALayout.LeftMargin(), 0.05) << AWhere;
    EXPECT_TRUE(ALayout.Options().Contains(poPrintGridLines)) << AWhere;
    // The centre box's text, with or without its section code.
    std::string header = ALayout.GetHeaders(1);
    if (header.rfind("&C", 0) == 0) header.erase(0, 2);
    EXPECT_EQ("&P of &N", header) << AWhere;
    ASSERT_EQ(1, ALayout.NumPrintRanges()) << AWhere;
    const TsCellRange area = ALayout.GetPrintRange(0);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 5, 2}),
              (std::vector<uint32_t>{area.Row1, area.Col1, area.Row2, area.Col2}))
        << AWhere;
    EXPECT_EQ(0u, ALayout.RepeatedRows().FirstIndex) << AWhere;
    EXPECT_EQ(1u, ALayout.RepeatedRows().LastIndex) << AWhere;
  };
  check(Sheet()->PageLayout(), "window");
  // Every format that keeps a page layout reads back what the dialog set.
  for (const char* extension : {".xlsx", ".ods", ".xls", ".xml"}) {
    const std::string name = dir.File(std::string("setup") + extension);
    form->WorkbookSource()->Workbook()->WriteToFileByExtension(name, true);
    TsWorkbook book;
    book.ReadFromFileAutoDetect(name);
    check(book.GetWorksheetByIndex(0)->PageLayout(), extension);
  }
}

TEST_F(PrintWindow, PageSetupWithAWrongPrintAreaStaysOpenAndChangesNothing) {
  int shownErrors = 0;
  Drive = [&](TPageSetupForm& AForm) {
    AForm.RbLandscape()->setChecked(true);
    AForm.EdPrintArea()->setText("A1:");
    PressOK(AForm.ButtonPanel());
    shownErrors = int(messages.size());
    EXPECT_FALSE(AForm.result() == QDialog::Accepted);
    return false;
  };
  Run("AcFilePageSetup");
  EXPECT_EQ(1, shownErrors);
  EXPECT_EQ(spoPortrait, Sheet()->PageLayout().Orientation());
  EXPECT_FALSE(form->WorkbookSource()->Modified());
}

// A sheet of three pages (two manual breaks), a red cell, a header with fields and a title.
void FillThreePages(TsWorksheet& ASheet) {
  for (uint32_t r = 0; r < 30; ++r) ASheet.WriteText(r, 0, "line" + std::to_string(r + 1));
  ASheet.WriteNumber(1, 1, 1234.5);
  ASheet.WriteBackgroundColorAt(2, 2, 0x0000FF);  // $00BBGGRR: red
  ASheet.AddPageBreakToRow(10);
  ASheet.AddPageBreakToRow(20);
  ASheet.PageLayout().SetHeaders(1, "&LLeft &A&RPage &P of &N");
  ASheet.Workbook()->MetaData().SetTitle("Three pages");
  ASheet.Workbook()->MetaData().SetAuthorsText("Ann Author");
}

TEST_F(PrintWindow, ExportAsPdfWritesThePagesWithTheirCellsHeadersAndTitle) {
  FillThreePages(*Sheet());
  const std::string pdf = dir.File("out.pdf");
  form->AcFileExportPdfAccept(dir.File("out"));  // the extension is added
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ("3", PdfInfo(pdf, "Pages"));
  EXPECT_EQ("Three pages", PdfInfo(pdf, "Title"));
  EXPECT_EQ("Ann Author", PdfInfo(pdf, "Author"));
  EXPECT_NE(std::string::npos, PdfInfo(pdf, "Page size").find("595 x 842")) << PdfInfo(pdf, "Page size");
  const std::string first = PdfText(pdf, 1), last = PdfText(pdf, 3);
  for (const char* text : {"line1", "line10", "1234.5", "Left Sheet1", "Page 1 of 3"})
    EXPECT_NE(std::string::npos, first.find(text)) << text << "\n" << first;
  EXPECT_EQ(std::string::npos, first.find("line11")) << first;
  for (const char* text : {"line21", "line30", "Page 3 of 3"})
    EXPECT_NE(std::string::npos, last.find(text)) << text << "\n" << last;
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(std::string::npos, messages.back().find(pdf));
}

TEST_F(PrintWindow, PrintSendsTheChosenPagesOrTheSelectionToThePrinter) {
  TsWorksheet* first = Sheet();
  FillThreePages(*first);
  form->WorkbookSource()->Workbook()->AddWorksheet("Second")->WriteText(0, 0, "second sheet");
  form->WorkbookSource()->SelectWorksheet(first);
  struct TCase {
    TPrintChoice::TWhat What;
    uint32_t From, To;
    const char* Pages;
    std::vector<std::string> Shown, Hidden;  // on the first page printed
  };
  const TCase cases[] = {
      {TPrintChoice::pwActiveSheet, 2, 3, "2", {"line11", "Page 2 of 3"}, {"line1 ", "second sheet"}},
      {TPrintChoice::pwWorkbook, 4, 0, "1", {"second sheet"}, {"line"}},
      {TPrintChoice::pwSelection, 0, 0, "1", {"line2", "1234.5"}, {"line1 ", "line4"}},
  };
  Select(1, 0, 2, 1);
  int n = 0;
  for (const TCase& c : cases) {
    const std::string pdf = dir.File("printed" + std::to_string(++n) + ".pdf");
    uint32_t offered = 0;
    form->Dialogs.Print = [&](QPrinter& APrinter, TPrintChoice& AChoice) {
      offered = AChoice.PageCount;
      APrinter.setOutputFormat(QPrinter::PdfFormat);
      APrinter.setOutputFileName(QString::fromStdString(pdf));
      AChoice.What = c.What;
      AChoice.FromPage = c.From;
      AChoice.ToPage = c.To;
      return true;
    };
    Run("AcFilePrint");
    EXPECT_EQ(4u, offered) << n;  // the whole workbook's pages
    EXPECT_EQ(c.Pages, PdfInfo(pdf, "Pages")) << n;
    const std::string text = PdfText(pdf, 1);
    for (const std::string& shown : c.Shown)
      EXPECT_NE(std::string::npos, text.find(shown)) << n << " " << shown;
    for (const std::string& hidden : c.Hidden)
      EXPECT_EQ(std::string::npos, text.find(hidden)) << n << " " << hidden;
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(PrintWindow, APrintedPageShowsTheFillGridLinesAndTextWhereTheCellsAre) {
  FillThreePages(*Sheet());
  TsPageLayout& layout = Sheet()->PageLayout();
  layout.SetOptions(layout.Options() + TsPrintOptions{poPrintGridLines});
  const std::string pdf = dir.File("probe.pdf");
  form->AcFileExportPdfAccept(pdf);
  // At 254 dpi a page millimetre is 10 pixels.
  const QImage page = PdfPicture(pdf, 1, 254, dir.File("probe"));
  ASSERT_FALSE(page.isNull());
  const TsSheetPages pages(*Sheet());
  const TsPrintPage p = pages.Page(0);
  const auto x = [&](uint32_t ACol) { return int((p.Left + pages.Cols().Start(ACol) * pages.Scale()) * 10); };
  const auto y = [&](uint32_t ARow) { return int((p.Top + pages.Rows().Start(ARow) * pages.Scale()) * 10); };
  const auto centre = [&](uint32_t ARow, uint32_t ACol) {
    return page.pixelColor((x(ACol) + x(ACol + 1)) / 2, (y(ARow) + y(ARow + 1)) / 2);
  };
  EXPECT_EQ(QColor(Qt::red), centre(2, 2));
  EXPECT_EQ(QColor(Qt::white), centre(3, 3));
  // A grid line between C4 and C5, none inside the cell.
  const int gx = (x(2) + x(3)) / 2;
  int darkest = 255;
  for (int dy = -3; dy <= 3; ++dy) darkest = std::min(darkest, qGray(page.pixel(gx, y(4) + dy)));
  EXPECT_LT(darkest, 230);
  EXPECT_EQ(255, qGray(page.pixel(gx, (y(4) + y(5)) / 2)));
  // Dark pixels of "line1" in A1, left aligned: in the left half of the cell.
  int dark = 0;
  for (int px = x(0); px < (x(0) + x(1)) / 2; ++px)
    for (int py = y(0) + 2; py < y(1) - 2; ++py) dark += qGray(page.pixel(px, py)) < 128;
  EXPECT_GT(dark, 20);
  // Nothing below the third row's page end (row 10 ends the page).
  EXPECT_EQ(QColor(Qt::white), centre(12, 0));
}

TEST_F(PrintWindow, TheStatusBarShowsTheProgressAndItsButtonCancelsTheFile) {
  FillThreePages(*Sheet());
  for (uint32_t r = 30; r < 400; ++r) Sheet()->WriteNumber(r, 0, r);
  Show(800, 600);
  uint32_t seen = 0;
  // The first page painted lets the button be clicked; it is the status bar's.
  QTimer::singleShot(0, form.get(), [&] {
    auto* cancel = form->statusBar()->findChild<QPushButton*>("PrintCancel");
    ASSERT_NE(nullptr, cancel);
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_FALSE(form->menuBar()->isEnabled());
    seen = form->PrintProgress() ? 1 : 0;
    cancel->click();
  });
  const std::string pdf = dir.File("cancelled.pdf");
  form->AcFileExportPdfAccept(pdf);
  EXPECT_EQ(1u, seen);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(nullptr, form->statusBar()->findChild<QPushButton*>("PrintCancel"));
  EXPECT_TRUE(form->menuBar()->isEnabled());
  EXPECT_NE(std::string::npos, form->statusBar()->currentMessage().toStdString().find("cancelled"));
}

// ---------------------------------------------------------------- without a window

// Every kind of fixture to every format written: each output reads back with the first cell's
// text (a PDF: its pages and that text); a damaged file is reported and the next one goes on.
TEST(ConvertTo, EachFixtureKindToEveryFormat) {
  ScratchDir dir;
  const std::string data = TestDataDir();
  const std::vector<std::string> sources = {data + "/ods/lo_pagelayout.ods",
                                            data + "/ooxml/with_comment.xlsx", data + "/biff8/lo_sample.xls",
                                            data + "/sylk/lo_written.slk", data + "/html/lo_written.html"};
  const std::string damaged = dir.File("damaged.xlsx");
  { std::ofstream(damaged) << "PK\x03\x04 no archive"; }
  for (const char* format : {"xlsx", "ods", "xls", "xml", "csv", "html", "slk", "wiki", "pdf"}) {
    TCommandLine command;
    command.Kind = clConvert;
    command.Format = format;
    command.OutDir = dir.File(format);
    std::filesystem::create_directory(command.OutDir);
    command.Files = {sources[0], damaged};
    command.Files.insert(command.Files.end(), sources.begin() + 1, sources.end());
    std::ostringstream out, err;
    EXPECT_EQ(1, ConvertFiles(command, out, err)) << format;
    EXPECT_NE(std::string::npos, err.str().find("damaged.xlsx")) << err.str();
    for (const std::string& source : sources) {
      TsWorkbook original;
      original.ReadFromFileAutoDetect(source);
      const std::string first = original.GetWorksheetByIndex(0)->ReadAsTextAt(0, 0);
      const std::string target =
          command.OutDir + "/" + std::filesystem::path(source).stem().string() + "." + format;
      ASSERT_TRUE(std::filesystem::exists(target)) << target << "\n" << err.str();
      if (std::string(format) == "csv" || std::string(format) == "wiki") {
        // Written for other programs: the reader of ours takes them only when told their format.
        EXPECT_NE(std::string::npos, FileContent(target).find(first)) << target << ": " << first;
        continue;
      }
      if (std::string(format) == "pdf") {
        EXPECT_GE(std::stoi("0" + PdfInfo(target, "Pages")), 1) << target;
        EXPECT_NE(std::string::npos, PdfText(target, 1).find(first)) << target << ": " << first;
        continue;
      }
      TsWorkbook back;
      back.ReadFromFileAutoDetect(target);
      ASSERT_GT(back.GetWorksheetCount(), 0) << target;
      EXPECT_EQ(first, back.GetWorksheetByIndex(0)->ReadAsTextAt(0, 0)) << target;
    }
  }
}

}  // namespace
}  // namespace celvane::testing
