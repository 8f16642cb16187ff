#include "indicators/trend/kaufman_efficiency_ratio.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"

namespace indicators_core::trend::kaufman_efficiency_ratio {

namespace {

// A window's path: the sum of its steps itself.
struct Path {
  template <class V>
  [[gnu::always_inline]] static void read(const V (&sums)[1], V& out) {
    out = sums[0];
  }
};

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
  kernels::run_widest<kernels::WindowLoop<kernels::StreamSums<1, Path>>>(steps.data() + 1, n - period, period,
                                                                      out.data() + period, std::size_t{0});
  for (std::size_t i = period; i < n; ++i) {
    const double path = out[i];
    const double change = std::fabs(values[i] - values[i - period]);
    out[i] = path == 0.0 ? 0.0 : change / path;
  }
  return out;
}

}  // namespace indicators_core::trend::kaufman_efficiency_ratio
