/*
 * Cuts the bytes of an OpenDocument content part into pieces while they arrive and passes each
 * finished piece to a handler. A Write appends to one buffer, scans as far as whole tokens reach
 * and then drops what is used up. A state follows the nesting from head to body, spreadsheet,
 * table and row container; within it, a capture collects one element by counting open tags until
 * the depth is back at zero. Handlers get pointers into the buffer, so it must not move during a
 * scan. Finish must follow the last Write.
 */
#include "formats/ods/ods_content_scanner.h"

#include <cstring>

#include "formats/package/packagestrings.h"
#include "model/dozTypes.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Containers nested deeper than this are captured and dropped with their rows, which bounds
// FContainers.
constexpr size_t kMaxContainerDepth = 64;
constexpr size_t kCompactSize = size_t(1) << 20;

bool IsRowContainer(std::string_view AName) {
  return AName == "table:table-row-group" || AName == "table:table-rows" ||
         AName == "table:table-header-rows";
}

}  // namespace

int64_t TsOdsContentScanner::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  FData.append(static_cast<const char*>(ABuffer), static_cast<size_t>(ACount));
  FWritten += ACount;
  Scan();
  // Runs only after Scan, because the offsets and pieces in use during a scan refer to the buffer
  // as it was.
  Compact();
  return ACount;
}

int64_t TsOdsContentScanner::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  if (AOrigin == soCurrent && AOffset == 0) return FWritten;
  // A move from the beginning returns the offset asked for, yet the next Write still appends.
  return AOrigin == soBeginning ? AOffset : FWritten;
}

// The message gives the offset in the whole part: with 1000 bytes dropped and FPos at 20 it names
// 1020.
void TsOdsContentScanner::Malformed(const std::string& AReason) const {
  throw ERoDadovediradReader(
      Format(rsMalformedXMLDocument, FDiscarded + static_cast<int64_t>(FPos), AReason));
}

// A row holds no row, comment or CDATA section in the files office suites
// write: its end is then found without reading its markup. The end tag and
// the start of a row inside the row both end in "table-row", whose "w" is rare
// elsewhere in a row, so the search stops at each "w" instead of at every tag.
bool TsOdsContentScanner::FindRowEnd() {
  static constexpr std::string_view kRowEnd = "</table:table-row>";
  static constexpr std::string_view kRowStart = "<table:table-row";
  // Both constants are the index of the "w" in their text, 16 and 15, so a match starts that far
  // before the "w" found.
  constexpr size_t kEndW = kRowEnd.size() - 2;
  constexpr size_t kStartW = kRowStart.size() - 1;
  const std::string_view data(FData);
  for (size_t w = data.find('w', FPos); w != std::string_view::npos; w = data.find('w', w + 1)) {
    // The byte after the "w" tells a row from names such as table-row-group, so a "w" at the
    // buffer's end has to wait. FPos has not moved: the next Write searches again from just after
    // the row's start tag.
    if (w + 1 >= data.size()) return false;
    if (w >= FPos + kStartW && data.compare(w - kStartW, kRowStart.size(), kRowStart) == 0 &&
        data[w + 1] != '-') {
      // Nested rows need their depth counted. The tokenizer resumes at FPos, still just behind the
      // outer start tag, where a depth of 1 is right.
      FFastRow = false;
      return false;
    }
    if (w < FPos + kEndW || w + 2 > data.size() || data.compare(w - kEndW, kRowEnd.size(), kRowEnd) != 0)
      continue;
    // Markup ("<!") inside the row: the tokenizer takes over.
    const std::string_view inside = data.substr(FPos, w - kEndW - FPos);
    for (size_t bang = inside.find('!'); bang != std::string_view::npos; bang = inside.find('!', bang + 1))
      if (bang > 0 && inside[bang - 1] == '<') {
        FFastRow = false;
        return false;
      }
    // For an empty row with FPos at 100, the "w" lies at 116 and the closing bracket at 117, so
    // scanning goes on at 118.
    FPos = w + 2;
    FCaptureDepth = 0;
    Deliver(FPos);
    return true;
  }
  return false;
}

void TsOdsContentScanner::Scan() {
  TsXMLChunkToken token;
  while (true) {
    if (FTarget == tgRow && FFastRow && FCaptureDepth == 1) {
      if (FindRowEnd()) continue;
      // Still in fast mode means that the row's end has not arrived yet; otherwise the tokenizer
      // takes the row from here.
      if (FFastRow) return;
    }
    const size_t start = FPos;
    if (!FTokens.Next(FData, FPos, token, false)) return;
    if (FTarget != tgNone) {
      // A self-closing tag leaves the depth alone, as no end tag will follow it: an element with
      // one such child and one ordinary child runs through 1, 2, 1, 0.
      if (token.Kind == TsXMLTokenKind::StartTag && !token.SelfClosing) ++FCaptureDepth;
      if (token.Kind == TsXMLTokenKind::EndTag) --FCaptureDepth;
      if (FCaptureDepth == 0) Deliver(FPos);
      continue;
    }
    if (token.Kind == TsXMLTokenKind::StartTag)
      StartTag(start, token, FPos);
    else if (token.Kind == TsXMLTokenKind::EndTag)
      EndTag(token);
  }
}

void TsOdsContentScanner::StartTag(size_t APos, const TsXMLChunkToken& AToken, size_t AEnd) {
  const std::string_view name = AToken.Name;
  const auto capture = [&](TTarget ATarget, bool ADirect = false) {
    FTarget = ATarget;
    FCaptureStart = APos;
    FCaptureDepth = 1;
    FDirectRow = ADirect;
    FFastRow = true;
    if (AToken.SelfClosing) {
      FCaptureDepth = 0;
      Deliver(AEnd);
    }
  };
  // The start tag as an empty element, attributes and all.
  const auto emptyTag = [&]() {
    std::string tag = FData.substr(APos, AEnd - APos);
    if (!AToken.SelfClosing) tag.insert(tag.size() - 1, 1, '/');
    return tag;
  };
  switch (FState) {
    case stHead:
      if (FRootName.empty()) {
        FRootName = name;
        return;
      }
      if (name != "office:body") return;
      {
        // A copy, because the buffer has no end tag for the document element here. The elements
        // passed over in this state are part of it.
        std::string head = FData.substr(0, APos) + "</" + FRootName + ">";
        FHandler.Head(head.data(), head.size(), true);
      }
      FState = AToken.SelfClosing ? stAfterBody : stBody;
      return;
    case stBody:
      if (name == "office:spreadsheet") {
        std::string tag = emptyTag();
        FHandler.SpreadsheetStart(tag);
        if (!AToken.SelfClosing) FState = stSpreadsheet;
        return;
      }
      // Skipped as a whole, so that the tags inside never reach the states.
      capture(tgIgnore);
      return;
    case stSpreadsheet:
      if (name == "table:table") {
        std::string tag = emptyTag();
        FHandler.TableStart(tag);
        if (AToken.SelfClosing)
          FHandler.TableEnd();
        else
          FState = stTable;
        return;
      }
      capture(tgSpreadsheetChild);
      return;
    case stTable:
    case stContainer:
      if (name == "table:table-row") {
        capture(tgRow, FState == stTable);
        return;
      }
      if (IsRowContainer(name) && FContainers.size() < kMaxContainerDepth) {
        FHandler.RowContainerStart(name);
        if (AToken.SelfClosing) {
          FHandler.RowContainerEnd(name);
          return;
        }
        FContainers.emplace_back(name);
        FState = stContainer;
        return;
      }
      capture(FState == stTable ? tgTableChild : tgIgnore);
      return;
    case stAfterBody:
      return;
  }
}

// End tags inside a capture are counted in Scan and do not get here, so from stBody to stContainer
// the name must be that of the element the state stands for.
void TsOdsContentScanner::EndTag(const TsXMLChunkToken& AToken) {
  const std::string_view name = AToken.Name;
  switch (FState) {
    case stHead:
      // The document element ends without a body: Finish hands on the whole part.
      return;
    case stBody:
      if (name != "office:body") Malformed(Format("unexpected end tag </%s>", name));
      FState = stAfterBody;
      return;
    case stSpreadsheet:
      if (name != "office:spreadsheet") Malformed(Format("unexpected end tag </%s>", name));
      FState = stBody;
      return;
    case stTable:
      if (name != "table:table") Malformed(Format("unexpected end tag </%s>", name));
      FHandler.TableEnd();
      FState = stSpreadsheet;
      return;
    case stContainer:
      if (name != FContainers.back()) Malformed(Format("unexpected end tag </%s>", name));
      FHandler.RowContainerEnd(name);
      FContainers.pop_back();
      if (FContainers.empty()) FState = stTable;
      return;
    case stAfterBody:
      return;
  }
}

void TsOdsContentScanner::Deliver(size_t AEnd) {
  const TTarget target = FTarget;
  // With the target cleared, Scan returns to the states and Compact may drop the piece.
  FTarget = tgNone;
  char* text = FData.data() + FCaptureStart;
  const size_t size = AEnd - FCaptureStart;
  switch (target) {
    case tgSpreadsheetChild:
      FHandler.SpreadsheetChild(text, size);
      break;
    case tgTableChild:
      FHandler.TableChild(text, size);
      break;
    case tgRow:
      FHandler.Row(text, size, FDirectRow);
      break;
    default:
      break;
  }
}

void TsOdsContentScanner::Compact() {
  // The head stays whole until the body starts; a piece being collected stays from its start.
  if (FState == stHead) return;
  const size_t keep = FTarget != tgNone ? FCaptureStart : FPos;
  // Erasing moves the rest of the buffer down, so it waits until 1 MiB or half the buffer is used
  // up: of 300 KB, 100 used KB stay and 200 go.
  if (keep < kCompactSize && keep < FData.size() / 2) return;
  FData.erase(0, keep);
  FDiscarded += static_cast<int64_t>(keep);
  FPos -= keep;
  if (FTarget != tgNone) FCaptureStart -= keep;
}

void TsOdsContentScanner::Finish() {
  if (FState == stHead) {
    FHandler.Head(FData.data(), FData.size(), false);
    FState = stAfterBody;
    return;
  }
  // A part cut off within a row still has a target; one cut off between rows is still in a table
  // state.
  if (FTarget != tgNone || FState != stAfterBody) Malformed("the document ends inside an element");
}

}  // namespace celvane
