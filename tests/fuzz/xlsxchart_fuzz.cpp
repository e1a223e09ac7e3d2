// libFuzzer target for the chart parts of the Office Open XML reader: the input
// is the text of xl/charts/chart1.xml, placed by a sheet's drawing in a package
// that holds the rest (with a picture the chart's fills may name as rId1). What
// was read is written back in both formats that hold charts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "formats/package/dozXMLCommon.h"
#include "model/roDadovedirad.h"
#include "tests/support/TinyPNG.h"

namespace {

// Ends in a slash because Rels appends the last word of the type: "worksheet" gives
// ".../relationships/worksheet".
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Makes a relationships part with a single entry. The arguments are pasted in without XML
// escaping, so they must hold no quotes, ampersands or angle brackets.
std::string Rels(const std::string& AId, const std::string& AType, const std::string& ATarget) {
  return std::string(
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"") +
         AId + "\" Type=\"" + kRelNs + AType + "\" Target=\"" + ATarget + "\"/></Relationships>";
}

// Zips a one-sheet workbook around the fuzz input, which becomes chart1.xml byte for byte; the
// other parts do not change between runs.
std::string PackageOfChart(const std::string& AChart) {
  using namespace celvane;
  // Attributes shared by the workbook and worksheet roots. The text has no leading blank, so the
  // tag before it must end in one.
  const std::string main =
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  // The parts form a chain: workbook, sheet1, drawing1, chart1, image1. Each link needs an r:id in
  // one part and the same id in that part's .rels file; "rId1" can serve every time because ids
  // count only within one .rels file. Targets start from the folder of the owning part, so
  // "../drawings/drawing1.xml" seen from xl/worksheets means xl/drawings/drawing1.xml. A break
  // anywhere in the chain before chart1 keeps the input from being reached.
  const std::pair<const char*, std::string> parts[] = {
      {"xl/workbook.xml", "<workbook " + main +
                              "><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", Rels("rId1", "worksheet", "worksheets/sheet1.xml")},
      {"xl/worksheets/sheet1.xml",
       "<worksheet " + main +
           "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
           "<row r=\"2\"><c r=\"A2\"><v>3</v></c></row></sheetData><drawing r:id=\"rId1\"/>"
           "</worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels", Rels("rId1", "drawing", "../drawings/drawing1.xml")},
      {"xl/drawings/drawing1.xml",
       "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
       "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><xdr:twoCellAnchor><xdr:from>"
       "<xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></"
       "xdr:from>"
       "<xdr:to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>12</xdr:row><xdr:rowOff>0</xdr:rowOff>"
       "</xdr:to><xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/>"
       "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData "
       "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
       "r:id=\"rId1\"/></a:graphicData>"
       "</a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>"},
      {"xl/drawings/_rels/drawing1.xml.rels", Rels("rId1", "chart", "../charts/chart1.xml")},
      {"xl/charts/_rels/chart1.xml.rels", Rels("rId1", "image", "../media/image1.png")},
      {"xl/media/image1.png", celvane::testing::TinyPNG()},
      {"xl/charts/chart1.xml", AChart},
  };
  // Held by pointer so that no stream moves when the vector grows, and kept until SaveToStream has
  // run, since AddEntry is given references to them.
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
  static const bool registered = (RegisterOOXMLFormat(), RegisterOpenDocumentFormat(), true);
  (void)registered;
  // Packing stands outside the try, so an Exception thrown here ends the run instead of passing
  // for rejected input.
  const std::string package = PackageOfChart(std::string(reinterpret_cast<const char*>(AData), ASize));
  try {
    TsWorkbook book;
    TMemoryStream stream(package);
    book.ReadFromStream(stream, OOXMLFormatID());
    // Both writers get the same book, the format it was read from first. An Exception from the
    // read or the first write skips what follows.
    for (const TsSpreadFormatID format : {OOXMLFormatID(), OpenDocumentFormatID()}) {
      TMemoryStream out;
      book.WriteToStream(out, format);
    }
  } catch (const Exception&) {
  }
  return 0;
}
