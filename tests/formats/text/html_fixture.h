/*
 * Shares the set-up of the HTML tests: a workbook, and helpers that pass markup through in-memory
 * streams, so that it can be given and checked as plain strings.
 */
#pragma once
// The HTML format registered in a private registry, with HTMLParams() and
// the default format settings restored after each test.
#include <gtest/gtest.h>

#include <string>

#include "formats/text/dozHTML.h"
#include "runtime/FormatSettings.h"

namespace celvane::testing {

class HtmlTest : public ::testing::Test {
 protected:
  // FRegistry is declared first, so its scope stands by the time the body registers the format.
  // The parameters are copied before a test can change them.
  HtmlTest() : FSettings(DefaultFormatSettings()), FSavedParams(HTMLParams()) { RegisterHTMLFormat(); }
  ~HtmlTest() override { HTMLParams() = FSavedParams; }

  void Read(const std::string& AText) { Read(FBook, AText); }
  // Takes the workbook as an argument, for tests that need a fresh one beside FBook.
  static void Read(TsWorkbook& ABook, const std::string& AText) {
    TMemoryStream stream(AText);
    ABook.ReadFromStream(stream, HTMLFormatID());
  }
  static std::string Write(TsWorkbook& ABook, TsStreamParams AParams = {}) {
    TMemoryStream stream;
    ABook.WriteToStream(stream, HTMLFormatID(), AParams);
    return stream.DataString();
  }
  TsWorksheet& Sheet(int32_t AIndex = 0) { return *FBook.GetWorksheetByIndex(AIndex); }
  std::string Text(uint32_t ARow, uint32_t ACol, int32_t ASheet = 0) {
    return Sheet(ASheet).ReadAsTextAt(ARow, ACol);
  }

  TsFormatRegistryScope FRegistry;
  TDefaultFormatSettingsScope FSettings;
  TsHTMLParams FSavedParams;
  TsWorkbook FBook;
};

inline bool Has(const std::string& AText, const std::string& APart) {
  return AText.find(APart) != std::string::npos;
}

}  // namespace celvane::testing
