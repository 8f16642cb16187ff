/*
 * Marks two-candle engulfing patterns with one scan over consecutive open/close pairs, shared by
 * the bullish and bearish detectors, which differ only in the four comparisons they pass in. Bar 0
 * always stays 0, since it has no previous candle.
 */
#include "indicators/patterns/engulfing.hpp"

#include <cmath>

#include "indicators/patterns/common.hpp"

namespace indicators_core::patterns::engulfing {

namespace {

template <class Engulfs>
Result<Series> scan_pairs(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes, Engulfs engulfs) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  // Every bar written, its tests combined without short circuits: their
  // outcomes follow the prices at random, and branches on them would
  // mispredict.
  Series out(opens.size(), 0.0);
  for (std::size_t i = 1; i < opens.size(); ++i) {
    const double o0 = opens[i - 1], c0 = closes[i - 1], o1 = opens[i], c1 = closes[i];
    // `&` rather than `&&` evaluates every test. An infinite price could satisfy the strict
    // comparisons on its own, so a pair with any non-finite open or close is never marked.
    const bool finite = std::isfinite(o0) & std::isfinite(c0) & std::isfinite(o1) & std::isfinite(c1);
    // `&` binds tighter than `?:`, so the whole conjunction picks 1.0 or 0.0.
    out[i] = finite & engulfs(o0, c0, o1, c1) ? 1.0 : 0.0;
  }
  return out;
}

}  // namespace

Result<Series> bullish_engulfing(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes) {
  // Example: o0=10, c0=8 (falling), o1=7.5, c1=10.5 (rising). Since 7.5 < 8 and 10.5 > 10, bar i
  // gets 1. With o1 = 8 it would not, because all tests are strict.
  return scan_pairs(opens, highs, lows, closes,
                    [](double o0, double c0, double o1, double c1) { return (o0 > c0) & (c1 > o1) & (o1 < c0) & (c1 > o0); });
}

Result<Series> bearish_engulfing(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes) {
  return scan_pairs(opens, highs, lows, closes,
                    [](double o0, double c0, double o1, double c1) { return (c0 > o0) & (o1 > c1) & (o1 > c0) & (c1 < o0); });
}

}  // namespace indicators_core::patterns::engulfing
