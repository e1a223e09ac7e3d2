#pragma once
// Names of the password-hash algorithms as the file formats write them.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/dozTypes.h"

namespace celvane {

// AKind 0: the plain name ("SHA-512"); 1: the XML Signature URI (SHA-1 and
// SHA-256 only). Empty where a kind has no text for the algorithm.
std::string HashAlgorithmToStr(TsCryptoAlgorithm AAlgorithm, int32_t AKind);
TsCryptoAlgorithm StrToHashAlgorithm(std::string_view AText);

}  // namespace celvane
