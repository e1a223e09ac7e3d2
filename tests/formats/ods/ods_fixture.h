#pragma once
// The OpenDocument format registered in a private registry, with helpers that
// write a workbook into a package, take parts out of a package and read one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/ods/dozOpenDocument.h"
#include "model/roDadovedirad.h"
#include "runtime/FormatSettings.h"

namespace celvane::testing {

class OdsTest : public ::testing::Test {
 protected:
  OdsTest() : FSettings(DefaultFormatSettings()) { RegisterOpenDocumentFormat(); }

  std::string Write(TsWorkbook& ABook) {
    TMemoryStream stream;
    ABook.WriteToStream(stream, OpenDocumentFormatID());
    return stream.DataString();
  }
  // A part of a package; fails the test when it is missing.
  static std::string Part(const std::string& APackage, const std::string& AName) {
    TMemoryStream zip(APackage);
    TMemoryStream part;
    EXPECT_TRUE(UnzipToStream(zip, AName, part)) << AName;
    return part.DataString();
  }
  // A new workbook read from APackage.
  std::unique_ptr<TsWorkbook> Read(const std::string& APackage, TsWorkbookOptions AOptions = {boReadFormulas}) {
    auto book = std::make_unique<TsWorkbook>();
    book->SetOptions(AOptions);
    TMemoryStream stream(APackage);
    book->ReadFromStream(stream, OpenDocumentFormatID());
    return book;
  }
  std::unique_ptr<TsWorkbook> ReadFile(const std::string& AName, TsWorkbookOptions AOptions = {boReadFormulas}) {
    auto book = std::make_unique<TsWorkbook>();
    book->SetOptions(AOptions);
    book->ReadFromFile(std::string(CELVANE_TEST_DATA) + "/ods/" + AName, OpenDocumentFormatID());
    return book;
  }
  std::string Content(TsWorkbook& ABook) { return Part(Write(ABook), "content.xml"); }

  TsFormatRegistryScope FRegistry;
  TDefaultFormatSettingsScope FSettings;
};

}  // namespace celvane::testing
