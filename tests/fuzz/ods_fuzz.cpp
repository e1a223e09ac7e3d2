// libFuzzer target for the OpenDocument reader: the input is read as a
// package, with and without formulas, and what was read is written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/ods/dozOpenDocument.h"
#include "model/roDadovedirad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  static const bool registered = (RegisterOpenDocumentFormat(), true);
  (void)registered;
  const std::string input(reinterpret_cast<const char*>(AData), ASize);
  for (const TsWorkbookOptions options : {TsWorkbookOptions{boReadFormulas}, TsWorkbookOptions{}}) {
    try {
      TsWorkbook book;
      book.SetOptions(options);
      TMemoryStream stream(input);
      book.ReadFromStream(stream, OpenDocumentFormatID());
      TMemoryStream out;
      book.WriteToStream(out, OpenDocumentFormatID());
    } catch (const Exception&) {
    }
  }
  return 0;
}
