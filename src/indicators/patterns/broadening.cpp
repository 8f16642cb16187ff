/*
 * Marks broadening breakouts bar by bar: after checking the bar series, it passes highs, lows and
 * the window length to swing_window::scan_windows, and the callback receives a bar index with the
 * resistance and support lines for that bar's window, writing +1 or -1 into a zero-filled series
 * when the lines diverge beyond the tolerance and the close crosses one of them.
 */
#include "indicators/patterns/broadening.hpp"

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/swing_window.hpp"

namespace indicators_core::patterns::broadening {

namespace {

constexpr std::size_t kExtraBars = 5;

}  // namespace

Result<Series> broadening(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                          std::uint32_t min_points, double tolerance, std::uint32_t lookback) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t n = closes.size();
  const std::size_t span = lookback;
  const std::size_t points = min_points;
  Series out(n, 0.0);
  // With the default lookback of 120, fewer than 125 bars return all zeros.
  if (n < span + kExtraBars) return out;

  swing_window::scan_windows(
      highs, lows, span, n, span, points,
      [&](std::size_t i, const swing_window::WindowLine& resistance, const swing_window::WindowLine& support) {
        // A NaN quotient (an empty window's mean) fails both tests.
        if (!(resistance.relative_slope() > tolerance && support.relative_slope() < -tolerance)) return;
        const double u = resistance.at(i);
        const double d = support.at(i);
        // The upward cross is tested first, so a bar that crosses both lines reads +1.
        if (closes[i - 1] <= u && closes[i] > u) {
          out[i] = 1.0;
        } else if (closes[i - 1] >= d && closes[i] < d) {
          out[i] = -1.0;
        }
      });
  return out;
}

}  // namespace indicators_core::patterns::broadening
