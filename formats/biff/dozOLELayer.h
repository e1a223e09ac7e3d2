#pragma once
// A small virtual file system over one stream: slash-separated paths, files
// opened by handle, folder listings with wildcard masks. TVirtualLayer_OLE is
// the compound-file implementation (folders are storages, files are streams);
// TVirtualLayer_Stream is an ordinary stream over one open file of a layer.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "formats/biff/dozOLEEngine.h"
#include "runtime/Streams.h"

namespace celvane {

struct TVirtualLayer_Item {
  std::string Name;
  int64_t Size = 0;  // 0 for a folder
  bool IsFolder = false;
};

struct TVirtualLayer_FolderList {
  std::string Path;
  std::vector<TVirtualLayer_Item> Items;
};

// The wildcard rule of folder listings: "*" and "?" as usual, case counts, and
// a "?" in the name stands for any one mask character.
class TMaskFile {
 public:
  explicit TMaskFile(std::string AMask) : FMask(std::move(AMask)) {}
  const std::string& Mask() const { return FMask; }
  bool Matches(const std::string& AName) const;

 private:
  std::string FMask;
};

class TVirtualLayer_Stream;

class TVirtualLayer {
 public:
  // The stream stays the caller's and must outlive the layer.
  explicit TVirtualLayer(TStream* AStream);
  virtual ~TVirtualLayer() = default;
  TVirtualLayer(const TVirtualLayer&) = delete;
  TVirtualLayer& operator=(const TVirtualLayer&) = delete;

  virtual bool Initialize() { return true; }
  // A handle, or 0 when the file was not opened.
  virtual int64_t LayerOpenFile(const std::string& APath, uint16_t AMode) = 0;
  virtual bool LayerCloseFile(int64_t AHandle) = 0;
  virtual std::unique_ptr<TVirtualLayer_FolderList> LayerListFolder(const std::string& APath,
                                                                    const std::string& AMask) = 0;
  virtual int64_t LayerSeek(int64_t AHandle, int64_t AOffset, TSeekOrigin AOrigin) = 0;
  virtual int64_t LayerRead(int64_t AHandle, void* ABuffer, int64_t ACount) = 0;
  virtual int64_t LayerWrite(int64_t AHandle, const void* ABuffer, int64_t ACount) = 0;
  virtual int64_t LayerGetSize(int64_t AHandle) = 0;
  // True, with the offset and length of each of its pieces in the layer's
  // stream, in order, when a reader may use the file where it lies there.
  virtual bool LayerFilePieces(int64_t, std::vector<std::pair<uint64_t, uint64_t>>&) { return false; }
  virtual bool LayerRenameFile(const std::string& ASource, const std::string& ADest) = 0;
  virtual bool LayerDeleteFile(const std::string& APath) = 0;
  virtual bool LayerIsReadOnly(const std::string& APath) = 0;
  virtual bool LayerFlush() = 0;
  virtual bool LayerMakeFolder(const std::string& APath) = 0;
  virtual bool LayerRemoveFolder(const std::string& APath) = 0;
  virtual bool LayerCopyFile(const std::string& ASource, const std::string& ADest);
  virtual bool LayerMoveFile(const std::string& ASource, const std::string& ADest);
  virtual void Lock() { FLock.lock(); }
  virtual void Unlock() { FLock.unlock(); }
  virtual bool FileExists(const std::string& APath);
  virtual bool MoveFile(const std::string& ASource, const std::string& ADest) {
    return LayerMoveFile(ASource, ADest);
  }
  virtual bool CopyFile(const std::string& ASource, const std::string& ADest) {
    return LayerCopyFile(ASource, ADest);
  }
  virtual void LayerChanged() {}
  // Why APath cannot be opened, for the message of OpenStream; "" when the layer cannot tell.
  virtual std::string OpenFailureReason(const std::string& APath, uint16_t AMode);

  // Raises EStreamError "Unable to open " + APath + ": " and the reason when
  // the file cannot be opened.
  std::unique_ptr<TVirtualLayer_Stream> OpenStream(const std::string& APath, uint16_t AMode);
  // Every segment of APath is a name, "." and ".." too.
  std::unique_ptr<TVirtualLayer_FolderList> ListFolder(const std::string& APath, const std::string& AMask);

  TStream* Stream() const { return FStream; }

  // "/" at both ends, the first "/./" dropped and every ".." taken out with the segment before it.
  static std::string NormalizePath(const std::string& APath);
  // The folder is all up to and including the last "/", the file name the rest.
  static void SplitPath(const std::string& APath, std::string& AFolder, std::string& AFileName);
  // The non-empty texts between the separators.
  static std::vector<std::string> PathSegments(const std::string& APath);

 protected:
  TStream* FStream;
  std::recursive_mutex FLock;
};

class TVirtualLayer_Stream : public TStream {
 public:
  // Raises EStreamError "Unable to open " + AFileName, followed by the layer's
  // reason, when the layer cannot open the file.
  TVirtualLayer_Stream(TVirtualLayer* ALayer, const std::string& AFileName, uint16_t AMode);
  // Closes the file; what the close raises is lost, so call Close first where it matters.
  ~TVirtualLayer_Stream() override;

  // Closes the file (for a short stream: stores it into the mini stream).
  void Close();

  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t GetPosition() override { return Seek(0, soCurrent); }
  void SetPosition(int64_t APos) override { Seek(APos, soBeginning); }

  const std::string& FileName() const { return FFileName; }
  // See TVirtualLayer::LayerFilePieces.
  bool FilePieces(std::vector<std::pair<uint64_t, uint64_t>>& APieces) {
    return FLayer->LayerFilePieces(FHandle, APieces);
  }

 private:
  TVirtualLayer* FLayer;
  int64_t FHandle = 0;
  std::string FFileName;
};

struct TWCBFOpenStream {
  int32_t DirIndex = -1;  // -1: a free slot
  TWCBFStreamRecord Record;
};

class TVirtualLayer_OLE : public TVirtualLayer {
 public:
  explicit TVirtualLayer_OLE(TStream* AStream);
  // Writes a modified container like Close, losing what that raises.
  ~TVirtualLayer_OLE() override;

  // Writes a new, empty compound file over the stream and works on it from then on.
  void Format();
  // Writes a modified container: the directory, then the FAT, DIFAT, header and
  // padding. Every stream of the layer must be closed before. Raises when the
  // write fails; the layer is finished afterwards.
  void Close();

  // False for a stream that is no compound file (NotCompoundReason says why).
  bool Initialize() override;
  // A new stream's name holds at most 31 UTF-16 units; a longer one is refused.
  int64_t LayerOpenFile(const std::string& APath, uint16_t AMode) override;
  bool LayerCloseFile(int64_t AHandle) override;
  std::unique_ptr<TVirtualLayer_FolderList> LayerListFolder(const std::string& APath,
                                                            const std::string& AMask) override;
  int64_t LayerSeek(int64_t AHandle, int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t LayerRead(int64_t AHandle, void* ABuffer, int64_t ACount) override;
  int64_t LayerWrite(int64_t AHandle, const void* ABuffer, int64_t ACount) override;
  int64_t LayerGetSize(int64_t AHandle) override;
  bool LayerFilePieces(int64_t AHandle, std::vector<std::pair<uint64_t, uint64_t>>& APieces) override;
  bool LayerRenameFile(const std::string& ASource, const std::string& ADest) override;
  bool LayerDeleteFile(const std::string& APath) override;
  bool LayerIsReadOnly(const std::string& APath) override;
  bool LayerFlush() override;
  bool LayerMakeFolder(const std::string& APath) override;
  bool LayerRemoveFolder(const std::string& APath) override;
  std::string OpenFailureReason(const std::string& APath, uint16_t AMode) override;

  // Why Initialize found no compound file ("the file is empty", ...), "" when it did.
  const std::string& NotCompoundReason() const { return FNotCompoundReason; }
  // Damage met and passed over so far (a branch of the directory tree that was
  // skipped, a directory chain that breaks off, ...), each once: what a reader logs.
  std::vector<std::string> Problems() const;

  // Directory entry number of the entry a path names, or -1.
  int32_t FindEntry(const std::string& APath);
  // The child link of the storage a path names, or -1.
  int32_t FindFolderFirstChild(const std::string& APath);

  const std::vector<TWCBFStructuredStorageDirectoryEntry>& Directory() const { return FDirectory; }

 private:
  TWCBFOpenStream* Slot(int64_t AHandle);
  uint32_t CheckedLink(uint32_t ALink) const;
  template <typename AVisit>
  int32_t WalkTree(uint32_t AParent, AVisit&& AVisitNode);
  int32_t SearchTree(uint32_t AParent, const std::u16string& AName);
  void NoteProblem(const std::string& AProblem);
  uint32_t NewDirectoryEntry(uint8_t AType);
  void InsertEntry(uint32_t ANew, uint32_t ANode);
  void FreeEntryChain(TWCBFStructuredStorageDirectoryEntry& AEntry);

  std::vector<TWCBFOpenStream> FOpenStreams;
  std::unique_ptr<TFATIndirect> FFAT;
  std::vector<TWCBFStructuredStorageDirectoryEntry> FDirectory;
  std::string FNotCompoundReason;
  std::vector<std::string> FProblems;
  bool FClosed = false;
};

}  // namespace celvane
