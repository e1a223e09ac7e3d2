/*
 * Puts a count before its noun; exactly 1 takes AOne, so -1 takes AMany.
 */
#include "runtime/CountText.h"

namespace celvane {

std::string CountOf(int64_t ACount, std::string_view AOne, std::string_view AMany) {
  std::string result = std::to_string(ACount);
  result += ' ';
  result.append(ACount == 1 ? AOne : AMany);
  return result;
}

}  // namespace celvane
