// True range of a bar series.
#pragma once

#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::volatility::true_range {

// tr[0] = high[0] - low[0]; later bars take the largest of high - low,
// high - previous close and previous close - low (the last two floored at 0).
// Errors: LengthMismatch (lows, then closes, against highs); Computation
// "Input contains a non-finite value (NaN or Infinity)". Empty inputs give an
// empty series.
Result<Series> tr(SeriesView highs, SeriesView lows, SeriesView closes);
// tr() written into caller memory of highs.size() values, each non-finite
// value written as NaN; the same errors.
Result<void> tr_into(SeriesView highs, SeriesView lows, SeriesView closes, Lines<InPlaceFinite>& line);

}  // namespace indicators_core::volatility::true_range
