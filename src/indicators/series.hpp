// The series of the indicator library and the plain facts about them: the
// result type (Series) and the input view (SeriesView), the finite checks,
// and the writing of a result a chunk at a time (append_computed), which
// the result writers of lines.hpp build on.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/buffers.hpp"

namespace indicators_core {

// A series of values (a long one advised for huge pages, see core/buffers.hpp).
using Series = velmora_core::BufferVector<double>;
using SeriesView = std::span<const double>;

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

}  // namespace indicators_core
