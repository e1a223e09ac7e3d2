#include <algorithm>
#include <charconv>

#include "formats/text/dozXMLCommon.h"

namespace celvane {

TXMLTextWriter::TXMLTextWriter(TStream& AStream) : FStream(AStream) {
  FBuffer.reserve(kFlushSize + 4096);
}

void TXMLTextWriter::AppendInt(int64_t AValue) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof(digits), AValue);
  (void)ec;
  FBuffer.append(digits, end);
}

void TXMLTextWriter::AppendXMLText(std::string_view AText) {
  if (AText.find_first_of("&<>\"'%") == std::string_view::npos)
    Append(AText);
  else
    Append(UTF8TextToXMLText(AText));
}

bool TXMLTextWriter::AppendValidXMLText(std::string_view AText) {
  const bool plain = std::all_of(AText.begin(), AText.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20) return b == '\t' || b == '\n' || b == '\r';
    return b < 0x80 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'' && c != '%';
  });
  if (plain) {
    Append(AText);
    return true;
  }
  std::string text(AText);
  const bool valid = ValidXMLText(text, true);
  Append(text);
  return valid;
}

void TXMLTextWriter::Flush() {
  if (FBuffer.empty()) return;
  FStream.WriteBuffer(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
  FBuffer.clear();
}

}  // namespace celvane
