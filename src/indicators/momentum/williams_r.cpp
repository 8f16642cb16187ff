#include "indicators/momentum/williams_r.hpp"

#include <algorithm>
#include <cmath>

#include "indicators/kernels.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

Result<Series> williams_r(SeriesView highs, SeriesView lows, SeriesView closes,
                          const std::optional<WilliamsRConfig>& config) {
  const std::size_t p = detail::period_or(config ? config->period : std::nullopt, kWilliamsRDefaultPeriod);
  if (p == 0) return fail(InvalidPeriod{0});
  if (auto mismatch = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*mismatch));

  // One pass, block by block, over the trailing extremes of
  // moving_max_internal and moving_min_internal.
  const std::size_t n = highs.size();
  Series out = make_series(n, 0.0);
  kernels::TrailingExtremes<kernels::Greater> highest(highs.data(), n, p);
  kernels::TrailingExtremes<kernels::Less> lowest(lows.data(), n, p);
  double* o = out.data();
  double hh[kernels::kBlockBars];
  double ll[kernels::kBlockBars];
  for (std::size_t i = 0; i < n; i += kernels::kBlockBars) {
    const std::size_t count = std::min(kernels::kBlockBars, n - i);
    highest.block(i, count, hh);
    lowest.block(i, count, ll);
    for (std::size_t k = 0; k < count; ++k) {
      const double range = hh[k] - ll[k];
      // A flat (or NaN) range reads 0.
      if (std::fabs(range) > 1e-10) o[i + k] = (hh[k] - closes[i + k]) / range * -100.0;
    }
  }
  return out;
}

}  // namespace indicators_core::momentum
