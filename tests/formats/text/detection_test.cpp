#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsbiff8.h"
#include "formats/text/dozHTML.h"
#include "formats/text/dozSYLK.h"
#include "formats/text/dozcsv.h"
#include "formats/text/wikitable.h"
#include "formats/text/xlsxml.h"
#include "runtime/FormatSettings.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestData.h"

namespace celvane::testing {
namespace {

// The text formats and the Excel binary formats, as the program registers them.
class Detection : public ::testing::Test {
 protected:
  Detection() : FSettings(DefaultFormatSettings()) {
    RegisterBiff5Format();
    RegisterBiff8Format();
    RegisterExcelXMLFormat();
    RegisterCSVFormat();
    RegisterHTMLFormat();
    RegisterWikiTableFormats();
    RegisterSYLKFormat();
  }

  std::string Put(const std::string& AName, const std::string& AContent) {
    const std::string file = FDir.File(AName);
    std::ofstream(file, std::ios::binary) << AContent;
    return file;
  }
  // The message of a failed read, or "" when the read succeeded.
  static std::string ReadError(TsWorkbook& ABook, const std::string& AFile) {
    try {
      ABook.ReadFromFileAutoDetect(AFile);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  TsFormatRegistryScope FRegistry;
  TDefaultFormatSettingsScope FSettings;
  ScratchDir FDir;
};

// What a file holds decides its reader before its name does; a name the
// content does not settle picks the format that claims the extension.
TEST_F(Detection, ContentComesBeforeTheExtension) {
  const std::string table = "<table><tr><td>1</td><td>x</td></tr></table>";
  const struct {
    const char* Name;
    std::string Content;
    TsSpreadFormatID Format;
  } cases[] = {
      {"page.htm", "<!DOCTYPE html>\n<html><body>" + table + "</body></html>", HTMLFormatID()},
      {"page.xhtml",
       "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" + table +
           "</body></html>",
       HTMLFormatID()},
      {"report.xls", "\xEF\xBB\xBF  <TABLE border=1><tr><td>1</td><td>x</td></tr></TABLE>", HTMLFormatID()},
      {"fragment.htm", "<p>Prices</p>" + table, HTMLFormatID()},
      {"data.txt", "<!-- made by hand -->\n" + table, HTMLFormatID()},
      {"list.csv", "1;x\n", CSVFormatID()},
      {"list.dat", "1;x\n", CSVFormatID()},
      {"sheet.txt", "ID;PTEST\nC;Y1;X1;K1\nC;Y1;X2;K\"x\"\nE\n", SYLKFormatID()},
  };
  for (const auto& c : cases) {
    TsWorkbook book;
    EXPECT_EQ(ReadError(book, Put(c.Name, c.Content)), "") << c.Name;
    EXPECT_EQ(book.FileFormatID(), c.Format) << c.Name;
    const TsWorksheet* sheet = book.GetFirstWorksheet();
    ASSERT_NE(sheet, nullptr) << c.Name;
    EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "1") << c.Name;
    EXPECT_EQ(sheet->ReadAsTextAt(0, 1), "x") << c.Name;
  }
}

// A damaged file of a format its bytes identify is reported with its own
// reader's message; no text reader turns it into an empty workbook.
TEST_F(Detection, DamagedIdentifiedFilesKeepTheirReadersMessage) {
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
      " <Worksheet ss:Name=\"A\"><Table><Row><Cell><Data ss:Type=\"Number\">1</Data></Cell></Row>";
  const struct {
    std::string File;
    const char* Part;  // of the message
  } cases[] = {
      {celvane::testing::TestDataDir() + "/detect/chainloop.xls", "loops"},
      {Put("cut.xml", xml), "is not closed"},
      {Put("cut.slk", "ID;PTEST\nC;Y1;X1;K1\nC;Y2;X1;Kabc\nE\n"), "invalid float"},
  };
  for (const auto& c : cases) {
    TsWorkbook book;
    const std::string message = ReadError(book, c.File);
    EXPECT_NE(message.find(c.Part), std::string::npos) << c.File << ": " << message;
    EXPECT_EQ(message.find("html"), std::string::npos) << message;
    EXPECT_EQ(book.GetWorksheetCount(), 0) << c.File;
  }
}

}  // namespace
}  // namespace celvane::testing
