// Sloped parallel price channels: lines through the recent swing highs and
// swing lows that rise (or fall) together at about the same relative rate,
// marked where the close breaks out in the channel's own direction.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::channels {

inline constexpr std::uint32_t default_min_points = 3;
inline constexpr double default_min_slope = 0.0005;
inline constexpr double default_parallelism_tolerance = 0.5;
inline constexpr std::uint32_t default_lookback = 120;

// Swing highs and lows (look-around 1) of the whole series; each bar i from
// `lookback` on fits an upper line through the swing highs and a lower line
// through the swing lows strictly inside (i - lookback, i), each needing
// min_points. With a = upper slope / mean high and b = lower slope / mean
// low, the channel rises when both exceed min_slope and falls when both are
// below -min_slope, and counts only when |a - b| <= parallelism_tolerance *
// max(|a|, |b|). A rising channel marks +1.0 where the close crosses above the
// upper line; otherwise a falling one marks -1.0 where it crosses below the
// lower line. Fewer than lookback + 5 bars, or fewer than min_points swing
// highs or lows in the series, give zeros. Errors: LengthMismatch (highs,
// lows, closes against the opens, of which only the length is read).
Result<Series> channels(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                        std::uint32_t min_points, double min_slope, double parallelism_tolerance,
                        std::uint32_t lookback);

// The parameters of `channels` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("minPoints").fallback(default_min_points),
    velmora_core::param<double>("minSlope").fallback(default_min_slope),
    velmora_core::param<double>("parallelismTolerance").fallback(default_parallelism_tolerance),
    velmora_core::param<std::uint32_t>("lookback").fallback(default_lookback)};

}  // namespace indicators_core::patterns::channels

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct Channels {
  static constexpr std::string_view id = "channels";
  static constexpr std::string_view name = "Channels";
  static constexpr std::string_view description = "Parallel rising or falling channel with a breakout";
  static constexpr const auto& params = channels::params;
  static constexpr declare::Body body = declare::Body::none;
};

}  // namespace indicators_core::patterns
