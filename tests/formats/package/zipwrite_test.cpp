/*
 * Writes ZIP archives with TStreamZipper and reads them back, mostly with libzip and in places
 * with UnzipToStream. Entries come from ready streams through AddEntry or from a
 * TsDeflatingStream, which takes its data piece by piece, through AddDeflatedEntry; SaveToStream
 * then writes the archive. The remaining tests feed TXMLTextWriter with short, long and in-place
 * pieces and compare the result with a string built alongside. Its text reaches the target for
 * certain only after Flush.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "formats/package/dozXMLCommon.h"

namespace celvane {
namespace {

// Method is the ZIP compression method as libzip reports it, and Data the entry after unpacking.
struct TZipInfo {
  std::string Name;
  uint16_t Method;
  std::string Data;
};

// Reads the archive back with libzip, an implementation independent of ours.
std::vector<TZipInfo> ListWithLibzip(const std::string& AArchive) {
  zip_error_t error;
  zip_error_init(&error);
  // The zero leaves the buffer with the caller: libzip reads straight from AArchive, which has to
  // live until the archive is closed.
  zip_source_t* source = zip_source_buffer_create(AArchive.data(), AArchive.size(), 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) {
    // The source passes to the archive only when opening succeeds, so here it must be freed by
    // hand. The empty list then stops the callers at their check of the entry count.
    zip_source_free(source);
    ADD_FAILURE() << "libzip refuses the archive: " << zip_error_strerror(&error);
    zip_error_fini(&error);
    return {};
  }
  std::vector<TZipInfo> result;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    // The size in st is the unpacked one, so the read below has to fill the string completely.
    std::string data(st.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    EXPECT_EQ(zip_fread(file, data.data(), data.size()), static_cast<zip_int64_t>(data.size()));
    zip_fclose(file);
    result.push_back({st.name, st.comp_method, data});
  }
  zip_close(archive);
  zip_error_fini(&error);
  return result;
}

// A linear congruential generator with a fixed start gives the same bytes on each run. The
// unsigned product wraps at 2^32, and the top byte is used because the low bits of such a
// generator repeat after short periods.
std::string Incompressible(size_t ASize) {
  std::string s(ASize, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

TEST(StreamZipper, WritesEntriesInOrderWithTheirMethods) {
  const std::string xml = "<?xml version=\"1.0\"?><a>" + std::string(5000, 'x') + "</a>";
  // Three megabytes that deflating cannot shrink. The entry is added without a method, and the
  // table below expects it to be stored.
  const std::string noise = Incompressible(3 << 20);
  TMemoryStream mimetype(std::string_view("application/vnd.oasis.opendocument.spreadsheet"));
  TMemoryStream content(xml);
  TMemoryStream picture(noise);
  TMemoryStream empty;
  TStreamZipper zipper;
  zipper.AddEntry("mimetype", mimetype, zemStore);
  zipper.AddEntry("content.xml", content);
  zipper.AddEntry("Pictures/b\xC3\xBCld.bin", picture);
  zipper.AddEntry("empty.xml", empty);
  TMemoryStream archive;
  zipper.SaveToStream(archive);

  const std::string bytes = archive.DataString();
  // The first entry is readable at fixed offsets, as OpenDocument packages need.
  EXPECT_EQ(bytes.substr(30, 8), "mimetype");
  // A local header takes 30 bytes and the name 8, so the content starts at 38, provided the header
  // has no extra field. The type itself is 46 characters long and must be stored, not deflated, to
  // be readable here.
  EXPECT_EQ(bytes.substr(38, 46), "application/vnd.oasis.opendocument.spreadsheet");

  const std::vector<TZipInfo> entries = ListWithLibzip(bytes);
  ASSERT_EQ(entries.size(), 4u);
  const struct {
    const char* Name;
    uint16_t Method;
    const std::string* Data;
  } expected[] = {{"mimetype", ZIP_CM_STORE, nullptr},
                  {"content.xml", ZIP_CM_DEFLATE, &xml},
                  {"Pictures/b\xC3\xBCld.bin", ZIP_CM_STORE, &noise},
                  {"empty.xml", ZIP_CM_STORE, nullptr}};
  // Entries without a Data pointer are compared after the loop. The empty part is expected as
  // stored although no method was given for it.
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].Name, expected[i].Name);
    EXPECT_EQ(entries[i].Method, expected[i].Method) << expected[i].Name;
    if (expected[i].Data) {
      EXPECT_EQ(entries[i].Data, *expected[i].Data) << expected[i].Name;
    }
  }
  EXPECT_EQ(entries[0].Data, "application/vnd.oasis.opendocument.spreadsheet");
  EXPECT_TRUE(entries[3].Data.empty());

  TMemoryStream back;
  ASSERT_TRUE(UnzipToStream(archive, "content.xml", back));
  EXPECT_EQ(back.DataString(), xml);
}

// More entries than a plain end record counts take the ZIP64 records.
TEST(StreamZipper, ManyEntriesGoInZip64Records) {
  // The plain end record counts entries in 16 bits, up to 65535.
  constexpr int kEntries = 70000;
  std::vector<std::unique_ptr<TMemoryStream>> parts;
  TStreamZipper zipper;
  for (int i = 0; i < kEntries; ++i) {
    // Each stream is held by its own pointer, so it stays at its address while the vector grows
    // and the reference given to AddEntry is good until SaveToStream.
    parts.push_back(std::make_unique<TMemoryStream>(std::to_string(i)));
    zipper.AddEntry("p" + std::to_string(i), *parts.back(), zemStore);
  }
  TMemoryStream archive;
  zipper.SaveToStream(archive);
  const std::vector<TZipInfo> entries = ListWithLibzip(archive.DataString());
  ASSERT_EQ(entries.size(), static_cast<size_t>(kEntries));
  EXPECT_EQ(entries[69999].Name, "p69999");
  EXPECT_EQ(entries[69999].Data, "69999");
  TMemoryStream back;
  // This index is the first that no longer fits in 16 bits; a count cut to 16 bits would turn it
  // into 0.
  ASSERT_TRUE(UnzipToStream(archive, "p65536", back));
  EXPECT_EQ(back.DataString(), "65536");
}

TEST(StreamZipper, LargeEntriesDeflateInBlocksIntoOneStream) {
  // Many blocks of text that repeat across block boundaries, as a large sheet part does.
  std::string text;
  for (int i = 0; text.size() < (size_t(9) << 20) + 12345; ++i)
    text += "<table:table-row><table:table-cell office:value=\"" + std::to_string(i % 977) +
            "\"/></table:table-row>";
  TMemoryStream part(text);
  TStreamZipper zipper;
  zipper.AddEntry("content.xml", part);
  TMemoryStream archive;
  zipper.SaveToStream(archive);
  // The archive has to be below a twentieth of the text, which shows that the repeating markup is
  // really being compressed.
  EXPECT_LT(archive.Size(), static_cast<int64_t>(text.size() / 20));
  const std::vector<TZipInfo> entries = ListWithLibzip(archive.DataString());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Method, ZIP_CM_DEFLATE);
  // EXPECT_EQ would print both texts of some nine megabytes on a mismatch, so only the comparison
  // is tested.
  EXPECT_TRUE(entries[0].Data == text);
}

TEST(StreamZipper, PartsDeflatedWhileWrittenGiveTheSameEntries) {
  std::string text;
  for (int i = 0; text.size() < (size_t(3) << 20); ++i) text += "<row r=\"" + std::to_string(i) + "\"/>";
  TMemoryStream plain(text);
  TsDeflatingStream deflating;
  // The text goes in by pieces of 70000 bytes, with the last one cut to what is left, while the
  // plain stream offers it whole.
  for (size_t i = 0; i < text.size(); i += 70000)
    deflating.WriteBuffer(text.data() + i, static_cast<int64_t>(std::min<size_t>(70000, text.size() - i)));
  TsDeflatingStream empty;
  TStreamZipper a;
  a.AddEntry("x.xml", plain);
  TStreamZipper b;
  b.AddDeflatedEntry("x.xml", deflating);
  b.AddDeflatedEntry("empty.xml", empty);
  TMemoryStream archiveA, archiveB;
  a.SaveToStream(archiveA);
  b.SaveToStream(archiveB);
  const std::vector<TZipInfo> entries = ListWithLibzip(archiveB.DataString());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].Data == text);
  EXPECT_TRUE(entries[1].Data.empty());
  // However the bytes came, the deflated data are the same (behind the local header).
  const size_t data = 30 + std::string("x.xml").size();
  // Offsets 14 to 25 of a local header hold the checksum, the packed size and the unpacked size.
  // The time and date just before them are left out, as they may differ between the archives. The
  // data start at 30 + 5 = 35.
  EXPECT_EQ(archiveA.DataString().substr(14, 12), archiveB.DataString().substr(14, 12));
  EXPECT_EQ(archiveA.DataString().substr(data, 4096), archiveB.DataString().substr(data, 4096));
}

TEST(StreamZipper, TextPrependedAtTheEndComesFirstInTheEntry) {
  // A body of several blocks, and none at all: the head stands before it in both.
  std::string body;
  for (int i = 0; body.size() < (size_t(2) << 20) + 777; ++i)
    body += "<si><t>Name " + std::to_string(i) + "</t></si>";
  const std::string head = "<sst count=\"12\">";
  TsDeflatingStream large, headOnly;
  large.WriteBuffer(body.data(), static_cast<int64_t>(body.size()));
  // The head is added after the body, as a writer must do when a count is known only at the end,
  // and still has to be the first thing in the entry.
  large.Prepend(head);
  headOnly.Prepend(head);
  // Size counts the bytes as they were written, head included, and not the deflated ones.
  EXPECT_EQ(large.Size(), static_cast<int64_t>(head.size() + body.size()));
  TStreamZipper zipper;
  zipper.AddDeflatedEntry("a.xml", large);
  zipper.AddDeflatedEntry("b.xml", headOnly);
  TMemoryStream archive;
  zipper.SaveToStream(archive);
  const std::vector<TZipInfo> entries = ListWithLibzip(archive.DataString());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].Data == head + body);
  EXPECT_EQ(entries[1].Data, head);
}

TEST(StreamZipper, WriterTextDeflatedWhileWrittenArrivesWhole) {
  // Far more blocks than are in flight, so that blocks come round again; the
  // writer's buffers go in as blocks, with bytes written to the stream itself
  // and a text longer than a buffer between them.
  std::string expected;
  TsDeflatingStream part;
  {
    TXMLTextWriter out(part);
    const auto add = [&](const std::string& APiece) {
      out << APiece;
      expected += APiece;
    };
    for (int i = 0; expected.size() < (size_t(7) << 20); ++i)
      add("<table:table-cell office:value=\"" + std::to_string(i) + "\"/>");
    // The writer must be flushed before anything is written to the stream directly; otherwise the
    // text still in its buffer would land behind those bytes.
    out.Flush();
    const std::string direct = "<direct>" + std::to_string(expected.size()) + "</direct>";
    part.WriteBuffer(direct.data(), static_cast<int64_t>(direct.size()));
    expected += direct;
    add(std::string((size_t(1) << 20) + 3, 'y'));
    for (int i = 0; expected.size() < (size_t(19) << 20); ++i) {
      // Reserve gives room to write in place and Commit takes the pointer behind the last
      // character. An int needs at most 11 characters and the semicolon one more, so 16 are
      // enough.
      char* p = out.Reserve(16);
      p = std::to_chars(p, p + 16, i * 7).ptr;
      *p++ = ';';
      out.Commit(p);
      expected += std::to_string(i * 7) + ";";
    }
    out.Flush();
  }
  // The writer has been flushed and has gone out of scope by now, so the body is complete. The
  // head's 6 characters are the 6 in the size below.
  part.Prepend("<head>");
  EXPECT_EQ(part.Size(), static_cast<int64_t>(expected.size() + 6));
  TStreamZipper zipper;
  zipper.AddDeflatedEntry("content.xml", part);
  TMemoryStream archive;
  zipper.SaveToStream(archive);
  const std::vector<TZipInfo> entries = ListWithLibzip(archive.DataString());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Method, ZIP_CM_DEFLATE);
  EXPECT_TRUE(entries[0].Data == "<head>" + expected);
}

TEST(StreamZipper, ReadsEachStreamFromItsStartWhateverItsPosition) {
  TMemoryStream part(std::string_view("<x>abc</x>"));
  // The position is left at the end on purpose: reading from there would give an empty entry.
  part.Seek(0, soEnd);
  TStreamZipper zipper;
  zipper.AddEntry("a.xml", part);
  TMemoryStream archive(std::string_view("prefix"));
  archive.Seek(0, soEnd);
  zipper.SaveToStream(archive);
  // The archive was written behind the 6 bytes of "prefix". What follows them has to open as an
  // archive by itself.
  TMemoryStream zip(archive.DataString().substr(6));
  TMemoryStream back;
  ASSERT_TRUE(UnzipToStream(zip, "a.xml", back));
  EXPECT_EQ(back.DataString(), "<x>abc</x>");
}

TEST(XMLTextWriter, EscapesLikeTheTextRoutineAndFlushesOnRequest) {
  TMemoryStream stream;
  {
    TXMLTextWriter out(stream);
    // The operator writes markup as it stands, while AppendXMLText escapes; mixing them up would
    // either break the tags or leave the value unescaped.
    out << "<a v=\"";
    out.AppendXMLText("1 < 2 & \"3\" 50%");
    out << "\">";
    out.AppendInt(-42);
    out << '/';
    // A text this short stays in the buffer, so the stream is still empty until Flush.
    EXPECT_EQ(stream.Size(), 0);
    out.Flush();
  }
  EXPECT_EQ(stream.DataString(), "<a v=\"1 &lt; 2 &amp; &quot;3&quot; 50&#37;\">-42/");
}

TEST(XMLTextWriter, PiecesAcrossTheBufferAndLongerThanItArriveInOrder) {
  TMemoryStream stream;
  std::string expected;
  {
    TXMLTextWriter out(stream);
    const auto add = [&](const std::string& APiece) {
      out << APiece;
      expected += APiece;
    };
    // About a megabyte of short pieces comes first, so that the longer ones meet a buffer that is
    // partly filled.
    for (int i = 0; expected.size() < 1000000; ++i) add("<c r=\"A" + std::to_string(i) + "\"/>");
    add(std::string(100000, 'x'));   // crosses the end of the buffer
    add(std::string(3 << 20, 'y'));  // longer than the buffer
    for (int i = 0; i < 100000; ++i) {
      // Text written in place and text passed through the operator alternate here, so the
      // committed characters have to come before the z that follows them.
      char* p = out.Reserve(16);
      p = std::to_chars(p, p + 16, i).ptr;
      *p++ = ';';
      out.Commit(p);
      expected += std::to_string(i) + ";";
      out << 'z';
      expected += 'z';
    }
    out.Flush();
  }
  EXPECT_TRUE(stream.DataString() == expected);
}

TEST(XMLTextWriter, AppendsValidatedTextAsValidXMLTextMakesIt) {
  const std::string texts[] = {"Name 000001",
                               "tab\tline\r\n",
                               "R&D 5% <b>",
                               "'q' \"x\"",
                               "\xC3\xA4 \xE2\x82\xAC",
                               std::string("a\x07") + "b",
                               "a\xFF"
                               "b",
                               "1\x1F<",
                               ""};
  for (const std::string& text : texts) {
    std::string expected = text;
    // ValidXMLText changes its argument in place, so expected holds the repaired and escaped text
    // from here on. The writer has to agree with it in both the text and the verdict, and a change
    // to one routine needs the same change in the other.
    const bool valid = ValidXMLText(expected, true);
    TMemoryStream stream;
    TXMLTextWriter out(stream);
    EXPECT_EQ(out.AppendValidXMLText(text), valid) << expected;
    out.Flush();
    EXPECT_EQ(stream.DataString(), expected);
  }
}

}  // namespace
}  // namespace celvane
