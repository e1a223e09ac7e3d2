#pragma once
// The stream the shared-string part is unpacked into. It reads the part while
// it arrives: each si element goes into the table once its end tag is in, so
// neither the part nor a document of it is ever held whole. Only the rPr of a
// run is read as a small document of its own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/package/dozXMLChunkScan.h"
#include "formats/package/dozXMLCommon.h"
#include "model/dozTypes.h"
#include "runtime/Streams.h"

namespace celvane {

class TsSharedStringTable;

class TsOOXMLSharedStringsReader : public TStream {
 public:
  // The workbook's font of a run, from its rPr element.
  using TRunFont = std::function<int32_t(TDOMNode ARunProperties)>;
  TsOOXMLSharedStringsReader(TsSharedStringTable& ATable, TRunFont ARunFont);

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  // Only the count of bytes taken has a position; nothing can be read back.
  int64_t Seek(int64_t, TSeekOrigin) override { return FPart.Total; }
  int64_t GetSize() override { return FPart.Total; }

  // After the last byte: the rest of the part; a part cut off inside an element raises.
  void Finish();

 private:
  void Process(bool AFinal);
  bool ReadPlainItem(std::string_view AData, size_t& APos);
  void Token(const TsXMLChunkToken& AToken);
  void StartTag(const TsXMLChunkToken& AToken);
  void EndElement();
  // The text of a t element: the first node inside it, when that is a text.
  void TakeText(std::string_view ARaw);
  void ReadRunProperties();
  // AName is APlain, bare or with the part's SpreadsheetML prefix or "x:".
  bool NameIs(std::string_view AName, std::string_view APlain) const;

  TsSharedStringTable& FTable;
  TRunFont FRunFont;
  TsXMLChunkScanner FScanner;
  TsStreamedPartText FPart;
  bool FRootSeen = false;
  std::string FPrefix = "x";

  // The open elements, by name as written, and the start tags of the root,
  // the si and the r around an rPr, which give its document the namespaces.
  std::vector<std::string> FOpen;
  size_t FDepth = 0;
  std::string FRootTag, FSiTag, FRunTag;
  // The depths of the si, r and t being read; 0 for none.
  size_t FSiDepth = 0, FRunDepth = 0, FTextDepth = 0;
  // Whether the t being read has had a node yet.
  bool FTextHadNode = false;
  // The rPr being collected and its depth.
  std::string FRunProperties;
  size_t FRunPropertiesDepth = 0;

  std::string FText;
  TsRichTextParams FRuns;
  std::string FScratch;
};

}  // namespace celvane
