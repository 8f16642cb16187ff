// Diamond top and bottom: a broadening phase followed by a narrowing phase,
// read from four lines fitted through the swing points of a trailing window,
// and a breakout through the narrowing edges.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::diamond {

// For every bar i >= lookback, the swing highs and lows (look-around 1)
// strictly between i - lookback and i are split at their middles (each half
// needing min_points); lines through the first halves must widen and lines
// through the second halves narrow, each slope relative to its mean price
// beyond +-tolerance. Bottom: +1.0 when the close breaks above the upper
// narrowing edge by more than breakout_threshold; top: -1.0 below the lower
// one. Fewer than lookback + 10 bars give zeros; opens are never read.
Result<Series> diamond_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                double tolerance, double breakout_threshold, bool bottom, std::uint32_t min_points,
                                std::uint32_t lookback);

// The parameters of `diamond_top` and `diamond_bottom` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("minPoints").fallback(2u),
    velmora_core::param<double>("tolerance").fallback(0.0005),
    velmora_core::param<double>("breakoutThreshold").fallback(0.0),
    velmora_core::param<std::uint32_t>("lookback").fallback(150u)};

}  // namespace indicators_core::patterns::diamond

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct DiamondTop {
  static constexpr std::string_view id = "diamond_top";
  static constexpr std::string_view name = "Diamond Top";
  static constexpr std::string_view description = "Broadening then narrowing top with a breakdown";
  static constexpr const auto& params = diamond::params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct DiamondBottom {
  static constexpr std::string_view id = "diamond_bottom";
  static constexpr std::string_view name = "Diamond Bottom";
  static constexpr std::string_view description = "Broadening then narrowing bottom with a breakout";
  static constexpr const auto& params = diamond::params;
  static constexpr declare::Body body = declare::Body::none;
};

}  // namespace indicators_core::patterns
