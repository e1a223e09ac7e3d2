// The virtual file system over a compound file: paths, masks, names, opening
// modes and the streams of a layer.
#include <gtest/gtest.h>

#include "formats/biff/dozOLEBasic.h"

namespace celvane {
namespace {

// The casts to uint8_t matter where char is signed: a byte of 0x80 or more would otherwise turn
// negative and spill ones into the upper bits.
uint16_t U16(const std::string& B, size_t AOffset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(B.at(AOffset)) |
                               (static_cast<uint8_t>(B.at(AOffset + 1)) << 8));
}

// A linear congruential generator, of which the top byte is kept because the low bits of such a
// sequence repeat after a short period. The same count and seed give the same bytes, so the tests
// call it again for the expected content.
std::string Pattern(size_t ACount, uint32_t ASeed = 3) {
  std::string s(ACount, '\0');
  uint32_t x = ASeed;
  for (size_t i = 0; i < ACount; ++i) {
    x = x * 1664525u + 1013904223u;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

// Writes APiece bytes at a time, with a shorter last piece. Empty content writes nothing but still
// creates the stream. APiece must be above 0, or the loop would not move on.
void WriteFile(TVirtualLayer& ALayer, const std::string& APath, const std::string& AContent, size_t APiece) {
  std::unique_ptr<TVirtualLayer_Stream> stream = ALayer.OpenStream(APath, fmCreate);
  for (size_t at = 0; at < AContent.size(); at += APiece) {
    const size_t n = std::min(APiece, AContent.size() - at);
    stream->WriteBuffer(AContent.data() + at, static_cast<int64_t>(n));
  }
  stream->Close();
}

// A new compound file holding the given streams, each written in pieces.
std::string MakeFile(const std::vector<std::pair<std::string, std::string>>& AFiles,
                     size_t APiece = 1 << 20) {
  TMemoryStream file;
  TVirtualLayer_OLE layer(&file);
  layer.Format();
  for (const auto& [path, content] : AFiles) WriteFile(layer, path, content, APiece);
  // The layer is closed before the bytes are taken, so they are those of a finished file.
  layer.Close();
  return file.DataString();
}

std::string ReadFile(TVirtualLayer& ALayer, const std::string& APath) {
  std::unique_ptr<TVirtualLayer_Stream> stream = ALayer.OpenStream(APath, fmOpenRead);
  std::string content(static_cast<size_t>(stream->Size()), '\0');
  stream->ReadBuffer(content.data(), static_cast<int64_t>(content.size()));
  return content;
}

// Returns the message of the expected exception type or of one derived from it. An exception of
// another type passes through and fails the test. When nothing is thrown, the text returned
// differs from each expected message, so the comparison fails too.
template <typename AException>
std::string MessageOf(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const AException& e) {
    return e.what();
  }
  return "no exception";
}

TEST(OLEPaths, NormalizePath) {
  // The results begin and end with a slash, whether or not the input did, so a file name comes
  // back looking like a folder.
  const std::pair<const char*, const char*> cases[] = {
      {"", "/"},
      {"a/./b", "/a/b/"},
      {"/a/b/../c", "/a/c/"},
      {"/a/../../b/", "/a/b/"},     // ".." takes whatever stands before it
      {"/x/./y/./z", "/x/y/./z/"},  // only the first "/./"
      {"/Workbook", "/Workbook/"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(TVirtualLayer::NormalizePath(path), expected) << path;
}

TEST(OLEPaths, SplitPath) {
  // The cut falls behind the last slash. A path without a slash goes wholly to the folder part and
  // leaves the name empty.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/Book", "/", "Book"}, {"/a/b/", "/a/b/", ""}, {"Book", "Book", ""}, {"/a/b/c", "/a/b/", "c"}};
  for (const auto& [path, folder, name] : cases) {
    std::string f;
    std::string n;
    TVirtualLayer::SplitPath(path, f, n);
    EXPECT_EQ(f, folder) << path;
    EXPECT_EQ(n, name) << path;
  }
}

TEST(OLEPaths, MaskMatching) {
  // Letter case counts here, "*" also matches an empty name, and an empty mask matches nothing but
  // an empty name. A "?" stands for one character on either side: the mask "Book" matches the name
  // "B?ok".
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"Book", "Book", true}, {"Book", "Book1", false}, {"Book", "book", false},  {"Book", "Boo", false},
      {"*", "", true},        {"*", "Workbook", true},  {"*.xls", "a.xls", true}, {"*.xls", "a.xlsx", false},
      {"B??k", "Book", true}, {"Book", "B?ok", true},   {"", "", true},           {"", "a", false},
      {"a*", "a", true},
  };
  for (const auto& [mask, name, expected] : cases)
    EXPECT_EQ(TMaskFile(mask).Matches(name), expected) << mask << " / " << name;
}

TEST(OLELayer, NamesIgnoreAsciiCaseWhenOpeningOnly) {
  const std::string f = MakeFile({{"/BOOK", "upper"}, {"/A", "one"}});
  TMemoryStream file(f);
  TVirtualLayer_OLE layer(&file);
  ASSERT_TRUE(layer.Initialize());
  // FileExists wants the exact case while OpenStream does not. A false answer here therefore does
  // not mean that opening the same path would fail.
  EXPECT_FALSE(layer.FileExists("/Book"));
  EXPECT_TRUE(layer.FileExists("/BOOK"));
  EXPECT_EQ(ReadFile(layer, "/book"), "upper");
  EXPECT_EQ(ReadFile(layer, "/A"), "one");
  // The root is reached by the path "/" and not by its own entry name, so that name gives -1, the
  // result for an entry not found.
  EXPECT_EQ(layer.FindEntry("/Root Entry"), -1);
  EXPECT_EQ(MessageOf<EStreamError>([&] { layer.OpenStream("/Missing", fmOpenRead); }),
            "Unable to open /Missing: the compound file holds no stream of that name");
  // The root is no file, not even to be made anew.
  EXPECT_EQ(MessageOf<EStreamError>([&] { layer.OpenStream("/", fmCreate); }),
            "Unable to open /: it is a storage, not a stream");
  EXPECT_EQ(MessageOf<EStreamError>([&] { layer.OpenStream("/BOOK/x", fmCreate); }),
            "Unable to open /BOOK/x: /BOOK/ is a stream, not a storage");

  // The empty path is taken as the root, and the list reports it in its normalized form.
  const std::unique_ptr<TVirtualLayer_FolderList> list = layer.ListFolder("", "*");
  ASSERT_EQ(list->Items.size(), 2u);
  EXPECT_EQ(list->Path, "/");
  for (const TVirtualLayer_Item& item : list->Items) {
    EXPECT_FALSE(item.IsFolder);
    EXPECT_EQ(item.Size, item.Name == "BOOK" ? 5 : 3);
  }
}

// A name cut to fit would be another stream's name, or open as nothing later.
TEST(OLELayer, NameLongerThan31UnitsIsRefused) {
  const std::string longest(31, 'n');
  const std::string f = MakeFile({{"/" + longest, "x"}});
  // The directory starts at byte 1024, behind the header and sector 0; entry 1 follows 128 bytes
  // later and keeps its name's length at byte 64. 31 units and the closing zero take 2 * 31 + 2 =
  // 64 bytes, the whole name field.
  EXPECT_EQ(U16(f, 1024 + 128 + 64), 64);
  TMemoryStream file(f);
  TVirtualLayer_OLE layer(&file);
  ASSERT_TRUE(layer.Initialize());
  EXPECT_EQ(ReadFile(layer, "/" + longest), "x");
  const std::string name = longest + "n";
  EXPECT_EQ(MessageOf<EStreamError>([&] { layer.OpenStream("/" + name, fmCreate); }),
            "Unable to open /" + name + ": the name is longer than the 31 characters a compound file allows");
  // The refused call must leave no entry behind, so the listing still holds the one stream.
  EXPECT_EQ(layer.ListFolder("/", "*")->Items.size(), 1u);
}

TEST(OLELayer, WritingInPiecesGivesTheSameFile) {
  // One size stays below the cutoff of 4096 bytes and one ends above it. Written 7 bytes at a
  // time, the larger stream is short at first and crosses the cutoff on the way, yet the file must
  // equal the one written in a single call, byte for byte.
  for (size_t size : {size_t{3000}, size_t{10000}}) {
    const std::string content = Pattern(size);
    TMemoryStream document(content);
    TMemoryStream whole;
    TOLEStorage::WriteOLEStream(whole, document, "Workbook");
    EXPECT_EQ(MakeFile({{"/Workbook", content}}, 7), whole.DataString()) << size;
  }
}

// Entries: root, A (the root's child), B (A's right sibling), C (B's right
// sibling). B is freed in the middle of the directory, as a program that
// deletes it leaves it: zero, with NOSTREAM links.
TEST(OLELayer, FreeEntryInTheMiddleIsSkipped) {
  std::string f = MakeFile({{"/A", "first"}, {"/B", "second"}, {"/C", "third"}});
  const auto entry = [](int AIndex) { return size_t{1024} + 128 * AIndex; };
  // Bytes 72 to 75 of an entry hold its right sibling. B's link has to be copied to A before the
  // next line overwrites B, or the way to C would be lost.
  f.replace(entry(1) + 72, 4, f.substr(entry(2) + 72, 4));  // A's right sibling is now C
  TWCBFStructuredStorageDirectoryEntry::Free().Encode(reinterpret_cast<uint8_t*>(f.data() + entry(2)));
  TMemoryStream file(f);
  TVirtualLayer_OLE layer(&file);
  ASSERT_TRUE(layer.Initialize());
  EXPECT_EQ(ReadFile(layer, "/A"), "first");
  EXPECT_EQ(ReadFile(layer, "/C"), "third");
  EXPECT_FALSE(layer.FileExists("/B"));
  const std::unique_ptr<TVirtualLayer_FolderList> list = layer.ListFolder("/", "*");
  ASSERT_EQ(list->Items.size(), 2u);
  EXPECT_EQ(list->Items[0].Name, "A");
  EXPECT_EQ(list->Items[1].Name, "C");
  // A free entry is ordinary and not damage, so nothing is noted.
  EXPECT_TRUE(layer.Problems().empty());
  // A new stream takes the free entry.
  std::unique_ptr<TVirtualLayer_Stream> added = layer.OpenStream("/D", fmCreate);
  added->Close();
  // FindEntry returns the index in the directory. 2 was B's place, which shows that the entry was
  // reused and the directory did not grow.
  EXPECT_EQ(layer.FindEntry("/D"), 2);
}

TEST(OLELayer, RecreatingAStreamFreesItsSectors) {
  TMemoryStream file;
  {
    // The block ends this layer before a second one opens the same memory stream, so the checks
    // below read what was written to the file and not what the first layer held.
    TVirtualLayer_OLE layer(&file);
    layer.Format();
    WriteFile(layer, "/A", Pattern(20000), 1 << 20);
    WriteFile(layer, "/A", "short now", 4);
    WriteFile(layer, "/B", Pattern(20000, 9), 1 << 20);
    layer.Close();
  }
  TVirtualLayer_OLE layer(&file);
  ASSERT_TRUE(layer.Initialize());
  EXPECT_EQ(ReadFile(layer, "/A"), "short now");
  EXPECT_EQ(ReadFile(layer, "/B"), Pattern(20000, 9));
  // B took A's old sectors: the file holds one 20000-byte stream, not two.
  EXPECT_LT(file.Size(), 512 + 60 * 512);
}

TEST(OLELayer, OverwriteInsideShortStream) {
  const std::string base = Pattern(4000);
  const std::string patch = Pattern(200, 11);
  struct Case {
    int64_t At;
    size_t Length;
  };
  // Within the mini stream, and across the cutoff (the stream moves to normal sectors).
  for (const Case c : {Case{100, 50}, Case{3990, 200}, Case{10, 200}}) {
    SCOPED_TRACE(c.At);
    std::string expected = base;
    // The replaced length is capped at what the stream still holds: at 3990 that is 10 bytes, in
    // whose place all 200 bytes of the patch go. This is how an overwrite that runs past the end
    // has to behave.
    expected.replace(static_cast<size_t>(c.At), std::min(c.Length, base.size() - static_cast<size_t>(c.At)),
                     patch.substr(0, c.Length));
    TMemoryStream file;
    {
      TVirtualLayer_OLE layer(&file);
      layer.Format();
      std::unique_ptr<TVirtualLayer_Stream> stream = layer.OpenStream("/Workbook", fmCreate);
      stream->WriteBuffer(base.data(), static_cast<int64_t>(base.size()));
      stream->SetPosition(c.At);
      stream->WriteBuffer(patch.data(), static_cast<int64_t>(c.Length));
      EXPECT_EQ(stream->Size(), static_cast<int64_t>(expected.size()));
      stream->Close();
      layer.Close();
    }
    TMemoryStream document;
    TOLEStorage::ReadOLEStream(file, document, "Workbook");
    EXPECT_EQ(document.DataString(), expected);
  }
}

TEST(OLELayer, ModeAndSeekErrors) {
  // One stream on each side of the cutoff, because the mode and seek checks have to hold for
  // normal sectors and for the mini stream alike.
  const std::string f = MakeFile({{"/Big", Pattern(5000)}, {"/Small", "abc"}});
  TMemoryStream file(f);
  TVirtualLayer_OLE layer(&file);
  ASSERT_TRUE(layer.Initialize());
  char buffer[8];
  for (const char* path : {"/Big", "/Small"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(MessageOf<EStreamError>([&] { layer.OpenStream(path, fmOpenWrite)->Read(buffer, 1); }),
              "Stream can not be read, open for write only");
    EXPECT_EQ(MessageOf<EStreamError>([&] { layer.OpenStream(path, fmOpenRead)->Write(buffer, 1); }),
              "Stream can not be written, open for read only");
    std::unique_ptr<TVirtualLayer_Stream> stream = layer.OpenStream(path, fmOpenRead);
    EXPECT_EQ(MessageOf<EStreamError>([&] { stream->Seek(-1, soCurrent); }),
              "Trying to move to before beginning of stream.");
    // One byte more than the size, counted back from the end, is the first position before the
    // start.
    EXPECT_EQ(MessageOf<EStreamError>([&] { stream->Seek(-stream->Size() - 1, soEnd); }),
              "Trying to move to before beginning of stream.");
    EXPECT_EQ(MessageOf<Exception>([&] { stream->Seek(0, static_cast<TSeekOrigin>(7)); }),
              "Invalid Seek mode");
    // The stream still works after the refused seeks. One byte is left, so a request for 8 returns
    // 1 and the next returns 0: a short read is no error for Read.
    EXPECT_EQ(stream->Seek(-1, soEnd), stream->Size() - 1);
    EXPECT_EQ(stream->Read(buffer, 8), 1);
    EXPECT_EQ(stream->Read(buffer, 8), 0);
  }
  // A seek anywhere in a long stream reads the right bytes.
  const std::string big = Pattern(5000);
  std::unique_ptr<TVirtualLayer_Stream> stream = layer.OpenStream("/Big", fmOpenRead);
  // The order jumps from the last byte back to the first, then tests both sides of the sector
  // boundary at 512, a place just inside the fifth sector and the first byte of the ninth. Both
  // backward and forward moves have to find the right sector.
  for (int64_t at : {4999, 0, 511, 512, 2049, 4096}) {
    stream->SetPosition(at);
    ASSERT_EQ(stream->Read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], big[static_cast<size_t>(at)]) << at;
  }
}

TEST(OLELayer, RefusedOperations) {
  TMemoryStream file;
  TVirtualLayer_OLE layer(&file);
  layer.Format();
  const std::string refused = "Not implemented or not possible to be done.";
  // The path "/a" does not exist in this empty file, yet the message is about the operation and
  // not about a missing file.
  EXPECT_EQ(MessageOf<Exception>([&] { layer.LayerRenameFile("/a", "/b"); }), refused);
  EXPECT_EQ(MessageOf<Exception>([&] { layer.LayerDeleteFile("/a"); }), refused);
  EXPECT_EQ(MessageOf<Exception>([&] { layer.LayerMakeFolder("/a"); }), refused);
  EXPECT_EQ(MessageOf<Exception>([&] { layer.LayerRemoveFolder("/a"); }), refused);
  EXPECT_FALSE(layer.LayerIsReadOnly("/a"));
  EXPECT_TRUE(layer.LayerFlush());
}

TEST(OLELayer, NoCompoundFileSaysWhatTheFileIs) {
  const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // The order of the checks shows in the short inputs. With the signature, 308 bytes count as a
  // file cut inside its header; 511 zero bytes are just as incomplete but lack the signature, so
  // they are no compound file at all.
  const std::pair<std::string, const char*> cases[] = {
      {std::string(), "the file is empty"},
      {std::string("PK\x03\x04", 4) + std::string(600, '\0'),
       "the file is a ZIP package, not a compound file"},
      {signature + std::string(300, '\0'), "the file is cut short inside its header"},
      {std::string(2048, 'x'), "the file is not a compound file"},
      {std::string(511, '\0'), "the file is not a compound file"},
  };
  for (const auto& [input, reason] : cases) {
    SCOPED_TRACE(reason);
    TMemoryStream file(input);
    TVirtualLayer_OLE layer(&file);
    // Initialize reports a foreign file by returning false and throws nothing. The layer can still
    // be asked afterwards: it finds no files, and opening one throws with the same reason.
    EXPECT_FALSE(layer.Initialize());
    EXPECT_EQ(layer.NotCompoundReason(), reason);
    EXPECT_FALSE(layer.FileExists("/Workbook"));
    EXPECT_EQ(MessageOf<EStreamError>([&] { layer.OpenStream("/Workbook", fmOpenRead); }),
              std::string("Unable to open /Workbook: ") + reason);
  }
}

}  // namespace
}  // namespace celvane
