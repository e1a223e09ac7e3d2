/*
 * Holds constant message texts for invalid indexes, print ranges, master pages, the header and
 * footer parser's preconditions and conditional formats. Being inline, each text has one
 * definition however many sources include the header. Some are complete as they stand; the others
 * are printf-style patterns, whose arguments have to match the placeholders in number, order and
 * type.
 */
#pragma once
// Messages of the page layout, the header/footer parser and the conditional
// formats.

namespace celvane {

inline constexpr const char* rsIllegalHeaderIndex = "[TsPageLayout.GetHeaders] Illegal index.";
inline constexpr const char* rsIllegalFooterIndex = "[TsPageLayout.GetFooters] Illegal index.";
inline constexpr const char* rsIllegalPrintRangeIndex = "[TsPageLayout.GetPrintRange] Illegal index.";

inline constexpr const char* rsPrintRangeOtherSheet = "Print range \"%s\" requires a different worksheet.";
inline constexpr const char* rsMasterPageWithoutLayout =
    "The master page \"%s\" names no page layout; its headers and footers are not read.";

inline constexpr const char* rsHFFontListMissing = "[TsHeaderFooterParser.Create] FontList must not be nil.";
inline constexpr const char* rsHFDefaultFontMissing =
    "[TsHeaderFooterParser.Create] DefaultFont must not be nil.";

inline constexpr const char* rsCFCellRuleAssign = "Source cannot be assigned to TCVCellRule";
// The class name is part of the text here, not an argument, so renaming a class leaves its message
// unchanged.
inline constexpr const char* rsCFColorRangeRuleAssign = "Source cannot be assigned to TsCFColorRangeRule";
inline constexpr const char* rsCFDataBarRuleAssign = "Source cannot be assigned to TsCFDataBarRule";
inline constexpr const char* rsCFIconSetRuleAssign = "Source cannot be assigned to TsCFIconSetRule";
// A writer whose format cannot share a format's rules between its ranges.
inline constexpr const char* rsCFSplitPerRange =
    "A conditional format over %d ranges is saved as one format per range: %s cannot share these rules "
    "between several ranges.";

}  // namespace celvane
