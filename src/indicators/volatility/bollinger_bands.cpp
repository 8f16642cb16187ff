#include "indicators/volatility/bollinger_bands.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::bollinger_bands {

Result<BBResult> bb(SeriesView values, const std::optional<BBConfig>& config) {
  const std::uint32_t period = config ? config->period.value_or(BBConfig::default_period) : BBConfig::default_period;
  const double k = config ? config->std_dev.value_or(BBConfig::default_std_dev) : BBConfig::default_std_dev;
  if (period == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();

  const Series sd = std_dev_internal(values, period);
  BBResult out;
  out.middle = sma_internal(values, period);
  out.upper.assign(values.size(), velmora_core::kNaN);
  out.lower.assign(values.size(), velmora_core::kNaN);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::isnan(sd[i]) || std::isnan(out.middle[i])) continue;
    out.upper[i] = sd[i] * k + out.middle[i];
    out.lower[i] = out.middle[i] - sd[i] * k;
  }
  return out;
}

}  // namespace indicators_core::volatility::bollinger_bands
