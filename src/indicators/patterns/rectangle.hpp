// Rectangle continuation: a nearly flat resistance line through the recent
// swing highs above a nearly flat support line through the recent swing lows,
// entered after a clear move and left in the same direction.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::rectangle {

inline constexpr std::uint32_t default_min_points = 3;
inline constexpr double default_slope_tolerance = 0.0002;
inline constexpr double default_min_spread = 0.01;
inline constexpr std::uint32_t default_lookback = 120;
inline constexpr std::uint32_t default_trend_bars = 30;
inline constexpr double default_min_trend = 0.03;

struct RectangleOptions {
  std::uint32_t min_points = default_min_points;
  double slope_tolerance = default_slope_tolerance;
  double min_spread = default_min_spread;
  std::uint32_t lookback = default_lookback;
  std::uint32_t trend_bars = default_trend_bars;
  double min_trend = default_min_trend;
};

// Swing highs and lows (look-around 1) of the whole series; each bar i from
// lookback + trend_bars on fits an upper line through the swing highs and a
// lower line through the swing lows strictly inside (i - lookback, i), each
// needing min_points. The bar is judged when neither |slope / mean| exceeds
// slope_tolerance (a NaN ratio passes), the spread (U - L) / L of the lines at
// bar i is not below min_spread (NaN passes), and the prior trend, the
// relative change of the close over the trend_bars bars ending at bar
// i - lookback, is beyond +-min_trend: +1.0 after a rise when the close
// crosses above U, else -1.0 after a fall when it crosses below L. Fewer than
// lookback + trend_bars + 5 bars, or fewer than min_points swing highs or
// lows, give zeros. Errors: LengthMismatch (highs, lows, closes against the
// opens, of which only the length is read).
Result<Series> rectangle(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                         const RectangleOptions& options);

// The parameters of `rectangle` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("minPoints").fallback(default_min_points),
    velmora_core::param<double>("slopeTolerance").fallback(default_slope_tolerance),
    velmora_core::param<double>("minSpread").fallback(default_min_spread),
    velmora_core::param<std::uint32_t>("lookback").fallback(default_lookback),
    velmora_core::param<std::uint32_t>("trendBars").fallback(default_trend_bars),
    velmora_core::param<double>("minTrend").fallback(default_min_trend)};

}  // namespace indicators_core::patterns::rectangle

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct Rectangle {
  static constexpr std::string_view id = "rectangle";
  static constexpr std::string_view name = "Rectangle";
  static constexpr std::string_view description = "Horizontal support and resistance range with a breakout";
  static constexpr const auto& params = rectangle::params;
  static constexpr declare::Body body = declare::Body::none;
};

}  // namespace indicators_core::patterns
