#pragma once
// The OpenDocument format registered in a private registry, with helpers that
// write a workbook into a package, take parts out of a package and read one.
#include <gtest/gtest.h>
#include <zip.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/ods/dozOpenDocument.h"
#include "model/roDadovedirad.h"
#include "runtime/FormatSettings.h"
#include "tests/formats/package/ZipFixture.h"
#include "tests/support/TestData.h"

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
  // The entry names and methods as libzip (not our reader) sees them.
  static std::vector<std::pair<std::string, uint16_t>> Entries(const std::string& APackage) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(APackage.data(), APackage.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    std::vector<std::pair<std::string, uint16_t>> result;
    if (!archive) {
      zip_source_free(source);
      ADD_FAILURE() << "libzip refuses the package";
    } else {
      for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        result.emplace_back(st.name, st.comp_method);
      }
      zip_close(archive);
    }
    zip_error_fini(&error);
    return result;
  }
  // A new workbook read from APackage.
  std::unique_ptr<TsWorkbook> Read(const std::string& APackage,
                                   TsWorkbookOptions AOptions = {boReadFormulas}) {
    auto book = std::make_unique<TsWorkbook>();
    book->SetOptions(AOptions);
    TMemoryStream stream(APackage);
    book->ReadFromStream(stream, OpenDocumentFormatID());
    return book;
  }
  std::unique_ptr<TsWorkbook> ReadFile(const std::string& AName,
                                       TsWorkbookOptions AOptions = {boReadFormulas}) {
    auto book = std::make_unique<TsWorkbook>();
    book->SetOptions(AOptions);
    book->ReadFromFile(celvane::testing::TestDataDir() + "/ods/" + AName, OpenDocumentFormatID());
    return book;
  }
  std::string Content(TsWorkbook& ABook) { return Part(Write(ABook), "content.xml"); }

  // content.xml around the children of office:spreadsheet, with the given automatic styles.
  static std::string ContentXML(const std::string& ASpreadsheet, const std::string& AAutomaticStyles = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content><office:automatic-styles>" +
           AAutomaticStyles + "</office:automatic-styles><office:body><office:spreadsheet>" + ASpreadsheet +
           "</office:spreadsheet></office:body></office:document-content>";
  }
  static std::string StylesXML(const std::string& AStyles = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles><office:styles>"
           "<style:default-style style:family=\"table-cell\"/>" +
           AStyles + "</office:styles></office:document-styles>";
  }
  // A package of content.xml and styles.xml and the extra entries given.
  static std::string Package(const std::string& AContent, const std::string& AStyles = StylesXML(),
                             std::vector<TZipFixtureEntry> AExtra = {}) {
    std::vector<TZipFixtureEntry> entries = {
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
        {"styles.xml", AStyles},
        {"content.xml", AContent}};
    for (auto& e : AExtra) entries.push_back(std::move(e));
    return MakeZip(entries);
  }
  // A workbook read from a package of one table with the given rows (and columns, styles).
  std::unique_ptr<TsWorkbook> ReadTable(const std::string& ATableContent,
                                        const std::string& AAutomaticStyles = "",
                                        const std::string& AStyles = "",
                                        TsWorkbookOptions AOptions = {boReadFormulas}) {
    return Read(Package(ContentXML("<table:table table:name=\"Sheet1\">" + ATableContent + "</table:table>",
                                   AAutomaticStyles),
                        StylesXML(AStyles)),
                AOptions);
  }

  TsFormatRegistryScope FRegistry;
  TDefaultFormatSettingsScope FSettings;
};

}  // namespace celvane::testing
