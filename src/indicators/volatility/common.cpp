#include "indicators/volatility/common.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "indicators/kernels.hpp"

namespace indicators_core::volatility::detail {

namespace {

// The fold of each trailing window from `empty` (Better: the non-strict
// comparison, so the newest of equal values stays; NaN never taken): a
// running fold while the windows start at bar 0, then the full windows side
// by side (kernels::FullWindowExtremes: the same fold). The same values as a
// monotonic queue that drops the candidates the newest value equals or
// beats.
template <class Better>
Series window_extreme(SeriesView values, std::size_t period, double empty) {
  const std::size_t n = values.size();
  Series out = reserved_series(n);
  if (period == 0) {
    out.assign(n, empty);  // every window is empty
    return out;
  }
  const double* v = values.data();
  const std::size_t growing = std::min(n, period - 1);
  double acc = empty;
  append_computed(
      growing,
      [&](std::size_t first, std::size_t count, double* dst) {
        for (std::size_t k = 0; k < count; ++k) dst[k] = acc = Better::pick(v[first + k], acc);
      },
      out);
  if (growing < n) {
    kernels::FullWindowExtremes<Better> extreme(v, n, period, empty);
    append_computed(n, [&](std::size_t first, std::size_t count, double* dst) { extreme.chunk(first, count, dst); },
                    out);
  }
  return out;
}

}  // namespace

Series window_max(SeriesView values, std::size_t period) {
  return window_extreme<kernels::GreaterOrEqual>(values, period, -std::numeric_limits<double>::infinity());
}

Series window_min(SeriesView values, std::size_t period) {
  return window_extreme<kernels::LessOrEqual>(values, period, std::numeric_limits<double>::infinity());
}

}  // namespace indicators_core::volatility::detail
