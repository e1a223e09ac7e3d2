#pragma once
// The attributes of rows and table cells that the reader looks at, taken in
// one pass over them (a sheet has millions of cells), and the repeat counts of
// cells, columns and rows, which a hostile file may make as large as it likes.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"

namespace celvane {

// How many cells repetitions of rows and columns may add to a workbook.
inline constexpr int64_t kODSRepeatedCellBudget = int64_t(1) << 20;

// A repeat or span count: 1 when absent or not a positive number, at most 2^40.
inline int64_t ReadRepeatCount(const char* AText) {
  if (!AText) return 1;
  const char* end = AText + std::strlen(AText);
  uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(AText, end, value);
  if (ptr == AText) return 1;
  if (ec == std::errc::result_out_of_range) return int64_t{1} << 40;
  if (value == 0) return 1;
  return static_cast<int64_t>(std::min<uint64_t>(value, uint64_t{1} << 40));
}

inline int64_t ReadRepeatCount(const pugi::xml_attribute& AAttr) {
  return AAttr ? ReadRepeatCount(AAttr.value()) : 1;
}

// A cell of a row: what the reader looks at of its attributes, taken in one
// pass over them, and what it holds. A plain cell, which holds nothing or one
// paragraph of text, has its paragraph's text here and no node; any other
// cell has its element.
struct TsSpreadOpenDocReader::TCellAttrs {
  const char* Formula = "";
  const char* ValueType = nullptr;
  const char* Value = nullptr;
  const char* DateValue = nullptr;
  const char* TimeValue = nullptr;
  const char* BooleanValue = "";
  const char* StringValue = nullptr;
  const char* StyleName = "";
  const char* CalcExtValueType = "";
  int64_t ColsRepeated = 1;
  int64_t ColsSpanned = 1;
  int64_t RowsSpanned = 1;
  bool HasFormula = false;  // a table:formula attribute, also an empty one
  bool Covered = false;     // a table:covered-table-cell
  // The text of a plain cell's paragraph; nullptr without one.
  const char* Paragraph = nullptr;
  TDOMNode Node;

  // The attributes of a table cell, last one of a name winning.
  void Set(std::string_view AName, const char* AValue) {
    // By prefix, then by the rest, so that most names are told apart by their length.
    if (AName.substr(0, 7) == "office:") {
      const std::string_view n = AName.substr(7);
      if (n == "value-type")
        ValueType = AValue;
      else if (n == "value")
        Value = AValue;
      else if (n == "date-value")
        DateValue = AValue;
      else if (n == "time-value")
        TimeValue = AValue;
      else if (n == "boolean-value")
        BooleanValue = AValue;
      else if (n == "string-value")
        StringValue = AValue;
    } else if (AName.substr(0, 6) == "table:") {
      const std::string_view n = AName.substr(6);
      if (n == "style-name") {
        StyleName = AValue;
      } else if (n == "formula") {
        Formula = AValue;
        HasFormula = true;
      } else if (n == "number-columns-repeated") {
        ColsRepeated = ReadRepeatCount(AValue);
      } else if (n == "number-columns-spanned") {
        ColsSpanned = ReadRepeatCount(AValue);
      } else if (n == "number-rows-spanned") {
        RowsSpanned = ReadRepeatCount(AValue);
      }
    } else if (AName == "calcext:value-type") {
      CalcExtValueType = AValue;
    }
  }

  // The text of the first paragraph when it is a text without markup, else "".
  std::string FirstParagraphText() const {
    if (!Node) return Paragraph ? Paragraph : "";
    return GetNodeValue(ChildNamed(Node, "text:p"));
  }

  // A table cell of a parsed row.
  void Read(TDOMNode ANode) {
    *this = TCellAttrs();
    for (pugi::xml_attribute attr = ANode.first_attribute(); attr; attr = attr.next_attribute())
      Set(attr.name(), attr.value());
    const TDOMNode first = ANode.first_child();
    if (!first) return;
    if (!first.next_sibling() && IsNamed(first, "text:p")) {
      const TDOMNode text = first.first_child();
      if (!text) {
        Paragraph = "";
        return;
      }
      if (text.type() == pugi::node_pcdata && !text.next_sibling()) {
        Paragraph = text.value();
        return;
      }
    }
    Node = ANode;
  }
};

// The attributes of a row that the reader looks at, the first one of a name winning.
struct TsSpreadOpenDocReader::TRowAttrs {
  std::string_view StyleName;
  int64_t RowsRepeated = 1;
  bool Hidden = false;
};

}  // namespace celvane
