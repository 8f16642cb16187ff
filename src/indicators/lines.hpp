// Results written once, as K lines of one length (K = 1 for the indicators
// that answer a single series), and the places they can be written to:
//
//   Lines<IntoVectors, K>    K vectors reserved at their final length and
//                            grown front to back through append_computed's
//                            chunk buffers (the library's own results);
//   Lines<InPlace, K>        K blocks of memory the caller owns (a NumPy
//                            array, say), n values each, which the
//                            computation writes in place, chunk by chunk,
//                            with no buffer in between;
//   Lines<InPlaceFinite, K>  the same, every non-finite value written as NaN
//                            (the rule of a result that leaves the library
//                            as plain numbers).
//
// An indicator writes its lines once, through one template over the lines,
// so every target sees the same operations in the same order and holds the
// same bits (apart from the rule of InPlaceFinite):
//
//   template <class Out>
//   void fill_lines(..., Out& lines) {
//     lines.fill(p - 1, kNaN);                      // a prefix of every line
//     lines.compute([&](std::size_t first, std::size_t count, double* a, double* b) { ... });
//   }
//
// The calls, front to back: fill() for runs of one value (a warm-up of NaN),
// push() for a single value, and computed(end, compute) for the values a loop
// computes a chunk at a time: compute(first, count, dst...) writes positions
// first .. first + count - 1 to dst[0 .. count) of each line, count being at
// most kChunkValues. Chunks start where the previous fill, push or chunk
// ended, in every target. A compute that returns bool stops the writing when
// it returns false (an input found non-finite, say); computed() then returns
// false and the positions of that chunk hold no result (whatever compute
// wrote there before it answered, in a target written in place). compute() is
// computed() up to the lines' length.
//
// compute() applies the NaN rule to each chunk once the chunk is written (one
// more pass, in cache); compute_finished() leaves it to the loop, which
// stores Out::finish(x) for every value x, so that the rule costs no pass of
// its own (in a loop bound by a chain of divisions it is free).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "core/numeric.hpp"
#include "indicators/error.hpp"
#include "indicators/series.hpp"
#include "indicators/vectors.hpp"

namespace indicators_core {

// Two doubles side by side, for the lines that a loop stores two at a time.
using LinePair = kernels::v2d;

// out[i] = in[i] where finite, NaN elsewhere (in == out is allowed), two
// values a step (kernels::keep_finite).
inline void finite_or_nan(const double* in, std::size_t n, double* out) noexcept {
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    LinePair x;
    std::memcpy(&x, in + i, sizeof x);
    kernels::keep_finite(x);
    std::memcpy(out + i, &x, sizeof x);
  }
  if (i < n) {
    LinePair x = {in[i], 0.0};
    kernels::keep_finite(x);
    out[i] = x[0];
  }
}

// The targets of Lines (see above).
struct IntoVectors {};
struct InPlace {};
struct InPlaceFinite {};

template <class Target, std::size_t K = 1>
class Lines {
  static constexpr bool kIntoVectors = std::is_same_v<Target, IntoVectors>;
  static_assert(kIntoVectors || std::is_same_v<Target, InPlaceFinite> || std::is_same_v<Target, InPlace>);

 public:
  // Whether a value is stored as NaN where it is not finite (the rule of a
  // result that leaves the library as plain numbers).
  static constexpr bool kFiniteRule = std::is_same_v<Target, InPlaceFinite>;
  // K vectors with room for n values each.
  explicit Lines(std::size_t n)
    requires kIntoVectors
      : n_(n) {
    for (Series& s : lines_) s = reserved_series(n);
  }
  // lines[i] holds room for n values.
  Lines(std::array<double*, K> lines, std::size_t n)
    requires(!kIntoVectors)
      : lines_(lines), n_(n) {}
  // One line: the span's memory, of the result's final length.
  explicit Lines(std::span<double> out)
    requires(!kIntoVectors && K == 1)
      : lines_{out.data()}, n_(out.size()) {}

  // The lines' final length.
  std::size_t size() const { return n_; }

  // The value stored for x: x, or under the NaN rule x where finite and NaN
  // elsewhere (a select, no branch).
  static double finish(double x) {
    if constexpr (kFiniteRule) {
      // In the low lane of a vector, where the or stays in the vector unit.
      LinePair v = {x, 0.0};
      kernels::keep_finite(v);
      return v[0];
    } else {
      return x;
    }
  }
  // finish() of two values side by side.
  static LinePair finish2(LinePair x) {
    if constexpr (kFiniteRule) {
      kernels::keep_finite(x);
      return x;
    } else {
      return x;
    }
  }

  // count copies of value on every line.
  void fill(std::size_t count, double value) {
    if constexpr (kIntoVectors) {
      for (Series& s : lines_) s.insert(s.end(), count, value);
    } else {
      for (double* line : lines_) std::fill_n(line + pos_, count, finish(value));
      pos_ += count;
    }
  }
  // One value on every line.
  void push(double value) {
    if constexpr (kIntoVectors) {
      for (Series& s : lines_) s.push_back(value);
    } else {
      for (double* line : lines_) line[pos_] = finish(value);
      ++pos_;
    }
  }
  // Computes positions up to end, a chunk at a time; false when compute
  // stopped the writing.
  template <class Compute>
  bool computed(std::size_t end, Compute&& c) {
    return run<kFiniteRule>(end, c, std::make_index_sequence<K>{});
  }
  // Computes the remaining positions, a chunk at a time.
  template <class Compute>
  bool compute(Compute&& c) {
    return run<kFiniteRule>(n_, c, std::make_index_sequence<K>{});
  }
  template <class Compute>
  bool compute_finished(Compute&& c) {
    return run<false>(n_, c, std::make_index_sequence<K>{});
  }

  Series& line(std::size_t i)
    requires kIntoVectors
  {
    return lines_[i];
  }
  // The one written line.
  Series take()
    requires(kIntoVectors && K == 1)
  {
    return std::move(lines_[0]);
  }

 private:
  template <bool Rewrite, class Compute, std::size_t... I>
  bool run(std::size_t end, Compute& c, std::index_sequence<I...>) {
    if constexpr (kIntoVectors) {
      return detail::append_computed(end, c, std::index_sequence<I...>{}, lines_[I]...);
    } else {
      return write_chunks<Rewrite>(pos_, end, c, std::index_sequence<I...>{});
    }
  }

  // Positions first .. end - 1 of the lines written in place, a chunk at a
  // time, `first` moved past each chunk written; false at a chunk compute
  // stopped (`first` then at its start).
  template <bool Rewrite, class Compute, std::size_t... I>
  bool write_chunks(std::size_t& first, std::size_t end, Compute& c, std::index_sequence<I...>)
    requires(!kIntoVectors)
  {
    while (first < end) {
      const std::size_t count = std::min(end - first, kChunkValues);
      if (!detail::run_chunk(c, first, count, (lines_[I] + first)...)) return false;
      if constexpr (Rewrite) (finite_or_nan(lines_[I] + first, count, lines_[I] + first), ...);
      first += count;
    }
    return true;
  }

  std::array<std::conditional_t<kIntoVectors, Series, double*>, K> lines_;
  std::size_t n_;
  std::size_t pos_ = 0;  // the positions written (in place)
};

// An indicator's result from write(out) over n positions: the written
// Series, or, where write answers an optional error, std::expected<Series,
// that error>.
template <class Write>
auto series_result(std::size_t n, Write&& write) {
  Lines<IntoVectors> out(n);
  using Answer = std::invoke_result_t<Write&, Lines<IntoVectors>&>;
  if constexpr (std::is_void_v<Answer>) {
    write(out);
    return out.take();
  } else {
    using Expected = std::expected<Series, typename Answer::value_type>;
    if (auto e = write(out)) return Expected(std::unexpect, std::move(*e));
    return Expected(out.take());
  }
}

// An indicator's record R (K Series members, in the order of the lines) from
// write(lines): R of the written lines, or, where write answers an optional
// error, std::expected<R, that error>.
template <class R, std::size_t K, class Write>
auto record_result(std::size_t n, Write&& write) {
  Lines<IntoVectors, K> lines(n);
  const auto record = [&]<std::size_t... I>(std::index_sequence<I...>) { return R{std::move(lines.line(I))...}; };
  using Answer = std::invoke_result_t<Write&, Lines<IntoVectors, K>&>;
  if constexpr (std::is_void_v<Answer>) {
    write(lines);
    return record(std::make_index_sequence<K>{});
  } else {
    using Expected = std::expected<R, typename Answer::value_type>;
    if (auto e = write(lines)) return Expected(std::unexpect, std::move(*e));
    return Expected(record(std::make_index_sequence<K>{}));
  }
}

// The readings of a window loop over finite values, for an indicator that
// refuses non-finite input: NaN for the period - 1 bars of the warm-up, then
// windows(first, count, dst...) writing the readings of bars first .. first +
// count - 1 into each line, chunk by chunk, each chunk's new values checked
// just before the loop reads them. A windows function that answers whether
// all its readings are finite, where a non-finite value always gives a
// non-finite reading of its own bar (the weighted average, the variance,
// linear regression), has its chunk's values checked only when it answers
// false, after it wrote them. With Finished the windows function stores
// each value as the lines' rule has it (Lines::compute_finished).
// 1 <= period <= values.size().
// The refusal of non-finite input (non_finite_error, the writing stopped at
// the first chunk with a non-finite value), or nothing.
template <bool Finished = false, class Out, class Windows>
std::optional<IndicatorError> write_checked_windows(SeriesView values, std::size_t period, Out& out,
                                                    Windows&& windows) {
  const double* v = values.data();
  if (!chunk_finite(v, period - 1)) return non_finite_error().error();
  out.fill(period - 1, std::numeric_limits<double>::quiet_NaN());
  const auto checked = [&](std::size_t first, std::size_t count, auto*... dst) {
    if constexpr (std::is_same_v<decltype(windows(first, count, dst...)), bool>) {
      return windows(first, count, dst...) || chunk_finite(v + first, count);
    } else {
      if (!chunk_finite(v + first, count)) return false;
      windows(first, count, dst...);
      return true;
    }
  };
  bool finite;
  if constexpr (Finished) {
    finite = out.compute_finished(checked);
  } else {
    finite = out.computed(values.size(), checked);
  }
  if (!finite) return non_finite_error().error();
  return std::nullopt;
}

}  // namespace indicators_core
