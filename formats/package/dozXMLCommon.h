#pragma once
// What the XML formats share: the DOM of one package part, the text routines
// that read DOM nodes and make text safe inside XML and HTML, lengths with
// units, the extraction of one ZIP entry, the writing of ZIP archives and the
// part texts in them, and the temporary streams in which a
// writer assembles the parts of a package.
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "formats/package/dozXMLCommon_deflate.h"
#include "model/dozReaderWriter.h"
#include "model/dozTypes.h"
#include "runtime/DateTimeISO.h"
#include "runtime/Streams.h"

namespace celvane {

// A parsed document. What ReadXMLStream parses is counted against the read in
// progress (runtime/ReadBudget.h) while the document lives.
class TXMLDocument : public pugi::xml_document {
 public:
  TXMLDocument() = default;
  ~TXMLDocument();
  TXMLDocument(const TXMLDocument&) = delete;
  TXMLDocument& operator=(const TXMLDocument&) = delete;

 private:
  friend void ReadXMLStream(std::unique_ptr<TXMLDocument>& ADoc, TStream& AStream);
  size_t FCharged = 0;
};
// A node handle; an empty handle stands for "no node".
using TDOMNode = pugi::xml_node;

// -------------------------------------------------------------------- DOM

// Parses AStream from its position into a new document that preserves white
// space, keeps comments and CDATA sections as nodes and expands no entity
// beyond the predefined and numeric ones (a DTD is skipped, never read).
// Element and attribute names stay as written, prefix included. A malformed
// document raises ERoDadovediradReader. What the document will take is
// estimated from its markup before it is parsed: a part past
// MaxXMLDocumentBytes is never parsed, whatever the read's memory limit, and
// raises ERoDadovediradReader with its size; below that the estimate is
// charged to the read, and past the read's limit the parse raises
// EReadMemoryExceeded. Parts that may be larger (shared strings, sheet data)
// are streamed instead.
inline constexpr uint64_t kMaxXMLDocumentBytes = uint64_t{1} << 30;
// The bound in bytes: kMaxXMLDocumentBytes unless set.
uint64_t MaxXMLDocumentBytes();
// 0 gives back the default.
void SetMaxXMLDocumentBytes(uint64_t ABytes);
void ReadXMLStream(std::unique_ptr<TXMLDocument>& ADoc, TStream& AStream);

class TStreamUnzipper;

// The base of the readers of XML formats. It is never registered itself; the
// formats derived from it parse each of their parts through ReadXMLStream.
class TsSpreadXMLReader : public TsCustomSpreadReader {
 public:
  using TsCustomSpreadReader::TsCustomSpreadReader;

  // ADoc belongs to the caller; a malformed document leaves it unchanged.
  void ReadXMLStream(std::unique_ptr<TXMLDocument>& ADoc, TStream& AStream);
  // UnzipToStream for the parts of the package being read: what the package
  // gets wrong without being unreadable (a name stored twice, an entry whose
  // checksum does not match) goes to the workbook's error log, once per read.
  // One unzipper serves every part of the package.
  bool UnzipPart(TStream& APackage, const std::string& AEntryName, TStream& ADest);

 private:
  std::vector<std::string> FLoggedPackageProblems;
  std::unique_ptr<TStreamUnzipper> FUnzipper;
  int64_t FUnzipperPackageSize = -1;
};

// The value of the first attribute named exactly AName, or "".
std::string GetAttrValue(TDOMNode ANode, std::string_view AName);
// The text of the first child when that child is a text node, else "".
std::string GetNodeValue(TDOMNode ANode);
// All texts and CDATA sections below ANode joined in document order.
std::string GetNodeTextContent(TDOMNode ANode);

// Parses one element, cut out of a larger document that is already UTF-8,
// with the options of ReadXMLStream; a malformed text, and one whose document
// would take more than MaxXMLDocumentBytes, raise ERoDadovediradReader.
void ReadXMLFragment(std::unique_ptr<TXMLDocument>& ADoc, std::string_view AText);
// The same with the text parsed in place, into a document that is reused: the
// text is changed and must outlive the document.
void ParseXMLFragment(TXMLDocument& ADoc, char* AText, size_t ASize);
// Parses the text (copied) and appends what it holds to the children of AParent.
void AppendXMLFragment(TDOMNode AParent, const char* AText, size_t ASize);

// ------------------------------------------------------------------- text

// CR LF, a lone CR and a lone LF each become "<br />".
std::string LineEndingToBR(std::string_view AText);
// Escapes & < > " ' and % (as "&#37;", so the result can go into a Format
// template); with AProcessLineEndings also CR and LF as character references.
// Every "&" is escaped, also one that starts an entity: the text is raw.
std::string UTF8TextToXMLText(std::string_view AText, bool AProcessLineEndings = false);
// The characters UTF8TextToXMLText replaces.
inline bool IsXMLEscapedChar(char c) {
  return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' || c == '%';
}
// True when UTF8TextToXMLText would change AText (line ends aside). A plain loop:
// a search for any of the characters would look for each in turn.
inline bool NeedsXMLEscape(std::string_view AText) {
  for (const char c : AText)
    if (IsXMLEscapedChar(c)) return true;
  return false;
}
// True when printable ASCII without a character to escape: ValidXMLText and
// UTF8TextToXMLText leave such a text as it is, line ends processed or not.
inline bool IsPlainXMLText(std::string_view AText) {
  for (const char c : AText) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x80 || IsXMLEscapedChar(c)) return false;
  }
  return true;
}
// Where AText holds U+FFFE or U+FFFF from AFrom on, npos when nowhere: both
// are UTF-8 but no XML character.
size_t FindNonXMLCharacter(std::string_view AText, size_t AFrom = 0);
// Replaces invalid UTF-8, U+FFFE, U+FFFF and control bytes other than TAB, LF and CR by "?";
// with AReplaceSpecialChars the text is then escaped by UTF8TextToXMLText.
// False when anything had to be replaced.
bool ValidXMLText(std::string& AText, bool AReplaceSpecialChars = true, bool AProcessLineEndings = false);
std::string EscapeXMLQuotes(std::string_view AText);
// Decodes "_xHHHH_" (four hex digits: a UTF-16 unit, surrogate pairs joined),
// as the Office programs write characters XML cannot hold, in texts and in
// names; "_x005F_" stands for "_". Anything else stays as it is.
std::string DecodeUnderscoreHexEscapes(std::string_view AText);
// The text that DecodeUnderscoreHexEscapes turns back into AText once an XML
// parser has read it: each "_" that starts something of the form "_xHHHH_" is
// written "_x005F_", and a carriage return, which the parser would turn into a
// line feed, "_x000D_".
std::string EscapeUnderscoreHex(std::string_view AText);
// Whether EscapeUnderscoreHex would change AText.
bool NeedsUnderscoreHexEscape(std::string_view AText);

// Collects the text of one package part and hands it to the part's stream in
// pieces of about a megabyte, so that a writer can append element by element.
// Its buffer starts at kFirstPartBufferSize and doubles as the part needs.
// What is still held when the object goes away is dropped: a writer calls
// Flush when its part is complete, and an exception on the way loses nothing
// that matters.
// A text that goes into an attribute value as it stands, with no escaping:
// a literal or a word from a table of literals (which convert), or a text the
// writer made itself (a style or part name it numbered, a length or colour it
// formatted), wrapped by name: TsWriterText(StyleName(id)). A text from the
// model is never one; it goes through Attribute, which escapes it.
class TsWriterText {
 public:
  constexpr TsWriterText(const char* AText) : FText(AText) {}
  constexpr explicit TsWriterText(std::string_view AText) : FText(AText) {}
  constexpr std::string_view Text() const { return FText; }

 private:
  std::string_view FText;
};

class TXMLTextWriter {
 public:
  explicit TXMLTextWriter(TStream& AStream);
  // Into a part deflated while it is written: each buffer full becomes a
  // block of the deflater as it is, and the writer goes on in an unused one.
  explicit TXMLTextWriter(TsDeflatingStream& AStream);
  TXMLTextWriter(const TXMLTextWriter&) = delete;
  TXMLTextWriter& operator=(const TXMLTextWriter&) = delete;

  void Append(std::string_view AText) {
    if (AText.size() > FCapacity - FSize) {
      AppendLong(AText);
      return;
    }
    std::memcpy(FData.get() + FSize, AText.data(), AText.size());
    FSize += AText.size();
  }
  TXMLTextWriter& operator<<(std::string_view AText) {
    Append(AText);
    return *this;
  }
  TXMLTextWriter& operator<<(char AChar) {
    if (FSize == FCapacity) MakeRoom(1);
    FData[FSize++] = AChar;
    return *this;
  }
  // Room for ASize bytes (a small element, far less than the buffer) at the
  // end of the text: the caller writes there and hands the end of what it
  // wrote to Commit, so the pieces of an element cost no call each.
  char* Reserve(size_t ASize) {
    if (ASize > FCapacity - FSize) MakeRoom(ASize);
    return FData.get() + FSize;
  }
  void Commit(const char* AEnd) { FSize = static_cast<size_t>(AEnd - FData.get()); }
  void AppendInt(int64_t AValue);
  // AText escaped as UTF8TextToXMLText escapes it (line ends kept).
  void AppendXMLText(std::string_view AText);
  // AText as ValidXMLText repairs and escapes it (line ends kept); false when
  // anything had to be repaired. Plain text goes in without a copy.
  bool AppendValidXMLText(std::string_view AText);
  void Flush();

  // Elements built call by call, escaped and formatted by construction:
  // StartElement writes "<name", each Attribute call one ' name="value"', and
  // the start tag is closed by whatever comes next inside the element
  // (CloseStartTag, Text, TextElement, StartElement). EndElement closes the
  // innermost open element, as an empty element when nothing came inside.
  // Append and the buffer calls write as they are: a caller that mixes them
  // in calls CloseStartTag first.
  void StartElement(std::string_view AName);
  // An element that is written only when an attribute or content comes into
  // it: EndElement leaves out one that stayed empty.
  void StartOptionalElement(std::string_view AName);
  // The text with & < > " ' % as references, TAB, LF and CR as character
  // references (an attribute value keeps them only that way), and what XML
  // cannot hold (control characters, U+FFFE, U+FFFF, invalid UTF-8) left out.
  void Attribute(std::string_view AName, std::string_view AText);
  // A URI or part name, as a relationship's target: escaped as Attribute
  // escapes it but for "%", which starts escapes of its own that XML keeps as
  // they are (some readers of packages take "&#37;" literally).
  void AttributeURI(std::string_view AName, std::string_view AText);
  void AttributeInt(std::string_view AName, int64_t AValue);
  // The shortest text that reads back to AValue.
  void AttributeNumber(std::string_view AName, double AValue);
  void AttributeDateTime(std::string_view AName, TDateTime AValue, TsISODateTimeForm AForm = idfDateTime,
                         bool AUTC = false);
  // "true" or "false"; formats with another spelling use AttributeRaw.
  void AttributeBool(std::string_view AName, bool AValue);
  // AText already fit for an attribute value, written as it is.
  void AttributeRaw(std::string_view AName, TsWriterText AText);
  void CloseStartTag();
  // Element content: escaped as Attribute escapes it, except that TAB and
  // line ends stay characters.
  void Text(std::string_view AText);
  // <name>text</name>, <name /> for an empty text.
  void TextElement(std::string_view AName, std::string_view AText);
  void EndElement();
  // The same with "<name/>" for an empty element, as some formats write it.
  void EndTightElement();
  // Elements started and not yet ended.
  size_t OpenElementCount() const { return FOpenCount; }

 private:
  void AppendLong(std::string_view AText);
  // Room for ANeed (at most kBufferSize) bytes: a larger buffer while it is
  // not whole, else what it holds goes to the stream.
  void MakeRoom(size_t ANeed);
  void AttributeStart(std::string_view AName);
  void AppendSafeText(std::string_view AText, bool AInAttribute, bool AKeepPercent = false);
  void EndElementAs(std::string_view AEmptyEnd);
  void PushElement(std::string_view AName);
  // Writes the start tags of the optional elements still pending, once
  // something comes into the innermost.
  void WritePendingStart() {
    if (FPendingCount > 0) WritePendingStartTags();
  }
  void WritePendingStartTags();

  static constexpr size_t kBufferSize = kDeflateBlockSize;
  TStream& FStream;
  TsDeflatingStream* FDeflating = nullptr;
  std::unique_ptr<char[]> FData;
  size_t FCapacity = kFirstPartBufferSize;
  size_t FSize = 0;
  // The names of the open elements; the strings keep their room for the next part.
  std::vector<std::string> FOpen;
  size_t FOpenCount = 0;
  bool FStartTagOpen = false;
  // The innermost open elements that are optional and not written yet.
  size_t FPendingCount = 0;
};

// A length with unit "mm", "cm", "pt" or "in" in millimetres, or a percentage
// ("%", AIsPercent set). False for any other unit or a bare number; an empty
// text leaves AValue and AIsPercent untouched.
bool EvalLengthStr(std::string_view AText, double& AValue, bool& AIsPercent);

// -------------------------------------------------------------------- ZIP

// A ZIP package is hostile input, so what it may unpack to is bounded: the
// whole package by a budget of uncompressed bytes, one entry by the size of a
// part larger than any workbook a reader takes, and an entry of RatioCheckSize
// or more by how much it may be compressed. Real parts stay well below that
// ratio (a sheet of identical rows compresses about 400 to 1, deflate cannot
// do much better than 1000 to 1), so every part of a megabyte or more is
// checked; a smaller one cannot unpack to much, however it is compressed.
struct TsZipLimits {
  int64_t MaxPackageSize = int64_t(8) << 30;
  int64_t MaxEntrySize = int64_t(4) << 30;
  int64_t RatioCheckSize = int64_t(1) << 20;
  int64_t MaxCompressionRatio = 1000;
};

// Extracts named entries of the archive in InputStream into a caller's stream.
// Names are compared without regard to letter case; of entries whose names
// differ only in case, or not at all, the first in the directory is read and
// the others are named in Problems. An entry whose data do not match its CRC
// is extracted all the same, with a line in Problems. Neither stream is owned.
// Broken archives and the limits above raise ERoDadovediradReader, with a
// message that names the limit; an error of the archive stream itself propagates.
class TStreamUnzipper {
 public:
  explicit TStreamUnzipper(TStream& AInputStream);
  ~TStreamUnzipper();
  TStreamUnzipper(const TStreamUnzipper&) = delete;
  TStreamUnzipper& operator=(const TStreamUnzipper&) = delete;

  // Writes the entry at ADest's position; False, with ADest untouched, when
  // the archive has no such entry. The archive is opened and its directory
  // read on the first call; later calls reuse both.
  bool UnzipFile(const std::string& AFileName, TStream& ADest);

  TStream* InputStream = nullptr;
  TStream* OutputStream = nullptr;
  bool Found = false;
  TsZipLimits Limits;
  // What the extractions met that did not stop them, one line each.
  std::vector<std::string> Problems;

 private:
  friend struct TZipStreamSource;
  struct TOpenArchive;
  void Open();
  // The archive callbacks run inside the ZIP library, which cannot carry a
  // C++ exception; they park it here for UnzipFile to rethrow.
  std::exception_ptr FPendingError;
  std::unique_ptr<TOpenArchive> FArchive;
};

// Extracts one entry into ADest and moves ADest back to where the entry
// starts. False, with ADest untouched, when there is no such entry. The
// unzipper's problems are appended to AProblems when it is given.
bool UnzipToStream(TStream& AZipStream, const std::string& AZipFileName, TStream& ADest,
                   std::vector<std::string>* AProblems = nullptr);

enum TsZipEntryMethod : uint8_t {
  zemDeflate,  // deflated, or stored when deflating does not make it smaller
  zemStore     // always stored (the "mimetype" entry of OpenDocument packages)
};

// Writes a ZIP archive of the entries added, in the order added. The streams
// are not owned and are read from position 0 to their end when the archive is
// written. Archives stay within the 32-bit ZIP limits (4 GiB, 65535 entries);
// beyond them saving raises ERoDadovediradWriter.
class TStreamZipper {
 public:
  // ALevel: the zlib compression level of the deflated entries.
  explicit TStreamZipper(int ALevel = kZipCompressionLevel);
  TStreamZipper(const TStreamZipper&) = delete;
  TStreamZipper& operator=(const TStreamZipper&) = delete;

  void AddEntry(const std::string& AName, TStream& AStream, TsZipEntryMethod AMethod = zemDeflate);
  // A part deflated while it was written; it is finished when the archive is saved.
  void AddDeflatedEntry(const std::string& AName, TsDeflatingStream& AStream);
  // Writes the archive at ADest's position.
  void SaveToStream(TStream& ADest);

 private:
  struct TEntry {
    std::string Name;
    TStream* Stream;
    TsZipEntryMethod Method;
    TsDeflatingStream* Deflating;
  };
  std::vector<TEntry> FEntries;
  int FLevel;
  uint16_t FDosDate = 0;
  uint16_t FDosTime = 0;
};

// ------------------------------------------------------------ temp streams

// Frees a stream made by CreateTempStream and removes its file.
void DestroyTempStream(TStream* AStream);

struct TTempStreamDeleter {
  void operator()(TStream* AStream) const { DestroyTempStream(AStream); }
};
// Destroyed through DestroyTempStream however its owner goes away, so that a
// failed write leaves no file behind.
using TTempStream = std::unique_ptr<TStream, TTempStreamDeleter>;

// The stream of one package part: with boFileStream a private new file in the
// temporary directory whose name starts with the stem, with boBufStream a
// buffered stream that spills to such a file only when it outgrows its
// buffer, else a memory stream.
TTempStream CreateTempStream(const TsBasicWorkbook& AWorkbook, const std::string& AFileNameStem);

}  // namespace celvane
