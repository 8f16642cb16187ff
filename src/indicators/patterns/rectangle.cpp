/*
 * Checks the bar lengths, then hands every bar from lookback + trend_bars on to the swing-window
 * scan, which supplies the upper and lower lines of that bar's window. The callback rejects
 * slanted or narrow ranges and marks a breakout only when it goes the same way as the prior trend.
 */
#include "indicators/patterns/rectangle.hpp"

#include <cmath>

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/swing_window.hpp"

namespace indicators_core::patterns::rectangle {

namespace {

constexpr std::size_t kExtraBars = 5;

}  // namespace

Result<Series> rectangle(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                         const RectangleOptions& options) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t n = closes.size();
  const std::size_t span = options.lookback;
  const std::size_t trend_bars = options.trend_bars;
  const std::size_t points = options.min_points;
  Series out(n, 0.0);
  if (n < span + trend_bars + kExtraBars) return out;

  swing_window::scan_windows(
      highs, lows, span + trend_bars, n, span, points,
      [&](std::size_t i, const swing_window::WindowLine& upper, const swing_window::WindowLine& lower) {
        // Flatness and spread refuse only on a definite comparison.
        if (std::fabs(upper.relative_slope()) > options.slope_tolerance) return;
        if (std::fabs(lower.relative_slope()) > options.slope_tolerance) return;
        const double u = upper.at(i);
        const double l = lower.at(i);
        // The spread is relative to the lower line: U 105 and L 100 give 0.05. A NaN spread fails
        // the comparison and so passes.
        const double spread = (u - l) / l;
        if (spread < options.min_spread) return;

        // The scan starts at lookback + trend_bars, so this index never goes below 0. A base of
        // 100 and closes[i - span] of 104 give a trend of 0.04.
        const double base = closes[i - span - trend_bars];
        const double trend = (closes[i - span] - base) / base;
        if (trend > options.min_trend && closes[i - 1] <= u && closes[i] > u) {
          out[i] = 1.0;
        } else if (trend < -options.min_trend && closes[i - 1] >= l && closes[i] < l) {
          out[i] = -1.0;
        }
      });
  return out;
}

}  // namespace indicators_core::patterns::rectangle
