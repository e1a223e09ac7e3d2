#pragma once
// Messages of the OpenDocument reader and writer.

namespace celvane {

inline constexpr const char* rsPartLeftOut = "%s: %s; what it holds is left out.";
inline constexpr const char* rsManifestPassedOver = "META-INF/manifest.xml: %s; the manifest is passed over.";
inline constexpr const char* rsCentredAcrossNotKept =
    "Cells centred across the selection are saved merged with the empty cells they are centred across, "
    "since this file format cannot centre across cells.";
inline constexpr const char* rsFirstLetterOfMonthNotKept =
    "Formats that show the first letter of the month (\"mmmmm\") are saved with its short name, since this "
    "file format cannot show the first letter alone.";
inline constexpr const char* rsDocumentDateDropped =
    "The document date \"%s\" is not a valid date and has been dropped.";

}  // namespace celvane
