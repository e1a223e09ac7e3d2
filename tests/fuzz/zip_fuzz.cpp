// libFuzzer target for the ZIP entry extractor and the XML parser behind it:
// the package parts that every XML reader asks for, each extracted and parsed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/package/dozXMLCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  const std::string input(reinterpret_cast<const char*>(AData), ASize);
  TMemoryStream zip(input);
  for (const char* name : {"[Content_Types].xml", "xl/workbook.xml", "XL/_rels/workbook.xml.rels",
                           "content.xml", "META-INF/manifest.xml", "mimetype"}) {
    try {
      TMemoryStream part;
      if (!UnzipToStream(zip, name, part)) continue;
      if (part.Position() != 0) __builtin_trap();
      std::unique_ptr<TXMLDocument> doc;
      ReadXMLStream(doc, part);
      for (TDOMNode node = doc->document_element().first_child(); node; node = node.next_sibling()) {
        GetNodeValue(node);
        GetAttrValue(node, "r");
      }
    } catch (const Exception&) {
    }
  }
  // One unzipper serving several requests, as the package readers use it for images.
  try {
    TStreamUnzipper unzipper(zip);
    TMemoryStream images;
    unzipper.UnzipFile("xl/media/image1.png", images);
    unzipper.UnzipFile("Pictures/image1.png", images);
  } catch (const Exception&) {
  }
  return 0;
}
