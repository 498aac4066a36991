#pragma once
// The division of a split canvas among its panes, as a pure computation.
//
// Each pane may have a percentage of its own. A pane without one counts with
// the mean of the percentages that were set, and all panes count equally when
// none was set. The weights are scaled to shares that sum to 100; the
// rounding remainder goes to the last pane with a share. A percentage above
// 100 is taken as 100: a share can never be more than the whole, and the
// program only ever stores shares that sum to 100, so a larger value can only
// come from a damaged or hand-edited profile.

#include <optional>
#include <vector>

#include "platform/base/types.h"

// The largest percentage a pane can be given; larger ones are bounded to it.
constexpr ULONG kMaximumSplitPercentage = 100;

// The shares (summing to 100, or empty for no panes) of panes with the given
// percentages; std::nullopt stands for a pane without a percentage of its own.
std::vector<ULONG> resolveSplitShares(const std::vector<std::optional<ULONG>>& percentages);

// Divides `total` pixels by the shares: each pane gets its share of the total
// rounded down, and the pixels left over go to the last pane with a share.
// A total below 0 counts as 0.
std::vector<LONG> distributeSplitPixels(const std::vector<ULONG>& shares, LONG total);

// The shares that panes of the given pixel sizes have, by the same rounding
// (used when the user has moved a split bar).
std::vector<ULONG> sharesOfSizes(const std::vector<LONG>& sizes);
