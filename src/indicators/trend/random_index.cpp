#include "indicators/trend/random_index.hpp"

#include <cmath>

namespace indicators_core::trend::random_index {

Result<RandomIndexResult> random_index(SeriesView highs, SeriesView lows, SeriesView closes,
                                       std::optional<std::uint32_t> r_period, std::optional<std::uint32_t> k_period,
                                       std::optional<std::uint32_t> d_period) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::size_t r = r_period.value_or(kDefaultRPeriod);
  const std::size_t kp = k_period.value_or(kDefaultKPeriod);
  const std::size_t dp = d_period.value_or(kDefaultDPeriod);
  const std::size_t n = highs.size();

  // The moving extremes start from the bar's own value and take a window
  // value only when strictly better: earlier NaNs are passed over, a NaN at
  // the bar itself stays. A window of 0 bars leaves the bar's own value.
  const Series hh = moving_max_internal(highs, r);
  const Series ll = moving_min_internal(lows, r);
  Series rsv(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double range = hh[i] - ll[i];
    rsv[i] = std::fabs(range) > 1e-10 ? ((closes[i] - ll[i]) / range) * 100.0 : 0.0;
  }
  RandomIndexResult out;
  out.k = sma_internal(rsv, kp);
  out.d = sma_internal(out.k, dp);
  out.j.resize(n);
  for (std::size_t i = 0; i < n; ++i) out.j[i] = out.k[i] * 3.0 - (out.d[i] + out.d[i]);
  return out;
}

}  // namespace indicators_core::trend::random_index
