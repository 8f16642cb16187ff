// The window sums of two series side by side in lanes, shared by the
// correlation and the cointegration's hedge ratios.
#pragma once

#include <cstddef>

#include "indicators/kernels.hpp"

namespace indicators_core::statistics::detail {

// Wide vectors go only to helpers inlined into the kernel's target (see
// kernels.hpp).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The sums of windows of x and y side by side in lanes (a WindowLoop kernel
// over x), each lane the scalar loop of one window: sx, sy, sxy = sum of x * y
// and syy = sum of y * y, and sxx = sum of x * x where Reading::kSquaresOfX,
// each from 0.0, oldest bar first. The y of a window stands as far into y as
// its x stands into x. Reading::write<V, L>(sums, window, o) turns a block's
// sums into its windows' values.
template <class V, std::size_t L>
struct PairWindowSums {
  V sx[L], sy[L], sxx[L], sxy[L], syy[L];
};

template <class Reading>
struct PairSums {
  static constexpr bool kRecomputable = true;
  static constexpr std::size_t kVectors = Reading::kSquaresOfX ? 2 : 3;  // five or four sums a vector
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* s, std::size_t window, double* o, const double* x,
                                           const double* y) {
    constexpr std::size_t W = kernels::kLanes<V>;
    const double* t = y + (s - x);
    PairWindowSums<V, L> sums;
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      sums.sx[j] = sums.sy[j] = sums.sxx[j] = sums.sxy[j] = sums.syy[j] = kernels::broadcast<V>(0.0);
    }
    for (std::size_t k = 0; k < window; ++k) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) {
        const V xv = kernels::load<V>(s + k + W * j);
        const V yv = kernels::load<V>(t + k + W * j);
        sums.sx[j] += xv;
        sums.sy[j] += yv;
        if constexpr (Reading::kSquaresOfX) sums.sxx[j] += xv * xv;
        sums.sxy[j] += xv * yv;
        sums.syy[j] += yv * yv;
      }
    }
    Reading::template write<V, L>(sums, window, o);
  }
};

#pragma GCC diagnostic pop

}  // namespace indicators_core::statistics::detail
