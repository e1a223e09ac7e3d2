#include "runtime/BatchQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace celvane {
namespace {

struct TBatch {
  std::vector<int> Items;
};

// The helper fills numbered batches; the consumer sees every one, in order,
// as full as it was filled, and the helper never runs more than the batches
// there are ahead of the consumer.
TEST(BatchQueue, EveryBatchArrivesInOrderAndTheHelperStaysWithinItsBatches) {
  for (const size_t slots : {size_t{1}, size_t{2}, size_t{4}}) {
    SCOPED_TRACE(slots);
    std::atomic<int> filled{0};
    std::atomic<int> consumed{0};
    int maxAhead = 0;
    std::vector<int> seen;
    const bool ran = RunBatchesOnHelper<TBatch>(
        slots,
        [&](TBatch& ABatch) {
          const int n = filled++;
          maxAhead = std::max(maxAhead, n - consumed.load());
          ABatch.Items.assign(3, n);
          return n < 199;
        },
        [&](TBatch& ABatch) {
          EXPECT_EQ(ABatch.Items.size(), 3u);
          seen.push_back(ABatch.Items[0]);
          ++consumed;
        });
    ASSERT_TRUE(ran);
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(seen[size_t(i)], i);
    EXPECT_LE(maxAhead, static_cast<int>(slots));
  }
}

// An error of the helper arrives after the batches filled before it; an error
// of the consumer stops the helper, which is joined before the error arrives.
TEST(BatchQueue, ErrorsOfEitherSideReachTheCaller) {
  int consumed = 0;
  EXPECT_THROW(RunBatchesOnHelper<TBatch>(
                   2,
                   [n = 0](TBatch&) mutable {
                     if (++n == 6) throw std::runtime_error("source broken");
                     return true;
                   },
                   [&](TBatch&) { ++consumed; }),
               std::runtime_error);
  EXPECT_EQ(consumed, 5);

  std::atomic<int> filled{0};
  EXPECT_THROW(RunBatchesOnHelper<TBatch>(
                   2,
                   [&](TBatch&) {
                     ++filled;
                     return true;  // would never end by itself
                   },
                   [n = 0](TBatch&) mutable {
                     if (++n == 3) throw std::logic_error("sheet full");
                   }),
               std::logic_error);
  EXPECT_LE(filled.load(), 3 + 2 + 1);
}

}  // namespace
}  // namespace celvane
