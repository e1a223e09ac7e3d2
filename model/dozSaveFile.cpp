#include "model/dozSaveFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "model/strings/dozstrings_io.h"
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

constexpr size_t MaxPrefixName = 200;

bool IsTempNameChar(char AChar) {
  return (AChar >= 'a' && AChar <= 'z') || (AChar >= 'A' && AChar <= 'Z') || (AChar >= '0' && AChar <= '9');
}

// Removes the temporary files that saves of the file named by APrefix left in AFolder when they were
// killed mid-write: the name mkstemp made for it (APrefix and six letters or digits), a regular file
// of this user, unchanged for a minute and locked by no save (a live save holds its lock, which the
// system drops with the process). Anything else is left, and so is a file that cannot be removed.
void RemoveLeftoverTempFiles(const std::string& AFolder, const std::string& APrefix) {
  constexpr size_t TempChars = 6;
  constexpr time_t MinAgeSeconds = 60;
  DIR* dir = ::opendir(AFolder.c_str());
  if (!dir) return;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() != APrefix.size() + TempChars || !name.starts_with(APrefix) ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(APrefix.size()), name.end(), IsTempNameChar))
      continue;
    const std::string path = AFolder + "/" + std::string(name);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        now - info.st_mtime < MinAgeSeconds)
      continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

std::atomic<uint64_t> GFolderSyncs{0};

// The new name is an entry of the folder: until the folder reaches the disk, a power cut may bring
// the old file back. A file system that cannot sync a folder (EINVAL) keeps its own order.
void SyncFolder(const std::string& AFileName) {
  const std::filesystem::path path(AFileName);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) == 0) GFolderSyncs.fetch_add(1, std::memory_order_relaxed);
  ::close(fd);
}

}  // namespace

uint64_t SavedFolderSyncs() {
  return GFolderSyncs.load(std::memory_order_relaxed);
}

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
  const std::string name = target.filename().string();
  std::string prefix(1, '.');
  prefix.append(name, 0, MaxPrefixName);
  prefix.push_back('.');
  // A cut name may be another file's too: only a name of its own says whose a leftover is.
  if (name.size() <= MaxPrefixName) RemoveLeftoverTempFiles(folder, prefix);
  try {
    FStream = CreateTempFileStream(folder, prefix);
  } catch (const EStreamError& e) {
    RaiseSaveError(e);
  }
  FTempName = FStream->FileName();
  // Held while the save runs, so that another save of the file does not take it for a leftover.
  FLock = ::open(FTempName.c_str(), O_RDONLY | O_CLOEXEC);
  if (FLock >= 0) ::flock(FLock, LOCK_EX | LOCK_NB);
}

TsSaveFile::~TsSaveFile() {
  FStream.reset();
  if (!FCommitted) ::unlink(FTempName.c_str());
  if (FLock >= 0) ::close(FLock);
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
      SyncFolder(FTarget);
      return;
    }
    if (errno == EEXIST) throw EStreamError(Format(rsFileAlreadyExists, FFileName));
    // A file system without hard links: fall back to a rename.
  }
  if (std::rename(FTempName.c_str(), FTarget.c_str()) != 0) throw ESystemWriteError("rename", errno);
  FCommitted = true;
  SyncFolder(FTarget);
}

void TsSaveFile::RaiseSaveError(const std::exception& AError) const {
  const int code = SystemErrorCode(AError);
  throw EWriteError(Format(rsSaveFailed, FFileName, code != 0 ? SystemErrorText(code) : AError.what()));
}

}  // namespace celvane
