// The CSV text cut in parts on helper threads gives the fields, rows and
// kinds that one stream gives, wherever the parts begin: inside quoted
// fields, line breaks of fields and line ends of every kind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "bench/csv_sample.h"
#include "csv_fixture.h"
#include "formats/text/csv_fields.h"

namespace celvane::testing {
namespace {

struct Field {
  uint32_t Row;
  uint32_t Col;
  TsCSVFieldKind Kind;
  std::string Text;
  uint64_t NumberBits;

  bool operator==(const Field&) const = default;
};

TsCSVFieldRules Rules() {
  TsCSVFieldRules rules;
  rules.Input.PlainNumbers = true;
  rules.Input.PlainWords = true;
  rules.TrueText = "TRUE";
  rules.FalseText = "FALSE";
  return rules;
}

const TsCSVReadLimits kNoLimits{kCSVMaxRowCount, kCSVMaxColCount, kCSVMaxCellCount};

void Keep(const TsCSVFieldBatch& ABatch, std::vector<Field>& AFields) {
  for (const TsCSVField& f : ABatch.Fields)
    AFields.push_back({ABatch.RowBase + f.Row, f.Col, f.Kind, std::string(ABatch.Text(f)),
                       f.HasText() ? 0 : std::bit_cast<uint64_t>(f.Number)});
}

std::vector<Field> OneStream(const std::string& AText) {
  TMemoryStream stream(AText);
  std::vector<Field> fields;
  EXPECT_EQ(
      ReadCSVFields(stream, "utf8", Rules(), kNoLimits, [&](const TsCSVFieldBatch& B) { Keep(B, fields); }),
      nullptr);
  return fields;
}

// The fields in parts, or nothing when the parts refuse the text.
bool InParts(const std::string& AText, size_t APartSize, unsigned AThreads, std::vector<Field>& AFields,
             const TsCSVReadLimits& ALimits = kNoLimits) {
  AFields.clear();
  return ReadCSVFieldsInParts(
      AText, Rules(), ALimits, AThreads, [&](const TsCSVFieldBatch& B) { Keep(B, AFields); }, APartSize);
}

void ExpectSameFields(const std::vector<Field>& AParts, const std::vector<Field>& AStream) {
  ASSERT_EQ(AParts.size(), AStream.size());
  for (size_t i = 0; i < AStream.size(); ++i)
    if (!(AParts[i] == AStream[i])) {
      ADD_FAILURE() << "field " << i << ": row " << AParts[i].Row << " col " << AParts[i].Col << " \""
                    << AParts[i].Text << "\", one stream: row " << AStream[i].Row << " col " << AStream[i].Col
                    << " \"" << AStream[i].Text << "\"";
      return;
    }
}

// Records of every sort: numbers, booleans, words, dates, empty fields and
// lines, quoted fields with delimiters, doubled quotes and line breaks (CR LF,
// LF, CR), quotes inside unquoted fields, text beyond ASCII, and line ends of
// all three kinds, so that parts begin inside every sort of field.
std::string MixedText(uint32_t ASeed, int ARecords) {
  std::mt19937 random(ASeed);
  const char* const pieces[] = {"12",
                                "-3.25",
                                "1e5",
                                "TRUE",
                                "FALSE",
                                "word",
                                "two words",
                                "2024-01-05",
                                "12:30",
                                "",
                                "\"a,b\"",
                                "\"say \"\"hi\"\"\"",
                                "\"one\r\ntwo\"",
                                "\"x\ny\"",
                                "\"a\rb\"",
                                "5 inch\"",
                                "ab\"c\"d",
                                "\"\"",
                                "\"\r\n\"",
                                "caf\xc3\xa9",
                                "\xe2\x82\xac 5",
                                "\"q\"tail",
                                "007",
                                "1,5"};
  const char* const ends[] = {"\r\n", "\n", "\r", "\r\n\r\n", "\n\n"};
  std::string text;
  for (int r = 0; r < ARecords; ++r) {
    const int fields = 1 + int(random() % 6);
    for (int f = 0; f < fields; ++f) {
      if (f) text += ',';
      text += pieces[random() % std::size(pieces)];
    }
    text += ends[random() % std::size(ends)];
  }
  return text;
}

using CsvPartsTest = CsvTest;

TEST_F(CsvPartsTest, PartsGiveTheFieldsOfOneStream) {
  CSVParams().Delimiter = ',';
  // A line feed at the end of a part's first search, a quoted field running over many parts, no line end at
  // the end.
  const std::string longField = "1,\"" + std::string(5000, 'q') + "\n" + std::string(5000, 'r') + "\",2\r\n";
  const std::vector<size_t> small{61, 1000, 65536};
  const struct {
    const char* What;
    std::string Text;
    std::vector<size_t> PartSizes;
  } cases[] = {
      {"the benchmark's sample",
       [] {
         const std::string& sample = bench::CsvSampleText();
         return sample.substr(0, sample.find('\n', 5 << 19) + 1);
       }(),
       {4093, 65536, kCSVPartSize}},
      {"mixed records", MixedText(1, 4000), small},
      {"other mixed records", MixedText(7, 4000), small},
      {"a field over many parts", "a,b\r\n" + longField + longField + "x,y", small},
      {"nothing but line ends", std::string(3000, '\n'), small},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<Field> stream = OneStream(c.Text);
    std::vector<Field> parts;
    for (const size_t partSize : c.PartSizes) {
      for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(::testing::Message() << partSize << "-byte parts, " << threads << " threads");
        ASSERT_TRUE(InParts(c.Text, partSize, threads, parts));
        ExpectSameFields(parts, stream);
      }
    }
  }
}

// What only one stream reads alike: the caller reads the text again that way.
TEST_F(CsvPartsTest, PartsRefuseWhatOnlyOneStreamReadsAlike) {
  CSVParams().Delimiter = ',';
  const std::string text = MixedText(3, 3000);
  std::vector<Field> parts;
  EXPECT_FALSE(InParts(text + "\xff\xfe,1\r\n" + text, 1000, 4, parts)) << "a field that is no UTF-8";
  for (const TsCSVReadLimits limits : {TsCSVReadLimits{100, kCSVMaxColCount, kCSVMaxCellCount},
                                       TsCSVReadLimits{kCSVMaxRowCount, 3, kCSVMaxCellCount},
                                       TsCSVReadLimits{kCSVMaxRowCount, kCSVMaxColCount, 500}}) {
    SCOPED_TRACE(::testing::Message() << limits.MaxRows << " rows, " << limits.MaxCols << " columns, "
                                      << limits.MaxCells << " cells");
    EXPECT_FALSE(InParts(text, 1000, 4, parts, limits));
  }
  EXPECT_TRUE(InParts(text, 1000, 4, parts));
}

// Two processors are enough for a helper: it cuts and types while the reading thread stores.
TEST(CsvPartThreads, AHelperForEveryProcessorBeyondTheFirstUpToThree) {
  const unsigned expected[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {64, 3}};
  for (const auto& e : expected) EXPECT_EQ(CSVPartThreads(e[0]), e[1]) << e[0] << " processors";
}

// A file large enough for the reader to cut in parts reads as from a stream,
// cell by cell, whatever processors the machine has: two helpers, so that parts
// are also cut out of order.
TEST_F(CsvPartsTest, AFileReadInPartsHoldsTheCellsOfAStreamRead) {
  CSVParams().Delimiter = ',';
  CSVParams().DetectContentType = true;
  std::string text = MixedText(11, 60000);
  const std::string& sample = bench::CsvSampleText();
  text += sample.substr(0, sample.find('\n', 3 << 20) + 1);
  ASSERT_GE(int64_t(text.size()), kCSVPartsMinFileSize);
  std::unique_ptr<TFileStream> file = CreateTempFileStream(GetTempDir(), "csv-parts-");
  const std::string name = file->FileName();
  file->WriteString(text);
  file.reset();
  const auto read = [&](TsWorkbook& ABook, unsigned AThreads) {
    TsCSVReader reader(&ABook);
    reader.SetPartThreads(AThreads);
    reader.ReadFromFile(name, "", {});
    ABook.UpdateCaches();
    return reader.ReadInParts();
  };
  const bool streamInParts = read(FBook, 0);
  TsWorkbook parts;
  const bool inParts = read(parts, 2);
  ::unlink(name.c_str());
  ASSERT_FALSE(streamInParts);
  ASSERT_TRUE(inParts);
  TsWorksheet& a = *parts.GetFirstWorksheet();
  ASSERT_EQ(a.GetCellCount(), Sheet().GetCellCount());
  ASSERT_GT(a.GetCellCount(), 200000u);
  for (const TCell* cell : Sheet().Cells().GetEnumerator()) {
    const TCell* other = a.FindCell(cell->Row, cell->Col);
    ASSERT_TRUE(other) << "row " << cell->Row << " col " << cell->Col;
    ASSERT_EQ(other->ContentType, cell->ContentType) << "row " << cell->Row << " col " << cell->Col;
    ASSERT_EQ(a.ReadAsText(other), Sheet().ReadAsText(cell)) << "row " << cell->Row << " col " << cell->Col;
    if (cell->ContentType == cctNumber) {
      ASSERT_EQ(std::bit_cast<uint64_t>(other->NumberValue), std::bit_cast<uint64_t>(cell->NumberValue));
    }
  }
}

}  // namespace
}  // namespace celvane::testing
