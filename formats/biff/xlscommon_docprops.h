#pragma once
// The document properties of an Excel compound file: the property sets of the
// streams "\005SummaryInformation" (title, subject, author, keywords, comments,
// last author, creation and save times) and "\005DocumentSummaryInformation"
// (whose second section holds the user-defined properties).
//
// The streams are outside input: every count, offset and length is checked
// against the stream before it is used, and nothing is allocated from a count.
// A damaged stream gives the properties read before the damage.
#include <string>
#include <string_view>

namespace celvane {

class TsMetaData;

inline constexpr const char* kSummaryInformationStream = "\005SummaryInformation";
inline constexpr const char* kDocumentSummaryInformationStream = "\005DocumentSummaryInformation";

// Reads what the model keeps from the bytes of the two streams (either may be
// empty) into AMeta. Returns "" or what damage ended a read early.
std::string ReadDocumentProperties(std::string_view ASummary, std::string_view ADocumentSummary,
                                   TsMetaData& AMeta);

// The streams' bytes for AMeta; "" when AMeta gives the stream nothing to hold.
// Texts are written in UTF-8 (code page 65001), so every text is kept.
std::string SummaryInformationBytes(const TsMetaData& AMeta);
std::string DocumentSummaryInformationBytes(const TsMetaData& AMeta);

}  // namespace celvane
