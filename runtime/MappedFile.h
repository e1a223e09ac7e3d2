#pragma once
// A whole file mapped read-only into memory, for readers that scan a large
// text in place: nothing is copied and no fresh memory has to be cleared.
#include <string>
#include <string_view>

namespace celvane {

class TMappedFile {
 public:
  // Raises EFOpenError "Unable to open file \"%s\"" when the file cannot be
  // opened or mapped.
  explicit TMappedFile(const std::string& AFileName);
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  std::string_view Text() const { return {FData, FSize}; }

 private:
  const char* FData = nullptr;
  size_t FSize = 0;
};

}  // namespace celvane
