#pragma once
// content.xml cut into the pieces the reader takes one at a time while the
// part unpacks, so that the DOM of a large sheet never exists whole: the part
// before the body, the start tags of the spreadsheet and of each table, every
// row, and every other child of a table or of the spreadsheet.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/package/dozXMLChunkScan.h"
#include "runtime/Streams.h"

namespace celvane {

// What the scanner hands on. The text pieces lie in the scanner's buffer and
// may be changed in place (parsed in place); they are gone after the call.
class IsOdsContentHandler {
 public:
  virtual ~IsOdsContentHandler() = default;
  // Everything before the start tag of office:body, closed with the end tag
  // of the document element (ABodyFollows); without a body, the whole part as it is.
  virtual void Head(char* AText, size_t ASize, bool ABodyFollows) = 0;
  // Start tags, written as empty elements ("<table:table ... />").
  virtual void SpreadsheetStart(std::string& ATag) = 0;
  virtual void SpreadsheetChild(char* AText, size_t ASize) = 0;
  virtual void TableStart(std::string& ATag) = 0;
  virtual void TableChild(char* AText, size_t ASize) = 0;
  // Row groups, header rows and the plain row wrapper, by element name.
  virtual void RowContainerStart(std::string_view AName) = 0;
  virtual void RowContainerEnd(std::string_view AName) = 0;
  // ADirect: the row is a child of the table itself.
  virtual void Row(char* AText, size_t ASize, bool ADirect) = 0;
  virtual void TableEnd() = 0;
};

// A stream that takes the bytes of content.xml and hands the pieces to its
// handler as soon as they are complete. It cannot be read back; its position
// is the count of bytes written.
class TsOdsContentScanner : public TStream {
 public:
  explicit TsOdsContentScanner(IsOdsContentHandler& AHandler) : FHandler(AHandler) {}

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  // Only the position can be asked; moves are ignored.
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;

  // After the last byte: hands on what is left; raises ERoDadovediradReader
  // for a document that ends inside a piece.
  void Finish();

 private:
  enum TState : uint8_t { stHead, stBody, stSpreadsheet, stTable, stContainer, stAfterBody };
  enum TTarget : uint8_t { tgNone, tgSpreadsheetChild, tgTableChild, tgRow, tgIgnore };

  void Scan();
  bool FindRowEnd();
  void StartTag(size_t APos, const TsXMLChunkToken& AToken, size_t AEnd);
  void EndTag(const TsXMLChunkToken& AToken);
  void Deliver(size_t AEnd);
  void Compact();
  [[noreturn]] void Malformed(const std::string& AReason) const;

  IsOdsContentHandler& FHandler;
  TsXMLChunkScanner FTokens;
  std::string FData;
  size_t FPos = 0;
  int64_t FDiscarded = 0;  // bytes of the part before FData[0]
  int64_t FWritten = 0;
  TState FState = stHead;
  std::string FRootName;
  std::vector<std::string> FContainers;
  // The piece being collected: its start in FData, its depth, where it goes.
  TTarget FTarget = tgNone;
  size_t FCaptureStart = 0;
  int64_t FCaptureDepth = 0;
  bool FDirectRow = false;
  bool FFastRow = false;
};

}  // namespace celvane
