#include <gtest/gtest.h>

#include <string>

#include "formats/biff/xlsbiff2.h"
#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsbiff8.h"
#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "formats/text/xlsxml.h"
#include "runtime/FormatSettings.h"

namespace celvane::testing {
namespace {

// Rows that carry a record only for a format, a hidden state or a page break
// keep the default height in every format; a row of its own height keeps it.
TEST(RowHeights, EveryWriterKeepsTheVisibleHeightOfEveryRow) {
  TsFormatRegistryScope registry;
  TDefaultFormatSettingsScope settings(DefaultFormatSettings());
  RegisterBiff2Format();
  RegisterBiff5Format();
  RegisterBiff8Format();
  RegisterOOXMLFormat();
  RegisterExcelXMLFormat();
  RegisterOpenDocumentFormat();

  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Rows");
  for (uint32_t r = 0; r <= 4; ++r) sheet->WriteNumber(r, 0, r);
  TsCellFormat bold;
  bold.FontIndex = book.AddFont("Arial", 10, {fssBold}, 0);
  bold.UsedFormattingFields = {uffFont};
  sheet->WriteRowFormatIndex(1, book.AddCellFormat(bold));
  sheet->HideRow(2);
  sheet->AddPageBreakToRow(3);
  sheet->WriteRowHeight(4, 30, suPoints, rhtCustom);

  const struct {
    const char* Name;
    TsSpreadFormatID Format;
  } formats[] = {
      {"xlsx", OOXMLFormatID()},       {"Excel 2003 XML", ExcelXMLFormatID()},
      {"ods", OpenDocumentFormatID()}, {"BIFF8", sfidExcel8()},
      {"BIFF5", sfidExcel5()},         {"BIFF2", sfidExcel2()},
  };
  for (const auto& f : formats) {
    TMemoryStream stream;
    book.WriteToStream(stream, f.Format);
    TsWorkbook back;
    back.ReadFromStream(stream, f.Format);
    const TsWorksheet& s = *back.GetFirstWorksheet();
    const float standard = s.GetRowHeight(0, suPoints);
    EXPECT_GT(standard, 10) << f.Name;
    for (uint32_t r = 1; r <= 3; ++r) EXPECT_NEAR(s.GetRowHeight(r, suPoints), standard, 0.5) << f.Name << r;
    EXPECT_NEAR(s.GetRowHeight(4, suPoints), 30, 0.5) << f.Name;
    // BIFF2 has no hidden rows.
    if (f.Format != sfidExcel2()) {
      EXPECT_TRUE(s.RowHidden(2)) << f.Name;
    }
  }
}

}  // namespace
}  // namespace celvane::testing
