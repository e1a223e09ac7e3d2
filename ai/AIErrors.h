#pragma once
#include "runtime/Exceptions.h"

namespace celvane {

// A failure of the AI layer that is not the HTTP transport's: an invalid
// setting, an answer too large or nested too deeply.
class EAIError : public Exception {
  using Exception::Exception;
};

// The HTTP transport failed (no connection, time-out, TLS, broken reply).
class EHttpError : public Exception {
  using Exception::Exception;
};

}  // namespace celvane
