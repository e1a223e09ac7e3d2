// libFuzzer target for the HTML reader: the input is read as a document, every
// table or only the second one, and what was read is written back, also in
// the Windows clipboard form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/text/dozHTML.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  static const bool registered = (RegisterHTMLFormat(), true);
  (void)registered;
  const TsHTMLParams saved = HTMLParams();
  HTMLParams().TableIndex = ASize > 0 && (AData[0] & 1) ? 1 : -1;
  HTMLParams().DetectContentType = !(ASize > 0 && (AData[0] & 2));
  try {
    TsWorkbook book;
    TMemoryStream stream(std::string(reinterpret_cast<const char*>(AData), ASize));
    book.ReadFromStream(stream, HTMLFormatID());
    TMemoryStream out;
    book.WriteToStream(out, HTMLFormatID(), {spWindowsClipboardHTML});
  } catch (const Exception&) {
  }
  HTMLParams() = saved;
  return 0;
}
