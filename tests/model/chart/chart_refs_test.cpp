/*
 * Checks the conversion of chart ranges and single cell addresses to OpenDocument and Excel text,
 * the way back from OpenDocument text, and the conversion between transparency and opacity. The
 * reference tests share a fixture whose chart sits on a sheet with a space in its name, so that a
 * reference without a sheet must find the chart's own sheet and quote it. Rows and columns count
 * from 0 in the model and from 1 or A in the texts, and -1 means unset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/chart/dozChartRefs.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// FBook holds the sheet that FChart was created on, so the pointer is good only as long as the
// fixture's workbook lives.
class ChartRefs : public ::testing::Test {
 protected:
  ChartRefs() {
    FBook.AddWorksheet("Sales 2024");
    FChart = FBook.GetFirstWorksheet()->WriteChart(100, 80, 0, 0, 0, 0);
  }
  // Builds a range of the fixture's chart from 0-based positions, rows before columns: 1, 0, 4, 0
  // is A2:A5.
  TsChartRange Range(const std::string& ASheet1, const std::string& ASheet2, int32_t ARow1, int32_t ACol1,
                     int32_t ARow2, int32_t ACol2) {
    TsChartRange range(FChart);
    range.Sheet1 = ASheet1;
    range.Sheet2 = ASheet2;
    range.Row1 = ARow1;
    range.Col1 = ACol1;
    range.Row2 = ARow2;
    range.Col2 = ACol2;
    return range;
  }
  TsWorkbook FBook;
  TsChart* FChart = nullptr;
};

// OpenDocument repeats the sheet and cell even for a single cell, as in Data.C3:Data.C3, where
// Excel's form shrinks to Data!$C$3. A range with unset positions gives an empty text in both.
TEST_F(ChartRefs, RangesAsTextsOfBothNotations) {
  struct Case {
    std::string Sheet1, Sheet2;
    int32_t Row1, Col1, Row2, Col2;
    std::string ODS, Excel;
  } cases[] = {
      // An empty sheet is the chart's own, quoted as its name needs.
      {"", "", 1, 0, 4, 0, "'Sales 2024'.A2:'Sales 2024'.A5", "'Sales 2024'!$A$2:$A$5"},
      // An empty second sheet is the first one.
      {"Data", "", 0, 1, 0, 3, "Data.B1:Data.D1", "Data!$B$1:$D$1"},
      {"Data", "More", 0, 0, 1, 1, "Data.A1:More.B2", "Data:More!$A$1:$B$2"},
      {"Data", "Data", 2, 2, 2, 2, "Data.C3:Data.C3", "Data!$C$3"},
      {"", "", -1, -1, -1, -1, "", ""},
  };
  for (const Case& c : cases) {
    const TsChartRange range = Range(c.Sheet1, c.Sheet2, c.Row1, c.Col1, c.Row2, c.Col2);
    EXPECT_EQ(ChartRangeToODS(range), c.ODS);
    EXPECT_EQ(ChartRangeToExcel(range), c.Excel);
  }
  // A new address is unset and writes nothing. Once set, the single cell is still written as a
  // range in OpenDocument.
  TsChartCellAddr cell(FChart);
  EXPECT_EQ(ChartCellToODS(cell), "");
  EXPECT_EQ(ChartCellToExcel(cell), "");
  cell.Row = 0;
  cell.Col = 1;
  EXPECT_EQ(ChartCellToODS(cell), "'Sales 2024'.B1:'Sales 2024'.B1");
  EXPECT_EQ(ChartCellToExcel(cell), "'Sales 2024'!$B$1");
}

// Covers what a parser easily gets wrong: dots, colons and doubled apostrophes inside quotes, a
// second part without a sheet that takes the first one's, and corners in reverse order.
// Data.B5:Data.A1 comes back sorted, as rows 0 to 4 and columns 0 to 1.
TEST_F(ChartRefs, OpenDocumentTextsReadBackIntoRanges) {
  struct Case {
    std::string Text;
    bool Ok;
    std::string Sheet1, Sheet2;
    int32_t Row1, Col1, Row2, Col2;
  } cases[] = {
      {"Sheet1.A2:Sheet1.A5", true, "Sheet1", "Sheet1", 1, 0, 4, 0},
      {"'My Sheet'.$B$1:.$D$1", true, "My Sheet", "My Sheet", 0, 1, 0, 3},
      {"'It''s.a:b'.A1:'It''s.a:b'.B2", true, "It's.a:b", "It's.a:b", 0, 0, 1, 1},
      {"$Data.C3", true, "Data", "Data", 2, 2, 2, 2},
      {".A1:.B2", true, "", "", 0, 0, 1, 1},
      {"Data.B5:Data.A1", true, "Data", "Data", 0, 0, 4, 1},
      {"'Open.A1", false, "", "", -1, -1, -1, -1},
      {"Data.", false, "", "", -1, -1, -1, -1},
      {"", false, "", "", -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    // Each case needs a new range, because the failing texts are expected to leave the defaults,
    // empty sheets and -1, in place.
    TsChartRange range(FChart);
    EXPECT_EQ(ChartRangeFromODS(c.Text, range), c.Ok) << c.Text;
    EXPECT_EQ(range.Sheet1, c.Sheet1) << c.Text;
    EXPECT_EQ(range.Sheet2, c.Sheet2) << c.Text;
    EXPECT_EQ(range.Row1, c.Row1) << c.Text;
    EXPECT_EQ(range.Col1, c.Col1) << c.Text;
    EXPECT_EQ(range.Row2, c.Row2) << c.Text;
    EXPECT_EQ(range.Col2, c.Col2) << c.Text;
  }
  // What the writer writes reads back as it was.
  const TsChartRange written = Range("", "", 3, 2, 9, 2);
  TsChartRange read(FChart);
  ASSERT_TRUE(ChartRangeFromODS(ChartRangeToODS(written), read));
  // Compares texts and not fields: the empty sheet is written as 'Sales 2024', so it reads back as
  // that name and the fields differ.
  EXPECT_EQ(ChartRangeToODS(read), ChartRangeToODS(written));
  TsChartCellAddr cell(FChart);
  ASSERT_TRUE(ChartCellFromODS("'Sales 2024'.B1:'Sales 2024'.B1", cell));
  EXPECT_EQ(cell.SheetName, "Sales 2024");
  EXPECT_EQ(cell.Row, 0);
  EXPECT_EQ(cell.Col, 1);
}

// The result is (1 - transparency) times the scale, rounded, so 0.004 gives 99.6 and then 100.
// Zero, negative and NaN transparency give -1, which is distinct from a computed 100, and values
// above 1 stop at 0.
TEST(ChartOpacity, PercentagesBothWays) {
  struct Case {
    float Transparency;
    int32_t Percent;
  } cases[] = {{0.25f, 75}, {0, -1}, {-0.5f, -1}, {NAN, -1}, {1, 0}, {0.5f, 50}, {1.5f, 0}, {0.004f, 100}};
  for (const Case& c : cases) EXPECT_EQ(ChartOpacityPercent(ChartColor(0, c.Transparency)), c.Percent);
  // DrawingML's alpha counts in 1/100000.
  EXPECT_EQ(ChartOpacity(ChartColor(0, 0.25f), 100000), 75000);
  EXPECT_EQ(ChartOpacity(ChartColor(0, 1.5f), 100000), 0);
  EXPECT_EQ(ChartOpacity(ChartColor(0, 0), 100000), -1);
  // The way back is 1 - 40 / 100 = 0.6, with percentages outside 0 to 100 clamped first.
  EXPECT_FLOAT_EQ(ChartTransparencyOfOpacity(40), 0.6f);
  EXPECT_FLOAT_EQ(ChartTransparencyOfOpacity(100), 0);
  EXPECT_FLOAT_EQ(ChartTransparencyOfOpacity(140), 0);
  EXPECT_FLOAT_EQ(ChartTransparencyOfOpacity(-5), 1);
}

}  // namespace
}  // namespace celvane
