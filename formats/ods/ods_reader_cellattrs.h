#pragma once
// The attributes of a table cell that the reader looks at, taken in one pass
// over the element (a sheet has millions of cells), and the repeat counts of
// cells, columns and rows, which a hostile file may make as large as it likes.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "formats/ods/ods_reader.h"

namespace celvane {

// How many cells repetitions of rows and columns may add to a workbook.
inline constexpr int64_t kODSRepeatedCellBudget = int64_t(1) << 20;

// A repeat or span count: 1 when absent or not a positive number, at most 2^40.
inline int64_t ReadRepeatCount(const pugi::xml_attribute& AAttr) {
  if (!AAttr) return 1;
  const char* text = AAttr.value();
  const char* end = text + std::strlen(text);
  uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text, end, value);
  if (ptr == text) return 1;
  if (ec == std::errc::result_out_of_range) return int64_t{1} << 40;
  if (value == 0) return 1;
  return static_cast<int64_t>(std::min<uint64_t>(value, uint64_t{1} << 40));
}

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

  void Read(TDOMNode ANode) {
    *this = TCellAttrs();
    for (pugi::xml_attribute attr = ANode.first_attribute(); attr; attr = attr.next_attribute()) {
      const std::string_view name = attr.name();
      // By prefix, then by the rest, so that most names are told apart by their length.
      if (name.substr(0, 7) == "office:") {
        const std::string_view n = name.substr(7);
        if (n == "value-type")
          ValueType = attr.value();
        else if (n == "value")
          Value = attr.value();
        else if (n == "date-value")
          DateValue = attr.value();
        else if (n == "time-value")
          TimeValue = attr.value();
        else if (n == "boolean-value")
          BooleanValue = attr.value();
        else if (n == "string-value")
          StringValue = attr.value();
      } else if (name.substr(0, 6) == "table:") {
        const std::string_view n = name.substr(6);
        if (n == "style-name")
          StyleName = attr.value();
        else if (n == "formula")
          Formula = attr.value();
        else if (n == "number-columns-repeated")
          ColsRepeated = ReadRepeatCount(attr);
        else if (n == "number-columns-spanned")
          ColsSpanned = ReadRepeatCount(attr);
        else if (n == "number-rows-spanned")
          RowsSpanned = ReadRepeatCount(attr);
      } else if (name == "calcext:value-type") {
        CalcExtValueType = attr.value();
      }
    }
  }
};

}  // namespace celvane
