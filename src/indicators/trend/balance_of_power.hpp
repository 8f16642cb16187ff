// Balance of power: (close − open) / (high − low).
#pragma once

#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::balance_of_power {

// (c − o) / (h − l) where |h − l| > 1e-10, else 0 (so a NaN high or low
// gives 0). Error: LengthMismatch (highs, lows, closes against opens).
Result<Series> balance_of_power(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes);
// balance_of_power written into `out` (opens.size() slots); the error, if
// any, leaves no result.
std::optional<IndicatorError> balance_of_power_into(SeriesView opens, SeriesView highs, SeriesView lows,
                                                    SeriesView closes, std::span<double> out);

}  // namespace indicators_core::trend::balance_of_power
