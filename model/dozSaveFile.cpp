#include "model/dozSaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "model/dozstrings_io.h"
#include "runtime/Format.h"
#include "runtime/SystemError.h"

namespace celvane {

namespace {

// Links are followed as the system would (at most 40 of them); a link that
// leads nowhere names the file a save creates.
std::string FollowLinks(const std::string& AFileName) {
  std::filesystem::path path = AFileName;
  for (int i = 0; i < 40; ++i) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) break;
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path.string();
}

}  // namespace

TsSaveFile::TsSaveFile(const std::string& AFileName, bool AOverwriteExisting)
    : FFileName(AFileName), FTarget(FollowLinks(AFileName)), FOverwrite(AOverwriteExisting) {
  struct stat info {};
  if (::lstat(AFileName.c_str(), &info) == 0 && !AOverwriteExisting)
    throw EFOpenError(Format(rsFileAlreadyExists, AFileName));
  // Root may write any file: the mode bits say what its owner meant.
  if (::stat(FTarget.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      ((info.st_mode & 0222) == 0 || ::access(FTarget.c_str(), W_OK) != 0))
    throw EFOpenError(Format(rsReadOnlyFile, AFileName));
  const std::filesystem::path target(FTarget);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  std::string prefix(1, '.');
  prefix.append(target.filename().string(), 0, 200);
  prefix.push_back('.');
  try {
    FStream = CreateTempFileStream(folder, prefix);
  } catch (const EStreamError& e) {
    RaiseSaveError(e);
  }
  FTempName = FStream->FileName();
}

TsSaveFile::~TsSaveFile() {
  FStream.reset();
  if (!FCommitted) ::unlink(FTempName.c_str());
}

void TsSaveFile::Save(const std::function<void()>& AWrite) {
  try {
    AWrite();
    Commit();
  } catch (const EWriteError& e) {
    RaiseSaveError(e);
  } catch (const EFOpenError& e) {
    RaiseSaveError(e);
  }
}

void TsSaveFile::Commit() {
  FStream.reset();
  const int fd = ::open(FTempName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ESystemWriteError(rsCannotCreateFile, errno);
  struct stat old {};
  mode_t mode;
  if (::stat(FTarget.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const bool ok = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int code = errno;
  ::close(fd);
  if (!ok) throw ESystemWriteError("fsync", code);
  // Without permission to overwrite, a hard link claims the name atomically,
  // so that a file made meanwhile is not lost.
  if (!FOverwrite) {
    if (::link(FTempName.c_str(), FTarget.c_str()) == 0) {
      ::unlink(FTempName.c_str());
      FCommitted = true;
      return;
    }
    if (errno == EEXIST) throw EStreamError(Format(rsFileAlreadyExists, FFileName));
    // A file system without hard links: fall back to a rename.
  }
  if (std::rename(FTempName.c_str(), FTarget.c_str()) != 0) throw ESystemWriteError("rename", errno);
  FCommitted = true;
}

void TsSaveFile::RaiseSaveError(const std::exception& AError) const {
  const int code = SystemErrorCode(AError);
  throw EWriteError(Format(rsSaveFailed, FFileName, code != 0 ? SystemErrorText(code) : AError.what()));
}

}  // namespace celvane
