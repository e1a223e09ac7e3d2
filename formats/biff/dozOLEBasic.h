#pragma once
// Whole-stream access to compound files (OLE2 structured storage), the only
// way the BIFF5 and BIFF8 readers and writers and the decryption of protected
// packages reach them. The content checks use TVirtualLayer_OLE directly.
//
// A missing stream, for every caller: ReadOLEStream raises EStreamError whose
// message starts "Unable to open /<name>" and says why: the compound file has
// no stream of that name (damage of its directory passed over on the way is
// named too), or AStream is no compound file at all (empty, a ZIP package, cut
// short inside its header, something else). A stream that exists with size 0
// is not missing: it gives an empty AOLEDocument and no error, and a caller
// that cannot use an empty stream rejects it itself. A damaged stream raises
// Exception "Damaged stream /<name>: " and the damage (cut short, a loop, a
// bad link); a damaged structure without which nothing can be read, e.g.
// "Damaged directory: ...". A caller that must tell a missing stream from a
// damaged file asks TVirtualLayer_OLE::FileExists first (after Initialize),
// which answers False for a missing stream and for a stream that is no
// compound file; note that FileExists compares the name exactly, while opening
// ignores the case of ASCII letters. Damage that did not stop the read (a
// skipped branch of the directory, a lost part of the FAT no read needed)
// comes back in AProblems, for the workbook's error log.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/biff/dozOLELayer.h"
#include "runtime/Streams.h"

namespace celvane {

class TOLEStorage {
 public:
  // Streams a new compound file holds beside its main one: name and bytes.
  using TOLEMoreStreams = std::vector<std::pair<std::string, std::string>>;

  // Writes AOLEDocument as the only stream of a new compound file. An existing
  // file is kept unless AOverwriteExisting ("File "%s" already exists."); the
  // new file is written under a private temporary name in the same folder and
  // renamed into place, so a failed write leaves an existing file intact.
  static void WriteOLEFile(const std::string& AFileName, TStream& AOLEDocument, bool AOverwriteExisting,
                           const std::string& AStreamName);
  // Writes a new compound file into AStream with AOLEDocument (all of it, from
  // its start) as the stream AStreamName, and AMore beside it.
  static void WriteOLEStream(TStream& AStream, TStream& AOLEDocument, const std::string& AStreamName,
                             const TOLEMoreStreams& AMore = {});
  // Writes what AWriteContent writes as the only stream of a new compound file,
  // as WriteOLEFile does with a stream, but straight into the file's sectors
  // through a small buffer: a large stream is never held in memory whole.
  // AWriteContent may seek back into what it wrote and overwrite it. The
  // streams of AMore follow beside it.
  using TOLEContentWriter = std::function<void(TStream&)>;
  static void WriteOLEFile(const std::string& AFileName, bool AOverwriteExisting,
                           const std::string& AStreamName, const TOLEContentWriter& AWriteContent,
                           const TOLEMoreStreams& AMore = {});
  // Replaces the content of AOLEDocument by the stream AStreamName of the
  // compound file in AStream and rewinds it. See above for a missing stream.
  static void ReadOLEStream(TStream& AStream, TMemoryStream& AOLEDocument, const std::string& AStreamName);
  static void ReadOLEStream(TStream& AStream, TMemoryStream& AOLEDocument, const std::string& AStreamName,
                            std::vector<std::string>& AProblems);
  // The stream AStreamName as pieces that follow each other. AFileBytes holds
  // all of AStream in memory (or is empty): where the stream lies in it, the
  // pieces are its runs of consecutive sectors there and nothing is copied;
  // otherwise (a short stream, damage, no AFileBytes) the stream is read into
  // ACopy, the one piece. Missing streams and damage raise as for ReadOLEStream.
  static std::vector<std::string_view> OLEStreamPieces(TStream& AStream, std::string_view AFileBytes,
                                                       TMemoryStream& ACopy, const std::string& AStreamName,
                                                       std::vector<std::string>& AProblems);
};

}  // namespace celvane
