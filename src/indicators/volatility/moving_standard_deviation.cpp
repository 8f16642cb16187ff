#include "indicators/volatility/moving_standard_deviation.hpp"

#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::moving_standard_deviation {

Result<Series> mstd(SeriesView values, const std::optional<MSTDConfig>& config) {
  const std::uint32_t period = config ? config->period.value_or(MSTDConfig::default_period) : MSTDConfig::default_period;
  if (period == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();
  // Population deviation of each full window, recomputed with Welford's
  // running mean (count k = 1, 2, ...): exactly std_dev_internal.
  return std_dev_internal(values, period);
}

}  // namespace indicators_core::volatility::moving_standard_deviation
