#pragma once
// Stream failures of a system call that keep the call's errno, so that a caller
// can say why a file could not be written ("No space left on device"). They
// are caught as the stream errors they derive from.
#include <exception>
#include <string>

#include "runtime/Exceptions.h"

namespace celvane {

class TsSystemErrorCode {
 public:
  explicit TsSystemErrorCode(int ACode) : FCode(ACode) {}
  int Code() const { return FCode; }

 private:
  int FCode;
};

class ESystemWriteError : public EWriteError, public TsSystemErrorCode {
 public:
  ESystemWriteError(const std::string& AMessage, int ACode)
      : EWriteError(AMessage), TsSystemErrorCode(ACode) {}
};

class ESystemFOpenError : public EFOpenError, public TsSystemErrorCode {
 public:
  ESystemFOpenError(const std::string& AMessage, int ACode)
      : EFOpenError(AMessage), TsSystemErrorCode(ACode) {}
};

// The errno AError carries; 0 when it carries none.
int SystemErrorCode(const std::exception& AError);
// The system's words for an errno ("Permission denied").
std::string SystemErrorText(int ACode);

}  // namespace celvane
