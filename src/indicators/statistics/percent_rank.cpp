#include "indicators/statistics/percent_rank.hpp"

#include <cmath>

#include "core/numeric.hpp"

namespace indicators_core::statistics {

Result<Series> percent_rank(SeriesView values, const std::optional<PercentRankConfig>& config) {
  const std::size_t period = config && config->period ? *config->period : kPercentRankPeriod;
  if (period == 0) return fail(InvalidPeriod{0});

  const std::size_t n = values.size();
  Series out(n, velmora_core::kNaN);
  if (n <= period) return out;

  for (std::size_t i = period; i < n; ++i) {
    const double x = values[i];
    if (std::isnan(x)) continue;
    std::size_t usable = 0;
    std::size_t at_or_below = 0;
    for (std::size_t j = i - period; j < i; ++j) {
      const double v = values[j];
      if (std::isnan(v)) continue;
      ++usable;
      if (v <= x) ++at_or_below;
    }
    if (usable == 0) continue;
    out[i] = (static_cast<double>(at_or_below) / static_cast<double>(usable)) * 100.0;
  }
  return out;
}

}  // namespace indicators_core::statistics
