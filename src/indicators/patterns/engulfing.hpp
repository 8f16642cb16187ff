// Engulfing patterns: a candle whose body covers the previous body and runs
// the other way. Both detectors mark an occurrence with 1.
#pragma once

#include <array>
#include <string_view>

#include "indicators/declaration.hpp"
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

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct BullishEngulfing {
  static constexpr std::string_view id = "bullish_engulfing";
  static constexpr std::string_view name = "Bullish Engulfing";
  static constexpr std::string_view description = "Rising candle whose body engulfs the previous falling body";
  static constexpr declare::Body body = declare::Body::custom;
};

// The indicator as the registry and the module function state it.
struct BearishEngulfing {
  static constexpr std::string_view id = "bearish_engulfing";
  static constexpr std::string_view name = "Bearish Engulfing";
  static constexpr std::string_view description = "Falling candle whose body engulfs the previous rising body";
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::patterns
