/*
 * Supplies the storage-independent half of a virtual file system: path handling, wildcard
 * matching, and copying, moving and existence checks built only on the virtual Layer calls a
 * concrete layer implements. A path is cut into segments or split into folder and name, then
 * handed to those calls. Opened files are known by integer handles, with 0 meaning failure. The
 * stream class wraps one such handle, turns a failed open into an exception and passes reads,
 * writes and seeks to its layer, so the layer must outlive it.
 */
#include "formats/biff/dozOLELayer.h"

#include <algorithm>

#include "formats/biff/xlsstrings.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Decodes to whole code points so that "?" in a mask stands for one character and not for one byte
// of it.
std::u32string CodePoints(std::string_view AText) {
  std::u32string result;
  while (!AText.empty()) {
    int32_t size = 1;
    result.push_back(UTF8CodepointAt(AText, size));
    // At least one byte is dropped per round, so the loop ends even if the decoder reports a size
    // of 0.
    AText.remove_prefix(static_cast<size_t>(std::max(size, 1)));
  }
  return result;
}

constexpr int64_t kCopyPiece = 1024;

}  // namespace

// --- paths ---

std::vector<std::string> TVirtualLayer::PathSegments(const std::string& APath) {
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= APath.size()) {
    size_t end = APath.find('/', start);
    if (end == std::string::npos) end = APath.size();
    // Empty pieces are dropped, so "/a//b/" gives "a" and "b", while "" and "/" give no segments.
    if (end > start) segments.push_back(APath.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

std::string TVirtualLayer::NormalizePath(const std::string& APath) {
  std::string path;
  path.reserve(APath.size() + 2);
  if (APath.empty() || APath.front() != '/') path.push_back('/');
  path.append(APath);
  if (path.back() != '/') path.push_back('/');
  const size_t dot = path.find("/./");
  // Keeps the first slash and removes "./", so "/a/./b/" becomes "/a/b/".
  if (dot != std::string::npos) path.erase(dot + 1, 2);
  // This is only a quick test: "/a../" passes it too, yet keeps its segment, since the loop below
  // removes only segments equal to "..".
  if (path.find("../") == std::string::npos) return path;
  std::vector<std::string> segments = PathSegments(path);
  // From the last segment back: ".." goes together with whatever stands before it.
  for (size_t k = segments.size(); k-- > 0;) {
    if (segments[k] != "..") continue;
    if (k == 0) {
      // A leading ".." has nothing before it and goes alone: "/../b/" becomes "/b/".
      segments.erase(segments.begin());
    } else {
      segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(k - 1),
                     segments.begin() + static_cast<std::ptrdiff_t>(k + 1));
      // Two segments are gone, so the index steps back once here and once in the loop head. For
      // "/a/../b/", k is 1, both "a" and ".." are erased, k becomes 0 and the loop ends with
      // "/b/".
      --k;
    }
  }
  path.assign(1, '/');
  for (const std::string& segment : segments) {
    path.append(segment);
    path.push_back('/');
  }
  return path;
}

void TVirtualLayer::SplitPath(const std::string& APath, std::string& AFolder, std::string& AFileName) {
  const size_t slash = APath.rfind('/');
  if (slash == std::string::npos) {
    // Without a slash the whole text counts as the folder and the name stays empty.
    AFolder = APath;
    AFileName.clear();
    return;
  }
  AFolder = APath.substr(0, slash + 1);
  AFileName = APath.substr(slash + 1);
}

// --- masks ---

bool TMaskFile::Matches(const std::string& AName) const {
  const std::u32string mask = CodePoints(FMask);
  const std::u32string name = CodePoints(AName);
  const size_t maskLen = mask.size();
  const size_t nameLen = name.size();
  // An empty mask matches only an empty name; the final test reads mask[i - 1] and relies on a
  // mask that is not empty.
  if (maskLen == 0) return nameLen == 0;
  // i and j: the last positions consumed in mask and name, counted from 1.
  size_t i = 0;
  size_t j = 0;
  bool ok = true;
  while (ok) {
    size_t mi = i + 1;
    size_t nj = j + 1;
    if (mi > maskLen) {
      i = mi;
      break;
    }
    if (nj > nameLen) {
      i = mi;
      j = nj;
      break;
    }
    const char32_t c = mask[mi - 1];
    if (c == U'*') {
      // A star at the end of the mask takes the rest of the name at once.
      if (mi == maskLen) {
        nj = nameLen;
      } else if (mask[mi] != name[nj - 1]) {
        // Staying on the star lets it take another character. With "*.txt" and "a.txt" it takes
        // "a", then meets "." and gives that character back through nj = j, so the mask's "." can
        // match it. At the last character the star is left behind, which ends the walk.
        if (nj < nameLen) mi = i;
      } else if (nj > 1) {
        nj = j;
      }
    } else if (c != U'?') {
      ok = c == name[nj - 1] || name[nj - 1] == U'?';
    }
    i = mi;
    j = nj;
  }
  // The name must be used up, and the mask too, except that a final star may stand for nothing:
  // "ab*" matches "ab" with i at 3, the star's place.
  return ok && j >= nameLen && (i > maskLen || (i == maskLen && mask[i - 1] == U'*'));
}

// --- layer ---

TVirtualLayer::TVirtualLayer(TStream* AStream) : FStream(AStream) {
  // A null stream is accepted here and simply not rewound.
  if (FStream) FStream->SetPosition(0);
}

std::unique_ptr<TVirtualLayer_Stream> TVirtualLayer::OpenStream(const std::string& APath, uint16_t AMode) {
  return std::make_unique<TVirtualLayer_Stream>(this, APath, AMode);
}

std::unique_ptr<TVirtualLayer_FolderList> TVirtualLayer::ListFolder(const std::string& APath,
                                                                    const std::string& AMask) {
  // The slashes as NormalizePath sets them, but "." and ".." are names of a
  // container: resolving them could list another folder than the one named.
  std::string folder = "/";
  for (const std::string& segment : PathSegments(APath)) folder += segment + "/";
  return LayerListFolder(folder, AMask);
}

std::string TVirtualLayer::OpenFailureReason(const std::string&, uint16_t) {
  return {};
}

bool TVirtualLayer::FileExists(const std::string& APath) {
  std::string folder;
  std::string name;
  SplitPath(APath, folder, name);
  const std::unique_ptr<TVirtualLayer_FolderList> list = ListFolder(folder, name);
  // The name was passed as a mask, so one containing "*" or "?" may list other entries; only an
  // exact, case-sensitive match counts.
  return std::any_of(list->Items.begin(), list->Items.end(),
                     [&](const TVirtualLayer_Item& AItem) { return AItem.Name == name; });
}

bool TVirtualLayer::LayerCopyFile(const std::string& ASource, const std::string& ADest) {
  // The source is opened first, so a source that cannot be opened leaves the destination
  // uncreated.
  const int64_t source = LayerOpenFile(ASource, fmOpenRead);
  if (source == 0) return false;
  const int64_t dest = LayerOpenFile(ADest, fmCreate);
  if (dest == 0) {
    LayerCloseFile(source);
    return false;
  }
  bool ok = true;
  uint8_t piece[kCopyPiece];
  for (int64_t left = LayerGetSize(source); left > 0 && ok;) {
    const int64_t n = std::min(left, kCopyPiece);
    // A short read or write ends the copy as a failure. A 2500-byte file moves as 1024, 1024 and
    // 452 bytes.
    ok = LayerRead(source, piece, n) == n && LayerWrite(dest, piece, n) == n;
    left -= n;
  }
  LayerCloseFile(source);
  LayerCloseFile(dest);
  return ok;
}

bool TVirtualLayer::LayerMoveFile(const std::string& ASource, const std::string& ADest) {
  // The source is deleted only after the copy reports success.
  if (LayerCopyFile(ASource, ADest)) return LayerDeleteFile(ASource);
  LayerDeleteFile(ADest);
  return false;
}

// --- stream over a file of a layer ---

TVirtualLayer_Stream::TVirtualLayer_Stream(TVirtualLayer* ALayer, const std::string& AFileName,
                                           uint16_t AMode)
    : FLayer(ALayer), FFileName(AFileName) {
  FHandle = FLayer->LayerOpenFile(AFileName, AMode);
  if (FHandle == 0) {
    const std::string reason = FLayer->OpenFailureReason(AFileName, AMode);
    // Throwing from the constructor means the destructor will not run, which is fine as no handle
    // is held.
    throw EStreamError(reason.empty() ? Format(rsOLEUnableToOpen, AFileName)
                                      : Format(rsOLEUnableToOpenBecause, AFileName, reason));
  }
}

TVirtualLayer_Stream::~TVirtualLayer_Stream() {
  try {
    Close();
  } catch (...) {
    // A destructor must not raise; callers that need the outcome call Close.
  }
}

void TVirtualLayer_Stream::Close() {
  if (FHandle == 0) return;
  const int64_t handle = FHandle;
  // Cleared before the layer is called, so if closing raises, the destructor does not close the
  // same handle again.
  FHandle = 0;
  FLayer->LayerCloseFile(handle);
}

int64_t TVirtualLayer_Stream::Read(void* ABuffer, int64_t ACount) {
  return FLayer->LayerRead(FHandle, ABuffer, ACount);
}

int64_t TVirtualLayer_Stream::Write(const void* ABuffer, int64_t ACount) {
  return FLayer->LayerWrite(FHandle, ABuffer, ACount);
}

// The position belongs to the layer's handle; GetPosition and SetPosition come through here as
// well.
int64_t TVirtualLayer_Stream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  return FLayer->LayerSeek(FHandle, AOffset, AOrigin);
}

}  // namespace celvane
