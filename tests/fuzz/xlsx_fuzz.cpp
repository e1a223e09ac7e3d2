// libFuzzer target for the Office Open XML reader: the input is read as a
// package, with and without formulas, and what was read is written back.
// Inputs that are no ZIP archive are taken as the parts of one, each after a
// line "--- entry/name", and zipped first: mutations then reach the XML of the
// parts instead of breaking the archive's checksums.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/package/dozXMLCommon.h"
#include "model/roDadovedirad.h"

namespace {

std::string PackageOf(const std::string& AInput) {
  using namespace celvane;
  if (AInput.compare(0, 2, "PK") == 0) return AInput;
  std::vector<std::unique_ptr<TMemoryStream>> parts;
  TStreamZipper zipper(0);
  size_t pos = AInput.compare(0, 4, "--- ") == 0 ? 0 : AInput.find("\n--- ");
  while (pos != std::string::npos) {
    const size_t nameStart = pos + (AInput[pos] == '\n' ? 5 : 4);
    const size_t nameEnd = AInput.find('\n', nameStart);
    if (nameEnd == std::string::npos) break;
    const size_t next = AInput.find("\n--- ", nameEnd);
    const size_t end = next == std::string::npos ? AInput.size() : next;
    parts.push_back(
        std::make_unique<TMemoryStream>(std::string_view(AInput).substr(nameEnd + 1, end - nameEnd - 1)));
    zipper.AddEntry(AInput.substr(nameStart, nameEnd - nameStart), *parts.back(), zemStore);
    pos = next;
  }
  TMemoryStream zip;
  zipper.SaveToStream(zip);
  return zip.DataString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  static const bool registered = (RegisterOOXMLFormat(), true);
  (void)registered;
  std::string input;
  try {
    input = PackageOf(std::string(reinterpret_cast<const char*>(AData), ASize));
  } catch (const Exception&) {
    return 0;
  }
  for (const TsWorkbookOptions options : {TsWorkbookOptions{boReadFormulas}, TsWorkbookOptions{}}) {
    try {
      TsWorkbook book;
      book.SetOptions(options);
      TMemoryStream stream(input);
      book.ReadFromStream(stream, OOXMLFormatID());
      TMemoryStream out;
      book.WriteToStream(out, OOXMLFormatID());
    } catch (const Exception&) {
    }
  }
  return 0;
}
