#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

#include <cerrno>

#include "formats/biff/dozOLEBasic.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// The permissions a file made with mode create would get, or those of the file replaced.
mode_t NewFileMode(const std::string& AFileName) {
  struct stat info {};
  if (::stat(AFileName.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

[[noreturn]] void RaiseExists(const std::string& AFileName) {
  throw EStreamError(Format("File \"%s\" already exists.", AFileName));
}

// Puts the finished temporary file in place. Without permission to overwrite,
// a hard link claims the name atomically, so a file made meanwhile is not lost.
void InstallFile(const std::string& ATempName, const std::string& AFileName, bool AOverwriteExisting) {
  if (!AOverwriteExisting) {
    if (::link(ATempName.c_str(), AFileName.c_str()) == 0) {
      ::unlink(ATempName.c_str());
      return;
    }
    if (errno == EEXIST) RaiseExists(AFileName);
    // A file system without hard links: fall back to a rename.
  }
  if (::rename(ATempName.c_str(), AFileName.c_str()) != 0)
    throw EFOpenError(Format("Unable to create file \"%s\"", AFileName));
}

}  // namespace

void TOLEStorage::WriteOLEFile(const std::string& AFileName, TStream& AOLEDocument, bool AOverwriteExisting,
                               const std::string& AStreamName) {
  struct stat info {};
  if (::lstat(AFileName.c_str(), &info) == 0 && !AOverwriteExisting) RaiseExists(AFileName);
  const size_t slash = AFileName.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : AFileName.substr(0, slash);
  const std::string base = slash == std::string::npos ? AFileName : AFileName.substr(slash + 1);
  std::string prefix(1, '.');
  prefix.append(base, 0, 200);
  prefix.push_back('.');
  std::unique_ptr<TFileStream> temp = CreateTempFileStream(folder, prefix);
  const std::string tempName = temp->FileName();
  try {
    WriteOLEStream(*temp, AOLEDocument, AStreamName);
    ::fchmod(temp->Handle(), NewFileMode(AFileName));
    if (::fsync(temp->Handle()) != 0) throw EWriteError("Stream write error");
    temp.reset();
    InstallFile(tempName, AFileName, AOverwriteExisting);
  } catch (...) {
    temp.reset();
    ::unlink(tempName.c_str());
    throw;
  }
}

void TOLEStorage::WriteOLEStream(TStream& AStream, TStream& AOLEDocument, const std::string& AStreamName) {
  TVirtualLayer_OLE layer(&AStream);
  layer.Format();
  {
    // The stream must be closed before the layer writes the directory: closing
    // gives its entry the final start sector and size.
    std::unique_ptr<TVirtualLayer_Stream> stream = layer.OpenStream("/" + AStreamName, fmCreate);
    stream->CopyFrom(AOLEDocument, 0);
    stream->Close();
  }
  layer.Close();
}

void TOLEStorage::ReadOLEStream(TStream& AStream, TMemoryStream& AOLEDocument,
                                const std::string& AStreamName) {
  std::vector<std::string> problems;
  ReadOLEStream(AStream, AOLEDocument, AStreamName, problems);
}

void TOLEStorage::ReadOLEStream(TStream& AStream, TMemoryStream& AOLEDocument, const std::string& AStreamName,
                                std::vector<std::string>& AProblems) {
  OLEStreamBytes(AStream, {}, AOLEDocument, AStreamName, AProblems);
}

std::string_view TOLEStorage::OLEStreamBytes(TStream& AStream, std::string_view AFileBytes, TMemoryStream& ACopy,
                                             const std::string& AStreamName, std::vector<std::string>& AProblems) {
  TVirtualLayer_OLE layer(&AStream);
  // A stream that is no compound file leaves the directory empty, and the open fails.
  layer.Initialize();
  std::unique_ptr<TVirtualLayer_Stream> stream = layer.OpenStream("/" + AStreamName, fmOpenRead);
  ACopy.Clear();
  const int64_t size = stream->Size();
  uint64_t offset = 0;
  if (size > 0 && !AFileBytes.empty() && static_cast<int64_t>(AFileBytes.size()) == AStream.Size() &&
      stream->FileOffset(offset) && offset + static_cast<uint64_t>(size) <= AFileBytes.size()) {
    AProblems = layer.Problems();
    return AFileBytes.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
  }
  if (size > 0) {
    try {
      ACopy.SetSize(size);
      stream->ReadBuffer(ACopy.Memory(), size);
    } catch (...) {
      ACopy.Clear();
      throw;
    }
  }
  ACopy.SetPosition(0);
  AProblems = layer.Problems();
  return {reinterpret_cast<const char*>(ACopy.Memory()), static_cast<size_t>(ACopy.Size())};
}

}  // namespace celvane
