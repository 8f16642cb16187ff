// Helpers shared by the volume strategies.
#pragma once

#include <cstdint>

#include "indicators/internal.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/framework/types.hpp"

namespace strategies_core::volume {

// The closes beside the highs, lows and volumes, each absent series replaced
// by the closes.
struct PriceVolumeBars {
  SeriesView highs;
  SeriesView lows;
  SeriesView closes;
  SeriesView volumes;

  bool equal_lengths() const { return strategies_core::equal_lengths({closes, highs, lows, volumes}); }
};

inline PriceVolumeBars price_volume_bars(const StrategyInput& input) {
  return {series_or_closes(input.highs, input), series_or_closes(input.lows, input), SeriesView(input.closes),
          series_or_closes(input.volumes, input)};
}

// The volume-weighted typical price accumulated from the start of each
// 90-bar block (bars 0-89, 90-179, ...); 0 where the block has no volume yet.
// The three VWAP strategies read this fixed average; their period decides
// only the warm-up. Empty when the series differ in length.
indicators_core::Series block_vwap(const PriceVolumeBars& bars, std::uint32_t period);

}  // namespace strategies_core::volume
