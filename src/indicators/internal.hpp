// Moving-window primitives shared by indicators, bindings and strategies.
// Every primitive returns a new vector with one value per input value and
// never fails; see each function for its warm-up fill and NaN rule.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace indicators_core {

using Series = std::vector<double>;
using SeriesView = std::span<const double>;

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
// Sets to exactly 0 the running sums (of moving_sum_internal over the same
// values and period) whose window holds no nonzero value: such a window sums
// to 0, but the running sum may keep a rounding remainder of the values that
// left it. A NaN counts as nonzero, and a NaN sum stays NaN.
void settle_zero_windows(SeriesView values, std::size_t period, Series& sums);
// Trailing maximum / minimum with partial windows; NaN skipped unless newest.
Series moving_max_internal(SeriesView values, std::size_t period);
Series moving_min_internal(SeriesView values, std::size_t period);
// Maximum over full windows ignoring NaN; an all-NaN window gives -inf.
Series rolling_max(SeriesView values, std::size_t window);
// True range; lows and closes at least as long as highs (callers check).
Series tr_internal(SeriesView highs, SeriesView lows, SeriesView closes);

// True when no value is NaN or infinite.
bool all_finite_values(SeriesView values) noexcept;
// True when every value of every series is finite.
bool all_finite(std::initializer_list<SeriesView> series) noexcept;

// Result buffers: n copies of `fill`. A large buffer is prepared as below
// before the first write, so that a million-value series does not pay one
// page fault per 4 KiB page.
Series make_series(std::size_t n, double fill);
// For a large buffer about to be written in full (4 MiB or more): asks for
// transparent huge pages and maps the pages in one call. Never changes the
// contents; does nothing for small buffers or where the system has no such
// advice.
void prepare_large_buffer(void* data, std::size_t bytes) noexcept;

}  // namespace indicators_core
