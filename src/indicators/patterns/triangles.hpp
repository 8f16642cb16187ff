// Ascending, descending and symmetrical triangles: lines through the latest
// swing highs and lows of a trailing 120-bar window, marked at the breakout.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::triangles {

inline constexpr std::uint32_t default_min_points = 4;
inline constexpr double default_tolerance = 0.01;
inline constexpr double default_convergence_tolerance = 0.001;

// For every bar u >= 120, lines through the latest min_points swing highs and
// swing lows (look-around 1) of bars u-120 ..= u-1. Ascending (flat upper,
// rising lower): 1 on an upward break; descending (flat lower, falling upper):
// -1 on a downward break; symmetrical (falling upper, rising lower): 1 up or
// -1 down. Fewer than 121 bars give zeros; opens take part in the length check
// only.
Result<Series> triangles(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                         std::optional<std::uint32_t> min_points = std::nullopt,
                         std::optional<double> tolerance = std::nullopt,
                         std::optional<double> convergence_tolerance = std::nullopt);

// The parameters of `triangles` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("minPoints").fallback(default_min_points)
        .means("Swing highs and swing lows each line is fitted through"),
    velmora_core::param<double>("tolerance").fallback(default_tolerance).means("Largest slope of a flat line"),
    velmora_core::param<double>("convergenceTolerance").fallback(default_convergence_tolerance)
        .means("Least slope of the sloping line")};

}  // namespace indicators_core::patterns::triangles

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct Triangles {
  static constexpr std::string_view id = "triangles";
  static constexpr std::string_view name = "Triangles";
  static constexpr std::string_view description = "Ascending, descending and symmetrical triangle breakouts";
  static constexpr const auto& params = triangles::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::patterns
