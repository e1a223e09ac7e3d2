// libFuzzer target for the reader of password-protected packages: the input is
// read as a compound file with the fixtures' password, so that mutations reach
// the EncryptionInfo checks, the key derivation and the decrypted package.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_crypto.h"
#include "model/roDadovedirad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  static const bool registered = (RegisterOOXMLFormat(), RegisterOOXMLCryptoFormat(), true);
  (void)registered;
  try {
    TsWorkbook book;
    TMemoryStream stream(std::string_view(reinterpret_cast<const char*>(AData), ASize));
    book.ReadFromStream(stream, OOXMLCryptoFormatID(), "celvane");
  } catch (const Exception&) {
  }
  return 0;
}
