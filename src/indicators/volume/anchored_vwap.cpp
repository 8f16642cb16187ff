#include "indicators/volume/anchored_vwap.hpp"

#include "core/numeric.hpp"
#include "indicators/volume/common.hpp"

namespace indicators_core::volume::anchored_vwap {

Series anchored_vwap(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes, std::size_t anchor) {
  if (!detail::same_lengths({highs, lows, closes, volumes})) return {};
  const std::size_t n = highs.size();
  Series out(n, velmora_core::kNaN);
  double total = 0.0;
  double volume_sum = 0.0;
  for (std::size_t i = anchor; i < n; ++i) {
    const double tp = (highs[i] + lows[i] + closes[i]) / 3.0;
    total += tp * volumes[i];
    volume_sum += volumes[i];
    out[i] = total / volume_sum;
  }
  return out;
}

}  // namespace indicators_core::volume::anchored_vwap
