// Volume-weighted moving average.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>
#include <span>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::vwma {

inline constexpr std::uint32_t kDefaultPeriod = 20;

// Moving sum of close·volume over moving sum of volume (0 where the volume
// sum is 0); partial windows at the start, no NaN warm-up. A period of 0
// gives 0 everywhere; an absent period means 20.
// Errors, in order: LengthMismatch (volumes against closes); Computation for
// a NaN or infinite close, then volume; Computation "Arrays cannot be empty".
Result<Series> vwma(SeriesView closes, SeriesView volumes, std::optional<std::uint32_t> period = std::nullopt);
// The same average written into `out` (closes.size() values); same errors.
std::optional<IndicatorError> vwma_into(SeriesView closes, SeriesView volumes, std::optional<std::uint32_t> period,
                                        std::span<double> out);

// The parameters of `vwma` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(kDefaultPeriod)};

}  // namespace indicators_core::trend::vwma

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Vwma {
  static constexpr std::string_view id = "vwma";
  static constexpr std::string_view name = "VWMA";
  static constexpr std::string_view description = "Volume-Weighted Moving Average";
  static constexpr const auto& params = vwma::params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
