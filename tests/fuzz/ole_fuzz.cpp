// libFuzzer target for the compound-file reader. The replay test in
// tests/formats/biff/ole_reader_test.cpp runs the seed corpus in
// tests/data/fuzz/ole/ through this same function.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/biff/dozOLEBasic.h"

namespace ole_fuzz {

using namespace celvane;

// Lists and reads everything below a folder; depth and item count are bounded
// because a hostile directory may hold a storage inside itself.
void ReadFolder(TVirtualLayer_OLE& ALayer, const std::string& AFolder, int ADepth, int& ABudget) {
  if (ADepth > 4) return;
  const std::unique_ptr<TVirtualLayer_FolderList> list = ALayer.ListFolder(AFolder, "*");
  for (const TVirtualLayer_Item& item : list->Items) {
    if (--ABudget < 0) return;
    const std::string path = AFolder + item.Name;
    if (item.IsFolder) {
      ReadFolder(ALayer, path + "/", ADepth + 1, ABudget);
      continue;
    }
    try {
      std::unique_ptr<TVirtualLayer_Stream> stream = ALayer.OpenStream(path, fmOpenRead);
      uint8_t buffer[4096];
      while (stream->Read(buffer, sizeof(buffer)) > 0) {
      }
      stream->Seek(stream->Size() / 2, soBeginning);
      stream->Read(buffer, sizeof(buffer));
    } catch (const Exception&) {
    }
  }
}

}  // namespace ole_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  const std::string input(reinterpret_cast<const char*>(AData), ASize);
  try {
    TMemoryStream file(input);
    TVirtualLayer_OLE layer(&file);
    if (layer.Initialize()) {
      int budget = 256;
      ole_fuzz::ReadFolder(layer, "/", 0, budget);
    }
  } catch (const Exception&) {
  }
  try {
    TMemoryStream file(input);
    TMemoryStream document;
    TOLEStorage::ReadOLEStream(file, document, "Workbook");
  } catch (const Exception&) {
  }
  // Writing into a damaged container must be as safe as reading it.
  try {
    TMemoryStream file(input);
    TVirtualLayer_OLE layer(&file);
    if (layer.Initialize()) {
      const std::string data(5000, 'x');
      for (const char* path : {"/Workbook", "/Fuzz"}) {
        std::unique_ptr<TVirtualLayer_Stream> stream = layer.OpenStream(path, fmCreate);
        stream->WriteBuffer(data.data(), path[1] == 'W' ? 5000 : 100);
        stream->Close();
      }
      layer.Close();
    }
  } catch (const Exception&) {
  }
  return 0;
}
