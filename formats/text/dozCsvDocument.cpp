#include "formats/text/dozCsvDocument.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace celvane {

namespace {

// Large enough that a file stream source costs few system calls.
constexpr size_t kParserBufferSize = 65536;

bool IsOuterWhitespace(char AChar) {
  return AChar == ' ' || AChar == '\t';
}

// The position of the first AStop, CR or LF in AData[APos, ALen), or ALen.
// Cells are short and files long, so sixteen bytes are compared at once.
size_t FindRunEnd(const char* AData, size_t APos, size_t ALen, char AStop) {
#if defined(__SSE2__)
  const __m128i stop = _mm_set1_epi8(AStop);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (APos + 16 <= ALen) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AData + APos));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(chunk, stop),
                                      _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return APos + static_cast<size_t>(__builtin_ctz(mask));
    APos += 16;
  }
#endif
  while (APos < ALen && AData[APos] != AStop && AData[APos] != '\r' && AData[APos] != '\n') ++APos;
  return APos;
}

}  // namespace

// ------------------------------------------------------------ TCSVHandler

TCSVHandler::TCSVHandler() {
  UpdateCachedChars();
}

void TCSVHandler::SetDelimiter(char AValue) {
  if (AValue == FDelimiter) return;
  FDelimiter = AValue;
  UpdateCachedChars();
}

void TCSVHandler::SetQuoteChar(char AValue) {
  if (AValue == FQuoteChar) return;
  FQuoteChar = AValue;
  UpdateCachedChars();
}

void TCSVHandler::UpdateCachedChars() {
  FCharClass.fill(0);
  const auto add = [this](char AChar, uint8_t AClass) { FCharClass[static_cast<uint8_t>(AChar)] |= AClass; };
  add('\r', kSpecialChar);
  add('\n', kSpecialChar);
  add(FDelimiter, kSpecialChar);
  add(FQuoteChar, kSpecialChar);
  FDoubleQuote = std::string(2, FQuoteChar);
}

// ------------------------------------------------------------- TCSVParser

TCSVParser::TCSVParser() = default;
TCSVParser::~TCSVParser() = default;

void TCSVParser::SetSource(TStream* AStream) {
  FSourceStream = AStream;
  ResetParser();
}

void TCSVParser::ResetParser() {
  FCellBuffer.clear();
  FCurrentRow = 0;
  FCurrentCol = UINT32_MAX;
  FBufPos = 0;
  FBufLen = 0;
  FCurrentChar = 0;
  FEndOfFile = true;
  if (!FSourceStream) return;
  FSourceStream->Seek(0, soBeginning);
  if (FBuffer.empty()) FBuffer.resize(kParserBufferSize);
  FEndOfFile = !FillBuffer();
  if (!FEndOfFile) FCurrentChar = FBuffer[0];
}

bool TCSVParser::FillBuffer() {
  FBufPos = 0;
  const int64_t read = FSourceStream->Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
  FBufLen = read > 0 ? static_cast<size_t>(read) : 0;
  return FBufLen > 0;
}

void TCSVParser::NextChar() {
  if (FEndOfFile) return;
  if (++FBufPos >= FBufLen && !FillBuffer()) {
    FEndOfFile = true;
    FCurrentChar = 0;
    return;
  }
  FCurrentChar = FBuffer[FBufPos];
}

void TCSVParser::SkipEndOfLine() {
  if (FCurrentChar == '\r') NextChar();
  if (FCurrentChar == '\n') NextChar();
}

void TCSVParser::AppendRun(char AStop) {
  while (!FEndOfFile) {
    const char* data = FBuffer.data();
    const size_t pos = FindRunEnd(data, FBufPos, FBufLen, AStop);
    FCellBuffer.append(data + FBufPos, pos - FBufPos);
    if (pos < FBufLen) {
      FBufPos = pos;
      FCurrentChar = data[pos];
      return;
    }
    FBufPos = FBufLen - 1;
    NextChar();
  }
}

bool TCSVParser::ParseNextCell() {
  if (FEndOfFile) return false;
  if (FCurrentChar == '\r' || FCurrentChar == '\n') {
    SkipEndOfLine();
    if (FEndOfFile) return false;
    FCurrentCol = 0;
    ++FCurrentRow;
  } else {
    ++FCurrentCol;
  }
  if (FCurrentCol > 0 && FCurrentChar == FDelimiter) NextChar();
  ParseCell();
  return true;
}

void TCSVParser::ParseCell() {
  FCellBuffer.clear();
  if (FIgnoreOuterWhitespace)
    while (!FEndOfFile && FCurrentChar == ' ') NextChar();
  if (FQuoteChar != 0 && !FEndOfFile && FCurrentChar == FQuoteChar)
    ParseQuotedValue();
  else
    ParseValue();
}

void TCSVParser::ParseValue() {
  const size_t start = FCellBuffer.size();
  AppendRun(FDelimiter);
  if (FIgnoreOuterWhitespace) {
    size_t end = FCellBuffer.size();
    while (end > start && IsOuterWhitespace(FCellBuffer[end - 1])) --end;
    FCellBuffer.resize(end);
  }
}

void TCSVParser::ParseQuotedValue() {
  NextChar();
  for (;;) {
    while (!FEndOfFile && FCurrentChar != FQuoteChar) {
      if (FCurrentChar == '\r' || FCurrentChar == '\n') {
        FCellBuffer += FLineEnding;
        SkipEndOfLine();
      } else {
        AppendRun(FQuoteChar);
      }
    }
    if (!FEndOfFile) NextChar();
    if (!FEndOfFile && FCurrentChar == FQuoteChar) {
      FCellBuffer += FQuoteChar;
      NextChar();
      continue;
    }
    ParseValue();
    return;
  }
}

// ------------------------------------------------------------ TCSVBuilder

std::string ChangeLineEndings(std::string_view AText, std::string_view ALineEnding) {
  std::string result;
  result.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == '\r' || c == '\n') {
      result += ALineEnding;
      if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
    } else {
      result += c;
    }
  }
  return result;
}

TCSVBuilder::TCSVBuilder() : FDefaultOutput(std::make_unique<TMemoryStream>()) {
  FOutputStream = FDefaultOutput.get();
}

TCSVBuilder::~TCSVBuilder() {
  try {
    Flush();
  } catch (...) {
    // A destructor must not throw; Flush reports the failure to whoever asks.
  }
}

void TCSVBuilder::SetOutput(TStream* AStream) {
  Flush();
  FOutputStream = AStream ? AStream : FDefaultOutput.get();
  ResetBuilder();
}

void TCSVBuilder::ResetBuilder() {
  Flush();
  if (FOutputStream == FDefaultOutput.get()) FDefaultOutput->Clear();
  FNeedsDelimiter = false;
}

void TCSVBuilder::Flush() {
  if (FPending.empty()) return;
  // Emptied also when the stream fails, so the destructor does not try again.
  struct TEmptyAfter {
    std::string& Pending;
    ~TEmptyAfter() { Pending.clear(); }
  } emptyAfter{FPending};
  FOutputStream->WriteBuffer(FPending.data(), static_cast<int64_t>(FPending.size()));
}

void TCSVBuilder::AppendCell(std::string_view AValue) {
  if (FNeedsDelimiter) FPending += FDelimiter;
  FNeedsDelimiter = true;
  // Most fields hold no special byte and no outer white space: one scan, one copy.
  bool plain = FQuoteChar == 0 || !FQuoteOuterWhitespace || AValue.empty() ||
               (!IsOuterWhitespace(AValue.front()) && !IsOuterWhitespace(AValue.back()));
  for (size_t i = 0; plain && i < AValue.size(); ++i)
    plain = !(FCharClass[static_cast<uint8_t>(AValue[i])] & kSpecialChar);
  if (plain)
    FPending.append(AValue);
  else
    AppendSpecialCell(AValue);
  FlushWhenFull();
}

void TCSVBuilder::AppendSpecialCell(std::string_view AValue) {
  std::string changed;
  std::string_view text = AValue;
  // Two memchr calls: find_first_of would call memchr once per byte of the text.
  if (text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos) {
    changed = ChangeLineEndings(text, FLineEnding);
    text = changed;
  }
  bool quote = false;
  if (FQuoteChar != 0) {
    quote = FQuoteOuterWhitespace && !text.empty() &&
            (IsOuterWhitespace(text.front()) || IsOuterWhitespace(text.back()));
    for (size_t i = 0; !quote && i < text.size(); ++i)
      quote = FCharClass[static_cast<uint8_t>(text[i])] & kSpecialChar;
  }
  if (!quote) {
    FPending.append(text);
    return;
  }
  FPending += FQuoteChar;
  size_t start = 0;
  for (size_t q = text.find(FQuoteChar); q != std::string_view::npos; q = text.find(FQuoteChar, start)) {
    FPending.append(text.substr(start, q - start));
    FPending += FDoubleQuote;
    start = q + 1;
  }
  FPending.append(text.substr(start));
  FPending += FQuoteChar;
}

void TCSVBuilder::AppendRow() {
  FPending += FLineEnding;
  FNeedsDelimiter = false;
  FlushWhenFull();
}

}  // namespace celvane
