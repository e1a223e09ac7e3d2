/*
 * Reads password-protected workbooks and checks the cells, the messages and the state left behind.
 * The fixture adds the BIFF8 and the encrypted-package format to the plain one its base class
 * registers, which has to happen before a read names a format. Good input is judged by dumping the
 * decrypted workbook and its plain twin to text and comparing the two, or by comparing the
 * decryptor's output byte for byte. Bad input is made by patching or cutting file bytes, and the
 * message is then compared with the expected text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "formats/biff/dozOLEBasic.h"
#include "formats/biff/xlsbiff8.h"
#include "formats/ooxml/xlsxdecrypter.h"
#include "formats/ooxml/xlsxooxml_crypto.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestData.h"

namespace celvane::testing {
namespace {

// The fixtures come from tools/make_encrypted_xlsx.py (password "celvane"),
// except encrypted_libreoffice.xlsx, which LibreOffice 7.4 encrypted.
std::string DataFile(const std::string& AName) {
  return celvane::testing::TestDataDir() + "/ooxml/" + AName;
}

// Every cell of every sheet as text, formula and kind.
std::string Dump(TsWorkbook& ABook) {
  // Positions without a cell leave no line, so two dumps are equal only when the same cells exist.
  // Sheet names and their order count too, since each sheet starts with its name in brackets.
  std::string out;
  for (int32_t i = 0; i < ABook.GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = ABook.GetWorksheetByIndex(i);
    out += "[" + sheet->Name() + "]\n";
    // Both bounds are the index of the last row or column, so the loops include them; otherwise
    // the last row and column would go uncompared.
    for (uint32_t r = 0; r <= sheet->GetLastRowIndex(); ++r)
      for (uint32_t c = 0; c <= sheet->GetLastColIndex(); ++c)
        if (const TCell* cell = sheet->FindCell(r, c))
          out += std::to_string(r) + "," + std::to_string(c) + ":" + std::to_string(cell->ContentType) + ":" +
                 sheet->ReadAsText(cell) + "=" + sheet->ReadFormula(cell) + "\n";
  }
  return out;
}

// Patches AOffset.. of the first place where APattern stands.
std::string Patched(std::string AFile, const std::string& APattern, size_t AOffset,
                    const std::string& ABytes) {
  const size_t at = AFile.find(APattern);
  // A missing pattern fails the test here, and the file is returned as it was. Without the check
  // below, npos + 8 would wrap round to 7 and patch the wrong place.
  EXPECT_NE(at, std::string::npos);
  // As many bytes go out as come in, so everything behind the patch keeps its offset.
  if (at != std::string::npos) AFile.replace(at + AOffset, ABytes.size(), ABytes);
  return AFile;
}

// Copies the four bytes as they lie in memory, which gives the order of the file's fields on a
// little-endian machine: LE32(17) is 11 00 00 00.
std::string LE32(uint32_t AValue) {
  return std::string(reinterpret_cast<const char*>(&AValue), 4);
}

class OoxmlCryptoTest : public OoxmlTest {
 protected:
  // The base class and its members are built first, so its registry scope already stands when
  // these two formats are added.
  OoxmlCryptoTest() {
    RegisterBiff8Format();
    RegisterOOXMLCryptoFormat();
  }
  // The message of the read of AFile's bytes, "" when it succeeds.
  std::string ReadError(const std::string& ABytes, const std::string& APassword = "celvane") {
    // Only ERoDadovediradReader and what derives from it becomes a message. Another exception
    // leaves the function and fails the test.
    try {
      TMemoryStream stream(ABytes);
      FBook.ReadFromStream(stream, OOXMLCryptoFormatID(), APassword);
    } catch (const ERoDadovediradReader& e) {
      return e.what();
    }
    return "";
  }
};

struct TFixturePair {
  const char* Encrypted;
  const char* Plain;
};

TEST_F(OoxmlCryptoTest, RightPasswordOpensTheCellsOfThePlainPackage) {
  const TFixturePair pairs[] = {{"encrypted_aes128.xlsx", "peer_source.xlsx"},
                                {"encrypted_aes192.xlsx", "peer_libreoffice.xlsx"},
                                {"encrypted_aes256.xlsx", "peer_libreoffice.xlsx"},
                                {"encrypted_libreoffice.xlsx", "peer_libreoffice.xlsx"}};
  for (const TFixturePair& pair : pairs) {
    TsWorkbook plain;
    plain.ReadFromFile(DataFile(pair.Plain), OOXMLFormatID());
    TsWorkbook book;
    book.ReadFromFile(DataFile(pair.Encrypted), OOXMLCryptoFormatID(), "celvane");
    EXPECT_EQ(Dump(book), Dump(plain)) << pair.Encrypted;
    // Two empty dumps would be equal as well, so one known cell is checked on its own. Its
    // ampersand also has to come through the XML.
    EXPECT_EQ(book.GetWorksheetByIndex(0)->ReadAsTextAt(1, 0), "Apple & Pear") << pair.Encrypted;
  }
}

TEST_F(OoxmlCryptoTest, DecryptorGivesThePackageCutAtItsStoredSize) {
  // 3343 and 6267 bytes: neither ends on a block boundary.
  const TFixturePair pairs[] = {{"encrypted_aes128.xlsx", "peer_source.xlsx"},
                                {"encrypted_aes192.xlsx", "peer_libreoffice.xlsx"},
                                {"encrypted_aes256.xlsx", "peer_libreoffice.xlsx"}};
  for (const TFixturePair& pair : pairs) {
    TMemoryStream in(FileContent(DataFile(pair.Encrypted)));
    TMemoryStream out;
    TExcelFileDecryptor decryptor;
    EXPECT_TRUE(decryptor.IsEncryptedPackage(&in));
    ASSERT_EQ(decryptor.Decrypt(&in, &out, u"celvane"), "") << pair.Encrypted;
    // AES works in blocks of 16 bytes: 3343 is 208 blocks and 15 bytes, so decryption yields 3344
    // bytes and the last one has to be cut off. For 6267 it is 5 bytes.
    EXPECT_EQ(out.DataString(), FileContent(DataFile(pair.Plain))) << pair.Encrypted;
    // The same streams serve again, the input after a finished decryption and the output with the
    // package still in it. Only the case of the first letter differs, so case has to count in a
    // password.
    EXPECT_EQ(decryptor.Decrypt(&in, &out, u"Celvane"), "Wrong password");
  }
  TExcelFileDecryptor decryptor;
  TMemoryStream plain(FileContent(DataFile("peer_source.xlsx")));
  EXPECT_FALSE(decryptor.IsEncryptedPackage(&plain));
  EXPECT_FALSE(decryptor.IsEncryptedPackage(nullptr));
  EXPECT_EQ(decryptor.ReadEncryptionInfo(&plain), "Wrong file signature");
  // The missing target is reported ahead of the content: this source has the wrong signature too,
  // yet that is not the message.
  EXPECT_EQ(decryptor.Decrypt(&plain, nullptr, u"x"), "streams must be assigned");
}

TEST_F(OoxmlCryptoTest, PasswordsRightWrongAndMissing) {
  const std::string file = DataFile("encrypted_aes256.xlsx");
  // Given is passed to the read and Answer is what the callback returns. A given password is used
  // without asking, and an empty answer counts as no password, with the same message as having no
  // callback.
  struct TCase {
    const char* Given;
    bool HasQuery;
    const char* Answer;
    const char* Error;  // "" when the workbook opens
  } cases[] = {
      {"", false, "", "Password required to open this workbook."},
      {"", true, "", "Password required to open this workbook."},
      {"", true, "celvane", ""},
      {"", true, "wrong", "Wrong password"},
      {"wrong", false, "", "Wrong password"},
      {"celvane", true, "never asked", ""},
  };
  for (const TCase& c : cases) {
    int asked = 0;
    TsWorkbook book;
    if (c.HasQuery)
      book.OnQueryPassword = [&] {
        ++asked;
        return std::string(c.Answer);
      };
    std::string error;
    // Only the password exception is caught, so a failure of another kind ends the test instead of
    // passing for a wrong password.
    try {
      book.ReadFromFile(file, OOXMLCryptoFormatID(), c.Given);
    } catch (const ERoDadovediradPasswordError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.Error) << c.Given << "/" << c.Answer;
    // The callback runs once when it is set and no password was given, otherwise not at all. The
    // answer "wrong" still counts 1, so a refused answer is not asked for again.
    EXPECT_EQ(asked, c.HasQuery && !*c.Given ? 1 : 0) << c.Given << "/" << c.Answer;
    EXPECT_EQ(book.GetWorksheetCount(), *c.Error ? 0 : 2);
  }
}

TEST_F(OoxmlCryptoTest, DetectionReportsPasswordsAndAgileEncryption) {
  ScratchDir dir;
  // The agile rows pass the right password and still expect the message about the encryption,
  // under a known and an unknown extension alike.
  struct TCase {
    const char* Fixture;
    const char* Name;  // the copy's name: the extension decides what is tried first
    const char* Password;
    const char* Error;
  } cases[] = {
      {"encrypted_aes128.xlsx", "a.xlsx", "celvane", ""},
      {"encrypted_aes128.xlsx", "a.dat", "celvane", ""},
      {"encrypted_aes128.xlsx", "a.xlsx", "wrong", "Wrong password"},
      {"encrypted_aes128.xlsx", "a.xls", "", "Password required to open this workbook."},
      {"encrypted_agile.xlsx", "b.xlsx", "celvane", rsAgileEncryption},
      {"encrypted_agile.xlsx", "b.dat", "celvane", rsAgileEncryption},
  };
  for (const TCase& c : cases) {
    const std::string copy = dir.File(c.Name);
    // The stream is a temporary that closes at the end of this statement, so the copy is complete
    // on disk before it is read below.
    std::ofstream(copy, std::ios::binary) << FileContent(DataFile(c.Fixture));
    TsWorkbook book;
    std::string error;
    try {
      book.ReadFromFileAutoDetect(copy, c.Password);
    } catch (const ERoDadovediradReader& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.Error) << c.Fixture << " as " << c.Name;
    if (!*c.Error) {
      EXPECT_EQ(book.GetWorksheetByIndex(0)->ReadAsTextAt(0, 0), "Item");
    }
  }
}

TEST_F(OoxmlCryptoTest, PlainPackageReadsAsThroughThePlainReader) {
  TsWorkbook plain;
  plain.ReadFromFile(DataFile("peer_libreoffice.xlsx"), OOXMLFormatID());
  TsWorkbook book;
  book.ReadFromFile(DataFile("peer_libreoffice.xlsx"), OOXMLCryptoFormatID());
  EXPECT_EQ(Dump(book), Dump(plain));
  // The log has to match as well, so the way through the encrypted format may add no line of its
  // own.
  EXPECT_EQ(book.GetErrorMsg(), plain.GetErrorMsg());
  // A compound file without encryption fails as it does in the plain reader, and no password is asked for.
  std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // The signature and 4088 zero bytes: the start says compound file, but no usable structure
  // follows.
  compound.resize(4096, '\0');
  FBook.OnQueryPassword = [] {
    ADD_FAILURE() << "asked for a password";
    return std::string();
  };
  EXPECT_NE(ReadError(compound), "");
}

TEST_F(OoxmlCryptoTest, CallersStreamStaysUsable) {
  const std::string bytes = FileContent(DataFile("encrypted_aes192.xlsx"));
  TMemoryStream stream(bytes);
  FBook.ReadFromStream(stream, OOXMLCryptoFormatID(), "celvane");
  const std::string first = Dump(FBook);
  EXPECT_EQ(stream.DataString(), bytes);
  // The position is back at 0, so the next read can start without a rewind by the caller.
  EXPECT_EQ(stream.Position(), 0);
  FBook.ReadFromStream(stream, OOXMLCryptoFormatID(), "celvane");
  // The second read replaces the sheets of the first; if it added to them, the dump would be
  // longer.
  EXPECT_EQ(Dump(FBook), first);
}

// The EncryptionInfo of encrypted_aes128.xlsx starts with version 3.2, flags
// $24 and a header of 140 bytes; the verifier follows at offset 152.
TEST_F(OoxmlCryptoTest, DamagedEncryptionInfoAndPackageAreRefused) {
  const std::string file = FileContent(DataFile("encrypted_aes128.xlsx"));
  // The length is passed because the literal holds zero bytes and would otherwise end after the
  // first byte.
  const std::string info = std::string("\x03\x00\x02\x00\x24\x00\x00\x00\x8C\x00\x00\x00", 12);
  const std::string infoError = rsEncryptionInfoError;
  // The package's stored size, 3343 as 8 bytes, stands at the start of its stream.
  const std::string size = std::string("\x0F\x0D\x00\x00\x00\x00\x00\x00", 8);
  // The name as UTF-16 with its terminator, as it stands at the start of the 128-byte directory
  // entry. The entry keeps the stream's size at offset 120, which the row that cuts the stream
  // short patches.
  const std::string entryName("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0\0\0", 30);
  const std::string packageName("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
  const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // Offset counts from the start of Pattern. The header begins at 12, so 12 + 140 gives the
  // verifier at 152; its salt size, salt and encrypted verifier take 4 + 16 + 16 bytes, which puts
  // the hash size at 152 + 36. In the stored size, offset 4 is the upper half, where 0x80000000
  // sets the sign bit of a signed 64-bit number.
  struct TCase {
    const char* What;
    std::string Pattern;
    size_t Offset;
    std::string Bytes;
    std::string Error;
  } cases[] = {
      {"major version 2", info, 0, "\x02", infoError + "File must be created with 2007 or 2010"},
      {"minor version 3", info, 2, "\x03", infoError + "Incorrect File Version"},
      {"agile version", info, 0, std::string("\x04\x00\x04\x00", 4), rsAgileEncryption},
      {"header too small", info, 8, LE32(8), infoError + "Incorrect header size"},
      {"header beyond the stream", info, 8, LE32(0xFFFFFF00u), infoError + "Incorrect header size"},
      {"RC4 through CryptoAPI", info, 12, LE32(0x04),
       infoError + "The workbook is encrypted with RC4, which is not supported; only AES encryption is"},
      {"no encryption flags", info, 12, LE32(0x00),
       infoError + "The encryption header names no encryption (neither AES nor RC4)"},
      {"RC4", info, 20, LE32(0x6801), infoError + "Unknown Encryption Algorithm"},
      {"MD5", info, 24, LE32(0x8003), infoError + "Unknown Hashing Algorithm"},
      {"key size", info, 28, LE32(256), infoError + "Incorrect Key Size"},
      {"salt size", info, 152, LE32(17), infoError + "Incorrect salt size"},
      {"verifier hash size", info, 152 + 36, LE32(0xFFFFFFFFu), infoError + "Incorrect verifier hash size"},
      {"info stream cut short", entryName, 120, LE32(12 + 140 + 20),
       infoError + "EncryptionInfo stream is too short"},
      {"stored size past the data", size, 0, LE32(3343 + 32),
       "The encrypted package is shorter than its stated size"},
      {"huge stored size", size, 4, LE32(0x7FFFFFFFu),
       "The encrypted package is shorter than its stated size"},
      {"2^63 bytes", size, 4, LE32(0x80000000u), "The encrypted package is shorter than its stated size"},
      {"no package stream", packageName, 0, "X", "The file has no EncryptedPackage stream"},
      {"sector shift 30", signature, 0x1E, std::string("\x1E\x00", 2),
       "The file is a compound file, as a password-protected workbook is, but it cannot be read: OLE file "
       "sector shift 30 not supported."},
  };
  for (const TCase& c : cases) {
    // Patched works on its own copy, so each row damages the sound file in one place and the
    // damages do not add up.
    const std::string damaged = Patched(file, c.Pattern, c.Offset, c.Bytes);
    EXPECT_EQ(ReadError(damaged), c.Error) << c.What;
    EXPECT_EQ(FBook.GetWorksheetCount(), 0) << c.What;
    // Only a sound EncryptionInfo makes an encrypted package.
    const bool infoDamaged = c.Error.find("Info") != std::string::npos || c.Error == rsAgileEncryption ||
                             c.Error.find("compound file") != std::string::npos;
    TMemoryStream stream(damaged);
    // Damage to the package alone, such as a false stored size or a renamed stream, leaves the
    // answer true: the check does not depend on the package being readable.
    EXPECT_EQ(TExcelFileDecryptor().IsEncryptedPackage(&stream), !infoDamaged) << c.What;
  }
}

// A compound file that holds no encryption information is no encrypted package:
// a damaged one gets the message of the compound-file reader, not that of the ZIP one.
TEST_F(OoxmlCryptoTest, DamagedCompoundFilesGetTheCompoundFileMessage) {
  ScratchDir dir;
  TMemoryStream cells(std::string(64, '\0'));
  TMemoryStream sound;
  TOLEStorage::WriteOLEStream(sound, cells, "Workbook");
  std::string brokenDirectory = sound.DataString();
  // The first sector of the directory lies far beyond the file.
  std::memcpy(&brokenDirectory[0x30], "\x00\xFF\xFF\x0F", 4);
  const std::string damaged = "The compound file of the workbook is damaged: ";
  // In the first row the version field reads FF FF, which is 65535. In the second the bytes 00 FF
  // FF 0F are 0x0FFFFF00, or 268435200. The third keeps 700 bytes, which end before sector 1,
  // where the directory starts.
  const struct {
    std::string Bytes;
    std::string Error;
  } cases[] = {
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\xFF'),
       damaged + "OLE file version 65535 not supported."},
      {brokenDirectory,
       damaged + "Damaged directory: sector 268435200 lies beyond the end of the file, a bad link"},
      {sound.DataString().substr(0, 700),
       damaged + "Damaged directory: sector 1 lies beyond the end of the file, which is cut short"},
  };
  for (const auto& c : cases) {
    const std::string file = dir.File("damaged.xls");
    // The rows share one file name, so the old content has to be truncated or the tail of a longer
    // file would remain.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.Bytes;
    TsWorkbook book;
    std::string error;
    try {
      book.ReadFromFileAutoDetect(file);
    } catch (const ERoDadovediradReader& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.Error);
  }
}

}  // namespace
}  // namespace celvane::testing
