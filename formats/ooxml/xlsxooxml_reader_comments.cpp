// The comments part of a worksheet and the document-property parts, and what
// the feature reader holds for a read.
#include <memory>
#include <string>
#include <vector>

#include "formats/ooxml/xlsxooxml_dom.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxooxml_reader_features.h"
#include "formats/ooxml/xlsxstrings.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "runtime/Exceptions.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// The text of a comment: its t element and the t elements of its runs, in
// document order; phonetic runs and formatting are not kept.
std::string CommentText(TDOMNode AComment) {
  // Text is gathered two levels down: under each child element of the comment, t elements add
  // their text directly and r elements add that of their own t children. Runs "Total" and " due"
  // thus join to "Total due", with no separator put between them.
  std::string text;
  for (TDOMNode child = AComment.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    for (TDOMNode part = child.first_child(); part; part = part.next_sibling()) {
      if (NodeNameIs(part, "t")) {
        text += GetNodeTextContent(part);
      } else if (NodeNameIs(part, "r")) {
        for (TDOMNode t = part.first_child(); t; t = t.next_sibling())
          if (NodeNameIs(t, "t")) text += GetNodeTextContent(t);
      }
    }
  }
  // Decoding runs once over the joined text rather than run by run, so a sequence that straddles
  // two runs is seen whole.
  return DecodeUnderscoreHexEscapes(text);
}

}  // namespace

TsOOXMLFeatureReader::TsOOXMLFeatureReader(TsSpreadOOXMLReader& AReader)
    : FReader(AReader), FCharts(std::make_unique<TsSpreadOOXMLChartReader>(AReader)) {}

TsOOXMLFeatureReader::~TsOOXMLFeatureReader() = default;

// Authors are collected first because a comment names its author by position in that list. A part
// that is missing or does not parse costs a message and this sheet's comments; the read goes on.
void TsOOXMLFeatureReader::ReadComments(TSheetData& ASheet, TsWorksheet* AWorksheet) {
  // No part name means a sheet without comments, which is no error and gets no message.
  if (ASheet.CommentsFile.empty()) return;
  std::unique_ptr<TXMLDocument> doc;
  try {
    doc = FReader.ReadPart(ASheet.CommentsFile);
  } catch (const ERoDadovediradPasswordError&) {
    // The first matching handler wins, so this one stands ahead of the general one: a password
    // failure goes up to the caller.
    throw;
  } catch (const ERoDadovediradReader& e) {
    // Comments that cannot be read cost only themselves.
    FReader.Workbook()->AddErrorMsgFmt(rsCommentsLeftOut, e.what(), AWorksheet->Name());
    return;
  }
  if (!doc) {
    FReader.Workbook()->AddErrorMsgFmt(rsNoCommentsPart, ASheet.CommentsFile, AWorksheet->Name());
    return;
  }
  // The position here is the authorId. An author with empty text is still added, since skipping it
  // would shift the ids after it.
  std::vector<std::string> authors;
  for (TDOMNode node = ChildNode(doc->document_element(), "authors").first_child(); node;
       node = node.next_sibling())
    if (NodeNameIs(node, "author")) authors.push_back(DecodeUnderscoreHexEscapes(GetNodeTextContent(node)));
  for (TDOMNode node = ChildNode(doc->document_element(), "commentList").first_child(); node;
       node = node.next_sibling()) {
    if (!NodeNameIs(node, "comment")) continue;
    uint32_t row = 0, col = 0;
    const std::string ref = GetAttrValue(node, "ref");
    const bool parsed = ParseCellString(ref, row, col);
    // Refused as the cells there are: the sheet has no such place.
    if ((parsed && (row > MaxSheetRow || col > MaxSheetCol)) || (!parsed && HasCellReferenceForm(ref))) {
      // Many misplaced comments on one sheet give the same message, which LogOnce writes a single
      // time.
      LogOnce(CellsBeyondSheetMessage(AWorksheet->Name()));
      continue;
    }
    // A ref that does not even have the form of a cell is dropped without a message.
    if (!parsed) continue;
    const std::string text = CommentText(node);
    // An authorId outside the list names nobody; a note without text is kept when it names its author.
    int64_t author = -1;
    // With two authors the ids 0 and 1 stand, while 2, -1 or a word end as -1. The reset is needed
    // because an out-of-range number has already been stored in author.
    if (!TryStrToInt64(GetAttrValue(node, "authorId"), author) || author < 0 ||
        author >= static_cast<int64_t>(authors.size()))
      author = -1;
    const std::string name = author < 0 ? std::string() : authors[static_cast<size_t>(author)];
    if (text.empty() && name.empty()) continue;
    AWorksheet->WriteCommentAt(row, col, text, name);
  }
}

void TsOOXMLFeatureReader::ReadMetaData(TDOMNode ARoot) {
  TsMetaData& meta = FReader.Workbook()->MetaData();
  for (TDOMNode node = ARoot.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    const std::string_view name = node.name();
    const std::string value = GetNodeTextContent(node);
    if (name == "dc:title") {
      meta.SetTitle(value);
    } else if (name == "dc:subject") {
      meta.SetSubject(value);
    } else if (name == "dc:creator") {
      meta.SetAuthorsText(value);
    } else if (name == "cp:lastModifiedBy") {
      meta.SetLastModifiedBy(value);
    } else if (name == "dc:description") {
      // Cleared first, so an empty description leaves no earlier lines behind.
      meta.Comments().Clear();
      if (!value.empty()) meta.Comments().SetText(StringReplaceAll(value, "_x000d_", "\r\n"));
    } else if (name == "cp:keywords") {
      meta.Keywords().Clear();
      if (!value.empty()) {
        // The quote character is set before the text is handed over, so that it is in force when
        // the text is split.
        meta.Keywords().SetQuoteChar('"');
        meta.Keywords().SetCommaText(value);
      }
    } else if (name == "dcterms:created" || name == "dcterms:modified") {
      if (value.empty()) continue;
      TDateTime date = 0;
      try {
        date = ISO8601StrToDateTime(value);
      } catch (const EConvertError&) {
        // A date that does not parse costs its own property; the loop goes on with the next
        // element.
        FReader.Workbook()->AddErrorMsgFmt(rsPropertyNoDate, std::string(name), value);
        continue;
      }
      if (name == "dcterms:created")
        meta.SetDateCreated(date);
      else
        meta.SetDateLastModified(date);
    } else if (name == "property") {
      // A custom property keeps its value in a typed child element. The type is dropped and the
      // text kept, so an integer 42 is stored as "42".
      TDOMNode typed = node.first_child();
      while (typed && typed.type() != pugi::node_element) typed = typed.next_sibling();
      const std::string text = typed ? GetNodeTextContent(typed) : std::string();
      const std::string propName = DecodeUnderscoreHexEscapes(GetAttrValue(node, "name"));
      if (!text.empty() && !propName.empty()) meta.AddCustom(propName, text);
    }
  }
}

}  // namespace celvane
