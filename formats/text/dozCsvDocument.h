#pragma once
// The byte-level rules of delimited text: TCSVParser cuts a stream into cells,
// TCSVBuilder writes cells and row ends, quoting where needed. Both work on raw
// bytes; encodings, numbers and sheets are the CSV format's business.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Streams.h"

namespace celvane {

class TCSVHandler {
 public:
  TCSVHandler();

  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char AValue);
  // Zero switches quoting off.
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char AValue);
  const std::string& LineEnding() const { return FLineEnding; }
  void SetLineEnding(const std::string& AValue) { FLineEnding = AValue; }
  bool IgnoreOuterWhitespace() const { return FIgnoreOuterWhitespace; }
  void SetIgnoreOuterWhitespace(bool AValue) { FIgnoreOuterWhitespace = AValue; }
  bool QuoteOuterWhitespace() const { return FQuoteOuterWhitespace; }
  void SetQuoteOuterWhitespace(bool AValue) { FQuoteOuterWhitespace = AValue; }

 protected:
  // CR, LF, the delimiter and the quote character: a value holding one is quoted.
  static constexpr uint8_t kSpecialChar = 1;

  void UpdateCachedChars();

  char FDelimiter = ',';
  char FQuoteChar = '"';
  std::string FLineEnding = "\r\n";
  bool FIgnoreOuterWhitespace = false;
  bool FQuoteOuterWhitespace = true;
  std::array<uint8_t, 256> FCharClass{};
  // The special characters, each repeated over a word, for tests of eight bytes at once.
  std::array<uint64_t, 4> FSpecialWords{};
  std::string FDoubleQuote;
};

class TCSVParser : public TCSVHandler {
 public:
  TCSVParser();
  ~TCSVParser();

  // The stream is not owned; parsing starts over at its position 0.
  void SetSource(TStream* AStream);
  void ResetParser();
  // False at the end of the source; otherwise the cell's row, column and text
  // are available.
  bool ParseNextCell();

  uint32_t CurrentRow() const { return FCurrentRow; }
  uint32_t CurrentCol() const { return FCurrentCol; }
  const std::string& CurrentCellText() const { return FCellBuffer; }
  // Whether the cell's text is 7-bit ASCII (and so valid UTF-8).
  bool CurrentCellIsASCII() const { return FHighBits == 0; }
  // Where in the source the current cell's record (row) begins: 0 for the
  // first, else the byte after the line end before it.
  uint64_t RecordStart() const { return FRecordStart; }

 private:
  bool FillBuffer();
  void NextChar();
  void SkipEndOfLine();
  // Appends bytes from the current one up to the first AStop, CR, LF or the end.
  void AppendRun(char AStop);
  void AppendToCell(std::string_view AText);
  void ParseCell();
  void ParseValue();
  void ParseQuotedValue();

  TStream* FSourceStream = nullptr;
  std::vector<char> FBuffer;
  size_t FBufPos = 0;
  size_t FBufLen = 0;
  uint64_t FBufStart = 0;  // the source position of FBuffer[0]
  uint64_t FRecordStart = 0;
  bool FEndOfFile = true;
  char FCurrentChar = 0;
  uint32_t FCurrentRow = 0;
  uint32_t FCurrentCol = UINT32_MAX;
  std::string FCellBuffer;
  unsigned FHighBits = 0;  // nonzero once the cell's text holds a byte of 128 or more
};

// The builder collects its bytes and writes them to the output in large
// blocks, so a file or memory stream costs one call per block, not per cell.
// Flush, SetOutput and Output hand the collected bytes to the stream; the
// destructor does too, but cannot report a failing stream: a caller that must
// know calls Flush.
class TCSVBuilder : public TCSVHandler {
 public:
  TCSVBuilder();
  ~TCSVBuilder();

  // nullptr selects the builder's own memory stream. A caller's stream is
  // written from its current position and never freed.
  void SetOutput(TStream* AStream);
  TStream* Output() {
    Flush();
    return FOutputStream;
  }
  void ResetBuilder();
  // With trimming on, empty fields at the end of a row and empty rows at the
  // end of the text are left out: a file whose one far cell widens the used
  // range costs its cells, not rows times columns. Off, every field is written.
  void SetTrimEmptyEnds(bool AValue) { FTrimEmptyEnds = AValue; }
  void AppendCell(std::string_view AValue);
  // ACount empty fields, in one step when trimming holds them back.
  void AppendEmptyCells(uint64_t ACount);
  // A field that holds none of the characters that ask for quotes (the
  // caller made it, a number's text for one), written without looking.
  void AppendPlainCell(std::string_view AValue) {
    StartField();
    Put(AValue);
  }
  // Such a field of at most AMaxSize bytes, which AWrite(char* AAt) writes at AAt and whose end
  // it returns: the text is made in the buffer itself, without a copy.
  template <class TWrite>
  void AppendPlainCellWith(size_t AMaxSize, TWrite AWrite) {
    StartField();
    if (kBufferSize - FUsed < AMaxSize) Flush();
    char* start = FBuffer.get() + FUsed;
    FUsed += static_cast<size_t>(AWrite(start) - start);
  }
  // Whether AChar is one of those characters: a line break, the delimiter,
  // the quote character, or a space or TAB (which ask for quotes at an end).
  bool AsksForQuotes(char AChar) const;
  void AppendRow();
  void Flush();

 private:
  // A few MiB: the file gets few large writes, and the buffer is the only memory a save takes.
  static constexpr size_t kBufferSize = 2u << 20;

  // What a field holds that needs care: a line break, the quote character,
  // or anything else that asks for quotes (delimiter, white space at an end).
  static constexpr uint8_t kHasBreak = 1;
  static constexpr uint8_t kHasQuote = 2;
  static constexpr uint8_t kHasOther = 4;

  // What goes before a field: the row ends and empty fields held back, then its delimiter.
  void StartField() {
    if (FHeldFields | FHeldRows) PutHeldBack();
    if (FNeedsDelimiter) Put(FDelimiter);
    FNeedsDelimiter = true;
  }
  void PutHeldBack();
  uint8_t SpecialKinds(std::string_view AValue) const;
  void AppendSpecialCell(std::string_view AValue, uint8_t AKinds);
  void Put(char AChar) {
    if (FUsed == kBufferSize) Flush();
    FBuffer[FUsed++] = AChar;
  }
  void Put(std::string_view AText) {
    if (AText.size() > kBufferSize - FUsed)
      PutLarge(AText);
    else
      PutShort(AText);
  }
  void PutShort(std::string_view AText);
  void PutLarge(std::string_view AText);

  std::unique_ptr<TMemoryStream> FDefaultOutput;
  TStream* FOutputStream = nullptr;
  bool FNeedsDelimiter = false;
  bool FTrimEmptyEnds = false;
  // Held back while trimming: empty fields of this row, and ends of rows that wrote nothing.
  uint64_t FHeldFields = 0;
  uint64_t FHeldRows = 0;
  std::unique_ptr<char[]> FBuffer;
  size_t FUsed = 0;
};

// Every CR LF, lone CR and lone LF of AText becomes ALineEnding.
std::string ChangeLineEndings(std::string_view AText, std::string_view ALineEnding);

}  // namespace celvane
