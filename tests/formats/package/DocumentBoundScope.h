#pragma once
// The bound on one part's parsed document, lowered while the scope lives, so
// that a small generated part stands for one of gigabytes.
#include <cstdint>
#include <string>

#include "formats/package/dozXMLCommon.h"

namespace celvane::testing {

struct TDocumentBoundScope {
  explicit TDocumentBoundScope(uint64_t ABytes) { SetMaxXMLDocumentBytes(ABytes); }
  ~TDocumentBoundScope() { SetMaxXMLDocumentBytes(0); }
  TDocumentBoundScope(const TDocumentBoundScope&) = delete;
  TDocumentBoundScope& operator=(const TDocumentBoundScope&) = delete;
};

// AText of ACount empty elements <a/>: 4 bytes each, about 64 once parsed.
inline std::string EmptyElements(size_t ACount) {
  std::string text;
  text.reserve(ACount * 4);
  for (size_t i = 0; i < ACount; ++i) text += "<a/>";
  return text;
}

}  // namespace celvane::testing
