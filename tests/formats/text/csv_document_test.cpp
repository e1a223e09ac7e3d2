/*
 * Checks that CSV text is cut into the right cells and that cells are written back as the right
 * CSV text. ParseAll runs a stream through a TCSVParser and returns cells with their places, while
 * Build runs rows through a TCSVBuilder and returns the bytes. In both helpers the settings come
 * first, then the source or output, then the cells. Other tests drive the two classes directly to
 * pin down restarts, short reads and the moments when buffered bytes reach a stream.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "formats/text/dozCsvDocument.h"

namespace celvane {
namespace {

struct Cell {
  uint32_t Row;
  uint32_t Col;
  std::string Text;
  bool operator==(const Cell&) const = default;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Cell.
void PrintTo(const Cell& ACell, std::ostream* AOut) {
  *AOut << "(" << ACell.Row << "," << ACell.Col << ",\"" << ACell.Text << "\")";
}

struct ParserSetup {
  char Delimiter = ',';
  char QuoteChar = '"';
  bool IgnoreOuterWhitespace = false;
  std::string LineEnding = "\r\n";
};

std::vector<Cell> ParseAll(TStream& AStream, const ParserSetup& ASetup = {}) {
  TCSVParser parser;
  parser.SetDelimiter(ASetup.Delimiter);
  parser.SetQuoteChar(ASetup.QuoteChar);
  parser.SetIgnoreOuterWhitespace(ASetup.IgnoreOuterWhitespace);
  parser.SetLineEnding(ASetup.LineEnding);
  parser.SetSource(&AStream);
  std::vector<Cell> cells;
  while (parser.ParseNextCell()) {
    cells.push_back({parser.CurrentRow(), parser.CurrentCol(), parser.CurrentCellText()});
    // Bounds a parser that never reports the end: the loop stops at 1001 cells and the comparison
    // fails instead of hanging.
    if (cells.size() > 1000) break;
  }
  return cells;
}

std::vector<Cell> ParseAll(const std::string& AInput, const ParserSetup& ASetup = {}) {
  TMemoryStream stream(AInput);
  return ParseAll(stream, ASetup);
}

TEST(CSVParser, CutsRowsAndCells) {
  struct Case {
    std::string Input;
    ParserSetup Setup;
    std::vector<Cell> Cells;
  };
  ParserSetup semicolon;
  semicolon.Delimiter = ';';
  ParserSetup semicolonNoQuote = semicolon;
  // A zero quote character turns quoting off, so "a;b";c gives three cells with the quotes kept as
  // text.
  semicolonNoQuote.QuoteChar = 0;
  ParserSetup trim;
  trim.IgnoreOuterWhitespace = true;
  ParserSetup lf;
  // Sets what a line break inside a quoted cell becomes: "a\r\nb" comes out with \n here, while
  // "a\nb" comes out with \r\n under the plain setup.
  lf.LineEnding = "\n";
  const ParserSetup plain;
  // A lone \r\n gives no cell, and in \na the first cell reported is already in row 1, but an
  // empty line after a cell gives one empty cell. In a\rb\n\rc the \n and the \r after it end two
  // rows, so c lands in row 3. Trimming drops outer spaces and a trailing tab but keeps a leading
  // tab and the spaces inside quotes.
  const Case cases[] = {
      {"a,\"b,c\",d\r\n", plain, {{0, 0, "a"}, {0, 1, "b,c"}, {0, 2, "d"}}},
      {"\"x\"\"y\"", plain, {{0, 0, "x\"y"}}},
      {"\"x\"y,z", plain, {{0, 0, "xy"}, {0, 1, "z"}}},
      {"\"a\r\nb\",c", lf, {{0, 0, "a\nb"}, {0, 1, "c"}}},
      {"\"a\nb\"", plain, {{0, 0, "a\r\nb"}}},
      {"a;b;", semicolon, {{0, 0, "a"}, {0, 1, "b"}, {0, 2, ""}}},
      {"a;b;", semicolonNoQuote, {{0, 0, "a"}, {0, 1, "b"}, {0, 2, ""}}},
      {"\"a;b\";c", semicolonNoQuote, {{0, 0, "\"a"}, {0, 1, "b\""}, {0, 2, "c"}}},
      {"  a\t", trim, {{0, 0, "a"}}},
      {"\ta ,  \"q \" x  ", trim, {{0, 0, "\ta"}, {0, 1, "q  x"}}},
      {"  a\t", plain, {{0, 0, "  a\t"}}},
      {"", plain, {}},
      {"\r\n", plain, {}},
      {"a\n\nb\r\n", plain, {{0, 0, "a"}, {1, 0, ""}, {2, 0, "b"}}},
      {"a\rb\n\rc", plain, {{0, 0, "a"}, {1, 0, "b"}, {2, 0, ""}, {3, 0, "c"}}},
      {"\na", plain, {{1, 0, "a"}}},
      {",a,", plain, {{0, 0, ""}, {0, 1, "a"}, {0, 2, ""}}},
      {"a\"b\",c", plain, {{0, 0, "a\"b\""}, {0, 1, "c"}}},
      {"\"open,\r\nstill", plain, {{0, 0, "open,\r\nstill"}}},
      {"\"\"", plain, {{0, 0, ""}}},
      {"\"", plain, {{0, 0, ""}}},
      {std::string("a\0b,c", 5), plain, {{0, 0, std::string("a\0b", 3)}, {0, 1, "c"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAll(c.Input, c.Setup), c.Cells) << "input: " << c.Input;
}

TEST(CSVParser, StartsIdleAndRestartsFromTheBeginning) {
  TCSVParser idle;
  EXPECT_FALSE(idle.ParseNextCell());

  TMemoryStream stream(std::string_view("1,2\r\n3"));
  // With the position at the end, the cells below appear only if the parser goes back to the start
  // itself.
  stream.Seek(0, soEnd);
  TCSVParser parser;
  parser.SetSource(&stream);
  ASSERT_TRUE(parser.ParseNextCell());
  ASSERT_TRUE(parser.ParseNextCell());
  EXPECT_EQ(parser.CurrentCellText(), "2");
  // The cell 3 is still unread here; the reset must drop the place reached as well as the row and
  // column counts.
  parser.ResetParser();
  ASSERT_TRUE(parser.ParseNextCell());
  EXPECT_EQ(parser.CurrentCellText(), "1");
  EXPECT_EQ(parser.CurrentRow(), 0u);
  EXPECT_EQ(parser.CurrentCol(), 0u);
}

// Serves its content in small pieces, as a pipe or socket might.
class TTrickleStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // A short read does not mean the end of the stream, so the parser has to go on asking.
  int64_t Read(void* ABuffer, int64_t ACount) override {
    return TMemoryStream::Read(ABuffer, std::min<int64_t>(ACount, 3));
  }
};

TEST(CSVParser, CellsSpanningManyBufferRefillsStayWhole) {
  std::string longPlain(200000, 'p');
  std::string longQuoted(150000, 'q');
  longQuoted[70000] = '"';
  // Writes the quote at index 70000 doubled; the parser must fold it back into one, which leaves
  // 150,000 characters.
  std::string input = longPlain + ",\"" + longQuoted.substr(0, 70000) + "\"\"" + longQuoted.substr(70001) +
                      "\"\r\n" + "\"x\r\ny\"";
  const std::vector<Cell> expected = {{0, 0, longPlain}, {0, 1, longQuoted}, {1, 0, "x\r\ny"}};
  EXPECT_EQ(ParseAll(input), expected);

  // In threes the second piece is "c" and the third is "d", so the doubled quote is split between
  // two reads, and its first half alone looks like the end of the cell.
  TTrickleStream trickle(std::string_view("ab,\"c\"\"d\"\r\n\"e\r\nf\",g"));
  const std::vector<Cell> small = {{0, 0, "ab"}, {0, 1, "c\"d"}, {1, 0, "e\r\nf"}, {1, 1, "g"}};
  EXPECT_EQ(ParseAll(trickle), small);
}

// The reader skips the UTF-8 check of cells the parser saw no byte of 128 or
// more in: a non-ASCII byte at any offset of a cell, quoted or not, marks that
// cell alone, and not the cells beside it in the same sixteen bytes.
TEST(CSVParser, TellsWhichCellsAreASCII) {
  std::string input;
  for (size_t at = 0; at < 40; ++at) {
    std::string word(40, 'w');
    word.replace(at, 1, "\xC3\xA9");
    // The first cell is ASCII, the second ends with the two-byte character and the last two begin
    // with it, so each row adds one ASCII cell and three others.
    input += "a," + word.substr(0, at + 2) + ",\"" + word.substr(at) + "\"\"q\"," + word.substr(at) + "\r\n";
  }
  input += "\"x\ny\",\"\xE9\"\r\n";
  TMemoryStream stream(input);
  TCSVParser parser;
  parser.SetSource(&stream);
  size_t ascii = 0, other = 0;
  while (parser.ParseNextCell()) {
    const std::string& text = parser.CurrentCellText();
    // Masks the bit instead of comparing with 128, because char may be signed and would then never
    // reach 128.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    SCOPED_TRACE(::testing::Message() << parser.CurrentRow() << "," << parser.CurrentCol() << " " << text);
    ASSERT_EQ(parser.CurrentCellIsASCII(), plain);
    ++(plain ? ascii : other);
  }
  // The 40 rows give 40 and 120 cells, and the last row adds one to each count.
  EXPECT_EQ(ascii, 41u);
  EXPECT_EQ(other, 121u);
}

std::string Build(const std::vector<std::vector<std::string>>& ARows, char AQuote = '"',
                  bool AQuoteOuter = true, const std::string& ALineEnding = "\r\n") {
  // Declared before the builder so that it outlives it: the builder's destructor can still write
  // to its output.
  TMemoryStream out;
  TCSVBuilder builder;
  builder.SetQuoteChar(AQuote);
  builder.SetQuoteOuterWhitespace(AQuoteOuter);
  builder.SetLineEnding(ALineEnding);
  builder.SetOutput(&out);
  for (const auto& row : ARows) {
    for (const auto& cell : row) builder.AppendCell(cell);
    builder.AppendRow();
  }
  builder.Flush();
  return out.DataString();
}

TEST(CSVBuilder, QuotesWhereNeeded) {
  EXPECT_EQ(Build({{"a", "b,c", "x\"y"}, {}, {"", "z"}}), "a,\"b,c\",\"x\"\"y\"\r\n\r\n,z\r\n");
  EXPECT_EQ(Build({{" lead", "trail\t", "in side"}}), "\" lead\",\"trail\t\",in side\r\n");
  EXPECT_EQ(Build({{" lead", "trail\t"}}, '"', false), " lead,trail\t\r\n");
  // Each lone \n or \r in a cell becomes the configured line ending, so \r\r gives two; the \r\n
  // in the next check counts as one.
  EXPECT_EQ(Build({{"a\nb", "c\r\rd"}}), "\"a\r\nb\",\"c\r\n\r\nd\"\r\n");
  EXPECT_EQ(Build({{"a\r\nb"}}, '"', true, "\n"), "\"a\nb\"\n");
  EXPECT_EQ(Build({{"a,b", "q\"", " s"}}, 0), "a,b,q\", s\r\n");
  EXPECT_EQ(Build({{"it's", "x"}}, '\''), "'it''s',x\r\n");
}

// The scan for special bytes looks at several bytes at once; a special byte at
// each place of texts from one byte to past two blocks of sixteen must still be found, and
// bytes next to the special ones (or above 0x7F) must not be taken for them.
TEST(CSVBuilder, SpecialBytesAreFoundAtEveryPlace) {
  for (size_t len = 1; len <= 40; ++len) {
    for (size_t pos = 0; pos < len; ++pos) {
      for (const char special : {',', '"', '\n', '\r'}) {
        std::string text(len, 'a');
        text[pos] = special;
        std::string body;
        // For length 3, place 1 and a quote, the text a"a must come out as "a""a".
        for (const char c : text)
          body += c == '"' ? std::string("\"\"") : c == '\n' || c == '\r' ? "\r\n" : std::string(1, c);
        ASSERT_EQ(Build({{text}}), "\"" + body + "\"\r\n") << len << " " << pos << " " << int(special);
      }
    }
    // The characters + and - sit next to the comma (0x2C), ! and # next to the quote (0x22), and
    // 0x0B follows the line feed; 0xAC and 0xA2 are the comma and the quote with the high bit set.
    const std::string near[] = {std::string(len, '+'),   std::string(len, '-'),    std::string(len, '!'),
                                std::string(len, '#'),   std::string(len, '\x0B'), std::string(len, '\xAC'),
                                std::string(len, '\xA2')};
    for (const std::string& text : near) ASSERT_EQ(Build({{text}}), text + "\r\n") << len;
  }
}

TEST(CSVBuilder, FieldsLargerThanTheBufferKeepTheirPlace) {
  const std::string big(100000, 'x');
  std::string quoted(70000, 'y');
  quoted[35000] = ',';
  EXPECT_EQ(Build({{"a", big, "b"}, {quoted}}), "a," + big + ",b\r\n\"" + quoted + "\"\r\n");
}

// Fields made in the buffer itself, each asking for up to 48 bytes of room, land in their place
// however close to the buffer's end each one starts: 600,000 of them fill it more than twice.
TEST(CSVBuilder, FieldsMadeInTheBufferKeepTheirPlaceAcrossItsEnd) {
  TMemoryStream out;
  TCSVBuilder builder;
  builder.SetOutput(&out);
  std::string expected;
  for (int i = 0; i < 600000; ++i) {
    const std::string text = std::to_string(i * 37 % 1000003) + (i % 3 == 0 ? ".5" : "");
    // The callback writes at the pointer it is given and returns the end of what it wrote, here at
    // most nine characters.
    builder.AppendPlainCellWith(48, [&](char* AAt) { return std::copy(text.begin(), text.end(), AAt); });
    expected += text;
    if (i % 4 == 3) {
      builder.AppendRow();
      expected += "\r\n";
    } else {
      // The builder puts the delimiter before a cell, this string puts it after one. Both agree
      // because 600,000 is a multiple of four, so the last cell ends a row and no comma is left
      // over.
      expected += ',';
    }
  }
  builder.Flush();
  ASSERT_GT(expected.size(), 2u * (2u << 20));
  EXPECT_EQ(out.DataString(), expected);
}

TEST(CSVBuilder, DefaultOutputIsClearedAndCallerStreamContinues) {
  TMemoryStream caller(std::string_view("head\r\n"));
  TCSVBuilder builder;
  builder.SetDelimiter(';');
  builder.AppendCell("a");
  builder.AppendCell("b;c");
  builder.AppendRow();
  // No Flush comes first: Output() itself hands the pending bytes to the stream.
  auto* own = dynamic_cast<TMemoryStream*>(builder.Output());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->DataString(), "a;\"b;c\"\r\n");
  // Null selects the builder's own stream and empties it; the object stays, so the pointer can
  // still be used.
  builder.SetOutput(nullptr);
  EXPECT_EQ(own->Size(), 0);

  caller.Seek(0, soEnd);
  builder.AppendCell("pending");
  // The pending cell does not follow to the new stream, and the open row is forgotten, so x gets
  // no delimiter before it.
  builder.SetOutput(&caller);
  builder.AppendCell("x");
  builder.AppendRow();
  builder.Flush();
  EXPECT_EQ(caller.DataString(), "head\r\nx\r\n");
}

// Refuses every write, as a full disk would.
class TRefusingStream : public TMemoryStream {
 public:
  int64_t Write(const void*, int64_t) override { return 0; }
};

TEST(CSVBuilder, BytesReachTheStreamInOrderByFlushSetOutputAndTheEnd) {
  TMemoryStream first;
  TMemoryStream second;
  std::string expected = "a";
  {
    TCSVBuilder builder;
    builder.SetOutput(&first);
    builder.AppendCell("a");
    builder.Flush();
    EXPECT_EQ(first.DataString(), "a");
    // Far more than one block, with fields that need quotes at every block edge.
    for (int row = 0; row < 20000; ++row) {
      const std::string text = "r" + std::to_string(row);
      // Flush does not end the row, so the first field of the loop still follows a on the same
      // line.
      if (row == 0) expected += ",";
      if (row % 3 == 0) {
        builder.AppendCell(text + ",q\"");
        expected += "\"" + text + ",q\"\"\"\r\n";
      } else {
        builder.AppendCell(text);
        expected += text + "\r\n";
      }
      builder.AppendRow();
    }
    builder.AppendCell("tail");
    // Switching first writes tail to the old stream; the new one then starts without a delimiter.
    builder.SetOutput(&second);
    EXPECT_EQ(first.DataString(), expected + "tail");
    builder.AppendCell("b");
    EXPECT_EQ(static_cast<TMemoryStream*>(builder.Output())->DataString(), "b");
    // No flush follows: the closing brace destroys the builder, which has to deliver these last
    // bytes.
    builder.AppendCell("c");
  }
  EXPECT_EQ(second.DataString(), "b,c");

  TRefusingStream refusing;
  auto builder = std::make_unique<TCSVBuilder>();
  builder->SetOutput(&refusing);
  builder->AppendCell("lost");
  EXPECT_THROW(builder->Flush(), EWriteError);
  // Gives the destructor bytes it cannot write. It must keep the error to itself, since an
  // exception leaving a destructor would normally end the program.
  builder->AppendCell("again");
  EXPECT_NO_THROW(builder.reset());
}

TEST(CSVBuilder, ParserReadsBackWhatTheBuilderWrote) {
  const std::vector<std::vector<std::string>> rows = {
      {"plain", "with,comma", "with \"quotes\"", " padded "},
      {"multi\r\nline", "", "\"", ";"},
  };
  // The \r\n inside a field survives because both sides use \r\n for line breaks; a bare \n would
  // come back changed.
  TMemoryStream stream(Build(rows));
  std::vector<Cell> expected;
  for (uint32_t r = 0; r < rows.size(); ++r)
    for (uint32_t c = 0; c < rows[r].size(); ++c) expected.push_back({r, c, rows[r][c]});
  EXPECT_EQ(ParseAll(stream), expected);
}

}  // namespace
}  // namespace celvane
