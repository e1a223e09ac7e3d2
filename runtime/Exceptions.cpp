/*
 * Formats the offending index into an EListError and throws, so control never returns.
 */
#include "runtime/Exceptions.h"

#include "runtime/Format.h"

namespace celvane {

void RaiseListIndexError(int64_t AIndex) {
  throw EListError(Format("List index (%d) out of bounds", AIndex));
}

}  // namespace celvane
