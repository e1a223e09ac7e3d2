/*
 * Reads and writes the notes and links of a cell, and turns link targets into display text and
 * file URIs. A write puts the record in the sheet's side store, sets the matching flag on the cell
 * and then reports the cell as changed. The hyperlink writers share StoreHyperlink, which also
 * decides whether the cell shows the link and switches its font. Display text goes from the target
 * through SplitHyperlink and, for file links, through percent decoding to a path with backslashes.
 */
#include <cctype>

#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/worksheet_hyperlinktext.h"

namespace celvane {

namespace {

int HexValue(char AChar) {
  if (AChar >= '0' && AChar <= '9') return AChar - '0';
  if (AChar >= 'a' && AChar <= 'f') return AChar - 'a' + 10;
  if (AChar >= 'A' && AChar <= 'F') return AChar - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits is kept as it stands.
std::string PercentDecode(std::string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    // The bound lets a sequence end the text: in "%41" i is 0, and index 2 is still inside size 3.
    // Decoding is one pass, so "%2541" gives "%41" and is not decoded again.
    if (AText[i] == '%' && i + 2 < AText.size()) {
      const int hi = HexValue(AText[i + 1]);
      const int lo = HexValue(AText[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // Bytes are joined as they come: "%C3%A9" becomes the two bytes of one UTF-8 letter.
        result += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    result += AText[i];
  }
  return result;
}

bool IsDriveLetterStart(std::string_view APath) {
  return APath.size() >= 3 && APath[0] == '/' && std::isalpha(static_cast<unsigned char>(APath[1])) &&
         (APath[2] == ':' || APath[2] == '|');
}

// "file:///C:/a%20b.txt" is C:\a b.txt, "file://server/share/x" is \\server\share\x.
std::string FileURIToFileName(std::string_view AURI) {
  // Drops "file:". substr would throw on a text shorter than five characters; HyperlinkDisplayText
  // tests with IsFileHyperlink first.
  std::string_view rest = AURI.substr(5);
  std::string prefix;
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    // An empty host and "localhost" both mean this machine, so neither becomes a server prefix.
    if (!host.empty() && host != "localhost") prefix = "//" + std::string(host);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  // Decoded after the host is cut off, so that an encoded slash, "%2F", cannot end the host.
  std::string path = PercentDecode(rest);
  if (prefix.empty() && IsDriveLetterStart(path)) {
    // "/C|/a" loses its leading slash, and the "|" form of the drive mark becomes a colon: "C:/a".
    path.erase(0, 1);
    path[1] = ':';
  }
  path = prefix + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The text a cell shows for its link: a file name, the bookmark of an internal
// reference ("#Sheet2!A1" shows Sheet2!A1), else the target itself.
std::string HyperlinkDisplayText(std::string_view ATarget) {
  if (IsFileHyperlink(ATarget)) return FileHyperlinkDisplayText(ATarget);
  std::string target, bookmark;
  SplitHyperlink(ATarget, target, bookmark);
  return target.empty() ? bookmark : std::string(ATarget);
}

// "#My Sheet!A1" becomes "#'My Sheet'!A1" so that the reference reads back.
std::string QuoteInternalSheetName(const std::string& ATarget) {
  const size_t hash = ATarget.find('#');
  if (hash == std::string::npos) return ATarget;
  // The search starts after the hash, so a "!" in the file part is not taken for the end of the
  // sheet name.
  const size_t bang = ATarget.find('!', hash + 1);
  if (bang == std::string::npos) return ATarget;
  const std::string sheet = ATarget.substr(hash + 1, bang - hash - 1);
  // A name that starts with an apostrophe counts as quoted already; without this test a target
  // written back would be quoted twice.
  if (sheet.empty() || sheet.find(' ') == std::string::npos || sheet.front() == '\'') return ATarget;
  return ATarget.substr(0, hash + 1) + "'" + sheet + "'" + ATarget.substr(bang);
}

}  // namespace

bool IsFileHyperlink(std::string_view ATarget) {
  static constexpr std::string_view kScheme = "file:";
  if (ATarget.size() < kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(ATarget[i])) != kScheme[i]) return false;
  return true;
}

std::string FileHyperlinkDisplayText(std::string_view ATarget) {
  std::string target, bookmark;
  SplitHyperlink(ATarget, target, bookmark);
  std::string result = FileURIToFileName(target);
  if (!bookmark.empty()) result += "#" + bookmark;
  return result;
}

// ---------------------------------------------------------------- comments

std::string TsWorksheet::ReadComment(const TCell* ACell) const {
  const TsComment* comment = FindComment(ACell);
  return comment ? comment->Text : std::string();
}

void TsWorksheet::WriteComment(PCell ACell, const std::string& AText, const std::string& AAuthor) {
  if (!ACell) return;
  // A file may hold a note of its author without text: that one stays.
  if (AText.empty() && AAuthor.empty()) {
    RemoveComment(ACell);
    return;
  }
  FComments->AddComment(ACell->Row, ACell->Col, AText, AAuthor);
  ACell->Flags.Include(cfHasComment);
  ChangedCell(ACell->Row, ACell->Col);
}

PCell TsWorksheet::WriteCommentAt(uint32_t ARow, uint32_t ACol, const std::string& AText,
                                  const std::string& AAuthor) {
  PCell cell = GetCell(ARow, ACol);
  WriteComment(cell, AText, AAuthor);
  return cell;
}

// ---------------------------------------------------------------- hyperlinks

TsHyperlink TsWorksheet::ReadHyperlink(const TCell* ACell) const {
  if (const TsHyperlink* link = FindHyperlink(ACell)) return *link;
  TsHyperlink result;
  result.Row = ACell->Row;
  result.Col = ACell->Col;
  return result;
}

void TsWorksheet::WriteHyperlink(PCell ACell, const std::string& ATarget, const std::string& ATooltip) {
  if (ACell && StoreHyperlink(ACell, ATarget, ATooltip)) ChangedCell(ACell->Row, ACell->Col);
}

bool TsWorksheet::StoreHyperlink(PCell ACell, const std::string& ATarget, const std::string& ATooltip,
                                 bool AShowTarget) {
  // A copy, since other cells may share the format record: changing FontIndex in place would
  // restyle those too.
  TsCellFormat fmt = FWorkbook ? *FWorkbook->GetPointerToCellFormat(ACell->FormatIndex) : TsCellFormat{};
  if (ATarget.empty()) {
    RemoveHyperlink(ACell);
    // Font 1 marks a link here and takes the place of font 0 below, so dropping the link turns 1
    // back into 0. Other fonts stay.
    if (fmt.FontIndex == 1) WriteFontIndex(ACell, 0);
    return false;
  }
  // Text that equals the old link's display text follows the new target, while other text stays.
  // The test must come before AddHyperlink, which writes the new record for the same position.
  bool showsOld = false;
  if (const TsHyperlink* old = FindHyperlink(ACell); old && ACell->ContentType == cctUTF8String)
    showsOld = ReadAsText(ACell) == HyperlinkDisplayText(old->Target);

  FHyperlinks->AddHyperlink(ACell->Row, ACell->Col, QuoteInternalSheetName(ATarget), ATooltip);
  ACell->Flags.Include(cfHyperlink);
  if ((ACell->ContentType == cctEmpty && AShowTarget) || showsOld) {
    ACell->SetText(HyperlinkDisplayText(ATarget));
    ACell->ContentType = cctUTF8String;
    FCells->SetRichTextParams(*ACell, {});
  }
  // A cell with a font of its own keeps it; font 0 alone is exchanged for the link font.
  if (fmt.FontIndex == 0 && FWorkbook) {
    fmt.FontIndex = 1;
    fmt.UsedFormattingFields.Include(uffFont);
    ACell->FormatIndex = FWorkbook->AddCellFormat(fmt);
  }
  return true;
}

PCell TsWorksheet::WriteHyperlinkAt(uint32_t ARow, uint32_t ACol, const std::string& ATarget,
                                    const std::string& ATooltip) {
  PCell cell = GetCell(ARow, ACol);
  WriteHyperlink(cell, ATarget, ATooltip);
  return cell;
}

PCell TsWorksheet::WriteFileHyperlinkAt(uint32_t ARow, uint32_t ACol, const std::string& ATarget,
                                        const std::string& ATooltip) {
  PCell cell = GetCell(ARow, ACol);
  // Passing false keeps an empty cell empty, where the target could otherwise be written as its
  // text.
  if (StoreHyperlink(cell, ATarget, ATooltip, false)) ChangedCell(ARow, ACol);
  return cell;
}

std::string HyperlinkTargetURI(const std::string& ATarget) {
  if (ATarget.find("file:") != std::string::npos) return ATarget;
  const bool drive = ATarget.size() >= 3 && std::isalpha(static_cast<unsigned char>(ATarget[0])) &&
                     ATarget[1] == ':' && (ATarget[2] == '\\' || ATarget[2] == '/');
  const bool network = ATarget.starts_with("\\\\");
  // A double slash at the start is not a rooted path, so "//host/x" comes back unchanged.
  const bool root = ATarget.starts_with('/') && !ATarget.starts_with("//");
  if (!drive && !network && !root) return ATarget;
  std::string path = ATarget;
  FixHyperlinkPathDelims(path);
  // The path brings the remaining slashes: with its delimiters fixed, a network path starts with
  // two, a rooted one with one and a drive path with none.
  std::string uri = drive ? "file:///" : network ? "file:" : "file://";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : path) {
    // The unsigned value keeps bytes from 0x80 up valid for isalnum and for the index into kHex.
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) || std::string_view("/:@!$&'()*+,;=-._~").find(c) != std::string_view::npos) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 0xF];
    }
  }
  return uri;
}

}  // namespace celvane
