/*
 * Stores embedded pictures in the workbook's object list, after charging their size to the read's
 * memory, and tells whether a sheet has images.
 */
#include <algorithm>

#include "model/roDadovedirad.h"
#include "runtime/ReadBudget.h"

namespace celvane {

int32_t TsWorkbook::AddEmbeddedObj(TStream& AStream, const std::string& AName, int64_t ASize) {
  // A picture a read stores counts against the read's memory.
  const int64_t bytes = ASize >= 0 ? ASize : AStream.Size() - AStream.Position();
  // A negative ASize stands for the rest of the stream: 500 bytes at position 120 charge 380.
  ChargeAndCheckReadMemory(static_cast<size_t>(std::max<int64_t>(bytes, 0)));
  return FEmbeddedObjList.AddEmbeddedObj(
      AStream, AName, ASize, [this](double AInches) { return ConvertUnits(AInches, suInches, Units()); },
      [this](const std::string& AMsg) { AddErrorMsg(AMsg); });
}

bool TsWorkbook::HasEmbeddedSheetImages() const {
  return std::any_of(FWorksheets.begin(), FWorksheets.end(),
                     [](const auto& ASheet) { return ASheet->GetImageCount() > 0; });
}

}  // namespace celvane
