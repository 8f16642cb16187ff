// Elliott-wave structures in the swing points: impulses (+-1) and
// correction-continuation patterns (+-2), marked at their confirmation bars.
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

namespace indicators_core::patterns::elliott_wave {

inline constexpr double default_wave2_retracement = 0.618;
inline constexpr double default_wave4_retracement = 0.382;
inline constexpr double default_wave3_min_extension = 1.618;
inline constexpr std::uint32_t default_min_wave_separation = 5;
inline constexpr std::uint32_t default_lookaround = 2;
inline constexpr double default_retracement_tolerance = 0.1;

// Four passes over the swing highs and lows (found with `lookaround`), each
// writing over earlier marks at the same bar: bullish impulse (+1), bearish
// impulse (-1), bullish correction-continuation (+2), bearish (-2). Fewer
// than 20 bars, or fewer than two swing highs or lows, give zeros; opens take
// part in the length check only.
Result<Series> elliott_wave(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                            std::optional<double> wave2_retracement = std::nullopt,
                            std::optional<double> wave4_retracement = std::nullopt,
                            std::optional<double> wave3_min_extension = std::nullopt,
                            std::optional<std::uint32_t> min_wave_separation = std::nullopt,
                            std::optional<std::uint32_t> lookaround = std::nullopt,
                            std::optional<double> retracement_tolerance = std::nullopt);

// `elliott_wave` with the swing points used as drawn (the pattern function)
// or as known (each mark no earlier than the bar at which the last swing
// point of its wave count is known).
Result<Series> detect(common::Swings swings, SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                      std::optional<double> wave2_retracement, std::optional<double> wave4_retracement,
                      std::optional<double> wave3_min_extension, std::optional<std::uint32_t> min_wave_separation,
                      std::optional<std::uint32_t> lookaround, std::optional<double> retracement_tolerance);

// The parameters of `elliott_wave` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<double>("wave2Retracement", "Expected retracement of wave 2")
        .fallback(default_wave2_retracement),
    velmora_core::param<double>("wave4Retracement", "Expected retracement of wave 4")
        .fallback(default_wave4_retracement),
    velmora_core::param<double>("wave3MinExtension", "Least extension of wave 3 relative to wave 1")
        .fallback(default_wave3_min_extension),
    velmora_core::param<std::uint32_t>("minWaveSeparation", "Fewest bars between wave points")
        .fallback(default_min_wave_separation),
    velmora_core::param<std::uint32_t>("lookaround", "Bars on each side of a swing point").fallback(default_lookaround),
    velmora_core::param<double>("retracementTolerance", "Accepted deviation from the expected retracements")
        .fallback(default_retracement_tolerance)};

}  // namespace indicators_core::patterns::elliott_wave

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct ElliottWave {
  static constexpr std::string_view id = "elliott_wave";
  static constexpr std::string_view name = "Elliott Wave";
  static constexpr std::string_view description =
      "Five-wave impulse and three-point counts with Fibonacci retracements";
  static constexpr const auto& params = elliott_wave::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::patterns
