#include "indicators/trend/aroon.hpp"

#include "indicators/kernels.hpp"

namespace indicators_core::trend::aroon {

Result<AroonResult> aroon(SeriesView highs, SeriesView lows, const std::optional<AroonConfig>& config) {
  if (auto e = check_equal_lengths({highs, lows})) return std::unexpected(std::move(*e));
  const std::size_t p = config ? config->period.value_or(AroonConfig::default_period) : AroonConfig::default_period;
  const double pf = static_cast<double>(p);
  const std::size_t n = highs.size();

  // One pass: the trailing extremes of moving_max_internal (highs) and
  // moving_min_internal (lows) and, for each, the bars it has held its value
  // (restarting whenever it changes; NaN never equals the previous value).
  // Each line is (p - held) / p * 100.
  AroonResult out{make_series(n, 0.0), make_series(n, 0.0)};
  if (n == 0) return out;
  kernels::TrailingExtreme<kernels::Greater> highest(highs.data(), n, p);
  kernels::TrailingExtreme<kernels::Less> lowest(lows.data(), n, p);
  double* up = out.up.data();
  double* down = out.down.data();
  double prev_high = highest.at(0);
  double prev_low = lowest.at(0);
  double held_high = 0.0;
  double held_low = 0.0;
  up[0] = (pf - held_high) / pf * 100.0;
  down[0] = (pf - held_low) / pf * 100.0;
  for (std::size_t i = 1; i < n; ++i) {
    const double hi = highest.at(i);
    const double lo = lowest.at(i);
    held_high = hi == prev_high ? held_high + 1.0 : 0.0;
    held_low = lo == prev_low ? held_low + 1.0 : 0.0;
    prev_high = hi;
    prev_low = lo;
    up[i] = (pf - held_high) / pf * 100.0;
    down[i] = (pf - held_low) / pf * 100.0;
  }
  return out;
}

}  // namespace indicators_core::trend::aroon
