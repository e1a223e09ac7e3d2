// The decryption direction of AES, with the tables computed from the field
// arithmetic at compile time rather than typed in: a wrong entry in a table of
// 256 words would pass review unnoticed, a wrong formula would not pass the
// checks below.
#include <cstring>

#include "formats/ooxml/xlsxdecrypter.h"

namespace celvane {

namespace {

// Doubles a field element. When the top bit is set the product passes eight bits, the cast drops
// that bit and the XOR with 0x1B reduces the rest: 0x80 gives 0x1B.
constexpr uint8_t XTime(uint8_t AValue) {
  return static_cast<uint8_t>((AValue << 1) ^ ((AValue & 0x80) ? 0x1B : 0));
}

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t GMul(uint8_t A, uint8_t B) {
  uint8_t result = 0;
  // Adds the doublings of A that belong to the set bits of B. For B = 3 that is A ^ XTime(A), the
  // step from one power of the generator to the next.
  while (B) {
    if (B & 1) result ^= A;
    A = XTime(A);
    B >>= 1;
  }
  return result;
}

constexpr uint8_t RotL8(uint8_t AValue, int AShift) {
  return static_cast<uint8_t>((AValue << AShift) | (AValue >> (8 - AShift)));
}

// AShift must lie between 1 and 31, since a shift by 32 is undefined; MakeTables passes 8, 16 and
// 24.
constexpr uint32_t RotR32(uint32_t AValue, int AShift) {
  return (AValue >> AShift) | (AValue << (32 - AShift));
}

struct TAESTables {
  uint8_t SBox[256]{};
  uint8_t InvSBox[256]{};
  // InvSubBytes and InvMixColumns of one byte, for each byte position of a column.
  uint32_t Td[4][256]{};
};

constexpr TAESTables MakeTables() {
  TAESTables t;
  // Powers of the generator 3 walk through every non-zero element, which gives
  // the multiplicative inverses without a search.
  uint8_t power[255]{};
  // Entry 0 is never a real logarithm, as zero is no power of 3; the loop over v handles zero
  // apart.
  uint8_t log[256]{};
  uint8_t x = 1;
  for (int i = 0; i < 255; ++i) {
    power[i] = x;
    log[x] = static_cast<uint8_t>(i);
    x = GMul(x, 3);
  }
  for (int v = 0; v < 256; ++v) {
    // The inverse of 3^n is 3^(255-n). For v = 1, log is 0 and the index would be 255, one past
    // the end, so the remainder brings it back to power[0] = 1.
    const uint8_t inverse = v == 0 ? 0 : power[(255 - log[v]) % 255];
    const auto b = inverse;
    const auto s = static_cast<uint8_t>(b ^ RotL8(b, 1) ^ RotL8(b, 2) ^ RotL8(b, 3) ^ RotL8(b, 4) ^ 0x63);
    t.SBox[v] = s;
    t.InvSBox[s] = static_cast<uint8_t>(v);
  }
  // Needs a separate loop: InvSBox is filled in S-box order and is complete only after the
  // previous loop.
  for (int v = 0; v < 256; ++v) {
    const uint8_t s = t.InvSBox[v];
    const uint32_t word = (uint32_t(GMul(s, 0x0E)) << 24) | (uint32_t(GMul(s, 0x09)) << 16) |
                          (uint32_t(GMul(s, 0x0D)) << 8) | uint32_t(GMul(s, 0x0B));
    // The word is the column that a byte in the top position contributes. The other positions
    // contribute the same four products rotated down, so one multiplication per factor serves all
    // four tables.
    t.Td[0][v] = word;
    t.Td[1][v] = RotR32(word, 8);
    t.Td[2][v] = RotR32(word, 16);
    t.Td[3][v] = RotR32(word, 24);
  }
  return t;
}

constexpr TAESTables kTables = MakeTables();

// Entries of the tables printed in the standard.
static_assert(kTables.SBox[0x00] == 0x63 && kTables.SBox[0x53] == 0xED && kTables.SBox[0xFF] == 0x16);
static_assert(kTables.InvSBox[0x00] == 0x52 && kTables.InvSBox[0x63] == 0x00 &&
              kTables.InvSBox[0xFF] == 0x7D);

// Indexed by i / nk - 1 in AESExpandKey. AES-128 goes furthest: its last word that uses it is i =
// 40, which reads entry 9.
constexpr uint32_t kRcon[10] = {0x01000000, 0x02000000, 0x04000000, 0x08000000, 0x10000000,
                                0x20000000, 0x40000000, 0x80000000, 0x1B000000, 0x36000000};

uint32_t SubWord(uint32_t AWord) {
  const auto& s = kTables.SBox;
  return (uint32_t(s[AWord >> 24]) << 24) | (uint32_t(s[(AWord >> 16) & 0xFF]) << 16) |
         (uint32_t(s[(AWord >> 8) & 0xFF]) << 8) | uint32_t(s[AWord & 0xFF]);
}

uint32_t LoadWord(const uint8_t* AData) {
  return (uint32_t(AData[0]) << 24) | (uint32_t(AData[1]) << 16) | (uint32_t(AData[2]) << 8) |
         uint32_t(AData[3]);
}

void StoreWord(uint32_t AWord, uint8_t* AData) {
  AData[0] = static_cast<uint8_t>(AWord >> 24);
  AData[1] = static_cast<uint8_t>(AWord >> 16);
  AData[2] = static_cast<uint8_t>(AWord >> 8);
  AData[3] = static_cast<uint8_t>(AWord);
}

}  // namespace

int32_t AESExpandKey(const uint8_t* AKey, uint32_t AKeyBits, TAESContext& AContext) {
  // Comes before the key size check, so that a refused size leaves no round keys of an earlier key
  // behind.
  ClearSecret(&AContext, sizeof(AContext));
  if (AKeyBits != 128 && AKeyBits != 192 && AKeyBits != 256) return kAESErrKeySize;
  const uint32_t nk = AKeyBits / 32;
  AContext.KeyBits = static_cast<uint16_t>(AKeyBits);
  AContext.Rounds = static_cast<uint16_t>(nk + 6);
  AContext.DecryptMode = false;
  uint32_t* w = AContext.RoundKeys.data();
  for (uint32_t i = 0; i < nk; ++i) w[i] = LoadWord(AKey + 4 * i);
  // One round key of four words more than there are rounds: 44 words for AES-128, 52 for AES-192
  // and 60 for AES-256.
  const uint32_t total = 4 * (AContext.Rounds + 1u);
  for (uint32_t i = nk; i < total; ++i) {
    uint32_t temp = w[i - 1];
    if (i % nk == 0)
      temp = SubWord((temp << 8) | (temp >> 24)) ^ kRcon[i / nk - 1];
    else if (nk > 6 && i % nk == 4)
      temp = SubWord(temp);
    w[i] = w[i - nk] ^ temp;
  }
  return kAESOk;
}

void AESMakeDecryptKey(TAESContext& AContext) {
  // InvMixColumns of a word: the tables apply InvSubBytes first, which the
  // S-box undoes.
  const auto& s = kTables.SBox;
  const auto& td = kTables.Td;
  // The first and last round keys stay as they are, because the rounds that use them mix no
  // columns; for AES-128 words 4 to 39 change. A second call on the same context would transform
  // them again and spoil the key.
  for (uint32_t i = 4; i < 4u * AContext.Rounds; ++i) {
    const uint32_t w = AContext.RoundKeys[i];
    AContext.RoundKeys[i] =
        td[0][s[w >> 24]] ^ td[1][s[(w >> 16) & 0xFF]] ^ td[2][s[(w >> 8) & 0xFF]] ^ td[3][s[w & 0xFF]];
  }
}

int32_t AESInitDecrypt(const uint8_t* AKey, uint32_t AKeyBits, TAESContext& AContext) {
  const int32_t result = AESExpandKey(AKey, AKeyBits, AContext);
  if (result != kAESOk) return result;
  AESMakeDecryptKey(AContext);
  // Set last, as AESDecryptECB takes this as the sign that both steps are done.
  AContext.DecryptMode = true;
  return kAESOk;
}

void AESDecryptBlock(const TAESContext& AContext, const uint8_t* AIn, uint8_t* AOut) {
  const auto& td = kTables.Td;
  const auto& si = kTables.InvSBox;
  const uint32_t* rk = AContext.RoundKeys.data() + 4 * AContext.Rounds;
  // The whole block is loaded into s0 to s3 before the first StoreWord, which is what allows
  // decryption in place.
  uint32_t s0 = LoadWord(AIn) ^ rk[0];
  uint32_t s1 = LoadWord(AIn + 4) ^ rk[1];
  uint32_t s2 = LoadWord(AIn + 8) ^ rk[2];
  uint32_t s3 = LoadWord(AIn + 12) ^ rk[3];
  for (uint32_t round = 1; round < AContext.Rounds; ++round) {
    rk -= 4;
    // Taking the bytes from s0, s3, s2 and s1 is InvShiftRows: row n comes from the column n
    // places to the left, wrapping around.
    const uint32_t t0 =
        td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 0xFF] ^ td[2][(s2 >> 8) & 0xFF] ^ td[3][s1 & 0xFF];
    const uint32_t t1 =
        td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 0xFF] ^ td[2][(s3 >> 8) & 0xFF] ^ td[3][s2 & 0xFF];
    const uint32_t t2 =
        td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 0xFF] ^ td[2][(s0 >> 8) & 0xFF] ^ td[3][s3 & 0xFF];
    const uint32_t t3 =
        td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 0xFF] ^ td[2][(s1 >> 8) & 0xFF] ^ td[3][s0 & 0xFF];
    s0 = t0 ^ rk[0];
    s1 = t1 ^ rk[1];
    s2 = t2 ^ rk[2];
    s3 = t3 ^ rk[3];
  }
  rk -= 4;
  // The final round has no InvMixColumns, so it reads the plain inverse S-box instead of Td.
  const auto last = [&](uint32_t A, uint32_t B, uint32_t C, uint32_t D) {
    return (uint32_t(si[A >> 24]) << 24) | (uint32_t(si[(B >> 16) & 0xFF]) << 16) |
           (uint32_t(si[(C >> 8) & 0xFF]) << 8) | uint32_t(si[D & 0xFF]);
  };
  StoreWord(last(s0, s3, s2, s1) ^ rk[0], AOut);
  StoreWord(last(s1, s0, s3, s2) ^ rk[1], AOut + 4);
  StoreWord(last(s2, s1, s0, s3) ^ rk[2], AOut + 8);
  StoreWord(last(s3, s2, s1, s0) ^ rk[3], AOut + 12);
}

int32_t AESDecryptECB(const uint8_t* AIn, uint8_t* AOut, int64_t ALength, TAESContext& AContext) {
  if (ALength < 0) ALength = 0;
  if (!AContext.DecryptMode) return kAESErrNotDecrypting;
  // Null buffers are accepted for a length of zero, to which a negative length has been raised.
  if (!((AIn && AOut) || ALength < 1)) return kAESErrMissingBuffer;
  // With 40 bytes, blocks is 2 and rest 8; one block is then decrypted normally and the remaining
  // 24 bytes go through stealing.
  int64_t blocks = ALength / kAESBlockSize;
  const auto rest = static_cast<size_t>(ALength % kAESBlockSize);
  if (rest > 0) {
    if (blocks == 0) return kAESErrDataLength;
    --blocks;  // the last full block takes part in the stealing
  }
  if (AContext.Flags & kAESFlagPartialDone) return kAESErrAfterPartial;
  for (int64_t i = 0; i < blocks; ++i)
    AESDecryptBlock(AContext, AIn + i * kAESBlockSize, AOut + i * kAESBlockSize);
  if (rest > 0) {
    const uint8_t* in = AIn + blocks * kAESBlockSize;
    uint8_t* out = AOut + blocks * kAESBlockSize;
    uint8_t* t = AContext.StealBuffer.data();
    // T now holds the final partial plaintext in its first rest bytes, followed by the ciphertext
    // tail that was stolen. Joining the partial input block with that tail in Q restores the full
    // ciphertext block of the plaintext before it.
    AESDecryptBlock(AContext, in, t);
    uint8_t q[kAESBlockSize];
    std::memcpy(q, in + kAESBlockSize, rest);
    std::memcpy(q + rest, t + rest, kAESBlockSize - rest);
    // The partial block is read into Q before anything is written, so the
    // input may be the output.
    AESDecryptBlock(AContext, q, out);
    std::memcpy(out + kAESBlockSize, t, rest);
    ClearSecret(q, sizeof(q));
    // Refuses further data, even whole blocks, until AESExpandKey resets the context.
    AContext.Flags |= kAESFlagPartialDone;
  }
  return kAESOk;
}

}  // namespace celvane
