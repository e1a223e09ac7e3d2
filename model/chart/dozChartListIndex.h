#pragma once
// Index checks shared by the owning lists of images, patterns and charts.
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/Exceptions.h"

namespace celvane {

template <typename T>
T* CheckedListItem(const std::vector<std::unique_ptr<T>>& AList, int32_t AIndex) {
  if (AIndex < 0 || static_cast<size_t>(AIndex) >= AList.size()) RaiseListIndexError(AIndex);
  return AList[static_cast<size_t>(AIndex)].get();
}

template <typename T>
T* ListItemOrNull(const std::vector<std::unique_ptr<T>>& AList, int32_t AIndex) {
  if (AIndex < 0 || static_cast<size_t>(AIndex) >= AList.size()) return nullptr;
  return AList[static_cast<size_t>(AIndex)].get();
}

}  // namespace celvane
