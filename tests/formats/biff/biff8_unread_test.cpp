#include <gtest/gtest.h>

#include <string>

#include "formats/biff/xlsbiff8.h"
#include "model/dozUnreadParts.h"
#include "runtime/FormatSettings.h"
#include "tests/formats/biff/BiffRecords.h"

namespace celvane::testing {
namespace {

// Drawn objects, conditional formats and chart sheets are passed over by the
// reader, which says so once with their counts.
TEST(Biff8Unread, WhatTheReadPassesOverIsNamedOnce) {
  TsFormatRegistryScope registry;
  TDefaultFormatSettingsScope settings(DefaultFormatSettings());
  RegisterBiff8Format();
  const auto obj = [](uint16_t AType, uint16_t AId) {
    return Rec(ridObj, W(0x15) + W(0x12) + W(AType) + W(AId) + std::string(14, '\0') + W(0) + W(0));
  };
  const std::string condFmt =
      Rec(ridCondFmt, W(1) + W(0) + W(0) + W(0) + W(0) + W(0) + W(1) + std::string(8, '\0'));
  const std::string sheet = Rec(0x0203, RowColXF(0, 0) + Dbl(1)) + obj(0x05, 1) + obj(0x08, 2) +
                            obj(0x08, 3) + obj(0x02, 4) + obj(0x19, 5) + condFmt + condFmt;
  // A chart sheet listed first, so that its substream comes first too.
  const std::string bof = W(0x0600) + W(0x0005) + W(0x1FD2) + W(0x07CD) + DW(0) + DW(0);
  const auto boundSheet = [](uint8_t AType, const std::u16string& AName) {
    return Rec(0x0085, DW(0) + std::string(1, '\0') + std::string(1, static_cast<char>(AType)) +
                           std::string(1, static_cast<char>(AName.size())) + U16Body(AName));
  };
  const auto substream = [](uint16_t AType, const std::string& ARecords) {
    return Rec(0x0809, W(0x0600) + W(AType) + W(0x1FD2) + W(0x07CD) + DW(0) + DW(0)) + ARecords +
           Rec(0x000A, "");
  };
  const std::string stream = Rec(0x0809, bof) + boundSheet(0x02, u"Chart") + boundSheet(0x00, u"Data") +
                             Rec(0x000A, "") + substream(0x0020, "") + substream(0x0010, sheet);
  TsWorkbook book;
  ReadFromString(book, CompoundFile(stream, "Workbook"), sfidExcel8());
  // The chart sheet stays in its place, without its chart.
  ASSERT_EQ(book.GetWorksheetCount(), 2);
  EXPECT_EQ(book.GetWorksheetByIndex(0)->GetCellCount(), 0u);
  EXPECT_EQ(book.GetWorksheetByIndex(1)->ReadAsTextAt(0, 0), "1");
  EXPECT_EQ(book.UnreadParts().Message(),
            "This workbook holds 2 charts, 2 pictures, a shape and 2 conditional formats that are not read; "
            "saving will not keep them.");
}

}  // namespace
}  // namespace celvane::testing
