#include "platform/ui/isplitshares.h"

#include <algorithm>
#include <cstdint>

namespace {

// Scales the weights to parts of `whole`, rounding each down and giving the
// remainder to the last non-zero weight. All-zero weights count equally.
template <typename Out>
std::vector<Out> scale(std::vector<std::uint64_t> weights, std::uint64_t whole) {
  std::vector<Out> parts(weights.size(), 0);
  if (weights.empty()) return parts;
  std::uint64_t sum = 0;
  for (auto w : weights) sum += w;
  if (sum == 0) {
    std::fill(weights.begin(), weights.end(), 1);
    sum = weights.size();
  }
  std::uint64_t given = 0;
  std::size_t last = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    parts[i] = static_cast<Out>(weights[i] * whole / sum);
    given += static_cast<std::uint64_t>(parts[i]);
    if (weights[i] != 0) last = i;
  }
  parts[last] = static_cast<Out>(static_cast<std::uint64_t>(parts[last]) + (whole - given));
  return parts;
}

}  // namespace

std::vector<ULONG> resolveSplitShares(const std::vector<std::optional<ULONG>>& percentages) {
  // The mean of the set percentages is their sum divided by their count; to
  // stay in integers every weight is multiplied by that count, so a set pane
  // weighs p * count and a pane without a percentage weighs the sum.
  std::uint64_t count = 0, sum = 0;
  for (const auto& p : percentages) {
    if (p) {
      ++count;
      sum += std::min(*p, kMaximumSplitPercentage);
    }
  }
  std::vector<std::uint64_t> weights;
  weights.reserve(percentages.size());
  for (const auto& p : percentages) {
    if (count == 0)
      weights.push_back(1);
    else if (p)
      weights.push_back(std::uint64_t(std::min(*p, kMaximumSplitPercentage)) * count);
    else
      weights.push_back(sum);
  }
  return scale<ULONG>(std::move(weights), 100);
}

std::vector<LONG> distributeSplitPixels(const std::vector<ULONG>& shares, LONG total) {
  std::vector<std::uint64_t> weights(shares.begin(), shares.end());
  return scale<LONG>(std::move(weights), total < 0 ? 0 : std::uint64_t(total));
}

std::vector<ULONG> sharesOfSizes(const std::vector<LONG>& sizes) {
  std::vector<std::uint64_t> weights;
  weights.reserve(sizes.size());
  for (LONG s : sizes) weights.push_back(s < 0 ? 0 : std::uint64_t(s));
  return scale<ULONG>(std::move(weights), 100);
}
