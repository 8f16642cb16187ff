// Broadening formation (megaphone): a rising resistance line through the
// recent swing highs and a falling support line through the recent swing
// lows, marked where the close breaks out through either line.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::broadening {

inline constexpr std::uint32_t default_min_points = 3;
inline constexpr double default_tolerance = 0.0005;
inline constexpr std::uint32_t default_lookback = 120;

// Swing highs and lows (look-around 1) of the whole series; each bar i from
// `lookback` on fits a line through the swing highs and one through the swing
// lows strictly inside (i - lookback, i), each needing min_points. When the
// resistance slope / its mean high exceeds `tolerance` and the support slope /
// its mean low is below -tolerance, +1.0 where the close crosses above the
// resistance line (previous close at or below it), else -1.0 where it crosses
// below the support line. Fewer than lookback + 5 bars, or fewer than
// min_points swing highs or lows in the series, give zeros. Errors:
// LengthMismatch (highs, lows, closes against the opens, of which only the
// length is read).
Result<Series> broadening(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                          std::uint32_t min_points, double tolerance, std::uint32_t lookback);

// The parameters of `broadening` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("minPoints").fallback(default_min_points),
    velmora_core::param<double>("tolerance").fallback(default_tolerance),
    velmora_core::param<std::uint32_t>("lookback").fallback(default_lookback)};

}  // namespace indicators_core::patterns::broadening

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct Broadening {
  static constexpr std::string_view id = "broadening";
  static constexpr std::string_view name = "Broadening Formation";
  static constexpr std::string_view description = "Expanding range of higher highs and lower lows";
  static constexpr const auto& params = broadening::params;
  static constexpr declare::Body body = declare::Body::none;
};

}  // namespace indicators_core::patterns
