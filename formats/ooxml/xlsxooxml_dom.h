#pragma once
// Small lookups on the documents of the package parts. SpreadsheetML elements
// may carry the prefix "x:" (files written with a prefixed namespace); these
// find both forms.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/text/dozXMLCommon.h"

namespace celvane {

// A document of the text; a malformed text raises ERoDadovediradReader.
std::unique_ptr<TXMLDocument> ParseXMLText(std::string_view AText);

// AName itself, or AName with the prefix "x:".
bool NodeNameIs(TDOMNode ANode, std::string_view AName);
// The first child element named AName, else the first named "x:" + AName.
TDOMNode ChildNode(TDOMNode AParent, std::string_view AName);
// The first child element named exactly AName.
TDOMNode PlainChildNode(TDOMNode AParent, std::string_view AName);

// An integer attribute the file must get right: a malformed value ends the
// read with a message naming the attribute and its element.
int32_t AttrToInt(TDOMNode ANode, std::string_view AName);
// A number with "." as decimal separator, likewise.
double AttrToFloat(TDOMNode ANode, std::string_view AName);
bool HasAttr(TDOMNode ANode, std::string_view AName);

}  // namespace celvane
