#include "formats/ooxml/xlsxooxml_dom.h"

#include "model/dozTypes.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

std::unique_ptr<TXMLDocument> ParseXMLText(std::string_view AText) {
  TMemoryStream stream(AText);
  std::unique_ptr<TXMLDocument> doc;
  ReadXMLStream(doc, stream);
  return doc;
}

bool NodeNameIs(TDOMNode ANode, std::string_view AName) {
  const std::string_view name = ANode.name();
  if (name == AName) return true;
  return name.size() == AName.size() + 2 && name.substr(0, 2) == "x:" && name.substr(2) == AName;
}

TDOMNode PlainChildNode(TDOMNode AParent, std::string_view AName) {
  for (TDOMNode child = AParent.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && AName == child.name()) return child;
  return {};
}

TDOMNode ChildNode(TDOMNode AParent, std::string_view AName) {
  if (const TDOMNode plain = PlainChildNode(AParent, AName)) return plain;
  return PlainChildNode(AParent, "x:" + std::string(AName));
}

bool HasAttr(TDOMNode ANode, std::string_view AName) {
  for (pugi::xml_attribute attr = ANode.first_attribute(); attr; attr = attr.next_attribute())
    if (AName == attr.name()) return true;
  return false;
}

int32_t AttrToInt(TDOMNode ANode, std::string_view AName) {
  const std::string text = GetAttrValue(ANode, AName);
  int32_t value = 0;
  if (!TryStrToInt(text, value))
    throw ERoDadovediradReader(Format("The attribute %s=\"%s\" of the element \"%s\" is not a whole number.",
                                      std::string(AName), text, ANode.name()));
  return value;
}

double AttrToFloat(TDOMNode ANode, std::string_view AName) {
  const std::string text = GetAttrValue(ANode, AName);
  double value = 0;
  if (!TryStrToFloat(text, value, '.'))
    throw ERoDadovediradReader(Format("The attribute %s=\"%s\" of the element \"%s\" is not a number.",
                                      std::string(AName), text, ANode.name()));
  return value;
}

}  // namespace celvane
