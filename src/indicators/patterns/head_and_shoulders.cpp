/*
 * Detects head-and-shoulders tops and inverse bottoms. It copies the highs and lows, optionally
 * zig-zag filters them, finds swing peaks and troughs with a look-around of 2, and tests each run
 * of three consecutive swings as shoulder, head, shoulder. A flat neckline from the opposite price
 * series is then searched for its first break after the right shoulder. The bottom pass runs
 * second, so its +1 overwrites a -1 at the same bar.
 */
#include "indicators/patterns/head_and_shoulders.hpp"

#include <cmath>

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns::head_and_shoulders {

namespace {

constexpr std::size_t kMinBars = 15;
constexpr std::size_t kSwingLookaround = 2;

}  // namespace

Result<Series> head_and_shoulders(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                  std::optional<std::uint32_t> min_distance, std::optional<double> tolerance,
                                  std::optional<double> deviation) {
  return detect(common::Swings::drawn, opens, highs, lows, closes, min_distance, tolerance, deviation);
}

Result<Series> detect(common::Swings swings, SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                      std::optional<std::uint32_t> min_distance_opt, std::optional<double> tolerance_opt,
                      std::optional<double> deviation_opt) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t min_distance = min_distance_opt.value_or(default_min_distance);
  const double tolerance = tolerance_opt.value_or(default_tolerance);
  const double deviation = deviation_opt.value_or(default_deviation);

  // Copies are needed because the filter returns a new series, and the swing search, the checks
  // and the neckline search all read h and l.
  Series h(highs.begin(), highs.end());
  Series l(lows.begin(), lows.end());
  if (deviation > 0.0) {
    // Held values form flat runs, and since a neighbour that is equal rejects a centre, bars
    // inside a plateau are never swing points. The filter therefore changes which bars qualify.
    h = helpers::zig_zag_filter_internal(h, deviation);
    l = helpers::zig_zag_filter_internal(l, deviation);
  }
  const std::size_t n = h.size();
  Series out(n, 0.0);
  // The filter pushes one value per input, so n is still the input length here.
  if (n < kMinBars) return out;

  const helpers::IndexList peaks = helpers::find_peaks_internal(h, kSwingLookaround);
  const helpers::IndexList troughs = helpers::find_troughs_internal(l, kSwingLookaround);

  if (peaks.size() > 2) {
    // Built once over the lows and reused for every triple of this pass.
    common::LevelSearch search(l);
    for (std::size_t i = 1; i + 1 < peaks.size(); ++i) {
      const std::size_t ls = peaks[i - 1], hd = peaks[i], rs = peaks[i + 1];
      // Swing indices come out ascending, so these differences cannot underflow.
      if (hd - ls < min_distance || rs - hd < min_distance) continue;
      if (!(h[hd] > h[ls] && h[hd] > h[rs])) continue;
      // Written as a negated `>=`, so a NaN makes the comparison false and the triple is skipped.
      // Example: shoulders 100 and 101.5 with tolerance 0.02 give 100.75 * 0.02 = 2.015 >= 1.5,
      // which passes.
      if (!((h[ls] + h[rs]) * 0.5 * tolerance >= std::fabs(h[ls] - h[rs]))) continue;
      const double neckline = common::min_of(l, ls, rs);
      // The search starts where the right shoulder counts as seen for the chosen Swings mode. npos
      // means the neckline is never crossed, and nothing is marked.
      const std::size_t k = search.first_below(common::first_after_swing(swings, rs, kSwingLookaround), neckline);
      if (k != common::npos) out[k] = -1.0;
    }
  }

  if (troughs.size() > 2) {
    common::LevelSearch search(h);
    for (std::size_t i = 1; i + 1 < troughs.size(); ++i) {
      const std::size_t ls = troughs[i - 1], hd = troughs[i], rs = troughs[i + 1];
      if (hd - ls < min_distance || rs - hd < min_distance) continue;
      if (!(l[ls] > l[hd] && l[rs] > l[hd])) continue;
      if (!((l[ls] + l[rs]) * 0.5 * tolerance >= std::fabs(l[ls] - l[rs]))) continue;
      const double neckline = common::max_of(h, ls, rs);
      const std::size_t k = search.first_above(common::first_after_swing(swings, rs, kSwingLookaround), neckline);
      // This pass runs after the top pass, so +1 wins wherever both hit the same bar.
      if (k != common::npos) out[k] = 1.0;
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::head_and_shoulders
