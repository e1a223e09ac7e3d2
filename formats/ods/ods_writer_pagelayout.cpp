#include "formats/ods/ods_writer.h"

namespace celvane {

// Print settings, headers and footers are not written yet: every sheet prints
// with the default page layout, and its table style's master page falls back
// to the default one.

void TsSpreadOpenDocWriter::ListAllHeaderFooterFonts() {
  FHeaderFooterFontList.clear();
}

void TsSpreadOpenDocWriter::WriteStylesXMLAutomaticStyles() {
  *FOut
      << "<office:automatic-styles><style:page-layout style:name=\"Mpm1\"><style:page-layout-properties "
         "fo:margin-top=\"1.25cm\" fo:margin-bottom=\"1.25cm\" fo:margin-left=\"1.905cm\" "
         "fo:margin-right=\"1.905cm\" /><style:header-style><style:header-footer-properties "
         "fo:min-height=\"0.751cm\" fo:margin-left=\"0cm\" fo:margin-right=\"0cm\" "
         "fo:margin-bottom=\"0.25cm\" "
         "fo:margin-top=\"0cm\" /></style:header-style><style:footer-style><style:header-footer-properties "
         "fo:min-height=\"0.751cm\" fo:margin-left=\"0cm\" fo:margin-right=\"0cm\" fo:margin-top=\"0.25cm\" "
         "fo:margin-bottom=\"0cm\" /></style:footer-style></style:page-layout></office:automatic-styles>";
}

void TsSpreadOpenDocWriter::WriteMasterStyles() {
  *FOut << "<office:master-styles><style:master-page style:name=\"Default\" style:page-layout-name=\"Mpm1\">"
           "<style:header /><style:header-left style:display=\"false\" /><style:footer />"
           "<style:footer-left style:display=\"false\" /></style:master-page></office:master-styles>";
}

void TsSpreadOpenDocWriter::WritePrintAreaExpression(const TsWorksheet*) {}

std::string TsSpreadOpenDocWriter::GetPrintRanges(const TsWorksheet*) const {
  return {};
}

}  // namespace celvane
