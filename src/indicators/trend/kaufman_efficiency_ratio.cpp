#include "indicators/trend/kaufman_efficiency_ratio.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"

namespace indicators_core::trend::kaufman_efficiency_ratio {

namespace {

// Wide vectors go only to helpers inlined into the kernel's target (see
// kernels.hpp).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The sum of each window's steps afresh, from 0.0, oldest first, windows
// side by side in lanes (a WindowLoop kernel).
struct WindowSums {
  static constexpr bool kRecomputable = true;
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* s, std::size_t p, double* o) {
    constexpr std::size_t W = kernels::kLanes<V>;
    V sum[L];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) sum[j] = kernels::broadcast<V>(0.0);
    for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) sum[j] += kernels::load<V>(s + k + W * j);
    }
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) kernels::store(o + W * j, sum[j]);
  }
};

#pragma GCC diagnostic pop

}  // namespace

Series er_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  Series out(n, velmora_core::kNaN);
  if (period == 0) {
    for (std::size_t i = 0; i < n; ++i) out[i] = 0.0;
    return out;
  }
  if (period >= n) return out;
  // The steps |x[j] - x[j - 1]| (from j = 1), each window's path summed
  // afresh over them, oldest step first, then the change over the path.
  Series steps(n);
  for (std::size_t j = 1; j < n; ++j) steps[j] = std::fabs(values[j] - values[j - 1]);
  kernels::run_widest<kernels::WindowLoop<WindowSums>>(steps.data() + 1, n - period, period, out.data() + period);
  for (std::size_t i = period; i < n; ++i) {
    const double path = out[i];
    const double change = std::fabs(values[i] - values[i - period]);
    out[i] = path == 0.0 ? 0.0 : change / path;
  }
  return out;
}

}  // namespace indicators_core::trend::kaufman_efficiency_ratio
