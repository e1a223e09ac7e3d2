/*
 * Parses part text into a document and renames its elements and attributes to the prefixes the
 * lookup helpers expect, whatever prefixes the file declared. Parsing runs the normalisation
 * before handing the document over, so callers can then search by fixed names. The renaming walks
 * the tree with a list of the namespace declarations in scope and translates each name through a
 * table of known URIs. The same table serves the search for the SpreadsheetML prefix in raw tag
 * text. The attribute converters throw on malformed numbers, so bad input can't pass as zero.
 */
#include "formats/ooxml/xlsxooxml_dom.h"

#include <vector>

#include "formats/ooxml/xlsxstrings.h"
#include "model/dozTypes.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

std::unique_ptr<TXMLDocument> ParseXMLText(std::string_view AText) {
  TMemoryStream stream(AText);
  std::unique_ptr<TXMLDocument> doc;
  ReadXMLStream(doc, stream);
  NormalizeNamespacePrefixes(*doc);
  return doc;
}

namespace {

struct TKnownNamespace {
  std::string_view URI;
  std::string_view Prefix;  // the one the reader looks for
};
// Two URIs may share a prefix, as the transitional and strict forms of SpreadsheetML do, so both
// end up under the same names. An empty prefix means the names are made bare.
constexpr TKnownNamespace kKnownNamespaces[] = {
    {"http://schemas.openxmlformats.org/spreadsheetml/2006/main", ""},
    {"http://purl.oclc.org/ooxml/spreadsheetml/main", ""},
    {"http://schemas.openxmlformats.org/package/2006/relationships", ""},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", "r"},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
    {"http://purl.oclc.org/ooxml/drawingml/main", "a"},
    {"http://schemas.openxmlformats.org/drawingml/2006/chart", "c"},
    {"http://purl.oclc.org/ooxml/drawingml/chart", "c"},
    {"http://schemas.microsoft.com/office/drawing/2012/chart", "c15"},
    {"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main", "x14"},
    {"http://schemas.microsoft.com/office/excel/2006/main", "xm"},
};

// The URI must match exactly. The result points into the static table, or is null for a namespace
// the reader doesn't handle.
const TKnownNamespace* KnownNamespace(std::string_view AURI) {
  for (const TKnownNamespace& ns : kKnownNamespaces)
    if (ns.URI == AURI) return &ns;
  return nullptr;
}

// One namespace declaration in scope: prefix ("" for the default) and URI.
struct TNsBinding {
  std::string_view Prefix;
  std::string_view URI;
};

std::string_view PrefixOf(std::string_view AName) {
  const size_t colon = AName.find(':');
  return colon == std::string_view::npos ? std::string_view() : AName.substr(0, colon);
}

// The declarations of one element; True when any binds a known namespace to
// another prefix than the reader's.
bool CollectBindings(TDOMNode ANode, std::vector<TNsBinding>& AScope) {
  // The bindings are appended even when nothing is foreign, because an inner declaration has to
  // hide an outer one of the same prefix.
  bool foreign = false;
  for (pugi::xml_attribute attr = ANode.first_attribute(); attr; attr = attr.next_attribute()) {
    const std::string_view name = attr.name();
    if (name != "xmlns" && !name.starts_with("xmlns:")) continue;
    // "xmlns" has 5 characters and "xmlns:" 6, so "xmlns:s" gives "s" and a plain "xmlns" gives
    // the empty prefix.
    const std::string_view prefix = name.size() > 5 ? name.substr(6) : std::string_view();
    AScope.push_back({prefix, attr.value()});
    if (const TKnownNamespace* ns = KnownNamespace(attr.value())) foreign = foreign || ns->Prefix != prefix;
  }
  return foreign;
}

// The reader's name for AName in the scope; empty when it stays as it is.
std::string CanonicalName(std::string_view AName, const std::vector<TNsBinding>& AScope, bool AAttribute) {
  const std::string_view prefix = PrefixOf(AName);
  // Attributes without a prefix belong to no namespace.
  if (AAttribute && prefix.empty()) return {};
  // Searching from the back finds the innermost declaration first. That one decides alone, even if
  // its URI is unknown, since it hides the outer ones.
  for (auto it = AScope.rbegin(); it != AScope.rend(); ++it) {
    if (it->Prefix != prefix) continue;
    const TKnownNamespace* ns = KnownNamespace(it->URI);
    if (!ns || ns->Prefix == prefix) return {};
    // With "s" bound to SpreadsheetML, "s:c" becomes "c"; with DrawingML as the default namespace,
    // "blip" becomes "a:blip".
    const std::string_view local = prefix.empty() ? AName : AName.substr(prefix.size() + 1);
    return ns->Prefix.empty() ? std::string(local) : std::string(ns->Prefix) + ":" + std::string(local);
  }
  return {};
}

}  // namespace

void NormalizeNamespacePrefixes(TXMLDocument& ADoc) {
  const TDOMNode root = ADoc.document_element();
  if (!root) return;
  std::vector<TNsBinding> scope;
  // Files that use the reader's own prefixes on the root need no walk.
  if (!CollectBindings(root, scope) && PrefixOf(root.name()).empty()) return;
  // The root is collected again as the first frame of the walk, so its bindings must not be in the
  // list twice.
  scope.clear();
  struct TFrame {
    TDOMNode Node;
    // Number of bindings inherited from the ancestors, without the node's own.
    size_t ScopeSize;
  };
  std::vector<TFrame> stack{{root, 0}};
  while (!stack.empty()) {
    const TFrame frame = stack.back();
    stack.pop_back();
    // Drops what the previously visited subtree declared. The depth-first order guarantees the
    // list is at least this long, so this only ever shortens it.
    scope.resize(frame.ScopeSize);
    TDOMNode node = frame.Node;
    CollectBindings(node, scope);
    if (const std::string name = CanonicalName(node.name(), scope, false); !name.empty())
      node.set_name(name.c_str());
    // The xmlns declarations keep their names, as "xmlns" itself is not a prefix in the scope. The
    // views in the scope point at those names and rely on it.
    for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute())
      if (const std::string name = CanonicalName(attr.name(), scope, true); !name.empty())
        attr.set_name(name.c_str());
    const size_t size = scope.size();
    // Pushed last to first, so that the stack yields the children in document order.
    for (TDOMNode child = node.last_child(); child; child = child.previous_sibling())
      if (child.type() == pugi::node_element) stack.push_back({child, size});
  }
}

std::string SpreadsheetMLPrefix(std::string_view AStartTag) {
  // Works on raw tag text without a parser. A default declaration of SpreadsheetML is passed over
  // and the search goes on, as only a named prefix is of use here.
  for (size_t at = AStartTag.find("xmlns"); at != std::string_view::npos;
       at = AStartTag.find("xmlns", at + 5)) {
    size_t pos = at + 5;
    std::string_view prefix;
    if (pos < AStartTag.size() && AStartTag[pos] == ':') {
      const size_t end = AStartTag.find_first_of("= \t\r\n", pos + 1);
      if (end == std::string_view::npos) break;
      prefix = AStartTag.substr(pos + 1, end - pos - 1);
      pos = end;
    }
    pos = AStartTag.find_first_of("\"'", pos);
    if (pos == std::string_view::npos) break;
    // The value ends at the same kind of quote that opened it.
    const size_t close = AStartTag.find(AStartTag[pos], pos + 1);
    if (close == std::string_view::npos) break;
    const TKnownNamespace* ns = KnownNamespace(AStartTag.substr(pos + 1, close - pos - 1));
    // Package relationships also have an empty prefix in the table, so the URI is checked for
    // "spreadsheetml" too.
    if (ns && ns->Prefix.empty() && ns->URI.find("spreadsheetml") != std::string_view::npos &&
        !prefix.empty())
      return std::string(prefix);
  }
  return "x";
}

bool NodeNameIs(TDOMNode ANode, std::string_view AName) {
  const std::string_view name = ANode.name();
  if (name == AName) return true;
  return name.size() == AName.size() + 2 && name.substr(0, 2) == "x:" && name.substr(2) == AName;
}

std::string_view LocalName(std::string_view AName) {
  const size_t colon = AName.find(':');
  return colon == std::string_view::npos ? AName : AName.substr(colon + 1);
}

bool IsNamed(TDOMNode ANode, std::string_view ALocalName) {
  return ANode.type() == pugi::node_element && LocalName(ANode.name()) == ALocalName;
}

TDOMNode PlainChildNode(TDOMNode AParent, std::string_view AName) {
  for (TDOMNode child = AParent.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && AName == child.name()) return child;
  return {};
}

// Two passes over the children let a bare name win even when an "x:" sibling comes before it.
TDOMNode ChildNode(TDOMNode AParent, std::string_view AName) {
  if (const TDOMNode plain = PlainChildNode(AParent, AName)) return plain;
  return PlainChildNode(AParent, "x:" + std::string(AName));
}

// Compares the full name, prefix included, and counts an attribute with an empty value as present.
bool HasAttr(TDOMNode ANode, std::string_view AName) {
  for (pugi::xml_attribute attr = ANode.first_attribute(); attr; attr = attr.next_attribute())
    if (AName == attr.name()) return true;
  return false;
}

int32_t AttrToInt(TDOMNode ANode, std::string_view AName) {
  const std::string text = GetAttrValue(ANode, AName);
  int32_t value = 0;
  if (!TryStrToInt(text, value))
    throw ERoDadovediradReader(Format(rsAttributeNotWholeNumber, std::string(AName), text, ANode.name()));
  return value;
}

// The decimal separator is passed explicitly, so "1.5" doesn't depend on a default separator.
double AttrToFloat(TDOMNode ANode, std::string_view AName) {
  const std::string text = GetAttrValue(ANode, AName);
  double value = 0;
  if (!TryStrToFloat(text, value, '.'))
    throw ERoDadovediradReader(Format(rsAttributeNotNumber, std::string(AName), text, ANode.name()));
  return value;
}

}  // namespace celvane
