#include "runtime/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Lower case without "-", "_" and blanks, so that "UTF-8", "utf_8" and "utf8" agree.
std::string CompactName(std::string_view AName) {
  std::string result;
  for (const char c : AName) {
    if (c == '-' || c == '_' || c == ' ') continue;
    result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  return result;
}

bool AllDigits(std::string_view AText) {
  if (AText.empty()) return false;
  for (const char c : AText)
    if (c < '0' || c > '9') return false;
  return true;
}

// The converter's name for one of our encoding names.
std::string IconvName(const std::string& AEncoding) {
  const std::string name = CompactName(AEncoding);
  if (name.empty() || IsUTF8EncodingName(name)) return "UTF-8";
  if (name == "ucs2le" || name == "utf16le") return "UTF-16LE";
  if (name == "ucs2be" || name == "utf16be") return "UTF-16BE";
  if (name.rfind("cp", 0) == 0 && AllDigits(std::string_view(name).substr(2))) return "CP" + name.substr(2);
  if (name.rfind("iso8859", 0) == 0 && AllDigits(std::string_view(name).substr(7)))
    return "ISO-8859-" + name.substr(7);
  if (name == "ansi") return "CP1252";
  return AEncoding;
}

}  // namespace

bool IsUTF8EncodingName(std::string_view AEncoding) {
  const std::string name = CompactName(AEncoding);
  return name == "utf8" || name == "utf8bom";
}

bool IsUTF8BOMEncodingName(std::string_view AEncoding) {
  return CompactName(AEncoding) == "utf8bom";
}

bool IsUTF16EncodingName(std::string_view AEncoding) {
  const std::string name = CompactName(AEncoding);
  return name == "ucs2le" || name == "ucs2be" || name == "utf16le" || name == "utf16be";
}

TsTextConverter::TsTextConverter(const std::string& AFromEncoding, const std::string& AToEncoding) {
  const std::string from = IconvName(AFromEncoding);
  const std::string to = IconvName(AToEncoding);
  if (from == "UTF-8" && to == "UTF-8") return;
  iconv_t handle = iconv_open(to.c_str(), from.c_str());
  if (handle == reinterpret_cast<iconv_t>(-1))
    throw EConvertError(
        Format("Unknown text encoding \"%s\"", from == "UTF-8" ? AToEncoding : AFromEncoding));
  FHandle = handle;
  FFromUTF8 = from == "UTF-8";
  if (to != "UTF-8") {
    // The target's own "?", e.g. two bytes in UTF-16.
    FReplacement.clear();
    if (FFromUTF8) Convert("?", FReplacement);
    if (FReplacement.empty()) FReplacement.assign(1, '?');  // the literal trips a false -Wrestrict in g++ 12
  }
}

TsTextConverter::~TsTextConverter() {
  if (FHandle) iconv_close(static_cast<iconv_t>(FHandle));
}

void TsTextConverter::Convert(std::string_view AText, std::string& AResult) {
  AResult.clear();
  if (!FHandle) {
    AResult.assign(AText);
    if (!IsValidUTF8(AResult)) ReplaceInvalidUTF8(AResult);
    return;
  }
  auto handle = static_cast<iconv_t>(FHandle);
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(AText.data());
  size_t inLeft = AText.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof(buffer);
    const size_t rc = iconv(handle, &in, &inLeft, &out, &outLeft);
    const int err = rc == static_cast<size_t>(-1) ? errno : 0;
    AResult.append(buffer, static_cast<size_t>(out - buffer));
    if (err == 0 || err == E2BIG) continue;
    if (err != EILSEQ && err != EINVAL)
      throw EConvertError(Format("Text conversion failed: %s", std::strerror(err)));
    size_t skip = 1;
    if (FFromUTF8) {
      const int32_t size = UTF8CodepointSize(std::string_view(in, inLeft));
      if (size > 1 && static_cast<size_t>(size) <= inLeft && IsValidUTF8(std::string_view(in, size)))
        skip = static_cast<size_t>(size);
    }
    in += skip;
    inLeft -= skip;
    AResult += FReplacement;
  }
  char* out = buffer;
  size_t outLeft = sizeof(buffer);
  iconv(handle, nullptr, nullptr, &out, &outLeft);
  AResult.append(buffer, static_cast<size_t>(out - buffer));
}

}  // namespace celvane
