/*
 * Supplies the do-nothing defaults of the feature hooks and the factories that create the classes
 * overriding them. The core deals only with the base classes, so a workbook part gets its own
 * reader or writer by overriding a hook in the class its factory creates.
 */
#include "formats/ooxml/xlsxooxml_features.h"

#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxooxml_reader_features.h"
#include "formats/ooxml/xlsxooxml_writer_features.h"

namespace celvane {

void TsOOXMLReaderFeatures::ReadConditionalFormatting(TDOMNode, TsWorksheet*) {}

void TsOOXMLReaderFeatures::ReadSheetExtensions(TDOMNode, TsWorksheet*) {}

void TsOOXMLReaderFeatures::ReadComments(TSheetData&, TsWorksheet*) {}

void TsOOXMLReaderFeatures::ReadEmbeddedObjects() {}

// The root element is closed without children, so the part is well-formed but holds no properties.
// An override has to write the whole part, XML declaration included.
void TsOOXMLWriterFeatures::WriteMetaData(TXMLTextWriter& AWriter) {
  AWriter << "<?xml version=\"1.0\" encoding=\"utf-8\" ?><cp:coreProperties xmlns:cp=\"" << kNsCoreProperties
          << "\" xmlns:dc=\"" << kNsDublinCore << "\" xmlns:dcterms=\"" << kNsDublinCoreTerms
          << "\" xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"></cp:coreProperties>";
}

std::unique_ptr<TsOOXMLDrawingCharts> CreateOOXMLDrawingCharts() {
  return std::make_unique<TsOOXMLDrawingCharts>();
}

TsOOXMLFeatureReader::TsOOXMLFeatureReader(TsSpreadOOXMLReader& AReader)
    : TsOOXMLReaderFeatures(AReader), FCharts(CreateOOXMLChartReader(AReader)) {}

TsOOXMLFeatureReader::~TsOOXMLFeatureReader() = default;

// The features keep a reference to the reader, which must therefore outlive them.
std::unique_ptr<TsOOXMLReaderFeatures> CreateOOXMLReaderFeatures(TsSpreadOOXMLReader& AReader) {
  return std::make_unique<TsOOXMLFeatureReader>(AReader);
}

std::unique_ptr<TsOOXMLWriterFeatures> CreateOOXMLWriterFeatures(TsSpreadOOXMLWriter& AWriter) {
  return std::make_unique<TsOOXMLFeatureWriter>(AWriter);
}

}  // namespace celvane
