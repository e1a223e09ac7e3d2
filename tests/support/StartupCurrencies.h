#pragma once
// The currency list is process-wide: a test on this fixture starts from the
// start-up symbols and leaves the list as it found it.
#include <gtest/gtest.h>

#include "model/dozCurrency.h"

namespace celvane::testing {

class StartupCurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = CurrencyList();
    InitCurrencyList();
  }
  void TearDown() override { CurrencyList() = FSaved; }

 private:
  TStringList FSaved;
};

}  // namespace celvane::testing
