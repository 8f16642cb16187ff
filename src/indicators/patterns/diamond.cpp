/*
 * Walks every bar from lookback on and takes the swing highs and lows of its trailing window
 * through MovingBetween. Each list is split at its middle and one line is fitted per half with a
 * MemoFit. The four slopes are then tested and a crossing of the narrowing edge is marked.
 */
#include "indicators/patterns/diamond.hpp"

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"
#include "indicators/patterns/swing_window.hpp"

namespace indicators_core::patterns::diamond {

namespace {

constexpr std::size_t kSwingLookaround = 1;
constexpr std::size_t kExtraBars = 10;
constexpr std::size_t kMinSwings = 4;

}  // namespace

Result<Series> diamond_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                double tolerance, double breakout_threshold, bool bottom, std::uint32_t min_points,
                                std::uint32_t lookback) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t n = opens.size();
  const std::size_t span = lookback;
  const std::size_t m = min_points;
  Series out(n, 0.0);
  // Example: the default lookback 150 needs at least 160 bars.
  if (n < span + kExtraBars) return out;

  const helpers::IndexList peaks = helpers::find_peaks_internal(highs, kSwingLookaround);
  const helpers::IndexList troughs = helpers::find_troughs_internal(lows, kSwingLookaround);
  // Fewer than four swing highs or lows in the whole series give zeros, whatever min_points is.
  if (peaks.size() < kMinSwings || troughs.size() < kMinSwings) return out;

  // The swings of each window, and the four lines, carried from bar to bar
  // (a line is fitted again only when its list of swings changes).
  common::MovingBetween peak_window(peaks);
  common::MovingBetween trough_window(troughs);
  swing_window::MemoFit first_upper(highs), first_lower(lows), second_upper(highs), second_lower(lows);
  for (std::size_t i = span; i < n; ++i) {
    // A non-empty window needs lookback >= 2, so i >= 1 below; the guard only
    // keeps the previous-bar reads inside the series.
    if (i == 0) continue;
    // Windows exclude both ends (i - span and i itself) and move one bar per step, as
    // MovingBetween expects.
    const auto p = peak_window(i - span, i);
    const auto t = trough_window(i - span, i);
    if (p.size() < 2 * m || t.size() < 2 * m) continue;
    // An odd count puts the extra swing in the second half: 7 peaks split 3 and 4.
    const std::size_t hp = p.size() / 2;
    const std::size_t ht = t.size() / 2;
    if (hp < m || ht < m || p.size() - hp < m || t.size() - ht < m) continue;

    const swing_window::WindowLine& u1 = first_upper.fit(p.first(hp));
    const swing_window::WindowLine& d1 = first_lower.fit(t.first(ht));
    const swing_window::WindowLine& u2 = second_upper.fit(p.subspan(hp));
    const swing_window::WindowLine& d2 = second_lower.fit(t.subspan(ht));
    // The first halves need a rising upper and a falling lower line, the second halves a falling
    // upper and a rising lower line; a NaN slope fails every comparison.
    if (!(u1.relative_slope() > tolerance && -tolerance > d1.relative_slope() && -tolerance > u2.relative_slope() &&
          d2.relative_slope() > tolerance)) {
      continue;
    }

    // The narrowing edges must not have met or crossed at bar i.
    if (d2.at(i) >= u2.at(i)) continue;
    if (bottom) {
      // A crossing needs the previous close at or below the edge and the current close above the
      // scaled edge: edge 100 with threshold 0.01 needs a close above 101.
      if (closes[i - 1] <= u2.at(i - 1) && closes[i] > u2.at(i) * (1.0 + breakout_threshold)) out[i] = 1.0;
    } else {
      if (closes[i - 1] >= d2.at(i - 1) && closes[i] < d2.at(i) * (1.0 - breakout_threshold)) out[i] = -1.0;
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::diamond
