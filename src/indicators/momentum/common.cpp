#include "indicators/momentum/common.hpp"

#include <cmath>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"

namespace indicators_core::momentum::detail {

Series rolling_min(SeriesView values, std::size_t window) {
  const std::size_t n = values.size();
  Series out = make_series(n, velmora_core::kNaN);
  if (window == 0 || window > n) return out;
  // Monotonic queue of non-NaN indices, smallest first; ties keep the oldest.
  const double* v = values.data();
  double* o = out.data();
  kernels::IndexRing queue(window + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = v[i];
    if (!std::isnan(x)) {
      while (!queue.empty() && x < v[queue.back()]) queue.pop_back();
      queue.push_back(i);
    }
    if (i + 1 < window) continue;
    const std::size_t s = i + 1 - window;
    while (!queue.empty() && queue.front() < s) queue.pop_front();
    o[i] = !queue.empty() ? v[queue.front()] : std::numeric_limits<double>::infinity();
  }
  return out;
}

Series signal_from_first_defined(SeriesView line, std::size_t period) {
  const std::size_t n = line.size();
  Series out = make_series(n, velmora_core::kNaN);
  kernels::ChainedEma ema(period);
  for (std::size_t i = 0; i < n; ++i) out[i] = ema.next(line[i]);
  return out;
}

Series difference(SeriesView a, SeriesView b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  Series out = make_series(n, velmora_core::kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isnan(a[i]) && !std::isnan(b[i])) out[i] = a[i] - b[i];
  }
  return out;
}

}  // namespace indicators_core::momentum::detail
