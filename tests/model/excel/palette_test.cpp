// The indexed colour palette of the Excel formats.
#include <gtest/gtest.h>

#include <array>

#include "model/excel/dozPalette.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

constexpr TsColor kRed = 0x0000FF;  // TsColor order: red in the low byte
constexpr TsColor kYellow = 0x00FFFF;

TEST(Palette, BuiltinAndExcelColors) {
  TsPalette p;
  p.AddBuiltinColors(true);
  ASSERT_EQ(p.Count(), 16);
  const TsColor expected[8] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00,
                               0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(p.GetColor(i), expected[i]) << i;
    EXPECT_EQ(p.GetColor(i + 8), expected[i]) << i;
  }
  p.Clear();
  p.AddBuiltinColors(false);
  p.AddExcelColors();
  ASSERT_EQ(p.Count(), 64);
  EXPECT_EQ(p.GetColor(8 + 8), 0x000080u);   // $800000, dark red
  EXPECT_EQ(p.GetColor(8 + 17), 0x663399u);  // $993366
  EXPECT_EQ(p.GetColor(63), 0x333333u);
}

TEST(Palette, AddAndFind) {
  TsPalette p;
  EXPECT_EQ(p.FindClosestColorIndex(kRed), -1);  // empty range
  EXPECT_EQ(p.FindColor(kRed), -1);
  EXPECT_EQ(p.AddColor(0xFF0000, true), 0);  // $RRGGBB red
  EXPECT_EQ(p.GetColor(0), kRed);
  EXPECT_EQ(p.AddColor(kRed), 1);  // duplicates allowed
  EXPECT_EQ(p.AddUniqueColor(kRed), 0);
  EXPECT_EQ(p.AddUniqueColor(kYellow), 2);
  EXPECT_EQ(p.Count(), 3);

  p.Clear();
  p.AddBuiltinColors(false);
  EXPECT_EQ(p.FindClosestColorIndex(0x0000F0), 2);  // nearly red
  // $7F7F7F is a little nearer black than white.
  EXPECT_EQ(p.FindClosestColorIndex(0x7F7F7F), 0);
  // Equally far from two entries: the lower index wins.
  TsPalette two;
  two.AddColor(0x000030);
  two.AddColor(0x000010);
  EXPECT_EQ(two.FindClosestColorIndex(0x000020), 0);
  // Indexes beyond the entries read as black; only the first of them can win.
  TsPalette white;
  white.AddColor(0xFFFFFF);
  EXPECT_EQ(white.FindClosestColorIndex(0x010101, 64), 1);
  EXPECT_EQ(white.FindClosestColorIndex(0x010101, 1 << 30), 1);
  EXPECT_EQ(white.FindColor(scNotDefined, 64), 1);
  EXPECT_EQ(white.FindColor(scNotDefined, 1), -1);

  TsPalette p16;
  p16.AddBuiltinColors(true);
  EXPECT_EQ(p16.FindColor(kRed, 16, 8), 10);  // never below the start
  EXPECT_EQ(p16.FindColor(kRed), 2);
  EXPECT_EQ(p16.FindColor(kRed, 16, 16), -1);
}

TEST(Palette, IndexesOutsideThePalette) {
  TsPalette p;
  p.AddBuiltinColors(false);
  EXPECT_EQ(p.GetColor(-1), 0x40000000u);
  EXPECT_EQ(p.GetColor(p.Count()), scNotDefined);
  EXPECT_EQ(p.GetColor(INT32_MIN), scNotDefined);
  p.SetColor(3, kYellow);
  p.SetColor(-5, kYellow);
  p.SetColor(8, kYellow);
  EXPECT_EQ(p.GetColor(3), kYellow);
  EXPECT_EQ(p.Count(), 8);
}

TEST(Palette, TrimAndUseColors) {
  TsPalette p;
  for (int i = 0; i < 70; ++i) p.AddColor(static_cast<TsColor>(i));
  p.Trim(64);
  EXPECT_EQ(p.Count(), 64);
  EXPECT_EQ(p.GetColor(63), 63u);
  p.Trim(100);
  p.Trim(-1);
  EXPECT_EQ(p.Count(), 64);

  const std::array<TsColor, 2> colors = {0x112233, 0xAABBCC};
  p.UseColors(colors, true);
  ASSERT_EQ(p.Count(), 2);
  EXPECT_EQ(p.GetColor(0), 0x332211u);
  p.UseColors(colors);
  EXPECT_EQ(p.GetColor(1), 0xAABBCCu);

  std::array<TsColor, 3> table = {0x112233, 0x445566, 0x778899};
  MakeLEPalette(table, 1);
  EXPECT_EQ(table[0], 0x332211u);
  EXPECT_EQ(table[1], 0x665544u);
  EXPECT_EQ(table[2], 0x778899u);  // beyond the high index
  MakeLEPalette(table, 1000);      // clamped to the table
  EXPECT_EQ(table[2], 0x998877u);
}

TEST(Palette, CollectFromWorkbook) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  PCell cell = sheet->GetCell(0, 0);
  sheet->WriteFont(cell, "Arial", 10, {}, kRed);
  sheet->WriteBackgroundColor(cell, kYellow);
  // A second cell with the same format adds nothing new.
  sheet->CopyFormat(cell, sheet->GetCell(5, 5), sheet);
  PCell bordered = sheet->GetCell(1, 0);
  sheet->WriteBorders(bordered, {cbNorth, cbSouth});
  TsCellFormat fmt = book.GetCellFormat(bordered->FormatIndex);
  fmt.BorderStyles[cbNorth].Color = 0x123456;
  fmt.BorderStyles[cbSouth].Color = 0x654321;
  fmt.BorderStyles[cbWest].Color = 0x999999;  // not a border of the cell
  sheet->WriteCellFormatRecord(bordered, fmt);
  TsWorksheet* second = book.AddWorksheet("Sheet2");
  second->SetTabColor(0xABCDEF);
  // A format first met on a later sheet comes before that sheet's tab colour.
  second->WriteFont(second->GetCell(3, 3), "Arial", 10, {}, 0x0F0F0F);

  TsPalette p;
  p.CollectFromWorkbook(&book);
  const TsCellFormat& filled = *book.GetPointerToCellFormat(cell->FormatIndex);
  std::vector<TsColor> expected = {kYellow};
  if (filled.Background.FgColor != kYellow) expected.push_back(filled.Background.FgColor);
  for (TsColor c : {kRed, TsColor{0x123456}, TsColor{0x654321}, TsColor{0x0F0F0F}, TsColor{0xABCDEF}})
    if (std::find(expected.begin(), expected.end(), c) == expected.end()) expected.push_back(c);
  ASSERT_EQ(p.Count(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(p.GetColor(static_cast<int32_t>(i)), expected[i]) << i;
}

}  // namespace
}  // namespace celvane
