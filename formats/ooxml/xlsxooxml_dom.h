#pragma once
// Small lookups on the documents of the package parts. SpreadsheetML elements
// may carry the prefix "x:" (files written with a prefixed namespace); these
// find both forms.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/package/dozXMLCommon.h"

namespace celvane {

// A document of the text; a malformed text raises ERoDadovediradReader.
// Its names are made canonical (NormalizeNamespacePrefixes).
std::unique_ptr<TXMLDocument> ParseXMLText(std::string_view AText);

// Names the elements and attributes of the package's own namespaces as the
// reader looks for them, whatever prefix the file binds them to: SpreadsheetML
// and package relationships without a prefix, the relationship attributes with
// "r:", DrawingML with "a:" and its charts with "c:" (<s:c> becomes <c>,
// <x:workbook> <workbook>).
void NormalizeNamespacePrefixes(TXMLDocument& ADoc);
// The prefix a start tag binds to the SpreadsheetML namespace, "x" when it
// binds none (bare names are always SpreadsheetML's; files are written with
// an undeclared "x:" too).
std::string SpreadsheetMLPrefix(std::string_view AStartTag);
// For the readers that scan a part's text: AName without APrefix and its
// colon; False when it has no such prefix (an empty APrefix never matches).
inline bool StripElementPrefix(std::string_view& AName, std::string_view APrefix) {
  if (APrefix.empty() || AName.size() <= APrefix.size() + 1 || AName[APrefix.size()] != ':' ||
      !AName.starts_with(APrefix))
    return false;
  AName.remove_prefix(APrefix.size() + 1);
  return true;
}
// AName is APlain, bare or with APrefix.
inline bool ElementNameIs(std::string_view AName, std::string_view APlain, std::string_view APrefix) {
  return AName == APlain || (StripElementPrefix(AName, APrefix) && AName == APlain);
}

// AName itself, or AName with the prefix "x:".
bool NodeNameIs(TDOMNode ANode, std::string_view AName);
// AName without its prefix, whatever that is.
std::string_view LocalName(std::string_view AName);
// An element whose name without its prefix is ALocalName.
bool IsNamed(TDOMNode ANode, std::string_view ALocalName);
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
