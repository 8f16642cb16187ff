/*
 * Scans every run of three consecutive swing extremes and keeps a run whose spacing, closeness to
 * its mean and most extreme middle all pass. It then marks the first close through the neckline
 * from the bar given by first_after_swing. One LevelSearch over the closes serves all runs, and
 * overlapping runs can mark the same bar with the same value.
 */
#include "indicators/patterns/triple_top_bottom.hpp"

#include <cmath>

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns::triple_top_bottom {

Result<Series> triple_top_bottom_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                          double tolerance, bool bottom, std::uint32_t min_separation,
                                          std::uint32_t lookaround, common::Swings swings) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  Series out(opens.size(), 0.0);
  const SeriesView x = bottom ? lows : highs;
  const helpers::IndexList e =
      bottom ? helpers::find_troughs_internal(x, lookaround) : helpers::find_peaks_internal(x, lookaround);
  if (e.size() < 3) return out;

  const std::size_t separation = min_separation;
  common::LevelSearch search(closes);
  for (std::size_t i = 1; i + 1 < e.size(); ++i) {
    const std::size_t a = e[i - 1], b = e[i], c = e[i + 1];
    if (b - a < separation || c - b < separation) continue;
    // Example, tolerance 0.03: extremes 100, 102 and 101 average 101, and each lies within about
    // 0.0099 of it, so the run passes.
    const double avg = (x[a] + x[b] + x[c]) / 3.0;
    if (std::fabs(x[a] - avg) / avg > tolerance || std::fabs(x[b] - avg) / avg > tolerance ||
        std::fabs(x[c] - avg) / avg > tolerance) {
      continue;
    }
    const std::size_t from = common::first_after_swing(swings, c, lookaround);
    if (bottom) {
      // Ties pass: the middle trough only has to be no higher than either neighbour.
      if (x[b] > x[a] || x[b] > x[c]) continue;
      const double neckline = common::max_of(highs, a, c);
      const std::size_t k = search.first_above(from, neckline);
      if (k != common::npos) out[k] = 1.0;
    } else {
      if (x[a] > x[b] || x[c] > x[b]) continue;
      const double neckline = common::min_of(lows, a, c);
      const std::size_t k = search.first_below(from, neckline);
      if (k != common::npos) out[k] = -1.0;
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::triple_top_bottom
