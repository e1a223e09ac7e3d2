/*
 * Feeds XML text to the content scanner in writes of a chosen size and compares the sequence of
 * pieces it hands to its handler. Scan connects a recorder to a scanner, cuts the text, finishes
 * the scanner and returns the recorded strings. Because a piece is recorded with its kind and in
 * order, one comparison of lists covers splitting, nesting and order at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/ods/ods_content_scanner.h"
#include "model/dozTypes.h"

namespace celvane {
namespace {

// Writes down every piece as "kind:text".
class TRecorder : public IsOdsContentHandler {
 public:
  // The flag tells a head with a body to come from a part that has none and arrives whole. The
  // length bounds the text, which is copied because the recorder keeps it past the call.
  void Head(char* AText, size_t ASize, bool ABodyFollows) override {
    Events.push_back(std::string(ABodyFollows ? "head:" : "whole:") + std::string(AText, ASize));
  }
  void SpreadsheetStart(std::string& ATag) override { Events.push_back("spreadsheet:" + ATag); }
  void SpreadsheetChild(char* AText, size_t ASize) override {
    Events.push_back("spreadsheet-child:" + std::string(AText, ASize));
  }
  void TableStart(std::string& ATag) override { Events.push_back("table:" + ATag); }
  void TableChild(char* AText, size_t ASize) override {
    Events.push_back("table-child:" + std::string(AText, ASize));
  }
  void RowContainerStart(std::string_view AName) override { Events.push_back("open:" + std::string(AName)); }
  void RowContainerEnd(std::string_view AName) override { Events.push_back("close:" + std::string(AName)); }
  // ADirect is false for a row inside a group or header container, even when containers are
  // nested.
  void Row(char* AText, size_t ASize, bool ADirect) override {
    Events.push_back(std::string(ADirect ? "row:" : "grouped-row:") + std::string(AText, ASize));
  }
  void TableEnd() override { Events.push_back("end-table"); }

  // In the order of the calls, so containers and their rows can be checked for nesting.
  std::vector<std::string> Events;
};

// APiece must be above 0, or the loop would not move on. The last write is shortened to what is
// left. Finish has to follow the last write, since only then is it known that no more text comes.
std::vector<std::string> Scan(const std::string& AContent, size_t APiece) {
  TRecorder recorder;
  TsOdsContentScanner scanner(recorder);
  for (size_t i = 0; i < AContent.size(); i += APiece)
    scanner.WriteBuffer(AContent.data() + i, static_cast<int64_t>(std::min(APiece, AContent.size() - i)));
  scanner.Finish();
  return recorder.Events;
}

// Holds the traps for a scanner: a body tag inside a comment, a > inside an attribute value, a
// line break between elements, a row's end tag inside a comment, nested row containers and a table
// closed in its own start tag.
const std::string kContent =
    "<?xml version=\"1.0\"?><!-- <office:body> in a comment --><office:document-content a=\"1\">"
    "<office:automatic-styles><style:style style:name=\"x>y\"/></office:automatic-styles>"
    "<office:body><office:spreadsheet table:structure-protected=\"true\">"
    "<table:calculation-settings><table:null-date/></table:calculation-settings>\n"
    "<table:table table:name=\"S\"><table:table-column/>"
    "<table:table-row><table:table-cell><text:p>a &lt; b</text:p></table:table-cell></table:table-row>"
    "<table:table-row-group><table:table-header-rows><table:table-row/></table:table-header-rows>"
    "<table:table-row><!-- </table:table-row> "
    "--><table:table-cell/></table:table-row></table:table-row-group>"
    "<table:named-expressions/></table:table><table:table table:name=\"Empty\"/>"
    "<table:named-expressions><table:named-range table:name=\"N\"/></table:named-expressions>"
    "</office:spreadsheet></office:body></office:document-content>";

TEST(OdsContentScanner, HandsOnEveryPieceWhateverTheSizeOfTheWrites) {
  // The head is given the end tag of the root, and start tags are handed on closed in themselves,
  // so the pieces can be parsed alone. The line break between two elements belongs to no piece.
  // The empty table still gets its end.
  const std::vector<std::string> expected = {
      "head:<?xml version=\"1.0\"?><!-- <office:body> in a comment --><office:document-content a=\"1\">"
      "<office:automatic-styles><style:style "
      "style:name=\"x>y\"/></office:automatic-styles></office:document-content>",
      "spreadsheet:<office:spreadsheet table:structure-protected=\"true\"/>",
      "spreadsheet-child:<table:calculation-settings><table:null-date/></table:calculation-settings>",
      "table:<table:table table:name=\"S\"/>",
      "table-child:<table:table-column/>",
      "row:<table:table-row><table:table-cell><text:p>a &lt; b</text:p></table:table-cell></table:table-row>",
      "open:table:table-row-group",
      "open:table:table-header-rows",
      "grouped-row:<table:table-row/>",
      "close:table:table-header-rows",
      "grouped-row:<table:table-row><!-- </table:table-row> --><table:table-cell/></table:table-row>",
      "close:table:table-row-group",
      "table-child:<table:named-expressions/>",
      "end-table",
      "table:<table:table table:name=\"Empty\"/>",
      "end-table",
      "spreadsheet-child:<table:named-expressions><table:named-range "
      "table:name=\"N\"/></table:named-expressions>"};
  // Writes of one byte split every tag and comment marker, while the full size needs a single
  // write. The result may not depend on it.
  for (const size_t piece : {size_t(1), size_t(7), size_t(64), kContent.size()})
    EXPECT_EQ(Scan(kContent, piece), expected) << piece;
}

TEST(OdsContentScanner, APartWithoutBodyIsHandedOnWholeAndACutOffOneIsRefused) {
  const std::string noBody = "<office:document-content><office:meta/></office:document-content>";
  EXPECT_EQ(Scan(noBody, 5), std::vector<std::string>{"whole:" + noBody});
  // The group's tag has 23 characters, so 30 cuts 7 characters into the next start tag, just after
  // its prefix, with the group still open.
  const std::string cut = kContent.substr(0, kContent.find("<table:table-row-group>") + 30);
  EXPECT_THROW(Scan(cut, 16), ERoDadovediradReader);
  // Here the body is closed while the spreadsheet is still open, and the root is never closed.
  EXPECT_THROW(Scan("<office:document-content><office:body><office:spreadsheet></office:body>", 3),
               ERoDadovediradReader);
}

}  // namespace
}  // namespace celvane
