// Double top and double bottom: two swing extremes of about equal height,
// confirmed by the first later close beyond the extreme price between them.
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

namespace indicators_core::patterns::double_top_bottom {

inline constexpr double default_tolerance = 0.03;
inline constexpr std::uint32_t default_min_separation = 10;
inline constexpr std::uint32_t default_lookaround = 2;

// The parameters of `double_top` and `double_bottom` (defaults, registry
// schema).
inline constexpr std::array params{
    velmora_core::param<double>("tolerance").fallback(default_tolerance)
        .means("Largest difference of the two highs (double top) or lows (double bottom), as a fraction of "
               "the first"),
    velmora_core::param<std::uint32_t>("minSeparation").fallback(default_min_separation)
        .means("Least bars between the two highs (double top) or lows (double bottom)"),
    velmora_core::param<std::uint32_t>("lookaround").fallback(default_lookaround)};

// `double_top` (top) or `double_bottom` (otherwise), with the swing points
// used as drawn (the pattern functions) or as known (each confirmation no
// earlier than the bar at which the second extreme is known).
Result<Series> detect(bool top, common::Swings swings, SeriesView opens, SeriesView highs, SeriesView lows,
                      SeriesView closes, std::optional<double> tolerance, std::optional<std::uint32_t> min_separation,
                      std::optional<std::uint32_t> lookaround);

}  // namespace indicators_core::patterns::double_top_bottom

namespace indicators_core::patterns::double_top {

// -1.0 at the first close below the lowest low of bars p .. q-1 after each
// pair of consecutive swing highs (p, q) that lie at least min_separation
// bars apart and differ by at most tolerance * highs[p]; 0.0 elsewhere. The
// opens take part in the length check only.
Result<Series> double_top(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                          std::optional<double> tolerance = std::nullopt,
                          std::optional<std::uint32_t> min_separation = std::nullopt,
                          std::optional<std::uint32_t> lookaround = std::nullopt);

}  // namespace indicators_core::patterns::double_top

namespace indicators_core::patterns::double_bottom {

// The mirror image over swing lows: +1.0 at the first close above the highest
// high of bars p .. q-1.
Result<Series> double_bottom(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                             std::optional<double> tolerance = std::nullopt,
                             std::optional<std::uint32_t> min_separation = std::nullopt,
                             std::optional<std::uint32_t> lookaround = std::nullopt);

}  // namespace indicators_core::patterns::double_bottom

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct DoubleBottom {
  static constexpr std::string_view id = "double_bottom";
  static constexpr std::string_view name = "Double Bottom";
  static constexpr std::string_view description = "Two similar troughs followed by a close above the neckline";
  static constexpr const auto& params = double_top_bottom::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

// The indicator as the registry and the module function state it.
struct DoubleTop {
  static constexpr std::string_view id = "double_top";
  static constexpr std::string_view name = "Double Top";
  static constexpr std::string_view description = "Two similar peaks followed by a close below the neckline";
  static constexpr const auto& params = double_top_bottom::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::patterns
