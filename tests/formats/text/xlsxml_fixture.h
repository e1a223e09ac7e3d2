#pragma once
// The Excel 2003 XML format registered in a private registry, with helpers to
// read a document given as text (the Workbook element put around the body)
// and to write a workbook to text.
#include <gtest/gtest.h>

#include <string>

#include "formats/text/xlsxml.h"
#include "runtime/FormatSettings.h"

namespace celvane::testing {

inline bool Contains(const std::string& AText, const std::string& APart) {
  return AText.find(APart) != std::string::npos;
}

inline std::string XmlDoc(const std::string& ABody) {
  return "<?xml version=\"1.0\"?>\n"
         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
         "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:html=\"http://www.w3.org/TR/REC-html40\">" +
         ABody + "</Workbook>";
}

// One sheet "S" whose Table holds ARows.
inline std::string XmlSheet(const std::string& ARows, const std::string& AAfterTable = "") {
  return XmlDoc("<Worksheet ss:Name=\"S\"><Table>" + ARows + "</Table>" + AAfterTable + "</Worksheet>");
}

class XmlTest : public ::testing::Test {
 protected:
  XmlTest() : FSettings(DefaultFormatSettings()) { RegisterExcelXMLFormat(); }

  void Read(const std::string& AText) { Read(FBook, AText); }
  static void Read(TsWorkbook& ABook, const std::string& AText) {
    TMemoryStream stream(AText);
    ABook.ReadFromStream(stream, ExcelXMLFormatID());
  }
  static std::string Write(TsWorkbook& ABook) {
    TMemoryStream stream;
    ABook.WriteToStream(stream, ExcelXMLFormatID());
    return stream.DataString();
  }
  TsWorksheet& Sheet(int32_t AIndex = 0) { return *FBook.GetWorksheetByIndex(AIndex); }
  std::string Errors() const { return FBook.GetErrorMsg(); }

  TsFormatRegistryScope FRegistry;
  TDefaultFormatSettingsScope FSettings;
  TsWorkbook FBook;
};

}  // namespace celvane::testing
