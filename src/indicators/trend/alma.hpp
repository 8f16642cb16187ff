// Arnaud Legoux moving average: a window average with Gaussian weights.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::alma {

struct ALMAConfig {
  static constexpr std::uint32_t default_period = 9;
  static constexpr double default_offset = 0.85;
  static constexpr double default_sigma = 6.0;

  std::optional<std::uint32_t> period;  // window length; 0 is refused
  std::optional<double> offset;         // peak of the weights as a share of the window
  std::optional<double> sigma;          // width divisor of the Gaussian

  static constexpr std::string_view name = "ALMAConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &ALMAConfig::period).fallback(default_period),
        velmora_core::field("offset", &ALMAConfig::offset).fallback(default_offset)
                          .means("Centre of the Gaussian weights as a fraction of the window (0: oldest bar, 1: "
                                 "newest)"),
        velmora_core::field("sigma", &ALMAConfig::sigma).fallback(default_sigma)
                          .means("Sharpness of the weights: their spread is period / sigma")};
  }
};

// Position i ≥ period − 1 holds Σ w_k · values[i − period + 1 + k] (k = 0 the
// oldest value) with w_k = exp(−(k − m)² / (2s²)) normalised to sum 1,
// m = offset·(period − 1), s = period / sigma. NaN before period − 1; all NaN
// when the series is shorter than the period.
// Errors: InvalidPeriod(0), then Computation for a NaN or infinite value.
Result<Series> alma(SeriesView values, const std::optional<ALMAConfig>& config = std::nullopt);

}  // namespace indicators_core::trend::alma

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Alma {
  static constexpr std::string_view id = "alma";
  static constexpr std::string_view name = "ALMA";
  static constexpr std::string_view description = "Arnaud Legoux Moving Average with Gaussian weights";
  static constexpr std::array<std::string_view, 1> inputs{"values"};
  using Config = alma::ALMAConfig;
  static constexpr auto compute = &alma::alma;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::trend
