#include "indicators/trend/balance_of_power.hpp"

#include <cmath>

#include "indicators/kernels.hpp"

namespace indicators_core::trend::balance_of_power {

Result<Series> balance_of_power(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes) {
  if (auto e = check_equal_lengths({opens, highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::size_t n = opens.size();
  Series out = make_series(n, 0.0);
  // Two bars per vector; a flat range selects 0 (its quotient is dropped).
  using kernels::v2d;
  const v2d threshold = kernels::splat(1e-10);
  const v2d zero = kernels::splat(0.0);
  const v2d sign = kernels::splat(-0.0);
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const v2d range = kernels::load2(&highs[i]) - kernels::load2(&lows[i]);
    const v2d body = kernels::load2(&closes[i]) - kernels::load2(&opens[i]);
    const v2d magnitude = reinterpret_cast<v2d>(reinterpret_cast<kernels::v2m>(range) & ~reinterpret_cast<kernels::v2m>(sign));
    kernels::store2(&out[i], magnitude > threshold ? body / range : zero);
  }
  for (; i < n; ++i) {
    const double range = highs[i] - lows[i];
    out[i] = std::fabs(range) > 1e-10 ? (closes[i] - opens[i]) / range : 0.0;
  }
  return out;
}

}  // namespace indicators_core::trend::balance_of_power
