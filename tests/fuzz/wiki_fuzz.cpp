// libFuzzer target for the pipe-table reader: the input is read as a file's
// lines, and what was read is written as MediaWiki markup.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/text/wikitable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  static const bool registered = (RegisterWikiTableFormats(), true);
  (void)registered;
  try {
    TsWorkbook book;
    TMemoryStream stream(std::string(reinterpret_cast<const char*>(AData), ASize));
    book.ReadFromStream(stream, WikiTablePipesFormatID());
    TMemoryStream out;
    book.WriteToStream(out, WikiTableWikiMediaFormatID());
  } catch (const Exception&) {
  }
  return 0;
}
