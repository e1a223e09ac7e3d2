// BIFF8 cell comments (read from OBJ, TXO, CONTINUE and NOTE records) and
// hyperlinks (HLINK and HLINKTOOLTIP, read and written).
#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "formats/biff/xlsbiff8.h"
#include "formats/biff/xlsstrings.h"
#include "model/dozClasses.h"
#include "model/dozUtils.h"
#include "model/worksheet_hyperlinktext.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

using TGuid = std::array<uint8_t, 16>;

// The binary forms of {79EAC9D0-BAF9-11CE-8C82-00AA004BA90B} (the link),
// {79EAC9E0-BAF9-11CE-8C82-00AA004BA90B} (URL moniker) and
// {00000303-0000-0000-C000-000000000046} (file moniker).
constexpr TGuid kLinkGuid = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                             0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr TGuid kURLMonikerGuid = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                   0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr TGuid kFileMonikerGuid = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// The flags of an HLINK record: what parts follow the stream version.
constexpr uint32_t kHasMoniker = 0x01;
constexpr uint32_t kAbsolute = 0x02;
constexpr uint32_t kSiteGaveDisplayName = 0x04;
constexpr uint32_t kHasLocation = 0x08;
constexpr uint32_t kHasDisplayName = 0x10;
constexpr uint32_t kHasFrame = 0x80;
constexpr uint32_t kMonikerAsText = 0x100;

bool SameGuid(const uint8_t* AData, const TGuid& AGuid) {
  return std::equal(AGuid.begin(), AGuid.end(), AData);
}

// UTF-16 text of ACount units, stopping at a null.
std::u16string ReadUTF16(TsBIFFRecordReader& R, uint32_t ACount) {
  const uint32_t count =
      std::min<uint32_t>(ACount, static_cast<uint32_t>(std::max<int64_t>(R.BytesLeft(), 0) / 2));
  const uint8_t* p = R.Bytes(2 * size_t{count});
  std::u16string text;
  text.reserve(count);
  for (uint32_t i = 0; i < count; ++i) text.push_back(static_cast<char16_t>(LoadWordLE(p + 2 * i)));
  return text;
}

std::u16string WithoutTerminator(std::u16string AText) {
  const size_t zero = AText.find(u'\0');
  if (zero != std::u16string::npos) AText.resize(zero);
  return AText;
}

bool IsDrivePath(std::string_view APath) {
  return APath.size() >= 2 && std::isalpha(static_cast<unsigned char>(APath[0])) && APath[1] == ':';
}

// The scheme of a URI: the text before the first colon when it starts with a
// letter and holds only letters, digits, "+", "-" and "."; else empty.
std::string URIScheme(std::string_view ATarget) {
  const size_t colon = ATarget.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(ATarget[0]))) return {};
  for (size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(ATarget[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return LowerCase(std::string(ATarget.substr(0, colon)));
}

// "file:" with a percent-encoded path; "///" before a drive letter, "//" before
// a path that starts with a backslash.
std::string FileNameToURI(std::string_view AFileName) {
  std::string result = "file:";
  if (IsDrivePath(AFileName))
    result += "///";
  else if (!AFileName.empty() && AFileName[0] == '\\')
    result += "//";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : AFileName) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      result += '/';
    } else if (std::isalnum(c) || std::string_view("-._~/:!$&'()*+,;=@").find(ch) != std::string_view::npos) {
      result += ch;
    } else {
      result += '%';
      result += kHex[c >> 4];
      result += kHex[c & 0x0F];
    }
  }
  return result;
}

std::string ConvertText(std::string_view AText, const std::string& AFrom, const std::string& ATo) {
  std::string result;
  try {
    TsTextConverter(AFrom, ATo).Convert(AText, result);
  } catch (const EConvertError&) {
    TsTextConverter(AFrom == "utf8" ? "utf8" : "cp1252", ATo == "utf8" ? "utf8" : "cp1252")
        .Convert(AText, result);
  }
  return result;
}

}  // namespace

// ---------------------------------------------------------------- comments

void TsSpreadBIFF8Reader::CountUnreadObject(uint16_t AObjectType) {
  switch (AObjectType) {
    case 0x05:
      FUnread.Count(ukChart);
      break;
    case 0x08:
      FUnread.Count(ukPicture);
      break;
    case 0x01:  // line
    case 0x02:  // rectangle
    case 0x03:  // oval
    case 0x04:  // arc
    case 0x06:  // text box
    case 0x09:  // polygon
      FUnread.Count(ukShape);
      break;
    default:
      break;
  }
}

void TsSpreadBIFF8Reader::ReadOBJ(TsBIFFRecordReader& R) {
  while (R.BytesLeft() >= 4) {
    const uint16_t type = R.Word();
    uint32_t size = R.Word();
    const size_t position = R.Position() - R.BodyStart();
    if (type == 0x0000) return;
    if (type == 0x0013) {
      if (size == 0x1FEE) size = 16;
      if (size == 0) return;
    } else if (type == 0x0015) {
      const uint16_t objectType = R.Word();
      const uint16_t id = R.Word();
      if (objectType == 0x0019) {
        FCommentPending = true;
        FCommentObjId = id;
        FCommentTextLen = 0;
        return;
      }
      FCommentPending = false;
      CountUnreadObject(objectType);
    }
    if (position + size >= R.RecordSize()) {
      FWorkbook->AddErrorMsgFmt(rsRecordStructureError, "OBJ",
                                static_cast<int64_t>(R.BodyStart() + position));
      return;
    }
    R.SeekInBody(position + size);
  }
}

void TsSpreadBIFF8Reader::ReadTXO(TsBIFFRecordReader& R) {
  R.Skip(10);
  FCommentTextLen = R.Word();
}

void TsSpreadBIFF8Reader::ReadCONTINUE(TsBIFFRecordReader& R) {
  if (!FCommentPending || FCommentTextLen == 0) return;
  FCommentPending = false;
  TsRichTextParams runs;
  const std::string text = UTF16ToUTF8(ReadWideStringWithRuns(R, FCommentTextLen, runs));
  if (!text.empty()) FComments.emplace(FCommentObjId, text);
}

void TsSpreadBIFF8Reader::ReadNOTE8(TsBIFFRecordReader& R) {
  const uint32_t row = R.Word();
  const uint32_t col = R.Word();
  R.Word();  // flags
  const uint32_t id = R.Word();
  const auto it = FComments.find(id);
  if (it == FComments.end()) return;
  const std::string author = R.BytesLeft() >= 3 ? ReadWideStringWithLength(R, false) : std::string();
  FWorksheet->WriteCommentAt(row, col, it->second, author);
}

// ---------------------------------------------------------------- hyperlinks

void TsSpreadBIFF8Reader::ReadHLINK(TsBIFFRecordReader& R) {
  const uint32_t row1 = R.Word();
  const uint32_t row2 = R.Word();
  const uint32_t col1 = R.Word();
  const uint32_t col2 = std::min<uint32_t>(R.Word(), BIFFMaxCol);
  R.Skip(16 + 4);  // link class id, stream version
  const uint32_t flags = R.DWord();
  // The parts a flag announces follow in this order: display name, target
  // frame, moniker (or the target as plain text), location.
  const auto readString = [&R] { return UTF16ToUTF8(WithoutTerminator(ReadUTF16(R, R.DWord()))); };
  if (flags & kHasDisplayName) readString();
  // The frame a link opens in ("_blank") has no place in a cell's hyperlink.
  if (flags & kHasFrame) readString();

  std::string target;
  if ((flags & kHasMoniker) && (flags & kMonikerAsText)) {
    target = readString();
  } else if (flags & kHasMoniker) {
    const uint8_t* guid = R.Bytes(16);
    if (SameGuid(guid, kURLMonikerGuid)) {
      const uint32_t length = R.DWord();
      target = UTF16ToUTF8(WithoutTerminator(ReadUTF16(R, length / 2)));
    } else if (SameGuid(guid, kFileMonikerGuid)) {
      const uint32_t upLevels = std::min<uint32_t>(R.Word(), 255);
      const uint32_t length = R.DWord();
      const size_t take = std::min<size_t>(length, static_cast<size_t>(R.BytesLeft()));
      std::string path(reinterpret_cast<const char*>(R.Bytes(take)), take);
      path = path.substr(0, path.find('\0'));
      std::string prefixed;
      for (uint32_t i = 0; i < upLevels; ++i) prefixed += "..\\";
      target = ConvertText(prefixed + path, SystemCodePage(), "utf8");
      R.Skip(24);
      const uint32_t extra = R.DWord();
      if (extra != 0) {
        const uint32_t bytesUTF16 = R.DWord();
        R.Word();
        target = UTF16ToUTF8(ReadUTF16(R, bytesUTF16 / 2));
      }
      if (flags & kAbsolute) target = FileNameToURI(target);
    } else {
      // The data of another moniker has a layout of its own; what follows it cannot be found.
      FWorkbook->AddErrorMsgFmt(rsHyperlinkKindNotRead, GetCellString(row1, col1, rfAllRel));
      return;
    }
  }
  std::string bookmark;
  if (flags & kHasLocation) bookmark = readString();
  if (target.empty() && bookmark.empty()) return;
  if (target.empty())
    target = "#" + bookmark;
  else if (!bookmark.empty())
    target += "#" + bookmark;

  if (row1 > row2 || col1 > col2) return;
  // The link goes to its first cell and to the cells of its range that show
  // something: an empty cell of the range (of a merge, say) stays empty
  // instead of showing the target.
  std::vector<std::pair<uint32_t, uint32_t>> shown;
  for (const TCell* cell : FWorksheet->Cells().GetRangeEnumerator(row1, col1, row2, col2))
    if (cell->ContentType != cctEmpty && (cell->Row != row1 || cell->Col != col1))
      shown.emplace_back(cell->Row, cell->Col);
  FWorksheet->WriteFileHyperlinkAt(row1, col1, target);
  for (const auto& [row, col] : shown) FWorksheet->WriteFileHyperlinkAt(row, col, target);
}

void TsSpreadBIFF8Reader::ReadHLINKTOOLTIP(TsBIFFRecordReader& R) {
  R.Word();  // the record id again
  const uint32_t row1 = R.Word();
  const uint32_t row2 = R.Word();
  const uint32_t col1 = R.Word();
  const uint32_t col2 = R.Word();
  std::u16string text = ReadUTF16(R, static_cast<uint32_t>(R.BytesLeft() / 2));
  if (!text.empty()) text.pop_back();
  const std::string tooltip = UTF16ToUTF8(text);
  if (row1 > row2 || col1 > col2) return;
  for (TsHyperlink* link : FWorksheet->Hyperlinks().GetRangeEnumerator(row1, col1, row2, col2))
    link->Tooltip = tooltip;
}

void TsSpreadBIFF8Writer::WriteHyperlinks(TStream& AStream, TsWorksheet* ASheet) {
  const std::string systemCodePage = SystemCodePage();
  for (const TsHyperlink* link : ASheet->Hyperlinks().GetEnumerator()) {
    if (!InsideLimits(link->Row, link->Col)) continue;
    const PCell cell = ASheet->FindCell(link->Row, link->Col);
    std::string targetPart, bookmark;
    SplitHyperlink(link->Target, targetPart, bookmark);
    // A tooltip has a place only after the link it belongs to.
    bool written = false;
    if (cell && targetPart.empty() && bookmark.empty()) {
      // A lone "#" (or a tooltip alone) names nothing: the record has no part that could hold it.
      FWorkbook->AddErrorMsgFmt(rsHyperlinkNoTarget, GetCellString(link->Row, link->Col, rfAllRel));
    } else if (cell) {
      const std::string display = ASheet->ReadAsText(cell);
      std::string scheme = URIScheme(link->Target);
      std::string fileName;
      // A path with a drive letter is a file name, not a URI whose scheme is that letter.
      const bool drivePath = IsDrivePath(targetPart) && scheme.size() == 1;
      if (drivePath) scheme.clear();
      if (!targetPart.empty()) {
        if (scheme.empty())
          fileName = targetPart;
        else if (scheme == "file")
          fileName = FileHyperlinkDisplayText(targetPart);
      }
      std::replace(fileName.begin(), fileName.end(), '/', '\\');

      // A link inside the workbook has a location and no moniker; it always shows its text.
      uint32_t flags = targetPart.empty() ? kHasDisplayName | kSiteGaveDisplayName : kHasMoniker;
      // Every address of a scheme (a web page, mail) is absolute, as is a drive path.
      if (!scheme.empty() || drivePath) flags |= kAbsolute;
      if (display != link->Target) flags |= kHasDisplayName | kSiteGaveDisplayName;
      if (!bookmark.empty()) flags |= kHasLocation;

      TsBIFFRecordBuffer rec(ridHLink);
      rec.Word(static_cast<uint16_t>(link->Row)).Word(static_cast<uint16_t>(link->Row));
      rec.Word(static_cast<uint16_t>(link->Col)).Word(static_cast<uint16_t>(link->Col));
      rec.Bytes(kLinkGuid.data(), 16).DWord(2).DWord(flags);
      if (flags & kHasDisplayName) {
        const std::u16string text = UTF8ToUTF16(display);
        rec.DWord(static_cast<uint32_t>(text.size() + 1)).UTF16(text).Word(0);
      }
      if (!targetPart.empty()) {
        if (!fileName.empty()) {
          std::string path = ConvertText(fileName, "utf8", systemCodePage);
          uint16_t upLevels = 0;
          const bool absolute = IsDrivePath(path) && path.size() > 2 && (path[2] == '\\' || path[2] == '/');
          if (!absolute && path.rfind("\\\\", 0) != 0)
            while (path.rfind("..\\", 0) == 0) {
              path.erase(0, 3);
              ++upLevels;
            }
          const std::u16string wide = UTF8ToUTF16(fileName);
          rec.Bytes(kFileMonikerGuid.data(), 16).Word(upLevels);
          rec.DWord(static_cast<uint32_t>(path.size() + 1)).Bytes(path).Byte(0);
          rec.DWord(0xDEADFFFF).Zeros(20);
          rec.DWord(static_cast<uint32_t>(2 * wide.size() + 6)).DWord(static_cast<uint32_t>(2 * wide.size()));
          rec.Word(3).UTF16(wide);
        } else {
          const std::u16string wide = UTF8ToUTF16(targetPart);
          rec.Bytes(kURLMonikerGuid.data(), 16).DWord(static_cast<uint32_t>(2 * (wide.size() + 1)));
          rec.UTF16(wide).Word(0);
        }
      }
      if (!bookmark.empty()) {
        const std::u16string wide = UTF8ToUTF16(bookmark);
        rec.DWord(static_cast<uint32_t>(wide.size() + 1)).UTF16(wide).Word(0);
      }
      written = rec.BodySize() <= MaxBIFFRecordBody;
      if (written)
        rec.WriteTo(AStream);
      else
        FWorkbook->AddErrorMsgFmt(rsHyperlinkTooLong, GetCellString(link->Row, link->Col, rfAllRel));
    }
    if (written && !link->Tooltip.empty()) {
      const std::u16string tip = UTF8ToUTF16(link->Tooltip).substr(0, (MaxBIFFRecordBody - 12) / 2);
      TsBIFFRecordBuffer rec(ridHLinkTooltip);
      rec.Word(ridHLinkTooltip).Word(static_cast<uint16_t>(link->Row)).Word(static_cast<uint16_t>(link->Row));
      rec.Word(static_cast<uint16_t>(link->Col)).Word(static_cast<uint16_t>(link->Col));
      rec.UTF16(tip).Word(0).WriteTo(AStream);
    }
  }
}

}  // namespace celvane
