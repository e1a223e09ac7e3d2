// libFuzzer target for the chart objects of the OpenDocument reader: the input
// is the content.xml of "Object 1/", shown by a frame of the sheet in a package
// that holds the rest (the object's styles.xml and a picture its fills may
// name). What was read is written back in both formats that hold charts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "formats/package/dozXMLCommon.h"
#include "model/roDadovedirad.h"
#include "tests/support/TinyPNG.h"

namespace {

// Zips a whole spreadsheet around the fuzz input, which goes in unchanged as the chart object's
// content.xml, so malformed XML is fine here. The other parts are the same on each run.
std::string PackageOfObject(const std::string& AContent) {
  using namespace celvane;
  const char* chart = "application/vnd.oasis.opendocument.chart";
  // The names have to agree: the manifest's folder "Object 1/", the frame's link "./Object 1" and
  // the entry prefix all mean the same object, and the fill image "img" links to Pictures/p.png
  // within that folder. Renaming one alone cuts the sheet off from the input.
  const std::pair<const char*, std::string> parts[] = {
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
      {"META-INF/manifest.xml",
       std::string("<manifest:manifest><manifest:file-entry manifest:full-path=\"Object 1/\" "
                   "manifest:media-type=\"") +
           chart +
           "\"/><manifest:file-entry manifest:full-path=\"Object 1/content.xml\" manifest:media-type=\"\"/>"
           "<manifest:file-entry manifest:full-path=\"Object 1/styles.xml\" manifest:media-type=\"\"/>"
           "<manifest:file-entry manifest:full-path=\"Object 1/Pictures/p.png\" manifest:media-type=\"\"/>"
           "</manifest:manifest>"},
      {"styles.xml",
       "<office:document-styles><office:styles><style:default-style style:family=\"table-cell\"/>"
       "</office:styles></office:document-styles>"},
      {"content.xml",
       "<office:document-content><office:body><office:spreadsheet><table:table table:name=\"Sheet1\">"
       "<table:shapes><draw:frame svg:width=\"120mm\" svg:height=\"80mm\" svg:x=\"0mm\" svg:y=\"0mm\">"
       "<draw:object xlink:href=\"./Object 1\"/></draw:frame></table:shapes><table:table-row>"
       "<table:table-cell office:value-type=\"float\" office:value=\"1\"/><table:table-cell "
       "office:value-type=\"float\" office:value=\"2\"/></table:table-row></table:table></office:spreadsheet>"
       "</office:body></office:document-content>"},
      {"Object 1/styles.xml",
       "<office:document-styles><office:styles><draw:fill-image draw:name=\"img\" "
       "xlink:href=\"Pictures/p.png\"/></office:styles></office:document-styles>"},
      {"Object 1/Pictures/p.png", celvane::testing::TinyPNG()},
      {"Object 1/content.xml", AContent},
  };
  // Unique pointers keep each stream at a fixed address while the vector grows, and the vector
  // outlives SaveToStream, so the references given to AddEntry stay valid until the archive is
  // written.
  std::vector<std::unique_ptr<TMemoryStream>> streams;
  TStreamZipper zipper(0);
  for (const auto& [name, text] : parts) {
    streams.push_back(std::make_unique<TMemoryStream>(text));
    zipper.AddEntry(name, *streams.back(), zemStore);
  }
  TMemoryStream zip;
  zipper.SaveToStream(zip);
  return zip.DataString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  // A static initializer runs once per process, however often the fuzzer calls in; the comma
  // expression does both registrations and yields true.
  static const bool registered = (RegisterOpenDocumentFormat(), RegisterOOXMLFormat(), true);
  (void)registered;
  const std::string package = PackageOfObject(std::string(reinterpret_cast<const char*>(AData), ASize));
  // An Exception counts as an ordinary answer to bad input. A crash or another exception type is
  // not caught and ends the run.
  try {
    TsWorkbook book;
    TMemoryStream stream(package);
    book.ReadFromStream(stream, OpenDocumentFormatID());
    // One book goes through both writers, so the second sees the model as the first left it; if
    // the first throws, the second is skipped.
    for (const TsSpreadFormatID format : {OpenDocumentFormatID(), OOXMLFormatID()}) {
      TMemoryStream out;
      book.WriteToStream(out, format);
    }
  } catch (const Exception&) {
  }
  return 0;
}
