// Triple top and triple bottom: three swing extremes of about equal height,
// the middle one the most extreme, confirmed by a close through the neckline.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/patterns/common.hpp"

namespace indicators_core::patterns::triple_top_bottom {

// Consecutive swing highs (bottom = false) or swing lows (bottom = true) a, b,
// c found with `lookaround`, at least min_separation bars apart, each within
// tolerance of their mean (relative to the mean), the middle one at least as
// extreme as the others. Top: -1.0 at the first close after c below the
// lowest low of a ..= c; bottom: +1.0 at the first close above the highest
// high of a ..= c. Opens take part in the length check only. With swings as
// known the confirmation comes no earlier than the bar at which c is known.
Result<Series> triple_top_bottom_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                          double tolerance, bool bottom, std::uint32_t min_separation,
                                          std::uint32_t lookaround, common::Swings swings = common::Swings::drawn);

// The parameters of `triple_top` and `triple_bottom` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<double>("tolerance").fallback(0.03),
    velmora_core::param<std::uint32_t>("minSeparation").fallback(8u),
    velmora_core::param<std::uint32_t>("lookaround").fallback(2u)};

}  // namespace indicators_core::patterns::triple_top_bottom

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct TripleTop {
  static constexpr std::string_view id = "triple_top";
  static constexpr std::string_view name = "Triple Top";
  static constexpr std::string_view description = "Three similar peaks followed by a breakdown";
  static constexpr const auto& params = triple_top_bottom::params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct TripleBottom {
  static constexpr std::string_view id = "triple_bottom";
  static constexpr std::string_view name = "Triple Bottom";
  static constexpr std::string_view description = "Three similar troughs followed by a breakout";
  static constexpr const auto& params = triple_top_bottom::params;
  static constexpr declare::Body body = declare::Body::none;
};

}  // namespace indicators_core::patterns
