#pragma once
// Inflating the deflated entries of a ZIP package: ISA-L's inflater, about
// three times as fast as zlib, streamed through a small buffer with the CRC
// kept as it goes. The ZIP library (with zlib) stays for everything else:
// stored and encrypted entries, and data this inflater refuses before it has
// handed out anything, so that the library names what is wrong.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace celvane {

// One raw deflate stream at a time; Start begins the next. The input given
// to Feed must stay in place until NeedsInput.
class TsEntryInflater {
 public:
  TsEntryInflater();
  ~TsEntryInflater();
  TsEntryInflater(const TsEntryInflater&) = delete;
  TsEntryInflater& operator=(const TsEntryInflater&) = delete;

  void Start();
  void Feed(const char* AData, size_t ASize);
  // All input fed is used up and the stream has not ended; what the last
  // Inflate had no room for may still come out without more.
  bool NeedsInput() const;
  // Inflates into AOut, at most ACapacity bytes; AWritten gets the count.
  // False when the data are broken.
  bool Inflate(char* AOut, size_t ACapacity, size_t& AWritten);
  // The stream's last block is inflated and all of it handed out.
  bool Finished() const;
  // The CRC-32 of all the stream gave.
  uint32_t Crc() const;

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace celvane
