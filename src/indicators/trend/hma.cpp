#include "indicators/trend/hma.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::hma {

Result<Series> hma(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  const std::size_t half = p / 2;
  if (half == 0) return detail::zero_period_error();
  const auto root = velmora_core::saturating_cast<std::size_t>(std::sqrt(static_cast<double>(p)));
  if (!detail::all_finite({values})) return detail::non_finite_error();
  const Series a = wma_internal(values, half);
  const Series b = wma_internal(values, p);
  Series d(values.size(), velmora_core::kNaN);
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (!std::isnan(a[i]) && !std::isnan(b[i])) d[i] = 2.0 * a[i] - b[i];
  }
  return wma_internal(d, root);
}

}  // namespace indicators_core::trend::hma
