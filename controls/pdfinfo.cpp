/*
 * Builds the bytes that, appended to a finished PDF, give it an information dictionary without
 * rewriting what is there. PdfInfoUpdate finds the last trailer in the file's tail and reads from
 * it the object count, the root reference and the old cross-reference offset. It then writes a new
 * object, a cross-reference section for that object and a trailer that points back to the old one.
 * All offsets assume that the update is appended exactly at AFileSize; an empty result means the
 * tail could not be read.
 */
#include "controls/dozPdfInfo.h"

#include <cinttypes>
#include <cstdio>

#include "runtime/Utf8.h"

namespace celvane {

namespace {

bool IsPdfSpace(char C) {
  return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f' || C == '\0';
}

// The whole number after APos, past white space; false when there is none.
bool NumberAfter(std::string_view AText, size_t APos, uint64_t& AValue, size_t& AEnd) {
  while (APos < AText.size() && IsPdfSpace(AText[APos])) ++APos;
  const size_t start = APos;
  AValue = 0;
  while (APos < AText.size() && AText[APos] >= '0' && AText[APos] <= '9') {
    // Refuses before the next step could overflow; the 9 leaves room for the largest digit.
    if (AValue > (UINT64_MAX - 9) / 10) return false;
    AValue = AValue * 10 + uint64_t(AText[APos] - '0');
    ++APos;
  }
  AEnd = APos;
  return APos > start;
}

// "/Root 2 0 R" in the trailer: the reference as it stands.
bool ReferenceAfter(std::string_view ADict, std::string_view AKey, std::string& ARef) {
  const size_t key = ADict.find(AKey);
  if (key == std::string_view::npos) return false;
  uint64_t object = 0, generation = 0;
  size_t end = 0;
  if (!NumberAfter(ADict, key + AKey.size(), object, end) || !NumberAfter(ADict, end, generation, end))
    return false;
  while (end < ADict.size() && IsPdfSpace(ADict[end])) ++end;
  if (end >= ADict.size() || ADict[end] != 'R') return false;
  ARef = std::to_string(object) + " " + std::to_string(generation) + " R";
  return true;
}

// An empty value leaves its key out. With AText false the value goes between parentheses
// unescaped, so it must hold no backslash or unbalanced parenthesis.
void AddEntry(std::string& ADict, const char* AKey, const std::string& AValue, bool AText = true) {
  if (AValue.empty()) return;
  ADict += AKey;
  ADict += ' ';
  ADict += AText ? PdfTextString(AValue) : "(" + AValue + ")";
  ADict += '\n';
}

}  // namespace

// Writes big-endian UTF-16 in hex after the byte order mark, so "A" gives FEFF0041 between angle
// brackets and nothing needs escaping.
std::string PdfTextString(std::string_view AUtf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "<FEFF";
  for (const char16_t unit : UTF8ToUTF16(AUtf8))
    for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(unit >> shift) & 0xF];
  text += '>';
  return text;
}

std::string PdfInfoUpdate(std::string_view ATail, uint64_t AFileSize, const TsPdfDocumentInfo& AInfo) {
  const size_t startxref = ATail.rfind("startxref");
  const size_t trailer = startxref == std::string_view::npos ? startxref : ATail.rfind("trailer", startxref);
  if (trailer == std::string_view::npos) return {};
  const std::string_view dict = ATail.substr(trailer, startxref - trailer);
  uint64_t previous = 0, size = 0;
  size_t end = 0;
  std::string root;
  const size_t sizeKey = dict.find("/Size");
  if (!NumberAfter(ATail, startxref + 9, previous, end) || sizeKey == std::string_view::npos ||
      !NumberAfter(dict, sizeKey + 5, size, end) || !ReferenceAfter(dict, "/Root", root) || size == 0)
    return {};
  // The new object takes the next number; it starts after a line break of its own.
  const uint64_t object = size;
  // One past the old end, for the line break that opens the update: 1000 bytes put the object at
  // 1001.
  const uint64_t objectOffset = AFileSize + 1;
  std::string update = "\n" + std::to_string(object) + " 0 obj\n<<\n";
  AddEntry(update, "/Title", AInfo.Title);
  AddEntry(update, "/Author", AInfo.Author);
  AddEntry(update, "/Subject", AInfo.Subject);
  AddEntry(update, "/Creator", AInfo.Creator);
  AddEntry(update, "/Producer", AInfo.Producer);
  AddEntry(update, "/CreationDate", AInfo.CreationDate, false);
  update += ">>\nendobj\n";
  // Must be taken here, while the update ends exactly where the xref keyword will go.
  const uint64_t xrefOffset = AFileSize + update.size();
  char entry[64];
  // A cross-reference entry has a fixed length of 20 bytes, hence the padding and the space before
  // the line break.
  std::snprintf(entry, sizeof entry, "%010" PRIu64 " 00000 n \n", objectOffset);
  update += "xref\n" + std::to_string(object) + " 1\n" + entry;
  update += "trailer\n<<\n/Size " + std::to_string(object + 1) + "\n/Root " + root + "\n/Info " +
            std::to_string(object) + " 0 R\n/Prev " + std::to_string(previous) + "\n>>\nstartxref\n" +
            std::to_string(xrefOffset) + "\n%%EOF\n";
  return update;
}

}  // namespace celvane
