#pragma once
// Test support for the binary Excel formats: a workbook stream split into its
// records (decoded independently of the readers), building streams record by
// record, and wrapping a stream into a compound file.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/biff/dozOLEBasic.h"
#include "model/roDadovedirad.h"
#include "runtime/Streams.h"

namespace celvane::testing {

struct TBiffRecord {
  uint16_t Id = 0;
  std::string Body;
  size_t Offset = 0;  // of the header in the stream

  uint16_t Word(size_t AOffset) const {
    return static_cast<uint16_t>(static_cast<uint8_t>(Body.at(AOffset)) |
                                 (static_cast<uint8_t>(Body.at(AOffset + 1)) << 8));
  }
  uint32_t DWord(size_t AOffset) const { return Word(AOffset) | (uint32_t{Word(AOffset + 2)} << 16); }
};

inline std::vector<TBiffRecord> SplitRecords(const std::string& AStream) {
  std::vector<TBiffRecord> records;
  size_t pos = 0;
  while (pos + 4 <= AStream.size()) {
    TBiffRecord r;
    r.Offset = pos;
    r.Id = static_cast<uint16_t>(static_cast<uint8_t>(AStream[pos]) |
                                 (static_cast<uint8_t>(AStream[pos + 1]) << 8));
    const size_t size =
        static_cast<uint8_t>(AStream[pos + 2]) | (static_cast<uint8_t>(AStream[pos + 3]) << 8);
    r.Body = AStream.substr(pos + 4, size);
    records.push_back(r);
    pos += 4 + size;
  }
  return records;
}

inline std::vector<TBiffRecord> RecordsWithId(const std::vector<TBiffRecord>& ARecords, uint16_t AId) {
  std::vector<TBiffRecord> result;
  for (const TBiffRecord& r : ARecords)
    if (r.Id == AId) result.push_back(r);
  return result;
}

// Little-endian pieces of a hand-made stream.
inline std::string W(uint16_t AValue) {
  return std::string{static_cast<char>(AValue & 0xFF), static_cast<char>(AValue >> 8)};
}
inline std::string DW(uint32_t AValue) {
  return W(static_cast<uint16_t>(AValue)) + W(static_cast<uint16_t>(AValue >> 16));
}
inline std::string Dbl(double AValue) {
  uint64_t bits;
  std::memcpy(&bits, &AValue, 8);
  return DW(static_cast<uint32_t>(bits)) + DW(static_cast<uint32_t>(bits >> 32));
}
inline std::string Rec(uint16_t AId, const std::string& ABody) {
  return W(AId) + W(static_cast<uint16_t>(ABody.size())) + ABody;
}

// The named stream of a compound file held in AFile.
inline std::string StreamOf(const std::string& AFile, const std::string& AName) {
  TMemoryStream file(AFile);
  TMemoryStream doc;
  TOLEStorage::ReadOLEStream(file, doc, AName);
  return doc.DataString();
}

// A compound file holding AStream as its only stream AName.
inline std::string CompoundFile(const std::string& AStream, const std::string& AName) {
  TMemoryStream doc(AStream);
  TMemoryStream file;
  TOLEStorage::WriteOLEStream(file, doc, AName);
  return file.DataString();
}

inline std::string WriteToString(TsWorkbook& ABook, TsSpreadFormatID AFormat) {
  TMemoryStream stream;
  ABook.WriteToStream(stream, AFormat);
  return stream.DataString();
}

inline void ReadFromString(TsWorkbook& ABook, const std::string& AData, TsSpreadFormatID AFormat) {
  TMemoryStream stream(AData);
  ABook.ReadFromStream(stream, AFormat);
}

}  // namespace celvane::testing

namespace celvane::testing {

// A BIFF8 string body: the option byte and 16-bit characters (count written by the caller).
inline std::string U16Body(const std::u16string& AText) {
  std::string s(1, '\x01');
  for (char16_t c : AText) s += W(static_cast<uint16_t>(c));
  return s;
}

// A minimal BIFF8 workbook stream: the globals (BOF, AGlobals, one BOUNDSHEET
// per sheet, EOF), then each sheet's substream (BOF, its records, EOF).
inline std::string Biff8Stream(const std::vector<std::string>& ASheets, const std::string& AGlobals = "") {
  const std::string bof = W(0x0600) + W(0x0005) + W(0x1FD2) + W(0x07CD) + DW(0) + DW(0);
  const std::string sheetBof = W(0x0600) + W(0x0010) + W(0x1FD2) + W(0x07CD) + DW(0) + DW(0);
  std::string s = Rec(0x0809, bof) + AGlobals;
  for (size_t i = 0; i < ASheets.size(); ++i) {
    const std::u16string name = u"Sheet" + std::u16string(1, static_cast<char16_t>(u'1' + i));
    s += Rec(0x0085, DW(0) + std::string(1, '\0') + std::string(1, '\0') +
                         std::string(1, static_cast<char>(name.size())) + U16Body(name));
  }
  s += Rec(0x000A, "");
  for (const std::string& sheet : ASheets) s += Rec(0x0809, sheetBof) + sheet + Rec(0x000A, "");
  return s;
}

// A cell record's row, column and XF.
inline std::string RowColXF(uint16_t ARow, uint16_t ACol, uint16_t AXF = 15) {
  return W(ARow) + W(ACol) + W(AXF);
}

}  // namespace celvane::testing
