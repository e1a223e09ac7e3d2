/*
 * Reads, edits and writes INI text while leaving untouched lines exactly as they were. SetText
 * splits the text into sections of lines, each holding its raw bytes beside the trimmed key and
 * value; lookups use the parsed pair, and Text joins the raw parts again. FSections[0] holds the
 * lines ahead of the first header, so index 0 doubles as "not found" in SectionIndex. Writes
 * change the document in memory only, until SaveToFile puts it on disk.
 */
#include "runtime/IniDocument.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/Exceptions.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"
#include "runtime/Streams.h"

namespace celvane {

namespace {

// A settings file is small; anything larger is not one of ours.
constexpr std::uintmax_t MaxIniFileSize = 16u << 20;

// The name ends at the first "]" and whatever follows is ignored: "[ Main ] x" gives "Main". "[]"
// is a header too, with an empty name.
bool IsHeader(std::string_view ATrimmed, std::string& AName) {
  if (ATrimmed.size() < 2 || ATrimmed.front() != '[') return false;
  const size_t close = ATrimmed.find(']');
  if (close == std::string_view::npos) return false;
  AName = Trim(ATrimmed.substr(1, close - 1));
  return true;
}

}  // namespace

void TIniDocument::SetText(std::string_view AText) {
  FSections.assign(1, TSection{});
  FLineEnding = "\n";
  FModified = false;
  bool endingSeen = false;
  for (size_t pos = 0; pos < AText.size();) {
    size_t end = AText.find('\n', pos);
    // The line break stays part of the raw line, which lets Text give back the same bytes; the
    // last line may have none.
    end = end == std::string_view::npos ? AText.size() : end + 1;
    const std::string_view raw = AText.substr(pos, end - pos);
    pos = end;
    if (!endingSeen && raw.ends_with('\n')) {
      FLineEnding = raw.ends_with("\r\n") ? "\r\n" : "\n";
      endingSeen = true;
    }
    const std::string trimmed = Trim(raw);
    std::string name;
    if (IsHeader(trimmed, name)) {
      FSections.push_back(TSection{name, std::string(raw), {}});
      continue;
    }
    TLine line{std::string(raw), {}, {}};
    const size_t eq = trimmed.find('=');
    // Lines without "=" and comment lines keep an empty Key, by which lookups pass over them. Only
    // the first "=" splits: "a=b=c" has the key "a" and the value "b=c".
    if (eq != std::string::npos && trimmed.front() != ';' && trimmed.front() != '#') {
      line.Key = Trim(std::string_view(trimmed).substr(0, eq));
      line.Value = Trim(std::string_view(trimmed).substr(eq + 1));
    }
    FSections.back().Lines.push_back(std::move(line));
  }
}

std::string TIniDocument::Text() const {
  std::string text;
  for (const TSection& section : FSections) {
    if (section.Erased && section.Lines.empty()) continue;
    // Without this, a last line read without a break would run into whatever was added after it.
    if (!text.empty() && !text.ends_with('\n')) text += FLineEnding;
    text += section.Header;
    for (const TLine& line : section.Lines) {
      if (!text.empty() && !text.ends_with('\n')) text += FLineEnding;
      text += line.Raw;
    }
  }
  return text;
}

void TIniDocument::LoadFromFile(const std::string& AFileName) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(AFileName, ec);
  std::ifstream in(AFileName, std::ios::binary);
  // A missing, unreadable or oversized file yields an empty document, not an error.
  if (ec || size > MaxIniFileSize || !in) {
    SetText({});
    return;
  }
  SetText(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// The text goes to a temporary file in the target's own directory, because rename does not work
// across file systems. The target keeps its old content until the rename replaces it in one step;
// leaving the inner block closes the stream before that.
void TIniDocument::SaveToFile(const std::string& AFileName, uint32_t AMode) const {
  const std::filesystem::path parent = std::filesystem::path(AFileName).parent_path();
  std::string tempName;
  {
    std::unique_ptr<TFileStream> stream =
        CreateTempFileStream(parent.empty() ? "." : parent.string(), ".ini-");
    tempName = stream->FileName();
    try {
      stream->WriteString(Text());
    } catch (...) {
      stream.reset();
      std::remove(tempName.c_str());
      throw;
    }
  }
  // The mode is set before the rename, so the new file does not appear under its final name with
  // the temporary one's permissions.
  if (::chmod(tempName.c_str(), static_cast<mode_t>(AMode)) != 0 ||
      std::rename(tempName.c_str(), AFileName.c_str()) != 0) {
    std::remove(tempName.c_str());
    throw EFOpenError(Format("Unable to create file \"%s\"", AFileName));
  }
}

// Of several sections with the same name the first is used.
size_t TIniDocument::SectionIndex(std::string_view ASection) const {
  for (size_t i = 1; i < FSections.size(); ++i)
    if (SameText(FSections[i].Name, ASection)) return i;
  return 0;
}

const TIniDocument::TSection* TIniDocument::FindSection(std::string_view ASection) const {
  const size_t i = SectionIndex(ASection);
  return i > 0 ? &FSections[i] : nullptr;
}

TIniDocument::TSection& TIniDocument::SectionForWrite(std::string_view ASection) {
  FModified = true;
  if (const size_t i = SectionIndex(ASection); i > 0) {
    FSections[i].Erased = false;
    return FSections[i];
  }
  // A new section starts after a blank line, so that the file stays easy to read.
  const std::string text = Text();
  // After the text "a=1" the new header carries a line break in front, and Text first ends the
  // open line, giving "a=1", an empty line, "[X]". An empty document gets no blank line.
  const bool blank = !text.empty() && !text.ends_with("\n\n") && !text.ends_with("\r\n\r\n");
  FSections.push_back(TSection{
      std::string(ASection), (blank ? FLineEnding : "") + NewLine("[" + std::string(ASection) + "]"), {}});
  return FSections.back();
}

const TIniDocument::TLine* TIniDocument::FindLine(std::string_view ASection, std::string_view AKey) const {
  const TSection* section = FindSection(ASection);
  if (!section) return nullptr;
  for (const TLine& line : section->Lines)
    if (!line.Key.empty() && SameText(line.Key, AKey)) return &line;
  return nullptr;
}

// A section whose keys were deleted one by one still exists, as its header is still written.
bool TIniDocument::SectionExists(std::string_view ASection) const {
  const TSection* section = FindSection(ASection);
  return section && !(section->Erased && section->Lines.empty());
}

bool TIniDocument::ValueExists(std::string_view ASection, std::string_view AKey) const {
  return FindLine(ASection, AKey) != nullptr;
}

std::vector<std::string> TIniDocument::ReadSection(std::string_view ASection) const {
  std::vector<std::string> keys;
  if (const TSection* section = FindSection(ASection))
    for (const TLine& line : section->Lines)
      if (!line.Key.empty()) keys.push_back(line.Key);
  return keys;
}

// A key with nothing after the "=" gives an empty text, not the default.
std::string TIniDocument::ReadString(std::string_view ASection, std::string_view AKey,
                                     std::string_view ADefault) const {
  const TLine* line = FindLine(ASection, AKey);
  return line ? line->Value : std::string(ADefault);
}

int32_t TIniDocument::ReadInteger(std::string_view ASection, std::string_view AKey, int32_t ADefault) const {
  const TLine* line = FindLine(ASection, AKey);
  int32_t value = 0;
  return line && TryStrToInt(line->Value, value) ? value : ADefault;
}

bool TIniDocument::ReadBool(std::string_view ASection, std::string_view AKey, bool ADefault) const {
  const TLine* line = FindLine(ASection, AKey);
  if (!line || line->Value.empty()) return ADefault;
  // Only the first character counts: "10" is true, "yes" and "true" are false, whatever the
  // default.
  return line->Value.front() == '1';
}

void TIniDocument::WriteString(std::string_view ASection, std::string_view AKey, std::string_view AValue) {
  // A line break in a value would start a line of its own when the file is read again.
  std::string value(AValue);
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  TSection& section = SectionForWrite(ASection);
  const std::string raw = NewLine(std::string(AKey) + "=" + value);
  for (TLine& line : section.Lines) {
    if (!line.Key.empty() && SameText(line.Key, AKey)) {
      // The raw line is replaced only for a different value, so "Width = 80" keeps its spaces when
      // 80 is written again. Value is stored trimmed, as SetText would read it.
      if (line.Value != Trim(value)) line.Raw = raw;
      line.Value = Trim(value);
      return;
    }
  }
  // After the last line that holds anything, before the blank lines that end the section.
  size_t at = section.Lines.size();
  while (at > 0 && Trim(section.Lines[at - 1].Raw).empty()) --at;
  // With the lines "a=1" and "" this inserts at 1; a section of blank lines only gets the key
  // right under its header.
  section.Lines.insert(section.Lines.begin() + static_cast<std::ptrdiff_t>(at),
                       TLine{raw, std::string(AKey), Trim(value)});
}

void TIniDocument::WriteInteger(std::string_view ASection, std::string_view AKey, int32_t AValue) {
  WriteString(ASection, AKey, IntToStr(AValue));
}

void TIniDocument::WriteBool(std::string_view ASection, std::string_view AKey, bool AValue) {
  WriteString(ASection, AKey, AValue ? "1" : "0");
}

void TIniDocument::DeleteKey(std::string_view ASection, std::string_view AKey) {
  const size_t i = SectionIndex(ASection);
  if (i == 0) return;
  std::vector<TLine>& lines = FSections[i].Lines;
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (!it->Key.empty() && SameText(it->Key, AKey)) {
      lines.erase(it);
      FModified = true;
      return;
    }
  }
}

void TIniDocument::EraseSection(std::string_view ASection) {
  const size_t i = SectionIndex(ASection);
  if (i == 0) return;
  FSections[i].Lines.clear();
  // The entry stays in the list, flagged, so that Text skips its header and SectionForWrite can
  // revive it at its old place.
  FSections[i].Erased = true;
  FModified = true;
}

}  // namespace celvane
