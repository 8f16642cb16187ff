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
  // The two lines side by side in the lanes of a vector ({highs, lows}):
  // the hold counters restart through a mask, not a branch, since the
  // extremes change at random bars.
  using kernels::v2d;
  const v2d pv = kernels::splat(pf);
  const v2d hundred = kernels::splat(100.0);
  const v2d one = kernels::splat(1.0);
  v2d prev = kernels::splat(0.0);
  v2d held = kernels::splat(0.0);
  for (std::size_t i = 0; i < n; i += kernels::kBlockBars) {
    const std::size_t count = std::min(kernels::kBlockBars, n - i);
    highest.block(i, count, hi);
    lowest.block(i, count, lo);
    for (std::size_t k = 0; k < count; ++k) {
      const v2d extreme = {hi[k], lo[k]};
      if (i + k > 0) held = extreme == prev ? held + one : kernels::splat(0.0);
      prev = extreme;
      const v2d line = (pv - held) / pv * hundred;
      up[i + k] = line[0];
      down[i + k] = line[1];
    }
  }
  return out;
}

}  // namespace indicators_core::trend::aroon
