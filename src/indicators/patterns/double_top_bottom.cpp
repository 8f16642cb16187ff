/*
 * Finds both double forms with one routine, `detect`; double_top and double_bottom only choose the
 * direction and pass Swings::drawn. Each adjacent pair in the swing list is tested for separation
 * and for the difference of its extremes. Its neckline is the opposite-side extreme between them,
 * and one LevelSearch over the closes, shared by all pairs, finds each confirmation. Pairs
 * confirmed on the same bar leave one mark.
 */
#include "indicators/patterns/double_top_bottom.hpp"

#include <cmath>

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns {

// Both forms in one walk: `top` selects swing highs, a neckline from the lows
// and a confirmation below it; otherwise swing lows, a neckline from the highs
// and a confirmation above it. Absent parameters take their defaults.
Result<Series> double_top_bottom::detect(bool top, common::Swings swings, SeriesView opens, SeriesView highs,
                                         SeriesView lows, SeriesView closes, std::optional<double> tolerance_given,
                                         std::optional<std::uint32_t> min_separation_given,
                                         std::optional<std::uint32_t> lookaround_given) {
  const double tolerance = tolerance_given.value_or(default_tolerance);
  const std::size_t min_separation = min_separation_given.value_or(default_min_separation);
  const std::size_t lookaround = lookaround_given.value_or(default_lookaround);
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t n = opens.size();
  Series out(n, 0.0);
  const SeriesView extremes = top ? highs : lows;
  const SeriesView opposite = top ? lows : highs;
  const helpers::IndexList points =
      top ? helpers::find_peaks_internal(extremes, lookaround) : helpers::find_troughs_internal(extremes, lookaround);
  // A single swing point or none leaves all zeros.
  if (points.size() < 2) return out;
  common::LevelSearch search(closes);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const std::size_t p = points[i - 1];
    const std::size_t q = points[i];
    // Example with min_separation 10: points 20 and 29 are skipped, 20 and 30 pass.
    if (q - p < min_separation) continue;
    // Measured against the first extreme: highs 100 and 102.5 give 0.025, within the default 0.03.
    const double ratio = std::fabs(extremes[p] - extremes[q]) / extremes[p];
    if (ratio > tolerance) continue;
    // Example, lookaround 2 and q = 40: as drawn the search starts at 41, as known at 42.
    const std::size_t from = common::first_after_swing(swings, q, lookaround);
    if (top) {
      // The neckline spans bars p .. q-1, NaNs ignored.
      const double neckline = common::min_of(opposite, p, q - 1);
      const std::size_t k = search.first_below(from, neckline);
      // No close beyond the neckline leaves the pair unmarked.
      if (k != common::npos) out[k] = -1.0;
    } else {
      const double neckline = common::max_of(opposite, p, q - 1);
      const std::size_t k = search.first_above(from, neckline);
      if (k != common::npos) out[k] = 1.0;
    }
  }
  return out;
}

Result<Series> double_top::double_top(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                      std::optional<double> tolerance, std::optional<std::uint32_t> min_separation,
                                      std::optional<std::uint32_t> lookaround) {
  return double_top_bottom::detect(true, common::Swings::drawn, opens, highs, lows, closes, tolerance, min_separation,
                                   lookaround);
}

Result<Series> double_bottom::double_bottom(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                            std::optional<double> tolerance,
                                            std::optional<std::uint32_t> min_separation,
                                            std::optional<std::uint32_t> lookaround) {
  return double_top_bottom::detect(false, common::Swings::drawn, opens, highs, lows, closes, tolerance,
                                   min_separation, lookaround);
}

}  // namespace indicators_core::patterns
