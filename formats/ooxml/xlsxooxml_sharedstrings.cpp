#include "formats/ooxml/xlsxooxml_sharedstrings.h"

#include <algorithm>
#include <utility>

#include "formats/ooxml/xlsxooxml_dom.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxstrings.h"
#include "formats/package/dozXMLScanner.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

TsOOXMLSharedStringsReader::TsOOXMLSharedStringsReader(TsSharedStringTable& ATable, TRunFont ARunFont)
    : FTable(ATable), FRunFont(std::move(ARunFont)) {}

int64_t TsOOXMLSharedStringsReader::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  if (FPart.Take(static_cast<const char*>(ABuffer), ACount, true)) Process(false);
  return ACount;
}

void TsOOXMLSharedStringsReader::Finish() {
  FPart.Finish();
  Process(true);
  if (!FRootSeen) throw ERoDadovediradReader(rsPartHoldsNoElement);
  if (FDepth != 0) throw ERoDadovediradReader(Format(rsPartEndsInsideElement, FOpen[FDepth - 1]));
}

void TsOOXMLSharedStringsReader::Process(bool AFinal) {
  const std::string_view data(FPart.Text);
  TsXMLChunkToken token;
  for (;;) {
    // Between the items of the first root.
    if (FDepth == 1 && FSiDepth == 0 && ReadPlainItem(data, FPart.Pos)) continue;
    if (!FScanner.Next(data, FPart.Pos, token, AFinal)) break;
    Token(token);
  }
}

// The form nearly every item takes, <si><t>text</t></si>, read without the
// tokenizer, its text taken as the tokenizer's would be. Anything else (runs,
// attributes, prefixes, markup in the text, an item cut off at the end of what
// has come) is left to the tokenizer; APos then stays where it was.
bool TsOOXMLSharedStringsReader::ReadPlainItem(std::string_view AData, size_t& APos) {
  static constexpr std::string_view kStart = "<si><t>";
  static constexpr std::string_view kEnd = "</t></si>";
  if (AData.compare(APos, kStart.size(), kStart) != 0) return false;
  const size_t from = APos + kStart.size();
  const size_t end = AData.find('<', from);
  if (end == std::string_view::npos || AData.compare(end, kEnd.size(), kEnd) != 0) return false;
  FText.clear();
  FRuns.clear();
  TakeText(AData.substr(from, end - from));
  FTable.Add(FText, std::move(FRuns));
  FRuns.clear();
  APos = end + kEnd.size();
  return true;
}

bool TsOOXMLSharedStringsReader::NameIs(std::string_view AName, std::string_view APlain) const {
  return ElementNameIs(AName, APlain, FPrefix) || ElementNameIs(AName, APlain, "x");
}

void TsOOXMLSharedStringsReader::Token(const TsXMLChunkToken& AToken) {
  if (FRunPropertiesDepth != 0) FRunProperties.append(AToken.Raw);
  const bool inText = FTextDepth != 0 && FDepth == FTextDepth;
  switch (AToken.Kind) {
    case TsXMLTokenKind::StartTag:
      if (inText) FTextHadNode = true;
      StartTag(AToken);
      break;
    case TsXMLTokenKind::EndTag:
      if (FDepth == 0 || FOpen[FDepth - 1] != AToken.Name)
        throw ERoDadovediradReader(Format(rsEndTagClosesNothing, std::string(AToken.Name)));
      EndElement();
      break;
    case TsXMLTokenKind::Text:
      if (inText && !FTextHadNode) TakeText(AToken.Text);
      if (inText) FTextHadNode = true;
      break;
    case TsXMLTokenKind::CData:
      if (inText) FTextHadNode = true;
      break;
    case TsXMLTokenKind::Markup:
      // A comment is a node of the document; instructions and declarations are not.
      if (inText && AToken.Raw.starts_with("<!--")) FTextHadNode = true;
      break;
  }
}

void TsOOXMLSharedStringsReader::StartTag(const TsXMLChunkToken& AToken) {
  if (FDepth >= kMaxXMLDepth) throw ERoDadovediradReader(rsElementsTooDeep);
  if (FOpen.size() == FDepth) FOpen.emplace_back();
  FOpen[FDepth].assign(AToken.Name);
  const size_t depth = ++FDepth;
  const std::string_view name = AToken.Name;
  if (depth == 1) {
    // Only the first root is read, as a document has one.
    if (!FRootSeen) {
      FRootSeen = true;
      FRootTag.assign(AToken.Raw);
      if (AToken.SelfClosing) FRootTag.replace(FRootTag.size() - 2, 2, ">");
      FPrefix = SpreadsheetMLPrefix(FRootTag);
      FSiDepth = 0;
    } else {
      FSiDepth = SIZE_MAX;
    }
  } else if (depth == 2 && FSiDepth == 0 && NameIs(name, "si")) {
    FSiDepth = 2;
    FSiTag.assign(AToken.Raw);
    FText.clear();
    FRuns.clear();
  } else if (depth == 3 && FSiDepth == 2 && NameIs(name, "t")) {
    // A t of its own replaces what the si holds so far.
    FText.clear();
    FTextDepth = 3;
    FTextHadNode = false;
  } else if (depth == 3 && FSiDepth == 2 && NameIs(name, "r")) {
    FRunDepth = 3;
    FRunTag.assign(AToken.Raw);
  } else if (depth == 4 && FRunDepth == 3 && NameIs(name, "t")) {
    FTextDepth = 4;
    FTextHadNode = false;
  } else if (depth == 4 && FRunDepth == 3 && NameIs(name, "rPr")) {
    FRunPropertiesDepth = 4;
    FRunProperties.assign(AToken.Raw);
  }
  if (AToken.SelfClosing) EndElement();
}

void TsOOXMLSharedStringsReader::EndElement() {
  const size_t depth = FDepth;
  if (depth == FRunPropertiesDepth) {
    ReadRunProperties();
    FRunPropertiesDepth = 0;
  }
  if (depth == FTextDepth) FTextDepth = 0;
  if (depth == FRunDepth) FRunDepth = 0;
  if (depth == FSiDepth) {
    FTable.Add(FText, std::move(FRuns));
    FRuns.clear();
    FSiDepth = 0;
  }
  --FDepth;
}

void TsOOXMLSharedStringsReader::TakeText(std::string_view ARaw) {
  std::string_view text = ARaw;
  if (NeedsXMLDecoding(ARaw, false)) {
    FScratch.clear();
    AppendXMLText(ARaw, FScratch);
    text = FScratch;
  }
  if (text.find("_x") == std::string_view::npos)
    FText.append(text);
  else
    FText += DecodeUnderscoreHexEscapes(text);
}

void TsOOXMLSharedStringsReader::ReadRunProperties() {
  // The rPr in the elements around it, so that it sees their namespaces.
  const std::string text = FRootTag + FSiTag + FRunTag + FRunProperties + "</" + FOpen[2] + "></" + FOpen[1] +
                           "></" + FOpen[0] + ">";
  const std::unique_ptr<TXMLDocument> doc = ParseXMLText(text);
  const TDOMNode properties = doc->document_element().first_child().first_child().first_child();
  FRuns.push_back({static_cast<int32_t>(UTF8Length(FText) + 1), FRunFont(properties), -1});
}

}  // namespace celvane
