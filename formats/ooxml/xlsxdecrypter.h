#pragma once
// Decryption of password-protected .xlsx packages (standard encryption: AES
// with a SHA-1 key derived from the password) and the AES decryption it needs.
//
// Everything that holds the password, the key or decrypted bytes is cleared
// before it is freed: the byte buffers through TSecureBytes, the AES context
// and the caller's package stream through ClearSecret.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ooxml/xlsxstrings.h"
#include "runtime/Streams.h"

namespace celvane {

// Overwrites ASize bytes in a way the compiler cannot drop as a dead store.
void ClearSecret(void* AData, size_t ASize);
// Clears a memory stream's bytes and empties it.
void ClearSecret(TMemoryStream& AStream);

// An allocator whose memory is cleared before it goes back to the heap, also
// when a vector grows.
template <typename T>
struct TClearingAllocator {
  using value_type = T;
  TClearingAllocator() = default;
  template <typename U>
  TClearingAllocator(const TClearingAllocator<U>&) noexcept {}
  T* allocate(size_t ACount) { return std::allocator<T>().allocate(ACount); }
  void deallocate(T* AData, size_t ACount) noexcept {
    ClearSecret(AData, ACount * sizeof(T));
    std::allocator<T>().deallocate(AData, ACount);
  }
  template <typename U>
  bool operator==(const TClearingAllocator<U>&) const noexcept {
    return true;
  }
};

using TSecureBytes = std::vector<uint8_t, TClearingAllocator<uint8_t>>;

// ---------------------------------------------------------------- AES

// Result codes of the AES routines.
inline constexpr int32_t kAESOk = 0;
inline constexpr int32_t kAESErrKeySize = -1;        // not 128, 192 or 256 bits
inline constexpr int32_t kAESErrNotDecrypting = -2;  // no AESInitDecrypt before
inline constexpr int32_t kAESErrDataLength = -3;     // 1 to 15 bytes: too short to steal from
inline constexpr int32_t kAESErrAfterPartial = -4;   // more data after a partial last block
inline constexpr int32_t kAESErrMissingBuffer = -6;  // no input or output for a length of 1 or more

inline constexpr int32_t kAESBlockSize = 16;

// One key's decryption state; the caller owns it and clears it after use.
struct TAESContext {
  // The round keys as words of four bytes, first byte highest: up to 15 round
  // keys (AES-256), room for 16.
  std::array<uint32_t, 64> RoundKeys{};
  // The decrypted last full block while a partial block is stolen from it.
  std::array<uint8_t, kAESBlockSize> StealBuffer{};
  uint16_t Rounds = 0;  // key bits / 32 + 6
  uint16_t KeyBits = 0;
  bool DecryptMode = false;  // the round keys are those of the inverse cipher
  uint8_t Flags = 0;         // kAESFlagPartialDone after a call that ended with a partial block
};

inline constexpr uint8_t kAESFlagPartialDone = 0x01;

// Expands AKey for decryption: AESExpandKey, then AESMakeDecryptKey.
int32_t AESInitDecrypt(const uint8_t* AKey, uint32_t AKeyBits, TAESContext& AContext);
// The key expansion of the cipher; resets AContext first.
int32_t AESExpandKey(const uint8_t* AKey, uint32_t AKeyBits, TAESContext& AContext);
// Turns the expanded key into the round keys of the equivalent inverse cipher.
void AESMakeDecryptKey(TAESContext& AContext);
// Decrypts one block; AIn and AOut may be the same block.
void AESDecryptBlock(const TAESContext& AContext, const uint8_t* AIn, uint8_t* AOut);
// Decrypts ALength bytes block by block. A length that is no multiple of 16
// decrypts its last partial block by ciphertext stealing, after which the
// context takes no more data. Calls may be chained while each covers whole blocks.
int32_t AESDecryptECB(const uint8_t* AIn, uint8_t* AOut, int64_t ALength, TAESContext& AContext);

// ---------------------------------------------------------------- packages

inline constexpr uint32_t kAlgAES128 = 0x660E;
inline constexpr uint32_t kAlgAES192 = 0x660F;
inline constexpr uint32_t kAlgAES256 = 0x6610;
inline constexpr uint32_t kAlgHashSHA1 = 0x8004;
inline constexpr uint32_t kProviderAES = 24;
inline constexpr uint32_t kHeaderFlagCryptoAPI = 0x04;
inline constexpr uint32_t kHeaderFlagAES = 0x20;
inline constexpr int32_t kPasswordSpinCount = 50000;

struct TEncryptionHeader {
  uint32_t Flags = 0;
  uint32_t SizeExtra = 0;
  uint32_t AlgID = 0;
  uint32_t AlgIDHash = 0;
  uint32_t KeySize = 0;  // in bits
  uint32_t ProviderType = 0;
  uint32_t Reserved1 = 0;
  uint32_t Reserved2 = 0;
  std::string CSPName;  // not read
};

struct TEncryptionInfo {
  uint16_t MajorVersion = 0;
  uint16_t MinorVersion = 0;
  uint32_t Flags = 0;
  uint32_t HeaderSize = 0;
  TEncryptionHeader Header;
  uint32_t SaltSize = 0;
  std::array<uint8_t, 16> Salt{};
  std::array<uint8_t, 16> EncryptedVerifier{};
  uint32_t VerifierHashSize = 0;
  std::array<uint8_t, 32> EncryptedVerifierHash{};
};

// One read of one encrypted package.
class TExcelFileDecryptor {
 public:
  TExcelFileDecryptor() = default;
  TExcelFileDecryptor(const TExcelFileDecryptor&) = delete;
  TExcelFileDecryptor& operator=(const TExcelFileDecryptor&) = delete;

  // A compound file whose EncryptionInfo describes a package this class decrypts.
  bool IsEncryptedPackage(TStream* AStream);
  // Writes the decrypted package into AOutStream; the error text, empty on success.
  std::string Decrypt(TStream* AInStream, TStream* AOutStream, std::u16string_view APassword);
  // Reads and checks the EncryptionInfo stream; the error text, empty on success.
  std::string ReadEncryptionInfo(TStream* AStream);
  // Derives the key from APassword and tests it against the verifier.
  bool VerifyPassword(std::u16string_view APassword);

  const TEncryptionInfo& EncryptionInfo() const { return FEncryptionInfo; }
  // The last ReadEncryptionInfo found a non-empty EncryptionInfo stream,
  // whatever it held.
  bool FoundEncryptionInfo() const { return FFoundEncryptionInfo; }
  // Why the last ReadEncryptionInfo could not read the compound file at all
  // (a header it does not take, a broken sector chain ...); "" when it could,
  // or when the stream is no compound file.
  const std::string& CompoundFileError() const { return FCompoundFileError; }
  // The EncryptionInfo read last is that of agile encryption (version 4.4).
  bool IsAgileEncryption() const;

 private:
  TEncryptionInfo FEncryptionInfo;
  TSecureBytes FKey;
  bool FFoundEncryptionInfo = false;
  std::string FCompoundFileError;
};

// Decrypts APackageSize bytes of AEncrypted (from its position, in blocks of
// 16 bytes) into AOut; the error text, empty on success. AOut is sized first,
// so that no copy of decrypted bytes is left behind by growing it.
std::string DecryptPackageStream(std::span<const uint8_t> AKey, uint32_t AKeyBits, TStream& AEncrypted,
                                 TStream& AOut, uint64_t APackageSize);
// AES-ECB over ALength bytes; the error text, empty on success.
std::string DecryptWithKey(std::span<const uint8_t> AKey, uint32_t AKeyBits, const uint8_t* AIn,
                           uint8_t* AOut, int64_t ALength);
// A followed by B, in a buffer that is cleared when freed.
TSecureBytes JoinByteArray(std::span<const uint8_t> A, std::span<const uint8_t> B);

}  // namespace celvane
