// Larsson lines: four smoothed averages of the bar midpoint and a 3-state signal.
#pragma once

#include <cstdint>
#include <vector>

#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::momentum {

inline constexpr std::size_t kLarssonPeriods[4] = {15, 19, 25, 29};

struct LarssonResult {
  Series v1;                        // 15-bar smoothed average of the midpoint
  Series v2;                        // 29-bar smoothed average of the midpoint
  std::vector<std::uint8_t> signal; // 0, 1 (averages disagree) or 2 (all below)
};

// Uses the first highs.size() lows; lows shorter than the highs are treated as
// missing (NaN midpoints). Never fails.
LarssonResult larsson(SeriesView highs, SeriesView lows);

// The indicator as the registry and the module function state it. Its
// signal line holds states, not prices: the module function writes it by
// hand.
struct Larsson {
  static constexpr std::string_view id = "larsson";
  static constexpr std::string_view name = "Larsson Lines";
  static constexpr std::string_view description = "Larsson signal indicator using SMMA crossovers";
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::momentum
