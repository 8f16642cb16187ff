// Double exponential moving average: 2·EMA − EMA(EMA).
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::dema {

inline constexpr std::uint32_t kDefaultPeriod = 12;

// Position i holds (e1 + e1) − e2 with e1 = EMA(values) and e2 the EMA of e1
// from e1's first defined position; NaN before 2·period − 2.
// Errors: InvalidPeriod(0) for a period of 0, then Computation for a NaN or
// infinite value. An absent period means 12.
Result<Series> dema(SeriesView values, std::optional<std::uint32_t> period = std::nullopt);
// dema written into `out` (values.size() slots); the error, if any, leaves
// no result.
std::optional<IndicatorError> dema_into(SeriesView values, std::optional<std::uint32_t> period, std::span<double> out);

// The parameters of `dema` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(kDefaultPeriod)};

}  // namespace indicators_core::trend::dema

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Dema {
  static constexpr std::string_view id = "dema";
  static constexpr std::string_view name = "DEMA";
  static constexpr std::string_view description = "Double Exponential Moving Average";
  static constexpr const auto& params = dema::params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
