// Areas over whole columns and rows of an .xls workbook
// (tests/data/biff8/names.xls, made by make_names.py), read and written to .xlsx.
#include <gtest/gtest.h>

#include <string>

#include "formats/biff/xlsbiff8.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/support/TestData.h"

namespace celvane::testing {
namespace {

// Areas over all 65,536 rows or all 256 columns of an .xls file are whole
// columns and rows, which stay so in a sheet of 1,048,576 rows.
TEST_F(OoxmlTest, WholeColumnsAndRowsOfXlsGoToXlsxAsSuch) {
  RegisterBiff8Format();
  FBook.SetOptions({boReadFormulas});
  FBook.ReadFromFile(TestDataDir() + "/biff8/names.xls", sfidExcel8());
  const std::string xlsx = Write(FBook);
  const std::string sheet = ZipEntry(xlsx, "xl/worksheets/sheet1.xml");
  for (const char* f : {"<f>SUM(A:A)</f>", "<f>COLUMN(1:2)</f>", "<f>SUM(Whole)</f>"})
    EXPECT_NE(sheet.find(f), std::string::npos) << f << "\n" << sheet;
  const std::string workbook = ZipEntry(xlsx, "xl/workbook.xml");
  EXPECT_NE(workbook.find("<definedName name=\"Whole\">Data!$A:$A</definedName>"), std::string::npos)
      << workbook;
  EXPECT_NE(
      workbook.find("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Data!$1:$1</definedName>"),
      std::string::npos)
      << workbook;
}

}  // namespace
}  // namespace celvane::testing
