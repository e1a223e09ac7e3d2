#pragma once
// The order in which long sums are added: pairwise summation keeps the
// rounding error of a long sum small. A block of kPairwiseBlock numbers or
// more is halved (the first half the shorter), a shorter one added from first
// to last. Whatever keeps a sum apart from the numbers (the kept range sums)
// adds in this order, so that it gives the bits a fresh sum gives.
#include <cstddef>

namespace celvane {

inline constexpr size_t kPairwiseBlock = 12;

template <typename TTerm>
double PairwiseSum(const double* AData, size_t ACount, const TTerm& ATerm) {
  if (ACount < kPairwiseBlock) {
    double sum = 0;
    for (size_t i = 0; i < ACount; ++i) sum += ATerm(AData[i]);
    return sum;
  }
  const size_t half = ACount / 2;
  return PairwiseSum(AData, half, ATerm) + PairwiseSum(AData + half, ACount - half, ATerm);
}

}  // namespace celvane
