#pragma once
// A row of content.xml read straight from its text, without a document, when
// it holds only what office suites write for plain cells: table cells and
// covered cells whose content is nothing or one paragraph of text without
// markup. Any other row (spans, notes, pictures, several paragraphs, comments,
// whitespace inside a cell, anything unusual or malformed) is left to the
// document parser, which then sees the text unchanged.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace celvane {

// An attribute as the document parser would give it: the value decoded and
// ending in a NUL.
struct TsOdsPlainAttr {
  std::string_view Name;
  const char* Value = "";
};

struct TsOdsPlainCell {
  bool Covered = false;  // table:covered-table-cell
  uint32_t FirstAttr = 0;
  uint32_t AttrCount = 0;
  // The text of the cell's paragraph, decoded and ending in a NUL; nullptr
  // when the cell holds no paragraph.
  const char* Paragraph = nullptr;
};

struct TsOdsPlainRow {
  // The row's own attributes come first, then those of each cell.
  std::vector<TsOdsPlainAttr> Attrs;
  uint32_t RowAttrCount = 0;
  std::vector<TsOdsPlainCell> Cells;
};

class TsOdsPlainRowReader {
 public:
  // Reads the row AText (from "<table:table-row" to the end of its end tag)
  // into ARow, with its values decoded and terminated in place. False, with
  // AText unchanged, when the row holds more than plain cells.
  bool Read(char* AText, size_t ASize, TsOdsPlainRow& ARow);

 private:
  struct TSpan {
    size_t Name;
    uint32_t NameSize;
    size_t Value;
    size_t ValueSize;
    bool Decode;
  };
  struct TCellSpan {
    bool Covered;
    uint32_t FirstAttr;
    uint32_t AttrCount;
    bool HasParagraph;
    size_t Paragraph;
    size_t ParagraphSize;
    bool Decode;
  };

  bool Scan(std::string_view AText);
  bool ScanAttributes(std::string_view AText, size_t& APos, bool& AEmpty);
  const char* Terminate(char* AText, size_t AAt, size_t ASize, bool ADecode, bool AAttribute);

  std::vector<TSpan> FSpans;
  std::vector<TCellSpan> FCells;
  uint32_t FRowAttrs = 0;
  std::string FScratch;
};

}  // namespace celvane
