#pragma once
// Saving a file whole. The new content goes into a temporary file in the
// folder of the file (of the file a symbolic link leads to, so that the link
// stays a link), which takes the file's place, with its mode, only when it is
// complete. A file marked read-only is refused. A failure of the system names
// the file and the reason, and the temporary file never outlives a failure;
// one that a killed save left is removed by the next save of the same file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/Streams.h"

namespace celvane {

class TsSaveFile {
 public:
  // Raises when the file exists and may not be overwritten, when it is
  // read-only, or when no temporary file can be made beside it.
  TsSaveFile(const std::string& AFileName, bool AOverwriteExisting);
  ~TsSaveFile();
  TsSaveFile(const TsSaveFile&) = delete;
  TsSaveFile& operator=(const TsSaveFile&) = delete;

  TFileStream& Stream() { return *FStream; }
  const std::string& TempName() const { return FTempName; }
  // For a writer that writes the temporary file through a stream of its own.
  void CloseStream() { FStream.reset(); }

  // Runs AWrite, then puts the file in place. A stream failure inside AWrite
  // is reported as the failure to save the file.
  void Save(const std::function<void()>& AWrite);

 private:
  void Commit();
  [[noreturn]] void RaiseSaveError(const std::exception& AError) const;

  std::string FFileName;  // as the caller named it
  std::string FTarget;    // the file that is replaced, after symbolic links
  std::string FTempName;
  std::unique_ptr<TFileStream> FStream;
  // A descriptor of the temporary file holding its lock; -1 without one.
  int FLock = -1;
  bool FOverwrite = false;
  bool FCommitted = false;
};

// How many saves have synced their folder after putting the file in place since the program
// started: the sync leaves nothing on the disk that a test could see.
uint64_t SavedFolderSyncs();

}  // namespace celvane
