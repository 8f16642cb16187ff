/*
 * Builds the shared block VWAP by fixing the indicator's options around the caller's period.
 */
#include "strategies/volume/common.hpp"

#include <string>

#include "indicators/volume/vwap.hpp"

namespace strategies_core::volume {

indicators_core::Series block_vwap(const PriceVolumeBars& bars, std::uint32_t period) {
  using indicators_core::volume::VWAPConfig;
  // "hlc3" and 90 select the typical price and 90-bar blocks.
  const VWAPConfig config{period, std::string("hlc3"), true, 90u};
  return indicators_core::volume::vwap::vwap(bars.highs, bars.lows, bars.closes, bars.volumes, config);
}

}  // namespace strategies_core::volume
