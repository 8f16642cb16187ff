#include "indicators/statistics/cointegration.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/numeric.hpp"
#include "indicators/statistics/common.hpp"

namespace indicators_core::statistics {

namespace {

using velmora_core::kNaN;

// Least-squares slope of x on y over each window of `window` bars ending at
// i, from window - 1 on; NaN where the window holds a NaN or the
// denominator is (nearly) zero.
Series hedge_ratio(SeriesView x, SeriesView y, std::size_t window) {
  const std::size_t n = x.size();
  Series beta(n, kNaN);
  const double m = static_cast<double>(window);
  for (std::size_t i = window - 1; i < n; ++i) {
    double sx = 0.0, sy = 0.0, sxy = 0.0, syy = 0.0;
    bool usable = true;
    for (std::size_t j = i + 1 - window; j <= i; ++j) {
      const double xj = x[j];
      const double yj = y[j];
      if (std::isnan(xj) || std::isnan(yj)) {
        usable = false;
        break;
      }
      sx += xj;
      sy += yj;
      sxy += yj * xj;
      syy += yj * yj;
    }
    if (!usable) continue;
    const double num = m * sxy - sy * sx;
    const double den = m * syy - sy * sy;
    if (std::fabs(den) > 1e-10) beta[i] = num / den;
  }
  return beta;
}

}  // namespace

Result<Series> cointegration(SeriesView values1, SeriesView values2, const std::optional<CointegrationConfig>& config) {
  const std::size_t period = config && config->period ? *config->period : kCointegrationPeriod;
  const std::size_t beta_period = config && config->beta_period ? *config->beta_period : kCointegrationBetaPeriod;
  if (period == 0) return fail(InvalidPeriod{0});
  if (beta_period == 0) return fail(InvalidPeriod{0});
  if (auto e = detail::second_length_mismatch(values1, values2)) return std::unexpected(std::move(*e));

  const std::size_t n = values1.size();
  Series out(n, kNaN);
  if (n < std::max(period, beta_period)) return out;

  const Series beta = hedge_ratio(values1, values2, beta_period);
  Series spread(n, kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isnan(beta[i])) spread[i] = values1[i] - beta[i] * values2[i];
  }

  std::vector<double> usable;
  usable.reserve(period);  // period <= n here
  for (std::size_t i = period - 1; i < n; ++i) {
    // The current spread enters unchanged: without it there is no z-score.
    if (std::isnan(spread[i])) continue;
    usable.clear();
    for (std::size_t j = i + 1 - period; j <= i; ++j) {
      if (!std::isnan(spread[j])) usable.push_back(spread[j]);
    }
    const std::size_t k = usable.size();
    if (k < 2) continue;
    double sum = 0.0;
    for (double v : usable) sum += v;
    const double mean = sum / static_cast<double>(k);
    double squares = 0.0;
    for (double v : usable) squares += (v - mean) * (v - mean);
    const double var = squares / static_cast<double>(k - 1);
    if (var > 0.0) out[i] = (spread[i] - mean) / std::sqrt(var);
  }
  return out;
}

}  // namespace indicators_core::statistics
