// Chande forecast oscillator against one least-squares line over all bars.
#pragma once

#include <array>

#include "core/config.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::chande_forecast_oscillator {

// (value − forecast) / value · 100 (0 where the value is 0), the forecast
// being one line fitted to the whole series with x = the bar index (the
// values themselves for a single bar). No warm-up.
// Errors: Computation "Array cannot be empty"; Computation for a NaN or
// infinite value.
Result<Series> chande_forecast_oscillator(SeriesView values);

// The parameters of `moving_chande_forecast_oscillator` (defaults, registry schema).
inline constexpr std::array moving_params{velmora_core::param<std::uint32_t>("period").fallback(14u)};

}  // namespace indicators_core::trend::chande_forecast_oscillator
