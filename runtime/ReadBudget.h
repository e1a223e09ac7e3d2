#pragma once
// The memory one read may take for its cells and texts. Large stores charge
// what they take from the system against the read in progress on their thread;
// once past the limit, the next cell or text the read stores stops it, so a
// small file that unpacks to gigabytes of cells cannot take the machine's memory.
#include <cstddef>
#include <cstdint>

#include "runtime/Exceptions.h"

namespace celvane {

// The limit in bytes: the setting, by default half the machine's physical memory.
uint64_t ReadMemoryLimit();
// 0 gives back the default.
void SetReadMemoryLimit(uint64_t ABytes);

// "The workbook needs more memory than the N MB allowed."
class EReadMemoryExceeded : public Exception {
  using Exception::Exception;
};

// Counts what the thread's stores take while it lives: one per read. Scopes
// nest; the innermost counts.
class TsReadMemoryScope {
 public:
  TsReadMemoryScope();
  ~TsReadMemoryScope();
  TsReadMemoryScope(const TsReadMemoryScope&) = delete;
  TsReadMemoryScope& operator=(const TsReadMemoryScope&) = delete;

  uint64_t Used() const { return FUsed; }

 private:
  friend void ChargeReadMemory(size_t ABytes);
  friend void ReleaseReadMemory(size_t ABytes);
  friend void CheckReadMemory();
  TsReadMemoryScope* FOuter;
  uint64_t FLimit;
  uint64_t FUsed = 0;
};

// ABytes taken by a store on this thread, counted against the read in
// progress there, if any. Never raises: the store may be half way through a change.
void ChargeReadMemory(size_t ABytes);
// ABytes given back while the read goes on (a part's document freed once it
// is read); never below nothing.
void ReleaseReadMemory(size_t ABytes);
// ChargeReadMemory, then CheckReadMemory: for a store about to take ABytes.
void ChargeAndCheckReadMemory(size_t ABytes);
// Raises EReadMemoryExceeded when the read in progress on this thread has
// passed its limit; called where a cell or a text is about to be stored.
void CheckReadMemory();

}  // namespace celvane
