#pragma once
// Small walks over the DOM of a package part that the OpenDocument readers share.
#include <cstring>
#include <vector>

#include "formats/package/dozXMLCommon.h"

namespace celvane {

// An element of exactly that name, prefix included.
inline bool IsNamed(TDOMNode ANode, const char* AName) {
  return ANode.type() == pugi::node_element && std::strcmp(ANode.name(), AName) == 0;
}

// A length attribute in millimetres; false when it is absent or no length.
bool LengthMm(TDOMNode ANode, const char* AAttr, double& AMm);
double LengthMmOr(TDOMNode ANode, const char* AAttr, double ADefault);

// The first child element of that name, or no node.
inline TDOMNode ChildNamed(TDOMNode ANode, const char* AName) {
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling())
    if (IsNamed(child, AName)) return child;
  return {};
}

// Visits the descendants of ANode in document order without recursion: a node
// for which AEnter answers true is descended into (while fewer than AMaxDepth
// are open), every other one is handed to AVisit.
template <typename TEnter, typename TVisit>
void WalkDescendants(TDOMNode ANode, size_t AMaxDepth, TEnter AEnter, TVisit AVisit) {
  std::vector<TDOMNode> open;
  TDOMNode node = ANode.first_child();
  while (node || !open.empty()) {
    if (!node) {
      node = open.back().next_sibling();
      open.pop_back();
      continue;
    }
    if (open.size() < AMaxDepth && AEnter(node)) {
      open.push_back(node);
      node = node.first_child();
      continue;
    }
    AVisit(node);
    node = node.next_sibling();
  }
}

}  // namespace celvane
