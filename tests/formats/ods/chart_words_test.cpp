/*
 * Checks that style names survive encoding and decoding, with a byte that needs escaping written
 * as its hex value between underscores.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/ods/odschart_words.h"

namespace celvane {
namespace {

TEST(OdsChartStyleNames, EncodedAndDecoded) {
  struct Case {
    std::string Name, Encoded;
  } cases[] = {
      {"Gradient 1", "Gradient_20_1"},
      {"Hatch 1", "Hatch_20_1"},
      {"a_b", "a_5F_b"},
      {"Grün", "Gr_C3__BC_n"},
      {"", ""},
  };
  // The "ü" is two UTF-8 bytes, C3 and BC, hence two escapes.
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeStyleName(c.Name), c.Encoded);
    EXPECT_EQ(DecodeStyleName(c.Encoded), c.Name);
  }
  // "__" adds nothing, an escape left open is dropped.
  EXPECT_EQ(DecodeStyleName("a__b"), "ab");
  EXPECT_EQ(DecodeStyleName("ab_20"), "ab");
}

}  // namespace
}  // namespace celvane
