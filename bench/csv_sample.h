#pragma once
// The sample CSV of the CSV benchmarks: 1 M rows of five fields (an integer,
// a decimal, a word, a small integer, a quoted text with a comma), ~55 MB.
#include <cstdio>
#include <string>

namespace celvane::bench {

constexpr int CsvSampleRows = 1000000;

inline const std::string& CsvSampleText() {
  static const std::string text = [] {
    static const char* const words[] = {"alpha", "bravo",   "charlie", "delta",
                                        "echo",  "foxtrot", "golf",    "hotel"};
    std::string s;
    s.reserve(60u * CsvSampleRows);
    char line[128];
    for (int i = 0; i < CsvSampleRows; ++i) {
      const int n = std::snprintf(line, sizeof(line), "%d,%d.%04d,%s,%d,\"Customer %d, region %d\"\r\n",
                                  1000000 + i * 7, i % 100000, (i * 37) % 10000 + 1, words[i % 8], i % 100,
                                  i % 5000, i % 17);
      s.append(line, static_cast<size_t>(n));
    }
    return s;
  }();
  return text;
}

}  // namespace celvane::bench
