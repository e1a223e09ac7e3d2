/*
 * Checks AES decryption from single blocks up to a whole package stream, against ciphertexts whose
 * plaintext is known. AESInitDecrypt has to succeed on a context before AESDecryptECB will work
 * with it, and the context then serves several calls until a partial block ends the data. Failures
 * come back as codes from the block functions and as texts from the stream functions, where an
 * empty text means success.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/ooxml/xlsxdecrypter.h"
#include "runtime/Streams.h"

namespace celvane::testing {
namespace {

// Reads two digits per byte. A last digit without a partner is dropped, and an empty text gives no
// bytes.
std::vector<uint8_t> Hex(const std::string& AText) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < AText.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(AText.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Byte i of the key has the value i, so 128 bits give 00 to 0f and 256 bits give 00 to 1f.
std::vector<uint8_t> KeyOf(uint32_t ABits) {
  std::vector<uint8_t> key(ABits / 8);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i);
  return key;
}

const std::vector<uint8_t> kPlain = Hex("00112233445566778899aabbccddeeff");

struct TFipsCase {
  uint32_t Bits;
  const char* Cipher;
};

// The examples of the standard's appendix C: key 00 01 02 ..., one plaintext.
TEST(AesDecryption, StandardExamplesDecryptToTheirPlaintext) {
  const TFipsCase cases[] = {{128, "69c4e0d86a7b0430d8cdb78070b4c55a"},
                             {192, "dda97ca4864cdfe06eaf70a0ec0d7191"},
                             {256, "8ea2b7ca516745bfeafc49904b496089"}};
  for (const TFipsCase& c : cases) {
    TAESContext context;
    // The key is a temporary that is gone after this statement, so the calls below work only if
    // the context keeps what it needs of it.
    ASSERT_EQ(AESInitDecrypt(KeyOf(c.Bits).data(), c.Bits, context), kAESOk) << c.Bits;
    // 10, 12 and 14 rounds for 128, 192 and 256 bits; for example 192 / 32 + 6 = 12.
    EXPECT_EQ(context.Rounds, c.Bits / 32 + 6);
    std::vector<uint8_t> data = Hex(c.Cipher);
    std::vector<uint8_t> out(16);
    EXPECT_EQ(AESDecryptECB(data.data(), out.data(), 16, context), kAESOk);
    EXPECT_EQ(out, kPlain) << c.Bits;
    // In place, as the package decryption does it.
    AESDecryptBlock(context, data.data(), data.data());
    EXPECT_EQ(data, kPlain) << c.Bits;
  }
}

TEST(AesDecryption, BlocksAreIndependentAndCallsChain) {
  TAESContext context;
  ASSERT_EQ(AESInitDecrypt(KeyOf(128).data(), 128, context), kAESOk);
  const std::vector<uint8_t> cipher =
      Hex("69c4e0d86a7b0430d8cdb78070b4c55a"
          "19ab96b2c62dcfdf84b61dff57c521ce");
  std::vector<uint8_t> whole(32), pieces(32);
  ASSERT_EQ(AESDecryptECB(cipher.data(), whole.data(), 32, context), kAESOk);
  // Only the first block has a plaintext known here; the second is checked by comparing the two
  // ways of decrypting it.
  EXPECT_EQ(std::vector<uint8_t>(whole.begin(), whole.begin() + 16), kPlain);
  // Two calls of 16 bytes must give what one call of 32 gave: whole blocks leave nothing in the
  // context that changes the next call.
  ASSERT_EQ(AESDecryptECB(cipher.data(), pieces.data(), 16, context), kAESOk);
  ASSERT_EQ(AESDecryptECB(cipher.data() + 16, pieces.data() + 16, 16, context), kAESOk);
  EXPECT_EQ(pieces, whole);
}

// The ciphertext was made with an independent AES: E1 = E(P1), then
// C1 = E(P2 + the last 8 bytes of E1) and C2 = the first 8 bytes of E1.
TEST(AesDecryption, PartialLastBlockIsStolenFromTheBlockBefore) {
  TAESContext context;
  ASSERT_EQ(AESInitDecrypt(KeyOf(128).data(), 128, context), kAESOk);
  // 24 bytes, C1 and then C2. Decrypting C1 gives P2 and the last 8 bytes of E1; C2 put before
  // those bytes restores E1, which decrypts to P1.
  const std::vector<uint8_t> cipher = Hex("19ab96b2c62dcfdf84b61dff57c521ce69c4e0d86a7b0430");
  std::vector<uint8_t> out(24);
  ASSERT_EQ(AESDecryptECB(cipher.data(), out.data(), 24, context), kAESOk);
  EXPECT_EQ(out, Hex("00112233445566778899aabbccddeeff63656c76616e6521"));  // P1, then "celvane!"
  // A partial block ends the data for this context, so even a whole block is refused afterwards.
  EXPECT_EQ(AESDecryptECB(cipher.data(), out.data(), 16, context), kAESErrAfterPartial);
}

TEST(AesDecryption, ResultCodes) {
  const std::vector<uint8_t> key = KeyOf(256);
  std::vector<uint8_t> in(32, 0x5A), out(32, 0xEE);
  TAESContext fresh;
  EXPECT_EQ(AESDecryptECB(in.data(), out.data(), 16, fresh), kAESErrNotDecrypting);
  TAESContext context;
  EXPECT_EQ(AESInitDecrypt(key.data(), 160, context), kAESErrKeySize);
  // A failed key setup leaves the context as unusable as a fresh one.
  EXPECT_EQ(AESDecryptECB(in.data(), out.data(), 16, context), kAESErrNotDecrypting);
  ASSERT_EQ(AESInitDecrypt(key.data(), 256, context), kAESOk);
  // 8 bytes have no full block before them to steal from. The error does not end the data: the
  // calls below still get their own codes from the same context.
  EXPECT_EQ(AESDecryptECB(in.data(), out.data(), 8, context), kAESErrDataLength);
  EXPECT_EQ(AESDecryptECB(nullptr, out.data(), 16, context), kAESErrMissingBuffer);
  EXPECT_EQ(AESDecryptECB(in.data(), nullptr, 16, context), kAESErrMissingBuffer);
  // With nothing to decrypt, null buffers are no error, and a negative length counts as nothing.
  EXPECT_EQ(AESDecryptECB(nullptr, nullptr, 0, context), kAESOk);
  EXPECT_EQ(AESDecryptECB(in.data(), out.data(), -5, context), kAESOk);
  EXPECT_EQ(out, std::vector<uint8_t>(32, 0xEE));  // nothing was written
}

// ECB turns equal blocks into equal blocks, so the standard's example repeated
// is a package of many buffers' worth whose plaintext is known.
TEST(AesDecryption, PackageStreamDecryptsPastOneBufferAndCutsAtItsSize) {
  const std::vector<uint8_t> block = Hex("69c4e0d86a7b0430d8cdb78070b4c55a");
  std::string encrypted;
  for (int i = 0; i < 5000; ++i) encrypted.append(block.begin(), block.end());
  std::string plain;
  for (int i = 0; i < 5000; ++i) plain.append(kPlain.begin(), kPlain.end());
  const std::vector<uint8_t> key = KeyOf(128);
  TMemoryStream in(encrypted);
  TMemoryStream out;
  // 5000 blocks are 80000 bytes, and the size asked for cuts 5 bytes off the last block.
  EXPECT_EQ(DecryptPackageStream(key, 128, in, out, 79995), "");
  EXPECT_EQ(out.DataString(), plain.substr(0, 79995));
  // More than the stream holds: nothing is read or written.
  in.SetPosition(16);
  TMemoryStream none;
  EXPECT_NE(DecryptPackageStream(key, 128, in, none, 79995), "");
  EXPECT_EQ(none.Size(), 0);
  EXPECT_EQ(in.Position(), 16);
  // The text ends with the code of the key setup. That step fails first, so the memory of the
  // empty stream is not needed.
  EXPECT_EQ(DecryptWithKey(key, 160, block.data(), none.Memory(), 16), "Decrypt init error -1");
}

}  // namespace
}  // namespace celvane::testing
