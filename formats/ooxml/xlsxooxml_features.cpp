#include "formats/ooxml/xlsxooxml_features.h"

namespace celvane {

std::unique_ptr<TsOOXMLReaderFeatures> CreateOOXMLReaderFeatures(TsSpreadOOXMLReader& AReader) {
  return std::make_unique<TsOOXMLReaderFeatures>(AReader);
}

}  // namespace celvane
