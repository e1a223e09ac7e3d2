#pragma once
// Messages of the OpenDocument reader and writer.

namespace celvane {

inline constexpr const char* rsPartLeftOut = "%s: %s; what it holds is left out.";
inline constexpr const char* rsManifestPassedOver = "META-INF/manifest.xml: %s; the manifest is passed over.";
inline constexpr const char* rsDocumentDateDropped =
    "The document date \"%s\" is not a valid date and has been dropped.";

}  // namespace celvane
