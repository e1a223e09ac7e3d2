/*
 * Registers the CSV reader and writer as one spreadsheet format, keeps the ID for later lookups,
 * and turns the line-ending setting into its characters.
 */
#include "formats/text/dozcsv.h"
#include "model/numformat/dozNumFormat.h"

namespace celvane {

namespace {

TsSpreadFormatID& FormatIDStore() {
  // Built on the first call, so it is usable during static initialization; stays -1 until
  // RegisterCSVFormat stores an ID.
  static TsSpreadFormatID id = -1;
  return id;
}

}  // namespace

std::string LineEndingAsString(int32_t ALineEnding) {
  switch (ALineEnding) {
    case leCRLF:
      return "\r\n";
    case leCR:
      return "\r";
    case leLF:
      return "\n";
    // A value outside the three cases falls back to a line feed.
    default:
      return "\n";
  }
}

TsSpreadFormatID RegisterCSVFormat() {
  InitUnsetFormatSettings(CSVParams().FormatSettings);
  FormatIDStore() = RegisterSpreadFormat(sfCSV, SpreadReaderClass<TsCSVReader>(),
                                         SpreadWriterClass<TsCSVWriter>(), "CSV", "CSV", {".csv", ".txt"});
  return FormatIDStore();
}

TsSpreadFormatID CSVFormatID() {
  return FormatIDStore();
}

}  // namespace celvane
