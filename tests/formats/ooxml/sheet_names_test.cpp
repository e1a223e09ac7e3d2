// Sheet names that a file holds and the program cannot take: every reader
// repairs them by one rule, says so in its log, and the workbook can be saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsbiff8.h"
#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "formats/text/xlsxml.h"
#include "model/roDadovedirad.h"
#include "runtime/FormatSettings.h"
#include "runtime/Streams.h"
#include "tests/formats/biff/BiffRecords.h"
#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {
namespace {

// Builds an xlsx package with one sheet per name, in the given order, each with empty sheet data,
// so that the names are what the tests vary.
std::string XlsxOf(const std::vector<std::string>& ANames) {
  TXlsxFixture fixture;
  for (const std::string& name : ANames) fixture.Sheets.push_back({name, SheetDataXml("")});
  return fixture.Zip();
}

// Joins each name into the attribute as it stands, without XML escaping. A name holding a quote,
// an ampersand or a less-than sign would break the document; the slash in "a/b" does not.
std::string ExcelXMLOf(const std::vector<std::string>& ANames) {
  std::string sheets;
  for (const std::string& name : ANames)
    sheets += "<Worksheet ss:Name=\"" + name +
              "\"><Table><Row><Cell><Data ss:Type=\"Number\">1</Data></Cell>"
              "</Row></Table></Worksheet>";
  return "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">" +
         sheets + "</Workbook>";
}

std::string OdsOf(const std::vector<std::string>& ANames) {
  std::string tables;
  for (const std::string& name : ANames)
    tables += "<table:table table:name=\"" + name +
              "\"><table:table-row><table:table-cell/></table:table-row>"
              "</table:table>";
  // OpenDocument wants the mimetype entry first and uncompressed, hence its place in the list and
  // the false for Deflate.
  return MakeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                  {"styles.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles/>"},
                  {"content.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content>"
                   "<office:body><office:spreadsheet>" +
                       tables + "</office:spreadsheet></office:body></office:document-content>"}});
}

// Sheet names of 8-bit letters, as BIFF8 may store them.
std::string Biff8Of(const std::vector<std::string>& ANames) {
  // The two BOF bodies differ in their second word: 0x0005 opens the workbook globals and 0x0010
  // opens a worksheet.
  const std::string bof = W(0x0600) + W(0x0005) + W(0x1FD2) + W(0x07CD) + DW(0) + DW(0);
  const std::string sheetBof = W(0x0600) + W(0x0010) + W(0x1FD2) + W(0x07CD) + DW(0) + DW(0);
  std::string stream = Rec(0x0809, bof);
  // The name's length goes into a single byte, so a name of more than 255 letters would be written
  // with a wrong length. The zero byte after it marks the letters as 8-bit ones.
  for (const std::string& name : ANames)
    stream += Rec(0x0085, DW(0) + W(0) + std::string(1, static_cast<char>(name.size())) + '\0' + name);
  stream += Rec(0x000A, "");
  // Each sheet is an empty pair of BOF and EOF, one for each name and in the same order.
  for (size_t i = 0; i < ANames.size(); ++i) stream += Rec(0x0809, sheetBof) + Rec(0x000A, "");
  return CompoundFile(stream, "Workbook");
}

class SheetNamesTest : public ::testing::Test {
 protected:
  // Both scope members are constructed before this body runs, so the registrations happen while
  // the registry scope is already in force.
  SheetNamesTest() : FSettings(DefaultFormatSettings()) {
    RegisterBiff5Format();
    RegisterBiff8Format();
    RegisterOOXMLFormat();
    RegisterOpenDocumentFormat();
    RegisterExcelXMLFormat();
  }

  TsFormatRegistryScope FRegistry;
  TDefaultFormatSettingsScope FSettings;
};

// A name longer than a format's limit is kept as the file holds it; a save
// into a format that limits names shortens it by the same rule, says so, and
// leaves the workbook its names.
TEST_F(SheetNamesTest, EveryReaderRepairsANameItCannotTakeAndTheWorkbookCanBeSaved) {
  const std::string forty(40, 'x');
  const std::string long35(35, 'x');
  const std::string huge(10000, 'y');
  const struct {
    const char* Name;
    // A function rather than a value: it is called inside the loop, when the fixture has already
    // registered the formats.
    TsSpreadFormatID (*Format)();
    std::string (*File)(const std::vector<std::string>&);
    bool Huge;  // the format can store a name of 10,000 characters
  } formats[] = {
      {"xlsx", OOXMLFormatID, XlsxOf, true},
      {"Excel 2003 XML", ExcelXMLFormatID, ExcelXMLOf, true},
      {"BIFF8", [] { return sfidExcel8(); }, Biff8Of, false},
      {"ods", OpenDocumentFormatID, OdsOf, true},
  };
  for (const auto& f : formats) {
    // "a/b" is repaired to "a_b", which the fifth sheet already bears in the file. Sheets are
    // named in order, so the first gets "a_b" and the fifth, though its name is legal, becomes
    // "a_b1". The long names stay whole.
    std::vector<std::string> names = {"a/b", "ok", forty, long35, "a_b"};
    if (f.Huge) names.push_back(huge);
    TsWorkbook book;
    TMemoryStream stream(f.File(names));
    book.ReadFromStream(stream, f.Format());
    ASSERT_EQ(book.GetWorksheetCount(), static_cast<int32_t>(names.size())) << f.Name;
    std::vector<std::string> expected = {"a_b", "ok", forty, long35, "a_b1"};
    if (f.Huge) expected.push_back(huge);
    size_t renamed = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(book.GetWorksheetByIndex(static_cast<int32_t>(i))->Name(), expected[i]) << f.Name << " " << i;
      // Adds 1 for each name that had to change, which makes 2 for every format. The log must hold
      // exactly that many messages, so the long names may not be reported on reading.
      renamed += expected[i] != names[i];
    }
    EXPECT_EQ(CountOf(book.GetErrorMsg(), "cannot be used here; the sheet is named"), renamed)
        << f.Name << ": " << book.GetErrorMsg();
    EXPECT_NE(
        book.GetErrorMsg().find("The sheet name \"a/b\" cannot be used here; the sheet is named \"a_b\"."),
        std::string::npos)
        << f.Name;

    TMemoryStream saved;
    ASSERT_NO_THROW(book.WriteToStream(saved, OOXMLFormatID())) << f.Name;
    // The names too long for xlsx are those of 40 and 35 letters, plus the huge one where the
    // format could hold it: 3 messages, or 2 for BIFF8.
    EXPECT_EQ(CountOf(book.GetErrorMsg(), "This file format cannot hold the sheet name"), f.Huge ? 3u : 2u)
        << f.Name << ": " << book.GetErrorMsg();
    EXPECT_EQ(book.GetWorksheetByIndex(2)->Name(), forty) << f.Name;
    TsWorkbook back;
    saved.SetPosition(0);
    back.ReadFromStream(saved, OOXMLFormatID());
    ASSERT_EQ(back.GetWorksheetCount(), static_cast<int32_t>(names.size())) << f.Name;
    // Cut to 31 letters, both x names would be equal. The earlier sheet keeps 31 x's; the later
    // one gives up one more letter for its digit, so 30 x's and "1" still fit the limit. The y
    // name clashes with nothing.
    EXPECT_EQ(back.GetWorksheetByIndex(2)->Name(), std::string(31, 'x')) << f.Name;
    EXPECT_EQ(back.GetWorksheetByIndex(3)->Name(), std::string(30, 'x') + "1") << f.Name;
    if (f.Huge) EXPECT_EQ(back.GetWorksheetByIndex(5)->Name(), std::string(31, 'y')) << f.Name;
  }
}

// A formula over a sheet whose name is shortened by the save refers to the
// name the file holds.
TEST_F(SheetNamesTest, FormulasFollowANameTheSaveShortens) {
  // 40 letters long. Cut to 31 it ends inside a word, as "Quarterly figures of the northe".
  const std::string longName = "Quarterly figures of the northern region";
  TsWorkbook book;
  TsWorksheet* sum = book.AddWorksheet("Sum");
  book.AddWorksheet(longName)->WriteNumber(0, 0, 21);
  sum->WriteFormulaAt(0, 0, "'" + longName + "'!A1*2");
  book.CalcFormulas();
  // Both saves start from the same workbook, so the second is a fair test only if the first left
  // the sheet name and the formula text alone, as the next two checks demand.
  for (const TsSpreadFormatID format : {OOXMLFormatID(), sfidExcel8()}) {
    TMemoryStream saved;
    book.WriteToStream(saved, format);
    EXPECT_EQ(book.GetWorksheetByIndex(1)->Name(), longName);
    EXPECT_EQ(book.GetFirstWorksheet()->ReadFormula(book.GetFirstWorksheet()->FindCell(0, 0)),
              "'" + longName + "'!A1*2");
    TsWorkbook back;
    // Added to the options in force so that the formulas are read and CalcFormulas has something
    // to work on.
    back.SetOptions(back.Options() + TsWorkbookOptions{boReadFormulas});
    saved.SetPosition(0);
    back.ReadFromStream(saved, format);
    EXPECT_EQ(back.GetWorksheetByIndex(1)->Name(), "Quarterly figures of the northe");
    // Calculating again makes the reference itself count: 21 * 2 gives 42 only if the formula in
    // the file finds the sheet by its shortened name.
    back.CalcFormulas();
    EXPECT_EQ(back.GetFirstWorksheet()->ReadAsTextAt(0, 0), "42") << format;
  }
}

// BIFF5 holds its names in a code page: names whose letters it lacks are
// repaired as a reader would, so that they stay names a sheet can have and
// stay unique, and the save says how it named the sheets.
TEST_F(SheetNamesTest, Biff5NamesStayUniqueOutsideTheirCodePage) {
  TsWorkbook book;
  // The literals are split before the digit because a hex escape takes in every hex digit that
  // follows it, so "\xA8" and "1" would otherwise run together.
  for (const char* name : {"\xE8\xA1\xA8"
                           "1",
                           "\xE8\xA1\xA8"
                           "2",
                           "\xE5\xA3\xB2\xE4\xB8\x8A", "\xE4\xBB\x95\xE5\x85\xA5", "plain"})
    book.AddWorksheet(name)->WriteNumber(0, 0, 1);
  // Refers to the two sheets whose names both turn into "__", so the formula has to follow a name
  // that also gained a digit.
  book.GetWorksheetByIndex(4)->WriteFormula(book.GetWorksheetByIndex(4)->GetCell(1, 0),
                                            "'\xE5\xA3\xB2\xE4\xB8\x8A'!A1+'\xE4\xBB\x95\xE5\x85\xA5'!A1");
  book.CalcFormulas();
  TMemoryStream stream;
  book.WriteToStream(stream, sfidExcel5());
  const std::string log = book.GetErrorMsg();
  EXPECT_EQ(CountOf(log, "This file format cannot hold the sheet name"), 4u) << log;
  EXPECT_NE(log.find("the sheet is saved as \"_1\""), std::string::npos) << log;
  // Each letter outside the code page becomes one underscore, however many UTF-8 bytes it has. The
  // third and fourth names both become "__", and the later one takes a digit. "plain" is
  // untouched, hence 4 messages for 5 sheets.
  const char* expected[] = {"_1", "_2", "__", "__1", "plain"};
  const auto sheets = RecordsWithId(SplitRecords(StreamOf(stream.DataString(), "Book")), 0x0085);
  ASSERT_EQ(sheets.size(), 5u);
  // In BIFF5 the name follows 7 bytes: a 4-byte position, 2 bytes of flags and 1 length byte.
  // There is no flag byte before the letters as in BIFF8.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(sheets[i].Body.substr(7), expected[i]) << i;

  TsWorkbook back;
  back.SetOptions({boReadFormulas});
  stream.SetPosition(0);
  back.ReadFromStream(stream, sfidExcel5());
  ASSERT_EQ(back.GetWorksheetCount(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(back.GetWorksheetByIndex(i)->Name(), expected[i]) << i;
  back.CalcFormulas();
  // Cell A2 of the last sheet adds two A1 cells that hold 1 each. A reference left with its old
  // name would not give 2.
  EXPECT_EQ(back.GetWorksheetByIndex(4)->ReadAsTextAt(1, 0), "2");
}

}  // namespace
}  // namespace celvane::testing
