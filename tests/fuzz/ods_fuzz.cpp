// libFuzzer target for the OpenDocument reader: the input is read as a
// package, with and without formulas, and what was read is written back. An
// input that is no ZIP archive is taken as the text of content.xml and zipped
// with a small styles.xml first, so that mutations reach the content scanner
// and the cell reader instead of the deflate layer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/ods/dozOpenDocument.h"
#include "formats/package/dozXMLCommon.h"
#include "model/roDadovedirad.h"

namespace {

std::string PackageOfContent(const std::string& AContent) {
  using namespace celvane;
  TMemoryStream mimetype(std::string("application/vnd.oasis.opendocument.spreadsheet"));
  TMemoryStream styles(
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles><office:styles>"
                  "<style:default-style style:family=\"table-cell\"/><style:style style:name=\"Default\" "
                  "style:family=\"table-cell\"/></office:styles></office:document-styles>"));
  TMemoryStream content(AContent);
  TStreamZipper zipper;
  zipper.AddEntry("mimetype", mimetype, zemStore);
  zipper.AddEntry("styles.xml", styles);
  zipper.AddEntry("content.xml", content);
  TMemoryStream package;
  zipper.SaveToStream(package);
  return package.DataString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  static const bool registered = (RegisterOpenDocumentFormat(), true);
  (void)registered;
  std::string input(reinterpret_cast<const char*>(AData), ASize);
  if (input.compare(0, 2, "PK") != 0) input = PackageOfContent(input);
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
