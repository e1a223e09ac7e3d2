#pragma once
// The run-time's exception classes. Every exception of the system derives from
// Exception and carries only its message text.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace celvane {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& AMessage) : std::runtime_error(AMessage) {}
  std::string Message() const { return what(); }
};

// A text that does not convert to the number, date or time asked for.
class EConvertError : public Exception {
  using Exception::Exception;
};

class EStreamError : public Exception {
  using Exception::Exception;
};
class EReadError : public EStreamError {
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
  using EStreamError::EStreamError;
};
// A file that cannot be opened or created.
class EFOpenError : public EStreamError {
  using EStreamError::EStreamError;
};

// An index outside a list.
class EListError : public Exception {
  using Exception::Exception;
};

// Raises EListError "List index (%d) out of bounds".
[[noreturn]] void RaiseListIndexError(int64_t AIndex);

}  // namespace celvane
