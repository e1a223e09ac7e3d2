// Costs that must grow no faster than n log n with the size of what a file
// holds: many merged ranges, many defined names used by many formulas, many
// sheets added by name, many cells sharing one long text, and saving many
// small sheets. Each is run at several sizes; the time per item should stay
// about flat from one size to the next.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "formats/all/SpreadFormats.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/Streams.h"
#include "tests/formats/package/ZipFixture.h"

namespace celvane {
namespace {

void Registered() {
  static const bool done = (RegisterSpreadsheetFormats(), true);
  (void)done;
}

// Two merges per row and one tall merge beside them all, as a form with a
// label column has.
void BM_MergeCells(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("Sheet1");
    sheet->MergeCells(0, 0, n / 2, 0);
    for (uint32_t r = 0; r < n / 2; ++r) {
      sheet->MergeCells(r, 1, r, 2);
      sheet->MergeCells(r, 4, r, 6);
    }
    benchmark::DoNotOptimize(sheet->MergedCells().Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeCells)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// n names and n formulas that use them, saved as AFormat, then read.
std::string NamedFormulas(uint32_t ANames, TsSpreadsheetFormat AFormat) {
  Registered();
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  for (uint32_t i = 0; i < ANames; ++i) {
    sheet->WriteNumber(i, 0, i);
    book.DefinedNames().Add("Name" + std::to_string(i), 0, 0, i, 0);
  }
  for (uint32_t i = 0; i < ANames; ++i) sheet->WriteFormulaAt(i, 1, "=Name" + std::to_string(i) + "*2");
  TMemoryStream out;
  book.WriteToStreamByFormat(out, AFormat);
  return out.DataString();
}

void ReadNamed(benchmark::State& state, TsSpreadsheetFormat AFormat) {
  const std::string file = NamedFormulas(static_cast<uint32_t>(state.range(0)), AFormat);
  for (auto _ : state) {
    TMemoryStream in(file);
    TsWorkbook book;
    book.ReadFromStreamByFormat(in, AFormat);
    benchmark::DoNotOptimize(book.DefinedNames().Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_ReadNamesOds(benchmark::State& state) {
  ReadNamed(state, sfOpenDocument);
}
void BM_ReadNamesExcelXML(benchmark::State& state) {
  ReadNamed(state, sfExcelXML);
}
void BM_ReadNamesXlsx(benchmark::State& state) {
  ReadNamed(state, sfOOXML);
}
BENCHMARK(BM_ReadNamesOds)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNamesExcelXML)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNamesXlsx)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Writing the same workbook: the ods writer turns every formula into its dialect.
void BM_WriteNamesOds(benchmark::State& state) {
  const std::string file = NamedFormulas(static_cast<uint32_t>(state.range(0)), sfOpenDocument);
  TMemoryStream in(file);
  TsWorkbook book;
  book.ReadFromStreamByFormat(in, sfOpenDocument);
  for (auto _ : state) {
    TMemoryStream out;
    book.WriteToStreamByFormat(out, sfOpenDocument);
    benchmark::DoNotOptimize(out.Size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteNamesOds)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AddSheetsByName(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TsWorkbook book;
    for (int32_t i = 0; i < n; ++i) book.AddWorksheet("Table #" + std::to_string(i + 1));
    benchmark::DoNotOptimize(book.GetWorksheetCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddSheetsByName)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// n sheets of one cell each, saved.
void SaveSheets(benchmark::State& state, TsSpreadsheetFormat AFormat) {
  Registered();
  const auto n = static_cast<int32_t>(state.range(0));
  TsWorkbook book;
  for (int32_t i = 0; i < n; ++i) book.AddWorksheet("S" + std::to_string(i + 1))->WriteNumber(0, 0, i);
  for (auto _ : state) {
    TMemoryStream out;
    book.WriteToStreamByFormat(out, AFormat);
    benchmark::DoNotOptimize(out.Size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_SaveSheetsXlsx(benchmark::State& state) {
  SaveSheets(state, sfOOXML);
}
void BM_SaveSheetsOds(benchmark::State& state) {
  SaveSheets(state, sfOpenDocument);
}
void BM_SaveSheetsXls(benchmark::State& state) {
  SaveSheets(state, sfExcel8);
}
BENCHMARK(BM_SaveSheetsXlsx)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSheetsOds)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSheetsXls)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// A sheet as an .xlsx of a form comes: 886 cells in six columns with some 200
// formats and merges, every column after them hidden up to column n, formatted
// rows below, and no height or width of the sheet's own. Saved as .ods, the
// equal columns are one repeated element whatever n.
void BM_SaveHiddenColumnsOds(benchmark::State& state) {
  Registered();
  const auto lastCol = static_cast<uint32_t>(state.range(0)) - 1;
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Form");
  sheet->WriteDefaultColWidth(0, suMillimeters);
  sheet->WriteDefaultRowHeight(0, suMillimeters);
  for (uint32_t col = 0; col < 6; ++col) sheet->WriteColWidth(col, 25, suMillimeters);
  for (uint32_t col = 6; col <= lastCol; ++col) sheet->HideCol(col);
  for (uint32_t cell = 0; cell < 886; ++cell) {
    const uint32_t row = cell / 6;
    const uint32_t col = cell % 6;
    if (col == 0) sheet->WriteRowHeight(row, 5, suMillimeters);
    const PCell written = cell % 3 == 0 ? sheet->WriteText(row, col, "Item " + std::to_string(cell))
                                        : sheet->WriteNumber(row, col, cell * 1.5);
    sheet->WriteBackgroundColor(written, static_cast<TsColor>((cell % 200) * 0x010203));
  }
  for (uint32_t row = 0; row < 140; row += 7) sheet->MergeCells(row, 0, row, 1);
  TsCellFormat white;
  InitFormatRecord(white);
  white.SetBackgroundColor(0xFFFFFF);
  const int32_t rowFormat = book.AddCellFormat(white);
  for (uint32_t row = 148; row < 160; ++row) sheet->WriteRowFormatIndex(row, rowFormat);
  for (auto _ : state) {
    TMemoryStream out;
    book.WriteToStreamByFormat(out, sfOpenDocument);
    benchmark::DoNotOptimize(out.Size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveHiddenColumnsOds)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

// n cells holding one 100 KB shared string, read from xlsx: one text for all of them.
// Our own writer gives every cell an entry of its own, so the package is put
// together here with one entry that every cell names, as other programs write it.
void BM_ReadOneLongSharedString(benchmark::State& state) {
  Registered();
  const auto n = static_cast<uint32_t>(state.range(0));
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  std::string rows;
  for (uint32_t i = 1; i <= n; ++i) {
    const std::string r = std::to_string(i);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>0</v></c></row>";
  }
  const std::string file = testing::MakeZip({
      {"xl/workbook.xml",
       "<workbook " + ns +
           " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
       "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
       "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/sharedStrings.xml", "<sst " + ns + "><si><t>" + std::string(100000, 'x') + "</t></si></sst>"},
      {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + rows + "</sheetData></worksheet>"},
  });
  for (auto _ : state) {
    TMemoryStream in(file);
    TsWorkbook book;
    book.ReadFromStreamByFormat(in, sfOOXML);
    benchmark::DoNotOptimize(book.GetFirstWorksheet()->GetCellCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadOneLongSharedString)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// An xlsx of n sheets, read: every part comes out of one archive.
void BM_ReadSheetsXlsx(benchmark::State& state) {
  Registered();
  const auto n = static_cast<int32_t>(state.range(0));
  std::string file;
  {
    TsWorkbook book;
    for (int32_t i = 0; i < n; ++i) book.AddWorksheet("S" + std::to_string(i + 1))->WriteNumber(0, 0, i);
    TMemoryStream out;
    book.WriteToStreamByFormat(out, sfOOXML);
    file = out.DataString();
  }
  for (auto _ : state) {
    TMemoryStream in(file);
    TsWorkbook book;
    book.ReadFromStreamByFormat(in, sfOOXML);
    benchmark::DoNotOptimize(book.GetWorksheetCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadSheetsXlsx)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
