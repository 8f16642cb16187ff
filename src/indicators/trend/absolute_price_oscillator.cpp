#include "indicators/trend/absolute_price_oscillator.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::absolute_price_oscillator {

Result<Series> absolute_price_oscillator(SeriesView values, std::optional<std::uint32_t> fast,
                                         std::optional<std::uint32_t> slow) {
  const std::size_t f = fast.value_or(kDefaultFast);
  const std::size_t s = slow.value_or(kDefaultSlow);
  if (f == 0 || s == 0) return detail::zero_period_error();
  const Series ef = ema_internal(values, f);
  const Series es = ema_internal(values, s);
  Series out(values.size(), velmora_core::kNaN);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!std::isnan(es[i])) out[i] = ef[i] - es[i];
  }
  return out;
}

}  // namespace indicators_core::trend::absolute_price_oscillator
