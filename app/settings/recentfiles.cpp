/*
 * Maintains the list of recent files, converts it to and from an INI section, and builds the
 * captions that show it. Names are made absolute before they are compared, so one file reached by
 * different relative paths is listed once. The length limit is applied when a new name is added,
 * not when a list is loaded or set.
 */
#include "app/settings/recentfiles.h"

#include <filesystem>

#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

void TRecentFileList::AddToRecent(const std::string& AFileName) {
  std::error_code ec;
  std::string name = std::filesystem::absolute(AFileName, ec).lexically_normal().string();
  if (ec) name = AFileName;
  for (size_t j = 0; j < FRecent.size(); ++j) {
    if (UTF8SameText(FRecent[j], name)) {
      // With A, B, C in the list, opening C gives C, B, A.
      std::swap(FRecent[0], FRecent[j]);
      return;
    }
  }
  while (!FRecent.empty() && static_cast<int64_t>(FRecent.size()) >= FMaxRecent) FRecent.pop_back();
  // The loop above has made room: with a maximum of 3 and 3 names, one is dropped before this
  // insertion.
  FRecent.insert(FRecent.begin(), std::move(name));
}

void TRecentFileList::LoadFromIni(const TIniDocument& AIni, std::string_view ASection) {
  FRecent.clear();
  FMaxRecent = AIni.ReadInteger(ASection, "MaxRecent", 10);
  const int32_t count = AIni.ReadInteger(ASection, "Count", 0);
  for (int32_t i = 1; i <= count; ++i) {
    // Numbering starts at 1 as in SaveToIni, and empty entries are skipped, so gaps close up.
    std::string name = AIni.ReadString(ASection, Format("File%d", i), "");
    if (!name.empty()) FRecent.push_back(std::move(name));
  }
}

void TRecentFileList::SaveToIni(TIniDocument& AIni, std::string_view ASection) const {
  // Without this, a list that has become shorter would leave old File keys behind.
  AIni.EraseSection(ASection);
  AIni.WriteInteger(ASection, "MaxRecent", FMaxRecent);
  AIni.WriteInteger(ASection, "Count", static_cast<int32_t>(FRecent.size()));
  for (size_t i = 0; i < FRecent.size(); ++i) AIni.WriteString(ASection, Format("File%d", i + 1), FRecent[i]);
}

std::string ShortenFileName(const std::string& AFileName, int32_t AMaxLength) {
  if (UTF8Length(AFileName) <= AMaxLength) return AFileName;
  // Every part but the last ends with the delimiter; the last is the file name.
  std::vector<std::string> parts;
  for (size_t start = 0; start < AFileName.size();) {
    const size_t slash = AFileName.find('/', start);
    const size_t end = slash == std::string::npos ? AFileName.size() : slash + 1;
    parts.push_back(AFileName.substr(start, end - start));
    start = end;
  }
  const auto join = [&](size_t AFrom, size_t ATo) {
    std::string text;
    for (size_t i = AFrom; i < ATo; ++i) text += parts[i];
    return text;
  };
  // "/home/a/b/c.txt" has five parts, so the middle one, "a/", gives way first:
  // "/home/.../b/c.txt". If that is too long, "/home/.../c.txt" and "/.../c.txt" follow.
  for (size_t mid = parts.size() / 2; mid + 1 < parts.size(); mid = parts.size() / 2) {
    const std::string candidate = Format("%s...%s%s", join(0, mid), "/", join(mid + 1, parts.size()));
    if (UTF8Length(candidate) < AMaxLength) return candidate;
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(mid));
  }
  // The bare name is returned even if it exceeds AMaxLength.
  return parts.empty() ? AFileName : parts.back();
}

std::string CreateMenuCaption(std::string_view AMask, int32_t AIndex, const std::string& AFileName,
                              int32_t AMaxItemLength) {
  const std::string name = AMaxItemLength <= 0 ? AFileName : ShortenFileName(AFileName, AMaxItemLength);
  // Index 2 under the default mask gives "3.  " and the name.
  return Format(AMask.empty() ? DefaultMenuCaptionMask : AMask, static_cast<int64_t>(AIndex) + 1, name);
}

}  // namespace celvane
