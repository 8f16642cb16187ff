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

// The money flow over the volume of windows summed afresh, side by side in
// lanes (a WindowLoop kernel), each lane the scalar loop of one window: the
// flow volumes at s and the volumes `apart` values after them, both summed
// from 0.0, oldest first; 0 where the volume sum is 0.
struct FlowOverVolume {
  static constexpr bool kRecomputable = true;
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* s, std::size_t p, double* o, std::size_t apart) {
    constexpr std::size_t W = kernels::kLanes<V>;
    V flow[L], volume[L];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) flow[j] = volume[j] = kernels::broadcast<V>(0.0);
    for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) {
        flow[j] += kernels::load<V>(s + k + W * j);
        volume[j] += kernels::load<V>(s + apart + k + W * j);
      }
    }
    const V zero = kernels::broadcast<V>(0.0);
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      const V q = flow[j] / volume[j];
      kernels::store(o + W * j, volume[j] != zero ? q : zero);
    }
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
  // window loop reads both.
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
    kernels::run_widest<kernels::WindowLoop<FlowOverVolume>>(flows.data() + 1, n - prefixes, p, out.data() + prefixes,
                                                             n);
  }
  return out;
}

}  // namespace indicators_core::volume::chaikin_money_flow
