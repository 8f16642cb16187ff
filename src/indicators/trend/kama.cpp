#include "indicators/trend/kama.hpp"

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/trend/kaufman_efficiency_ratio.hpp"

namespace indicators_core::trend::kama {

Result<Series> kama(SeriesView values, const std::optional<KAMAConfig>& config) {
  const std::size_t period = velmora_core::setting<&KAMAConfig::period>(config);
  const std::uint32_t fast = velmora_core::setting<&KAMAConfig::fast>(config);
  const std::uint32_t slow = velmora_core::setting<&KAMAConfig::slow>(config);
  if (period == 0 || fast == 0 || slow == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();
  const std::size_t n = values.size();
  Series out(n, velmora_core::kNaN);
  if (period >= n) return out;

  const Series er = kaufman_efficiency_ratio::er_internal(values, period);
  // The seed: the mean of values 1 .. period, that number itself where they
  // are one number (a flat series averages to its price at every level).
  double sum = 0.0;
  kernels::EqualRun equal;
  for (std::size_t j = 1; j <= period; ++j) {
    sum += values[j];
    equal.see(values[j]);
  }
  const double mean = sum / static_cast<double>(period);
  double k = equal.mean_of(period, mean);
  out[period] = k;
  // Smoothing constants in double: fast + 1 never wraps.
  const double fast_sc = 2.0 / (static_cast<double>(fast) + 1.0);
  const double slow_sc = 2.0 / (static_cast<double>(slow) + 1.0);
  for (std::size_t i = period + 1; i < n; ++i) {
    const double sc = er[i] * (fast_sc - slow_sc) + slow_sc;
    k = k + (values[i] - k) * (sc * sc);
    out[i] = k;
  }
  return out;
}

}  // namespace indicators_core::trend::kama
