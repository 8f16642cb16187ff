#include "indicators/trend/typical_price.hpp"

#include "indicators/trend/common.hpp"

namespace indicators_core::trend::typical_price {

Series typical_price_internal(SeriesView highs, SeriesView lows, SeriesView closes) {
  Series out(highs.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = (highs[i] + lows[i] + closes[i]) / 3.0;
  return out;
}

Result<Series> typical_price(SeriesView highs, SeriesView lows, SeriesView closes) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  if (!detail::all_finite({highs, lows, closes})) return detail::non_finite_error();
  return typical_price_internal(highs, lows, closes);
}

}  // namespace indicators_core::trend::typical_price
