#include "formats/ooxml/xlsxooxml_crypto.h"

#include "formats/ooxml/xlsxdecrypter.h"
#include "formats/ooxml/xlsxstrings.h"
#include "model/dozUtils.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

TsSpreadFormatID GOOXMLCryptoFormatID = -1;

// The decrypted package, cleared when the read ends however it ends.
struct TClearedPackage {
  TMemoryStream Stream;
  ~TClearedPackage() { ClearSecret(Stream); }
};

// The password as UTF-16, cleared when it goes.
struct TClearedPassword {
  std::u16string Text;
  ~TClearedPassword() { ClearSecret(Text.data(), Text.size() * sizeof(char16_t)); }
};

}  // namespace

bool TsSpreadOOXMLReaderCrypto::CheckFileFormat(TStream& AStream) {
  if (TsSpreadOOXMLReader::CheckFileFormat(AStream)) return true;
  // Only a compound file with encryption information is an encrypted package:
  // any other one, a damaged one too, is left to the compound-file readers.
  if (GetFileContentKind(AStream) != fckCompoundFile) return false;
  TExcelFileDecryptor decryptor;
  decryptor.ReadEncryptionInfo(&AStream);
  AStream.SetPosition(0);
  return decryptor.FoundEncryptionInfo();
}

bool TsSpreadOOXMLReaderCrypto::IsEncrypted(TStream&) {
  return FEncrypted;
}

void TsSpreadOOXMLReaderCrypto::ReadFromStream(TStream& AStream, const std::string& APassword,
                                               TsStreamParams AParams) {
  FEncrypted = false;
  TClearedPackage package;
  bool decrypted = false;
  {
    TExcelFileDecryptor decryptor;
    AStream.SetPosition(0);
    if (decryptor.IsEncryptedPackage(&AStream)) {
      FEncrypted = true;
      std::string password = APassword;
      try {
        CheckPassword(AStream, password);
        TClearedPassword utf16{UTF8ToUTF16(password)};
        ClearSecret(password.data(), password.size());
        const std::string error = decryptor.Decrypt(&AStream, &package.Stream, utf16.Text);
        // A wrong password, like a missing one, ends the detection of the format too.
        if (error == rsWrongPassword) throw ERoDadovediradPasswordError(error);
        if (!error.empty()) throw ERoDadovediradReader(error);
      } catch (...) {
        ClearSecret(password.data(), password.size());
        FEncrypted = false;
        throw;
      }
      FEncrypted = false;
      decrypted = true;
    } else if (!decryptor.CompoundFileError().empty()) {
      throw ERoDadovediradReader(Format(rsCompoundFileUnreadable, decryptor.CompoundFileError()));
    } else if (decryptor.FoundEncryptionInfo()) {
      // Only a compound file that holds no encryption at all may be tried as a package.
      if (decryptor.IsAgileEncryption()) throw ERoDadovediradPasswordError(rsAgileEncryption);
      throw ERoDadovediradReader(rsEncryptionInfoError + decryptor.ReadEncryptionInfo(&AStream));
    }
    AStream.SetPosition(0);
  }
  if (!decrypted) {
    TsSpreadOOXMLReader::ReadFromStream(AStream, APassword, AParams);
    return;
  }
  package.Stream.SetPosition(0);
  FPartsInMemory = true;
  TsSpreadOOXMLReader::ReadFromStream(package.Stream, "", AParams);
  FPartsInMemory = false;
}

void RegisterOOXMLCryptoFormat() {
  GOOXMLCryptoFormatID = RegisterSpreadFormat(sfUser, SpreadReaderClass<TsSpreadOOXMLReaderCrypto>(), {},
                                              "Excel 2007+ XML", "OOXML", {".xlsx", ".xlsm"});
}

TsSpreadFormatID OOXMLCryptoFormatID() {
  return GOOXMLCryptoFormatID;
}

}  // namespace celvane
