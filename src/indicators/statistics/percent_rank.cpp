#include "indicators/statistics/percent_rank.hpp"

#include "indicators/internal.hpp"

namespace indicators_core::statistics {

Result<Series> percent_rank(SeriesView values, const std::optional<PercentRankConfig>& config) {
  const std::size_t period = velmora_core::setting<&PercentRankConfig::period>(config);
  if (period == 0) return fail(InvalidPeriod{0});

  // Each bar's window of the values before it, counted afresh.
  return counted_percent_ranks(values, period);
}

}  // namespace indicators_core::statistics
