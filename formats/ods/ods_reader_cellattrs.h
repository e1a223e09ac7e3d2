#pragma once
// The attributes of rows and table cells that the reader looks at, taken in
// one pass over them (a sheet has millions of cells), and the repeat counts of
// cells, columns and rows, which a hostile file may make as large as it likes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "formats/package/dozXMLScanner.h"

namespace celvane {

// How many cells repetitions of rows and columns may add to a workbook.
inline constexpr int64_t kODSRepeatedCellBudget = int64_t(1) << 20;

// A repeat or span count: 1 when absent or not a positive number, at most 2^40.
inline int64_t ReadRepeatCount(const char* AText) {
  if (!AText || *AText < '0' || *AText > '9') return 1;
  constexpr uint64_t kMax = uint64_t{1} << 40;
  uint64_t value = 0;
  for (const char* p = AText; *p >= '0' && *p <= '9'; ++p) {
    // Past 2^40 the count is 2^40, however many digits follow.
    if (value > kMax) return static_cast<int64_t>(kMax);
    value = value * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (value == 0) return 1;
  return static_cast<int64_t>(std::min(value, kMax));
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
    // By length, so that most names need one comparison.
    const auto is = [&](std::string_view AKnown) { return SameXMLName(AName, AKnown); };
    switch (AName.size()) {
      case 12:
        if (is("office:value")) Value = AValue;
        break;
      case 13:
        if (is("table:formula")) {
          Formula = AValue;
          HasFormula = true;
        }
        break;
      case 16:
        if (is("table:style-name")) StyleName = AValue;
        break;
      case 17:
        if (is("office:value-type"))
          ValueType = AValue;
        else if (is("office:date-value"))
          DateValue = AValue;
        else if (is("office:time-value"))
          TimeValue = AValue;
        break;
      case 18:
        if (is("calcext:value-type")) CalcExtValueType = AValue;
        break;
      case 19:
        if (is("office:string-value")) StringValue = AValue;
        break;
      case 20:
        if (is("office:boolean-value")) BooleanValue = AValue;
        break;
      case 25:
        if (is("table:number-rows-spanned")) RowsSpanned = ReadRepeatCount(AValue);
        break;
      case 28:
        if (is("table:number-columns-spanned")) ColsSpanned = ReadRepeatCount(AValue);
        break;
      case 29:
        if (is("table:number-columns-repeated")) ColsRepeated = ReadRepeatCount(AValue);
        break;
      default:
        break;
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
