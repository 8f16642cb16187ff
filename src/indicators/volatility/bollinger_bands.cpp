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

  // The standard deviation is computed into the upper band's buffer and
  // replaced there by the band.
  BBResult out;
  out.upper = std_dev_internal(values, period);
  out.middle = sma_internal(values, period);
  out.lower = make_series(values.size(), velmora_core::kNaN);
  double* upper = out.upper.data();
  double* lower = out.lower.data();
  const double* middle = out.middle.data();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double sd = upper[i];
    if (std::isnan(sd) || std::isnan(middle[i])) {
      upper[i] = velmora_core::kNaN;
      continue;
    }
    upper[i] = sd * k + middle[i];
    lower[i] = middle[i] - sd * k;
  }
  return out;
}

}  // namespace indicators_core::volatility::bollinger_bands
