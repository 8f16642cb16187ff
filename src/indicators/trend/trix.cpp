#include "indicators/trend/trix.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/trend/tema.hpp"

namespace indicators_core::trend::trix {

Result<Series> trix(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  if (auto e = detail::period_and_finite(values, p)) return std::unexpected(std::move(*e));
  const Series e3 = tema::triple_ema(values, p).e3;
  Series out(values.size(), velmora_core::kNaN);
  for (std::size_t i = 1; i < out.size(); ++i) {
    const double prev = e3[i - 1];
    const double cur = e3[i];
    if (std::isnan(prev) || std::isnan(cur)) continue;
    out[i] = prev == 0.0 ? 0.0 : (cur - prev) / prev;
  }
  return out;
}

}  // namespace indicators_core::trend::trix
