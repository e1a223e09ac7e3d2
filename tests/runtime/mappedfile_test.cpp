/*
 * Checks that a mapped file shows its complete contents, that an empty one gives empty text, and
 * that a missing file or a directory raises EFOpenError.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../support/ScratchDir.h"
#include "runtime/Exceptions.h"
#include "runtime/MappedFile.h"

namespace celvane::testing {
namespace {

TEST(MappedFile, GivesTheWholeFileAndRefusesWhatItCannotOpen) {
  ScratchDir dir;
  // The explicit length keeps the zero byte, which would otherwise end the literal after the a.
  const std::string text = std::string("a\0b", 3) + std::string(100000, 'x');
  std::ofstream(dir.File("f.txt"), std::ios::binary) << text;
  std::ofstream(dir.File("empty.txt"), std::ios::binary);
  EXPECT_EQ(TMappedFile(dir.File("f.txt")).Text(), text);
  EXPECT_EQ(TMappedFile(dir.File("empty.txt")).Text(), "");
  EXPECT_THROW(TMappedFile(dir.File("missing.txt")), EFOpenError);
  EXPECT_THROW(TMappedFile(dir.Path()), EFOpenError);
}

}  // namespace
}  // namespace celvane::testing
