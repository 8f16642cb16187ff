#include "indicators/volatility/variance.hpp"

#include "core/numeric.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::variance {

Result<Series> variance(SeriesView values, const std::optional<VarianceConfig>& config) {
  const std::uint32_t period =
      config ? config->period.value_or(VarianceConfig::default_period) : VarianceConfig::default_period;
  if (period == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();
  const std::size_t n = values.size();
  const std::size_t p = period;
  const double pd = static_cast<double>(p);
  Series out(n, velmora_core::kNaN);
  for (std::size_t i = p - 1; i < n; ++i) {
    double s1 = 0.0, s2 = 0.0;
    for (double x : values.subspan(i + 1 - p, p)) {
      s1 += x;
      s2 += x * x;
    }
    const double mean = s1 / pd;
    out[i] = s2 / pd - mean * mean;
  }
  return out;
}

}  // namespace indicators_core::volatility::variance
