/*
 * Shows that a format derived from TsSpreadXMLReader can fill a workbook from a parsed document. A
 * tiny reader parses the stream first, then adds a sheet and writes one text cell for each child
 * of the root. The tests run it on a good document and call its ReadXMLStream directly on a
 * malformed one.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/package/dozXMLCommon.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// The smallest XML format: <c r="row" c="col">text</c> elements under the root.
class TTinyXMLReader : public TsSpreadXMLReader {
 public:
  using TsSpreadXMLReader::TsSpreadXMLReader;

  // Parsing comes before AddWorksheet, so a malformed stream raises while the workbook is still
  // without the sheet. Each element needs both r and c: a missing attribute reads as an empty
  // text, on which std::stoul throws std::invalid_argument.
  void ReadFromStream(TStream& AStream, const std::string&, TsStreamParams) override {
    std::unique_ptr<TXMLDocument> doc;
    ReadXMLStream(doc, AStream);
    FWorksheet = FWorkbook->AddWorksheet("Sheet1");
    for (TDOMNode node = doc->document_element().first_child(); node; node = node.next_sibling())
      FWorksheet->WriteText(std::stoul(GetAttrValue(node, "r")), std::stoul(GetAttrValue(node, "c")),
                            GetNodeValue(node));
  }
  void ReadBlank(TStream&) override {}
  void ReadBool(TStream&) override {}
  void ReadFormula(TStream&) override {}
  void ReadLabel(TStream&) override {}
  void ReadNumber(TStream&) override {}
};

TEST(SpreadXMLReader, DerivedFormatReadsItsPartsThroughTheDOM) {
  TsWorkbook book;
  TTinyXMLReader reader(&book);
  // The first element goes to row 1, column 2, and the second to row 0, column 0, so cells need
  // not come in sheet order. The blanks around the first text must survive.
  TMemoryStream stream(std::string_view("<s><c r=\"1\" c=\"2\"> a&amp;b </c><c r=\"0\" c=\"0\">x</c></s>"));
  reader.ReadFromStream(stream, "", {});
  EXPECT_EQ(book.GetFirstWorksheet()->ReadAsTextAt(1, 2), " a&b ");
  EXPECT_EQ(book.GetFirstWorksheet()->ReadAsTextAt(0, 0), "x");
}

TEST(SpreadXMLReader, MalformedPartRaisesAndHandsOutNoDocument) {
  TsWorkbook book;
  TTinyXMLReader reader(&book);
  TMemoryStream stream(std::string_view("<s><c>unclosed</s>"));
  std::unique_ptr<TXMLDocument> doc;
  EXPECT_THROW(reader.ReadXMLStream(doc, stream), ERoDadovediradReader);
  EXPECT_EQ(doc, nullptr);
}

}  // namespace
}  // namespace celvane
