#include "formats/ooxml/xlsxooxml_features.h"

#include <string_view>
#include <vector>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_dom.h"
#include "formats/ooxml/xlsxooxml_reader.h"

namespace celvane {

namespace {

std::string_view LocalName(TDOMNode ANode) {
  const std::string_view name = ANode.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

void TsOOXMLReaderFeatures::ReadConditionalFormatting(TDOMNode, TsWorksheet*) {
  FReader.Unread().Count(ukConditionalFormat);
}

void TsOOXMLReaderFeatures::ReadComments(TSheetData& ASheet, TsWorksheet*) {
  if (ASheet.CommentsFile.empty()) return;
  const std::unique_ptr<TXMLDocument> doc = FReader.ReadPart(ASheet.CommentsFile);
  if (!doc) return;
  const TDOMNode list = ChildNode(doc->document_element(), "commentList");
  for (TDOMNode node = list.first_child(); node; node = node.next_sibling())
    if (NodeNameIs(node, "comment")) FReader.Unread().Count(ukComment);
}

void TsOOXMLReaderFeatures::ReadEmbeddedObjects() {
  for (const auto& sheet : FReader.SheetList()) {
    if (sheet->DrawingFile.empty()) continue;
    const std::unique_ptr<TXMLDocument> doc = FReader.ReadPart(sheet->DrawingFile);
    if (!doc) continue;
    // A picture is a pic element of an anchor, a chart a chart element in a graphic frame.
    std::vector<TDOMNode> stack{doc->document_element()};
    while (!stack.empty()) {
      const TDOMNode node = stack.back();
      stack.pop_back();
      const std::string_view name = LocalName(node);
      if (name == "pic") {
        FReader.Unread().Count(ukPicture);
        continue;
      }
      if (name == "chart") {
        FReader.Unread().Count(ukChart);
        continue;
      }
      for (TDOMNode child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) stack.push_back(child);
    }
  }
}

void TsOOXMLWriterFeatures::WriteMetaData(TXMLTextWriter& AWriter) {
  AWriter << "<?xml version=\"1.0\" encoding=\"utf-8\" ?><cp:coreProperties xmlns:cp=\"" << kNsCoreProperties
          << "\" xmlns:dc=\"" << kNsDublinCore << "\" xmlns:dcterms=\"" << kNsDublinCoreTerms
          << "\" xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"></cp:coreProperties>";
}

std::unique_ptr<TsOOXMLReaderFeatures> CreateOOXMLReaderFeatures(TsSpreadOOXMLReader& AReader) {
  return std::make_unique<TsOOXMLReaderFeatures>(AReader);
}

std::unique_ptr<TsOOXMLWriterFeatures> CreateOOXMLWriterFeatures(TsSpreadOOXMLWriter& AWriter) {
  return std::make_unique<TsOOXMLWriterFeatures>(AWriter);
}

}  // namespace celvane
