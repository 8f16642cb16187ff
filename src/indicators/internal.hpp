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

namespace indicators_core {

// A series of values.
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

// True when no value is NaN or infinite.
bool all_finite_values(SeriesView values) noexcept;
// True when every value of every series is finite.
bool all_finite(std::initializer_list<SeriesView> series) noexcept;

// True when values[first .. first + count) are all finite (the chunk form
// of all_finite_values, for checks fused into a computing loop).
inline bool chunk_finite(const double* values, std::size_t count) noexcept {
  return all_finite_values(SeriesView(values, count));
}

// n copies of `fill`.
Series make_series(std::size_t n, double fill);

// Results written once. A result series is reserved at its final length and
// then grows front to back: runs of one value (a warm-up prefix of NaN, say)
// and values that a loop computes into small buffers, a chunk at a time,
// before they are appended. Nothing fills the whole series ahead of the
// computation, and no value is written to it twice.
//
// An empty series with room for n values.
Series reserved_series(std::size_t n);
// Values per chunk of append_computed: a multiple of every block of windows
// the vectorised loops compute at once, and small enough that the buffers of
// three series stay in the first-level cache.
inline constexpr std::size_t kChunkValues = 480;

namespace detail {
// compute(first, count, dst...) as a go-on flag: a compute that returns
// bool stops the writing with false, one that returns nothing never does.
template <class Compute, class... Dst>
bool run_chunk(Compute& compute, std::size_t first, std::size_t count, Dst*... dst) {
  if constexpr (std::is_void_v<decltype(compute(first, count, dst...))>) {
    compute(first, count, dst...);
    return true;
  } else {
    return compute(first, count, dst...);
  }
}

template <class Compute, std::size_t... I, class... Outs>
bool append_computed(std::size_t end, Compute& compute, std::index_sequence<I...>, Outs&... outs) {
  alignas(64) double buffers[sizeof...(Outs)][kChunkValues];
  Series* const series[] = {&outs...};
  std::size_t first = series[0]->size();
  while (first < end) {
    const std::size_t count = end - first < kChunkValues ? end - first : kChunkValues;
    if (!run_chunk(compute, first, count, &buffers[I][0]...)) return false;
    (series[I]->insert(series[I]->end(), buffers[I], buffers[I] + count), ...);
    first += count;
  }
  return true;
}
}  // namespace detail

// Appends positions outs.size() .. end - 1 to each of `outs` (series of one
// length): compute(first, count, dst...) writes the values of positions
// first .. first + count - 1 to dst[0 .. count) of each series' buffer, count
// being at most kChunkValues. Chunks come in order. A compute that returns
// bool stops the appending when it returns false (an input found non-finite,
// say): then append_computed returns false and that chunk is not appended.
template <class Compute, class... Outs>
bool append_computed(std::size_t end, Compute&& compute, Outs&... outs) {
  return detail::append_computed(end, compute, std::index_sequence_for<Outs...>{}, outs...);
}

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
