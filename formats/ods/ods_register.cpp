/*
 * Registers the OpenDocument reader and writer for .ods and keeps the resulting id, which is -1
 * until then.
 */
#include "formats/ods/ods_reader.h"
#include "formats/ods/ods_writer.h"

namespace celvane {

namespace {

// The local static is initialised on first use, so it is ready however early registration runs.
TsSpreadFormatID& FormatID() {
  static TsSpreadFormatID id = -1;
  return id;
}

}  // namespace

TsSpreadFormatID RegisterOpenDocumentFormat() {
  FormatID() =
      RegisterSpreadFormat(sfOpenDocument, SpreadReaderClass<TsSpreadOpenDocReader>(),
                           SpreadWriterClass<TsSpreadOpenDocWriter>(), "OpenDocument", "ODS", {".ods"});
  return FormatID();
}

TsSpreadFormatID OpenDocumentFormatID() {
  return FormatID();
}

}  // namespace celvane
