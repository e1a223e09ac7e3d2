/*
 * Pins down the rules behind the main window's file filters, caption, CSV export name and save
 * format through plain calls, without opening a window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mainlogic.h"

namespace celvane {
namespace {

TEST(MainLogic, RegistryFiltersBecomeQtNameFilters) {
  // Bars separate descriptions from patterns; a pattern list is appended only where the
  // description lacks one, and its semicolons become spaces.
  EXPECT_EQ((std::vector<std::string>{"All spreadsheet files (*.xlsx *.ods)",
                                      "All Excel files (*.xls *.xlsx)", "CSV files (*.csv *.txt)"}),
            QtNameFilters("All spreadsheet files|*.xlsx;*.ods|All Excel files (*.xls;*.xlsx)|*.xls;*.xlsx|"
                          "CSV files (*.csv;*.txt)|*.csv;*.txt"));
  EXPECT_TRUE(QtNameFilters("").empty());
}

TEST(MainLogic, CaptionAndExportNames) {
  EXPECT_EQ("Untitled 1 - Quorvel Celvane", MainCaption("", 1));
  EXPECT_EQ("Untitled 12 - Quorvel Celvane", MainCaption("", 12));
  // The number counts only for an unnamed book, so 3 leaves no trace here.
  EXPECT_EQ("day.xlsx - Quorvel Celvane", MainCaption("/tmp/work/day.xlsx", 3));
  EXPECT_EQ("/tmp/book.csv", ExportFileName("/tmp/book.xlsx"));
  EXPECT_EQ("book.csv", ExportFileName("book"));
  EXPECT_EQ(".csv", ExportFileName(""));
}

TEST(MainLogic, SaveKeepsAWritableFormatElseGoesByTheExtension) {
  EXPECT_EQ(sfCSV, SaveFormatFor("/tmp/a.ods", sfCSV));
  EXPECT_EQ(sfOpenDocument, SaveFormatFor("/tmp/a.ods", -1));
  // A negative format id defers to the extension, and .txt counts as CSV.
  EXPECT_EQ(sfCSV, SaveFormatFor("/tmp/a.txt", -7));
  EXPECT_EQ(-1, SaveFormatFor("/tmp/a.unknown", -1));
}

TEST(MainLogic, EntriesMapToFormats) {
  TFileDialogFilter filter;
  filter.NameFilters = {"All", "Excel", "A", "B"};
  filter.DetectEntries = 2;
  filter.FormatIDs = {sfOOXML, sfCSV};
  EXPECT_EQ(-1, filter.FormatOfEntry(1));
  // Entries count from 0 and the detect entries come first: 3 - 2 = 1, so FormatIDs[1].
  EXPECT_EQ(sfCSV, filter.FormatOfEntry(3));
  EXPECT_EQ(-1, filter.FormatOfEntry(4));
  EXPECT_EQ(2, filter.EntryOfFormat(sfOOXML));
  EXPECT_EQ(-1, filter.EntryOfFormat(sfHTML));
}

}  // namespace
}  // namespace celvane
