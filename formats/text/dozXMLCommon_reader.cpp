#include "formats/text/dozXMLCommon.h"

namespace celvane {

void TsSpreadXMLReader::ReadXMLStream(std::unique_ptr<TXMLDocument>& ADoc, TStream& AStream) {
  celvane::ReadXMLStream(ADoc, AStream);
}

}  // namespace celvane
