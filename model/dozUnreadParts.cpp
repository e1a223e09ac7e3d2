#include "model/dozUnreadParts.h"

#include <vector>

#include "model/roDadovedirad.h"
#include "runtime/CountText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

struct TKindWords {
  const char* One;  // with its article
  const char* Many;
};
constexpr TKindWords kKindWords[ukUnreadKinds] = {
    {"a chart", "charts"},
    {"a picture", "pictures"},
    {"a shape", "shapes"},
    {"an embedded object", "embedded objects"},
    {"a table", "tables"},
    {"a pivot table", "pivot tables"},
    {"a conditional format", "conditional formats"},
    {"a VBA project", "VBA projects"},
};

}  // namespace

void TsUnreadParts::Count(TsUnreadKind AKind, int64_t AHowMany) {
  if (AKind < ukUnreadKinds && AHowMany > 0) FCounts[AKind] += AHowMany;
}

std::string TsUnreadParts::Message() const {
  std::vector<std::string> parts;
  int64_t total = 0;
  for (size_t i = 0; i < FCounts.size(); ++i) {
    if (FCounts[i] == 0) continue;
    total += FCounts[i];
    parts.push_back(FCounts[i] == 1 ? std::string(kKindWords[i].One)
                                    : CountOf(FCounts[i], kKindWords[i].One, kKindWords[i].Many));
  }
  if (parts.empty()) return {};
  std::string list = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) list += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return Format(total == 1 ? "This workbook holds %s that is not read; saving will not keep it."
                           : "This workbook holds %s that are not read; saving will not keep them.",
                list);
}

void TsUnreadParts::Log(TsWorkbook& AWorkbook) const {
  AWorkbook.SetUnreadParts(*this);
  if (const std::string message = Message(); !message.empty()) AWorkbook.AddErrorMsg(message);
}

}  // namespace celvane
