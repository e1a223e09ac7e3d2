#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "formats/text/dozcsv.h"
#include "formats/text/xlsxml.h"
#include "model/roDadovedirad.h"
#include "runtime/FormatSettings.h"
#include "tests/formats/ods/ods_fixture.h"
#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane {
namespace {

constexpr double kMSec = 1.0 / 86400000;

// Serials around and before the epoch, with the calendar text every other
// program writes and reads for them: the serials run on through 1899-12-30,
// so a time of day before it still counts forward from its day's start.
// Excel 2003 XML writes a time of day alone on day 0 of the 1900 system,
// 1899-12-31, and has no text for the day of serial 1, which that system
// lacks: the serial stands there as a number.
struct TDateCase {
  double Value;
  const char* Text;
  const char* ExcelXMLText = nullptr;  // where it differs; empty: a number
  const char* XMLText() const { return ExcelXMLText ? ExcelXMLText : Text; }
  bool XMLNumber() const { return ExcelXMLText && !*ExcelXMLText; }
};
const TDateCase kDates[] = {
    {0, "1899-12-30T00:00:00.000", "1899-12-31T00:00:00.000"},
    {0.5, "1899-12-30T12:00:00.000", "1899-12-31T12:00:00.000"},
    {-0.25, "1899-12-29T18:00:00.000"},
    {-1, "1899-12-29T00:00:00.000"},
    {-1.2, "1899-12-28T19:12:00.000"},
    {-12344.6789, "1866-03-13T07:42:23.040"},
    {-36521.75, "1800-01-01T06:00:00.000"},
    {1.25, "1899-12-31T06:00:00.000", ""},
    {2.25, "1900-01-01T06:00:00.000"},
    {45352.75, "2024-03-01T18:00:00.000"},
};

class DatesAcrossFormats : public testing::OdsTest {
 protected:
  DatesAcrossFormats() : FSavedParams(CSVParams()) {
    RegisterOOXMLFormat();
    RegisterExcelXMLFormat();
    RegisterCSVFormat();
  }
  ~DatesAcrossFormats() override { CSVParams() = FSavedParams; }

  static std::string WriteAs(TsWorkbook& ABook, TsSpreadFormatID AFormat) {
    TMemoryStream stream;
    ABook.WriteToStream(stream, AFormat);
    return stream.DataString();
  }
  static std::unique_ptr<TsWorkbook> ReadAs(const std::string& AData, TsSpreadFormatID AFormat) {
    auto book = std::make_unique<TsWorkbook>();
    TMemoryStream stream(AData);
    book->ReadFromStream(stream, AFormat);
    return book;
  }
  // The dates in column A, one a row, shown with their time to the millisecond.
  static void FillDates(TsWorkbook& ABook) {
    TsWorksheet* sheet = ABook.AddWorksheet("Dates");
    for (uint32_t row = 0; row < std::size(kDates); ++row)
      sheet->WriteDateTimeWithFormat(row, 0, kDates[row].Value, nfCustom, "mm/dd/yyyy hh:mm:ss.000");
  }
  static void ExpectDates(TsWorkbook& ABook, const std::string& AWhat, bool AExcelXML = false) {
    TsWorksheet* sheet = ABook.GetFirstWorksheet();
    ASSERT_NE(sheet, nullptr) << AWhat;
    for (uint32_t row = 0; row < std::size(kDates); ++row) {
      const PCell cell = sheet->FindCell(row, 0);
      ASSERT_NE(cell, nullptr) << AWhat << " " << kDates[row].Text;
      EXPECT_EQ(cell->ContentType, AExcelXML && kDates[row].XMLNumber() ? cctNumber : cctDateTime)
          << AWhat << " " << kDates[row].Text;
      EXPECT_NEAR(cell->DateTimeValue, kDates[row].Value, kMSec / 2) << AWhat << " " << kDates[row].Text;
    }
  }

  TsCSVParams FSavedParams;
};

// Each format that writes a calendar text writes the one that names the
// serial's day and time, and every format reads back the serial it wrote.
TEST_F(DatesAcrossFormats, WriteTheCalendarTextAndReadBackTheSerial) {
  TsWorkbook book;
  FillDates(book);
  const std::string xml = WriteAs(book, ExcelXMLFormatID());
  const std::string content = Part(WriteAs(book, OpenDocumentFormatID()), "content.xml");
  for (const TDateCase& c : kDates) {
    const std::string data = c.XMLNumber()
                                 ? "<Data ss:Type=\"Number\">" + std::to_string(c.Value).substr(0, 4)
                                 : "<Data ss:Type=\"DateTime\">" + std::string(c.XMLText());
    EXPECT_NE(xml.find(data + "</Data>"), std::string::npos) << data;
    // The .ods text leaves out milliseconds of nought.
    std::string text = c.Text;
    if (text.ends_with(".000")) text.resize(text.size() - 4);
    EXPECT_NE(content.find("office:date-value=\"" + text + "\""), std::string::npos) << text;
  }
  const std::string csv = WriteAs(book, CSVFormatID());
  EXPECT_NE(csv.find("12/28/1899 19:12:00.000"), std::string::npos) << csv;
  EXPECT_NE(csv.find("03/13/1866 07:42:23.040"), std::string::npos) << csv;

  for (const TsSpreadFormatID format : {ExcelXMLFormatID(), OpenDocumentFormatID(), OOXMLFormatID()})
    ExpectDates(*ReadAs(WriteAs(book, format), format), "format " + std::to_string(format),
                format == ExcelXMLFormatID());
  ExpectDates(*ReadAs(csv, CSVFormatID()), "csv");
}

// Files of other programs: the same texts read as the same serials.
TEST_F(DatesAcrossFormats, ReadTheCalendarTextsOfOtherPrograms) {
  std::string xml =
      "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Styles><Style ss:ID=\"d\">"
      "<NumberFormat ss:Format=\"yyyy\\-mm\\-dd\\ hh:mm:ss\"/></Style></Styles>"
      "<Worksheet ss:Name=\"Dates\"><Table>";
  std::string rows;
  std::string content = "<table:table table:name=\"Dates\">";
  for (const TDateCase& c : kDates) {
    xml += c.XMLNumber() ? "<Row><Cell ss:StyleID=\"d\"><Data ss:Type=\"Number\">" + std::to_string(c.Value) +
                               "</Data></Cell></Row>"
                         : std::string("<Row><Cell ss:StyleID=\"d\"><Data ss:Type=\"DateTime\">") +
                               c.XMLText() + "</Data></Cell></Row>";
    rows += std::string("<row><c t=\"d\"><v>") + c.Text + "</v></c></row>";
    content +=
        std::string("<table:table-row><table:table-cell office:value-type=\"date\" office:date-value=\"") +
        c.Text + "\"/></table:table-row>";
  }
  xml += "</Table></Worksheet></Workbook>";
  content += "</table:table>";
  ExpectDates(*ReadAs(xml, ExcelXMLFormatID()), "Excel 2003 XML", true);

  testing::TXlsxFixture xlsx;
  xlsx.Sheets = {{"Dates", testing::SheetDataXml(rows)}};
  ExpectDates(*ReadAs(xlsx.Zip(), OOXMLFormatID()), "xlsx t=\"d\"");

  ExpectDates(*ReadAs(Package(ContentXML(content)), OpenDocumentFormatID()), "ods");
}

}  // namespace
}  // namespace celvane
