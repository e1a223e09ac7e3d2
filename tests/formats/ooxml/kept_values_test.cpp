// Values that a save to an Excel format keeps as they were: numbers under the
// text format, empty texts of formulas, the built-in short date and the width
// of the columns without a record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/biff/xlsbiff2.h"
#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsbiff8.h"
#include "formats/ooxml/xlsxooxml.h"
#include "model/roDadovedirad.h"
#include "runtime/FormatSettings.h"
#include "runtime/Streams.h"
#include "tests/formats/biff/BiffRecords.h"
#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {
namespace {

struct TExcelFormat {
  const char* Name;
  TsSpreadFormatID (*Id)();
};

const TExcelFormat kExcelFormats[] = {
    {"xlsx", OOXMLFormatID},
    {"BIFF8", [] { return sfidExcel8(); }},
    {"BIFF5", [] { return sfidExcel5(); }},
    {"BIFF2", [] { return sfidExcel2(); }},
};

class KeptValuesTest : public ::testing::Test {
 protected:
  KeptValuesTest() : FSettings(DefaultFormatSettings()) {
    RegisterBiff2Format();
    RegisterBiff5Format();
    RegisterBiff8Format();
    RegisterOOXMLFormat();
  }

  static std::string Write(TsWorkbook& ABook, TsSpreadFormatID AFormat) {
    TMemoryStream stream;
    ABook.WriteToStream(stream, AFormat);
    return stream.DataString();
  }

  // AFile read back into a workbook whose settings AAdjust may change first, as
  // another user's program would have them.
  static std::unique_ptr<TsWorkbook> Read(const std::string& AFile, TsSpreadFormatID AFormat,
                                          void (*AAdjust)(TFormatSettings&) = nullptr) {
    auto back = std::make_unique<TsWorkbook>();
    back->SetOptions({boReadFormulas});
    if (AAdjust) AAdjust(back->FormatSettings());
    TMemoryStream stream(AFile);
    back->ReadFromStream(stream, AFormat);
    return back;
  }

  TsFormatRegistryScope FRegistry;
  TDefaultFormatSettingsScope FSettings;
};

// The text format shapes what is typed later: a stored number and a formula's
// numeric result stay numbers, shown as in General, and sums count them.
TEST_F(KeptValuesTest, NumbersUnderTheTextFormatStayNumbers) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  for (uint32_t r = 0; r < 2; ++r) sheet->WriteNumberFormat(sheet->GetCell(r, 0), nfText);
  sheet->WriteNumber(sheet->GetCell(0, 0), 10);
  sheet->WriteFormula(sheet->GetCell(1, 0), "A1*2");
  sheet->WriteFormula(sheet->GetCell(0, 1), "SUM(A1:A2)");
  book.CalcFormulas();
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "10");
  for (const TExcelFormat& f : kExcelFormats) {
    const auto back = Read(Write(book, f.Id()), f.Id());
    back->CalcFormulas();
    const TsWorksheet& s = *back->GetFirstWorksheet();
    ASSERT_NE(s.FindCell(0, 0), nullptr) << f.Name;
    EXPECT_EQ(s.FindCell(0, 0)->ContentType, cctNumber) << f.Name;
    EXPECT_EQ(s.ReadAsTextAt(0, 0), "10") << f.Name;
    EXPECT_EQ(s.ReadAsTextAt(1, 0), "20") << f.Name;
    EXPECT_EQ(s.ReadAsTextAt(0, 1), "30") << f.Name;
    TsNumberFormat kind;
    std::string text;
    s.ReadNumFormat(s.FindCell(0, 0), kind, text);
    EXPECT_EQ(text, "@") << f.Name;
  }
}

}  // namespace
}  // namespace celvane::testing
