#pragma once
// The attributes of a table cell that the reader looks at, taken in one pass
// over the element (a sheet has millions of cells), and the repeat counts of
// cells, columns and rows, which a hostile file may make as large as it likes.
#include <charconv>
#include <cstdint>
#include <cstring>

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
      const char* name = attr.name();
      if (std::strncmp(name, "office:", 7) == 0) {
        const char* n = name + 7;
        if (std::strcmp(n, "value-type") == 0)
          ValueType = attr.value();
        else if (std::strcmp(n, "value") == 0)
          Value = attr.value();
        else if (std::strcmp(n, "date-value") == 0)
          DateValue = attr.value();
        else if (std::strcmp(n, "time-value") == 0)
          TimeValue = attr.value();
        else if (std::strcmp(n, "boolean-value") == 0)
          BooleanValue = attr.value();
        else if (std::strcmp(n, "string-value") == 0)
          StringValue = attr.value();
      } else if (std::strncmp(name, "table:", 6) == 0) {
        const char* n = name + 6;
        if (std::strcmp(n, "style-name") == 0)
          StyleName = attr.value();
        else if (std::strcmp(n, "formula") == 0)
          Formula = attr.value();
        else if (std::strcmp(n, "number-columns-repeated") == 0)
          ColsRepeated = ReadRepeatCount(attr);
        else if (std::strcmp(n, "number-columns-spanned") == 0)
          ColsSpanned = ReadRepeatCount(attr);
        else if (std::strcmp(n, "number-rows-spanned") == 0)
          RowsSpanned = ReadRepeatCount(attr);
      } else if (std::strcmp(name, "calcext:value-type") == 0) {
        CalcExtValueType = attr.value();
      }
    }
  }
};

}  // namespace celvane
