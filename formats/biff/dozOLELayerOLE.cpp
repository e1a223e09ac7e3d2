/*
 * Presents the streams and storages of an OLE compound file as files and folders. Initialize opens
 * the sector tables through FFAT and decodes the directory stream into FDirectory; path lookups
 * then walk the sibling trees held there. An opened stream occupies a slot in FOpenStreams, and
 * its handle is the slot's number. Writes go through the slot's record, and closing the handle
 * copies start sector and size back into the directory entry. Close writes the directory and the
 * tables last, so handles have to be closed before it.
 */
#include <algorithm>

#include "formats/biff/dozOLELayer.h"
#include "formats/biff/xlsstrings.h"
#include "model/dozUtils.h"
#include "runtime/Format.h"
#include "runtime/Streams.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

char16_t UpAscii(char16_t C) {
  return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - 32) : C;
}

bool SameName(const std::u16string& A, const std::u16string& B) {
  // The sizes are compared first because std::equal takes its length from A and would read past
  // the end of a shorter B.
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                            [](char16_t X, char16_t Y) { return UpAscii(X) == UpAscii(Y); });
}

// The order of a sibling tree: a shorter name is less, names of one length
// compare by their upper-cased code units.
int CompareNames(const std::u16string& A, const std::u16string& B) {
  // Length decides before any letter does: "Z" sorts before "AA" because 1 < 2.
  if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
  for (size_t i = 0; i < A.size(); ++i) {
    const char16_t x = UpAscii(A[i]);
    const char16_t y = UpAscii(B[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Why a stream that Initialize found no compound file in is none.
std::string NotCompoundFileReason(TStream* AStream) {
  if (!AStream || AStream->Size() == 0) return "the file is empty";
  switch (GetFileContentKind(*AStream)) {
    case fckZipPackage:
      return "the file is a ZIP package, not a compound file";
    case fckCompoundFile:
      return "the file is cut short inside its header";
    default:
      return "the file is not a compound file";
  }
}

[[noreturn]] void RaiseRefused() {
  throw Exception(rsOLENotPossible);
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
  // The new file is flushed and then reopened through a fresh TFATIndirect, so that Initialize
  // reads it back just as it would an existing file.
  FFAT->Format();
  FFAT->Flush();
  FFAT = std::make_unique<TFATIndirect>(FStream);
  Initialize();
}

void TVirtualLayer_OLE::Close() {
  if (FClosed) return;
  // Set before the work, so a Close that throws is not tried again by the destructor.
  FClosed = true;
  if (!FFAT->Modified()) return;
  if (!FDirectory.empty()) {
    // The root entry records where the mini stream lies. Writing small streams can move or
    // lengthen it, so its values are taken over just before encoding.
    FDirectory[0].StartSector = FFAT->MiniStream().StartSector;
    FDirectory[0].StreamSize = static_cast<uint32_t>(FFAT->MiniStream().Size);
  }
  // Every entry, then free entries up to the end of the directory's last sector.
  const size_t perSector = FFAT->SectorSize() / OLE_DIRENTRY_SIZE;
  // Rounds up to whole sectors: with 4 entries to a sector, 5 entries give (5 + 3) / 4 * 4 = 8, so
  // three free entries follow.
  const size_t count = (FDirectory.size() + perSector - 1) / perSector * perSector;
  std::vector<uint8_t> bytes(count * OLE_DIRENTRY_SIZE, 0);
  for (size_t i = 0; i < count; ++i)
    (i < FDirectory.size() ? FDirectory[i] : TWCBFStructuredStorageDirectoryEntry::Free())
        .Encode(bytes.data() + i * OLE_DIRENTRY_SIZE);
  TWCBFStreamRecord& directory = FFAT->DirectoryStream();
  FFAT->SeekStream(directory, 0, soBeginning);
  if (FFAT->WriteStream(directory, bytes.data(), static_cast<int64_t>(bytes.size())) !=
      static_cast<int64_t>(bytes.size()))
    throw EWriteError(rsStreamWriteError);
  // Comes after the directory is written, because a longer directory may need further sectors and
  // so change the tables.
  FFAT->Flush();
}

// Answers false when the stream is no compound file, leaving the reason for OpenFailureReason, and
// also when the directory holds no entry. All slots are dropped, so handles given out earlier no
// longer hold.
bool TVirtualLayer_OLE::Initialize() {
  FDirectory.clear();
  FOpenStreams.clear();
  FProblems.clear();
  FNotCompoundReason.clear();
  if (!FFAT->Open()) {
    FNotCompoundReason = NotCompoundFileReason(FStream);
    return false;
  }
  TWCBFStreamRecord& directory = FFAT->DirectoryStream();
  // The directory stream takes slot 0 under the root's index 0, which counts as in use because
  // free slots are negative. The first file therefore lands in slot 1 and gets handle 2.
  FOpenStreams.push_back(TWCBFOpenStream{0, directory});
  // Free entries may stand anywhere (a deleted stream leaves one): they keep
  // their place, so that the numbers of the entries after them hold.
  uint8_t bytes[OLE_DIRENTRY_SIZE];
  FFAT->SeekStream(directory, 0, soBeginning);
  while (FFAT->ReadStream(directory, bytes, OLE_DIRENTRY_SIZE) == OLE_DIRENTRY_SIZE) {
    FDirectory.emplace_back();
    FDirectory.back().Decode(bytes);
  }
  FFAT->SeekStream(directory, 0, soBeginning);
  return !FDirectory.empty();
}

std::vector<std::string> TVirtualLayer_OLE::Problems() const {
  std::vector<std::string> result = FFAT->Problems();
  result.insert(result.end(), FProblems.begin(), FProblems.end());
  return result;
}

void TVirtualLayer_OLE::NoteProblem(const std::string& AProblem) {
  // Each lookup walks the tree again and would otherwise note the same damage every time.
  if (std::find(FProblems.begin(), FProblems.end(), AProblem) == FProblems.end())
    FProblems.push_back(AProblem);
}

// --- directory tree ---

// For the links a writer follows; a reader passes bad links over (WalkTree).
uint32_t TVirtualLayer_OLE::CheckedLink(uint32_t ALink) const {
  if (ALink != NOSTREAM && ALink >= FDirectory.size())
    throw Exception(celvane::Format(rsOLEDirectoryEntryBeyond, int64_t{ALink}));
  return ALink;
}

// Visits the members of a storage (its child's sibling tree) node first, then
// the left and the right subtree, until AVisitNode answers true; the answer is
// that node, or -1. A damaged branch (a link beyond the directory, to the root,
// to an entry that is no member, or back into the tree) is noted and skipped,
// and the rest of the tree is still visited.
template <typename AVisit>
int32_t TVirtualLayer_OLE::WalkTree(uint32_t AParent, AVisit&& AVisitNode) {
  const auto skip = [&](uint32_t AFrom, uint32_t ALink, const char* AWhat) {
    NoteProblem(celvane::Format("Damaged directory: entry %d links to entry %d, %s; that branch is skipped",
                                int64_t{AFrom}, int64_t{ALink}, AWhat));
  };
  // Marks entries already visited. Each is expanded at most once, so the walk ends even when links
  // form a loop.
  std::vector<uint8_t> seen(FDirectory.size(), 0);
  std::vector<std::pair<uint32_t, uint32_t>> pending;  // the link's owner and the link
  if (FDirectory[AParent].Child != NOSTREAM) pending.emplace_back(AParent, FDirectory[AParent].Child);
  while (!pending.empty()) {
    const auto [from, node] = pending.back();
    pending.pop_back();
    // Has to precede the other tests, which index FDirectory and seen with node.
    if (node >= FDirectory.size()) {
      skip(from, node, "which lies beyond the directory");
      continue;
    }
    // This reference is still used after the visit, so AVisitNode must not add entries to
    // FDirectory.
    const TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[node];
    if (node == 0 || node == AParent || !entry.IsMember()) {
      skip(from, node, node == 0 || node == AParent ? "its own storage" : "which is no stream or storage");
      continue;
    }
    if (seen[node]) {
      skip(from, node, "which the tree holds already");
      continue;
    }
    seen[node] = 1;
    if (AVisitNode(node)) return static_cast<int32_t>(node);
    // The right link is pushed first so that the left one, on top of the stack, is taken first.
    if (entry.RightSibling != NOSTREAM) pending.emplace_back(node, entry.RightSibling);
    if (entry.LeftSibling != NOSTREAM) pending.emplace_back(node, entry.LeftSibling);
  }
  return -1;
}

int32_t TVirtualLayer_OLE::SearchTree(uint32_t AParent, const std::u16string& AName) {
  // Looks through the whole tree instead of descending by CompareNames, so a name is found even in
  // a file whose siblings are ordered differently.
  return WalkTree(AParent, [&](uint32_t ANode) { return SameName(FDirectory[ANode].NameText(), AName); });
}

int32_t TVirtualLayer_OLE::FindEntry(const std::string& APath) {
  // The lock is recursive because callers such as LayerOpenFile already hold it when they come
  // here.
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (FDirectory.empty()) return -1;
  uint32_t current = 0;
  for (const std::string& segment : PathSegments(APath)) {
    // Only the root and storages have members.
    if (current != 0 && FDirectory[current].ObjectType != OLE_TYPE_STORAGE) return -1;
    const int32_t found = SearchTree(current, UTF8ToUTF16(segment));
    if (found < 0) return -1;
    current = static_cast<uint32_t>(found);
  }
  return static_cast<int32_t>(current);
}

// The answer is the top node of the child tree, not necessarily the lowest name; it is -1 for a
// missing path, a childless entry or a link beyond the directory.
int32_t TVirtualLayer_OLE::FindFolderFirstChild(const std::string& APath) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  const int32_t index = FindEntry(APath);
  if (index < 0) return -1;
  const uint32_t child = FDirectory[static_cast<size_t>(index)].Child;
  return child == NOSTREAM || child >= FDirectory.size() ? -1 : static_cast<int32_t>(child);
}

// Reuses the first unused entry or appends one. Appending can move FDirectory in memory, so
// callers must not keep references to entries across this call.
uint32_t TVirtualLayer_OLE::NewDirectoryEntry(uint8_t AType) {
  size_t index = 1;
  while (index < FDirectory.size() && FDirectory[index].ObjectType != OLE_TYPE_UNUSED) ++index;
  if (index == FDirectory.size()) FDirectory.emplace_back();
  TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[index];
  entry = TWCBFStructuredStorageDirectoryEntry{};
  entry.ObjectType = AType;
  // Black. InsertEntry adds leaves without recolouring or rebalancing.
  entry.Colour = 1;
  entry.NameLength = 2;
  entry.LeftSibling = NOSTREAM;
  entry.RightSibling = NOSTREAM;
  entry.Child = NOSTREAM;
  entry.StartSector = ENDOFCHAIN;
  return static_cast<uint32_t>(index);
}

// Hangs ANew as a leaf into the sibling tree whose top is ANode. Equal names would go right, but
// LayerOpenFile comes here after FindEntry has found no such name.
void TVirtualLayer_OLE::InsertEntry(uint32_t ANew, uint32_t ANode) {
  const std::u16string name = FDirectory[ANew].NameText();
  uint32_t node = CheckedLink(ANode);
  for (size_t steps = 0; node != NOSTREAM; ++steps) {
    // A sound path meets each entry at most once, so more steps than entries mean that the links
    // run in a circle.
    if (steps > FDirectory.size()) throw Exception(rsOLEDirectoryLoops);
    TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[node];
    // A reference, so that assigning to it changes the sibling's own field. Inserting Book below
    // Workbook goes left, since 4 units are fewer than 8.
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
  // The size decides where the sectors are: with a cutoff of 4096, 4095 bytes lie in the mini
  // stream and 4096 in ordinary sectors. The caller resets the entry's fields afterwards.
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

// Opens a stream, or with a create mode makes a new one or empties the old one. Refusals return 0,
// and OpenFailureReason explains them by repeating the same tests.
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
    if (parentType != OLE_TYPE_STORAGE && parent != 0) return 0;
    const std::u16string wide = UTF8ToUTF16(name);
    // Counted in UTF-16 units, so a character outside the basic plane takes two. The 64-byte name
    // field holds 32 units, the last being the terminating zero.
    if (wide.empty() || wide.size() > 31) return 0;
    FFAT->SetModified();
    const uint32_t entry = NewDirectoryEntry(OLE_TYPE_STREAM);
    FDirectory[entry].SetName(wide);
    const uint32_t child = FDirectory[static_cast<size_t>(parent)].Child;
    if (child == NOSTREAM)
      FDirectory[static_cast<size_t>(parent)].Child = entry;
    else
      InsertEntry(entry, child);
    index = static_cast<int32_t>(entry);
  } else if (create) {
    FFAT->SetModified();
    TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[static_cast<size_t>(index)];
    // Must run before the two fields are reset, because it reads the start sector and the size
    // from them.
    FreeEntryChain(entry);
    entry.StartSector = ENDOFCHAIN;
    entry.StreamSize = 0;
  }
  TWCBFOpenStream open;
  open.DirIndex = index;
  const TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[static_cast<size_t>(index)];
  FFAT->OpenStreamRecord(open.Record, entry.StartSector, entry.StreamSize, AMode, "stream " + APath);
  auto free = std::find_if(FOpenStreams.begin(), FOpenStreams.end(),
                           [](const TWCBFOpenStream& ASlot) { return ASlot.DirIndex < 0; });
  if (free == FOpenStreams.end()) free = FOpenStreams.insert(free, TWCBFOpenStream{});
  *free = std::move(open);
  return (free - FOpenStreams.begin()) + 1;
}

bool TVirtualLayer_OLE::LayerCloseFile(int64_t AHandle) {
  TWCBFOpenStream* slot = Slot(AHandle);
  if (!slot) return false;
  // Closed before its start and size are copied, so that the entry receives the record's final
  // values.
  FFAT->CloseStreamRecord(slot->Record);
  TWCBFStructuredStorageDirectoryEntry& entry = FDirectory[static_cast<size_t>(slot->DirIndex)];
  entry.StartSector = slot->Record.StartSector;
  entry.StreamSize = static_cast<uint32_t>(slot->Record.Size);
  // The slot is freed in place rather than erased, which keeps the numbers of the other handles
  // right; LayerOpenFile may give this handle out again.
  slot->DirIndex = -1;
  slot->Record = TWCBFStreamRecord{};
  return true;
}

std::unique_ptr<TVirtualLayer_FolderList> TVirtualLayer_OLE::LayerListFolder(const std::string& APath,
                                                                             const std::string& AMask) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  auto list = std::make_unique<TVirtualLayer_FolderList>();
  list->Path = APath;
  const int32_t folder = FindEntry(APath);
  if (folder < 0 || (folder != 0 && FDirectory[static_cast<size_t>(folder)].ObjectType != OLE_TYPE_STORAGE))
    return list;
  const TMaskFile mask(AMask);
  WalkTree(static_cast<uint32_t>(folder), [&](uint32_t ANode) {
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

bool TVirtualLayer_OLE::LayerFilePieces(int64_t AHandle,
                                        std::vector<std::pair<uint64_t, uint64_t>>& APieces) {
  TWCBFOpenStream* slot = Slot(AHandle);
  return slot && FFAT->StreamRuns(slot->Record, APieces);
}

// Goes through the tests of LayerOpenFile, so a change to one needs the same change in the other.
// An empty text means that no reason was found.
std::string TVirtualLayer_OLE::OpenFailureReason(const std::string& APath, uint16_t AMode) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (FDirectory.empty()) return FNotCompoundReason;
  const int32_t index = FindEntry(APath);
  if (index >= 0)
    return FDirectory[static_cast<size_t>(index)].ObjectType == OLE_TYPE_STREAM
               ? std::string()
               : "it is a storage, not a stream";
  if (OLEModeIsCreate(AMode)) {
    std::string folder;
    std::string name;
    SplitPath(APath, folder, name);
    const int32_t parent = FindEntry(folder);
    if (parent < 0) return "there is no storage " + folder;
    if (parent != 0 && FDirectory[static_cast<size_t>(parent)].ObjectType != OLE_TYPE_STORAGE)
      return folder + " is a stream, not a storage";
    const size_t units = UTF8ToUTF16(name).size();
    if (units == 0) return "a stream needs a name";
    if (units > 31) return "the name is longer than the 31 characters a compound file allows";
    return {};
  }
  const std::vector<std::string> problems = Problems();
  return "the compound file holds no stream of that name" +
         (problems.empty() ? std::string() : " (" + problems.front() + ")");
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
  // Nothing is written here; the directory and the sector tables go out in Close.
  return true;
}
bool TVirtualLayer_OLE::LayerMakeFolder(const std::string&) {
  RaiseRefused();
}
bool TVirtualLayer_OLE::LayerRemoveFolder(const std::string&) {
  RaiseRefused();
}

}  // namespace celvane
