// Files whose places or names lie at the edges of what a sheet or a format takes, each read from a
// file and saved in the formats that meet those edges: every save ends within a bound of processor
// time, writes a file, and says in its log what it left out or changed, however often it is made, and
// a save that leaves nothing out says of nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formats/biff/xlsbiff8.h"
#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "formats/text/dozHTML.h"
#include "formats/text/dozSYLK.h"
#include "formats/text/dozcsv.h"
#include "model/dozReaderWriter.h"
#include "model/roDadovedirad.h"
#include "tests/support/ProcessorTime.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

using testing::FileContent;
using testing::ScratchDir;
using testing::TProcessorTime;

// What was quadratic in the used range took minutes and gigabytes; a save of these files takes a
// fraction of a second in a release build, so the bound holds under the sanitizers on a loaded machine.
constexpr auto kQuick = std::chrono::seconds(10);

struct TSave {
  const char* Extension;
  std::function<TsSpreadFormatID()> Format;
  // A part of a line the save's log must hold; empty where the save leaves no row or column out,
  // and its log says of none.
  const char* Logged;
};

struct THostileFile {
  const char* What;
  const char* FileName;
  std::function<void(const std::string&)> Make;
  std::function<TsSpreadFormatID()> Format;
  std::vector<TSave> Saves;
};

void WriteText(const std::string& AFile, const std::string& AText) {
  std::ofstream(AFile, std::ios::binary) << AText;
}

// A workbook of a few cells written as .xlsx by the program itself.
std::function<void(const std::string&)> XlsxOf(std::function<void(TsWorksheet&)> AFill) {
  return [AFill](const std::string& AFile) {
    TsWorkbook book;
    AFill(*book.AddWorksheet("Sheet1"));
    book.WriteToFile(AFile, OOXMLFormatID(), true);
  };
}

class HostileSaves : public ::testing::Test {
 protected:
  HostileSaves() : FSavedParams(CSVParams()) {
    RegisterBiff8Format();
    RegisterOOXMLFormat();
    RegisterOpenDocumentFormat();
    RegisterCSVFormat();
    RegisterHTMLFormat();
    RegisterSYLKFormat();
    CSVParams().LineEnding = leLF;
  }
  ~HostileSaves() override { CSVParams() = FSavedParams; }

  // The formats go into a registry of the test's own, which a second registration would refuse.
  TsFormatRegistryScope FRegistry;
  TsCSVParams FSavedParams;
  ScratchDir FDir;
};

const std::string kColumnsLeftOut = "columns, but the selected file format does not support more than";
const std::string kRowsLeftOut = "rows, but the selected file format does not support more than";
const std::string kLeftOut = "but the selected file format does not support more than";

TEST_F(HostileSaves, EachSaveEndsQuicklyAndSaysWhatItLeftOut) {
  const auto xls = [] { return sfidExcel8(); };
  const auto ods = [] { return OpenDocumentFormatID(); };
  const auto xlsx = [] { return OOXMLFormatID(); };
  const std::string longName = "a_report_of_the_first_quarter_of_2026_by_region";
  const THostileFile files[] = {
      {"A1 and XFD1048576: a used range of 17 G places and two cells",
       "far.xlsx",
       XlsxOf([](TsWorksheet& S) {
         S.WriteNumber(0, 0, 1);
         S.WriteNumber(1048575, 16383, 2);
       }),
       xlsx,
       {{".csv", CSVFormatID, ""},
        {".slk", SYLKFormatID, ""},
        {".ods", ods, kColumnsLeftOut.c_str()},
        {".xls", xls, kRowsLeftOut.c_str()},
        {".xls", xls, kColumnsLeftOut.c_str()}}},
      {"A1 and XFD20000 to HTML, which writes every row",
       "far_html.xlsx",
       XlsxOf([](TsWorksheet& S) {
         S.WriteNumber(0, 0, 1);
         S.WriteNumber(19999, 16383, 2);
       }),
       xlsx,
       {{".html", HTMLFormatID, ""}}},
      {"cells in A1 and column 2,000, past .ods and .xls",
       "col2000.xlsx",
       XlsxOf([](TsWorksheet& S) {
         S.WriteNumber(0, 0, 1);
         S.WriteNumber(0, 1999, 2);
       }),
       xlsx,
       // The second save of each format says so again.
       {{".ods", ods, kColumnsLeftOut.c_str()},
        {".ods", ods, kColumnsLeftOut.c_str()},
        {".xls", xls, kColumnsLeftOut.c_str()},
        {".xls", xls, kColumnsLeftOut.c_str()}}},
      {"a CSV read that met the sheet's column limit",
       "wide.csv",
       [](const std::string& AFile) {
         WriteText(AFile, "1" + std::string(1999, ';') + "2" + std::string(18000, ';') + "3\n");
       },
       CSVFormatID,
       {{".ods", ods, kColumnsLeftOut.c_str()}, {".xls", xls, kColumnsLeftOut.c_str()}}},
      {"a SYLK reference far past the sheet",
       "far_reference.slk",
       [](const std::string& AFile) {
         WriteText(
             AFile,
             "ID;PXYZ\r\nC;Y1;X1;K1\r\nC;Y1;X2;K0;ER2147483647C2147483647\r\nC;Y2;X1;K2;ER1C1*2\r\nE\r\n");
       },
       SYLKFormatID,
       {{".ods", ods, ""}, {".xlsx", xlsx, ""}}},
      {"a CSV file named longer than a sheet name may be",
       nullptr,
       [](const std::string& AFile) { WriteText(AFile, "a,b\r\n1,2\r\n"); },
       CSVFormatID,
       {{".xlsx", xlsx, "is longer than the 31 characters"}, {".xls", xls, ""}}},
  };
  for (const THostileFile& f : files) {
    SCOPED_TRACE(f.What);
    const std::string source = FDir.File(f.FileName ? f.FileName : (longName + ".csv"));
    f.Make(source);
    TsWorkbook book;
    book.SetOptions({boReadFormulas});
    const TProcessorTime readTime;
    book.ReadFromFile(source, f.Format());
    EXPECT_LT(readTime.Elapsed(), kQuick);
    int n = 0;
    for (const TSave& save : f.Saves) {
      SCOPED_TRACE(save.Extension);
      const std::string target = FDir.File("saved" + std::to_string(n++) + save.Extension);
      const TProcessorTime time;
      ASSERT_NO_THROW(book.WriteToFile(target, save.Format(), true)) << book.GetErrorMsg();
      EXPECT_LT(time.Elapsed(), kQuick);
      EXPECT_GT(std::filesystem::file_size(target), 0u);
      if (*save.Logged)
        EXPECT_NE(book.GetErrorMsg().find(save.Logged), std::string::npos) << book.GetErrorMsg();
      else
        EXPECT_EQ(book.GetErrorMsg().find(kLeftOut), std::string::npos) << book.GetErrorMsg();
    }
  }
}

// The CSV save of the far cell holds the two values and the places between them, no more: one line
// end per row and one delimiter per column of the far row; the read of it gives the two cells back.
TEST_F(HostileSaves, TheFarCellsCSVHoldsItsRowsNotTheirRectangle) {
  const std::string source = FDir.File("far.xlsx");
  XlsxOf([](TsWorksheet& S) {
    S.WriteNumber(0, 0, 1);
    S.WriteNumber(1048575, 16383, 2);
  })(source);
  TsWorkbook book;
  book.ReadFromFile(source, OOXMLFormatID());
  const std::string csv = FDir.File("far.csv");
  book.WriteToFile(csv, CSVFormatID(), true);
  const std::string text = FileContent(csv);
  EXPECT_EQ(text.size(), 2u + 1048574u + 16383u + 2u);
  EXPECT_TRUE(text.ends_with("\n\n" + std::string(16383, ';') + "2\n"));
  TsWorkbook back;
  back.ReadFromFile(csv, CSVFormatID());
  EXPECT_EQ(back.GetFirstWorksheet()->ReadAsTextAt(1048575, 16383), "2");
  EXPECT_EQ(back.GetFirstWorksheet()->GetCellCount(), 2u);
}

}  // namespace
}  // namespace celvane
