// Cup and handle: a rounded dip between two rims followed by a shallow
// pullback, marked at the first close above the pullback's highest high.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/patterns/common.hpp"

namespace indicators_core::patterns::cup_and_handle {

inline constexpr double default_cup_depth = 0.15;
inline constexpr double default_handle_retracement = 0.3;
inline constexpr std::uint32_t default_min_duration = 20;

// Cup bottoms are the troughs of the lows (look-around 5) at least D/2 bars
// from both ends; the rims are the highest highs within D/2 bars on each
// side, the handle the D/4 + 1 bars after the right rim (at least six bars
// needed). +1.0 at the first later close above the handle's high; never -1.0.
// Fewer than min_duration bars give zeros; opens take part in the length
// check only.
Result<Series> cup_and_handle(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                              std::optional<double> cup_depth = std::nullopt,
                              std::optional<double> handle_retracement = std::nullopt,
                              std::optional<std::uint32_t> min_duration = std::nullopt);

// `cup_and_handle` with the cup used as drawn (the pattern function) or as
// known: the mark no earlier than the bar at which the bottom is known as a
// trough and the right rim's D/2 bars are all seen.
Result<Series> detect(common::Swings swings, SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                      std::optional<double> cup_depth, std::optional<double> handle_retracement,
                      std::optional<std::uint32_t> min_duration);

// The parameters of `cup_and_handle` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<double>("cupDepth").fallback(default_cup_depth)
        .means("Least depth of the cup below its rims, as a fraction of the rims' mean"),
    velmora_core::param<double>("handleRetracement").fallback(default_handle_retracement)
        .means("Largest pullback of the handle, as a fraction of the cup's height"),
    velmora_core::param<std::uint32_t>("minDuration").fallback(default_min_duration)
        .means("Cup length D in bars: rims within D/2 bars of the bottom, a handle of D/4 + 1 bars; fewer bars give "
               "zeros")};

}  // namespace indicators_core::patterns::cup_and_handle

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct CupAndHandle {
  static constexpr std::string_view id = "cup_and_handle";
  static constexpr std::string_view name = "Cup and Handle";
  static constexpr std::string_view description = "Rounded cup followed by a shallow handle and a breakout";
  static constexpr const auto& params = cup_and_handle::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::patterns
