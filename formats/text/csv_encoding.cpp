#include <string_view>

#include "formats/text/dozcsv.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Valid UTF-8, except that a sequence cut off by the end of the text counts as whole.
bool ValidUTF8Prefix(std::string_view AText) {
  size_t i = 0;
  while (i < AText.size()) {
    const auto b = static_cast<unsigned char>(AText[i]);
    size_t len = 1;
    if (b >= 0xC2 && b <= 0xDF)
      len = 2;
    else if (b >= 0xE0 && b <= 0xEF)
      len = 3;
    else if (b >= 0xF0 && b <= 0xF4)
      len = 4;
    else if (b >= 0x80)
      return false;
    if (i + len > AText.size()) {
      // Cut off by the end of the sample: what there is must still fit.
      for (size_t k = i + 1; k < AText.size(); ++k)
        if ((static_cast<unsigned char>(AText[k]) & 0xC0) != 0x80) return false;
      return true;
    }
    if (!IsValidUTF8(AText.substr(i, len))) return false;
    i += len;
  }
  return true;
}

}  // namespace

std::string GuessEncoding(std::string_view ASample, bool AWholeFile) {
  if (ASample.substr(0, 3) == "\xEF\xBB\xBF") return "utf8bom";
  if (ASample.substr(0, 2) == "\xFF\xFE") return "ucs2le";
  if (ASample.substr(0, 2) == "\xFE\xFF") return "ucs2be";
  constexpr std::string_view kDirective = "{%encoding ";
  const size_t start = ASample.find(kDirective);
  if (start != std::string_view::npos) {
    const size_t nameStart = start + kDirective.size();
    const size_t end = ASample.find('}', nameStart);
    if (end != std::string_view::npos && end > nameStart)
      return std::string(ASample.substr(nameStart, end - nameStart));
  }
  if (AWholeFile ? IsValidUTF8(ASample) : ValidUTF8Prefix(ASample)) return "utf8";
  return "iso88591";
}

}  // namespace celvane
