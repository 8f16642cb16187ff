#include "indicators/volatility/z_score.hpp"

#include <cmath>
#include <string>

#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::z_score {

Result<Series> z_score(SeriesView values, const std::optional<ZScoreConfig>& config) {
  const std::uint32_t period =
      config ? config->period.value_or(ZScoreConfig::default_period) : ZScoreConfig::default_period;
  const std::size_t n = values.size();
  if (n < period) {
    return computation_error("Not enough data points. Need at least " + std::to_string(period) + ", got " +
                             std::to_string(n));
  }
  if (period == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();

  const Series mean = sma_internal(values, period);
  const Series sd = std_dev_internal(values, period);
  Series out(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(mean[i]) || std::isnan(sd[i]) || !(sd[i] > 0.0)) continue;
    out[i] = (values[i] - mean[i]) / sd[i];
  }
  return out;
}

}  // namespace indicators_core::volatility::z_score
