#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "formats/package/dozXMLCommon.h"
#include "formats/package/dozXMLCommon_inflate.h"
#include "formats/package/packagestrings.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

// Serves the archive to the ZIP library straight from the caller's stream, so
// that a package on disk is never copied into memory as a whole.
struct TZipStreamSource {
  TStreamUnzipper* Owner;
  int64_t Size = 0;
  int64_t Position = 0;
  zip_error_t Error{};

  static zip_int64_t Callback(void* AUserData, void* AData, zip_uint64_t ALength, zip_source_cmd_t ACommand) {
    auto* self = static_cast<TZipStreamSource*>(AUserData);
    try {
      return self->Handle(AData, ALength, ACommand);
    } catch (...) {
      self->Owner->FPendingError = std::current_exception();
      zip_error_set(&self->Error, ZIP_ER_READ, 0);
      return -1;
    }
  }

  zip_int64_t Handle(void* AData, zip_uint64_t ALength, zip_source_cmd_t ACommand) {
    TStream& stream = *Owner->InputStream;
    switch (ACommand) {
      case ZIP_SOURCE_OPEN:
        Size = stream.Size();
        Position = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        const int64_t count =
            std::min<int64_t>(static_cast<int64_t>(std::min<zip_uint64_t>(ALength, INT64_MAX)),
                              std::max<int64_t>(Size - Position, 0));
        if (count == 0) return 0;
        stream.Seek(Position, soBeginning);
        const int64_t read = stream.Read(AData, count);
        Position += read;
        return read;
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(AData);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(stream.Size());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&Error, AData, ALength);
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_SEEK: {
        const zip_int64_t pos = zip_source_seek_compute_offset(
            static_cast<zip_uint64_t>(Position), static_cast<zip_uint64_t>(Size), AData, ALength, &Error);
        if (pos < 0) return -1;
        Position = pos;
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return Position;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
      default:
        zip_error_set(&Error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

// What TStreamUnzipper's open archive holds: outside the anonymous namespace,
// as the fields of a class with linkage must be.
namespace unzipdetail {

struct TZipDiscard {
  void operator()(zip_t* AArchive) const { zip_discard(AArchive); }
};

struct TZipEntry {
  std::string FoldedName;
  zip_uint64_t Index;
};

}  // namespace unzipdetail

namespace {

using unzipdetail::TZipDiscard;
using unzipdetail::TZipEntry;

struct TZipFileClose {
  void operator()(zip_file_t* AFile) const { zip_fclose(AFile); }
};

[[noreturn]] void RaiseZipError(const std::string& AReason) {
  throw ERoDadovediradReader(Format(rsZipUnreadable, AReason));
}

// Checks the whole central directory against the package's declared size.
// Returns the entries sorted by folded name, entries of one name in directory order.
std::vector<TZipEntry> ScanDirectory(zip_t* AArchive, const TsZipLimits& ALimits) {
  const zip_int64_t count = zip_get_num_entries(AArchive, 0);
  std::vector<TZipEntry> entries;
  entries.reserve(static_cast<size_t>(std::max<zip_int64_t>(count, 0)));
  int64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(AArchive, static_cast<zip_uint64_t>(i), 0, &st) != 0)
      RaiseZipError(zip_strerror(AArchive));
    if (!(st.valid & ZIP_STAT_NAME) || !st.name) RaiseZipError("an entry has no name");
    if (st.valid & ZIP_STAT_SIZE) {
      total += static_cast<int64_t>(
          std::min<zip_uint64_t>(st.size, static_cast<zip_uint64_t>(ALimits.MaxPackageSize) + 1));
      if (total > ALimits.MaxPackageSize)
        throw ERoDadovediradReader(Format(rsZipPackageTooLarge, ALimits.MaxPackageSize));
    }
    entries.push_back({UTF8LowerCase(st.name), static_cast<zip_uint64_t>(i)});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TZipEntry& A, const TZipEntry& B) { return A.FoldedName < B.FoldedName; });
  return entries;
}

// What the sink of an entry gets per write, from either inflate.
constexpr size_t kExtractPieceSize = 65536;

std::string CrcMismatchProblem(const std::string& AName) {
  return Format("The ZIP entry \"%s\" does not match its checksum (CRC); what it holds is read.", AName);
}

// What the ZIP library says of deflated data that zlib finds broken.
std::string DamagedDataReason() {
  zip_error_t error;
  zip_error_init(&error);
  zip_error_set(&error, ZIP_ER_ZLIB, Z_DATA_ERROR);
  std::string reason = zip_error_strerror(&error);
  zip_error_fini(&error);
  return reason;
}

// The bytes of an entry unpacked so far stay within what its header declares and within
// the compression ratio that only a ZIP bomb exceeds.
void CheckUnpackedSoFar(const std::string& AName, int64_t ATotal, int64_t ADeclared, int64_t APacked,
                        const TsZipLimits& ALimits) {
  if (ATotal > ADeclared) throw ERoDadovediradReader(Format(rsZipEntryOverDeclared, AName));
  if (ATotal >= ALimits.RatioCheckSize && ATotal / ALimits.MaxCompressionRatio > APacked)
    throw ERoDadovediradReader(Format(rsZipBomb, AName, ALimits.RatioCheckSize, ALimits.MaxCompressionRatio));
}

// A deflated entry that is not encrypted, inflated by TsEntryInflater from
// its raw data, with the checks of the ZIP library's inflate below. False,
// with nothing written, leaves the entry to the ZIP library: also when the data
// prove broken before any of them reached ADest, so that the library names
// what is wrong.
bool ExtractDeflated(zip_t* AArchive, zip_uint64_t AIndex, const zip_stat_t& AStat, int64_t APacked,
                     const TsZipLimits& ALimits, TsEntryInflater& AInflater, TStream& ADest,
                     std::vector<std::string>& AProblems) {
  const zip_uint64_t needed = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
  if ((AStat.valid & needed) != needed || AStat.comp_method != ZIP_CM_DEFLATE ||
      AStat.encryption_method != ZIP_EM_NONE)
    return false;
  std::unique_ptr<zip_file_t, TZipFileClose> file(zip_fopen_index(AArchive, AIndex, ZIP_FL_COMPRESSED));
  if (!file) return false;
  const std::string name = AStat.name;
  const int64_t declared = static_cast<int64_t>(AStat.size);
  std::vector<char> input(kExtractPieceSize);
  std::vector<char> output(kExtractPieceSize);
  AInflater.Start();
  int64_t total = 0;
  bool inputEnded = false;
  while (!AInflater.Finished()) {
    if (AInflater.NeedsInput() && !inputEnded) {
      const zip_int64_t read = zip_fread(file.get(), input.data(), input.size());
      if (read < 0 && total == 0) return false;
      if (read < 0) RaiseZipError(Format("entry \"%s\": %s", name, zip_file_strerror(file.get())));
      if (read == 0) inputEnded = true;
      AInflater.Feed(input.data(), static_cast<size_t>(read));
    }
    size_t count = 0;
    const bool inflated = AInflater.Inflate(output.data(), output.size(), count);
    // Data that end before the stream does are broken too: nothing more can come out.
    if (!inflated || (count == 0 && inputEnded && !AInflater.Finished())) {
      if (total == 0) return false;
      RaiseZipError(Format("entry \"%s\": %s", name, DamagedDataReason()));
    }
    if (count == 0) continue;
    total += static_cast<int64_t>(count);
    CheckUnpackedSoFar(name, total, declared, APacked, ALimits);
    ADest.WriteBuffer(output.data(), static_cast<int64_t>(count));
  }
  if (total != declared) RaiseZipError(Format("entry \"%s\" is shorter than its header declares", name));
  if (AInflater.Crc() != AStat.crc) AProblems.push_back(CrcMismatchProblem(name));
  return true;
}

void ExtractEntry(zip_t* AArchive, zip_uint64_t AIndex, int64_t AArchiveSize, const TsZipLimits& ALimits,
                  TsEntryInflater& AInflater, TStream& ADest, std::vector<std::string>& AProblems) {
  zip_stat_t st;
  if (zip_stat_index(AArchive, AIndex, 0, &st) != 0) RaiseZipError(zip_strerror(AArchive));
  const std::string name = st.name;
  if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
    RaiseZipError(Format("the size of entry \"%s\" is unknown", name));
  if (st.size > static_cast<zip_uint64_t>(ALimits.MaxEntrySize))
    throw ERoDadovediradReader(Format(rsZipEntryTooLarge, name, ALimits.MaxEntrySize));
  const int64_t declared = static_cast<int64_t>(st.size);
  // A compressed size beyond the archive is a lie that would excuse any ratio.
  const int64_t packed = std::max<int64_t>(1, std::min<int64_t>(AArchiveSize, st.comp_size));
  if (ExtractDeflated(AArchive, AIndex, st, packed, ALimits, AInflater, ADest, AProblems)) return;

  std::unique_ptr<zip_file_t, TZipFileClose> file(zip_fopen_index(AArchive, AIndex, 0));
  if (!file) RaiseZipError(Format("entry \"%s\": %s", name, zip_strerror(AArchive)));
  std::vector<char> buffer(kExtractPieceSize);
  int64_t total = 0;
  bool crcMismatch = false;
  for (;;) {
    const zip_int64_t read = zip_fread(file.get(), buffer.data(), buffer.size());
    // The checksum is compared once the entry's data have all been handed out.
    if (read < 0 && zip_error_code_zip(zip_file_get_error(file.get())) == ZIP_ER_CRC) {
      crcMismatch = true;
      break;
    }
    if (read < 0) RaiseZipError(Format("entry \"%s\": %s", name, zip_file_strerror(file.get())));
    if (read == 0) break;
    total += read;
    CheckUnpackedSoFar(name, total, declared, packed, ALimits);
    ADest.WriteBuffer(buffer.data(), read);
  }
  if (total != declared) RaiseZipError(Format("entry \"%s\" is shorter than its header declares", name));
  const int rc = zip_fclose(file.release());
  if (crcMismatch) {
    AProblems.push_back(CrcMismatchProblem(name));
  } else if (rc != 0) {
    zip_error_t error;
    zip_error_init_with_code(&error, rc);
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    RaiseZipError(Format("entry \"%s\": %s", name, reason));
  }
}

}  // namespace

struct TStreamUnzipper::TOpenArchive {
  TZipStreamSource Source;
  std::unique_ptr<zip_t, TZipDiscard> Archive;
  std::vector<TZipEntry> Entries;
  TsEntryInflater Inflater;

  explicit TOpenArchive(TStreamUnzipper* AOwner) : Source{AOwner} { zip_error_init(&Source.Error); }
  ~TOpenArchive() {
    // The archive calls the source while it closes.
    Archive.reset();
    zip_error_fini(&Source.Error);
  }
  TOpenArchive(const TOpenArchive&) = delete;
  TOpenArchive& operator=(const TOpenArchive&) = delete;
};

TStreamUnzipper::TStreamUnzipper(TStream& AInputStream) : InputStream(&AInputStream) {}

TStreamUnzipper::~TStreamUnzipper() = default;

void TStreamUnzipper::Open() {
  // The ZIP library would take an empty stream for an archive without entries.
  if (InputStream->Size() == 0) RaiseZipError("Not a zip archive");
  auto open = std::make_unique<TOpenArchive>(this);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* zsource = zip_source_function_create(&TZipStreamSource::Callback, &open->Source, &error);
  if (!zsource) {
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    RaiseZipError(reason);
  }
  open->Archive.reset(zip_open_from_source(zsource, ZIP_RDONLY, &error));
  if (!open->Archive) {
    zip_source_free(zsource);
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (FPendingError) std::rethrow_exception(FPendingError);
    RaiseZipError(reason);
  }
  zip_error_fini(&error);
  open->Entries = ScanDirectory(open->Archive.get(), Limits);
  FArchive = std::move(open);
}

bool TStreamUnzipper::UnzipFile(const std::string& AFileName, TStream& ADest) {
  OutputStream = &ADest;
  Found = false;
  FPendingError = nullptr;
  try {
    if (!FArchive) Open();
    const std::vector<TZipEntry>& entries = FArchive->Entries;
    zip_t* archive = FArchive->Archive.get();
    const std::string folded = UTF8LowerCase(AFileName);
    const auto it =
        std::lower_bound(entries.begin(), entries.end(), folded,
                         [](const TZipEntry& A, const std::string& B) { return A.FoldedName < B; });
    if (it != entries.end() && it->FoldedName == folded) {
      Found = true;
      const auto last =
          std::find_if(it, entries.end(), [&](const TZipEntry& A) { return A.FoldedName != folded; });
      if (last - it > 1)
        Problems.push_back(
            Format("The ZIP package holds %d entries named \"%s\" (letter case aside); the first "
                   "is read, the others are passed over.",
                   static_cast<int64_t>(last - it), zip_get_name(archive, it->Index, 0)));
      ExtractEntry(archive, it->Index, FArchive->Source.Size, Limits, FArchive->Inflater, *OutputStream,
                   Problems);
    }
  } catch (...) {
    // A failed read leaves nothing open that a later call could trust.
    FArchive.reset();
    if (FPendingError) std::rethrow_exception(FPendingError);
    throw;
  }
  if (FPendingError) {
    FArchive.reset();
    std::rethrow_exception(FPendingError);
  }
  return Found;
}

bool UnzipToStream(TStream& AZipStream, const std::string& AZipFileName, TStream& ADest,
                   std::vector<std::string>* AProblems) {
  const int64_t start = ADest.Position();
  TStreamUnzipper unzipper(AZipStream);
  const bool found = unzipper.UnzipFile(AZipFileName, ADest);
  ADest.SetPosition(start);
  if (AProblems) AProblems->insert(AProblems->end(), unzipper.Problems.begin(), unzipper.Problems.end());
  return found;
}

}  // namespace celvane
