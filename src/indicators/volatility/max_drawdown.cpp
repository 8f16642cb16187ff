/*
 * Computes, for each full trailing window, the largest percentage fall from the running peak
 * inside it. Each window is rescanned from its start.
 */
#include "indicators/volatility/max_drawdown.hpp"

#include <limits>

#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::max_drawdown {

Result<Series> max_drawdown(SeriesView values, std::uint32_t period) {
  if (period == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();
  const std::size_t n = values.size();
  const std::size_t p = period;
  // Slots before the first full window keep 0.0. When period exceeds the size, the loop never runs
  // and every slot is 0.
  Series out(n, 0.0);
  for (std::size_t j = p - 1; j < n; ++j) {
    double peak = -std::numeric_limits<double>::infinity();
    double worst = 0.0;
    for (double x : values.subspan(j + 1 - p, p)) {
      if (x > peak) peak = x;
      const double fall = (peak - x) / peak;
      if (fall > worst) worst = fall;  // a NaN fall (0 / 0) changes nothing
    }
    out[j] = worst * 100.0;
  }
  return out;
}

}  // namespace indicators_core::volatility::max_drawdown
