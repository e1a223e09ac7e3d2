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

// A formula whose result is the empty text is saved with that result, not the
// number 0 other programs would show: xlsx as a text of nothing, BIFF8 with its
// code of the empty text, BIFF5 and BIFF2 as a text result with an empty STRING.
TEST_F(KeptValuesTest, FormulasWhoseResultIsTheEmptyTextKeepThatResult) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteFormula(sheet->GetCell(0, 0), "IF(1,\"\",\"x\")");
  book.CalcFormulas();
  ASSERT_EQ(sheet->ReadAsTextAt(0, 0), "");

  const std::string xlsx = Write(book, OOXMLFormatID());
  const std::string part = ZipEntry(xlsx, "xl/worksheets/sheet1.xml");
  EXPECT_NE(part.find("<c r=\"A1\" s=\"0\" t=\"str\"><f>"), std::string::npos) << part;
  EXPECT_NE(part.find("</f><v></v></c>"), std::string::npos) << part;

  const struct {
    const char* Name;
    TsSpreadFormatID Format;
    const char* Stream;  // the workbook stream inside the compound file; none for BIFF2
    size_t ResultAt;     // of the result in the FORMULA record
    uint8_t Code;        // the result's type code
    uint16_t StringId;   // the STRING record that follows; 0 for none
  } cases[] = {
      {"BIFF8", sfidExcel8(), "Workbook", 6, 3, 0},
      {"BIFF5", sfidExcel5(), "Book", 6, 0, 0x0207},
      {"BIFF2", sfidExcel2(), nullptr, 7, 0, 0x0007},
  };
  for (const auto& c : cases) {
    const std::string file = Write(book, c.Format);
    const auto records = SplitRecords(c.Stream ? StreamOf(file, c.Stream) : file);
    size_t at = 0;
    while (at < records.size() && records[at].Id != 0x0006) ++at;
    ASSERT_LT(at + 1, records.size()) << c.Name;
    const std::string& body = records[at].Body;
    EXPECT_EQ(static_cast<uint8_t>(body[c.ResultAt]), c.Code) << c.Name;
    EXPECT_EQ(records[at].Word(c.ResultAt + 6), 0xFFFF) << c.Name;
    if (c.StringId != 0) {
      EXPECT_EQ(records[at + 1].Id, c.StringId) << c.Name;
      // Its length alone: a byte in BIFF2, a word in BIFF5.
      EXPECT_EQ(records[at + 1].Body, std::string(c.StringId == 0x0007 ? 1 : 2, '\0')) << c.Name;
    } else {
      EXPECT_NE(records[at + 1].Id, 0x0207) << c.Name;
    }
  }
  // Read back as stored, without a calculation, every format shows nothing.
  for (const TExcelFormat& f : kExcelFormats) {
    const auto back = Read(Write(book, f.Id()), f.Id());
    const TsWorksheet& s = *back->GetFirstWorksheet();
    EXPECT_EQ(s.ReadAsTextAt(0, 0), "") << f.Name;
    EXPECT_NE(s.ReadFormula(s.FindCell(0, 0)), "") << f.Name;
  }
}

// A cell of the built-in short date (index 14) keeps that index, so that every
// program shows it in its reader's own short date; a code of its own that reads
// the same stays a code of its own.
TEST_F(KeptValuesTest, TheBuiltInShortDateKeepsItsIndex) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"Sheet1", SheetDataXml("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>36982</v></c>"
                                            "<c r=\"B1\" s=\"2\"><v>36982</v></c></row>")}};
  fixture.Parts["xl/styles.xml"] =
      "<styleSheet " + kMainNs +
      "><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"mm/dd/yyyy\"/></numFmts>"
      "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
  const auto book = Read(fixture.Zip(), OOXMLFormatID());
  TsWorksheet* sheet = book->GetFirstWorksheet();
  // The program's own short date is the built-in one too.
  sheet->WriteDateTimeWithFormat(sheet->GetCell(0, 2), 36982, nfShortDate);
  ASSERT_EQ(sheet->ReadAsTextAt(0, 0), "04/01/2001");
  ASSERT_EQ(sheet->ReadAsTextAt(0, 1), "04/01/2001");

  const std::string styles = ZipEntry(Write(*book, OOXMLFormatID()), "xl/styles.xml");
  EXPECT_NE(styles.find("<xf numFmtId=\"14\""), std::string::npos) << styles;
  EXPECT_NE(styles.find("<xf numFmtId=\"164\""), std::string::npos) << styles;
  EXPECT_NE(styles.find("formatCode=\"mm/dd/yyyy\""), std::string::npos) << styles;
  for (const TExcelFormat& f : kExcelFormats) {
    if (f.Id() == sfidExcel2()) continue;  // its formats are all the file's own
    const auto back = Read(Write(*book, f.Id()), f.Id(),
                           [](TFormatSettings& ASettings) { ASettings.ShortDateFormat = "d/m/yyyy"; });
    const TsWorksheet& s = *back->GetFirstWorksheet();
    EXPECT_EQ(s.ReadAsTextAt(0, 0), "1/4/2001") << f.Name;
    EXPECT_EQ(s.ReadAsTextAt(0, 1), "04/01/2001") << f.Name;
    EXPECT_EQ(s.ReadAsTextAt(0, 2), "1/4/2001") << f.Name;
  }
}

// Two columns of one width leave the columns between them at the sheet's own
// default width.
TEST_F(KeptValuesTest, ColumnsBetweenEqualRecordsKeepTheDefaultWidth) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteDefaultColWidth(12, suChars);
  for (const uint32_t c : {1u, 3u}) sheet->WriteColWidth(c, 30, suChars);
  sheet->WriteNumber(sheet->GetCell(0, 4), 1);
  for (const TExcelFormat& f : kExcelFormats) {
    const auto back = Read(Write(book, f.Id()), f.Id());
    const TsWorksheet& s = *back->GetFirstWorksheet();
    for (const uint32_t c : {0u, 2u, 4u})
      EXPECT_NEAR(s.GetColWidth(c, suChars), 12, 0.5) << f.Name << " " << c;
    for (const uint32_t c : {1u, 3u}) EXPECT_NEAR(s.GetColWidth(c, suChars), 30, 0.5) << f.Name << " " << c;
  }
}

}  // namespace
}  // namespace celvane::testing
