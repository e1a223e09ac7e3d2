/*
 * Recognises nine picture formats by their content and takes pixel size and pixels per inch from
 * the headers, without decoding a picture. Offsets computed from the data are kept in 64 bits and
 * checked against the span before bytes are read, so a cut-off header ends in False or in
 * defaults. ReadTiff serves both TIFF files and the Exif block inside a JPEG, while the SVG reader
 * works on text with its own helpers. The outputs count only when a reader returns True, because
 * some are written before a later check fails.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/images/dozImages.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

using TBytes = std::span<const uint8_t>;

// The offset is tested first, so the subtraction cannot go below zero, and no sum of offset and
// count is formed that could wrap around.
bool Has(TBytes AData, uint64_t AOffset, uint64_t ACount) {
  return AOffset <= AData.size() && ACount <= AData.size() - AOffset;
}

// Multi-byte numbers at an offset; False where they would end past the data.
bool U16(TBytes AData, uint64_t AOffset, bool ABigEndian, uint16_t& AValue) {
  if (!Has(AData, AOffset, 2)) return false;
  const uint8_t* p = AData.data() + AOffset;
  AValue = ABigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
  return true;
}

bool U32(TBytes AData, uint64_t AOffset, bool ABigEndian, uint32_t& AValue) {
  if (!Has(AData, AOffset, 4)) return false;
  const uint8_t* p = AData.data() + AOffset;
  // Each byte is widened before the shift; as a signed int, a byte of 0x80 or more shifted by 24
  // would run into the sign bit.
  AValue = ABigEndian ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                      : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
  return true;
}

// For readers that have checked the header length already.
uint16_t LE16(TBytes AData, uint64_t AOffset) {
  // Stays 0 when the bytes are not there, since the result of U16 is dropped.
  uint16_t v = 0;
  U16(AData, AOffset, false, v);
  return v;
}

uint32_t LE32(TBytes AData, uint64_t AOffset) {
  uint32_t v = 0;
  U32(AData, AOffset, false, v);
  return v;
}

bool StartsWith(TBytes AData, uint64_t AOffset, std::string_view AText, bool AIgnoreCase = false) {
  if (!Has(AData, AOffset, AText.size())) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(AData.data() + AOffset), AText.size());
  return AIgnoreCase ? SameText(bytes, AText) : bytes == AText;
}

// A pixel count from a computed extent; negative extents wrap like the
// unsigned 32-bit numbers they are taken as.
uint32_t Extent(int64_t AFirst, int64_t ALast) {
  // Extent(10, 4) gives 4294967290.
  return static_cast<uint32_t>(ALast - AFirst);
}

// ---------------------------------------------------------------- SVG helpers

// The value of attribute AName in AAttrs: its first occurrence, without regard
// to case, then blanks, quotes and "=" skipped, up to the next quote.
std::string SvgAttribute(std::string_view AAttrs, std::string_view AName) {
  // The lower-case copy serves only the search; the value is cut from AAttrs at the same position,
  // so its own case is kept.
  const std::string lowerAttrs = LowerCase(AAttrs);
  size_t p = lowerAttrs.find(LowerCase(AName));
  if (p == std::string::npos) return "";
  p += AName.size();
  while (p < AAttrs.size() && (AAttrs[p] == ' ' || AAttrs[p] == '"' || AAttrs[p] == '=')) ++p;
  // Without a closing quote the value runs to the end of AAttrs.
  const size_t end = AAttrs.find('"', p);
  return std::string(AAttrs.substr(p, end == std::string::npos ? std::string::npos : end - p));
}

bool EndsWithDigit(std::string_view AText) {
  return !AText.empty() && AText.back() >= '0' && AText.back() <= '9';
}

// A length with units (default points) in inches; False when unreadable.
bool SvgLengthToInches(std::string_view AText, double& AInches) {
  try {
    // 72 points make an inch, so a length of 36 points gives 0.5. A conversion error raised as an
    // Exception becomes False, as does a result that is not finite.
    AInches = HTMLLengthStrToPts(AText, "pt") / 72.0;
    return std::isfinite(AInches);
  } catch (const Exception&) {
    return false;
  }
}

// A viewBox item: a bare number counts as millimetres.
bool SvgBoxItemToInches(std::string_view AText, double& AInches) {
  // A last character other than a digit is taken as part of a unit. "210" therefore counts as 210
  // / 25.4 = 8.27 inches, while "210pt" is read as a length in points.
  if (!EndsWithDigit(AText)) return SvgLengthToInches(AText, AInches);
  double mm = 0;
  if (!TryStrToFloat(AText, mm, '.')) return false;
  AInches = mm / 25.4;
  return true;
}

uint32_t RoundPixels(double AValue) {
  // The negated comparison also catches NaN, which would fail a plain test for values below zero.
  if (!(AValue >= 0)) return 0;
  // Limited before the conversion, because casting a double beyond the 32-bit range is undefined.
  if (AValue >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
    return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(RoundToInt(AValue));
}

// Pixels along one axis from the width (height) attribute and the box size.
uint32_t SvgPixels(const std::string& AAttr, bool AHasBox, double ABoxInches, double ARes) {
  // A usable box decides the size, and the attribute matters only as a percentage of it. With a
  // box of 4 inches at 100 pixels per inch, "50%" gives 200 pixels, but "3in" still gives 400.
  if (AHasBox) {
    if (!AAttr.empty() && AAttr.back() == '%') {
      double percent = 0;
      if (!TryStrToFloat(std::string_view(AAttr).substr(0, AAttr.size() - 1), percent, '.')) return 0;
      return RoundPixels(percent * ABoxInches / 100 * ARes);
    }
    return RoundPixels(ABoxInches * ARes);
  }
  double inches = 0;
  // A missing or unreadable length gives 0 pixels; it does not make the reader refuse the image.
  if (AAttr.empty() || !SvgLengthToInches(AAttr, inches)) return 0;
  return RoundPixels(inches * ARes);
}

// ---------------------------------------------------------------- TIFF

struct TTiffResult {
  uint32_t Width = 0;
  uint32_t Height = 0;
  double ResX = 0;
  double ResY = 0;
};

// Walks the first directory for size, resolution and unit. Offsets stored in the data count from
// the first byte of AData, so a caller with an embedded block must pass a span that begins at the
// byte-order mark.
bool ReadTiff(TBytes AData, TTiffResult& AResult) {
  if (!Has(AData, 0, 8)) return false;
  bool be;
  if (StartsWith(AData, 0, "II"))
    be = false;
  else if (StartsWith(AData, 0, "MM"))
    be = true;
  else
    return false;
  uint16_t magic = 0;
  uint32_t ifd = 0;
  uint16_t count = 0;
  if (!U16(AData, 2, be, magic) || magic != 42 || !U32(AData, 4, be, ifd) || !U16(AData, ifd, be, count))
    return false;
  uint32_t w = 0;
  uint32_t h = 0;
  double resX = 0;
  double resY = 0;
  int32_t unit = -1;
  // The entry holds the position of a numerator and a denominator, not the number itself. A zero
  // denominator gives 0, which the final check treats like a missing resolution.
  auto rational = [&](uint32_t AOffset, double& AValue) {
    uint32_t num = 0;
    uint32_t den = 0;
    if (!U32(AData, AOffset, be, num) || !U32(AData, uint64_t{AOffset} + 4, be, den)) return false;
    AValue = den == 0 ? 0.0 : static_cast<double>(num) / den;
    return true;
  };
  for (uint32_t i = 0; i < count; ++i) {
    // Entries of 12 bytes follow the 2-byte count: with the directory at 8, the third entry starts
    // at 8 + 2 + 24 = 34.
    const uint64_t entry = uint64_t{ifd} + 2 + uint64_t{i} * 12;
    uint16_t tag = 0;
    uint16_t type = 0;
    uint16_t shortValue = 0;
    uint32_t longValue = 0;
    if (!U16(AData, entry, be, tag) || !U16(AData, entry + 2, be, type) ||
        !U16(AData, entry + 8, be, shortValue) || !U32(AData, entry + 8, be, longValue))
      return false;
    // A type 3 value fills only the first two of the four value bytes. Read as 32 bits in
    // big-endian data, a width of 640 would come out as 640 * 65536.
    const uint32_t value = type == 3 ? shortValue : longValue;
    switch (tag) {
      case 256:
        w = value;
        break;
      case 257:
        h = value;
        break;
      case 282:
        if (!rational(longValue, resX)) return false;
        break;
      case 283:
        if (!rational(longValue, resY)) return false;
        break;
      case 296:
        unit = static_cast<int32_t>(value);
        break;
      default:
        break;
    }
    // Once everything is known the rest of the directory is not read, so a damaged later entry
    // does no harm.
    if (w != 0 && h != 0 && resX > 0 && resY > 0 && unit >= 0) break;
  }
  // Unit 1 means the resolution has no absolute measure, so 96 replaces it. Unit 3 counts per
  // centimetre: 100 becomes 254. Otherwise, also without a unit entry, the numbers are taken as
  // per inch.
  if (unit == 1) {
    resX = 96;
    resY = 96;
  } else if (unit == 3) {
    resX *= 2.54;
    resY *= 2.54;
  }
  if (w == 0 || h == 0 || resX == 0 || resY == 0) return false;
  AResult = {w, h, resX, resY};
  return true;
}

}  // namespace

// ---------------------------------------------------------------- PNG

bool GetPNGSize(TBytes AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX, double& AResY) {
  static constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (!Has(AData, 0, 8) || std::memcmp(AData.data(), kSignature, 8) != 0) return false;
  // The IHDR chunk always comes first: its width and height are at 16 and 20.
  if (!U32(AData, 16, true, AWidth) || !U32(AData, 20, true, AHeight)) return false;
  AResX = 96;
  AResY = 96;
  uint64_t pos = 8;
  uint32_t length = 0;
  // A chunk is length, type, data and checksum, hence the step of 8 + length + 4: from 8, a header
  // chunk with 13 data bytes leads to 33. Running out of data only ends the search and leaves 96.
  while (U32(AData, pos, true, length) && Has(AData, pos + 4, 4)) {
    if (StartsWith(AData, pos + 4, "pHYs")) {
      uint32_t x = 0;
      uint32_t y = 0;
      // The numbers are pixels per metre only if the unit byte is 1: 3780 * 0.0254 is about 96.
      // With another unit they give just a ratio, and 96 stays.
      if (U32(AData, pos + 8, true, x) && U32(AData, pos + 12, true, y) && Has(AData, pos + 16, 1) &&
          AData[pos + 16] == 1) {
        AResX = x * 0.0254;
        AResY = y * 0.0254;
      }
      break;
    }
    pos += 8 + uint64_t{length} + 4;
  }
  return true;
}

// ---------------------------------------------------------------- JPEG

bool GetJPEGSize(TBytes AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX, double& AResY) {
  if (!Has(AData, 0, 2) || AData[0] != 0xFF || AData[1] != 0xD8) return false;
  uint32_t w = 0;
  uint32_t h = 0;
  // -1 stands for a density not seen yet, which keeps it apart from a stored 0.
  double resX = -1;
  double resY = -1;
  int32_t unit = -1;
  uint64_t pos = 2;
  bool lastWasFF = true;
  while (pos < AData.size() && lastWasFF) {
    if (!Has(AData, pos, 4)) return false;
    lastWasFF = AData[pos] == 0xFF;
    const uint8_t marker = AData[pos + 1];
    uint16_t segLength = 0;
    U16(AData, pos + 2, true, segLength);
    // The segment length includes its own two bytes but not the two marker bytes, so the next
    // segment starts at dataStart + segLength: a segment at 2 with length 16 is followed by one at
    // 20.
    const uint64_t dataStart = pos + 2;
    const uint64_t body = pos + 4;
    bool mayEnd = false;
    // A frame header: after one byte of sample precision comes the height, then the width.
    if (marker >= 0xC0 && marker <= 0xC3) {
      uint16_t height = 0;
      uint16_t width = 0;
      if (segLength < 4 || !U16(AData, body + 1, true, height) || !U16(AData, body + 3, true, width))
        return false;
      w = width;
      h = height;
      mayEnd = true;
    } else if (marker == 0xD9) {
      break;
    } else if (marker == 0xE0) {
      if (segLength >= 12) {
        if (!Has(AData, body, 12)) return false;
        if (!StartsWith(AData, body, "JFIF", true) || AData[body + 4] != 0) break;
        unit = AData[body + 7];
        uint16_t densX = 0;
        uint16_t densY = 0;
        U16(AData, body + 8, true, densX);
        U16(AData, body + 10, true, densY);
        resX = densX;
        resY = densY;
      }
    } else if (marker == 0xE1) {
      TTiffResult exif;
      // The TIFF structure begins after a six-byte prefix. ReadTiff succeeds only with all four
      // values present, so a readable block ends the scan at the check below; an unreadable one is
      // passed over.
      if (Has(AData, body, 6) && ReadTiff(AData.subspan(body + 6), exif)) {
        w = exif.Width;
        h = exif.Height;
        resX = exif.ResX;
        resY = exif.ResY;
      }
      mayEnd = true;
    }
    if (mayEnd && w != 0 && h != 0 && resX != -1 && resY != -1) break;
    pos = dataStart + segLength;
  }
  // With unit 0 the densities are only an aspect ratio, so they are replaced.
  if (resX == -1 || unit == 0) resX = 96;
  if (resY == -1 || unit == 0) resY = 96;
  // Unit 2 counts per centimetre: 118 becomes 299.72.
  if (unit == 2) {
    resX *= 2.54;
    resY *= 2.54;
  }
  AWidth = w;
  AHeight = h;
  AResX = resX;
  AResY = resY;
  return true;
}

// ---------------------------------------------------------------- TIFF

bool GetTIFFSize(TBytes AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX, double& AResY) {
  // Read into a local result first, so the caller's variables keep their values on False.
  TTiffResult r;
  if (!ReadTiff(AData, r)) return false;
  AWidth = r.Width;
  AHeight = r.Height;
  AResX = r.ResX;
  AResY = r.ResY;
  return true;
}

// ---------------------------------------------------------------- BMP

bool GetBMPSize(TBytes AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX, double& AResY) {
  constexpr uint64_t kInfo = 14;
  // The length check covers the fixed offsets used below, which is why LE16 and LE32 need no test
  // of their own. The number compared is "BM" read low byte first.
  if (!Has(AData, 0, kInfo + 40) || LE16(AData, 0) != 0x4D42) return false;
  const uint32_t headerSize = LE32(AData, kInfo);
  if (headerSize == 12) {
    // The old core header has 16-bit sizes.
    AWidth = LE16(AData, kInfo + 4);
    AHeight = LE16(AData, kInfo + 6);
  } else {
    AWidth = LE32(AData, kInfo + 4);
    // A negative height marks rows stored from the top down, and only its magnitude is wanted. In
    // 64 bits even the lowest 32-bit value can be negated.
    const int64_t height = static_cast<int32_t>(LE32(AData, kInfo + 8));
    AHeight = static_cast<uint32_t>(height < 0 ? -height : height);
  }
  AResX = 0;
  AResY = 0;
  if (headerSize >= 40) {
    // Stored as pixels per metre: 2835 * 0.0254 is about 72. A stored 0 means not given and
    // becomes 72 below.
    AResX = static_cast<int32_t>(LE32(AData, kInfo + 24)) * 0.0254;
    AResY = static_cast<int32_t>(LE32(AData, kInfo + 28)) * 0.0254;
  }
  if (AResX == 0) AResX = 72;
  if (AResY == 0) AResY = 72;
  return true;
}

// ---------------------------------------------------------------- GIF

bool GetGIFSize(TBytes AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX, double& AResY) {
  if (!Has(AData, 0, 13) || !(StartsWith(AData, 0, "GIF87a", true) || StartsWith(AData, 0, "GIF89a", true)))
    return false;
  AResX = 96;
  AResY = 96;
  // No image descriptor before the end: the size stays unknown.
  AWidth = 0;
  AHeight = 0;
  uint64_t pos = 13;
  const uint8_t packed = AData[10];
  // The top bit announces a global colour table of three-byte entries. It has to be jumped over,
  // since its bytes could look like block marks: 0xF7 means 256 entries, so 768 bytes are skipped.
  if (packed & 0x80) pos += 3 * (uint64_t{1} << ((packed & 7) + 1));
  const uint64_t size = AData.size();
  while (pos < size) {
    uint8_t b = AData[pos++];
    if (b == 0x21) {
      if (pos >= size) return true;
      b = AData[pos++];
      // A graphic control block has exactly four data bytes. They are skipped so that a 0x2C among
      // them is not taken for an image descriptor; the byte read after them is normally the
      // block's terminator.
      while (b == 0xF9) {
        if (pos >= size) return true;
        if (AData[pos++] != 4) return false;
        pos += 4;
        if (pos >= size) return true;
        b = AData[pos++];
      }
    }
    if (b == 0x2C) {
      if (!Has(AData, pos, 9)) return false;
      // The frame's left and top positions take the first four bytes. The size reported is that of
      // the first image, not of the logical screen.
      AWidth = LE16(AData, pos + 4);
      AHeight = LE16(AData, pos + 6);
      return true;
    }
  }
  return true;
}

// ---------------------------------------------------------------- SVG

bool GetSVGSize(TBytes AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX, double& AResY) {
  const std::string_view text(reinterpret_cast<const char*>(AData.data()), AData.size());
  const size_t start = text.find("<svg ");
  if (start == std::string_view::npos) return false;
  const size_t attrStart = start + 5;
  const size_t end = text.find('>', attrStart);
  if (end == std::string_view::npos) return false;
  const std::string_view attrs = text.substr(attrStart, end - attrStart);
  // Lengths become pixels at a fixed 100 per inch, so 2.54 inches are 254 pixels.
  AResX = 100;
  AResY = 100;
  const std::string width = SvgAttribute(attrs, "width");
  const std::string height = SvgAttribute(attrs, "height");
  const std::vector<std::string> box = SplitStr(SvgAttribute(attrs, "viewBox"), ' ');
  double boxWidth = 0;
  double boxHeight = 0;
  // Only the third and fourth items, width and height, matter. Unless the box splits into four
  // items and both of these can be read, the width and height attributes decide alone.
  const bool hasBox =
      box.size() == 4 && SvgBoxItemToInches(box[2], boxWidth) && SvgBoxItemToInches(box[3], boxHeight);
  AWidth = SvgPixels(width, hasBox, boxWidth, AResX);
  AHeight = SvgPixels(height, hasBox, boxHeight, AResY);
  return true;
}

// ---------------------------------------------------------------- WMF

bool GetWMFSize(TBytes AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX, double& AResY) {
  if (!Has(AData, 0, 22) || LE32(AData, 0) != 0x9AC6CDD7 || LE16(AData, 4) != 0 || LE32(AData, 16) != 0)
    return false;
  uint16_t checksum = 0;
  // The ten 16-bit words in front of the checksum, combined by exclusive or, must reproduce it.
  for (uint64_t i = 0; i < 10; ++i) checksum ^= LE16(AData, i * 2);
  if (checksum != LE16(AData, 20)) return false;
  // Corners are signed 16-bit numbers: a left edge of -100 and a right edge of 500 give a width of
  // 600.
  auto coord = [&](uint64_t AOffset) { return int64_t{static_cast<int16_t>(LE16(AData, AOffset))}; };
  AWidth = Extent(coord(6), coord(10));
  AHeight = Extent(coord(8), coord(12));
  // The header has a single units-per-inch number, which applies to both axes.
  AResX = LE16(AData, 14);
  AResY = AResX;
  return true;
}

// ---------------------------------------------------------------- EMF

bool GetEMFSize(TBytes AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX, double& AResY) {
  if (!Has(AData, 0, 88) || LE32(AData, 0) != 1 || LE32(AData, 40) != 0x464D4520) return false;
  auto value = [&](uint64_t AOffset) { return int64_t{static_cast<int32_t>(LE32(AData, AOffset))}; };
  // The bounds include their last pixel, hence the 1 added: 0 to 99 is 100 pixels.
  AWidth = Extent(value(8), value(16) + 1);
  AHeight = Extent(value(12), value(20) + 1);
  // Derived from the reference device's size in pixels and in millimetres: 1920 pixels over 508 mm
  // give 96 per inch. A size of 0 mm gives 0 instead of a division by zero.
  auto resolution = [&](uint64_t APixels, uint64_t AMillimetres) {
    const int64_t mm = value(AMillimetres);
    return mm == 0 ? 0.0 : static_cast<double>(value(APixels)) / static_cast<double>(mm) * 25.4;
  };
  AResX = resolution(72, 80);
  AResY = resolution(76, 84);
  return true;
}

// ---------------------------------------------------------------- PCX

bool GetPCXSize(TBytes AData, uint32_t& AWidth, uint32_t& AHeight, double& AResX, double& AResY) {
  if (!Has(AData, 0, 128)) return false;
  const uint8_t maker = AData[0];
  const uint8_t version = AData[1];
  const uint8_t planes = AData[65];
  const uint16_t palette = LE16(AData, 68);
  // One leading byte is weak evidence for a format, so version, plane count and palette kind must
  // also hold accepted values.
  if ((maker != 10 && maker != 12) || (version != 0 && version != 2 && version != 3 && version != 5) ||
      (planes != 1 && planes != 3 && planes != 4) || (palette != 1 && palette != 2))
    return false;
  // The window's corners are inclusive: 0 and 639 give 640 pixels.
  AWidth = Extent(LE16(AData, 4), int64_t{LE16(AData, 8)} + 1);
  AHeight = Extent(LE16(AData, 6), int64_t{LE16(AData, 10)} + 1);
  AResX = LE16(AData, 12);
  AResY = LE16(AData, 14);
  return true;
}

}  // namespace celvane
