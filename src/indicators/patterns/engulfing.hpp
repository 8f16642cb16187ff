// Engulfing patterns: a candle whose body covers the previous body and runs
// the other way. Both detectors mark an occurrence with 1.
#pragma once

#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::engulfing {

// 1 at the second candle when a bearish candle is followed by a bullish one
// opening below its close and closing above its open (strictly). Pairs with a
// non-finite open or close are skipped; highs and lows take part in the length
// check only.
Result<Series> bullish_engulfing(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes);

// 1 at the second candle when a bullish candle is followed by a bearish one
// opening above its close and closing below its open (strictly).
Result<Series> bearish_engulfing(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes);

}  // namespace indicators_core::patterns::engulfing
