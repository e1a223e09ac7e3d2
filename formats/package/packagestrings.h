/*
 * Holds the message texts for broken XML, XML that is too large, and ZIP packages that cannot be
 * read or written. The placeholders fix the order and kind of the arguments, so a change to one
 * has to be matched where the message is formatted.
 */
#pragma once
// Messages of the ZIP packages and their XML parts.

namespace celvane {

// TsXMLScanner::Fail fills this with the byte offset first and the reason second.
inline constexpr const char* rsMalformedXMLDocument = "Malformed XML document at byte %d: %s";
inline constexpr const char* rsMalformedXMLAt = "Malformed XML at byte %d: %s";
inline constexpr const char* rsXMLElementTooLarge =
    "An XML element of %d bytes would take about %d MB once parsed, more than the %d MB a part may take";
inline constexpr const char* rsXMLDocumentTooLarge = "The XML document is too large to be read.";
// Takes three numbers in this order: the size in bytes, the estimated megabytes once parsed, and
// the limit in megabytes.
inline constexpr const char* rsXMLPartTooLarge =
    "An XML part of %d bytes would take about %d MB once parsed, more than the %d MB a part may take";
inline constexpr const char* rsZipCompressorNotStarted = "The ZIP compressor could not be started.";
inline constexpr const char* rsZipCompressorFailed = "The ZIP compressor failed.";
inline constexpr const char* rsZipUnreadable = "The ZIP package cannot be read: %s";
inline constexpr const char* rsZipPackageTooLarge =
    "The ZIP package unpacks to more than %d bytes in all, more than a workbook can hold; it is refused.";
inline constexpr const char* rsZipEntryOverDeclared =
    "ZIP entry \"%s\" holds more data than its header declares.";
// Takes the entry name, then the unpacked size, then the ratio.
inline constexpr const char* rsZipBomb =
    "ZIP entry \"%s\" unpacks to %d bytes or more and is compressed more than %d to 1, as only a ZIP bomb "
    "is; the package is refused.";
inline constexpr const char* rsZipEntryTooLarge =
    "ZIP entry \"%s\" unpacks to more than %d bytes, more than a workbook can hold; the package is refused.";

}  // namespace celvane
