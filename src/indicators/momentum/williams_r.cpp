#include "indicators/momentum/williams_r.hpp"

#include <cmath>

#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

Result<Series> williams_r(SeriesView highs, SeriesView lows, SeriesView closes,
                          const std::optional<WilliamsRConfig>& config) {
  const std::size_t p = detail::period_or(config ? config->period : std::nullopt, kWilliamsRDefaultPeriod);
  if (p == 0) return fail(InvalidPeriod{0});
  if (auto mismatch = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*mismatch));

  const std::size_t n = highs.size();
  const Series hh = moving_max_internal(highs, p);
  const Series ll = moving_min_internal(lows, p);
  Series out(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double range = hh[i] - ll[i];
    // A flat (or NaN) range reads 0.
    if (std::fabs(range) > 1e-10) out[i] = (hh[i] - closes[i]) / range * -100.0;
  }
  return out;
}

}  // namespace indicators_core::momentum
