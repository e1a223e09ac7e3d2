/*
 * Exercises TsUnzipPipe, which hands out one zip entry in pieces, first alone and then inside the
 * spreadsheet reader. The direct tests cover order and completeness, a missing entry, a broken
 * archive and a pipe dropped half way. The last test reads one package with and without piping and
 * expects equal cells.
 */
#include <gtest/gtest.h>

#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxooxml_unzippipe.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "model/dozTypes.h"
#include "tests/formats/text/ZipFixture.h"

namespace celvane::testing {
namespace {

// Appends the whole of piece after each successful Next, so the text comes out right when a call
// leaves just the new bytes there.
std::string Collect(TsUnzipPipe& APipe) {
  std::string all, piece;
  while (APipe.Next(piece)) all += piece;
  return all;
}

TEST(OoxmlUnzipPipe, PiecesComeInOrderAndMakeTheEntry) {
  std::string text;
  // Rising numbers make a lost or swapped piece visible, and the extra 123 bytes leave a remainder
  // after three full pieces.
  for (int i = 0; text.size() < 3 * TsUnzipPipe::kPieceSize + 123; ++i) text += std::to_string(i) + ",";
  TMemoryStream zip(MakeZip({{"a.xml", "small"}, {"big.xml", text}}));
  {
    TsUnzipPipe pipe(zip, "big.xml");
    EXPECT_EQ(Collect(pipe), text);
    EXPECT_TRUE(pipe.Found());
  }
  // An absent entry is no error: it yields no piece, and Found tells it apart from an empty one.
  TsUnzipPipe missing(zip, "none.xml");
  EXPECT_EQ(Collect(missing), "");
  EXPECT_FALSE(missing.Found());
}

TEST(OoxmlUnzipPipe, ErrorsReachTheReaderAndAnEarlyEndStopsTheHelper) {
  TMemoryStream broken(std::string("PK\x03\x04") + " this is no archive");
  TsUnzipPipe pipe(broken, "a.xml");
  std::string piece;
  // The constructor stands outside the check, so the failure has to surface here, in the caller's
  // first Next.
  EXPECT_THROW(pipe.Next(piece), ERoDadovediradReader);

  // The reader stops after the first piece while the helper still has more to give.
  std::string text;
  for (int64_t i = 0; text.size() < 20 * TsUnzipPipe::kPieceSize; ++i) text += std::to_string(i * 7919) + ";";
  TMemoryStream zip(MakeZip({{"big.xml", text}}));
  {
    TsUnzipPipe early(zip, "big.xml");
    ASSERT_TRUE(early.Next(piece));
    EXPECT_EQ(piece.size(), TsUnzipPipe::kPieceSize);
  }
  // Reached when the destructor above has returned, so a helper that never stopped would hang the
  // test.
  SUCCEED();
}

// A package read with every worksheet part piped reads as one read without.
TEST(OoxmlUnzipPipe, PipedSheetsReadLikeDirectOnes) {
  std::string rows;
  for (int r = 1; r <= 3000; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
            "</v></c><c r=\"B" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>x" + std::to_string(r) +
            "</t></is></c></row>";
  TXlsxFixture fixture;
  fixture.Sheets = {{"S", SheetDataXml(rows)}};
  const std::string zip = fixture.Zip();
  // Zero lets any package size reach the threshold, while 2^40 bytes lies far above this one, so
  // the passes take the two different paths.
  for (const int64_t threshold : {int64_t{0}, int64_t{1} << 40}) {
    TsWorkbook book;
    TsSpreadOOXMLReader reader(&book);
    reader.SetPipedPackageSize(threshold);
    TMemoryStream stream(zip);
    // The reader is called directly, so the test itself sets the book's state around the read.
    book.SetIOState(iosReading);
    reader.ReadFromStream(stream, "", {});
    book.SetIOState(iosIdle);
    const TsWorksheet& sheet = *book.GetFirstWorksheet();
    EXPECT_EQ(sheet.GetCellCount(), 6000u) << threshold;
    // Indices count from zero: row 2999 is r="3000", and row 1500 holds "x1501".
    EXPECT_EQ(sheet.ReadAsNumberAt(2999, 0), 3000) << threshold;
    EXPECT_EQ(sheet.ReadAsTextAt(1500, 1), "x1501") << threshold;
  }
}

}  // namespace
}  // namespace celvane::testing
