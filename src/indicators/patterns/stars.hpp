// Morning and evening stars: a real body, a small star standing apart from
// the first candle's range, and a larger body in the opposite direction.
#pragma once

#include <array>
#include <string_view>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::stars {

inline constexpr double default_body_ratio_threshold = 0.3;
inline constexpr double default_gap_threshold = 0.001;

// 1 at the third candle of a morning star (bearish first candle, star body
// above the first high * (1 - gap), bullish third candle), -1 at the third
// candle of an evening star (bullish first, star body below the first low *
// (1 + gap), bearish third). The star's body must be below
// body_ratio_threshold times the first body, the third body above the star's.
Result<Series> stars(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                     std::optional<double> body_ratio_threshold = std::nullopt,
                     std::optional<double> gap_threshold = std::nullopt);

// The parameters of `stars` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<double>("bodyRatioThreshold").fallback(default_body_ratio_threshold)
        .means("Largest star body, as a fraction of the first candle's body"),
    velmora_core::param<double>("gapThreshold").fallback(default_gap_threshold)
        .means("Gap of the star's body beyond the first candle's range, as a fraction of it")};

}  // namespace indicators_core::patterns::stars

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct Stars {
  static constexpr std::string_view id = "stars";
  static constexpr std::string_view name = "Stars";
  static constexpr std::string_view description = "Morning star and evening star patterns";
  static constexpr const auto& params = stars::params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::patterns
