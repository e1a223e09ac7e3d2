/*
 * Keeps a chain of read scopes for each thread, linked through FOuter with tScope at its innermost
 * end. A scope copies the limit when it is made, so a later SetReadMemoryLimit leaves it as it
 * was. What an inner scope counted is not added to the outer one when it ends. With no scope on
 * the thread, charges, releases and checks do nothing.
 */
#include "runtime/ReadBudget.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "runtime/Format.h"

namespace celvane {

namespace {

std::atomic<uint64_t> gLimit{0};
thread_local TsReadMemoryScope* tScope = nullptr;

uint64_t DefaultLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return uint64_t{8} << 30;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2;
}

}  // namespace

uint64_t ReadMemoryLimit() {
  const uint64_t limit = gLimit.load(std::memory_order_relaxed);
  return limit ? limit : DefaultLimit();
}

void SetReadMemoryLimit(uint64_t ABytes) {
  gLimit.store(ABytes, std::memory_order_relaxed);
}

TsReadMemoryScope::TsReadMemoryScope() : FOuter(tScope), FLimit(ReadMemoryLimit()) {
  tScope = this;
}

TsReadMemoryScope::~TsReadMemoryScope() {
  // Scopes have to end in reverse order on their own thread, or tScope would point at a dead one.
  tScope = FOuter;
}

void ChargeReadMemory(size_t ABytes) {
  if (TsReadMemoryScope* scope = tScope) scope->FUsed += ABytes;
}

void ReleaseReadMemory(size_t ABytes) {
  if (TsReadMemoryScope* scope = tScope) scope->FUsed -= std::min<uint64_t>(scope->FUsed, ABytes);
}

void ChargeAndCheckReadMemory(size_t ABytes) {
  ChargeReadMemory(ABytes);
  CheckReadMemory();
}

void CheckReadMemory() {
  const TsReadMemoryScope* scope = tScope;
  if (!scope || scope->FUsed <= scope->FLimit) return;
  throw EReadMemoryExceeded(Format("The workbook needs more memory than the %d MB allowed.",
                                   static_cast<int64_t>(scope->FLimit >> 20)));
}

}  // namespace celvane
