#pragma once
// The CSV format registered in a private registry, with CSVParams() and the
// default format settings restored after each test.
#include <gtest/gtest.h>

#include <string>

#include "formats/text/dozcsv.h"
#include "runtime/FormatSettings.h"

namespace celvane::testing {

class CsvTest : public ::testing::Test {
 protected:
  CsvTest() : FSettings(DefaultFormatSettings()), FSavedParams(CSVParams()) { RegisterCSVFormat(); }
  ~CsvTest() override { CSVParams() = FSavedParams; }

  // Reads AText into FBook through the registry, as the clipboard and file code do.
  void Read(const std::string& AText, TsStreamParams AParams = {}) {
    TMemoryStream stream(AText);
    FBook.ReadFromStream(stream, CSVFormatID(), "", AParams);
  }
  std::string Write(TsWorkbook& ABook, TsStreamParams AParams = {}) {
    TMemoryStream stream;
    ABook.WriteToStream(stream, CSVFormatID(), AParams);
    return stream.DataString();
  }
  TsWorksheet& Sheet() { return *FBook.GetFirstWorksheet(); }

  TsFormatRegistryScope FRegistry;
  TDefaultFormatSettingsScope FSettings;
  TsCSVParams FSavedParams;
  TsWorkbook FBook;
};

}  // namespace celvane::testing
