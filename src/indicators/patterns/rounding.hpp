// Rounding top and rounding bottom: the curvature of a parabola fitted to
// the closes of a trailing window, with a close crossing the window's midpoint.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::rounding {

// For every bar i >= lookback, the parabola fitted to closes[i - L ..= i] (x =
// 0 .. L) gives curvature = a * L * L / mean. Bottom: curvature >=
// curvature_tolerance (or NaN) and the close crossing above the midpoint of the
// window's first and last close marks +1.0. Top: curvature <=
// -curvature_tolerance (or NaN) and a cross below marks -1.0. Fewer than
// lookback + 2 bars give zeros. With lookback 0 bar 0 has no previous close
// and is never marked. Only the closes are read.
Result<Series> rounding_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                 double curvature_tolerance, bool bottom, std::uint32_t lookback);

// Least-squares parabola y = a x^2 + b x + c through (k, y[k]), k = 0 .. n-1,
// solved by Gaussian elimination with partial pivoting; [a, b, c], all 0 for
// fewer than three points or a (near) singular system.
std::array<double, 3> fit_parabola(SeriesView y);

// The parameters of `rounding_bottom` and `rounding_top` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<double>("curvatureTolerance").fallback(0.01),
    velmora_core::param<std::uint32_t>("lookback").fallback(120u)};

}  // namespace indicators_core::patterns::rounding

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct RoundingBottom {
  static constexpr std::string_view id = "rounding_bottom";
  static constexpr std::string_view name = "Rounding Bottom";
  static constexpr std::string_view description = "Saucer-shaped bottom from a quadratic fit of the closes";
  static constexpr const auto& params = rounding::params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct RoundingTop {
  static constexpr std::string_view id = "rounding_top";
  static constexpr std::string_view name = "Rounding Top";
  static constexpr std::string_view description = "Dome-shaped top from a quadratic fit of the closes";
  static constexpr const auto& params = rounding::params;
  static constexpr declare::Body body = declare::Body::none;
};

}  // namespace indicators_core::patterns
