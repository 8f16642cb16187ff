// Head and shoulders (bearish, on swing highs) and its inverse (bullish, on
// swing lows), both found in one call.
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

namespace indicators_core::patterns::head_and_shoulders {

inline constexpr std::uint32_t default_min_distance = 5;
inline constexpr double default_tolerance = 0.02;
inline constexpr double default_deviation = 0.0;

// Consecutive swing triples (look-around 2) whose middle point stands out,
// whose shoulders differ by at most tolerance times their mean and lie at
// least min_distance bars from the head; -1.0 at the first later low below
// the neckline of a top, +1.0 at the first later high above the neckline of an
// inverse pattern (a bar hit by both keeps +1.0). A deviation above 0 first
// passes highs and lows through the zig-zag filter. Fewer than 15 bars give
// zeros; opens and closes take part in the length check only.
Result<Series> head_and_shoulders(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                  std::optional<std::uint32_t> min_distance = std::nullopt,
                                  std::optional<double> tolerance = std::nullopt,
                                  std::optional<double> deviation = std::nullopt);

// `head_and_shoulders` with the swing points used as drawn (the pattern
// function) or as known (each confirmation no earlier than the bar at which
// the second shoulder is known).
Result<Series> detect(common::Swings swings, SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                      std::optional<std::uint32_t> min_distance, std::optional<double> tolerance,
                      std::optional<double> deviation);

// The parameters of `head_and_shoulders` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("minDistance").fallback(default_min_distance)
        .means("Least bars between each shoulder and the head"),
    velmora_core::param<double>("tolerance").fallback(default_tolerance)
        .means("Largest difference of the shoulders, as a fraction of their mean"),
    velmora_core::param<double>("deviation").fallback(default_deviation)
        .means("Threshold of the zig-zag filter the highs and lows pass first (0: none)")};

}  // namespace indicators_core::patterns::head_and_shoulders

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct HeadAndShoulders {
  static constexpr std::string_view id = "head_and_shoulders";
  static constexpr std::string_view name = "Head and Shoulders";
  static constexpr std::string_view description =
      "Three peaks with a higher middle one, or three troughs with a lower one, and a neckline break";
  static constexpr const auto& params = head_and_shoulders::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::patterns
