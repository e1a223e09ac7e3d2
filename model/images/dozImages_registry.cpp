/*
 * Finds out which format a block of image bytes has and how large the image is, by trying size
 * readers held in one table. The place of an entry in that table is its type number, which callers
 * pass in and get back. The stream form of GetImageSize hands its bytes to the span form, which
 * tries either the one type asked for or each entry in order. The table is a single changeable
 * static shared by every function here, so registering or resetting types affects all later calls.
 */
#include <algorithm>
#include <cmath>

#include "model/images/dozImages.h"

namespace celvane {

namespace {

std::vector<TImageTypeRecord> BuiltinImageTypes() {
  // The order matters twice: it fixes the type numbers and the sequence in which an unknown image
  // is tried.
  return {
      {"png", "image/png", GetPNGSize},
      {"jpg|jpeg|jfif|jfe", "image/jpeg", GetJPEGSize},
      {"tif|tiff", "image/tiff", GetTIFFSize},
      {"bmp|dib", "image/bmp", GetBMPSize},
      {"gif", "image/gif", GetGIFSize},
      {"svg", "image/svg+xml", GetSVGSize},
      {"wmf", "application/x-msmetafile", GetWMFSize},
      {"emf", "image/x-emf", GetEMFSize},
      {"pcx", "image/pcx", GetPCXSize},
  };
}

bool ValidImageType(int32_t AImageType) {
  return AImageType >= 0 && static_cast<size_t>(AImageType) < ImageTypeRegistry().size();
}

// Headers may state 0 (or nonsense) as resolution; the pixels then count at
// screen resolution instead of dividing by zero.
double UsableResolution(double ARes) {
  return std::isfinite(ARes) && ARes > 0 ? ARes : 96.0;
}

bool TryImageType(std::span<const uint8_t> AData, int32_t AImageType, double& AWidth, double& AHeight) {
  const TsImageSizeReader reader = ImageTypeRegistry()[static_cast<size_t>(AImageType)].SizeReader;
  uint32_t w = 0;
  uint32_t h = 0;
  double resX = 0;
  double resY = 0;
  // An entry without a reader counts as no match. The outputs are written only on success, so a
  // failed try leaves the caller's zeros in place.
  if (!reader || !reader(AData, w, h, resX, resY)) return false;
  // Pixels over resolution: 192 pixels with a stated resolution of 0 give 192 / 96 = 2.
  AWidth = w / UsableResolution(resX);
  AHeight = h / UsableResolution(resY);
  return true;
}

}  // namespace

std::vector<TImageTypeRecord>& ImageTypeRegistry() {
  static std::vector<TImageTypeRecord> registry = BuiltinImageTypes();
  return registry;
}

void InitImageTypes() {
  // Registered types are dropped here, so numbers handed out for them no longer hold.
  ImageTypeRegistry() = BuiltinImageTypes();
}

int32_t RegisterImageType(const std::string& AMimeType, const std::string& AExt,
                          TsImageSizeReader AGetImageSize) {
  auto& registry = ImageTypeRegistry();
  registry.push_back({AExt, AMimeType, AGetImageSize});
  // With just the nine built-in types present, 0 to 8, the first registered type gets 9.
  return static_cast<int32_t>(registry.size()) - 1;
}

std::string GetImageMimeType(int32_t AImageType) {
  return ValidImageType(AImageType) ? ImageTypeRegistry()[static_cast<size_t>(AImageType)].MimeType : "";
}

std::string GetImageTypeExt(int32_t AImageType) {
  if (!ValidImageType(AImageType)) return "";
  std::string ext = ImageTypeRegistry()[static_cast<size_t>(AImageType)].Ext;
  const size_t bar = ext.find('|');
  // The first of several extensions stands for the type: "jpg|jpeg|jfif|jfe" gives "jpg".
  if (bar != std::string::npos) ext.resize(bar);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  return ext;
}

int32_t GetImageSize(std::span<const uint8_t> AData, double& AWidth, double& AHeight, int32_t AImageType) {
  AWidth = 0;
  AHeight = 0;
  // A valid type is tried alone, with no fallback to the others; a number outside the table, such
  // as -1, asks for detection.
  if (ValidImageType(AImageType)) return TryImageType(AData, AImageType, AWidth, AHeight) ? AImageType : -1;
  const auto count = static_cast<int32_t>(ImageTypeRegistry().size());
  for (int32_t t = 0; t < count; ++t)
    if (TryImageType(AData, t, AWidth, AHeight)) return t;
  return -1;
}

int32_t GetImageSize(TStream& AStream, double& AWidth, double& AHeight, int32_t AImageType) {
  int32_t result;
  if (auto* memory = dynamic_cast<TMemoryStream*>(&AStream)) {
    result = GetImageSize(std::span<const uint8_t>(memory->Memory(), static_cast<size_t>(memory->Size())),
                          AWidth, AHeight, AImageType);
  } else {
    AStream.SetPosition(0);
    std::vector<uint8_t> data(static_cast<size_t>(std::max<int64_t>(AStream.Size(), 0)));
    // A short read shrinks the buffer, so that the readers see only bytes that were delivered.
    data.resize(static_cast<size_t>(
        std::max<int64_t>(AStream.Read(data.data(), static_cast<int64_t>(data.size())), 0)));
    result = GetImageSize(std::span<const uint8_t>(data), AWidth, AHeight, AImageType);
  }
  // The stream is left at its start in both branches, also when no type matched.
  AStream.SetPosition(0);
  return result;
}

}  // namespace celvane
