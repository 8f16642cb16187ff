#include "indicators/volume/chaikin_money_flow.hpp"

#include <algorithm>

#include "indicators/kernels.hpp"
#include "indicators/volume/common.hpp"
#include "indicators/volume/money_flow.hpp"

namespace indicators_core::volume::chaikin_money_flow {

namespace {

// Wide vectors go only to helpers inlined into the kernel's target (see
// kernels.hpp).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The money flow over the volume of a window: 0 where the volume sum is 0.
struct FlowOverVolume {
  template <class V>
  [[gnu::always_inline]] static void read(const V (&sums)[2], V& out) {
    const V zero = kernels::broadcast<V>(0.0);
    const V q = sums[0] / sums[1];
    out = sums[1] != zero ? q : zero;
  }
};

#pragma GCC diagnostic pop

}  // namespace

Series chaikin_money_flow(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                          std::uint32_t period) {
  if (!detail::same_lengths({highs, lows, closes, volumes}) || period == 0) return {};
  const std::size_t n = highs.size();
  const std::size_t p = period;
  // The flow volumes, then the volumes again right after them, so that one
  // window loop sums both (afresh for every window, oldest first, from 0.0).
  Series flows(2 * n);
  for (std::size_t i = 0; i < n; ++i) flows[i] = money_flow_multiplier(highs[i], lows[i], closes[i]) * volumes[i];
  std::copy(volumes.begin(), volumes.end(), flows.begin() + static_cast<std::ptrdiff_t>(n));

  Series out(n);
  // Windows that start at bar 0 are prefixes: a running sum from 0.0 adds the
  // same values in the same order as summing each of them afresh.
  const std::size_t prefixes = std::min(n, p);
  double prefix_flow = 0.0;
  double prefix_volume = 0.0;
  for (std::size_t j = 0; j < prefixes; ++j) {
    prefix_flow += flows[j];
    prefix_volume += volumes[j];
    out[j] = prefix_volume != 0.0 ? prefix_flow / prefix_volume : 0.0;
  }
  // The windows that slide, side by side.
  if (prefixes < n) {
    kernels::run_widest<kernels::WindowLoop<kernels::StreamSums<2, FlowOverVolume>>>(
        flows.data() + 1, n - prefixes, p, out.data() + prefixes, n);
  }
  return out;
}

}  // namespace indicators_core::volume::chaikin_money_flow
