// libFuzzer target for the Excel 2003 XML reader: the input is read as a
// document, and what was read is written back and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/text/xlsxml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  static const bool registered = (RegisterExcelXMLFormat(), true);
  (void)registered;
  try {
    TsWorkbook book;
    TMemoryStream stream(std::string(reinterpret_cast<const char*>(AData), ASize));
    book.ReadFromStream(stream, ExcelXMLFormatID());
    TMemoryStream out;
    book.WriteToStream(out, ExcelXMLFormatID());
    TsWorkbook again;
    again.ReadFromStream(out, ExcelXMLFormatID());
  } catch (const Exception&) {
  }
  return 0;
}
