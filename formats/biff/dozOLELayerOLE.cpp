#include <algorithm>

#include "formats/biff/dozOLELayer.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

char16_t UpAscii(char16_t C) {
  return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - 32) : C;
}

bool SameName(const std::u16string& A, const std::u16string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                            [](char16_t X, char16_t Y) { return UpAscii(X) == UpAscii(Y); });
}

// The order of a sibling tree: a shorter name is less, names of one length
// compare by their upper-cased code units.
int CompareNames(const std::u16string& A, const std::u16string& B) {
  if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
  for (size_t i = 0; i < A.size(); ++i) {
    const char16_t x = UpAscii(A[i]);
    const char16_t y = UpAscii(B[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

[[noreturn]] void RaiseRefused() {
  throw Exception("Not implemented or not possible to be done.");
}

}  // namespace

TVirtualLayer_OLE::TVirtualLayer_OLE(TStream* AStream)
    : TVirtualLayer(AStream), FFAT(std::make_unique<TFATIndirect>(AStream)) {}

TVirtualLayer_OLE::~TVirtualLayer_OLE() {
  try {
    Close();
  } catch (...) {
    // A destructor must not raise; writers call Close themselves to learn of a failure.
  }
}

void TVirtualLayer_OLE::Format() {
  FFAT->Format();
  FFAT->Flush();
  FFAT = std::make_unique<TFATIndirect>(FStream);
  Initialize();
}

void TVirtualLayer_OLE::Close() {
  if (FClosed) return;
  FClosed = true;
  if (!FFAT->Modified()) return;
  if (!FDirectory.empty()) {
    FDirectory[0].StartSector = FFAT->MiniStream().StartSector;
    FDirectory[0].StreamSize = static_cast<uint32_t>(FFAT->MiniStream().Size);
  }
  // Every entry, then one entry of zero bytes that ends the directory for a reader.
  std::vector<uint8_t> bytes((FDirectory.size() + 1) * OLE_DIRENTRY_SIZE, 0);
  for (size_t i = 0; i < FDirectory.size(); ++i) FDirectory[i].Encode(bytes.data() + i * OLE_DIRENTRY_SIZE);
  TWCBFStreamRecord& directory = FFAT->DirectoryStream();
  FFAT->SeekStream(directory, 0, soBeginning);
  if (FFAT->WriteStream(directory, bytes.data(), static_cast<int64_t>(bytes.size())) !=
      static_cast<int64_t>(bytes.size()))
    throw EWriteError("Stream write error");
  FFAT->Flush();
}

bool TVirtualLayer_OLE::Initialize() {
  FDirectory.clear();
  FOpenStreams.clear();
  if (!FFAT->Open()) return false;
  TWCBFStreamRecord& directory = FFAT->DirectoryStream();
  FOpenStreams.push_back(TWCBFOpenStream{0, directory});
  uint8_t bytes[OLE_DIRENTRY_SIZE];
  FFAT->SeekStream(directory, 0, soBeginning);
  while (FFAT->ReadStream(directory, bytes, OLE_DIRENTRY_SIZE) == OLE_DIRENTRY_SIZE) {
    TWCBFStructuredStorageDirectoryEntry entry;
    entry.Decode(bytes);
    if (entry.NameLength == 0) break;
    FDirectory.push_back(entry);
  }
  FFAT->SeekStream(directory, 0, soBeginning);
  return !FDirectory.empty();
}

// --- directory tree ---

uint32_t TVirtualLayer_OLE::CheckedLink(uint32_t ALink) const {
  if (ALink != NOSTREAM && ALink >= FDirectory.size())
    throw Exception(
        celvane::Format("Damaged OLE file: directory entry %d lies beyond the directory", int64_t{ALink}));
  return ALink;
}

// Visits a sibling tree node first, then the left and the right subtree, until
// AVisitNode answers true; the answer is that node, or -1. A node met twice
// means the links loop.
template <typename AVisit>
int32_t TVirtualLayer_OLE::WalkTree(uint32_t ARoot, AVisit&& AVisitNode) const {
  if (CheckedLink(ARoot) == NOSTREAM) return -1;
  std::vector<uint8_t> seen(FDirectory.size(), 0);
  std::vector<uint32_t> pending{ARoot};
  while (!pending.empty()) {
    const uint32_t node = pending.back();
    pending.pop_back();
    if (seen[node]) throw Exception("Damaged OLE file: directory tree loops");
    seen[node] = 1;
    if (AVisitNode(node)) return static_cast<int32_t>(node);
    const TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[node];
    if (CheckedLink(entry.RightSibling) != NOSTREAM) pending.push_back(entry.RightSibling);
    if (CheckedLink(entry.LeftSibling) != NOSTREAM) pending.push_back(entry.LeftSibling);
  }
  return -1;
}

int32_t TVirtualLayer_OLE::SearchTree(uint32_t ARoot, const std::u16string& AName) const {
  return WalkTree(ARoot, [&](uint32_t ANode) {
    const TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[ANode];
    // The root is never a member of a storage.
    return ANode != 0 && entry.ObjectType != OLE_TYPE_UNUSED && SameName(entry.NameText(), AName);
  });
}

int32_t TVirtualLayer_OLE::FindEntry(const std::string& APath) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (FDirectory.empty()) return -1;
  const std::vector<std::string> segments = PathSegments(APath);
  if (segments.empty()) return 0;
  if (FDirectory.size() < 2) return -1;
  uint32_t current = 0;
  for (const std::string& segment : segments) {
    const uint32_t child = FDirectory[current].Child;
    if (child == NOSTREAM) return -1;
    const int32_t found = SearchTree(child, UTF8ToUTF16(segment));
    if (found < 0) return -1;
    current = static_cast<uint32_t>(found);
  }
  return static_cast<int32_t>(current);
}

int32_t TVirtualLayer_OLE::FindFolderFirstChild(const std::string& APath) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  const int32_t index = FindEntry(APath);
  if (index < 0) return -1;
  const uint32_t child = CheckedLink(FDirectory[static_cast<size_t>(index)].Child);
  return child == NOSTREAM ? -1 : static_cast<int32_t>(child);
}

uint32_t TVirtualLayer_OLE::NewDirectoryEntry(uint8_t AType) {
  size_t index = 1;
  while (index < FDirectory.size() && FDirectory[index].ObjectType != OLE_TYPE_UNUSED) ++index;
  if (index == FDirectory.size()) FDirectory.emplace_back();
  TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[index];
  entry = TWCBFStructuredStorageDirectoryEntry{};
  entry.ObjectType = AType;
  entry.Colour = 1;
  entry.NameLength = 2;
  entry.LeftSibling = NOSTREAM;
  entry.RightSibling = NOSTREAM;
  entry.Child = NOSTREAM;
  entry.StartSector = ENDOFCHAIN;
  return static_cast<uint32_t>(index);
}

void TVirtualLayer_OLE::InsertEntry(uint32_t ANew, uint32_t ANode) {
  const std::u16string name = FDirectory[ANew].NameText();
  uint32_t node = CheckedLink(ANode);
  for (size_t steps = 0; node != NOSTREAM; ++steps) {
    if (steps > FDirectory.size()) throw Exception("Damaged OLE file: directory tree loops");
    TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[node];
    uint32_t& link = CompareNames(name, entry.NameText()) < 0 ? entry.LeftSibling : entry.RightSibling;
    if (link == NOSTREAM) {
      link = ANew;
      return;
    }
    node = CheckedLink(link);
  }
}

void TVirtualLayer_OLE::FreeEntryChain(TWCBFStructuredStorageDirectoryEntry& AEntry) {
  // An empty stream owns no sector, whatever its start field says.
  if (AEntry.StreamSize == 0) return;
  if (AEntry.StreamSize < FFAT->MiniStreamCutoff())
    FFAT->FreeMiniChain(AEntry.StartSector);
  else
    FFAT->FreeChain(AEntry.StartSector);
}

// --- files ---

TWCBFOpenStream* TVirtualLayer_OLE::Slot(int64_t AHandle) {
  if (AHandle < 1 || AHandle > static_cast<int64_t>(FOpenStreams.size())) return nullptr;
  TWCBFOpenStream& slot = FOpenStreams[static_cast<size_t>(AHandle - 1)];
  return slot.DirIndex < 0 ? nullptr : &slot;
}

int64_t TVirtualLayer_OLE::LayerOpenFile(const std::string& APath, uint16_t AMode) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  int32_t index = FindEntry(APath);
  const bool create = OLEModeIsCreate(AMode);
  if (index < 0 && !create) return 0;
  // A storage is no file: opening the root or a folder as a stream would give
  // its members' sectors away.
  if (index >= 0 && FDirectory[static_cast<size_t>(index)].ObjectType != OLE_TYPE_STREAM) return 0;
  if (index < 0) {
    std::string folder;
    std::string name;
    SplitPath(APath, folder, name);
    const int32_t parent = FindEntry(folder);
    if (parent < 0) return 0;
    const uint8_t parentType = FDirectory[static_cast<size_t>(parent)].ObjectType;
    if (parentType != OLE_TYPE_STORAGE && parentType != OLE_TYPE_ROOT) return 0;
    FFAT->SetModified();
    const uint32_t entry = NewDirectoryEntry(OLE_TYPE_STREAM);
    FDirectory[entry].SetName(UTF8ToUTF16(name));
    const uint32_t child = FDirectory[static_cast<size_t>(parent)].Child;
    if (child == NOSTREAM)
      FDirectory[static_cast<size_t>(parent)].Child = entry;
    else
      InsertEntry(entry, child);
    index = static_cast<int32_t>(entry);
  } else if (create) {
    FFAT->SetModified();
    TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[static_cast<size_t>(index)];
    FreeEntryChain(entry);
    entry.StartSector = ENDOFCHAIN;
    entry.StreamSize = 0;
  }
  TWCBFOpenStream open;
  open.DirIndex = index;
  const TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[static_cast<size_t>(index)];
  FFAT->OpenStreamRecord(open.Record, entry.StartSector, entry.StreamSize, AMode);
  auto free = std::find_if(FOpenStreams.begin(), FOpenStreams.end(),
                           [](const TWCBFOpenStream& ASlot) { return ASlot.DirIndex < 0; });
  if (free == FOpenStreams.end()) free = FOpenStreams.insert(free, TWCBFOpenStream{});
  *free = std::move(open);
  return (free - FOpenStreams.begin()) + 1;
}

bool TVirtualLayer_OLE::LayerCloseFile(int64_t AHandle) {
  TWCBFOpenStream* slot = Slot(AHandle);
  if (!slot) return false;
  FFAT->CloseStreamRecord(slot->Record);
  TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[static_cast<size_t>(slot->DirIndex)];
  entry.StartSector = slot->Record.StartSector;
  entry.StreamSize = static_cast<uint32_t>(slot->Record.Size);
  slot->DirIndex = -1;
  slot->Record = TWCBFStreamRecord{};
  return true;
}

std::unique_ptr<TVirtualLayer_FolderList> TVirtualLayer_OLE::LayerListFolder(const std::string& APath,
                                                                             const std::string& AMask) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  auto list = std::make_unique<TVirtualLayer_FolderList>();
  list->Path = APath;
  const int32_t first = FindFolderFirstChild(APath);
  if (first < 0) return list;
  const TMaskFile mask(AMask);
  WalkTree(static_cast<uint32_t>(first), [&](uint32_t ANode) {
    const TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[ANode];
    std::string name = UTF16ToUTF8(entry.NameText());
    if (mask.Matches(name)) {
      const bool folder = entry.ObjectType == OLE_TYPE_STORAGE;
      list->Items.push_back(
          TVirtualLayer_Item{std::move(name), folder ? 0 : int64_t{entry.StreamSize}, folder});
    }
    return false;
  });
  return list;
}

int64_t TVirtualLayer_OLE::LayerSeek(int64_t AHandle, int64_t AOffset, TSeekOrigin AOrigin) {
  TWCBFOpenStream* slot = Slot(AHandle);
  return slot ? FFAT->SeekStream(slot->Record, AOffset, AOrigin) : -1;
}

int64_t TVirtualLayer_OLE::LayerRead(int64_t AHandle, void* ABuffer, int64_t ACount) {
  TWCBFOpenStream* slot = Slot(AHandle);
  return slot ? FFAT->ReadStream(slot->Record, ABuffer, ACount) : 0;
}

int64_t TVirtualLayer_OLE::LayerWrite(int64_t AHandle, const void* ABuffer, int64_t ACount) {
  TWCBFOpenStream* slot = Slot(AHandle);
  return slot ? FFAT->WriteStream(slot->Record, ABuffer, ACount) : 0;
}

int64_t TVirtualLayer_OLE::LayerGetSize(int64_t AHandle) {
  TWCBFOpenStream* slot = Slot(AHandle);
  return slot ? int64_t{FDirectory[static_cast<size_t>(slot->DirIndex)].StreamSize} : 0;
}

bool TVirtualLayer_OLE::LayerRenameFile(const std::string&, const std::string&) {
  RaiseRefused();
}
bool TVirtualLayer_OLE::LayerDeleteFile(const std::string&) {
  RaiseRefused();
}
bool TVirtualLayer_OLE::LayerIsReadOnly(const std::string&) {
  return false;
}
bool TVirtualLayer_OLE::LayerFlush() {
  return true;
}
bool TVirtualLayer_OLE::LayerMakeFolder(const std::string&) {
  RaiseRefused();
}
bool TVirtualLayer_OLE::LayerRemoveFolder(const std::string&) {
  RaiseRefused();
}

}  // namespace celvane
