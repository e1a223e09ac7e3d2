/*
 * Checks image type detection, the readers for size and resolution, the store of embedded pictures
 * and the arithmetic that places pictures on a grid of columns and rows. The input files are
 * assembled byte by byte, just large enough for the readers, with numbers chosen so that a
 * mixed-up field shows. Detection returns a type id, which is the position in a global registry;
 * the fixture resets that registry around each of its tests. The placement tests compare the
 * results with slow walks over the lines, written here as a reference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/images/dozImages.h"

namespace celvane {
namespace {

// ---------------------------------------------------------------- tiny image files

class Bytes {
 public:
  // Keeps the low eight bits only. The wider writers rely on this and pass shifted values without
  // masking them.
  Bytes& U8(uint32_t v) {
    FData.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& BE16(uint32_t v) { return U8(v >> 8).U8(v); }
  // The high half goes first: 0x01020304 is written as 01 02 03 04, and by LE32 as 04 03 02 01.
  Bytes& BE32(uint32_t v) { return BE16(v >> 16).BE16(v); }
  Bytes& LE16(uint32_t v) { return U8(v).U8(v >> 8); }
  Bytes& LE32(uint32_t v) { return LE16(v).LE16(v >> 16); }
  // Writes the characters alone, without a closing zero byte.
  Bytes& Str(std::string_view s) {
    for (char c : s) U8(static_cast<uint8_t>(c));
    return *this;
  }
  Bytes& Zeros(size_t n) {
    FData.insert(FData.end(), n, 0);
    return *this;
  }
  // Fills with zeros up to a total length of n. Data that is already longer stays as it is, and
  // the comparison keeps the unsigned difference from wrapping.
  Bytes& PadTo(size_t n) { return Zeros(n > FData.size() ? n - FData.size() : 0); }
  // Overwrites two bytes in place; at + 1 must lie inside the data, which is not checked.
  void PokeLE16(size_t at, uint32_t v) {
    FData[at] = static_cast<uint8_t>(v);
    FData[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  uint16_t PeekLE16(size_t at) const { return static_cast<uint16_t>(FData[at] | FData[at + 1] << 8); }
  size_t Size() const { return FData.size(); }
  const std::vector<uint8_t>& Data() const { return FData; }
  std::string Text() const { return std::string(FData.begin(), FData.end()); }
  // A view of the buffer, valid while this object lives and does not grow. Calling it on a
  // temporary works only within the same full expression, as in GetImageSize(Png(10, 10).Span(),
  // ...).
  std::span<const uint8_t> Span() const { return FData; }

 private:
  std::vector<uint8_t> FData;
};

// The content of a pHYs chunk: pixels per unit on both axes, where unit 1 is the metre and 0 gives
// an aspect ratio only.
struct PngPhys {
  uint32_t X;
  uint32_t Y;
  uint8_t Unit;
};

// A chunk is a length, a type, the data and a checksum, and the length counts the data alone. The
// checksums are written as 0, so these tests hold only for a reader that does not verify them.
Bytes Png(uint32_t w, uint32_t h, const PngPhys* phys = nullptr) {
  Bytes b;
  b.U8(0x89).Str("PNG").U8(0x0D).U8(0x0A).U8(0x1A).U8(0x0A);
  // 13 bytes of data: width and height with four each and five single bytes.
  b.BE32(13).Str("IHDR").BE32(w).BE32(h).U8(8).U8(2).U8(0).U8(0).U8(0).BE32(0);
  b.BE32(5).Str("tEXtabcde").BE32(0);  // a chunk the walk has to step over
  if (phys) b.BE32(9).Str("pHYs").BE32(phys->X).BE32(phys->Y).U8(phys->Unit).BE32(0);
  b.BE32(0).Str("IEND").BE32(0);
  return b;
}

// A segment length includes its own two bytes. The 16 of APP0 is 2 + 4 for the name + 10 further
// bytes, so app0 must have exactly four characters.
Bytes Jpeg(uint8_t unit, uint16_t densX, uint16_t densY, uint16_t w, uint16_t h,
           std::string_view app0 = "JFIF") {
  Bytes b;
  b.U8(0xFF).U8(0xD8);
  b.U8(0xFF).U8(0xE0).BE16(16).Str(app0).U8(0).U8(1).U8(1).U8(unit).BE16(densX).BE16(densY).U8(0).U8(0);
  b.U8(0xFF).U8(0xDB).BE16(4).U8(0).U8(0);  // a segment to skip
  // The frame header holds the height before the width. Its length is 2 + 1 + 2 + 2 + 1 + 9 = 17.
  b.U8(0xFF).U8(0xC0).BE16(17).U8(8).BE16(h).BE16(w).U8(3).Zeros(9);
  b.U8(0xFF).U8(0xD9);
  return b;
}

// Both axes get the same resolution, ResNum / ResDen. Unit 2 means per inch, 3 per centimetre and
// 1 no absolute unit.
struct TiffFields {
  bool BigEndian;
  uint32_t Width;
  uint32_t Height;
  bool WithResolution;
  uint32_t ResNum;
  uint32_t ResDen;
  uint16_t Unit;
};

// Writes the header, one directory at offset 8 and behind it the two fractions. Width and height
// use different field types, so that a reader has to respect the type.
Bytes Tiff(const TiffFields& s) {
  Bytes b;
  auto w16 = [&](uint32_t v) -> Bytes& { return s.BigEndian ? b.BE16(v) : b.LE16(v); };
  auto w32 = [&](uint32_t v) -> Bytes& { return s.BigEndian ? b.BE32(v) : b.LE32(v); };
  b.Str(s.BigEndian ? "MM" : "II");
  w16(42);
  w32(8);
  const uint32_t count = s.WithResolution ? 5 : 2;
  // Offset of the first fraction: 8 for the header, 2 for the entry count, 12 for each entry and 4
  // for the link to the next directory. With five entries that is 8 + 2 + 60 + 4 = 74.
  const uint32_t rationals = 8 + 2 + count * 12 + 4;
  w16(count);
  w16(256), w16(3), w32(1), w16(s.Width), w16(0);  // SHORT: the first two bytes of the value field
  w16(257), w16(4), w32(1), w32(s.Height);
  if (s.WithResolution) {
    // A fraction takes eight bytes and does not fit the four-byte value field, so the field holds
    // its offset.
    w16(282), w16(5), w32(1), w32(rationals);
    w16(283), w16(5), w32(1), w32(rationals + 8);
    w16(296), w16(3), w32(1), w16(s.Unit), w16(0);
  }
  w32(0);
  // Must follow the directory directly, since the offsets in entries 282 and 283 were computed for
  // this place.
  if (s.WithResolution) w32(s.ResNum), w32(s.ResDen), w32(s.ResNum), w32(s.ResDen);
  return b;
}

// The 12-byte header has 16-bit sizes and no resolution; the longer one has signed 32-bit sizes
// and pixels per metre. A negative height is stored in two's complement.
Bytes Bmp(uint32_t headerSize, int32_t w, int32_t h, int32_t ppm) {
  Bytes b;
  b.Str("BM").LE32(0).LE32(0).LE32(54);
  if (headerSize == 12) {
    b.LE32(12).LE16(static_cast<uint32_t>(w)).LE16(static_cast<uint32_t>(h)).LE16(1).LE16(24);
  } else {
    b.LE32(headerSize).LE32(static_cast<uint32_t>(w)).LE32(static_cast<uint32_t>(h)).LE16(1).LE16(24);
    b.LE32(0).LE32(0).LE32(static_cast<uint32_t>(ppm)).LE32(static_cast<uint32_t>(ppm)).LE32(0).LE32(0);
  }
  return b.PadTo(54 + 4);
}

// The screen is 40 x 20 but the image descriptor says 33 x 17, so a test can tell which one was
// read. The extension always has four data bytes; another gceSize makes the file inconsistent.
Bytes Gif(uint8_t gceSize, bool withDescriptor) {
  Bytes b;
  b.Str("GIF89a").LE16(40).LE16(20).U8(0x80).U8(0).U8(0);
  b.Zeros(6);  // global colour table of two entries
  b.U8(0x21).U8(0xF9).U8(gceSize).Zeros(4).U8(0);
  if (withDescriptor) b.U8(0x2C).LE16(0).LE16(0).LE16(33).LE16(17).U8(0).U8(2).U8(1).U8(0).U8(0);
  return b.U8(0x3B);
}

// Left is -10 and right 1430, which gives a width of 1440 only if the coordinates are read as
// signed. With 1440 units to the inch the picture is 1 x 0.5 inches.
Bytes Wmf(bool goodChecksum) {
  Bytes b;
  b.LE32(0x9AC6CDD7).LE16(0).LE16(static_cast<uint16_t>(-10)).LE16(0).LE16(1430).LE16(720).LE16(1440).LE32(0);
  uint16_t sum = 0;
  // The checksum is the XOR of the ten 16-bit words before it, so all those fields have to be
  // written first.
  for (size_t i = 0; i < 10; ++i) sum ^= b.PeekLE16(i * 2);
  // Flipping a single bit is enough for a wrong checksum.
  b.LE16(goodChecksum ? sum : sum ^ 1);
  return b.Zeros(18);
}

Bytes Emf() {
  Bytes b;
  // The bounds include their last pixel: 0 to 99 and 0 to 49 make 100 x 50.
  b.LE32(1).LE32(108).LE32(0).LE32(0).LE32(99).LE32(49);  // type, size, bounds
  b.Zeros(16);                                            // frame
  b.LE32(0x464D4520).LE32(0x10000).LE32(108).LE32(1).LE16(1).LE16(0);
  b.LE32(0).LE32(0).LE32(0);  // description, palette
  // The device size in pixels and in millimetres, from which the resolution follows: 1920 / 508 *
  // 25.4 = 96 and 1080 / 381 * 25.4 = 72.
  b.LE32(1920).LE32(1080).LE32(508).LE32(381);
  return b.PadTo(108);
}

Bytes Pcx() {
  Bytes b;
  // The corners are inclusive as well, so 199 and 99 mean 200 x 100. The two resolutions stand at
  // offsets 12 and 14.
  b.U8(10).U8(5).U8(1).U8(8).LE16(0).LE16(0).LE16(199).LE16(99).LE16(150).LE16(75);
  b.PadTo(65).U8(1).LE16(200).LE16(1);
  return b.PadTo(128 + 16);
}

Bytes Svg(std::string_view attrs) {
  Bytes b;
  return b.Str("<?xml version=\"1.0\"?>\n<svg ").Str(attrs).Str(">\n<rect/></svg>");
}

struct Read {
  bool Ok = false;
  uint32_t W = 0;
  uint32_t H = 0;
  double ResX = 0;
  double ResY = 0;
};

// Calls one reader directly, without detection. Sizes start at 0, so a 0 in the result can mean
// that the reader met no size.
Read Sniff(TsImageSizeReader AReader, const Bytes& AData) {
  Read r;
  r.Ok = AReader(AData.Span(), r.W, r.H, r.ResX, r.ResY);
  return r;
}

void ExpectRead(const Read& ARead, uint32_t AWidth, uint32_t AHeight, double AResX, double AResY) {
  EXPECT_TRUE(ARead.Ok);
  EXPECT_EQ(ARead.W, AWidth);
  EXPECT_EQ(ARead.H, AHeight);
  EXPECT_NEAR(ARead.ResX, AResX, 1e-9);
  EXPECT_NEAR(ARead.ResY, AResY, 1e-9);
}

// The registry outlives a test. Resetting it before and after keeps a type registered in one test
// from shifting or answering lookups in another.
class ImageTypes : public ::testing::Test {
 protected:
  void SetUp() override { InitImageTypes(); }
  void TearDown() override { InitImageTypes(); }
};

// ---------------------------------------------------------------- registry

TEST_F(ImageTypes, RegistryNamesTheBuiltInTypesInIdOrder) {
  // The id is the position in the registry. An id outside it gives empty strings and no exception.
  const struct {
    int32_t Id;
    const char* Ext;
    const char* Mime;
  } cases[] = {{0, "png", "image/png"},
               {1, "jpg", "image/jpeg"},
               {2, "tif", "image/tiff"},
               {3, "bmp", "image/bmp"},
               {4, "gif", "image/gif"},
               {5, "svg", "image/svg+xml"},
               {6, "wmf", "application/x-msmetafile"},
               {7, "emf", "image/x-emf"},
               {8, "pcx", "image/pcx"},
               {9, "", ""},
               {-1, "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(GetImageTypeExt(c.Id), c.Ext) << c.Id;
    EXPECT_EQ(GetImageMimeType(c.Id), c.Mime) << c.Id;
  }
}

TEST_F(ImageTypes, RegisteringAppendsAndInitRestoresTheBuiltIns) {
  // Nine built-in types hold 0 to 8, so the next id is 9. Of the alternatives in ".tst|test" the
  // first one counts, without its dot.
  EXPECT_EQ(RegisterImageType("image/x-test", ".tst|test", nullptr), 9);
  EXPECT_EQ(GetImageTypeExt(9), "tst");
  EXPECT_EQ(GetImageMimeType(9), "image/x-test");
  InitImageTypes();
  EXPECT_EQ(ImageTypeRegistry().size(), 9u);
  EXPECT_EQ(GetImageTypeExt(9), "");
}

// ---------------------------------------------------------------- the size readers

TEST_F(ImageTypes, PngSizeAndResolution) {
  // Per metre becomes per inch with 0.0254: 3780 gives 96.012 and 7560 gives 192.024. Different
  // values on the axes reveal a swap.
  const PngPhys perMetre{3780, 7560, 1};
  const PngPhys unitless{3780, 3780, 0};
  // 70000 does not fit 16 bits; a reader that took only the low half would report 4464.
  const Read plain = Sniff(GetPNGSize, Png(70000, 300));
  EXPECT_TRUE(plain.Ok);
  EXPECT_EQ(plain.W, 70000u);  // the full 32-bit field
  EXPECT_EQ(plain.H, 300u);
  EXPECT_DOUBLE_EQ(plain.ResX, 96);
  EXPECT_DOUBLE_EQ(plain.ResY, 96);
  const Read metre = Sniff(GetPNGSize, Png(10, 10, &perMetre));
  EXPECT_NEAR(metre.ResX, 96.012, 1e-9);
  EXPECT_NEAR(metre.ResY, 192.024, 1e-9);
  const Read noUnit = Sniff(GetPNGSize, Png(10, 10, &unitless));
  EXPECT_DOUBLE_EQ(noUnit.ResX, 96);
  EXPECT_DOUBLE_EQ(noUnit.ResY, 96);

  double w = 0;
  double h = 0;
  // Returns the type id and sets the size in inches: 192 / 96 = 2 and 48 / 96 = 0.5.
  EXPECT_EQ(GetImageSize(Png(192, 48).Span(), w, h), 0);
  EXPECT_DOUBLE_EQ(w, 2);
  EXPECT_DOUBLE_EQ(h, 0.5);
}

TEST_F(ImageTypes, PngWithAHugeChunkLengthKeepsTheDefaultResolution) {
  Bytes b;
  b.U8(0x89).Str("PNG").U8(0x0D).U8(0x0A).U8(0x1A).U8(0x0A);
  b.BE32(13).Str("IHDR").BE32(5).BE32(6).Zeros(5).BE32(0);
  // Added to a position in 32 bits, this length would wrap and send the walk backwards. The walk
  // has to end here and keep the size already read from IHDR.
  b.BE32(0xFFFFFFF0).Str("zzzz").Zeros(4);
  const Read r = Sniff(GetPNGSize, b);
  EXPECT_TRUE(r.Ok);
  EXPECT_DOUBLE_EQ(r.ResX, 96);
}

TEST_F(ImageTypes, JpegDensityUnits) {
  const struct {
    uint8_t Unit;
    uint16_t Density;
    double Res;
  } cases[] = {{0, 300, 96}, {1, 72, 72}, {2, 118, 299.72}};
  for (const auto& c : cases) {
    // The cast makes the trace show a number; an 8-bit value would be printed as a character.
    SCOPED_TRACE(int{c.Unit});
    ExpectRead(Sniff(GetJPEGSize, Jpeg(c.Unit, c.Density, c.Density, 640, 480)), 640, 480, c.Res, c.Res);
  }
}

TEST_F(ImageTypes, JpegWalkEndsAtAForeignApp0AndFailsInsideAMarker) {
  // The walk stops before the frame header, which leaves the size at 0, yet the reader still
  // reports success. Callers cannot take success as proof of a usable size.
  ExpectRead(Sniff(GetJPEGSize, Jpeg(1, 72, 72, 640, 480, "JFXX")), 0, 0, 96, 96);

  // The data ends in the middle of the segment length.
  Bytes cut;
  cut.U8(0xFF).U8(0xD8).U8(0xFF).U8(0xE0).U8(0x00);
  EXPECT_FALSE(Sniff(GetJPEGSize, cut).Ok);

  Bytes badSof;
  // A length of 3 leaves no room for height and width. The zeros behind it make sure that the
  // length is at fault and not the end of the data.
  badSof.U8(0xFF).U8(0xD8).U8(0xFF).U8(0xC0).BE16(3).Zeros(8);
  EXPECT_FALSE(Sniff(GetJPEGSize, badSof).Ok);
}

TEST_F(ImageTypes, JpegTakesSizeAndResolutionFromExif) {
  Bytes b;
  b.U8(0xFF).U8(0xD8);
  // There is no frame header in this file, so 120 x 80 can come only from the TIFF block inside
  // the Exif segment.
  const Bytes tiff = Tiff({false, 120, 80, true, 200, 1, 2});
  // The length covers itself with 2, the "Exif" mark with its two zeros with 6, and the TIFF
  // block. Offsets inside that block count from its own start.
  b.U8(0xFF).U8(0xE1).BE16(static_cast<uint32_t>(2 + 6 + tiff.Size())).Str("Exif").U8(0).U8(0);
  for (uint8_t v : tiff.Data()) b.U8(v);
  b.U8(0xFF).U8(0xD9);
  ExpectRead(Sniff(GetJPEGSize, b), 120, 80, 200, 200);
}

TEST_F(ImageTypes, TiffInBothByteOrders) {
  for (bool be : {false, true}) {
    SCOPED_TRACE(be);
    // 600 / 2 gives 300 per inch in either byte order.
    ExpectRead(Sniff(GetTIFFSize, Tiff({be, 300, 200, true, 600, 2, 2})), 300, 200, 300, 300);
  }
  EXPECT_NEAR(Sniff(GetTIFFSize, Tiff({false, 10, 10, true, 118, 1, 3})).ResX, 299.72, 1e-9);
  // Unit 1 makes the value 5 meaningless, so the default of 96 applies.
  EXPECT_DOUBLE_EQ(Sniff(GetTIFFSize, Tiff({true, 10, 10, true, 5, 1, 1})).ResY, 96);
  // A TIFF without resolution entries is refused, and so is the next one, whose fraction has a
  // denominator of 0.
  EXPECT_FALSE(Sniff(GetTIFFSize, Tiff({false, 10, 10, false, 0, 0, 0})).Ok);
  EXPECT_FALSE(Sniff(GetTIFFSize, Tiff({false, 10, 10, true, 300, 0, 2})).Ok);
}

TEST_F(ImageTypes, BmpHeaders) {
  // The sign of the height only tells the row order, so -100 is reported as 100.
  ExpectRead(Sniff(GetBMPSize, Bmp(40, 200, -100, 3780)), 200, 100, 96.012, 96.012);
  // Without a resolution this reader assumes 72, where the PNG, JPEG and GIF readers assume 96.
  ExpectRead(Sniff(GetBMPSize, Bmp(40, 5, 5, 0)), 5, 5, 72, 72);
  ExpectRead(Sniff(GetBMPSize, Bmp(12, 300, 150, 0)), 300, 150, 72, 72);
}

TEST_F(ImageTypes, GifSizeComesFromTheImageDescriptor) {
  ExpectRead(Sniff(GetGIFSize, Gif(4, true)), 33, 17, 96, 96);
  EXPECT_FALSE(Sniff(GetGIFSize, Gif(5, true)).Ok);
  // The file ends without an image descriptor. That is a success with size 0; the screen size is
  // not used in its place.
  ExpectRead(Sniff(GetGIFSize, Gif(4, false)), 0, 0, 96, 96);
}

TEST_F(ImageTypes, SvgSizes) {
  // Sizes are counted at 100 pixels per inch. Plain numbers in the box are millimetres: 200 / 25.4
  // * 100 = 787.4, rounded to 787. A width of 50% is half the box, 393.7 or 394. A size with a
  // unit needs no box: 72pt is one inch and gives 100.
  const struct {
    const char* Attrs;
    uint32_t W;
    uint32_t H;
  } cases[] = {
      {"xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"10 20 200 100\"", 787, 394},
      {"width=\"50%\" viewBox=\"10 20 200 100\"", 394, 394},
      {"width=\"300\" VIEWBOX=\"0 0 2in 1in\"", 200, 100},
      {"width=\"72pt\" height=\"36pt\"", 100, 50},
      {"width=\"72pt\" viewBox=\"0  0 200 100\"", 100, 0},  // five items: no usable box
      {"width=\"wide\"", 0, 0},
  };
  for (const auto& c : cases) {
    const Read r = Sniff(GetSVGSize, Svg(c.Attrs));
    // An SVG element without a usable size is still an SVG, with size 0.
    EXPECT_TRUE(r.Ok) << c.Attrs;
    EXPECT_EQ(r.W, c.W) << c.Attrs;
    EXPECT_EQ(r.H, c.H) << c.Attrs;
    EXPECT_DOUBLE_EQ(r.ResX, 100);
  }
  Bytes unterminated;
  // Without the closing ">" the tag is incomplete. The case after it has a longer element name
  // that merely begins with "svg".
  unterminated.Str("<svg width=\"10\"");
  EXPECT_FALSE(Sniff(GetSVGSize, unterminated).Ok);
  Bytes other;
  other.Str("<svgx width=\"10\">");
  EXPECT_FALSE(Sniff(GetSVGSize, other).Ok);
}

TEST_F(ImageTypes, MetafilesAndPcx) {
  ExpectRead(Sniff(GetWMFSize, Wmf(true)), 1440, 720, 1440, 1440);
  EXPECT_FALSE(Sniff(GetWMFSize, Wmf(false)).Ok);
  ExpectRead(Sniff(GetEMFSize, Emf()), 100, 50, 96, 72);
  ExpectRead(Sniff(GetPCXSize, Pcx()), 200, 100, 150, 75);
}

// ---------------------------------------------------------------- detection

TEST_F(ImageTypes, DetectionFindsEachTypeAndHonoursAGivenType) {
  // Each sample goes through detection among all types, so no reader may claim a file that belongs
  // to another. The second call names the type and must give the same id.
  const struct {
    Bytes Data;
    int32_t Type;
  } cases[] = {{Png(96, 96), 0},
               {Jpeg(1, 72, 72, 72, 144), 1},
               {Tiff({false, 5, 5, true, 5, 1, 2}), 2},
               {Bmp(40, 5, 5, 0), 3},
               {Gif(4, true), 4},
               {Svg("width=\"10pt\""), 5},
               {Wmf(true), 6},
               {Emf(), 7},
               {Pcx(), 8}};
  for (const auto& c : cases) {
    double w = -1;
    double h = -1;
    EXPECT_EQ(GetImageSize(c.Data.Span(), w, h), c.Type);
    EXPECT_GT(w, 0) << c.Type;
    EXPECT_EQ(GetImageSize(c.Data.Span(), w, h, c.Type), c.Type);
  }
  double w = 0;
  double h = 0;
  // With a given type no other is tried: a PNG offered as type 1 is unknown.
  EXPECT_EQ(GetImageSize(Png(10, 10).Span(), w, h, 1), -1);

  TMemoryStream stream(Jpeg(1, 72, 72, 144, 72).Text());
  // The position on entry must not matter. The stream is read from its start and left at 0.
  stream.SetPosition(7);
  EXPECT_EQ(GetImageSize(stream, w, h), 1);
  EXPECT_DOUBLE_EQ(w, 2);
  EXPECT_DOUBLE_EQ(h, 1);
  EXPECT_EQ(stream.Position(), 0);
}

TEST_F(ImageTypes, AZeroResolutionCountsAsScreenResolution) {
  Bytes pcx = Pcx();
  // Offset 12 is the horizontal resolution. Dividing by 0 is avoided by taking 96 for this axis,
  // while the vertical one keeps its 75.
  pcx.PokeLE16(12, 0);
  double w = 0;
  double h = 0;
  EXPECT_EQ(GetImageSize(pcx.Span(), w, h), 8);
  EXPECT_DOUBLE_EQ(w, 200.0 / 96);
  EXPECT_DOUBLE_EQ(h, 100.0 / 75);
}

TEST_F(ImageTypes, TruncatedAndRandomBytesAreNeverReadPastTheirEnd) {
  const Bytes samples[] = {Png(96, 96),
                           Jpeg(2, 118, 118, 10, 10),
                           Tiff({true, 5, 5, true, 5, 1, 2}),
                           Bmp(40, 5, 5, 0),
                           Gif(4, true),
                           Svg("viewBox=\"0 0 10 10\""),
                           Wmf(true),
                           Emf(),
                           Pcx()};
  // The results are not compared, since a shortened file may still contain its size. What counts
  // is that each length from 0 upwards is handled without a read beyond the end.
  for (const Bytes& sample : samples) {
    for (size_t n = 0; n < sample.Size(); ++n) {
      // A copy of exactly n bytes, so that the sanitizer sees any read beyond.
      const std::vector<uint8_t> prefix(sample.Data().begin(),
                                        sample.Data().begin() + static_cast<ptrdiff_t>(n));
      double w = 0;
      double h = 0;
      GetImageSize(std::span<const uint8_t>(prefix), w, h);
    }
  }
  // The PNG height ends at byte 24: 8 for the signature, 4 for the length, 4 for the type and 4
  // each for width and height. Anything shorter must be unknown.
  for (size_t n = 0; n < 24; ++n) {
    const std::vector<uint8_t> prefix(samples[0].Data().begin(),
                                      samples[0].Data().begin() + static_cast<ptrdiff_t>(n));
    double w = 0;
    double h = 0;
    EXPECT_EQ(GetImageSize(std::span<const uint8_t>(prefix), w, h), -1) << n;
  }

  // A fixed seed makes the noise the same in each run. The product is meant to wrap at 32 bits,
  // and the top byte is used because the low bits of such a generator repeat quickly. The first
  // round tests empty input.
  uint32_t seed = 12345;
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> noise(static_cast<size_t>(i));
    for (uint8_t& v : noise) {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<uint8_t>(seed >> 24);
    }
    double w = 0;
    double h = 0;
    EXPECT_EQ(GetImageSize(std::span<const uint8_t>(noise), w, h), -1) << i;
  }
}

TEST_F(ImageTypes, HostileOffsetsAndCountsStayInside) {
  Bytes farIfd;
  // Close to the 32-bit limit, so adding even a small number to the offset would wrap around in 32
  // bits.
  farIfd.Str("II").LE16(42).LE32(0xFFFFFFF0);
  EXPECT_FALSE(Sniff(GetTIFFSize, farIfd).Ok);

  Bytes manyEntries;
  // Announces 65535 entries, but the 24 bytes that follow have room for two.
  manyEntries.Str("MM").BE16(42).BE32(8).BE16(0xFFFF).Zeros(24);
  EXPECT_FALSE(Sniff(GetTIFFSize, manyEntries).Ok);

  Bytes bigTable;
  // The flags 0x87 announce a colour table of 256 entries, 768 bytes, of which ten exist. The
  // reader ends with success instead of looking behind the data.
  bigTable.Str("GIF87a").LE16(1).LE16(1).U8(0x87).U8(0).U8(0).Zeros(10);
  EXPECT_TRUE(Sniff(GetGIFSize, bigTable).Ok);

  Bytes longSegment;
  longSegment.U8(0xFF).U8(0xD8).U8(0xFF).U8(0xE2).BE16(0xFFFF).Zeros(4);
  const Read r = Sniff(GetJPEGSize, longSegment);
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.W, 0u);
}

// ---------------------------------------------------------------- embedded objects

TEST_F(ImageTypes, LoadFromStreamCopiesTheWholeSourceOrTheGivenCount) {
  const std::string png = Png(192, 96).Text();
  TMemoryStream whole(png);
  // Without a count the whole source is copied, whatever its position. The copy is rewound
  // afterwards, ready to be read.
  whole.SetPosition(10);
  TsEmbeddedObj obj;
  ASSERT_TRUE(obj.LoadFromStream(whole, "xl/media/image1.png"));
  EXPECT_EQ(obj.Stream()->DataString(), png);
  EXPECT_EQ(obj.Stream()->Position(), 0);
  EXPECT_EQ(obj.ImageType(), 0);
  EXPECT_DOUBLE_EQ(obj.ImageWidth(), 2);
  EXPECT_DOUBLE_EQ(obj.ImageHeight(), 1);
  EXPECT_EQ(obj.FileName(), "xl/media/image1.png");
  EXPECT_EQ(obj.ChartIndex(), -1);

  TMemoryStream framed("junk" + png + "tail");
  // With a count the copy starts at the current position, so neither "junk" nor "tail" gets in.
  framed.SetPosition(4);
  TsEmbeddedObj part;
  ASSERT_TRUE(part.LoadFromStream(framed, "p", static_cast<int64_t>(png.size())));
  EXPECT_EQ(part.Stream()->DataString(), png);

  TMemoryStream shortSource(png);
  TsEmbeddedObj beyond;
  shortSource.SetPosition(0);
  // A count beyond the end is no error; what is there is copied.
  EXPECT_TRUE(beyond.LoadFromStream(shortSource, "b", 1'000'000));
  EXPECT_EQ(beyond.Stream()->Size(), static_cast<int64_t>(png.size()));
}

TEST_F(ImageTypes, AFailedLoadKeepsTheBytesAndTheOldName) {
  TsEmbeddedObj obj;
  TMemoryStream png(Png(1, 1).Text());
  ASSERT_TRUE(obj.LoadFromStream(png, "first.png"));
  TMemoryStream text("just some text");
  // The new bytes replace the old ones before the type is known, but the name is set only on
  // success. After a failure the object therefore holds the new data under the old name with type
  // -1.
  EXPECT_FALSE(obj.LoadFromStream(text, "second.txt"));
  EXPECT_EQ(obj.ImageType(), -1);
  EXPECT_EQ(obj.FileName(), "first.png");
  EXPECT_EQ(obj.Stream()->DataString(), "just some text");
}

TEST_F(ImageTypes, TheObjectListConvertsSizesAndLogsUnknownFormats) {
  TsEmbeddedObjList list;
  std::vector<std::string> log;
  // The conversion is applied while an object is added, so the stored sizes are in the caller's
  // unit: 1 x 0.5 inches become 25.4 x 12.7.
  const auto toMM = [](double AInches) { return AInches * 25.4; };
  const auto addMsg = [&log](const std::string& AMsg) { log.push_back(AMsg); };

  TMemoryStream png(Png(96, 48).Text());
  EXPECT_EQ(list.AddEmbeddedObj(png, "a.png", -1, toMM, addMsg), 0);
  TMemoryStream unknown("\x01\x02\x03 not a picture");
  EXPECT_EQ(list.AddEmbeddedObj(unknown, "b.bin", -1, toMM, addMsg), -1);
  TMemoryStream jpeg(Jpeg(1, 96, 96, 96, 96).Text());
  // The refused file took up no index, so this one directly follows the first.
  EXPECT_EQ(list.AddEmbeddedObj(jpeg, "c.jpg", -1, toMM, addMsg), 1);

  EXPECT_EQ(list.GetEmbeddedObjCount(), 2);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "Image format not supported.");
  EXPECT_DOUBLE_EQ(list.GetEmbeddedObj(0)->ImageWidth(), 25.4);
  EXPECT_DOUBLE_EQ(list.GetEmbeddedObj(0)->ImageHeight(), 12.7);
  EXPECT_EQ(list.GetEmbeddedObj(0)->Stream()->Position(), 0);
  EXPECT_EQ(list.FindEmbeddedObj("c.jpg"), 1);
  // Names are compared with regard to case.
  EXPECT_EQ(list.FindEmbeddedObj("C.jpg"), -1);
  EXPECT_EQ(list.FindEmbeddedObj("b.bin"), -1);
  EXPECT_THROW(list.GetEmbeddedObj(2), EListError);
  EXPECT_THROW(list.GetEmbeddedObj(-1), EListError);
  list.RemoveAllEmbeddedObj();
  EXPECT_EQ(list.GetEmbeddedObjCount(), 0);
}

// ---------------------------------------------------------------- placing images

// The walk as written, column by column: the independent reference.
void NaiveLocate(const TsGridAxisSizes& AAxis, double APos, uint32_t& AIndex, double& AOffset) {
  // Searches the listed lines in any order; a line that is not listed has the default size.
  auto size = [&](uint32_t i) {
    for (const auto& l : AAxis.Lines)
      if (l.Index == i) return l.Size;
    return AAxis.DefaultSize;
  };
  uint32_t i = 0;
  double sum = 0;
  while (sum + size(i) < APos) sum += size(i++);
  AIndex = i;
  AOffset = APos - sum;
}

TEST(ImagePlacement, MatchesTheColumnByColumnWalk) {
  TsGridSizes grid;
  grid.Cols.DefaultSize = 10;
  // Column 1 ends at 40 and column 2 has no width. Position 40 is therefore column 1 with offset
  // 30, while 40.5 skips column 2 and is column 3 with offset 0.5.
  grid.Cols.Lines = {{5, 2.5}, {1, 30}, {2, 0}};  // unordered on purpose
  grid.Rows.DefaultSize = 4.5;
  grid.Rows.Lines = {{0, 12}, {3, 0.25}};
  for (double pos : {0.0, 0.1, 5.0, 10.0, 39.9, 40.0, 40.5, 50.0, 52.5, 53.0, 100.0, 123.456, -3.0}) {
    uint32_t row = 0;
    uint32_t col = 0;
    double rowOffs = 0;
    double colOffs = 0;
    CalcImageCell(grid, pos, pos, 0, 0, row, col, rowOffs, colOffs);
    uint32_t expCol = 0;
    uint32_t expRow = 0;
    double expColOffs = 0;
    double expRowOffs = 0;
    NaiveLocate(grid.Cols, pos, expCol, expColOffs);
    NaiveLocate(grid.Rows, pos, expRow, expRowOffs);
    EXPECT_EQ(col, expCol) << pos;
    EXPECT_NEAR(colOffs, expColOffs, 1e-9) << pos;
    EXPECT_EQ(row, expRow) << pos;
    EXPECT_NEAR(rowOffs, expRowOffs, 1e-9) << pos;
  }
}

TEST(ImagePlacement, EdgesOriginAndHugePositions) {
  TsGridSizes grid;
  grid.Cols.DefaultSize = 10;
  grid.Rows.DefaultSize = 5;
  // Values that cannot be the result, so that an output left unset is noticed.
  uint32_t row = 9;
  uint32_t col = 9;
  double rowOffs = -1;
  double colOffs = -1;
  CalcImageCell(grid, 0, 0, 0, 0, row, col, rowOffs, colOffs);
  EXPECT_EQ(col, 0u);
  EXPECT_EQ(row, 0u);
  EXPECT_EQ(colOffs, 0);
  EXPECT_EQ(rowOffs, 0);

  CalcImageCell(grid, 20, 10, 0, 0, row, col, rowOffs, colOffs);
  EXPECT_EQ(col, 1u);  // on the right edge of column 1
  EXPECT_DOUBLE_EQ(colOffs, 10);
  EXPECT_EQ(row, 1u);
  EXPECT_DOUBLE_EQ(rowOffs, 5);

  CalcImageCell(grid, 1e300, 1e12, 0, 0, row, col, rowOffs, colOffs);
  // The index is capped here. 1e12 / 5 alone would be far more than 32 bits hold.
  EXPECT_EQ(col, UINT32_MAX - 1);
  EXPECT_EQ(row, UINT32_MAX - 1);

  TsGridSizes flat;  // every column and row 0 wide
  // No line can contain the position, so the search runs to the cap and the whole distance remains
  // as the offset.
  CalcImageCell(flat, 5, 5, 0, 0, row, col, rowOffs, colOffs);
  EXPECT_EQ(col, UINT32_MAX - 1);
  EXPECT_DOUBLE_EQ(colOffs, 5);
}

// The far end of a drawing as the line-by-line walk from its anchor finds it.
void NaiveExtent(const TsGridAxisSizes& AAxis, uint32_t AFirst, double AOffset, double ALength, double& APos,
                 uint32_t& AEnd, double& AEndOffset) {
  auto size = [&](uint32_t i) {
    for (const auto& l : AAxis.Lines)
      if (l.Index == i) return l.Size;
    return AAxis.DefaultSize;
  };
  // Sums the lines before the anchor, as the position is measured from the grid origin.
  double start = 0;
  for (uint32_t i = 0; i < AFirst; ++i) start += size(i);
  APos = start + AOffset;
  const double edge = APos + ALength;
  uint32_t k = AFirst;
  double end = start + size(k);
  // Starts at the anchor, not at the origin. An end exactly on a line's far edge stays in that
  // line, and a length and offset of 0 stay in the anchor even if it has no size.
  while (edge > end) {
    start = end;
    end += size(++k);
  }
  AEnd = k;
  AEndOffset = edge - start;
}

// Sizes that sum exactly, so that edges fall on line ends.
TEST(ImagePlacement, DrawingExtentMatchesTheLineByLineWalk) {
  TsGridSizes grid;
  grid.Cols.DefaultSize = 10;
  grid.Cols.Lines = {{6, 0.25}, {1, 30}, {2, 0}, {5, 2.5}};
  grid.Rows.DefaultSize = 4.5;
  grid.Rows.Lines = {{0, 12}, {3, 0.25}, {4, 0}, {9, 8}};
  // Built once from the unordered sizes and then queried for all combinations.
  const TsDrawingGrid index(grid);
  // The anchors reach the lines of special size, including those of size 0. With offset 1.5 the
  // lengths 8.5 and 28.5 end exactly on the edge of a column 10 or 30 wide.
  for (uint32_t anchor = 0; anchor < 9; ++anchor)
    for (double offset : {0.0, 1.5})
      for (double length : {0.0, 0.1, 8.5, 10.0, 28.5, 40.0, 42.75, 100.0}) {
        uint32_t row = anchor, col = anchor, row2 = 0, col2 = 0;
        double rowOffset2 = 0, colOffset2 = 0, x = 0, y = 0;
        index.CalcDrawingExtent(length, length, row, col, row2, col2, offset, offset, rowOffset2, colOffset2,
                                x, y);
        uint32_t expCol = 0, expRow = 0;
        double expX = 0, expY = 0, expColOffset = 0, expRowOffset = 0;
        NaiveExtent(grid.Cols, anchor, offset, length, expX, expCol, expColOffset);
        NaiveExtent(grid.Rows, anchor, offset, length, expY, expRow, expRowOffset);
        const std::string where =
            std::to_string(anchor) + " " + std::to_string(offset) + " " + std::to_string(length);
        EXPECT_DOUBLE_EQ(x, expX) << where;
        EXPECT_EQ(col2, expCol) << where;
        EXPECT_NEAR(colOffset2, expColOffset, 1e-9) << where;
        EXPECT_DOUBLE_EQ(y, expY) << where;
        EXPECT_EQ(row2, expRow) << where;
        EXPECT_NEAR(rowOffset2, expRowOffset, 1e-9) << where;
        // A reader that finds the cell of the position from the origin lands where the drawing starts.
        if (length == 0 && offset > 0) {
          // Limited to positive offsets, because at offset 0 the two rules differ. Column 1 starts
          // at 10, but a search from the origin reports 10 as column 0 with offset 10.
          uint32_t backRow = 0, backCol = 0;
          double backRowOffset = 0, backColOffset = 0;
          index.CalcImageCell(x, y, backRow, backCol, backRowOffset, backColOffset);
          EXPECT_EQ(backCol, col2) << where;
          EXPECT_DOUBLE_EQ(backColOffset, colOffset2) << where;
          EXPECT_EQ(backRow, row2) << where;
          EXPECT_DOUBLE_EQ(backRowOffset, rowOffset2) << where;
        }
      }
}

TEST_F(ImageTypes, ScaleToTheWantedSize) {
  TsEmbeddedObjList objects;
  TMemoryStream png(Png(192, 96).Text());
  // Without a conversion function the sizes stay in inches.
  objects.AddEmbeddedObj(png, "p", -1, nullptr, nullptr);  // 2 x 1 inches
  TMemoryStream gif(Gif(4, false).Text());
  objects.AddEmbeddedObj(gif, "g", -1, nullptr, nullptr);  // 0 x 0
  TsGridSizes grid;
  grid.Cols.DefaultSize = 1;
  grid.Rows.DefaultSize = 1;
  uint32_t row = 0;
  uint32_t col = 0;
  double rowOffs = 0;
  double colOffs = 0;
  double sx = 0;
  double sy = 0;
  CalcImageCellAndScale(grid, objects, 0, 2.5, 3.25, 3, 3, row, col, rowOffs, colOffs, sx, sy);
  EXPECT_EQ(col, 2u);
  EXPECT_DOUBLE_EQ(colOffs, 0.5);
  EXPECT_EQ(row, 3u);
  EXPECT_DOUBLE_EQ(rowOffs, 0.25);
  // The scale is the wanted size over the stored one: 3 / 2 across and 3 / 1 down.
  EXPECT_DOUBLE_EQ(sx, 1.5);
  EXPECT_DOUBLE_EQ(sy, 3);
  CalcImageCellAndScale(grid, objects, 1, 0, 0, 3, 3, row, col, rowOffs, colOffs, sx, sy);
  // An object of size 0 gets scale 1 instead of a division by zero.
  EXPECT_DOUBLE_EQ(sx, 1);
  EXPECT_DOUBLE_EQ(sy, 1);
  EXPECT_THROW(CalcImageCellAndScale(grid, objects, 7, 0, 0, 3, 3, row, col, rowOffs, colOffs, sx, sy),
               EListError);
}

// ---------------------------------------------------------------- image records

TEST(WorksheetImages, RecordsAreAppendedReadAndRemoved) {
  TsWorksheetImages images;
  EXPECT_EQ(images.WriteImage(2, 3, 7, 1.5, 2.5, 2, 3, 45), 0);
  EXPECT_EQ(images.WriteImage(4, 5, 99, 0, 0, 1, 1, 0), 1);  // object index not validated
  const TsImage first = images.GetImage(0);
  EXPECT_EQ(first.Row, 2u);
  EXPECT_EQ(first.Col, 3u);
  EXPECT_EQ(first.Index, 7);
  EXPECT_DOUBLE_EQ(first.OffsetX, 1.5);
  EXPECT_DOUBLE_EQ(first.OffsetY, 2.5);
  EXPECT_DOUBLE_EQ(first.ScaleX, 2);
  EXPECT_DOUBLE_EQ(first.ScaleY, 3);
  EXPECT_DOUBLE_EQ(first.Rotation, 45);
  EXPECT_FALSE(first.Picture);
  EXPECT_TRUE(first.HyperlinkTarget.empty());

  // The pointer leads to the stored record itself, so the change is visible in the next GetImage.
  images.GetPointerToImage(1)->HyperlinkTarget = "https://example.com";
  EXPECT_EQ(images.GetImage(1).HyperlinkTarget, "https://example.com");
  EXPECT_THROW(images.GetImage(2), EListError);
  EXPECT_THROW(images.GetPointerToImage(-1), EListError);
  EXPECT_THROW(images.RemoveImage(2), EListError);

  images.RemoveImage(0);
  ASSERT_EQ(images.GetImageCount(), 1);
  // The later record moved up, so indices held from before a removal no longer fit.
  EXPECT_EQ(images.GetImage(0).Index, 99);
}

TEST(WorksheetImages, RemovingARecordFreesItsPicture) {
  // Declared before the records, so it still exists when their deleters count into it.
  int freed = 0;
  TsWorksheetImages images;
  for (int i = 0; i < 3; ++i) {
    images.WriteImage(0, 0, 0, 0, 0, 1, 1, 0);
    // The record is the only owner. The deleter casts back to int because a void pointer must not
    // be deleted directly, and it counts each release.
    images.GetPointerToImage(i)->Picture = std::shared_ptr<void>(new int(i), [&freed](void* p) {
      delete static_cast<int*>(p);
      ++freed;
    });
  }
  images.RemoveImage(1);
  EXPECT_EQ(freed, 1);
  images.RemoveAllImages();
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(images.GetImageCount(), 0);
}

TEST_F(ImageTypes, ImageExtentHandsTheDisplayedSizeToTheDrawingExtent) {
  TsEmbeddedObjList objects;
  TMemoryStream png(Png(192, 96).Text());
  objects.AddEmbeddedObj(
      png, "p", -1, [](double v) { return v * 10; }, nullptr);  // 20 x 10 units
  TsWorksheetImages images;
  // Offsets and scales differ on the two axes so that a swap would show. The displayed size is 20
  // * 1.5 = 30 by 10 * 2 = 20.
  images.WriteImage(3, 4, 0, 1.25, 0.75, 1.5, 2, 0);

  double gotW = 0;
  double gotH = 0;
  double gotOffsX = 0;
  double gotOffsY = 0;
  // Stands in for the grid: it records what it is given and answers with fixed, distinct numbers.
  // Note the order of the parameters, with the vertical offset before the horizontal one.
  const TsDrawingExtentFunc extent = [&](double AWidth, double AHeight, uint32_t& ARow, uint32_t& ACol,
                                         uint32_t& ARow2, uint32_t& ACol2, double AOffsetY, double AOffsetX,
                                         double& ARowOffset2, double& AColOffset2, double& AX, double& AY) {
    gotW = AWidth;
    gotH = AHeight;
    gotOffsX = AOffsetX;
    gotOffsY = AOffsetY;
    ARow2 = ARow + 1;
    ACol2 = ACol + 2;
    ARowOffset2 = 0.5;
    AColOffset2 = 0.25;
    AX = 11;
    AY = 22;
  };
  uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  double ro1 = 0, co1 = 0, ro2 = 0, co2 = 0, x = 0, y = 0, w = 0, h = 0;
  images.CalcImageExtent(0, objects, extent, r1, c1, r2, c2, ro1, co1, ro2, co2, x, y, w, h);
  EXPECT_EQ(r1, 3u);
  EXPECT_EQ(c1, 4u);
  // The row offset is the record's OffsetY and the column offset its OffsetX.
  EXPECT_DOUBLE_EQ(ro1, 0.75);
  EXPECT_DOUBLE_EQ(co1, 1.25);
  EXPECT_DOUBLE_EQ(w, 30);
  EXPECT_DOUBLE_EQ(h, 20);
  EXPECT_DOUBLE_EQ(gotW, 30);
  EXPECT_DOUBLE_EQ(gotH, 20);
  EXPECT_DOUBLE_EQ(gotOffsX, 1.25);
  EXPECT_DOUBLE_EQ(gotOffsY, 0.75);
  EXPECT_EQ(r2, 4u);
  EXPECT_EQ(c2, 6u);
  EXPECT_DOUBLE_EQ(ro2, 0.5);
  EXPECT_DOUBLE_EQ(co2, 0.25);
  EXPECT_DOUBLE_EQ(x, 11);
  EXPECT_DOUBLE_EQ(y, 22);
}

}  // namespace
}  // namespace celvane
