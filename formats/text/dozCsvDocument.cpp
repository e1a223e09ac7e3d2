/*
 * Reads delimited text from a stream cell by cell, and writes cells and row ends back as such
 * text, quoted where the settings ask for it. Both directions share a handler whose delimiter and
 * quote setters refresh the lookup tables used for writing. The parser moves through a refillable
 * buffer with one current byte: that byte decides between a new row and the next column, and it is
 * left on the delimiter or line break that ended the cell. The builder first releases what
 * trimming held back, then writes the delimiter and the text into a buffer that goes to the stream
 * in blocks.
 */
#include "formats/text/dozCsvDocument.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace celvane {

namespace {

// Large enough that a file stream source costs few system calls.
constexpr size_t kParserBufferSize = 65536;

// Multiplying this by a byte value repeats the byte in all eight positions; subtracting it takes
// one from each byte, which the zero-byte test in SpecialKinds relies on.
constexpr uint64_t kLowBytes = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// Going through memcpy allows any alignment; the caller must have eight readable bytes at AData.
uint64_t LoadWord(const char* AData) {
  uint64_t word;
  std::memcpy(&word, AData, sizeof(word));
  return word;
}

// Loads four bytes, half of the eight that LoadWord takes.
uint32_t LoadHalfWord(const char* AData) {
  uint32_t word;
  std::memcpy(&word, AData, sizeof(word));
  return word;
}

bool IsOuterWhitespace(char AChar) {
  return AChar == ' ' || AChar == '\t';
}

// The position of the first AStop, CR or LF in AData[APos, ALen), or ALen;
// AHighBits gets a bit set when a byte before it is 128 or more. Cells are
// short and files long, so sixteen bytes are compared at once.
size_t FindRunEnd(const char* AData, size_t APos, size_t ALen, char AStop, unsigned& AHighBits) {
#if defined(__SSE2__)
  const __m128i stop = _mm_set1_epi8(AStop);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (APos + 16 <= ALen) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AData + APos));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(chunk, stop),
                                      _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
    if (mask != 0) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(mask));
      // Keeps only the bytes before the hit: with at = 3 the mask is 7, so a high byte after the
      // delimiter does not count against this cell.
      AHighBits |= high & ((1u << at) - 1);
      return APos + at;
    }
    AHighBits |= high;
    APos += 16;
  }
#endif
  // Handles the last bytes, fewer than sixteen, or the whole range where SSE2 is not available.
  while (APos < ALen && AData[APos] != AStop && AData[APos] != '\r' && AData[APos] != '\n') {
    AHighBits |= static_cast<unsigned char>(AData[APos]) >> 7;
    ++APos;
  }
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

// Must run after each change of the delimiter or quote character, since the tables hold copies of
// both. The cast to uint8_t matters for characters of 128 and above: a negative char would index
// outside the table and spoil the repeated word. A comma, 0x2C, becomes 0x2C2C2C2C2C2C2C2C.
void TCSVHandler::UpdateCachedChars() {
  FCharClass.fill(0);
  const auto add = [this](char AChar, uint8_t AClass) { FCharClass[static_cast<uint8_t>(AChar)] |= AClass; };
  add('\r', kSpecialChar);
  add('\n', kSpecialChar);
  add(FDelimiter, kSpecialChar);
  add(FQuoteChar, kSpecialChar);
  const char special[] = {'\r', '\n', FDelimiter, FQuoteChar};
  for (size_t i = 0; i < FSpecialWords.size(); ++i)
    FSpecialWords[i] = kLowBytes * static_cast<uint8_t>(special[i]);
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
  FHighBits = 0;
  FCurrentRow = 0;
  // The first cell adds one to this and wraps around to column 0.
  FCurrentCol = UINT32_MAX;
  FBufPos = 0;
  FBufLen = 0;
  FBufStart = 0;
  FRecordStart = 0;
  FCurrentChar = 0;
  // Without a source this stays true, so ParseNextCell returns false at once.
  FEndOfFile = true;
  if (!FSourceStream) return;
  FSourceStream->Seek(0, soBeginning);
  if (FBuffer.empty()) FBuffer.resize(kParserBufferSize);
  FEndOfFile = !FillBuffer();
  if (!FEndOfFile) FCurrentChar = FBuffer[0];
}

bool TCSVParser::FillBuffer() {
  // Uses the length of the block just consumed, so it has to come before FBufLen is replaced.
  // FBufStart + FBufPos is then the source position of the current byte.
  FBufStart += FBufLen;
  FBufPos = 0;
  const int64_t read = FSourceStream->Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
  // A read of zero or fewer bytes counts as the end of the source.
  FBufLen = read > 0 ? static_cast<size_t>(read) : 0;
  return FBufLen > 0;
}

void TCSVParser::NextChar() {
  if (FEndOfFile) return;
  if (++FBufPos >= FBufLen && !FillBuffer()) {
    FEndOfFile = true;
    // A zero byte may also occur in the data, so the end is told by FEndOfFile and not by this
    // value.
    FCurrentChar = 0;
    return;
  }
  FCurrentChar = FBuffer[FBufPos];
}

// Takes CR LF as one line end, and a lone CR or LF as one too. The pair may be split between two
// buffers, because NextChar refills in between.
void TCSVParser::SkipEndOfLine() {
  if (FCurrentChar == '\r') NextChar();
  if (FCurrentChar == '\n') NextChar();
}

void TCSVParser::AppendRun(char AStop) {
  while (!FEndOfFile) {
    const char* data = FBuffer.data();
    const size_t pos = FindRunEnd(data, FBufPos, FBufLen, AStop, FHighBits);
    FCellBuffer.append(data + FBufPos, pos - FBufPos);
    if (pos < FBufLen) {
      FBufPos = pos;
      FCurrentChar = data[pos];
      return;
    }
    // The run reaches the end of the buffer. Standing on its last byte lets NextChar step past it
    // and load the next block, where the same run goes on.
    FBufPos = FBufLen - 1;
    NextChar();
  }
}

bool TCSVParser::ParseNextCell() {
  if (FEndOfFile) return false;
  if (FCurrentChar == '\r' || FCurrentChar == '\n') {
    SkipEndOfLine();
    // A line end that closes the source starts no further row: "a" CR LF gives one cell, not an
    // empty second one.
    if (FEndOfFile) return false;
    FCurrentCol = 0;
    ++FCurrentRow;
    FRecordStart = FBufStart + FBufPos;
  } else {
    ++FCurrentCol;
  }
  // The delimiter that ended the previous cell is still current and is skipped here. In column 0 a
  // delimiter is left alone, as it means the first cell is empty: ",a" gives an empty cell and
  // then "a". With "a," the skip reaches the end of the source and an empty second cell is still
  // reported.
  if (FCurrentCol > 0 && FCurrentChar == FDelimiter) NextChar();
  ParseCell();
  return true;
}

void TCSVParser::AppendToCell(std::string_view AText) {
  // Text added here does not pass through FindRunEnd, so its high bits are gathered separately; a
  // line ending or quote character may hold bytes of 128 or more.
  for (const char c : AText) FHighBits |= static_cast<unsigned char>(c) >> 7;
  FCellBuffer += AText;
}

void TCSVParser::ParseCell() {
  FCellBuffer.clear();
  FHighBits = 0;
  if (FIgnoreOuterWhitespace)
    while (!FEndOfFile && FCurrentChar == ' ') NextChar();
  // Zero means quoting is off, so a zero byte in the data must not open a quoted value.
  if (FQuoteChar != 0 && !FEndOfFile && FCurrentChar == FQuoteChar)
    ParseQuotedValue();
  else
    ParseValue();
}

void TCSVParser::ParseValue() {
  // Trimming stops at this point, because ParseQuotedValue may already have put text in the
  // buffer, and white space from inside the quotes has to stay.
  const size_t start = FCellBuffer.size();
  AppendRun(FDelimiter);
  if (FIgnoreOuterWhitespace) {
    size_t end = FCellBuffer.size();
    while (end > start && IsOuterWhitespace(FCellBuffer[end - 1])) --end;
    FCellBuffer.resize(end);
  }
}

// Starts on the opening quote. Delimiters inside the quotes are text, and line breaks are replaced
// by FLineEnding. A value whose quote is never closed runs to the end of the source.
void TCSVParser::ParseQuotedValue() {
  NextChar();
  for (;;) {
    while (!FEndOfFile && FCurrentChar != FQuoteChar) {
      if (FCurrentChar == '\r' || FCurrentChar == '\n') {
        AppendToCell(FLineEnding);
        SkipEndOfLine();
      } else {
        AppendRun(FQuoteChar);
      }
    }
    if (!FEndOfFile) NextChar();
    // A second quote right after the first stands for one quote character, and the quoted part
    // goes on: "a""b" in quotes reads as a"b.
    if (!FEndOfFile && FCurrentChar == FQuoteChar) {
      AppendToCell(std::string_view(&FQuoteChar, 1));
      NextChar();
      continue;
    }
    // Text between the closing quote and the next delimiter or line end is added to the cell.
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
      // Skips the LF of a CR LF pair, so the pair yields one line ending and not two.
      if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
    } else {
      result += c;
    }
  }
  return result;
}

TCSVBuilder::TCSVBuilder()
    : FDefaultOutput(std::make_unique<TMemoryStream>()), FBuffer(std::make_unique<char[]>(kBufferSize)) {
  FOutputStream = FDefaultOutput.get();
}

// A caller's stream must still exist here if bytes are left in the buffer.
TCSVBuilder::~TCSVBuilder() {
  try {
    Flush();
  } catch (...) {
    // A destructor must not throw; Flush reports the failure to whoever asks.
  }
}

void TCSVBuilder::SetOutput(TStream* AStream) {
  // Has to come before the switch, so that bytes already collected go to the stream they were made
  // for.
  Flush();
  FOutputStream = AStream ? AStream : FDefaultOutput.get();
  ResetBuilder();
}

// Starts a new text. The builder's own stream is emptied, while a caller's stream keeps what was
// written; rows and fields still held back are dropped.
void TCSVBuilder::ResetBuilder() {
  Flush();
  if (FOutputStream == FDefaultOutput.get()) FDefaultOutput->Clear();
  FNeedsDelimiter = false;
  FHeldFields = FHeldRows = 0;
}

void TCSVBuilder::Flush() {
  if (FUsed == 0) return;
  // Emptied also when the stream fails, so the destructor does not try again.
  const size_t used = FUsed;
  FUsed = 0;
  FOutputStream->WriteBuffer(FBuffer.get(), static_cast<int64_t>(used));
}

// Fields are mostly a few bytes long: overlapping fixed-size copies cost less
// than a call of memcpy.
void TCSVBuilder::PutShort(std::string_view AText) {
  char* dest = FBuffer.get() + FUsed;
  const char* src = AText.data();
  const size_t n = AText.size();
  if (n >= 8 && n <= 16) {
    const uint64_t head = LoadWord(src), tail = LoadWord(src + n - 8);
    std::memcpy(dest, &head, 8);
    std::memcpy(dest + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    const uint32_t head = LoadHalfWord(src), tail = LoadHalfWord(src + n - 4);
    std::memcpy(dest, &head, 4);
    std::memcpy(dest + n - 4, &tail, 4);
  } else if (n > 16) {
    std::memcpy(dest, src, n);
  } else if (n > 0) {
    dest[0] = src[0];
    dest[n / 2] = src[n / 2];
    dest[n - 1] = src[n - 1];
  }
  FUsed += n;
}

// A text larger than the whole buffer goes to the stream directly, behind the collected bytes.
void TCSVBuilder::PutLarge(std::string_view AText) {
  Flush();
  if (AText.size() >= kBufferSize)
    FOutputStream->WriteBuffer(AText.data(), static_cast<int64_t>(AText.size()));
  else
    PutShort(AText);
}

// Returns a set of kHas bits, 0 meaning that the value can be written as it is. Bytes seen twice
// through overlapping blocks do no harm, since hits are only ORed together.
uint8_t TCSVBuilder::SpecialKinds(std::string_view AValue) const {
  const size_t n = AValue.size();
  if (n == 0) return 0;
  const char* p = AValue.data();
  uint8_t kinds = 0;
  if (FQuoteChar != 0 && FQuoteOuterWhitespace && (IsOuterWhitespace(p[0]) || IsOuterWhitespace(p[n - 1])))
    kinds = kHasOther;
  if (n < 4) {
    for (size_t i = 0; i < n; ++i) {
      const char c = p[i];
      if (c == '\r' || c == '\n')
        kinds |= kHasBreak;
      else if (c == FQuoteChar)
        kinds |= kHasQuote;
      else if (c == FDelimiter)
        kinds |= kHasOther;
    }
    return kinds;
  }
#if defined(__SSE2__)
  // Sixteen bytes at a time; an overlapping last block covers the end.
  if (n >= 16) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i delimiter = _mm_set1_epi8(FDelimiter);
    const __m128i quote = _mm_set1_epi8(FQuoteChar);
    __m128i breaks = _mm_setzero_si128();
    __m128i others = _mm_setzero_si128();
    __m128i quotes = _mm_setzero_si128();
    const auto scan = [&](const char* AAt) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AAt));
      breaks = _mm_or_si128(breaks, _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
      others = _mm_or_si128(others, _mm_cmpeq_epi8(chunk, delimiter));
      quotes = _mm_or_si128(quotes, _mm_cmpeq_epi8(chunk, quote));
    };
    for (size_t i = 0; i + 16 <= n; i += 16) scan(p + i);
    // For n = 20 the loop reads bytes 0 to 15 and this reads 4 to 19, never past the value.
    if (n % 16 != 0) scan(p + n - 16);
    if (_mm_movemask_epi8(breaks)) kinds |= kHasBreak;
    if (_mm_movemask_epi8(others)) kinds |= kHasOther;
    if (_mm_movemask_epi8(quotes)) kinds |= kHasQuote;
    return kinds;
  }
#endif
  // A byte equal to a special character leaves a zero byte after the XOR; the
  // classic test finds whether a word holds one. Overlapping words cover the end.
  uint64_t hits[4] = {};
  const auto scan = [&](uint64_t AWord) {
    for (size_t k = 0; k < FSpecialWords.size(); ++k) {
      const uint64_t x = AWord ^ FSpecialWords[k];
      // The subtraction turns a zero byte into 0xFF, which sets its high bit, and ~x discards
      // bytes whose high bit was already set. A borrow can mark a byte above a real zero byte as
      // well, but never without one, so the yes-or-no answer is exact.
      hits[k] |= (x - kLowBytes) & ~x;
    }
  };
  if (n < 8) {
    // Joins two overlapping halves into one word: for n = 5, bytes 0 to 3 and 1 to 4.
    scan(LoadHalfWord(p) | (uint64_t{LoadHalfWord(p + n - 4)} << 32));
  } else {
    for (size_t i = 0; i + 8 <= n; i += 8) scan(LoadWord(p + i));
    if (n % 8 != 0) scan(LoadWord(p + n - 8));
  }
  // The order of FSpecialWords: CR, LF, delimiter, quote.
  if ((hits[0] | hits[1]) & kHighBits) kinds |= kHasBreak;
  if (hits[2] & kHighBits) kinds |= kHasOther;
  if (hits[3] & kHighBits) kinds |= kHasQuote;
  return kinds;
}

// Space and TAB count here whatever the quoting settings are, so the answer may be stricter than
// what AppendCell does.
bool TCSVBuilder::AsksForQuotes(char AChar) const {
  return AChar == '\r' || AChar == '\n' || AChar == FDelimiter || (FQuoteChar != 0 && AChar == FQuoteChar) ||
         IsOuterWhitespace(AChar);
}

void TCSVBuilder::AppendEmptyCells(uint64_t ACount) {
  if (FTrimEmptyEnds) {
    FHeldFields += ACount;
    return;
  }
  for (uint64_t i = 0; i < ACount; ++i) AppendCell({});
}

// Row ends go first, as the held rows lie before the current one. After a written row "a", one
// held row and two held fields before "b" give a line ending, then ",,b"; the second comma comes
// from StartField.
void TCSVBuilder::PutHeldBack() {
  for (; FHeldRows > 0; --FHeldRows) Put(FLineEnding);
  // The first field of a row has no delimiter before it, whether it was written or held back.
  for (; FHeldFields > 0; --FHeldFields) {
    if (FNeedsDelimiter) Put(FDelimiter);
    FNeedsDelimiter = true;
  }
}

void TCSVBuilder::AppendCell(std::string_view AValue) {
  if (AValue.empty() && FTrimEmptyEnds) {
    ++FHeldFields;
    return;
  }
  StartField();
  if (const uint8_t kinds = SpecialKinds(AValue))
    AppendSpecialCell(AValue, kinds);
  else
    Put(AValue);
}

// Replaces line breaks first, then decides on quotes, then doubles each quote character inside the
// text.
void TCSVBuilder::AppendSpecialCell(std::string_view AValue, uint8_t AKinds) {
  std::string changed;
  std::string_view text = AValue;
  bool quote;
  if (AKinds & kHasBreak) {
    // The new line ending decides anew what the text holds.
    changed = ChangeLineEndings(text, FLineEnding);
    text = changed;
    quote = FQuoteChar != 0 && FQuoteOuterWhitespace && !text.empty() &&
            (IsOuterWhitespace(text.front()) || IsOuterWhitespace(text.back()));
    for (size_t i = 0; FQuoteChar != 0 && !quote && i < text.size(); ++i)
      quote = FCharClass[static_cast<uint8_t>(text[i])] & kSpecialChar;
  } else {
    // With quoting off the quote "character" is the zero byte, which stays as it is.
    quote = FQuoteChar != 0;
  }
  if (!quote) {
    Put(text);
    return;
  }
  Put(FQuoteChar);
  size_t start = 0;
  // Replaced text is searched even without kHasQuote, because the line ending itself may contain
  // the quote character. For a"b the pieces are a, two quotes and b, all between the outer quotes.
  if (text.data() != AValue.data() || (AKinds & kHasQuote)) {
    for (size_t q = text.find(FQuoteChar); q != std::string_view::npos; q = text.find(FQuoteChar, start)) {
      Put(text.substr(start, q - start));
      Put(FDoubleQuote);
      start = q + 1;
    }
  }
  Put(text.substr(start));
  Put(FQuoteChar);
}

void TCSVBuilder::AppendRow() {
  // Empty fields still held at this point lie at the end of the row and are dropped.
  // FNeedsDelimiter being false means the row wrote no field, so under trimming its end is only
  // counted, and reaches the output only if a later field is written.
  FHeldFields = 0;
  if (FTrimEmptyEnds && !FNeedsDelimiter)
    ++FHeldRows;
  else
    Put(FLineEnding);
  FNeedsDelimiter = false;
}

}  // namespace celvane
