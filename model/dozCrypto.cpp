/*
 * Converts hash algorithms to their file text and back, with one name table serving both
 * directions by enumerator value.
 */
#include "model/dozCrypto.h"

#include <array>

namespace celvane {

namespace {

// The position of a name is its enumerator's value, so a reordered or missing entry would mislabel
// algorithms both when writing and when reading.
const std::array<const char*, 12> kAlgorithmNames{"",        "EXCEL",      "MD2",        "MD4",
                                                  "MD5",     "RIPEMD-128", "RIPEMD-160", "SHA-1",
                                                  "SHA-256", "SHA-384",    "SHA-512",    "WHIRLPOOL"};

constexpr const char* kXmlDsigNamespace = "http://www.w3.org/2000/09/xmldsig";

}  // namespace

std::string HashAlgorithmToStr(TsCryptoAlgorithm AAlgorithm, int32_t AKind) {
  if (AAlgorithm >= kAlgorithmNames.size()) return {};
  switch (AKind) {
    case 0:
      return kAlgorithmNames[AAlgorithm];
    case 1:
      if (AAlgorithm == caSHA1) return std::string(kXmlDsigNamespace) + "#sha1";
      if (AAlgorithm == caSHA256) return std::string(kXmlDsigNamespace) + "#sha256";
      return {};
    default:
      return {};
  }
}

TsCryptoAlgorithm StrToHashAlgorithm(std::string_view AText) {
  // EXCEL is written but never read back as an algorithm.
  for (int a = caMD2; a <= caWHIRLPOOL; ++a)
    if (AText == kAlgorithmNames[a]) return static_cast<TsCryptoAlgorithm>(a);
  // Reached when no plain name matched exactly: a URI ending in "#sha1" is recognised by its
  // lowercase fragment, while "sha-1" falls through to caNone.
  if (AText.find("sha1") != std::string_view::npos) return caSHA1;
  if (AText.find("sha256") != std::string_view::npos) return caSHA256;
  return caNone;
}

}  // namespace celvane
