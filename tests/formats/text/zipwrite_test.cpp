/*
 * Checks the zip writer by reading its archives back, with libzip or with UnzipToStream, and the
 * XML writer by comparing the text it leaves in a stream. Entries come from memory streams that
 * live until SaveToStream has run, and the saved bytes are then checked for order, method and
 * content.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <vector>

#include "formats/text/dozXMLCommon.h"

namespace celvane {
namespace {

struct TZipInfo {
  std::string Name;
  uint16_t Method;
  std::string Data;
};

// Reads the archive back with libzip, an implementation independent of ours.
std::vector<TZipInfo> ListWithLibzip(const std::string& AArchive) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads straight from AArchive, which has to
  // outlive the archive handle.
  zip_source_t* source = zip_source_buffer_create(AArchive.data(), AArchive.size(), 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) {
    // libzip takes the source over only when opening succeeds, so after a failure it still has to
    // be freed here.
    zip_source_free(source);
    ADD_FAILURE() << "libzip refuses the archive: " << zip_error_strerror(&error);
    zip_error_fini(&error);
    return {};
  }
  std::vector<TZipInfo> result;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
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

// A linear congruential generator modulo 2^32 with a fixed seed, so each run gets the same bytes
// (the first is 0xD3). The top byte is taken because the low bits of such a generator repeat after
// short periods.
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
  // 3 << 20 is 3145728 bytes. The entry is added without a method, like content.xml, yet is
  // expected back stored, since deflating noise gains nothing.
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
  // 38 is the 30-byte local header plus the 8 letters of the name, so this also fails if an extra
  // field slips in between.
  EXPECT_EQ(bytes.substr(38, 46), "application/vnd.oasis.opendocument.spreadsheet");

  const std::vector<TZipInfo> entries = ListWithLibzip(bytes);
  // Has to stop the test on a mismatch: the loop below indexes expected by the number of entries
  // found.
  ASSERT_EQ(entries.size(), 4u);
  const struct {
    const char* Name;
    uint16_t Method;
    const std::string* Data;
  } expected[] = {{"mimetype", ZIP_CM_STORE, nullptr},
                  {"content.xml", ZIP_CM_DEFLATE, &xml},
                  {"Pictures/b\xC3\xBCld.bin", ZIP_CM_STORE, &noise},
                  {"empty.xml", ZIP_CM_STORE, nullptr}};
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

TEST(StreamZipper, ReadsEachStreamFromItsStartWhateverItsPosition) {
  TMemoryStream part(std::string_view("<x>abc</x>"));
  // Reading from the current position would give an empty entry.
  part.Seek(0, soEnd);
  TStreamZipper zipper;
  zipper.AddEntry("a.xml", part);
  // The archive goes behind these six bytes; what follows them must be readable alone.
  TMemoryStream archive(std::string_view("prefix"));
  archive.Seek(0, soEnd);
  zipper.SaveToStream(archive);
  TMemoryStream zip(archive.DataString().substr(6));
  TMemoryStream back;
  ASSERT_TRUE(UnzipToStream(zip, "a.xml", back));
  EXPECT_EQ(back.DataString(), "<x>abc</x>");
}

TEST(XMLTextWriter, EscapesLikeTheTextRoutineAndFlushesOnRequest) {
  TMemoryStream stream;
  {
    TXMLTextWriter out(stream);
    out << "<a v=\"";
    out.AppendXMLText("1 < 2 & \"3\" 50%");
    out << "\">";
    out.AppendInt(-42);
    out << '/';
    EXPECT_EQ(stream.Size(), 0);
    out.Flush();
  }
  EXPECT_EQ(stream.DataString(), "<a v=\"1 &lt; 2 &amp; &quot;3&quot; 50&#37;\">-42/");
}

}  // namespace
}  // namespace celvane
