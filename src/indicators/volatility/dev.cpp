#include "indicators/volatility/dev.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::dev {

Result<Series> dev(SeriesView values, const std::optional<MeanAbsoluteDeviationConfig>& config) {
  const std::uint32_t period = config ? config->period.value_or(MeanAbsoluteDeviationConfig::default_period)
                                      : MeanAbsoluteDeviationConfig::default_period;
  if (period == 0) return detail::zero_period_error();
  const std::size_t n = values.size();
  const std::size_t p = period;
  const double pd = static_cast<double>(p);
  Series out(n, velmora_core::kNaN);
  for (std::size_t i = p - 1; i < n; ++i) {
    const SeriesView window = values.subspan(i + 1 - p, p);
    double sum = 0.0;
    for (double x : window) sum += x;
    const double mean = sum / pd;
    double abs_sum = 0.0;
    for (double x : window) abs_sum += std::fabs(x - mean);
    out[i] = abs_sum / pd;
  }
  return out;
}

}  // namespace indicators_core::volatility::dev
