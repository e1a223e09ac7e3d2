/*
 * Checks the global list of file formats: how entries are registered and numbered, how they are
 * found by id or file extension, and how they turn into filter strings for a file dialog. Tests
 * open a TsFormatRegistryScope first, which starts with an empty list and brings the former one
 * back at its end, so they do not affect each other. The formats share one line-based reader and
 * writer class, since only the entries and their order matter here.
 */
#include <gtest/gtest.h>

#include "model/dozReaderWriter.h"
#include "tests/model/line_format.h"

namespace celvane {
namespace {

using testing::RaisedMessage;
using testing::TagA;
using testing::TLineReader;
using testing::TLineWriter;

const TsSpreadReaderClass kReader = SpreadReaderClass<TLineReader<TagA>>();
const TsSpreadWriterClass kWriter = SpreadWriterClass<TLineWriter<TagA>>();

// Registers a format with short defaults. Passing false for the reader or the writer hands over an
// empty class, which makes the format write-only or read-only.
TsSpreadFormatID Reg(TsSpreadsheetFormat AFormat, const std::vector<std::string>& AExts, bool AReader = true,
                     bool AWriter = true, const std::string& AName = "Fmt") {
  return RegisterSpreadFormat(AFormat, AReader ? kReader : TsSpreadReaderClass{},
                              AWriter ? kWriter : TsSpreadWriterClass{}, AName, "tech" + AName, AExts);
}

TEST(FormatRegistry, RejectsInvalidRegistrationsWithoutAddingAnything) {
  TsFormatRegistryScope scope;
  Reg(sfExcel8, {".xls"});
  struct Case {
    TsSpreadsheetFormat Format;
    std::vector<std::string> Exts;
    std::string Name;
    std::string Technical;
    const char* Message;
  };
  const Case cases[] = {
      {sfExcel8, {".xls"}, "B", "b", "[RegisterSpreadFormat] Spreadsheet format is already registered."},
      {sfCSV, {}, "C", "c", "[RegisterSpreadFormat] File extensions needed for registering a file format."},
      {sfCSV, {".csv"}, "", "c", "[RegisterSpreadFormat] File format name is not specified."},
      {sfCSV, {".csv"}, "C", "", "[RegisterSpreadFormat] File format name is not specified."},
      // The duplicate check comes before the others.
      {sfExcel8, {}, "", "", "[RegisterSpreadFormat] Spreadsheet format is already registered."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        RaisedMessage([&] { RegisterSpreadFormat(c.Format, kReader, kWriter, c.Name, c.Technical, c.Exts); }),
        c.Message);
  }
  // Only the first registration counts, as each rejected one raised before anything was added.
  EXPECT_EQ(FormatRegistry().Count(), 1);
  // The id is -11 minus the list index, here 1, which gives -12. An entry left behind by a
  // rejected attempt would shift it.
  EXPECT_EQ(Reg(sfUser, {".u1"}), -12);
  EXPECT_EQ(Reg(sfUser, {".u2"}), -13);
}

TEST(FormatRegistry, UserFormatIdsFollowTheirListIndex) {
  struct Case {
    int Before;
    TsSpreadFormatID Expected;
  };
  // Ids run from -11 at index 0 down to -21 at index 10, and index 11 starts at -11 again. In that
  // case the list holds ten built-in formats and one user format with id -21, so -11 is still
  // free.
  for (const Case c : {Case{0, -11}, Case{10, -21}, Case{11, -11}, Case{12, -12}}) {
    TsFormatRegistryScope scope;
    for (int i = 0; i < c.Before; ++i) {
      // The first ten entries take the built-in format values 0 to 9, and later ones are user
      // formats. Each gets its own extension.
      if (i < 10)
        Reg(static_cast<TsSpreadsheetFormat>(i), {".f" + std::to_string(i)});
      else
        Reg(sfUser, {".u" + std::to_string(i)});
    }
    EXPECT_EQ(Reg(sfUser, {".new"}), c.Expected) << c.Before << " formats before";
  }
}

TEST(FormatRegistry, FormatsFromFileNamePutThePreferredFormatFirstForOneCallOnly) {
  TsFormatRegistryScope scope;
  Reg(sfExcel5, {".xls"});
  Reg(sfCSV, {".csv", ".txt"});
  Reg(sfExcel8, {".xls"});
  Reg(sfExcel2, {".xls"}, true, false);
  Reg(sfHTML, {".XLS"}, false, true);

  // The dot in the directory name is not taken for an extension, and case does not matter. sfHTML
  // also has this extension but no reader, so it is left out for reading.
  EXPECT_EQ(GetSpreadFormatsFromFileName(faRead, "dir.v2/a.XLS"),
            (TsSpreadFormatIDArray{sfExcel5, sfExcel8, sfExcel2}));
  EXPECT_EQ(GetSpreadFormatsFromFileName(faRead, "a.XLS", sfExcel8),
            (TsSpreadFormatIDArray{sfExcel8, sfExcel5, sfExcel2}));
  // The same order as before the call with sfExcel8, so that preference did not change the list.
  EXPECT_EQ(GetSpreadFormatsFromFileName(faRead, "a.xls"),
            (TsSpreadFormatIDArray{sfExcel5, sfExcel8, sfExcel2}));
  EXPECT_EQ(GetSpreadFormatsFromFileName(faWrite, "a.xls"),
            (TsSpreadFormatIDArray{sfExcel5, sfExcel8, sfHTML}));
  EXPECT_EQ(GetSpreadFormatsFromFileName(faRead, "notes.TXT"), (TsSpreadFormatIDArray{sfCSV}));
  // A name without a dot has no extension, even if it spells one, and in "a.xls.bak" only the last
  // extension counts.
  EXPECT_TRUE(GetSpreadFormatsFromFileName(faRead, "xls").empty());
  EXPECT_TRUE(GetSpreadFormatsFromFileName(faRead, "a.xls.bak").empty());
}

TEST(FormatRegistry, PriorityFormatsMoveToTheFrontForGood) {
  TsFormatRegistryScope scope;
  Reg(sfExcel5, {".xls"});
  Reg(sfCSV, {".csv"});
  Reg(sfExcel8, {".xls"});
  Reg(sfHTML, {".html"}, false, true);

  EXPECT_EQ(GetSpreadFormats(faRead, {sfExcel8}), (TsSpreadFormatIDArray{sfExcel8, sfExcel5, sfCSV}));
  EXPECT_EQ(GetSpreadFormats(faRead), (TsSpreadFormatIDArray{sfExcel8, sfExcel5, sfCSV}));
  // sfOOXML is not registered and is passed over without an error. The rest of the order, Excel 8
  // before Excel 5, comes from the earlier priority call.
  EXPECT_EQ(GetSpreadFormats(faWrite, {sfCSV, sfOOXML, sfHTML}),
            (TsSpreadFormatIDArray{sfCSV, sfHTML, sfExcel8, sfExcel5}));
  // The lookup cache still finds every entry after the moves.
  EXPECT_EQ(GetSpreadTechnicalName(sfExcel5), "techFmt");
  EXPECT_EQ(GetSpreadFormatExt(sfHTML), ".html");
  EXPECT_EQ(GetSpreadFormatExt(sfExcel8), ".xls");
}

// An unknown id gives an empty class, an empty text or a null pointer, while creating a reader or
// writer for it raises. A format registered without a writer counts as unknown for writing only.
TEST(FormatRegistry, LookupsOfUnregisteredIdsGiveNothing) {
  TsFormatRegistryScope scope;
  Reg(sfCSV, {".csv"}, true, false);
  EXPECT_FALSE(GetSpreadReaderClass(sfExcel8));
  EXPECT_FALSE(GetSpreadWriterClass(sfCSV));
  EXPECT_TRUE(GetSpreadReaderClass(sfCSV));
  EXPECT_EQ(GetSpreadFormatExt(-1), "");
  EXPECT_EQ(GetSpreadTechnicalName(sfOOXML), "");
  EXPECT_EQ(FormatRegistry().GetFormatData(sfOOXML), nullptr);

  TsWorkbook book;
  EXPECT_EQ(RaisedMessage([&] { CreateSpreadReader(&book, sfExcel8); }),
            "Tried to read a spreadsheet using an unsupported format");
  EXPECT_EQ(RaisedMessage([&] { CreateSpreadWriter(&book, sfCSV); }),
            "Tried to write a spreadsheet using an unsupported format");
  EXPECT_THROW(CreateSpreadWriter(&book, sfCSV), ERoDadovediradWriter);
  EXPECT_NE(CreateSpreadReader(&book, sfCSV), nullptr);
}

TEST(FormatRegistry, FileFilterListsCaptionsAndMasks) {
  TsFormatRegistryScope scope;
  Reg(sfOOXML, {".xlsx", ".xlsm"}, true, true, "Excel 2007+");
  Reg(sfCSV, {".csv", ".txt", ".XLSX"}, true, true, "CSV");
  Reg(sfExcel5, {".xls"}, false, true, "Excel 5");

  std::string mask;
  FormatRegistry().GetFormatData(sfOOXML)->BuildFileFilterMask(mask, ';');
  EXPECT_EQ(mask, "*.xlsx;*.xlsm");
  // Masks are collected once across all formats: ".XLSX" of the CSV entry is dropped because
  // "*.xlsx" is there already, ignoring case. "*.xls" is missing because Excel 5 has no reader
  // here.
  FormatRegistry().GetAllFileMasks(mask, ';', faRead);
  EXPECT_EQ(mask, "*.xlsx;*.xlsm;*.csv;*.txt");
  // The Excel masks do not follow the order of registration: "*.xls" comes first although its
  // format was added last.
  FormatRegistry().GetAllExcelFileMasks(mask, ',');
  EXPECT_EQ(mask, "*.xls,*.xlsx,*.xlsm");

  // Within the line of a single format nothing is dropped, so the CSV entry keeps its ".XLSX"
  // here.
  EXPECT_EQ(
      GetFileFormatFilter('|', ';', faRead, {}, false, false),
      "Excel 2007+ files (*.xlsx;*.xlsm)|*.xlsx;*.xlsm|CSV files (*.csv;*.txt;*.XLSX)|*.csv;*.txt;*.XLSX");
  // The priority puts Excel 5 ahead of the others, which also changes the order in the combined
  // lines. Those two lines come first, and only the Excel one repeats its masks in the caption.
  EXPECT_EQ(GetFileFormatFilter('|', ';', faWrite, {sfExcel5}, true, true),
            "All spreadsheet files|*.xls;*.xlsx;*.xlsm;*.csv;*.txt|"
            "All Excel files (*.xls;*.xlsx;*.xlsm)|*.xls;*.xlsx;*.xlsm|"
            "Excel 5 files (*.xls)|*.xls|Excel 2007+ files (*.xlsx;*.xlsm)|*.xlsx;*.xlsm|"
            "CSV files (*.csv;*.txt;*.XLSX)|*.csv;*.txt;*.XLSX");
}

TEST(FormatRegistry, FileFilterRaisesForAnUnregisteredPriorityAfterMovingTheOnesBeforeIt) {
  TsFormatRegistryScope scope;
  Reg(sfExcel5, {".xls"});
  Reg(sfCSV, {".csv"});
  // Taken from the last to the first: CSV moves, then the unknown id raises.
  EXPECT_THROW(GetFileFormatFilter('|', ';', faRead, {sfOOXML, sfCSV}), EListError);
  // The move of sfCSV happened before the exception and is not undone.
  EXPECT_EQ(GetSpreadFormats(faRead), (TsSpreadFormatIDArray{sfCSV, sfExcel5}));
}

TEST(FormatRegistry, ScopeRestoresTheRegistryBeforeIt) {
  TsFormatRegistryScope outer;
  Reg(sfCSV, {".csv"});
  {
    TsFormatRegistryScope inner;
    EXPECT_EQ(FormatRegistry().Count(), 0);
    // Registering sfCSV again would raise as a duplicate in the outer list; it works because the
    // inner scope starts empty.
    Reg(sfCSV, {".csv"});
  }
  EXPECT_EQ(FormatRegistry().Count(), 1);
}

}  // namespace
}  // namespace celvane
