#pragma once

namespace celvane {

// Registers every file format the program knows, in the order of the program's
// start-up: the binary Excel formats, Office Open XML, Excel 2003 XML, OpenDocument,
// CSV, HTML, the wiki tables, SYLK and the decrypting Office Open XML reader. The
// order decides the registry's list order and the ids of the user formats, so the
// program, the tests and the measuring tools all register through here. Later calls
// do nothing.
void RegisterSpreadsheetFormats();

}  // namespace celvane
