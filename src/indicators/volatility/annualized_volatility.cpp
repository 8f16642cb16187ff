#include "indicators/volatility/annualized_volatility.hpp"

#include <cmath>

namespace indicators_core::volatility::annualized_volatility {

Series annualized_volatility(SeriesView returns, std::optional<std::uint32_t> periods) {
  const double factor = std::sqrt(static_cast<double>(periods.value_or(default_periods)));
  const std::size_t n = returns.size();
  Series out(n, 0.0);
  if (n < 3) return out;

  Series r(n - 1);
  for (std::size_t j = 0; j + 1 < n; ++j) r[j] = std::log(returns[j + 1] / returns[j]);

  // The window grows with i, so the prefix sum of the returns is the sum of
  // r[0..i-1] in order; the squared deviations depend on each mean and are
  // summed afresh.
  double prefix = 0.0 + r[0];
  for (std::size_t i = 2; i < n; ++i) {
    prefix += r[i - 1];
    const double count = static_cast<double>(i);
    const double mean = prefix / count;
    double ss = 0.0;
    for (std::size_t j = 0; j < i; ++j) {
      const double d = r[j] - mean;
      ss += d * d;
    }
    const double sigma = std::sqrt(ss / (count - 1.0));
    const double value = sigma * factor;
    out[i] = std::isnan(value) ? 0.0 : value;
  }
  return out;
}

}  // namespace indicators_core::volatility::annualized_volatility
