// libFuzzer target for the CSV reader: the input is read as a file would be,
// with the encoding guessed and with content detection, then as a clipboard
// stream with other delimiters, and the sheet is written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/text/dozcsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  static const bool registered = (RegisterCSVFormat(), true);
  (void)registered;
  const std::string input(reinterpret_cast<const char*>(AData), ASize);
  const TsCSVParams saved = CSVParams();
  // The first byte picks the settings, so the corpus can reach each of them.
  const uint8_t pick = ASize > 0 ? AData[0] : 0;
  CSVParams().Delimiter = "; ,\t|"[pick % 4];
  CSVParams().QuoteChar = (pick & 0x10) ? '\'' : ((pick & 0x20) ? '\0' : '"');
  CSVParams().IgnoreOuterWhitespace = pick & 0x40;
  CSVParams().DetectContentType = !(pick & 0x80);
  CSVParams().LineEnding = (pick >> 2) & 3;
  for (const bool clipboard : {false, true}) {
    try {
      TsWorkbook book;
      TMemoryStream stream(input);
      book.ReadFromStream(stream, CSVFormatID(), "",
                          clipboard ? TsStreamParams{spClipboard} : TsStreamParams{});
      TMemoryStream out;
      book.WriteToStream(out, CSVFormatID(), clipboard ? TsStreamParams{spClipboard} : TsStreamParams{});
    } catch (const Exception&) {
    }
  }
  CSVParams() = saved;
  return 0;
}
