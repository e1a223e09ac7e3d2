/*
 * Cuts XML text into tokens by searching for delimiters, and keeps the text in UTF-8 while pieces
 * of it arrive. Bytes go in through Take, Next moves a position over the held text one token at a
 * time, and the decoding helpers turn raw values into plain text. Next reports an incomplete token
 * by returning false with the position unmoved, so the token is scanned again from its start once
 * more bytes are there. Tokens and attributes are views, so they must be used before the next Take
 * or Finish.
 */
#include "formats/package/dozXMLChunkScan.h"

#include <algorithm>
#include <cstring>

#include "formats/package/dozXMLScanner.h"
#include "formats/package/packagestrings.h"
#include "model/dozTypes.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

bool IsSpace(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

bool IsNameEnd(char C) {
  return IsSpace(C) || C == '>' || C == '/' || C == '=';
}

[[noreturn]] void RaiseMalformed(std::string_view AWhat, size_t APos) {
  throw ERoDadovediradReader(Format(rsMalformedXMLAt, static_cast<int64_t>(APos), AWhat));
}

// The end of the markup that closes with ATerminator, npos when the text ends first.
size_t FindEnd(std::string_view AData, size_t AFrom, std::string_view ATerminator) {
  const size_t at = AData.find(ATerminator, AFrom);
  return at == std::string_view::npos ? at : at + ATerminator.size();
}

}  // namespace

void AppendXMLText(std::string_view ARaw, std::string& AOut) {
  AppendXMLDecoded(ARaw, false, AOut);
}

void AppendXMLAttribute(std::string_view ARaw, std::string& AOut) {
  AppendXMLDecoded(ARaw, true, AOut);
}

// The result views either ARaw or AScratch, so both must outlive it, and a second call with the
// same scratch string overwrites the first decoded value.
std::string_view DecodedXMLAttribute(std::string_view ARaw, std::string& AScratch) {
  if (ARaw.find_first_of("&\r\n\t") == std::string_view::npos) return ARaw;
  AScratch.clear();
  AppendXMLAttribute(ARaw, AScratch);
  return AScratch;
}

int UTF16PartByteOrder(std::string_view AFirstBytes) {
  if (AFirstBytes.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(AFirstBytes[0]);
  // A missing second byte counts as 0xFF rather than 0, which would make a lone "<" look like
  // little-endian UTF-16.
  const auto b1 = AFirstBytes.size() > 1 ? static_cast<unsigned char>(AFirstBytes[1]) : 0xFF;
  if ((b0 == 0xFF && b1 == 0xFE) || (b0 == '<' && b1 == 0)) return 1;
  if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 == '<')) return 2;
  return 0;
}

std::string UTF8OfUTF16Part(std::string_view AData, int AByteOrder) {
  // An odd byte at the end is dropped.
  const size_t count = AData.size() / 2;
  // The offset of the low byte in each pair; the high byte is at the other offset. The bytes 00 3C
  // with order 2 give lo = 3C and hi = 00, the unit U+003C.
  const size_t lowByte = AByteOrder == 1 ? 0 : 1;
  std::u16string wide(count, u'\0');
  for (size_t i = 0; i < count; ++i) {
    const auto lo = static_cast<unsigned char>(AData[2 * i + lowByte]);
    const auto hi = static_cast<unsigned char>(AData[2 * i + 1 - lowByte]);
    wide[i] = static_cast<char16_t>(lo | (hi << 8));
  }
  if (!wide.empty() && wide[0] == u'\xFEFF') wide.erase(0, 1);
  return UTF16ToUTF8(wide);
}

std::string_view TsXMLChunkScanner::Attribute(std::string_view AName) const {
  for (const TsXMLAttribute& attr : FAttributes)
    if (attr.Name == AName) return attr.RawValue;
  return {};
}

bool TsXMLChunkScanner::HasAttribute(std::string_view AName) const {
  for (const TsXMLAttribute& attr : FAttributes)
    if (attr.Name == AName) return true;
  return false;
}

// Sets AEnd behind the ">" and returns true, or returns false when the data end first. By then the
// name and some attributes may already be stored, so they mean nothing after false.
bool TsXMLChunkScanner::ScanStartTag(std::string_view AData, size_t APos, size_t& AEnd,
                                     TsXMLChunkToken& AToken) {
  const char* data = AData.data();
  const size_t size = AData.size();
  size_t i = APos + 1;
  const size_t nameStart = i;
  while (i < size && !IsNameEnd(data[i])) ++i;
  // A name that touches the end of the data may go on in the next piece, so it is not accepted
  // yet.
  if (i == size) return false;
  if (i == nameStart) RaiseMalformed("a tag without a name", APos);
  AToken.Name = AData.substr(nameStart, i - nameStart);
  FAttributes.clear();
  for (;;) {
    while (i < size && IsSpace(data[i])) ++i;
    if (i == size) return false;
    const char c = data[i];
    if (c == '>') {
      AToken.SelfClosing = false;
      AEnd = i + 1;
      return true;
    }
    if (c == '/') {
      if (i + 1 == size) return false;
      if (data[i + 1] != '>') RaiseMalformed("\"/\" inside a tag", i);
      AToken.SelfClosing = true;
      AEnd = i + 2;
      return true;
    }
    const size_t attrStart = i;
    while (i < size && !IsNameEnd(data[i])) ++i;
    if (i == size) return false;
    if (i == attrStart) RaiseMalformed("an attribute without a name", i);
    const std::string_view attrName = AData.substr(attrStart, i - attrStart);
    while (i < size && IsSpace(data[i])) ++i;
    if (i == size) return false;
    if (data[i] != '=') RaiseMalformed("an attribute without a value", i);
    ++i;
    while (i < size && IsSpace(data[i])) ++i;
    if (i == size) return false;
    const char quote = data[i];
    if (quote != '"' && quote != '\'') RaiseMalformed("an attribute value without quotes", i);
    // Only the quote that opened the value closes it, so a ">" or the other kind of quote may
    // stand inside.
    const void* close = std::memchr(data + i + 1, quote, size - i - 1);
    if (!close) return false;
    const size_t valueEnd = static_cast<size_t>(static_cast<const char*>(close) - data);
    FAttributes.push_back({attrName, AData.substr(i + 1, valueEnd - i - 1)});
    i = valueEnd + 1;
    // When the data end right behind the quote, this check is left to the next scan, as the loop
    // then returns false.
    if (i < size && !IsSpace(data[i]) && data[i] != '>' && data[i] != '/')
      RaiseMalformed("attributes without a blank between them", i);
  }
}

bool TsXMLChunkScanner::Next(std::string_view AData, size_t& APos, TsXMLChunkToken& AToken, bool AFinal) {
  const size_t size = AData.size();
  if (APos >= size) return false;
  const char* data = AData.data();
  size_t end = std::string_view::npos;
  if (data[APos] != '<') {
    const void* lt = std::memchr(data + APos, '<', size - APos);
    // Text with no "<" behind it may continue in the next piece; only the final call takes it up
    // to the end.
    if (!lt && !AFinal) return false;
    end = lt ? static_cast<size_t>(static_cast<const char*>(lt) - data) : size;
    AToken.Kind = TsXMLTokenKind::Text;
    AToken.Text = AData.substr(APos, end - APos);
  } else if (APos + 1 < size && data[APos + 1] == '/') {
    const void* gt = std::memchr(data + APos, '>', size - APos);
    if (gt) {
      end = static_cast<size_t>(static_cast<const char*>(gt) - data) + 1;
      size_t nameEnd = APos + 2;
      while (nameEnd < end - 1 && !IsSpace(data[nameEnd])) ++nameEnd;
      AToken.Kind = TsXMLTokenKind::EndTag;
      AToken.Name = AData.substr(APos + 2, nameEnd - APos - 2);
      if (AToken.Name.empty()) RaiseMalformed("an end tag without a name", APos);
    }
  } else if (APos + 1 < size && (data[APos + 1] == '!' || data[APos + 1] == '?')) {
    const std::string_view rest = AData.substr(APos);
    // Nine characters tell a CDATA section from other markup. A shorter rest waits for more, even
    // a complete "<?a?>", unless the text is final.
    if (rest.size() < 9 && !AFinal) return false;
    if (rest.substr(0, 9) == "<![CDATA[") {
      end = FindEnd(AData, APos + 9, "]]>");
      if (end != std::string_view::npos) {
        AToken.Kind = TsXMLTokenKind::CData;
        // 12 is the opener's 9 characters plus the 3 of "]]>": for "<![CDATA[ab]]>" at 0, end is
        // 14 and the length 2.
        AToken.Text = AData.substr(APos + 9, end - APos - 12);
      }
    } else {
      // The search starts behind the opener, so the dashes of "<!--" cannot count as part of the
      // closing "-->".
      if (rest.substr(0, 4) == "<!--")
        end = FindEnd(AData, APos + 4, "-->");
      else if (rest[1] == '?')
        end = FindEnd(AData, APos + 2, "?>");
      else
        end = FindEnd(AData, APos + 2, ">");
      AToken.Kind = TsXMLTokenKind::Markup;
    }
  } else if (APos + 1 < size) {
    AToken.Kind = TsXMLTokenKind::StartTag;
    if (!ScanStartTag(AData, APos, end, AToken)) end = std::string_view::npos;
  }
  // A "<" that is the last character held enters none of the branches above and also arrives here
  // with no end.
  if (end == std::string_view::npos) {
    if (AFinal) RaiseMalformed("the text ends inside a tag", APos);
    return false;
  }
  AToken.Raw = AData.substr(APos, end - APos);
  APos = end;
  return true;
}

bool TsStreamedPartText::Take(const char* ABytes, int64_t ACount, bool ASkipUTF8Mark) {
  if (!Started) {
    Started = true;
    // The encoding is decided on the first call alone, so that call has to bring the bytes that
    // show it.
    UTF16 = UTF16PartByteOrder(std::string_view(ABytes, static_cast<size_t>(std::min<int64_t>(ACount, 2))));
    if (ASkipUTF8Mark && UTF16 == 0 && ACount >= 3 && std::string_view(ABytes, 3) == "\xEF\xBB\xBF") {
      ABytes += 3;
      ACount -= 3;
      // The mark still counts as taken: a first piece of 10 bytes adds 3 here and 7 below.
      Total += 3;
    }
  }
  Total += ACount;
  // Waiting until half is scanned means an erase never moves more bytes than it drops: with 100
  // held and Pos at 60, 40 move.
  if (Pos > 0 && Pos * 2 >= Text.size()) {
    Text.erase(0, Pos);
    Pos = 0;
  }
  Text.append(ABytes, static_cast<size_t>(ACount));
  return UTF16 == 0;
}

// Call it once, after the last Take and before scanning a UTF-16 part; UTF16 stays set, so another
// call would convert again.
void TsStreamedPartText::Finish() {
  if (UTF16 == 0) return;
  Text = UTF8OfUTF16Part(Text, UTF16);
  Pos = 0;
}

}  // namespace celvane
