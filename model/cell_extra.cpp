// The table behind TsCellExtraPtr. Few cells have extras (conditional-format
// indexes, rich-text runs), so one lock and one hash lookup per access cost
// less than a pointer in every cell. The extras themselves are on the heap:
// a reference handed out stays valid while the table changes.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "model/dozTypes.h"

namespace celvane {

namespace {

struct TExtraTable {
  std::mutex Lock;
  std::unordered_map<const TsCellExtraPtr*, std::unique_ptr<TsCellExtra>> Extras;
};

// Never destroyed: cells of static workbooks may go after it otherwise.
TExtraTable& Table() {
  static TExtraTable* table = new TExtraTable;
  return *table;
}

}  // namespace

TsCellExtra* TsCellExtraPtr::Lookup() const {
  TExtraTable& t = Table();
  const std::lock_guard<std::mutex> guard(t.Lock);
  return t.Extras.at(this).get();
}

TsCellExtra& TsCellExtraPtr::Ensure() {
  if (FHas) return *Lookup();
  auto extra = std::make_unique<TsCellExtra>();
  TsCellExtra& result = *extra;
  TExtraTable& t = Table();
  const std::lock_guard<std::mutex> guard(t.Lock);
  t.Extras[this] = std::move(extra);
  FHas = true;
  return result;
}

void TsCellExtraPtr::Trim() {
  const TsCellExtra* extra = Get();
  if (extra && extra->ConditionalFormatIndex.empty() && extra->RichTextParams.empty()) Release();
}

void TsCellExtraPtr::CopyFrom(const TsCellExtraPtr& A) {
  if (!A.FHas) return;
  auto extra = std::make_unique<TsCellExtra>(*A.Lookup());
  TExtraTable& t = Table();
  const std::lock_guard<std::mutex> guard(t.Lock);
  t.Extras[this] = std::move(extra);
  FHas = true;
}

// The entry is moved to the new key without a new allocation for the extra;
// running out of memory for the table's node ends the program, as any
// allocation failure inside a move would.
void TsCellExtraPtr::MoveFrom(TsCellExtraPtr& A) noexcept {
  if (!A.FHas) return;
  TExtraTable& t = Table();
  const std::lock_guard<std::mutex> guard(t.Lock);
  auto node = t.Extras.extract(&A);
  node.key() = this;
  t.Extras.insert(std::move(node));
  A.FHas = false;
  FHas = true;
}

void TsCellExtraPtr::Release() noexcept {
  TExtraTable& t = Table();
  const std::lock_guard<std::mutex> guard(t.Lock);
  t.Extras.erase(this);
  FHas = false;
}

}  // namespace celvane
