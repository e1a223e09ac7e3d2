#pragma once
// A tokenizer for XML text that arrives in pieces: the package readers feed
// it a part as the unzipper produces it and take out one complete token at a
// time (tags, texts, CDATA sections, comments and other markup), so that the
// cells of a large part are read without a document of the whole part.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace celvane {

enum class TsXMLTokenKind : uint8_t { StartTag, EndTag, Text, CData, Markup };

struct TsXMLAttribute {
  std::string_view Name;
  std::string_view RawValue;  // as written, entities not yet decoded
};

// Views into the scanned text; valid until that text changes.
struct TsXMLChunkToken {
  TsXMLTokenKind Kind = TsXMLTokenKind::Text;
  std::string_view Raw;   // the whole token
  std::string_view Name;  // of a tag
  std::string_view Text;  // of a text or the content of a CDATA section
  bool SelfClosing = false;
};

class TsXMLChunkScanner {
 public:
  // Takes the token at APos of AData and moves APos behind it. False when
  // AData ends inside the token and AFinal is not set: the caller appends more
  // text and asks again. At the end of the text (AFinal) a cut-off token, and
  // anywhere a malformed tag, raise ERoDadovediradReader.
  bool Next(std::string_view AData, size_t& APos, TsXMLChunkToken& AToken, bool AFinal);

  // The attributes of the last start tag.
  const std::vector<TsXMLAttribute>& Attributes() const { return FAttributes; }
  std::string_view Attribute(std::string_view AName) const;
  bool HasAttribute(std::string_view AName) const;

 private:
  bool ScanStartTag(std::string_view AData, size_t APos, size_t& AEnd, TsXMLChunkToken& AToken);
  std::vector<TsXMLAttribute> FAttributes;
};

// Appends element text with its entities decoded and its line ends made LF,
// as the document parser gives it. An entity the parser would not know stays
// as written.
void AppendXMLText(std::string_view ARaw, std::string& AOut);
// An attribute value: entities decoded, TAB, CR and LF made blanks.
void AppendXMLAttribute(std::string_view ARaw, std::string& AOut);
// The value itself when it needs no decoding, else decoded into AScratch.
std::string_view DecodedXMLAttribute(std::string_view ARaw, std::string& AScratch);

// The byte order of a part whose first bytes are a UTF-16 byte-order mark or a
// "<" of two bytes: 1 little endian, 2 big endian, 0 for any other part. The
// streamed readers collect such a part whole and read it as UTF8OfUTF16Part gives it.
int UTF16PartByteOrder(std::string_view AFirstBytes);
// The part in UTF-8, its byte-order mark dropped.
std::string UTF8OfUTF16Part(std::string_view AData, int AByteOrder);

// The text of a part that a streamed reader has taken and not yet scanned, as
// the unzipper hands it over: the scanned text (before Pos) is dropped once it
// is half of what is held, and a part in UTF-16 is collected whole and turned
// into UTF-8 at its end.
struct TsStreamedPartText {
  // Appends ACount bytes, dropping a UTF-8 byte-order mark at the part's start
  // when ASkipUTF8Mark; true when the text may be scanned now (not UTF-16).
  bool Take(const char* ABytes, int64_t ACount, bool ASkipUTF8Mark);
  // After the last byte: a UTF-16 part becomes its UTF-8 text.
  void Finish();

  std::string Text;
  size_t Pos = 0;
  int64_t Total = 0;  // the bytes taken
  bool Started = false;
  int UTF16 = 0;  // 0 no, 1 little endian, 2 big endian
};

}  // namespace celvane
