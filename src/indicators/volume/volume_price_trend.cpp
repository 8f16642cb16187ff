#include "indicators/volume/volume_price_trend.hpp"

#include "indicators/volume/common.hpp"

namespace indicators_core::volume::volume_price_trend {

Series volume_price_trend(SeriesView closes, SeriesView volumes) {
  if (!detail::same_lengths({closes, volumes}) || closes.empty()) return {};
  const std::size_t n = closes.size();
  Series flow(n);
  flow[0] = 0.0;
  for (std::size_t j = 1; j < n; ++j) {
    const double change = (closes[j] - closes[j - 1]) / closes[j - 1];
    flow[j] = change * volumes[j];
  }
  // A window as long as the series never drops a value: the cumulative sum.
  return moving_sum_internal(flow, n);
}

}  // namespace indicators_core::volume::volume_price_trend
