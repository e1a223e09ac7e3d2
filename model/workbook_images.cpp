#include <algorithm>

#include "model/roDadovedirad.h"

namespace celvane {

int32_t TsWorkbook::AddEmbeddedObj(TStream& AStream, const std::string& AName, int64_t ASize) {
  return FEmbeddedObjList.AddEmbeddedObj(
      AStream, AName, ASize, [this](double AInches) { return ConvertUnits(AInches, suInches, Units()); },
      [this](const std::string& AMsg) { AddErrorMsg(AMsg); });
}

bool TsWorkbook::HasEmbeddedSheetImages() const {
  return std::any_of(FWorksheets.begin(), FWorksheets.end(),
                     [](const auto& ASheet) { return ASheet->GetImageCount() > 0; });
}

}  // namespace celvane
