#include "indicators/trend/typical_price.hpp"

#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::typical_price {

Series typical_price_internal(SeriesView highs, SeriesView lows, SeriesView closes) {
  const std::size_t n = highs.size();
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  Series out = reserved_series(n);
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* dst) {
        // Two bars per vector (the same operations in each lane).
        const kernels::v2d three = kernels::splat(3.0);
        std::size_t k = 0;
        for (; k + 2 <= count; k += 2) {
          const std::size_t i = first + k;
          const kernels::v2d sum = kernels::load2(h + i) + kernels::load2(l + i) + kernels::load2(c + i);
          kernels::store2(dst + k, sum / three);
        }
        for (; k < count; ++k) {
          const std::size_t i = first + k;
          dst[k] = (h[i] + l[i] + c[i]) / 3.0;
        }
      },
      out);
  return out;
}

Result<Series> typical_price(SeriesView highs, SeriesView lows, SeriesView closes) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  if (!detail::all_finite({highs, lows, closes})) return detail::non_finite_error();
  return typical_price_internal(highs, lows, closes);
}

}  // namespace indicators_core::trend::typical_price
