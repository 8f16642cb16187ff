// Typical price: (high + low + close) / 3.
#pragma once

#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::typical_price {

// (h + l + c) / 3, added left to right, without any check: the first step of
// the commodity channel index.
Series typical_price_internal(SeriesView highs, SeriesView lows, SeriesView closes);

// Errors, in order: LengthMismatch (lows, then closes, against highs);
// Computation for a NaN or infinite value in highs, then lows, then closes.
// Empty input gives an empty series.
Result<Series> typical_price(SeriesView highs, SeriesView lows, SeriesView closes);
// typical_price written into `out` (highs.size() slots); the error, if any,
// leaves no result.
std::optional<IndicatorError> typical_price_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                                 std::span<double> out);

}  // namespace indicators_core::trend::typical_price
