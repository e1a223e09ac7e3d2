#pragma once
// The reader of password-protected .xlsx / .xlsm workbooks: such a file is a
// compound file holding the encrypted package. The reader asks for the
// password through the workbook, decrypts the package into memory and reads it
// with the plain package reader; a plain package it reads directly.
#include <string>

#include "formats/ooxml/xlsxdecrypter.h"
#include "formats/ooxml/xlsxooxml_reader.h"

namespace celvane {

class TsSpreadOOXMLReaderCrypto : public TsSpreadOOXMLReader {
 public:
  using TsSpreadOOXMLReader::TsSpreadOOXMLReader;

  // A ZIP package, or a compound file.
  static bool CheckFileFormat(TStream& AStream);
  void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) override;
  // True only while an encrypted package is being recognised and decrypted.
  bool IsEncrypted(TStream& AStream) override;
  bool SupportsDecryption() override { return true; }

 private:
  bool FEncrypted = false;
};

void RegisterOOXMLCryptoFormat();
// The id the registry gave the reader (a user format); -1 before it registered.
TsSpreadFormatID OOXMLCryptoFormatID();

}  // namespace celvane
