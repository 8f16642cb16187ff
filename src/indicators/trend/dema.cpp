#include "indicators/trend/dema.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::dema {

Result<Series> dema(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  if (auto e = detail::period_and_finite(values, p)) return std::unexpected(std::move(*e));
  // One pass: the average and the average of the average (restarted at its
  // first defined value), no intermediate series.
  const std::size_t n = values.size();
  Series out = make_series(n, velmora_core::kNaN);
  kernels::EmaStream first(p);
  kernels::ChainedEma second(p);
  for (std::size_t i = 0; i < n; ++i) {
    const double e1 = first.next(values[i]);
    const double e2 = second.next(e1);
    if (!std::isnan(e2)) out[i] = (e1 + e1) - e2;
  }
  return out;
}

}  // namespace indicators_core::trend::dema
