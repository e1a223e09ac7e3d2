#pragma once
// Small .xlsx packages made from part texts, and a fixture that reads and
// writes them through a private format registry.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/package/dozXMLCommon.h"
#include "model/roDadovedirad.h"
#include "runtime/FormatSettings.h"
#include "runtime/Streams.h"
#include "tests/formats/package/ZipFixture.h"

namespace celvane::testing {

inline const std::string kMainNs =
    R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A worksheet part around the given children of the root.
inline std::string SheetXml(const std::string& AChildren) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet " + kMainNs + ">" + AChildren +
         "</worksheet>";
}

inline std::string SheetDataXml(const std::string& ARows) {
  return SheetXml("<sheetData>" + ARows + "</sheetData>");
}

// A package: the workbook part lists the sheets in order, each linked to
// "worksheets/sheetN.xml"; AParts adds or replaces any part.
struct TXlsxFixture {
  std::vector<std::pair<std::string, std::string>> Sheets;  // name, worksheet part
  std::map<std::string, std::string> Parts;
  std::string WorkbookChildren;  // after <sheets>, e.g. definedNames
  std::string WorkbookPr;        // e.g. <workbookPr date1904="1"/>

  std::string Zip() const {
    std::map<std::string, std::string> parts;
    std::string sheets, rels;
    for (size_t i = 0; i < Sheets.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      sheets += "<sheet name=\"" + Sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
      rels += "<Relationship Id=\"rId" + n +
              "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet" +
              n + ".xml\"/>";
      parts["xl/worksheets/sheet" + n + ".xml"] = Sheets[i].second;
    }
    parts["xl/workbook.xml"] = "<workbook " + kMainNs + ">" + WorkbookPr + "<sheets>" + sheets + "</sheets>" +
                               WorkbookChildren + "</workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
        "</Relationships>";
    for (const auto& [name, text] : Parts) parts[name] = text;
    std::vector<TZipFixtureEntry> entries;
    for (const auto& [name, text] : parts)
      if (!text.empty()) entries.push_back({name, text});
    return MakeZip(entries);
  }
};

// The entry names of an archive in the order they are stored.
inline std::vector<std::string> ZipNames(const std::string& AZip) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(AZip.data(), AZip.size(), 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  std::vector<std::string> names;
  if (!archive) {
    zip_source_free(source);
    return names;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
    names.push_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
  zip_discard(archive);
  return names;
}

// One entry's text; "" when the archive has none of that name.
inline std::string ZipEntry(const std::string& AZip, const std::string& AName) {
  TMemoryStream zip(AZip);
  TMemoryStream entry;
  UnzipToStream(zip, AName, entry);
  return entry.DataString();
}

inline size_t CountOf(const std::string& AText, const std::string& APiece) {
  size_t count = 0;
  for (size_t pos = AText.find(APiece); pos != std::string::npos; pos = AText.find(APiece, pos + 1)) ++count;
  return count;
}

// The package ABook gives; the format must be registered.
inline std::string WriteXlsx(TsWorkbook& ABook) {
  TMemoryStream stream;
  ABook.WriteToStream(stream, OOXMLFormatID());
  return stream.DataString();
}

class OoxmlTest : public ::testing::Test {
 protected:
  OoxmlTest() : FSettings(DefaultFormatSettings()) { RegisterOOXMLFormat(); }

  void Read(const std::string& AZip, TsWorkbookOptions AOptions = {boReadFormulas}) {
    FBook.SetOptions(AOptions);
    TMemoryStream stream(AZip);
    FBook.ReadFromStream(stream, OOXMLFormatID());
  }
  void ReadSheet(const std::string& ASheetXml, TsWorkbookOptions AOptions = {boReadFormulas}) {
    TXlsxFixture fixture;
    fixture.Sheets = {{"Sheet1", ASheetXml}};
    Read(fixture.Zip(), AOptions);
  }
  TsWorksheet& Sheet(int32_t AIndex = 0) { return *FBook.GetWorksheetByIndex(AIndex); }
  static std::string Write(TsWorkbook& ABook) { return WriteXlsx(ABook); }
  std::string Log() const { return FBook.GetErrorMsg(); }

  TsFormatRegistryScope FRegistry;
  TDefaultFormatSettingsScope FSettings;
  TsWorkbook FBook;
};

}  // namespace celvane::testing
