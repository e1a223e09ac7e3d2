#pragma once
// Where the fixtures of the tests live: tests/data of the checkout the tests were built
// from, without a trailing slash. The folder is compiled into TestData.cpp alone, so
// that every other test unit compiles to the same object in any checkout.
#include <string>

namespace celvane::testing {

std::string TestDataDir();

}  // namespace celvane::testing
