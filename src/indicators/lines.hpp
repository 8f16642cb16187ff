// Result lines of the indicators that answer several series at once, and the
// two places they can be written to:
//
//   GrownLines<K>   K vectors reserved at their final length and grown front
//                   to back through append_computed (the library's records);
//   CallerLines<K>  K blocks of memory the caller owns, n values each, which
//                   the computation writes in place, chunk by chunk, with no
//                   buffer in between, every non-finite value written as NaN
//                   (the rule of a result that leaves the library as plain
//                   numbers).
//
// An indicator writes its lines once, through one template over the target,
// so both targets see the same operations in the same order and hold the same
// bits (apart from the rule of CallerLines):
//
//   template <class Lines>
//   void fill_lines(..., Lines& lines) {
//     lines.fill(p - 1, kNaN);                      // a prefix of every line
//     lines.compute([&](std::size_t first, std::size_t count, double* a, double* b) { ... });
//   }
//
// compute() applies the rule to each chunk once the chunk is written (one
// more pass, in cache); compute_finished() leaves it to the loop, which
// stores Lines::finish(x) for every value x, so that the rule costs no pass
// of its own (in a loop bound by a chain of divisions it is free).
//
// Chunks start where the previous fill or chunk ended and hold at most
// kChunkValues positions, in both targets.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/numeric.hpp"
#include "indicators/internal.hpp"

namespace indicators_core {

// Two doubles side by side, for the lines that a loop stores two at a time.
using LinePair = double __attribute__((vector_size(16)));

// out[i] = in[i] where finite, NaN elsewhere (in == out is allowed). Two
// values per step, without branches: x - x is +0 exactly for a finite x (NaN
// for NaN and both infinities).
inline void finite_or_nan(const double* in, std::size_t n, double* out) noexcept {
  const LinePair zero = {0.0, 0.0};
  const LinePair nan = {velmora_core::kNaN, velmora_core::kNaN};
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    LinePair x;
    std::memcpy(&x, in + i, sizeof x);
    const LinePair r = (x - x) == zero ? x : nan;
    std::memcpy(out + i, &r, sizeof r);
  }
  for (; i < n; ++i) out[i] = std::isfinite(in[i]) ? in[i] : velmora_core::kNaN;
}

template <std::size_t K>
class GrownLines {
 public:
  explicit GrownLines(std::size_t n) : n_(n) {
    for (Series& s : lines_) s = reserved_series(n);
  }
  std::size_t size() const { return n_; }
  static double finish(double x) { return x; }
  static LinePair finish2(LinePair x) { return x; }
  // Appends count copies of value to every line.
  void fill(std::size_t count, double value) {
    for (Series& s : lines_) s.insert(s.end(), count, value);
  }
  // Computes the remaining positions, a chunk at a time.
  template <class Compute>
  void compute(Compute&& c) {
    compute(c, std::make_index_sequence<K>{});
  }
  template <class Compute>
  void compute_finished(Compute&& c) {
    compute(c, std::make_index_sequence<K>{});
  }
  // Line i from its first value; stable while the lines are written.
  const double* data(std::size_t i) const { return lines_[i].data(); }
  Series& line(std::size_t i) { return lines_[i]; }

 private:
  template <class Compute, std::size_t... I>
  void compute(Compute& c, std::index_sequence<I...>) {
    append_computed(n_, c, lines_[I]...);
  }

  std::size_t n_;
  std::array<Series, K> lines_;
};

template <std::size_t K>
class CallerLines {
 public:
  // lines[i] holds room for n values.
  CallerLines(std::array<double*, K> lines, std::size_t n) : lines_(lines), n_(n) {}
  std::size_t size() const { return n_; }
  // The value stored for x: x where finite, NaN elsewhere (a select, no
  // branch).
  static double finish(double x) {
    // As a one-lane vector the choice compiles to a compare and masks.
    using v1d = double __attribute__((vector_size(8)));
    const v1d v = {x};
    const v1d r = (v - v) == v1d{0.0} ? v : v1d{velmora_core::kNaN};
    return r[0];
  }
  // finish() of two values side by side.
  static LinePair finish2(LinePair x) {
    const LinePair nan = {velmora_core::kNaN, velmora_core::kNaN};
    return (x - x) == LinePair{0.0, 0.0} ? x : nan;
  }
  void fill(std::size_t count, double value) {
    for (double* line : lines_) std::fill_n(line + pos_, count, finish(value));
    pos_ += count;
  }
  template <class Compute>
  void compute(Compute&& c) {
    run(c, true, std::make_index_sequence<K>{});
  }
  template <class Compute>
  void compute_finished(Compute&& c) {
    run(c, false, std::make_index_sequence<K>{});
  }
  const double* data(std::size_t i) const { return lines_[i]; }

 private:
  template <class Compute, std::size_t... I>
  void run(Compute& c, bool rewrite, std::index_sequence<I...>) {
    while (pos_ < n_) {
      const std::size_t count = std::min(n_ - pos_, kChunkValues);
      c(pos_, count, (lines_[I] + pos_)...);
      if (rewrite) (finite_or_nan(lines_[I] + pos_, count, lines_[I] + pos_), ...);
      pos_ += count;
    }
  }

  std::array<double*, K> lines_;
  std::size_t n_;
  std::size_t pos_ = 0;
};

}  // namespace indicators_core
