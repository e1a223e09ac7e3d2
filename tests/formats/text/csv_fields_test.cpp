/*
 * Checks that ReadCSVFields delivers the non-empty fields of a CSV stream in order, with the right
 * kind, text and number, and that limits and errors end a read as they should. ManyRows makes the
 * input, Collect joins the batches handed to its callback into one list, and ExpectManyRows
 * compares samples of that list with what the row number predicts. The error tests call the reader
 * directly, because an exception leaves no result to return. The last test asks ClassifyCSVText
 * alone, without a stream.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "csv_fixture.h"
#include "formats/text/csv_fields.h"
#include "runtime/Exceptions.h"

namespace celvane::testing {
namespace {

struct Field {
  uint32_t Row;
  uint32_t Col;
  TsCSVFieldKind Kind;
  std::string Text;
  double Number;
};

TsCSVFieldRules DefaultRules() {
  TsCSVFieldRules rules;
  rules.Input.PlainNumbers = true;
  rules.Input.PlainWords = true;
  rules.TrueText = "TRUE";
  rules.FalseText = "FALSE";
  rules.Input.CurrencySymbols = {"USD", "$"};
  return rules;
}

const TsCSVReadLimits kNoLimits{kCSVMaxRowCount, kCSVMaxColCount, kCSVMaxCellCount};

struct Collected {
  std::vector<Field> Fields;
  size_t Batches = 0;
  // Stays null when no limit was met; otherwise names it as "cells", "rows" or "columns".
  const char* LimitHit = nullptr;
};

Collected Collect(TStream& AStream, const TsCSVReadLimits& ALimits = kNoLimits,
                  const TsCSVFieldRules& ARules = DefaultRules()) {
  Collected result;
  // The text of each field is copied into a string, so the result does not depend on the batch
  // after the callback. Fields that have text get the number 0.
  result.LimitHit = ReadCSVFields(AStream, "utf8", ARules, ALimits, [&](const TsCSVFieldBatch& ABatch) {
    ++result.Batches;
    for (const TsCSVField& f : ABatch.Fields)
      result.Fields.push_back(
          {f.Row, f.Col, f.Kind, std::string(ABatch.Text(f)), f.HasText() ? 0 : f.Number});
  });
  return result;
}

// Rows of every kind of field, the quoted one with a line break, so that
// batches end in all sorts of places.
std::string ManyRows(int ARows) {
  std::string text;
  char line[96];
  for (int i = 0; i < ARows; ++i) {
    // Makes seven columns but six fields, as the sixth column is empty. The longest line for
    // 40,000 rows has 57 characters, well within the buffer; a longer one would be cut off by
    // snprintf.
    std::snprintf(line, sizeof line, "%d;%d.25;word;%s;\"line %d\nnext\";;2024-01-%02d\r\n", i, i,
                  i % 2 ? "true" : "FALSE", i, i % 28 + 1);
    text += line;
  }
  return text;
}

void ExpectManyRows(const Collected& AResult, int ARows) {
  // The indexing below relies on this count: row i starts at field i * 6. A failed ASSERT returns
  // from this helper only, not from the test that called it.
  ASSERT_EQ(AResult.Fields.size(), size_t(ARows) * 6);
  for (int i = 0; i < ARows; i += 997) {
    SCOPED_TRACE(::testing::Message() << "row " << i);
    const Field* f = &AResult.Fields[size_t(i) * 6];
    EXPECT_EQ(f[0].Row, uint32_t(i));
    EXPECT_EQ(f[0].Kind, fkNumber);
    EXPECT_EQ(f[0].Number, i);
    EXPECT_EQ(f[1].Kind, fkNumber);
    EXPECT_EQ(f[1].Number, i + 0.25);
    EXPECT_EQ(f[2].Kind, fkText);
    EXPECT_EQ(f[2].Text, "word");
    EXPECT_EQ(f[3].Kind, fkBool);
    // A boolean carries its value as a number, 1 for true and 0 for false; odd rows hold true.
    EXPECT_EQ(f[3].Number, i % 2);
    EXPECT_EQ(f[4].Kind, fkTyped);
    EXPECT_EQ(f[4].Text, "line " + std::to_string(i) + "\nnext");
    EXPECT_EQ(f[5].Col, 6u);  // the empty field before it made no field
    EXPECT_EQ(f[5].Kind, fkTyped);
  }
}

using CsvFieldsTest = CsvTest;

TEST_F(CsvFieldsTest, DeliversEveryFieldInFileOrder) {
  const int rows = 40000;  // ~2 MB, many batches
  TMemoryStream stream(ManyRows(rows));
  const Collected result = Collect(stream);
  EXPECT_GT(result.Batches, 10u);
  EXPECT_EQ(result.LimitHit, nullptr);
  ExpectManyRows(result, rows);
}

// Texts of every length around the eight-byte words they are packed in, and
// one longer than a batch's share of text, with fields on both sides.
TEST_F(CsvFieldsTest, TextsComeBackWhole) {
  std::vector<std::string> texts;
  // Length n is n - 1 equal letters and a closing z, so 1 gives "z" and 2 gives "cz"; a lost or
  // shifted last byte shows.
  for (size_t n = 1; n <= 40; ++n) texts.push_back(std::string(n - 1, 'a' + char(n % 26)) + "z");
  texts.push_back(std::string(kCSVBatchTextBytes + 13, 'q'));
  texts.push_back("after");
  std::string csv;
  // Each text shares its row with a 7, so text i is field 2 * i and its number is the field after
  // it. A text that spilled over would spoil that neighbour.
  for (const std::string& t : texts) csv += t + ";7\n";
  TMemoryStream stream(csv);
  const Collected result = Collect(stream);
  ASSERT_EQ(result.Fields.size(), texts.size() * 2);
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "text " << i);
    EXPECT_EQ(result.Fields[2 * i].Text, texts[i]);
    EXPECT_EQ(result.Fields[2 * i + 1].Kind, fkNumber);
    EXPECT_EQ(result.Fields[2 * i + 1].Row, uint32_t(i));
  }
}

TEST_F(CsvFieldsTest, LimitsEndOrThinTheRead) {
  // The expected counts follow from six fields a row. A limit of 10,000 cells ends the read four
  // fields into row 1666, since 1666 * 6 is 9,996 and empty fields do not count; 1,000 rows give
  // 6,000 fields.
  struct Case {
    TsCSVReadLimits Limits;
    const char* Hit;
    size_t Fields;
  } cases[] = {
      {{kCSVMaxRowCount, kCSVMaxColCount, 10000}, "cells", 10000},
      {{1000, kCSVMaxColCount, kCSVMaxCellCount}, "rows", 6000},
      // Columns 3 and up are skipped, the rows go on.
      {{kCSVMaxRowCount, 3, kCSVMaxCellCount}, "columns", 3 * 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Hit);
    TMemoryStream stream(ManyRows(40000));
    const Collected result = Collect(stream, c.Limits);
    EXPECT_STREQ(result.LimitHit, c.Hit);
    EXPECT_EQ(result.Fields.size(), c.Fields);
    for (const Field& f : result.Fields) {
      // The limits are counts and the indexes start at zero, so the highest row or column allowed
      // is one below the limit.
      ASSERT_LT(f.Row, c.Limits.MaxRows);
      ASSERT_LT(f.Col, c.Limits.MaxCols);
    }
  }
}

// A source that fails after some megabyte, as a broken disk or network would.
class TFailingStream : public TMemoryStream {
 public:
  TFailingStream(std::string_view AContent, int64_t AFailAt) : TMemoryStream(AContent), FFailAt(AFailAt) {}
  int64_t Read(void* ABuffer, int64_t ACount) override {
    // Tests the position before reading, so a read that starts below the mark is served in full
    // even if it runs past it.
    if (Position() >= FFailAt) throw EReadError("Stream read error");
    return TMemoryStream::Read(ABuffer, ACount);
  }

 private:
  int64_t FFailAt;
};

TEST_F(CsvFieldsTest, StreamErrorReachesTheCallerAfterTheFieldsBeforeIt) {
  // Fails from 1 MiB on, about half way through the text, so that batches have been delivered
  // before the error.
  TFailingStream stream(ManyRows(40000), 1 << 20);
  size_t fields = 0;
  EXPECT_THROW(ReadCSVFields(stream, "utf8", DefaultRules(), kNoLimits,
                             [&](const TsCSVFieldBatch& ABatch) { fields += ABatch.Fields.size(); }),
               EReadError);
  EXPECT_GT(fields, 0u);
}

TEST_F(CsvFieldsTest, ConsumerErrorEndsTheRead) {
  TMemoryStream stream(ManyRows(40000));
  size_t batches = 0;
  EXPECT_THROW(ReadCSVFields(stream, "utf8", DefaultRules(), kNoLimits,
                             [&](const TsCSVFieldBatch&) {
                               // Thrown out of the third callback; the count must still be 3
                               // afterwards, which shows that no further batch was delivered.
                               if (++batches == 3) throw std::runtime_error("full");
                             }),
               std::runtime_error);
  EXPECT_EQ(batches, 3u);
}

TEST(CsvFieldKinds, FollowTheRules) {
  TsCSVFieldRules words = DefaultRules();
  TsCSVFieldRules noWords = words;
  noWords.Input.PlainWords = false;
  // With detection off, even TRUE and 12 are plain text.
  TsCSVFieldRules off = words;
  off.DetectContentType = false;
  // Small differences change the kind: "Room 12, floor 3" is text, but a trailing space makes
  // "Room 12 " fkTyped, and so do a double space, a leading minus or apostrophe, an angle bracket
  // or a currency symbol from the rules. Without PlainWords even "plain word" becomes fkTyped.
  struct Case {
    const char* Text;
    const TsCSVFieldRules* Rules;
    TsCSVFieldKind Kind;
  } cases[] = {
      {"true", &words, fkBool},
      {"False", &words, fkBool},
      {"plain word", &words, fkText},
      {"plain word", &noWords, fkTyped},
      {"two  spaces", &words, fkTyped},
      {"a<b>", &words, fkTyped},
      {"'quoted", &words, fkTyped},
      {"12 Jan", &words, fkTyped},
      {"Room 12, floor 3", &words, fkText},
      {"Price $5", &words, fkTyped},
      {"USD5", &words, fkTyped},
      {"x 1/2", &words, fkText},
      {"-x 5", &words, fkTyped},
      {"Room 12 ", &words, fkTyped},
      {"TRUE", &off, fkText},
      {"12", &off, fkText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // Only receives the output of the call; the check below compares the kind alone.
    double number = -1;
    EXPECT_EQ(ClassifyCSVText(c.Text, *c.Rules, number), c.Kind);
  }
}

}  // namespace
}  // namespace celvane::testing
