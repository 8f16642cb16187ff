// Rising and falling wedges: lines through the latest swing highs and lows of
// a trailing window, both sloping the same way with the upper one steeper.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::wedges {

inline constexpr std::uint32_t default_min_points = 4;
inline constexpr std::uint32_t smallest_min_points = 2;
inline constexpr double default_slope_tolerance = 0.0001;
inline constexpr std::uint32_t default_lookback = 120;

// For every bar u >= lookback, lines through the latest min_points swing highs
// and lows (look-around 1) of bars u-lookback+1 ..= u-1, their slopes divided
// by the mean fitted price. A rising wedge marks -1 on a close breaking below
// its lower line, a falling wedge 1 on a close breaking above its upper line.
// A given min_points below 2 counts as 2. Fewer than lookback + 5 bars give
// zeros; opens take part in the length check only.
Result<Series> wedges(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                      std::optional<std::uint32_t> min_points = std::nullopt,
                      std::optional<double> slope_tolerance = std::nullopt,
                      std::optional<std::uint32_t> lookback = std::nullopt);

// The parameters of `wedges` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("minPoints").fallback(default_min_points)
        .means("Swing highs and swing lows each line is fitted through (below 2: 2)"),
    velmora_core::param<double>("slopeTolerance").fallback(default_slope_tolerance)
        .means("Least slope of both lines, relative to the mean fitted price")};

}  // namespace indicators_core::patterns::wedges

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct Wedges {
  static constexpr std::string_view id = "wedges";
  static constexpr std::string_view name = "Wedges";
  static constexpr std::string_view description = "Rising and falling wedge breakouts";
  static constexpr const auto& params = wedges::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::patterns
