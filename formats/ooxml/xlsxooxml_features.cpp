#include "formats/ooxml/xlsxooxml_features.h"

#include "formats/ooxml/xlsxooxml.h"

namespace celvane {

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
