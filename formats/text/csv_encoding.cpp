/*
 * Guesses the encoding of a text and converts between that encoding and UTF-8 while streaming. On
 * reading, source bytes gather in FRaw, Refill turns them into UTF-8 in FOut, and Read hands FOut
 * out; UTF-8 input mostly bypasses both buffers. A guessed UTF-8 can still give way to the
 * fallback encoding as long as only ASCII has been read. On writing, Write converts what it can
 * and keeps the rest in FPending until the next Write or Finish.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "formats/text/dozcsv.h"
#include "formats/text/textstrings.h"
#include "runtime/Streams.h"
#include "runtime/Utf8.h"

namespace celvane {

// The first sign found decides: a byte order mark, then an encoding directive in the text, then
// whether the bytes are valid UTF-8.
std::string GuessEncoding(std::string_view ASample, bool AWholeFile) {
  if (ASample.substr(0, 3) == "\xEF\xBB\xBF") return "utf8bom";
  if (ASample.substr(0, 2) == "\xFF\xFE") return "ucs2le";
  if (ASample.substr(0, 2) == "\xFE\xFF") return "ucs2be";
  constexpr std::string_view kDirective = "{%encoding ";
  const size_t start = ASample.find(kDirective);
  if (start != std::string_view::npos) {
    const size_t nameStart = start + kDirective.size();
    const size_t end = ASample.find('}', nameStart);
    // The name is returned as written, so "{%encoding abc}" gives "abc". Without a closing brace
    // or with an empty name the bytes decide.
    if (end != std::string_view::npos && end > nameStart)
      return std::string(ASample.substr(nameStart, end - nameStart));
  }
  // A sample that is only part of a file may break off inside a character, hence the other test
  // for it.
  if (AWholeFile ? IsValidUTF8(ASample) : IsValidUTF8Start(ASample)) return "utf8";
  return kCSVEightBitEncoding;
}

// ------------------------------------------------------------ reading as UTF-8

namespace {

constexpr int64_t kDecodeChunk = 65536;

// Gathers all bytes with OR and looks at the top bit of each only once, at the end. The bytes left
// over go into the lowest byte of bits, which the mask covers as well.
bool HasNonASCII(std::string_view AText) {
  uint64_t bits = 0;
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= AText.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, AText.data() + i, sizeof(word));
    bits |= word;
  }
  for (; i < AText.size(); ++i) bits |= static_cast<unsigned char>(AText[i]);
  return (bits & 0x8080808080808080u) != 0;
}

}  // namespace

TsUTF8ReadStream::TsUTF8ReadStream(TStream& ASource, const std::string& AEncoding,
                                   const std::string& AFallback)
    : FSource(ASource), FEncoding(AEncoding), FFallback(AFallback) {
  Restart();
}

TsUTF8ReadStream::~TsUTF8ReadStream() = default;

void TsUTF8ReadStream::Restart() {
  FSource.SetPosition(0);
  FConverter = std::make_unique<TsTextConverter>(FEncoding, "utf8");
  // It stays a guess only if the text is read as UTF-8 and there is a fallback to turn to.
  FGuessed = FConverter->IsIdentity() && !FFallback.empty();
  FAtStart = true;
  FSourceEnded = false;
  FBeyondASCII = false;
  FRaw.clear();
  FOut.clear();
  FOutPos = 0;
  FPosition = 0;
}

// Only a guess that may still fail needs to know.
void TsUTF8ReadStream::NoteHandedOut(std::string_view AText) {
  if (FGuessed && !FBeyondASCII) FBeyondASCII = HasNonASCII(AText);
}

int64_t TsUTF8ReadStream::Read(void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  auto* dest = static_cast<char*>(ABuffer);
  for (;;) {
    if (FOutPos < FOut.size()) {
      const size_t n = std::min(static_cast<size_t>(ACount), FOut.size() - FOutPos);
      std::memcpy(dest, FOut.data() + FOutPos, n);
      FOutPos += n;
      FPosition += static_cast<int64_t>(n);
      return static_cast<int64_t>(n);
    }
    // The direct way needs the byte order mark dealt with and FRaw empty, or bytes kept from
    // before would be overtaken by newer ones.
    if (FConverter->IsIdentity() && !FAtStart && FRaw.empty() && !FSourceEnded) {
      // Valid UTF-8, the usual case, goes straight into the caller's buffer.
      const int64_t got = FSource.Read(dest, ACount);
      if (got <= 0) {
        FSourceEnded = true;
        return 0;
      }
      const std::string_view text(dest, static_cast<size_t>(got));
      const int64_t bad = FindInvalidUTF8Codepoint(text);
      const size_t valid = bad < 0 ? text.size() : static_cast<size_t>(bad);
      // Keeps everything from the first byte that is not valid, be it wrong or the start of a cut
      // character. If 10 bytes end in half of a two-byte character, 9 are returned and 1 waits
      // here for Refill.
      FRaw.assign(text.substr(valid));
      if (valid > 0) {
        NoteHandedOut(text.substr(0, valid));
        FPosition += static_cast<int64_t>(valid);
        return static_cast<int64_t>(valid);
      }
    }
    if (!Refill()) return 0;
  }
}

// Decodes at least one more byte into FOut; false at the end of the text.
bool TsUTF8ReadStream::Refill() {
  FOut.clear();
  FOutPos = 0;
  while (FOut.empty()) {
    if (!FSourceEnded) {
      const size_t had = FRaw.size();
      FRaw.resize(had + kDecodeChunk);
      const int64_t got = FSource.Read(FRaw.data() + had, kDecodeChunk);
      FRaw.resize(had + static_cast<size_t>(std::max<int64_t>(got, 0)));
      if (got <= 0) FSourceEnded = true;
    }
    if (FAtStart) {
      // A read may bring fewer bytes than asked for, and the UTF-8 mark is 3 bytes long, so wait
      // for 3 or the end of the source.
      if (FRaw.size() < 3 && !FSourceEnded) continue;
      FAtStart = false;
      std::string bom = ByteOrderMark(FEncoding);
      if (bom.empty() && IsUTF8EncodingName(FEncoding)) bom = ByteOrderMark("utf8bom");
      if (!bom.empty() && FRaw.compare(0, bom.size(), bom) == 0) FRaw.erase(0, bom.size());
    }
    if (FRaw.empty()) {
      if (FSourceEnded) return false;
      continue;
    }
    if (FGuessed)
      DecodeGuessedUTF8();
    else
      FRaw.erase(0, FConverter->ConvertPart(FRaw, FOut, FSourceEnded));
  }
  NoteHandedOut(FOut);
  return true;
}

// Moves the valid UTF-8 of FRaw to FOut, keeping a character that the next
// read completes. An invalid byte ends the guess: the rest is read in the
// fallback encoding, unless UTF-8 beyond ASCII was read before.
void TsUTF8ReadStream::DecodeGuessedUTF8() {
  const int64_t bad = FindInvalidUTF8Codepoint(FRaw);
  const size_t valid = bad < 0 ? FRaw.size() : static_cast<size_t>(bad);
  FOut.append(FRaw, 0, valid);
  FRaw.erase(0, valid);
  // Done if all was valid, or if the rest may yet become a character with the next read. At the
  // end of the source nothing can complete it, so it counts as invalid.
  if (FRaw.empty() || (!FSourceEnded && IsValidUTF8Start(FRaw))) return;
  // FOut is tested too because Refill calls NoteHandedOut only after this method returns.
  if (FBeyondASCII || HasNonASCII(FOut)) throw ECSVNotUTF8(rsCSVNotUTF8);
  // All before was ASCII, which the fallback reads alike.
  FGuessed = false;
  FConverter = std::make_unique<TsTextConverter>(FFallback, "utf8");
  // With "abc", then 0xE9 and a blank, "abc" is already in FOut and the conversion in the fallback
  // encoding starts at 0xE9.
  FRaw.erase(0, FConverter->ConvertPart(FRaw, FOut, FSourceEnded));
}

int64_t TsUTF8ReadStream::Write(const void*, int64_t) {
  throw EWriteError(rsStreamWriteError);
}

// Only a return to the start and a query of the position work. The position counts the UTF-8 bytes
// handed out, not those of the source.
int64_t TsUTF8ReadStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  if (AOrigin == soBeginning && AOffset == 0) {
    Restart();
    return 0;
  }
  if (AOrigin == soCurrent && AOffset == 0) return FPosition;
  throw EReadError(rsConvertedTextReadFromStart);
}

// ------------------------------------------------------------ writing from UTF-8

TsEncodingWriteStream::TsEncodingWriteStream(TStream& ATarget, const std::string& AEncoding)
    : FTarget(ATarget), FConverter("utf8", AEncoding) {
  const std::string bom = ByteOrderMark(AEncoding);
  FTarget.WriteBuffer(bom.data(), static_cast<int64_t>(bom.size()));
  // The position counts bytes in the target encoding, the byte order mark included.
  FPosition = static_cast<int64_t>(bom.size());
}

int64_t TsEncodingWriteStream::Read(void*, int64_t) {
  throw EReadError(rsStreamReadError);
}

int64_t TsEncodingWriteStream::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  FPending.append(static_cast<const char*>(ABuffer), static_cast<size_t>(ACount));
  FOut.clear();
  FPending.erase(0, FConverter.ConvertPart(FPending, FOut, false));
  FTarget.WriteBuffer(FOut.data(), static_cast<int64_t>(FOut.size()));
  FPosition += static_cast<int64_t>(FOut.size());
  // Reports all bytes as taken, even if some wait in FPending for the rest of their character.
  return ACount;
}

int64_t TsEncodingWriteStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  if (AOrigin == soCurrent && AOffset == 0) return FPosition;
  throw EWriteError(rsConvertedTextWrittenInOrder);
}

// To be called after the last Write: it converts what is left in FPending, telling the converter
// that no more will come.
void TsEncodingWriteStream::Finish() {
  FOut.clear();
  FConverter.ConvertPart(FPending, FOut, true);
  FPending.clear();
  FTarget.WriteBuffer(FOut.data(), static_cast<int64_t>(FOut.size()));
  FPosition += static_cast<int64_t>(FOut.size());
}

}  // namespace celvane
