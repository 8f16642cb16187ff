#include "indicators/patterns/elliott_wave.hpp"

#include <span>

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns::elliott_wave {

namespace {

constexpr std::size_t kMinBars = 20;
constexpr double kCorrectionRatio = 0.618;

using Positions = std::span<const std::size_t>;

// Highest of the swing highs `inside` a span (those strictly inside (a, b)):
// equal highs go to the later point, and NaN on either side of the
// comparison lets the later point win.
std::size_t highest_peak(Positions inside, SeriesView highs) {
  if (inside.empty()) return common::npos;
  std::size_t best = inside.front();
  for (std::size_t p : inside.subspan(1)) {
    if (!(highs[best] > highs[p])) best = p;
  }
  return best;
}

// Lowest of the swing lows `inside` a span: equal lows stay with the earlier
// point and a NaN never replaces the best.
std::size_t lowest_trough(Positions inside, SeriesView lows) {
  if (inside.empty()) return common::npos;
  std::size_t best = inside.front();
  for (std::size_t t : inside.subspan(1)) {
    if (lows[best] > lows[t]) best = t;
  }
  return best;
}

// The latest swing point strictly before `limit`, from the count of points
// below it.
std::size_t latest_before(Positions points, common::CountBelow& below, std::size_t limit) {
  const std::size_t count = below(limit);
  return count == 0 ? common::npos : points[count - 1];
}

bool in_band(double value, double lo, double hi) { return value >= lo && value <= hi; }

struct Params {
  double w2, w4, ext, tol;
  std::size_t separation;
};

}  // namespace

Result<Series> elliott_wave(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                            std::optional<double> wave2_retracement, std::optional<double> wave4_retracement,
                            std::optional<double> wave3_min_extension, std::optional<std::uint32_t> min_wave_separation,
                            std::optional<std::uint32_t> lookaround, std::optional<double> retracement_tolerance) {
  return detect(common::Swings::drawn, opens, highs, lows, closes, wave2_retracement, wave4_retracement,
                wave3_min_extension, min_wave_separation, lookaround, retracement_tolerance);
}

Result<Series> detect(common::Swings swings, SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                      std::optional<double> wave2_retracement, std::optional<double> wave4_retracement,
                      std::optional<double> wave3_min_extension, std::optional<std::uint32_t> min_wave_separation,
                      std::optional<std::uint32_t> lookaround_opt, std::optional<double> retracement_tolerance) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const Params k{wave2_retracement.value_or(default_wave2_retracement),
                 wave4_retracement.value_or(default_wave4_retracement),
                 wave3_min_extension.value_or(default_wave3_min_extension),
                 retracement_tolerance.value_or(default_retracement_tolerance),
                 min_wave_separation.value_or(default_min_wave_separation)};
  const std::size_t lookaround = lookaround_opt.value_or(default_lookaround);
  const std::size_t s = k.separation;

  const std::size_t n = opens.size();
  Series out(n, 0.0);
  if (n < kMinBars) return out;
  const helpers::IndexList peaks = helpers::find_peaks_internal(highs, lookaround);
  const helpers::IndexList troughs = helpers::find_troughs_internal(lows, lookaround);
  if (peaks.size() < 2 || troughs.size() < 2) return out;

  common::LevelSearch search(closes);
  // `after` is the last swing point of the wave count.
  const auto mark_above = [&](std::size_t after, double level, double code) {
    const std::size_t bar = search.first_above(common::first_after_swing(swings, after, lookaround), level);
    if (bar != common::npos) out[bar] = code;
  };
  const auto mark_below = [&](std::size_t after, double level, double code) {
    const std::size_t bar = search.first_below(common::first_after_swing(swings, after, lookaround), level);
    if (bar != common::npos) out[bar] = code;
  };

  // Each loop walks its swings forward, so the swings between two of them
  // are counted on from the previous pair (common::MovingBetween).

  // Bullish impulse over consecutive swing lows t0, t1, t2.
  common::MovingBetween first_peaks(peaks), second_peaks(peaks);
  for (std::size_t i = 0; i + 2 < troughs.size(); ++i) {
    const std::size_t t0 = troughs[i], t1 = troughs[i + 1], t2 = troughs[i + 2];
    const std::size_t p1 = highest_peak(first_peaks(t0, t1), highs);
    const std::size_t p3 = highest_peak(second_peaks(t1, t2), highs);
    if (p1 == common::npos || p3 == common::npos) continue;
    if (t2 - p3 < s || p1 - t0 < s || t1 - p1 < s || p3 - t1 < s) continue;
    if (highs[p1] >= highs[p3] || lows[t0] >= lows[t1] || lows[t1] >= lows[t2]) continue;
    const double w1 = highs[p1] - lows[t0];
    const double w3 = highs[p3] - lows[t1];
    if (w1 <= 0.0 || w3 <= 0.0) continue;
    const double r2 = (highs[p1] - lows[t1]) / w1;
    const double r4 = (highs[p3] - lows[t2]) / w3;
    if (!in_band(r2, k.w2 * (1.0 - k.tol), k.w2 * (1.0 + k.tol))) continue;
    if (!in_band(r4, (1.0 - k.tol) * k.w4, (1.0 + k.tol) * k.w4)) continue;
    if (w3 / w1 < k.ext) continue;
    mark_above(t2, highs[p1], 1.0);
  }

  // Bearish impulse over consecutive swing highs p0, p1, p2.
  common::MovingBetween first_troughs(troughs), second_troughs(troughs);
  for (std::size_t i = 0; i + 2 < peaks.size(); ++i) {
    const std::size_t p0 = peaks[i], p1 = peaks[i + 1], p2 = peaks[i + 2];
    const std::size_t t1 = lowest_trough(first_troughs(p0, p1), lows);
    const std::size_t t3 = lowest_trough(second_troughs(p1, p2), lows);
    if (t1 == common::npos || t3 == common::npos) continue;
    if (p2 - t3 < s || t1 - p0 < s || p1 - t1 < s || t3 - p1 < s) continue;
    if (lows[t3] >= lows[t1] || highs[p1] >= highs[p0] || highs[p2] >= highs[p1]) continue;
    const double w1 = highs[p0] - lows[t1];
    const double w3 = highs[p1] - lows[t3];
    if (w1 <= 0.0 || w3 <= 0.0) continue;
    const double r2 = (highs[p1] - lows[t1]) / w1;
    const double r4 = (highs[p2] - lows[t3]) / w3;
    if (!in_band(r2, k.w2 * (1.0 - k.tol), k.w2 * (1.0 + k.tol))) continue;
    if (!in_band(r4, (1.0 - k.tol) * k.w4, (1.0 + k.tol) * k.w4)) continue;
    if (w3 / w1 < k.ext) continue;
    mark_below(p2, lows[t1], -1.0);
  }

  const double ratio_lo = (1.0 - k.tol) * kCorrectionRatio;
  const double ratio_hi = 1.0 + k.tol;

  // Bullish correction-continuation: a rise T0 -> A, a pullback to T1, a
  // higher swing high B, then a close above A.
  common::CountBelow troughs_before(troughs);
  common::MovingBetween troughs_inside(troughs);
  for (std::size_t i = 0; i + 1 < peaks.size(); ++i) {
    const std::size_t a = peaks[i], b = peaks[i + 1];
    const std::size_t t0 = latest_before(troughs, troughs_before, a);
    const std::size_t t1 = lowest_trough(troughs_inside(a, b), lows);
    if (t0 == common::npos || t1 == common::npos) continue;
    if (b - t1 < s || a - t0 < s || t1 - a < s) continue;
    const double up = highs[a] - lows[t0];
    if (up <= 0.0 || highs[a] >= highs[b]) continue;
    const double ratio = (highs[a] - lows[t1]) / up;
    if (ratio < ratio_lo || ratio > ratio_hi) continue;
    mark_above(b, highs[a], 2.0);
  }

  // Bearish correction-continuation: a fall P0 -> A, a bounce to P1, a lower
  // swing low B, then a close below A.
  common::CountBelow peaks_before(peaks);
  common::MovingBetween peaks_inside(peaks);
  for (std::size_t i = 0; i + 1 < troughs.size(); ++i) {
    const std::size_t a = troughs[i], b = troughs[i + 1];
    const std::size_t p0 = latest_before(peaks, peaks_before, a);
    const std::size_t p1 = highest_peak(peaks_inside(a, b), highs);
    if (p0 == common::npos || p1 == common::npos) continue;
    if (b - p1 < s || a - p0 < s || p1 - a < s) continue;
    const double down = highs[p0] - lows[a];
    if (down <= 0.0 || lows[b] >= lows[a]) continue;
    const double ratio = (highs[p1] - lows[a]) / down;
    if (ratio < ratio_lo || ratio > ratio_hi) continue;
    mark_below(b, lows[a], -2.0);
  }
  return out;
}

}  // namespace indicators_core::patterns::elliott_wave
