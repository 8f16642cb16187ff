// TRIX: the one-bar change ratio of the triple exponential stack.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::trix {

inline constexpr std::uint32_t kDefaultPeriod = 4;

// Position i ≥ 1 holds (e3[i] − e3[i−1]) / e3[i−1] (a plain ratio, not a
// percentage), 0 where e3[i−1] is 0, NaN where either is NaN; position 0 is
// NaN. Errors: InvalidPeriod(0), then Computation for a NaN or infinite
// value. An absent period means 4.
Result<Series> trix(SeriesView values, std::optional<std::uint32_t> period = std::nullopt);
// trix written into `out` (values.size() slots); the error, if any, leaves
// no result.
std::optional<IndicatorError> trix_into(SeriesView values, std::optional<std::uint32_t> period, std::span<double> out);

// The parameters of `trix` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(kDefaultPeriod)};

}  // namespace indicators_core::trend::trix

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Trix {
  static constexpr std::string_view id = "trix";
  static constexpr std::string_view name = "TRIX";
  static constexpr std::string_view description = "Rate of change of a triple-smoothed EMA";
  static constexpr const auto& params = trix::params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
