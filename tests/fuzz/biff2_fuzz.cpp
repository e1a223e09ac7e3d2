// libFuzzer target for the BIFF2 reader: the input is the record stream; a
// workbook that reads is written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/biff/xlsbiff2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  static const bool registered = (RegisterBiff2Format(), true);
  (void)registered;
  try {
    TsWorkbook book;
    book.SetOptions(book.Options() + TsWorkbookOptions{boReadFormulas});
    TMemoryStream stream(std::string(reinterpret_cast<const char*>(AData), ASize));
    book.ReadFromStream(stream, sfidExcel2());
    TMemoryStream out;
    book.WriteToStream(out, sfidExcel2());
  } catch (const Exception&) {
  }
  return 0;
}
