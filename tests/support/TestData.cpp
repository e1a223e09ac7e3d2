/*
 * Hands callers the folder path fixed by CELVANE_TEST_DATA_DIR at compile time.
 */
#include "tests/support/TestData.h"

namespace celvane::testing {

std::string TestDataDir() {
  return CELVANE_TEST_DATA_DIR;
}

}  // namespace celvane::testing
