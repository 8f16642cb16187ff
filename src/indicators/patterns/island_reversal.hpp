// Island reversal: a run of bars reached through a gap and left through a
// gap in the other direction, marked on the second (covering) gap.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::island_reversal {

inline constexpr std::uint32_t default_min_island_bars = 2;
inline constexpr std::uint32_t default_max_island_bars = 15;

// One pass over the bars remembering the latest gap up (bar a, level
// lows[a - 1]) and the latest gap down (bar d, level highs[d - 1]). Bar j gaps
// down when lows[j - 1] > highs[j] and up when lows[j] > highs[j - 1]. A gap
// down after a gap up with min_island_bars <= j - a - 1 <= max_island_bars
// and lows[a - 1] > highs[j] marks -1.0; a gap up after a gap down with the
// same count j - d - 1 and lows[j] > highs[d - 1] marks +1.0. A bar that gaps
// both ways (only possible with a low above its high) is judged as a gap down
// and records both gaps. Records are only replaced, never cleared. Fewer than
// three bars give zeros. Errors: LengthMismatch (highs, lows, closes against
// the opens; closes and opens are read only for their lengths).
Result<Series> island_reversal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                               std::uint32_t min_island_bars, std::uint32_t max_island_bars);

// The parameters of `island_reversal` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("minIslandBars").fallback(default_min_island_bars),
    velmora_core::param<std::uint32_t>("maxIslandBars").fallback(default_max_island_bars)};

}  // namespace indicators_core::patterns::island_reversal

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct IslandReversal {
  static constexpr std::string_view id = "island_reversal";
  static constexpr std::string_view name = "Island Reversal";
  static constexpr std::string_view description = "Run of bars isolated by a gap on each side";
  static constexpr const auto& params = island_reversal::params;
  static constexpr declare::Body body = declare::Body::none;
};

}  // namespace indicators_core::patterns
