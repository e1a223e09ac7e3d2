/*
 * Checks that hash algorithms are turned into plain names or URIs and read back from either.
 */
#include "model/dozCrypto.h"

#include <gtest/gtest.h>

namespace celvane {
namespace {

// The second argument picks the form: 0 the plain name, 1 the URI. Another value, or an algorithm
// without a URI such as SHA-512 here, gives an empty string.
TEST(HashAlgorithmNames, PlainNamesAndUris) {
  EXPECT_EQ(HashAlgorithmToStr(caNone, 0), "");
  EXPECT_EQ(HashAlgorithmToStr(caExcel, 0), "EXCEL");
  EXPECT_EQ(HashAlgorithmToStr(caRIPEMD160, 0), "RIPEMD-160");
  EXPECT_EQ(HashAlgorithmToStr(caSHA512, 0), "SHA-512");
  EXPECT_EQ(HashAlgorithmToStr(caWHIRLPOOL, 0), "WHIRLPOOL");
  EXPECT_EQ(HashAlgorithmToStr(caSHA512, 1), "");
  EXPECT_EQ(HashAlgorithmToStr(caSHA1, 1), "http://www.w3.org/2000/09/xmldsig#sha1");
  EXPECT_EQ(HashAlgorithmToStr(caSHA256, 1), "http://www.w3.org/2000/09/xmldsig#sha256");
  EXPECT_EQ(HashAlgorithmToStr(caSHA256, 2), "");
  EXPECT_EQ(HashAlgorithmToStr(caSHA256, -1), "");
}

TEST(HashAlgorithmNames, ReadBack) {
  // Every plain name but EXCEL reads back to its algorithm.
  for (int a = caMD2; a <= caWHIRLPOOL; ++a) {
    // Relies on the enumerators from caMD2 to caWHIRLPOOL being consecutive.
    const auto alg = static_cast<TsCryptoAlgorithm>(a);
    EXPECT_EQ(StrToHashAlgorithm(HashAlgorithmToStr(alg, 0)), alg) << a;
  }
  EXPECT_EQ(StrToHashAlgorithm(HashAlgorithmToStr(caExcel, 0)), caNone);
  EXPECT_EQ(StrToHashAlgorithm("sha-512"), caNone);
  EXPECT_EQ(StrToHashAlgorithm(""), caNone);
  EXPECT_EQ(StrToHashAlgorithm("http://www.w3.org/2000/09/xmldsig#sha256"), caSHA256);
  EXPECT_EQ(StrToHashAlgorithm("http://www.w3.org/2000/09/xmldsig#sha1"), caSHA1);
  // Reading accepts this second URI for SHA-256, though writing gives the xmldsig one.
  EXPECT_EQ(StrToHashAlgorithm("http://www.w3.org/2001/04/xmlenc#sha256"), caSHA256);
}

}  // namespace
}  // namespace celvane
