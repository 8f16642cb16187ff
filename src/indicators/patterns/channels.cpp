/*
 * Marks channel breakouts on the bars that swing_window::scan_windows reports together with an
 * upper and a lower window line. A channel counts only when both relative slopes lie beyond
 * min_slope in the same direction and are nearly parallel. The close crossing above a rising
 * channel's upper line gives +1, and crossing below a falling channel's lower line gives -1.
 */
#include "indicators/patterns/channels.hpp"

#include <cmath>

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/swing_window.hpp"

namespace indicators_core::patterns::channels {

namespace {

constexpr std::size_t kExtraBars = 5;

}  // namespace

Result<Series> channels(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                        std::uint32_t min_points, double min_slope, double parallelism_tolerance,
                        std::uint32_t lookback) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t n = closes.size();
  const std::size_t span = lookback;
  const std::size_t points = min_points;
  Series out(n, 0.0);
  if (n < span + kExtraBars) return out;

  swing_window::scan_windows(
      highs, lows, span, n, span, points,
      [&](std::size_t i, const swing_window::WindowLine& upper, const swing_window::WindowLine& lower) {
        const double a = upper.relative_slope();
        const double b = lower.relative_slope();

        // With a negative min_slope a channel may count as both; the upward
        // breakout is then tested first.
        const bool rising = a > min_slope && b > min_slope;
        const bool falling = a < -min_slope && b < -min_slope;
        if (!rising && !falling) return;
        // For example, slopes of 0.004 and 0.003 with a tolerance of 0.3 give 0.001 <= 0.0012 and
        // pass. A NaN slope fails this test.
        if (!(std::fabs(a - b) <= parallelism_tolerance * std::fmax(std::fabs(a), std::fabs(b)))) return;

        const double u = upper.at(i);
        const double d = lower.at(i);
        // Both closes are compared with the line's value at bar i, not at bar i - 1.
        if (rising && closes[i - 1] <= u && closes[i] > u) {
          out[i] = 1.0;
        } else if (falling && closes[i - 1] >= d && closes[i] < d) {
          out[i] = -1.0;
        }
      });
  return out;
}

}  // namespace indicators_core::patterns::channels
