/*
 * Fills the format registry by calling each format's registration function in a fixed sequence,
 * and lets only the first call do the work.
 */
#include "formats/all/SpreadFormats.h"

#include "formats/biff/xlsbiff2.h"
#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsbiff8.h"
#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_crypto.h"
#include "formats/text/dozHTML.h"
#include "formats/text/dozSYLK.h"
#include "formats/text/dozcsv.h"
#include "formats/text/wikitable.h"
#include "formats/text/xlsxml.h"
#include "model/dozReaderWriter.h"

namespace celvane {

void RegisterSpreadsheetFormats() {
  // The initialiser of a local static runs once, and concurrent first callers wait for it; if a
  // registration throws, the next call starts over.
  static const bool registered = [] {
    InitializeFormatRegistry();
    RegisterBiff2Format();
    RegisterBiff5Format();
    RegisterBiff8Format();
    RegisterOOXMLFormat();
    RegisterExcelXMLFormat();
    RegisterOpenDocumentFormat();
    RegisterCSVFormat();
    RegisterHTMLFormat();
    RegisterWikiTableFormats();
    RegisterSYLKFormat();
    RegisterOOXMLCryptoFormat();
    return true;
  }();
  (void)registered;
}

}  // namespace celvane
