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

  // The window grows by one return a bar, so its mean and its sum of squared
  // deviations are carried forward (Welford's update) rather than summed
  // afresh: linear in n. The returns are read less the first one (a
  // deviation does not change with a shift): a steady trend would otherwise
  // leave a mean far above the spread, whose rounding the update carries
  // into every later window. Equal returns add exactly 0. A NaN or an
  // infinite return makes the sums NaN from its bar on.
  const double shift = r[0];
  double mean = 0.0;
  double squares = 0.0;
  for (std::size_t i = 2; i < n; ++i) {
    const double count = static_cast<double>(i);
    const double x = r[i - 1] - shift;
    const double delta = x - mean;
    mean += delta / count;
    squares += delta * (x - mean);
    const double sigma = std::sqrt(squares / (count - 1.0));
    const double value = sigma * factor;
    out[i] = std::isnan(value) ? 0.0 : value;
  }
  return out;
}

}  // namespace indicators_core::volatility::annualized_volatility
