#pragma once
// An INI file held in memory that changes only what it is told to: sections
// nobody wrote come back byte for byte (comments, blank lines, line endings,
// lines it cannot read), and written keys keep their place in their section.
// Section and key names compare without regard to ASCII letter case.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace celvane {

class TIniDocument {
 public:
  TIniDocument() { SetText({}); }
  explicit TIniDocument(std::string_view AText) { SetText(AText); }

  // A missing or unreadable file gives an empty document.
  void LoadFromFile(const std::string& AFileName);
  // Writes a private temporary file beside AFileName with AMode and renames it
  // into place, so a failed write leaves the old file as it was. Raises
  // EFOpenError or EWriteError.
  void SaveToFile(const std::string& AFileName, uint32_t AMode = 0600) const;
  void SetText(std::string_view AText);
  std::string Text() const;
  bool Modified() const { return FModified; }

  bool SectionExists(std::string_view ASection) const;
  bool ValueExists(std::string_view ASection, std::string_view AKey) const;
  // The keys of a section in file order.
  std::vector<std::string> ReadSection(std::string_view ASection) const;

  // The value after "=", without blanks around it; ADefault when the key is missing.
  std::string ReadString(std::string_view ASection, std::string_view AKey, std::string_view ADefault) const;
  // ADefault for a missing key or a value that is no integer.
  int32_t ReadInteger(std::string_view ASection, std::string_view AKey, int32_t ADefault) const;
  // True only for a value that starts with "1"; ADefault for a missing or empty value.
  bool ReadBool(std::string_view ASection, std::string_view AKey, bool ADefault) const;

  // Replaces the first line of the key in place, or adds one after the
  // section's last key (a new section goes at the end of the file).
  void WriteString(std::string_view ASection, std::string_view AKey, std::string_view AValue);
  void WriteInteger(std::string_view ASection, std::string_view AKey, int32_t AValue);
  void WriteBool(std::string_view ASection, std::string_view AKey, bool AValue);
  void DeleteKey(std::string_view ASection, std::string_view AKey);
  // Drops the section's lines; a section written again afterwards keeps its place.
  void EraseSection(std::string_view ASection);

 private:
  struct TLine {
    std::string Raw;  // as read, line ending included; rebuilt for written keys
    std::string Key;  // empty for lines that hold no key
    std::string Value;
  };
  struct TSection {
    std::string Name;
    std::string Header;  // the raw header line; empty for the lines before the first section
    std::vector<TLine> Lines;
    bool Erased = false;
  };

  // 0 (the lines before the first header) when there is no such section.
  size_t SectionIndex(std::string_view ASection) const;
  const TSection* FindSection(std::string_view ASection) const;
  TSection& SectionForWrite(std::string_view ASection);
  const TLine* FindLine(std::string_view ASection, std::string_view AKey) const;
  std::string NewLine(std::string_view AText) const { return std::string(AText) + FLineEnding; }

  std::vector<TSection> FSections;  // the first holds the lines before any header
  std::string FLineEnding = "\n";
  bool FModified = false;
};

}  // namespace celvane
