#pragma once
// What a read passes over because no reader of it is built yet, counted per
// kind for one file and logged once: "This workbook holds 2 pivot tables and
// a VBA project that are not read; saving will not keep them." A reader that
// gets built stops counting its kind, and once no reader counts a kind it
// leaves the enumeration.
#include <array>
#include <cstdint>
#include <string>

namespace celvane {

class TsWorkbook;

enum TsUnreadKind : uint8_t {
  ukChart,
  ukPicture,
  ukShape,
  ukEmbeddedObject,
  ukTable,
  ukPivotTable,
  ukConditionalFormat,
  ukVBAProject,
  ukUnreadKinds
};

class TsUnreadParts {
 public:
  void Count(TsUnreadKind AKind, int64_t AHowMany = 1);
  // The line for the error log; "" when nothing was passed over.
  std::string Message() const;
  // Hands the counts to the workbook and adds the line to its error log, if
  // there is one to add.
  void Log(TsWorkbook& AWorkbook) const;

 private:
  std::array<int64_t, ukUnreadKinds> FCounts{};
};

}  // namespace celvane
