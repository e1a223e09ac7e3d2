#pragma once
// Builds ZIP archives in memory with libzip's writer, so that the tests read
// packages made by an independent implementation.
#include <zip.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace celvane::testing {

struct TZipFixtureEntry {
  std::string Name;
  std::string Data;
  bool Deflate = true;
};

inline std::string MakeZip(const std::vector<TZipFixtureEntry>& AEntries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* archiveSource = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!archiveSource) throw std::runtime_error("zip_source_buffer_create");
  zip_source_keep(archiveSource);
  zip_t* archive = zip_open_from_source(archiveSource, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open_from_source");
  for (const TZipFixtureEntry& entry : AEntries) {
    zip_source_t* data = zip_source_buffer(archive, entry.Data.data(), entry.Data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, entry.Name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error(zip_strerror(archive));
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             entry.Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  std::string result;
  if (zip_source_open(archiveSource) == 0) {
    zip_source_seek(archiveSource, 0, SEEK_END);
    result.resize(static_cast<size_t>(zip_source_tell(archiveSource)));
    zip_source_seek(archiveSource, 0, SEEK_SET);
    zip_source_read(archiveSource, result.data(), result.size());
    zip_source_close(archiveSource);
  }
  zip_source_free(archiveSource);
  zip_error_fini(&error);
  return result;
}

// The uncompressed size that the central directory declares for every entry;
// the local headers and the data stay as they were.
inline void PatchDeclaredSizes(std::string& AZip, uint32_t ASize) {
  for (size_t pos = AZip.find("PK\x01\x02"); pos != std::string::npos; pos = AZip.find("PK\x01\x02", pos + 4))
    for (int i = 0; i < 4; ++i) AZip[pos + 24 + i] = static_cast<char>((ASize >> (8 * i)) & 0xFF);
}

}  // namespace celvane::testing
