#pragma once
// Pictures for the drawing tests: a PNG header whose size in millimetres is
// whatever the test needs (one pixel per millimetre).
#include <cstdint>
#include <string>

namespace celvane::testing {

inline std::string PNGOfMillimetres(uint32_t AWidth, uint32_t AHeight) {
  std::string png("\x89PNG\r\n\x1A\n", 8);
  const auto u32 = [&](uint32_t AValue) {
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((AValue >> shift) & 0xFF);
  };
  u32(13);
  png += "IHDR";
  u32(AWidth);
  u32(AHeight);
  png += std::string("\x08\x02\x00\x00\x00", 5);
  u32(0);  // CRC, not checked
  u32(9);
  png += "pHYs";
  u32(1000);  // pixels per metre
  u32(1000);
  png += '\x01';
  u32(0);
  u32(0);
  png += "IEND";
  u32(0xAE426082);
  return png;
}

}  // namespace celvane::testing
