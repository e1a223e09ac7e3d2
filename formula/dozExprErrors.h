#pragma once
// The formula engine's exceptions: scanning, parsing (also of token formulas
// and identifier definitions) and calculation.
#include "runtime/Exceptions.h"

namespace celvane {

class EExprScanner : public Exception {
  using Exception::Exception;
};

class EExprParser : public Exception {
  using Exception::Exception;
};

// Raised while a formula is calculated, the circular reference among others.
class ECalcEngine : public Exception {
  using Exception::Exception;
};

}  // namespace celvane
