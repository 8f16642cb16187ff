#include "indicators/volatility/z_score.hpp"

#include <cmath>
#include <string>

#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::z_score {

Result<Series> z_score(SeriesView values, const std::optional<ZScoreConfig>& config) {
  const std::uint32_t period =
      config ? config->period.value_or(ZScoreConfig::default_period) : ZScoreConfig::default_period;
  const std::size_t n = values.size();
  if (n < period) {
    return computation_error("Not enough data points. Need at least " + std::to_string(period) + ", got " +
                             std::to_string(n));
  }
  if (period == 0) return detail::zero_period_error();
  if (!detail::all_finite({values})) return detail::non_finite_error();

  // One pass: the deviation of each window (std_dev_internal's loop) and the
  // running mean of sma_internal, combined as they come. Before bar
  // period - 1 both are undefined, which reads 0.
  const std::size_t p = period;
  const double* v = values.data();
  Series out = reserved_series(n);
  out.insert(out.end(), p - 1, 0.0);
  kernels::RunningMean running(p);
  for (std::size_t i = 0; i + 1 < p; ++i) running.add(v[i]);
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* dst) {
        kernels::std_dev_windows(v + (first + 1 - p), count, p, dst);
        kernels::RunningMean mean = running;
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t i = first + k;
          mean.add(v[i]);
          if (i >= p) mean.remove(v[i - p]);
          const double m = mean.mean();
          const double sd = dst[k];
          dst[k] = std::isnan(m) || std::isnan(sd) || !(sd > 0.0) ? 0.0 : (v[i] - m) / sd;
        }
        running = mean;
      },
      out);
  return out;
}

}  // namespace indicators_core::volatility::z_score
