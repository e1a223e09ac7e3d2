// libFuzzer target for the SYLK reader: the input is read as a file's lines,
// and what was read is written back and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/text/dozSYLK.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  static const bool registered = (RegisterSYLKFormat(), true);
  (void)registered;
  try {
    TsWorkbook book;
    TMemoryStream stream(std::string(reinterpret_cast<const char*>(AData), ASize));
    book.ReadFromStream(stream, SYLKFormatID());
    TMemoryStream out;
    book.WriteToStream(out, SYLKFormatID());
    TsWorkbook again;
    again.ReadFromStream(out, SYLKFormatID());
  } catch (const Exception&) {
  }
  return 0;
}
