/*
 * Computes a Gaussian-weighted window average. The settings are read and checked first. The
 * weights are then built once and normalised, and every full window is summed directly, so each
 * output costs period multiplications. Last, kernels::LevelWindows revisits the written outputs.
 */
#include "indicators/trend/alma.hpp"

#include <cmath>
#include <vector>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::alma {

Result<Series> alma(SeriesView values, const std::optional<ALMAConfig>& config) {
    const std::size_t period = velmora_core::setting<&ALMAConfig::period>(config);
  const double offset = velmora_core::setting<&ALMAConfig::offset>(config);
  const double sigma = velmora_core::setting<&ALMAConfig::sigma>(config);
  if (period == 0) return detail::zero_period_error();
  // This test comes before the length test, so a NaN in a series shorter than the period still
  // returns an error.
  if (!detail::all_finite({values})) return detail::non_finite_error();
  const std::size_t n = values.size();
  Series out(n, velmora_core::kNaN);
  if (n < period) return out;  // no weights are made for a window that never fills

  const double m = offset * static_cast<double>(period - 1);
  const double s = static_cast<double>(period) / sigma;
  std::vector<double> weights(period);
  double total = 0.0;
  for (std::size_t k = 0; k < period; ++k) {
    const double d = static_cast<double>(k) - m;
    // The denominator is 2s². With the defaults (period 9, offset 0.85, sigma 6), m = 6.8, s = 1.5
    // and 2s² = 4.5, so the newest bars weigh most.
    weights[k] = std::exp(-(d * d) / ((s + s) * s));
    total += weights[k];
  }
  for (double& w : weights) w /= total;

  for (std::size_t i = period - 1; i < n; ++i) {
    const std::size_t start = i + 1 - period;
    double sum = 0.0;
    for (std::size_t k = 0; k < period; ++k) sum += weights[k] * values[start + k];
    out[i] = sum;
  }
  // A window of one number weighs to that number, where the normalised
  // weights' sum may miss 1 by ulps.
  kernels::LevelWindows level(values.data(), period);
  level.settle(period - 1, n + 1 - period, out.data() + (period - 1), [](double x) { return x; });
  return out;
}

}  // namespace indicators_core::trend::alma
