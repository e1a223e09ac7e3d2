/*
 * Converts text between encodings through iconv, and checks and repairs text that is UTF-8 on both
 * sides without it. Encoding names are first reduced to a compact form and mapped to the names
 * iconv knows; the constructor then opens the handle, and a null handle marks the UTF-8 to UTF-8
 * case. Convert handles a whole text, while ConvertPart takes it piece by piece and reports how
 * many bytes it used. Bytes that cannot be converted are replaced and do not stop the conversion.
 */
#include "runtime/TextEncoding.h"

#include <iconv.h>

#include <algorithm>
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
    // Folding by arithmetic keeps the result independent of the locale.
    result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  return result;
}

// Empty text does not count as digits, so a bare "cp" is not taken for a code page.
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
  // "cp-1252" arrives here as "cp1252" and leaves as "CP1252". A name that matches no rule is
  // handed to iconv as the caller wrote it.
  if (name.rfind("cp", 0) == 0 && AllDigits(std::string_view(name).substr(2))) return "CP" + name.substr(2);
  if (name.rfind("iso8859", 0) == 0 && AllDigits(std::string_view(name).substr(7)))
    return "ISO-8859-" + name.substr(7);
  if (name == "ansi") return "CP1252";
  return AEncoding;
}

// The ISO-8859-1 character of a byte, in UTF-8.
void AppendLatin1(char AByte, std::string& AResult) {
  // char may be signed, so the shift below needs the unsigned value. Byte E9 gives C0 | 3 = C3 and
  // 80 | 29 = A9 in hex, the UTF-8 form of U+00E9.
  const auto b = static_cast<unsigned char>(AByte);
  if (b < 0x80) {
    AResult += AByte;
    return;
  }
  AResult += static_cast<char>(0xC0 | (b >> 6));
  AResult += static_cast<char>(0x80 | (b & 0x3F));
}

}  // namespace

bool IsUTF8EncodingName(std::string_view AEncoding) {
  const std::string name = CompactName(AEncoding);
  return name == "utf8" || name == "utf8bom";
}

bool IsUTF8BOMEncodingName(std::string_view AEncoding) {
  return CompactName(AEncoding) == "utf8bom";
}

// A bare "utf16" gives false, since the name has to state the byte order.
bool IsUTF16EncodingName(std::string_view AEncoding) {
  const std::string name = CompactName(AEncoding);
  return name == "ucs2le" || name == "ucs2be" || name == "utf16le" || name == "utf16be";
}

TsTextConverter::TsTextConverter(const std::string& AFromEncoding, const std::string& AToEncoding) {
  const std::string from = IconvName(AFromEncoding);
  const std::string to = IconvName(AToEncoding);
  if (from == "UTF-8" && to == "UTF-8") return;
  iconv_t handle = iconv_open(to.c_str(), from.c_str());
  // iconv_open reports failure as -1, not null. With a UTF-8 source the target must be the name it
  // rejected, so that one goes into the message.
  if (handle == reinterpret_cast<iconv_t>(-1))
    throw EConvertError(
        Format("Unknown text encoding \"%s\"", from == "UTF-8" ? AToEncoding : AFromEncoding));
  FHandle = handle;
  FFromUTF8 = from == "UTF-8";
  if (from.rfind("UTF-16", 0) == 0 || from.rfind("UCS-2", 0) == 0)
    FSourceUnit = 2;
  else if (from.rfind("UTF-32", 0) == 0 || from.rfind("UCS-4", 0) == 0)
    FSourceUnit = 4;
  if (FFromUTF8) {
    // The target's own "?", e.g. two bytes in UTF-16.
    FReplacement.clear();
    // FHandle and FFromUTF8 must be set by now, because Convert works through them.
    Convert("?", FReplacement);
    if (FReplacement.empty()) FReplacement.assign(1, '?');  // the literal trips a false -Wrestrict in g++ 12
  } else {
    FReplacement = "\xEF\xBF\xBD";
  }
}

TsTextConverter::~TsTextConverter() {
  if (FHandle) iconv_close(static_cast<iconv_t>(FHandle));
}

void TsTextConverter::Convert(std::string_view AText, std::string& AResult) {
  AResult.clear();
  // Resets the shift state that an earlier text may have left in the handle.
  if (FHandle) iconv(static_cast<iconv_t>(FHandle), nullptr, nullptr, nullptr, nullptr);
  ConvertPart(AText, AResult, true);
}

// What stands for the bytes of AText that start no character: towards UTF-8
// each byte is its ISO-8859-1 character (a unit of a wider source is U+FFFD).
void TsTextConverter::AppendUndecodable(std::string_view AText, std::string& AResult) const {
  // One replacement stands for the whole span, however many bytes it has. The handle test keeps
  // UTF-8 to UTF-8 out of this branch, so its bad bytes reach the ISO-8859-1 loop below.
  if (FFromUTF8 && FHandle) {
    AResult += FReplacement;
    return;
  }
  if (FSourceUnit > 1) {
    AResult += FReplacement;
    return;
  }
  for (const char c : AText) AppendLatin1(c, AResult);
}

// Appends to AResult and returns the number of bytes used. Unless AFinal is set, a character cut
// off at the end is left unused, and the caller has to put those bytes in front of the next part.
size_t TsTextConverter::ConvertPart(std::string_view AText, std::string& AResult, bool AFinal) {
  if (!FHandle) {
    size_t i = 0;
    while (i < AText.size()) {
      const int64_t bad = FindInvalidUTF8Codepoint(AText.substr(i));
      if (bad < 0) {
        AResult.append(AText.substr(i));
        return AText.size();
      }
      AResult.append(AText.substr(i, static_cast<size_t>(bad)));
      i += static_cast<size_t>(bad);
      if (!AFinal && IsValidUTF8Start(AText.substr(i))) return i;
      // Only one byte is replaced before the check resumes, so valid text right after a bad byte
      // is kept.
      AppendUndecodable(AText.substr(i, 1), AResult);
      ++i;
    }
    return i;
  }
  auto handle = static_cast<iconv_t>(FHandle);
  char* in = const_cast<char*>(AText.data());
  size_t inLeft = AText.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof(buffer);
    const size_t rc = iconv(handle, &in, &inLeft, &out, &outLeft);
    const int err = rc == static_cast<size_t>(-1) ? errno : 0;
    // Output made before an error is valid and has to be kept. E2BIG only means that the buffer is
    // full, so the loop goes on with an empty one.
    AResult.append(buffer, static_cast<size_t>(out - buffer));
    if (err == 0 || err == E2BIG) continue;
    if (err != EILSEQ && err != EINVAL)
      throw EConvertError(Format("Text conversion failed: %s", std::strerror(err)));
    if (err == EINVAL && !AFinal) break;  // the rest of a character comes with the next part
    // A character cut off at the end of the final part is skipped whole; otherwise one source unit
    // goes, which keeps two- and four-byte sources aligned.
    size_t skip = err == EINVAL ? inLeft : std::min(FSourceUnit, inLeft);
    if (FFromUTF8 && err == EILSEQ) {
      const int32_t size = UTF8CodepointSize(std::string_view(in, inLeft));
      // A valid character that the target lacks is skipped as a whole. The euro sign, three bytes
      // in UTF-8, thus becomes one replacement in ISO-8859-1 and not three.
      if (size > 1 && static_cast<size_t>(size) <= inLeft && IsValidUTF8(std::string_view(in, size)))
        skip = static_cast<size_t>(size);
    }
    AppendUndecodable(std::string_view(in, skip), AResult);
    in += skip;
    inLeft -= skip;
  }
  // Encodings with shift states may need closing bytes, which iconv writes when called without
  // input.
  if (AFinal) {
    char* out = buffer;
    size_t outLeft = sizeof(buffer);
    iconv(handle, nullptr, nullptr, &out, &outLeft);
    AResult.append(buffer, static_cast<size_t>(out - buffer));
  }
  return AText.size() - inLeft;
}

// Plain "utf8" gets no mark, only "utf8bom" does, whereas the UTF-16 names listed here get theirs.
std::string ByteOrderMark(std::string_view AEncoding) {
  const std::string name = CompactName(AEncoding);
  if (name == "utf8bom") return "\xEF\xBB\xBF";
  if (name == "ucs2le" || name == "utf16le") return "\xFF\xFE";
  if (name == "ucs2be" || name == "utf16be") return "\xFE\xFF";
  return {};
}

}  // namespace celvane
