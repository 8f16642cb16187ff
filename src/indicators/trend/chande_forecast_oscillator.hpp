// Chande forecast oscillator against one least-squares line over all bars.
#pragma once

#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::chande_forecast_oscillator {

// (value − forecast) / value · 100 (0 where the value is 0), the forecast
// being one line fitted to the whole series with x = the bar index (the
// values themselves for a single bar). No warm-up.
// Errors: Computation "Array cannot be empty"; Computation for a NaN or
// infinite value.
Result<Series> chande_forecast_oscillator(SeriesView values);

}  // namespace indicators_core::trend::chande_forecast_oscillator
