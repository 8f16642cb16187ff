// Bump and run reversal: a lead-in trend line, a bump that strays far from
// it, and the close returning through the line.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::bump_and_run {

inline constexpr std::uint32_t default_lead_in_bars = 20;
inline constexpr double default_min_slope = 0.001;
inline constexpr double default_bump_threshold = 0.03;
inline constexpr std::uint32_t default_lookback = 80;

// Each bar i from `lookback` on looks at the window starting at s = i -
// lookback: the least-squares line through (k, closes[k]) over the lead-in
// bars s .. s + lead_in_bars - 1, with M their mean close and r = slope / M.
// The bar is judged when |r| is not below min_slope and the largest distance
// of a close of bars s + lead_in_bars .. i - 1 from the line, over M, is not
// below bump_threshold (NaN passes both). A rising lead-in marks -1.0 where
// the close falls back through the line (previous close above it at i - 1,
// close below it at i); a falling lead-in marks +1.0 on the mirror. Fewer than
// lookback + 5 bars, or lead_in_bars + 5 >= lookback, give zeros. Only the
// closes are read. Errors: LengthMismatch (highs, lows, closes against the
// opens).
Result<Series> bump_and_run(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                            std::uint32_t lead_in_bars, double min_slope, double bump_threshold,
                            std::uint32_t lookback);

// The parameters of `bump_and_run` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("leadInBars").fallback(default_lead_in_bars),
    velmora_core::param<double>("minSlope").fallback(default_min_slope),
    velmora_core::param<double>("bumpThreshold").fallback(default_bump_threshold),
    velmora_core::param<std::uint32_t>("lookback").fallback(default_lookback)};

}  // namespace indicators_core::patterns::bump_and_run

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct BumpAndRun {
  static constexpr std::string_view id = "bump_and_run";
  static constexpr std::string_view name = "Bump and Run";
  static constexpr std::string_view description =
      "Steep bump away from a lead-in trend line and the run back through it";
  static constexpr const auto& params = bump_and_run::params;
  static constexpr declare::Body body = declare::Body::none;
};

}  // namespace indicators_core::patterns
