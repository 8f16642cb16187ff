// Moving-window primitives shared by indicators, bindings and strategies.
// Every primitive returns a new vector with one value per input value and
// never fails; see each function for its warm-up fill and NaN rule.
#pragma once

#include <algorithm>
#include <cstddef>
#include <expected>
#include <initializer_list>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "indicators/series.hpp"

namespace indicators_core {

// Simple moving average (running sum; NaN inside a window gives NaN).
Series sma_internal(SeriesView values, std::size_t period);
// Exponential moving average seeded by the SMA at period-1; period >= 1.
Series ema_internal(SeriesView values, std::size_t period);
// Smoothed moving average seeded by the plain mean at period-1.
Series smma_internal(SeriesView values, std::size_t period);
// Wilder running average: running mean before period, then the recursion.
Series rma_internal(SeriesView values, std::size_t period);
// Weighted moving average: the newest value weighs period, the oldest 1.
Series wma_internal(SeriesView values, std::size_t period);
// Moving population standard deviation, each window recomputed.
Series std_dev_internal(SeriesView values, std::size_t period);
// Running sum with partial sums before the window is full.
Series moving_sum_internal(SeriesView values, std::size_t period);
// The percentage of the `lookback` values before each bar that lie at or
// below its value, among those that are not NaN, counted afresh for every
// bar: NaN for the first `lookback` bars, for a NaN value and for a window
// of NaN alone.
Series counted_percent_ranks(SeriesView values, std::size_t lookback);
// Trailing maximum / minimum with partial windows; NaN skipped unless newest.
Series moving_max_internal(SeriesView values, std::size_t period);
Series moving_min_internal(SeriesView values, std::size_t period);
// Maximum over full windows ignoring NaN; an all-NaN window gives -inf.
Series rolling_max(SeriesView values, std::size_t window);
// The mirror of rolling_max: the minimum, an all-NaN window giving +inf.
Series rolling_min(SeriesView values, std::size_t window);
// The trailing window of bar i: bars i + 1 - min(i + 1, period) .. i, that is
// the `period` bars ending at i, shortened at the start of the series (empty
// when period is 0). window_max[i]: the largest value of the window, NaN
// values passed over, the newest of equal values kept (+0 or -0); a window
// without any number gives -inf. window_min likewise (+inf).
Series window_max(SeriesView values, std::size_t period);
Series window_min(SeriesView values, std::size_t period);
// True range; lows and closes at least as long as highs (callers check).
Series tr_internal(SeriesView highs, SeriesView lows, SeriesView closes);

// The single-series primitives written into caller memory: `out` holds
// exactly values.size() slots and receives what the Series form returns.
void sma_into(SeriesView values, std::size_t period, std::span<double> out);
void ema_into(SeriesView values, std::size_t period, std::span<double> out);
void smma_into(SeriesView values, std::size_t period, std::span<double> out);
void rma_into(SeriesView values, std::size_t period, std::span<double> out);
void moving_sum_into(SeriesView values, std::size_t period, std::span<double> out);
void moving_max_into(SeriesView values, std::size_t period, std::span<double> out);
void moving_min_into(SeriesView values, std::size_t period, std::span<double> out);
// sma_internal of the differences a[i] - b[i] over the first min(a, b)
// positions, the differences formed as the window reads them (no series of
// their own); the _into form writes the first min(out, a, b) positions of
// out.
Series sma_of_differences(SeriesView a, SeriesView b, std::size_t period);
void sma_of_differences_into(SeriesView a, SeriesView b, std::size_t period, std::span<double> out);

}  // namespace indicators_core
