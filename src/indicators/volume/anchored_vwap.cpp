#include "indicators/volume/anchored_vwap.hpp"

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/trend/typical_price.hpp"
#include "indicators/volume/common.hpp"

namespace indicators_core::volume::anchored_vwap {

Series anchored_vwap(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes, std::size_t anchor) {
  if (!detail::same_lengths({highs, lows, closes, volumes})) return {};
  const std::size_t n = highs.size();
  Series out(n, velmora_core::kNaN);
  double total = 0.0;
  double volume_sum = 0.0;
  kernels::EqualRun prices;
  for (std::size_t i = anchor; i < n; ++i) {
    const double tp = trend::typical_price::typical_of(highs[i], lows[i], closes[i]);
    total += tp * volumes[i];
    volume_sum += volumes[i];
    const double q = total / volume_sum;
    // Typical prices since the anchor that are one number weigh to that
    // number, whatever the volumes, where the quotient of the sums may miss
    // it by ulps (zero, infinite and NaN readings kept).
    prices.see(tp);
    out[i] = prices.covers(i - anchor + 1) && q - q == 0.0 && q != 0.0 ? prices.value() : q;
  }
  return out;
}

}  // namespace indicators_core::volume::anchored_vwap
