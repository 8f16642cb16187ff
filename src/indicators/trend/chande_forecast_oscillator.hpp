// Chande forecast oscillator against one least-squares line over all bars.
#pragma once

#include <array>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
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

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct ChandeForecastOscillator {
  static constexpr std::string_view id = "chande_forecast_oscillator";
  static constexpr std::string_view name = "Chande Forecast Oscillator";
  static constexpr std::string_view description =
      "Percentage distance of each value from a least-squares line over the series";
  static constexpr declare::Body body = declare::Body::custom;
};

// The indicator as the registry and the module function state it.
struct MovingChandeForecastOscillator {
  static constexpr std::string_view id = "moving_chande_forecast_oscillator";
  static constexpr std::string_view name = "Moving Chande Forecast Oscillator";
  static constexpr std::string_view description = "Chande Forecast Oscillator over a rolling least-squares window";
  static constexpr const auto& params = chande_forecast_oscillator::moving_params;
  static constexpr declare::Body body = declare::Body::none;
};

}  // namespace indicators_core::trend
