#include "indicators/trend/aroon.hpp"

#include <algorithm>

#include "indicators/kernels.hpp"

namespace indicators_core::trend::aroon {

Result<AroonResult> aroon(SeriesView highs, SeriesView lows, const std::optional<AroonConfig>& config) {
  if (auto e = check_equal_lengths({highs, lows})) return std::unexpected(std::move(*e));
  const std::size_t p = config ? config->period.value_or(AroonConfig::default_period) : AroonConfig::default_period;
  const double pf = static_cast<double>(p);
  const std::size_t n = highs.size();

  // One pass, block by block: the trailing extremes of moving_max_internal
  // (highs) and moving_min_internal (lows) and, for each, the bars it has
  // held its value (restarting whenever it changes; NaN never equals the
  // previous value). Each line is (p - held) / p * 100.
  AroonResult out{make_series(n, 0.0), make_series(n, 0.0)};
  kernels::TrailingExtremes<kernels::Greater> highest(highs.data(), n, p);
  kernels::TrailingExtremes<kernels::Less> lowest(lows.data(), n, p);
  double* up = out.up.data();
  double* down = out.down.data();
  double hi[kernels::kBlockBars];
  double lo[kernels::kBlockBars];
  double prev_high = 0.0;
  double prev_low = 0.0;
  double held_high = 0.0;
  double held_low = 0.0;
  for (std::size_t i = 0; i < n; i += kernels::kBlockBars) {
    const std::size_t count = std::min(kernels::kBlockBars, n - i);
    highest.block(i, count, hi);
    lowest.block(i, count, lo);
    for (std::size_t k = 0; k < count; ++k) {
      if (i + k > 0) {
        held_high = hi[k] == prev_high ? held_high + 1.0 : 0.0;
        held_low = lo[k] == prev_low ? held_low + 1.0 : 0.0;
      }
      prev_high = hi[k];
      prev_low = lo[k];
      up[i + k] = (pf - held_high) / pf * 100.0;
      down[i + k] = (pf - held_low) / pf * 100.0;
    }
  }
  return out;
}

}  // namespace indicators_core::trend::aroon
