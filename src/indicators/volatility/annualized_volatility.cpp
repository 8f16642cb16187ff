#include "indicators/volatility/annualized_volatility.hpp"

#include <cmath>

namespace indicators_core::volatility::annualized_volatility {

Series annualized_volatility(SeriesView returns, std::optional<std::uint32_t> periods) {
  const double factor = std::sqrt(static_cast<double>(periods.value_or(default_periods)));
  const std::size_t n = returns.size();
  Series out(n, 0.0);
  if (n < 3) return out;

  // The window of bar i holds the log returns ln(v[j + 1] / v[j]), j < i.
  // It grows by one return a bar, so its mean and its sum of squared
  // deviations are carried forward (Welford's update) rather than summed
  // afresh: linear in n. The returns are read less the first one (a
  // deviation does not change with a shift): a steady trend would otherwise
  // leave a mean far above the spread, whose rounding the update carries
  // into every later window. Equal returns add exactly 0. A NaN or an
  // infinite return makes the sums NaN from its bar on.
  const double* v = returns.data();
  const double shift = std::log(v[1] / v[0]);
  double mean = 0.0;
  double squares = 0.0;
  for (std::size_t i = 2; i < n; ++i) {
    const double count = static_cast<double>(i);
    const double x = std::log(v[i] / v[i - 1]) - shift;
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
