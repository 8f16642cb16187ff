#include "indicators/momentum/common.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"

namespace indicators_core::momentum::detail {

Series rolling_min(SeriesView values, std::size_t window) {
  const std::size_t n = values.size();
  Series out = make_series(n, velmora_core::kNaN);
  if (window == 0 || window > n) return out;
  // The fold of each full window from +inf, NaN skipped, ties keeping the
  // oldest (a monotonic queue for long windows).
  kernels::FullWindowExtremes<kernels::Less> extreme(values.data(), n, window, std::numeric_limits<double>::infinity());
  double* o = out.data();
  for (std::size_t i = 0; i < n; i += kernels::kBlockBars) {
    extreme.block(i, std::min(kernels::kBlockBars, n - i), o + i);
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
