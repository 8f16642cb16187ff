// Triangular moving average: a simple average of a simple average.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::tma {

inline constexpr std::uint32_t kDefaultPeriod = 4;

// SMA(SMA(values, ⌊p/2⌋ + 1), p − ⌊p/2⌋); NaN before p − 1.
// Errors: InvalidPeriod(0), then Computation for a NaN or infinite value.
// An absent period means 4.
Result<Series> tma(SeriesView values, std::optional<std::uint32_t> period = std::nullopt);
// tma written into `out` (values.size() slots); the error, if any, leaves
// no result.
std::optional<IndicatorError> tma_into(SeriesView values, std::optional<std::uint32_t> period, std::span<double> out);

// The parameters of `tma` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(kDefaultPeriod)};

}  // namespace indicators_core::trend::tma

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Tma {
  static constexpr std::string_view id = "tma";
  static constexpr std::string_view name = "TMA";
  static constexpr std::string_view description = "Triangular Moving Average";
  static constexpr const auto& params = tma::params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
