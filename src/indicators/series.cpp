#include "indicators/series.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "indicators/kernels.hpp"

namespace indicators_core {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// x - x is +0 (all bits clear) for every finite x and NaN otherwise, so the
// bits of those differences, or-ed together, stay clear exactly while every
// value is finite: the or of v[0 .. n) into *bits, two vectors a step.
struct FiniteBits {
  template <class V>
  [[gnu::always_inline]] static void run(const double* v, std::size_t n, std::uint64_t* bits) {
    using M = kernels::MaskOf<V>;
    constexpr std::size_t W = kernels::kLanes<V>;
    M bad0 = {};
    M bad1 = {};
    std::size_t i = 0;
    for (; i + 2 * W <= n; i += 2 * W) {
      const V x0 = kernels::load<V>(v + i);
      const V x1 = kernels::load<V>(v + i + W);
      bad0 |= reinterpret_cast<M>(x0 - x0);
      bad1 |= reinterpret_cast<M>(x1 - x1);
    }
    const M bad = bad0 | bad1;
    std::uint64_t acc = 0;
#pragma GCC unroll 8
    for (std::size_t l = 0; l < W; ++l) acc |= static_cast<std::uint64_t>(bad[l]);
    for (; i < n; ++i) acc |= std::bit_cast<std::uint64_t>(v[i] - v[i]);
    *bits = acc;
  }
};

#pragma GCC diagnostic pop

}  // namespace

bool all_finite_values(SeriesView values) noexcept {
  // In the widest vectors the processor runs, a chunk at a time, so that a
  // bad value near the start ends the scan early.
  constexpr std::size_t kChunk = 1024;
  const double* v = values.data();
  const std::size_t n = values.size();
  for (std::size_t start = 0; start < n; start += kChunk) {
    std::uint64_t bits = 0;
    kernels::run_widest<FiniteBits>(v + start, std::min(kChunk, n - start), &bits);
    if (bits != 0) return false;
  }
  return true;
}

bool all_finite(std::initializer_list<SeriesView> series) noexcept {
  for (SeriesView s : series) {
    if (!all_finite_values(s)) return false;
  }
  return true;
}

Series make_series(std::size_t n, double fill) { return Series(n, fill); }

Series reserved_series(std::size_t n) {
  Series out;
  out.reserve(n);
  return out;
}

}  // namespace indicators_core
