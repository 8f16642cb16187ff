#include "indicators/trend/mass_index.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::mass_index {

Result<Series> mass_index(SeriesView highs, SeriesView lows, std::optional<std::uint32_t> ema_period,
                          std::optional<std::uint32_t> mi_period) {
  if (auto e = check_equal_lengths({highs, lows})) return std::unexpected(std::move(*e));
  const std::size_t ep = ema_period.value_or(kDefaultEmaPeriod);
  const std::size_t mp = mi_period.value_or(kDefaultMiPeriod);
  if (ep == 0) return detail::zero_period_error();
  const std::size_t n = highs.size();
  Series range(n);
  for (std::size_t i = 0; i < n; ++i) range[i] = highs[i] - lows[i];
  const Series e1 = ema_internal(range, ep);
  const Series e2 = detail::chained(e1, ep, &ema_internal);
  Series ratio(n, velmora_core::kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(e1[i]) || std::isnan(e2[i])) continue;
    ratio[i] = e2[i] == 0.0 ? 0.0 : e1[i] / e2[i];
  }
  return detail::chained(ratio, mp, &moving_sum_internal);
}

}  // namespace indicators_core::trend::mass_index
