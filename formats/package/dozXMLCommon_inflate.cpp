/*
 * Wraps ISA-L's streaming inflate behind one state: the caller hands over compressed bytes with
 * Feed, calls Inflate until NeedsInput asks for more, and stops at Finished. The state points into
 * the caller's input instead of copying it, and gathers the CRC as output is made.
 */
#include "formats/package/dozXMLCommon_inflate.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>

namespace celvane {

struct TsEntryInflater::TState {
  inflate_state Inflate;
};

TsEntryInflater::TsEntryInflater() : FState(std::make_unique<TState>()) {
  Start();
}

TsEntryInflater::~TsEntryInflater() = default;

void TsEntryInflater::Start() {
  isal_inflate_init(&FState->Inflate);
  // Raw deflate data, the CRC of the output kept as gzip's (the ZIP checksum).
  FState->Inflate.crc_flag = ISAL_GZIP_NO_HDR;
}

void TsEntryInflater::Feed(const char* AData, size_t ASize) {
  FState->Inflate.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(AData));
  FState->Inflate.avail_in =
      static_cast<uint32_t>(std::min<size_t>(ASize, std::numeric_limits<uint32_t>::max()));
}

bool TsEntryInflater::NeedsInput() const {
  return FState->Inflate.avail_in == 0 && !Finished();
}

bool TsEntryInflater::Inflate(char* AOut, size_t ACapacity, size_t& AWritten) {
  inflate_state& state = FState->Inflate;
  // ISA-L counts room in 32 bits, so a larger capacity is clamped and AWritten tells how much of
  // it was used.
  const uint32_t capacity =
      static_cast<uint32_t>(std::min<size_t>(ACapacity, std::numeric_limits<uint32_t>::max()));
  state.next_out = reinterpret_cast<uint8_t*>(AOut);
  state.avail_out = capacity;
  const int rc = isal_inflate(&state);
  AWritten = capacity - state.avail_out;
  // Running out of input or room gives a positive code and is no error; a call for a preset
  // dictionary is positive too but cannot be met here.
  return rc >= ISAL_DECOMP_OK && rc != ISAL_NEED_DICT;
}

bool TsEntryInflater::Finished() const {
  return FState->Inflate.block_state == ISAL_BLOCK_FINISH;
}

uint32_t TsEntryInflater::Crc() const {
  return FState->Inflate.crc;
}

}  // namespace celvane
