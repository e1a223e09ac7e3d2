#include "formats/ods/ods_content_scanner.h"

#include <cstring>

#include "model/dozTypes.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

constexpr size_t kMaxContainerDepth = 64;
constexpr size_t kCompactSize = size_t(1) << 20;

bool IsNameEnd(char AChar) {
  return AChar == ' ' || AChar == '\t' || AChar == '\r' || AChar == '\n' || AChar == '/' || AChar == '>';
}

bool IsRowContainer(std::string_view AName) {
  return AName == "table:table-row-group" || AName == "table:table-rows" || AName == "table:table-header-rows";
}

}  // namespace

int64_t TsOdsContentScanner::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  FData.append(static_cast<const char*>(ABuffer), static_cast<size_t>(ACount));
  FWritten += ACount;
  Scan();
  Compact();
  return ACount;
}

int64_t TsOdsContentScanner::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  if (AOrigin == soCurrent && AOffset == 0) return FWritten;
  return AOrigin == soBeginning ? AOffset : FWritten;
}

void TsOdsContentScanner::Malformed(const std::string& AReason) const {
  throw ERoDadovediradReader(
      Format("Malformed XML document at byte %d: %s", FDiscarded + static_cast<int64_t>(FPos), AReason));
}

bool TsOdsContentScanner::NextToken(size_t APos, TToken& AToken) const {
  const std::string_view data(FData);
  const std::string_view rest = data.substr(APos);
  const auto until = [&](std::string_view AClose) -> bool {
    const size_t end = data.find(AClose, APos);
    if (end == std::string_view::npos) return false;
    AToken.End = end + AClose.size();
    return true;
  };
  AToken = TToken();
  if (rest.size() < 2) return false;
  if (rest[1] == '!') {
    if (rest.size() < 9) return false;
    if (rest.substr(0, 4) == "<!--") return until("-->");
    if (rest.substr(0, 9) == "<![CDATA[") return until("]]>");
    // A declaration; its internal subset may hold ">".
    int depth = 0;
    for (size_t i = APos + 2; i < data.size(); ++i) {
      if (data[i] == '[') ++depth;
      if (data[i] == ']') --depth;
      if (data[i] == '>' && depth <= 0) {
        AToken.End = i + 1;
        return true;
      }
    }
    return false;
  }
  if (rest[1] == '?') return until("?>");
  const bool isEnd = rest[1] == '/';
  const size_t nameStart = APos + (isEnd ? 2 : 1);
  size_t i = nameStart;
  while (i < data.size() && !IsNameEnd(data[i])) ++i;
  if (i >= data.size()) return false;
  AToken.Name = data.substr(nameStart, i - nameStart);
  char quote = 0;
  for (; i < data.size(); ++i) {
    const char c = data[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      AToken.End = i + 1;
      AToken.Kind = isEnd ? TToken::tkEnd : TToken::tkStart;
      AToken.Empty = !isEnd && data[i - 1] == '/';
      return true;
    }
  }
  return false;
}

// A row holds no row, comment or CDATA section in the files office suites
// write: its end is then found without reading its markup.
bool TsOdsContentScanner::FindRowEnd() {
  static constexpr std::string_view kRowEnd = "</table:table-row>";
  const size_t end = FData.find(kRowEnd, FPos);
  if (end == std::string::npos) return false;
  const std::string_view inner = std::string_view(FData).substr(FPos, end - FPos);
  if (inner.find("<table:table-row") != std::string_view::npos || inner.find("<!") != std::string_view::npos) {
    FFastRow = false;
    return false;
  }
  FPos = end + kRowEnd.size();
  FCaptureDepth = 0;
  Deliver(FPos);
  return true;
}

void TsOdsContentScanner::Scan() {
  while (true) {
    if (FTarget == tgRow && FFastRow && FCaptureDepth == 1) {
      if (FindRowEnd()) continue;
      if (FFastRow) return;
    }
    const size_t lt = FData.find('<', FPos);
    if (lt == std::string::npos) {
      // Text between pieces (white space) is of no interest; inside a piece it stays.
      if (FTarget == tgNone && FState != stHead) FPos = FData.size();
      return;
    }
    TToken token;
    if (!NextToken(lt, token)) {
      if (FTarget == tgNone && FState != stHead) FPos = lt;
      return;
    }
    FPos = lt;
    if (FTarget != tgNone) {
      if (token.Kind == TToken::tkStart && !token.Empty) ++FCaptureDepth;
      if (token.Kind == TToken::tkEnd) --FCaptureDepth;
      FPos = token.End;
      if (FCaptureDepth == 0) Deliver(token.End);
      continue;
    }
    if (token.Kind == TToken::tkStart)
      StartTag(lt, token);
    else if (token.Kind == TToken::tkEnd)
      EndTag(token);
    FPos = token.End;
  }
}

void TsOdsContentScanner::StartTag(size_t APos, const TToken& AToken) {
  const std::string_view name = AToken.Name;
  const auto capture = [&](TTarget ATarget, bool ADirect = false) {
    FTarget = ATarget;
    FCaptureStart = APos;
    FCaptureDepth = 1;
    FDirectRow = ADirect;
    FFastRow = true;
    if (AToken.Empty) {
      FCaptureDepth = 0;
      Deliver(AToken.End);
    }
  };
  // The start tag as an empty element, attributes and all.
  const auto emptyTag = [&]() {
    std::string tag = FData.substr(APos, AToken.End - APos);
    if (!AToken.Empty) tag.insert(tag.size() - 1, 1, '/');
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
        std::string head = FData.substr(0, APos) + "</" + FRootName + ">";
        FHandler.Head(head.data(), head.size(), true);
      }
      FState = AToken.Empty ? stAfterBody : stBody;
      return;
    case stBody:
      if (name == "office:spreadsheet") {
        std::string tag = emptyTag();
        FHandler.SpreadsheetStart(tag);
        if (!AToken.Empty) FState = stSpreadsheet;
        return;
      }
      capture(tgIgnore);
      return;
    case stSpreadsheet:
      if (name == "table:table") {
        std::string tag = emptyTag();
        FHandler.TableStart(tag);
        if (AToken.Empty)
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
        if (AToken.Empty) {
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

void TsOdsContentScanner::EndTag(const TToken& AToken) {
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
  if (FTarget != tgNone || FState != stAfterBody) Malformed("the document ends inside an element");
}

}  // namespace celvane
