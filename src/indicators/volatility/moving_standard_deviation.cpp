#include "indicators/volatility/moving_standard_deviation.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::moving_standard_deviation {

Result<Series> mstd(SeriesView values, const std::optional<MSTDConfig>& config) {
  const std::uint32_t period = config ? config->period.value_or(MSTDConfig::default_period) : MSTDConfig::default_period;
  if (period == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();
  const std::size_t n = values.size();
  const std::size_t p = period;
  Series out(n, velmora_core::kNaN);
  for (std::size_t i = p - 1; i < n; ++i) {
    double mean = 0.0, m2 = 0.0, k = 0.0;
    for (double x : values.subspan(i + 1 - p, p)) {
      k += 1.0;
      const double delta = x - mean;
      mean = delta / k + mean;
      m2 = m2 + (x - mean) * delta;
    }
    if (!std::isnan(mean)) out[i] = std::sqrt(m2 / static_cast<double>(p));
  }
  return out;
}

}  // namespace indicators_core::volatility::moving_standard_deviation
