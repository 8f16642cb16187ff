#include "indicators/trend/dema.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::dema {

Result<Series> dema(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  if (auto e = detail::period_and_finite(values, p)) return std::unexpected(std::move(*e));
  const Series e1 = ema_internal(values, p);
  const Series e2 = detail::chained(e1, p, &ema_internal);
  Series out(values.size(), velmora_core::kNaN);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!std::isnan(e2[i])) out[i] = (e1[i] + e1[i]) - e2[i];
  }
  return out;
}

}  // namespace indicators_core::trend::dema
