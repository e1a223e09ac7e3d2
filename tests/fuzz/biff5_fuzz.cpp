// libFuzzer target for the BIFF5 reader. A compound-file input is read as the
// file it is; any other input is taken as the "Book" stream itself and put
// into a compound file first. A workbook that reads is written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/biff/dozOLEBasic.h"
#include "formats/biff/xlsbiff5.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  static const bool registered = (RegisterBiff5Format(), true);
  (void)registered;
  std::string input(reinterpret_cast<const char*>(AData), ASize);
  if (input.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") != 0) {
    TMemoryStream stream(input);
    TMemoryStream file;
    TOLEStorage::WriteOLEStream(file, stream, "Book");
    input = file.DataString();
  }
  try {
    TsWorkbook book;
    book.SetOptions(book.Options() + TsWorkbookOptions{boReadFormulas});
    TMemoryStream stream(input);
    book.ReadFromStream(stream, sfidExcel5());
    TMemoryStream out;
    book.WriteToStream(out, sfidExcel5());
  } catch (const Exception&) {
  }
  return 0;
}
