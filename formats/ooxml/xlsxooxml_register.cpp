/*
 * Registers the reader and writer for .xlsx and .xlsm files as one spreadsheet format and keeps
 * the id it was given.
 */
#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxooxml_writer.h"

namespace celvane {

namespace {
// Stays -1 until RegisterOOXMLFormat has run.
TsSpreadFormatID GOOXMLFormatID = -1;
}  // namespace

void RegisterOOXMLFormat() {
  GOOXMLFormatID = RegisterSpreadFormat(sfOOXML, SpreadReaderClass<TsSpreadOOXMLReader>(),
                                        SpreadWriterClass<TsSpreadOOXMLWriter>(), "Excel 2007+ XML", "OOXML",
                                        {".xlsx", ".xlsm"});
}

TsSpreadFormatID OOXMLFormatID() {
  return GOOXMLFormatID;
}

}  // namespace celvane
