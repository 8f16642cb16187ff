#include "indicators/volume/obv.hpp"

#include "indicators/volume/common.hpp"

namespace indicators_core::volume::obv {

Series obv(SeriesView closes, SeriesView volumes) {
  if (!detail::same_lengths({closes, volumes}) || closes.empty()) return {};
  const std::size_t n = closes.size();
  Series out = make_series(n, 0.0);
  double sum = 0.0;
  // Kept as branches: a select computes both "sum + volume" and
  // "sum - volume", and with both operands NaN the compiler's choice of
  // operand order would decide which NaN comes out.
  for (std::size_t i = 1; i < n; ++i) {
    if (closes[i] > closes[i - 1]) {
      sum += volumes[i];
    } else if (closes[i] < closes[i - 1]) {
      sum -= volumes[i];
    }
    out[i] = sum;
  }
  return out;
}

}  // namespace indicators_core::volume::obv
