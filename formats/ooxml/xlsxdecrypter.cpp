/*
 * Decrypts workbooks protected with a password under the standard AES scheme of Office files.
 * Decrypt runs the steps in a fixed order: ReadEncryptionInfo fills FEncryptionInfo from the
 * compound file, VerifyPassword derives FKey from it and tests the password, and
 * DecryptPackageStream uses that key on the package. Each step relies on the members set by the
 * one before. Faults come back as a text, and an empty text means success.
 */
#include "formats/ooxml/xlsxdecrypter.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "formats/biff/dozOLEBasic.h"
#include "formats/biff/dozOLELayer.h"
#include "formats/ooxml/xlsxstrings.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// A file that does not begin with these bytes is turned away before the compound file code sees
// it.
constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kDigestSize = SHA_DIGEST_LENGTH;
// The eight 32-bit fields of the header that are read.
constexpr uint32_t kMinHeaderSize = 32;
// Salt size, salt, encrypted verifier, verifier-hash size, encrypted verifier hash.
constexpr int64_t kVerifierSize = 4 + 16 + 16 + 4 + 32;
// Decrypted bytes pass through a buffer of this size on their way to the package.
constexpr int64_t kChunkSize = 64 * 1024;

using TDigest = std::array<uint8_t, kDigestSize>;

// SHA-1 with the digest looked up once: the one-shot call looks it up for
// every digest, which made the 50,000 rounds of a key cost a second.
class TSha1 {
 public:
  TSha1() : FContext(EVP_MD_CTX_new()), FDigest(EVP_MD_fetch(nullptr, "SHA1", nullptr)) {
    if (!FContext || !FDigest) {
      // The destructor does not run for an object whose constructor throws, so whichever of the
      // two was obtained is released here.
      Free();
      throw Exception(rsSHA1NotAvailable);
    }
  }
  ~TSha1() { Free(); }
  // A copy would hold the same two pointers and free them a second time.
  TSha1(const TSha1&) = delete;
  TSha1& operator=(const TSha1&) = delete;

  // Each call starts the one context afresh, so a single object serves all the digests of a key.
  void Hash(const uint8_t* AData, size_t ALength, TDigest& AOut) {
    unsigned int size = 0;
    if (EVP_DigestInit_ex2(FContext, FDigest, nullptr) != 1 ||
        EVP_DigestUpdate(FContext, AData, ALength) != 1 ||
        EVP_DigestFinal_ex(FContext, AOut.data(), &size) != 1 || size != AOut.size())
      throw Exception(rsSHA1Failed);
  }

 private:
  // Both OpenSSL calls accept null, which the constructor relies on when only one of the two was
  // obtained.
  void Free() {
    EVP_MD_CTX_free(FContext);  // clears the state it held
    EVP_MD_free(FDigest);
  }
  EVP_MD_CTX* FContext;
  EVP_MD* FDigest;
};

// The byte order is fixed whatever the machine's own: 0x0102 becomes 02 01 00 00. The round
// numbers must enter the digest in this form.
void PutLE32(uint32_t AValue, uint8_t* AData) {
  for (int i = 0; i < 4; ++i) AData[i] = static_cast<uint8_t>(AValue >> (8 * i));
}

// The EncryptionInfo stream read field by field; a field the stream does not
// hold ends the read with a message instead of a read past the end.
class TInfoCursor {
 public:
  // The cursor keeps no position of its own; moving the stream, as ReadEncryptionInfo does to
  // reach the verifier, moves the cursor too.
  explicit TInfoCursor(TMemoryStream& AStream) : FStream(AStream) {}
  uint16_t Word() {
    Need(2);
    return FStream.ReadWord();
  }
  uint32_t DWord() {
    Need(4);
    return FStream.ReadDWord();
  }
  template <size_t N>
  void Bytes(std::array<uint8_t, N>& ATarget) {
    Need(N);
    FStream.ReadBuffer(ATarget.data(), N);
  }

 private:
  // The exception is caught in ReadEncryptionInfo and becomes its result text.
  void Need(int64_t ACount) {
    if (FStream.Size() - FStream.Position() < ACount) throw Exception(rsEncryptionInfoTooShort);
  }
  TMemoryStream& FStream;
};

}  // namespace

void ClearSecret(void* AData, size_t ASize) {
  // explicit_bzero is kept by the compiler even when the memory is not read again, where a plain
  // memset could be dropped.
  if (AData && ASize > 0) explicit_bzero(AData, ASize);
}

void ClearSecret(TMemoryStream& AStream) {
  // The wipe has to come before Clear, as it needs the stream's memory and size.
  ClearSecret(AStream.Memory(), static_cast<size_t>(AStream.Size()));
  AStream.Clear();
}

TSecureBytes JoinByteArray(std::span<const uint8_t> A, std::span<const uint8_t> B) {
  TSecureBytes result;
  // With the full size reserved, the inserts never move the data and so leave no partial copy
  // behind.
  result.reserve(A.size() + B.size());
  result.insert(result.end(), A.begin(), A.end());
  result.insert(result.end(), B.begin(), B.end());
  return result;
}

// Decrypts in ECB mode, each block on its own. A key whose length does not fit AKeyBits is refused
// before the key setup reads it.
std::string DecryptWithKey(std::span<const uint8_t> AKey, uint32_t AKeyBits, const uint8_t* AIn,
                           uint8_t* AOut, int64_t ALength) {
  TAESContext context;
  int32_t code =
      AKey.size() * 8 == AKeyBits ? AESInitDecrypt(AKey.data(), AKeyBits, context) : kAESErrKeySize;
  if (code == kAESOk) {
    code = AESDecryptECB(AIn, AOut, ALength, context);
    ClearSecret(&context, sizeof(context));
    if (code != kAESOk) return "Decrypt error: " + std::to_string(code);
    return "";
  }
  ClearSecret(&context, sizeof(context));
  return "Decrypt init error " + std::to_string(code);
}

std::string DecryptPackageStream(std::span<const uint8_t> AKey, uint32_t AKeyBits, TStream& AEncrypted,
                                 TStream& AOut, uint64_t APackageSize) {
  const int64_t available = AEncrypted.Size() - AEncrypted.Position();
  // Rounds up to whole blocks: 100 bytes need 6 + 1 = 7 blocks, or 112 bytes. Adding 15 before the
  // division would overflow for a stated size close to the 64-bit limit.
  const uint64_t blocks = APackageSize / kAESBlockSize + (APackageSize % kAESBlockSize != 0 ? 1 : 0);
  // The stated size comes from the file, so it is held against the bytes really there before the
  // output is enlarged to it. The test for a negative value must precede the unsigned cast.
  if (available < 0 || blocks > static_cast<uint64_t>(available / kAESBlockSize))
    return "The encrypted package is shorter than its stated size";
  TAESContext context;
  const int32_t code =
      AKey.size() * 8 == AKeyBits ? AESInitDecrypt(AKey.data(), AKeyBits, context) : kAESErrKeySize;
  if (code != kAESOk) return "Decrypt init error " + std::to_string(code);
  const int64_t start = AOut.Position();
  // The output begins at the current position of AOut, and whatever lay beyond the new end is cut
  // off.
  AOut.SetSize(start + static_cast<int64_t>(APackageSize));
  AOut.SetPosition(start);
  // The buffer is a whole number of AES blocks in either case, so no block is split between two
  // reads.
  TSecureBytes chunk(static_cast<size_t>(std::min<uint64_t>(kChunkSize, blocks * kAESBlockSize)));
  uint64_t left = APackageSize;
  uint64_t encryptedLeft = blocks * kAESBlockSize;
  try {
    while (left > 0) {
      const int64_t bytes = static_cast<int64_t>(std::min<uint64_t>(chunk.size(), encryptedLeft));
      encryptedLeft -= static_cast<uint64_t>(bytes);
      AEncrypted.ReadBuffer(chunk.data(), bytes);
      AESDecryptECB(chunk.data(), chunk.data(), bytes, context);
      // The last read may hold padding after the package. For a package of 100 bytes, 112 are
      // decrypted and 100 written, which brings left to 0 and ends the loop.
      const auto taken = static_cast<int64_t>(std::min<uint64_t>(left, static_cast<uint64_t>(bytes)));
      AOut.WriteBuffer(chunk.data(), taken);
      left -= static_cast<uint64_t>(taken);
    }
  } catch (...) {
    // Reading and writing may throw; the expanded key is cleared before the exception goes on to
    // the caller.
    ClearSecret(&context, sizeof(context));
    throw;
  }
  ClearSecret(&context, sizeof(context));
  return "";
}

// ReadEncryptionInfo refuses version 4.4, but it has stored the version by then, so this can still
// be asked after that refusal.
bool TExcelFileDecryptor::IsAgileEncryption() const {
  return FEncryptionInfo.MajorVersion == 4 && FEncryptionInfo.MinorVersion == 4;
}

// True only if the whole header passes the checks, so a file with an unsupported encryption gives
// false. The call also replaces the encryption details held from an earlier file.
bool TExcelFileDecryptor::IsEncryptedPackage(TStream* AStream) {
  return AStream && ReadEncryptionInfo(AStream).empty();
}

std::string TExcelFileDecryptor::ReadEncryptionInfo(TStream* AStream) {
  // Everything from an earlier read is reset first, so a failure cannot leave details of another
  // file behind.
  FEncryptionInfo = TEncryptionInfo();
  FFoundEncryptionInfo = false;
  FCompoundFileError.clear();
  if (!AStream) return "Stream is null";
  try {
    AStream->SetPosition(0);
    uint8_t signature[sizeof(kCompoundSignature)];
    if (AStream->Read(signature, sizeof(signature)) != sizeof(signature) ||
        std::memcmp(signature, kCompoundSignature, sizeof(signature)) != 0)
      return "Wrong file signature";
    TMemoryStream stream;
    try {
      TOLEStorage::ReadOLEStream(*AStream, stream, "EncryptionInfo");
    } catch (const std::exception& e) {
      // A compound file that does not open is damaged: that is what a reader says,
      // not that it holds no package.
      TVirtualLayer_OLE layer(AStream);
      // This second opening only looks for the reason of the failure and may throw itself. Its
      // text is kept in FCompoundFileError, while the first exception goes on and supplies the
      // result.
      try {
        if (!layer.Initialize()) FCompoundFileError = layer.NotCompoundReason();
      } catch (const std::exception& damage) {
        FCompoundFileError = damage.what();
      }
      throw;
    }
    if (stream.Size() == 0) throw Exception(rsEncryptionInfoNotFound);
    // Set before the fields are checked, so that an encryption that is present but not supported
    // can be told from a file without one.
    FFoundEncryptionInfo = true;

    TEncryptionInfo& info = FEncryptionInfo;
    TEncryptionHeader& header = info.Header;
    TInfoCursor cursor(stream);
    info.MajorVersion = cursor.Word();
    info.MinorVersion = cursor.Word();
    if (info.MajorVersion != 3 && info.MajorVersion != 4) return "File must be created with 2007 or 2010";
    if (info.MinorVersion != 2) return "Incorrect File Version";
    info.Flags = cursor.DWord();
    info.HeaderSize = cursor.DWord();
    // HeaderSize counts from the byte after its own field. The sum is made in 64 bits, so a huge
    // size fails the test below instead of wrapping round.
    const int64_t verifierAt = stream.Position() + info.HeaderSize;
    if (info.HeaderSize < kMinHeaderSize || verifierAt > stream.Size()) return "Incorrect header size";
    header.Flags = cursor.DWord();
    // The CryptoAPI flag without the AES flag means RC4; AES needs both, which the test after this
    // one completes.
    if (!(header.Flags & kHeaderFlagAES))
      return header.Flags & kHeaderFlagCryptoAPI
                 ? "The workbook is encrypted with RC4, which is not supported; only AES encryption is"
                 : "The encryption header names no encryption (neither AES nor RC4)";
    if (!(header.Flags & kHeaderFlagCryptoAPI)) return "Encryption must be AES";
    header.SizeExtra = cursor.DWord();
    if (header.SizeExtra != 0) return "Wrong Header.SizeExtra";
    header.AlgID = cursor.DWord();
    if (header.AlgID != kAlgAES128 && header.AlgID != kAlgAES192 && header.AlgID != kAlgAES256)
      return "Unknown Encryption Algorithm";
    header.AlgIDHash = cursor.DWord();
    if (header.AlgIDHash != kAlgHashSHA1) return "Unknown Hashing Algorithm";
    header.KeySize = cursor.DWord();
    // The key size must agree with the algorithm, since VerifyPassword cuts the derived key to
    // KeySize / 8 bytes.
    const uint32_t keySize = header.AlgID == kAlgAES128 ? 128 : header.AlgID == kAlgAES192 ? 192 : 256;
    if (header.KeySize != keySize) return "Incorrect Key Size";
    header.ProviderType = cursor.DWord();
    if (header.ProviderType != kProviderAES) return "Unknown Provider";
    header.Reserved1 = cursor.DWord();
    header.Reserved2 = cursor.DWord();
    if (header.Reserved2 != 0) return "Reserved2 must equal to 0";

    // The header can be longer than the eight fields read, so the verifier is found by the stated
    // size and not by where the cursor stands.
    stream.SetPosition(verifierAt);
    if (stream.Size() - verifierAt < kVerifierSize) return "EncryptionInfo stream is too short";
    info.SaltSize = cursor.DWord();
    // Salt has a fixed length, and a stream stating another one would shift the fields after it.
    if (info.SaltSize != info.Salt.size()) return "Incorrect salt size";
    cursor.Bytes(info.Salt);
    cursor.Bytes(info.EncryptedVerifier);
    info.VerifierHashSize = cursor.DWord();
    // Only the SHA-1 digest is compared; another size means another hash.
    if (info.VerifierHashSize != kDigestSize) return "Incorrect verifier hash size";
    cursor.Bytes(info.EncryptedVerifierHash);
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

// Needs the details of a successful ReadEncryptionInfo. The key made from the password decrypts
// the verifier and its stored hash, and the password is right if the verifier's own digest equals
// that hash. FKey is set even when the password is wrong.
bool TExcelFileDecryptor::VerifyPassword(std::u16string_view APassword) {
  const TEncryptionInfo& info = FEncryptionInfo;
  TSha1 sha1;
  TSecureBytes password;
  password.reserve(APassword.size() * 2);
  // The password is hashed as UTF-16 with the low byte first: "A" becomes 41 00.
  for (const char16_t c : APassword) {
    password.push_back(static_cast<uint8_t>(c & 0xFF));
    password.push_back(static_cast<uint8_t>(c >> 8));
  }
  TDigest hash;
  {
    const TSecureBytes salted = JoinByteArray(info.Salt, password);
    sha1.Hash(salted.data(), salted.size(), hash);
  }
  // Each round hashes the round number followed by the last digest.
  std::array<uint8_t, 4 + kDigestSize> round{};
  std::copy(hash.begin(), hash.end(), round.begin() + 4);
  // Each round needs the digest of the one before, so the rounds can be neither reordered nor left
  // out.
  for (int32_t i = 0; i < kPasswordSpinCount; ++i) {
    PutLE32(static_cast<uint32_t>(i), round.data());
    sha1.Hash(round.data(), round.size(), hash);
    std::copy(hash.begin(), hash.end(), round.begin() + 4);
  }
  {
    // The closing digest takes a block number after the last round's digest, here zero, with the
    // digest first and the number second.
    const uint8_t block[4] = {0, 0, 0, 0};
    const TSecureBytes final = JoinByteArray(hash, block);
    sha1.Hash(final.data(), final.size(), hash);
  }
  // The digest is mixed into the first 20 of 64 bytes, and the other 44 keep the fill value. The
  // pad is filled again for the second digest, as the first mixing changed it.
  std::array<uint8_t, 64> pad;
  TDigest x1, x2;
  pad.fill(0x36);
  for (size_t i = 0; i < kDigestSize; ++i) pad[i] ^= hash[i];
  sha1.Hash(pad.data(), pad.size(), x1);
  pad.fill(0x5C);
  for (size_t i = 0; i < kDigestSize; ++i) pad[i] ^= hash[i];
  sha1.Hash(pad.data(), pad.size(), x2);
  const size_t keyBytes = info.Header.KeySize / 8;
  FKey = JoinByteArray(x1, x2);
  // x1 and x2 give 40 bytes together. A 128-bit key takes the first 16, all from x1; a 256-bit key
  // takes 32, the 20 of x1 and 12 of x2.
  FKey.resize(std::min(keyBytes, FKey.size()));

  std::array<uint8_t, 16> verifier{};
  std::array<uint8_t, 32> verifierHash{};
  DecryptWithKey(FKey, info.Header.KeySize, info.EncryptedVerifier.data(), verifier.data(), verifier.size());
  DecryptWithKey(FKey, info.Header.KeySize, info.EncryptedVerifierHash.data(), verifierHash.data(),
                 verifierHash.size());
  TDigest expected;
  sha1.Hash(verifier.data(), verifier.size(), expected);
  // Only the 20 bytes of the digest are compared; the other 12 of the 32 fill up the second AES
  // block.
  const bool right = std::equal(expected.begin(), expected.end(), verifierHash.begin());
  // The working values are wiped, but FKey stays, since Decrypt still needs it for the package.
  for (auto* secret : {hash.data(), x1.data(), x2.data(), expected.data()}) ClearSecret(secret, kDigestSize);
  ClearSecret(round.data(), round.size());
  ClearSecret(pad.data(), pad.size());
  ClearSecret(verifier.data(), verifier.size());
  ClearSecret(verifierHash.data(), verifierHash.size());
  return right;
}

std::string TExcelFileDecryptor::Decrypt(TStream* AInStream, TStream* AOutStream,
                                         std::u16string_view APassword) {
  if (!AInStream || !AOutStream) return "streams must be assigned";
  const std::string info = ReadEncryptionInfo(AInStream);
  if (!info.empty()) return rsEncryptionInfoError + info;
  if (!VerifyPassword(APassword)) return "Wrong password";
  // Each fault of the package's stream says what it is.
  try {
    TMemoryStream encrypted;
    try {
      TOLEStorage::ReadOLEStream(*AInStream, encrypted, "EncryptedPackage");
    } catch (const std::exception&) {
      // A stream that is missing or cannot be read is treated as empty and reported by the size
      // test below.
      encrypted.Clear();
    }
    if (encrypted.Size() == 0) return "The file has no EncryptedPackage stream";
    if (encrypted.Size() < 8) return "The EncryptedPackage stream is too short to state the package's size";
    // The first 8 bytes state the size of the decrypted package. Reading them leaves the stream at
    // the first encrypted block, where DecryptPackageStream begins.
    const uint64_t size = encrypted.ReadQWord();
    AOutStream->SetPosition(0);
    return DecryptPackageStream(FKey, FEncryptionInfo.Header.KeySize, encrypted, *AOutStream, size);
  } catch (const std::exception& e) {
    return std::string("The EncryptedPackage stream cannot be decrypted: ") + e.what();
  }
}

}  // namespace celvane
