#include "runtime/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/Exceptions.h"
#include "runtime/Format.h"

namespace celvane {

TMappedFile::TMappedFile(const std::string& AFileName) {
  const int fd = ::open(AFileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError(Format("Unable to open file \"%s\"", AFileName));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw EFOpenError(Format("Unable to open file \"%s\"", AFileName));
  }
  FSize = static_cast<size_t>(info.st_size);
  if (FSize > 0) {
    void* data = ::mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
      ::close(fd);
      throw EFOpenError(Format("Unable to open file \"%s\"", AFileName));
    }
    // The readers scan the whole file at once: ask for all of it to be read in
    // now. (Advice values are not flags; they cannot be combined in one call.)
    ::madvise(data, FSize, MADV_WILLNEED);
    FData = static_cast<const char*>(data);
  }
  ::close(fd);
}

TMappedFile::~TMappedFile() {
  if (FData) ::munmap(const_cast<char*>(FData), FSize);
}

}  // namespace celvane
