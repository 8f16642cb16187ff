#include "indicators/statistics/correlation.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/statistics/common.hpp"

namespace indicators_core::statistics {

Result<Series> correlation(SeriesView values1, SeriesView values2, const std::optional<CorrelationConfig>& config) {
  const std::size_t period = config && config->period ? *config->period : kCorrelationPeriod;
  if (period == 0) return fail(InvalidPeriod{0});
  if (auto e = detail::second_length_mismatch(values1, values2)) return std::unexpected(std::move(*e));

  const std::size_t n = values1.size();
  Series out(n, velmora_core::kNaN);
  if (n < period) return out;

  for (std::size_t start = 0; start + period <= n; ++start) {
    double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    std::size_t count = 0;
    for (std::size_t j = start; j < start + period; ++j) {
      const double x = values1[j];
      const double y = values2[j];
      if (std::isnan(x) || std::isnan(y)) continue;
      sx += x;
      sy += y;
      sxx += x * x;
      syy += y * y;
      sxy += x * y;
      ++count;
    }
    if (count < 2) continue;
    const double m = static_cast<double>(count);
    const double vx = m * sxx - sx * sx;
    const double vy = m * syy - sy * sy;
    double& r = out[start + period - 1];
    // A (nearly) constant series has zero correlation; a NaN variance (from
    // an infinite input) fails the test and gives NaN below.
    if (vx <= 1e-10 || vy <= 1e-10) {
      r = 0.0;
    } else {
      r = (m * sxy - sx * sy) / std::sqrt(vx * vy);
    }
  }
  return out;
}

}  // namespace indicators_core::statistics
