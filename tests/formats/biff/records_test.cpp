// The record layer of the binary Excel formats: value tables, the bounded
// record cursor and the record buffer.
#include <gtest/gtest.h>

#include <cmath>

#include "formats/biff/xlscommon_records.h"
#include "runtime/Streams.h"
#include "tests/formats/biff/BiffRecords.h"

namespace celvane {
namespace {

using testing::Rec;
using testing::W;

TEST(BiffTables, RKNumbers) {
  struct Case {
    uint32_t RK;
    double Value;
  };
  const Case cases[] = {{0x00000002, 0},    {0x00000006, 1},    {0xFFFFFFFE, -1},   {0x3FF00000, 1.0},
                        {0x3FF00001, 0.01}, {0x00000007, 0.01}, {0x0000138B, 12.5}, {0xC0000000, -2.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(DecodeRKValue(c.RK), c.Value) << std::hex << c.RK;
}

TEST(BiffTables, ErrorCodesBothWays) {
  const std::pair<uint8_t, TsErrorValue> table[] = {
      {0x00, errEmptyIntersection}, {0x07, errDivideByZero}, {0x0F, errWrongType}, {0x17, errIllegalRef},
      {0x1D, errWrongName},         {0x24, errOverflow},     {0x2A, errArgError}};
  for (const auto& [code, error] : table) {
    EXPECT_EQ(ConvertFromExcelError(code), error);
    EXPECT_EQ(ConvertToExcelError(error), code);
  }
  EXPECT_EQ(ConvertFromExcelError(0x99), errOK);
  EXPECT_EQ(ConvertToExcelError(errOK), 0x00);
  EXPECT_EQ(ConvertToExcelError(errFormulaNotSupported), 0x00);
}

TEST(BiffTables, FillPatternsBothWays) {
  for (size_t i = 1; i < FillPatternCodes.size(); ++i) {
    TsFillStyle style = fsNoFill;
    ASSERT_TRUE(FillStyleOfPatternCode(FillPatternCodes[i], style)) << i;
    EXPECT_EQ(style, static_cast<TsFillStyle>(i));
  }
  TsFillStyle style = fsSolidFill;
  EXPECT_FALSE(FillStyleOfPatternCode(0, style));
  EXPECT_FALSE(FillStyleOfPatternCode(19, style));
  EXPECT_EQ(style, fsSolidFill);
}

// The code each alignment gets in BIFF2, BIFF5 and BIFF8 (0: none), and what
// each code reads as in that version.
TEST(BiffTables, AlignmentCodesBothWays) {
  const struct {
    TsHorAlignment Alignment;
    uint8_t Codes[3];
  } cases[] = {
      {haDefault, {0, 0, 0}},     {haLeft, {1, 1, 1}},         {haCenter, {2, 2, 2}},
      {haRight, {3, 3, 3}},       {haFilled, {4, 4, 4}},       {haJustified, {0, 5, 5}},
      {haDistributed, {0, 5, 7}}, {haCenterAcross, {2, 6, 6}},
  };
  const uint8_t versions[] = {2, 5, 8};
  for (const auto& c : cases)
    for (size_t v = 0; v < 3; ++v) {
      EXPECT_EQ(HorAlignmentCode(c.Alignment, versions[v]), c.Codes[v]) << c.Alignment << " " << +versions[v];
      TsHorAlignment read = haDefault;
      const bool known = HorAlignmentOfCode(c.Codes[v], versions[v], read);
      EXPECT_EQ(known, c.Codes[v] != 0);
      // Distributed text written justified reads back justified, centred across centred.
      const TsHorAlignment back = c.Alignment == haDistributed && versions[v] < 8    ? haJustified
                                  : c.Alignment == haCenterAcross && versions[v] < 5 ? haCenter
                                                                                     : c.Alignment;
      if (known) EXPECT_EQ(read, back);
    }
  TsHorAlignment read = haLeft;
  EXPECT_FALSE(HorAlignmentOfCode(0, 8, read));
  EXPECT_FALSE(HorAlignmentOfCode(6, 2, read));
  EXPECT_FALSE(HorAlignmentOfCode(7, 5, read));
  EXPECT_FALSE(HorAlignmentOfCode(5, 2, read));
  EXPECT_EQ(read, haLeft);
  for (const TsVertAlignment vert : {vaTop, vaCenter})
    EXPECT_EQ(VertAlignmentOfCode(VertAlignmentCode(vert)), vert);
  EXPECT_EQ(VertAlignmentCode(vaBottom), 2);
  EXPECT_EQ(VertAlignmentCode(vaDefault), 2);
  EXPECT_EQ(VertAlignmentOfCode(2), vaDefault);
}

TEST(BiffRecordReader, FieldsStayInsideTheirRecord) {
  const std::string stream = Rec(0x0203, W(7) + W(8)) + Rec(0x000A, "");
  TsBIFFRecordReader R(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
  ASSERT_TRUE(R.NextRecord());
  EXPECT_EQ(R.RecordId(), 0x0203);
  EXPECT_EQ(R.Word(), 7);
  EXPECT_EQ(R.Word(), 8);
  try {
    R.Word();  // would be the next record's header
    FAIL();
  } catch (const ERoDadovediradReader& e) {
    EXPECT_STREQ(e.what(), "Record $0203 at position 0 is too short.");
  }
  ASSERT_TRUE(R.NextRecord());
  EXPECT_EQ(R.RecordId(), ridEOF);
  EXPECT_FALSE(R.NextRecord());
}

TEST(BiffRecordReader, CutRecordsAndContinue) {
  // A body that the stream cuts off.
  const std::string cut = W(0x0203) + W(14) + "abc";
  TsBIFFRecordReader R(reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
  EXPECT_THROW(R.NextRecord(), ERoDadovediradReader);

  // CONTINUE records carry a body on; anything else is refused with the caller's message.
  const std::string stream = Rec(0x00FC, "a") + Rec(ridContinue, "bc") + Rec(0x0204, "d");
  TsBIFFRecordReader C(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
  ASSERT_TRUE(C.NextRecord());
  C.Byte();
  EXPECT_EQ(C.BytesLeft(), 0);
  C.EnterContinue("no continue");
  EXPECT_EQ(C.RecordSize(), 2);
  EXPECT_EQ(C.Byte(), 'b');
  try {
    C.EnterContinue("no continue");
    FAIL();
  } catch (const ERoDadovediradReader& e) {
    EXPECT_STREQ(e.what(), "no continue");
  }
  // The loop goes on behind the CONTINUE record that was taken in.
  ASSERT_TRUE(C.NextRecord());
  EXPECT_EQ(C.RecordId(), 0x0204);
}

// What a reader makes of a stream: every record's id and body, with CONTINUE
// records taken in where the next id says so, and the message that ends it.
std::string Trace(TsBIFFRecordReader& R) {
  std::string trace;
  const auto body = [&] {
    trace += std::to_string(R.RecordId()) + ":";
    trace.append(reinterpret_cast<const char*>(R.Bytes(R.RecordSize())), R.RecordSize());
    trace += "|";
  };
  try {
    while (R.NextRecord()) {
      body();
      while (R.PeekNextId() == ridContinue) {
        R.EnterContinue("no continue");
        body();
      }
    }
  } catch (const ERoDadovediradReader& e) {
    trace += e.what();
  }
  return trace;
}

// A stream in pieces reads as the same stream in one, wherever the pieces
// end: in a header, in a body, between records; and the bytes handed out stay valid.
TEST(BiffRecordReader, PiecesReadAsTheWholeStream) {
  const std::string whole = Rec(0x0809, "head") + Rec(0x00FC, std::string(300, 's')) +
                            Rec(ridContinue, "more") + Rec(0x0203, "number") + Rec(0x000A, "") + W(0x0204) +
                            W(9) + "cut";
  TsBIFFRecordReader one(reinterpret_cast<const uint8_t*>(whole.data()), whole.size());
  const std::string expected = Trace(one);
  ASSERT_NE(expected.find("ends inside record $0204"), std::string::npos) << expected;
  for (size_t i = 1; i < whole.size(); i += 3) {
    for (size_t j = i; j < whole.size(); j += 7) {
      std::vector<std::string_view> pieces = {std::string_view(whole).substr(0, i),
                                              std::string_view(whole).substr(i, j - i),
                                              std::string_view(whole).substr(j)};
      TsBIFFRecordReader R(pieces);
      ASSERT_EQ(Trace(R), expected) << i << " " << j;
    }
  }
  // The first record is put together from two pieces; its bytes outlive the move on.
  TsBIFFRecordReader split({std::string_view(whole).substr(0, 6), std::string_view(whole).substr(6)});
  ASSERT_TRUE(split.NextRecord());
  const uint8_t* first = split.Bytes(4);
  ASSERT_TRUE(split.NextRecord());
  split.Bytes(300);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first), 4), "head");
  TsBIFFRecordReader none(std::vector<std::string_view>{});
  EXPECT_FALSE(none.NextRecord());
}

TEST(BiffRecordBuffer, HeaderSizeAndPatching) {
  TsBIFFRecordBuffer rec(0x0809);
  rec.Word(0x0600).DWord(0x01020304).Double(1.0).Byte(9);
  rec.PatchWord(0, 0x0500);
  TMemoryStream stream;
  rec.WriteTo(stream);
  const std::string bytes = stream.DataString();
  ASSERT_EQ(bytes.size(), 4u + 15u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x09\x08\x0F\x00", 4));
  EXPECT_EQ(bytes.substr(4, 6), std::string("\x00\x05\x04\x03\x02\x01", 6));
  EXPECT_EQ(bytes.substr(10, 8), std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8));
}

}  // namespace
}  // namespace celvane
