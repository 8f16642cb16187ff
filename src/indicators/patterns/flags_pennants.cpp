/*
 * Finds flag and pennant breakouts by sliding a pole window and a pause window over the bars. For
 * each pause end j it checks the pole's height, the pause's height and the slopes of least-squares
 * lines through the pause highs and lows, then scans up to four later closes for a breakout. The
 * rolling extremes are computed once, before the loop. A later j may write over an earlier j's
 * mark at the same bar.
 */
#include "indicators/patterns/flags_pennants.hpp"

#include <algorithm>
#include <cmath>

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns::flags_pennants {

namespace {

// With n >= P + C + 5 the loop below has room for the pole, the pause and at least one following
// bar.
constexpr std::size_t kExtraBars = 5;
constexpr std::size_t kBreakoutBars = 4;
constexpr double kMinPole = 0.05;
constexpr double kMaxPause = 0.5;
constexpr double kFlat = 0.0001;

// Slope of the least-squares line through (k, values[k]) for k = first ..=
// last, summed in the same order as a point list would be.
double window_slope(SeriesView values, std::size_t first, std::size_t last) {
  // The pause spans C + 1 points, from e to j inclusive. With C = 0 only one point is added, solve
  // returns slope 0, and both lines count as flat.
  helpers::LineSums sums;
  for (std::size_t k = first; k <= last; ++k) sums.add(static_cast<double>(k), values[k]);
  return sums.solve()[0];
}

// Accepts two flat boundaries, or two clearly sloped ones of opposite sign (converging or
// diverging). Parallel slopes of the same sign, or one flat and one sloped, are rejected. Example:
// su=-0.002, sl=0.001 passes, while su=0.00005, sl=0.002 fails. A slope of exactly 1e-4 is neither
// flat nor sloped, so it always fails.
bool flat_or_opposed(double su, double sl) {
  const double au = std::fabs(su);
  const double al = std::fabs(sl);
  if (au < kFlat && al < kFlat) return true;
  return au > kFlat && al > kFlat && ((su < 0.0 && sl > 0.0) || (su > 0.0 && sl < 0.0));
}

}  // namespace

Result<Series> flags_pennants(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                              std::optional<std::uint32_t> pole_length,
                              std::optional<std::uint32_t> consolidation_bars,
                              std::optional<double> breakout_threshold) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t p = pole_length.value_or(default_pole_length);
  const std::size_t c = consolidation_bars.value_or(default_consolidation_bars);
  const double threshold = breakout_threshold.value_or(default_breakout_threshold);

  const std::size_t n = opens.size();
  Series out(n, 0.0);
  if (n < p + c + kExtraBars) return out;

  // Extremes of the P + 1 pole bars ending at e and the C + 1 pause bars
  // ending at j (NaN passed over; a window without a number gives -inf/+inf).
  const Series pole_high = window_max(highs, p + 1);
  const Series pole_low = window_min(lows, p + 1);
  const Series pause_high = window_max(highs, c + 1);
  const Series pause_low = window_min(lows, c + 1);

  // Starting at P + C keeps s = j - C - P from underflowing, and j + 1 < n leaves at least one bar
  // to test for a breakout.
  for (std::size_t j = p + c; j + 1 < n; ++j) {
    const std::size_t e = j - c;
    const std::size_t s = e - p;
    const double ph = pole_high[e];
    const double pl = pole_low[e];
    const double h = ph - pl;
    // The pole height is taken relative to its low. Example: low 100 and high 106 give 0.06, which
    // clears the 0.05 minimum.
    if (h / pl < kMinPole) continue;
    const double ch = pause_high[j];
    const double cl = pause_low[j];
    // The pause window starts at e, so the pole's last bar belongs to both windows.
    if (ch - cl > kMaxPause * h) continue;
    if (!flat_or_opposed(window_slope(highs, e, j), window_slope(lows, e, j))) continue;

    // Direction comes from the closes at the pole's two ends, not from its extremes. Equal closes
    // count as falling.
    const bool rising = closes[e] > closes[s];
    const std::size_t end = std::min(n, j + 1 + kBreakoutBars);
    for (std::size_t m = j + 1; m < end; ++m) {
      // Example: threshold 0.02 and pause high 50 need a close above 51. The break means each j
      // marks at most one bar.
      if (rising && closes[m] > (1.0 + threshold) * ch) {
        out[m] = 1.0;
        break;
      }
      if (!rising && closes[m] < (1.0 - threshold) * cl) {
        out[m] = -1.0;
        break;
      }
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::flags_pennants
