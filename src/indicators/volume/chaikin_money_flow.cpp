#include "indicators/volume/chaikin_money_flow.hpp"

#include "indicators/volume/common.hpp"
#include "indicators/volume/money_flow.hpp"

namespace indicators_core::volume::chaikin_money_flow {

Series chaikin_money_flow(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                          std::uint32_t period) {
  if (!detail::same_lengths({highs, lows, closes, volumes}) || period == 0) return {};
  const std::size_t n = highs.size();
  const std::size_t p = period;
  Series flow_volume(n);
  for (std::size_t i = 0; i < n; ++i) flow_volume[i] = money_flow_multiplier(highs[i], lows[i], closes[i]) * volumes[i];

  Series out(n);
  // Windows that start at bar 0 are prefixes: a running sum from 0.0 adds the
  // same values in the same order as summing each of them afresh.
  double prefix_flow = 0.0;
  double prefix_volume = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    double flow;
    double vol;
    if (j < p) {
      prefix_flow += flow_volume[j];
      prefix_volume += volumes[j];
      flow = prefix_flow;
      vol = prefix_volume;
    } else {
      flow = 0.0;
      vol = 0.0;
      for (std::size_t i = j + 1 - p; i <= j; ++i) {
        flow += flow_volume[i];
        vol += volumes[i];
      }
    }
    out[j] = vol != 0.0 ? flow / vol : 0.0;
  }
  return out;
}

}  // namespace indicators_core::volume::chaikin_money_flow
