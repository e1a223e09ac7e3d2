#pragma once
// The recently used files, most recent first, as the recent-files menu shows
// them and the settings file keeps them (keys MaxRecent, Count, File1..FileN).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/IniDocument.h"

namespace celvane {

inline constexpr std::string_view DefaultMenuCaptionMask = "%0:d.  %1:s";

class TRecentFileList {
 public:
  int32_t MaxRecent() const { return FMaxRecent; }
  void SetMaxRecent(int32_t AValue) { FMaxRecent = AValue; }
  const std::vector<std::string>& Recent() const { return FRecent; }
  void SetRecent(std::vector<std::string> ANames) { FRecent = std::move(ANames); }

  // The name made absolute goes first: a new one pushes the oldest out when
  // the list is full; one already listed (any letter case) swaps places with the head.
  void AddToRecent(const std::string& AFileName);
  // Clears the list, then reads MaxRecent (default 10), Count and the non-empty File<i>.
  void LoadFromIni(const TIniDocument& AIni, std::string_view ASection);
  // Replaces the section.
  void SaveToIni(TIniDocument& AIni, std::string_view ASection) const;

 private:
  int32_t FMaxRecent = 10;
  std::vector<std::string> FRecent;
};

// AFileName when it is not longer than AMaxLength; else its first and last
// folders with ".../" between them, dropping middle folders until the text is
// shorter than AMaxLength; else the bare file name.
std::string ShortenFileName(const std::string& AFileName, int32_t AMaxLength);
// AMask (DefaultMenuCaptionMask when empty) formatted with AIndex + 1 and the
// name, shortened to AMaxItemLength unless that is 0 or less.
std::string CreateMenuCaption(std::string_view AMask, int32_t AIndex, const std::string& AFileName,
                              int32_t AMaxItemLength);

}  // namespace celvane
