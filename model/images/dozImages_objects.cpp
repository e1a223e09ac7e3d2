/*
 * Keeps pictures as byte-exact copies in a list whose index serves as their id. Adding one creates
 * the object, lets it copy and measure its data in inches, converts the size to the caller's units
 * and only then appends it, so a rejected picture takes up no index. Lookups go by name or by
 * checked index.
 */
#include <algorithm>

#include "model/chart/dozChartListIndex.h"
#include "model/chart/dozstrings_chart.h"
#include "model/images/dozImages.h"

namespace celvane {

bool TsEmbeddedObj::LoadFromStream(TStream& AStream, const std::string& AName, int64_t ASize) {
  FStream = std::make_unique<TMemoryStream>();
  if (ASize == -1) AStream.SetPosition(0);
  // A size beyond the source's end (a broken package entry) copies what is there.
  const int64_t available = std::max<int64_t>(AStream.Size() - AStream.Position(), 0);
  // With 100 bytes left, an ASize of 500 copies 100, and a negative size other than -1 copies
  // nothing.
  const int64_t count = ASize == -1 ? available : std::clamp<int64_t>(ASize, 0, available);
  if (count > 0) FStream->CopyFrom(AStream, count);
  FStream->SetPosition(0);
  double width = 0;
  double height = 0;
  FImageType = GetImageSize(*FStream, width, height, -1);
  if (FImageType < 0) return false;
  FImageWidth = width;
  FImageHeight = height;
  FStream->SetPosition(0);
  FFileName = AName;
  return true;
}

int32_t TsEmbeddedObjList::AddEmbeddedObj(TStream& AStream, const std::string& AName, int64_t ASize,
                                          const TsInchesToUnits& AInchesToUnits,
                                          const TsAddErrorMsg& AAddErrorMsg) {
  auto obj = std::make_unique<TsEmbeddedObj>();
  if (!obj->LoadFromStream(AStream, AName, ASize)) {
    if (AAddErrorMsg) AAddErrorMsg(rsImageFormatNotSupported);
    return -1;
  }
  // Without a converter the size stays in inches.
  if (AInchesToUnits) {
    obj->SetImageWidth(AInchesToUnits(obj->ImageWidth()));
    obj->SetImageHeight(AInchesToUnits(obj->ImageHeight()));
  }
  obj->Stream()->SetPosition(0);
  FItems.push_back(std::move(obj));
  return GetEmbeddedObjCount() - 1;
}

int32_t TsEmbeddedObjList::FindEmbeddedObj(std::string_view AFileName) const {
  // Names may repeat; the object added first is the one found.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->FileName() == AFileName) return static_cast<int32_t>(i);
  return -1;
}

TsEmbeddedObj* TsEmbeddedObjList::GetEmbeddedObj(int32_t AIndex) const {
  return CheckedListItem(FItems, AIndex);
}

}  // namespace celvane
