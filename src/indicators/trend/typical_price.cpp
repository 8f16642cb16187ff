#include "indicators/trend/typical_price.hpp"

#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::typical_price {

Series typical_price_internal(SeriesView highs, SeriesView lows, SeriesView closes) {
  const std::size_t n = highs.size();
  Series out = make_series(n, 0.0);
  // Two bars per vector (the same operations in each lane).
  const kernels::v2d three = kernels::splat(3.0);
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const kernels::v2d sum = kernels::load2(&highs[i]) + kernels::load2(&lows[i]) + kernels::load2(&closes[i]);
    kernels::store2(&out[i], sum / three);
  }
  for (; i < n; ++i) out[i] = (highs[i] + lows[i] + closes[i]) / 3.0;
  return out;
}

Result<Series> typical_price(SeriesView highs, SeriesView lows, SeriesView closes) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  if (!detail::all_finite({highs, lows, closes})) return detail::non_finite_error();
  return typical_price_internal(highs, lows, closes);
}

}  // namespace indicators_core::trend::typical_price
