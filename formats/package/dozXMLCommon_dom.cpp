#include <algorithm>
#include <atomic>
#include <cstdint>

#include "formats/package/dozXMLCommon.h"
#include "formats/package/packagestrings.h"
#include "runtime/Format.h"
#include "runtime/ReadBudget.h"

namespace celvane {

namespace {

// The defaults plus kept white space and comment nodes. Nothing that reads a
// DTD or expands a declared entity is switched on: a DOCTYPE is skipped and
// "&name;" of an undeclared entity stays literal text.
constexpr unsigned int kXMLParseOptions = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments;

std::atomic<uint64_t> gMaxDocumentBytes{0};

[[noreturn]] void RaiseMalformed(const pugi::xml_parse_result& AResult) {
  throw ERoDadovediradReader(
      Format(rsMalformedXMLDocument, static_cast<int64_t>(AResult.offset), AResult.description()));
}

// What a parsed document takes: its text, parsed in place, a node for each
// element and each text between tags, and a record for each attribute.
// Counting the markup is far quicker than the parse.
uint64_t DocumentBytes(const char* AText, size_t ASize) {
  constexpr uint64_t kPerNode = 64;
  constexpr uint64_t kPerAttribute = 40;
  uint64_t nodes = 0, attributes = 0;
  for (size_t i = 0; i < ASize; ++i) {
    const char c = AText[i];
    const char next = i + 1 < ASize ? AText[i + 1] : '<';
    nodes += (c == '<' && next != '/') + (c == '>' && next != '<');
    attributes += c == '=';
  }
  return ASize + nodes * kPerNode + attributes * kPerAttribute;
}

// Fragments are cut out of parts that are streamed; one past the bound is
// refused like a part. A text short enough that no markup could take it past
// the bound is not counted.
void CheckFragmentBound(const char* AText, size_t ASize) {
  constexpr uint64_t kMostPerByte = 65;
  const uint64_t bound = MaxXMLDocumentBytes();
  if (ASize <= bound / kMostPerByte) return;
  const uint64_t bytes = DocumentBytes(AText, ASize);
  if (bytes > bound)
    throw ERoDadovediradReader(Format(rsXMLElementTooLarge, static_cast<int64_t>(ASize),
                                      static_cast<int64_t>(bytes >> 20), static_cast<int64_t>(bound >> 20)));
}

}  // namespace

uint64_t MaxXMLDocumentBytes() {
  const uint64_t bound = gMaxDocumentBytes.load(std::memory_order_relaxed);
  return bound ? bound : kMaxXMLDocumentBytes;
}

void SetMaxXMLDocumentBytes(uint64_t ABytes) {
  gMaxDocumentBytes.store(ABytes, std::memory_order_relaxed);
}

TXMLDocument::~TXMLDocument() {
  ReleaseReadMemory(FCharged);
}

void ReadXMLStream(std::unique_ptr<TXMLDocument>& ADoc, TStream& AStream) {
  const int64_t size = std::max<int64_t>(0, AStream.Size() - AStream.Position());
  if (static_cast<uint64_t>(size) > SIZE_MAX / 2) throw ERoDadovediradReader(rsXMLDocumentTooLarge);
  // The parser takes over the buffer and parses it in place, so the part is
  // held in memory only once.
  auto* buffer = static_cast<char*>(pugi::get_memory_allocation_function()(static_cast<size_t>(size) + 1));
  if (!buffer) throw ERoDadovediradReader(rsXMLDocumentTooLarge);
  try {
    AStream.ReadBuffer(buffer, size);
  } catch (...) {
    pugi::get_memory_deallocation_function()(buffer);
    throw;
  }
  auto doc = std::make_unique<TXMLDocument>();
  const uint64_t bytes = DocumentBytes(buffer, static_cast<size_t>(size));
  if (bytes > MaxXMLDocumentBytes()) {
    pugi::get_memory_deallocation_function()(buffer);
    throw ERoDadovediradReader(Format(rsXMLPartTooLarge, size, static_cast<int64_t>(bytes >> 20),
                                      static_cast<int64_t>(MaxXMLDocumentBytes() >> 20)));
  }
  // The document gives the charge back when it goes.
  doc->FCharged = static_cast<size_t>(bytes);
  try {
    ChargeAndCheckReadMemory(doc->FCharged);
  } catch (...) {
    pugi::get_memory_deallocation_function()(buffer);
    throw;
  }
  const pugi::xml_parse_result result =
      doc->load_buffer_inplace_own(buffer, static_cast<size_t>(size), kXMLParseOptions, pugi::encoding_auto);
  if (!result) RaiseMalformed(result);
  ADoc = std::move(doc);
}

void ReadXMLFragment(std::unique_ptr<TXMLDocument>& ADoc, std::string_view AText) {
  CheckFragmentBound(AText.data(), AText.size());
  auto doc = std::make_unique<TXMLDocument>();
  const pugi::xml_parse_result result = doc->load_buffer(
      AText.data(), AText.size(), kXMLParseOptions | pugi::parse_fragment, pugi::encoding_utf8);
  if (!result) RaiseMalformed(result);
  ADoc = std::move(doc);
}

std::string GetNodeTextContent(TDOMNode ANode) {
  std::string result;
  // A walk by sibling and parent links: the depth of a document costs no stack.
  TDOMNode node = ANode.first_child();
  while (node && node != ANode) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) result += node.value();
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != ANode && !node.next_sibling()) node = node.parent();
    if (node != ANode) node = node.next_sibling();
  }
  return result;
}

void ParseXMLFragment(TXMLDocument& ADoc, char* AText, size_t ASize) {
  CheckFragmentBound(AText, ASize);
  const pugi::xml_parse_result result =
      ADoc.load_buffer_inplace(AText, ASize, kXMLParseOptions, pugi::encoding_utf8);
  if (!result) RaiseMalformed(result);
}

void AppendXMLFragment(TDOMNode AParent, const char* AText, size_t ASize) {
  CheckFragmentBound(AText, ASize);
  const pugi::xml_parse_result result =
      AParent.append_buffer(AText, ASize, kXMLParseOptions, pugi::encoding_utf8);
  if (!result) RaiseMalformed(result);
}

std::string GetAttrValue(TDOMNode ANode, std::string_view AName) {
  for (pugi::xml_attribute attr = ANode.first_attribute(); attr; attr = attr.next_attribute())
    if (AName == attr.name()) return attr.value();
  return "";
}

std::string GetNodeValue(TDOMNode ANode) {
  const TDOMNode child = ANode.first_child();
  if (child.type() == pugi::node_pcdata) return child.value();
  return "";
}

}  // namespace celvane
