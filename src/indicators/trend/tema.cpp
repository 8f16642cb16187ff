#include "indicators/trend/tema.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::tema {

TripleEma triple_ema(SeriesView values, std::size_t period) {
  TripleEma t;
  t.e1 = ema_internal(values, period);
  t.e2 = detail::chained(t.e1, period, &ema_internal);
  t.e3 = detail::chained(t.e2, period, &ema_internal);
  return t;
}

Result<Series> tema(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  if (auto e = detail::period_and_finite(values, p)) return std::unexpected(std::move(*e));
  const TripleEma t = triple_ema(values, p);
  Series out(values.size(), velmora_core::kNaN);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!std::isnan(t.e3[i])) out[i] = (3.0 * t.e1[i] - 3.0 * t.e2[i]) + t.e3[i];
  }
  return out;
}

}  // namespace indicators_core::trend::tema
